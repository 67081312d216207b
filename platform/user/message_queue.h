// The process's one message queue and the message loop primitives.
//
// GetMessage never spins: with nothing queued it sleeps until the next timer is due or a
// registered wait source (a socket, the display connection) becomes readable.
#pragma once

#include <chrono>
#include <functional>

#include "platform/user/messages.h"
#include "platform/user/window_class.h"

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();

// WH_MSGFILTER hooks: modal loops call CallMsgFilter before dispatching.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilter(LPMSG msg, int code);

namespace tq {

// A file descriptor whose readability wakes the message loop; onReady runs inside
// GetMessage/PeekMessage and may post messages. beforeWait, when given, runs each time the
// loop looks for input (in every PeekMessage and before GetMessage sleeps): a connection
// that buffers what it read, or that holds output back, settles it there.
// A source that does not keep the loop awake (a socket other processes may call on) is
// still served while the loop waits, but alone it does not count as something that can
// still arrive, so an idle headless loop is still reported instead of hanging.
// Returns an id for removal.
int AddWaitSource(int fd, std::function<void()> onReady, std::function<void()> beforeWait = {},
                  bool keepsLoopAwake = true);
void SetWaitSourceKeepsLoopAwake(int id, bool keepsLoopAwake);
// onReady also runs once `when` has come, whether the descriptor is readable or not; the
// deadline is then forgotten (time_point::max() clears it).
void SetWaitSourceDeadline(int id, std::chrono::steady_clock::time_point when);
void RemoveWaitSource(int id);

// Drops every queued message, timer and quit request (between tests).
void ResetMessageQueue();

}  // namespace tq

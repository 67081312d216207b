// Top-level windows of the user's other processes of ours. FindWindow finds them when no
// window of this process matches; the handle it gives is of a kind of its own, so every
// window function that does not expect one refuses it like any stale handle. It answers
// IsWindow, IsIconic, IsZoomed, IsWindowVisible, OpenIcon, ShowWindow, BringWindowToTop,
// SetForegroundWindow and UpdateWindow, and takes PostMessage of WM_COMMAND and WM_CLOSE
// with plain numbers; SendMessage and every other message are refused, since nothing that
// points into this process can mean anything in another. Once the other process has ended
// the handle is stale for good.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace tq::user {

enum class RemoteCall : std::uint32_t {
    IsWindow = 1,
    IsIconic,
    IsZoomed,
    IsVisible,
    OpenIcon,
    Show,
    BringToTop,
    Update,
    Post,
};

// How long one call may wait for the other process to answer.
constexpr int kRemoteCallTimeoutMs = 2000;

bool IsRemoteWindow(HWND hwnd);

// The first top-level window of another process of ours with this class and title (either
// may be null for any); null when there is none.
HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName);

// The call's result in the other process; 0 (and the handle gone for good when its window
// or process is) when it cannot be made.
LONG_PTR CallRemoteWindow(HWND hwnd, RemoteCall call, std::uint64_t a = 0, std::uint64_t b = 0,
                          std::uint64_t c = 0);

// Answers other processes' questions about this process's windows; from the first
// top-level window on.
void ServeWindowsToPeers();

}  // namespace tq::user

// Keyboard and mouse queries of the window-class framework: modifier keys, Escape as a way
// to stop long work (unless "UseEsc" turns it off), and the mouse capture.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/windows.h"

int IsShiftKeyDown();
int IsCtrlKeyDown();
// Escape is down and the "UseEsc" setting (read once) allows stopping with it.
int IsEscapeKeyDown();
HWND CaptureMouse(HWND window);
BOOL ReleaseMouse();

namespace tq {
// The user's mouse and key input that long work drops while it pumps messages, so that
// nothing typed or clicked acts afterwards; Alt+Tab and Alt+Esc still reach the system.
bool IsUserInputDroppedWhileBusy(const MSG& msg);
// Takes every waiting message while long work runs: the dialogs named (null ones left out)
// take their own, other user input is dropped, and a request to quit is kept in *quit for the
// caller to post again once the work is over. `seen`, when given, hears each message first.
void PumpMessagesWhileBusy(std::initializer_list<HWND> dialogs, std::optional<int>* quit,
                           const std::function<void(const MSG&)>& seen = nullptr);
// The next IsEscapeKeyDown reads "UseEsc" again.
void ForgetUseEscSetting();
}  // namespace tq

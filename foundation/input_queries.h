// Keyboard and mouse queries of the window-class framework: modifier keys, Escape as a way
// to stop long work (unless "UseEsc" turns it off), and the mouse capture.
#pragma once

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
// The next IsEscapeKeyDown reads "UseEsc" again.
void ForgetUseEscSetting();
}  // namespace tq

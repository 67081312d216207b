// Menus driven by a person: the menu bar opened by a click, Alt, F10 or Alt+letter, and
// pop-up menus, tracked in a modal loop that reads the mouse and keys itself (arrows,
// Enter, Esc, mnemonics) while every other message is dispatched as usual. The owner gets
// WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT as items are opened and selected; a
// choice becomes WM_COMMAND (WM_SYSCOMMAND for the system menu) after the menus close.
//
// Only with a display: headless runs choose menu items through automation, and nothing
// here may wait for a person.
#pragma once

#include "platform/win_types.h"

namespace tq::user {

bool MenuTrackingAvailable();
// A menu loop runs (only one at a time).
bool InMenuLoop();
// The menu bar item shown selected while a menu loop runs on hwnd's bar (-1 otherwise).
int MenuBarHotItem(HWND hwnd);

// Runs the menu bar of the top-level window hwnd: from a button press at `screen`
// (byMouse), else from the keyboard with the item of mnemonic `key` opened (0: the first
// item selected, nothing opened). The chosen command is posted.
void TrackMenuBar(HWND hwnd, bool byMouse, POINT screen, char key);
// Opens the window's system menu under its caption and posts the chosen WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd);
// Tracks a pop-up menu at x, y (screen, placed by the TPM_ alignment flags) for hwnd; the
// caller sends the enter and exit messages. The chosen command, 0 when dismissed.
UINT TrackPopupLoop(HMENU menu, UINT flags, int x, int y, HWND hwnd);

}  // namespace tq::user

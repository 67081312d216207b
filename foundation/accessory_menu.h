// The accessory items of a main window's system menu: programs the user can start, or bring
// to the front, from there. An accessory is offered only where section "Accessories" of the
// INI file maps its program name to a command of this machine ("notepad.exe=mousepad"), so
// the menu never lists a program that is not there.
#pragma once

#include "platform/windows.h"

// Appends a separator and the mapped accessories, in table order, to the window's system
// menu (nothing, not even the separator, when none is mapped); from then on the window
// framework passes system-menu commands to RunAccessoryCommand. 1.
int AddAccessoryMenuItems(HWND window);
// Starts the accessory's command through LaunchProgram (a running window of its class is
// brought forward instead); false for a command id that is not an accessory's.
bool RunAccessoryCommand(HWND window, UINT id);

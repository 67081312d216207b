// A hidden top-level window that stands for a started program which may never show a
// window of its own (a Linux editor, a console tool). It lives exactly as long as the
// process: "the program's window still exists" then means "the program still runs", and
// the window's instance value is the launch value, as a program's own windows would carry.
#pragma once

#include "platform/windows.h"

namespace tq {

// The window for the process that WinExec or tq::SpawnProgram reported as `launch`; it
// destroys itself within a tenth of a second of the process's end, while messages are
// pumped. Null when the window cannot be made.
HWND CreateChildProcessWindow(UINT launch);

// Whether the window stands for a started process.
bool IsChildProcessWindow(HWND window);

}  // namespace tq

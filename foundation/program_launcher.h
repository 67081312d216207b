// Starting other programs (the text editor, the accessories, the sibling programs) and
// finding their main window afterwards; an already running copy of a program with a known
// window class is brought to the front instead of being started again.
//
// A program is started from an argument list, never through a shell. A started program is
// followed by its process, not only by a window it may never show: without a class name the
// result is a window that stands for the process (see child_process_window.h), so that "its
// window exists" means "it still runs".
#pragma once

#include "platform/windows.h"

// Timer id of the waits on the owner window.
#define LAUNCH_WAIT_TIMER 201

// The program's window, or 0 (not started: box 20516 shown; or no window within about ten
// seconds; or the program ended before showing one). `program` naming an existing file is
// used whole, else it is split like a command line; `arguments` is one argument, none when
// empty.
HWND LaunchProgram(HWND owner, LPCSTR className, LPCSTR program, LPCSTR arguments);
// LaunchProgram, then the owner and the frame stay disabled until the program's window is
// gone (or WM_QUIT). 1 when the program ran.
int RunProgramModal(HWND owner, LPCSTR className, LPCSTR program, LPCSTR arguments);
// By class name when given and found, else the first top-level window whose instance value
// is `instance`.
HWND FindProgramWindow(HINSTANCE instance, LPCSTR className);
// Waits ticks x 100 ms pumping messages, dropping the user's mouse and key input (Alt+Tab
// and Alt+Esc still pass).
void WaitTicks(HWND owner, int ticks);

namespace tq {

// Forgets the last window found and any wait in progress.
void ResetLaunchState();

}  // namespace tq

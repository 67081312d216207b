// Small helpers for the library's own window classes.
#pragma once

#include "platform/windows.h"

namespace tq {

// Whether the window exists and is of the named class (class names compare without case).
bool IsWindowOfClass(HWND window, LPCSTR className);

// Registers a control class once: double clicks, the arrow cursor and one pointer-sized
// slot for the control's data. TRUE when the class exists afterwards.
BOOL RegisterDataSlotClass(HINSTANCE instance, LPCSTR className, WNDPROC proc);

}  // namespace tq

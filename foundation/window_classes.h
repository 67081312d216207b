// Small helpers for the library's own window classes.
#pragma once

#include "platform/windows.h"

namespace tq {

// Whether the window exists and is of the named class (class names compare without case).
bool IsWindowOfClass(HWND window, LPCSTR className);

// Registers a control class once: double clicks, the arrow cursor and one pointer-sized
// slot for the control's data. TRUE when the class exists afterwards.
BOOL RegisterDataSlotClass(HINSTANCE instance, LPCSTR className, WNDPROC proc);

// The data a window of such a class keeps in its slot; null for a window of any other class,
// so a caller handed a stranger's window never reads its bytes as ours.
template <class Data>
Data* SlotData(HWND window, LPCSTR className) {
    return IsWindowOfClass(window, className) ? reinterpret_cast<Data*>(GetWindowLongPtr(window, 0))
                                              : nullptr;
}

// Empties the slot and hands back what it held, for WM_DESTROY to free: messages that come
// after it find no data rather than freed memory.
template <class Data>
Data* TakeSlotData(HWND window) {
    auto* data = reinterpret_cast<Data*>(GetWindowLongPtr(window, 0));
    if (data != nullptr) {
        SetWindowLongPtr(window, 0, 0);
    }
    return data;
}

// The messages a frame's bars answer alike: they stay enabled, keep no window text and erase
// to the face colour. TRUE when the message was one of them, with its result in *result.
BOOL AnswerBarMessage(HWND bar, UINT msg, WPARAM wParam, LRESULT* result);

}  // namespace tq

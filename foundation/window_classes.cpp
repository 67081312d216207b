/*
 * Helps control classes share registration with a data slot, class checks by name and common
 * answers to bar messages.
 */
#include "foundation/window_classes.h"

#include "foundation/three_d_frames.h"
#include "platform/windows.h"

namespace tq {

bool IsWindowOfClass(HWND window, LPCSTR className) {
    char name[64] = {};
    return window != nullptr && className != nullptr && GetClassName(window, name, sizeof name) > 0 &&
           lstrcmpi(name, className) == 0;
}

BOOL RegisterDataSlotClass(HINSTANCE instance, LPCSTR className, WNDPROC proc) {
    // RegisterClass fails for a name already registered, so an existing class is accepted as it is
    // and keeps its first window procedure.
    WNDCLASS existing{};
    if (GetClassInfo(instance, className, &existing)) {
        return TRUE;
    }
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    return RegisterClass(&wc) != 0;
}

BOOL AnswerBarMessage(HWND bar, UINT msg, WPARAM wParam, LRESULT* result) {
    switch (msg) {
        case WM_ENABLE:
            *result = 1;
            return TRUE;
        case WM_SETTEXT:
            *result = 0;
            return TRUE;
        // Returning 1 tells Windows that the background is done; the class registered above has no
        // brush of its own.
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(bar, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetFaceBrush3D());
            *result = 1;
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace tq

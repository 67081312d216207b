#include "platform/user/mdi.h"

#include "platform/user/window.h"

LRESULT DefFrameProc(HWND hwnd, HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG) {
    (void)mdiClient;  // no MDI client exists in this program, so nothing is ever translated
    return FALSE;
}

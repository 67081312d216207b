#include "foundation/input_queries.h"

#include "foundation/ini_profile.h"

namespace {
int g_useEsc = -1;  // the "UseEsc" setting, not read yet
}  // namespace

namespace tq {
void ForgetUseEscSetting() {
    g_useEsc = -1;
}
}  // namespace tq

int IsShiftKeyDown() {
    return GetKeyState(VK_SHIFT) & 0x8000;
}
int IsCtrlKeyDown() {
    return GetKeyState(VK_CONTROL) & 0x8000;
}

int IsEscapeKeyDown() {
    if (g_useEsc < 0) {
        g_useEsc = GetAppIniBool("UseEsc", 1) ? 1 : 0;
    }
    return g_useEsc && (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0 ? 1 : 0;
}

HWND CaptureMouse(HWND window) {
    return SetCapture(window);
}
BOOL ReleaseMouse() {
    return ReleaseCapture();
}

namespace tq {

bool IsUserInputDroppedWhileBusy(const MSG& msg) {
    if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
        return true;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= 0x0108) {
        return !(msg.message == WM_SYSKEYDOWN && (msg.wParam == VK_TAB || msg.wParam == VK_ESCAPE));
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK) {
        return true;
    }
    return msg.message == WM_SETCURSOR;
}

}  // namespace tq

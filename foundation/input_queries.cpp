/*
 * Answers questions about keys and mouse capture, and keeps the message queue moving during long
 * work. The pump empties the queue, offering each message to the listed dialogs first and
 * dispatching what is neither taken nor dropped.
 */
#include "foundation/input_queries.h"

#include "foundation/ini_profile.h"

namespace {
// Negative means unread; afterwards 0 or 1.
int g_useEsc = -1;  // the "UseEsc" setting, not read yet
}  // namespace

namespace tq {
void ForgetUseEscSetting() {
    g_useEsc = -1;
}
}  // namespace tq

int IsShiftKeyDown() {
    // Down gives 0x8000, not 1, so test for nonzero.
    return GetKeyState(VK_SHIFT) & 0x8000;
}
int IsCtrlKeyDown() {
    return GetKeyState(VK_CONTROL) & 0x8000;
}

int IsEscapeKeyDown() {
    if (g_useEsc < 0) {
        g_useEsc = GetAppIniBool("UseEsc", 1) ? 1 : 0;
    }
    // GetAsyncKeyState reads the key as it is now, so Escape is noticed even while no messages are
    // being processed.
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
        // Only the key press passes; its release is dropped.
        return !(msg.message == WM_SYSKEYDOWN && (msg.wParam == VK_TAB || msg.wParam == VK_ESCAPE));
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK) {
        return true;
    }
    return msg.message == WM_SETCURSOR;
}

void PumpMessagesWhileBusy(std::initializer_list<HWND> dialogs, std::optional<int>* quit,
                           const std::function<void(const MSG&)>& seen) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Draining continues after a quit request, and `seen` is not told of it.
        if (msg.message == WM_QUIT) {
            *quit = static_cast<int>(msg.wParam);
            continue;
        }
        if (seen) {
            seen(msg);
        }
        bool taken = false;
        for (HWND dialog : dialogs) {
            // Once one dialog takes the message the others are skipped. IsDialogMessage has then
            // already dispatched it, so dispatching again would handle it twice.
            taken = taken || (dialog != nullptr && IsWindow(dialog) && IsDialogMessage(dialog, &msg));
        }
        if (taken || IsUserInputDroppedWhileBusy(msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace tq

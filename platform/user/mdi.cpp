/*
 * Provides a small MDI client window class and the default MDI procedures. MdiClientProc answers
 * for the active child, swaps the frame's menu, and restores or destroys children; other messages
 * go to DefWindowProc, where DefFrameProc and DefMDIChildProc send everything. The client stores
 * no active child: it is worked out from the window order at each query.
 */
#include "platform/user/mdi.h"

#include "platform/gdi/color.h"
#include "platform/user/cursor.h"
#include "platform/user/menu.h"
#include "platform/user/metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace {

// The active child is the top one of the client's children; icon titles have an owner.
HWND ActiveChild(HWND client) {
    for (HWND child = GetWindow(client, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindow(child, GW_OWNER) == nullptr)
            return child;
    }
    return nullptr;
}

LRESULT CALLBACK MdiClientProc(HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MDIGETACTIVE: {
            HWND active = ActiveChild(client);
            // The caller may pass no BOOL; when it does pass one, it is set to FALSE if there is
            // no active child.
            if (lParam != 0)
                *reinterpret_cast<BOOL*>(lParam) = active != nullptr && IsZoomed(active);
            return reinterpret_cast<LRESULT>(active);
        }
        case WM_MDISETMENU: {
            HWND frame = GetParent(client);
            HMENU former = GetMenu(frame);
            // A zero menu leaves the frame's menu in place. The former menu is returned either way
            // and is not destroyed.
            if (wParam != 0)
                SetMenu(frame, reinterpret_cast<HMENU>(wParam));
            return reinterpret_cast<LRESULT>(former);
        }
        case WM_MDIRESTORE:
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
            return 0;
        case WM_MDIDESTROY:
            DestroyWindow(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            return DefWindowProc(client, msg, wParam, lParam);
    }
}

}  // namespace

namespace tq {

void RegisterMdiClientClass() {
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, "MDICLIENT", &existing))
        return;
    WNDCLASS wc{};
    wc.lpfnWndProc = MdiClientProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one; the one keeps index 0 from reading
    // as no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = "MDICLIENT";
    RegisterClass(&wc);
}

}  // namespace tq

LRESULT DefFrameProc(HWND hwnd, HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG) {
    (void)mdiClient;  // no child system menus to reach by keyboard
    return FALSE;
}

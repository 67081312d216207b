/*
 * Runs a multiple-document frame: it makes the client and the document windows, carries out or
 * forwards menu commands, and exchanges menus, accelerators and tool bars as documents are
 * activated. The handle in g_mdiClient is the shared state; CreateMdiClient stores it,
 * GetMdiClient drops it once the window is gone, and the frame is found as its parent. The client
 * must therefore exist before an MDI document can be made. What gets installed on activation comes
 * from the data header attached to each window.
 */
#include "foundation/mdi_frame.h"

#include "foundation/application.h"
#include "foundation/application_closing.h"
#include "foundation/status_bar.h"

namespace {

HWND g_mdiClient = nullptr;  // the frame's one client, once made

// Callers check the result for null before they use it.
WindowDataHeader* HeaderOf(HWND window) {
    return static_cast<WindowDataHeader*>(GetWindowData(window));
}

// Closes every MDI child that accepts; false when one refused.
bool CloseAllMdiChildren() {
    HWND client = g_mdiClient;
    // Without a client there is no child that could refuse.
    if (client == nullptr) {
        return true;
    }
    HWND child = GetWindow(client, GW_CHILD);
    while (child != nullptr) {
        // Fetched before the child is destroyed, because its handle can no longer lead to the next
        // sibling afterwards.
        HWND next = GetWindow(child, GW_HWNDNEXT);
        if (GetWindow(child, GW_OWNER) == nullptr) {  // icon titles have an owner
            // Restored before it is asked, so a minimized document is open while it answers.
            SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
            // A zero answer stops the loop at once; children destroyed before it stay closed.
            if (!SendMessage(child, WM_QUERYENDSESSION, 0, 0)) {
                return false;
            }
            SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        }
        child = next;
    }
    return true;
}

}  // namespace

// A nonzero mdiParam asks for an MDI child and is handed on to it; zero gives an independent
// top-level window.
HWND CreateDocumentWindow(LPARAM mdiParam, LPCSTR className, LPCSTR title) {
    if (mdiParam != 0) {
        HWND client = g_mdiClient;
        RECT area{};
        GetClientRect(client != nullptr ? client : reinterpret_cast<HWND>(mdiParam), &area);
        MDICREATESTRUCT mcs{};
        mcs.szClass = className;
        mcs.szTitle = title;
        mcs.hOwner = GetAppInstance();
        mcs.x = 0;
        mcs.y = 0;
        // The child starts out as large as the client area.
        mcs.cx = area.right - area.left;
        mcs.cy = area.bottom - area.top;
        mcs.style = WS_CLIPCHILDREN;
        // The new child can read this during its creation, through the MDICREATESTRUCT that its
        // create parameters point to.
        mcs.lParam = mdiParam;
        // WM_MDICREATE is sent to the client, so without one no child can be made.
        if (client == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    return CreateWindowEx(0, className, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetAppInstance(),
                          nullptr);
}

HWND CreateMdiClient(HWND frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    WindowDataHeader* header = HeaderOf(frame);
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = header != nullptr ? header->windowMenu : nullptr;
    // Windows numbers the children upwards from this id; it lies above the IDM_MDI commands, so a
    // child id is not mistaken for one of them.
    ccs.idFirstChild = MDI_FIRST_CHILD_ID;
    // Must come before CreateWindow, which looks the class up by name.
    tq::RegisterMdiClientClass();
    // The client is created with no size and shows nothing until it is resized. For a child window
    // the menu argument is its id, here 1.
    HWND client = CreateWindow(
        "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0,
        frame, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(1)), GetAppInstance(), &ccs);
    if (client != nullptr) {
        g_mdiClient = client;
    }
    return client;
}

// Tests the stored handle on each call, so the caller gets either an existing window or null.
HWND GetMdiClient() {
    HWND client = g_mdiClient;
    if (client != nullptr && !IsWindow(client)) {
        g_mdiClient = nullptr;  // a destroyed client is no client
    }
    return g_mdiClient;
}

// Falls back to the main window when there is no client, so the menu functions below also serve a
// program without MDI.
HWND GetMdiFrameWindow() {
    HWND client = GetMdiClient();
    return client != nullptr ? GetParent(client) : GetMainWindow();
}

HMENU GetFrameMenu() {
    return GetMenu(GetMdiFrameWindow());
}

BOOL DrawFrameMenuBar() {
    return DrawMenuBar(GetMdiFrameWindow());
}

int IsMdiFrameWindow(HWND window) {
    HWND client = GetMdiClient();
    return window != nullptr && client != nullptr && GetParent(client) == window ? 1 : 0;
}

// Only direct children of the client count; a control inside a document gives 0.
int IsMdiChildWindow(HWND window) {
    HWND client = GetMdiClient();
    return window != nullptr && client != nullptr && GetParent(window) == client ? 1 : 0;
}

int HandleMdiFrameCommand(HWND window, HandlerEvent* event) {
    HWND client = GetMdiClient();
    switch (event->command.id) {
        case IDM_MDI_CASCADE:
            SendMessage(client, WM_MDICASCADE, 0, 0);
            return 1;
        case IDM_MDI_TILE:
            SendMessage(client, WM_MDITILE, 0, 0);
            return 1;
        case IDM_MDI_ARRANGE_ICONS:
            SendMessage(client, WM_MDIICONARRANGE, 0, 0);
            return 1;
        case IDM_MDI_CLOSE_ALL:
            // A refusal merely ends the closing; the command counts as handled either way.
            CloseAllMdiChildren();
            return 1;
        case IDM_MDI_EXIT:
            SendMessage(window, WM_CLOSE, 0, 0);
            return 1;
        default:
            break;
    }
    // Other commands go on to the active document with their original parameters. The result is
    // still 0, so the caller sees them as not handled here.
    if (client != nullptr) {
        HWND active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
        if (active != nullptr && IsWindow(active)) {
            SendMessage(active, WM_COMMAND, event->wParam, event->lParam);
        }
    }
    return 0;
}

// Returns 1 when a document refused, after taking back the closing state, and 0 when all have
// closed.
int CloseMdiFrame(HWND) {
    if (!CloseAllMdiChildren()) {
        SetApplicationClosing(0);
        return 1;
    }
    return 0;
}

int ActivateMdiWindow(HWND window, HandlerEvent* event) {
    auto& hooks = tq::FrameworkHooks();
    HWND frame = GetMdiFrameWindow();
    HWND client = GetMdiClient();
    HWND activated = reinterpret_cast<HWND>(event->lParam);
    // WM_MDIACTIVATE names the window being activated in lParam. If that is another window, this
    // one is losing activation and the frame's own set is installed; when a second document takes
    // over, its own message then installs its set.
    if (activated != window) {
        WindowDataHeader* frameData = HeaderOf(frame);
        if (frameData != nullptr && frameData->flags == WINDOW_DATA_MDI_FRAME) {
            SetMainWindowAndAccelerators(frame, frameData->accelerators);
            if (hooks.refreshRecentFileMenu != nullptr)
                hooks.refreshRecentFileMenu(frame, nullptr);
            if (hooks.setCurrentToolBar != nullptr)
                hooks.setCurrentToolBar(frameData->toolBar);
            if (hooks.enableDocumentButtons != nullptr)
                hooks.enableDocumentButtons(0);
            if (client != nullptr) {
                SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameData->menu),
                            reinterpret_cast<LPARAM>(frameData->windowMenu));
            }
        }
    } else if (WindowDataHeader* data = HeaderOf(window)) {
        // The frame remains the main window; only the accelerators are the document's.
        SetMainWindowAndAccelerators(frame, data->accelerators);
        if (hooks.refreshRecentFileMenu != nullptr)
            hooks.refreshRecentFileMenu(window, nullptr);
        // A document without a tool bar leaves the current one in place.
        if (hooks.setCurrentToolBar != nullptr && data->toolBar != nullptr)
            hooks.setCurrentToolBar(data->toolBar);
        if (hooks.enableDocumentButtons != nullptr)
            hooks.enableDocumentButtons(1);
        if (client != nullptr) {
            SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(data->menu),
                        reinterpret_cast<LPARAM>(data->windowMenu));
        }
    }
    // Changing the menu with WM_MDISETMENU does not redraw the bar, so this has to follow.
    DrawFrameMenuBar();
    return 1;
}

int ShowMenuHelp(HWND, HandlerEvent* event) {
    // For a popup the low word is a position rather than a command id, so it must not be used to
    // look up text. Popups, system menu items, separators with id 0 and a closed menu, where
    // lParam is 0, clear the bar instead.
    const UINT item = LOWORD(event->wParam);
    const UINT flags = HIWORD(event->wParam);
    HWND bar = GetStatusBarWindow();
    // A command id doubles as the id of its help text.
    if (event->lParam != 0 && item != 0 && (flags & (MF_POPUP | MF_SYSMENU)) == 0) {
        SetStatusBarTextById(bar, item, FALSE);
    } else {
        SetStatusBarText(bar, "", FALSE);
    }
    return 1;
}

/*
 * Keeps one process-wide record of the instance, show flag, main window and accelerators, and runs
 * the message loop on it. tq::SetApplicationInstance clears the accelerators, so
 * SetMainWindowAndAccelerators has to come after it. The loop looks both up again for each message
 * that gets that far, so they may be set or replaced while it runs. The window text helpers return
 * 0 for null arguments instead of calling the system.
 */
#include "foundation/application.h"

#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/window_framework.h"

namespace {

struct AppState {
    HINSTANCE instance = nullptr;
    int showState = 0;
    HWND mainWindow = nullptr;
    HACCEL accelerators = nullptr;
    int running = 0;
};

AppState& App() {
    static AppState state;
    return state;
}

// Returns the parent of `window` when that is an MDI client, otherwise null. A class name too long
// for the buffer is cut to 15 characters and so cannot match the 9 of MDICLIENT.
HWND MdiClientOf(HWND window) {
    HWND parent = GetParent(window);
    char name[16];
    if (parent != nullptr && GetClassName(parent, name, sizeof name) > 0 &&
        lstrcmpi(name, "MDICLIENT") == 0) {
        return parent;
    }
    return nullptr;
}

}  // namespace

namespace tq {

void SetApplicationInstance(HINSTANCE instance, int showState) {
    App().instance = instance;
    App().showState = showState;
    App().accelerators = nullptr;
}

void SetApplicationRunning(int running) {
    App().running = running;
}

}  // namespace tq

int RunMessageLoop() {
    // Read once: an MDI client made later is not seen by the loop.
    const HWND mdiClient = GetMdiClient();
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // The Messages window's keys are its own before they are the main window's
        // accelerators: Ctrl+C copies the log, Enter presses OK, Escape cancels.
        if (HWND messages = GetMessagesDialog(); messages != nullptr && IsDialogMessage(messages, &msg)) {
            continue;
        }
        // A key the MDI client translates, such as Ctrl+F4, must not reach the accelerators or be
        // dispatched as well.
        if (mdiClient != nullptr && TranslateMDISysAccel(mdiClient, &msg)) {
            continue;
        }
        const AppState& app = App();
        if (app.mainWindow != nullptr && app.accelerators != nullptr &&
            TranslateAccelerator(app.mainWindow, app.accelerators, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

HINSTANCE GetAppInstance() {
    return App().instance;
}
HWND GetMainWindow() {
    return App().mainWindow;
}

void SetMainWindowAndAccelerators(HWND window, HACCEL accelerators) {
    // A null window changes neither value, so the stored pair cannot be cleared this way.
    if (window == nullptr) {
        return;
    }
    App().mainWindow = window;
    App().accelerators = accelerators;
}

int GetStartupShowFlag() {
    return App().showState;
}
int IsApplicationRunning() {
    return App().running;
}

// An MDI child has no menu bar of its own, so the menu is taken from the frame, which is the
// parent of the MDI client.
HMENU GetWindowMenuOrFrameMenu(HWND window) {
    if (HWND client = MdiClientOf(window)) {
        return GetMenu(GetParent(client));
    }
    return GetMenu(window);
}

int SetWindowTextChecked(HWND window, LPCSTR text) {
    if (window == nullptr || text == nullptr) {
        return 0;
    }
    SetWindowText(window, text);
    return 1;
}

int GetWindowTextChecked(HWND window, LPSTR buffer, int size) {
    if (window == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    GetWindowText(window, buffer, size);
    buffer[size - 1] = '\0';
    return 1;
}

// The loaded text is a block owned here and freed once the window has copied it. The result is 1
// even when the string could not be loaded.
int SetWindowTextById(HWND window, UINT stringId) {
    if (window == nullptr || stringId == 0) {
        return 0;
    }
    LPSTR text = LoadExpandedString(stringId);
    if (text != nullptr) {
        SetWindowText(window, text);
        FreeBlock(text);
    }
    return 1;
}

BOOL ShowBothScrollBars(HWND window, BOOL show) {
    return ShowScrollBar(window, SB_BOTH, show);
}
BOOL ShowHorzScrollBar(HWND window, BOOL show) {
    return ShowScrollBar(window, SB_HORZ, show);
}
BOOL ShowVertScrollBar(HWND window, BOOL show) {
    return ShowScrollBar(window, SB_VERT, show);
}

HCURSOR SetWaitCursor() {
    return SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void RestoreCursor(HCURSOR cursor) {
    SetCursor(cursor);
}

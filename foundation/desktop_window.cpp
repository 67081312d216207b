/*
 * Creates the program's main MDI frame window and handles its creation, sizing, closing,
 * destruction and commands. CreateDesktopWindow registers the class, whose init function
 * DesktopClassInit installs the handlers in the class's table. The create handler allocates the
 * window data that holds the menu, which the destroy handler later gives back to the menu cache.
 * Commands are passed on through the hooks of DesktopHooks, so this code does not need to know who
 * carries them out.
 */
#include "foundation/desktop_window.h"

#include <cstring>

#include "foundation/accessory_menu.h"
#include "foundation/application.h"
#include "foundation/application_closing.h"
#include "foundation/application_entry.h"
#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/menu_cache.h"
#include "resources/application_ids.h"

namespace {

constexpr char kBaseClassName[] = "QelDeskTop";
constexpr UINT kCaptionString = 20012;
constexpr char kDefaultCaption[] = "QEL*Quorvane";

bool InRange(int id, int first, int last) {
    return id >= first && id <= last;
}

bool HasActiveDocument() {
    HWND client = GetMdiClient();
    if (client == nullptr) {
        return false;
    }
    HWND active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
    return active != nullptr && IsWindow(active);
}

}  // namespace

namespace tq {

// One shared object, built on first use and so independent of the order of static initialisation.
// A hook may stay null; DesktopOnCommand tests each before calling it.
DesktopCommandHooks& DesktopHooks() {
    static DesktopCommandHooks hooks;
    return hooks;
}

}  // namespace tq

// Gives "QelDeskTop", or "QelDeskTop/" and the program's short name when that resource exists. The
// base name needs at least 11 bytes; with less the buffer is not written.
BOOL BuildDesktopClassName(char* buffer, int size) {
    const int baseLength = static_cast<int>(sizeof kBaseClassName) - 1;
    if (buffer == nullptr || size <= baseLength) {
        return FALSE;
    }
    std::memcpy(buffer, kBaseClassName, baseLength + 1);
    char shortName[64];
    const int n = LoadString(GetAppInstance(), IDS_PROGRAM_SHORT_NAME, shortName, sizeof shortName);
    // A short name that does not fit is left out whole, not cut. With 5 characters the text takes
    // 10 + 1 + 5 = 16, so the buffer needs at least 17 bytes for the NUL.
    if (n > 0 && baseLength + 1 + n < size) {
        buffer[baseLength] = '/';
        std::memcpy(buffer + baseLength + 1, shortName, static_cast<size_t>(n) + 1);
    }
    return TRUE;
}

int RegisterDesktopClass() {
    char name[96];
    BuildDesktopClassName(name, sizeof name);
    return RegisterWindowClass(name, nullptr, IDI_DESKTOP_ICON, DesktopClassInit);
}

HWND CreateDesktopWindow(HINSTANCE instance) {
    if (!RegisterDesktopClass()) {
        return nullptr;
    }
    char name[96];
    // Built by the same function as in RegisterDesktopClass, so the names of the registered and
    // the created class agree.
    BuildDesktopClassName(name, sizeof name);
    HMENU menu = LoadMenuByNumber(IDM_DESKTOP_MENU);
    char caption[128];
    if (LoadString(instance, kCaptionString, caption, sizeof caption) <= 0) {
        lstrcpyn(caption, kDefaultCaption, sizeof caption);
    }
    RECT desk{};
    GetWindowRect(GetDesktopWindow(), &desk);
    HWND window =
        CreateWindow(name, caption, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN, desk.left, desk.top,
                     desk.right - desk.left, desk.bottom - desk.top, nullptr, menu, instance, nullptr);
    if (window == nullptr) {
        ReleaseCachedMenu(menu);
        return nullptr;
    }
    AddAccessoryMenuItems(window);
    // Windows does not redraw a menu bar by itself when the menu changes after the window was
    // created.
    DrawMenuBar(window);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);
    return window;
}

void DesktopClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr) {
        return;
    }
    table->create = DesktopOnCreate;
    table->destroy = DesktopOnDestroy;
    table->close = DesktopOnClose;
    table->size = DesktopOnSize;
    table->command = DesktopOnCommand;
}

LRESULT DesktopOnCreate(HWND window, HandlerEvent*) {
    auto* data = static_cast<FrameBarData*>(AllocWindowData(window, sizeof(FrameBarData)));
    if (data == nullptr) {
        return 0;
    }
    data->header.accelerators = LoadAccelerators(GetAppInstance(), MAKEINTRESOURCE(IDM_DESKTOP_MENU));
    data->header.menu = GetMenu(window);
    // The menu is taken by position: index 1 is the second entry of the bar, so an entry inserted
    // before it in the resource would change which one is used here.
    data->header.windowMenu = data->header.menu != nullptr ? GetSubMenu(data->header.menu, 1) : nullptr;
    data->header.flags = WINDOW_DATA_MDI_FRAME;
    // Both bars are shown when the keys are missing, because the default is 1.
    data->showToolBar = GetAppIniBool("ShowToolBar", 1) ? TRUE : FALSE;
    data->showStatBar = GetAppIniBool("ShowStatBar", 1) ? TRUE : FALSE;
    if (data->showToolBar) {
        CreateFrameToolBar(window, data);
    }
    if (data->showStatBar) {
        CreateFrameStatusBar(window, data);
    }
    CreateMdiClient(window);
    // Comes last, once the bars and the MDI client exist.
    LayoutFrameClient(window);
    return 1;
}

LRESULT DesktopOnDestroy(HWND window, HandlerEvent*) {
    // The frame's menu is shared through the cache: the cache, not the window, destroys it.
    auto* data = static_cast<FrameBarData*>(GetWindowData(window));
    // When creation got no window data, the menu is taken from the window itself.
    HMENU menu = data != nullptr ? data->header.menu : GetMenu(window);
    // Windows destroys a menu that is still attached to a window being destroyed, so it is
    // detached before its release. If the window carries a different menu at this point, that one
    // stays attached.
    if (GetMenu(window) == menu)
        SetMenu(window, nullptr);
    ReleaseCachedMenu(menu);
    tq::RunApplicationExit(window);
    PostQuitMessage(0);
    return 1;
}

LRESULT DesktopOnClose(HWND window, HandlerEvent*) {
    // Set before the frame is closed, so that code running during the close can already see it.
    SetApplicationClosing(1);
    return IsMdiFrameWindow(window) ? CloseMdiFrame(window) : 0;
}

LRESULT DesktopOnSize(HWND window, HandlerEvent*) {
    SizeToolBarToFrame(window);
    SizeStatusBarToFrame(window);
    LayoutFrameClient(window);
    return 1;
}

// Returns 0 for a command not handled here, which includes one whose hook is null. With a document
// active, 21021, 21022 and 21401 to 21404 stop at the first test; without one, 21021 goes to the
// new-command hook and 21402, for example, to the open-command hook. The help and 30001 to 30018
// ranges do not depend on a document.
LRESULT DesktopOnCommand(HWND window, HandlerEvent* event) {
    const int id = event->command.id;
    const bool documentCommand = id == 21021 || id == 21022 || InRange(id, 21401, 21404);
    if (documentCommand && HasActiveDocument()) {
        return 0;  // the active document window takes it
    }
    const tq::DesktopCommandHooks& hooks = tq::DesktopHooks();
    if (InRange(id, 21341, 21343)) {
        return hooks.runHelpCommand != nullptr ? hooks.runHelpCommand(window, id) : 0;
    }
    if (id == 21021 || InRange(id, 30001, 30008)) {
        return hooks.handleAppNewCommand != nullptr ? hooks.handleAppNewCommand(window, id) : 0;
    }
    if (id == 21022 || InRange(id, 21401, 21404) || InRange(id, 30011, 30018)) {
        return hooks.handleAppOpenCommand != nullptr ? hooks.handleAppOpenCommand(window, id) : 0;
    }
    return 0;
}

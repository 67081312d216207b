/*
 * Registers, creates, paints and tears down the program's top window. Registration hands the
 * framework InitMainWindowHandlers, which fills the handler table with the functions below.
 * Creation allocates the frame data, installs the menu, makes the bars that the settings ask for,
 * and only then places and shows the window. The logo and title picture are loaded when painting
 * first needs them, kept in one shared state, and released on destruction, which also saves the
 * window's place and posts the quit message.
 */
#include "shell/main_window.h"

#include "dictionary_db/db_connection.h"
#include "foundation/accessory_menu.h"
#include "foundation/application.h"
#include "foundation/application_entry.h"
#include "foundation/bitmap_button.h"
#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/drawing_context.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/menu_cache.h"
#include "foundation/pictures.h"
#include "foundation/status_bar.h"
#include "foundation/three_d_frames.h"
#include "foundation/three_d_look.h"
#include "foundation/tool_bar.h"
#include "foundation/window_framework.h"
#include "resources/shell_ids.h"
#include "shell/app_startup.h"
#include "shell/command_targets.h"
#include "shell/dictionary_connection.h"
#include "shell/main_commands.h"

namespace {

constexpr char kFallbackCaption[] = "Vu Dovadivezoza";
constexpr char kTitlePicture[] = "WMF_TITLE";
constexpr char kLogoBitmap[] = "BMP_DICT";
constexpr DWORD kToolBarStyle = 0x1000;
constexpr int kLogoInset = 20, kLogoSize = 64;

struct MainButton {
    int x;
    int command;
    const char* bitmap;
    DWORD style;
};

// Buttons of one group stand 35 apart and a new group starts after 41: the modes at 5, 40 and 75,
// then the modellers from 116. Only the mode buttons are toggles, which ToggleMode relies on.
constexpr MainButton kMainButtons[] = {
    {5, IDM_MODE_NEW, "BMP_NEW", BMPBTN_TOGGLE | BMPBTN_HOVER},
    {40, IDM_MODE_OPEN, "BMP_OPEN", BMPBTN_TOGGLE | BMPBTN_HOVER},
    {75, IDM_MODE_RUN, "BMP_RUN", BMPBTN_TOGGLE | BMPBTN_HOVER},
    {116, IDM_CDM_BY_MODE, "BMP_QECD", BMPBTN_PUSH | BMPBTN_HOVER},
    {151, IDM_PDM_BY_MODE, "BMP_QEPD", BMPBTN_PUSH | BMPBTN_HOVER},
    {192, IDM_CONSOLIDATION, "BMP_IMP", BMPBTN_PUSH | BMPBTN_HOVER},
    {227, IDM_EXTRACTION, "BMP_EXP", BMPBTN_PUSH | BMPBTN_HOVER},
    {268, IDM_HELP_CONTENTS, "BMP_HELP", BMPBTN_PUSH | BMPBTN_HOVER},
};

struct MainWindowState {
    HINSTANCE listView = nullptr;
    HBITMAP logo = nullptr;
    HGLOBAL title = nullptr;
};
MainWindowState g_main;

bool ToolBarShown() {
    BOOL visible = FALSE;
    return GetFrameToolBar(&visible) != nullptr && visible;
}

}  // namespace

namespace tq {

// Centred across, with a third of the spare height above. A desktop of 1024 by 768 gives left
// (1024 - 580) / 2 = 222, right 802, top (768 - 320) / 3 = 149 and bottom 469. A desktop smaller
// than the window gives a negative left or top.
RECT DefaultMainWindowRect(int desktopWidth, int desktopHeight) {
    RECT r{};
    r.left = (desktopWidth - kMainWindowWidth) >> 1;
    r.right = r.left + kMainWindowWidth;
    r.top = (desktopHeight - kMainWindowHeight) / 3;
    r.bottom = r.top + kMainWindowHeight;
    return r;
}

// The picture keeps its size of 266 by 130 and starts at 94, clear of the logo, which ends at 20 +
// 64 = 84. Width left over before a right margin of 20 is split in half: a client width of 560
// gives (540 - 360) / 2 = 90, so it runs from 184 to 450. At 380 or less it stays at 94. The top
// of 48 is the tool bar's 38 plus the usual 10.
RECT TitlePictureRect(int clientWidth, bool toolBarShown) {
    RECT r{94, toolBarShown ? 48 : 10, 0, 0};
    r.right = r.left + 266;
    r.bottom = r.top + 130;
    if (clientWidth - 20 > r.right) {
        const int shift = (clientWidth - 20 - r.right) >> 1;
        r.left += shift;
        r.right += shift;
    }
    return r;
}

}  // namespace tq

bool RegisterMainWindowClass(HINSTANCE) {
    return RegisterWindowClass(kMainWindowClass, nullptr, IDI_MAIN_ICON, InitMainWindowHandlers) != 0;
}

void InitMainWindowHandlers(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr) {
        return;
    }
    table->create = OnMainWindowCreate;
    table->destroy = OnMainWindowDestroy;
    table->close = OnMainWindowClose;
    table->eraseBackground = OnMainWindowEraseBackground;
    table->paint = OnMainWindowPaint;
    table->size = OnMainWindowSize;
    table->initMenuPopup = OnMainWindowMenuOpening;
    table->command = OnMainWindowCommand;
    table->other = OnMainWindowOtherMessage;
}

HWND CreateMainWindow() {
    char caption[128];
    // A missing or empty resource string gives way to the built-in caption.
    if (LoadString(GetAppInstance(), IDS_MAIN_CAPTION, caption, sizeof caption) <= 0) {
        lstrcpyn(caption, kFallbackCaption, sizeof caption);
    }
    // Place and size are only provisional, and the window starts hidden: OnMainWindowCreate sets
    // the real rectangle and shows it.
    return CreateWindow(kMainWindowClass, caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetAppInstance(),
                        nullptr);
}

int InstallMainMenuAndAccelerators(FrameBarData* data, HWND window, int menuId, int acceleratorId) {
    if (data == nullptr || window == nullptr) {
        return 0;
    }
    HMENU menu = LoadMenuByNumber(menuId);
    SetMenu(window, menu);
    DrawMenuBar(window);
    AddAccessoryMenuItems(window);
    HACCEL accelerators = LoadAccelerators(GetAppInstance(), MAKEINTRESOURCE(acceleratorId));
    SetMainWindowAndAccelerators(window, accelerators);
    // Kept for OnMainWindowDestroy, which compares this handle with the window's current menu and
    // then releases it.
    data->header.menu = menu;
    data->header.accelerators = accelerators;
    return 1;
}

int CreateMainToolBar(HWND window, FrameBarData* data) {
    if (data == nullptr) {
        return 0;
    }
    HWND bar = CreateToolBarWindow(GetAppInstance(), window, kToolBarStyle);
    if (bar == nullptr) {
        return 0;
    }
    SetToolBarHeight(bar, kMainToolBarHeight);
    // Stored before the sizing call below, which is given the frame window and not the bar.
    data->header.toolBar = bar;
    data->ownToolBar = bar;
    for (const MainButton& b : kMainButtons) {
        HWND button = CreateBitmapButton(b.bitmap, b.command, nullptr, b.style, b.x, 2, 36, 32, bar);
        SetBitmapButtonSize(button, 26, 24);
    }
    // Open is the starting mode, so the radio group has a checked button from the outset. The
    // buttons must exist by now.
    CheckDlgButton(bar, IDM_MODE_OPEN, BST_CHECKED);
    ShowWindow(bar, SW_SHOW);
    SizeToolBarToFrame(window);
    UpdateWindow(bar);
    return 1;
}

int SaveMainWindowRect(HWND window) {
    // A minimised window does not report its normal place, so the rectangle saved earlier is left
    // as it is.
    if (window == nullptr || IsIconic(window)) {
        return 1;
    }
    RECT r{};
    GetWindowRect(window, &r);
    WriteAppIniInt("WindowLeft", r.left);
    WriteAppIniInt("WindowTop", r.top);
    WriteAppIniInt("WindowRight", r.right);
    WriteAppIniInt("WindowBottom", r.bottom);
    return 1;
}

LRESULT OnMainWindowCreate(HWND window, HandlerEvent*) {
    auto* data = static_cast<FrameBarData*>(AllocWindowData(window, sizeof(FrameBarData)));
    if (data == nullptr) {
        return 0;
    }
    // Neither an MDI frame nor a child: the allocation's header words are cleared.
    data->header.cursor = nullptr;
    data->header.flags = 0;
    InstallMainMenuAndAccelerators(data, window, IDR_MAIN_MENU, IDR_MAIN_MENU);
    data->showToolBar = GetAppIniBool("ShowToolBar", 1) ? TRUE : FALSE;
    data->showStatBar = GetAppIniBool("ShowStatBar", 1) ? TRUE : FALSE;
    if (data->showToolBar) {
        CreateMainToolBar(window, data);
    }
    if (data->showStatBar) {
        CreateFrameStatusBar(window, data);
    }
    RECT r{GetAppIniInt("WindowLeft", 0), GetAppIniInt("WindowTop", 0), GetAppIniInt("WindowRight", 0),
           GetAppIniInt("WindowBottom", 0)};
    // Settings that were never written come back as 0. Only right and bottom are tested, because
    // left and top are rightly 0 for a window in the corner.
    if (r.right == 0 || r.bottom == 0) {
        RECT desk{};
        GetWindowRect(GetDesktopWindow(), &desk);
        r = tq::DefaultMainWindowRect(desk.right - desk.left, desk.bottom - desk.top);
    }
    // The settings hold edges, so width and height are differences. The bars already exist, and
    // OnMainWindowSize fits them to the new size.
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, GetStartupShowFlag());
    UpdateWindow(window);
    return 1;
}

LRESULT OnMainWindowDestroy(HWND window, HandlerEvent*) {
    DisconnectDictionary(window, FALSE);
    if (tq::CommandTargets().stopDdeServer != nullptr) {
        tq::CommandTargets().stopDdeServer(window);
    }
    SaveMainWindowRect(window);
    if (auto* data = GetFrameBarData(window)) {
        // Windows destroys a menu still attached to a window together with that window. Taking it
        // off first leaves the handle valid for its release to the cache.
        if (GetMenu(window) == data->header.menu) {
            SetMenu(window, nullptr);
        }
        ReleaseCachedMenu(data->header.menu);
        data->header.menu = nullptr;
    }
    FreeFontTables();
    FreePenTable();
    FreeBrushTable();
    FreeBitmapCache();
    FreeButtonFaceDrawing();
    EndDialogOptions();
    DeletePicture(g_main.title);
    g_main.title = nullptr;
    ReleaseBitmap(g_main.logo);
    g_main.logo = nullptr;
    // Only a window without a parent ends the program; the resources above are released in both
    // cases.
    if (GetParent(window) != nullptr) {
        return 1;
    }
    AppExitInstance(window);
    PostQuitMessage(0);
    return 1;
}

// Nothing is saved or released at this point; that work waits for OnMainWindowDestroy.
LRESULT OnMainWindowClose(HWND, HandlerEvent*) {
    return 0;
}

LRESULT OnMainWindowEraseBackground(HWND, HandlerEvent* event) {
    DrawingContext* ctx = event->paint.context;
    // Chosen anew at each erase, so a switch of the look shows with the next redraw.
    SetContextBackColor(ctx, Is3DLookOn() ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255));
    FillContextBackground(ctx, event->paint.rect);
    return 1;
}

LRESULT OnMainWindowPaint(HWND window, HandlerEvent* event) {
    // A failed load leaves the handle null: this paint goes without the picture and the next one
    // tries again. The logo below works the same way.
    if (g_main.title == nullptr) {
        g_main.title = LoadPictureResource(kTitlePicture);
    }
    if (g_main.logo == nullptr) {
        g_main.logo = AcquireBitmapByName(kLogoBitmap);
    }
    DrawingContext* ctx = event->paint.context;
    RECT client{};
    GetClientRect(window, &client);
    const bool toolBar = ToolBarShown();
    if (g_main.logo != nullptr) {
        RECT square = client;
        square.left += kLogoInset;
        // The tool bar covers the top 38 pixels of the client area, so the logo moves from 20 down
        // to 58.
        square.top += kLogoInset + (toolBar ? kMainToolBarHeight : 0);
        square.right = square.left + kLogoSize;
        square.bottom = square.top + kLogoSize;
        DrawContextBitmap(ctx, g_main.logo, nullptr, &square, nullptr, 0);
    }
    if (g_main.title != nullptr) {
        RECT place = tq::TitlePictureRect(client.right - client.left, toolBar);
        PlayPictureInRect(ctx->dc, g_main.title, &place);
    }
    return 1;
}

LRESULT OnMainWindowSize(HWND window, HandlerEvent*) {
    SizeToolBarToFrame(window);
    SizeStatusBarToFrame(window);
    return 1;
}

LRESULT OnMainWindowOtherMessage(HWND, HandlerEvent*) {
    return 0;
}

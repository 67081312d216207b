/*
 * Builds a strip of bitmap buttons and turns their notifications into the menu messages a frame
 * window already understands. Creating a bar registers its class, fills two framework hooks and
 * makes the new bar current. The current bar, held in one shared state, is the target of the
 * enabling calls, so a frame with several bars has to set it first. Button notifications arrive as
 * WM_COMMAND in the window procedure, and ToolBarOnCommand passes them to the parent that
 * WM_CREATE stored in the bar's data slot. That data lives until WM_DESTROY.
 */
#include "foundation/tool_bar.h"
#include "foundation/window_classes.h"

#include <cstring>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/memory_block.h"
#include "foundation/three_d_frames.h"
#include "foundation/window_framework.h"

namespace {

constexpr char kClassName[] = "QelToolBar";

// Used on the one UI thread only; tests start over with tq::ResetToolBarState().
struct ToolBarState {
    HWND current = nullptr;  // the bar whose buttons the commands enable
};

ToolBarState& State() {
    static ToolBarState state;
    return state;
}

struct StandardButton {
    int x;
    const char* bitmap;
    int command;
};

// Neighbours within a group stand 23 apart though each button is 24 wide, so they share one pixel
// column: the first covers 5 to 28 and the second starts at 28. A new group starts 29 after the
// last button, as from 74 to 103.
constexpr StandardButton kStandardButtons[] = {
    {5, "BTN_NEW", 21021},        {28, "BTN_OPEN", 21022},      {51, "BTN_SAVE", 21023},
    {74, "BTN_PRINT", 21030},     {103, "BTN_CUT", 21062},      {126, "BTN_COPY", 21063},
    {149, "BTN_PASTE", 21064},    {172, "BTN_UNDO", 21061},     {201, "BTN_PENCLR", 21175},
    {224, "BTN_BRSCLR", 21176},   {247, "BTN_TXTCLR", 21190},   {270, "BTN_FONT", 21177},
    {299, "BTN_ADJTXT", 21121},   {322, "BTN_SHADOW", 21161},   {345, "BTN_ALIGNL", 21123},
    {368, "BTN_ALIGNHC", 21125},  {391, "BTN_ALIGNR", 21124},   {414, "BTN_ALIGNT", 21127},
    {437, "BTN_ALIGNVC", 21129},  {460, "BTN_ALIGNB", 21128},   {489, "BTN_GLOBALV", 21245},
    {512, "BTN_CURRPAGE", 21246}, {535, "BTN_USEDPAGE", 21247}, {564, "BTN_HELP", 21341},
};

// Everything but the new, open and help buttons follows the document state; those three keep
// working with no document open.
bool IsDocumentButton(int command) {
    return command != 21021 && command != 21022 && command != 21341;
}

void EnableButton(int commandId, BOOL enable) {
    // Destroying a bar does not clear the current one, so the handle may be stale here.
    if (State().current == nullptr || !IsWindow(State().current)) {
        return;
    }
    if (HWND button = GetDlgItem(State().current, commandId)) {
        EnableWindow(button, enable);
    }
}

void SetDocumentButtons(BOOL enable) {
    // This also turns away a current window that is not of the tool bar class.
    if (GetToolBarData(State().current) == nullptr) {
        return;
    }
    for (const StandardButton& b : kStandardButtons) {
        if (IsDocumentButton(b.command)) {
            EnableButton(b.command, enable);
        }
    }
}

void Paint(HWND bar) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT client;
    GetClientRect(bar, &client);
    // With a client height of 28 the edges take rows 0 to 1 and 26 to 27, leaving the buttons, at
    // 2 and 22 high, clear of both.
    RECT top{0, 0, client.right, 2};
    Draw3DHorizontalLine(bar, dc, &top, LOOK_ETCHED);
    RECT bottom{0, client.bottom - 2, client.right, client.bottom};
    Draw3DHorizontalLine(bar, dc, &bottom, LOOK_ETCHED | LOOK_BLACK_DARK);
    EndPaint(bar, &ps);
}

}  // namespace

BOOL RegisterToolBarClass(HINSTANCE instance) {
    // From the first bar on, activating a document window brings its bar and buttons along.
    tq::WindowFrameworkHooks& hooks = tq::FrameworkHooks();
    hooks.setCurrentToolBar = [](HWND bar) { SetCurrentToolBar(bar); };
    hooks.enableDocumentButtons = [](int enable) {
        enable ? EnableDocumentButtons() : DisableDocumentButtons();
    };
    // Repeated calls do no harm: the hooks get the same functions again and an existing class
    // counts as success.
    return tq::RegisterDataSlotClass(instance, kClassName, ToolBarWindowProc);
}

HWND CreateToolBarWindow(HINSTANCE instance, HWND parent, DWORD style) {
    RegisterToolBarClass(instance);
    // The size is provisional; SizeToolBarToParent fits the width later. A failed creation leaves
    // no bar current.
    State().current = CreateWindow(kClassName, "", style | WS_CHILD | WS_VISIBLE, 0, 0, 640, 28, parent,
                                   nullptr, instance, nullptr);
    return State().current;
}

HWND CreateStandardToolBar(HINSTANCE instance, HWND parent, DWORD style) {
    HWND bar = CreateToolBarWindow(instance, parent, style);
    if (bar == nullptr) {
        return nullptr;
    }
    for (const StandardButton& b : kStandardButtons) {
        CreateBitmapButton(b.bitmap, b.command, nullptr, BMPBTN_PUSH | BMPBTN_HOVER, b.x, 2, 24, 22, bar);
    }
    return bar;
}

HWND GetCurrentToolBar() {
    return State().current;
}

HWND SetCurrentToolBar(HWND bar) {
    HWND former = State().current;
    State().current = bar;
    return former;
}

ToolBarData* GetToolBarData(HWND bar) {
    return tq::SlotData<ToolBarData>(bar, kClassName);
}

void InvalidateToolBar(HWND bar) {
    if (bar != nullptr) {
        InvalidateRect(bar, nullptr, FALSE);
    }
}

void SizeToolBarToParent(HWND bar) {
    ToolBarData* data = GetToolBarData(bar);
    if (data == nullptr) {
        return;
    }
    RECT client, own;
    GetClientRect(data->parent, &client);
    GetWindowRect(bar, &own);
    // The bar goes to the parent's top left corner and takes its full client width, keeping its
    // own height.
    SetWindowPos(bar, nullptr, 0, 0, client.right, own.bottom - own.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateToolBar(bar);
}

void SetToolBarHeight(HWND bar, int height) {
    if (height < 1 || GetToolBarData(bar) == nullptr) {
        return;
    }
    RECT own;
    GetWindowRect(bar, &own);
    SetWindowPos(bar, nullptr, 0, 0, own.right - own.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateToolBar(bar);
}

void EnableToolBarButton(int commandId) {
    EnableButton(commandId, TRUE);
}

void DisableToolBarButton(int commandId) {
    EnableButton(commandId, FALSE);
}

void EnableDocumentButtons() {
    SetDocumentButtons(TRUE);
}

void DisableDocumentButtons() {
    SetDocumentButtons(FALSE);
}

void ToolBarOnCommand(HWND bar, int id, HWND button, UINT code) {
    ToolBarData* data = GetToolBarData(bar);
    // A bar without data falls back on its window parent.
    HWND parent = data != nullptr ? data->parent : GetParent(bar);
    if (parent == nullptr) {
        return;
    }
    HMENU menu = GetWindowMenuOrFrameMenu(parent);
    const auto menuParam = reinterpret_cast<LPARAM>(menu);
    if (code == BMPBTN_HOVERED) {
        PostMessage(parent, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), 0), menuParam);
    } else if (code == BMPBTN_CLICKED) {
        // Sent, not posted, so the frame has brought its menu items up to date before the command
        // is handled.
        SendMessage(parent, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        // An item of 0 follows the click to replace the help of the hovered button. Both messages
        // are posted, so they keep this order and the button finishes its own click handling
        // first.
        PostMessage(parent, WM_MENUSELECT, 0, menuParam);
        PostMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BMPBTN_CLICKED),
                    reinterpret_cast<LPARAM>(button));
    }
}

LRESULT CALLBACK ToolBarWindowProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            auto* data = static_cast<ToolBarData*>(AllocBlock(sizeof(ToolBarData)));
            if (data == nullptr || create == nullptr) {
                if (data != nullptr)
                    FreeBlock(data);
                // Answering -1 to WM_CREATE makes CreateWindow destroy the window and return null.
                return -1;
            }
            data->parent = create->hwndParent;
            SetWindowLongPtr(bar, 0, reinterpret_cast<LONG_PTR>(data));
            return 0;
        }
        case WM_DESTROY:
            if (auto* data = tq::TakeSlotData<ToolBarData>(bar)) {
                FreeBlock(data);
            }
            return 0;
        case WM_PAINT:
            Paint(bar);
            return 0;
        case WM_COMMAND:
            ToolBarOnCommand(bar, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        default:
            return tq::BarDefWindowProc(bar, msg, wParam, lParam);
    }
}

namespace tq {

void ResetToolBarState() {
    State() = {};
}

}  // namespace tq

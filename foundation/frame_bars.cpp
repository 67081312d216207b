#include "foundation/frame_bars.h"

#include "foundation/application.h"
#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"
#include "foundation/status_bar.h"
#include "foundation/tool_bar.h"

namespace {

constexpr DWORD kFrameBarStyle = 0x1000;

// The bar's own visibility: a bar of a frame not shown yet still counts.
bool IsShown(HWND bar) {
    return bar != nullptr && IsWindow(bar) && (GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0;
}

int HeightOf(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    return r.bottom - r.top;
}

// A bar of another height moves the client's edge as much as a bar shown or hidden.
bool FrameNeedsLayout(HWND bar, bool wasShown, int formerHeight) {
    const bool shown = IsShown(bar);
    return shown != wasShown || (shown && HeightOf(bar) != formerHeight);
}

FrameBarData* MdiFrameData() {
    return GetFrameBarData(GetMdiFrameWindow());
}

}  // namespace

FrameBarData* GetFrameBarData(HWND frame) {
    void* data = GetWindowData(frame);
    // The main window's record is not flagged as a frame; its size tells it from the blocks of
    // windows without bars.
    return data != nullptr && GetBlockSize(data) >= sizeof(FrameBarData) ? static_cast<FrameBarData*>(data)
                                                                         : nullptr;
}

HWND CreateFrameToolBar(HWND frame, FrameBarData* data) {
    if (frame == nullptr || data == nullptr) {
        return nullptr;
    }
    HWND bar = CreateStandardToolBar(GetAppInstance(), frame, kFrameBarStyle);
    if (bar == nullptr) {
        return nullptr;
    }
    data->ownToolBar = bar;
    data->header.toolBar = bar;
    SetCurrentToolBar(bar);
    ShowWindow(bar, SW_SHOW);
    SizeToolBarToFrame(frame);
    UpdateWindow(bar);
    return bar;
}

HWND CreateFrameStatusBar(HWND frame, FrameBarData* data) {
    if (frame == nullptr || data == nullptr) {
        return nullptr;
    }
    HWND bar = CreateStatusBarWindow(GetAppInstance(), frame, kFrameBarStyle);
    if (bar == nullptr) {
        return nullptr;
    }
    data->ownStatusBar = bar;
    data->header.statusBar = bar;
    SetCurrentStatusBar(bar);
    ShowWindow(bar, SW_SHOW);
    SizeStatusBarToFrame(frame);
    UpdateWindow(bar);
    return bar;
}

void SizeToolBarToFrame(HWND frame) {
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || data->header.toolBar == nullptr || !IsWindow(data->header.toolBar)) {
        return;
    }
    HWND bar = data->header.toolBar;
    RECT client{}, own{};
    GetClientRect(frame, &client);
    GetWindowRect(bar, &own);
    SetWindowPos(bar, nullptr, 0, 0, client.right, own.bottom - own.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeStatusBarToFrame(HWND frame) {
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || data->header.statusBar == nullptr || !IsWindow(data->header.statusBar)) {
        return;
    }
    HWND bar = data->header.statusBar;
    RECT client{};
    GetClientRect(frame, &client);
    const int height = HeightOf(bar);
    SetWindowPos(bar, nullptr, 0, client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayoutFrameClient(HWND frame) {
    FrameBarData* data = GetFrameBarData(frame);
    HWND client = GetMdiClient();
    if (data == nullptr || client == nullptr) {
        return;
    }
    RECT area{};
    GetClientRect(frame, &area);
    int top = 0;
    int bottom = area.bottom;
    HWND toolBar = data->header.toolBar;
    const bool toolBarCounted = IsShown(toolBar);
    if (toolBarCounted) {
        top = HeightOf(toolBar);
    }
    if (IsShown(data->header.statusBar)) {
        bottom = area.bottom - HeightOf(data->header.statusBar);
    }
    SetWindowPos(client, nullptr, 0, top, area.right, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (toolBarCounted) {
        // The band under the bar still shows what the bar covered before it moved.
        RECT own{};
        GetWindowRect(toolBar, &own);
        RECT band{0, 0, own.right - own.left, 2 * (own.bottom - own.top)};
        RedrawWindow(client, &band, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

HWND GetFrameToolBar(BOOL* visible) {
    FrameBarData* data = MdiFrameData();
    HWND bar = data != nullptr ? data->header.toolBar : nullptr;
    if (visible != nullptr) {
        *visible = IsShown(bar) ? TRUE : FALSE;
    }
    return bar;
}

HWND GetFrameStatusBar(BOOL* visible) {
    FrameBarData* data = MdiFrameData();
    HWND bar = data != nullptr ? data->header.statusBar : nullptr;
    if (visible != nullptr) {
        *visible = IsShown(bar) ? TRUE : FALSE;
    }
    return bar;
}

BOOL IsFrameToolBarShown() {
    FrameBarData* data = MdiFrameData();
    return data != nullptr && data->showToolBar ? TRUE : FALSE;
}

BOOL IsFrameStatusBarShown() {
    FrameBarData* data = MdiFrameData();
    return data != nullptr && data->showStatBar ? TRUE : FALSE;
}

void HideFrameToolBar() {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !IsShown(data->header.toolBar)) {
        return;
    }
    ShowWindow(data->header.toolBar, SW_HIDE);
    data->showToolBar = FALSE;
    LayoutFrameClient(frame);
}

void HideFrameStatusBar() {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !IsShown(data->header.statusBar)) {
        return;
    }
    ShowWindow(data->header.statusBar, SW_HIDE);
    data->showStatBar = FALSE;
    LayoutFrameClient(frame);
}

void ShowFrameToolBar() {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr) {
        return;
    }
    HWND bar = data->header.toolBar;
    if (bar == nullptr || !IsWindow(bar)) {
        CreateFrameToolBar(frame, data);
    } else if (!IsShown(bar)) {
        ShowWindow(bar, SW_SHOW);
    }
    data->showToolBar = TRUE;
    LayoutFrameClient(frame);
}

void ShowFrameStatusBar() {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr) {
        return;
    }
    HWND bar = data->header.statusBar;
    if (bar == nullptr || !IsWindow(bar)) {
        CreateFrameStatusBar(frame, data);
    } else if (!IsShown(bar)) {
        ShowWindow(bar, SW_SHOW);
    }
    data->showStatBar = TRUE;
    LayoutFrameClient(frame);
}

void SwapFrameToolBar(HWND bar, BOOL remember) {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !data->showToolBar || bar == data->header.toolBar) {
        return;
    }
    const bool wasShown = IsShown(data->header.toolBar);
    const int formerHeight = wasShown ? HeightOf(data->header.toolBar) : 0;
    if (wasShown) {
        ShowWindow(data->header.toolBar, SW_HIDE);
    }
    if (remember) {
        data->previousToolBar = data->header.toolBar;
    }
    data->header.toolBar = bar;
    SetCurrentToolBar(bar);
    if (bar != nullptr) {
        ShowWindow(bar, SW_SHOW);
        SizeToolBarToFrame(frame);
        UpdateWindow(frame);
    }
    if (FrameNeedsLayout(data->header.toolBar, wasShown, formerHeight)) {
        LayoutFrameClient(frame);
    }
}

void SwapFrameStatusBar(HWND bar, BOOL remember) {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !data->showStatBar || bar == data->header.statusBar) {
        return;
    }
    const bool wasShown = IsShown(data->header.statusBar);
    const int formerHeight = wasShown ? HeightOf(data->header.statusBar) : 0;
    if (wasShown) {
        ShowWindow(data->header.statusBar, SW_HIDE);
    }
    if (remember) {
        data->previousStatusBar = data->header.statusBar;
    }
    data->header.statusBar = bar;
    SetCurrentStatusBar(bar);
    if (bar != nullptr) {
        ShowWindow(bar, SW_SHOW);
        SizeStatusBarToFrame(frame);
    }
    if (FrameNeedsLayout(data->header.statusBar, wasShown, formerHeight)) {
        LayoutFrameClient(frame);
    }
}

void RestorePreviousToolBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameToolBar(data->previousToolBar, TRUE);
    }
}

void RestoreOwnToolBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameToolBar(data->ownToolBar, TRUE);
    }
}

void RestorePreviousStatusBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameStatusBar(data->previousStatusBar, TRUE);
    }
}

void RestoreOwnStatusBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameStatusBar(data->ownStatusBar, TRUE);
    }
}

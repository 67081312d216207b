/*
 * Creates, swaps, shows, hides and lays out a frame's tool bar and status bar through one set of
 * helpers, steered by two BarKind tables that name the fields and functions in which the bars
 * differ. The public show, hide and swap functions pick a table and work on the record that
 * GetFrameBarData finds behind the MDI frame. That record keeps a show flag for each bar beside
 * the window's real WS_VISIBLE state, and the two are asked separately. LayoutFrameClient measures
 * the bars as they stand, so a bar has to be stored, shown or hidden, and sized before it runs.
 */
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
    // A stored handle can outlive its window, so IsWindow is asked before the style is read.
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
    // A 28-pixel bar replaced by a 40-pixel one needs a layout; two hidden bars need none,
    // whatever their heights.
    return shown != wasShown || (shown && HeightOf(bar) != formerHeight);
}

FrameBarData* MdiFrameData() {
    return GetFrameBarData(GetMdiFrameWindow());
}

// The frame handles its two bars alike; this is where they differ: the fields that hold
// each, how one is made, made current and fitted to the frame.
struct BarKind {
    // Points into the nested header, so it is applied to data->header and not to the record
    // itself; CurrentBar does that.
    HWND WindowDataHeader::*current;
    HWND FrameBarData::*own;
    HWND FrameBarData::*previous;
    BOOL FrameBarData::*shown;
    HWND (*create)(HINSTANCE instance, HWND parent, DWORD style);
    HWND (*makeCurrent)(HWND bar);
    void (*sizeToFrame)(HWND frame);
    bool updateFrameOnSwap;  // the tool bar's move shows at once in the band under it
};

const BarKind kToolBar{&WindowDataHeader::toolBar,
                       &FrameBarData::ownToolBar,
                       &FrameBarData::previousToolBar,
                       &FrameBarData::showToolBar,
                       CreateStandardToolBar,
                       SetCurrentToolBar,
                       SizeToolBarToFrame,
                       true};

const BarKind kStatusBar{&WindowDataHeader::statusBar,
                         &FrameBarData::ownStatusBar,
                         &FrameBarData::previousStatusBar,
                         &FrameBarData::showStatBar,
                         CreateStatusBarWindow,
                         SetCurrentStatusBar,
                         SizeStatusBarToFrame,
                         false};

// Returns a reference, so assigning to the result changes the record.
HWND& CurrentBar(const BarKind& kind, FrameBarData* data) {
    return data->header.*kind.current;
}

// Neither sets the show flag nor lays out the client; ShowFrameBar does both after calling it.
HWND CreateFrameBar(const BarKind& kind, HWND frame, FrameBarData* data) {
    if (frame == nullptr || data == nullptr) {
        return nullptr;
    }
    HWND bar = kind.create(GetAppInstance(), frame, kFrameBarStyle);
    if (bar == nullptr) {
        return nullptr;
    }
    data->*kind.own = bar;
    // Must be stored before sizeToFrame, which takes only the frame and reads the bar back from
    // its record.
    CurrentBar(kind, data) = bar;
    kind.makeCurrent(bar);
    ShowWindow(bar, SW_SHOW);
    kind.sizeToFrame(frame);
    UpdateWindow(bar);
    return bar;
}

// Reports the window's real visibility, where IsFrameBarShown reports the flag.
HWND GetFrameBar(const BarKind& kind, BOOL* visible) {
    FrameBarData* data = MdiFrameData();
    HWND bar = data != nullptr ? CurrentBar(kind, data) : nullptr;
    if (visible != nullptr) {
        *visible = IsShown(bar) ? TRUE : FALSE;
    }
    return bar;
}

BOOL IsFrameBarShown(const BarKind& kind) {
    FrameBarData* data = MdiFrameData();
    return data != nullptr && data->*kind.shown ? TRUE : FALSE;
}

void HideFrameBar(const BarKind& kind) {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !IsShown(CurrentBar(kind, data))) {
        return;
    }
    ShowWindow(CurrentBar(kind, data), SW_HIDE);
    data->*kind.shown = FALSE;
    // Comes after the hiding, since the layout leaves room for a bar that is still visible.
    LayoutFrameClient(frame);
}

void ShowFrameBar(const BarKind& kind) {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr) {
        return;
    }
    HWND bar = CurrentBar(kind, data);
    // A bar whose window is gone is made anew, and the new one becomes both the own and the
    // current bar.
    if (bar == nullptr || !IsWindow(bar)) {
        CreateFrameBar(kind, frame, data);
    } else if (!IsShown(bar)) {
        ShowWindow(bar, SW_SHOW);
    }
    data->*kind.shown = TRUE;
    LayoutFrameClient(frame);
}

// Does nothing while the show flag is off, so a swap asked for then is dropped and not kept for
// later. A null bar leaves the frame without a current one.
void SwapFrameBar(const BarKind& kind, HWND bar, BOOL remember) {
    HWND frame = GetMdiFrameWindow();
    FrameBarData* data = GetFrameBarData(frame);
    if (data == nullptr || !(data->*kind.shown) || bar == CurrentBar(kind, data)) {
        return;
    }
    const bool wasShown = IsShown(CurrentBar(kind, data));
    // Measured before the record changes, because afterwards CurrentBar names the new bar.
    const int formerHeight = wasShown ? HeightOf(CurrentBar(kind, data)) : 0;
    if (wasShown) {
        ShowWindow(CurrentBar(kind, data), SW_HIDE);
    }
    if (remember) {
        data->*kind.previous = CurrentBar(kind, data);
    }
    CurrentBar(kind, data) = bar;
    kind.makeCurrent(bar);
    if (bar != nullptr) {
        ShowWindow(bar, SW_SHOW);
        kind.sizeToFrame(frame);
        if (kind.updateFrameOnSwap) {
            UpdateWindow(frame);
        }
    }
    // A swap between visible bars of equal height leaves the client where it is and so spares it
    // the move and the redraw.
    if (FrameNeedsLayout(CurrentBar(kind, data), wasShown, formerHeight)) {
        LayoutFrameClient(frame);
    }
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
    return CreateFrameBar(kToolBar, frame, data);
}

HWND CreateFrameStatusBar(HWND frame, FrameBarData* data) {
    return CreateFrameBar(kStatusBar, frame, data);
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
    // SWP_NOMOVE makes the two zeros meaningless: the bar keeps its place and height and takes
    // only the client area's width.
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
    // Moves as well as sizes, since the bar must follow the bottom edge: in a client area 600
    // high, a bar of 20 goes to 580.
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
    // A bar that is hidden or missing takes no room. With an area 600 high, a tool bar of 30 and a
    // status bar of 20, the client starts at 30 and is 550 high; without the status bar it is 570.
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
        // The window rectangle is in screen coordinates, so only its differences are used; the
        // band itself is in the client's coordinates. A bar 800 wide and 30 high gives a band of
        // 800 by 60.
        RECT band{0, 0, own.right - own.left, 2 * (own.bottom - own.top)};
        RedrawWindow(client, &band, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

HWND GetFrameToolBar(BOOL* visible) {
    return GetFrameBar(kToolBar, visible);
}

HWND GetFrameStatusBar(BOOL* visible) {
    return GetFrameBar(kStatusBar, visible);
}

BOOL IsFrameToolBarShown() {
    return IsFrameBarShown(kToolBar);
}

BOOL IsFrameStatusBarShown() {
    return IsFrameBarShown(kStatusBar);
}

void HideFrameToolBar() {
    HideFrameBar(kToolBar);
}

void HideFrameStatusBar() {
    HideFrameBar(kStatusBar);
}

void ShowFrameToolBar() {
    ShowFrameBar(kToolBar);
}

void ShowFrameStatusBar() {
    ShowFrameBar(kStatusBar);
}

void SwapFrameToolBar(HWND bar, BOOL remember) {
    SwapFrameBar(kToolBar, bar, remember);
}

void SwapFrameStatusBar(HWND bar, BOOL remember) {
    SwapFrameBar(kStatusBar, bar, remember);
}

// Passing TRUE records the outgoing bar as the previous one, so a second call switches back: from
// B with A remembered, the first call gives A and the next gives B.
void RestorePreviousToolBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameToolBar(data->previousToolBar, TRUE);
    }
}

// Swaps leave ownToolBar alone, so the frame's own bar can be reached again after several of them.
void RestoreOwnToolBar() {
    if (FrameBarData* data = MdiFrameData()) {
        SwapFrameToolBar(data->ownToolBar, TRUE);
    }
}

// Alternates between two bars in the same way as RestorePreviousToolBar.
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

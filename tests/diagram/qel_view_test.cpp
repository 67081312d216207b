// The view window: zoom steps and their history, scroll-bar steps, zooming to a rectangle,
// the page grid and its snapping, and what the view hands to its owner.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diagram/symbols/symbol_class.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/printer_state.h"
#include "tests/diagram/view_host.h"

namespace {

using tq::test::OwnerCalls;
using ViewWindow = tq::test::ViewHost;

void SetZoom(ViewData* view, float zoom) {
    SetViewZoom(view, zoom, nullptr, 0);
}

// Runs the step without a centre point and notes the zoom after each call, so a step that is
// stopped at a limit shows up as a repeated value.
std::vector<float> Steps(ViewData* view, void (*step)(ViewData*, const POINT*), int count) {
    std::vector<float> zooms;
    for (int i = 0; i < count; ++i) {
        step(view, nullptr);
        zooms.push_back(view->viewPort.zoom);
    }
    return zooms;
}

// A smaller zoom value means a larger picture: zooming in halves it and zooming out doubles it.
// The result is clamped to 100 to 102400, so 150 goes to 100 and not to 75, and 60000 goes to
// 102400 and not to 120000.
TEST_F(ViewWindow, ZoomsByHalvesAndDoublesWithinItsRange) {
    struct Case {
        float from;
        void (*step)(ViewData*, const POINT*);
        std::vector<float> zooms;
    };
    const Case cases[] = {
        {3200, ZoomViewIn, {1600, 800, 400, 200, 100, 100}},
        {150, ZoomViewIn, {100, 100}},
        {3200, ZoomViewOut, {6400, 12800, 25600, 51200, 102400, 102400}},
        {60000, ZoomViewOut, {102400, 102400}},
    };
    for (const Case& c : cases) {
        SetZoom(view, c.from);
        // Setting the start zoom must not count, so the history is emptied before the steps are
        // taken.
        view->history.count = 0;
        EXPECT_EQ(Steps(view, c.step, static_cast<int>(c.zooms.size())), c.zooms) << "from " << c.from;
        // A step that does nothing leaves no history entry either.
        EXPECT_EQ(view->history.count,
                  std::min<int>(VIEW_HISTORY_SIZE, static_cast<int>(c.zooms.size()) - 1));
    }
}

TEST_F(ViewWindow, HistoryKeepsTheFourLatestViewsUntilAResize) {
    SetZoom(view, 3200);
    // The five steps leave 3200, 1600, 800, 400 and 200 in turn. With room for four entries the
    // oldest, 3200, is pushed out, and popping gives the rest back latest first.
    Steps(view, ZoomViewIn, 5);
    std::vector<float> popped;
    while (PopViewHistory(view))
        popped.push_back(view->viewPort.zoom);
    EXPECT_EQ(popped, (std::vector<float>{200, 400, 800, 1600}));
    EXPECT_EQ(PopViewHistory(view), 0);

    // Popping ended at 1600, so this step leads to 800 and makes the single entry that the resize
    // has to clear.
    ZoomViewIn(view, nullptr);
    ASSERT_EQ(view->history.count, 1);
    const POINT centre{50000, -20000};
    SetViewZoom(view, 0.0f, &centre, 1);
    EXPECT_EQ(view->viewPort.zoom, 800.0f) << "zoom 0 only scrolls";
    // Resizing drops the history but keeps the centre of the view; the tolerance of 4 units leaves
    // room for rounding between pixels and logical units.
    MoveWindow(window, 0, 0, 300, 200, TRUE);
    EXPECT_EQ(view->history.count, 0);
    POINT kept;
    GetLogRectCentre(&kept, &view->viewPort.logicalWindow);
    EXPECT_NEAR(kept.x, centre.x, 4);
    EXPECT_NEAR(kept.y, centre.y, 4);
}

// One scroll position stands for 100 logical units, and the range is -3600 to 3600. A line step is
// 20 and a page step 200, so 100 goes to 300 on a page down, while 3590 stops at 3600 on a line
// down.
TEST_F(ViewWindow, ScrollBarStepsAreClampedToTheRange) {
    struct Case {
        UINT message;
        int from;
        int code;
        int to;
    };
    const Case cases[] = {
        {WM_VSCROLL, 3590, SB_LINEDOWN, 3600}, {WM_VSCROLL, -3590, SB_LINEUP, -3600},
        {WM_VSCROLL, 100, SB_PAGEDOWN, 300},   {WM_HSCROLL, 3500, SB_PAGEDOWN, 3600},
        {WM_HSCROLL, -3500, SB_PAGEUP, -3600}, {WM_HSCROLL, 0, SB_LINEDOWN, 20},
        {WM_HSCROLL, 1234, SB_TOP, -3600},     {WM_VSCROLL, -1234, SB_BOTTOM, 3600},
        {WM_HSCROLL, 40, SB_THUMBTRACK, 40},
    };
    for (const Case& c : cases) {
        const int bar = c.message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        // Logical y runs against the vertical bar: position 100 belongs to y = -10000. The
        // horizontal bar has the same sign as x.
        POINT centre{0, 0};
        (c.message == WM_VSCROLL ? centre.y : centre.x) = (c.message == WM_VSCROLL ? -c.from : c.from) * 100;
        ScrollViewTo(view, &centre);
        ASSERT_EQ(GetScrollPos(window, bar), c.from);
        // The high word carries 999 as a thumb position that none of the cases may pick up; in the
        // SB_THUMBTRACK case the bar has to stay at 40.
        SendMessage(window, c.message, MAKEWPARAM(c.code, 999), 0);
        EXPECT_EQ(GetScrollPos(window, bar), c.to) << c.from << " code " << c.code;
        GetLogRectCentre(&centre, &view->viewPort.logicalWindow);
        EXPECT_NEAR(c.message == WM_VSCROLL ? -centre.y : centre.x, c.to * 100, 2)
            << c.from << " code " << c.code;
    }
}

TEST_F(ViewWindow, ZoomToARectangleFillsNinetyFivePercent) {
    SetZoom(view, 3200);
    // At zoom 3200 the window shows exactly logicalWindow. Fitting that into 95 % of the window
    // gives 3200 / 0.95 = 3368.4.
    ZoomViewToRect(view, &view->viewPort.logicalWindow, 0, 1);
    EXPECT_NEAR(view->viewPort.zoom, 3368.4f, 0.1f);
    const LogRect small{0, 0, 720, 720};
    // With 1 as the third argument the zoom stops at 3200 for a rectangle this small; with 0 it
    // may go below that and enlarge it further.
    ZoomViewToRect(view, &small, 1, 1);
    EXPECT_EQ(view->viewPort.zoom, 3200.0f) << "never larger than 100 %";
    ZoomViewToRect(view, &small, 0, 1);
    EXPECT_LT(view->viewPort.zoom, 3200.0f);
    const int entries = view->history.count;
    const LogRect thin{0, 0, 1, 5000};
    ZoomViewToRect(view, &thin, 0, 1);
    EXPECT_EQ(view->history.count, std::min(entries + 1, VIEW_HISTORY_SIZE)) << "the entry is made first";
}

// The logicalWindow field does not grow with the zoom. At 6400, twice 3200, the visible rectangle
// is twice as wide, so code that needs what is on screen has to ask GetViewVisibleRect.
TEST_F(ViewWindow, VisibleRectFollowsTheZoom) {
    SetZoom(view, 6400);
    LogRect visible;
    ASSERT_EQ(GetViewVisibleRect(&visible, view), 1);
    EXPECT_NEAR(GetLogRectWidth(&visible), 2 * GetLogRectWidth(&view->viewPort.logicalWindow), 2);
}

TEST_F(ViewWindow, PagesFollowThePageScale) {
    view->pageScale = 1.0f;
    ComputePageGrid(view);
    const LONG w = GetLogRectWidth(&view->pageRect), h = GetLogRectHeight(&view->pageRect);
    RECT mm{};
    GetPrintableRectMm(&mm);
    // A printer not measured yet has no printable area: an A4 page stands in.
    const LONG widthMm = mm.right - mm.left >= 2 ? mm.right - mm.left : 210;
    // Logical units are 7200 to the inch, so a width in millimetres is divided by 25.4: 210 mm
    // come to about 59528 units.
    EXPECT_NEAR(w, widthMm * 7200 / 25.4, 2);
    // Halving the page scale doubles the logical area that one page covers, in both directions.
    view->pageScale = 0.5f;
    ComputePageGrid(view);
    EXPECT_NEAR(GetLogRectWidth(&view->pageRect), 2 * w, 2);
    EXPECT_NEAR(GetLogRectHeight(&view->pageRect), 2 * h, 2);
    view->pageScale = 0.0f;
    ComputePageGrid(view);
    EXPECT_EQ(view->pageScale, 1.0f) << "a scale of nothing is 100 %";
    EXPECT_EQ(GetLogRectWidth(&view->pageRect), w);
    POINT centre;
    GetLogRectCentre(&centre, &view->pageRect);
    EXPECT_NEAR(centre.x, 0, 1);
    // The page grid has to reach past the scroll range, which ends at 3600 * 100 = 360000 units on
    // either side.
    EXPECT_LT(view->pageGridRect.x1, -360000);
    EXPECT_GT(view->pageGridRect.x2, 360000);
}

// A point inside a page gives that page. A point exactly on an edge belongs to the pages on both
// sides, so the result is two pages wide or high, and a corner gives two by two.
TEST_F(ViewWindow, SnapsAPointToItsPageOrBothPagesOfAnEdge) {
    view->pageScale = 1.0f;
    ComputePageGrid(view);
    const LogRect page = view->pageRect;
    const LONG w = GetLogRectWidth(&page), h = GetLogRectHeight(&page);
    struct Case {
        POINT point;
        LONG columns, rows;
    };
    const Case cases[] = {
        {{0, 0}, 1, 1},
        {{page.x1 + 10, page.y1 + 10}, 1, 1},
        {{page.x1, 0}, 2, 1},
        {{page.x2, 0}, 2, 1},
        {{0, page.y1}, 1, 2},
        {{0, page.y2}, 1, 2},
        {{page.x2, page.y2}, 2, 2},
    };
    for (const Case& c : cases) {
        LogRect out;
        ASSERT_EQ(SnapRectToPages(&out, view, &c.point), 1) << c.point.x << "," << c.point.y;
        EXPECT_EQ(GetLogRectWidth(&out), c.columns * w) << c.point.x << "," << c.point.y;
        EXPECT_EQ(GetLogRectHeight(&out), c.rows * h) << c.point.x << "," << c.point.y;
        const LogRect around{c.point.x, c.point.y, c.point.x, c.point.y};
        EXPECT_TRUE(LogRectContainsRect(&out, &around));
    }
    LogRect out;
    view->startPoint = {0, 0};
    ASSERT_EQ(SnapRectToPages(&out, view, nullptr), 1) << "the press point by default";
    EXPECT_TRUE(LogRectsEqual(&out, &page));
    // This lies beyond the pages of the grid, so there is nothing to snap to and the call returns
    // 0.
    const LogRect far{900000, 0, 900010, 10};
    EXPECT_EQ(SnapRectToPageGrid(&out, view, &far), 0);
}

TEST_F(ViewWindow, HandsMouseAndKeysToItsOwnerInLogicalUnits) {
    SetViewOwner(view, owner);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 30, 40);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 50, 60);
    Send(WM_LBUTTONUP, 0, 50, 60);
    SendMessage(window, WM_KEYDOWN, VK_NEXT, 1);
    ASSERT_EQ(OwnerCalls().size(), 4u);
    // The expected slots follow the order of the messages sent: press, move, release, key down.
    const int slots[] = {10, 20, 13, 25};
    for (size_t i = 0; i < 4; ++i) {
        const auto& call = OwnerCalls()[i];
        EXPECT_EQ(call.slot, slots[i]);
        EXPECT_EQ(call.window, window) << "the owner learns where it happened";
        EXPECT_EQ(call.forwarded, 1);
        EXPECT_TRUE(call.hasSource);
    }
    const POINT logical = Logical(30, 40);
    EXPECT_EQ(OwnerCalls()[0].logical.x, logical.x);
    EXPECT_EQ(OwnerCalls()[0].logical.y, logical.y);
    EXPECT_EQ(view->startPoint.x, logical.x);
    // The release comes at the same pixel as the move, so the current and the previous point both
    // match (50, 60), while startPoint still holds the press at (30, 40).
    EXPECT_EQ(view->currentPoint.x, Logical(50, 60).x);
    EXPECT_EQ(view->previousPoint.y, Logical(50, 60).y);
    EXPECT_EQ(view->viewPort.context.dc, nullptr) << "no device context kept between messages";
}

TEST_F(ViewWindow, WithoutAnOwnerSwallowsInputAndStillPaints) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 30, 40);
    Send(WM_LBUTTONUP, 0, 30, 40);
    SendMessage(window, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_TRUE(OwnerCalls().empty());
    EXPECT_EQ(view->currentPoint.x, 0) << "nothing is converted for nobody";
    view->showGrid = 1;
    // A page border through the middle of the window.
    view->pageScale = 1.0f;
    ComputePageGrid(view);
    // Centring on the right edge of the page puts its border in the middle of the window, where
    // the pixel can be read.
    const POINT centre{view->pageRect.x2, 0};
    ScrollViewTo(view, &centre);
    Repaint();
    const POINT border = Device(view->pageRect.x2, 0);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, border.x, border.y) & 0xFFFFFF, 0u) << "a black border";
    ReleaseDC(window, dc);
}

TEST_F(ViewWindow, ABackgroundColourChangeRepaintsInThatColour) {
    // The view takes its colour with red in the high byte, while GetPixel returns a COLORREF with
    // red in the low byte. That is why 0x00336699 is compared with RGB(0x33, 0x66, 0x99), whose
    // value is 0x00996633.
    SetViewBackgroundColor(view, 0x00336699, 1);
    // With the grid off, no grid drawing can cover the pixel that is read.
    view->showGrid = 0;
    Repaint();
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, RGB(0x33, 0x66, 0x99));
    ReleaseDC(window, dc);
    EXPECT_EQ(view->viewPort.backColor, 0x00336699u);
}

TEST_F(ViewWindow, ASecondLibraryStartRegistersNothingAgain) {
    EXPECT_EQ(IsDiagramLibraryStarted(), 1);
    EXPECT_EQ(StartDiagramLibrary(nullptr), 1);
    // One stop is enough after the repeated start above, so starts are not counted.
    EXPECT_EQ(StopDiagramLibrary(nullptr), 1);
    EXPECT_EQ(IsDiagramLibraryStarted(), 0);
    EXPECT_EQ(FindSymbolClassRecord(21), nullptr) << "the stop frees the symbol classes";
    ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
    EXPECT_NE(FindSymbolClassRecord(21), nullptr) << "a new start runs every step";
    HWND again = CreateViewWindow(owner, 0, 0, 50, 50, 0);
    EXPECT_NE(GetViewData(again), nullptr);
}

}  // namespace

/*
 * Checks when windows are painted, in what order, and which pixels result. Both fixtures install a
 * message handler that answers WM_PAINT and notes each painted window, so a test changes
 * something, lets messages run or forces an update, and then compares the notes. The first fixture
 * deals with update areas, erasing, scrolling and the hooks that supply device contexts; the
 * second gives each window a solid colour and reads pixels back to see who painted last. Creating
 * and showing a window causes paints of its own, so the notes are cleared after that and before
 * the step under test.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/window_dc.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

// Records paints instead of drawing. The handler must go through BeginPaint, which empties the
// update area; otherwise the window would be asked to paint again and again.
class PaintTest : public UserTest {
protected:
    struct Painted {
        HWND hwnd;
        BOOL erase;
        RECT rc;
    };
    std::vector<Painted> painted;
    // What WM_ERASEBKGND returns: non-zero says the background is done, zero leaves fErase set for
    // the painting code.
    LRESULT eraseAnswer = 1;

    void SetUp() override {
        UserTest::SetUp();
        rec().handler = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg == WM_PAINT) {
                PAINTSTRUCT ps{};
                BeginPaint(h, &ps);
                // BeginPaint has sent WM_ERASEBKGND by now, so fErase already reflects the answer
                // given to it.
                painted.push_back(Painted{h, ps.fErase, ps.rcPaint});
                EndPaint(h, &ps);
                *r = 0;
                return true;
            }
            if (msg == WM_ERASEBKGND) {
                *r = eraseAnswer;
                return true;
            }
            return false;
        };
    }
    HWND MakePainted() {
        HWND h = MakeTop("", WS_POPUP | WS_VISIBLE);
        automation::PumpMessages();  // the first paint of a shown window
        // The paint and the messages of the window's creation are dropped, so a test sees just
        // what it causes itself.
        painted.clear();
        rec().log.clear();
        return h;
    }
};

TEST_F(PaintTest, AShownWindowIsPaintedOnceWithItsBackground) {
    HWND h = MakeTop("", WS_POPUP | WS_VISIBLE);
    automation::PumpMessages();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].hwnd, h);
    EXPECT_EQ(painted[0].rc.right, 300);
    // WM_PAINT comes first because the erase message is sent from within BeginPaint, while the
    // paint is being handled.
    EXPECT_EQ(rec().Only({WM_ERASEBKGND, WM_PAINT}),
              (std::vector<std::pair<HWND, UINT>>{{h, WM_PAINT}, {h, WM_ERASEBKGND}}));
    painted.clear();
    automation::PumpMessages();
    EXPECT_TRUE(painted.empty());  // painting validated it
}

TEST_F(PaintTest, InvalidatedRectanglesJoinAndEraseIsRemembered) {
    HWND h = MakePainted();
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
    // The update rectangle is the smallest one around both: left is the lesser of 10 and 50, top
    // the lesser of 10 and 5, right the greater of 20 and 60.
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 60);
    automation::PumpMessages();
    // Two invalidations lead to a single paint.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(rec().Only({WM_ERASEBKGND}).size(), 0u);  // nobody asked for erasing

    painted.clear();
    eraseAnswer = 0;  // the background is left to the painting
    InvalidateRect(h, nullptr, TRUE);
    automation::PumpMessages();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(painted[0].erase);
}

TEST_F(PaintTest, ValidatingAndHidingLeaveNothingToPaint) {
    HWND h = MakePainted();
    InvalidateRect(h, nullptr, TRUE);
    ValidateRect(h, nullptr);
    // With no rectangle to fill in, the call just tells whether anything is left to paint.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    // The band spans the full width of 300, so what remains is still one rectangle, starting at
    // row 50.
    RECT band{0, 0, 300, 50};
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, &band);
    RECT update{};
    GetUpdateRect(h, &update, FALSE);
    EXPECT_EQ(update.top, 50);  // a validated band along a side shrinks the area

    ShowWindow(h, SW_HIDE);
    automation::PumpMessages();
    EXPECT_TRUE(painted.empty());
    InvalidateRect(h, nullptr, TRUE);  // hidden windows take no invalidation
    ShowWindow(h, SW_SHOWNA);
    automation::PumpMessages();
    EXPECT_EQ(painted.size(), 1u);  // shown again: painted whole
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnce) {
    HWND h = MakePainted();
    HWND child = MakeChild(h, 1);
    automation::PumpMessages();
    painted.clear();
    InvalidateRect(h, nullptr, TRUE);
    InvalidateRect(child, nullptr, TRUE);
    // Called on the parent alone, yet the invalid child below it has to be painted too.
    UpdateWindow(h);
    ASSERT_EQ(painted.size(), 2u);  // no message loop ran
    EXPECT_EQ(painted[0].hwnd, h);
    EXPECT_EQ(painted[1].hwnd, child);
    // With nothing invalid the call still succeeds, and the count stays at 2.
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(painted.size(), 2u);
}

TEST_F(PaintTest, RedrawSuspendedBySetRedrawAndResumed) {
    HWND h = MakePainted();
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    automation::PumpMessages();
    EXPECT_TRUE(painted.empty());
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    // Invalidated afresh after drawing is turned on again; the test does not rely on the earlier
    // request being kept.
    InvalidateRect(h, nullptr, TRUE);
    automation::PumpMessages();
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(PaintTest, RedrawWindowReachesChildrenWhenAsked) {
    HWND h = MakePainted();
    HWND child = MakeChild(h, 1);
    automation::PumpMessages();
    painted.clear();
    // Without this style a repainted parent draws over its children and they have to follow it, so
    // the style is needed to see the effect of RDW_ALLCHILDREN alone.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_CLIPCHILDREN);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    // RDW_UPDATENOW paints inside the call, which is why no messages are run before the count.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].hwnd, child);
}

// Hands out a made-up handle. It can be compared but not drawn with, so the other two hooks have
// to be replaced along with this one.
HDC FakeBegin(HWND, const RECT*) {
    return reinterpret_cast<HDC>(0x1234);
}
int g_ended = 0;
void FakeEnd(HWND, HDC) {
    ++g_ended;
}
// The brush of the latest background fill, kept so that the test can tell which one was passed on.
HBRUSH g_filledWith = nullptr;
void FakeFill(HWND, HDC, HBRUSH brush, const RECT*) {
    g_filledWith = brush;
}

TEST_F(PaintTest, TheDrawingLayerSuppliesDeviceContextsThroughTheHooks) {
    // The hooks are shared by the whole process, so the former set is put back at the end.
    PaintHooks saved = GetPaintHooks();
    PaintHooks hooks;
    hooks.beginPaintDC = FakeBegin;
    hooks.endPaintDC = FakeEnd;
    hooks.fillBackground = FakeFill;
    SetPaintHooks(hooks);
    rec().handler = nullptr;  // the default procedure paints and erases
    HWND h = MakeTop("", WS_POPUP | WS_VISIBLE);
    InvalidateRect(h, nullptr, TRUE);
    PAINTSTRUCT ps{};
    EXPECT_EQ(BeginPaint(h, &ps), reinterpret_cast<HDC>(0x1234));
    // The default procedure filled the background through the hook and reported it done, so
    // nothing is left for the painter to erase.
    EXPECT_FALSE(ps.fErase);
    // A class may name a system colour in place of a brush, as the colour's index plus one, so
    // that index 0 differs from no brush. The hook must receive that value unchanged.
    EXPECT_EQ(g_filledWith, reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_APPWORKSPACE + 1)));
    EndPaint(h, &ps);
    EXPECT_EQ(g_ended, 1);
    SetPaintHooks(saved);
}

// A colour per 10-pixel cell, so that every moved pixel can be told from where it came.
COLORREF CellColour(int x, int y) {
    // The largest values, 29 * 8 = 232 and 19 * 12 = 228, still fit a byte, so no two cells of a
    // 300 by 200 window share a colour.
    return RGB((x / 10) * 8, (y / 10) * 12, 200);
}

// Draws through GetDC and outside WM_PAINT, so the window's update area is left as it was.
void PaintCells(HWND h) {
    HDC dc = GetDC(h);
    for (int y = 0; y < 200; y += 10)
        for (int x = 0; x < 300; x += 10) {
            HBRUSH brush = CreateSolidBrush(CellColour(x, y));
            const RECT cell{x, y, x + 10, y + 10};
            FillRect(dc, &cell, brush);
            DeleteObject(brush);
        }
    ReleaseDC(h, dc);
}

TEST_F(PaintTest, ScrollingMovesWhatIsShownAndLeavesOnlyTheUncoveredStripToPaint) {
    // The pixels are read back below, so real drawing is needed here and not just recorded
    // messages.
    gdi::InstallPaintHooks();
    // One scroll: the distance, the area that serves as both scroll and clip rectangle, the state
    // before, and the update rectangle expected after.
    struct Case {
        const char* what;
        int dx, dy;
        RECT area;
        RECT pending;  // invalid before the scroll (empty: none)
        bool child;    // a child in the area: nothing kept can be moved
        RECT update;   // afterwards
    };
    // Scrolled up by 20, rows 20 to 199 land on 0 to 179, and 180 to 200 is uncovered. In the
    // third case the pending rows 100 to 110 move to 80 to 90; joined with the uncovered strip,
    // the rectangle around both runs from 80 to 200.
    const Case cases[] = {
        {"up by two cells", 0, -20, {0, 0, 300, 200}, {}, false, {0, 180, 300, 200}},
        {"right inside a part", 7, 0, {10, 10, 110, 110}, {}, false, {10, 10, 17, 110}},
        {"what was to paint moves along",
         0,
         -20,
         {0, 0, 300, 200},
         {0, 100, 300, 110},
         false,
         {0, 80, 300, 200}},
        {"with a child", 0, -20, {0, 0, 300, 200}, {}, true, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND h = MakePainted();
        if (c.child)
            MakeChild(h, 1, WS_CHILD | WS_VISIBLE, 150, 50, 20, 20);
        automation::PumpMessages();
        // The cells are painted after the messages have run, when nothing else is waiting to be
        // painted, so the update area found later comes from the pending rectangle and the scroll.
        PaintCells(h);
        if (!IsRectEmpty(&c.pending))
            InvalidateRect(h, &c.pending, FALSE);
        ASSERT_TRUE(ScrollWindow(h, c.dx, c.dy, &c.area, &c.area));
        RECT update{};
        GetUpdateRect(h, &update, FALSE);
        EXPECT_EQ(update.left, c.update.left);
        EXPECT_EQ(update.top, c.update.top);
        EXPECT_EQ(update.right, c.update.right);
        EXPECT_EQ(update.bottom, c.update.bottom);
        HDC dc = GetDC(h);
        // Samples the middle of each cell, so that a shift by less than a cell is still told
        // apart.
        for (int y = 5; y < 200; y += 10) {
            for (int x = 5; x < 300; x += 10) {
                const POINT p{x, y};
                // A pixel has moved when both it and the place it came from lie in the area. With
                // dx 7, x = 25 came from 18 and shows the colour of the cell at 10, while x = 15
                // came from 8, outside the area, and counts as uncovered.
                const bool moved =
                    !c.child && PtInRect(&c.area, p) && PtInRect(&c.area, POINT{x - c.dx, y - c.dy});
                const COLORREF expected = moved ? CellColour(x - c.dx, y - c.dy) : CellColour(x, y);
                // The update rectangle can also enclose moved pixels, as between the two strips of
                // the third case; those are still compared.
                if (PtInRect(&update, p) && !moved)
                    continue;  // uncovered: left to the painting
                EXPECT_EQ(GetPixel(dc, x, y), expected) << x << "," << y;
            }
        }
        ReleaseDC(h, dc);
        DestroyWindow(h);
    }
}

TEST_F(PaintTest, AScrollBarChangeRepaintsTheFrameAndLeavesTheClientAlone) {
    gdi::InstallPaintHooks();
    HWND h = MakeTop("", WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SetScrollRange(h, SB_VERT, 0, 100, TRUE);
    automation::PumpMessages();
    painted.clear();
    RECT bar{};
    GetClientRect(h, &bar);
    // The window has no frame, so the client's right edge is where the scroll bar starts, and half
    // its width further on is the middle of the thumb.
    const int x = bar.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    HDC window = GetWindowDC(h);
    std::vector<COLORREF> before;
    // One column of pixels down the bar is enough to show where the thumb stands.
    for (int y = 0; y < bar.bottom; ++y)
        before.push_back(GetPixel(window, x, y));
    SetScrollPos(h, SB_VERT, 80, TRUE);
    // Moving the thumb must not make any of the client area invalid.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    automation::PumpMessages();
    // The frame's repaint still brings one WM_PAINT, with an empty rectangle because the client
    // has nothing to draw.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(IsRectEmpty(&painted[0].rc));
    std::vector<COLORREF> after;
    for (int y = 0; y < bar.bottom; ++y)
        after.push_back(GetPixel(window, x, y));
    ReleaseDC(h, window);
    EXPECT_NE(before, after) << "the thumb moved on the screen";
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(PaintTest, ControlColoursDefaultToTheSystemColours) {
    HWND h = MakeTop();
    // With the recording handler gone, the answers come from the default procedure. They are
    // brushes returned as numbers, hence the casts.
    rec().handler = nullptr;
    EXPECT_EQ(SendMessage(h, WM_CTLCOLOREDIT, 0, 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(SendMessage(h, WM_CTLCOLORSTATIC, 0, 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)));
    EXPECT_EQ(SendMessage(h, WM_CTLCOLORDLG, 0, 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE)));
    EXPECT_NE(SendMessage(h, WM_CTLCOLORBTN, 0, 0), 0);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

// Windows that paint themselves in one solid colour each, so that a picture shows who
// painted last.
class PaintOrderTest : public UserTest {
protected:
    // Filled by Make once the windows exist. A window that is missing here gets a zero entry on
    // lookup and paints black.
    std::map<HWND, COLORREF> colours;
    // The windows in the order in which they finished painting; a window can appear more than
    // once.
    std::vector<HWND> painted;

    void SetUp() override {
        UserTest::SetUp();
        gdi::InstallPaintHooks();
        rec().handler = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            // Claims the background is done without drawing it, so each colour in the picture
            // comes from WM_PAINT.
            if (msg == WM_ERASEBKGND) {
                *r = 1;
                return true;
            }
            if (msg != WM_PAINT) {
                return false;
            }
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(h, &ps);
            RECT all{-1000, -1000, 1000, 1000};  // more than the window: clipping decides
            // The colour is looked up at paint time, so one handler serves all three windows.
            HBRUSH brush = CreateSolidBrush(colours[h]);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            EndPaint(h, &ps);
            painted.push_back(h);
            *r = 0;
            return true;
        };
    }
    // A parent with a child at (20, 20, 70, 50) and a sibling below it at (60, 20, 110, 50).
    void Make(DWORD parentStyle, DWORD childStyle = 0) {
        parent = MakeTop("", WS_POPUP | WS_VISIBLE | parentStyle);
        child = MakeChild(parent, 1, WS_CHILD | WS_VISIBLE | childStyle, 20, 20, 50, 30);
        sibling = MakeChild(parent, 2, WS_CHILD | WS_VISIBLE, 60, 20, 50, 30);
        colours = {{parent, RGB(0, 0, 255)}, {child, RGB(255, 0, 0)}, {sibling, RGB(0, 255, 0)}};
        // Messages run only after the colours are set, so the first picture already shows them.
        automation::PumpMessages();
        painted.clear();
    }
    // Read through the window DC: a client DC of a parent that clips its children cannot see
    // them. The parent has no frame, so both place a point alike.
    COLORREF At(int x, int y) {
        HDC dc = GetWindowDC(parent);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(parent, dc);
        return c;
    }
    HWND parent = nullptr, child = nullptr, sibling = nullptr;
};

TEST_F(PaintOrderTest, AParentRepaintedOverItsChildrenIsFollowedByThem) {
    Make(0);
    InvalidateRect(parent, nullptr, TRUE);
    automation::PumpMessages();
    ASSERT_EQ(painted.size(), 3u);
    // Only the parent's place is fixed here; the two children may follow in either order.
    EXPECT_EQ(painted[0], parent) << "the parent first, then what it painted over";
    EXPECT_EQ(At(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(At(100, 30), RGB(0, 255, 0));
    EXPECT_EQ(At(5, 5), RGB(0, 0, 255));

    // Only the children a rectangle reaches are repainted; a frame alone is enough.
    const struct {
        RECT rect;
        std::vector<HWND> repainted;
    } cases[] = {
        {{0, 0, 10, 10}, {parent}},
        {{25, 25, 30, 30}, {parent, child}},
        {{0, 0, 21, 21}, {parent, child}},  // reaches the child's corner pixel
        {{0, 0, 20, 20}, {parent}},         // ends just before it
        {{50, 40, 200, 45}, {parent, child, sibling}},
    };
    // Each rectangle is painted by UpdateWindow on the parent alone, which must bring in the
    // children it reached. The first child starts at pixel 20, so a rectangle that ends at 21
    // contains its corner and one that ends at 20 stops at pixel 19.
    for (const auto& c : cases) {
        painted.clear();
        InvalidateRect(parent, &c.rect, TRUE);
        UpdateWindow(parent);
        EXPECT_EQ(painted, c.repainted)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST_F(PaintOrderTest, AParentThatClipsItsChildrenPaintsAroundThem) {
    Make(WS_CLIPCHILDREN);
    InvalidateRect(parent, nullptr, TRUE);
    automation::PumpMessages();
    // The children are not painted again, so their colours below must have survived from Make.
    EXPECT_EQ(painted, std::vector<HWND>{parent});
    EXPECT_EQ(At(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(At(100, 30), RGB(0, 255, 0));
    EXPECT_EQ(At(5, 5), RGB(0, 0, 255));
    // The child's last row is 49, so this point lies just below it and belongs to the parent.
    EXPECT_EQ(At(20, 51), RGB(0, 0, 255));
}

TEST_F(PaintOrderTest, AChildThatClipsSiblingsLeavesTheOnesAboveItAlone) {
    // The child lies above the sibling in the z-order; the sibling, repainted, clips it out.
    Make(0);
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    // Column 65 lies where the child (20 to 70) and the sibling (60 to 110) overlap. The child
    // painted last, which is the starting point that the next step needs.
    ASSERT_EQ(At(65, 30), RGB(255, 0, 0));
    // Only the one bit is added; writing the constant alone would drop WS_CHILD and WS_VISIBLE.
    SetWindowLong(sibling, GWL_STYLE, GetWindowLong(sibling, GWL_STYLE) | WS_CLIPSIBLINGS);
    InvalidateRect(sibling, nullptr, TRUE);
    UpdateWindow(sibling);
    EXPECT_EQ(At(65, 30), RGB(255, 0, 0)) << "the overlap stays the child's";
    EXPECT_EQ(At(100, 30), RGB(0, 255, 0));

    SetWindowLong(sibling, GWL_STYLE, GetWindowLong(sibling, GWL_STYLE) & ~WS_CLIPSIBLINGS);
    InvalidateRect(sibling, nullptr, TRUE);
    UpdateWindow(sibling);
    EXPECT_EQ(At(65, 30), RGB(0, 255, 0)) << "without the style it paints over its neighbour";
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(PaintOrderTest, AMovedOrShrunkChildIsPaintedWhereItLandsAndItsParentWhereItWas) {
    Make(0);
    // The child goes from (20, 20, 70, 50) to (120, 60, 170, 90), so (30, 30) is uncovered and
    // (130, 70) is newly covered.
    MoveWindow(child, 120, 60, 50, 30, TRUE);
    automation::PumpMessages();
    EXPECT_EQ(At(30, 30), RGB(0, 0, 255)) << "the place it left";
    EXPECT_EQ(At(130, 70), RGB(255, 0, 0)) << "the place it took";

    // The corner stays and the size drops to 20 by 10, so the child ends at (140, 70) and (160,
    // 80) falls back to the parent.
    MoveWindow(child, 120, 60, 20, 10, TRUE);
    automation::PumpMessages();
    EXPECT_EQ(At(125, 65), RGB(255, 0, 0));
    EXPECT_EQ(At(160, 80), RGB(0, 0, 255)) << "what it no longer covers";

    painted.clear();
    // With FALSE neither the old place nor the new one may be invalidated, even though the child
    // has moved.
    MoveWindow(child, 10, 60, 20, 10, FALSE);
    automation::PumpMessages();
    EXPECT_TRUE(painted.empty()) << "no redraw asked for";
}

}  // namespace
}  // namespace tq::test

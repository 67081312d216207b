// Rubber bands in the view: the shapes they follow, the orthogonal point lists, scrolling at
// the edge, and the screen left exactly as it was after every kind of tracking.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diagram/point_list_symbol.h"
#include "diagram/views/view_page_grid.h"
#include "diagram/views/view_tracking.h"
#include "platform/user/automation.h"
#include "tests/diagram/view_host.h"

namespace {

using ViewTracking = tq::test::ViewHost;

bool Same(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

std::string Text(const POINT& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// One step of the view's drag, at a logical point inside the window.
void DragTo(ViewData* view, POINT to) {
    // Runs the drag step directly, without a mouse message. The previous point is updated after
    // the step, so during it the view still holds both the old and the new position.
    view->currentPoint = to;
    TrackViewMouseDrag(view);
    view->previousPoint = to;
}

// The caller owns the returned array and must destroy it.
DynArray* MakeList(std::initializer_list<POINT> points) {
    DynArray* list = CreateArray(sizeof(POINT), 4, 4);
    for (const POINT& p : points)
        AppendArrayElement(list, &p);
    return list;
}

POINT ListPoint(DynArray* list, LONG i) {
    // Returns a copy; the index is not checked here, so the element must exist.
    return *static_cast<POINT*>(GetArrayElement(list, i));
}

TEST_F(ViewTracking, ShapesFollowThePointer) {
    struct Case {
        const char* name;
        std::function<void(ViewData*)> begin;
        std::vector<POINT> moves;
        // Expected ends of the shape once tracking has ended. For a new rectangle they are the
        // sorted corners: dragging from (0, 0) to (1000, -500) gives (0, -500) and (1000, 0).
        POINT first, second;
        // One more than the number of pointer moves, since beginning already counts as one: no
        // move gives 1, two moves give 3.
        LONG moves_;
    };
    const POINT origin{0, 0};
    const Case cases[] = {
        {"no move", [](ViewData* v) { BeginNewRectTracking(v, 0, 0, 0, 0); }, {}, {0, 0}, {0, 0}, 1},
        {"new rectangle",
         [](ViewData* v) { BeginNewRectTracking(v, 0, 0, 0, 0); },
         {{1000, -500}},
         {0, -500},
         {1000, 0},
         2},
        {"centred",
         [](ViewData* v) { BeginNewRectTracking(v, 1, 0, 0, 0); },
         {{1000, -500}},
         {-1000, -500},
         {1000, 500},
         2},
        {"ellipse over two moves",
         [](ViewData* v) { BeginNewEllipseTracking(v, 0, 0, 0, 0); },
         {{300, 300}, {1000, -500}},
         {0, -500},
         {1000, 0},
         3},
        {"whole rectangle moved",
         [origin](ViewData* v) {
             // Exists only during this call, so nothing may hold on to its address while the drag
             // goes on.
             const POINT second{2000, 1000};
             BeginRectTracking(v, &origin, &second, -1, 0, 0, 0, 0, 0);
         },
         {{100, -50}},
         {100, -50},
         {2100, 950},
         2},
        {"new line", [](ViewData* v) { BeginLineTrackingHere(v, 0); }, {{700, 300}}, {0, 0}, {700, 300}, 2},
        {"constrained line",
         [](ViewData* v) {
             // The constraint is set before the line begins. The move to (300, 1000) is mostly
             // vertical, so x falls back to the start and the end is (0, 1000).
             SetTrackingConstraint(v, LINE_STYLE_ROUNDED);
             BeginLineTrackingHere(v, 0);
         },
         {{300, 1000}},
         {0, 0},
         {0, 1000},
         2},
        {"constrained flat line",
         [](ViewData* v) {
             // Here the move is mostly horizontal, 1000 against 300, so y is dropped and the end
             // is (1000, 0).
             SetTrackingConstraint(v, LINE_STYLE_RIGHT_ANGLES);
             BeginLineTrackingHere(v, 0);
         },
         {{1000, -300}},
         {0, 0},
         {1000, 0},
         2},
        {"separator moved sideways only",
         [origin](ViewData* v) {
             const POINT top{0, 3000};
             BeginLineTracking(v, &origin, &top, -1, 2, 0);
             // Set directly and after the beginning, unlike the style constraints. It lets only x
             // through: both ends shift by 1000 and the -500 is ignored.
             v->tracking.constraint = TRACK_CONSTRAINT_HORIZONTAL;
         },
         {{1000, -500}},
         {1000, 0},
         {1000, 3000},
         2},
        {"cross-hair",
         [](ViewData* v) { BeginCrossTracking(v); },
         {{400, 400}, {500, 100}},
         {500, 100},
         {0, 0},
         3},
    };
    for (const Case& c : cases) {
        AcquireViewDC(view);
        // Most of these shapes start at the view's current point, so it must be set before begin
        // runs.
        view->currentPoint = origin;
        c.begin(view);
        ASSERT_TRUE(IsViewTracking(view)) << c.name;
        for (const POINT& p : c.moves)
            DragTo(view, p);
        EndTracking(view);
        ReleaseViewDC(view);
        EXPECT_FALSE(IsViewTracking(view));
        // The move count and end points stay readable after EndTracking; the checks here rely on
        // that.
        EXPECT_EQ(view->tracking.moves, c.moves_) << c.name;
        EXPECT_TRUE(Same(view->tracking.first, c.first)) << c.name << " first " << Text(view->tracking.first);
        EXPECT_TRUE(Same(view->tracking.second, c.second))
            << c.name << " second " << Text(view->tracking.second);
        EXPECT_EQ(view->tracking.constraint, 0) << "the constraint ends with the tracking";
    }
}

// A line's style word 1 (right angles) or 2 (rounded right angles) keeps its segments
// horizontal or vertical; 0 and the deferral bit do not.
TEST_F(ViewTracking, StylesOneAndTwoConstrainToRightAngles) {
    const std::pair<DWORD, int> cases[] = {
        {0, 0},
        {LINE_STYLE_RIGHT_ANGLES, TRACK_CONSTRAINT_ORTHOGONAL},
        {LINE_STYLE_ROUNDED, TRACK_CONSTRAINT_ORTHOGONAL},
        {LINE_STYLE_RIGHT_ANGLES | LINE_STYLE_ROUNDED, TRACK_CONSTRAINT_ORTHOGONAL},
        {LINE_STYLE_DEFERRED, 0},
    };
    for (auto [style, constraint] : cases) {
        // Each call replaces the earlier constraint: the deferral bit gives 0 straight after a
        // style that gave orthogonal.
        SetTrackingConstraint(view, style);
        EXPECT_EQ(view->tracking.constraint, constraint) << style;
    }
    // No tracking was begun here that would clear the constraint at its end, so it is cleared by
    // hand.
    SetTrackingConstraint(view, 0);
}

TEST_F(ViewTracking, AProportionalRectangleFollowsTheSmallerExtent) {
    AcquireViewDC(view);
    view->currentPoint = {0, 0};
    BeginNewRectTracking(view, 0, 1, 1, 1);
    DragTo(view, {1000, -500});
    EndTracking(view);
    ReleaseViewDC(view);
    LogRect r;
    MakeLogRectFromPoints(&r, &view->tracking.first, &view->tracking.second);
    EXPECT_NEAR(GetLogRectWidth(&r), GetLogRectHeight(&r), 1);
    // The pointer moves 1000 across and 500 down, so the square takes the 500; with both ends
    // counted that is 501 units.
    EXPECT_NEAR(GetLogRectWidth(&r), 501, 1);
}

TEST_F(ViewTracking, OrthogonalListsKeepTheirSegmentsStraight) {
    // A staircase: right, up, right.
    DynArray* list = MakeList({{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}});
    AcquireViewDC(view);
    view->currentPoint = {1000, 0};
    SetTrackingConstraint(view, 2);
    // The arguments after the list are vertex and segment, with -1 for the one not dragged. Here
    // vertex 1 moves.
    BeginPointListTracking(view, list, 1, -1, 0, 0);
    // The first segment is horizontal, so vertex 1 takes x = 1300 but not y = 250. The second is
    // vertical, so vertex 2 must take the same x and keeps its own y of 1000.
    DragTo(view, {1300, 250});
    EndTracking(view);
    EXPECT_TRUE(Same(ListPoint(list, 0), {0, 0})) << "point 0 stays";
    EXPECT_TRUE(Same(ListPoint(list, 1), {1300, 0}))
        << "vertex 1 goes back onto the first segment " << Text(ListPoint(list, 1));
    EXPECT_TRUE(Same(ListPoint(list, 2), {1300, 1000})) << "the next vertex follows";

    // The horizontal middle segment of a U moves only up or down, carrying its ends.
    DynArray* u = MakeList({{0, 1000}, {0, 0}, {2000, 0}, {2000, 1000}});
    view->currentPoint = {1000, 0};
    SetTrackingConstraint(view, 2);
    // Segments count from 1, segment n joining points n - 1 and n, so segment 2 is the bottom of
    // the U.
    BeginPointListTracking(view, u, -1, 2, 0, 0);
    // The pointer moves by (400, -300); a horizontal segment uses only the -300, and points 1 and
    // 2 both drop to y = -300.
    DragTo(view, {1400, -300});
    EndTracking(view);
    ReleaseViewDC(view);
    EXPECT_TRUE(Same(ListPoint(u, 1), {0, -300})) << Text(ListPoint(u, 1));
    EXPECT_TRUE(Same(ListPoint(u, 2), {2000, -300})) << Text(ListPoint(u, 2));
    // Tracking changes the list in place and does not take it over, so the test destroys it.
    DestroyArray(list);
    DestroyArray(u);
}

TEST_F(ViewTracking, ListsStartOnlyOnARealSegmentOrVertex) {
    DynArray* list = MakeList({{0, 0}, {1000, 0}, {1000, 1000}});
    struct Case {
        LONG vertex, segment;
        bool starts;
    };
    // Three points have vertices 0 to 2 and segments 1 and 2, so segment 0, segment 3 and vertex 3
    // are refused.
    const Case cases[] = {{-1, 0, false}, {-1, 3, false}, {3, -1, false}, {-1, 1, true}, {2, -1, true}};
    AcquireViewDC(view);
    for (const Case& c : cases) {
        BeginPointListTracking(view, list, c.vertex, c.segment, 0, 0);
        EXPECT_EQ(IsViewTracking(view) == 1, c.starts) << c.vertex << " " << c.segment;
        // Also called where nothing started; ending while idle has no effect, so the next case
        // begins from a clean state.
        EndTracking(view);
    }
    ReleaseViewDC(view);
    DestroyArray(list);
}

TEST_F(ViewTracking, ANewPolylineAddsPointsOnlyWhereThePointerMoved) {
    AcquireViewDC(view);
    view->currentPoint = {0, 0};
    BeginNewPolylineTracking(view, 0, 0);
    // Beginning a new polyline creates this list. EndTracking leaves it alive, so the test keeps
    // the pointer and destroys it at the end.
    DynArray* list = view->tracking.points;
    ASSERT_NE(list, nullptr);
    DragTo(view, {1000, 500});
    // The list already holds the start and the moving end. The drag has brought that end to (1000,
    // 500), under the pointer, so nothing is added.
    AddTrackingPoint(view);
    EXPECT_EQ(GetArrayCount(list), 2) << "the pointer is still on the last point";
    // Changes the pointer position without a drag step, so the last point stays at (1000, 500) and
    // differs from it. That difference makes the next call add a third point, index 2.
    view->currentPoint = {2000, 0};
    AddTrackingPoint(view);
    EXPECT_EQ(GetArrayCount(list), 3);
    EXPECT_EQ(view->tracking.handle, 2) << "the new last point moves now";
    EndTracking(view);
    ReleaseViewDC(view);
    DestroyArray(list);
}

TEST_F(ViewTracking, EndTrackingWhileIdleDoesNothing) {
    // An arbitrary mark; if it survives, EndTracking left the state alone.
    view->tracking.moves = 5;
    EndTracking(view);
    EXPECT_EQ(view->tracking.moves, 5);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ViewTracking, ADragPastTheRightEdgeScrollsOneLinePerMove) {
    SetViewOwner(view, owner);
    RECT client{};
    GetClientRect(window, &client);
    const POINT inside = {client.right / 2, client.bottom / 2};
    Send(WM_LBUTTONDOWN, MK_LBUTTON, inside.x, inside.y);
    AcquireViewDC(view);
    // Begun after the press has been sent, so the scrolling below happens during a running drag.
    BeginNewRectTracking(view, 0, 0, 0, 0);
    ReleaseViewDC(view);
    const int start = GetScrollPos(window, SB_HORZ);
    for (int i = 1; i <= 3; ++i) {
        // The pointer stays at the same spot, 15 pixels beyond the edge, so it is each message,
        // not a change of position, that scrolls one line.
        Send(WM_MOUSEMOVE, MK_LBUTTON, client.right + 15, inside.y);
        // Lets pending messages run before the scroll position is read.
        tq::automation::PumpMessages();
        EXPECT_EQ(GetScrollPos(window, SB_HORZ), start + i * VIEW_SCROLL_LINE);
    }
    Send(WM_MOUSEMOVE, MK_LBUTTON, inside.x, inside.y);
    tq::automation::PumpMessages();
    EXPECT_EQ(GetScrollPos(window, SB_HORZ), start + 3 * VIEW_SCROLL_LINE) << "back inside: no more";
    // The pointer kept to the middle height throughout, so nothing scrolled vertically.
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
    EndTracking(view);
    ReleaseViewDC(view);
}

// Every mode's rubber band, with a repaint in the middle of the drag, leaves the screen as
// it found it.
TEST_F(ViewTracking, EveryModeLeavesThePixelsAsTheyWere) {
    SetViewOwner(view, owner);
    view->showGrid = 1;
    view->pageScale = 1.0f;
    // Grid flag and page scale are set first, as the page rectangle read next comes from this
    // computation.
    ComputePageGrid(view);
    // A page corner in the middle of the window, so that borders lie under the bands.
    const POINT corner{view->pageRect.x2, view->pageRect.y2};
    ScrollViewTo(view, &corner);
    // Finishes painting after the scroll, so the first snapshot does not catch a stale screen.
    UpdateWindow(window);
    // The bend lies on the page corner, which is also where the button is pressed, so the segment
    // and vertex cases start on the pointer.
    DynArray* list =
        MakeList({{corner.x - 3000, corner.y}, {corner.x, corner.y}, {corner.x, corner.y + 3000}});
    struct Case {
        const char* name;
        std::function<void(ViewData*)> begin;
    };
    const Case cases[] = {
        {"point", [](ViewData* v) { BeginPointTrackingHere(v); }},
        {"line", [](ViewData* v) { BeginLineTrackingHere(v, 0); }},
        {"centred line", [](ViewData* v) { BeginLineTrackingHere(v, 1); }},
        {"rectangle", [](ViewData* v) { BeginNewRectTracking(v, 0, 0, 0, 0); }},
        {"centred rectangle", [](ViewData* v) { BeginNewRectTracking(v, 1, 0, 0, 0); }},
        {"ellipse", [](ViewData* v) { BeginNewEllipseTracking(v, 0, 1, 0, 0); }},
        {"rounded rectangle", [](ViewData* v) { BeginNewRoundRectTracking(v, 0, 0, 0, 0); }},
        {"cross-hair", [](ViewData* v) { BeginCrossTracking(v); }},
        {"new polyline", [](ViewData* v) { BeginNewPolylineTracking(v, 0, 0); }},
        {"segment", [list](ViewData* v) { BeginPointListTracking(v, list, -1, 1, 0, 0); }},
        {"vertex", [list](ViewData* v) { BeginPointListTracking(v, list, 1, -1, 0, 0); }},
    };
    RECT client{};
    GetClientRect(window, &client);
    const POINT press = Device(corner.x, corner.y);
    for (const Case& c : cases) {
        for (bool repaint : {false, true}) {
            // Eleven modes, with and without a repaint and with 0, 1 or 3 moves, make 66 runs.
            // Zero moves covers a band that is begun and ended at once.
            for (int moves : {0, 1, 3}) {
                // Taken anew for each run, so a run is measured against the screen it started
                // from.
                const std::string before = Pixels();
                Send(WM_LBUTTONDOWN, MK_LBUTTON, press.x, press.y);
                AcquireViewDC(view);
                c.begin(view);
                ReleaseViewDC(view);
                ASSERT_TRUE(IsViewTracking(view)) << c.name;
                for (int i = 1; i <= moves; ++i) {
                    // Unequal steps of 17 and 11 pixels give the band both width and height; the
                    // third move is 51 across and 33 down.
                    Send(WM_MOUSEMOVE, MK_LBUTTON, press.x + 17 * i, press.y + 11 * i);
                    // The repaint follows the first move, so in the runs of three moves the band
                    // must also be erased and redrawn correctly on a freshly painted window.
                    if (repaint && i == 1)
                        Repaint();
                }
                if (std::string(c.name) == "new polyline") {
                    AcquireViewDC(view);
                    AddTrackingPoint(view);
                    ReleaseViewDC(view);
                }
                // Skipped without a move and for the point mode, where no visible band is
                // required.
                if (moves > 0 && std::string(c.name) != "point") {
                    EXPECT_NE(Pixels(), before) << c.name << ": the band is drawn";
                }
                // Picks out a list that tracking created itself. The shared list is left out,
                // because it serves the later cases and is destroyed once at the end.
                DynArray* made = view->tracking.points != list ? view->tracking.points : nullptr;
                EndTracking(view);
                ReleaseViewDC(view);
                Send(WM_LBUTTONUP, 0, press.x, press.y);
                // Compared inside EXPECT_TRUE, so a failure prints the case and not two whole
                // pixel buffers.
                EXPECT_TRUE(Pixels() == before)
                    << c.name << (repaint ? " with a repaint" : "") << ", " << moves << " moves";
                if (made != nullptr)
                    DestroyArray(made);
                // Without this the next mode that makes no list would find the old pointer, take
                // it for a new list and destroy it a second time.
                view->tracking.points = nullptr;
            }
        }
    }
    DestroyArray(list);
}

}  // namespace

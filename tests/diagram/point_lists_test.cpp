/*
 * Checks symbols built from a list of points (polygons, polylines and links): how edits and moves
 * change their points, what bounds and copies they give, and how their selection marks are drawn.
 * Each test creates symbols, puts them into the fixture's graph, changes them through the
 * library's functions and reads the stored points back. A link holds handles to its end symbols
 * while each end symbol lists its links, so the link tests look at both sides after a move, a
 * detach or a deletion.
 */
#include <gtest/gtest.h>

#include "diagram/arrow_symbols.h"

#include "foundation/brush_pen_tables.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

// Device transforms its own copy of the point, so the caller's logical point keeps its value.
class PointLists : public tq::test::GraphFixture {
protected:
    POINT Device(POINT p) const {
        TransformPointToDevice(&p, &p, &view->toDevice);
        return p;
    }
};

TEST_F(PointLists, PointEditsKeepClosedPathsClosed) {
    const POINT corners[] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    SymbolInstance* polygon = CreatePolygonSymbol(corners, 4);
    AddGroupChild(graph, polygon);
    // The closing point is stored too: four corners give five points, the fifth equal to the
    // first.
    ASSERT_EQ(Points(polygon).size(), 5u);
    // Point 0 is also the closing point. Once it goes, (4000, 0) comes first and the end is
    // rewritten to match, leaving four stored points for three corners.
    EXPECT_EQ(RemoveSymbolPoint(polygon, 0), 1);
    std::vector<POINT> left = Points(polygon);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_TRUE(left.front() == (POINT{4000, 0}));
    EXPECT_TRUE(left.back() == left.front());
    EXPECT_EQ(RemoveSymbolPoint(polygon, 3), 1);
    left = Points(polygon);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_TRUE(left.front() == left.back()) << "removing the last point closes on the new last";

    const POINT five[] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, three[] = {{9, 9}, {8, 8}, {7, 7}};
    SymbolInstance* polyline = CreatePolylineSymbol(five, 5);
    AddGroupChild(graph, polyline);
    // The new points replace the old ones: the polyline goes from five points to three, not to
    // eight.
    EXPECT_EQ(AddSymbolPoints(polyline, three, 3), 1);
    EXPECT_EQ(Points(polyline).size(), 3u);
    EXPECT_TRUE(Points(polyline)[2] == (POINT{7, 7}));
    SymbolInstance* empty = CreatePolylineSymbol(nullptr, 0);
    AddGroupChild(graph, empty);
    EXPECT_TRUE(Bounds(empty) == (LogRect{0, 0, 0, 0}));
}

TEST_F(PointLists, LinksFollowTheirEndSymbols) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* b = Rect(5000, 0, 6000, 1000);
    const POINT drawn[] = {{500, 500}, {2000, 3000}, {4000, 3000}, {5500, 500}};
    SymbolInstance* link = CreateLinkSymbol(a, b, drawn, 4);
    InsertLinkIntoGroup(graph, link);

    MoveSymbolBy(view, b, 100, 200, 1);
    const std::vector<POINT> styleZero = Points(link);
    ASSERT_EQ(styleZero.size(), 4u);
    EXPECT_TRUE(styleZero[0] == drawn[0]);
    EXPECT_TRUE(styleZero[1] == drawn[1]);
    EXPECT_TRUE(styleZero[2] == drawn[2]);
    EXPECT_TRUE(styleZero[3] == (POINT{5600, 700})) << "only the end at the moved symbol moves";

    // Moving the link itself shifts the inner points, (2000, 3000) to (2300, 3300), and leaves
    // both ends on their symbols.
    LinkMoveBy(view, link, 300, 300, 1);
    const std::vector<POINT> moved = Points(link);
    EXPECT_TRUE(moved[0] == styleZero[0]);
    EXPECT_TRUE(moved[3] == styleZero[3]);
    EXPECT_TRUE(moved[1] == (POINT{2300, 3300}));

    const POINT loop[] = {{1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 1000}};
    SymbolInstance* self = CreateLinkSymbol(a, a, loop, 5);
    InsertLinkIntoGroup(graph, self);
    EXPECT_EQ(a->links->count, 2) << "the self-link is listed once";
    // Both ends of the self-link sit on a, so both take the move: (1000, 500) to (950, 540) and
    // (500, 1000) to (450, 1040).
    MoveSymbolBy(view, a, -50, 40, 1);
    EXPECT_TRUE(Points(self).front() == (POINT{950, 540}));
    EXPECT_TRUE(Points(self).back() == (POINT{450, 1040}));
    EXPECT_TRUE(Points(link).front() == (POINT{450, 540}));

    // Deleting an end symbol takes its links with it and strikes them from the other end's list,
    // so b is the one child left.
    ASSERT_EQ(DeleteSymbol(a), 1);
    EXPECT_FALSE(IsLiveSymbol(link));
    EXPECT_FALSE(IsLiveSymbol(self));
    EXPECT_EQ(b->links->count, 0);
    EXPECT_EQ(CountGraphChildren(graph), 1);
}

TEST_F(PointLists, ALinkWhoseEndIsGoneCountsAsDetached) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* b = Rect(5000, 3000, 6000, 4000);
    SymbolInstance* link = Link(a, b);
    AsPointListSymbol(link)->lineStyle = LINE_STYLE_RIGHT_ANGLES;
    // b leaves the graph before its record is freed, so the graph does not list a freed symbol.
    // The link is not detached first and has to cope with an end that no longer exists.
    RemoveGroupChild(graph, b);
    FreeSymbolRecord(b);
    MoveSymbolBy(view, a, 100, 0, 1);
    EXPECT_EQ(Points(link).front().x, 600);
    EXPECT_EQ(DetachLinkEnds(link), 1);
    EXPECT_EQ(GetLinkStartHandle(link), 0u);
    EXPECT_EQ(a->links->count, 0);
    POINT p;
    EXPECT_EQ(GetLinkPointAtSymbol(link, a, &p), 0);
    EXPECT_EQ(AttachLinkEnds(link, a, nullptr), 0);
    EXPECT_EQ(GetLinkOtherEnd(nullptr, a), 0u);
}

TEST_F(PointLists, CopiesKeepArrowsAndDropLabels) {
    const POINT path[] = {{0, 0}, {3000, 0}};
    SymbolInstance* polyline = CreatePolylineSymbol(path, 2);
    AddGroupChild(graph, polyline);
    PointListSymbol* list = AsPointListSymbol(polyline);
    const LogRect arrowRect{2000, -225, 3000, 225}, labelRect{2000, 500, 3000, 900};
    ASSERT_EQ(SetLinkEndArrow(polyline, 0), 1);
    EXPECT_TRUE(list->endArrow->rect == arrowRect);
    list->endLabel = CreateSymbol(SYMBOL_CLASS_TEXT, &labelRect);
    // The bounds join line, arrow and visible label: -225 comes from the arrow and 900 from the
    // label.
    EXPECT_TRUE(Bounds(polyline) == (LogRect{0, -225, 3000, 900}));
    HideSymbol(nullptr, list->endLabel);
    EXPECT_TRUE(Bounds(polyline) == (LogRect{0, -225, 3000, 225})) << "a hidden label does not count";

    SymbolInstance* copy = CopySymbol(nullptr, polyline, nullptr, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    AddGroupChild(graph, copy);
    const PointListSymbol* copied = AsPointListSymbol(copy);
    ASSERT_NE(copied->endArrow, nullptr);
    EXPECT_NE(copied->endArrow, list->endArrow);
    EXPECT_TRUE(copied->endArrow->rect == arrowRect);
    EXPECT_EQ(copied->endLabel, nullptr);
    EXPECT_EQ(Points(copy).size(), 2u);

    // The line already has the pen; only its arrow changes, and that counts.
    HPEN pen = AcquirePen(1, 0x123456, 0);
    // This gives the pen to the line alone, so the next call still has the arrow to change and
    // returns 1; the repeat changes nothing and returns 0.
    SymbolDefaultSetPen(nullptr, polyline, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
    EXPECT_EQ(SetSymbolPen(nullptr, polyline, reinterpret_cast<ULONG_PTR>(pen), 0, 0), 1);
    EXPECT_EQ(list->endArrow->pen, pen);
    EXPECT_EQ(SetSymbolPen(nullptr, polyline, reinterpret_cast<ULONG_PTR>(pen), 0, 0), 0);
    ReleasePen(pen);
}

TEST_F(PointLists, SelectionMarksDrawnTwiceLeaveEveryPixel) {
    const POINT corners[] = {{-9000, -6000}, {-3000, -6000}, {-3000, 0}, {-9000, 0}};
    SymbolInstance* polygon = CreatePolygonSymbol(corners, 4);
    AddGroupChild(graph, polygon);
    const POINT path[] = {{0, 0}, {3000, 3000}, {6000, 0}};
    SymbolInstance* polyline = CreatePolylineSymbol(path, 3);
    AddGroupChild(graph, polyline);
    SymbolInstance* group = CreateGroupSymbol();
    AddGroupChild(graph, group);
    Rect(8000, 8000, 12000, 11000, group);

    const std::vector<COLORREF> blank = canvas.Pixels();
    DrawSymbolZoomed(view, graph);
    const std::vector<COLORREF> drawn = canvas.Pixels();
    EXPECT_NE(drawn, blank);
    for (SymbolInstance* s : {polygon, polyline, group}) {
        SelectSymbol(view, s);
        for (const POINT& c : corners) {
            const POINT d = Device(c);
            // The polygon stores its first corner twice, and a second mark on the same spot would
            // wipe out the first. The pixel index counts row by row over a canvas 600 pixels wide.
            if (s == polygon) {
                EXPECT_NE(canvas.At(d.x, d.y), drawn[d.y * 600 + d.x]) << "every corner has one mark";
            }
        }
        UnselectSymbol(view, s);
        EXPECT_EQ(canvas.Pixels(), drawn);
    }
}

}  // namespace

namespace {

TEST_F(PointLists, PathsRunFromTheAskedEndAndJoinThroughTheMiddle) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* m = Rect(4000, 0, 5000, 1000);
    SymbolInstance* c = Rect(8000, 0, 9000, 1000);
    const POINT am[] = {{500, 500}, {2000, 800}, {4500, 500}}, cm[] = {{8500, 500}, {6000, 900}, {4400, 400}};
    SymbolInstance* first = CreateLinkSymbol(a, m, am, 3);
    SymbolInstance* second = CreateLinkSymbol(c, m, cm, 3);
    InsertLinkIntoGroup(graph, first);
    InsertLinkIntoGroup(graph, second);

    // The link runs from a to m, so asking from m turns it round, and its far end is replaced by
    // the centre of c: (4500, 500), (2000, 800), (8500, 500).
    PointArray* back = GetLinkPathFromSymbol(first, m, c);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count, 3);
    EXPECT_TRUE(PointArrayPoints(back)[0] == am[2]) << "from the target: reversed";
    EXPECT_TRUE(PointArrayPoints(back)[2] == (POINT{8500, 500})) << "ends at the other symbol's centre";
    DestroyArray(back);

    // The second link also ends at m, so its points are taken backwards. The two paths share one
    // point at m: (4500, 500) stays, (4400, 400) is dropped, and 3 + 3 points become 5.
    PointArray* joined = JoinLinkPaths(first, second, a, c, m);
    ASSERT_NE(joined, nullptr);
    const std::vector<POINT> expected{{500, 500}, {2000, 800}, {4500, 500}, {6000, 900}, {8500, 500}};
    ASSERT_EQ(joined->count, static_cast<LONG>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(PointArrayPoints(joined)[i] == expected[i]) << i;
    DestroyArray(joined);
    EXPECT_EQ(JoinLinkPaths(first, nullptr, a, c, m), nullptr);
    EXPECT_EQ(GetLinkPathFromSymbol(a, m, c), nullptr) << "not a link";
}

}  // namespace

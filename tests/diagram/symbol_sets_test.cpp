/*
 * Checks the operations that work on a whole graph or its selection: filtered changes, hit tests,
 * aligning, page layout, pictures, line conversion and link ends. The tests build rectangles and
 * links in the fixture's graph, set selection or hidden flags on them, run one operation and then
 * read rectangles, points and flags back. Tables of cases rebuild the graph for each round and
 * empty it afterwards, so that no case sees the symbols of another. Page pictures are also played
 * into a bitmap and probed by pixel.
 */
#include <gtest/gtest.h>

#include <functional>

#include "diagram/page_grid.h"
#include "diagram/picture_symbols.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/colors.h"
#include "foundation/pictures.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::Canvas;
using tq::test::operator==;

constexpr COLORREF kWhite = RGB(255, 255, 255);

class SymbolSets : public tq::test::GraphFixture {
protected:
    // Three rectangles, the middle one selected, the last hidden, and a link from the
    // first to the second.
    void Build() {
        // These three and the link make the four children that the case for operation 14 counts.
        a = Rect(0, 0, 1000, 1000);
        b = Rect(3000, 0, 4000, 1000);
        c = Rect(6000, 0, 7000, 1000);
        link = Link(a, b);
        SelectSymbol(nullptr, b);
        HideSymbol(nullptr, c);
    }
    void Fill(SymbolInstance* s, DWORD color) {
        HBRUSH brush = AcquireBrush(1, color, 0);
        SetSymbolBrush(nullptr, s, brush, 0);
        // Drops the local reference once the symbol has been given the brush.
        ReleaseBrush(brush);
    }
    SymbolInstance *a = nullptr, *b = nullptr, *c = nullptr, *link = nullptr;
};

bool Hidden(const SymbolInstance* s) {
    return (s->display & SYMBOL_HIDDEN) != 0;
}
bool Selected(const SymbolInstance* s) {
    return (s->display & SYMBOL_SELECTED) != 0;
}

TEST_F(SymbolSets, FiltersPickTheChildrenOperationsChange) {
    // Holds the first rectangle whole and the start of the link at its centre (500, 500), but ends
    // well short of the other two rectangles at x = 3000 and 6000.
    LogRect area{-500, -500, 1500, 1500};
    struct Case {
        const char* what;
        int filter, operation;
        // Called in the loop after Build(), as is check, so both work with the symbols of the
        // current round and not with pointers from an earlier one.
        std::function<ULONG_PTR()> value;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"class 18 hidden: every link", FILTER_CLASS, OPERATION_HIDE,
         [] { return ULONG_PTR{SYMBOL_CLASS_LINK}; },
         [&] {
             // The third rectangle is not asked about, because Build() has already hidden it.
             EXPECT_TRUE(Hidden(link));
             EXPECT_FALSE(Hidden(a));
             EXPECT_FALSE(Hidden(b));
         }},
        {"all deleted: none skipped", FILTER_ALL, OPERATION_DELETE, [] { return ULONG_PTR{0}; },
         [&] {
             // Deleting shortens the child list while it is being walked, which can make a walk
             // step over a neighbour. The count and the four liveness checks would both show a
             // child left behind.
             EXPECT_EQ(CountGraphChildren(graph), 0);
             for (SymbolInstance* s : {a, b, c, link})
                 EXPECT_FALSE(IsLiveSymbol(s));
         }},
        {"the selection unselected", FILTER_SELECTED, OPERATION_UNSELECT, [] { return ULONG_PTR{0}; },
         [&] { EXPECT_EQ(CountSelectedChildren(graph), 0); }},
        {"hidden ones shown with their links", FILTER_HIDDEN, OPERATION_SHOW, [] { return ULONG_PTR{0}; },
         [&] { EXPECT_FALSE(Hidden(c)); }},
        {"visible ones meeting an area selected", FILTER_VISIBLE_MEETS, OPERATION_SELECT,
         [&] { return reinterpret_cast<ULONG_PTR>(&area); },
         [&] {
             // The second rectangle is not checked, since Build() selects it anyway. The third
             // fails the filter twice: it is hidden and it lies outside the area.
             EXPECT_TRUE(Selected(a));
             EXPECT_TRUE(Selected(link)) << "its end lies in the area";
             EXPECT_FALSE(Selected(c));
         }},
        {"an area filter without an area takes nothing", FILTER_VISIBLE_MEETS, OPERATION_HIDE,
         [] { return ULONG_PTR{0}; }, [&] { EXPECT_FALSE(Hidden(a)); }},
        {"operation 14 changes nothing", FILTER_ALL, 14, [] { return ULONG_PTR{0}; },
         [&] { EXPECT_EQ(CountGraphChildren(graph), 4); }},
        {"operation 15 changes nothing", FILTER_ALL, 15, [] { return ULONG_PTR{0}; },
         [&] { EXPECT_TRUE(Selected(b)); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Build();
        const LogRect before = b->rect;
        // The answer is 1 for each of these cases, even when the operation is unknown or the
        // filter takes nothing. It says that the call had a graph to work on, not that something
        // changed.
        EXPECT_EQ(ApplyOperationToObjects(graph, view, k.filter, k.operation, k.value(), nullptr), 1);
        k.check();
        // The deleting case frees this symbol, so its rectangle may be read only after the
        // liveness test.
        if (IsLiveSymbol(b)) {
            EXPECT_TRUE(b->rect == before);
        }
        DeleteGroupChildren(graph);
    }
    EXPECT_EQ(ApplyOperationToObjects(nullptr, view, FILTER_ALL, OPERATION_HIDE, 0, nullptr), 0);
    EXPECT_EQ(ApplyOperationToSymbol(graph, view, nullptr, OPERATION_HIDE, nullptr), 0);
    // For a single symbol operation 14 answers 0, unlike the call on a graph above.
    EXPECT_EQ(ApplyOperationToSymbol(graph, view, graph, 14, nullptr), 0);
}

TEST_F(SymbolSets, HitsPreferTheSelection) {
    SymbolInstance* under = Rect(0, 0, 4000, 4000);
    // Added after the first rectangle and so drawn over it. The probe point (2000, 2000) lies in
    // both.
    SymbolInstance* over = Rect(1000, 1000, 3000, 3000);
    const POINT inside{2000, 2000};
    SHORT handle = 0, part = 0;
    EXPECT_EQ(HitTestGroup(view, graph, &inside, &handle, &part, 0), over) << "topmost first";
    // The lower rectangle stays covered at the probe point. Selection alone now makes it win.
    SelectSymbol(nullptr, under);
    EXPECT_EQ(HitTestGroup(view, graph, &inside, &handle, &part, 0), under);
    const POINT away{20000, 20000};
    EXPECT_EQ(HitTestGroup(view, graph, &away, &handle, &part, 0), nullptr);
    EXPECT_EQ(HitTestGroup(view, graph, nullptr, &handle, &part, 0), nullptr);
}

TEST_F(SymbolSets, AligningMovesShapesAndLeavesLinks) {
    SymbolInstance* r1 = Rect(500, 0, 1500, 1000);
    SymbolInstance* r2 = Rect(3000, 2000, 4000, 3500);
    // Its left edge at -200 is the smallest of the three, so that is where aligning to the left
    // must bring the others.
    SymbolInstance* r3 = Rect(-200, 5000, 800, 6000);
    SymbolInstance* l = Link(r1, r2);
    const POINT bend[] = {{1000, 500}, {1000, 2750}, {3500, 2750}};
    AddSymbolPoints(l, bend, 3);
    for (SymbolInstance* s : {r1, r2, r3, l})
        SelectSymbol(nullptr, s);
    const std::vector<POINT> linkBefore = Points(l);
    AlignSelection(view, graph, ALIGN_LEFT);
    for (SymbolInstance* s : {r1, r2, r3})
        EXPECT_EQ(Bounds(s).x1, -200);
    EXPECT_EQ(Bounds(r2).y1, 2000) << "the vertical part was not asked for";
    EXPECT_EQ(Points(l)[1].x, linkBefore[1].x) << "the link itself is not moved";

    // This time the link is expected to lose its bend as well: two points remain, lying exactly on
    // the centres of the rectangles it joins.
    AlignSelection(view, graph, ALIGN_CENTRE);
    const std::vector<POINT> straight = Points(l);
    // Has to stop the test on failure, because both points are indexed below.
    ASSERT_EQ(straight.size(), 2u);
    POINT c1, c2;
    // Read after the move, so the ends are compared with where the rectangles are now and not with
    // where they started.
    GetLogRectCentre(&c1, &r1->rect);
    GetLogRectCentre(&c2, &r2->rect);
    EXPECT_TRUE(straight[0] == c1);
    EXPECT_TRUE(straight[1] == c2);
}

TEST_F(SymbolSets, ASymbolCentresOnlyBetweenTwoOrMoreNeighbours) {
    SymbolInstance* hub = Rect(0, 0, 1000, 1000);
    SymbolInstance* n1 = Rect(4000, 0, 5000, 1000);
    Link(hub, n1);
    SelectSymbol(nullptr, hub);
    // With one neighbour the centre would be (4500, 500), which would put the hub on top of it.
    // The hub has to stay where it is.
    CentreOnLinkedSymbols(view, graph);
    EXPECT_TRUE(hub->rect == (LogRect{0, 0, 1000, 1000}));
    SymbolInstance* n2 = Rect(4000, 6000, 5000, 7000);
    // Linked in both directions. The neighbours' centres are (4500, 500) and (4500, 6500), whose
    // mean is (4500, 3500). Counting the second one twice would give y = (500 + 6500 + 6500) / 3 =
    // 4500.
    Link(n2, hub);
    Link(hub, n2);
    CentreOnLinkedSymbols(view, graph);
    POINT centre;
    GetLogRectCentre(&centre, &hub->rect);
    EXPECT_TRUE(centre == (POINT{4500, 3500})) << "n2 counts once";
}

TEST_F(SymbolSets, PagesCoverTheContentInWholePages) {
    const LogRect page{0, 0, 7200, 7200};
    // Ends at x = 7300, just 100 past the first page, which is enough to need a second column. In
    // height it fits into one row.
    Rect(100, 100, 7300, 200);
    LogRect pages;
    LONG rows = 0, columns = 0;
    ASSERT_EQ(GetPagesBounds(&pages, &rows, &columns, &page, graph, 0), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);
    // The pages start at the page's own origin 0 and not at the content's edge 100.
    EXPECT_TRUE(pages == (LogRect{0, 0, 14400, 7200}));
    LogRect first, later;
    ASSERT_EQ(GetPageRect(&first, &pages, &page, 1, 1), 1);
    // Row 2 and column 3 lie beyond the one row and two columns found above. The rectangle is
    // still worked out, as the numbers are not limited to the content. Rows count down from the
    // top edge 7200, so row 2 spans -7200 to 0.
    ASSERT_EQ(GetPageRect(&later, &pages, &page, 2, 3), 1);
    EXPECT_TRUE(first == (LogRect{0, 0, 7200, 7200}));
    EXPECT_TRUE(later == (LogRect{14400, -7200, 21600, 0})) << "two widths right, one height down";
    // The last argument 1 limits the content to the selection, and nothing is selected in this
    // graph.
    EXPECT_EQ(GetPagesBounds(&pages, &rows, &columns, &page, graph, 1), 0) << "nothing selected";

    // A page without width or height can't be counted in pages. The three cases are no width, no
    // height and neither, and both functions have to refuse them.
    for (const LogRect& tiny : {LogRect{0, 0, 0, 7200}, LogRect{0, 0, 7200, 0}, LogRect{5, 5, 5, 5}}) {
        EXPECT_EQ(GetPagesBounds(&pages, &rows, &columns, &tiny, graph, 0), 0);
        EXPECT_EQ(GetPageRect(&first, &pages, &tiny, 1, 1), 0);
    }
}

// Rows step by the page's height and columns by its width, whichever way the page is turned.
TEST_F(SymbolSets, PagesStepByTheirOwnWidthAcrossAndHeightDown) {
    // An extent of 20000 takes three pages of 7200 (21600) or two of 10800 (also 21600), so the
    // covered area comes out the same in the three cases.
    Rect(100, 100, 20000, 20000);
    struct Case {
        const char* what;
        LogRect page;
        LONG rows, columns;
        LogRect pages;
        LogRect rowTwoColumnThree;  // the page of row 2, column 3
    };
    // The square page can't tell width from height; the turned ones can. For landscape, column 3
    // starts at 2 x 10800 = 21600 and row 2 lies between 21600 - 2 x 7200 = 7200 and 14400. With
    // the sides mixed up, column 3 would start at 14400.
    const Case cases[] = {
        {"square", {0, 0, 7200, 7200}, 3, 3, {0, 0, 21600, 21600}, {14400, 7200, 21600, 14400}},
        {"landscape", {0, 0, 10800, 7200}, 3, 2, {0, 0, 21600, 21600}, {21600, 7200, 32400, 14400}},
        {"portrait", {0, 0, 7200, 10800}, 2, 3, {0, 0, 21600, 21600}, {14400, 0, 21600, 10800}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LogRect pages;
        LONG rows = 0, columns = 0;
        ASSERT_EQ(GetPagesBounds(&pages, &rows, &columns, &k.page, graph, 0), 1);
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(columns, k.columns);
        EXPECT_TRUE(pages == k.pages) << pages.x1 << "," << pages.y1 << " " << pages.x2 << "," << pages.y2;
        LogRect r;
        ASSERT_EQ(GetPageRect(&r, &pages, &k.page, 2, 3), 1);
        EXPECT_TRUE(r == k.rowTwoColumnThree) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
    }
}

TEST_F(SymbolSets, PagePicturesShowTheirPartOfASymbolAcrossTheBorder) {
    SetExportColorFlag(1);  // the fill keeps its colour in the picture
    // Crosses the border between the two pages at x = 7200: 2200 units lie on the first page and
    // 1800 on the second.
    SymbolInstance* across = Rect(5000, 2000, 9000, 5000);
    Fill(across, 0x0000FF);
    const LogRect page{0, 0, 7200, 7200};
    LogRect pages;
    // The counts are not needed here, and null is accepted for both.
    ASSERT_EQ(GetPagesBounds(&pages, nullptr, nullptr, &page, graph, 0), 1);
    struct Probe {
        LONG column;
        POINT ink, blank;
    };
    // Each page played into (50, 50)-(250, 250) of a 300 x 300 bitmap.
    for (const Probe& p : {Probe{1, {200, 150}, {100, 150}}, Probe{2, {70, 150}, {150, 150}}}) {
        SCOPED_TRACE(p.column);
        LogRect frame;
        ASSERT_EQ(GetPageRect(&frame, &pages, &page, 1, p.column), 1);
        HGLOBAL picture = MakeSelectionPicture(view, graph, 0, &frame);
        ASSERT_NE(picture, nullptr);
        Canvas played{300, 300};
        RECT where{50, 50, 250, 250};
        PlayPictureInRect(played.dc, picture, &where);
        DeletePicture(picture);
        EXPECT_NE(played.At(p.ink.x, p.ink.y), kWhite);
        EXPECT_EQ(played.At(p.blank.x, p.blank.y), kWhite);
        // The shape must be cut off at the page's frame. Without that, page 1 would run on to x =
        // 300 and cover (275, 150), and page 2 would start left of the bitmap and cover (25, 150).
        for (const POINT outside : {POINT{275, 150}, POINT{25, 150}, POINT{150, 25}, POINT{150, 275}})
            EXPECT_EQ(played.At(outside.x, outside.y), kWhite) << outside.x << "," << outside.y;
    }
    // A page that the shape doesn't reach gives no picture at all, rather than an empty one.
    const LogRect empty{20000, 20000, 27200, 27200};
    EXPECT_EQ(MakeSelectionPicture(view, graph, 0, &empty), nullptr);
}

TEST_F(SymbolSets, ASelectedMetafileIsCopiedAndBitmapsAreLeftOut) {
    SymbolInstance* shape = Rect(0, 0, 1000, 1000);
    // The third argument 0 takes the whole graph, so a picture results although nothing is
    // selected. The calls below pass 1 and see the selection alone.
    HGLOBAL inner = MakeSelectionPicture(view, graph, 0, nullptr);
    ASSERT_NE(inner, nullptr);
    const LogRect area{2000, 0, 4000, 2000};
    // The picture goes into the symbol and is not deleted by this test, unlike the copies made
    // from it.
    SymbolInstance* metafile = CreateMetafileSymbol(&area, inner);
    AddGroupChild(graph, metafile);
    SelectSymbol(nullptr, metafile);
    HGLOBAL copy = MakeSelectionPicture(view, graph, 1, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, inner);
    // A different handle of the same size: the metafile is duplicated, not handed out itself.
    EXPECT_EQ(GlobalSize(copy), GlobalSize(inner));
    DeletePicture(copy);

    UnselectSymbol(nullptr, metafile);
    SymbolInstance* bitmap = CreateSymbol(SYMBOL_CLASS_BITMAP, &area);
    bitmap->kind = SYMBOL_KIND_BITMAP;
    AddGroupChild(graph, bitmap);
    SelectSymbol(nullptr, bitmap);
    EXPECT_EQ(MakeSelectionPicture(view, graph, 1, nullptr), nullptr) << "only a bitmap";
    // The bitmap is still selected as well. With two other symbols beside it there is something to
    // put into a picture, so the call succeeds where the bitmap alone gave null.
    SelectSymbol(nullptr, shape);
    SelectSymbol(nullptr, metafile);
    HGLOBAL mixed = MakeSelectionPicture(view, graph, 1, nullptr);
    EXPECT_NE(mixed, nullptr);
    DeletePicture(mixed);
}

}  // namespace

namespace {

TEST_F(SymbolSets, LinesBecomeLevelAndLinesBecomePolylines) {
    const POINT from{0, 1000}, to{4000, 3000};
    SymbolInstance* line = CreateLineSymbol(&from, &to);
    AddGroupChild(graph, line);
    // The ends lie at 0 and 1001, whose middle 500.5 becomes 500 in whole units. The inner point
    // is dropped when the path becomes level.
    const POINT path[] = {{0, 0}, {2000, 500}, {4000, 1001}};
    SymbolInstance* polyline = CreatePolylineSymbol(path, 3);
    AddGroupChild(graph, polyline);
    // Selected with the others but not a line, so levelling must leave it as it is.
    SymbolInstance* end = Rect(6000, 5000, 7000, 6000);
    SymbolInstance* fixed = CreatePolylineSymbol(path, 3);
    fixed->kind |= SYMBOL_KIND_START_FIXED;
    AddGroupChild(graph, fixed);
    for (SymbolInstance* s : {line, polyline, fixed, end})
        SelectSymbol(nullptr, s);
    MakeLinesHorizontal(view, graph);
    // Both ends move to the mean of 1000 and 3000, while the x values are kept.
    EXPECT_TRUE(line->rect == (LogRect{0, 2000, 4000, 2000}));
    EXPECT_EQ(Points(polyline).size(), 2u);
    EXPECT_TRUE(Points(polyline)[0] == (POINT{0, 500}));
    EXPECT_TRUE(Points(polyline)[1] == (POINT{4000, 500}));
    EXPECT_TRUE(Points(fixed)[1] == (POINT{4000, 0})) << "a fixed start keeps its level";
    EXPECT_TRUE(end->rect == (LogRect{6000, 5000, 7000, 6000}));
    MakeLinesVertical(view, graph);
    // The line was already level at y = 2000, so moving both ends to the middle x = 2000 shrinks
    // it to a point.
    EXPECT_TRUE(line->rect == (LogRect{2000, 2000, 2000, 2000}));

    // Noted before the conversion, because the new symbol must take over the old one's place in
    // the drawing order.
    const LONG index = IndexOfGroupChild(graph, line);
    SymbolInstance* converted = ConvertLineToPolyline(line, graph);
    ASSERT_NE(converted, line);
    // The old symbol is gone by now; its pointer may be tested for liveness but no longer read.
    EXPECT_FALSE(IsLiveSymbol(line));
    EXPECT_EQ(IndexOfGroupChild(graph, converted), index);
    EXPECT_NE(converted->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(Points(converted).size(), 2u);
    EXPECT_EQ(ConvertLineToPolyline(polyline, graph), polyline) << "only lines convert";
}

}  // namespace

namespace {

TEST_F(SymbolSets, LinkEndsGoBackOnTheirSymbolsWhenAskedOrAstray) {
    struct Case {
        const char* what;
        POINT first;
        DWORD fixed;
        int force;
        POINT expected;
    };
    // The source spans 0 to 1000 both ways and has its centre at (500, 500). A start at (200, 300)
    // lies inside it and one at (2000, 300) outside. The fixed case uses the inside point, so the
    // move back to the centre comes from the flag and not from the position.
    const Case cases[] = {
        {"inside its source: kept", {200, 300}, 0, 0, {200, 300}},
        {"astray: back to the centre", {2000, 300}, 0, 0, {500, 500}},
        {"forced", {200, 300}, 0, 1, {500, 500}},
        {"a fixed start is always put on its anchor", {200, 300}, SYMBOL_KIND_START_FIXED, 0, {500, 500}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SymbolInstance* s = Rect(0, 0, 1000, 1000);
        SymbolInstance* t = Rect(5000, 0, 6000, 1000);
        SymbolInstance* l = Link(s, t);
        l->kind |= k.fixed;
        // Moves the start away from where Link() put it. The flag and the point both have to be
        // set before the update, which reads them.
        SetLinkFirstPoint(l, &k.first);
        UpdateAllLinkEnds(nullptr, view, graph, 0, k.force, 1);
        EXPECT_TRUE(Points(l).front() == k.expected);
        // The far end is left alone by the cases and has to be on the target's centre in all of
        // them.
        EXPECT_TRUE(Points(l).back() == (POINT{5500, 500}));
        DeleteGroupChildren(graph);
    }
}

TEST_F(SymbolSets, MissingArgumentsChangeNothing) {
    // The one child of the graph. It is never selected, so calls that get a valid graph but work
    // on the selection find nothing to do either.
    SymbolInstance* shape = Rect(0, 0, 1000, 1000);
    LogRect r{};
    const POINT p{0, 0};
    EXPECT_EQ(GetSelectionBounds(nullptr, &r), 0);
    EXPECT_EQ(GetSelectionBounds(graph, nullptr), 0);
    EXPECT_EQ(MakeSelectionGroup(graph), nullptr) << "nothing selected";
    EXPECT_EQ(MakeSelectionPicture(nullptr, graph, 0, nullptr), nullptr);
    EXPECT_EQ(MakeSelectionPicture(view, shape, 0, nullptr), nullptr) << "not a group";
    EXPECT_EQ(HitTestGroup(view, nullptr, &p, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(UpdateLinkEnds(nullptr, view, shape, 1, 1), 0) << "not a link";
    AlignSelection(nullptr, graph, ALIGN_LEFT);
    AlignSelection(view, graph, ALIGN_LEFT);
    CentreOnLinkedSymbols(view, nullptr);
    StraightenSelectedLinks(view, nullptr);
    MakeLinesHorizontal(view, nullptr);
    UpdateAllLinkEnds(nullptr, view, nullptr, 0, 1, 1);
    EXPECT_EQ(ConvertLineToPolyline(nullptr, graph), nullptr);
    // The page is also the empty rectangle from above, so the call lacks both a place for its
    // result and a usable page.
    EXPECT_EQ(GetPagesBounds(nullptr, nullptr, nullptr, &r, graph, 0), 0);
    EXPECT_EQ(GetPageRect(&r, nullptr, &r, 1, 1), 0);
    EXPECT_EQ(AppendSymbolChild(nullptr, shape), 0);
    EXPECT_EQ(AppendSymbolChild(graph, nullptr), 0);
    EXPECT_EQ(InsertLinkChild(graph, shape), 0) << "not a link";
    // The answer for none is -1 here, because 0 is the index of the first child.
    EXPECT_EQ(IndexOfGroupChild(nullptr, shape), -1);
    EXPECT_EQ(CountSymbolChildren(shape), 0);
    EXPECT_EQ(GetOnlySelectedChild(nullptr), nullptr);
    EXPECT_EQ(DeleteGroupChild(view, nullptr, shape), 0);
    EXPECT_EQ(FreeGraph(shape), 0) << "not a graph";
    EXPECT_EQ(GetRootGraph(shape), nullptr);
    // No graph at all counts as a root, so this answer is 1 where its neighbours give 0 or null.
    EXPECT_EQ(IsRootGraph(nullptr), 1);
    EXPECT_EQ(AddRelatedGraph(graph, graph), 0);
    EXPECT_EQ(PurgeDeadSymbols(nullptr), 0);
    EXPECT_EQ(AddSymbolPoints(shape, &p, 1), 0) << "not a point list";
    EXPECT_EQ(RemoveSymbolPoint(nullptr, 0), 0);
    EXPECT_EQ(CreateLinkSymbol(shape, nullptr, &p, 1), nullptr);
    EXPECT_EQ(DeleteAttachedLinks(view, nullptr, 1), 0);
    FollowSymbolMove(view, nullptr, 1, 1, 1);
    // The rectangle and the child count together show that none of the calls above moved, added or
    // removed anything.
    EXPECT_TRUE(shape->rect == (LogRect{0, 0, 1000, 1000}));
    EXPECT_EQ(CountGraphChildren(graph), 1);
}

}  // namespace

/*
 * GoogleTest cases that pin down how arrowheads attach to polylines and links: the table of
 * ready-made shapes, where tip and axis land, how pens and brushes follow the line, and which
 * calls are refused. The tests work on the graph, view and canvas that the base fixture supplies;
 * helpers build a line, fetch its start, middle or end arrow, and read back pen and brush records
 * or pixels. Arrow geometry is checked in logical units, while drawing is checked by comparing
 * whole canvas snapshots, so a snapshot is comparable only with one taken at the same zoom.
 */
#include <gtest/gtest.h>

#include "diagram/arrow_symbols.h"
#include "diagram/point_list_symbol.h"
#include "foundation/brush_pen_tables.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

class ArrowSymbols : public tq::test::GraphFixture {
protected:
    // The new line joins the graph's children, so a test needs no cleanup of its own and calls
    // DeleteSymbol only when the deletion itself is under test.
    SymbolInstance* Polyline(std::initializer_list<POINT> points) {
        SymbolInstance* line = CreatePolylineSymbol(points.begin(), static_cast<int>(points.size()));
        AddGroupChild(graph, line);
        return line;
    }
    static const ArrowSymbol* Arrow(SymbolInstance* symbol) { return AsArrowSymbol(symbol); }
    // Dereferences the cast result unchecked, as do the two getters below, so pass only a symbol
    // that AsPointListSymbol accepts. Links and polygons qualify as well as polylines.
    static SymbolInstance* EndArrow(SymbolInstance* line) { return AsPointListSymbol(line)->endArrow; }
    static SymbolInstance* StartArrow(SymbolInstance* line) { return AsPointListSymbol(line)->startArrow; }
    static SymbolInstance* MiddleArrow(SymbolInstance* line) { return AsPointListSymbol(line)->middleArrow; }
    // The fourth argument of SetSymbolPen decides how the third is read: with 0 it is a pen
    // handle, while other tests pass 1 for a style, 3 for a width and PEN_CHANGE_COLOR for a
    // colour.
    static void SetPen(SymbolInstance* s, int style, DWORD color) {
        HPEN pen = AcquirePen(style, color, 0);
        SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
    }
    static PenRecord Pen(SymbolInstance* s) {
        PenRecord r{};
        DescribePen(s->pen, &r);
        return r;
    }
    // Every pixel at once (GetPixel by pixel is too slow for a thousand drawings).
    std::vector<DWORD> Bits() const {
        std::vector<DWORD> bits(600 * 400);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 600;
        // A negative height asks for top-down rows. At 32 bits per pixel rows need no padding, so
        // 600 * 400 DWORDs hold the image exactly.
        info.bmiHeader.biHeight = -400;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(canvas.dc, canvas.bitmap, 0, 400, bits.data(), &info, DIB_RGB_COLORS);
        return bits;
    }
    void Clear() { PatBlt(canvas.dc, 0, 0, canvas.width, canvas.height, WHITENESS); }
    // The zoom must be stored first, because both calls after it take nothing but the view.
    void Zoom(float zoom) {
        view->zoom = zoom;
        RebuildViewMatrices(view);
        ApplyViewZoomToContext(view);
    }
    // Takes a logical point and returns 0xRRGGBB, the reverse byte order of a COLORREF: a pixel
    // whose COLORREF is 0xFF0000 comes back as 0x0000FF.
    DWORD ColorOf(POINT logical) const {
        TransformPointToDevice(&logical, &logical, &view->toDevice);
        const COLORREF c = canvas.At(logical.x, logical.y);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    static BrushRecord Brush(SymbolInstance* s) {
        BrushRecord r{};
        DescribeBrush(s->brush, &r);
        return r;
    }
};

TEST_F(ArrowSymbols, TheShapeTableHoldsTheShapesAsBuilt) {
    ASSERT_EQ(BuildArrowShapes(), 1);
    // Shapes are stored with the tip at the origin and the axis point on the positive x side.
    // Entry 0 spans x 0 to 1000 and y -225 to 225. The corners may reach past the axis point, as
    // in entry 12 (1062 against 800), or start behind the tip, as in entry 14.
    struct Case {
        int index;
        LONG axisX;
        POINT corner1, corner3;
        bool empty;
    } cases[] = {
        {0, 1000, {0, 225}, {1000, -225}, false},
        {1, 500, {0, 225}, {500, -225}, false},
        {2, 1000, {0, 225}, {1000, -225}, false},
        {5, 1000, {0, 225}, {1000, -225}, false},
        {6, 0, {0, 0}, {0, 0}, true},
        {11, 0, {0, 0}, {0, 0}, true},
        {12, 800, {0, 262}, {1062, -262}, false},
        {13, 800, {700, 412}, {900, -412}, false},
        {14, 1262, {-1000, 800}, {1525, -800}, false},
        {15, 1000, {-1000, 800}, {1100, -800}, false},
        {16, 2525, {1000, 500}, {2525, -500}, false},
        {17, 2000, {1000, 500}, {2100, -500}, false},
    };
    for (const Case& c : cases) {
        const ArrowShapeEntry* e = GetArrowShapeEntry(c.index);
        ASSERT_NE(e, nullptr);
        // An empty entry is still a valid entry: the lookup succeeds and only its shape pointer is
        // null, so callers must test both.
        EXPECT_EQ(e->shape == nullptr, c.empty) << c.index;
        EXPECT_TRUE(e->tip == (POINT{0, 0})) << c.index;
        EXPECT_TRUE(e->axis == (POINT{c.axisX, 0})) << c.index;
        EXPECT_TRUE(e->corners[0] == c.corner1) << c.index;
        EXPECT_TRUE(e->corners[2] == c.corner3) << c.index;
    }
    // Valid indexes run from 0 to 17; these two calls probe just outside each end.
    EXPECT_EQ(GetArrowShapeEntry(-1), nullptr);
    EXPECT_EQ(GetArrowShapeEntry(18), nullptr);
    // Solid heads carry the fill mark and a red brush.
    for (int i : {0, 1, 2})
        EXPECT_TRUE(GetArrowShapeEntry(i)->shape->kind & 0x0400) << i;
    // Entry 3 lacks the fill mark, which is why later tests use it as the open head.
    EXPECT_FALSE(GetArrowShapeEntry(3)->shape->kind & 0x0400);
}

TEST_F(ArrowSymbols, ArrowsSitOnTheirLine) {
    SymbolInstance* a = Rect(-12000, 3000, -6000, -3000);
    SymbolInstance* b = Rect(6000, 3000, 12000, -3000);
    SymbolInstance* link = Link(a, b);  // (-9000, 0) to (9000, 0)
    SymbolInstance* two = Polyline({{0, 8000}, {8000, 8000}});
    SymbolInstance* three = Polyline({{0, -6000}, {4000, -10000}, {8000, -6000}});
    ASSERT_EQ(SetLinkEndArrow(link, 0), 1);
    ASSERT_EQ(SetLinkStartArrow(link, 3), 1);
    ASSERT_EQ(SetLinkMiddleArrow(two, 0), 1);
    ASSERT_EQ(SetLinkMiddleArrow(three, 1), 1);
    // Worked example for the 3-point case: the tip is the middle vertex and shape 1 is 500 long.
    // Going back along the 45 degree segment takes 500 / 1.414 = 354 off each coordinate, giving
    // (3646, -9646). The half width of 225 adds 159 each way, so the bounds start at 3646 - 159 =
    // 3487 and end at 4000 + 159 = 4159.
    struct Case {
        const char* what;
        SymbolInstance* arrow;
        POINT tip, axis;
        LogRect bounds;
    } cases[] = {
        // A link's ends lie inside its symbols: the tips sit where it crosses their borders.
        {"link end", EndArrow(link), {6000, 0}, {5000, 0}, {5000, -225, 6000, 225}},
        {"link start", StartArrow(link), {-6000, 0}, {-5000, 0}, {-6000, -225, -5000, 225}},
        // A middle arrow points toward the line's end: its body lies back toward the start.
        {"2-point middle", MiddleArrow(two), {4000, 8000}, {3000, 8000}, {3000, 7775, 4000, 8225}},
        {"3-point middle", MiddleArrow(three), {4000, -10000}, {3646, -9646}, {3487, -10159, 4159, -9487}},
    };
    for (const Case& c : cases) {
        const ArrowSymbol* arrow = Arrow(c.arrow);
        ASSERT_NE(arrow, nullptr) << c.what;
        EXPECT_TRUE(arrow->tip == c.tip) << c.what << " " << arrow->tip.x << "," << arrow->tip.y;
        EXPECT_TRUE(arrow->axis == c.axis) << c.what << " " << arrow->axis.x << "," << arrow->axis.y;
        LogRect r;
        GetSymbolBounds(c.arrow, &r);
        EXPECT_TRUE(r == c.bounds) << c.what << " " << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
        EXPECT_EQ(arrow->line, arrow == Arrow(EndArrow(link)) || arrow == Arrow(StartArrow(link))
                                   ? link
                                   : (arrow == Arrow(MiddleArrow(two)) ? two : three));
    }
    // The shape getters return the table index plus one, which keeps 0 free to mean that there is
    // no arrow.
    EXPECT_EQ(GetLineEndArrowShape(link), 1);
    EXPECT_EQ(GetLineStartArrowShape(link), 4);
    EXPECT_EQ(GetLineMiddleArrowShape(link), 0);

    // The path moves: the arrows follow.
    MoveSymbolBy(nullptr, b, 0, 6000, 0);
    EXPECT_EQ(Arrow(EndArrow(link))->line, link);
    // With b's centre moved to (9000, 6000), a straight path from (-9000, 0) meets x = 6000 at y =
    // 5000, so the old tip cannot still be right.
    EXPECT_FALSE(Arrow(EndArrow(link))->tip == (POINT{6000, 0}));
}

TEST_F(ArrowSymbols, BadCallsChangeNothing) {
    const POINT corners[] = {{0, 0}, {10, 0}, {0, 10}};
    SymbolInstance* polygon = CreatePolygonSymbol(corners, 3);
    AddGroupChild(graph, polygon);
    SymbolInstance* line = Polyline({{0, 0}, {5000, 0}});
    EXPECT_EQ(SetLinkEndArrow(polygon, 0), 0);
    // A polygon is a point list too and has the endArrow field, but it must refuse arrows.
    EXPECT_EQ(AsPointListSymbol(polygon)->endArrow, nullptr);
    EXPECT_EQ(SetLinkEndArrow(nullptr, 0), 0);
    ASSERT_EQ(SetLinkEndArrow(line, 0), 1);
    // Kept to compare identity: a bad index has to be rejected before the existing arrow is
    // replaced.
    SymbolInstance* kept = EndArrow(line);
    for (int index : {-1, 18, 1000}) {
        EXPECT_EQ(SetLinkEndArrow(line, index), 0) << index;
        EXPECT_EQ(EndArrow(line), kept) << "the old arrow stays";
        EXPECT_EQ(CreateArrowSymbol(line, index, 2), nullptr);
    }
    EXPECT_EQ(GetLineEndArrowShape(polygon), 0);
    // Removing an arrow that is not there counts as success; only a null symbol reports failure.
    EXPECT_EQ(RemoveLineEndArrow(polygon), 1);
    EXPECT_EQ(RemoveLineEndArrow(nullptr), 0);
    EXPECT_EQ(PlaceArrowOnLine(line, polygon), 0);
    EXPECT_EQ(OrientArrowSymbol(polygon, nullptr, nullptr), 0);
    EXPECT_EQ(RemoveLineEndArrow(line), 1);
    EXPECT_EQ(EndArrow(line), nullptr);
    EXPECT_EQ(GetLineEndArrowShape(line), 0);
}

TEST_F(ArrowSymbols, AnEmptyShapeExistsAndDrawsNothing) {
    SymbolInstance* line = Polyline({{-6000, 0}, {6000, 0}});
    // Index 7 has no shape to draw, yet setting it succeeds and the getter reports 7 + 1, so an
    // empty arrow differs from having none.
    ASSERT_EQ(SetLinkEndArrow(line, 7), 1);
    EXPECT_EQ(GetLineEndArrowShape(line), 8);
    const auto before = Bits();
    DrawSymbolZoomed(view, EndArrow(line));
    EXPECT_EQ(Bits(), before);
}

TEST_F(ArrowSymbols, PensAreSolidOrNullAndGiveTheBrush) {
    SymbolInstance* line = Polyline({{0, 0}, {5000, 0}});
    // The pen is set before the arrows exist, so the brush checks below show that new arrows take
    // their colour from the line.
    SetPen(line, 1, 0x0000FF);
    ASSERT_EQ(SetLinkEndArrow(line, 0), 1);
    ASSERT_EQ(SetLinkStartArrow(line, 3), 1);
    SymbolInstance* solid = EndArrow(line);
    SymbolInstance* hollow = StartArrow(line);
    EXPECT_EQ(Brush(solid).color, 0x0000FFu) << "a solid head is filled with the line's colour";
    EXPECT_EQ(Brush(hollow).color, 0xFFFFFFu) << "an open head is filled white";

    // A dashed style is refused; a dashed pen becomes a solid one of the same colour.
    EXPECT_EQ(SetSymbolPen(nullptr, solid, 2, 1, 0), 0);
    EXPECT_EQ(Pen(solid).style, 1u);
    // Unlike the refused style change, a whole dashed pen is accepted and converted, and the fill
    // brush takes the new colour along with it.
    SetPen(solid, 2, 0x00FF00);
    EXPECT_EQ(Pen(solid).style, 1u);
    EXPECT_EQ(Pen(solid).color, 0x00FF00u);
    EXPECT_EQ(Brush(solid).color, 0x00FF00u);
    // Widths stay.
    EXPECT_EQ(SetSymbolPen(nullptr, solid, 40, 3, 0), 0);

    // A null pen leaves the head hollow.
    SetPen(line, 7, 0x0000FF);
    EXPECT_EQ(Pen(hollow).style, 7u);
    EXPECT_EQ(Brush(hollow).style, static_cast<DWORD>(BS_HOLLOW));
    // The solid head had been given its own green pen, but setting the line's pen still overrides
    // it.
    EXPECT_EQ(Brush(solid).style, static_cast<DWORD>(BS_HOLLOW));
}

// An arrow holds one reference on its pen and one on its brush, whichever way they were
// set: once the line and its arrows are gone, the tables are as before.
TEST_F(ArrowSymbols, ArrowsHoldOneReferenceOnTheirPenAndBrush) {
    // These three references are held throughout, so the records stay readable after the symbols
    // have gone. The baseline is read after acquiring them.
    HPEN green = AcquirePen(1, 0x00FF00, 0);
    HPEN dashed = AcquirePen(2, 0x00FF00, 0);
    HBRUSH fill = AcquireBrush(1, 0x00FF00, 0);
    auto refs = [&] {
        PenRecord p{}, d{};
        BrushRecord b{};
        DescribePen(green, &p);
        DescribePen(dashed, &d);
        DescribeBrush(fill, &b);
        return std::vector<LONG>{p.references, d.references, b.references};
    };
    const std::vector<LONG> before = refs();
    SymbolInstance* line = Polyline({{0, 0}, {5000, 0}});
    SetSymbolPen(nullptr, line, reinterpret_cast<ULONG_PTR>(green), 0, 0);
    ASSERT_EQ(SetLinkEndArrow(line, 0), 1);
    ASSERT_EQ(SetLinkStartArrow(line, 3), 1);
    // The arrow ends up with a solid pen, so it must not keep a reference on the dashed one it was
    // handed.
    SetSymbolPen(nullptr, EndArrow(line), reinterpret_cast<ULONG_PTR>(dashed), 0, 0);
    EXPECT_EQ(Pen(EndArrow(line)).style, 1u);
    SetSymbolPen(nullptr, StartArrow(line), 0x00FF00, PEN_CHANGE_COLOR, 0);
    // Deleting the line has to delete its arrows as well; they are not deleted separately here.
    DeleteSymbol(line);
    EXPECT_EQ(refs(), before) << "green pen, dashed pen, green brush";
    ReleasePen(green);
    ReleasePen(dashed);
    ReleaseBrush(fill);
}

// However often an arrow is drawn, moved, turned and zoomed (each undone again), it lies and
// looks exactly as it did the first time.
TEST_F(ArrowSymbols, RedrawingNeverDriftsTheArrow) {
    SymbolInstance* line = Polyline({{-9000, -5000}, {7000, 4000}});
    SetPen(line, 1, 0x0000FF);
    ASSERT_EQ(SetLinkStartArrow(line, 16), 1);
    ASSERT_EQ(SetLinkEndArrow(line, 0), 1);
    SymbolInstance* arrows[] = {StartArrow(line), EndArrow(line)};
    auto draw = [&] {
        for (SymbolInstance* a : arrows)
            DrawSymbolZoomed(view, a);
    };
    Clear();
    draw();
    const auto firstPixels = Bits();
    // Copies by value, since the live arrows change in place during the loop.
    ArrowSymbol first[2] = {*Arrow(arrows[0]), *Arrow(arrows[1])};
    // The end arrow as laid by the table's rule, from the tip toward the line's start.
    EXPECT_TRUE(first[1].tip == (POINT{7000, 4000}));
    // The line runs (16000, 9000), about 18358 long. Stepping 1000 back from the tip takes off 872
    // and 490, giving (6128, 3510).
    EXPECT_TRUE(first[1].axis == (POINT{6128, 3510}));
    // Midpoint of the line, so each quarter turn spins it in place and the opposite turn must
    // restore the exact coordinates.
    const POINT centre{-1000, -500};
    Matrix2x3 quarter, back;
    SetRotationMatrix(&quarter, &centre, 90);
    SetRotationMatrix(&back, &centre, -90);
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
            case 1:
                MoveSymbolBy(nullptr, line, 1234, -567, 0);
                draw();
                MoveSymbolBy(nullptr, line, -1234, 567, 0);
                break;
            case 2:
                TransformSymbol(nullptr, line, &quarter, 0);
                draw();
                TransformSymbol(nullptr, line, &back, 0);
                break;
            case 3:
                // Alternates between double and half of the 3200 that is restored afterwards; the
                // pixel comparison needs the zoom of the first drawing back.
                Zoom(i % 8 == 3 ? 6400.0f : 1600.0f);
                draw();
                Zoom(3200.0f);
                break;
            default:
                break;
        }
        // Checks at 0, 100 and so on to 900 follow a plain redraw, as these are multiples of 4;
        // 999 adds a check straight after a zoom round trip. The canvas is cleared only for
        // checks, so drawings from other rounds cannot spoil the comparison.
        const bool check = i % 100 == 0 || i == 999;
        if (check)
            Clear();
        draw();
        if (check) {
            ASSERT_EQ(Bits(), firstPixels) << "drawing " << i;
            for (int k = 0; k < 2; ++k) {
                const ArrowSymbol* now = Arrow(arrows[k]);
                ASSERT_TRUE(now->tip == first[k].tip) << i;
                ASSERT_TRUE(now->axis == first[k].axis) << i;
                ASSERT_TRUE(arrows[k]->rect == first[k].head.rect) << i;
            }
        }
    }
    // Red and solid: the head is filled.
    const POINT inside{6500, 3720};
    // The point lies about 573 units behind the tip and 1 unit off the axis, well within the 1000
    // long head, so it tests the fill and not the outline.
    EXPECT_EQ(ColorOf(inside), 0x0000FFu);
}

}  // namespace

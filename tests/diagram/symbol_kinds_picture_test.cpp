// Every symbol kind of a diagram drawn together, saved as PNG and checked by probes of the
// file read back.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diagram/arrow_symbols.h"
#include "diagram/line_labels.h"
#include "diagram/picture_symbols.h"
#include "diagram/shape_symbols.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"
#include "foundation/pictures.h"
#include "platform/gdi/png.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kYellow = 0xFFFF00;

struct Png {
    cairo_surface_t* surface;
    explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    DWORD At(POINT p) const {
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(p.y) * stride);
        return row[p.x] & 0xFFFFFF;
    }
};

HGLOBAL BluePicture() {
    HDC dc = CreateMetaFile(nullptr);
    SetWindowExtEx(dc, 100, 100, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 101, 101);
    HMETAFILE metafile = CloseMetaFile(dc);
    DeleteObject(brush);
    return tq::NewPictureRecord(2540, 2540, metafile);
}

HBITMAP GreenBitmap() {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 8, 8};
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

class SymbolKindsPicture : public tq::test::GraphFixture {
protected:
    void TearDown() override {
        tq::ResetTextSymbolState();
        GraphFixture::TearDown();
    }
    SymbolInstance* Add(SymbolInstance* s) {
        AddGroupChild(graph, s);
        return s;
    }
    static void Pen(SymbolInstance* s, int style, DWORD color) {
        SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(AcquirePen(style, color, 0)), 0, 0);
    }
    static void Brush(SymbolInstance* s, DWORD color) {
        SetSymbolBrush(nullptr, s, AcquireBrush(1, color, 0), 0);
    }
    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->toDevice);
        return p;
    }
    // A horizontal link from a small box into the target, through the target's centre.
    SymbolInstance* LinkInto(SymbolInstance* target, LONG fromX) {
        POINT centre;
        GetLogRectCentre(&centre, &target->rect);
        SymbolInstance* source = Rect(fromX - 600, centre.y + 600, fromX + 600, centre.y - 600);
        return Link(source, target);
    }
};

TEST_F(SymbolKindsPicture, EveryKindLandsWhereItShould) {
    // A yellow field behind the third link shows its hollow arrows.
    SymbolInstance* field = Rect(-9000, -3500, 5800, -7500);
    Brush(field, kYellow);
    Pen(field, 7, 0);

    // Shapes with text 400 units inside, and a text of the same size drawn to its edges.
    const LogRect boxes[] = {{-21000, 14000, -13500, 9000},
                             {-12500, 14000, -5000, 9000},
                             {-4000, 14000, 3500, 9000},
                             {4500, 14000, 12000, 9000}};
    SymbolInstance* shapes[] = {Add(CreateRectangleSymbol(&boxes[0])), Add(CreateEllipseSymbol(&boxes[1])),
                                Add(CreateOvalSymbol(&boxes[2], 1500, 1500)),
                                Add(CreateTextSymbol(&boxes[3], nullptr, nullptr, 0x21))};
    for (SymbolInstance* s : shapes) {
        SetTextSymbolText(s, "WWWWWWWWWWWWWWWWWWWWWWWW");
        SetTextSymbolAlignment(nullptr, s, 0x21, 0);
    }

    // Links into a rectangle and an ellipse with arrows at both ends and the middle.
    SymbolInstance* box = Rect(6000, 7000, 12000, 1000);
    SymbolInstance* oval = Add(CreateEllipseSymbol(&boxes[1]));
    MoveSymbolBy(nullptr, oval, 18000, -12000, 0);  // (5500, -3000) ... (13000, 2000)
    const LogRect ovalArea = oval->rect;
    SymbolInstance* links[] = {LinkInto(box, -18000), LinkInto(oval, -18000), nullptr};
    SymbolInstance* target3 = Rect(6000, -4000, 10000, -7000);
    links[2] = LinkInto(target3, -18000);
    const int shapesAt[3][3] = {{12, 13, 0}, {14, 15, 3}, {16, 17, 0}};  // start, middle, end
    for (int i = 0; i < 3; ++i) {
        Pen(links[i], i == 2 ? 7 : 1, kRed);
        ASSERT_EQ(SetLinkStartArrow(links[i], shapesAt[i][0]), 1);
        ASSERT_EQ(SetLinkMiddleArrow(links[i], shapesAt[i][1]), 1);
        ASSERT_EQ(SetLinkEndArrow(links[i], shapesAt[i][2]), 1);
    }
    ASSERT_EQ(SetLineStartLabel(view, links[0], "1,n", nullptr), 1);
    ASSERT_EQ(SetLineEndLabel(view, links[0], "0,1", nullptr), 1);

    // A three-column table, a bitmap and a metafile with shadows.
    const LogRect tableArea{-21000, -14500, 0, -8500};
    SymbolInstance* table = Add(CreateTableSymbol(view, &tableArea, 0, 2000, nullptr));
    for (const char* name : {"Code", "Name", "Type"})
        AppendTableColumn(table, name, 7000);
    const LogRect bitmapArea{3000, -9000, 9000, -14000}, pictureArea{12000, -9000, 18000, -14000};
    SymbolInstance* bitmap = Add(CreateBitmapSymbol(&bitmapArea, GreenBitmap(), nullptr));
    SymbolInstance* picture = Add(CreateMetafileSymbol(&pictureArea, BluePicture()));
    for (SymbolInstance* s : {bitmap, picture}) {
        Brush(s, 0x808080);
        AddSymbolShadow(nullptr, s, 0);
    }

    DrawSymbolZoomed(view, graph);
    const std::string file = std::string(getenv("TQ_HOME")) + "/symbol-kinds.png";
    ASSERT_TRUE(tq::gdi::SaveDcPng(canvas.dc, file));
    if (const char* keep = getenv("TQ_KEEP_PICTURES"))
        tq::gdi::SaveDcPng(canvas.dc, std::string(keep) + "/symbol-kinds.png");
    const Png png(file);
    ASSERT_EQ(cairo_surface_status(png.surface), CAIRO_STATUS_SUCCESS);
    auto at = [&](LONG x, LONG y) { return png.At(Device(x, y)); };
    auto inkIn = [&](LONG x1, LONG x2, LONG y1, LONG y2) {
        for (LONG x = x1; x <= x2; x += 75)
            for (LONG y = y1; y <= y2; y += 75)
                if (at(x, y) != kWhite && at(x, y) != kYellow)
                    return true;
        return false;
    };

    // Text: 400 units in for the shapes (nothing between the outline and the inset), to the
    // edge for the text symbol.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(inkIn(boxes[i].x1 + 150, boxes[i].x1 + 300, 11000, 12000)) << "shape " << i;
    EXPECT_TRUE(inkIn(boxes[3].x1, boxes[3].x1 + 300, 11000, 12000)) << "the text symbol";
    EXPECT_TRUE(inkIn(boxes[0].x1 + 450, boxes[0].x1 + 1200, 11000, 12000));

    // Arrow tips on the outlines: the rectangle's left edge and the ellipse's left extreme.
    const ArrowSymbol* end0 = AsArrowSymbol(AsPointListSymbol(links[0])->endArrow);
    const ArrowSymbol* end1 = AsArrowSymbol(AsPointListSymbol(links[1])->endArrow);
    EXPECT_EQ(end0->tip.x, 6000);
    EXPECT_EQ(end0->tip.y, 4000);
    EXPECT_NEAR(end1->tip.x, ovalArea.x1, 75) << "within a pixel of the ellipse's left extreme";
    // Shape 0 is filled red; shape 3 is red on white; with a null pen the head is hollow.
    EXPECT_EQ(at(6000 - 700, 4000), kRed) << "filled head";
    EXPECT_EQ(at(end1->tip.x - 750, end1->tip.y), kWhite) << "open head";
    EXPECT_EQ(at(end1->tip.x - 1000, end1->tip.y + 150), kRed) << "its red back";
    const ArrowSymbol* end2 = AsArrowSymbol(AsPointListSymbol(links[2])->endArrow);
    EXPECT_EQ(end2->tip.x, 6000);
    EXPECT_EQ(at(end2->tip.x - 700, end2->tip.y), kYellow) << "a hollow head shows what lies below";
    // Every arrow of shapes 12-17 on a visible pen leaves ink around its tip.
    for (SymbolInstance* link : {links[0], links[1]}) {
        for (SymbolInstance* arrow :
             {AsPointListSymbol(link)->startArrow, AsPointListSymbol(link)->middleArrow}) {
            LogRect r;
            GetSymbolBounds(arrow, &r);
            NormalizeLogRect(&r);
            bool ink = false;
            for (LONG x = r.x1; x <= r.x2 && !ink; x += 75)
                for (LONG y = r.y1; y <= r.y2 && !ink; y += 75)
                    ink = at(x, y) != kWhite && at(x, y) != kYellow;
            EXPECT_TRUE(ink) << "arrow of shape " << AsArrowSymbol(arrow)->shapeIndex;
        }
    }

    // Labels: dark text in the label's box.
    for (SymbolInstance* label :
         {AsPointListSymbol(links[0])->startLabel, AsPointListSymbol(links[0])->endLabel}) {
        LogRect r = label->rect;
        NormalizeLogRect(&r);
        bool dark = false;
        for (LONG x = r.x1; x <= r.x2 && !dark; x += 40)
            for (LONG y = r.y1; y <= r.y2 && !dark; y += 40)
                dark = (at(x, y) & 0xFF) < 0x60 && ((at(x, y) >> 16) & 0xFF) < 0x60;
        EXPECT_TRUE(dark);
    }

    // The table: its outer edges, separators and title band lines.
    EXPECT_NE(at(-21000, -11000), kWhite) << "left edge";
    EXPECT_NE(at(-21000 + 6999, -11000), kWhite) << "first separator";
    EXPECT_NE(at(-17000, -8500 - 2000), kWhite) << "title band line";
    EXPECT_EQ(at(-17000, -12500), kWhite) << "inside a column";

    // Pictures in place, their shadows 300 units off.
    EXPECT_EQ(at(6000, -11500), 0x008000u);
    EXPECT_EQ(at(15000, -11500), 0x0000FFu);
    EXPECT_NE(at(9000 + 200, -14000 - 200), kWhite) << "bitmap's shadow";
    EXPECT_NE(at(18000 + 200, -14000 - 200), kWhite) << "metafile's shadow";
    EXPECT_EQ(at(18000 + 600, -14000 - 600), kWhite);
}

}  // namespace

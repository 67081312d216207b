/*
 * Draws symbols through a view port into a memory bitmap and judges the result by its pixels. The
 * fixture ties the view to the canvas's DC, and Device() maps logical points with the view's own
 * matrix, so the probes follow the zoom. One test saves the canvas as a PNG and reads single
 * pixels back through cairo; the other compares the whole bitmap before and after selection marks
 * are drawn and removed. Logical y grows upwards, while pixel rows count downwards.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/views/view_drawing.h"
#include "platform/windows.h"
#include "tests/diagram/symbol_fixture.h"
#include "tests/platform/gdi_canvas.h"

namespace {

using tq::test::Canvas;

// A PNG read back, probed by pixel as 0x00RRGGBB.
struct Png {
    // Owned here and destroyed with the Png. Cairo hands back an error surface rather than null
    // when a file can't be read, so the status has to be checked before At() touches the data.
    cairo_surface_t* surface;
    explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    DWORD At(POINT p) const {
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The stride counts bytes, so the row offset is added to the byte pointer before the cast
        // to 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(p.y) * stride);
        return row[p.x] & 0xFFFFFF;
    }
};

constexpr DWORD kPenColor = 0x0000C0;
constexpr DWORD kBackColor = 0xFFE000;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;

// Shapes on a 600 x 400 bitmap through a view port whose logical origin is its centre.
class SymbolPictures : public tq::test::SymbolFixture {
protected:
    void SetUp() override {
        SymbolFixture::SetUp();
        view = CreateViewPort(nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        view->context.dc = canvas.dc;
        // Device y1 is the bottom row 399 and pairs with logical y1 = -15000, which turns the y
        // axis over. The window of 45000 x 30000 units has the same 3:2 shape as the bitmap.
        SetLogRect(&view->deviceRect, 0, 399, 599, 0);
        SetLogRect(&view->logicalWindow, -22500, -15000, 22500, 15000);
        RebuildViewMatrices(view);
    }
    void TearDown() override {
        // The DC belongs to the canvas, so the view lets go of it before it is deleted.
        view->context.dc = nullptr;
        DeleteViewPort(view);
        SymbolFixture::TearDown();
    }

    void Zoom(float zoom) {
        view->zoom = zoom;
        RebuildViewMatrices(view);
        ApplyViewZoomToContext(view);
    }

    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->toDevice);
        return p;
    }

    SymbolInstance* Styled(SymbolInstance* s) {
        HPEN pen = AcquirePen(1, kPenColor, 0);
        HBRUSH brush = AcquireBrush(1, kBackColor, 0);
        // The symbol is drawn after the releases below, so it relies on the setters to keep the
        // pen and brush alive once these local references are gone.
        SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
        SetSymbolBrush(nullptr, s, brush, 0);
        ReleasePen(pen);
        ReleaseBrush(brush);
        return s;
    }

    // Every pixel of the canvas at once.
    std::vector<DWORD> Bits() const {
        std::vector<DWORD> bits(600 * 400);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 600;
        // A negative height asks for rows from the top down, so pixel (x, y) is bits[y * 600 + x].
        // At 32 bits a pixel the rows need no padding.
        info.bmiHeader.biHeight = -400;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(canvas.dc, canvas.bitmap, 0, 400, bits.data(), &info, DIB_RGB_COLORS);
        return bits;
    }

    Canvas canvas{600, 400};
    ViewPort* view = nullptr;
};

TEST_F(SymbolPictures, ShapesLandWhereTheViewPutsThem) {
    for (float zoom : {3200.0f, 1600.0f}) {
        // Ink left from the first zoom would spoil the white probes of the second.
        PatBlt(canvas.dc, 0, 0, 600, 400, WHITENESS);
        Zoom(zoom);
        const POINT lineFrom{-10000, 6000}, lineTo{-4000, 6000};
        SymbolInstance* line = Styled(CreateLineSymbol(&lineFrom, &lineTo));
        const LogRect rectArea{-10000, 4000, -4000, 0}, ellipseArea{-2000, 4000, 4000, 0},
            ovalArea{-10000, -2000, -4000, -6000};
        SymbolInstance* rect = Styled(CreateRectangleSymbol(&rectArea));
        SymbolInstance* ellipse = Styled(CreateEllipseSymbol(&ellipseArea));
        SymbolInstance* oval = Styled(CreateOvalSymbol(&ovalArea, 1200, 1200));
        AddSymbolShadow(nullptr, oval, 0);
        for (SymbolInstance* s : {line, rect, ellipse, oval})
            DrawSymbolZoomed(view, s);
        // The polyline has no symbol of its own and borrows the line's pen, which is why its
        // probes expect kPenColor.
        SelectViewPen(view, line->pen);
        const POINT path[] = {{0, -1000}, {0, -6000}, {6000, -6000}};
        DrawViewRoundedPolyline(view, path, 3);

        const std::string file =
            std::string(getenv("TQ_HOME")) + "/shapes-" + std::to_string(int(zoom)) + ".png";
        ASSERT_TRUE(tq::gdi::SaveDcPng(canvas.dc, file));
        const Png png(file);
        ASSERT_EQ(cairo_surface_status(png.surface), CAIRO_STATUS_SUCCESS);
        struct Probe {
            const char* what;
            POINT at;
            DWORD color;
        };
        // The ellipse is centred on (1000, 2000) with half axes 3000 and 2000. For (-1900, 3900)
        // the squares of 2900/3000 and 1900/2000 add up to about 1.84, more than 1, so the point
        // is inside the box but outside the curve. The shadow probes lie 200 units beyond the
        // oval's right and lower edges, where lower means a smaller y.
        const Probe probes[] = {
            {"line", Device(-7000, 6000), kPenColor},
            {"rectangle border", Device(-10000, 2000), kPenColor},
            {"rectangle inside", Device(-7000, 2000), kBackColor},
            {"ellipse centre", Device(1000, 2000), kBackColor},
            {"outside the ellipse in its corner", Device(-1900, 3900), kWhite},
            {"oval inside", Device(-7000, -4000), kBackColor},
            {"oval shadow, right", Device(-4000 + 200, -4000), kBlack},
            {"oval shadow, below", Device(-7000, -6000 - 200), kBlack},
            {"oval shadow does not lie left", Device(-10000 - 200, -4000), kWhite},
            {"polyline", Device(0, -3000), kPenColor},
            {"polyline after the corner", Device(3000, -6000), kPenColor},
            {"the rounded-off corner", Device(0, -6000), kWhite},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(png.At(p.at), p.color) << p.what << " at zoom " << zoom;
        for (SymbolInstance* s : {line, rect, ellipse, oval})
            DeleteSymbol(s);
    }
}

TEST_F(SymbolPictures, SelectionMarksDrawnTwiceLeaveNoTrace) {
    // On a striped ground, marks that were wiped with one flat colour would still differ from the
    // bitmap saved next.
    canvas.Stripes();
    const std::vector<DWORD> before = Bits();
    const POINT a{-9000, 5000}, b{-3000, 1000};
    const LogRect rectArea{-2000, 4000, 4000, 0}, ellipseArea{5000, 4000, 9000, -1000},
        ovalArea{-9000, -2000, -4000, -6000}, textArea{0, -2000, 3000, -5000};
    SymbolInstance* symbols[] = {CreateLineSymbol(&a, &b), CreateRectangleSymbol(&rectArea),
                                 CreateEllipseSymbol(&ellipseArea), CreateOvalSymbol(&ovalArea, 0, 0),
                                 CreateSymbol(SYMBOL_CLASS_TEXT, &textArea)};
    AddSymbolShadow(nullptr, symbols[1], 0);
    // The symbols themselves are not drawn here, so any change in the bitmap comes from their
    // marks.
    for (SymbolInstance* s : symbols) {
        ASSERT_NE(s, nullptr);
        SelectSymbol(view, s);
        EXPECT_NE(Bits(), before) << s->classId << ": the marks show";
        UnselectSymbol(view, s);
        EXPECT_EQ(Bits(), before) << s->classId;
        // If the second call drew again, the marks would cancel out and the unselect after it
        // would leave them on the canvas.
        SelectSymbol(view, s);
        SelectSymbol(view, s);  // already selected: no second drawing
        UnselectSymbol(view, s);
        EXPECT_EQ(Bits(), before) << s->classId;
    }
}

}  // namespace

/*
 * Checks drawing contexts by drawing and measuring on small in-memory canvases, then reading back
 * pixels, selected objects and sizes. A context is created on a device context, takes its starting
 * colours from the display settings, and is then given pens, brushes, fonts and a zoom that later
 * drawing and measuring calls use. Settings such as the background colour and colour mode are
 * therefore made before the context. The fixture sets up the font tables first and afterwards
 * undoes the shared settings and frees the font, brush and pen tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/brush_pen_tables.h"
#include "foundation/colors.h"
#include "foundation/context_text.h"
#include "foundation/drawing_context.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/printer_state.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::Canvas;

class DrawingContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitFontTables(), 1); }
    void TearDown() override {
        // The width allowance is shared by the whole process, and several tests switch it off, so
        // it is switched on again here even when a test stopped early.
        SetTextWidthAllowance(1);
        tq::ResetDisplaySettings();
        // The colour mode's setter writes the settings file: later tests load the default.
        WriteAppIniString("DisplayMode", nullptr);
        FreeFontTables();
        FreeBrushTable();
        FreePenTable();
    }

    // Zeroes the descriptor before filling it, so fields not set here are 0. The reference added
    // is not dropped by the tests; the tables are freed in TearDown.
    static HFONT Font(const char* face, LONG size, DWORD style = 0) {
        FontDescriptor d{};
        std::snprintf(d.face, sizeof d.face, "%s", face);
        d.size = size;
        d.style = style;
        HFONT font = AcquireFont(&d);
        AddFontReference(font);
        return font;
    }
};

// Frees the context at the end of the scope. Declared after its Canvas, it is destroyed before it,
// while the device context still exists. Copying is disabled because two owners would free the
// same context twice.
struct ContextOn {
    DrawingContext* ctx;
    explicit ContextOn(HDC dc) : ctx(CreateDrawingContext(nullptr, dc)) {}
    ~ContextOn() { FreeDrawingContext(ctx); }
    ContextOn(const ContextOn&) = delete;
    ContextOn& operator=(const ContextOn&) = delete;
};

// Rows [top, bottom) that hold any pixel other than white.
bool HasInk(const Canvas& canvas, int left, int top, int right, int bottom) {
    // Clamps the area to the canvas, so callers may pass edges beyond it. The right and bottom
    // edges are not included.
    for (int y = std::max(top, 0); y < std::min(bottom, canvas.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, canvas.width); ++x) {
            if (canvas.At(x, y) != RGB(255, 255, 255))
                return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(DrawingContextTest, ResetSelectsBlackPenBackBrushAndBlackText) {
    Canvas canvas(40, 40);
    // Has to come before the context is made, because the context's brush and background colour
    // are taken from this setting.
    SetDisplayBackColor(0x00FF00);
    ContextOn c(canvas.dc);
    ASSERT_NE(c.ctx, nullptr);
    EXPECT_EQ(c.ctx->zoom, 1.0f);
    EXPECT_EQ(c.ctx->downward, 1u);
    EXPECT_EQ(GetPenColor(c.ctx->pen), 0u);
    EXPECT_EQ(GetBrushColor(c.ctx->brush), 0x00FF00u);
    EXPECT_EQ(GetBkColor(canvas.dc), RGB(0, 255, 0));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);

    RECT r{10, 10, 20, 20};
    FillContextBackground(c.ctx, &r);
    EXPECT_EQ(canvas.At(15, 15), RGB(0, 255, 0));
    // The program's colours hold red in the high byte, whereas GDI's hold it in the low byte:
    // 0xFF0000 has to arrive as RGB(255, 0, 0), which is 0x0000FF.
    SetContextTextColor(c.ctx, 0xFF0000);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(255, 0, 0));
}

TEST_F(DrawingContextTest, BlackAndWhiteDrawsPensInBlackAndFillsWhite) {
    LoadDisplaySettings();
    SetDisplayColorMode(0);
    Canvas canvas(10, 10);
    ContextOn c(canvas.dc);
    EXPECT_EQ(c.ctx->color, 0u);

    // A solid pen is replaced by the stock black pen, so its width of 5 is lost as well as its
    // colour. The dashed pen below keeps its style and width and changes only in colour.
    HPEN solidRed = AcquirePen(1, 0xFF0000, 5);
    SelectContextPen(c.ctx, solidRed);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));

    HPEN dashedRed = AcquirePen(2, 0xFF0000, 2);
    SelectContextPen(c.ctx, dashedRed);
    PenRecord used{};
    ASSERT_EQ(DescribePen(static_cast<HPEN>(GetCurrentObject(canvas.dc, OBJ_PEN)), &used), 1);
    EXPECT_EQ(used.style, 2u);
    EXPECT_EQ(used.width, 2);
    EXPECT_EQ(used.color, 0u);

    SelectContextBrush(c.ctx, AcquireBrush(1, 0xFF0000, 0));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    SetContextTextColor(c.ctx, 0xFF0000);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));

    // With this flag set, the same brush that was replaced by white is replaced by black.
    c.ctx->silhouette = 1;
    SelectContextBrush(c.ctx, AcquireBrush(1, 0xFF0000, 0));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), GetStockObject(BLACK_BRUSH));
}

TEST_F(DrawingContextTest, ShapesOrderTheirRectangleAndNarrowArcsBecomeLines) {
    Canvas canvas(60, 40);
    ContextOn c(canvas.dc);
    // Both pairs of edges are reversed. The call puts them in order in the caller's own rectangle,
    // giving 5, 5, 40, 30.
    RECT r{40, 30, 5, 5};
    DrawContextRectangle(c.ctx, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 0));

    Canvas arc(20, 20);
    ContextOn a(arc.dc);
    RECT narrow{2, 2, 5, 18};  // 3 units wide
    POINT start{2, 2};
    POINT end{5, 18};
    DrawContextArc(a.ctx, &narrow, &start, &end);
    EXPECT_EQ(arc.At(3, 10), RGB(0, 0, 0));  // on the straight line from start to end
    // The end point moves off the start radial, and the caller sees it.
    RECT wide{0, 0, 19, 19};
    POINT onLeft{0, 5};
    DrawContextArc(a.ctx, &wide, &start, &onLeft);
    EXPECT_EQ(onLeft.y, 6);

    // Null arguments and empty counts draw nothing and do not crash.
    DrawContextRectangle(c.ctx, nullptr);
    DrawContextPolyline(c.ctx, nullptr, 3);
    POINT pts[2] = {{0, 0}, {10, 10}};
    DrawContextPolygon(c.ctx, pts, 0);
    DrawContextLine(nullptr, &pts[0], &pts[1]);
    EXPECT_EQ(IsPointInContextPolygon(c.ctx, pts, 0, &pts[0]), 0);
    EXPECT_EQ(GetContextBounds(nullptr, &r), 0);
}

TEST_F(DrawingContextTest, PolygonHitTestAndInvertedMarksThatUndoThemselves) {
    Canvas canvas(60, 60);
    ContextOn c(canvas.dc);
    const POINT triangle[] = {{0, 0}, {40, 0}, {0, 40}};
    POINT inside{5, 5};
    POINT outside{35, 35};
    EXPECT_EQ(IsPointInContextPolygon(c.ctx, triangle, 3, &inside), 1);
    EXPECT_EQ(IsPointInContextPolygon(c.ctx, triangle, 3, &outside), 0);

    RECT mark;
    POINT centre{20, 20};
    // The mark reaches 3 pixels to each side of its centre: 20 - 3 = 17 and 20 + 3 = 23.
    GetContextHandleMarkRect(c.ctx, &mark, &centre);
    EXPECT_EQ(mark.left, 17);
    EXPECT_EQ(mark.top, 17);  // square pixels
    EXPECT_EQ(mark.right, 23);

    const auto before = canvas.Pixels();
    RECT sel{10, 10, 50, 40};
    DrawContextRectHandleMarks(c.ctx, &sel);
    EXPECT_NE(canvas.Pixels(), before);
    EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 0));  // a mark on the top-left corner
    EXPECT_EQ(canvas.At(30, 10), RGB(0, 0, 0));  // and on the top middle
    // Marks invert the pixels below them, so drawing the same marks again restores the picture
    // without a saved copy.
    DrawContextRectHandleMarks(c.ctx, &sel);
    EXPECT_EQ(canvas.Pixels(), before);
    // The drawing mode must be back to plain copying, or whatever is drawn next would be inverted
    // too.
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
}

TEST_F(DrawingContextTest, TextWidthsAreWidenedOnTheScreenOnly) {
    Canvas canvas(10, 10);
    ContextOn c(canvas.dc);
    HFONT font = Font("Arial", 10);
    int wide = 0, narrow = 0, h = 0;
    ASSERT_EQ(GetContextTextExtent(c.ctx, font, "Measured text", &wide, &h), 1);
    SetTextWidthAllowance(0);
    ASSERT_EQ(GetContextTextExtent(c.ctx, font, "Measured text", &narrow, &h), 1);
    EXPECT_GT(narrow, 50);
    // The allowance adds a tenth in whole numbers: a width of 75 would become 75 + 7 = 82.
    EXPECT_EQ(wide, narrow + narrow / 10);
    SetTextWidthAllowance(1);

    // Only the flag changes; the device context and font stay the same. The allowance is on again
    // by now, so an unwidened result comes from the flag alone.
    c.ctx->printer = 1;
    int printed = 0;
    ASSERT_EQ(GetContextTextExtent(c.ctx, font, "Measured text", &printed, &h), 1);
    EXPECT_EQ(printed, narrow);
    EXPECT_EQ(GetContextTextExtent(c.ctx, font, nullptr, &printed, &h), 0);
}

TEST_F(DrawingContextTest, LinesAndBlocksAreCountedFromTheMetrics) {
    Canvas canvas(10, 10);
    ContextOn c(canvas.dc);
    HFONT font = Font("Arial", 12);
    int lineHeight = 0, leading = -1;
    // Outputs that are not wanted may be passed as null.
    ASSERT_EQ(GetContextTextMetrics(c.ctx, font, nullptr, &lineHeight, nullptr, nullptr, &leading), 1);
    ASSERT_GT(lineHeight, 10);

    struct Case {
        const char* text;
        int lines;
    };
    // CR LF, a lone LF and a lone CR each count as one break. A break at the very end starts no
    // new line, so "one\r\n" is 1, while an empty line in the middle counts, so "a\r\n\r\nc" is 3.
    // Empty text still takes one line.
    const Case cases[] = {{"", 1},          {"one", 1},        {"one\r\n", 1},
                          {"a\nb\r\nc", 3}, {"a\r\n\r\nc", 3}, {"a\rb", 2}};
    for (const Case& k : cases) {
        EXPECT_EQ(GetContextTextBlockHeight(c.ctx, font, k.text), k.lines * lineHeight) << k.text;
    }
    int w = 0, h = 0, blankW = 0, blankH = 0;
    ASSERT_EQ(GetContextTextExtent(c.ctx, font, "", &w, &h), 1);
    ASSERT_EQ(GetContextTextExtent(c.ctx, font, " ", &blankW, &blankH), 1);
    EXPECT_EQ(w, blankW);  // an empty text measures as one blank
    EXPECT_EQ(h, blankH);
    // Without a context, or without a text as in the next check, the height falls back to a fixed
    // 8.
    EXPECT_EQ(GetContextTextBlockHeight(nullptr, font, "x"), 8);
    EXPECT_EQ(GetContextUnzoomedTextBlockHeight(c.ctx, font, nullptr), 8);

    // Measuring with a font leaves the context's own font selected.
    HGDIOBJ selected = GetCurrentObject(canvas.dc, OBJ_FONT);
    GetContextTextExtent(c.ctx, font, "x", &w, &h);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), selected);
}

TEST_F(DrawingContextTest, ZoomScalesMeasuresAndTheUnzoomedFormsIgnoreIt) {
    Canvas canvas(10, 10);
    ContextOn c(canvas.dc);
    HFONT font = Font("Arial", 10);
    // Switched off so that the widths can be compared as a plain factor of two, without the extra
    // tenth and its rounding.
    SetTextWidthAllowance(0);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, wu = 0, hu = 0;
    GetContextTextExtent(c.ctx, font, "Zoomed words", &w1, &h1);
    SetContextZoom(c.ctx, 2.0f);
    GetContextTextExtent(c.ctx, font, "Zoomed words", &w2, &h2);
    // Zoomed heights are rounded up a little (0.4 of a pixel), widths follow them.
    EXPECT_NEAR(w2, 2 * w1, 2 * w1 * 0.06);
    EXPECT_NEAR(h2, 2 * h1, 3);
    // Gives the width from before the zoom, and the context must still be at zoom 2 afterwards.
    GetContextUnzoomedTextExtent(c.ctx, font, "Zoomed words", &wu, &hu);
    EXPECT_EQ(wu, w1);
    EXPECT_EQ(c.ctx->zoom, 2.0f);
    ASSERT_NE(c.ctx->zoomedFonts, nullptr);
    EXPECT_EQ(c.ctx->zoomedFonts->size(), 1u);  // the copy is made once
    // A new zoom empties the list, since the copies in it were sized for the old one. Measuring at
    // zoom 0 still succeeds.
    SetContextZoom(c.ctx, 0.0f);                // nothing divides by it
    EXPECT_TRUE(c.ctx->zoomedFonts->empty());
    EXPECT_EQ(GetContextTextExtent(c.ctx, font, "Zoomed words", &w2, &h2), 1);
}

TEST_F(DrawingContextTest, MemoryAndPdfContextsMeasureTheSameText) {
    const std::string pdf = tq::test::MakeScratchDir() + "/measure.pdf";
    HDC printerDc = CreateDC(TQ_PDF_DRIVER, "PDF", pdf.c_str(), nullptr);
    ASSERT_NE(printerDc, nullptr);
    Canvas canvas(10, 10);
    ContextOn screen(canvas.dc);
    DrawingContext* printer = tq::CreatePrinterDrawingContext(printerDc);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->printer, 1u);
    EXPECT_EQ(printer->backColor, 0xFFFFFFu);
    const float dpi = GetContextDpiY(printer);
    EXPECT_EQ(dpi, 300.0f);

    SetTextWidthAllowance(0);
    const char* text = "Consolidated models, shared and fast";
    for (float zoom : {1.0f, 1.5f}) {
        for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
            HFONT font = Font(face, 10);
            SetContextZoom(screen.ctx, zoom);
            // Scales by the ratio of the resolutions so that both contexts show text at the same
            // physical size: at zoom 1 the printer gets 300 / 96 = 3.125.
            SetContextZoom(printer, zoom * dpi / 96.0f);
            int sw = 0, sh = 0, pw = 0, ph = 0;
            ASSERT_EQ(GetContextTextExtent(screen.ctx, font, text, &sw, &sh), 1);
            ASSERT_EQ(GetContextTextExtent(printer, font, text, &pw, &ph), 1);
            const double scale = dpi / 96.0;
            // The printer's width is brought back to screen pixels before comparing. The tolerance
            // is a share of the width plus one pixel, which covers rounding on short measures.
            EXPECT_NEAR(pw / scale, sw, sw * 0.03 + 1) << face << " " << zoom;
            EXPECT_NEAR(ph / scale, sh, sh * 0.05 + 1) << face << " " << zoom;
            int sLine = 0, pLine = 0;
            GetContextTextMetrics(screen.ctx, font, nullptr, &sLine, nullptr, nullptr, nullptr);
            GetContextTextMetrics(printer, font, nullptr, &pLine, nullptr, nullptr, nullptr);
            EXPECT_NEAR(pLine / scale, sLine, sLine * 0.08 + 1) << face << " " << zoom;
        }
    }
    // The page of a printer context is the current printer's printable rectangle: on the
    // default A4 printer 5 mm inside margins of 8 mm left and 9 mm top, in dots.
    tq::ResetPrinterState();
    ASSERT_EQ(InitPrinterSettings(), 1);
    RECT page{};
    ASSERT_EQ(GetContextBounds(printer, &page), 1);
    // Margin and inset add up to 8 + 5 = 13 mm, and 13 x 300 / 25.4 = 153.5, rounded to 154. For
    // the top, 9 + 5 = 14 mm gives 165.4, so 165.
    EXPECT_EQ(page.left, 154);
    EXPECT_EQ(page.top, 165);
    EXPECT_EQ(page.right, 2291);
    EXPECT_EQ(page.bottom, 3343);
    tq::ResetPrinterState();
    // The context is freed before the device context it was made on, which stays the caller's to
    // delete.
    FreeDrawingContext(printer);
    DeleteDC(printerDc);
}

TEST_F(DrawingContextTest, NoClipFlagHoldsFromAQuarterZoom) {
    // Large and bold so that even at a fifth of its size the text is much wider than the 7-pixel
    // rectangle below, and any clipping shows.
    HFONT font = Font("Arial", 72, FONT_STYLE_BOLD);
    // One zoom lies just below the limit and one exactly on it. A quarter has an exact float
    // value, so the comparison at the limit is reliable.
    for (float zoom : {0.2f, 0.25f}) {
        Canvas canvas(120, 60);
        ContextOn c(canvas.dc);
        SetContextZoom(c.ctx, zoom);
        SelectContextFont(c.ctx, font);
        RECT r{5, 5, 12, 50};
        DrawContextText(c.ctx, &r, "WWWW", -1, CTX_TEXT_ONELINE | CTX_TEXT_NOCLIP);
        // Looks to the right of the rectangle, which ends at 12: ink there means the text was not
        // clipped.
        EXPECT_EQ(HasInk(canvas, 12, 0, 120, 60), zoom >= 0.25f) << zoom;
        EXPECT_TRUE(HasInk(canvas, 5, 5, 12, 50)) << zoom;
        EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
        RestoreContextFont(c.ctx);
    }
}

TEST_F(DrawingContextTest, WrappedTextPutsATooLongWordAloneOnItsLine) {
    Canvas canvas(200, 120);
    ContextOn c(canvas.dc);
    HFONT font = Font("Arial", 10);
    SelectContextFont(c.ctx, font);
    int lineHeight = 0;
    // A null font means the one currently selected in the context.
    GetContextTextMetrics(c.ctx, nullptr, nullptr, &lineHeight, nullptr, nullptr, nullptr);
    int longWidth = 0, h = 0;
    SetTextWidthAllowance(0);
    GetContextTextExtent(c.ctx, nullptr, "Extraordinarily", &longWidth, &h);
    // Half the long word's width: too narrow for that word on any line, yet wide enough for "ab
    // cd" to stay together.
    RECT r{0, 0, longWidth / 2, 120};
    SetContextTextColor(c.ctx, 0xFF0000);
    DrawContextTextLines(c.ctx, &r, "Extraordinarily ab cd", -1, CTX_TEXT_WORDWRAP);
    EXPECT_TRUE(HasInk(canvas, 0, 0, longWidth / 2, lineHeight));               // the long word, cut
    EXPECT_TRUE(HasInk(canvas, 0, lineHeight, longWidth / 2, 2 * lineHeight));  // "ab cd" below it
    EXPECT_FALSE(HasInk(canvas, 0, 3 * lineHeight, 200, 120));
    EXPECT_FALSE(HasInk(canvas, longWidth / 2, 0, 200, 120));  // clipped to the rectangle
    // The red set above applies to this one drawing; afterwards the text colour is black again.
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));

    int lw = 0, lh = 0;
    // The limit of 10000 is far wider than the text, so nothing wraps and only the line end in the
    // second text adds a line.
    ASSERT_EQ(LayoutContextText(c.ctx, nullptr, "ab cd ef", 10000, &lw, &lh), 1);
    EXPECT_EQ(lh, lineHeight);
    ASSERT_EQ(LayoutContextText(c.ctx, nullptr, "ab\r\ncd", 10000, &lw, &lh), 1);
    EXPECT_EQ(lh, 2 * lineHeight);
    EXPECT_EQ(LayoutContextText(c.ctx, nullptr, nullptr, 10, &lw, &lh), 0);

    // Centred vertically: the block sits in the middle of the rectangle.
    Canvas mid(200, 100);
    ContextOn m(mid.dc);
    SelectContextFont(m.ctx, font);
    RECT box{0, 0, 200, 100};
    DrawContextTextLines(m.ctx, &box, "Centre", -1, CTX_TEXT_VCENTER | CTX_TEXT_CENTER);
    RECT ink = mid.InkBox(RGB(255, 255, 255));
    // The middle of the box is at 50, so a single line of this small font has to lie between 30
    // and 70.
    EXPECT_GT(ink.top, 30);
    EXPECT_LT(ink.bottom, 70);
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 4);

    DrawContextText(m.ctx, &box, "x", 0, 0);  // a length of 0 draws nothing
    DrawContextText(m.ctx, nullptr, "x", -1, 0);
}

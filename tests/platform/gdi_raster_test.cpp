/*
 * Draws with GDI calls on small canvases and reads pixels back, pinning down which pixels a call
 * touches and what colour they get. A test builds its own Canvas, selects pens and brushes into
 * the canvas's dc, draws, and then compares single pixels from At() or whole snapshots from
 * Pixels(). Edge coordinates are probed in pairs, the last pixel covered and the first one left
 * alone. Pens, brushes and bitmaps made here are taken out of their dc, by selecting another
 * object, before they are deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/gdi_canvas.h"

using tq::test::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Drops the top byte, which holds no colour. Complementing a COLORREF sets that byte, so
// ~0x00FFFFFF is 0xFF000000 and would not equal black without the mask.
DWORD Bits(COLORREF c) {
    return c & 0xFFFFFFu;
}

}  // namespace

TEST(GdiRaster, RubberBandsDrawnTwiceRestoreThePicture) {
    // Each of these modes undoes itself. With pen P and screen D, XORPEN gives D^P and then D^P^P
    // = D, NOT inverts twice, and in NOTXORPEN the two inversions and the two P terms cancel.
    for (int rop2 : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        Canvas c(60, 40);
        c.Stripes();
        const auto before = c.Pixels();
        // A dotted pen also ties the result to the dash phase: if the second pass placed its dots
        // differently, marks would stay behind.
        HPEN pen = CreatePen(PS_DOT, 0, RGB(200, 100, 50));
        SelectObject(c.dc, pen);
        // The hollow brush limits Rectangle and Ellipse to their outlines, so only the pen takes
        // part in the raster operation.
        SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        SetROP2(c.dc, rop2);
        // The shapes cross one another, so some pixels are combined several times in one pass. The
        // second pass makes every such count even, which is why the crossings come back too.
        auto band = [&] {
            Rectangle(c.dc, 5, 5, 50, 30);
            Ellipse(c.dc, 10, 8, 40, 35);
            const POINT zig[] = {{0, 0}, {30, 20}, {59, 0}, {59, 39}};
            Polyline(c.dc, zig, 4);
            MoveToEx(c.dc, 2, 38, nullptr);
            LineTo(c.dc, 58, 2);
        };
        band();
        // Without this check a band that drew nothing at all would pass the comparison after the
        // second pass.
        EXPECT_NE(c.Pixels(), before) << rop2;
        band();
        EXPECT_EQ(c.Pixels(), before) << rop2;
        // A pen must not be deleted while a dc still holds it, so a stock pen takes its place
        // first.
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(GdiRaster, InvertingMarksTwiceRestoresThePicture) {
    Canvas c(30, 30);
    c.Stripes();
    const auto before = c.Pixels();
    // Covers columns 3 to 24 and rows 4 to 19, since right and bottom are left out.
    const RECT r{3, 4, 25, 20};
    InvertRect(c.dc, &r);
    // The snapshot is stored row by row, so pixel (x, y) is at y * 30 + x. (3, 4) is index 123,
    // the first inverted pixel, and (25, 4) is index 145, the first one past the right edge.
    EXPECT_EQ(Bits(c.At(3, 4)), Bits(~before[4 * 30 + 3]));
    EXPECT_EQ(c.At(25, 4), before[4 * 30 + 25]);
    // DrawFocusRect combines by XOR as well, so the two pairs of calls may interleave: inversion
    // and XOR can be undone in either order.
    DrawFocusRect(c.dc, &r);
    InvertRect(c.dc, &r);
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Pixels(), before);
}

TEST(GdiRaster, TernaryRasterOperationsCombinePatternSourceAndDestination) {
    // The red bytes F0, CC and A5 run through all eight combinations of a pattern, a source and a
    // destination bit. One pixel therefore checks the whole truth table of a raster operation.
    const COLORREF P = RGB(0xF0, 0x0F, 0x33), S = RGB(0xCC, 0xAA, 0x55), D = RGB(0xA5, 0x3C, 0x96);
    const DWORD p = Bits(P), s = Bits(S), d = Bits(D), all = 0xFFFFFF;
    struct Case {
        DWORD rop;
        DWORD expected;
    };
    // For the red byte, SRCAND gives CC & A5 = 84. 0x00B8074A gives ((A5 ^ F0) & CC) ^ F0 = (55 &
    // CC) ^ F0 = 44 ^ F0 = B4. The complements are masked with `all`, because ~ would otherwise
    // set the top byte.
    const Case cases[] = {
        {SRCCOPY, s},
        {SRCAND, s & d},
        {SRCPAINT, s | d},
        {SRCINVERT, s ^ d},
        {SRCERASE, s & (~d & all)},
        {NOTSRCCOPY, ~s & all},
        {NOTSRCERASE, ~(s | d) & all},
        {MERGECOPY, p & s},
        {MERGEPAINT, (~s & all) | d},
        {PATCOPY, p},
        {PATPAINT, p | (~s & all) | d},
        {PATINVERT, p ^ d},
        {DSTINVERT, ~d & all},
        {BLACKNESS, 0},
        {WHITENESS, all},
        {0x00B8074A, ((d ^ p) & s) ^ p},  // source bits pick the destination, others the pattern
        {0x00E20746, ((p ^ d) & s) ^ d},  // source bits pick the pattern, others the destination
    };
    Canvas src(4, 4);
    HBRUSH sb = CreateSolidBrush(S);
    RECT all4{0, 0, 4, 4};
    FillRect(src.dc, &all4, sb);
    HBRUSH pb = CreateSolidBrush(P);
    HBRUSH db = CreateSolidBrush(D);
    for (const Case& k : cases) {
        // Each case needs a fresh destination, since the blit overwrites one of its own operands.
        Canvas dst(4, 4);
        FillRect(dst.dc, &all4, db);
        // The pattern operand is the brush selected into the destination dc; the source dc's brush
        // plays no part.
        SelectObject(dst.dc, pb);
        // The 2x2 block covers (1,1) to (2,2) and leaves a border one pixel wide, where an overrun
        // would show.
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, k.rop));
        EXPECT_EQ(Bits(dst.At(1, 1)), k.expected) << std::hex << k.rop;
        EXPECT_EQ(Bits(dst.At(2, 2)), k.expected) << std::hex << k.rop;
        EXPECT_EQ(dst.At(3, 3), D) << std::hex << k.rop;  // outside the block
        // The pattern brush is shared by all cases and deleted after the loop, so each dc lets go
        // of it first.
        SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(sb);
    DeleteObject(pb);
    DeleteObject(db);
}

TEST(GdiRaster, MonochromeBlitsUseTextAndBackgroundColours) {
    // 0 bits take the destination's text colour, 1 bits its background colour.
    const BYTE bits[] = {0xF0, 0x00};  // one row: 4 white then 4 black
    // CreateBitmap expects rows padded to 16 bits. An 8-pixel row therefore takes two bytes, and
    // the second is padding.
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas c(8, 1);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    BitBlt(c.dc, 0, 0, 8, 1, monoDc, 0, 0, SRCCOPY);
    // The leftmost pixel comes from the highest bit of 0xF0, which is 1, and so takes the
    // background colour. Pixel 7 comes from the lowest bit, which is 0, and takes the text colour.
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.At(7, 0), RGB(255, 0, 0));

    // Colour to monochrome: the source's background colour becomes 1 (white), the rest 0.
    const COLORREF green = RGB(0, 255, 0);
    // Changes one pixel of the blue and red row to the colour about to be named as background.
    // Pixel 1 then matches it, while pixel 0 is still blue and must turn black.
    SetPixel(c.dc, 1, 0, green);
    SetBkColor(c.dc, green);
    BitBlt(monoDc, 0, 0, 8, 1, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kBlack);
    // The bitmap has to leave the memory dc before either is deleted, so the one selected at first
    // goes back in.
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiRaster, ShapesCoverThePixelsWindowsCovers) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    // With a one-pixel pen the outline lies on columns 2 and 7 and rows 2 and 5. The brush fills
    // what is left inside, columns 3 to 6 and rows 3 to 4.
    Rectangle(c.dc, 2, 2, 8, 6);
    EXPECT_EQ(c.At(2, 2), kBlack);
    EXPECT_EQ(c.At(7, 5), kBlack);  // the outline includes right-1 and bottom-1
    EXPECT_EQ(c.At(8, 5), kWhite);
    EXPECT_EQ(c.At(7, 6), kWhite);
    EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(c.At(6, 4), RGB(255, 0, 0));

    // Without a pen the filled area is one pixel smaller on the right and bottom.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // The fill covers columns 10 to 13 and rows 10 to 12. Column 14 and row 13, where a pen would
    // have drawn the outline, keep the white background.
    Rectangle(c.dc, 10, 10, 15, 14);
    EXPECT_EQ(c.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(c.At(13, 12), RGB(255, 0, 0));
    EXPECT_EQ(c.At(14, 12), kWhite);
    EXPECT_EQ(c.At(13, 13), kWhite);

    // A line leaves out its last pixel; the pen moves there.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    MoveToEx(c.dc, 0, 18, nullptr);
    LineTo(c.dc, 10, 18);
    EXPECT_EQ(c.At(0, 18), kBlack);
    EXPECT_EQ(c.At(9, 18), kBlack);
    EXPECT_EQ(c.At(10, 18), kWhite);
    POINT pos;
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(pos.x, 10);

    // FillRect leaves out the right and bottom edges and ignores the pen.
    RECT r{16, 0, 19, 3};
    // FillRect accepts a system colour index plus one in place of a brush handle. The added one
    // keeps index 0 distinct from a null handle.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(c.At(18, 2), RGB(0, 0, 128));
    EXPECT_EQ(c.At(19, 2), kWhite);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiRaster, PatternAndHatchBrushesUseTheDcColours) {
    // An 8x8 checkerboard: 0 bits paint in the text colour, 1 bits in the background colour.
    WORD rows[8];
    // Each row is one WORD whose low byte comes first in memory and holds the eight pixels; the
    // high byte is padding. Even rows start with a 1 bit (0xAA) and odd rows with a 0 bit (0x55).
    for (int i = 0; i < 8; ++i)
        rows[i] = (i % 2) ? 0x55 : 0xAA;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);  // the brush keeps its own copy
    Canvas c(16, 16);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    RECT r{0, 0, 16, 16};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));  // bit 7 of 0xAA is set
    EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(8, 8), RGB(0, 0, 255));  // the pattern repeats
    DeleteObject(brush);

    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 128, 0));
    // The background mode decides what happens between the hatch lines: OPAQUE fills the gaps with
    // the background colour, TRANSPARENT leaves the white canvas showing.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas h(16, 16);
        SetBkMode(h.dc, mode);
        SetBkColor(h.dc, RGB(255, 255, 0));
        FillRect(h.dc, &r, hatch);
        // Counts down one column instead of naming rows, so the test does not depend on which row
        // of the 8-row pattern holds the line. Sixteen rows hold two repeats, hence 2 line pixels
        // and 14 gaps.
        int lines = 0, background = 0;
        for (int y = 0; y < 16; ++y) {
            lines += h.At(5, y) == RGB(0, 128, 0);
            background += h.At(5, y) == (mode == OPAQUE ? RGB(255, 255, 0) : kWhite);
        }
        EXPECT_EQ(lines, 2) << mode;
        EXPECT_EQ(background, 14) << mode;
    }
    DeleteObject(hatch);
}

TEST(GdiRaster, ClippingLimitsEveryDrawingCall) {
    Canvas c(20, 20);
    ASSERT_EQ(IntersectClipRect(c.dc, 5, 5, 15, 15), SIMPLEREGION);
    // Cutting a hole out of the middle leaves an area that no single rectangle describes. The clip
    // box still reports the outer bounds, 5 to 15.
    EXPECT_EQ(ExcludeClipRect(c.dc, 8, 8, 10, 10), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 15);
    PatBlt(c.dc, 0, 0, 20, 20, BLACKNESS);
    EXPECT_EQ(c.At(4, 4), CLR_INVALID);  // outside the clip nothing is read
    // A null region removes the clip altogether. It has to go before the checks below, as pixels
    // outside it read as CLR_INVALID.
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(c.At(4, 4), kWhite);
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.At(14, 14), kBlack);
    EXPECT_EQ(c.At(15, 14), kWhite);
    EXPECT_EQ(c.At(8, 8), kWhite);  // the excluded hole
    const RECT probe{0, 0, 4, 4};
    EXPECT_TRUE(RectVisible(c.dc, &probe));
    // The same probe counts as visible while there is no clip, and stops being so once the clip
    // shrinks to (10,10)-(12,12), which it does not touch.
    IntersectClipRect(c.dc, 10, 10, 12, 12);
    EXPECT_FALSE(RectVisible(c.dc, &probe));
}

TEST(GdiRaster, StretchBltScalesAndMirrors) {
    Canvas src(2, 1);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
    Canvas dst(4, 2);
    // Each source pixel grows to a 2x2 block: columns 0 and 1 turn red, columns 2 and 3 blue.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
    // A negative width mirrors the picture. Starting at column 3 and running left, the copy covers
    // columns 3, 2, 1 and 0, so the red source pixel now lands on columns 3 and 2.
    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 1), RGB(255, 0, 0));
    // Zero sizes draw nothing and divide by nothing.
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 0, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 0, 0, SRCCOPY));
}

TEST(GdiRaster, OverlappingBlitWithinOneBitmapCopiesTheOriginal) {
    Canvas c(6, 1);
    // Every column gets its own red value, 0 to 200 in steps of 40, so a pixel shows which column
    // it was copied from.
    for (int x = 0; x < 6; ++x)
        SetPixel(c.dc, x, 0, RGB(x * 40, 0, 0));
    // Source and target overlap by all but one column. A plain left-to-right copy would read
    // pixels it had just written and spread column 0 over the row; column 5 must instead end up
    // with 4 * 40 = 160.
    BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 40, 0, 0));
}

TEST(GdiRaster, MonochromeBitmapsHoldOnlyBlackAndWhite) {
    Canvas m(8, 8, 1);
    HBRUSH light = CreateSolidBrush(RGB(200, 200, 200));
    HBRUSH dark = CreateSolidBrush(RGB(60, 60, 60));
    RECT top{0, 0, 8, 4}, bottom{0, 4, 8, 8};
    // Neither grey exists in a one-bit bitmap, so each has to fall to one side: 200 becomes white
    // and 60 black.
    FillRect(m.dc, &top, light);
    FillRect(m.dc, &bottom, dark);
    EXPECT_EQ(m.At(0, 0), kWhite);
    EXPECT_EQ(m.At(0, 7), kBlack);
    // The depth follows the bitmap selected into the dc, here a monochrome one, so the new bitmap
    // has one bit per pixel too.
    HBITMAP compatible = CreateCompatibleBitmap(m.dc, 4, 4);
    BITMAP bm;
    GetObject(compatible, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(compatible);
    DeleteObject(light);
    DeleteObject(dark);
}

TEST(GdiRaster, ArcsRunCounterClockwiseFromStartToEnd) {
    Canvas c(100, 100);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // From the east radial to the north one: the upper right quarter.
    Pie(c.dc, 0, 0, 100, 100, 100, 50, 50, 0);
    // The three probes lie in different quarters around the centre (50, 50), with y growing
    // downwards: (75, 25) is upper right, (25, 25) upper left and (75, 75) lower right.
    EXPECT_EQ(c.At(75, 25), kBlack);
    EXPECT_EQ(c.At(25, 25), kWhite);
    EXPECT_EQ(c.At(75, 75), kWhite);
    // The other way round it is the remaining three quarters.
    Canvas d(100, 100);
    SelectObject(d.dc, GetStockObject(BLACK_BRUSH));
    Pie(d.dc, 0, 0, 100, 100, 50, 0, 100, 50);
    EXPECT_EQ(d.At(75, 25), kWhite);
    EXPECT_EQ(d.At(25, 25), kBlack);
    EXPECT_EQ(d.At(75, 75), kBlack);
    // A chord closes with a straight line: the corner beyond it stays empty.
    Canvas e(100, 100);
    SelectObject(e.dc, GetStockObject(BLACK_BRUSH));
    Chord(e.dc, 0, 0, 100, 100, 100, 50, 50, 0);
    // The chord joins (100, 50) and (50, 0), the line x - y = 50. (85, 15) gives 70, which is
    // beyond the line and still inside the circle. (60, 40) gives 20, on the centre's side, where
    // a pie would have been filled.
    EXPECT_EQ(e.At(85, 15), kBlack);
    EXPECT_EQ(e.At(60, 40), kWhite);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(e.dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiRaster, DegenerateShapesAndHugeCoordinatesDoNotCrash) {
    Canvas c(20, 20);
    // Boxes with no width or a width of one pixel count as success, and so does an arc whose box
    // and end points all collapse.
    EXPECT_TRUE(Ellipse(c.dc, 5, 5, 5, 15));
    EXPECT_TRUE(Ellipse(c.dc, 5, 5, 6, 15));
    EXPECT_TRUE(RoundRect(c.dc, 0, 0, 10, 10, 0, 0));
    EXPECT_TRUE(Arc(c.dc, 3, 3, 3, 3, 0, 0, 0, 0));
    EXPECT_TRUE(Rectangle(c.dc, -100000, -100000, 100000, 100000));
    // The line runs ten million units across a canvas 20 pixels wide.
    MoveToEx(c.dc, -5000000, 3, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 5000000, 3));
    EXPECT_FALSE(Polygon(c.dc, nullptr, 3));
    const POINT one[] = {{1, 1}};
    // One point makes no segment, so this reports failure, as the null point array does above.
    EXPECT_FALSE(Polyline(c.dc, one, 1));
    SetMapMode(c.dc, MM_ANISOTROPIC);
    EXPECT_TRUE(Rectangle(c.dc, 0, 0, 5, 5));
    // The pen is far wider than the canvas, so the outline reaches a long way past the rectangle
    // on all sides.
    HPEN wide = CreatePen(PS_SOLID, 1000000, RGB(0, 0, 0));
    SelectObject(c.dc, wide);
    EXPECT_TRUE(Rectangle(c.dc, 1, 1, 5, 5));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    // A bitmap asked for with zero size comes back as a 1x1 one, not as a null handle.
    HBITMAP zero = CreateCompatibleBitmap(c.dc, 0, 0);
    BITMAP bm;
    GetObject(zero, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    DeleteObject(zero);
    // 2^20 by 2^20 pixels of 4 bytes come to 2^42 bytes. Creation must fail cleanly, although the
    // pixel count alone, 2^40, no longer fits in 32 bits.
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
}

namespace {

// The pixels a thin line covers, as (x, y) pairs in drawing order of the canvas rows.
std::vector<POINT> InkedPixels(const Canvas& c) {
    std::vector<POINT> out;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Anything that is not white counts as ink, so the canvas must start out white and be
            // free of a clip.
            if (c.At(x, y) != kWhite)
                out.push_back(POINT{x, y});
        }
    }
    return out;
}

// Compares the coordinates one by one because POINT has no equality operator.
bool Holds(const std::vector<POINT>& pts, POINT p) {
    return std::any_of(pts.begin(), pts.end(), [&](POINT q) { return q.x == p.x && q.y == p.y; });
}

}  // namespace

// Whatever its direction, a line covers its start point and stops one pixel short of its end.
TEST(GdiRaster, LinesDrawTheirStartAndLeaveOutTheirEndInEveryDirection) {
    // The count is the larger of the two distances. From (2,3) to (9,6) the line goes 7 across and
    // 3 down, so 7 pixels are drawn, one per column, with the end point already left out.
    const struct {
        POINT from, to;
        int pixels;
    } cases[] = {
        {{2, 5}, {8, 5}, 6}, {{8, 5}, {2, 5}, 6},  // left to right, right to left
        {{5, 2}, {5, 8}, 6}, {{5, 8}, {5, 2}, 6},  // down, up
        {{2, 2}, {8, 8}, 6}, {{8, 8}, {2, 2}, 6},  // the four diagonals
        {{2, 8}, {8, 2}, 6}, {{8, 2}, {2, 8}, 6},
        {{2, 3}, {9, 6}, 7}, {{9, 6}, {2, 3}, 7},  // shallow slopes: one pixel per column
        {{3, 2}, {6, 9}, 7}, {{6, 9}, {3, 2}, 7},  // steep slopes: one pixel per row
    };
    for (const auto& k : cases) {
        Canvas c(12, 12);
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
        LineTo(c.dc, k.to.x, k.to.y);
        const auto ink = InkedPixels(c);
        const std::string name = "(" + std::to_string(k.from.x) + "," + std::to_string(k.from.y) + ")->(" +
                                 std::to_string(k.to.x) + "," + std::to_string(k.to.y) + ")";
        EXPECT_TRUE(Holds(ink, k.from)) << name << " leaves out its start";
        EXPECT_FALSE(Holds(ink, k.to)) << name << " draws its end";
        // The exact count also catches gaps and doubled steps, which the two end point checks
        // would miss.
        EXPECT_EQ(static_cast<int>(ink.size()), k.pixels) << name;
    }
}

// A polyline leaves out only its last point; every corner is drawn.
TEST(GdiRaster, PolylinesLeaveOutOnlyTheirLastPoint) {
    Canvas c(12, 12);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    const POINT pts[] = {{9, 2}, {2, 2}, {2, 9}, {9, 9}};
    Polyline(c.dc, pts, 4);
    const auto ink = InkedPixels(c);
    for (POINT p : {pts[0], pts[1], pts[2]})
        EXPECT_TRUE(Holds(ink, p)) << p.x << "," << p.y;
    EXPECT_FALSE(Holds(ink, pts[3]));
    // Three segments of 7 pixels each. A corner left out as the end of one segment is drawn as the
    // start of the next, so no corner is missing or counted twice.
    EXPECT_EQ(ink.size(), 21u);
}

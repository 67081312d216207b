/*
 * Checks the program's bitmap resources, the cache that shares loaded bitmaps, the title metafile
 * and the routines that draw bitmaps into a rectangle. The cache counts holders, so an acquired
 * bitmap needs a matching release, while freeing the cache drops everything it still holds. The
 * drawing tests paint on white 32-bit memory bitmaps and read the pixels back. Their source
 * pattern encodes its own coordinates in its colours, so one pixel tells which part of the source
 * landed there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/bitmaps.h"
#include "foundation/drawing_context.h"
#include "foundation/pictures.h"
#include "platform/windows.h"

namespace {

// The size is what the loaded bitmap must measure, in pixels.
struct NamedBitmap {
    const char* name;
    int width, height;
};

// Every bitmap the program names, at the size its button or window draws it.
constexpr NamedBitmap kProgramBitmaps[] = {
    {"BTN_NEW", 16, 15},     {"BTN_OPEN", 16, 15},     {"BTN_SAVE", 16, 15},     {"BTN_PRINT", 16, 15},
    {"BTN_CUT", 16, 15},     {"BTN_COPY", 16, 15},     {"BTN_PASTE", 16, 15},    {"BTN_UNDO", 16, 15},
    {"BTN_PENCLR", 16, 15},  {"BTN_BRSCLR", 16, 15},   {"BTN_TXTCLR", 16, 15},   {"BTN_FONT", 16, 15},
    {"BTN_ADJTXT", 16, 15},  {"BTN_SHADOW", 16, 15},   {"BTN_ALIGNL", 16, 15},   {"BTN_ALIGNHC", 16, 15},
    {"BTN_ALIGNR", 16, 15},  {"BTN_ALIGNT", 16, 15},   {"BTN_ALIGNVC", 16, 15},  {"BTN_ALIGNB", 16, 15},
    {"BTN_GLOBALV", 16, 15}, {"BTN_CURRPAGE", 16, 15}, {"BTN_USEDPAGE", 16, 15}, {"BTN_HELP", 16, 15},
    {"BTN_FILE", 16, 15},    {"BTN_FIRST", 16, 15},    {"BTN_PREV", 16, 15},     {"BTN_NEXT", 16, 15},
    {"BTN_LAST", 16, 15},    {"BTN_UP", 16, 15},       {"BTN_DOWN", 16, 15},     {"BMP_NEW", 26, 24},
    {"BMP_OPEN", 26, 24},    {"BMP_RUN", 26, 24},      {"BMP_QECD", 26, 24},     {"BMP_QEPD", 26, 24},
    {"BMP_QECC", 26, 24},    {"BMP_QECT", 26, 24},     {"BMP_QEOT", 26, 24},     {"BMP_IMP", 26, 24},
    {"BMP_EXP", 26, 24},     {"BMP_HELP", 26, 24},     {"BMP_DICT", 48, 48},     {"BMP_ACDM", 32, 32},
    {"BMP_APDM", 32, 32},
};

TEST(ProgramPictures, EveryNamedBitmapLoadsAtItsSizeIn16Colours) {
    for (const NamedBitmap& b : kProgramBitmaps) {
        SCOPED_TRACE(b.name);
        HRSRC res = FindResource(nullptr, b.name, RT_BITMAP);
        ASSERT_NE(res, nullptr);
        const auto* file = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
        // The resource starts with the 14-byte bitmap file header, and the DIB follows it.
        // Checking the length first keeps the copy and the header read below within the data.
        ASSERT_GE(SizeofResource(nullptr, res), 14u + sizeof(BITMAPINFOHEADER));
        const std::vector<BYTE> dib(file + 14, file + SizeofResource(nullptr, res));
        BITMAPINFOHEADER info;
        // Copied out because a byte buffer is no BITMAPINFOHEADER object to be read through a cast
        // pointer.
        std::memcpy(&info, dib.data(), sizeof info);
        EXPECT_EQ(info.biBitCount, 4);
        // Four bits per pixel give 2^4 = 16 palette entries.
        EXPECT_EQ(GetDibColorCount(dib.data()), 16);

        HBITMAP bitmap = AcquireBitmapByName(b.name);
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        ASSERT_NE(GetObject(bitmap, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, b.width);
        EXPECT_EQ(bm.bmHeight, b.height);
        // Balances the acquire above, so the cache test starts without bitmaps left over from this
        // one.
        EXPECT_EQ(ReleaseBitmap(bitmap), 1);
    }
}

// GetObject returns 0 for a handle that no longer names an object, which lets the tests see a
// deletion from outside the cache.
bool IsLiveBitmap(HBITMAP bitmap) {
    BITMAP bm{};
    return GetObject(bitmap, sizeof bm, &bm) != 0;
}

TEST(BitmapCache, SharesABitmapUntilItsLastHolderReleasesIt) {
    HBITMAP first = AcquireBitmapByName("BMP_DICT");
    ASSERT_NE(first, nullptr);
    // This second acquire returns the same handle and raises its count to 2, so it takes two
    // releases below before the bitmap is deleted.
    EXPECT_EQ(AcquireBitmapByName("BMP_DICT"), first) << "loaded once";
    HBITMAP other = AcquireBitmapByName("BTN_NEXT");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);

    HBITMAP foreign = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(ReleaseBitmap(foreign), 1) << "not held by the cache: nothing happens";
    EXPECT_TRUE(IsLiveBitmap(foreign));
    DeleteObject(foreign);
    // Null is told apart from a foreign bitmap: it gives 0, while the foreign one gave 1 and was
    // left alone.
    EXPECT_EQ(ReleaseBitmap(nullptr), 0);

    EXPECT_EQ(ReleaseBitmap(first), 1);
    EXPECT_TRUE(IsLiveBitmap(first));
    EXPECT_EQ(ReleaseBitmap(first), 1);
    EXPECT_FALSE(IsLiveBitmap(first)) << "deleted at the second release";

    EXPECT_EQ(AcquireBitmapByName(nullptr), nullptr);
    EXPECT_EQ(AcquireBitmapByName("NO_SUCH_BITMAP"), nullptr);
    EXPECT_EQ(AcquireBitmapById(31999), nullptr);
    // BTN_NEXT still has a holder at this point; its handle is dead after the call all the same,
    // so no one may go on using it.
    EXPECT_EQ(FreeBitmapCache(), 1);
    EXPECT_FALSE(IsLiveBitmap(other)) << "the cache's bitmaps go with it, whatever their count";
    HBITMAP again = AcquireBitmapByName("BTN_NEXT");
    EXPECT_NE(again, nullptr) << "a new cache after the last one was freed";
    // Frees the newly made cache as well, so nothing is carried into later tests.
    EXPECT_EQ(FreeBitmapCache(), 1);
}

TEST(ProgramPictures, TitleMetafileLoadsWithItsSizeAndDraws) {
    HGLOBAL title = LoadPictureResource("WMF_TITLE");
    ASSERT_NE(title, nullptr);
    auto* p = static_cast<PictureRecord*>(GlobalLock(title));
    EXPECT_EQ(p->xExt, 7062);
    EXPECT_EQ(p->yExt, 3439);
    ASSERT_NE(p->metafile, nullptr);
    GlobalUnlock(title);

    HDC dc = CreateCompatibleDC(nullptr);
    // The canvas keeps the picture's proportions: 7062 / 3439 and 266 / 130 are both about 2.05.
    HBITMAP canvas = CreateBitmap(266, 130, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    PatBlt(dc, 0, 0, 266, 130, WHITENESS);
    RECT where{0, 0, 265, 129};
    PlayPictureInRect(dc, title, &where);
    int navy = 0, white = 0;
    for (int y = 0; y < 130; ++y) {
        for (int x = 0; x < 266; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A comparison adds 1 when it holds, so the sums are pixel counts. Navy must pass 1330
            // pixels, five full rows, and white 17290, half the canvas.
            navy += c == RGB(0, 0, 128);
            white += c == RGB(255, 255, 255);
        }
    }
    // The band and the name are drawn; most of the picture stays background.
    EXPECT_GT(navy, 266 * 5);
    EXPECT_GT(white, 266 * 130 / 2);
    // GDI does not delete a bitmap that is selected into a device context, so the old one is put
    // back first.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    DeletePicture(title);
}

// A bitmap whose every pixel tells where it is.
HBITMAP PatternBitmap(int width, int height) {
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Red is twice the column and green four times the row. The largest pattern here, 100 x 50,
    // reaches 198 and 196, which stays under 255, and the blue of 9 keeps every pixel apart from
    // the white background.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, RGB(x * 2, y * 4, 9));
    // A bitmap can be selected into one device context at a time, so it must be let go here before
    // a drawing routine can select it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// A white 60 x 60 drawing target that cleans up after itself. Members are initialized in the order
// they are declared, so dc and bitmap must stay above old, whose initializer uses both.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(60, 60, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Surface() { PatBlt(dc, 0, 0, 60, 60, WHITENESS); }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(BlitBitmap, UnstretchedBitmapIsCentredAndClipped) {
    HBITMAP bitmap = PatternBitmap(100, 50);
    struct Case {
        const char* what;
        RECT clip;
        bool useClip;
        RECT drawn;  // where pixels come from the bitmap
    };
    // Centre (20, 20), image (-30, -5, 70, 45): the source offset is (30, 5).
    const Case cases[] = {
        {"no clip", {}, false, {0, 0, 40, 40}},
        {"clip inside", {10, 12, 20, 30}, true, {10, 12, 20, 30}},
        {"clip outside the image", {0, 50, 10, 60}, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface s;
        const RECT dest{0, 0, 40, 40};
        BlitBitmapWithPalette(nullptr, s.dc, bitmap, nullptr, &dest, c.useClip ? &c.clip : nullptr, 0, 0);
        // The scan covers the whole surface, not just the 40 x 40 destination, so drawing past its
        // edge or past the clip is caught too.
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const bool inside =
                    x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
                const COLORREF want = inside ? RGB((x + 30) * 2, (y + 5) * 4, 9) : RGB(255, 255, 255);
                ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
            }
        }
    }
    DeleteObject(bitmap);
}

TEST(BlitBitmap, StretchedBitmapFillsTheRectangleAndNullArgumentsDrawNothing) {
    HBITMAP bitmap = PatternBitmap(2, 2);
    Surface s;
    const RECT dest{10, 10, 30, 50};
    // Stretching 2 x 2 pixels over 20 x 40 makes each source pixel a 10 x 20 block. Pixel (29, 49)
    // is the last one inside and shows source (1, 1); (30, 50) is outside, as right and bottom are
    // exclusive.
    BlitBitmapWithPalette(nullptr, s.dc, bitmap, nullptr, &dest, nullptr, 1, 0);
    EXPECT_EQ(GetPixel(s.dc, 10, 10), RGB(0, 0, 9));
    EXPECT_EQ(GetPixel(s.dc, 29, 49), RGB(2, 4, 9));
    EXPECT_EQ(GetPixel(s.dc, 30, 50), RGB(255, 255, 255));
    Surface untouched;
    // The three calls lack the bitmap, the rectangle and the target context in turn. The last one
    // has no surface to look at; it just has to return.
    BlitBitmapWithPalette(nullptr, untouched.dc, nullptr, nullptr, &dest, nullptr, 1, 0);
    BlitBitmapWithPalette(nullptr, untouched.dc, bitmap, nullptr, nullptr, nullptr, 1, 0);
    BlitBitmapWithPalette(nullptr, nullptr, bitmap, nullptr, &dest, nullptr, 1, 0);
    EXPECT_EQ(GetPixel(untouched.dc, 15, 15), RGB(255, 255, 255));
    DeleteObject(bitmap);
}

TEST(BlitBitmap, ContextDrawsTheLogoCentredInItsSquareButNotIntoAMetafile) {
    HBITMAP bitmap = PatternBitmap(48, 48);
    Surface s;
    DrawingContext* ctx = CreateDrawingContext(nullptr, s.dc);
    // Centring leaves (64 - 48) / 2 = 8 pixels on each side, so the bitmap starts at 4 + 8 = 12
    // and its last pixel, number 47, falls on 59, the last one of the surface.
    const RECT square{4, 4, 68, 68};  // 64 x 64, wider than the surface: clipped there
    DrawContextBitmap(ctx, bitmap, nullptr, &square, nullptr, 0);
    EXPECT_EQ(GetPixel(s.dc, 12, 12), RGB(0, 0, 9)) << "the bitmap's first pixel 8 pixels in";
    EXPECT_EQ(GetPixel(s.dc, 11, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(s.dc, 59, 59), RGB(47 * 2, 47 * 4, 9));
    FreeDrawingContext(ctx);

    Surface untouched;
    ctx = CreateDrawingContext(nullptr, untouched.dc);
    // Marks the context as recording a metafile by hand, though it still draws on a memory bitmap.
    // Pixel (20, 20) would be covered by the image whether centred or stretched, so white there
    // means that nothing was drawn.
    ctx->metafile = 1;
    DrawContextBitmap(ctx, bitmap, nullptr, &square, nullptr, 1);
    EXPECT_EQ(GetPixel(untouched.dc, 20, 20), RGB(255, 255, 255));
    ctx->metafile = 0;
    FreeDrawingContext(ctx);
    DeleteObject(bitmap);
}

}  // namespace

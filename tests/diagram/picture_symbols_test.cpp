/*
 * Checks bitmap and metafile symbols directly on a drawing canvas, without the editor's commands.
 * Small single-colour pictures are built in memory and handed to the symbols, which free them when
 * deleted. The cases cover copying, the natural size in logical units, and drawing with a shadow,
 * where single pixels are probed. Calls with null arguments or with a symbol of the other class
 * must be refused.
 */
#include <gtest/gtest.h>

#include "diagram/picture_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "foundation/pictures.h"
#include "platform/windows.h"
#include "tests/diagram/symbol_canvas.h"

namespace {

using tq::test::SolidBitmap;

constexpr DWORD kWhite = 0xFFFFFF;

// A picture of the given extent (hundredths of millimetres) filled with one colour.
HGLOBAL SolidPicture(LONG xExt, LONG yExt, COLORREF color) {
    HDC dc = CreateMetaFile(nullptr);
    // The drawing is always 100 x 100 units, whatever extent the record states, so it fills the
    // target rectangle at any size.
    SetWindowExtEx(dc, 100, 100, nullptr);
    HBRUSH brush = CreateSolidBrush(color);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // With a null pen, Rectangle leaves out the last column and row, so 101 is needed to cover all
    // 100 units.
    Rectangle(dc, 0, 0, 101, 101);
    HMETAFILE metafile = CloseMetaFile(dc);
    // Closing the metafile ends its device context, so the brush is no longer selected anywhere
    // and can go. The metafile keeps its own record of it.
    DeleteObject(brush);
    return tq::NewPictureRecord(xExt, yExt, metafile);
}

class PictureSymbols : public tq::test::SymbolCanvasFixture {};

TEST_F(PictureSymbols, CopiesOwnTheirOwnPictures) {
    const LogRect rect{-3000, 3000, 3000, -3000};
    SymbolInstance* bitmap = CreateBitmapSymbol(&rect, SolidBitmap(8, 8, RGB(255, 0, 0)), nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->kind & SYMBOL_KIND_BITMAP);
    SymbolInstance* copy = CopySymbol(nullptr, bitmap, nullptr, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    // Different handles matter because each symbol frees its picture; a shared one would be freed
    // twice.
    EXPECT_NE(GetBitmapSymbolBitmap(copy), GetBitmapSymbolBitmap(bitmap));
    EXPECT_EQ(GetBitmapSymbolPalette(copy), nullptr) << "no palette, none copied";
    EXPECT_TRUE(LogRectsEqual(&copy->rect, &bitmap->rect));

    SymbolInstance* metafile = CreateMetafileSymbol(&rect, SolidPicture(2540, 1270, RGB(0, 0, 255)));
    SymbolInstance* metaCopy = CopySymbol(nullptr, metafile, nullptr, nullptr, 0);
    ASSERT_NE(metaCopy, nullptr);
    EXPECT_NE(GetMetafileSymbolPicture(metaCopy), GetMetafileSymbolPicture(metafile));
    // Each deletion frees its own picture (the leak checker sees any left over).
    for (SymbolInstance* s : {bitmap, copy, metafile, metaCopy})
        EXPECT_EQ(DeleteSymbol(s), 1);

    // Creation without a picture or a rectangle gives null instead of a half-made symbol.
    EXPECT_EQ(CreateBitmapSymbol(&rect, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateBitmapSymbol(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateMetafileSymbol(nullptr, nullptr), nullptr);
}

TEST_F(PictureSymbols, NaturalSizesComeFromThePicture) {
    const LogRect rect{1000, 1000, 3000, 5000};  // centred on (2000, 3000)
    SymbolInstance* metafile = CreateMetafileSymbol(&rect, SolidPicture(2540, 1270, RGB(0, 0, 255)));
    // The rectangle is both input and output: its centre is kept and its size replaced, so it
    // starts as the symbol's own.
    LogRect natural = rect;
    ASSERT_EQ(MetafileNaturalSize(view, metafile, &natural), 1);
    // The extent of 2540 hundredths of a millimetre is one inch, or 7200 logical units, and 1270
    // is half of that. The symbol's 2000 x 4000 rectangle plays no part in the size.
    EXPECT_EQ(GetLogRectWidth(&natural), 7200);
    EXPECT_EQ(GetLogRectHeight(&natural), 3600);
    POINT centre;
    GetLogRectCentre(&centre, &natural);
    EXPECT_NEAR(centre.x, 2000, 1);  // an even width has no middle unit
    EXPECT_NEAR(centre.y, 3000, 1);

    // 75 logical units to the pixel: a 40 x 20 bitmap is 3000 x 1500.
    SymbolInstance* bitmap = CreateBitmapSymbol(&rect, SolidBitmap(40, 20, RGB(0, 128, 0)), nullptr);
    // Starts again from the symbol's rectangle, as the metafile call has overwritten it.
    natural = rect;
    ASSERT_EQ(BitmapNaturalSize(view, bitmap, &natural), 1);
    EXPECT_EQ(GetLogRectWidth(&natural), 3000);
    EXPECT_EQ(GetLogRectHeight(&natural), 1500);
    // A bitmap's size is known only in pixels, so without a view there is no scale to convert it.
    EXPECT_EQ(BitmapNaturalSize(nullptr, bitmap, &natural), 0);
    EXPECT_EQ(BitmapNaturalSize(view, metafile, &natural), 0) << "a symbol of the other class";
    EXPECT_EQ(MetafileNaturalSize(view, bitmap, &natural), 0);
    DeleteSymbol(metafile);
    DeleteSymbol(bitmap);
}

// The shadow is a plain rectangle 300 units off; the picture itself is drawn in place.
TEST_F(PictureSymbols, ShadowedPicturesDrawARectangleBehind) {
    // The 6000 units between the two rectangles keep the bitmap's shadow from reaching the
    // metafile.
    const LogRect left{-12000, 6000, -3000, -3000}, right{3000, 6000, 12000, -3000};
    SymbolInstance* bitmap = CreateBitmapSymbol(&left, SolidBitmap(16, 16, RGB(255, 0, 0)), nullptr);
    SymbolInstance* metafile = CreateMetafileSymbol(&right, SolidPicture(2540, 2540, RGB(0, 0, 255)));
    for (SymbolInstance* s : {bitmap, metafile}) {
        SetSymbolBrush(nullptr, s, AcquireBrush(1, 0x808080, 0), 0);
        AddSymbolShadow(nullptr, s, 0);
        DrawSymbolZoomed(view, s);
    }
    // The first two probes are the centres, such as (-12000 + -3000) / 2 = -7500. The shadow
    // probes lie 200 units right of and below a corner, inside the 300-unit offset, and the last,
    // at 600, lies past it. Colours here have red in the high byte, unlike COLORREF.
    struct Probe {
        const char* what;
        LONG x, y;
        DWORD color;
    } probes[] = {
        {"bitmap", -7500, 1500, 0xFF0000},
        {"metafile", 7500, 1500, 0x0000FF},
        {"bitmap's shadow", -3000 + 200, -3000 - 200, 0x000000},
        {"metafile's shadow", 12000 + 200, -3000 - 200, 0x000000},
        {"beyond the shadow", 12000 + 600, -3000 - 600, kWhite},
    };
    for (const Probe& p : probes) {
        const DWORD c = ColorAt(p.x, p.y);
        // Black in the table stands for any colour but white: the test asks that a shadow is
        // there, not which shade it has.
        if (p.color == 0x000000)
            EXPECT_NE(c, kWhite) << p.what;
        else
            EXPECT_EQ(c, p.color) << p.what;
    }
    DeleteSymbol(bitmap);
    DeleteSymbol(metafile);
}

}  // namespace

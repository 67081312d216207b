/*
 * Checks the life of GDI objects: creating, selecting, saving and restoring, describing and
 * deleting them, and what device contexts report about themselves. The rule running through the
 * tests is that an object selected into a context cannot be deleted until something else is
 * selected, the state is restored or the context goes away. Handles that are null, stale or made
 * up must give a failure value, not a crash. System colours are shared by the whole process, so
 * the test that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

// A 32-bit memory context for one test. A new memory context has only a small default bitmap, so
// the constructor selects a bitmap of the wanted size and keeps the old one for the destructor.
struct MemDc {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    MemDc(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bmp);
    }
    ~MemDc() {
        // The order matters: a bitmap that is still selected cannot be deleted, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

}  // namespace

TEST(GdiObjects, SelectReturnsPreviousAndRestoreBringsItBack) {
    MemDc m(16, 16);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // A negative height asks for the character height, here 13 pixels, without the internal
    // leading that a positive cell height would include.
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(font, nullptr);

    // A fresh context holds stock objects, so the first selection of each kind hands back a known
    // handle.
    EXPECT_EQ(SelectObject(m.dc, red), GetStockObject(BLACK_PEN));
    // The save falls after the pen and before the brush, font and text colour. Restoring must
    // therefore keep red and undo the other three.
    const int saved = SaveDC(m.dc);
    EXPECT_EQ(SelectObject(m.dc, blue), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(m.dc, font), GetStockObject(SYSTEM_FONT));
    SetTextColor(m.dc, RGB(1, 2, 3));
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), blue);

    ASSERT_TRUE(RestoreDC(m.dc, saved));
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), red);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetTextColor(m.dc), RGB(0, 0, 0));

    // Selected objects stay; once deselected they go, and their handles turn stale.
    EXPECT_FALSE(DeleteObject(red));
    // Only red needs deselecting by hand, because RestoreDC has already put the stock brush and
    // font back in place of blue and font.
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(red));
    // The stale handle is refused and the pen in the context stays as it is.
    EXPECT_EQ(SelectObject(m.dc, red), nullptr);
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(GdiObjects, RestoreDcByNumberDropsLaterStates) {
    MemDc m(4, 4);
    SetBkColor(m.dc, RGB(1, 1, 1));
    const int first = SaveDC(m.dc);
    SetBkColor(m.dc, RGB(2, 2, 2));
    SaveDC(m.dc);
    SetBkColor(m.dc, RGB(3, 3, 3));
    // Naming the first state also discards the second one saved after it. The colour goes from
    // 3,3,3 straight to 1,1,1.
    ASSERT_TRUE(RestoreDC(m.dc, first));
    EXPECT_EQ(GetBkColor(m.dc), RGB(1, 1, 1));
    // A negative number counts back from the latest save, so -1 would succeed if the second state
    // were still on the stack. 0 names no state at all.
    EXPECT_FALSE(RestoreDC(m.dc, -1));  // nothing left to restore
    EXPECT_FALSE(RestoreDC(m.dc, 0));
}

TEST(GdiObjects, GetObjectDescribesEachKind) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(10, 20, 30));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    // The width is a POINT of which only x counts.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));

    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

    LOGFONT in{};
    in.lfHeight = -20;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    std::strcpy(in.lfFaceName, "Times New Roman");
    HFONT font = CreateFontIndirect(&in);
    LOGFONT out{};
    // A null buffer asks for the size needed and copies nothing.
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(GetObject(font, sizeof out, &out), static_cast<int>(sizeof out));
    // The comparison covers whole structures, including the bytes after the face name. It can hold
    // because in started zeroed, so those bytes are known.
    EXPECT_EQ(0, std::memcmp(&in, &out, sizeof in));

    // Rows of a CreateBitmap image are padded to 16 bits. Eight one-bit pixels need one byte, so
    // the second byte of each pair is padding and bmWidthBytes is 2, giving 4 bytes for 2 rows.
    const BYTE bits[4] = {0xAA, 0, 0x55, 0};
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
    BITMAP bm{};
    EXPECT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 2);

    for (HGDIOBJ h : {static_cast<HGDIOBJ>(pen), hatch, font, mono})
        EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiObjects, StockObjectsAndSystemColours) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                  BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                  DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        EXPECT_NE(GetStockObject(i), nullptr) << i;
    }
    // The stock numbers have a gap at 9, which must answer null and not a neighbouring object.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // harmless
    // The delete above reports success, yet the pen must still exist, because stock objects are
    // shared by every context.
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));

    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));

    // The brush is fetched before the colour changes. Finding green in it afterwards shows that
    // the same handle follows the system colour.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    const int index = COLOR_BTNFACE;
    const COLORREF green = RGB(0, 255, 0);
    ASSERT_TRUE(SetSysColors(1, &index, &green));
    LOGBRUSH lb{};
    GetObject(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, green);
    // Without this the green button face would stay for later tests in the process that expect the
    // default colours.
    tq::gdi::ResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

TEST(GdiObjects, NullAndStaleHandlesFailQuietly) {
    HDC stale = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(stale));
    HDC bogus = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x12345));
    // Three ways for a handle to be bad: null, once valid but deleted, and never created. Each
    // call has its own failure value, such as CLR_INVALID for colours and 0 for SaveDC.
    for (HDC dc : {static_cast<HDC>(nullptr), stale, bogus}) {
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
        EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10));
        EXPECT_FALSE(LineTo(dc, 3, 3));
        EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        SIZE size;
        EXPECT_FALSE(GetTextExtentPoint32(dc, "x", 1, &size));
        EXPECT_EQ(SaveDC(dc), 0);
    }
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(GetObject(nullptr, 0, nullptr), 0);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

TEST(GdiObjects, BitmapLivesInOneMemoryDcAtATime) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ oldA = SelectObject(a, bmp);
    EXPECT_NE(oldA, nullptr);
    // The refusal leaves the bitmap in a, which is why the delete on the next line fails as well.
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    // Selecting the old bitmap back frees bmp, so the same selection into b now works.
    SelectObject(a, oldA);
    EXPECT_NE(SelectObject(b, bmp), nullptr);
    DeleteDC(b);  // deleting the DC lets go of its bitmap
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(a);
}

TEST(GdiObjects, DeviceCapsOfScreenAndPrinter) {
    HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(screen, HORZSIZE), 0);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    // -1 stands for more colours than the count can express, as on a display deeper than 8 bits
    // per pixel.
    EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT);
    DeleteDC(screen);

    HDC printer = CreateIC(TQ_PDF_DRIVER, "PDF", "PDF:", nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 300);
    // A4 at 300 dots per inch: 210 mm / 25.4 * 300 = 2480 and 297 mm / 25.4 * 300 = 3508, rounded.
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 2480);
    EXPECT_EQ(GetDeviceCaps(printer, PHYSICALHEIGHT), 3508);
    EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(printer, VERTSIZE), 297);
    EXPECT_FALSE(GetDeviceCaps(printer, RASTERCAPS) & RC_BANDING);
    DeleteDC(printer);

    // An unknown driver name must yield null, not fall back to the screen or the PDF printer.
    EXPECT_EQ(CreateDC("NOSUCH", nullptr, nullptr, nullptr), nullptr);
}

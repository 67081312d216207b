#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/platform/gdi_canvas.h"
#include "tests/support/test_env.h"

using tq::test::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

int CountRow(const Canvas& c, int y, int x0, int x1, COLORREF color) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += c.At(x, y) == color;
    return n;
}

HFONT MakeFont(int height, const char* face, int weight = FW_NORMAL, bool italic = false,
               bool underline = false) {
    return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

}  // namespace

// One picture with every kind of drawing; the checks look at the pixels that matter.
TEST(GdiPicture, PensBrushesAndFontsRenderWhereTheyShould) {
    Canvas c(420, 320);
    const COLORREF navy = RGB(0, 0, 128);

    // Lines, one per pen style, from x = 10 to 200.
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    for (int i = 0; i < 5; ++i) {
        HPEN pen = CreatePen(styles[i], 0, navy);
        HGDIOBJ old = SelectObject(c.dc, pen);
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, 10, 10 + i * 8, nullptr);
        LineTo(c.dc, 200, 10 + i * 8);
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
    // A wide pen.
    HPEN wide = CreatePen(PS_SOLID, 6, RGB(200, 0, 0));
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, 220, 30, nullptr);
    LineTo(c.dc, 400, 30);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);

    // Rectangles with each hatch, on an opaque yellow background.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(255, 255, 0));
    for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
        HBRUSH brush = CreateHatchBrush(h, RGB(0, 128, 0));
        HGDIOBJ old = SelectObject(c.dc, brush);
        Rectangle(c.dc, 10 + h * 45, 60, 50 + h * 45, 100);
        SelectObject(c.dc, old);
        DeleteObject(brush);
    }
    // An ellipse with the checkerboard pattern, red and blue.
    WORD rows[8];
    for (int i = 0; i < 8; ++i)
        rows[i] = (i % 2) ? 0x55 : 0xAA;
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH checker = CreatePatternBrush(bits);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    SelectObject(c.dc, checker);
    Ellipse(c.dc, 290, 60, 410, 130);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(checker);
    DeleteObject(bits);

    // A wide inside-frame pen stays inside its box.
    HPEN frame = CreatePen(PS_INSIDEFRAME, 8, RGB(128, 0, 128));
    SelectObject(c.dc, frame);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 10, 110, 90, 150);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(frame);

    // Text in several fonts.
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    struct Line {
        HFONT font;
        const char* text;
        int y;
    };
    Line lines[] = {
        {MakeFont(-16, "Arial"), "Arial: Sphinx of black quartz", 170},
        {MakeFont(-16, "Times New Roman", FW_BOLD), "Times bold: judge my vow", 195},
        {MakeFont(-16, "Courier New", FW_NORMAL, true), "Courier italic: 0123456789", 220},
        {MakeFont(-16, "Arial", FW_NORMAL, false, true), "Underlined text", 245},
        {MakeFont(-24, "MS Sans Serif"), "\xC9t\xE9 \x80 5", 270},
    };
    for (const Line& l : lines) {
        SelectObject(c.dc, l.font);
        TextOut(c.dc, 10, l.y, l.text, static_cast<int>(std::strlen(l.text)));
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));

    const std::string png = tq::test::MakeScratchDir() + "/picture.png";
    ASSERT_TRUE(tq::gdi::SaveDcPng(c.dc, png));
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char magic[4] = {};
    EXPECT_EQ(std::fread(magic, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(magic[1], 'P');
    if (const char* keep = std::getenv("TQ_KEEP_PICTURES"))
        tq::gdi::SaveDcPng(c.dc, std::string(keep) + "/gdi_picture.png");

    // Solid covers the whole line, the styles leave gaps in proportion.
    const int solid = CountRow(c, 10, 10, 200, navy);
    const int dash = CountRow(c, 18, 10, 200, navy);
    const int dot = CountRow(c, 26, 10, 200, navy);
    EXPECT_EQ(solid, 190);
    EXPECT_GT(dash, 120);
    EXPECT_LT(dash, 170);
    EXPECT_GT(dot, 80);
    EXPECT_LT(dot, 110);
    EXPECT_EQ(c.At(200, 10), kWhite);
    EXPECT_LT(CountRow(c, 34, 10, 200, navy), dash);
    // The wide pen is six pixels thick.
    int thick = 0;
    for (int y = 20; y < 40; ++y)
        thick += c.At(300, y) == RGB(200, 0, 0);
    EXPECT_EQ(thick, 6);

    // Hatch lines green, the rest the opaque background, outlines black.
    EXPECT_EQ(c.At(10, 60), RGB(0, 0, 0));
    int green = 0, yellow = 0;
    for (int y = 61; y < 99; ++y) {
        green += c.At(30, y) == RGB(0, 128, 0);
        yellow += c.At(30, y) == RGB(255, 255, 0);
    }
    EXPECT_GE(green, 4);
    EXPECT_EQ(green + yellow, 38);
    // The checkerboard alternates red and blue inside the ellipse.
    const COLORREF a = c.At(350, 95), b = c.At(351, 95);
    EXPECT_TRUE((a == RGB(255, 0, 0) && b == RGB(0, 0, 255)) || (a == RGB(0, 0, 255) && b == RGB(255, 0, 0)));
    EXPECT_EQ(c.At(291, 61), kWhite);  // the box corner lies outside the ellipse

    // Inside-frame: the 8-pixel frame stays in the box.
    // (wide pens join with round corners, as CreatePen's pens do in Windows)
    EXPECT_EQ(c.At(50, 110), RGB(128, 0, 128));
    EXPECT_EQ(c.At(50, 109), kWhite);
    EXPECT_EQ(c.At(17, 130), RGB(128, 0, 128));
    EXPECT_EQ(c.At(18, 130), kWhite);
    EXPECT_EQ(c.At(9, 130), kWhite);
    EXPECT_EQ(c.At(89, 130), RGB(128, 0, 128));
    EXPECT_EQ(c.At(90, 130), kWhite);

    // Each text line's ink lies in the box its metrics give.
    for (const Line& l : lines) {
        SelectObject(c.dc, l.font);
        SIZE size;
        GetTextExtentPoint32(c.dc, l.text, static_cast<int>(std::strlen(l.text)), &size);
        int inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
        for (int y = l.y - 4; y < l.y + size.cy + 4; ++y) {
            for (int x = 0; x < 420; ++x) {
                if (c.At(x, y) == kWhite)
                    continue;
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y + 1);
            }
        }
        EXPECT_GE(inkLeft, 9) << l.text;
        EXPECT_LE(inkRight, 10 + size.cx + 2) << l.text;
        EXPECT_GT(inkRight, 10 + size.cx * 3 / 4) << l.text;
        EXPECT_GE(inkTop, l.y) << l.text;
        EXPECT_LE(inkBottom, l.y + size.cy) << l.text;
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    // The underline runs unbroken under the whole line.
    SelectObject(c.dc, lines[3].font);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    SIZE size;
    GetTextExtentPoint32(c.dc, lines[3].text, 15, &size);
    int best = 0;
    for (int y = 245 + tm.tmAscent; y < 245 + tm.tmHeight; ++y)
        best = std::max(best, size.cx - CountRow(c, y, 10, 10 + size.cx, kWhite));
    EXPECT_EQ(best, size.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (const Line& l : lines)
        DeleteObject(l.font);
}

/*
 * Measures and draws text through GDI, mostly comparing widths, heights and ink boxes with one
 * another instead of with fixed numbers. Extent() measures strings in whatever font the dc holds,
 * and Font supplies those fonts. Since a Font deletes its handle at the end of its scope, tests
 * put SYSTEM_FONT back into every dc that held it before then. Later tests cover DrawText's
 * wrapping and shortening and the listing of font families.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/platform/gdi_canvas.h"
#include "tests/support/test_env.h"

using tq::test::Canvas;

namespace {

// Owns one font handle for the length of a scope. A dc that still holds the font must be given
// another one before that scope ends.
struct Font {
    HFONT h;
    Font(int height, const char* face, int weight = FW_NORMAL) {
        // A width of 0 keeps the face's natural proportions. The sign of the height matters:
        // negative asks for a character height, positive for a cell height.
        h = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    }
    ~Font() { DeleteObject(h); }
};

// Gives the width and line height of a string in the dc's current font and logical units. If the
// call fails, the test is marked as failed and goes on with a zero size.
SIZE Extent(HDC dc, const char* s) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32(dc, s, static_cast<int>(std::strlen(s)), &size));
    return size;
}

}  // namespace

TEST(GdiText, MetricsOfArialThirteenPixelsArePlausible) {
    Canvas c(4, 4);
    Font arial(-13, "Arial");
    SelectObject(c.dc, arial.h);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_GE(tm.tmHeight, 14);
    EXPECT_LE(tm.tmHeight, 17);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13);  // negative height = character height
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GE(tm.tmAveCharWidth, 4);
    EXPECT_LE(tm.tmAveCharWidth, 8);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch

    EXPECT_GT(Extent(c.dc, "W").cx, Extent(c.dc, "i").cx);
    // Widths simply add up, so no kerning is applied between letters.
    EXPECT_EQ(Extent(c.dc, "Wi").cx, Extent(c.dc, "W").cx + Extent(c.dc, "i").cx);
    EXPECT_EQ(Extent(c.dc, "W").cy, tm.tmHeight);
    EXPECT_EQ(Extent(c.dc, "").cx, 0);
    INT widths[2];
    // The range includes both ends, so 'W' to 'X' fills two entries.
    ASSERT_TRUE(GetCharWidth32(c.dc, 'W', 'X', widths));
    EXPECT_EQ(widths[0], Extent(c.dc, "W").cx);

    // A positive height is the cell height.
    Font cell(16, "Arial");
    SelectObject(c.dc, cell.h);
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 16);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

// The bytes 0x80-0x9F of the program's code page are typographic characters, not controls.
TEST(GdiText, CodePageCharactersBetween0x80And0x9FDrawTheirOwnGlyphs) {
    Canvas c(4, 4);
    Font arial(-40, "Arial");
    SelectObject(c.dc, arial.h);
    // In Windows-1252 0x96 is the en dash and 0x97 the em dash. If these bytes were treated as
    // controls or unknown characters, they would share one width and the strict ordering below
    // would fail.
    const LONG hyphen = Extent(c.dc, "-").cx, enDash = Extent(c.dc, "\x96").cx,
               emDash = Extent(c.dc, "\x97").cx;
    EXPECT_LT(hyphen, enDash);
    EXPECT_LT(enDash, emDash);
    EXPECT_EQ(Extent(c.dc, "\x85").cx, emDash) << "the ellipsis is an em wide";
    EXPECT_NE(Extent(c.dc, "\x80").cx, Extent(c.dc, "\x81").cx) << "the euro sign is not the missing glyph";
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, WindowsFacesMapToMetricCompatibleOnes) {
    Canvas c(4, 4);
    Font mono(-20, "Courier New");
    SelectObject(c.dc, mono.h);
    // Narrow and wide letters take the same room only in a fixed-pitch font.
    EXPECT_EQ(Extent(c.dc, "iiii").cx, Extent(c.dc, "WWWW").cx);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    Font serif(-20, "Times New Roman");
    SelectObject(c.dc, serif.h);
    // Ten letters add up the small difference per letter, so rounding to whole pixels cannot hide
    // it.
    const LONG serifWidth = Extent(c.dc, "mmmmmmmmmm").cx;
    Font sans(-20, "Arial");
    SelectObject(c.dc, sans.h);
    const LONG sansWidth = Extent(c.dc, "mmmmmmmmmm").cx;
    EXPECT_GT(sansWidth, serifWidth);
    Font bold(-20, "Arial", FW_BOLD);
    SelectObject(c.dc, bold.h);
    EXPECT_GT(Extent(c.dc, "mmmmmmmmmm").cx, sansWidth);
    char face[LF_FACESIZE];
    // 5 is the length of "Arial" without its terminating zero.
    EXPECT_EQ(GetTextFace(c.dc, sizeof face, face), 5);
    EXPECT_STREQ(face, "Arial");
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, MeasuresAlikeOnBitmapsAndPrinters) {
    Canvas c(4, 4);
    // An information context is enough here, because the printer is only measured and never drawn
    // on.
    HDC printer = CreateIC(TQ_PDF_DRIVER, "PDF", "PDF:", nullptr);
    ASSERT_NE(printer, nullptr);
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        Font f(-42, face);
        SelectObject(c.dc, f.h);
        SelectObject(printer, f.h);
        const char* text = "The quick brown fox, 1234567890";
        EXPECT_EQ(Extent(c.dc, text).cx, Extent(printer, text).cx) << face;
        TEXTMETRIC a, b;
        GetTextMetrics(c.dc, &a);
        GetTextMetrics(printer, &b);
        EXPECT_EQ(a.tmHeight, b.tmHeight) << face;
        // `f` ends with this pass of the loop, so both dcs have to drop it first.
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        SelectObject(printer, GetStockObject(SYSTEM_FONT));
    }
    // In tenths of a millimetre a 4 mm font measures about 40 units on both.
    SetMapMode(c.dc, MM_LOMETRIC);
    SetMapMode(printer, MM_LOMETRIC);
    Font lometric(-40, "Arial");
    SelectObject(c.dc, lometric.h);
    SelectObject(printer, lometric.h);
    TEXTMETRIC a, b;
    GetTextMetrics(c.dc, &a);
    GetTextMetrics(printer, &b);
    // Font heights are rounded to whole device pixels, and the tolerance has to cover that. At 96
    // dpi, for example, one pixel is 254 / 96 = 2.6 of these units. The tighter limit for the
    // printer calls for a finer resolution.
    EXPECT_NEAR(a.tmHeight - a.tmInternalLeading, 40, 3);
    EXPECT_NEAR(b.tmHeight - b.tmInternalLeading, 40, 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(printer, GetStockObject(SYSTEM_FONT));
    DeleteDC(printer);
}

TEST(GdiText, TextLandsWhereTheMetricsSay) {
    Canvas c(200, 60);
    Font arial(-20, "Arial");
    SelectObject(c.dc, arial.h);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    const SIZE size = Extent(c.dc, "Hilbert");
    TextOut(c.dc, 10, 5, "Hilbert", 7);
    const RECT ink = c.InkBox(RGB(255, 255, 255));
    // By default the given point is the top left corner of the text cell. The ink may start up to
    // 3 pixels further right because of the space a glyph keeps on its left.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 13);
    EXPECT_LE(ink.right, 10 + size.cx + 1);
    EXPECT_GE(ink.right, 10 + size.cx - 4);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.top, 5 + tm.tmInternalLeading + 2);
    EXPECT_LE(ink.bottom, 5 + tm.tmAscent + 1);  // no descenders in "Hilbert"

    // Right and baseline alignment move the same ink.
    Canvas d(200, 60);
    SelectObject(d.dc, arial.h);
    SetBkMode(d.dc, TRANSPARENT);
    SetTextAlign(d.dc, TA_RIGHT | TA_BASELINE);
    // The point now names the right end of the baseline. Adding the width to x and the ascent to y
    // puts the cell back at (10, 5), so the ink must match exactly.
    TextOut(d.dc, 10 + size.cx, 5 + tm.tmAscent, "Hilbert", 7);
    const RECT moved = d.InkBox(RGB(255, 255, 255));
    EXPECT_TRUE(EqualRect(&ink, &moved));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, OpaqueTextAndEmptyExtTextOutFillTheBackground) {
    Canvas c(60, 30);
    SetBkColor(c.dc, RGB(0, 0, 255));
    const RECT r{5, 5, 20, 15};
    // With ETO_OPAQUE and no characters the call becomes a plain rectangle fill in the background
    // colour. It covers columns 5 to 19 and rows 5 to 14.
    ASSERT_TRUE(ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr));
    EXPECT_EQ(c.At(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(c.At(19, 14), RGB(0, 0, 255));
    EXPECT_EQ(c.At(20, 14), RGB(255, 255, 255));

    // An opaque background covers the whole text cell.
    Canvas d(60, 30);
    SetBkMode(d.dc, OPAQUE);
    SetBkColor(d.dc, RGB(255, 255, 0));
    TextOut(d.dc, 2, 2, "ab", 2);
    const SIZE size = Extent(d.dc, "ab");
    EXPECT_EQ(d.At(2, 2), RGB(255, 255, 0));
    EXPECT_EQ(d.At(2 + size.cx - 1, 2 + size.cy - 1), RGB(255, 255, 0));
    EXPECT_EQ(d.At(2 + size.cx, 2), RGB(255, 255, 255));

    // Clipped text stays in its rectangle.
    Canvas e(60, 30);
    Font big(-24, "Arial");
    SelectObject(e.dc, big.h);
    const RECT clip{0, 0, 8, 30};
    // Four letters of this size are much wider than 8 pixels, so only the clipping can keep the
    // ink in columns 0 to 7.
    ExtTextOut(e.dc, 0, 0, ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
    EXPECT_LE(e.InkBox(RGB(255, 255, 255)).right, 8);
    SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, UpdateCpAdvancesThePen) {
    Canvas c(100, 30);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 3, 0, nullptr);
    // TA_UPDATECP makes TextOut ignore its own coordinates and start at the pen position. The 50s
    // therefore have no effect, and the pen moves from 3 by the width of the text.
    TextOut(c.dc, 50, 50, "abc", 3);
    POINT pos;
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(pos.x, 3 + Extent(c.dc, "abc").cx);
}

TEST(GdiText, DrawTextMeasuresWrapsAndAligns) {
    Canvas c(200, 100);
    Font arial(-13, "Arial");
    SelectObject(c.dc, arial.h);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);

    // DT_CALCRECT draws nothing but changes the rectangle it is given, so `r` is set afresh before
    // each measurement.
    RECT r{0, 0, 0, 0};
    EXPECT_EQ(DrawText(c.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(r.right, Extent(c.dc, "File").cx);  // the mnemonic mark takes no room
    r = RECT{0, 0, 0, 0};
    // A doubled ampersand stands for one literal ampersand, unless DT_NOPREFIX turns this off, in
    // which case both are kept and measured.
    DrawText(c.dc, "a&&b", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, Extent(c.dc, "a&b").cx);
    r = RECT{0, 0, 0, 0};
    DrawText(c.dc, "a&&b", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.right, Extent(c.dc, "a&&b").cx);

    // Wide enough for the first two words with 2 pixels to spare, but not for the third, so
    // exactly two lines are expected.
    const LONG narrow = Extent(c.dc, "alpha beta").cx + 2;
    r = RECT{0, 0, narrow, 0};
    EXPECT_EQ(DrawText(c.dc, "alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_LE(r.right, narrow);
    r = RECT{0, 0, 100, 0};
    // A carriage return with a line feed counts as one break, just like a lone line feed. Counted
    // as two, it would give four lines.
    EXPECT_EQ(DrawText(c.dc, "one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);

    // Centred in both directions within a box.
    RECT box{20, 20, 120, 80};
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, "Mid", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const RECT ink = c.InkBox(RGB(255, 255, 255));
    // The box runs from 20 to 120 and from 20 to 80, so its centre is (70, 50). The vertical
    // tolerance is larger because the text cell is centred, not the ink within it.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 70, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);

    // An ellipsis keeps the line within the box.
    RECT tight{0, 0, 40, 20};
    char text[] = "A very long caption indeed";
    Canvas e(200, 30);
    SelectObject(e.dc, arial.h);
    // DT_NOCLIP turns clipping off, so the ink can stay within 40 only if the text itself was
    // shortened.
    DrawText(e.dc, text, -1, &tight, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(e.InkBox(RGB(255, 255, 255)).right, 40);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
}

namespace {

// Adds each reported face name to the set passed through `param`; repeated names collapse into one
// entry. Returning nonzero keeps the enumeration going.
int CALLBACK CollectFace(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM param) {
    auto* faces = reinterpret_cast<std::set<std::string>*>(param);
    faces->insert(lf->lfFaceName);
    EXPECT_FALSE(type & RASTER_FONTTYPE);
    EXPECT_GT(tm->tmHeight, 0);
    return 1;
}

// Counts its calls through `param` and returns 0, which ends the enumeration after the first font.
int CALLBACK StopAtFirst(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM param) {
    ++*reinterpret_cast<int*>(param);
    return 0;
}

}  // namespace

TEST(GdiText, EnumeratesScalableFamiliesAndTheirStyles) {
    HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    std::set<std::string> faces;
    // The result is whatever the callback returned last, so 1 means the listing ran to its end.
    EXPECT_EQ(EnumFontFamilies(screen, nullptr, CollectFace, reinterpret_cast<LPARAM>(&faces)), 1);
    EXPECT_TRUE(faces.count("Arial"));
    EXPECT_TRUE(faces.count("Liberation Sans"));
    std::set<std::string> styles;
    EnumFontFamilies(screen, "Arial", CollectFace, reinterpret_cast<LPARAM>(&styles));
    // Naming a face lists its styles. The callback stores the face name alone, so however many
    // styles there are, they leave one entry.
    EXPECT_EQ(styles.size(), 1u);
    int calls = 0;
    EXPECT_EQ(EnumFontFamilies(screen, nullptr, StopAtFirst, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    calls = 0;
    // For an unknown face the callback is not called at all, and the result is still 1.
    EXPECT_EQ(EnumFontFamilies(screen, "No Such Face At All", StopAtFirst, reinterpret_cast<LPARAM>(&calls)),
              1);
    EXPECT_EQ(calls, 0);
    DeleteDC(screen);
}

TEST(GdiText, AWordTooLongForItsLineBreaksOnlyAsAnEditControlShowsIt) {
    Canvas c(400, 300);
    Font arial(-13, "Arial");
    SelectObject(c.dc, arial.h);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    const std::string path = "See /srv/share/models/" + std::string(120, 'x') + "/library/20011.html here";
    const LONG width = 150;

    RECT r{0, 0, width, 0};
    DrawText(c.dc, path.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(r.right, width) << "a plain word break keeps the word whole, on one line";

    r = RECT{0, 0, width, 0};
    const int height =
        DrawText(c.dc, path.c_str(), -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_LE(r.right, width);
    // "See" alone, then the word's lines, each as full as the width lets it be ("here" may
    // end the last one).
    const LONG word = Extent(c.dc, path.substr(4, path.size() - 9).c_str()).cx;
    // One line for "See" plus the word's width divided by the line width, rounded up. A word 800
    // wide needs (800 + 149) / 150 = 6 lines, so at least 7 in all. The upper limit allows for
    // lines only half full: 3 + 1600 / 150 = 13.
    EXPECT_GE(height, tm.tmHeight * (1 + (word + width - 1) / width));
    EXPECT_LE(height, tm.tmHeight * (3 + 2 * word / width));

    // Drawn, the ink stays inside the width and reaches the last line.
    RECT box{0, 0, width, 300};
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, path.c_str(), -1, &box, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_NOCLIP);
    const RECT ink = c.InkBox(RGB(255, 255, 255));
    EXPECT_LE(ink.right, width);
    // Ink below the top of the last measured line shows that drawing broke the text into as many
    // lines as measuring did.
    EXPECT_GT(ink.bottom, height - tm.tmHeight);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, APathTooWideLosesItsFirstFoldersWholeForAnEllipsis) {
    Font arial(-13, "Arial");
    const char* kShown = "\x85/models/library";
    struct Case {
        const char* text;
        const char* shown;  // what the line must look like
    };
    // The second path has blanks in its folder names. Folders must still be dropped whole, without
    // treating a blank as a place to cut.
    const Case cases[] = {
        {"/home/someone/shared/models/library", kShown},
        {"/home/some one/with blanks/models/library", kShown},
        {"/models/library", "/models/library"},  // it fits: drawn as it is
    };
    for (const Case& k : cases) {
        Canvas probe(1, 1);
        SelectObject(probe.dc, arial.h);
        // Leaves 3 pixels to spare around the expected text. The check below makes sure that
        // keeping one more folder would not fit, so there is just one right answer.
        const LONG width = Extent(probe.dc, kShown).cx + 3;
        ASSERT_LT(width, Extent(probe.dc, "\x85/shared/models/library").cx);
        SelectObject(probe.dc, GetStockObject(SYSTEM_FONT));
        Canvas a(200, 20), b(200, 20);
        for (Canvas* canvas : {&a, &b}) {
            SelectObject(canvas->dc, arial.h);
            SetBkMode(canvas->dc, TRANSPARENT);
        }
        RECT ra{0, 0, width, 20}, rb = ra;
        DrawText(a.dc, k.text, -1, &ra, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        // Draws the expected text plainly on a second canvas, so the shortened path is compared
        // pixel by pixel and not just by width.
        DrawText(b.dc, k.shown, -1, &rb, DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_TRUE(a.Pixels() == b.Pixels()) << k.text;
        for (Canvas* canvas : {&a, &b})
            SelectObject(canvas->dc, GetStockObject(SYSTEM_FONT));
    }
}

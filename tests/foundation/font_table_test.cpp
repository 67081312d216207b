/*
 * Checks how font settings are parsed and written, how one font handle is shared by reference
 * count, how zoomed copies are made, and how face lists and the default text font are chosen. The
 * fixture builds the tables before a test body and frees them after it. Bodies usually describe a
 * font with Desc, turn it into a handle, then inspect it through References, which reads the
 * table, or Height, which asks GDI. The closing flag, the printer state and the WYSIWYG flag are
 * put back separately, because they would otherwise carry over between tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/application_closing.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/printer_state.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/text.h"

namespace {

class FontTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitFontTables(), 1); }
    // Runs even when an ASSERT ends a body early. The closing flag is cleared first, since
    // ReleaseFont does nothing while it is set. The WYSIWYG test counts on the rest: it expects
    // the flag at 1 and no printer when it starts.
    void TearDown() override {
        SetApplicationClosing(0);
        tq::ResetPrinterState();
        EnableWysiwyg();
        FreeFontTables();
    }
};

FontDescriptor Desc(const char* face, LONG size, DWORD style) {
    FontDescriptor d{};
    // Copies at most one byte less than the array holds. The descriptor starts zeroed, so a face
    // that is cut short still ends in a null.
    std::strncpy(d.face, face, sizeof d.face - 1);
    d.size = size;
    d.style = style;
    return d;
}

// Returns -1 when the font has no record, so a test can tell a font that nobody holds (0) from one
// that has left the table.
LONG References(HFONT font) {
    for (const FontRecord& r : *GetFontTable()) {
        if (r.font == font)
            return r.references;
    }
    return -1;
}

// A negative lfHeight is a character height in pixels. The result 0 stands for a handle that
// GetObject could not read.
LONG Height(HFONT font) {
    LOGFONT lf{};
    return GetObject(font, sizeof lf, &lf) != 0 ? lf.lfHeight : 0;
}

}  // namespace

TEST_F(FontTableTest, DescriptorTextsReadAsTheSettingsWriteThem) {
    struct Case {
        const char* text;
        int result;
        LONG size;
        DWORD style;
    };
    // The text holds twice the size, so 16 reads as 8, and 17 also gives 8 by integer division. N
    // wins over the other letters whether it comes first or last, letter case does not matter, and
    // blanks around a field are dropped. An empty face or size field is refused, while a size that
    // is not a number is accepted.
    const Case cases[] = {
        {"Arial,16,BI", 1, 8, FONT_STYLE_BOLD | FONT_STYLE_ITALIC},
        {"Arial,16,NB", 1, 8, FONT_STYLE_REGULAR},
        {"Arial,16,BN", 1, 8, FONT_STYLE_REGULAR},
        {"Arial,16,bius", 1, 8, 2 | 4 | 8 | 16},
        {"Arial,17", 1, 8, 0},
        {"Arial,6", 1, 4, 0},  // out of 8..144 becomes 8 before it is halved
        {"Arial,200", 1, 4, 0},
        {"Arial,abc", 1, 4, 0},  // no number reads as 0
        {"  Arial  ,\t20 ,B", 1, 10, FONT_STYLE_BOLD},
        {"Arial", 0, 0, 0},
        {",16,", 0, 0, 0},
        {"Arial,", 0, 0, 0},
    };
    for (const Case& c : cases) {
        char face[33] = "";
        LONG size = 0;
        DWORD style = 0;
        EXPECT_EQ(ParseFontDescriptor(face, &size, &style, c.text, 1), c.result) << c.text;
        if (c.result == 0)
            continue;
        EXPECT_STREQ(face, "Arial") << c.text;
        EXPECT_EQ(size, c.size) << c.text;
        EXPECT_EQ(style, c.style) << c.text;
    }
    char face[33];
    LONG size;
    DWORD style;
    EXPECT_EQ(ParseFontDescriptor(face, &size, &style, nullptr, 1), 0);
}

TEST_F(FontTableTest, SettingsRoundTripAndBadOnesFallBackToArial8) {
    const FontDescriptor boldItalic = Desc("Arial", 8, FONT_STYLE_BOLD | FONT_STYLE_ITALIC);
    HFONT font = AcquireFont(&boldItalic);
    ASSERT_EQ(SaveFontSetting("Some_Font", font), 1);
    char text[81];
    GetAppIniString("Some_Font", text, sizeof text, "");
    EXPECT_STREQ(text, "Arial,16,BI");
    char face[33];
    LONG size = 0;
    DWORD style = 0;
    ASSERT_EQ(LoadFontSetting("Some_Font", face, &size, &style), 1);
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(style, 6u);

    // Loading reports success even for an unusable text. Style still holds 6 from the load above,
    // so reading 0 shows that the fallback writes the style as well as the face and size.
    for (const char* bad : {"Arial", ",16,", ""}) {
        WriteAppIniString("Some_Font", bad);
        ASSERT_EQ(LoadFontSetting("Some_Font", face, &size, &style), 1);
        EXPECT_STREQ(face, "Arial") << bad;
        EXPECT_EQ(size, 8) << bad;
        EXPECT_EQ(style, 0u) << bad;
    }
    EXPECT_EQ(LoadFontSetting(nullptr, face, &size, &style), 0);
}

TEST_F(FontTableTest, OneFontPerDescriptionReleasedByTheLastHolder) {
    const FontDescriptor a = Desc("Arial", 10, 0);
    HFONT font = AcquireFont(&a);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(AcquireFont(&a), font);
    EXPECT_EQ(References(font), 0);  // acquiring adds no reference
    // The result 1 means success, not the new count: both calls return 1 although the count
    // reaches 2, as the two releases below show.
    EXPECT_EQ(AddFontReference(font), 1);
    EXPECT_EQ(AddFontReference(font), 1);

    // The id of a new description is one above the highest.
    LONG highest = 0;
    for (const FontRecord& r : *GetFontTable())
        highest = std::max(highest, r.id);
    // This font is acquired but given no reference. It keeps its record all the same and can still
    // be described after the first font is gone.
    const FontDescriptor b = Desc("Arial", 12, FONT_STYLE_BOLD);
    HFONT other = AcquireFont(&b);
    EXPECT_EQ(GetFontId(other), highest + 1);

    EXPECT_EQ(ReleaseFont(font), 1);
    EXPECT_EQ(References(font), 1);
    // With the flag set, a release returns 0 and leaves the count at 1. The flag has to be cleared
    // again before the last holder's release can drop the record and delete the GDI font.
    SetApplicationClosing(1);
    EXPECT_EQ(ReleaseFont(font), 0);  // ignored while closing
    EXPECT_EQ(References(font), 1);
    SetApplicationClosing(0);
    EXPECT_EQ(ReleaseFont(font), 1);
    EXPECT_EQ(References(font), -1);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(ReleaseFont(font), 1);  // not in the table
    EXPECT_EQ(ReleaseFont(nullptr), 0);

    FontDescriptor d{};
    EXPECT_EQ(DescribeFont(other, &d), 1);
    EXPECT_EQ(d.size, 12);
    EXPECT_EQ(DescribeFont(font, &d), 0);
}

TEST_F(FontTableTest, FontsAreMadeForTheScreenAndZoomedCopiesScaleThem) {
    EXPECT_FLOAT_EQ(GetScreenPixelsPerPoint(), 96.0f / 72.0f);
    const FontDescriptor d = Desc("Arial", 10, 0);
    HFONT font = AcquireFont(&d);
    EXPECT_EQ(Height(font), -13);

    ZoomedFontList* list = CreateZoomedFontList();
    // A zoom of 1 hands back the original font and adds no entry, which is why the list holds a
    // single font after the zoom of 2.
    EXPECT_EQ(GetZoomedFont(list, font, 1.0f), font);
    HFONT twice = GetZoomedFont(list, font, 2.0f);
    ASSERT_NE(twice, font);
    EXPECT_EQ(Height(twice), -27);                      // 1.3333 x 10 x 2 + 0.4, truncated
    EXPECT_EQ(GetZoomedFont(list, font, 2.0f), twice);  // made once
    EXPECT_EQ(list->size(), 1u);

    // Tiny zooms never give a zero height.
    HFONT tiny = CreateZoomedFont(font, 0.0f);
    EXPECT_EQ(Height(tiny), 1);
    DeleteObject(tiny);
    EXPECT_EQ(CreateZoomedFont(nullptr, 2.0f), nullptr);

    // Deletes the zoomed GDI fonts and empties the list, but keeps the list itself, so it can
    // still be read below. DestroyZoomedFontList must therefore come last.
    DeleteFontList(list);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(GetObjectType(twice), 0u);
    DestroyZoomedFontList(list);
}

TEST_F(FontTableTest, LogicalFontFollowsTheStyleBits) {
    struct Case {
        DWORD style;
        LONG weight;
        BYTE italic, underline, strikeOut;
    };
    const Case cases[] = {
        {0, FW_NORMAL, 0, 0, 0},
        {FONT_STYLE_BOLD, FW_BOLD, 0, 0, 0},
        {FONT_STYLE_BOLD | FONT_STYLE_ITALIC | FONT_STYLE_UNDERLINE | FONT_STYLE_STRIKEOUT, FW_BOLD, 1, 1, 1},
        {FONT_STYLE_REGULAR | FONT_STYLE_BOLD | FONT_STYLE_ITALIC, FW_NORMAL, 0, 0, 0},  // regular excludes
    };
    for (const Case& c : cases) {
        const FontDescriptor d = Desc("Arial", 9, c.style);
        HFONT font = CreateFontFromDescriptor(&d);
        LOGFONT lf{};
        ASSERT_NE(GetObject(font, sizeof lf, &lf), 0);
        EXPECT_EQ(lf.lfWeight, c.weight) << c.style;
        // LOGFONT flags are bytes in which a non-zero value means on, so both sides are reduced to
        // a bool before they are compared.
        EXPECT_EQ(lf.lfItalic != 0, c.italic != 0) << c.style;
        EXPECT_EQ(lf.lfUnderline != 0, c.underline != 0) << c.style;
        EXPECT_EQ(lf.lfStrikeOut != 0, c.strikeOut != 0) << c.style;
        EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
        DeleteObject(font);
    }
    const FontDescriptor empty = Desc("", 9, 0);
    EXPECT_EQ(CreateFontFromDescriptor(&empty), nullptr);
}

TEST_F(FontTableTest, ChoicesFallBackToListedFacesAndSizes) {
    ASSERT_TRUE(IsFontFaceAvailable("Arial"));
    EXPECT_TRUE(IsFontSizeAvailable("Arial", 13));  // scalable
    // Both arguments are read and written: the unknown face is replaced in the buffer, while 13
    // stays because Arial is scalable. An empty name is refused rather than replaced.
    char face[33] = "No Such Face Anywhere";
    LONG size = 13;
    EXPECT_EQ(ValidateFontChoice(face, &size), 1);
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(size, 13);
    char empty[33] = "";
    EXPECT_EQ(ValidateFontChoice(empty, &size), 0);

    // A raster face offering 8 and 10: 9 snaps to the first of the nearest.
    FontFaceRecord raster{};
    std::strcpy(raster.face, "Tiny Raster");
    raster.sizes = {8, 10, 12};
    GetScreenFontList()->push_back(raster);
    struct Case {
        LONG asked, snapped;
    };
    // 11 lies 1 away from both 10 and 12 and takes the lower, as 9 does with 8 and 10. Sizes past
    // either end go to that end: 2 becomes 8 and 400 becomes 12.
    for (const Case& c : {Case{9, 8}, Case{11, 10}, Case{10, 10}, Case{2, 8}, Case{400, 12}}) {
        char name[33] = "Tiny Raster";
        LONG s = c.asked;
        EXPECT_EQ(ValidateFontChoice(name, &s), 1);
        EXPECT_EQ(s, c.snapped) << c.asked;
    }
    EXPECT_FALSE(IsFontSizeAvailable("Tiny Raster", 9));
    EXPECT_TRUE(IsFontSizeAvailable("Tiny Raster", 10));
}

TEST_F(FontTableTest, TheFaceListIsSortedWithoutDuplicatesAndScalableFacesGetTheLadder) {
    const FontFaceList& list = *GetScreenFontList();
    ASSERT_FALSE(list.empty());
    // A strict "less than" between neighbours rules out both a wrong order and a duplicate. The
    // loop starts at 1 so that there is a face before it.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(lstrcmp(list[i - 1].face, list[i].face), 0) << list[i].face;
    FontFaceRecord arial{};
    ASSERT_EQ(FindFontFace("Arial", &arial), 1);
    EXPECT_EQ(arial.scalable, 1u);
    ASSERT_EQ(arial.sizes.size(), 34u);
    EXPECT_EQ(arial.sizes.front(), 4);
    EXPECT_EQ(arial.sizes[12], 20);
    EXPECT_EQ(arial.sizes.back(), 256);
    char first[33];
    EXPECT_EQ(GetFirstFontFace(first), 1);
    EXPECT_STREQ(first, list.front().face);
}

TEST_F(FontTableTest, WysiwygPicksThePrinterListOnlyWithAPrinter) {
    EXPECT_EQ(GetWysiwygFlag(), 1);
    EXPECT_EQ(GetActiveFontList(), GetScreenFontList());  // no printer
    // The PDF printer, as WIN.INI answers it when nothing else is set.
    tq::ResetPrinterState();
    ASSERT_EQ(InitPrinterSettings(), 1);
    ASSERT_EQ(IsPrinterMissing(), 0);
    ASSERT_EQ(ReloadPrinterFontList(), 1);
    EXPECT_EQ(GetActiveFontList(), GetPrinterFontList());
    EXPECT_FALSE(GetPrinterFontList()->empty());
    EXPECT_FLOAT_EQ(GetPrinterPixelsPerPoint(), 300.0f / 72.0f);
    // The printer is still present here, so the switch back to the screen list comes from the flag
    // alone.
    DisableWysiwyg();
    EXPECT_EQ(IsWysiwygOff(), 1);
    EXPECT_EQ(GetActiveFontList(), GetScreenFontList());
}

TEST_F(FontTableTest, DefaultFontAndModelFileNumbers) {
    HFONT def = GetDefaultTextFont();
    ASSERT_NE(def, nullptr);
    FontDescriptor d{};
    ASSERT_EQ(GetDefaultTextFontDescriptor(&d), 1);
    EXPECT_STREQ(d.face, "Arial");
    EXPECT_EQ(d.size, 8);
    EXPECT_EQ(References(def), 1);

    const FontDescriptor bigger = Desc("Arial", 11, FONT_STYLE_BOLD);
    // The default keeps one reference of its own. Replacing it puts that reference on the new font
    // and drops the old one, whose count falls from 1 to 0.
    HFONT now = ReplaceDefaultTextFont(&bigger);
    EXPECT_EQ(GetDefaultTextFont(), now);
    EXPECT_EQ(References(now), 1);
    EXPECT_EQ(References(def), -1);  // its only holder moved on

    ClearFontFileIds();
    EXPECT_EQ(FindFontByFileId(3), now);  // none numbered: the default
    const FontDescriptor small = Desc("Arial", 6, 0);
    HFONT six = AcquireFont(&small);
    EXPECT_EQ(SetFontFileId(six, 3), 1);
    // A negative number is refused and the earlier one stays, so 3 still finds this font. Looking
    // up a negative number gives the current default.
    EXPECT_EQ(SetFontFileId(six, -1), 0);
    EXPECT_EQ(FindFontByFileId(3), six);
    EXPECT_EQ(FindFontByFileId(-5), now);

    char text[120];
    ASSERT_EQ(FormatFontDescription(text, now), 1);
    EXPECT_STREQ(text, "Arial 11, Bold");
    ASSERT_EQ(FormatFontDescription(text, six), 1);
    EXPECT_STREQ(text, "Arial 6, Regular");
    char letters[8];
    EXPECT_EQ(FormatFontStyleLetters(letters, 0), 0);
    EXPECT_STREQ(letters, "");
    // 31 is 1 + 2 + 4 + 8 + 16, all five style bits, and the letters follow in bit order. Style 0
    // gives no letters and the result 0, although the full description calls it Regular.
    EXPECT_EQ(FormatFontStyleLetters(letters, 31), 1);
    EXPECT_STREQ(letters, "NBIUS");
}

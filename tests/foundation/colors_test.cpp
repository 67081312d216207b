/*
 * Checks colour texts, the exchange between the program's red-high colours and COLORREF, palette
 * copies, and the display settings. The settings are loaded once and then held in memory, while
 * their setters also write the settings file, so the last test resets the held values and removes
 * its keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/colors.h"
#include "foundation/ini_profile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"

TEST(Colors, TextsReadAsTheSettingsWriteThem) {
    struct Case {
        const char* text;
        DWORD color;
    };
    // Three fields are joined as red, green and blue by shifts of 16, 8 and 0: 300 is 0x12C and
    // lands at 0x12C0000. A null text gives white, an empty one black.
    const Case cases[] = {
        {"255 0 0", 0xFF0000},
        {"  255\t 0 \r\n 0 ", 0xFF0000},
        {"0x00FF00", 0x00FF00},
        {"h00ff00", 0x00FF00},
        {"0X00fF00", 0x00FF00},
        {"0xg0", 0xFFFFFF},  // a letter beyond f
        {"0x", 0},
        {"12", 12},
        {"12 34", 12},           // only the first of two fields counts
        {"300 0 0", 0x12C0000},  // fields are not limited to a byte
        {"", 0},
        {nullptr, 0xFFFFFF},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ParseColorText(k.text), k.color) << (k.text ? k.text : "(null)");

    // Twelve bytes just hold the longest text for byte-sized parts, "255 255 255", and its NUL.
    char text[12];
    ASSERT_EQ(FormatColorText(text, 0x123456), 1);
    EXPECT_STREQ(text, "18 52 86");
    FormatColorText(text, 0xFFFFFF);
    EXPECT_EQ(ParseColorText(text), 0xFFFFFFu);
    EXPECT_EQ(FormatColorText(nullptr, 1), 0);
}

TEST(Colors, ConversionSwapsRedAndBlue) {
    EXPECT_EQ(ColorToColorRef(0xFF0000), RGB(255, 0, 0));
    EXPECT_EQ(ColorToColorRef(ParseColorText("255 0 0")), 0x0000FFu);
    EXPECT_EQ(ColorRefToColor(RGB(1, 2, 3)), 0x010203u);
    EXPECT_EQ(ColorToColorRef(0xAB123456u), 0xAB563412u);  // bytes 1 and 3 stay
}

TEST(Colors, CopiedPalettesHaveTheEntriesWithoutFlags) {
    // LOGPALETTE has room for one entry, so the block adds space for the second.
    BYTE block[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
    auto* lp = reinterpret_cast<LOGPALETTE*>(block);
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = PALETTEENTRY{1, 2, 3, 4};
    reinterpret_cast<PALETTEENTRY*>(lp->palPalEntry)[1] = PALETTEENTRY{5, 6, 7, 1};
    HPALETTE original = CreatePalette(lp);
    ASSERT_NE(original, nullptr);
    HPALETTE copy = CopyPalette(original);
    ASSERT_NE(copy, nullptr);
    PALETTEENTRY entries[2];
    ASSERT_EQ(GetPaletteEntries(copy, 0, 2, entries), 2u);
    EXPECT_EQ(entries[1].peRed, 5);
    // The source entries carried flags 4 and 1; the copy has neither.
    EXPECT_EQ(entries[0].peFlags, 0);
    EXPECT_EQ(entries[1].peFlags, 0);
    EXPECT_EQ(CopyPalette(nullptr), nullptr);
    DeleteObject(copy);
    DeleteObject(original);
}

TEST(Colors, DisplaySettingsStartInColourOnWhite) {
    // Forgets anything loaded earlier, without which the load below would do nothing.
    tq::ResetDisplaySettings();
    LoadDisplaySettings();
    EXPECT_EQ(GetDisplayColorMode(), 1);
    EXPECT_EQ(GetExportColorFlag(), 0);
    EXPECT_EQ(tq::DisplayBackColor(), 0xFFFFFFu);
    SetDisplayBackColor(0x102030);
    EXPECT_EQ(tq::DisplayBackColor(), 0x102030u);
    SetDisplayColorMode(0);
    EXPECT_EQ(GetDisplayColorMode(), 0);
    // Any non-zero value is meant as on: 5 reads back as 1.
    SetExportColorFlag(5);
    EXPECT_EQ(GetExportColorFlag(), 1);
    // Loaded once: a second load keeps what the setters changed.
    LoadDisplaySettings();
    EXPECT_EQ(GetDisplayColorMode(), 0);
    tq::ResetDisplaySettings();
    // The setters wrote the settings file: later tests load the defaults.
    WriteAppIniString("DisplayMode", nullptr);
    WriteAppIniString("ExportColor", nullptr);
}

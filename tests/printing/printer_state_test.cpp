// The current printer as start-up finds and measures it: no printer, the PDF printer WIN.INI
// answers, the program's own setting, and what follows from the measures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/ini_profile.h"
#include "foundation/printer_state.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/kernel/profile.h"
#include "printing/print_jobs.h"
#include "tests/support/test_env.h"

namespace {

// Starts from no settings files, no measured printer and no remembered paper lists, so a test sees
// just the entries it writes itself. Those entries must be written before InitPrinterSettings,
// which keeps its first result until ResetPrinterState.
class PrinterStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"/WIN.INI", "/TQPDF.INI", "/TQBLV.INI"})
            std::remove((tq::test::SettingsDir() + file).c_str());
        tq::ResetPrinterState();
        tq::ForgetPaperLists();
    }
    void TearDown() override {
        tq::ResetPrinterState();
        for (const char* file : {"/WIN.INI", "/TQPDF.INI"})
            std::remove((tq::test::SettingsDir() + file).c_str());
    }
};

TEST_F(PrinterStateTest, NoPrinterKeepsTheA4Defaults) {
    // An entry that is present but empty means no printer. Leaving the entry out would not do,
    // since WIN.INI then answers with the PDF printer.
    WriteProfileString("windows", "device", "");
    ASSERT_EQ(InitPrinterSettings(), 1);
    EXPECT_EQ(IsPrinterMissing(), 1);
    EXPECT_EQ(GetPaperWidthMm(), 210);
    EXPECT_EQ(GetPaperHeightMm(), 297);
    EXPECT_EQ(GetPrinterDpiX(), 300);
    EXPECT_EQ(GetPrinterDpiY(), 300);
    // The default page is 8 by 11 inches of dots at 300 dpi: 8 * 300 = 2400 and 11 * 300 = 3300.
    EXPECT_EQ(GetPrinterPageWidthDots(), 2400);
    EXPECT_EQ(GetPrinterPageHeightDots(), 3300);
    const PrinterSettings& p = tq::MutablePrinterSettings();
    EXPECT_EQ(p.marginLeft, 8);
    EXPECT_EQ(p.marginRight, 11);
    EXPECT_EQ(p.marginTop, 9);
    EXPECT_EQ(p.marginBottom, 9);
    EXPECT_EQ(CreatePrinterContext(0), nullptr);
    EXPECT_EQ(InitPrinterSettings(), 1);  // once per process
}

TEST_F(PrinterStateTest, MeasuresThePdfPrinterWinIniAnswers) {
    ASSERT_EQ(InitPrinterSettings(), 1);
    EXPECT_EQ(IsPrinterMissing(), 0);
    EXPECT_STREQ(GetPrinterDeviceName(), "PDF");
    // These are the full A4 sheet in dots: 210 / 25.4 * 300 gives 2480 and 297 / 25.4 * 300 gives
    // 3508, rounded.
    EXPECT_EQ(GetPrinterPageWidthDots(), 2480);
    EXPECT_EQ(GetPrinterPageHeightDots(), 3508);
    EXPECT_EQ(GetPaperWidthMm(), 210);
    EXPECT_EQ(GetPaperHeightMm(), 297);
    EXPECT_EQ(GetPrinterDpiX(), 300);
    EXPECT_EQ(GetPrinterDpiY(), 300);
    EXPECT_EQ(GetPrinterGraphicsDpiX(), 300);
    EXPECT_EQ(PrinterNeedsBanding(), 0);
    RECT mm{};
    ASSERT_TRUE(GetPrintableRectMm(&mm));
    EXPECT_EQ(mm.left, 5);
    EXPECT_EQ(mm.top, 5);
    EXPECT_EQ(mm.right, 186);
    EXPECT_EQ(mm.bottom, 274);
    char name[164];
    EXPECT_STREQ(GetPrinterDisplayName(name), "PDF on PDF:");
    EXPECT_STREQ(GetPaperOrientationText(name), "Portrait");
    EXPECT_EQ(GetPaperCount(), 5);
    // Paper names lie in one block of 64-character slots, so the fourth name starts at 3 * 64.
    EXPECT_STREQ(GetPaperNames() + 3 * 64, "A4");
}

TEST_F(PrinterStateTest, LandscapeTakesItsOwnMarginsAndShift) {
    tq::pdf::PrinterSetup setup;
    setup.orientation = DMORIENT_LANDSCAPE;
    setup.banding = true;
    // The set-up has to be saved before the printer is measured, as the measuring reads
    // orientation and banding from it.
    ASSERT_TRUE(tq::pdf::SavePrinterSetup("PDF", setup));
    ASSERT_EQ(InitPrinterSettings(), 1);
    EXPECT_EQ(GetPaperWidthMm(), 297);
    EXPECT_EQ(GetPaperHeightMm(), 210);
    EXPECT_EQ(IsPaperLandscape(), 1);
    EXPECT_EQ(PrinterNeedsBanding(), 1);
    const PrinterSettings& p = tq::MutablePrinterSettings();
    // The margins are the upright 8, 11, 9, 9 turned by a quarter: the left 8 becomes the bottom
    // one and the right 11 the top one.
    EXPECT_EQ(p.marginLeft, 9);
    EXPECT_EQ(p.marginRight, 9);
    EXPECT_EQ(p.marginTop, 11);
    EXPECT_EQ(p.marginBottom, 8);
    EXPECT_EQ(p.originShiftX, 9);
    EXPECT_EQ(p.originShiftY, 8);
    char text[32];
    EXPECT_STREQ(GetPaperOrientationText(text), "Landscape");
}

// The first two commas split off device and driver, and the rest is the port, so "LPT1:,LPT2:"
// stays whole. A text without a port counts as a missing printer, yet its device name is still
// filled in.
TEST_F(PrinterStateTest, NamingTextsAreSplitAtTheirCommas) {
    const struct {
        const char* ini;
        bool missing;
        const char* device;
        const char* driver;
        const char* port;
    } cases[] = {
        {"PDF,PDF,PDF:", false, "PDF", "PDF", "PDF:"},
        {"Office,PDF,LPT1:,LPT2:", false, "Office", "PDF", "LPT1:,LPT2:"},
        {"Office,PDF", true, "Office", "PDF", ""},
        {"", true, "", "", ""},
    };
    for (const auto& c : cases) {
        // The reset keeps the device name and the missing flag of one case from carrying over into
        // the next.
        tq::ResetPrinterState();
        WriteAppIniString("Printer", c.ini);
        EXPECT_EQ(LoadIniPrinter(), !c.missing) << c.ini;
        const PrinterSettings& p = tq::MutablePrinterSettings();
        EXPECT_EQ(IsPrinterMissing(), c.missing ? 1 : 0) << c.ini;
        EXPECT_STREQ(p.device, c.device) << c.ini;
        if (!c.missing) {
            EXPECT_STREQ(p.driver, c.driver) << c.ini;
            EXPECT_STREQ(p.port, c.port) << c.ini;
        }
    }
}

TEST_F(PrinterStateTest, AnUnusableIniPrinterIsForgottenForTheDefault) {
    // A driver the platform does not have cannot be measured: the setting is emptied.
    WriteAppIniString("Printer", "Plotter,HPGL,COM1:");
    ASSERT_EQ(InitPrinterSettings(), 1);
    EXPECT_STREQ(GetPrinterDeviceName(), "PDF");
    char value[64];
    // The fallback "x" tells an emptied entry from an absent one: an absent entry would read as
    // "x".
    GetAppIniString("Printer", value, sizeof value, "x");
    EXPECT_STREQ(value, "");
}

TEST_F(PrinterStateTest, TheFirstInstalledDeviceServesWhenNoDefaultIsNamed) {
    WriteProfileString("windows", "device", "");
    WriteProfileString("devices", "Laser", "PDF,LPT1:");
    // Cleared fields make sure that the names checked below come from LoadDefaultPrinter. With the
    // default empty, it takes the device listed under "devices" and splits its value into driver
    // and port.
    tq::MutablePrinterSettings() = PrinterSettings{};
    ASSERT_TRUE(LoadDefaultPrinter());
    const PrinterSettings& p = tq::MutablePrinterSettings();
    EXPECT_STREQ(p.device, "Laser");
    EXPECT_STREQ(p.driver, "PDF");
    EXPECT_STREQ(p.port, "LPT1:");
}

// The saved text is device, driver, port. With the port empty after the reset, the output file
// takes the third place; without a driver nothing can be saved and the call returns false.
TEST_F(PrinterStateTest, SavingWritesTheOutputFileInPlaceOfAnEmptyPort) {
    PrinterSettings& p = tq::MutablePrinterSettings();
    std::snprintf(p.device, sizeof p.device, "PDF");
    std::snprintf(p.driver, sizeof p.driver, "PDF");
    std::snprintf(p.outputFile, sizeof p.outputFile, "/tmp/out.pdf");
    ASSERT_TRUE(SavePrinterToIni());
    char value[128];
    GetAppIniString("Printer", value, sizeof value, "");
    EXPECT_STREQ(value, "PDF,PDF,/tmp/out.pdf");
    p.driver[0] = 0;
    EXPECT_FALSE(SavePrinterToIni());
}

TEST_F(PrinterStateTest, ConversionsRoundHalfUp) {
    // The conversions need the measured resolution, which is 0 after a reset. At 300 dpi, 750 dots
    // are 750 * 25.4 / 300 = 63.5 mm, which rounds up to 64, and 1.5 inches are 450 dots.
    ASSERT_EQ(InitPrinterSettings(), 1);
    EXPECT_EQ(MmToDotsX(210), 2480);
    EXPECT_EQ(DotsToMmY(3508), 297);
    EXPECT_EQ(DotsToMmY(750), 64);  // 63.5 exactly
    EXPECT_EQ(DotsToMmX(750), 64);
    EXPECT_EQ(InchesToDotsX(1.5f), 450);
    EXPECT_FLOAT_EQ(DotsToInchesY(600), 2.0f);
}

}  // namespace

// The PDF printer as the printing code meets it: the default printer WIN.INI answers, the
// escapes and paper table, where documents land (folder, named file, spooler) under safe
// names, and the set-up dialog. Documents are real PDFs read back with poppler-utils.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/commdlg/printer_setup.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/dialogs_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/folder_listing.h"
#include "tests/support/pdf_documents.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Gives each test a PDF printer whose documents land in an empty scratch folder. Tests that need
// another set-up change a field of setup and save it again before they create a context.
class PdfPrinterTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Settings left by an earlier test would hide the built-in answers, so both files go
        // before the printer's set-up is written afresh.
        std::remove((SettingsDir() + "/WIN.INI").c_str());
        std::remove((SettingsDir() + "/TQPDF.INI").c_str());
        folder = MakeScratchDir();
        setup.folder = folder;
        ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
        // The escape counts outlive a single test, and the exact counts checked later need to
        // start from zero.
        test_hooks::ResetPrinterEscapeCounts();
    }
    void TearDown() override {
        std::remove((SettingsDir() + "/TQPDF.INI").c_str());
        UserTest::TearDown();
    }

    // One document of `pages` pages through the escapes, each page showing its number.
    int PrintByEscapes(HDC dc, const std::string& name, int pages) {
        // The length passed includes the terminating zero, so even an empty name sends one byte. A
        // refused start is turned into 0, whatever code the escape gave.
        if (Escape(dc, STARTDOC, static_cast<int>(name.size()) + 1, name.c_str(), nullptr) <= 0)
            return 0;
        for (int page = 1; page <= pages; ++page) {
            const std::string text = "Page " + std::to_string(page);
            TextOut(dc, 300, 300, text.c_str(), static_cast<int>(text.size()));
            // NEWFRAME ends the page, and the next TextOut draws on a new one; this older
            // interface has no call to start a page.
            if (Escape(dc, NEWFRAME, 0, nullptr, nullptr) <= 0)
                return 0;
        }
        // The result of ENDDOC is passed on unchanged: 1 on success, or an error code such as
        // SP_ERROR. A caller can so tell a failure at the end from a failed start or page, which
        // gives 0.
        return Escape(dc, ENDDOC, 0, nullptr, nullptr);
    }

    std::string folder;
    // Kept in step with what SetUp saved, so changing one field and saving leaves the others, such
    // as the folder, as they were.
    pdf::PrinterSetup setup;
};

TEST_F(PdfPrinterTest, WinIniAnswersThePdfPrinterUntilADeviceIsSet) {
    char value[256];
    // SetUp removed WIN.INI and the default passed is empty, so the value must come from the
    // profile code itself. It holds device name, driver and port.
    GetProfileString("windows", "device", "", value, sizeof value);
    EXPECT_STREQ(value, "PDF,PDF,PDF:");
    // A null key asks for the names of the keys, each ended by a zero. The string comparison
    // therefore sees the first name only.
    GetProfileString("devices", nullptr, "", value, sizeof value);
    EXPECT_STREQ(value, "PDF");
    // Section and key are spelt in another case than above, since profile lookups ignore case.
    GetProfileString("Devices", "pdf", "", value, sizeof value);
    EXPECT_STREQ(value, "PDF,PDF:");

    // An empty device that was really written counts as an answer. It must win over both the
    // built-in printer and the default \"x\", and the list of devices empties with it.
    ASSERT_TRUE(WriteProfileString("windows", "device", ""));
    GetProfileString("windows", "device", "x", value, sizeof value);
    EXPECT_STREQ(value, "");
    GetProfileString("devices", nullptr, "", value, sizeof value);
    EXPECT_STREQ(value, "");
}

TEST_F(PdfPrinterTest, MeasuresItsPaperAndAnswersTheEscapes) {
    HDC ic = CreateIC("PDF", "PDF", "PDF:", nullptr);
    ASSERT_NE(ic, nullptr);
    POINT pt{};
    ASSERT_GT(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &pt), 0);
    EXPECT_EQ(pt.x, 2480);
    EXPECT_EQ(pt.y, 3508);
    // Filled with 7s so that the zeros checked next can only have come from the escape.
    pt = POINT{7, 7};
    Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &pt);
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
    Escape(ic, GETSCALINGFACTOR, 0, nullptr, &pt);
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_BANDING, 0);
    const int newFrame = NEWFRAME;
    // QUERYESCSUPPORT takes the number of the escape in question through the input pointer, not as
    // its value.
    EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof newFrame, reinterpret_cast<LPCSTR>(&newFrame), nullptr), 1);
    EXPECT_EQ(Escape(ic, 4711, 0, nullptr, nullptr), 0);
    DeleteDC(ic);

    // Landscape letter with banding, as the set-up may choose.
    setup.paper = DMPAPER_LETTER;
    // Landscape swaps the sides: 11 inches * 300 = 3300 across and 8.5 inches * 300 = 2550 down.
    setup.orientation = DMORIENT_LANDSCAPE;
    setup.banding = true;
    ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    // A new context is opened after the save, so that it is built from the changed set-up.
    ic = CreateIC("PDF", "PDF", "PDF:", nullptr);
    Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &pt);
    EXPECT_EQ(pt.x, 3300);
    EXPECT_EQ(pt.y, 2550);
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_BANDING, RC_BANDING);
    DeleteDC(ic);
}

TEST_F(PdfPrinterTest, ReportsItsPaperTable) {
    // A null output buffer asks for the number of entries. This is an ASSERT because the arrays
    // below have room for exactly 5.
    ASSERT_EQ(DeviceCapabilities("PDF", "PDF:", DC_PAPERNAMES, nullptr, nullptr), 5u);
    WORD ids[5];
    // Names come back in fixed slots of 64 bytes, one after another, which this array's layout
    // matches.
    char names[5][64];
    POINT sizes[5];
    DeviceCapabilities("PDF", "PDF:", DC_PAPERS, reinterpret_cast<LPSTR>(ids), nullptr);
    DeviceCapabilities("PDF", "PDF:", DC_PAPERNAMES, names[0], nullptr);
    DeviceCapabilities("PDF", "PDF:", DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), nullptr);
    // Sizes are in tenths of a millimetre and upright: Letter is 8.5 * 254 = 2159 by 11 * 254 =
    // 2794.
    const struct {
        WORD id;
        const char* name;
        LONG width, height;
    } expected[] = {{1, "Letter", 2159, 2794},
                    {5, "Legal", 2159, 3556},
                    {8, "A3", 2970, 4200},
                    {9, "A4", 2100, 2970},
                    {11, "A5", 1480, 2100}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ids[i], expected[i].id);
        EXPECT_STREQ(names[i], expected[i].name);
        EXPECT_EQ(sizes[i].x, expected[i].width);
        EXPECT_EQ(sizes[i].y, expected[i].height);
    }
    // The failure value is -1, seen here as the largest DWORD because the function returns an
    // unsigned number.
    EXPECT_EQ(DeviceCapabilities("PDF", "PDF:", 999, nullptr, nullptr), static_cast<DWORD>(-1));
}

TEST_F(PdfPrinterTest, EscapesMakeOnePagePerFrameInTheOutputFolder) {
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    ASSERT_NE(dc, nullptr);
    // The name is given in the ANSI code page, where E8 is one byte. The file name and the PDF
    // title must both hold it as UTF-8, the two bytes C3 A8.
    ASSERT_GT(PrintByEscapes(dc, "Mod\xE8le CDM", 3), 0);
    EXPECT_EQ(test_hooks::PrinterEscapeCount(NEWFRAME), 3);
    ASSERT_EQ(FilesIn(folder), std::vector<std::string>{"Mod\xC3\xA8le CDM.pdf"});
    const std::string pdfPath = folder + "/Mod\xC3\xA8le CDM.pdf";
    EXPECT_EQ(PdfInfo(pdfPath, "Pages"), "3");
    EXPECT_EQ(PdfInfo(pdfPath, "Title"), "Mod\xC3\xA8le CDM");
    // Extracting page 2 alone shows that the pages are in order and that each frame's text stayed
    // on its own page.
    EXPECT_NE(Shell("pdftotext -f 2 -l 2 '" + pdfPath + "' -").find("Page 2"), std::string::npos);
    DeleteDC(dc);
}

TEST_F(PdfPrinterTest, BandsCoverThePageOnceThenEndIt) {
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    const char name[] = "banded";
    ASSERT_GT(Escape(dc, STARTDOC, sizeof name, name, nullptr), 0);
    for (int page = 0; page < 2; ++page) {
        RECT band{};
        // The first NEXTBAND of a page gives the whole page as a single band. The second gives an
        // empty rectangle, which tells the caller that the page is finished, and the next call
        // starts another page.
        ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
        EXPECT_EQ(band.right, 2480);
        EXPECT_EQ(band.bottom, 3508);
        TextOut(dc, 100, 100, "band", 4);
        ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
        EXPECT_TRUE(IsRectEmpty(&band));
    }
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    // No NEWFRAME was sent, so the two pages counted below were ended by the bands alone.
    EXPECT_EQ(test_hooks::PrinterEscapeCount(NEWFRAME), 0);
    EXPECT_EQ(PdfInfo(folder + "/banded.pdf", "Pages"), "2");
    DeleteDC(dc);
}

TEST_F(PdfPrinterTest, CopiesAreAlwaysOne) {
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    const int asked = 99;
    int got = 0;
    // The call succeeds although 99 copies are not granted; the number really allowed comes back
    // through the output pointer.
    EXPECT_GT(Escape(dc, SETCOPYCOUNT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), &got), 0);
    EXPECT_EQ(got, 1);
    // The refused request is still recorded, so a test can see what the caller asked for.
    EXPECT_EQ(test_hooks::LastRequestedCopies(), 99);
    DeleteDC(dc);
}

// A driver set up to make copies grants up to its number and repeats each page ended.
TEST_F(PdfPrinterTest, DriverCopiesRepeatEachPageAsDrawn) {
    setup.driverCopies = 2;
    ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    int got = 0;
    // Requests are held between 1 and the driver's 2: 5 becomes 2 and 0 becomes 1. The order
    // matters, since the last pair leaves 2 copies in force for the document printed below.
    for (auto [asked, granted] : {std::pair{5, 2}, {1, 1}, {0, 1}, {2, 2}}) {
        EXPECT_GT(Escape(dc, SETCOPYCOUNT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), &got), 0);
        EXPECT_EQ(got, granted) << asked;
    }
    // Two pages drawn and two copies granted make the four pages counted next.
    ASSERT_EQ(PrintByEscapes(dc, "copies", 2), 1);
    EXPECT_EQ(PdfInfo(folder + "/copies.pdf", "Pages"), "4");
    // One text per sheet, pages separated by form feeds.
    const std::string text = Shell("pdftotext '" + folder + "/copies.pdf' -");
    std::vector<std::string> sheets;
    // Cuts the text at each form feed, with at moving to just after the one found. Text after the
    // last form feed is not a sheet and is left out.
    for (std::size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1) {
        const std::string sheet = text.substr(at, next - at);
        // Keeping the first line drops the trailing newlines that pdftotext adds.
        sheets.push_back(sheet.substr(0, sheet.find('\n')));
    }
    // Copies follow their page directly: 1, 1, 2, 2 and not 1, 2, 1, 2.
    EXPECT_EQ(sheets, (std::vector<std::string>{"Page 1", "Page 1", "Page 2", "Page 2"}));
    DeleteDC(dc);
}

TEST_F(PdfPrinterTest, DocumentNamesBecomeSafeFileNames) {
    const struct {
        const char* doc;
        const char* file;
    } cases[] = {
        {"a/b\\c", "abc.pdf"},
        {"..", "Document.pdf"},
        {"../../etc/passwd", "etcpasswd.pdf"},
        {"", "Document.pdf"},
        {"tab\there\x01\x7F", "tabhere.pdf"},
        {"  .hidden ", "hidden.pdf"},
        {"caf\xE9", "caf\xC3\xA9.pdf"},
        {"Description of Model: Library loans", "Description of Model Library loans.pdf"},
        {"C:\\a<b>\"c\"|d?e*", "Cabcde.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdf::DocumentFileName(c.doc), c.file) << c.doc;
    // At most 200 bytes of name plus the 4 of \".pdf\".
    EXPECT_LE(pdf::DocumentFileName(std::string(500, 'x')).size(), 204u);

    // Printed for real, each lands in the folder and nowhere else.
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    for (const auto& c : cases)
        ASSERT_GT(PrintByEscapes(dc, c.doc, 1), 0) << c.doc;
    DeleteDC(dc);
    // Two of the nine names, \"..\" and the empty one, both become Document.pdf. Nine files can
    // only be there if the second did not overwrite the first.
    EXPECT_EQ(FilesIn(folder).size(), std::size(cases));
    for (const std::string& name : FilesIn(folder))
        EXPECT_EQ(name.find('/'), std::string::npos);
}

TEST_F(PdfPrinterTest, ASecondDocumentOfTheSameNameKeepsTheFirst) {
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    ASSERT_GT(PrintByEscapes(dc, "Report", 1), 0);
    // The bytes are kept so that the later comparison shows the first file untouched, not merely
    // still present.
    const std::string first = ReadFile(folder + "/Report.pdf");
    ASSERT_GT(PrintByEscapes(dc, "Report", 2), 0);
    DeleteDC(dc);
    const auto names = FilesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ReadFile(folder + "/Report.pdf"), first);
    // The stamped name is expected first in the list because a space sorts before the dot of
    // \"Report.pdf\".
    EXPECT_EQ(names[0].rfind("Report ", 0), 0u);  // "Report <time stamp>.pdf"
}

TEST_F(PdfPrinterTest, AMissingOrReadOnlyFolderFailsTheDocument) {
    setup.folder = folder + "/missing";
    ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    // A folder that does not exist is an error and is not created; the listing at the end of the
    // test finds only \"locked\".
    EXPECT_EQ(PrintByEscapes(dc, "x", 1), 0);
    DeleteDC(dc);

    setup.folder = folder + "/locked";
    std::filesystem::create_directory(setup.folder);
    // The owner may read and enter the folder but not write in it.
    chmod(setup.folder.c_str(), 0500);
    ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    if (access(setup.folder.c_str(), W_OK) != 0) {  // root writes anywhere
        EXPECT_EQ(PrintByEscapes(dc, "x", 1), 0);
    }
    DeleteDC(dc);
    chmod(setup.folder.c_str(), 0700);
    EXPECT_TRUE(std::filesystem::is_empty(setup.folder));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"locked"}));
}

TEST_F(PdfPrinterTest, AnAbortedDocumentLeavesNothing) {
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    const char name[] = "aborted";
    ASSERT_GT(Escape(dc, STARTDOC, sizeof name, name, nullptr), 0);
    TextOut(dc, 10, 10, "x", 1);
    // One page is finished before the abort, so the document already has content to throw away.
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    ASSERT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // A file the user named: the same.
    const std::string named = folder + "/named.pdf";
    // Here the port is a path, so the document's own name has no say in the file name, as the last
    // print of this test shows.
    HDC toFile = CreateDC("PDF", "PDF", named.c_str(), nullptr);
    ASSERT_GT(Escape(toFile, STARTDOC, sizeof name, name, nullptr), 0);
    ASSERT_GT(Escape(toFile, ABORTDOC, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The same context prints again after the abort, so aborting must leave it ready for a new
    // document.
    ASSERT_GT(PrintByEscapes(toFile, "ignored name", 1), 0);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"named.pdf"});
    DeleteDC(toFile);
    DeleteDC(dc);
}

// Sends documents to a print queue, with a script in place of the real lp command. PATH and TMPDIR
// belong to the whole process, so they are changed for one test and put back in TearDown.
class SpoolerTest : public PdfPrinterTest {
protected:
    void SetUp() override {
        PdfPrinterTest::SetUp();
        bin = MakeScratchDir();
        record = MakeScratchDir() + "/lp.log";
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // that follows.
        oldPath = std::getenv("PATH");
        // The scratch folder goes first in PATH so that the script is found ahead of an installed
        // lp. The old entries stay because the script itself needs head.
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        tmp = MakeScratchDir();
        // An empty string here means that TMPDIR was not set, and TearDown then removes the
        // variable.
        oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", tmp.c_str(), 1);
        // Naming a queue sends finished documents to lp instead of leaving them in the output
        // folder.
        setup.queue = "office";
        ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        if (oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp.c_str(), 1);
        PdfPrinterTest::TearDown();
    }
    // A stand-in for lp: each argument on a line of its own, the file's first bytes, then
    // the exit status asked for.
    void InstallLp(int status) {
        // The first loop starts the record afresh with one line per argument. The second ends with
        // the last argument, the PDF's path, in last, and head appends that file's first 5 bytes.
        const std::string script = bin + "/lp";
        WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done > '" + record +
                              "'\nfor a in \"$@\"; do last=\"$a\"; done\nhead -c 5 \"$last\" >> '" + record +
                              "'\nexit " + std::to_string(status) + "\n");
        // Without execute permission the search through PATH would pass the script over.
        chmod(script.c_str(), 0755);
    }

    // The script's folder, the record it writes, and the environment values to restore; tmp is an
    // empty TMPDIR, so leftovers are easy to see.
    std::string bin, record, oldPath, tmp, oldTmp;
};

TEST_F(SpoolerTest, HandsTheFinishedPdfAndItsTitleToLp) {
    InstallLp(0);
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    // The title holds a semicolon, spaces and a tilde. It must reach lp as one argument, which the
    // record shows as a single line.
    ASSERT_GT(PrintByEscapes(dc, "Q3 report; rm -rf ~", 1), 0);
    DeleteDC(dc);
    const std::string log = ReadFile(record);
    // The path follows the title directly and starts with a slash, so lp gets an absolute file
    // name.
    EXPECT_NE(log.find("arg:-d\narg:office\narg:-t\narg:Q3 report; rm -rf ~\narg:/"), std::string::npos)
        << log;
    // The script could read the start of the PDF, so the file was in place while lp ran and was
    // removed afterwards.
    EXPECT_NE(log.find("%PDF-"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));  // the spooled copy is gone
}

TEST_F(SpoolerTest, AFailingLpFailsTheDocumentAndLeavesNothing) {
    InstallLp(1);
    HDC dc = CreateDC("PDF", "PDF", "PDF:", nullptr);
    // SP_ERROR can only come from ENDDOC, as the helper turns earlier failures into 0. It is there
    // that lp's exit status reaches the caller.
    EXPECT_EQ(PrintByEscapes(dc, "x", 1), SP_ERROR);
    DeleteDC(dc);
    // The record shows that lp did run, so the failure comes from its exit status and not from a
    // command that was not found.
    EXPECT_FALSE(ReadFile(record).empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(PdfPrinterTest, TheSetUpDialogSavesWhatItIsAnswered) {
    const PrinterDriver* driver = FindPrinterDriver("pdf.drv");
    ASSERT_NE(driver, nullptr);
    // Names of other drivers, and names that look like paths, must find nothing.
    EXPECT_EQ(FindPrinterDriver("HPPCL5"), nullptr);
    EXPECT_EQ(FindPrinterDriver("../../tmp/evil"), nullptr);
    // Mode 0 does no work and returns the size of the buffer a caller must provide for the device
    // mode.
    ASSERT_GE(driver->extDeviceMode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 124);

    const std::string other = MakeScratchDir();
    std::string shownFolder;
    // The answers are set up beforehand because extDeviceMode does not return until the dialog
    // closes. The lambda fills shownFolder, which is checked after that.
    automation::OnDialogOpen(IDD_PDF_SETUP, [&](HWND dialog) {
        char text[512];
        GetDlgItemText(dialog, IDC_PDF_FOLDER, text, sizeof text);
        shownFolder = text;
        // Paints the dialog now, so that the picture saved next shows finished controls.
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("pdf_printer_setup.png")));
        // The index counts from 0 in the order of the paper table: Letter, Legal, A3.
        SendDlgItemMessage(dialog, IDC_PDF_PAPER, CB_SETCURSEL, 2, 0);  // A3
        automation::ClickControl(dialog, IDC_PDF_LANDSCAPE);
        automation::SetField(dialog, IDC_PDF_FOLDER, other);
        automation::ClickControl(dialog, IDC_PDF_BANDING);
        automation::PressButton(dialog, IDOK);
    });
    DEVMODE mode{};
    char device[] = "PDF", port[] = "PDF:";
    // DM_PROMPT opens the dialog and DM_COPY writes the answers to the output structure. The same
    // mode serves as input and output.
    EXPECT_EQ(
        driver->extDeviceMode(nullptr, nullptr, &mode, device, port, &mode, nullptr, DM_PROMPT | DM_COPY),
        IDOK);
    // The dialog opened with the folder saved by SetUp, before the handler typed a new one.
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    // The folder and banding are not checked through the device mode, so they are read back from
    // the saved set-up.
    const pdf::PrinterSetup saved = pdf::LoadPrinterSetup("PDF");
    EXPECT_EQ(saved.folder, other);
    EXPECT_TRUE(saved.banding);
    HDC ic = CreateIC("PDF", "PDF", "PDF:", nullptr);
    POINT pt{};
    Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &pt);
    // Landscape A3 is 420 mm across: 420 / 25.4 * 300 = 4961, rounded. A new context picks up the
    // choice from what the dialog saved.
    EXPECT_EQ(pt.x, 4961);  // A3 across
    EXPECT_EQ(pt.y, 3508);
    DeleteDC(ic);

    // Cancel keeps the set-up as it was.
    automation::OnDialogOpen(IDD_PDF_SETUP, [](HWND dialog) {
        // The field is changed before Cancel is pressed, so a dialog that saved anyway would be
        // caught.
        automation::SetField(dialog, IDC_PDF_FOLDER, "/nowhere");
        automation::PressButton(dialog, IDCANCEL);
    });
    // No output structure is passed, so the stored set-up is the place to look for a change.
    EXPECT_EQ(driver->extDeviceMode(nullptr, nullptr, nullptr, device, port, nullptr, nullptr, DM_PROMPT),
              IDCANCEL);
    EXPECT_EQ(pdf::LoadPrinterSetup("PDF").folder, other);
}

}  // namespace
}  // namespace tq::test

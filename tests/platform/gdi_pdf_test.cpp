/*
 * Prints through the StartDoc, StartPage, EndPage and EndDoc calls and looks at what is left on
 * disk. The output file may appear only once EndDoc succeeds; an aborted document, or one whose
 * context is deleted while it is open, must leave the folder empty. Each test works in a scratch
 * folder of its own, so counting files there is a fair check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/pdf_printer.h"
#include "tests/support/test_env.h"

namespace {

// Puts text, a hatched rectangle, a line and a filled box on the current page. Each created object
// is deselected before it is deleted, since deleting a selected object fails.
void DrawPage(HDC dc) {
    HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TextOut(dc, 100, 100, "Dictionary report", 17);
    SelectObject(dc, old);
    DeleteObject(font);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
    SelectObject(dc, hatch);
    Rectangle(dc, 100, 200, 900, 500);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
    MoveToEx(dc, 100, 600, nullptr);
    LineTo(dc, 2000, 600);
    RECT r{100, 700, 400, 800};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

}  // namespace

TEST(GdiPdf, DocumentAppearsOnlyWhenComplete) {
    const std::string dir = tq::test::MakeScratchDir();
    const std::string out = dir + "/report.pdf";
    // The third argument is the port; a path there makes the document go to that file.
    HDC dc = CreateDC(TQ_PDF_DRIVER, "PDF", out.c_str(), nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10));  // no page yet
    // The title is split in two because a hex escape takes in all the hex digits after it: \xAB
    // followed by CDM would swallow the C and D.
    DOCINFO di{sizeof(DOCINFO),
               "Model \xAB"
               "CDM\xBB",
               nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    // The refused second start must not disturb the open document, which goes on to print its two
    // pages.
    EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        DrawPage(dc);
        ASSERT_GT(EndPage(dc), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    ASSERT_GT(EndDoc(dc), 0);
    const std::string pdf = tq::test::ReadFile(out);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // The page tree's count stands in the file as plain text, so two pages can be checked without
    // a PDF reader.
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // Nothing but the document is left in the folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    DeleteDC(dc);
}

TEST(GdiPdf, AbortedOrUnfinishedDocumentsLeaveNothing) {
    const std::string dir = tq::test::MakeScratchDir();
    tq::pdf::PrinterSetup setup;
    setup.folder = dir;
    ASSERT_TRUE(tq::pdf::SavePrinterSetup("PDF", setup));
    HDC dc = CreateDC(TQ_PDF_DRIVER, "PDF", "PDF:", nullptr);
    ASSERT_NE(dc, nullptr);
    // With no output name the document goes to the port the context was opened on; the next two
    // name a file, which takes precedence.
    DOCINFO toPort{sizeof(DOCINFO), "x", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(dc, &toPort), 0);  // the port writes into the output folder
    EXPECT_GT(AbortDoc(dc), 0);
    const std::string out = dir + "/aborted.pdf";
    DOCINFO di{sizeof(DOCINFO), "x", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    DrawPage(dc);
    EXPECT_GT(AbortDoc(dc), 0);
    // The abort has already closed the document, so there is nothing left to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    const std::string other = dir + "/unfinished.pdf";
    DOCINFO di2{sizeof(DOCINFO), "y", other.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di2), 0);
    // No EndDoc on purpose: deleting the context must drop the open document.
    DeleteDC(dc);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(StartPage(nullptr), SP_ERROR);
}

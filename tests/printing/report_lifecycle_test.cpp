// The report's lifecycle: the page areas of each output kind, the choice of a report file,
// and a report that fails half-way still closes and frees everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini_profile.h"
#include "platform/user/dialog_automation.h"
#include "printing/report_layout.h"
#include "tests/printing/print_support.h"

namespace tq::test {
namespace {

// Drives the report layout through its shared state and checks what comes out: numbers read back
// from the page setup, text extracted from the PDFs, and the files left in the print folder. The
// tests work on one report and one set of options, reached through Report() and ReportOpts().
// ApplyReportDefaults therefore runs before a test sets options of its own, because its first call
// writes the defaults and later calls change nothing. Some tests go through OpenReport, text and
// CloseReport step by step; others hand a whole text to PrintTextDocument, whose window caption
// names the PDF.
class ReportLifecycleTest : public PrintTest {};

TEST_F(ReportLifecycleTest, TheAreasFollowTheOutputKindAndTheFlags) {
    // Twips from the top of the printable area. Kind 1 with a header: the body starts 240 below
    // the header (720 + 240 = 960) and is 14746 - 960 = 13786 high, and the footer starts 240
    // below the body and is 720 high. Without the header the body takes its place and the footer
    // stays put. For kinds 3 and 6 the footer ends at 16186, which is 480 below the area's own
    // 15706.
    const struct {
        int kind;
        int withHeader;
        LONG headerBottom, bodyTop, bodyHeight, bodyBottom, footerTop, footerBottom;
    } cases[] = {
        {1, 1, 720, 960, 13786, 14746, 14986, 15706},  {1, 0, 0, 0, 14746, 14746, 14986, 15706},
        {2, 1, 720, 1200, 13546, 14746, 14986, 15706},  // a text row more below the header
        {3, 1, 720, 0, 15226, 15226, 15466, 16186},     // header and footer go to RTF sections
        {6, 0, 720, 0, 15226, 15226, 15466, 16186},
    };
    ASSERT_EQ(ApplyReportDefaults(), 1);
    for (const auto& c : cases) {
        // Kind and header flag both feed the computation, so they are set before ComputePageAreas;
        // GetPageSetup then gives the result of this pass.
        SetReportOutputKind(c.kind);
        SetWithHeaderFlag(c.withHeader);
        ComputePageAreas();
        const PageSetup p = GetPageSetup();
        EXPECT_EQ(p.areaWidth, 10716);
        EXPECT_EQ(p.areaHeight, 15706);
        EXPECT_EQ(p.headerBottom, c.headerBottom) << c.kind << "/" << c.withHeader;
        EXPECT_EQ(p.bodyTop, c.bodyTop) << c.kind << "/" << c.withHeader;
        EXPECT_EQ(p.bodyHeight, c.bodyHeight) << c.kind << "/" << c.withHeader;
        EXPECT_EQ(p.bodyBottom, c.bodyBottom) << c.kind << "/" << c.withHeader;
        EXPECT_EQ(p.footerTop, c.footerTop) << c.kind << "/" << c.withHeader;
        EXPECT_EQ(p.footerBottom, c.footerBottom) << c.kind << "/" << c.withHeader;
    }
    // The defaults are applied once: a second time changes none of what was set since.
    EXPECT_EQ(ApplyReportDefaults(), 0);
    // Kind 6 without header is the last row of the table, so these are the values the loop left
    // behind; a second round of defaults would have replaced them.
    EXPECT_EQ(GetReportOutputKind(), 6);
    EXPECT_EQ(GetWithHeaderFlag(), 0);
    EXPECT_EQ(GetPageSetup().bodyTop, 0);
}

TEST_F(ReportLifecycleTest, ConversionsRoundHalfUp) {
    // The conversions share one signature, so a table of function pointers covers them. 210 mm is
    // 11905.5 twips and becomes 11906; 1440 twips are 25.4 mm and become 25, while 1446 are 25.51
    // and become 26.
    const struct {
        LONG (*convert)(LONG);
        LONG value, expected;
    } cases[] = {
        {MmToTwips, 210, 11906},
        {MmToTwips, 297, 16838},
        {TwipsToMm, 1440, 25},
        {TwipsToMm, 1446, 26},
        {RoundDivide2_54, 10, 4},
        {RoundMultiply2_54, 10, 25},
        {RoundDivide4_233, 100, 24},
        {RoundMultiply4_233, 10, 42},
        {RoundMultiply4_233, 0, 0},
        // Values on a half exactly: 25 x 2.54 = 63.5, 500 x 4.233 = 2116.5.
        {RoundMultiply2_54, 25, 64},
        {RoundMultiply4_233, 500, 2117},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.convert(c.value), c.expected) << c.value;
}

TEST_F(ReportLifecycleTest, ASecondOpenLeavesTheFirstReportAsItWas) {
    HWND window = MakeTop("First");
    ASSERT_TRUE(OpenReport(window, "First"));
    ASSERT_TRUE(AddParagraph("first text", 0, 0, 0, 0, 0, 31));
    // Position and item count are taken before the second open, as that call could clear or move
    // them without touching the name.
    const LONG y = Report().currentY;
    const std::size_t items = Report().items.size();
    EXPECT_FALSE(OpenReport(MakeTop("Second"), "Second"));
    EXPECT_STREQ(Report().name, "First");
    EXPECT_EQ(Report().owner, window);
    EXPECT_EQ(Report().currentY, y);
    EXPECT_EQ(Report().items.size(), items);
    EXPECT_TRUE(CloseReport(window));
    // The first close ended the report, so a repeated close finds none open and says so instead of
    // closing twice.
    EXPECT_FALSE(CloseReport(window));
    EXPECT_NE(Shell("pdftotext '" + folder + "/First.pdf' -").find("first text"), std::string::npos);
}

TEST_F(ReportLifecycleTest, AReportClosedAfterAFailedPageFreesEverything) {
    HWND window = MakeTop("Failing");
    ASSERT_TRUE(OpenReport(window, "Failing"));
    SetPageHeader("Header");
    SetPageFooter("\\tPage %PAGE%");
    ReportParagraph p{};
    InitParagraph(&p);
    ASSERT_TRUE(BeginParagraph(&p));
    // Asserted while the printer still works, so that the failure further down can come from
    // nothing but the flag set next.
    ASSERT_TRUE(AddReportText("a line on the first page\r\n", 0, -1));
    // The printer fails while the page goes out: the layout stops at the page break.
    SetPrintJobFailed(1);
    // Lines go on being accepted until the page is full, since the failure shows at the page
    // break. 200 is just an upper bound that keeps the loop finite: 80 short lines already fill
    // more than one page in the numbering test. The loop stops at the first refused line.
    bool added = true;
    for (int i = 0; i < 200 && added; ++i)
        added = AddReportText("one more line\r\n", 0, -1);
    EXPECT_FALSE(added);
    EXPECT_TRUE(IsReportFailed());
    EXPECT_EQ(Report().currentBlock, nullptr);
    // The failure has already dropped the current block, so there is no paragraph left to end.
    EXPECT_FALSE(EndParagraph());
    // Closing succeeds even for a failed report: the result tells that an open report was closed,
    // not that a document came out.
    EXPECT_TRUE(CloseReport(window));
    EXPECT_TRUE(Report().items.empty());
    EXPECT_FALSE(Report().headerDefined);
    EXPECT_FALSE(Report().footerDefined);
    EXPECT_TRUE(Report().header.runs.empty());
    EXPECT_TRUE(Report().footer.runs.empty());
    EXPECT_EQ(Report().open, 0);
    EXPECT_TRUE(FilesIn(folder).empty());  // no half document
}

TEST_F(ReportLifecycleTest, PagesAreNumberedFromTheFirstPageNumber) {
    ASSERT_EQ(ApplyReportDefaults(), 1);
    // Set after the defaults, which would otherwise put their own first number back.
    ReportOpts().firstPageNumber = 5;
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(PrintTextDocument(MakeTop("Numbered"), text.c_str(), nullptr, 0));
    const std::string pdf = folder + "/Numbered.pdf";
    ASSERT_EQ(PdfPages(pdf), 2);
    // The -f and -l options count the PDF's own pages from 1, while the text carries the report's
    // numbers: PDF page 1 shows 5 and PDF page 2 shows 6.
    EXPECT_NE(Shell("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Page 5"), std::string::npos);
    EXPECT_NE(Shell("pdftotext -f 2 -l 2 '" + pdf + "' -").find("Page 6"), std::string::npos);
}

// "From page - to page" on the PDF printer: exactly the pages of the range come out, the
// first and the last of it included, each with its own number.
TEST_F(ReportLifecycleTest, APageRangePrintsItsPagesFromTheFirstToTheLast) {
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        int all, from, to;
        std::vector<int> pages;  // the page numbers printed, in order
    };
    // The 150 lines fill three pages. With the all-pages flag set, the range 1 to 9999 does not
    // limit anything; with the flag at 0, both ends of the range are printed.
    const Case cases[] = {
        {"Whole", 1, 1, 9999, {1, 2, 3}},
        {"TwoToThree", 0, 2, 3, {2, 3}},
        {"OneToTwo", 0, 1, 2, {1, 2}},
        {"TwoOnly", 0, 2, 2, {2}},
    };
    ASSERT_EQ(ApplyReportDefaults(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options outlive an iteration, so all three are written for each case.
        ReportOpts().allPages = c.all;
        ReportOpts().fromPage = c.from;
        ReportOpts().toPage = c.to;
        ASSERT_TRUE(PrintTextDocument(MakeTop(c.name), text.c_str(), nullptr, 0));
        const std::string pdf = folder + "/" + c.name + ".pdf";
        ASSERT_EQ(PdfPages(pdf), static_cast<int>(c.pages.size()));
        // The index is the place in the PDF, the vector holds the printed number. For "TwoOnly"
        // the PDF has one page, and page 1 of it must read "Page 2": skipped pages are still
        // counted.
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            const std::string shown = Shell("pdftotext -f " + n + " -l " + n + " '" + pdf + "' -");
            EXPECT_NE(shown.find("Page " + std::to_string(c.pages[i])), std::string::npos) << shown;
        }
    }
}

TEST_F(ReportLifecycleTest, ControlCharactersPrintWithoutHarm) {
    std::string text;
    // Starts at 1 because a zero would end the text at c_str(). Tab, line feed, form feed and
    // carriage return are among the characters, and the single page expected below means that the
    // form feed starts no new one.
    for (int c = 1; c < 32; ++c)
        text += static_cast<char>(c);
    // The space after 7F is needed: a hexadecimal escape takes in every hex digit that follows,
    // and the "e" of "end" is one.
    text += "\x7F end";
    ASSERT_TRUE(PrintTextDocument(MakeTop("Controls"), text.c_str(), nullptr, 1));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(PdfPages(folder + "/Controls.pdf"), 1);
    EXPECT_NE(Shell("pdftotext '" + folder + "/Controls.pdf' -").find("end"), std::string::npos);
    EXPECT_EQ(Report().open, 0);
}

TEST_F(ReportLifecycleTest, TheReportFileIsChosenInTheLastReportFolder) {
    const std::string dir = MakeScratchDir();
    ASSERT_EQ(ApplyReportDefaults(), 1);
    SetReportOutputKind(1);
    EXPECT_FALSE(ChooseReportFile(main, "printed.txt"));  // the printer needs no file

    SetReportOutputKind(2);
    // The answer is queued before the call, because the dialog opens and is answered inside
    // ChooseReportFile.
    automation::AnswerNextFileDialog(dir + "/report.txt");
    ASSERT_TRUE(ChooseReportFile(main, nullptr));
    EXPECT_EQ(std::string(ReportOpts().outputFile), dir + "/report.txt");
    // The folder is remembered with its closing slash and without the file name.
    char saved[1024] = "";
    GetAppIniString("RptPath", saved, sizeof saved, "");
    EXPECT_EQ(std::string(saved), dir + "/");

    // A cancel, or an existing file the user will not replace, keeps the file chosen before.
    SetReportOutputKind(4);
    automation::CancelNextFileDialog();
    EXPECT_FALSE(ChooseReportFile(main, nullptr));
    // The file has to exist before it is chosen, or the question about replacing it would not come
    // up.
    WriteFile(dir + "/old.rtf", "{\\rtf1 kept}");
    automation::AnswerNextFileDialog(dir + "/old.rtf");
    automation::AnswerMessageBox("", IDNO);
    EXPECT_FALSE(ChooseReportFile(main, nullptr));
    // An empty queue proves that both the dialog and the question appeared; a question that was
    // skipped would leave its answer here.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_EQ(std::string(ReportOpts().outputFile), dir + "/report.txt");
    EXPECT_EQ(ReadFile(dir + "/old.rtf"), "{\\rtf1 kept}");
}

}  // namespace
}  // namespace tq::test

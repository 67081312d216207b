// The report's page areas and the layout of text into runs, lines and pages, measured
// without a printer context (a body line of body size x 20 twips).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/report_layout.h"
#include "tests/printing/print_support.h"

namespace tq::test {
namespace {

// Drives the layout engine mostly without opening a report: the fixture applies the defaults,
// fixes the line height and puts the vertical position at the top of the body by hand. Paragraphs
// are then begun, filled and ended through the shared report state, and the tests read back areas,
// runs and positions. The numbers below rest on A4 paper and 240 twips a line, so a change to the
// defaults or the font size shifts the thresholds too.
class ReportLayoutTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_EQ(ApplyReportDefaults(), 1);
        SetBodyFontSize(12);  // 240 twips a line
        Report().currentY = ReportPage().bodyTop;
        Report().pageStart = 1;
    }
    // A comparable copy of a run's text and flags, so that whole lists can be checked with one
    // EXPECT_EQ.
    struct Run {
        std::string text;
        DWORD flags;
        bool operator==(const Run&) const = default;
    };
    static std::vector<Run> Runs(const ReportParagraph& p) {
        std::vector<Run> runs;
        for (const ReportRun& r : p.runs)
            runs.push_back(Run{r.text, r.flags});
        return runs;
    }
};

TEST_F(ReportLayoutTest, A4AreasFollowTheHeaderAndFooterFlags) {
    // The reference follows the live setup, which is why the second half sees the recomputed areas
    // without fetching them again.
    const PageSetup& p = ReportPage();
    EXPECT_EQ(p.pageWidth, 11906);
    EXPECT_EQ(p.pageHeight, 16838);
    EXPECT_EQ(p.areaWidth, 10716);
    EXPECT_EQ(p.areaHeight, 15706);
    EXPECT_EQ(p.headerTop, 0);
    EXPECT_EQ(p.headerBottom, 720);
    // Gaps of 240 twips part the body from header and footer: 720 + 240 = 960 above, 14746 + 240 =
    // 14986 below.
    EXPECT_EQ(p.bodyTop, 960);
    EXPECT_EQ(p.bodyHeight, 13786);
    EXPECT_EQ(p.bodyBottom, 14746);
    EXPECT_EQ(p.footerTop, 14986);
    EXPECT_EQ(p.footerBottom, 15706);
    SetWithHeaderFlag(0);
    // The header flag takes effect on the areas here. The body gains the 960 twips above it, 13786
    // + 960 = 14746, while the footer stays put.
    ComputePageAreas();
    EXPECT_EQ(p.headerBottom, 0);
    EXPECT_EQ(p.bodyTop, 0);
    EXPECT_EQ(p.bodyHeight, 14746);
    EXPECT_EQ(p.footerTop, 14986);
    EXPECT_EQ(p.footerBottom, 15706);
    EXPECT_EQ(ApplyReportDefaults(), 0);  // a second time changes nothing
    EXPECT_EQ(GetWithHeaderFlag(), 0);
}

TEST_F(ReportLayoutTest, ABoxedParagraphIsALineAndItsBorders) {
    ReportParagraph p{};
    InitParagraph(&p);
    SetBlockBorders(&p, 31);
    // One line of 240 plus the borders of 40 and 20 from entries 2 and 3.
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.borderWidths[0], 70);
    EXPECT_EQ(p.borderWidths[1], 70);
    EXPECT_EQ(p.borderWidths[2], 40);
    EXPECT_EQ(p.borderWidths[3], 20);
    EXPECT_EQ(p.width, 10716);
}

TEST_F(ReportLayoutTest, TextSplitsIntoRunsAtTabsAndLineEnds) {
    // A tab marks the run after it and a line end marks the run before it, so "b" carries both
    // flags. Neither a leading tab nor a closing line end leaves an empty run behind.
    const struct {
        const char* text;
        DWORD flags;
        // A limit of 3 keeps two characters, "ab"; -1 sets no limit.
        int limit;
        std::vector<Run> runs;
        // Counts the runs that end in a break, so text after the last line end is not yet a line.
        int lines;
    } cases[] = {
        {"a\tb\r\nc", 0, -1, {{"a", 0}, {"b", RUN_TAB | RUN_BREAK}, {"c", 0}}, 1},
        {"\tx", RUN_BOLD, -1, {{"x", RUN_BOLD | RUN_TAB}}, 0},
        {"", RUN_BREAK, -1, {{"", RUN_BREAK}}, 1},
        {"abcdef", RUN_TAB, 3, {{"ab", RUN_TAB}}, 0},
        {"one\ntwo\r\n",
         RUN_LITERAL,
         -1,
         {{"one", RUN_LITERAL | RUN_BREAK}, {"two", RUN_LITERAL | RUN_BREAK}},
         2},
    };
    for (const auto& c : cases) {
        ReportParagraph p{};
        InitParagraph(&p);
        ASSERT_TRUE(BeginParagraph(&p));
        ASSERT_TRUE(AddReportText(c.text, c.flags, c.limit)) << c.text;
        EXPECT_EQ(Runs(p), c.runs) << c.text;
        EXPECT_EQ(p.lineCount, c.lines) << c.text;
        // The paragraph is a local that the report is still filling, so it is ended before it goes
        // out of scope.
        EndParagraph();
    }
}

TEST_F(ReportLayoutTest, TheFooterTemplateGivesTwoRunsAtItsStops) {
    // The doubled backslashes pass the two characters \t, which the template turns into tabs. The
    // variables stay unexpanded in the runs.
    SetPageFooter("\\t%DATE%\\tPage %PAGE%");
    ASSERT_TRUE(Report().footerDefined);
    const ReportParagraph& f = Report().footer;
    EXPECT_EQ(Runs(f),
              (std::vector<Run>{{"%DATE%", RUN_BOLD | RUN_TAB}, {"Page %PAGE%", RUN_BOLD | RUN_TAB}}));
    ASSERT_EQ(f.tabCount, 2);
    EXPECT_EQ(f.tabPositions[0], 10716 / 2);
    EXPECT_EQ(f.tabKinds[0], 1);
    EXPECT_EQ(f.tabPositions[1], 10716 - 70 - 20);
    EXPECT_EQ(f.tabKinds[1], 2);
    EXPECT_EQ(f.top, ReportPage().footerTop);
    // Away from a page start a header is not set.
    Report().pageStart = 0;
    SetPageHeader("late");
    EXPECT_FALSE(Report().headerDefined);
}

TEST_F(ReportLayoutTest, BlocksAndLinesMoveOnAtTheirThresholds) {
    const LONG bottom = ReportPage().bodyBottom;
    const struct {
        LONG left;
        bool moves;
    } blocks[] = {{720, true}, {721, false}};
    for (const auto& c : blocks) {
        // With 720 left, the position starts 760 above the bottom and the 40 of border uses up the
        // difference. A block needs more than 720, three lines of 240, to stay.
        Report().currentY = bottom - c.left - 40;  // the top border comes first
        ReportParagraph p{};
        InitParagraph(&p);
        SetBlockBorders(&p, 31);
        ASSERT_TRUE(BeginParagraph(&p));
        EXPECT_EQ(Report().currentY == ReportPage().bodyTop, c.moves) << c.left;
        EndParagraph();
    }
    const struct {
        LONG left;
        bool moves;
    } lines[] = {{480, true}, {481, false}};
    for (const auto& c : lines) {
        // Beginning at the top of the body keeps BeginParagraph from changing the page itself; the
        // position is lowered afterwards, so only EnsureLineRoom decides.
        Report().currentY = ReportPage().bodyTop;
        ReportParagraph p{};
        InitParagraph(&p);
        ASSERT_TRUE(BeginParagraph(&p));
        Report().currentY = bottom - c.left;
        // Starting at -1 shows that the flag is written in both cases, also when no new page is
        // needed.
        int newPage = -1;
        ASSERT_TRUE(EnsureLineRoom(&newPage));
        EXPECT_EQ(newPage, c.moves ? 1 : 0) << c.left;
        EndParagraph();
    }
}

TEST_F(ReportLayoutTest, PrintedPageNumbersStartAtTheFirstNumber) {
    ReportOpts().firstPageNumber = 5;
    SetPageCounter(2);
    // The second page of a report numbered from 5: 5 + 2 - 1 = 6.
    EXPECT_EQ(GetPrintedPageNumber(), 6);
}

TEST_F(ReportLayoutTest, ASecondReportCannotOpen) {
    HWND window = MakeTop("First");
    ASSERT_TRUE(OpenReport(window, "First"));
    EXPECT_FALSE(OpenReport(window, "Second"));
    // The refused call must leave the open report untouched, its name included.
    EXPECT_STREQ(Report().name, "First");
    EXPECT_TRUE(CloseReport(window));
    EXPECT_FALSE(CloseReport(window));
}

}  // namespace
}  // namespace tq::test

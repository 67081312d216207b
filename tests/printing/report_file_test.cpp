// The report file of the text and RTF kinds: written beside the old file and put in its place
// only when the report is complete.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/file_replace.h"
#include "platform/user/automation.h"
#include "tests/printing/report_file_support.h"

namespace tq::test {
namespace {

using test_hooks::ReplaceStep;

// Checks how the output kind shapes the page areas, and that a report file replaces an older one
// only when every step of the replacement succeeds. A forced failure at the write, sync or rename
// step must leave the old contents and no temporary file. The failure hook and the queued message
// box answers outlive a single report, so they are cleared between rounds and at teardown.
class ReportFileReplaceTest : public ReportFileTest {
protected:
    void TearDown() override {
        // The hook is released before the base teardown, which may still close an open report and
        // so write its file.
        test_hooks::FailFileReplacementAt(ReplaceStep::kNone);
        automation::ClearAnswers();
        ReportFileTest::TearDown();
    }
};

TEST_F(ReportFileTest, PageAreasMakeRoomForTheFileKinds) {
    // Kind 2 starts its body 240 twips lower than kind 1 but ends it at the same place: 1200 +
    // 13546 and 960 + 13786 are both 14746, 240 above the footer.
    const struct {
        int kind;
        LONG bodyTop, bodyHeight, footerTop;
    } cases[] = {
        {1, 960, 13786, 14986}, {2, 1200, 13546, 14986},  // a text row more below the header: a gap of 480
        {3, 0, 15226, 15466},  // header and footer go into the section's own groups
        {6, 0, 15226, 15466},   {4, 960, 13786, 14986},
    };
    ApplyReportDefaults();
    for (const auto& c : cases) {
        SetReportOutputKind(c.kind);
        ComputePageAreas();
        const PageSetup& p = ReportPage();
        EXPECT_EQ(p.bodyTop, c.bodyTop) << c.kind;
        EXPECT_EQ(p.bodyHeight, c.bodyHeight) << c.kind;
        EXPECT_EQ(p.bodyBottom, c.bodyTop + c.bodyHeight) << c.kind;
        EXPECT_EQ(p.footerTop, c.footerTop) << c.kind;
        EXPECT_EQ(p.footerBottom, c.footerTop + 720) << c.kind;
        EXPECT_EQ(p.headerBottom, 720) << c.kind;
    }
}

TEST_F(ReportFileReplaceTest, AFailedReportLeavesTheOldFileInPlace) {
    for (const int kind : {2, 3, 6}) {
        for (const auto step : {ReplaceStep::kWrite, ReplaceStep::kSync, ReplaceStep::kRename}) {
            // The old file is written anew each round, so one round's result can't hide a fault in
            // the next.
            WriteFile(folder + "/kept.out", "old report");
            test_hooks::FailFileReplacementAt(step);
            automation::AnswerMessageBox("Unable to write", IDOK);
            ASSERT_TRUE(Open(kind, "kept.out")) << kind;
            StartReportSection(1);
            Paragraph("new report");
            // Closing succeeds even though the file was not replaced; only IsReportFailed tells
            // the difference.
            ASSERT_TRUE(Close());
            EXPECT_TRUE(IsReportFailed()) << kind << " " << static_cast<int>(step);
            EXPECT_EQ(ReadFile(path), "old report") << kind << " " << static_cast<int>(step);
            EXPECT_EQ(FilesIn(folder).size(), 1u) << "no temporary left";
            automation::ClearAnswers();
            // Clears the failed state so that the next round opens a fresh report.
            ResetReportState();
        }
    }
    test_hooks::FailFileReplacementAt(ReplaceStep::kNone);
    ASSERT_TRUE(Open(2, "kept.out"));
    StartReportSection(1);
    Paragraph("new report");
    ASSERT_TRUE(Close());
    EXPECT_FALSE(IsReportFailed());
    EXPECT_NE(ReadFile(path).find("new report"), std::string::npos);
}

TEST_F(ReportFileReplaceTest, AFileThatCannotBeMadeKeepsTheReportClosed) {
    automation::AnswerMessageBox("Can't open", IDOK);
    EXPECT_FALSE(Open(3, "missing/report.rtf"));
    // An empty queue shows that the message box really appeared and took its answer.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_FALSE(Report().open);
    // The window made by the failed Open is still usable here, so the refusal comes from the empty
    // file name.
    ReportOpts().outputFile[0] = 0;
    EXPECT_FALSE(OpenReport(window, "No file"));
    SetReportOutputKind(1);
    std::strcpy(ReportOpts().outputFile, (folder + "/printer.out").c_str());
    EXPECT_FALSE(OpenReport(window, "Printer kind to a file"));
    EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace
}  // namespace tq::test

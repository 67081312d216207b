// A PostgreSQL connection cut by the server in the middle of a physical model's extraction
// or comparison, through the run drivers: the extraction fails with its box, leaving the
// user's file as it was, no file beside it and the wait cursor back; the comparison fails
// with its box; in both the server has rolled the transaction back, and the dictionary
// read through a new connection is as it was.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "pdm/pdm_run_engines.h"
#include "platform/user/cursor.h"
#include "repository/run_drivers.h"
#include "repository/run_progress.h"
#include "tests/pdm/pdm_run_fixture.h"
#include "tests/repository/run_dialog_stand_ins.h"
#include "tests/support/folder_listing.h"

namespace tq::test {
namespace {

// The server ends the session that runs it, as an administrator or a failing network would.
constexpr const char* kCutOwnSession = "SELECT pg_terminate_backend(pg_backend_pid())";

class PdmConnectionCutTest : public PdmRunTest {
protected:
    void SetUp() override {
        PdmRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (GetParam() != DbBackend::PostgreSQL) {
            GTEST_SKIP() << "a connection the server cuts is a PostgreSQL case";
        }
        RegisterPdmRunEngines();
        UseRunDialogStandIns("PDM");
        automation::AnswerMessageBox("create the project", IDYES);
        ASSERT_EQ(RunFile(Full(), kRunModeConsolidate), 1) << Messages();
        ASSERT_TRUE(CommitTransaction(nullptr));
        g_runChoice.modelId = ModelId();
        ClearMessagesWindow();
    }
    void TearDown() override {
        test_hooks::OnRunPump(nullptr);
        ResetRunProgressState();
        ResetRunDriverState();
        PdmRunTest::TearDown();
    }
    // An uncommitted row of the current transaction, which only a commit would keep.
    static void AddUncommittedMarker() {
        ASSERT_TRUE(ExecuteSqlText(nullptr, "INSERT INTO CNST(MODL,CNST,NAME) VALUES(1,424242,'marker')"));
    }
    // Runs the command with its boxes answered: first the one whose text holds `first`
    // (empty: none), then the database's reports of the lost connection (at least one),
    // and last the command's failure box, which must come.
    static std::vector<std::string> AnsweringBoxes(const std::string& first, const std::string& failure,
                                                   const std::function<void()>& command) {
        std::vector<std::string> boxes;
        DisplayCapture capture;
        if (!first.empty()) {
            automation::AnswerMessageBox(first, IDYES);
        }
        automation::AnswerMessageBox(failure, IDOK);
        capture.AnswerUpTo(4, "SQL Error");
        command();
        boxes = capture.Boxes();
        EXPECT_FALSE(boxes.empty());
        if (!boxes.empty()) {
            EXPECT_NE(boxes.back().find(failure), std::string::npos) << boxes.back();
        }
        const auto lost = [](const std::string& box) { return box.rfind("SQL Error: ", 0) == 0; };
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), lost));
        return boxes;
    }
};

TEST_P(PdmConnectionCutTest, AnExtractionCutByTheServerLeavesTheOldFileAndNothingElse) {
    const std::string path = Path("kept.pdm");
    WriteFile(path, "old content");
    // The index section, halfway through the class sections, is read from a view that
    // ends the session reading it.
    ASSERT_TRUE(RunAndCommit("ALTER TABLE MPDINDX RENAME TO MPDINDX_HELD"));
    ASSERT_TRUE(
        RunAndCommit("CREATE VIEW MPDINDX AS SELECT h.* FROM MPDINDX_HELD h, (SELECT "
                     "pg_terminate_backend(pg_backend_pid()) AS cut) c WHERE c.cut"));
    AddUncommittedMarker();
    const HCURSOR before = GetCursor();
    CopyStringN(g_runChoice.filePath, path.c_str(), kPathChars - 1);
    ExtractionRequest request{0, nullptr, "", "", ""};
    const std::vector<std::string> boxes =
        AnsweringBoxes("already exists", "The extraction has not been completed.",
                       [&] { EXPECT_EQ(ExtractModel(nullptr, &request), 0); });
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"full.pdm", "kept.pdm"}));
    EXPECT_EQ(GetCursor(), before);
    EXPECT_NE(Messages().find("End of the extraction"), std::string::npos) << Messages();
    ReconnectAsAdmin();
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM CNST WHERE CNST=424242"), 0);
}

TEST_P(PdmConnectionCutTest, AComparisonCutByTheServerFailsAndChangesNothing) {
    const std::string before = DumpDictionary();
    const std::string file = ReadFile(Full());
    // Another session ends the run's among its objects.
    const long pid = QueryNumber("SELECT pg_backend_pid()");
    ASSERT_GT(pid, 0);
    int pumps = 0;
    test_hooks::OnRunPump([&] {
        if (++pumps == 5) {
            EXPECT_TRUE(RunAdminSql(source_, "SELECT pg_terminate_backend(" + std::to_string(pid) + ")"));
        }
    });
    AddUncommittedMarker();
    g_runChoice.mode = kRunModeCompare;
    ConsolidationRequest request{0, nullptr, ""};
    CopyStringN(request.filePath, Full().c_str(), kPathChars - 1);
    AnsweringBoxes("", "The comparison has not been completed.",
                   [&] { EXPECT_EQ(CompareModelFile(nullptr, &request), 0) << Messages(); });
    test_hooks::OnRunPump(nullptr);
    EXPECT_GE(pumps, 5);
    EXPECT_EQ(ReadFile(Full()), file);
    EXPECT_NE(Messages().find("End of the comparison"), std::string::npos) << Messages();
    ReconnectAsAdmin();
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM CNST WHERE CNST=424242"), 0);
    EXPECT_EQ(DumpDictionary(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmConnectionCutTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

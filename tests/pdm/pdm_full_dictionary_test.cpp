// An SQLite dictionary whose file fills in the middle of a run: SQLite rolls that run back
// itself, and the session goes on as it stood before: every later run is one transaction of
// its own, which keeps nothing when it fails halfway or is answered No at its end. Where the
// connection cannot be brought back to that, it is closed, and the user told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_driver.h"
#include "tests/pdm/pdm_file_builder.h"
#include "tests/pdm/pdm_run_fixture.h"

namespace tq::test {
namespace {

class PdmFullDictionaryTest : public PdmRunTest {
protected:
    void SetUp() override {
        PdmRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (GetParam() != DbBackend::SQLite) {
            GTEST_SKIP() << "a page limit of the file is an SQLite case";
        }
        // Sixty tables need pages the file does not have yet.
        ASSERT_TRUE(GeneratePdmModelFile(Path("big.pdm"), 60));
    }
    void TearDown() override {
        test_hooks::FailTransactionRecovery(false);
        PdmRunTest::TearDown();
    }
    // The file may grow by `pages` pages more, for this connection.
    static void LimitGrowth(long pages) {
        const long now = QueryNumber("PRAGMA page_count");
        ASSERT_GT(now, 0);
        ASSERT_EQ(QueryNumber("PRAGMA max_page_count=" + std::to_string(now + pages)), now + pages);
        RollbackTransaction(nullptr);
    }
    // A consolidation of the generated file that creates its project and model; `answer` is
    // given to the question before the commit (0: not asked).
    int RunBig(int answer) {
        automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Run(Path("big.pdm"), kRunModeConsolidate, "Generated GEN", "GEN");
        run.options.Confirmation = answer != 0 ? 1 : 0;
        if (answer != 0) {
            automation::AnswerMessageBox("Do you want to commit the consolidation ?", answer);
        }
        ClearMessagesWindow();
        return ConsolidatePdmModelFile(nullptr, &run);
    }
    // What the dictionary holds, its projects included.
    static std::string Held() {
        const std::string held =
            "PROJ " + std::to_string(QueryNumber("SELECT COUNT(*) FROM PROJ")) + "\n" + DumpDictionary();
        RollbackTransaction(nullptr);
        return held;
    }
};

TEST_P(PdmFullDictionaryTest, EveryRunAfterOneThatFilledTheFileIsATransactionOfItsOwn) {
    const std::string before = Held();
    struct Case {
        const char* what;
        long growth;  // pages the file may take
        int answer;
        int result;
    };
    const Case cases[] = {
        {"the run that fills the file", 0, 0, 0},
        {"the next that fills it too", 0, 0, 0},
        {"one answered No", 100000, IDNO, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitGrowth(c.growth);
        DisplayCapture capture;
        capture.AnswerUpTo(4, "SQL Error");
        EXPECT_EQ(RunBig(c.answer), c.result) << Messages();
        // The user hears of the full disk, and of nothing the program failed at after it.
        int errors = 0;
        for (const std::string& box : capture.Boxes()) {
            if (box.rfind("SQL Error: ", 0) == 0) {
                ++errors;
                EXPECT_NE(box.find("database or disk is full"), std::string::npos) << box;
            }
        }
        EXPECT_EQ(errors > 0, c.growth == 0);
        EXPECT_TRUE(IsDictionaryConnected());
        EXPECT_EQ(Held(), before);
    }
    // And a run answered Yes keeps all it wrote.
    EXPECT_EQ(RunBig(IDYES), 1) << Messages();
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MPDTABL"), 60);
}

TEST_P(PdmFullDictionaryTest, AConnectionThatCannotEndItsTransactionIsClosedAndTheUserTold) {
    const std::string before = Held();
    LimitGrowth(0);
    test_hooks::FailTransactionRecovery(true);
    {
        DisplayCapture capture;
        capture.AnswerUpTo(4, "SQL Error");
        EXPECT_EQ(RunBig(0), 0);
        const std::vector<std::string> boxes = capture.Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(),
                  "SQL Error: The connection to the dictionary could not end its transaction, and would have "
                  "kept every later change at once, whether its run went through or not: it has been closed. "
                  "Connect again to go on.");
    }
    EXPECT_FALSE(IsDictionaryConnected());
    // What ends a transaction afterwards finds none, and says nothing more.
    {
        DisplayCapture capture;
        EXPECT_FALSE(RollbackTransaction(nullptr));
        EXPECT_FALSE(CommitTransaction(nullptr));
        EXPECT_EQ(capture.Boxes(), std::vector<std::string>{});
    }
    test_hooks::FailTransactionRecovery(false);
    ReconnectAsAdmin();
    EXPECT_EQ(Held(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, PdmFullDictionaryTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

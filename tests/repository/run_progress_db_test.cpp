// A run cancelled from its progress dialog on every backend: the engine stops at its next
// object and rolls back, so none of the rows it wrote before stays.

#include <gtest/gtest.h>

#include <string>

#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/projects.h"
#include "repository/run_context.h"
#include "repository/run_progress.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

int g_written = 0;

// Writes one project per object, in one transaction, and rolls back when stopped.
int ProjectWritingEngine(HWND window, RunContext*) {
    for (int i = 0; i < 4; ++i) {
        if (IsOperationCancelled()) {
            RollbackTransaction(window);
            return 0;
        }
        ProjectRecord p{};
        const std::string name = "Project " + std::to_string(i);
        CopyStringN(p.name, name.c_str(), 30);
        CopyStringN(p.code, name.c_str(), 30);
        if (!InsertProject(window, &p)) {
            RollbackTransaction(window);
            return 0;
        }
        ++g_written;
        if (i == 1) {
            PostMessage(GetProgressDialog(), WM_COMMAND, IDCANCEL, 0);
        }
        PumpRunMessages();
    }
    return CommitTransaction(window) ? 1 : 0;
}

class RunProgressDbTest : public DictionaryTest {
protected:
    void TearDown() override {
        automation::ClearAnswers();
        ResetRunProgressState();
        DictionaryTest::TearDown();
    }
};

TEST_P(RunProgressDbTest, ACancelledRunLeavesNothingOfWhatItWrote) {
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "admin", kAdminPassword, FALSE, FALSE), 0);
    SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
    RunContext run;
    InitRunContext(&run);
    g_written = 0;
    automation::AnswerMessageBox("stop the consolidation", IDYES);
    EXPECT_EQ(RunUnderProgressDialog(nullptr, &run, ProjectWritingEngine), 0);
    EXPECT_EQ(g_written, 2);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);

    // Cancel then No: the run goes on and its rows stay.
    g_written = 0;
    automation::AnswerMessageBox("stop the consolidation", IDNO);
    EXPECT_EQ(RunUnderProgressDialog(nullptr, &run, ProjectWritingEngine), 1);
    EXPECT_EQ(g_written, 4);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM PROJ"), 4);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RunProgressDbTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

// A run under its progress dialog on every backend: cancelled, the engine stops at its next
// object and rolls back, so none of the rows it wrote before stays; a statement that meets
// another user's lock tells what holds it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "dictionary_db/db_connection.h"
#include "foundation/application.h"
#include "foundation/ini_profile.h"
#include "foundation/other_user_wait.h"
#include "foundation/status_bar.h"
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

std::function<void()> g_step;

int StepEngine(HWND, RunContext*) {
    g_step();
    return 1;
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

// A run's statement held by another user's lock says, while it waits and in the box at its
// bound, what holds it: on SQLite a run that has written has the file's one turn to write, so
// only another's reading can; otherwise another run that changed the same objects.
TEST_P(RunProgressDbTest, AWaitForAnotherUserTellsWhatHoldsTheRun) {
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "admin", kAdminPassword, FALSE, FALSE), 0);
    SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
    HWND frame = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetAppInstance(), nullptr);
    RegisterStatusBarClass(GetAppInstance());
    HWND bar = CreateStatusBarWindow(GetAppInstance(), frame, WS_CHILD | WS_VISIBLE);
    HWND previousBar = SetCurrentStatusBar(bar);
    const bool sqlite = GetParam() == DbBackend::SQLite;
    const std::string changed = "whose run has changed the same objects and has not ended",
                      reads = "whose run reads this dictionary and has not ended",
                      changedBox =
                          "Another user's run has changed the same objects and has not ended within 0",
                      readsBox = "Another user's run reads this dictionary and has not ended within 0";
    struct Case {
        const char* what;
        bool written;
        std::string waiting, givenUp;
    };
    const Case cases[] = {
        {"a run that has only read", false, changed, changedBox},
        {"a run that has written", true, sqlite ? reads : changed, sqlite ? readsBox : changedBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string told;
        g_step = [&] {
            if (c.written) {
                ProjectRecord p{};
                CopyStringN(p.name, "Held", 30);
                CopyStringN(p.code, "HELD", 30);
                ASSERT_EQ(InsertProject(nullptr, &p), 1);
            } else {
                ASSERT_GE(QueryNumber("SELECT COUNT(*) FROM PROJ"), 0);
            }
            // A wait that its second try ends, its text read while it lasts.
            WriteAppIniInt("RowWaitSeconds", 60);
            test_hooks::OnOtherUserWait([&] { told = GetStatusBarData(bar)->text; });
            bool held = true;
            EXPECT_TRUE(WaitOutRowLocks(nullptr, [&] { return !std::exchange(held, false); }));
            test_hooks::OnOtherUserWait(nullptr);
            // A wait given up at once.
            WriteAppIniInt("RowWaitSeconds", 0);
            automation::AnswerMessageBox("has not ended within 0 seconds", IDOK);
            EXPECT_FALSE(WaitOutRowLocks(nullptr, [] { return false; }));
            RollbackTransaction(nullptr);
        };
        automation::ClearPrompts();
        RunContext run;
        InitRunContext(&run);
        RunUnderProgressDialog(nullptr, &run, StepEngine);
        EXPECT_NE(told.find(c.waiting), std::string::npos) << told;
        std::string boxes;
        for (const automation::Prompt& p : automation::Prompts()) {
            boxes += p.kind == "MessageBox" ? p.text + "\n" : "";
        }
        EXPECT_NE(boxes.find(c.givenUp), std::string::npos) << boxes;
    }
    SetCurrentStatusBar(previousBar);
    DestroyWindow(frame);
}

INSTANTIATE_TEST_SUITE_P(Backends, RunProgressDbTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

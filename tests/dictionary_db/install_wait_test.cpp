// An installation that finds another user's installation of the same dictionary under way
// (on PostgreSQL, where two programs run side by side) waits for it, told in the status bar.
// The user may stop the wait with the dialog's Cancel, and it gives up at its bound
// ("CreationWaitSeconds"). Either way this program installs nothing, says plainly that another
// user is installing, and its login fails without a second message; once the other
// installation has committed, the next login finds the dictionary and logs in at once.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/ini_profile.h"
#include "foundation/other_user_wait.h"
#include "foundation/status_bar.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"
#include "tests/dictionary_db/child_process.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

// Child role: another user's installation, held just before its commit until told.
int InstallHeldRole(const ChildArgs& args) {
    test_hooks::OnInstallBeforeCommit([&args] {
        args.Report("installing", "1");
        WaitForFile(args.dir + "/commit", std::chrono::seconds(300));
    });
    SetDbErrorDisplayMode(kDbShowInMessages);
    const bool installed = InstallDictionary(nullptr, FALSE, kAdminPassword) != 0;
    args.Report("installed", installed ? "1" : "0");
    return installed ? 0 : 1;
}
const ChildRoleRegistration kInstallHeld("install-held", InstallHeldRole);

std::string StatusText() {
    const StatusBarData* bar = GetStatusBarData(GetStatusBarWindow());
    return bar != nullptr ? bar->text : "";
}

class InstallWaitTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        WriteAppIniInt("DictPasswordCost", 10);
        UseDictionaryDialogs();
        // A frame with its status bar, where the wait is told.
        frame_ = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetAppInstance(), nullptr);
        RegisterStatusBarClass(GetAppInstance());
        SetCurrentStatusBar(CreateStatusBarWindow(GetAppInstance(), frame_, WS_CHILD | WS_VISIBLE));
    }
    void TearDown() override {
        test_hooks::OnOtherUserWait(nullptr);
        WriteAppIniString("CreationWaitSeconds", nullptr);
        LogOutDictionaryUser(nullptr);
        SetInstallDialogRunner(nullptr);
        SetAdminPasswordPrompt(nullptr);
        if (frame_ != nullptr) {
            DestroyWindow(frame_);
        }
        ResetStatusBarState();
        DbTest::TearDown();
    }

    HWND frame_ = nullptr;
};

TEST_P(InstallWaitTest, AWaitStoppedOrGivenUpInstallsNothingAndSaysAnotherUserIsInstalling) {
    enum class End { kCancel, kBound };
    for (End end : {End::kCancel, End::kBound}) {
        SCOPED_TRACE(end == End::kCancel ? "Cancel" : "bound");
        // A fresh empty database for each way the wait ends.
        DiscardDictionaryConnection(nullptr);
        source_ = MakeTestDataSource(DbBackend::PostgreSQL);
        ASSERT_FALSE(source_.name.empty());
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                             source_.password.c_str()));
        ChildProcess other("install-held", source_, {});
        ASSERT_EQ(other.WaitForReport("installing"), "1");

        WriteAppIniInt("CreationWaitSeconds", end == End::kBound ? 1 : 600);
        HWND dialog = nullptr;
        std::string told;
        test_hooks::OnOtherUserWait([&] {
            if (told.empty()) {
                told = StatusText();
                if (end == End::kCancel) {
                    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            }
        });
        DisplayCapture capture;
        automation::ClearPrompts();
        automation::AnswerMessageBox("install these tables", IDOK);
        automation::AnswerMessageBox("Another user is installing the dictionary in this database", IDOK);
        automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND d) {
            dialog = d;
            automation::SetField(d, IDC_INSTALL_PASSWORD, "Mine 1");
            automation::SetField(d, IDC_INSTALL_CONFIRM, "Mine 1");
            automation::PressButton(d, IDOK);
        });
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, TRUE, FALSE), 3);
        EXPECT_TRUE(LoginFailureWasTold());
        EXPECT_TRUE(automation::PendingAnswers().empty());
        EXPECT_EQ(
            told,
            "Waiting for another user, who is installing the dictionary in this database... (Cancel stops "
            "waiting)");
        EXPECT_EQ(StatusText(), "");
        for (const std::string& line : capture.messages) {
            EXPECT_EQ(line.find("Adding the table"), std::string::npos) << line;
        }
        test_hooks::OnOtherUserWait(nullptr);

        // Declining the installation offered next is not taken for that: its failure is told.
        automation::AnswerMessageBox("install these tables", IDOK);
        automation::OnDialogOpen(IDD_INSTALL_DICTIONARY,
                                 [](HWND d) { automation::PressButton(d, IDCANCEL); });
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, TRUE, FALSE), 3);
        EXPECT_FALSE(LoginFailureWasTold());

        // The other installation commits: the next login finds it and offers nothing.
        other.Tell("commit", "");
        EXPECT_EQ(other.WaitForReport("installed"), "1");
        EXPECT_EQ(other.Wait(), 0);
        automation::ClearPrompts();
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, TRUE, FALSE), 0);
        EXPECT_FALSE(LoginFailureWasTold());
        EXPECT_TRUE(automation::Prompts().empty());
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS"), 1);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SYST WHERE NAME='METARELS'"), 1);
        RollbackTransaction(nullptr);
        LogOutDictionaryUser(nullptr);
    }
}

// SQLite takes one writer at a time: its own write lock orders two installations, and the
// driver waits it out (the two-program test of the shell covers it).
INSTANTIATE_TEST_SUITE_P(Backends, InstallWaitTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test

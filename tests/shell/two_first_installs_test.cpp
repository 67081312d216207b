// Two programs started at once on one empty database, as two users on two machines meet it:
// both are offered the installation and both answer it. The first is held inside its
// installation, just before its commit, until the second has gone as far as it can; then the
// first commits. The dictionary is installed once, and the second, which has waited for the
// first's installation, logs in to the dictionary the first made, with no error shown.
//
// Each program is a process of its own, forked from this test, with its own settings and
// runtime folders (so that neither takes the other for a copy of itself to bring forward).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/other_user_wait.h"
#include "foundation/status_bar.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

constexpr const char* kAdminPw = "Admin Pw";

std::string StatusText() {
    const StatusBarData* bar = GetStatusBarData(GetStatusBarWindow());
    return bar != nullptr ? bar->text : "";
}

// The database layer's Messages lines of this process, on their way to the Messages window
// (which closes with the installation dialog that owns it).
std::string g_lines;
DbMessagesSink g_messages = nullptr;

bool NoteLine(HWND owner, const char* line) {
    g_lines += std::string(line) + "\n";
    return g_messages == nullptr || g_messages(owner, line);
}

// What one program showed and how it ended, as its process wrote it down.
struct Outcome {
    bool connected = false;
    std::string user;
    std::vector<std::string> boxes;     // every message box, answered or not
    std::vector<std::string> failures;  // prompts nobody answered
    std::string messages;               // the database layer's Messages lines
};

class TwoFirstInstallsTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        source_ = MakeTestDataSource(GetParam());
        ASSERT_FALSE(source_.name.empty());
        // Both machines name the one empty database in their settings.
        WriteAppIniString("DefaultDtbs", source_.name.c_str());
        WriteAppIniString("DefaultUser", source_.user.empty() ? "tq" : source_.user.c_str());
        WriteAppIniString("DefaultDictUser", "ADMIN");
        // Only the test ends a wait for the other installation.
        WriteAppIniInt("CreationWaitSeconds", 600);
        shared_ = MakeScratchDir();
        release_ = shared_ + "/release";
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        WriteAppIniString("CreationWaitSeconds", nullptr);
        LogOutDictionaryUser(nullptr);
        ResetDbConnectionState();
        ShellFixture::TearDown();
    }

    // Starts the program in a process of its own, which answers the connect dialog, the
    // question to install and the installation dialog as a user would (noting in its folder
    // when it presses Create); `prepare` adds what the test watches or holds in that process.
    // Its folder receives its outcome.
    // `password` is the one the user types in both dialogs.
    std::string StartProgram(const std::string& name, const std::function<void(const std::string&)>& prepare,
                             const std::string& password = kAdminPw) {
        const std::string dir = shared_ + "/" + name;
        std::filesystem::create_directories(dir + "/home");
        std::filesystem::create_directories(dir + "/run");
        ::chmod((dir + "/run").c_str(), 0700);
        for (const auto& entry : std::filesystem::directory_iterator(SettingsDir())) {
            if (entry.is_regular_file()) {
                std::filesystem::copy_file(entry.path(), dir + "/home/" + entry.path().filename().string());
            }
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid != 0) {
            EXPECT_GT(pid, 0);
            // A failed fork has no child: a kill of -1 would reach every process of the user.
            if (pid > 0) {
                children_.push_back(pid);
            }
            return dir;
        }
        RunProgram(dir, prepare, password);
    }

    [[noreturn]] void RunProgram(const std::string& dir,
                                 const std::function<void(const std::string&)>& prepare,
                                 const std::string& password) {
        setenv("TQ_HOME", (dir + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir + "/run").c_str(), 1);
        automation::Reset();
        std::vector<std::string> failures;
        automation::SetFailureHandler([&](const std::string& message) { failures.push_back(message); });
        AnswerConnect("ADMIN", password, source_.password);
        automation::AnswerMessageBox("install these tables", IDOK);
        automation::OnDialogOpen(634, [dir, password](HWND dialog) {
            WriteFile(dir + "/creating", "");
            automation::SetField(dialog, 103, password);
            automation::SetField(dialog, 104, password);
            automation::PressButton(dialog, IDOK);
        });
        prepare(dir);
        HWND window = Start();
        g_messages = SetDbMessagesSink(NoteLine);
        if (window != nullptr) {
            automation::ChooseMenuItem(window, 11040);
            automation::PumpMessages();
        }
        std::ostringstream report;
        const UserRecord* user = GetLoggedInDictionaryUser();
        report << "connected " << (IsDictionaryConnected() ? 1 : 0) << "\n";
        report << "user " << (user != nullptr ? user->NAME : "") << "\n";
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.kind == "MessageBox") {
                report << "box " << p.text << "\n";
            }
        }
        for (const std::string& f : failures) {
            report << "failure " << f << "\n";
        }
        WriteFile(dir + "/messages", g_lines);
        WriteFile(dir + "/report.part", report.str());
        std::filesystem::rename(dir + "/report.part", dir + "/report");
        std::fflush(nullptr);
        _exit(0);
    }

    // The outcome a program wrote down; it must have ended (bounded, a guard against a hang).
    Outcome Finish(const std::string& dir) {
        Outcome out;
        EXPECT_TRUE(WaitForFile(dir + "/report", std::chrono::seconds(300))) << dir;
        std::istringstream lines(ReadFile(dir + "/report"));
        for (std::string line; std::getline(lines, line);) {
            const std::string key = line.substr(0, line.find(' '));
            const std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
            if (key == "connected") {
                out.connected = value == "1";
            } else if (key == "user") {
                out.user = value;
            } else if (key == "box") {
                out.boxes.push_back(value);
            } else if (key == "failure") {
                out.failures.push_back(value);
            }
        }
        out.messages = ReadFile(dir + "/messages");
        return out;
    }

    // The first program, held just before its installation commits until ReleaseFirst.
    std::string StartHeldFirst() {
        const std::string release = release_;
        const std::string first = StartProgram("first", [release](const std::string& dir) {
            test_hooks::OnInstallBeforeCommit([dir, release] {
                WriteFile(dir + "/installing", "");
                WaitForFile(release, std::chrono::seconds(300));
            });
        });
        EXPECT_TRUE(WaitForFile(first + "/installing", std::chrono::seconds(300)));
        return first;
    }
    void ReleaseFirst() { WriteFile(release_, ""); }

    DataSource source_;
    std::string shared_;
    std::string release_;
    std::vector<pid_t> children_;
};

TEST_P(TwoFirstInstallsTest, TheDictionaryIsInstalledOnceAndBothProgramsLogIn) {
    const std::string first = StartHeldFirst();
    ASSERT_FALSE(HasFailure());

    // The second, started while the first is inside its installation. Its wait for the first
    // is told in the status bar, and noted here.
    const std::string second = StartProgram("second", [&](const std::string& dir) {
        test_hooks::OnOtherUserWait([dir] {
            if (!std::filesystem::exists(dir + "/waiting") &&
                StatusText().find("Waiting for another user") == 0) {
                WriteFile(dir + "/waiting", StatusText());
            }
        });
    });
    const bool seen = WaitForFile(second + "/waiting", std::chrono::seconds(120));
    ReleaseFirst();
    EXPECT_TRUE(seen) << "the second program never waited for the first's installation";

    const Outcome one = Finish(first), two = Finish(second);
    for (const Outcome* o : {&one, &two}) {
        SCOPED_TRACE(o == &one ? "first" : "second");
        EXPECT_TRUE(o->connected);
        EXPECT_EQ(o->user, "ADMIN");
        EXPECT_EQ(o->boxes,
                  std::vector<std::string>{"Error during the check of the dictionary tables. Do you want "
                                           "to install these tables now?"});
        EXPECT_EQ(o->failures, std::vector<std::string>{});
    }
    EXPECT_NE(one.messages.find("Installation of the dictionary completed."), std::string::npos)
        << one.messages;
    EXPECT_EQ(two.messages.find("Adding the table"), std::string::npos) << two.messages;
    EXPECT_NE(two.messages.find("Another user has installed the dictionary in the meantime"),
              std::string::npos)
        << two.messages;
    EXPECT_EQ(ReadFile(second + "/waiting"),
              "Waiting for another user, who is installing the dictionary in this database... (Cancel "
              "stops waiting)");

    // One dictionary, as the first made it.
    ASSERT_TRUE(InitDatabaseDrivers(nullptr));
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()));
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SYST WHERE NAME='METARELS'"), 1);
    EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4202);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN'"), 1);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OCLS"), 38);
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPw, FALSE, FALSE), 0);
}

// The second user typed a password of its own for the installation that the first's made
// needless: it is told that another user installed the dictionary and asked for that user's
// administrator's password (the connect dialog comes back), never that it typed a wrong one.
TEST_P(TwoFirstInstallsTest, TheSecondIsAskedForTheAdministratorsPasswordTheOtherUserChose) {
    const std::string first = StartHeldFirst();
    ASSERT_FALSE(HasFailure());
    const std::string second = StartProgram(
        "second",
        [&](const std::string& dir) {
            test_hooks::OnOtherUserWait([dir] {
                if (!std::filesystem::exists(dir + "/waiting")) {
                    WriteFile(dir + "/waiting", "");
                }
            });
            automation::AnswerMessageBox("Another user has installed the dictionary in this database", IDOK);
            AnswerConnect("ADMIN", kAdminPw, source_.password);
        },
        "Own Pw");
    const bool seen = WaitForFile(second + "/waiting", std::chrono::seconds(120));
    ReleaseFirst();
    EXPECT_TRUE(seen) << "the second program never waited for the first's installation";
    const Outcome one = Finish(first), two = Finish(second);
    EXPECT_TRUE(one.connected);
    EXPECT_TRUE(two.connected);
    EXPECT_EQ(two.user, "ADMIN");
    EXPECT_EQ(two.boxes,
              (std::vector<std::string>{
                  "Error during the check of the dictionary tables. Do you want to install these "
                  "tables now?",
                  "Another user has installed the dictionary in this database in the meantime, and "
                  "chose the password of its administrator. Type that password to connect."}));
    EXPECT_EQ(two.failures, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoFirstInstallsTest, TQ_DB_BACKENDS);

// The second program's wait is bounded (here by one second): when it gives up,
// the second says plainly that another user is installing, shows no SQL error, installs
// nothing and stays unconnected; the first's installation goes on and commits.
class SecondGivesUpTest : public TwoFirstInstallsTest {};

TEST_P(SecondGivesUpTest, ItSaysAnotherUserIsInstallingAndStaysUnconnected) {
    const std::string first = StartHeldFirst();
    ASSERT_FALSE(HasFailure());
    const std::string second = StartProgram("second", [](const std::string&) {
        WriteAppIniInt("CreationWaitSeconds", 1);
        automation::AnswerMessageBox("Another user is installing the dictionary", IDOK);
        // The connect dialog comes back, and the user leaves it.
        automation::OnDialogOpen(601, [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    });
    const Outcome two = Finish(second);
    ReleaseFirst();
    const Outcome one = Finish(first);
    EXPECT_FALSE(two.connected);
    EXPECT_EQ(two.boxes,
              (std::vector<std::string>{
                  "Error during the check of the dictionary tables. Do you want to install these "
                  "tables now?",
                  "Another user is installing the dictionary in this database, and this program has "
                  "stopped waiting for that installation. Nothing was installed here: connect again "
                  "once it has ended."}));
    EXPECT_EQ(two.failures, std::vector<std::string>{});
    EXPECT_EQ(two.messages.find("Adding the table"), std::string::npos) << two.messages;
    EXPECT_TRUE(one.connected);
    EXPECT_EQ(one.failures, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, SecondGivesUpTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

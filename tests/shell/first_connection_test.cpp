// The first connection on both databases, as a new user meets it: the connect dialog with
// no dictionary password yet, the installation that asks ADMIN's password twice, and the
// login right after it with that password, nothing typed again.

#include <gtest/gtest.h>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/status_bar.h"
#include "shell/connection_settings.h"
#include "shell/embedded_dictionary.h"
#include "shell/mru_lists.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/messages_text.h"

namespace tq::test {
namespace {

class FirstConnectionTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {};

std::string StatusText() {
    StatusBarData* data = GetStatusBarData(GetStatusBarWindow());
    return data != nullptr ? data->text : "";
}

TEST_P(FirstConnectionTest, TheLoginAfterTheInstallationUsesTheAdministratorsNewPassword) {
    std::string dbPassword;
    if (GetParam() == DbBackend::PostgreSQL) {
        TQ_REQUIRE_POSTGRES();
        const DataSource source = ConfigurePostgresDefaults();
        ASSERT_FALSE(source.name.empty());
        dbPassword = source.password;
    }
    // The dictionary password is left empty: there is no dictionary yet.
    automation::OnDialogOpen(601, [=](HWND dialog) {
        if (!dbPassword.empty()) {
            automation::SetField(dialog, 102, dbPassword);
        }
        automation::PressButton(dialog, IDOK);
    });
    automation::AnswerMessageBox("install these tables", IDOK);
    std::string statusDuringInstall = "not seen";
    automation::OnDialogOpen(634, [&](HWND dialog) {
        statusDuringInstall = StatusText();
        automation::SetField(dialog, 103, "Admin Pw");
        automation::SetField(dialog, 104, "Admin Pw");
        automation::PressButton(dialog, IDOK);
    });

    HWND window = Start();
    ASSERT_NE(window, nullptr);
    if (GetParam() == DbBackend::PostgreSQL) {
        EXPECT_TRUE(automation::ChooseMenuItem(window, 11040));
        automation::PumpMessages();
    }
    EXPECT_TRUE(automation::PendingAnswers().empty());
    for (const automation::Prompt& p : automation::Prompts()) {
        EXPECT_EQ(p.text.find("Wrong password"), std::string::npos) << p.text;
    }
    ASSERT_TRUE(IsDictionaryConnected());
    const UserRecord* user = GetLoggedInDictionaryUser();
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->NAME, "ADMIN");
    EXPECT_EQ(statusDuringInstall, "");
    EXPECT_EQ(StatusText(), "Connection established");
    // The password kept for this connection is the one that logged in.
    EXPECT_EQ(CurrentConnection().dictPassword, "Admin Pw");
    // A data source without database users leaves no empty name behind.
    const std::vector<std::string> users = ReadMruList("MRU Users");
    for (const std::string& name : users) {
        EXPECT_FALSE(name.empty());
    }
    char value[16] = {};
    GetIniString("TQBLV.INI", "MRU Users", "a", value, sizeof value, "none");
    EXPECT_STRNE(value, "");
    EXPECT_EQ(Exit(window), 0);
}

// The installation writes its lines into the Messages window from its dialog: the log stays
// when the dialog closes, and Ctrl+A at the main window shows it whole afterwards.
TEST_P(FirstConnectionTest, TheInstallationsLogOutlivesItsDialog) {
    std::string dbPassword;
    if (GetParam() == DbBackend::PostgreSQL) {
        TQ_REQUIRE_POSTGRES();
        const DataSource source = ConfigurePostgresDefaults();
        ASSERT_FALSE(source.name.empty());
        dbPassword = source.password;
    }
    AnswerConnect("", "", dbPassword);
    AnswerInstall("Admin Pw");
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    if (GetParam() == DbBackend::PostgreSQL) {
        // A configured machine starts disconnected; the user connects from the menu.
        EXPECT_TRUE(automation::ChooseMenuItem(window, 11040));
        automation::PumpMessages();
    }
    ASSERT_TRUE(IsDictionaryConnected());

    SetActiveWindow(window);
    SetFocus(window);
    ASSERT_TRUE(automation::PressKey('A', MK_CONTROL));
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(), 0);
    const std::string log = MessagesText();
    EXPECT_NE(log.find("Adding the table "), std::string::npos) << log;
    EXPECT_NE(log.find("Installation of the dictionary completed."), std::string::npos) << log;
    EXPECT_EQ(Exit(window), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, FirstConnectionTest, TQ_DB_BACKENDS);

// The driver manager reads the user's data sources from the account's home whatever $HOME
// says: a copy started with another $HOME shares the entry of the first.
class AnotherHomeTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (const char* home = std::getenv("HOME")) {
            savedHome_ = home;
        }
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", (root_ + "/second-home").c_str(), 1);
        std::filesystem::create_directories(root_ + "/second-home");
    }
    void TearDown() override {
        setenv("HOME", savedHome_.c_str(), 1);
        RouteDataSource({}, {}, {});
        ShellFixture::TearDown();
    }
    std::string savedHome_;
};

TEST_F(AnotherHomeTest, ACopyWithAnotherHomeOpensTheDictionaryOfItsOwnDataFolder) {
    const std::string firstHomes = root_ + "/first-home-dictionary.db";
    WriteFile(firstHomes, "");  // an empty file is an empty SQLite database
    const std::string entry = "[TQDictionary]\nDriver=SQLite3\nDatabase=" + firstHomes + "\n";
    WriteFile(odbc_ + "/odbc.ini", entry);
    AnswerConnect("", "");
    AnswerInstall("Admin Pw");

    HWND window = Start();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    ASSERT_TRUE(IsDictionaryConnected());
    const std::string own = root_ + "/second-home/.local/share/tquorvane/" + kEmbeddedFile;
    EXPECT_EQ(PrivateDataFolder(false) + "/" + kEmbeddedFile, own);
    EXPECT_GT(std::filesystem::file_size(own), 0u);
    EXPECT_EQ(std::filesystem::file_size(firstHomes), 0u);
    EXPECT_EQ(ReadFile(odbc_ + "/odbc.ini"), entry);  // the shared entry is left as it was
    EXPECT_EQ(Exit(window), 0);
}

}  // namespace
}  // namespace tq::test

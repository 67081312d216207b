// The program from its start to its end on both databases: a fresh machine opens on a new
// dictionary that it installs and logs into; the menu follows the connection and the user's
// level; Exit disconnects and keeps the window's place.

#include <gtest/gtest.h>

#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "shell/connection_settings.h"
#include "shell/embedded_dictionary.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

constexpr UINT kDisconnect = 11041, kConnectionData = 11042, kUsers = 11051;
constexpr int kDictionaryPopup = 1, kAdministrationPopup = 2;

class ProgramSmokeTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {};

void AddReader(HWND window) {
    UserRecord reader{};
    std::strcpy(reader.NAME, "READER");
    std::strcpy(reader.PSWD, "reader pw");
    ASSERT_EQ(EncodeUserPassword(reader.PSWD), 1);
    reader.LEVL = 1;
    ASSERT_TRUE(InsertDictionaryUserRow(window, &reader));
    ASSERT_TRUE(CommitTransaction(window));
}

TEST_P(ProgramSmokeTest, StartsInstallsLogsInFollowsTheMenuStatesAndExits) {
    std::string dbPassword;
    if (GetParam() == DbBackend::PostgreSQL) {
        TQ_REQUIRE_POSTGRES();
        const DataSource source = ConfigurePostgresDefaults();
        ASSERT_FALSE(source.name.empty());
        dbPassword = source.password;
        AnswerConnect("", "Admin Pw", dbPassword);
    } else {
        // A fresh machine: the dialog already names the new data source and ADMIN.
        automation::OnDialogOpen(601, [](HWND dialog) {
            char source[64] = {}, user[64] = {};
            GetDlgItemText(dialog, 100, source, sizeof source);
            GetDlgItemText(dialog, 103, user, sizeof user);
            EXPECT_STREQ(source, kEmbeddedDataSource);
            EXPECT_STREQ(user, "ADMIN");
            automation::SetField(dialog, 104, "Admin Pw");
            automation::PressButton(dialog, IDOK);
        });
    }
    AnswerInstall("Admin Pw");

    HWND window = Start();
    ASSERT_NE(window, nullptr);
    if (GetParam() == DbBackend::PostgreSQL) {
        // A configured machine starts disconnected; the user connects from the menu.
        EXPECT_FALSE(IsDictionaryConnected());
        EXPECT_TRUE(automation::ChooseMenuItem(window, 11040));
        automation::PumpMessages();
    }
    EXPECT_TRUE(automation::PendingAnswers().empty());
    ASSERT_TRUE(IsDictionaryConnected());
    const ConnectionSettings& s = CurrentConnection();
    EXPECT_EQ(Caption(window), "T-Quorvane Dictionary - " + s.database + "." + s.user + "::ADMIN");
    if (GetParam() == DbBackend::SQLite) {
        EXPECT_TRUE(std::filesystem::exists(PrivateDataFolder(false) + "/" + kEmbeddedFile));
        EXPECT_NE(ReadFile(odbc_ + "/odbc.ini").find("Driver=SQLite3"), std::string::npos);
    }

    // Level 3: everything is there.
    EXPECT_TRUE(Enabled(window, kDictionaryPopup, kDisconnect));
    EXPECT_TRUE(Enabled(window, kDictionaryPopup, kConnectionData));
    EXPECT_TRUE(Enabled(window, kAdministrationPopup, kUsers));

    // Level 1: the users' management is greyed.
    AddReader(window);
    automation::OnDialogOpen(602, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    AnswerConnect("READER", "reader pw", dbPassword);
    SendMessage(window, WM_COMMAND, 11040, 0);
    ASSERT_TRUE(IsDictionaryConnected());
    ASSERT_NE(GetLoggedInDictionaryUser(), nullptr);
    EXPECT_EQ(GetLoggedInDictionaryUser()->LEVL, 1);
    EXPECT_FALSE(Enabled(window, kAdministrationPopup, kUsers));
    EXPECT_NE(Caption(window).find("::READER"), std::string::npos);

    // Disconnected: the connection's items are greyed, the users' command is offered.
    automation::OnDialogOpen(602, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    EXPECT_TRUE(automation::ChooseMenuItem(window, kDisconnect));
    automation::PumpMessages();
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_EQ(Caption(window), "T-Quorvane Dictionary");
    EXPECT_FALSE(Enabled(window, kDictionaryPopup, kDisconnect));
    EXPECT_FALSE(Enabled(window, kDictionaryPopup, kConnectionData));
    EXPECT_TRUE(Enabled(window, kAdministrationPopup, kUsers));

    // Connected again, Exit disconnects without asking and keeps the rectangle.
    AnswerConnect("ADMIN", "admin pw", dbPassword);  // case does not matter
    SendMessage(window, WM_COMMAND, 11040, 0);
    ASSERT_TRUE(IsDictionaryConnected());
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(Exit(window), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_EQ(GetAppIniInt("WindowLeft", 0), placed.left);
    EXPECT_EQ(GetAppIniInt("WindowRight", 0), placed.right);
    EXPECT_EQ(GetAppIniInt("WindowBottom", 0), placed.bottom);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // No password reached the settings file.
    const std::string ini = ReadFile(SettingsDir() + "/TQBLV.INI");
    EXPECT_EQ(ini.find("Admin Pw"), std::string::npos);
    EXPECT_EQ(ini.find("Password="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgramSmokeTest, TQ_DB_BACKENDS);

class FreshMachineTest : public ShellFixture {};

TEST_F(FreshMachineTest, AnExistingDataSourceOfThatNameIsLeftAlone) {
    const std::string mine = "[TQDictionary]\nDriver=SQLite3\nDatabase=" + root_ + "/mine.db\n";
    WriteFile(odbc_ + "/odbc.ini", mine);
    automation::OnDialogOpen(601, [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_EQ(ReadFile(odbc_ + "/odbc.ini"), mine);
    char value[64] = {};
    GetAppIniString("DefaultDtbs", value, sizeof value, "");
    EXPECT_STREQ(value, "TQDictionary");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/tquorvane/" + kEmbeddedFile));
    EXPECT_EQ(Exit(window), 0);
}

}  // namespace
}  // namespace tq::test

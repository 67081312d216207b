// The program as a user meets it, in this process: private settings, data and ODBC folders,
// the real start-up, the main window's menu and commands, answered through automation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dictionary_db/password_encoding.h"
#include "foundation/application.h"
#include "foundation/application_entry.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "shell/app_startup.h"
#include "shell/connection_settings.h"
#include "tests/dictionary_db/db_test_env.h"
#include "tests/support/test_env.h"

// The driver manager's installer library (its header clashes with the platform's types).
extern "C" int SQLWritePrivateProfileString(const char* section, const char* key, const char* value,
                                            const char* file);

namespace tq::test {

// The SQLite driver where the distribution puts it.
inline std::string SqliteDriverPath() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const std::string path = std::string(dir) + "/libsqlite3odbc.so";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return "libsqlite3odbc.so";
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Reset();
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        // The program keeps its connection settings for the process: each start here is a
        // first one and reads its own.
        ResetConnectionSettingsState();
        root_ = MakeScratchDir();
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        odbc_ = root_ + "/odbc";
        std::filesystem::create_directories(odbc_);
        // A machine with the SQLite driver installed (listed for the whole test process,
        // test_env) and no data source yet.
        setenv("ODBCINI", (odbc_ + "/odbc.ini").c_str(), 1);
        // The driver manager keeps what it read of odbc.ini for a while, under the file's
        // name alone: another test's file must not answer for this one's. A write through
        // it drops all it kept.
        ::SQLWritePrivateProfileString("tq", "fresh", "1", (root_ + "/forget.ini").c_str());
        // Passwords are hashed at the cheapest trusted cost: the tests are about the program.
        WriteAppIniInt(kPasswordCostKey, kMinPasswordCost);
    }

    void TearDown() override {
        automation::Reset();
        automation::SetFailureHandler(nullptr);
        ResetConnectionSettingsState();
        DropTestDatabases();
    }

    // A machine whose connection defaults name a fresh PostgreSQL database and the
    // dictionary user ADMIN; gives the data source (empty name when none could be made).
    static DataSource ConfigurePostgresDefaults() {
        const DataSource source = MakeTestDataSource(DbBackend::PostgreSQL);
        if (!source.name.empty()) {
            WriteAppIniString("DefaultDtbs", source.name.c_str());
            WriteAppIniString("DefaultUser", source.user.c_str());
            WriteAppIniString("DefaultDictUser", "ADMIN");
        }
        return source;
    }

    // The start-up as RunApplication does it, without the loop.
    HWND Start() {
        EXPECT_EQ(StartApplicationInstance(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 1);
        EXPECT_EQ(AppInitInstance(nullptr, nullptr), 1);
        return GetMainWindow();
    }

    // Exit from the menu; the loop ends with the quit code.
    int Exit(HWND window) {
        EXPECT_TRUE(automation::ChooseMenuItem(window, 21038));
        return RunMessageLoop();
    }

    static std::string Caption(HWND window) {
        char text[256] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }

    // The item's state as the user sees it when its pop-up opens.
    static UINT ItemState(HWND window, int popup, UINT id) {
        HMENU menu = GetMenu(window);
        SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, popup)), popup);
        return GetMenuState(menu, id, MF_BYCOMMAND);
    }
    static bool Enabled(HWND window, int popup, UINT id) {
        return (ItemState(window, popup, id) & (MF_GRAYED | MF_DISABLED)) == 0;
    }

    // The connect dialog answered with these fields (unset ones keep what the dialog shows).
    static void AnswerConnect(const std::string& dictUser, const std::string& dictPassword,
                              const std::string& dbPassword = {}) {
        automation::OnDialogOpen(601, [=](HWND dialog) {
            if (!dictUser.empty()) {
                automation::SetField(dialog, 103, dictUser);
            }
            automation::SetField(dialog, 104, dictPassword);
            if (!dbPassword.empty()) {
                automation::SetField(dialog, 102, dbPassword);
            }
            automation::PressButton(dialog, IDOK);
        });
    }

    static void AnswerInstall(const std::string& adminPassword) {
        automation::AnswerMessageBox("install these tables", IDOK);
        automation::OnDialogOpen(634, [=](HWND dialog) {
            automation::SetField(dialog, 103, adminPassword);
            automation::SetField(dialog, 104, adminPassword);
            automation::PressButton(dialog, IDOK);
        });
    }

    std::string root_;
    std::string odbc_;
};

}  // namespace tq::test

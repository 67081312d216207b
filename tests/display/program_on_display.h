// The program started in the test process on the private X server, as a user starts it on a
// fresh machine: private settings, data and ODBC folders, the embedded SQLite dictionary
// installed and ADMIN logged in; Exit from the menu at the end.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <source_location>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/password_encoding.h"
#include "foundation/application.h"
#include "foundation/application_entry.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"
#include "resources/shell_ids.h"
#include "shell/app_startup.h"
#include "shell/connection_settings.h"
#include "tests/support/test_env.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

// The driver manager's installer library (its header clashes with the platform's types).
extern "C" int SQLWritePrivateProfileString(const char* section, const char* key, const char* value,
                                            const char* file);

namespace tq::test {

class ProgramOnDisplay : public DisplayTest {
protected:
    static constexpr const char* kAdminPassword = "Admin Pw";

    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        PrepareFreshMachine();
        AnswerFirstConnection();
        StartProgram();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(IsDictionaryConnected());
        UpdateWindow(window_);
        Pump();
    }

    // A fresh machine: private settings, data and ODBC folders, nothing read from them yet.
    void PrepareFreshMachine() {
        automation::Reset();
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        root_ = MakeScratchDir();
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        const std::string odbc = root_ + "/odbc";
        std::filesystem::create_directories(odbc);
        // The SQLite driver is listed for the whole test process (test_env).
        setenv("ODBCINI", (odbc + "/odbc.ini").c_str(), 1);
        // The driver manager keeps what it read of odbc.ini for a while, under the file's name
        // alone: the last test's data source must not answer for this one's. A write through it
        // drops all it kept.
        ::SQLWritePrivateProfileString("tq", "fresh", "1", (root_ + "/forget.ini").c_str());
        // Passwords are hashed at the cheapest trusted cost: the tests are about the windows.
        WriteAppIniInt(kPasswordCostKey, kMinPasswordCost);
    }

    // The connect dialog names the data source (and the database password given) and ADMIN;
    // the dictionary is installed with the administrator's password.
    static void AnswerFirstConnection(const std::string& dbPassword = {}) {
        automation::OnDialogOpen(IDD_CONNECT, [dbPassword](HWND dialog) {
            if (!dbPassword.empty()) {
                automation::SetField(dialog, IDC_CONN_PASSWORD, dbPassword);
            }
            automation::SetField(dialog, IDC_CONN_DICT_PASSWORD, kAdminPassword);
            automation::PressButton(dialog, IDOK);
        });
        automation::AnswerMessageBox("install these tables", IDOK);
        automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [](HWND dialog) {
            automation::SetField(dialog, IDC_INSTALL_PASSWORD, kAdminPassword);
            automation::SetField(dialog, IDC_INSTALL_CONFIRM, kAdminPassword);
            automation::PressButton(dialog, IDOK);
        });
    }

    // The program's start; on a fresh machine with the embedded dictionary it connects at once.
    void StartProgram() {
        ASSERT_EQ(StartApplicationInstance(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 1);
        ASSERT_EQ(AppInitInstance(nullptr, nullptr), 1);
        window_ = GetMainWindow();
        ASSERT_NE(window_, nullptr);
        SetApplicationRunning(1);
    }

    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) {
            automation::SetStrict(true);
            EXPECT_TRUE(automation::ChooseMenuItem(window_, IDM_EXIT));
            LoopBound bound("the program to end after Exit", kWaitBound, true);
            EXPECT_EQ(RunMessageLoop(), 0);
        }
        SetApplicationRunning(0);
        // The next start in this process is on a fresh machine again: no settings, nothing
        // read from them.
        std::filesystem::remove(SettingsDir() + "/TQBLV.INI");
        ResetConnectionSettingsState();
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::Reset();
        automation::SetFailureHandler(nullptr);
        automation::SetStrict(true);
        DisplayTest::TearDown();
    }

    static std::string SqliteDriver() {
        for (const char* dir :
             {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
            const std::string path = std::string(dir) + "/libsqlite3odbc.so";
            if (std::filesystem::exists(path)) {
                return path;
            }
        }
        return "libsqlite3odbc.so";
    }

    // A command chosen from the menu, run to its end; a script plays the person it waits on.
    void Choose(UINT command, std::source_location where = std::source_location::current()) {
        ASSERT_TRUE(automation::ChooseMenuItem(window_, command));
        LoopBound bound("command " + std::to_string(command) + " to end", kCommandBound, false, where);
        automation::PumpMessages();
    }

    // A command's run of a few dozen objects, on a loaded machine in the sanitizer build.
    static constexpr std::chrono::milliseconds kCommandBound{120000};

    std::string root_;
    HWND window_ = nullptr;
};

}  // namespace tq::test

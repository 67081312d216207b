// The connection options dialog: each field changed alone comes back from its own control,
// to its own setting and INI key, and leaves every other one as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "resources/shell_ids.h"
#include "shell/connection_dialogs.h"
#include "shell/connection_settings.h"
#include "shell/saved_passwords.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// The options as the settings hold them and the INI file stores them.
struct Options {
    std::string dataSource, user, dictUser;
    bool savePassword = false, saveDictPassword = false;
    // Equality covers all five fields, so a control that writes into a neighbour's setting fails a
    // case just as one that is not saved does.
    bool operator==(const Options&) const = default;
};

// gtest finds this operator by argument-dependent lookup, so it has to stay in the namespace of
// Options; a failed comparison then prints the fields, with the flags as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Options& o) {
    return out << "{" << o.dataSource << ", " << o.user << ", " << o.dictUser << ", save " << o.savePassword
               << ", save dict " << o.saveDictPassword << "}";
}

// A missing key reads as the empty string and so cannot be told from a key stored empty. Test
// values have to fit the 64-byte buffer with their terminator.
std::string Ini(const char* key) {
    char value[64] = "";
    GetAppIniString(key, value, sizeof value, "");
    return value;
}

// Takes the settings as they stand in memory and loads nothing itself. The integer flags become
// bool, so any nonzero value counts as on.
Options InSettings() {
    const ConnectionSettings& s = CurrentConnection();
    return {s.defaultDatabase, s.defaultUser, s.defaultDictUser, s.savePassword != 0,
            s.saveDictPassword != 0};
}

// Reads the keys without going through the settings, so a change that stayed in memory and was not
// written shows up as a difference. A missing flag counts as off.
Options InIniFile() {
    return {Ini("DefaultDtbs"), Ini("DefaultUser"), Ini("DefaultDictUser"), GetAppIniBool("SavePswd", 0) != 0,
            GetAppIniBool("SaveDictPswd", 0) != 0};
}

class ConnectionOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Reset();
        // Set before the test body runs, so data files placed under XDG_DATA_HOME go to a scratch
        // directory and not to the user's own.
        setenv("XDG_DATA_HOME", MakeScratchDir().c_str(), 1);
        ResetConnectionSettingsState();
    }
    void TearDown() override {
        automation::Reset();
        // Both names are deleted here as well, because a failed ASSERT leaves the test before it
        // reaches its own deletes.
        DeleteSavedPassword("Password");
        DeleteSavedPassword("DictPassword");
        ResetConnectionSettingsState();
    }
    // Options stored before the dialog opens, read as a start of the program reads them.
    static void Store(const Options& o) {
        // The settings in memory are dropped first; otherwise the values of the previous case
        // could be used in place of the ones written below.
        ResetConnectionSettingsState();
        WriteAppIniString("DefaultDtbs", o.dataSource.c_str());
        WriteAppIniString("DefaultUser", o.user.c_str());
        WriteAppIniString("DefaultDictUser", o.dictUser.c_str());
        WriteAppIniBool("SavePswd", o.savePassword ? 1 : 0);
        WriteAppIniBool("SaveDictPswd", o.saveDictPassword ? 1 : 0);
    }
};

TEST_F(ConnectionOptionsDialogTest, EachFieldIsReadFromItsOwnControlAndSavedUnderItsOwnKey) {
    // The three texts differ from one another, so two swapped fields cannot pass. Both saves start
    // off, so one click on a box turns it on.
    const Options stored{"source-a", "db-user", "ADMIN", false, false};
    struct Case {
        const char* what;
        int control;       // 0: nothing changed
        const char* text;  // typed into an edit; nullptr: the box is clicked
        // The whole state after OK, not only the changed field.
        Options expected;
    };
    const Case cases[] = {
        {"nothing", 0, nullptr, stored},
        {"data source", IDC_CONN_DATA_SOURCE, "source-b", {"source-b", "db-user", "ADMIN", false, false}},
        {"database user", IDC_CONN_USER, "other-user", {"source-a", "other-user", "ADMIN", false, false}},
        {"dictionary user", IDC_CONN_DICT_USER, "MARTIN", {"source-a", "db-user", "MARTIN", false, false}},
        {"save the password", IDC_OPT_SAVE_PASSWORD, nullptr, {"source-a", "db-user", "ADMIN", true, false}},
        {"save the dictionary password",
         IDC_OPT_SAVE_DICT_PASSWORD,
         nullptr,
         {"source-a", "db-user", "ADMIN", false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(stored);
        // Registered before the dialog is opened, because EditConnectionOptions returns only after
        // the dialog has closed. The handler runs within that call, so capturing c by reference is
        // sound.
        automation::OnDialogOpen(IDD_CONNECTION_OPTIONS, [&c](HWND dialog) {
            // With control 0 neither branch runs and OK alone is pressed, which checks that
            // unchanged values survive the round trip.
            if (c.control != 0 && c.text != nullptr) {
                automation::SetField(dialog, c.control, c.text);
            } else if (c.control != 0) {
                automation::ClickControl(dialog, c.control);
            }
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(EditConnectionOptions(nullptr), 1);
        // Memory and file are compared separately. For "database user" both must read source-a,
        // other-user, ADMIN with the two saves off.
        EXPECT_EQ(InSettings(), c.expected);
        EXPECT_EQ(InIniFile(), c.expected);
    }
}

// Turning one save off forgets that password alone; the dialog shows what is stored.
TEST_F(ConnectionOptionsDialogTest, EachSaveTurnedOffForgetsItsOwnPasswordOnly) {
    struct Case {
        int box;
        // Which of the two passwords must still be readable after the box was clicked and OK
        // pressed.
        bool keepsPassword, keepsDictPassword;
    };
    for (const Case c :
         {Case{IDC_OPT_SAVE_PASSWORD, false, true}, Case{IDC_OPT_SAVE_DICT_PASSWORD, true, false}}) {
        SCOPED_TRACE(c.box);
        Store({"source-a", "db-user", "ADMIN", true, true});
        // Loaded explicitly, since the passwords are stored next, before the dialog has had a
        // chance to read the options.
        LoadConnectionSettings(nullptr);
        ASSERT_EQ(StoreSavedPassword("db secret", "Password"), 1);
        ASSERT_EQ(StoreSavedPassword("dict secret", "DictPassword"), 1);
        automation::OnDialogOpen(IDD_CONNECTION_OPTIONS, [&c](HWND dialog) {
            // Checked before the click below, which turns one of the two boxes off.
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OPT_SAVE_PASSWORD), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OPT_SAVE_DICT_PASSWORD), BST_CHECKED);
            char text[64] = "";
            GetDlgItemText(dialog, IDC_CONN_USER, text, sizeof text);
            EXPECT_STREQ(text, "db-user");
            GetDlgItemText(dialog, IDC_CONN_DICT_USER, text, sizeof text);
            EXPECT_STREQ(text, "ADMIN");
            automation::ClickControl(dialog, c.box);
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(EditConnectionOptions(nullptr), 1);
        std::string password, dictPassword;
        // Reading asks for the save to be on: both are turned on to look.
        CurrentConnection().savePassword = CurrentConnection().saveDictPassword = TRUE;
        // True only if the password loads and has the stored text. With the first box clicked this
        // must be false while the dictionary password still reads "dict secret"; the second case
        // is the reverse.
        EXPECT_EQ(LoadSavedPassword(password, "Password") == 1 && password == "db secret", c.keepsPassword);
        EXPECT_EQ(LoadSavedPassword(dictPassword, "DictPassword") == 1 && dictPassword == "dict secret",
                  c.keepsDictPassword);
        // Removes the password that was kept, so the next round depends only on what it stores
        // itself.
        DeleteSavedPassword("Password");
        DeleteSavedPassword("DictPassword");
    }
}

}  // namespace
}  // namespace tq::test

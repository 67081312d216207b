// Changing one's own password on both databases: the old password is checked against the
// stored form, the confirmation must be typed exactly, and nothing changes unless the row
// is written and committed.

#include "shell/password_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// Gives each test a dictionary of its own, freshly installed, with ADMIN logged in under the
// password "Admin Pw".
class PasswordDialogTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        source_ = MakeTestDataSource(GetParam());
        ASSERT_FALSE(source_.name.empty());
        UseDictionaryDialogs();
        ASSERT_TRUE(InitDatabaseDrivers(nullptr));
        // A reference to the program's own settings: what is set here is what ConnectDictionary
        // connects with.
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.database = source_.name;
        s.user = source_.user;
        s.password = source_.password;
        s.dictUser = "ADMIN";
        s.dictPassword = "Admin Pw";
        // The data source is new, so connecting first offers the installation. Its answer must be
        // queued before the call and carry the same password as dictPassword above.
        AnswerInstall("Admin Pw");
        ASSERT_EQ(ConnectDictionary(nullptr, FALSE, FALSE, FALSE), 1);
    }

    // GoogleTest calls this even when SetUp ended early, so a step added here may meet a test that
    // never connected.
    void TearDown() override {
        DisconnectDictionary(nullptr, FALSE);
        TermDatabaseDrivers(nullptr);
        ResetConnectionSettingsState();
        ShellFixture::TearDown();
    }

    // Dialog 625 answered with the three fields, then OK; a dialog that stays open (the
    // confirmation refused) is left with Cancel.
    static void AnswerChange(const std::string& old, const std::string& typed, const std::string& confirm) {
        // Follows the dialog's own rule, an exact comparison: "Other" against "other" keeps it
        // open. A wrong old password with a matching confirmation does not, so no Cancel is queued
        // for it.
        const bool staysOpen = typed != confirm;
        // Captured by value, since the handler runs after this function has returned.
        automation::OnDialogOpen(625, [=](HWND dialog) {
            automation::SetField(dialog, 102, old);
            automation::SetField(dialog, 108, typed);
            automation::SetField(dialog, 109, confirm);
            automation::PressButton(dialog, IDOK);
            if (staysOpen) {
                automation::PressButton(dialog, IDCANCEL);
            }
        });
    }

    // Reads the logged-in user's row again from the database rather than from the program's copy.
    // The rollback ends the transaction the read may have opened, so nothing stays held between
    // steps.
    static UserRecord StoredRow() {
        UserRecord row{};
        EXPECT_TRUE(ReadDictionaryUserById(nullptr, GetLoggedInDictionaryUser()->id, &row));
        RollbackTransaction(nullptr);
        return row;
    }

    // Counts the message boxes shown since the prompts were last cleared.
    static int BoxesWith(const std::string& part) {
        int n = 0;
        for (const automation::Prompt& p : automation::Prompts()) {
            // An empty part counts every box.
            n += p.kind == "MessageBox" && p.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    DataSource source_;
};

// The cases depend on their order, each starting from the password the one before left: "Admin Pw"
// becomes "New Secret", two refusals leave it so, and the last case empties it.
TEST_P(PasswordDialogTest, TheOldPasswordIsCheckedWithoutCaseOrBlanksAndTheNewOneIsStored) {
    struct Case {
        const char* what;
        std::string old, typed, confirm;
        int result;
        const char* box;  // part of the message shown, or empty
        // The password that must fit the stored form once the case is over; after a refusal that
        // is still the previous one.
        std::string loginAfter;
    };
    const Case cases[] = {
        {"old in another case, with blanks", "  ADMIN   PW ", "New Secret", "New Secret", 1, "",
         "new secret"},
        {"confirmation differs in case", "new secret", "Other", "other", 0, "confirmation are different",
         "new secret"},
        {"wrong old password", "nope", "Other", "Other", 0, "Incorrect old password for the user 'ADMIN'",
         "new secret"},
        {"empty new password", "New Secret", "", "", 1, "", ""},
    };
    for (const Case& c : cases) {
        automation::ClearPrompts();
        AnswerChange(c.old, c.typed, c.confirm);
        // An answer is queued only where a box is expected, so that none is left over for a later
        // case.
        if (*c.box != '\0') {
            automation::AnswerMessageBox(c.box, IDOK);
        }
        EXPECT_EQ(ChangeOwnPassword(nullptr), c.result) << c.what;
        // For a case without a box the part is empty and matches any box, so the 0 expected here
        // means that none at all was shown.
        EXPECT_EQ(BoxesWith(c.box), *c.box != '\0' ? 1 : 0) << c.what;
        const UserRecord row = StoredRow();
        // The row and the program's copy must agree after a refusal as well as after a change.
        EXPECT_STREQ(row.PSWD, GetLoggedInDictionaryUser()->PSWD) << c.what;
        // Asks for "not Wrong" rather than Right to leave room for the last case, whose stored
        // form is empty.
        EXPECT_NE(CheckUserPassword(c.loginAfter, row.PSWD), PasswordCheck::Wrong) << c.what;
        if (c.loginAfter.empty()) {
            EXPECT_STREQ(row.PSWD, "") << c.what;
        }
    }
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(PasswordDialogTest, AFailedUpdateChangesNeitherTheRowNorTheProgramsCopy) {
    // A copy, because the pointer leads to the program's live record, which the change could
    // alter.
    const UserRecord before = *GetLoggedInDictionaryUser();
    const bool sqlite = GetParam() == DbBackend::SQLite;
    // The trigger makes the database itself refuse the update, after the dialog has accepted the
    // passwords. SQLite takes it in one statement; PostgreSQL needs the function first and the
    // trigger after it.
    ASSERT_TRUE(RunAdminSql(source_, sqlite ? "CREATE TRIGGER tqrefuse BEFORE UPDATE ON QEUS BEGIN "
                                              "SELECT RAISE(ABORT, 'refused'); END"
                                            : "CREATE FUNCTION tqrefuse() RETURNS trigger AS $$ BEGIN "
                                              "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    if (!sqlite) {
        ASSERT_TRUE(RunAdminSql(
            source_,
            "CREATE TRIGGER tqrefuse BEFORE UPDATE ON QEUS FOR EACH ROW EXECUTE FUNCTION tqrefuse()"));
    }
    AnswerChange("admin pw", "New Secret", "New Secret");
    automation::AnswerNextMessageBox(IDOK);  // the database layer's report of the refusal
    EXPECT_EQ(ChangeOwnPassword(nullptr), 0);
    // Drops an answer that was not used, so it cannot be taken by a later box.
    automation::ClearAnswers();
    const UserRecord* now = GetLoggedInDictionaryUser();
    EXPECT_STREQ(now->PSWD, before.PSWD);
    EXPECT_EQ(now->MDAT, before.MDAT);
    const UserRecord row = StoredRow();
    EXPECT_STREQ(row.PSWD, before.PSWD);
    EXPECT_EQ(CheckUserPassword("admin pw", row.PSWD), PasswordCheck::Right);
}

// An administrator demotes, locks and renames BOB during BOB's session; BOB then changes his
// password: the row keeps all the administrator wrote, and takes only the new password and
// its date. BOB's session keeps the rights it logged in with; his next login is refused.
TEST_P(PasswordDialogTest, ChangingOnesPasswordKeepsWhatAnAdministratorChangedMeanwhile) {
    UserRecord bob{};
    std::snprintf(bob.NAME, sizeof bob.NAME, "%s", "BOB");
    std::snprintf(bob.PSWD, sizeof bob.PSWD, "%s", "Bob Pw");
    // Encodes in place: from here on the record holds the stored form, not the typed password.
    ASSERT_TRUE(EncodeUserPassword(bob.PSWD));
    bob.LEVL = 1;
    std::snprintf(bob.LNAM, sizeof bob.LNAM, "%s", "Bob Smith");
    ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &bob));
    // Committed before the program connects again as BOB, so the login finds the row.
    ASSERT_TRUE(CommitTransaction(nullptr));
    CurrentConnection().dictUser = "BOB";
    CurrentConnection().dictPassword = "Bob Pw";
    ASSERT_EQ(ConnectDictionary(nullptr, TRUE, FALSE, FALSE), 1);
    // A copy of the session's record as it was at login, to compare with after the change.
    const UserRecord atLogin = *GetLoggedInDictionaryUser();
    ASSERT_EQ(atLogin.id, bob.id);

    // Written behind the session's back, so the program's copy still has level 1 and the old name.
    // The date of 2001 is older than the login's, which lets the date check below tell the
    // password change from this update.
    ASSERT_TRUE(RunAdminSql(source_,
                            "UPDATE QEUS SET LEVL=0, LCKD=1, LNAM='Robert Smith', LABL='moved', "
                            "MDAT='2001-02-03 04:05:06' WHERE NAME='BOB'"));
    AnswerChange("bob pw", "New Bob", "New Bob");
    EXPECT_EQ(ChangeOwnPassword(nullptr), 1);
    const UserRecord row = StoredRow();
    // Had the program written back its whole copy, these fields would show the values from login,
    // such as level 1 and "Bob Smith".
    EXPECT_EQ(row.LEVL, 0);
    EXPECT_EQ(row.LCKD, 1);
    EXPECT_STREQ(row.LNAM, "Robert Smith");
    EXPECT_STREQ(row.LABL, "moved");
    EXPECT_STREQ(row.NAME, "BOB");
    EXPECT_EQ(CheckUserPassword("new bob", row.PSWD), PasswordCheck::Right);
    EXPECT_GE(row.MDAT, atLogin.MDAT);  // not the administrator's older date
    EXPECT_EQ(row.MDAT, GetLoggedInDictionaryUser()->MDAT);
    EXPECT_STREQ(GetLoggedInDictionaryUser()->PSWD, row.PSWD);
    // The row now says level 0, yet the session still has its 1.
    EXPECT_EQ(GetLoggedInDictionaryUser()->LEVL, atLogin.LEVL);

    // The new password is the right one, so the refusal comes from what the administrator wrote.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "BOB", "New Bob", FALSE, FALSE), 2);
}

TEST_P(PasswordDialogTest, AnAdministratorTypesAUsersPasswordTwice) {
    char encoded[31] = "unchanged";
    EXPECT_EQ(EnterUserPassword(nullptr, "", encoded), 0);  // no name: no dialog
    EXPECT_STREQ(encoded, "unchanged");
    // One opening of the dialog serves both attempts: after the refusal it stays open with the
    // name and first password in place, and only the confirmation is typed again.
    automation::OnDialogOpen(624, [](HWND dialog) {
        char name[40] = {};
        GetDlgItemText(dialog, 103, name, sizeof name);
        EXPECT_STREQ(name, "SCOTT");
        automation::SetField(dialog, 102, "Tiger");
        automation::SetField(dialog, 109, "tiger");
        automation::PressButton(dialog, IDOK);  // refused: the confirmation differs in case
        automation::SetField(dialog, 109, "Tiger");
        automation::PressButton(dialog, IDOK);
    });
    automation::AnswerMessageBox("confirmation are different", IDOK);
    EXPECT_EQ(EnterUserPassword(nullptr, "SCOTT", encoded), 1);
    // Case counts when the two fields are compared but not when a password is checked: "TIGER"
    // fits what was typed as "Tiger".
    EXPECT_EQ(CheckUserPassword("TIGER", encoded), PasswordCheck::Right);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, PasswordDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

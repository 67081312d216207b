// Connecting on both databases: the automatic connection needs both saves, an older
// dictionary fails it silently, the saved passwords stand behind the asterisks only while
// saving is on, and bad input ends in the connection's messages with nothing stored.

#include "shell/dictionary_connection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "resources/shell_ids.h"
#include "shell/connection_settings.h"
#include "shell/mru_lists.h"
#include "shell/password_dialogs.h"
#include "shell/saved_passwords.h"
#include "tests/dictionary_db/damaged_file.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// Each test starts with a dictionary installed on the backend under test, its user ADMIN with the
// password "Admin Pw", settings that name both, and no open connection. Tests that want saved
// passwords call SaveBoth themselves.
class DictionaryConnectionTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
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
        // The defaults a user set in the options, and an installed dictionary.
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.defaultDatabase = s.database = source_.name;
        // SQLite takes any user name; the automatic connection needs one.
        s.defaultUser = s.user = source_.user.empty() ? "tq" : source_.user;
        s.defaultDictUser = s.dictUser = "ADMIN";
        s.password = source_.password;
        s.dictPassword = "Admin Pw";
        // The answers to the installation are queued before the connection that asks for them,
        // since ConnectDictionary does not return until its dialogs are closed.
        AnswerInstall("Admin Pw");
        ASSERT_EQ(ConnectDictionary(nullptr, FALSE, FALSE, FALSE), 1);
        // The dictionary stays installed while the connection is closed. Clearing the prompts then
        // keeps the boxes of the installation out of what Boxes returns to the test.
        ASSERT_TRUE(DisconnectDictionary(nullptr, FALSE));
        automation::ClearPrompts();
    }

    // The connection is closed before the drivers it uses are ended. The settings are reset last,
    // so that the next test does not inherit this one's names and flags.
    void TearDown() override {
        DisconnectDictionary(nullptr, FALSE);
        TermDatabaseDrivers(nullptr);
        ResetConnectionSettingsState();
        ShellFixture::TearDown();
    }

    // Both flags are on while the passwords are stored and take the wanted values afterwards. A
    // test can thus have a stored password whose saving is switched off, which is the case that
    // must not be used.
    void SaveBoth(bool savePassword, bool saveDictPassword) {
        ConnectionSettings& s = CurrentConnection();
        s.savePassword = s.saveDictPassword = TRUE;
        StoreSavedPassword(source_.password, "Password");
        StoreSavedPassword("Admin Pw", "DictPassword");
        s.savePassword = savePassword ? TRUE : FALSE;
        s.saveDictPassword = saveDictPassword ? TRUE : FALSE;
    }

    // Texts of the message boxes since the last ClearPrompts, in the order shown. Prompts of other
    // kinds, such as dialogs, are left out, so a count of boxes does not depend on how many
    // dialogs opened.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> boxes;
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.kind == "MessageBox") {
                boxes.push_back(p.text);
            }
        }
        return boxes;
    }

    // The dialog given back after a failure shows the names typed and no password; the user
    // then cancels.
    static void ExpectConnectAgainAndCancel(const std::string& dataSource, const std::string& dictUser,
                                            const std::string& what = {}) {
        // The handler runs after this function has returned, so it copies its arguments;
        // references would dangle. In dialog 601 the controls are 100 for the data source, 102 for
        // the database password, 103 for the dictionary user and 104 for that user's password.
        // Handlers are queued, so this must be called after the one for the first opening.
        automation::OnDialogOpen(601, [=](HWND dialog) {
            EXPECT_EQ(Field(dialog, 100), dataSource) << what;
            EXPECT_EQ(Field(dialog, 103), dictUser) << what;
            EXPECT_EQ(Field(dialog, 102), "") << what;
            EXPECT_EQ(Field(dialog, 104), "") << what;
            automation::PressButton(dialog, IDCANCEL);
        });
    }

    // Gives at most 63 characters, so a longer text would come back cut and fail a comparison.
    static std::string Field(HWND dialog, int id) {
        char text[64] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }

    DataSource source_;
};

TEST_P(DictionaryConnectionTest, TheAutomaticConnectionNeedsBothSavesAndFailsSilentlyOnAnOlderDictionary) {
    struct Case {
        bool autoConnect, savePassword, saveDictPassword;
        int connected;
    };
    // The first row has all three conditions and connects. Each other row switches off exactly one
    // of them, which shows that none can be missing.
    const Case cases[] = {
        {true, true, true, 1}, {true, true, false, 0}, {true, false, true, 0}, {false, true, true, 0}};
    for (const Case& c : cases) {
        SaveBoth(c.savePassword, c.saveDictPassword);
        CurrentConnection().autoConnect = c.autoConnect ? TRUE : FALSE;
        EXPECT_EQ(AutoConnectAtStartup(nullptr), c.connected);
        EXPECT_EQ(IsDictionaryConnected() ? 1 : 0, c.connected);
        // Leaves no connection behind, so the next row's result is its own.
        DisconnectDictionary(nullptr, FALSE);
    }
    EXPECT_TRUE(Boxes().empty());

    // Changing this one value makes the dictionary count as an older one while its tables stay as
    // they are.
    ASSERT_TRUE(RunAdminSql(source_, "UPDATE SYST SET NVAL=4103 WHERE NAME='METARELS'"));
    // Everything the automatic connection needs is on again, so the 0 that follows can only come
    // from the older dictionary.
    SaveBoth(true, true);
    CurrentConnection().autoConnect = TRUE;
    EXPECT_EQ(AutoConnectAtStartup(nullptr), 0);
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_TRUE(Boxes().empty());

    // Connecting by hand offers the upgrade; declined, the login reports its failure.
    automation::OnDialogOpen(601, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::AnswerNextMessageBox(IDNO);
    automation::AnswerMessageBox("SQL Error while verifying the access rights for the user 'ADMIN'", IDOK);
    ExpectConnectAgainAndCancel(source_.name, "ADMIN");
    EXPECT_EQ(EnsureConnected(nullptr, FALSE, TRUE), 0);
    // The offer to upgrade and the login's failure, with nothing else in between.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(DictionaryConnectionTest, TheAsterisksStandForTheSavedPasswordOnlyWhileSavingIsOn) {
    SaveBoth(true, true);
    automation::OnDialogOpen(601, [](HWND dialog) {
        char shown[40] = {};
        GetDlgItemText(dialog, 104, shown, sizeof shown);
        // Twelve asterisks stand for a password of eight characters, so the field does not give
        // its length away. Pressing OK without touching the field must connect with the saved
        // password.
        EXPECT_STREQ(shown, "************");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(EnsureConnected(nullptr, FALSE, TRUE), 1);
    ASSERT_TRUE(DisconnectDictionary(nullptr, FALSE));

    // The password is in the store but its saving is off, so asterisks typed by the user are taken
    // as the password itself and refused.
    SaveBoth(true, false);
    AnswerConnect("", "************", source_.password);
    automation::AnswerMessageBox("Wrong password for the T-Quorvane Dictionary user 'ADMIN'", IDOK);
    ExpectConnectAgainAndCancel(source_.name, "ADMIN");  // no asterisks: the saved one failed
    EXPECT_EQ(EnsureConnected(nullptr, FALSE, TRUE), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(DictionaryConnectionTest, BadInputEndsInTheConnectionsMessagesWithNothingStored) {
    // The box member is a part of the expected message, looked for inside the whole text.
    struct Case {
        const char* what;
        std::string dataSource, dictUser, dictPassword;
        const char* box;
    };
    // The bad values carry semicolons, equals signs and both kinds of quotes, which have a meaning
    // in connection strings or SQL. They must come back unchanged in the message and in the
    // reopened dialog, which shows that they were handled as plain text.
    const Case cases[] = {
        {"unreachable data source", "no;such=source'\"", "ADMIN", "Admin Pw",
         "Unable to connect to the database 'no;such=source'\"'"},
        {"unknown user", source_.name, "A;B=\"C'", "Admin Pw", "user 'A;B=\"C'' is unknown in the database"},
        {"wrong password", source_.name, "ADMIN",
         "pa\"ss';=", "Wrong password for the T-Quorvane Dictionary user"},
    };
    for (const Case& c : cases) {
        // Each row must find its message among its own boxes, not among those of the row before.
        automation::ClearPrompts();
        automation::OnDialogOpen(601, [&](HWND dialog) {
            automation::SetField(dialog, 100, c.dataSource);
            automation::SetField(dialog, 102, source_.password);
            automation::SetField(dialog, 103, c.dictUser);
            automation::SetField(dialog, 104, c.dictPassword);
            automation::PressButton(dialog, IDOK);
        });
        automation::AnswerMessageBox(c.box, IDOK);
        // The database layer may report the refused connection first.
        automation::AnswerMessageBox("", IDOK);
        ExpectConnectAgainAndCancel(c.dataSource, c.dictUser, c.what);
        EXPECT_EQ(EnsureConnected(nullptr, FALSE, TRUE), 0) << c.what;
        EXPECT_FALSE(IsDictionaryConnected()) << c.what;
        // The database layer's own report of the refusal may not come; the boxes are checked below.
        automation::AllowUnusedAnswers();
        automation::ClearAnswers();
        bool shown = false;
        for (const std::string& box : Boxes()) {
            shown = shown || box.find(c.box) != std::string::npos;
            // The typed password must not appear in any box, whichever part of the connection
            // refused it.
            EXPECT_EQ(box.find(c.dictPassword), std::string::npos) << c.what;
        }
        EXPECT_TRUE(shown) << c.what;
    }
    // Only the connection of the set-up was kept.
    EXPECT_EQ(ReadMruList("MRU Databases"), std::vector<std::string>{source_.name});
    EXPECT_EQ(ReadMruList("MRU DictUsers"), std::vector<std::string>{"ADMIN"});
    // The settings file is searched as raw text, for the start of the refused password and for the
    // correct one used in the set-up.
    const std::string ini = ReadFile(SettingsDir() + "/TQBLV.INI");
    EXPECT_EQ(ini.find("pa\"ss"), std::string::npos);
    EXPECT_EQ(ini.find("Admin Pw"), std::string::npos);
    // This test never calls SaveBoth, so there is no saved password and the file must read as
    // empty.
    EXPECT_EQ(ReadFile(CredentialsFilePath()), "");
}

// Each refused login is told through the Connect dialog in its own words, and in those alone:
// a locked user hears that he is locked whatever password he typed, a dictionary lacking a
// column names it, and a damaged file is an error of the database, not a user it lacks.
TEST_P(DictionaryConnectionTest, EachRefusedLoginIsToldInItsOwnWords) {
    const bool sqlite = GetParam() == DbBackend::SQLite;
    // Adding users needs an open connection; the logins under test are made later, after it is
    // closed.
    ASSERT_EQ(ConnectDictionary(nullptr, FALSE, FALSE, FALSE), 1);
    for (const auto& [name, locked] : {std::pair{"WRITER", 0}, std::pair{"LOCKED ONE", 1}}) {
        UserRecord u{};
        std::snprintf(u.NAME, sizeof u.NAME, "%s", name);
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "pw");
        // Encodes in place, so it must come before the insert; otherwise the row would hold the
        // plain password and the login with "pw" would not match.
        ASSERT_TRUE(EncodeUserPassword(u.PSWD));
        u.LEVL = 1;
        u.LCKD = static_cast<std::int16_t>(locked);
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
    }
    // Without the commit the rows could be lost at the disconnection, and the logins would report
    // unknown users instead.
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Located while the file is still whole, for the row that damages this page later. On
    // PostgreSQL it stays empty and that row is skipped.
    const SqlitePage namesIndex = sqlite ? FindSqliteRootPage("QEUS_NAME") : SqlitePage{};
    ASSERT_TRUE(DisconnectDictionary(nullptr, FALSE));
    const std::string database = source_.name, user = CurrentConnection().user;
    // What is done to the dictionary before a row's login and undone after it.
    enum class Damage { None, RenamedColumn, DamagedFile };
    struct Case {
        const char* what;
        const char* dictUser;
        const char* dictPassword;
        Damage damage;
        std::string box;
    };
    // The messages repeat the user name as typed: the row stored as LOCKED ONE is found by 'locked
    // one' and by 'Locked One', and each box shows that spelling. The two locked rows differ in
    // their password and expect the same wording, so the lock is reported ahead of the password.
    const Case cases[] = {
        {"locked, right password", "locked one", "pw", Damage::None,
         "The user 'locked one' has been locked in the database '" + database + "'."},
        {"locked, wrong password", "Locked One", "nope", Damage::None,
         "The user 'Locked One' has been locked in the database '" + database + "'."},
        {"wrong password", "writer", "nope", Damage::None,
         "Wrong password for the T-Quorvane Dictionary user 'writer' in the database '" + database + "/" +
             user + "'."},
        {"unknown user", "nobody", "pw", Damage::None,
         "The T-Quorvane Dictionary user 'nobody' is unknown in the database '" + database + "/" + user +
             "'."},
        {"renamed column", "writer", "pw", Damage::RenamedColumn,
         "The table QEUS of the dictionary of this database has no column LCKD: it cannot be used, and "
         "nothing "
         "was changed in it. The column must be restored, or the dictionary installed again in an empty "
         "database."},
        {"damaged file", "writer", "pw", Damage::DamagedFile,
         "SQL Error while verifying the access rights for the user 'writer' in the database '" + database +
             "'."},
    };
    for (const Case& c : cases) {
        if (c.damage == Damage::DamagedFile && !sqlite) {
            continue;
        }
        SCOPED_TRACE(c.what);
        std::string whole;
        if (c.damage == Damage::RenamedColumn) {
            // Renaming keeps the column's data, so the opposite renaming after the login restores
            // the table completely.
            ASSERT_TRUE(RunAdminSql(source_, "ALTER TABLE QEUS RENAME COLUMN LCKD TO GONE"));
        } else if (c.damage == Damage::DamagedFile) {
            // The file is kept whole in memory before the page is damaged, because writing it back
            // is how the damage is undone.
            whole = ReadFile(namesIndex.file);
            ASSERT_TRUE(DamageSqlitePage(namesIndex));
        }
        automation::ClearPrompts();
        automation::OnDialogOpen(601, [&](HWND dialog) {
            automation::SetField(dialog, 102, source_.password);
            automation::SetField(dialog, 103, c.dictUser);
            automation::SetField(dialog, 104, c.dictPassword);
            automation::PressButton(dialog, IDOK);
        });
        automation::AnswerMessageBox(c.box, IDOK);
        // The database layer's own report of what it could not read.
        for (int i = 0; c.damage == Damage::DamagedFile && i < 4; ++i) {
            // Up to four such reports may come, and their number is not fixed. AllowUnusedAnswers
            // below accepts the ones left over.
            automation::AnswerMessageBox("malformed", IDOK, "SQL Error");
        }
        ExpectConnectAgainAndCancel(database, c.dictUser, c.what);
        EXPECT_EQ(EnsureConnected(nullptr, FALSE, TRUE), 0);
        EXPECT_FALSE(IsDictionaryConnected());
        automation::AllowUnusedAnswers();
        automation::ClearAnswers();
        std::vector<std::string> told;
        for (const automation::Prompt& p : automation::Prompts()) {
            // Filters by caption, not by text: the expected message for the damaged file itself
            // begins with "SQL Error" and must stay in the list.
            if (p.kind == "MessageBox" && p.caption.find("SQL Error") == std::string::npos) {
                told.push_back(p.text);
            }
        }
        // Comparing the whole list checks the exact wording and also that no second explanation
        // was shown.
        EXPECT_EQ(told, std::vector<std::string>{c.box});
        // Undone while the program is disconnected and before the next row, which needs an intact
        // dictionary.
        if (c.damage == Damage::RenamedColumn) {
            ASSERT_TRUE(RunAdminSql(source_, "ALTER TABLE QEUS RENAME COLUMN GONE TO LCKD"));
        } else if (c.damage == Damage::DamagedFile) {
            WriteFile(namesIndex.file, whole);
        }
    }
}

// The server ends the program's session between two commands (a restart, an administrator
// ending it): the next command says so before it does anything, and goes on only over a new
// connection made with the same names when the user wants one; declined, the program is left
// disconnected and the command does nothing.
TEST_P(DictionaryConnectionTest, TheCommandAfterALostConnectionSaysSoAndConnectsAgainWhenAsked) {
    if (GetParam() != DbBackend::PostgreSQL) {
        GTEST_SKIP() << "a session the server ends is a PostgreSQL case";
    }
    // Runs over a separate connection and ends the other sessions on this database; the pid test
    // spares the session that gives the command. The ASSERT inside leaves only the lambda, so
    // after a failure the test itself goes on.
    const auto cutSession = [this] {
        const std::string sessions =
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
            "datname=current_database() AND pid<>pg_backend_pid()";
        ASSERT_TRUE(RunAdminSql(source_, sessions));
    };
    // Declined first, then accepted. Each round makes its own connection and closes it at the end,
    // so the second does not depend on how the first left things.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "connected again" : "declined");
        ASSERT_EQ(ConnectDictionary(nullptr, FALSE, FALSE, FALSE), 1);
        cutSession();
        automation::ClearPrompts();
        automation::AnswerMessageBox("has been lost", again ? IDYES : IDNO);
        if (again) {
            // The command itself then runs as over the first connection.
            automation::OnDialogOpen(IDD_CHANGE_PASSWORD, [](HWND dialog) {
                automation::SetField(dialog, IDC_PSWD_PASSWORD, "Admin Pw");
                automation::SetField(dialog, IDC_PSWD_NEW, "Admin Pw");
                automation::SetField(dialog, IDC_PSWD_CONFIRM, "Admin Pw");
                automation::PressButton(dialog, IDOK);
            });
        }
        EXPECT_EQ(ChangeOwnPassword(nullptr), again ? 1 : 0);
        // In the accepted round this also proves that the password dialog did open, since its
        // handler would otherwise still be waiting.
        EXPECT_TRUE(automation::PendingAnswers().empty());
        EXPECT_EQ(IsDictionaryConnected() != FALSE, again);
        const std::vector<std::string> boxes = Boxes();
        // The loss is told once, and the command that follows the new connection adds no box of
        // its own.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The connection to the database '" + source_.name + "' has been lost"),
                  std::string::npos)
            << boxes[0];
        DisconnectDictionary(nullptr, FALSE);
    }
}

// The tests above are parameterized and run only through this line, once for each backend in the
// list.
INSTANTIATE_TEST_SUITE_P(Backends, DictionaryConnectionTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

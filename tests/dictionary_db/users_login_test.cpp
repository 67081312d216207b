/*
 * Checks the login to the dictionary on each configured database backend, then the encoding of
 * passwords on its own. A login test adds users through the fixture, changes stored rows, tables,
 * the file or the session, then calls CheckDictionaryLogin and compares its result, the logged-in
 * user and the lines and boxes shown. The results are 0 for a login, 1 for an unknown name, 2 for
 * a locked user, 3 when the login cannot go on and 4 for a refused password. The logged-in user,
 * queued box answers, prompts and settings outlive a call, so the order of steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/dictionary_db/damaged_file.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// No password, in any case, in any line or box the run showed.
void ExpectNoPasswordShown(const DisplayCapture& capture, const std::vector<std::string>& passwords) {
    // Logged lines and message boxes are gathered into one list, so both go through the same
    // search.
    std::vector<std::string> shown = capture.messages;
    for (const std::string& b : capture.Boxes()) {
        shown.push_back(b);
    }
    for (const std::string& line : shown) {
        for (const std::string& p : passwords) {
            // Both sides are folded to upper case, so "PASS WORD" in a line counts as showing
            // "Pass Word". A password given here must not be empty: an empty text is found at
            // position 0 of every line and would fail the check.
            EXPECT_EQ(Upper(line).find(Upper(p)), std::string::npos) << line;
        }
    }
}

// Both helpers end their own transaction, AddUser by a commit and StoredPassword by a rollback, so
// the login that follows meets saved rows and no transaction left open by the helper.
class UsersLoginTest : public DictionaryTest {
protected:
    // Stores a user with its password in the salted form, or with none when the password is empty,
    // and returns the id that the insert left in the record. Failures are reported by EXPECT only,
    // so a caller that depends on the id has to check it.
    std::int32_t AddUser(const char* name, const char* password, std::int16_t level,
                         std::int16_t locked = 0) {
        UserRecord u{};
        // snprintf cuts a name or password longer than its field and always ends it with a null,
        // so the record cannot be overrun.
        std::snprintf(u.NAME, sizeof u.NAME, "%s", name);
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", password);
        // Encoding happens in place, so the plain text is gone from the record before the row is
        // written.
        EncodeUserPassword(u.PSWD);
        u.LEVL = level;
        u.LCKD = locked;
        EXPECT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        EXPECT_TRUE(CommitTransaction(nullptr));
        return u.id;
    }
    // Reads the password column as it stands, by way of the user's id. A name that is not found
    // leaves id at 0, which skips the reading, fails the expectation and returns an empty string,
    // the same text that a user without a password gives.
    std::string StoredPassword(const char* name) {
        std::int32_t id = 0;
        UserRecord u{};
        EXPECT_TRUE(FindDictionaryUserIdByName(nullptr, name, &id));
        EXPECT_TRUE(id != 0 && ReadDictionaryUserById(nullptr, id, &u));
        // The reading changed nothing; the rollback only ends its transaction, so that it holds no
        // lock during later updates and logins.
        RollbackTransaction(nullptr);
        return u.PSWD;
    }
};

TEST_P(UsersLoginTest, EveryOutcomeOfTheLogin) {
    AddUser("writer", "Pass Word", 1);
    AddUser("Locked One", "pw", 1, 1);
    // Counted after both users are added and compared again at the end, which shows that no name
    // typed at the login, not even the one containing SQL, added or removed a user.
    long users = QueryNumber("SELECT COUNT(*) FROM QEUS");
    RollbackTransaction(nullptr);
    struct Case {
        const char* name;
        const char* password;
        int result;
    };
    // The third name has 33 characters, more than the 30 the column takes. The locked user gives
    // its right password and still gets 2, so the lock is what decides. The "Writer" row shows
    // that outer blanks, repeated blanks and case do not matter in a name or password.
    const Case cases[] = {
        {"nobody", "x", 1},
        {"O'Brien\"; DROP TABLE QEUS; --", "x", 1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG", "x", 1},
        {"locked one", "pw", 2},
        {"writer", "wrong", 4},
        {"writer", "", 4},
        {"  Writer ", "  pass   WORD ", 0},
        {"admin", "sesame open 42", 0},
    };
    DisplayCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(CheckDictionaryLogin(nullptr, c.name, c.password, FALSE, FALSE), c.result) << c.name;
        const UserRecord* logged = GetLoggedInDictionaryUser();
        if (c.result == 0) {
            ASSERT_NE(logged, nullptr);
            // Cuts the typed name down to what was meant: "  Writer " starts with a blank, so six
            // characters from position 2 give "Writer"; "admin" is taken from 0 and ends after its
            // five.
            EXPECT_EQ(Upper(logged->NAME), Upper(std::string(c.name).substr(c.name[0] == ' ' ? 2 : 0, 6)));
        } else {
            EXPECT_EQ(logged, nullptr) << c.name;
        }
    }
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS"), users);
    ExpectNoPasswordShown(capture, {"Pass Word", "sesame open 42", "wrong"});
}

// A name as long as its column is found and logs in, however it is typed; one character more
// names nobody, even when its first thirty are that user's name.
TEST_P(UsersLoginTest, ANameThatFillsItsColumnLogsInAndOneMoreNamesNobody) {
    const std::string full = "ORDER_ENTRY_AND_SHIPPING_CLERK";
    ASSERT_EQ(full.size(), 30u);
    const std::int32_t id = AddUser(full.c_str(), "pw", 1);
    ASSERT_NE(id, 0);
    struct Case {
        std::string typed;
        std::int32_t id;
        int login;
    };
    // The typed name has 30, 30 plus blanks, 31 and 29 characters in turn. The last two differ
    // from the stored name by a single character at the end, so a look-up that cuts or matches by
    // prefix would wrongly find the user.
    const Case cases[] = {
        {full, id, 0},
        {"  order_entry_and_shipping_clerk ", id, 0},
        {full + "S", 0, 1},
        {full.substr(0, 29), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts at -1, which is neither an id nor the 0 of an unknown name, so a look-up that
        // leaves it untouched cannot pass. An unknown name is a successful look-up that gives 0,
        // not a failure.
        std::int32_t found = -1;
        EXPECT_TRUE(FindDictionaryUserIdByName(nullptr, c.typed.c_str(), &found));
        EXPECT_EQ(found, c.id);
        RollbackTransaction(nullptr);
        EXPECT_EQ(CheckDictionaryLogin(nullptr, c.typed.c_str(), "pw", FALSE, FALSE), c.login);
        const UserRecord* logged = GetLoggedInDictionaryUser();
        if (c.login == 0) {
            ASSERT_NE(logged, nullptr);
            EXPECT_EQ(logged->id, id);
            EXPECT_EQ(logged->NAME, full);
        } else {
            EXPECT_EQ(logged, nullptr);
        }
    }
}

TEST_P(UsersLoginTest, OlderPasswordFormIsReplacedAtTheFirstLogin) {
    // The user is added without a password and the older form is then written by a direct update,
    // because AddUser would store the salted form.
    std::int32_t id = AddUser("OLDTIMER", "", 1);
    char legacy[31] = "OLD SECRET";
    // The older form keeps one character for each byte, so these 10 characters stay 10 and fit the
    // buffer with its final null.
    EncodePasswordText(legacy);
    ASSERT_TRUE(
        RunAndCommit("UPDATE QEUS SET PSWD='" + std::string(legacy) + "' WHERE QEUS=" + std::to_string(id)));

    DisplayCapture capture;
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "oldtimer", "old secreT", FALSE, FALSE), 4 - 4);
    std::string stored = StoredPassword("OLDTIMER");
    // The length and the marker in first place tell the salted form from the older one: the marker
    // is not in the alphabet that the older form is written with.
    EXPECT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored[0], kPasswordMarker);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_NE(capture.messages.back().find("converted to the salted form"), std::string::npos);
    // A second login now runs against the salted form, which has to accept the same password and
    // must not be written again with a new salt.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "oldtimer", "Old Secret", FALSE, FALSE), 0);
    EXPECT_EQ(StoredPassword("OLDTIMER"), stored);  // converted once only
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "oldtimer", "old secrets", FALSE, FALSE), 4);
    ExpectNoPasswordShown(capture, {"old secret"});
}

// Each stored form of password takes its own password alone: the right one logs in (the older
// form then becomes the salted one), a wrong or an empty one is refused and leaves what is stored
// as it was; a user without a password logs in with an empty one only.
TEST_P(UsersLoginTest, EachStoredFormOfPasswordTakesItsOwnPasswordAlone) {
    AddUser("SALTED", "Salt Pw", 1);
    AddUser("NOPASS", "", 1);
    const std::int32_t legacyId = AddUser("LEGACY", "", 1);
    char legacy[31] = "OLD PW";
    EncodePasswordText(legacy);
    ASSERT_TRUE(RunAndCommit("UPDATE QEUS SET PSWD='" + std::string(legacy) +
                             "' WHERE QEUS=" + std::to_string(legacyId)));
    // Makes sure the older form really is in the row; otherwise the rows for this user would pass
    // against some other form and prove nothing about it.
    ASSERT_EQ(StoredPassword("LEGACY"), legacy);
    struct Case {
        const char* name;
        const char* typed;
        int result;
    };
    // The older form's right password comes last in its rows: it replaces the form.
    const Case cases[] = {
        {"salted", "salt pw", 0}, {"salted", "wrong", 4}, {"salted", "", 4},      {"salted", "  ", 4},
        {"legacy", "", 4},        {"legacy", "   ", 4},   {"legacy", "wrong", 4}, {"legacy", "old p", 4},
        {"legacy", "old pw", 0},  {"legacy", "", 4},      {"nopass", "", 0},      {"nopass", "x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with \"" + c.typed + "\"");
        // Read before each login, since an earlier row may have changed it: the last "legacy" row
        // starts from the salted form that the row before it brought in.
        const std::string before = StoredPassword(Upper(c.name).c_str());
        EXPECT_EQ(CheckDictionaryLogin(nullptr, c.name, c.typed, FALSE, FALSE), c.result);
        const UserRecord* logged = GetLoggedInDictionaryUser();
        // Refused rows follow successful ones, as "salted" with "wrong" comes after "salt pw", so
        // this also shows that a refused login clears the user logged in before.
        EXPECT_EQ(logged != nullptr, c.result == 0);
        const std::string after = StoredPassword(Upper(c.name).c_str());
        // Picks out the one case where the row may change: a successful login over a stored text
        // that is neither empty nor marked as salted. The user without a password logs in too, but
        // its empty text has to stay empty.
        if (c.result == 0 && !before.empty() && before[0] != kPasswordMarker) {
            ASSERT_EQ(after.size(), 30u) << "the older form replaced by the salted one";
            EXPECT_EQ(after[0], kPasswordMarker);
            EXPECT_EQ(CheckUserPassword(c.typed, after), PasswordCheck::Right);
        } else {
            EXPECT_EQ(after, before) << "what is stored stays";
        }
    }
}

// The prompt function has only a window and the password as its parameters, so the test hands it
// the answer through this variable.
std::string g_promptAnswer;
// Stands in for the administrator's password prompt. An empty answer returns false, which the
// login takes as a cancelled prompt.
bool AnswerPrompt(HWND, std::string& password) {
    password = g_promptAnswer;
    return !g_promptAnswer.empty();
}

TEST_P(UsersLoginTest, LockedAdministratorIsUnlockedWithItsPasswordKept) {
    AddUser("writer", "w", 1);
    std::string before = StoredPassword("ADMIN");
    // The administrator is both locked and lowered in level, so the test can see that the login of
    // another user puts both back.
    ASSERT_TRUE(RunAndCommit("UPDATE QEUS SET LCKD=1, LEVL=1 WHERE NAME='ADMIN'"));
    DisplayCapture capture;
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN' AND LCKD=0 AND LEVL=3"), 1);
    EXPECT_EQ(StoredPassword("ADMIN"), before);
    ASSERT_FALSE(capture.messages.empty());
    // The line about the unlocking is the first one shown, ahead of whatever the login of the
    // writer itself reports.
    EXPECT_NE(capture.messages.front().find("ADMIN was unlocked"), std::string::npos);
}

TEST_P(UsersLoginTest, MissingAdministratorIsCreatedOnlyWithAPassword) {
    AddUser("writer", "w", 1);
    ASSERT_TRUE(RunAndCommit("DELETE FROM QEUS WHERE NAME='ADMIN'"));
    // The earlier prompt is kept and put back at the end. The steps between use EXPECT and not
    // ASSERT, so a failure among them cannot return early and leave this prompt in place for later
    // tests.
    AdminPasswordPrompt previous = SetAdminPasswordPrompt(AnswerPrompt);
    DisplayCapture capture;

    g_promptAnswer.clear();  // cancelled
    // The writer's password is right, yet the login stops with 3: without an administrator nobody
    // gets in, and a cancelled prompt must not create one.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 3);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN'"), 0);

    g_promptAnswer = "Brand New";
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 0);
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN' AND LCKD=0 AND LEVL=3"), 1);
    // The administrator just created has the password given at the prompt, and it is compared
    // without regard to case like that of other users.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "admin", "BRAND NEW", FALSE, FALSE), 0);
    SetAdminPasswordPrompt(previous);
    ExpectNoPasswordShown(capture, {"Brand New", "w "});
}

TEST_P(UsersLoginTest, ReleaseOtherThanTheProgramsIsRefused) {
    AddUser("writer", "w", 1);
    ASSERT_TRUE(RunAndCommit("DELETE FROM SYST"));
    // With the fourth argument FALSE no box is expected, so no answer is queued; the same state
    // with TRUE below asks about an update and is answered with No.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 3);
    automation::AnswerMessageBox("needs to be updated", IDNO);
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
    // An answer leaves the queue when its box appears, so an empty queue proves that the expected
    // box was shown.
    EXPECT_TRUE(automation::PendingAnswers().empty());

    ASSERT_TRUE(RunAndCommit("INSERT INTO SYST(NAME,NVAL) VALUES('METARELS',4203)"));
    automation::AnswerMessageBox("newer than this program", IDOK);
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // The last argument makes the login lenient: the release that was just refused is let through.
    // The user it logs in has the id 0, not that of the writer's row.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, TRUE), 0);
    ASSERT_NE(GetLoggedInDictionaryUser(), nullptr);
    EXPECT_EQ(GetLoggedInDictionaryUser()->id, 0);
}

// A dictionary that lacks one of its tables, whichever, is found at the login, which says
// which one and logs nobody in; the lenient login of a removal still takes it.
TEST_P(UsersLoginTest, ADictionaryLackingOneOfItsTablesIsFoundAtTheLogin) {
    AddUser("writer", "w", 1);
    for (const char* table : {"SEQN", "TXTS", "MPDCOLN", "GXNVALD"}) {
        SCOPED_TRACE(table);
        // Renaming hides the table from the login but keeps its rows, so that renaming it back
        // restores the dictionary for the next round.
        ASSERT_TRUE(RunAndCommit(std::string("ALTER TABLE ") + table + " RENAME TO GONE"));
        // The colon belongs to the expected text, so the name has to end there: "has no table
        // TXTS:" does not match a table whose name merely starts with TXTS.
        automation::AnswerMessageBox(std::string("has no table ") + table + ":", IDOK);
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        // Tells that the login has itself shown why it failed, so its caller need not report the
        // failure again.
        EXPECT_TRUE(LoginFailureWasTold());
        EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr);
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, TRUE), 0);
        // The lenient login succeeded, so it is undone here; the next round must start with nobody
        // logged in.
        LogOutDictionaryUser(nullptr);
        ASSERT_TRUE(RunAndCommit(std::string("ALTER TABLE GONE RENAME TO ") + table));
    }
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 0);
}

// A column renamed or dropped is found the same way, named with its table.
TEST_P(UsersLoginTest, ADictionaryLackingOneOfItsColumnsIsFoundAtTheLogin) {
    AddUser("writer", "w", 1);
    // One of the columns belongs to QEUS, which the login itself reads, and it too must be
    // reported by name instead of failing as an SQL error.
    const std::pair<const char*, const char*> renamed[] = {
        {"MODL", "LABL"}, {"OBJT", "NUMR"}, {"QEUS", "LCKD"}, {"GXNVALD", "VMSG"}};
    for (const auto& [table, column] : renamed) {
        SCOPED_TRACE(std::string(table) + "." + column);
        ASSERT_TRUE(
            RunAndCommit(std::string("ALTER TABLE ") + table + " RENAME COLUMN " + column + " TO GONE"));
        // For the first pair the box has to contain "The table MODL of the dictionary of this
        // database has no column LABL:", which names both the table and the column.
        automation::AnswerMessageBox(std::string("The table ") + table +
                                         " of the dictionary of this database " + "has no column " + column +
                                         ":",
                                     IDOK);
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        EXPECT_TRUE(LoginFailureWasTold());
        EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr);
        ASSERT_TRUE(RunAndCommit(std::string("ALTER TABLE ") + table + " RENAME COLUMN GONE TO " + column));
    }
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 0);
}

// Another program's session holds a table of the dictionary locked for longer than the settings
// let a statement wait: the login gives the wait up once, says so in the wait's box and logs
// nobody in, never taking the table for one the dictionary lacks.
TEST_P(UsersLoginTest, ATableHeldByAnotherSessionIsAWaitAtTheLoginNotAMissingTable) {
    AddUser("writer", "w", 1);
    // The lock is taken through a separate environment and connection, because a session does not
    // wait for its own locks.
    odbc::Handle env = nullptr;
    odbc::Handle dbc = nullptr;
    odbc::Statement* held = nullptr;
    ASSERT_TRUE(odbc::Succeeded(odbc::AllocEnv(&env)) && odbc::Succeeded(odbc::AllocConnect(env, &dbc)));
    ASSERT_TRUE(odbc::Succeeded(odbc::Connect(dbc, source_.name, source_.user, source_.password)));
    const bool sqlite = GetParam() == DbBackend::SQLite;
    // SQLite's lock is on the whole file; PostgreSQL's on the one table, which reads wait on.
    ASSERT_TRUE(odbc::Succeeded(odbc::SetAutoCommit(dbc, sqlite)) &&
                odbc::Succeeded(odbc::AllocStmt(dbc, &held)));
    ASSERT_TRUE(odbc::Succeeded(
        odbc::ExecDirect(held, sqlite ? "BEGIN EXCLUSIVE" : "LOCK TABLE OBJT IN ACCESS EXCLUSIVE MODE")));
    // One second keeps the test short, and the same number appears in the text of the box, "within
    // 1 seconds".
    WriteAppIniInt("RowWaitSeconds", 1);
    // The result and the boxes are kept in variables and judged after the other session is closed,
    // so the lock and the shortened wait are gone before the checks and the second login.
    int result = -1;
    std::vector<std::string> boxes;
    {
        DisplayCapture capture;
        automation::AnswerMessageBox("within 1 seconds", IDOK);
        result = CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        boxes = capture.Boxes();
    }
    // A null value takes the setting out again, so later logins wait for the default time.
    WriteAppIniString("RowWaitSeconds", nullptr);
    // SQLite's explicit transaction ends with its own ROLLBACK; on PostgreSQL the statement does
    // nothing of use, and the Transact call that follows ends the transaction and with it the
    // table lock.
    odbc::ExecDirect(held, sqlite ? "ROLLBACK" : "SELECT 1");
    odbc::Transact(env, dbc, false);
    // Handles are released from the inside out, as ODBC requires: the statement, the connection
    // after it is disconnected, and the environment last.
    odbc::DropStmt(held);
    odbc::Disconnect(dbc);
    odbc::FreeConnect(dbc);
    odbc::FreeEnv(env);
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(LoginFailureWasTold());
    EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr);
    for (const std::string& box : boxes) {
        EXPECT_EQ(box.find("has no table"), std::string::npos) << box;
    }
    // The same login succeeds once the lock is gone, so the dictionary was whole all along and the
    // wait left nothing behind.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 0);
}

// The server ends the session before the login or in the middle of its check of the tables:
// the login says the connection was lost and logs nobody in, never naming a table it lacks.
TEST_P(UsersLoginTest, AConnectionLostAtTheLoginIsSaidSo) {
    if (GetParam() != DbBackend::PostgreSQL) {
        GTEST_SKIP() << "a session the server ends is a PostgreSQL case";
    }
    AddUser("writer", "w", 1);
    // Run as a statement, this ends the very session that runs it. The view below carries it as a
    // subquery, so creating the view does no harm and only reading it cuts the connection.
    const std::string cut = "SELECT pg_terminate_backend(pg_backend_pid())";
    struct Case {
        const char* when;
        std::vector<std::string> before;  // run and committed before the login
    };
    // An empty list marks the case where the session is ended before the login starts. In the
    // other the view has every column of the renamed table through h.*, so it passes for QEUS
    // until it is read.
    const Case cases[] = {
        {"before the login", {}},
        // The check of every table reads QEUS through a view that ends the session reading it.
        {"in the check of the tables",
         {"ALTER TABLE QEUS RENAME TO QEUS_HELD",
          "CREATE VIEW QEUS AS SELECT h.* FROM QEUS_HELD h, (" + cut + " AS cut) c WHERE c.cut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        for (const std::string& sql : c.before) {
            ASSERT_TRUE(RunAndCommit(sql));
        }
        // The number of the session's server process is asked for while the session still lives;
        // the next step needs it to end that session by an administrator's statement.
        const long pid = QueryNumber("SELECT pg_backend_pid()");
        RollbackTransaction(nullptr);
        if (c.before.empty()) {
            ASSERT_TRUE(RunAdminSql(source_, "SELECT pg_terminate_backend(" + std::to_string(pid) + ")"));
        }
        {
            DisplayCapture capture;
            automation::AnswerMessageBox("The connection to the dictionary has been lost", IDOK);
            EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
            EXPECT_TRUE(automation::PendingAnswers().empty());
            for (const std::string& box : capture.Boxes()) {
                EXPECT_EQ(box.find("has no table"), std::string::npos) << box;
            }
        }
        EXPECT_TRUE(LoginFailureWasTold());
        EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr);
        // Checked before the connection is discarded and opened anew, while the loss is still the
        // current state.
        EXPECT_TRUE(DictionaryConnectionLost());
        // The lost connection is discarded before a new one is opened; the schema can be put back
        // and the login repeated only over the new one.
        DiscardDictionaryConnection(nullptr);
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                             source_.password.c_str()));
        if (!c.before.empty()) {
            // The view has to go first, because PostgreSQL keeps tables and views under the same
            // names and would refuse to rename the table to QEUS while the view has that name.
            ASSERT_TRUE(RunAndCommit("DROP VIEW QEUS"));
            ASSERT_TRUE(RunAndCommit("ALTER TABLE QEUS_HELD RENAME TO QEUS"));
        }
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 0);
    }
}

// A file whose users' pages are damaged fails the login as an error of the database, never as
// a user it lacks: the name's index fails the look-up, the key's index the reading.
TEST_P(UsersLoginTest, ADamagedFileIsAnErrorAtTheLoginNotAnUnknownUser) {
    if (GetParam() != DbBackend::SQLite) {
        GTEST_SKIP() << "a damaged file is an SQLite case";
    }
    AddUser("writer", "w", 1);
    for (const char* index : {"QEUS_NAME", "QEUS_PK"}) {
        SCOPED_TRACE(index);
        // The page is looked up while the file is still whole and the connection open, since the
        // index could not be found reliably in the damaged file.
        const SqlitePage page = FindSqliteRootPage(index);
        ASSERT_GT(page.offset, 0);
        // The whole file is kept in memory, so each round damages one index only and starts from a
        // sound file.
        const std::string whole = ReadFile(page.file);
        // The connection is closed before the file is changed, so that no page cached from the
        // sound file can hide the damage from the login.
        DiscardDictionaryConnection(nullptr);
        ASSERT_TRUE(DamageSqlitePage(page));
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), "", ""));
        {
            DisplayCapture capture;
            // The number of statements that fail may vary, so up to four error boxes are answered
            // rather than exactly one.
            capture.AnswerUpTo(4, "SQL Error");
            EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 3);
            EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr);
            // The boxes come from the failed SQL statements and not from the login's own message,
            // so the login does not count its failure as told.
            EXPECT_FALSE(LoginFailureWasTold());
            const std::vector<std::string> boxes = capture.Boxes();
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& box) {
                // SQLite's message for a damaged file contains the word "malformed", which shows
                // that the damage itself was reported.
                return box.find("malformed") != std::string::npos;
            }));
        }
        DiscardDictionaryConnection(nullptr);
        WriteFile(page.file, whole);
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), "", ""));
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", TRUE, FALSE), 0);
        LogOutDictionaryUser(nullptr);
    }
}

TEST_P(UsersLoginTest, OnlyAnAdministratorChoosesTheActingUser) {
    AddUser("writer", "w", 1);
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 0);
    // A copy of the record, not the pointer: the administrator logs in next, and the writer's data
    // is still needed after that.
    UserRecord other = *GetLoggedInDictionaryUser();
    other.id = 100;
    // The same record is refused for the writer and accepted for the administrator, so what
    // decides is who is logged in and not whom the record names.
    EXPECT_FALSE(SetActingDictionaryUser(nullptr, &other));
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "admin", kAdminPassword, FALSE, FALSE), 0);
    EXPECT_TRUE(SetActingDictionaryUser(nullptr, &other));
    EXPECT_STREQ(GetActingDictionaryUser()->NAME, "WRITER");
    EXPECT_TRUE(LogOutDictionaryUser(nullptr));
    // Logging out clears the acting user along with the logged-in one, so nobody goes on acting
    // after the administrator has left.
    EXPECT_EQ(GetActingDictionaryUser(), nullptr);
}

// Searches the logged lines only, not the boxes, and matches case exactly.
bool HasLineWith(const DisplayCapture& capture, const std::string& part) {
    for (const std::string& line : capture.messages) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// An empty stored password means that the user has none, so a failed encoding that left an empty
// text would open the account to an empty password. The test makes each of the two steps of the
// encoding fail and checks that this cannot happen.
TEST_P(UsersLoginTest, PasswordThatCannotBeEncodedIsNeverStoredAsNoPassword) {
    std::int32_t id = AddUser("writer", "Old One", 1);
    const std::string before = StoredPassword("WRITER");
    // With no administrator, each login below has to create one and so needs an encoded password
    // as well.
    ASSERT_TRUE(RunAndCommit("DELETE FROM QEUS WHERE NAME='ADMIN'"));
    struct Fault {
        const char* name;
        void (*arm)(bool);
    };
    const Fault faults[] = {{"random source", test_hooks::FailPasswordRandom},
                            {"key derivation", test_hooks::FailPasswordDerivation}};
    for (const Fault& f : faults) {
        DisplayCapture capture;
        // The fault stays armed until the matching call with false. Only EXPECT is used in
        // between, so a failed check cannot leave the test early with the fault still on.
        f.arm(true);
        EXPECT_FALSE(StoreUserPassword(nullptr, id, "New One")) << f.name;
        // The commit after the failed store is deliberate: had anything been written, it would now
        // be permanent and show up in the comparison with the earlier password.
        EXPECT_TRUE(CommitTransaction(nullptr));

        char buffer[31] = "New One";
        // A result of 0 reports the failure, and the buffer is left with a text that is not empty
        // and that no password matches, neither the new nor the old nor an empty one.
        EXPECT_EQ(EncodeUserPassword(buffer), 0) << f.name;
        EXPECT_STRNE(buffer, "") << f.name;
        for (const char* typed : {"", "New One", "Old One"}) {
            EXPECT_EQ(CheckUserPassword(typed, buffer), PasswordCheck::Unusable) << f.name << ": " << typed;
        }

        // Nor is a missing administrator created without a password.
        g_promptAnswer = "Brand New";
        AdminPasswordPrompt previous = SetAdminPasswordPrompt(AnswerPrompt);
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "old one", FALSE, FALSE), 3) << f.name;
        SetAdminPasswordPrompt(previous);
        f.arm(false);

        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN'"), 0) << f.name;
        RollbackTransaction(nullptr);
        EXPECT_EQ(StoredPassword("WRITER"), before) << f.name;
        EXPECT_TRUE(HasLineWith(capture, "could not be encoded")) << f.name;
        ExpectNoPasswordShown(capture, {"Old One", "New One", "Brand New"});
    }
    // With both faults off the same call succeeds and changes the row, so the refusals above came
    // from the faults and not from the user or the password.
    EXPECT_TRUE(StoreUserPassword(nullptr, id, "New One"));
    EXPECT_TRUE(CommitTransaction(nullptr));
    EXPECT_NE(StoredPassword("WRITER"), before);
}

TEST_P(UsersLoginTest, StoredFormOutsideTheTrustedCostsRefusesTheLoginAndTellsTheAdministrator) {
    std::int32_t id = AddUser("writer", "w", 1);
    // The marker and the cost take one character each, and these 28 bring the text to the 30 of a
    // full stored form, so the cost alone is wrong in the cases that use them whole.
    const std::string salt(28, 'A');
    struct Case {
        const char* what;
        std::string stored;
    };
    // The second character gives the cost by its place in the alphabet, so the one at
    // kMinPasswordCost - 1 lies just below the range and the one at kMaxPasswordCost + 1 just
    // above it. The last case has a cost of 10 but only 6 characters.
    const Case cases[] = {
        {"too cheap", std::string("$") + kPasswordAlphabet[kMinPasswordCost - 1] + salt},
        // Checking this one would take minutes: it must be refused before any derivation.
        {"too costly", std::string("$") + kPasswordAlphabet[kMaxPasswordCost + 1] + salt},
        {"far too costly", std::string("$") + kPasswordAlphabet[63] + salt},
        {"cost not in the alphabet", "$*" + salt},
        {"cut short", std::string("$") + kPasswordAlphabet[10] + "AAAA"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(RunAndCommit("UPDATE QEUS SET PSWD='" + k.stored + "' WHERE QEUS=" + std::to_string(id)));
        DisplayCapture capture;
        // The user sees the same result as for a wrong password; only the logged line tells the
        // administrator that the stored text is damaged, and whose it is.
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 4) << k.what;
        EXPECT_EQ(GetLoggedInDictionaryUser(), nullptr) << k.what;
        EXPECT_TRUE(HasLineWith(capture, "The stored password of the user WRITER is damaged")) << k.what;
    }
}

// Every test of the suite runs once for each backend. The tests on a lost connection and on a
// damaged file skip themselves on the backend they are not meant for.
INSTANTIATE_TEST_SUITE_P(Backends, UsersLoginTest, TQ_DB_BACKENDS);

// Login into a database without the dictionary tables.
class EmptyDatabaseLoginTest : public DbTest {};

// Passed through a variable because the install runner takes only a window.
std::string g_installPassword;
// Presses Create in the install dialog with the password given twice, as entry and confirmation,
// and reports success only when the dialog returns 1.
BOOL InstallFromDialog(HWND hwnd) {
    return RunInstallDialogButton(hwnd, InstallButton::Create, {";", g_installPassword, g_installPassword}) ==
           1;
}

TEST_P(EmptyDatabaseLoginTest, MissingTablesOfferTheInstallation) {
    // A cost of 10 is well under the default, which is at least 19, and keeps the derivations of
    // the installation and the login short.
    WriteAppIniInt("DictPasswordCost", 10);
    // Declining the installation ends the login with 3 and leaves the tables missing, so the next
    // login can offer them again.
    automation::AnswerMessageBox("install these tables", IDCANCEL);
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", "x", TRUE, FALSE), 3);

    g_installPassword = "First Password";
    InstallDialogRunner previous = SetInstallDialogRunner(InstallFromDialog);
    automation::AnswerMessageBox("install these tables", IDOK);
    DisplayCapture capture;
    // One call does it all: it finds no tables, runs the installation after OK and then logs in
    // the administrator just created, whose password is typed here in another case.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", "first password", TRUE, FALSE), 0);
    SetInstallDialogRunner(previous);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    ExpectNoPasswordShown(capture, {"First Password"});
    LogOutDictionaryUser(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, EmptyDatabaseLoginTest, TQ_DB_BACKENDS);

TEST(PasswordEncodingTest, OlderFormKeepsOneCharacterPerByteFromTheAlphabet) {
    // The last text has bytes above 127 and a blank: its 8 bytes must become 8 characters of the
    // alphabet, with no blank among them.
    for (const char* text : {"A", "ADMIN", "\xC9T\xC9 2024"}) {
        char buffer[31];
        std::snprintf(buffer, sizeof buffer, "%s", text);
        EncodePasswordText(buffer);
        EXPECT_EQ(std::strlen(buffer), std::strlen(text));
        for (const char* p = buffer; *p; ++p) {
            EXPECT_NE(std::strchr(kPasswordAlphabet, *p), nullptr);
            EXPECT_NE(*p, ' ');
        }
    }
    EXPECT_EQ(std::strlen(kPasswordAlphabet), 64u);
    // Because the older form uses only this alphabet, a stored text that starts with the marker
    // cannot be an older one.
    EXPECT_EQ(std::strchr(kPasswordAlphabet, kPasswordMarker), nullptr);
}

TEST(PasswordEncodingTest, StoredFormIsSaltedSlowAndBlindToCaseAndBlanks) {
    WriteAppIniInt("DictPasswordCost", 10);
    std::string a = HashUserPassword("Top Secret").value(), b = HashUserPassword("Top Secret").value();
    EXPECT_EQ(a.size(), 30u);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a[1], kPasswordAlphabet[10]);
    for (const char* typed : {"top secret", " TOP   SECRET ", "Top Secret"}) {
        EXPECT_EQ(CheckUserPassword(typed, a), PasswordCheck::Right) << typed;
    }
    // Blanks around the password and repeated ones between words do not count, but the blank
    // between two words does, so "topsecret" is another password than "top secret".
    for (const char* typed : {"top secret!", "", "topsecret"}) {
        EXPECT_EQ(CheckUserPassword(typed, a), PasswordCheck::Wrong) << typed;
    }
    // A password of blanks only is no password and gives an empty text. That is a value, unlike a
    // failed encoding, which gives none.
    EXPECT_EQ(HashUserPassword("   "), "");
    EXPECT_EQ(CheckUserPassword("", ""), PasswordCheck::Right);
    EXPECT_EQ(CheckUserPassword("x", ""), PasswordCheck::Wrong);
    std::string tampered = a;
    // Changes the last of the 30 characters, and always to a different one, to show that the check
    // compares the stored form to its very end.
    tampered[29] = tampered[29] == 'A' ? 'B' : 'A';
    EXPECT_EQ(CheckUserPassword("top secret", tampered), PasswordCheck::Wrong);
}

TEST(PasswordEncodingTest, CostInForceStaysWithinTheTrustedRange) {
    // A setting of 3 is under the minimum, so the password is stored with the minimum cost
    // instead, and a form at that lower limit is still accepted by the check.
    WriteAppIniInt("DictPasswordCost", 3);
    std::string stored = HashUserPassword("x").value();
    EXPECT_EQ(stored[1], kPasswordAlphabet[kMinPasswordCost]);
    EXPECT_EQ(CheckUserPassword("x", stored), PasswordCheck::Right);
    EXPECT_TRUE(PasswordIsEmpty("  "));
    EXPECT_FALSE(PasswordIsEmpty(" a "));
}

TEST(PasswordEncodingTest, DefaultCostIsTheSlowOne) {
    // The setting is taken out first, since other tests write a lower cost that would hide the
    // default.
    WriteAppIniString("DictPasswordCost", nullptr);
    std::string stored = HashUserPassword("x").value();
    EXPECT_EQ(stored[1], kPasswordAlphabet[kDefaultPasswordCost]);
    // Holds the default at 19 or more, so that lowering the constant fails here even though the
    // line above would still agree with it.
    EXPECT_GE(kDefaultPasswordCost, 19);
}

}  // namespace
}  // namespace tq::test

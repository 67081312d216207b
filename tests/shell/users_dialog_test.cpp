// The users dialog driven as an administrator drives it, on both databases: the grid is
// typed into, the radios, box and buttons pressed, and what OK wrote is read back from QEUS.

#include "shell/users_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/password_encoding.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_lists.h"
#include "listview/datatbl.h"
#include "resources/shell_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/dictionary_users.h"
#include "tests/shell/run_dialog_fixture.h"
#include "tests/support/dialog_template.h"

namespace tq::test {
namespace {

// The field-bound test at the end gives this same id to an owner-drawn list box, so the helpers
// that send DTM_ messages fit only the real dialog's grid.
constexpr int kGrid = IDC_USERS_GRID;
// Grid columns: name, full name, profile, locked.
constexpr int kName = 0, kFullName = 1, kProfile = 2;

// Every test is parameterised with a DbBackend and counts on the same four stored users: ADMIN at
// level 3 (shown as ADMN), OTHER and WRITER at level 1 (UPDT) and READER at level 0 (READ). A
// change to those starting users breaks the row counts, sort orders and levels expected below.
class UsersDialogTest : public RunDialogTest {
protected:
    // The grid's library, as the program loads it at start-up.
    void SetUp() override {
        // The base fixture is set up first and torn down last. A failed assertion here leaves only
        // SetUp, and TearDown still runs, which is why it tests library_ for null before freeing
        // it.
        RunDialogTest::SetUp();
        library_ = LoadLibrary(TQ_DATATBL_LIBRARY);
        ASSERT_NE(library_, nullptr) << "the grid library did not load";
        RegisterBitmapButtonClass(nullptr);  // the navigation buttons
    }
    void TearDown() override {
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
        RunDialogTest::TearDown();
    }

    // The dialog opened from the menu's command, `steps` run in it once it shows.
    int Run(std::function<void(HWND)> steps) {
        // The steps are registered before the dialog is opened, because ShowUsersDialog returns
        // only when the dialog has closed. The steps must therefore end it themselves, with OK
        // (the tests then expect 1) or Cancel (they expect 0).
        automation::OnDialogOpen(IDD_USERS, [steps](HWND dialog) { steps(dialog); });
        return ShowUsersDialog(nullptr);
    }

    static LRESULT Send(HWND dialog, UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return SendDlgItemMessage(dialog, kGrid, msg, w, l);
    }
    // Reading a cell takes two messages: DTM_SETACCESS names the column and row, then DTM_GETCELL
    // copies the text of that cell. Their order matters, since the second message carries no
    // position of its own. The buffer starts empty, so a cell that yields nothing reads as an
    // empty string.
    static std::string Shown(HWND dialog, int column, LONG row) {
        char cell[kDataTblMaxRowBytes] = "";
        Send(dialog, DTM_SETACCESS, column, row);
        Send(dialog, DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
        return cell;
    }
    // One column down the grid, joined by blanks.
    static std::string Column(HWND dialog, int column) {
        // An empty cell still adds its separating blank, so a row without text changes the result
        // instead of vanishing from it. The four starting profiles read "ADMN UPDT READ UPDT".
        std::string out;
        for (LONG i = 0; i < Send(dialog, DTM_GETROWCOUNT); ++i) {
            out += (i > 0 ? " " : "") + Shown(dialog, column, i);
        }
        return out;
    }
    static void ClickCell(HWND dialog, int column, LONG row) {
        // The rectangle is both input and output: its top field carries the row number in, the
        // column travels in wParam, and the message replaces the contents with the cell's bounds.
        // The click then goes to the middle of the cell.
        RECT rc{0, row, 0, 0};
        ASSERT_TRUE(Send(dialog, DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        automation::Click(GetDlgItem(dialog, kGrid), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        automation::PumpMessages();
    }
    // Return ends the cell edit, so the text is in the row when this comes back. Tests that need
    // the editor still open must type without this helper.
    static void TypeIntoCell(HWND dialog, int column, LONG row, const std::string& text) {
        ClickCell(dialog, column, row);
        automation::TypeText(text);
        automation::PumpMessages();
        automation::PressKey(VK_RETURN);
        automation::PumpMessages();
    }
    // Both sides are upper-cased, so a test may ask for "reader" whatever case the grid shows. A
    // missing name records a failure and returns row 0, which lets the caller go on with a valid
    // index while the test is already marked as failed.
    static LONG RowOf(HWND dialog, const std::string& name) {
        for (LONG i = 0; i < Send(dialog, DTM_GETROWCOUNT); ++i) {
            if (Upper(Shown(dialog, kName, i)) == Upper(name)) {
                return i;
            }
        }
        ADD_FAILURE() << name << " is not in the grid";
        return 0;
    }
    static void Press(HWND dialog, int id) {
        automation::PressButton(dialog, id);
        automation::PumpMessages();
    }
    // A new row, its name and full name typed in.
    static void NewUser(HWND dialog, const std::string& name, const std::string& fullName) {
        Press(dialog, IDC_USERS_NEW);
        // The new row is the current one after the button. Its number is read once, before any
        // typing, and both cells are then addressed by it.
        const LONG row = static_cast<LONG>(Send(dialog, DTM_GETCURROW));
        TypeIntoCell(dialog, kName, row, name);
        TypeIntoCell(dialog, kFullName, row, fullName);
    }

    // Every user as stored: name, level, locked, full name, comment.
    static std::vector<std::string> StoredUsers() {
        // Each user becomes one string, such as "ZED|3|0|Zed|", so two snapshots can be compared
        // with a single equality. The password and the dates are not part of it; tests that care
        // about those read the record through Stored.
        std::vector<std::string> out;
        if (DbCursor c = OpenUsersCursor(nullptr)) {
            UserRecord u{};
            while (FetchUserRow(nullptr, c, &u)) {
                out.push_back(std::string(u.NAME) + "|" + std::to_string(u.LEVL) + "|" +
                              std::to_string(u.LCKD) + "|" + u.LNAM + "|" + u.LABL);
            }
        }
        // Ends the transaction the read ran in, so it is not left open for what follows. Some
        // tests call this while the dialog is still up and go on to save.
        RollbackTransaction(nullptr);
        return out;
    }
    // Looks the user up by name first and then reads the record by the id found. The checks are
    // EXPECT and not ASSERT because the function returns a value, and the fatal kind works only in
    // functions returning void.
    static UserRecord Stored(const char* name) {
        UserRecord u{};
        std::int32_t id = 0;
        EXPECT_TRUE(FindDictionaryUserIdByName(nullptr, name, &id));
        EXPECT_TRUE(ReadDictionaryUserById(nullptr, id, &u)) << name;
        RollbackTransaction(nullptr);
        return u;
    }

    // Counts the message boxes recorded so far whose text contains the part. The count runs on
    // from box to box, so a test that loops must call ClearPrompts between its rounds.
    static int Boxes(const std::string& part) {
        int n = 0;
        for (const automation::Prompt& p : automation::Prompts()) {
            n += p.kind == "MessageBox" && p.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // The database refuses every new user until DropRefusal.
    void RefuseInserts() {
        // SQLite can raise the error inside the trigger body, while PostgreSQL needs a function to
        // exist before a trigger can call it. That is why the second backend takes two statements,
        // in this order.
        const bool sqlite = GetParam() == DbBackend::SQLite;
        ASSERT_TRUE(RunAdminSql(source_, sqlite ? "CREATE TRIGGER tqrefuse BEFORE INSERT ON QEUS BEGIN "
                                                  "SELECT RAISE(ABORT, 'refused'); END"
                                                : "CREATE FUNCTION tqrefuse() RETURNS trigger AS $$ BEGIN "
                                                  "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        if (!sqlite) {
            ASSERT_TRUE(RunAdminSql(
                source_,
                "CREATE TRIGGER tqrefuse BEFORE INSERT ON QEUS FOR EACH ROW EXECUTE FUNCTION tqrefuse()"));
        }
    }
    void DropRefusal() {
        // PostgreSQL names the table when a trigger is dropped, and SQLite's syntax has no such
        // clause. The function made for PostgreSQL stays behind; dropping the trigger alone is
        // what lets inserts through again.
        ASSERT_TRUE(RunAdminSql(source_, "DROP TRIGGER tqrefuse" +
                                             std::string(GetParam() == DbBackend::SQLite ? "" : " ON QEUS")));
    }

    HMODULE library_ = nullptr;
};

TEST_P(UsersDialogTest, OkWritesNewUsersPasswordsLevelsAndLocksTogether) {
    const auto before = StoredUsers();
    // Registered before the users dialog opens, because the password dialog comes up nested inside
    // the press of the password button further down. Both fields get the same text.
    automation::OnDialogOpen(IDD_ENTER_PASSWORD, [](HWND dialog) {
        automation::SetField(dialog, 102, "Tiger Pw");
        automation::SetField(dialog, 109, "Tiger Pw");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(Run([](HWND dialog) {
                  EXPECT_EQ(Upper(Column(dialog, kName)), "ADMIN OTHER READER WRITER");
                  EXPECT_EQ(Column(dialog, kProfile), "ADMN UPDT READ UPDT");
                  EXPECT_TRUE(IsOn(dialog, IDC_USERS_ADMIN));  // the first row's profile
                  EXPECT_TRUE(IsOn(dialog, IDC_USERS_SORT_NAME));

                  // A new user typed in lower case, then given data update.
                  NewUser(dialog, "scott   tiger", "Scott Tiger");
                  // The buttons and the comment box act on the current row, which is still the one
                  // NewUser has just filled.
                  Press(dialog, IDC_USERS_UPDATE);
                  SetDlgItemText(dialog, IDC_USERS_COMMENT, "night shift");
                  Press(dialog, IDC_USERS_PASSWORD);
                  // The name was typed in lower case with three blanks between its words; by now
                  // the row holds it in capitals with a single blank.
                  EXPECT_EQ(Shown(dialog, kName, RowOf(dialog, "SCOTT TIGER")), "SCOTT TIGER");

                  // The reader may now update; the writer is locked from the box.
                  ClickCell(dialog, kFullName, RowOf(dialog, "reader"));
                  EXPECT_TRUE(IsOn(dialog, IDC_USERS_READ_ONLY));
                  Press(dialog, IDC_USERS_UPDATE);
                  ClickCell(dialog, kFullName, RowOf(dialog, "writer"));
                  // CheckDlgButton changes the mark without notifying the dialog, so the press
                  // after it is what makes the dialog take over the new state.
                  CheckDlgButton(dialog, IDC_USERS_LOCKED, BST_CHECKED);
                  Press(dialog, IDC_USERS_LOCKED);

                  // Sorted by profile, the codes as text.
                  Press(dialog, IDC_USERS_SORT_PROFILE);
                  // As text, ADMN comes before UPDT. Sorting by the level numbers would put the
                  // administrator, level 3, last. The four UPDT rows are OTHER, WRITER, the new
                  // user and READER, who was just raised.
                  EXPECT_EQ(Column(dialog, kProfile), "ADMN UPDT UPDT UPDT UPDT");
                  Press(dialog, IDC_USERS_SORT_NAME);
                  EXPECT_TRUE(Enabled(dialog, IDC_USERS_PASSWORD));
                  SavePicture(dialog, "users_dialog");
                  Press(dialog, IDOK);
              }),
              1);
    // One row more in total: the changes to READER and WRITER were written onto their existing
    // rows.
    EXPECT_EQ(StoredUsers().size(), before.size() + 1);
    const UserRecord scott = Stored("scott tiger");
    EXPECT_STREQ(scott.NAME, "SCOTT TIGER");
    EXPECT_EQ(scott.LEVL, 1);
    EXPECT_EQ(scott.LCKD, 0);
    EXPECT_STREQ(scott.LNAM, "Scott Tiger");
    EXPECT_STREQ(scott.LABL, "night shift");
    EXPECT_EQ(scott.PSWD[0], kPasswordMarker) << scott.PSWD;  // the salted form
    // The password was typed as "Tiger Pw" and is checked as "tiger pw", so letter case does not
    // count.
    EXPECT_EQ(CheckUserPassword("tiger pw", scott.PSWD), PasswordCheck::Right);
    EXPECT_NE(scott.CDAT, 0u);
    EXPECT_EQ(Stored("reader").LEVL, 1);
    EXPECT_EQ(Stored("writer").LCKD, 1);
    EXPECT_EQ(Stored("other").LCKD, 0);
    EXPECT_EQ(Stored("admin").LEVL, 3);
}

TEST_P(UsersDialogTest, ANewUserWithoutAPasswordIsStoredWithAnEmptyOne) {
    EXPECT_EQ(Run([](HWND dialog) {
                  // The byte C9 is a capital E with an acute accent. The stored name is expected
                  // as plain "EMILE", so the accent goes along with the lower case.
                  NewUser(dialog, "\xc9mile", "\xc9mile Zola");  // Windows-1252, as typed
                  Press(dialog, IDC_USERS_NEW);                  // appended and never typed in: no user
                  Press(dialog, IDOK);
              }),
              1);
    // Four starting users and Emile make five; the untouched second row adds nothing. A row with
    // only its full name filled in is treated differently and refused, as a later test shows.
    EXPECT_EQ(StoredUsers().size(), 5u);
    const UserRecord emile = Stored("EMILE");
    EXPECT_STREQ(emile.NAME, "EMILE");
    EXPECT_STREQ(emile.PSWD, "");
    EXPECT_EQ(emile.LEVL, 3);  // the radios showed the first row's profile
}

// Alt+O and Alt+P reach their buttons with the new name still in its cell editor: the name is
// the row's before the row is judged, so the user is stored, or his password asked, at once.
TEST_P(UsersDialogTest, AKeyPressedWithTheNameStillInItsEditorTakesTheName) {
    automation::OnDialogOpen(IDD_ENTER_PASSWORD, [](HWND dialog) {
        EXPECT_EQ(Text(dialog, 103), "PAT");  // the name the password is for
        automation::SetField(dialog, 102, "Pat Pw");
        automation::SetField(dialog, 109, "Pat Pw");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(Run([](HWND dialog) {
                  // Unlike NewUser, this never presses Return, so the name is still in the open
                  // editor when the Alt key arrives. The assertion proves that starting point;
                  // without it the test could pass on a name already committed.
                  const auto typeNew = [&](const char* name) {
                      Press(dialog, IDC_USERS_NEW);
                      automation::TypeText(name);
                      automation::PumpMessages();
                      ASSERT_NE(Send(dialog, DTM_GETEDITWINDOW), 0) << "the name is still in its editor";
                  };
                  typeNew("pat");
                  automation::PressKey('P', automation::kAlt);  // one press opens the password dialog
                  // Windows turns Alt with a letter into a button press as part of its dialog
                  // message handling, so the pump is given the dialog here.
                  automation::PumpMessages(dialog);
                  typeNew("nora");
                  automation::PressKey('O', automation::kAlt);
                  automation::PumpMessages(dialog);
              }),
              1);
    EXPECT_STREQ(Stored("nora").NAME, "NORA");
    EXPECT_EQ(CheckUserPassword("pat pw", Stored("pat").PSWD), PasswordCheck::Right);
}

// A row OK cannot store is refused with a word, and the dialog stays open on it.
TEST_P(UsersDialogTest, ARowWithoutANameIsRefusedWithAWord) {
    const auto before = StoredUsers();
    // The answer is queued before the dialog runs, because a message box blocks the steps until it
    // is closed.
    automation::AnswerMessageBox("Name must be entered !", IDOK);
    EXPECT_EQ(Run([](HWND dialog) {
                  Press(dialog, IDC_USERS_NEW);
                  TypeIntoCell(dialog, kFullName, static_cast<LONG>(Send(dialog, DTM_GETCURROW)), "Nobody");
                  automation::PressKey('O', automation::kAlt);
                  automation::PumpMessages(dialog);
                  EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
                  EXPECT_EQ(Send(dialog, DTM_GETCURCOL), kName) << "on the name to type";
                  Press(dialog, IDCANCEL);
              }),
              0);
    EXPECT_EQ(Boxes("Name must be entered"), 1);
    EXPECT_EQ(StoredUsers(), before);
}

TEST_P(UsersDialogTest, ANameTakenInAnotherCaseIsRefusedAndCancelWritesNothing) {
    const auto before = StoredUsers();
    // Two answers for two refusals: the first when the button moves off the new row, the second
    // when OK checks it again.
    for (int i = 0; i < 2; ++i) {
        automation::AnswerMessageBox("A user with the same name (WRITER) already exists.", IDOK);
    }
    EXPECT_EQ(Run([](HWND dialog) {
                  NewUser(dialog, "Writer", "Another Writer");
                  Press(dialog, IDC_LIST_FIRST);  // leaving the row validates it
                  // The refused row stays in the grid with its text, so WRITER appears twice, once
                  // stored and once new.
                  EXPECT_EQ(Upper(Column(dialog, kName)), "ADMIN OTHER READER WRITER WRITER");
                  Press(dialog, IDOK);  // refused again: the dialog stays
                  EXPECT_TRUE(IsWindow(dialog));
                  // One more edit is made before Cancel, so the unchanged snapshot also shows that
                  // pending edits are thrown away.
                  Press(dialog, IDC_USERS_UPDATE);
                  Press(dialog, IDCANCEL);
              }),
              0);
    EXPECT_EQ(Boxes("already exists"), 2);
    EXPECT_EQ(StoredUsers(), before);
}

TEST_P(UsersDialogTest, NamesWithQuotesOrPastThirtyCharactersAreStoredAsData) {
    const std::string longName = "a very long user name that goes past thirty";
    EXPECT_EQ(Run([&](HWND dialog) {
                  NewUser(dialog, "o'brien \"x\"; drop table qeus", "Quote");
                  NewUser(dialog, longName, "Long");
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_STREQ(Stored("O'BRIEN \"X\"; DROP TABLE QEUS").LNAM, "Quote");
    // The name typed is 43 characters long. Its first 30 end inside "goes", so the user is stored
    // as "A VERY LONG USER NAME THAT GOE".
    EXPECT_STREQ(Stored(Upper(longName.substr(0, 30)).c_str()).LNAM, "Long");  // the cell holds 30
    EXPECT_EQ(StoredUsers().size(), 6u);
}

// Neither row is in the database yet, so the clash can only be found by comparing the grid's rows
// with each other, ignoring case. After the refusal the second row is current, and renaming it is
// enough for the next OK to store both.
TEST_P(UsersDialogTest, TwoNewRowsWithOneNameAreRefused) {
    automation::AnswerMessageBox("A user with the same name (DUP) already exists.", IDOK);
    EXPECT_EQ(Run([](HWND dialog) {
                  NewUser(dialog, "dup", "First");
                  NewUser(dialog, "Dup", "Second");
                  Press(dialog, IDOK);
                  EXPECT_TRUE(IsWindow(dialog));
                  TypeIntoCell(dialog, kName, static_cast<LONG>(Send(dialog, DTM_GETCURROW)), "dup two");
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_STREQ(Stored("dup").LNAM, "First");
    EXPECT_STREQ(Stored("dup two").LNAM, "Second");
}

TEST_P(UsersDialogTest, DroppingOnesOwnAdministrationIsAskedFirst) {
    // The answers are used in the order queued: Cancel for the first OK, which keeps the dialog
    // open, and OK for the second, which lets the save go through. The question arises because the
    // tests act as ADMIN by default.
    automation::AnswerMessageBox("you will lose your administration privilege", IDCANCEL);
    automation::AnswerMessageBox("you will lose your administration privilege", IDOK);
    EXPECT_EQ(Run([](HWND dialog) {
                  ClickCell(dialog, kFullName, RowOf(dialog, "admin"));
                  Press(dialog, IDC_USERS_UPDATE);
                  Press(dialog, IDOK);  // Cancel in the question: the dialog stays
                  EXPECT_TRUE(IsWindow(dialog));
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(Boxes("administration privilege"), 2);
    EXPECT_EQ(Stored("admin").LEVL, 1);
}

TEST_P(UsersDialogTest, ASaveTheDatabaseRefusesRollsBackAndKeepsEveryEdit) {
    const auto before = StoredUsers();
    RefuseInserts();
    automation::AnswerNextMessageBox(IDOK);  // the database layer's report of the refusal
    EXPECT_EQ(Run([this, &before](HWND dialog) {
                  ClickCell(dialog, kFullName, RowOf(dialog, "other"));
                  Press(dialog, IDC_USERS_READ_ONLY);  // an update, written before the insert
                  NewUser(dialog, "zed", "Zed");
                  Press(dialog, IDOK);
                  ASSERT_TRUE(IsWindow(dialog));
                  // OTHER's change to level 0 was written before the insert failed, so a snapshot
                  // equal to the first one proves that the whole save was rolled back and not just
                  // the insert.
                  EXPECT_EQ(StoredUsers(), before);
                  EXPECT_EQ(Upper(Column(dialog, kName)), "ADMIN OTHER READER WRITER ZED");
                  EXPECT_EQ(Shown(dialog, kProfile, RowOf(dialog, "other")), "READ");
                  DropRefusal();
                  // Nothing is typed again. This save succeeds in full only if the failed one left
                  // both the update of OTHER and the new row ZED marked as still to be written.
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(Stored("other").LEVL, 0);
    EXPECT_STREQ(Stored("zed").NAME, "ZED");
}

// Another session changes the writer's row while the list is open, and the list then changes
// the same row: OK writes only what the list changed, so a lock, a password its owner chose or
// an administrator's reset made meanwhile stays; where both changed one value, OK refuses with a
// word and writes nothing.
TEST_P(UsersDialogTest, OkKeepsWhatAnotherSessionChangedMeanwhileOrRefuses) {
    // A hash that could not be made becomes an empty string, and the assertions below then stop
    // the test before such a value gets into an UPDATE.
    const std::string chosen = HashUserPassword("bob chose").value_or("");
    const std::string reset = HashUserPassword("admin reset").value_or("");
    ASSERT_FALSE(chosen.empty());
    ASSERT_FALSE(reset.empty());
    enum class Edit { ReadOnly, Comment, Password };
    struct Case {
        const char* what;
        std::string meanwhile;  // run and committed by another session
        Edit edit;
        bool refused;
        const char* password;  // the one the writer's row holds after (typed form)
        int level, locked;
    };
    const std::string where = " WHERE NAME='WRITER'";
    // The writer's original stored password, kept so that each case can put it back.
    const std::string first = Stored("writer").PSWD;
    // A case is refused only when both sides changed the same value. In the first, the other
    // session sets LCKD from 0 to 1 and the list sets the level from 1 to 0; the two do not meet,
    // and the row ends as level 0 and locked. In the fourth, the session sets the level to 3 while
    // the list sets it to 0, so OK refuses and 3 stays.
    const Case cases[] = {
        {"locked by another administrator", "UPDATE QEUS SET LCKD=1" + where, Edit::ReadOnly, false, "w", 0,
         1},
        {"own password changed", "UPDATE QEUS SET PSWD='" + chosen + "',MDAT='2026-01-02 03:04:05'" + where,
         Edit::ReadOnly, false, "bob chose", 0, 0},
        {"password reset", "UPDATE QEUS SET PSWD='" + reset + "'" + where, Edit::Comment, false,
         "admin reset", 1, 0},
        {"level changed to another", "UPDATE QEUS SET LEVL=3" + where, Edit::ReadOnly, true, "w", 3, 0},
        {"password set in both", "UPDATE QEUS SET PSWD='" + chosen + "'" + where, Edit::Password, true,
         "bob chose", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same row: level 1, unlocked, no comment, first password.
        // Without this, the lock or password left by one case would decide the outcome of the
        // next.
        ASSERT_TRUE(
            RunAdminSql(source_, "UPDATE QEUS SET LEVL=1,LCKD=0,LABL=NULL,PSWD='" + first + "'" + where));
        // Boxes counts all recorded prompts, so the second refused case would otherwise see the
        // box of the first and find two.
        automation::ClearPrompts();
        if (c.edit == Edit::Password) {
            automation::OnDialogOpen(IDD_ENTER_PASSWORD, [](HWND dialog) {
                automation::SetField(dialog, 102, "list set");
                automation::SetField(dialog, 109, "list set");
                automation::PressButton(dialog, IDOK);
            });
        }
        if (c.refused) {
            automation::AnswerNextMessageBox(IDOK);
        }
        const int result = Run([&](HWND dialog) {
            ClickCell(dialog, kFullName, RowOf(dialog, "writer"));
            // The other session's change must come after the dialog has read its rows and before
            // OK. Made earlier, it would simply be loaded as the starting value and there would be
            // no conflict to detect.
            ASSERT_TRUE(RunAdminSql(source_, c.meanwhile));
            if (c.edit == Edit::ReadOnly) {
                Press(dialog, IDC_USERS_READ_ONLY);
            } else if (c.edit == Edit::Comment) {
                SetDlgItemText(dialog, IDC_USERS_COMMENT, "on leave");
            } else {
                Press(dialog, IDC_USERS_PASSWORD);
            }
            Press(dialog, IDOK);
            if (c.refused) {
                EXPECT_TRUE(IsWindow(dialog));
                EXPECT_EQ(Boxes("WRITER has been changed by someone else"), 1);
                // A refusal leaves the dialog open, so the case has to close it; hence the result
                // 0 expected below.
                Press(dialog, IDCANCEL);
            }
        });
        EXPECT_EQ(result, c.refused ? 0 : 1);
        const UserRecord writer = Stored("writer");
        EXPECT_EQ(CheckUserPassword(c.password, writer.PSWD), PasswordCheck::Right);
        EXPECT_EQ(writer.LEVL, c.level);
        EXPECT_EQ(writer.LCKD, c.locked);
        // The comment was reset to NULL, and it reads back as an empty string where the list did
        // not set one.
        EXPECT_STREQ(writer.LABL, c.edit == Edit::Comment ? "on leave" : "");
        EXPECT_EQ(Stored("other").LEVL, 1);  // rows the list did not change are not written
    }
}

TEST_P(UsersDialogTest, RowsAreNeverDeleted) {
    EXPECT_EQ(Run([](HWND dialog) {
                  // Rows count from 0, so in name order row 1 is OTHER, a stored user.
                  ClickCell(dialog, kFullName, 1);
                  automation::PressKey(VK_DELETE);
                  automation::PumpMessages();
                  EXPECT_EQ(Send(dialog, DTM_GETROWCOUNT), 4);
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(StoredUsers().size(), 4u);
}

TEST_P(UsersDialogTest, OnlyAnAdministratorOpensTheDialog) {
    ActAs("writer");
    automation::AnswerMessageBox("You are not allowed to do this operation.", IDOK);
    // Called directly and not through Run: the refusal comes before a dialog exists, so there are
    // no steps to register.
    EXPECT_EQ(ShowUsersDialog(nullptr), 0);  // no dialog opens: none is answered
    EXPECT_EQ(Boxes("not allowed"), 1);
}

// The list box is owner-drawn, so its parent must answer the drawing messages; these go to the
// record list code first. Of the rest only WM_INITDIALOG returns TRUE, which leaves the initial
// focus to Windows.
INT_PTR CALLBACK FieldBoundProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam)) {
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

// A list whose detail fields hold the name and full name: rows are added and updated from
// the fields with the grid's checks, and written by the same save.
TEST_P(UsersDialogTest, TheFieldBoundListAddsAndUpdatesUsersFromItsFields) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The template keeps only a pointer to these controls. The radios are of the plain kind and do
    // not check themselves, so the test sets them with CheckRadioButton.
    static const res::DialogControl controls[] = {
        {"LISTBOX", "", false, kGrid, kChild | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 4, 4,
         230, 80},
        {"EDIT", "", false, IDC_USERS_NAME_FIELD, kChild, 0, 0, 4, 90, 100, 12},
        {"EDIT", "", false, IDC_USERS_FULL_NAME_FIELD, kChild, 0, 0, 110, 90, 120, 12},
        {"EDIT", "", false, IDC_USERS_COMMENT, kChild, 0, 0, 4, 106, 226, 12},
        {"BUTTON", "Admin", false, IDC_USERS_ADMIN, kChild | BS_RADIOBUTTON, 0, 0, 4, 122, 60, 10},
        {"BUTTON", "Update", false, IDC_USERS_UPDATE, kChild | BS_RADIOBUTTON, 0, 0, 70, 122, 60, 10},
        {"BUTTON", "Read", false, IDC_USERS_READ_ONLY, kChild | BS_RADIOBUTTON, 0, 0, 136, 122, 60, 10},
        {"BUTTON", "Locked", false, IDC_USERS_LOCKED, kChild | BS_AUTOCHECKBOX, 0, 0, 4, 136, 60, 10},
        {"STATIC", "", false, IDC_USERS_CREATED, WS_CHILD | WS_VISIBLE, 0, 0, 70, 136, 80, 8},
        {"STATIC", "", false, IDC_USERS_MODIFIED, WS_CHILD | WS_VISIBLE, 0, 0, 150, 136, 80, 8},
    };
    const res::DialogTemplate t = MakeDialogTemplate("Users", 240, 150, controls, WS_VISIBLE);
    // This dialog is modeless: the call returns at once, the test calls the list functions
    // directly, and it must destroy the window itself.
    HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, FieldBoundProc, 0);
    ASSERT_NE(dialog, nullptr);
    RecordTable* table = CreateUsersRecordTable(true);
    FillUsersTable(dialog, table);
    // In the record table the name is column 1, while in the dialog's grid it is column 0. The
    // name helper below reads column 1 for the same reason.
    table->sortColumn = 1;
    SortTableRows(table);
    ASSERT_TRUE(AttachTableToListControl(dialog, kGrid, table));
    const auto name = [&](const TableRecord* r) {
        char text[32] = "";
        FormatRecordCell(r, 1, text, 30);
        return std::string(text);
    };

    SetDlgItemText(dialog, IDC_USERS_NAME_FIELD, "Writer");
    automation::AnswerMessageBox("A user with the same name (WRITER) already exists.", IDOK);
    // A refused add returns 0 and leaves the table at its four rows.
    EXPECT_EQ(AddUserFromFields(dialog, kGrid), 0);
    EXPECT_EQ(CountTableRows(table), 4);

    SetDlgItemText(dialog, IDC_USERS_NAME_FIELD, "  new   one ");
    SetDlgItemText(dialog, IDC_USERS_FULL_NAME_FIELD, "New One");
    CheckRadioButton(dialog, IDC_USERS_ADMIN, IDC_USERS_READ_ONLY, IDC_USERS_UPDATE);
    EXPECT_EQ(AddUserFromFields(dialog, kGrid), 1);
    ASSERT_EQ(CountTableRows(table), 5);
    const TableRecord* added = GetCurrentListRecord(dialog, kGrid);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(name(added), "NEW ONE");
    // The tidied name is written back to the field as well: outer blanks dropped, inner runs cut
    // to one, letters in capitals.
    EXPECT_EQ(Text(dialog, IDC_USERS_NAME_FIELD), "NEW ONE");
    EXPECT_NE(Text(dialog, IDC_USERS_CREATED), "");

    for (int i = 0; i < CountTableRows(table); ++i) {
        if (Upper(name(GetTableRow(table, i))) == "READER") {
            // Selecting a list box row from code sends the parent no selection notice, so the
            // detail fields are loaded by an explicit call. Without it they would still hold NEW
            // ONE's values when the update runs.
            ListBoxSetCurSel(dialog, kGrid, i);
            LoadDetailFieldsFromCurrentRow(dialog, kGrid);
        }
    }
    SetDlgItemText(dialog, IDC_USERS_FULL_NAME_FIELD, "Rita Reader");
    CheckRadioButton(dialog, IDC_USERS_ADMIN, IDC_USERS_READ_ONLY, IDC_USERS_READ_ONLY);
    EXPECT_EQ(UpdateUserFromFields(dialog, kGrid), 1);
    EXPECT_NE(Text(dialog, IDC_USERS_MODIFIED), "");

    // One save writes both the added and the updated row. The clean-up then keeps its order: the
    // row objects and the table are reached through the dialog and the control id, so the window
    // goes last.
    EXPECT_EQ(SaveUsers(dialog, kGrid), 1);
    FreeUserRowObjects(dialog, kGrid);
    DestroyControlRecordTable(dialog, kGrid);
    DestroyWindow(dialog);
    EXPECT_EQ(Stored("new one").LEVL, 1);
    EXPECT_STREQ(Stored("new one").LNAM, "New One");
    EXPECT_STREQ(Stored("reader").LNAM, "Rita Reader");
    EXPECT_EQ(Stored("reader").LEVL, 0);
}

// Runs every test above once per database backend; GetParam in the fixture tells which one is in
// use.
INSTANTIATE_TEST_SUITE_P(Backends, UsersDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

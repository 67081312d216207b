/*
 * Drives the data-source, installation and administrator-password dialogs on both backends with
 * nobody at the screen. A test queues answers for the message boxes it expects and registers a
 * function for a dialog id, then makes the call that opens the dialog. That function runs while
 * the call is still in progress, fills fields, presses buttons and must end by closing the dialog.
 * What it sees goes out through captured locals and is checked after the call returns, often along
 * with a login or query that shows what reached the database.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary_db/admin_password_dialog.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "resources/data_source_dialog_ids.h"
#include "resources/database_ids.h"
#include "resources/schema_ids.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// No password in a Messages line, a box or a prompt's text.
void ExpectNoPasswordShown(const DisplayCapture& capture, const std::vector<std::string>& passwords) {
    // Starts from the captured lines and adds the prompts of every kind, not only message boxes.
    std::vector<std::string> shown = capture.messages;
    for (const automation::Prompt& p : automation::Prompts()) {
        shown.push_back(p.caption + ": " + p.text);
    }
    for (const std::string& line : shown) {
        for (const std::string& p : passwords) {
            // Compared in upper case, so a password shown in another case is found too. The
            // passwords given must not be empty: an empty one is found at position 0 of every
            // line.
            EXPECT_EQ(Upper(line).find(Upper(p)), std::string::npos) << line;
        }
    }
}

// Texts without captions, in the order shown, since the prompt log was last cleared. A
// DisplayCapture made at the start of the test does that clearing.
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const automation::Prompt& p : automation::Prompts()) {
        if (p.kind == "MessageBox") {
            texts.push_back(p.text);
        }
    }
    return texts;
}

// Text beyond 255 characters is cut, which is ample for the fields read here.
std::string FieldText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// With TQ_DIALOG_PICTURES set, each dialog is also saved there as a PNG to look at.
void SavePicture(HWND dialog, const char* name) {
    // The picture is written to the scratch folder on every run, so that a dialog that cannot be
    // drawn or saved fails the test even when nobody asked for pictures.
    std::string path = MakeScratchDir() + "/" + name + ".png";
    EXPECT_TRUE(gdi::SaveWindowPng(dialog, path));
    if (const char* folder = std::getenv("TQ_DIALOG_PICTURES")) {
        gdi::SaveWindowPng(dialog, std::string(folder) + "/" + name + ".png");
    }
}

std::vector<std::string> ListEntries(HWND dialog) {
    std::vector<std::string> entries;
    LRESULT count = SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT is not told the buffer's size, so the buffer must be larger than the longest
        // entry.
        char text[600] = {};
        SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// An entry is the source's name followed by something in parentheses, and LB_SELECTSTRING matches
// the start of an entry. The " (" in the prefix keeps "tqpg1" from selecting "tqpg12 (...". The -1
// searches the list from its top, and the result is the index or LB_ERR.
LRESULT SelectSource(HWND dialog, const std::string& name) {
    std::string prefix = name + " (";
    return SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(prefix.c_str()));
}

// ---- the data-source dialog ----

class DataSourceDialogTest : public DbTest {};

TEST_P(DataSourceDialogTest, ListsTheDataSourcesAndChoosesTheSelectedOne) {
    // A second source besides the fixture's, so that the list has something to sort and the choice
    // is a real one.
    DataSource other = MakeTestDataSource(DbBackend::SQLite);
    std::vector<std::string> entries;
    automation::OnDialogOpen(IDD_DATA_SOURCES, [&](HWND dialog) {
        entries = ListEntries(dialog);
        SavePicture(dialog, "data_sources");
        // An ASSERT inside the function leaves that function only, not the test.
        ASSERT_NE(SelectSource(dialog, source_.name), LB_ERR);
        automation::PressButton(dialog, IDOK);
    });
    // Filled beforehand to show that the chosen name replaces the old content completely.
    char name[41] = "left over";
    ASSERT_TRUE(DriverHasDataSourceDialog());
    EXPECT_TRUE(ChooseDataSource(nullptr, name));
    EXPECT_EQ(std::string(name), source_.name);

    // Sources of earlier tests in the process are still listed, so the two names are counted
    // instead of the entries.
    int found = 0;
    for (const std::string& e : entries) {
        if (e.rfind(source_.name + " (", 0) == 0 || e.rfind(other.name + " (", 0) == 0) {
            EXPECT_EQ(e.back(), ')') << e;
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
    // Sorted, as the list box keeps them.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The list box sorts without regard to case, so the comparison must do the same.
        EXPECT_LE(Upper(entries[i - 1]), Upper(entries[i]));
    }
    EXPECT_TRUE(automation::TakeFailures().empty());
}

TEST_P(DataSourceDialogTest, DoubleClickChoosesAndCancelChoosesNothing) {
    automation::OnDialogOpen(IDD_DATA_SOURCES, [&](HWND dialog) {
        ASSERT_NE(SelectSource(dialog, source_.name), LB_ERR);
        // Sends the dialog the notification that the list box would send its parent on a double
        // click.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_DATA_SOURCE_LIST, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_DATA_SOURCE_LIST)));
    });
    char name[41] = {};
    EXPECT_TRUE(ChooseDataSource(nullptr, name));
    EXPECT_EQ(std::string(name), source_.name);

    automation::OnDialogOpen(IDD_DATA_SOURCES, [&](HWND dialog) {
        ASSERT_NE(SelectSource(dialog, source_.name), LB_ERR);
        automation::PressButton(dialog, IDCANCEL);
    });
    // Cancel must give FALSE and leave the caller's buffer as it was.
    char unchanged[41] = "kept";
    EXPECT_FALSE(ChooseDataSource(nullptr, unchanged));
    EXPECT_STREQ(unchanged, "kept");
}

TEST_P(DataSourceDialogTest, OkWithoutASelectionKeepsTheDialogOpen) {
    bool stillOpen = false;
    automation::OnDialogOpen(IDD_DATA_SOURCES, [&](HWND dialog) {
        // An index of -1 clears the selection, so OK has nothing to choose.
        SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        automation::PressButton(dialog, IDOK);
        // Has to be read in here: once ChooseDataSource returns, the dialog is gone in any case.
        // The Cancel that follows is what lets the call return.
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        automation::PressButton(dialog, IDCANCEL);
    });
    char name[41] = {};
    EXPECT_FALSE(ChooseDataSource(nullptr, name));
    EXPECT_TRUE(stillOpen);
}

TEST_P(DataSourceDialogTest, SetupAndAddExplainAndReadTheListAgainKeepingTheSelection) {
    // Clears the earlier prompts, so that exactly two boxes can be expected below.
    DisplayCapture capture;
    automation::AnswerMessageBox("cannot be set up from here", IDOK);
    automation::AnswerMessageBox("cannot be added from here", IDOK);
    std::string selectedAfter;
    bool addedSeen = false;
    automation::OnDialogOpen(IDD_DATA_SOURCES, [&](HWND dialog) {
        ASSERT_NE(SelectSource(dialog, source_.name), LB_ERR);
        automation::PressButton(dialog, IDC_DATA_SOURCE_SETUP);
        // A data source added meanwhile shows after Add.
        DataSource added = MakeTestDataSource(DbBackend::SQLite);
        // MakeTestDataSource has rewritten odbc.ini while the dialog was open; the new source can
        // appear only if the button makes the dialog read the list again.
        automation::PressButton(dialog, IDC_DATA_SOURCE_ADD);
        for (const std::string& e : ListEntries(dialog)) {
            addedSeen = addedSeen || e.rfind(added.name + " (", 0) == 0;
        }
        // The list is sorted, so the new entry may have moved the selected one. The selection is
        // therefore compared by its text and not by its index.
        LRESULT index = SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETCURSEL, 0, 0);
        char text[600] = {};
        SendDlgItemMessage(dialog, IDC_DATA_SOURCE_LIST, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        selectedAfter = text;
        automation::PressButton(dialog, IDCANCEL);
    });
    char name[41] = {};
    EXPECT_FALSE(ChooseDataSource(nullptr, name));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    // The first box comes from Setup and must name the selected source.
    EXPECT_NE(boxes[0].find(source_.name), std::string::npos) << boxes[0];
    EXPECT_TRUE(addedSeen);
    EXPECT_EQ(selectedAfter.rfind(source_.name + " (", 0), 0u) << selectedAfter;
}

INSTANTIATE_TEST_SUITE_P(Backends, DataSourceDialogTest, TQ_DB_BACKENDS);

// ---- the installation dialog, into an empty database ----

constexpr const char* kTyped = "Typed Secret 7";

// Starts from a database without a dictionary, with the real dialogs in place of the hooks a test
// would otherwise set.
class InstallDialogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        WriteAppIniInt("DictPasswordCost", 10);
        UseDictionaryDialogs();
    }
    void TearDown() override {
        // The logout comes while the connection is still open; the base TearDown closes it. The
        // two hooks belong to the process and would otherwise reach into the next test.
        LogOutDictionaryUser(nullptr);
        SetInstallDialogRunner(nullptr);
        SetAdminPasswordPrompt(nullptr);
        DbTest::TearDown();
    }
    // Whether the dictionary's tables exist: the probe fails on an empty database.
    bool TablesExist() {
        DbCursor c = AllocateCursor(nullptr);
        // On an empty database the failure is the answer, so the probe shows no error and then
        // puts the earlier display mode back.
        std::uint32_t previous = SetDbErrorDisplayMode(0);
        bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, "SELECT COUNT(*) FROM SYST");
        SetDbErrorDisplayMode(previous);
        if (c) {
            CloseCursor(c);
        }
        // Ends the transaction the probe opened, whether its query worked or failed, so the next
        // statement does not run inside it.
        RollbackTransaction(nullptr);
        return ok;
    }
};

TEST_P(InstallDialogTest, CreateInstallsWithTheTypedAdministratorPassword) {
    DisplayCapture capture;
    std::string terminator;
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        terminator = FieldText(dialog, IDC_INSTALL_TERMINATOR);
        // The ES_PASSWORD style is what makes an edit field hide the characters typed.
        EXPECT_TRUE(GetWindowLong(GetDlgItem(dialog, IDC_INSTALL_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        EXPECT_TRUE(GetWindowLong(GetDlgItem(dialog, IDC_INSTALL_CONFIRM), GWL_STYLE) & ES_PASSWORD);
        automation::SetField(dialog, IDC_INSTALL_PASSWORD, kTyped);
        automation::SetField(dialog, IDC_INSTALL_CONFIRM, kTyped);
        SavePicture(dialog, "install_dictionary");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(RunInstallDialog(nullptr));
    EXPECT_EQ(terminator, ";");
    EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4202);
    // Ends the transaction opened by the query before the login starts its own work.
    RollbackTransaction(nullptr);
    // The logins show which password was stored: the typed one gives 0 and another gives 4. The
    // logout between them makes the second start with nobody logged in.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kTyped, FALSE, FALSE), 0);
    LogOutDictionaryUser(nullptr);
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", "other", FALSE, FALSE), 4);
    EXPECT_TRUE(automation::TakeFailures().empty());
    ExpectNoPasswordShown(capture, {kTyped});
}

TEST_P(InstallDialogTest, RefusedPasswordsKeepTheDialogOpenAndCancelLeavesTheDatabaseAlone) {
    struct Case {
        const char* password;
        const char* confirmation;
        const char* message;
    };
    // Blanks alone count as empty, and an empty confirmation beside a real password counts as a
    // difference, not as an empty password.
    const Case cases[] = {
        {"", "", "must not be empty"},
        {"   ", "   ", "must not be empty"},
        {kTyped, "Typed Secret 8", "passwords typed differ"},
        {kTyped, "", "passwords typed differ"},
    };
    DisplayCapture capture;
    std::vector<bool> openAfter;
    for (const Case& c : cases) {
        // One answer for each case, queued in the order in which the dialog will be made to refuse
        // them.
        automation::AnswerMessageBox(c.message, IDOK);
    }
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        for (const Case& c : cases) {
            automation::SetField(dialog, IDC_INSTALL_PASSWORD, c.password);
            automation::SetField(dialog, IDC_INSTALL_CONFIRM, c.confirmation);
            automation::PressButton(dialog, IDOK);
            openAfter.push_back(IsWindow(dialog) && IsWindowVisible(dialog));
        }
        // After four refusals the dialog is still open, and only Cancel ends RunInstallDialog.
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(RunInstallDialog(nullptr));
    EXPECT_EQ(openAfter, std::vector<bool>(std::size(cases), true));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_EQ(BoxTexts().size(), std::size(cases));
    // The refused attempts must not have created a part of the tables either.
    EXPECT_FALSE(TablesExist());
    ExpectNoPasswordShown(capture, {kTyped, "Typed Secret 8"});
}

// Typed by keys: after "differ" the confirmation has the focus with its text selected, so the
// one typed again replaces it and Create installs.
TEST_P(InstallDialogTest, AConfirmationTypedAgainAfterAMismatchInstalls) {
    DisplayCapture capture;
    automation::AnswerMessageBox("passwords typed differ", IDOK);
    DWORD selection = 0;
    int retyped = 0;
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        // Types into whichever control has the focus, then lets the dialog handle the waiting
        // messages, so that the focus has moved before the next text is typed.
        const auto type = [&](const std::string& text, int vk) {
            automation::TypeText(text);
            automation::PressKey(vk);
            automation::PumpMessages(dialog);
        };
        SetFocus(GetDlgItem(dialog, IDC_INSTALL_PASSWORD));
        type(kTyped, VK_TAB);
        type("Typed Secret 8", VK_RETURN);
        // Taken after the "differ" box has been answered: the control that the dialog gave the
        // focus to.
        retyped = GetDlgCtrlID(GetFocus());
        selection = static_cast<DWORD>(SendDlgItemMessage(dialog, retyped, EM_GETSEL, 0, 0));
        type(kTyped, VK_RETURN);
    });
    EXPECT_TRUE(RunInstallDialog(nullptr));
    EXPECT_EQ(retyped, IDC_INSTALL_CONFIRM);
    // EM_GETSEL returns the start in the low word and the end in the high word. The text has 14
    // characters, so a full selection is MAKELONG(0, 14), or 917504.
    EXPECT_EQ(selection, MAKELONG(0, std::strlen("Typed Secret 8"))) << "its whole text selected";
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kTyped, FALSE, FALSE), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    ExpectNoPasswordShown(capture, {kTyped, "Typed Secret 8"});
}

TEST_P(InstallDialogTest, ShowListsTheStatementsWithTheTerminatorAndCreatesNothing) {
    DisplayCapture capture;
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        // Replaces the terminator the field starts with, so a "go" in the output can only come
        // from the field.
        automation::SetField(dialog, IDC_INSTALL_TERMINATOR, "go");
        automation::PressButton(dialog, IDC_INSTALL_SHOW);
        EXPECT_TRUE(IsWindow(dialog));
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(RunInstallDialog(nullptr));
    ASSERT_FALSE(capture.messages.empty());
    bool created = false, terminated = false;
    for (const std::string& line : capture.messages) {
        created = created || line.rfind("CREATE TABLE ", 0) == 0;
        // A statement ends with a line break and then the terminator: "\r\ngo" is four characters,
        // and a longer line is asked for so that something must stand before them.
        terminated = terminated || (line.size() > 4 && line.compare(line.size() - 4, 4, "\r\ngo") == 0);
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(terminated);
    // Show only lists the statements; after Cancel the database must still be empty.
    EXPECT_FALSE(TablesExist());
}

TEST_P(InstallDialogTest, TerminatorFieldTakesAtMostEightyCharacters) {
    std::string kept;
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, IDC_INSTALL_TERMINATOR);
        // Selects the whole content, so the first character typed replaces the initial terminator
        // and the result is made of typed characters only.
        SendMessage(field, EM_SETSEL, 0, -1);
        for (int i = 0; i < 100; ++i) {
            // Typed one by one because an edit field's limit applies to typing and not to text set
            // by the program. Of the 100 characters, 80 stay and 20 are dropped.
            SendMessage(field, WM_CHAR, 'x', 0);
        }
        kept = FieldText(dialog, IDC_INSTALL_TERMINATOR);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(RunInstallDialog(nullptr));
    EXPECT_EQ(kept, std::string(80, 'x'));
}

TEST_P(InstallDialogTest, LoginIntoAnEmptyDatabaseInstallsThroughTheDialog) {
    DisplayCapture capture;
    automation::AnswerMessageBox("install these tables", IDOK);
    automation::OnDialogOpen(IDD_INSTALL_DICTIONARY, [&](HWND dialog) {
        automation::SetField(dialog, IDC_INSTALL_PASSWORD, kTyped);
        automation::SetField(dialog, IDC_INSTALL_CONFIRM, kTyped);
        automation::PressButton(dialog, IDOK);
    });
    // One call does it all: the login finds no tables, asks whether to install them, opens the
    // dialog and then goes on with its own password. That password is the one typed in the dialog,
    // so the result is 0.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kTyped, TRUE, FALSE), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    ExpectNoPasswordShown(capture, {kTyped});
}

INSTANTIATE_TEST_SUITE_P(Backends, InstallDialogTest, TQ_DB_BACKENDS);

// ---- the ADMIN password dialog of the administrator repair ----

class AdminPasswordDialogTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        UseDictionaryDialogs();
        UserRecord u{};
        std::snprintf(u.NAME, sizeof u.NAME, "%s", "writer");
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "w");
        // Encodes in place: PSWD holds the plain text up to this call and the stored form after
        // it, so it must come before the insert.
        EncodeUserPassword(u.PSWD);
        u.LEVL = 1;
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        ASSERT_TRUE(RunAndCommit("DELETE FROM QEUS WHERE NAME='ADMIN'"));
    }
    void TearDown() override {
        SetInstallDialogRunner(nullptr);
        SetAdminPasswordPrompt(nullptr);
        DictionaryTest::TearDown();
    }
    // Counts only administrators that can be used, with LCKD 0 and LEVL 3; a locked or
    // lower-ranked ADMIN row would not satisfy the repair test.
    long Admins() {
        long n = QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN' AND LCKD=0 AND LEVL=3");
        RollbackTransaction(nullptr);
        return n;
    }
};

TEST_P(AdminPasswordDialogTest, RepairCreatesAdminWithThePasswordTypedTwice) {
    DisplayCapture capture;
    automation::AnswerMessageBox("must not be empty", IDOK);
    automation::AnswerMessageBox("passwords typed differ", IDOK);
    std::vector<bool> openAfter;
    automation::OnDialogOpen(IDD_ADMIN_PASSWORD, [&](HWND dialog) {
        SavePicture(dialog, "admin_password");
        EXPECT_TRUE(GetWindowLong(GetDlgItem(dialog, IDC_ADMIN_PASSWORD), GWL_STYLE) & ES_PASSWORD);
        EXPECT_TRUE(GetWindowLong(GetDlgItem(dialog, IDC_ADMIN_CONFIRM), GWL_STYLE) & ES_PASSWORD);
        // Pressed with both fields still empty, which brings the first of the two queued boxes.
        automation::PressButton(dialog, IDOK);
        openAfter.push_back(IsWindow(dialog) != FALSE);
        automation::SetField(dialog, IDC_ADMIN_PASSWORD, kTyped);
        automation::SetField(dialog, IDC_ADMIN_CONFIRM, "typed secret");
        automation::PressButton(dialog, IDOK);
        openAfter.push_back(IsWindow(dialog) != FALSE);
        // Only the confirmation is typed again; the password field must have kept its text through
        // the refusal for this OK to succeed.
        automation::SetField(dialog, IDC_ADMIN_CONFIRM, kTyped);
        automation::PressButton(dialog, IDOK);
    });
    // The repair happens inside this login, which then completes for "writer" with the result 0.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 0);
    EXPECT_EQ(openAfter, (std::vector<bool>{true, true}));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_EQ(Admins(), 1);
    LogOutDictionaryUser(nullptr);
    // Shows that the new row holds the typed password and not merely that a row exists.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kTyped, FALSE, FALSE), 0);
    ExpectNoPasswordShown(capture, {kTyped});
}

TEST_P(AdminPasswordDialogTest, CancelCreatesNoAdministrator) {
    DisplayCapture capture;
    automation::OnDialogOpen(IDD_ADMIN_PASSWORD, [&](HWND dialog) {
        automation::SetField(dialog, IDC_ADMIN_PASSWORD, kTyped);
        automation::SetField(dialog, IDC_ADMIN_CONFIRM, kTyped);
        // Both fields hold a valid pair, so it is Cancel alone that prevents the repair.
        automation::PressButton(dialog, IDCANCEL);
    });
    // Without an administrator the login of an otherwise valid user is refused, with the result 3.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "writer", "w", FALSE, FALSE), 3);
    // Broader than Admins(): no ADMIN row of any level or lock state may have been left behind.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN'"), 0);
    RollbackTransaction(nullptr);
    ExpectNoPasswordShown(capture, {kTyped});
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminPasswordDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

// The project, model and sub-model lists as a user meets them, on both databases: the real
// grid library, keys and typing in the grid, buttons pressed by id, and the dictionary's rows
// read back after OK or Cancel. Other users are made in the dictionary; a statement on a
// second connection plays one working at the same time.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/users_login.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/memory_block.h"
#include "listview/datatbl.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "repository/class_registry.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/run_context.h"
#include "repository/submodels.h"
#include "resources/shell_ids.h"
#include "shell/app_startup.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "shell/models_dialog.h"
#include "shell/projects_dialog.h"
#include "shell/submodels_dialog.h"
#include "tests/shell/shell_fixture.h"

// Kept apart from the run dialogs' helpers of the same test program.
namespace tq::test::lists {

inline constexpr int kOk = IDOK;
inline constexpr int kCancel = IDCANCEL;

// The grid of an open list dialog, driven as a user drives it.
struct Grid {
    // The grid's window is looked up anew in each call, so a Grid is just these two values. It can
    // be copied freely into scripts, but works only while the dialog is open.
    HWND dialog;
    int id;

    HWND Window() const { return GetDlgItem(dialog, id); }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return SendMessage(Window(), msg, w, l); }
    LONG Rows() const { return static_cast<LONG>(Send(DTM_GETROWCOUNT)); }
    LONG Current() const { return static_cast<LONG>(Send(DTM_GETCURROW)); }
    // Reading takes two messages: one sets the access position, the next copies the cell found
    // there. This is for text columns only; tests read the tick and marker columns themselves,
    // into a variable of the column's own size.
    std::string Cell(int column, LONG row) const {
        char cell[kDataTblMaxRowBytes] = "";
        Send(DTM_SETACCESS, column, row);
        Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
        return cell;
    }
    // Names down the grid.
    std::string Names() const {
        // Each name is followed by a space, so two rows give "Sales stock " and an empty grid
        // gives an empty string.
        std::string out;
        for (LONG i = 0; i < Rows(); ++i) {
            out += Cell(0, i) + " ";
        }
        return out;
    }
    // The match is exact, case included, and the first one wins; -1 means there is none. Since it
    // reads through Cell(), it also moves the grid's access position.
    LONG Find(const std::string& name) const {
        for (LONG i = 0; i < Rows(); ++i) {
            if (Cell(0, i) == name) {
                return i;
            }
        }
        return -1;
    }
    void Click(int column, LONG row) const {
        // The rectangle carries the question as well as the answer: the row number goes in as its
        // top, and the grid overwrites it with the cell's edges. The click then lands in the
        // middle of the cell.
        RECT rc{0, row, 0, 0};
        ASSERT_TRUE(Send(DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        automation::Click(Window(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        automation::PumpMessages();
    }
    // Replaces a cell's text: a click on another cell makes it current, and the first key
    // typed opens its editor with that key alone.
    void Type(int column, LONG row, const std::string& text) const {
        // A cell that is already current is typed into straight away. This is the case right after
        // New, which leaves the new row's name cell ready for typing.
        if (row != Current() || column != LOWORD(Send(DTM_GETCURCOL))) {
            Click(column, row);
        }
        automation::TypeText(text);
        // The typed keys are worked off first, so that the editor is open and holds the text when
        // Return closes it.
        automation::PumpMessages();
        automation::PressKey(VK_RETURN);
        automation::PumpMessages();
    }
    void Select(const std::string& name) const {
        const LONG row = Find(name);
        // Without this stop a missing name would become a click on row -1. The assertion ends only
        // this function; the calling script goes on with the row that was current before.
        ASSERT_GE(row, 0) << name << " not in " << Names();
        Click(0, row);
    }
};

// Texts longer than 127 characters come back cut, as the buffer also holds the closing zero.
inline std::string Field(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

inline bool Usable(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Pumping lets whatever the press has queued take effect before the script looks at the dialog.
// The button's own answer is dropped, so a test of a disabled button should ask Usable() or call
// PressButton itself.
inline void Press(HWND dialog, int id) {
    automation::PressButton(dialog, id);
    automation::PumpMessages();
}

// A choice in a combo box, as the user makes it.
inline void Choose(HWND dialog, int id, const std::string& text) {
    HWND combo = GetDlgItem(dialog, id);
    // Starting at -1 searches the whole list. The entire entry must match, though the message
    // ignores case.
    const LRESULT index = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_GE(index, 0) << text;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Setting the selection by message does not notify the dialog as a user's choice does, so the
    // notification is sent by hand. Without it the dialog would not react to the new choice.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    automation::PumpMessages();
}

// A text edited in the editing dialog and taken back.
inline void AnswerTextEditor(const std::string& text) {
    // Call this before the command that opens the editor. The text is captured by value because
    // the callback runs later, when the caller's string may be gone.
    automation::OnDialogOpen(20004, [text](HWND editor) {
        automation::SetField(editor, 20022, text);
        automation::PressButton(editor, 20001);
    });
}

// A null handle and a block that cannot be locked both read as empty text. The text is copied
// before the unlock, and the block is not freed here.
inline std::string TextOf(HGLOBAL handle) {
    if (handle == nullptr) {
        return {};
    }
    const auto* p = static_cast<const char*>(GlobalLock(handle));
    std::string out = p ? p : "";
    GlobalUnlock(handle);
    return out;
}

// One shape serves all three lists: projects leave the version empty and priv at 0, and models
// leave priv at 0. The comparison includes the id, so a test that spells out an expected row has
// to clear the id or take it from the stored row.
struct StoredRow {
    std::string name, code, label, owner, description, annotation, version;
    int priv = 0;
    LONG id = 0;
    bool operator==(const StoredRow&) const = default;
};

// GoogleTest finds this by its name and uses it in failure messages. The id is left out, so two
// rows that differ only in their id print alike.
inline void PrintTo(const StoredRow& r, std::ostream* out) {
    *out << "{" << r.name << ", " << r.code << ", " << r.label << ", " << r.owner << ", '" << r.description
         << "', '" << r.annotation << "', " << r.version << ", " << r.priv << "}";
}

// A test first prepares scripts for the dialogs it will open, then shows the outermost one; the
// call returns once the script has closed it. What reached the dictionary is then read back with
// Projects(), Models() or Submodels(). Each test starts logged in as ADMIN.
class ListDialogsTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        RegisterBitmapButtonClass(nullptr);
        RegisterModelClasses(nullptr);
        library_ = LoadLibrary(TQ_DATATBL_LIBRARY);
        ASSERT_NE(library_, nullptr);
        source_ = MakeTestDataSource(GetParam());
        ASSERT_FALSE(source_.name.empty());
        UseDictionaryDialogs();
        ASSERT_TRUE(InitDatabaseDrivers(nullptr));
        // The settings are filled in by hand and marked as loaded, which points the logins that
        // follow at this test's own data source.
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.database = source_.name;
        s.user = source_.user;
        s.password = source_.password;
        // The first login also installs the dictionary, so it has to come before the users, who
        // are rows in it.
        LoginAs("ADMIN", "Admin Pw", true);
        ASSERT_TRUE(StartSequencesApart());
        // Level 1 users may change what they or their projects hold; level 0 makes a user who can
        // only read.
        AddUser("SCOTT", 1);
        AddUser("TIGER", 1);
        AddUser("READER", 0);
    }

    // Things are undone in reverse: the connection closes before the drivers go, and the grid
    // library is released late. This also runs when SetUp stopped early, for instance on a skipped
    // backend, so the library may still be null.
    void TearDown() override {
        DisconnectDictionary(nullptr, FALSE);
        TermDatabaseDrivers(nullptr);
        ResetConnectionSettingsState();
        FreeClassRegistry();
        if (library_) {
            FreeLibrary(library_);
        }
        ShellFixture::TearDown();
    }

    // Logging in again means dropping the old connection first. The install answer has to be in
    // place before connecting, since that is when it is asked for. The closing check makes sure
    // that the dictionary user is really the one requested.
    void LoginAs(const std::string& user, const std::string& password, bool install = false) {
        DisconnectDictionary(nullptr, FALSE);
        ConnectionSettings& s = CurrentConnection();
        s.dictUser = user;
        s.dictPassword = password;
        if (install) {
            AnswerInstall(password);
        }
        ASSERT_EQ(ConnectDictionary(nullptr, FALSE, FALSE, FALSE), 1) << user;
        ASSERT_STREQ(GetLoggedInDictionaryUser()->NAME, user.c_str());
    }

    static void AddUser(const char* name, int level) {
        UserRecord user{};
        std::strcpy(user.NAME, name);
        user.LEVL = static_cast<std::int16_t>(level);
        ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &user));
        // The row is committed at once, since LoginAs() disconnects before this user logs in.
        ASSERT_TRUE(CommitTransaction(nullptr));
    }

    // The dictionary's projects, read on the program's connection.
    static std::vector<StoredRow> Projects() {
        std::vector<StoredRow> rows;
        // Rows come in name order, and tests index them on that basis. The one record is reused
        // for each fetch, so its texts are copied out before the next. A cursor of 0 gives an
        // empty list.
        DbCursor cursor = OpenProjectsCursor(nullptr);
        ProjectRecord p{};
        while (cursor != 0 && FetchProject(nullptr, cursor, &p, 1)) {
            rows.push_back(
                {p.name, p.code, p.label, p.owner, TextOf(p.description), TextOf(p.annotation), "", 0, p.id});
        }
        // This ends the transaction that the reading began. It also drops anything not yet
        // committed on the program's connection, so pending work must be committed before a read.
        RollbackTransaction(nullptr);
        return rows;
    }
    // The project is given by name, while Submodels() takes the id of its model, which IdOf()
    // finds in the rows returned here. The model's author goes into the owner field.
    static std::vector<StoredRow> Models(const char* project) {
        std::vector<StoredRow> rows;
        DbCursor cursor = OpenProjectModelsCursor(nullptr, project);
        ModelFileHeader m{};
        while (cursor != 0 && FetchProjectModel(nullptr, cursor, &m, 1)) {
            rows.push_back({m.name, m.code, m.label, m.author, TextOf(m.description), TextOf(m.annotation),
                            m.version, 0, m.id});
        }
        RollbackTransaction(nullptr);
        return rows;
    }
    static std::vector<StoredRow> Submodels(LONG modelId) {
        std::vector<StoredRow> rows;
        DbCursor cursor = OpenModelSubmodelsCursor(nullptr, modelId);
        SubmodelRecord m{};
        while (cursor != 0 && FetchModelSubmodel(nullptr, cursor, &m, 1)) {
            rows.push_back({m.name, m.code, m.label, m.author, TextOf(m.description), TextOf(m.annotation),
                            m.version, m.priv, m.id});
        }
        RollbackTransaction(nullptr);
        return rows;
    }

    // Runs the dialog with the script given for it; the dialog's result.
    static INT_PTR RunProjects(std::function<void(HWND, Grid)> script) {
        // The script runs inside the call below and has to close the dialog, or that call does not
        // return. Messages still waiting from the opening are handled first, so the script meets a
        // finished dialog.
        automation::OnDialogOpen(IDD_PROJECTS_LIST, [script](HWND dialog) {
            automation::PumpMessages();
            script(dialog, Grid{dialog, IDC_PROJ_GRID});
        });
        return ShowProjectsDialog(nullptr);
    }
    // Unlike RunProjects(), this only prepares the script; the dialog is opened later, by a button
    // or a Show call. Whatever the script captures by reference must live until then.
    static void OnModels(std::function<void(HWND, Grid)> script) {
        automation::OnDialogOpen(IDD_MODELS_LIST, [script](HWND dialog) {
            automation::PumpMessages();
            script(dialog, Grid{dialog, IDC_MODL_GRID});
        });
    }
    static void OnSubmodels(std::function<void(HWND, Grid)> script) {
        automation::OnDialogOpen(IDD_SUBMODELS_LIST, [script](HWND dialog) {
            automation::PumpMessages();
            script(dialog, Grid{dialog, IDC_SUBM_GRID});
        });
    }

    // New rows typed into the projects grid: name and code (either may be empty).
    static void NewProject(HWND dialog, Grid grid, const std::string& name, const std::string& code) {
        Press(dialog, IDC_LIST_NEW);
        // The row number is taken once, right after New, so that the name and the code go into the
        // same row.
        const LONG row = grid.Current();
        if (!name.empty()) {
            grid.Type(0, row, name);
        }
        if (!code.empty()) {
            grid.Type(1, row, code);
        }
    }

    // Two projects made by the administrator, SALES his and STOCK handed to SCOTT.
    void MakeTwoProjects() {
        // One project gets only a name and the other only a code, so the stored rows are Sales
        // with code SALES and stock with code STOCK. Call it while ADMIN is logged in, because
        // Sales takes its author from the login.
        EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                      NewProject(dialog, grid, "Sales", "");
                      automation::SetField(dialog, IDC_PROJ_LABEL, "Sales department");
                      NewProject(dialog, grid, "", "stock");
                      automation::SetField(dialog, IDC_PROJ_AUTHOR, "SCOTT");
                      Press(dialog, kOk);
                  }),
                  1);
    }

    // 0 means not found, so a mistyped name gives an id that matches no stored row. Case counts.
    static LONG IdOf(const std::vector<StoredRow>& rows, const std::string& name) {
        for (const StoredRow& r : rows) {
            if (r.name == name) {
                return r.id;
            }
        }
        return 0;
    }
    static std::vector<std::string> NamesOf(const std::vector<StoredRow>& rows) {
        std::vector<std::string> names;
        for (const StoredRow& r : rows) {
            names.push_back(r.name);
        }
        return names;
    }

    // A model made in a project through the models list opened from the projects list.
    static void MakeModel(const std::string& project, const std::string& name, const std::string& author) {
        // The models script is prepared first, because the projects script below presses the
        // button that opens that list. An empty author leaves the field as the dialog filled it,
        // with the user logged in.
        OnModels([=](HWND dialog, Grid grid) {
            Press(dialog, IDC_LIST_NEW);
            grid.Type(0, grid.Current(), name);
            automation::SetField(dialog, IDC_MODL_VERSION, "1.0");
            if (!author.empty()) {
                automation::SetField(dialog, IDC_MODL_AUTHOR, author);
            }
            Press(dialog, kOk);
        });
        EXPECT_EQ(RunProjects([=](HWND dialog, Grid grid) {
                      grid.Select(project);
                      Press(dialog, IDC_PROJ_MODELS);
                      Press(dialog, kOk);
                  }),
                  1);
    }

    static int Boxes(const std::string& part) {
        // This counts what was recorded since the last ClearPrompts(), and only message boxes
        // whose text contains the given part.
        int n = 0;
        for (const automation::Prompt& p : automation::Prompts()) {
            n += p.kind == "MessageBox" && p.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    DataSource source_;
    HMODULE library_ = nullptr;
};

}  // namespace tq::test::lists

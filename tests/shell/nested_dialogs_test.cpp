// Every place a dialog of the program opens another dialog or a box over itself: once that
// closes, the focus is on the control of the first dialog that the person used (or on the one
// the dialog sends the person to), so that the next key is the dialog's. The program runs with
// its menus on SQLite and on PostgreSQL; the person moves to the control as Tab does and
// presses it, and the nested dialog or box is answered as a person would.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dictionary_db/admin_password_dialog.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "dictionary_db/users_login.h"
#include "foundation/define_text_editor.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/text_edit_dialogs.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/submodels.h"
#include "resources/data_source_dialog_ids.h"
#include "resources/database_ids.h"
#include "resources/dictionary_users_ids.h"
#include "resources/messages_window_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/schema_ids.h"
#include "resources/shell_ids.h"
#include "resources/text_editing_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/connection_dialogs.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "shell/new_names_dialog.h"
#include "shell/password_dialogs.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/shell/list_dialogs_fixture.h"

namespace tq::test {
namespace {

// Runs the program's main window on a freshly installed dictionary with a few known rows, for the
// backend given as the parameter. The table of cases further down is made of free functions and
// lambdas that receive the fixture by reference, which is why the menu helpers and the window are
// public.
class NestedDialogsTest : public ShellFixture, public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        source_ = MakeTestDataSource(GetParam());
        ASSERT_FALSE(source_.name.empty());
        // Has to be written before Start, which brings up the main window; the real connection is
        // made afterwards, from the settings filled in below.
        WriteAppIniString("DefaultDtbs", "nowhere");  // starts without asking anything
        window_ = Start();
        ASSERT_NE(window_, nullptr);
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.defaultDatabase = s.database = source_.name;
        // A data source without a user of its own gets "tq", so the user name is not left empty.
        s.defaultUser = s.user = source_.user.empty() ? "tq" : source_.user;
        s.password = source_.password;
        s.defaultDictUser = s.dictUser = "ADMIN";
        s.dictPassword = "Admin Pw";
        // Registered before connecting, since the installation comes up while ConnectDictionary
        // runs. The password is the same as dictPassword above, so the administrator it creates
        // can log in with these settings.
        AnswerInstall("Admin Pw");
        ASSERT_EQ(ConnectDictionary(window_, FALSE, FALSE, FALSE), 1);
        // What the lists show: a project with a model and its sub-model, one without models,
        // and two other users.
        for (const char* name : {"SCOTT", "TIGER"}) {
            // Both names matter to a later case: it renames TIGER to SCOTT and expects to be told
            // that the name exists.
            UserRecord user{};
            std::strcpy(user.NAME, name);
            user.LEVL = 1;
            ASSERT_TRUE(InsertDictionaryUserRow(window_, &user));
        }
        ProjectRecord sales{}, stock{};
        CopyStringN(sales.name, "Sales", 30);
        CopyStringN(sales.code, "SALES", 30);
        CopyStringN(stock.name, "Stock", 30);
        CopyStringN(stock.code, "STOCK", 30);
        ASSERT_EQ(InsertProject(window_, &sales), 1);
        ASSERT_EQ(InsertProject(window_, &stock), 1);
        ModelFileHeader orders{};
        CopyStringN(orders.name, "Orders", 30);
        CopyStringN(orders.code, "ORDERS", 30);
        // The inserts must keep this order. The ids start as zero and are read after the insert of
        // the record they belong to: the model takes sales.id here, and the sub-model takes
        // orders.id.
        orders.projectId = sales.id;
        orders.classId = kConceptualModelClass;
        ASSERT_EQ(InsertModel(window_, &orders), 1);
        SubmodelRecord billing{};
        CopyStringN(billing.name, "Billing", 30);
        CopyStringN(billing.code, "BILLING", 30);
        ASSERT_EQ(InsertSubmodel(window_, orders.id, &billing), 1);
        // The test rolls back after each case. Without this commit the first rollback would take
        // the project, model and sub-model away from the cases that follow.
        ASSERT_TRUE(CommitTransaction(window_));
        models_ = MakeScratchDir();
    }
    void TearDown() override {
        // The window is null when SetUp was skipped or failed before Start, and IsWindow answers
        // FALSE for null, so there is then nothing to exit. The program is ended before the base
        // fixture cleans up.
        if (IsWindow(window_)) {
            EXPECT_EQ(Exit(window_), 0);
        }
        ShellFixture::TearDown();
    }

public:
    // Chooses a command of the main window and then handles the messages still queued, so that
    // nothing of the command is left waiting when the caller goes on. Answers for the dialogs it
    // opens must be registered beforehand.
    void Menu(UINT command) {
        EXPECT_TRUE(automation::ChooseMenuItem(window_, command));
        automation::PumpMessages();
    }
    // A run's dialog, after the file dialog has given it a model file.
    void RunMenu(UINT command) {
        // The file is generated again for each run, so a case does not depend on what an earlier
        // one did with it. If that fails, the assertion returns from here without choosing the
        // command, and the case then reports that its dialog was not reached.
        const std::string file = models_ + "/orders.cdm";
        ASSERT_TRUE(GenerateCdmModelFile(file, 2));
        // Queued before the menu command, which opens the file dialog first and the run's own
        // dialog after it.
        automation::AnswerNextFileDialog(file);
        Menu(command);
    }

    DataSource source_;
    HWND window_ = nullptr;
    std::string models_;
};

using Open = std::function<void(NestedDialogsTest&)>;
using Act = std::function<void(HWND dialog)>;

// One way a dialog opens another dialog or a box.
struct Nesting {
    const char* name;
    int outer;                     // the dialog's template
    Open open;                     // shows it (through the dialogs before it, when it is nested itself)
    Act prepare;                   // what the person did in it first; may be null
    int used;                      // the control the person moves to and uses
    Act use;                       // how it is used: null presses it
    std::function<void()> answer;  // the nested dialog's or box's answer
    int focusId = 0;               // where the dialog sends the person afterwards; 0: `used`
};

// Registers the answer at once, so it must be called shortly before the dialog is due to open.
// Cancels wraps it for use in the table.
void Cancel(int templateId) {
    automation::OnDialogOpen(templateId, [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
}
// Returns the registration as a function instead of doing it. The table is built in one go, and
// registering there would queue the answers of every case together; the test calls this one just
// before the control is used.
std::function<void()> Cancels(int templateId) {
    return [templateId] { Cancel(templateId); };
}
// The text and the button are copied into the returned function, which is kept in the static table
// long after the arguments are gone.
std::function<void()> Box(const std::string& text, int button) {
    return [text, button] { automation::AnswerMessageBox(text, button); };
}
std::function<void()> FileDialogCancelled() {
    return [] { automation::CancelNextFileDialog(); };
}
// For dialogs that a menu command opens directly; ByRunMenu is for the consolidation and the
// comparison, which ask for a model file first.
Open ByMenu(UINT command) {
    return [command](NestedDialogsTest& t) { t.Menu(command); };
}
Open ByRunMenu(UINT command) {
    return [command](NestedDialogsTest& t) { t.RunMenu(command); };
}
// A dialog reached from another one: the first presses `opener`, then is cancelled.
Open Through(int first, int opener, Open open) {
    // Example: for a user's password, the Users dialog gets this handler and the menu opens it.
    // Pressing the password button opens the Enter Password dialog, where the handler registered
    // by the test does its work. When that dialog has closed, the press returns and the Users
    // dialog is cancelled.
    return [first, opener, open](NestedDialogsTest& t) {
        automation::OnDialogOpen(first, [opener](HWND dialog) {
            // Lets the first dialog finish the messages of its opening before its button is
            // pressed.
            automation::PumpMessages();
            automation::PressButton(dialog, opener);
            automation::PressButton(dialog, IDCANCEL);
        });
        open(t);
    };
}
Act Fields(std::vector<std::pair<int, std::string>> fields) {
    // The list is captured by value because the act outlives the call that made it. The dialog is
    // passed in later, as no window exists yet when the table is built.
    return [fields](HWND dialog) {
        for (const auto& [id, text] : fields) {
            SetDlgItemText(dialog, id, text.c_str());
        }
    };
}
Act SelectRow(int gridId, const std::string& name) {
    // The grid helper is made when the act runs, because it needs the handle of the open dialog.
    return [gridId, name](HWND dialog) { lists::Grid{dialog, gridId}.Select(name); };
}
Act ChooseThen(std::vector<std::pair<int, std::string>> combos, Act then) {
    return [combos, then](HWND dialog) {
        // The choices are made in the order given and the final act comes last, so a grid row is
        // looked for after the combo boxes have been set: project, type, model, then the row.
        for (const auto& [id, text] : combos) {
            lists::Choose(dialog, id, text);
        }
        if (then) {
            then(dialog);
        }
    };
}

// The table is built on the first call and reused by both backends. That works because its entries
// hold no fixture or window: they receive the current ones as arguments.
const std::vector<Nesting>& Nestings() {
    static const std::vector<Nesting> table = [] {
        // Acts shared by several rows; the rows hold copies. Models and sub-models are found
        // through the combo boxes above their grids, so these are set before the row is selected.
        const Act modelRow = ChooseThen({{IDC_MODL_PROJECT, "Sales"}}, SelectRow(IDC_MODL_GRID, "Orders"));
        const Act submodelRow =
            ChooseThen({{IDC_SUBM_PROJECT, "Sales"}, {IDC_SUBM_TYPE, "CDM"}, {IDC_SUBM_MODEL, "Orders"}},
                       SelectRow(IDC_SUBM_GRID, "Billing"));
        // The model picker opens nothing while the project name is empty, so the cases that use it
        // fill in the project first.
        const Act runProject = Fields({{IDC_RUN_PROJECT_NAME, "Sales"}});
        std::vector<Nesting> rows = {
            // Connection
            {"Connect: the data sources chooser", IDD_CONNECT,
             [](NestedDialogsTest& t) { RunConnectDialog(t.window_); }, nullptr, IDC_CONN_CHOOSE, nullptr,
             Cancels(IDD_DATA_SOURCES)},
            {"Connection options: the data sources chooser", IDD_CONNECTION_OPTIONS,
             ByMenu(IDM_CONNECTION_OPTIONS), nullptr, IDC_OPT_CHOOSE, nullptr, Cancels(IDD_DATA_SOURCES)},
            {"Data sources: Add says where they are kept", IDD_DATA_SOURCES,
             [](NestedDialogsTest& t) {
                 // Receives the chosen name. The case looks at the focus alone, so neither the
                 // name nor the result is used.
                 char name[64] = "";
                 ChooseDataSource(t.window_, name);
             },
             nullptr, IDC_DATA_SOURCE_ADD, nullptr, [] { automation::AnswerNextMessageBox(IDOK); }},
            {"Own password: a confirmation that differs", IDD_CHANGE_PASSWORD, ByMenu(IDM_PASSWORD),
             Fields({{IDC_PSWD_PASSWORD, "Admin Pw"}, {IDC_PSWD_NEW, "one"}, {IDC_PSWD_CONFIRM, "two"}}),
             IDOK, nullptr, Box("different", IDOK)},
            {"Installation: a confirmation that differs", IDD_INSTALL_DICTIONARY,
             [](NestedDialogsTest& t) { RunInstallDictionaryDialog(t.window_); },
             Fields({{IDC_INSTALL_PASSWORD, "one"}, {IDC_INSTALL_CONFIRM, "two"}}), IDOK, nullptr,
             [] { automation::AnswerNextMessageBox(IDOK); }, IDC_INSTALL_CONFIRM},
            {"Predefined administrator: a confirmation that differs", IDD_ADMIN_PASSWORD,
             [](NestedDialogsTest& t) {
                 std::string password;
                 RunAdminPasswordDialog(t.window_, password);
             },
             Fields({{IDC_ADMIN_PASSWORD, "one"}, {IDC_ADMIN_CONFIRM, "two"}}), IDOK, nullptr,
             [] { automation::AnswerNextMessageBox(IDOK); }, IDC_ADMIN_CONFIRM},
            // Users
            {"Users: Enter a password", IDD_USERS, ByMenu(IDM_USERS), nullptr, IDC_USERS_PASSWORD, nullptr,
             Cancels(IDD_ENTER_PASSWORD)},
            {"Users: New after a name another user has", IDD_USERS, ByMenu(IDM_USERS),
             [](HWND dialog) {
                 // Column 0 of TIGER's row is opened for editing and SCOTT, the other user's name,
                 // is typed over it without leaving the cell. Pressing New then has to deal with
                 // the unfinished edit: the box says the name already exists, and the focus is
                 // expected on the grid instead of on New.
                 lists::Grid grid{dialog, IDC_USERS_GRID};
                 grid.Click(0, grid.Find("TIGER"));
                 automation::TypeText("SCOTT");  // left in the cell's editor
                 automation::PumpMessages();
             },
             IDC_USERS_NEW, nullptr, Box("already exists", IDOK), IDC_USERS_GRID},
            {"A user's password: a confirmation that differs", IDD_ENTER_PASSWORD,
             Through(IDD_USERS, IDC_USERS_PASSWORD, ByMenu(IDM_USERS)),
             Fields({{IDC_PSWD_PASSWORD, "one"}, {IDC_PSWD_CONFIRM, "two"}}), IDOK, nullptr,
             Box("different", IDOK)},
            // Projects
            {"Projects: the models list", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS),
             SelectRow(IDC_PROJ_GRID, "Sales"), IDC_PROJ_MODELS, nullptr, Cancels(IDD_MODELS_LIST)},
            {"Projects: the description", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS),
             SelectRow(IDC_PROJ_GRID, "Sales"), IDC_LIST_DESCRIBE, nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Projects: the annotation", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS),
             SelectRow(IDC_PROJ_GRID, "Sales"), IDC_LIST_ANNOTATE, nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Projects: the author picker", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS), nullptr,
             IDC_PROJ_PICK_AUTHOR, nullptr, Cancels(IDD_PICK_USER)},
            {"Projects: deleting one that holds models", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS),
             SelectRow(IDC_PROJ_GRID, "Sales"), IDC_LIST_DELETE, nullptr, Box("still holds", IDOK),
             IDC_PROJ_GRID},
            {"Projects: a deletion not confirmed", IDD_PROJECTS_LIST, ByMenu(IDM_PROJECTS),
             SelectRow(IDC_PROJ_GRID, "Stock"), IDC_LIST_DELETE, nullptr, Box("delete the project", IDNO),
             IDC_PROJ_GRID},
            // Models
            {"Models: the sub-models list", IDD_MODELS_LIST, ByMenu(IDM_MODELS), modelRow, IDC_MODL_SUBMODELS,
             nullptr, Cancels(IDD_SUBMODELS_LIST)},
            {"Models: the description", IDD_MODELS_LIST, ByMenu(IDM_MODELS), modelRow, IDC_LIST_DESCRIBE,
             nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Models: the annotation", IDD_MODELS_LIST, ByMenu(IDM_MODELS), modelRow, IDC_LIST_ANNOTATE,
             nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Models: the author picker", IDD_MODELS_LIST, ByMenu(IDM_MODELS), modelRow, IDC_MODL_PICK_AUTHOR,
             nullptr, Cancels(IDD_PICK_USER)},
            {"Models: a deletion not confirmed", IDD_MODELS_LIST, ByMenu(IDM_MODELS), modelRow,
             IDC_LIST_DELETE, nullptr, Box("delete the model", IDNO), IDC_MODL_GRID},
            // Sub-models
            {"Sub-models: the description", IDD_SUBMODELS_LIST, ByMenu(IDM_SUBMODELS), submodelRow,
             IDC_LIST_DESCRIBE, nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Sub-models: the annotation", IDD_SUBMODELS_LIST, ByMenu(IDM_SUBMODELS), submodelRow,
             IDC_LIST_ANNOTATE, nullptr, Cancels(IDD_EDIT_DESCRIPTION)},
            {"Sub-models: the author picker of the grid's author cell", IDD_SUBMODELS_LIST,
             ByMenu(IDM_SUBMODELS), submodelRow, IDC_SUBM_GRID,
             [](HWND dialog) {
                 // Here the nested dialog is opened by a key, not by a button. The click goes to
                 // column 2 of the current row, which submodelRow has set to Billing, and F4 opens
                 // the picker. Afterwards the focus must be on the grid window itself.
                 lists::Grid grid{dialog, IDC_SUBM_GRID};
                 grid.Click(2, grid.Current());
                 automation::PressKey(VK_F4);
                 automation::PumpMessages();
             },
             Cancels(IDD_PICK_USER)},
            {"Sub-models: a deletion not confirmed", IDD_SUBMODELS_LIST, ByMenu(IDM_SUBMODELS), submodelRow,
             IDC_LIST_DELETE, nullptr, Box("delete the sub-model", IDNO), IDC_SUBM_GRID},
            // Runs
            {"Consolidation: the project picker", IDD_CONSOLIDATION, ByRunMenu(IDM_CONSOLIDATION), nullptr,
             IDC_RUN_PICK_PROJECT, nullptr, Cancels(IDD_PICK_PROJECT)},
            {"Consolidation: the model picker", IDD_CONSOLIDATION, ByRunMenu(IDM_CONSOLIDATION), runProject,
             IDC_RUN_PICK_MODEL, nullptr, Cancels(IDD_PICK_MODEL)},
            {"Consolidation: the user picker", IDD_CONSOLIDATION, ByRunMenu(IDM_CONSOLIDATION), nullptr,
             IDC_CONS_PICK_USER, nullptr, Cancels(IDD_PICK_USER)},
            {"Consolidation: its options", IDD_CONSOLIDATION, ByRunMenu(IDM_CONSOLIDATION), nullptr,
             IDC_CONS_OPTIONS, nullptr, Cancels(IDD_CONSOLIDATION_OPTIONS)},
            {"Comparison: the project picker", IDD_COMPARISON, ByRunMenu(IDM_COMPARISON), nullptr,
             IDC_RUN_PICK_PROJECT, nullptr, Cancels(IDD_PICK_PROJECT)},
            {"Comparison: the model picker", IDD_COMPARISON, ByRunMenu(IDM_COMPARISON), runProject,
             IDC_RUN_PICK_MODEL, nullptr, Cancels(IDD_PICK_MODEL)},
            {"Extraction: the file chooser", IDD_EXTRACTION, ByMenu(IDM_EXTRACTION), nullptr,
             IDC_EXTR_BROWSE_FILE, nullptr, FileDialogCancelled()},
            {"Extraction: the folder chooser", IDD_EXTRACTION, ByMenu(IDM_EXTRACTION), nullptr,
             IDC_EXTR_BROWSE_FOLDER, nullptr, FileDialogCancelled()},
            {"New names: the project picker", IDD_NEW_NAMES,
             [](NestedDialogsTest& t) {
                 // Nothing in the program opens it yet but the consolidation dialog can.
                 automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
                     // This call returns when the new names dialog has closed, so the
                     // consolidation dialog stays open underneath for the whole case and is
                     // cancelled after it. The handler for the new names dialog was registered
                     // earlier by the test.
                     RunNewNamesDialog(dialog);
                     automation::PressButton(dialog, IDCANCEL);
                 });
                 t.RunMenu(IDM_CONSOLIDATION);
             },
             nullptr, IDC_NEW_PICK_PROJECT, nullptr, Cancels(IDD_PICK_PROJECT)},
            // Texts
            {"Description: a text file to load", IDD_EDIT_DESCRIPTION,
             [](NestedDialogsTest& t) {
                 // Editing starts from a null handle, meaning no text yet.
                 GlobalTextHandle text = nullptr;
                 EditDescription(t.window_, &text, 0);
             },
             nullptr, IDC_TEXT_OPEN, nullptr, FileDialogCancelled()},
            {"Description: the file to save it in", IDD_EDIT_DESCRIPTION,
             [](NestedDialogsTest& t) {
                 GlobalTextHandle text = nullptr;
                 EditDescription(t.window_, &text, 0);
             },
             Fields({{IDC_TEXT_EDIT, "A few words"}}), IDC_TEXT_SAVE, nullptr, FileDialogCancelled()},
            {"Preview: the file to save it in", IDD_TEXT_PREVIEW,
             [](NestedDialogsTest& t) { ShowTextPreview(t.window_, 0, "A few words"); }, nullptr,
             IDC_TEXT_SAVE, nullptr, FileDialogCancelled()},
            {"Text editor: the program chooser", IDD_DEFINE_TEXT_EDITOR,
             [](NestedDialogsTest& t) { DefineTextEditor(t.window_); },
             [](HWND dialog) { automation::ClickControl(dialog, IDC_EDITOR_EXTERNAL); }, IDC_EDITOR_BROWSE,
             nullptr, FileDialogCancelled()},
            {"Messages: the file to save the log in", IDD_MESSAGES,
             [](NestedDialogsTest& t) {
                 // A log an earlier case wrote into outlives that case's dialog: open a new one.
                 CloseMessagesWindow(false);
                 OpenMessagesWindow(t.window_);
                 // The messages window is modeless, so no dialog button ends it; the case that
                 // opened it closes it here.
                 CloseMessagesWindow(false);
             },
             Fields({{IDC_MESSAGES_EDIT, "A line"}}), IDC_MESSAGES_SAVE, nullptr, FileDialogCancelled()},
        };
        return rows;
    }();
    return table;
}

TEST_P(NestedDialogsTest, WhenWhatADialogOpenedClosesTheFocusIsBackOnTheDialog) {
    for (const Nesting& n : Nestings()) {
        SCOPED_TRACE(n.name);
        // These are written inside the handler and checked after the dialogs have closed. The flag
        // for reaching the dialog is needed because focus and expected both start as null: if the
        // handler never ran, comparing them alone would pass.
        bool reached = false, opened = false;
        HWND focus = nullptr, expected = nullptr;
        // Registered before the dialog is shown, because opening it may not return until it has
        // closed. The locals captured by reference stay alive, as the dialog is opened within this
        // same pass of the loop.
        automation::OnDialogOpen(n.outer, [&](HWND dialog) {
            automation::PumpMessages();
            reached = true;
            // Comes before the check below, since what the person does first can decide whether
            // the control is usable. The text editor case, for one, picks the external editor
            // before it goes to the browse button.
            if (n.prepare) {
                n.prepare(dialog);
            }
            HWND used = GetDlgItem(dialog, n.used);
            ASSERT_TRUE(IsWindowVisible(used) && IsWindowEnabled(used)) << "the control can be used";
            // With TRUE, the first parameter is the handle of the control to go to. Unlike a plain
            // SetFocus, the message also lets the dialog move its default button, as it does for
            // Tab.
            SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(used), TRUE);
            // The answer must be waiting before the control is used, because using it can block
            // until the nested dialog or box has closed.
            n.answer();
            // The number of prompts is compared before and after the use. Without this, a control
            // that opened nothing would keep the focus and the case would pass for the wrong
            // reason.
            const size_t before = automation::Prompts().size();
            if (n.use) {
                n.use(dialog);
            } else {
                automation::PressButton(dialog, n.used);
            }
            automation::PumpMessages();
            opened = automation::Prompts().size() > before;
            // Read while the outer dialog is still open; once it is cancelled below, the focus
            // moves elsewhere and says nothing about the case.
            focus = GetFocus();
            // With a focusId of 0 the person returns to the control used. For a confirmation that
            // differs in the installation dialog, OK is used but the focus is expected on
            // IDC_INSTALL_CONFIRM.
            expected = GetDlgItem(dialog, n.focusId != 0 ? n.focusId : n.used);
            // A modeless window is closed by the one that opened it.
            if (n.outer != IDD_MESSAGES && IsWindow(dialog)) {
                automation::PressButton(dialog, IDCANCEL);
            }
        });
        // For a nested case this opens the dialogs before it too. The checks below run after the
        // outer dialog's handler has done its part.
        n.open(*this);
        automation::PumpMessages();
        EXPECT_TRUE(reached) << "the dialog was not reached";
        EXPECT_TRUE(opened) << "nothing opened over it";
        EXPECT_EQ(focus, expected) << "the focus is where the person was, or where the dialog sends them";
        // An answer left over means the expected dialog or box did not come up. It is reported
        // with this case's name and then cleared, so that it cannot answer a prompt of the next
        // case.
        for (const std::string& answer : automation::PendingAnswers()) {
            ADD_FAILURE() << "unused answer: " << answer;
        }
        automation::ClearAnswers();
        // Undoes what the case changed without committing, so the next one starts from the rows
        // committed in SetUp.
        RollbackTransaction(window_);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, NestedDialogsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

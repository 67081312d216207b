// A keyboard user in the running program's dialogs, through the X server: the focus comes back
// to the control that opened a nested dialog, a field keeps its text when a box closes over it,
// letters that two menu items or controls share move rather than run, New in a list leaves
// the keys in the new row, and Tab gets past a long list in the keys of one row. A file
// dialog's folder opens by keys; on either dictionary, a user typed in the users list is
// stored by Alt+O and asked his password by one Alt+P, and the installation completes after
// a confirmation typed again.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "listview/datatbl.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/database_ids.h"
#include "resources/dialogs_ids.h"
#include "resources/dictionary_users_ids.h"
#include "resources/messages_window_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/connection_dialogs.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/dictionary_db/db_test_env.h"
// Last: they bring Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/program_on_display.h"
#include "tests/display/window_manager_process.h"

namespace tq::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string TextOf(HWND hwnd) {
    char text[256] = "";
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

class KeyboardDialogsTest : public ProgramOnDisplay {
protected:
    void TearDown() override {
        automation::SetStrict(true);
        ProgramOnDisplay::TearDown();
    }

    // The dialog of that template when it is the window the person types into, else null.
    HWND ActiveDialog(int templateId) {
        HWND active = GetActiveWindow();
        return DialogTemplateId(active) == templateId && HasTheKeys(active) ? active : nullptr;
    }

    // A step that waits until `ready` gives a window, then acts on it.
    static Step When(std::function<HWND()> ready, std::function<void(HWND)> act, const std::string& what) {
        return Step(what, [ready = std::move(ready), act = std::move(act)] {
            if (HWND w = ready()) {
                act(w);
                return true;
            }
            return false;
        });
    }
    Step WhenDialog(int templateId, std::function<void(HWND)> act) {
        return When([this, templateId] { return ActiveDialog(templateId); }, std::move(act),
                    "dialog " + std::to_string(templateId) + " to have the keys");
    }
    // As WhenDialog, once `holds` is true of the dialog too (what a key just typed has done).
    Step WhenDialogShows(int templateId, std::function<bool(HWND)> holds, std::function<void(HWND)> act,
                         const std::string& what) {
        return When(
            [this, templateId, holds = std::move(holds)] {
                HWND dialog = ActiveDialog(templateId);
                return dialog != nullptr && holds(dialog) ? dialog : nullptr;
            },
            std::move(act), what);
    }

    // Runs `command` (which shows its dialogs) while the steps play the person; a dialog that
    // the last step does not close fails the test and is cancelled. A command that is the
    // program's own loop is ended once the dialogs are closed.
    void Play(const std::function<void()>& command, Script& script, bool endLoop = false) {
        if (endLoop) {
            script.steps.push_back(Step("the last dialog to close", [this] {
                HWND active = GetActiveWindow();
                if (active != nullptr && active != window_ && DialogTemplateId(active) != 0) {
                    return false;
                }
                PostQuitMessage(0);
                return true;
            }));
        }
        script.quitLoop = endLoop;
        automation::SetStrict(false);  // the person answers
        script.Run();
        command();
        script.Stop();
        automation::SetStrict(true);
        EXPECT_TRUE(script.Done());
    }

    // After each nested dialog closes, the control that opened it has the focus: Space opens the
    // nested dialog again, Escape closes it, and the first dialog's keys are still its own.
    void NestedDialogsGiveTheFocusBack();
    // Letters typed after a box closed over a field follow the ones typed before it.
    void TypingAfterABoxKeepsTheText();

    bool ManagerPopupShown();
    std::vector<Step> ThroughTheManagersKeys(KeySym key, std::function<HWND()> target);

    // Lower-case letters typed one key each.
    void TypeLetters(const std::string& letters) {
        for (char c : letters) {
            Tap(XK_a + static_cast<KeySym>(c - 'a'));
        }
    }

    // A project with a conceptual model, written as the logged-in administrator.
    void AddProjectWithModel(const char* project, const char* model) {
        ProjectRecord p{};
        CopyStringN(p.name, project, 30);
        CopyStringN(p.code, project, 30);
        ASSERT_EQ(InsertProject(window_, &p), 1);
        ModelFileHeader m{};
        CopyStringN(m.name, model, 30);
        CopyStringN(m.code, model, 30);
        m.projectId = p.id;
        m.classId = kConceptualModelClass;
        ASSERT_EQ(InsertModel(window_, &m), 1);
        ASSERT_TRUE(CommitTransaction(window_));
    }
};

void KeyboardDialogsTest::NestedDialogsGiveTheFocusBack() {
    AddProjectWithModel("Sales", "Orders");
    const std::string file = root_ + "/orders.cdm";
    if (!GenerateCdmModelFile(file, 3)) {
        ADD_FAILURE() << "no model file";
        return;
    }
    struct Case {
        const char* name;
        std::function<void()> open;
        int outer;
        int opener;
        int nested;
    };
    const Case cases[] = {
        {"the data sources chooser of Connect", [this] { RunConnectDialog(window_); }, IDD_CONNECT,
         IDC_CONN_CHOOSE, IDD_DATA_SOURCES},
        {"Enter a password in the users list", [this] { Choose(IDM_USERS); }, IDD_USERS, IDC_USERS_PASSWORD,
         IDD_ENTER_PASSWORD},
        {"the sub-models list opened from the models list", [this] { Choose(IDM_MODELS); }, IDD_MODELS_LIST,
         IDC_MODL_SUBMODELS, IDD_SUBMODELS_LIST},
        {"the project picker of the consolidation",
         [this, file] {
             automation::AnswerNextFileDialog(file);
             Choose(IDM_CONSOLIDATION);
         },
         IDD_CONSOLIDATION, IDC_RUN_PICK_PROJECT, IDD_PICK_PROJECT},
        {"the user picker of the consolidation",
         [this, file] {
             automation::AnswerNextFileDialog(file);
             Choose(IDM_CONSOLIDATION);
         },
         IDD_CONSOLIDATION, IDC_CONS_PICK_USER, IDD_PICK_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND opener = nullptr;
        HWND focusBack = nullptr;
        bool openedAgain = false;
        auto escape = [this](HWND) { Tap(XK_Escape); };
        Script script;
        script.steps = {
            WhenDialog(c.outer,
                       [&](HWND outer) {
                           opener = GetDlgItem(outer, c.opener);
                           SendMessage(outer, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(opener), TRUE);
                           Tap(XK_space);
                       }),
            WhenDialog(c.nested, escape),
            WhenDialog(c.outer,
                       [&](HWND) {
                           focusBack = GetFocus();
                           Tap(XK_space);
                       }),
            WhenDialog(c.nested,
                       [&](HWND) {
                           openedAgain = true;
                           Tap(XK_Escape);
                       }),
            WhenDialog(c.outer, escape),
        };
        Play(c.open, script);
        EXPECT_NE(opener, nullptr);
        EXPECT_EQ(focusBack, opener) << "the button that opened the nested dialog has the focus again";
        EXPECT_TRUE(openedAgain) << "and Space on it opens the nested dialog again";
    }
}

void KeyboardDialogsTest::TypingAfterABoxKeepsTheText() {
    HWND confirmation = nullptr;
    std::string afterBox;
    Script script;
    script.steps = {
        WhenDialog(IDD_CHANGE_PASSWORD,
                   [&](HWND dialog) {
                       SetDlgItemText(dialog, IDC_PSWD_PASSWORD, kAdminPassword);
                       SetDlgItemText(dialog, IDC_PSWD_NEW, "mediatheque");
                       confirmation = GetDlgItem(dialog, IDC_PSWD_CONFIRM);
                       SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(confirmation), TRUE);
                       for (KeySym k : {XK_m, XK_e, XK_d}) {
                           Tap(k);
                       }
                       Tap(XK_Return);  // OK: the confirmation differs
                   }),
        When(
            [this] {
                HWND box = FindWindow(kMessageBoxClass, nullptr);
                return HasTheKeys(box) ? box : nullptr;
            },
            [this](HWND) { Tap(XK_Return); }, "the box saying the confirmation differs"),
        WhenDialog(IDD_CHANGE_PASSWORD,
                   [&](HWND) {
                       Tap(XK_i);
                       Tap(XK_a);
                   }),
        WhenDialogShows(
            IDD_CHANGE_PASSWORD, [&](HWND) { return TextOf(confirmation).ends_with("a"); },
            [&](HWND) {
                afterBox = TextOf(confirmation);
                Tap(XK_Escape);
            },
            "the letters typed after the box"),
    };
    Play([this] { Choose(IDM_PASSWORD); }, script);
    EXPECT_EQ(afterBox, "media") << "the letters typed after the box follow the ones before it";
}

TEST_F(KeyboardDialogsTest, ANestedDialogGivesTheFocusBackToTheControlThatOpenedIt) {
    NestedDialogsGiveTheFocusBack();
}

TEST_F(KeyboardDialogsTest, TypingOnAfterABoxKeepsTheFieldsText) {
    TypingAfterABoxKeepsTheText();
}

// The same under a window manager, which focuses and stacks the windows as they come and go.
using KeyboardDialogsUnderWindowManagerTest = UnderWindowManager<KeyboardDialogsTest>;

TEST_F(KeyboardDialogsUnderWindowManagerTest, ANestedDialogGivesTheFocusBackToTheControlThatOpenedIt) {
    NestedDialogsGiveTheFocusBack();
}

TEST_F(KeyboardDialogsUnderWindowManagerTest, TypingOnAfterABoxKeepsTheFieldsText) {
    TypingAfterABoxKeepsTheText();
}

TEST_F(KeyboardDialogsTest, ALetterTwoMenuItemsShareMovesTheHighlightAndEnterChooses) {
    // A popup menu open means the loop still runs; the opened dialog tells which item ran.
    auto menuOpen = [] { return FindWindowEx(nullptr, nullptr, "#32768", nullptr); };
    struct Case {
        const char* name;
        std::vector<KeySym> letters;
        int dialog;
    };
    const Case cases[] = {
        {"Alt+O, C, Enter", {XK_c}, IDD_CONSOLIDATION_OPTIONS},
        {"Alt+O, C, C, Enter", {XK_c, XK_c}, IDD_CONNECTION_OPTIONS},
        {"Alt+O, a letter of no item, C, C, Enter", {XK_z, XK_c, XK_c}, IDD_CONNECTION_OPTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stillOpen = true, opened = false;
        Script script;
        script.steps = {
            {"the main window to have the keys",
             [this] {
                 if (!HasTheKeys(window_)) {
                     return false;
                 }
                 Tap(XK_o, {XK_Alt_L});
                 return true;
             }},
            When(
                menuOpen,
                [&](HWND) {
                    for (KeySym k : c.letters) {
                        Tap(k);
                    }
                },
                "the Options menu"),
            Pause(std::chrono::milliseconds(300)),
            [&] {
                // Letters and all, nothing has run: the menu is still there.
                stillOpen = menuOpen() != nullptr && GetActiveWindow() == window_;
                Tap(XK_Return);
                return true;
            },
            WhenDialog(c.dialog,
                       [&](HWND) {
                           opened = true;
                           Tap(XK_Escape);
                       }),
        };
        Play([] { EXPECT_EQ(RunMessageLoop(), 0); }, script, true);
        EXPECT_TRUE(stillOpen) << "the letters ran nothing and closed no menu";
        EXPECT_TRUE(opened);
    }
}

TEST_F(KeyboardDialogsTest, InConnectOptionsEachLetterReachesItsOwnControl) {
    bool boxAfterT = true, boxAfterS = false;
    HWND focusAfterT = nullptr, dataSource = nullptr;
    Script script;
    script.steps = {
        WhenDialog(IDD_CONNECTION_OPTIONS,
                   [&](HWND dialog) {
                       dataSource = GetDlgItem(dialog, IDC_CONN_DATA_SOURCE);
                       CheckDlgButton(dialog, IDC_OPT_SAVE_PASSWORD, BST_UNCHECKED);
                       SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)),
                                   TRUE);
                       Tap(XK_t, {XK_Alt_L});
                   }),
        WhenDialogShows(
            IDD_CONNECTION_OPTIONS, [](HWND dialog) { return GetFocus() != GetDlgItem(dialog, IDOK); },
            [&](HWND dialog) {
                focusAfterT = GetFocus();
                boxAfterT = IsDlgButtonChecked(dialog, IDC_OPT_SAVE_PASSWORD) == BST_CHECKED;
                Tap(XK_s, {XK_Alt_L});
            },
            "the focus moved by Alt+T"),
        WhenDialogShows(
            IDD_CONNECTION_OPTIONS,
            [](HWND dialog) { return IsDlgButtonChecked(dialog, IDC_OPT_SAVE_PASSWORD) == BST_CHECKED; },
            [&](HWND) {
                boxAfterS = true;
                Tap(XK_Escape);
            },
            "the box ticked by Alt+S"),
    };
    Play([this] { Choose(IDM_CONNECTION_OPTIONS); }, script);
    EXPECT_EQ(focusAfterT, dataSource) << "the label's letter leads to the data source";
    EXPECT_FALSE(boxAfterT) << "and leaves the box as it was";
    EXPECT_TRUE(boxAfterS) << "the box's own letter ticks it";
}

TEST_F(KeyboardDialogsTest, ALetterTwoControlsShareMovesTheFocusAndPressesNone) {
    // The consolidation dialog's model "Co&de" and its mode "Consoli&date" share D.
    const std::string file = root_ + "/orders.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(file, 3));
    std::vector<int> focused;
    int startId = 0;
    bool modeKept = false;
    Script script;
    script.steps = {
        WhenDialog(IDD_CONSOLIDATION,
                   [&](HWND dialog) {
                       CheckRadioButton(dialog, IDC_CONS_CONSOLIDATE, IDC_CONS_CREATE, IDC_CONS_REPLACE);
                       SendMessage(dialog, WM_COMMAND, IDC_CONS_REPLACE, 0);
                       startId = GetDlgCtrlID(GetFocus());
                       Tap(XK_d, {XK_Alt_L});
                   }),
        WhenDialogShows(
            IDD_CONSOLIDATION, [&](HWND) { return GetDlgCtrlID(GetFocus()) != startId; },
            [&](HWND) {
                focused.push_back(GetDlgCtrlID(GetFocus()));
                Tap(XK_d, {XK_Alt_L});
            },
            "the focus moved by Alt+D"),
        WhenDialogShows(
            IDD_CONSOLIDATION, [&](HWND) { return GetDlgCtrlID(GetFocus()) != focused.back(); },
            [&](HWND dialog) {
                focused.push_back(GetDlgCtrlID(GetFocus()));
                modeKept = IsDlgButtonChecked(dialog, IDC_CONS_REPLACE) == BST_CHECKED &&
                           IsDlgButtonChecked(dialog, IDC_CONS_CONSOLIDATE) == BST_UNCHECKED;
                Tap(XK_Escape);
            },
            "the focus moved by the second Alt+D"),
    };
    Play(
        [this, file] {
            automation::AnswerNextFileDialog(file);
            Choose(IDM_CONSOLIDATION);
        },
        script);
    ASSERT_EQ(focused.size(), 2u);
    EXPECT_NE(focused[0], focused[1]) << "each Alt+D goes on to the other control of that letter";
    for (int id : focused) {
        EXPECT_TRUE(id == IDC_RUN_MODEL_CODE || id == IDC_CONS_CONSOLIDATE) << id;
    }
    EXPECT_TRUE(modeKept) << "the mode chosen stays chosen";
}

TEST_F(KeyboardDialogsTest, AClickOnNewThenATypedNameStoresThatUser) {
    Script script;
    script.steps = {
        WhenDialog(IDD_USERS,
                   [&](HWND dialog) {
                       HWND button = GetDlgItem(dialog, IDC_USERS_NEW);
                       RECT r{};
                       GetClientRect(button, &r);
                       PointAt(button, r.right / 2, r.bottom / 2);
                       Click();
                   }),
        WhenDialogShows(
            IDD_USERS, [](HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_USERS_GRID); },
            [&](HWND) {
                for (KeySym k : {XK_n, XK_o, XK_r, XK_a}) {
                    Tap(k);
                }
                Tap(XK_Return);  // ends the name's edit
            },
            "the keys in the new row"),
        WhenDialogShows(
            IDD_USERS,
            [](HWND dialog) {
                HWND grid = GetDlgItem(dialog, IDC_USERS_GRID);
                char cell[kDataTblMaxRowBytes] = "";
                SendMessage(grid, DTM_SETACCESS, 0, SendMessage(grid, DTM_GETCURROW, 0, 0));
                SendMessage(grid, DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
                return SendMessage(grid, DTM_GETEDITWINDOW, 0, 0) == 0 && cell[0] != '\0';
            },
            [&](HWND dialog) {
                HWND ok = GetDlgItem(dialog, IDOK);
                RECT r{};
                GetClientRect(ok, &r);
                PointAt(ok, r.right / 2, r.bottom / 2);
                Click();
            },
            "the typed name in the new row"),
    };
    Play([this] { Choose(IDM_USERS); }, script);
    std::int32_t id = 0;
    EXPECT_TRUE(FindDictionaryUserIdByName(window_, "NORA", &id)) << "the typed name became a user";
    RollbackTransaction(window_);
}

TEST_F(KeyboardDialogsTest, TabLeavesAGridOfAHundredRowsWithinTheKeysOfOneRow) {
    for (int i = 0; i < 100; ++i) {
        ProjectRecord p{};
        const std::string name = "Project " + std::to_string(1000 + i);
        CopyStringN(p.name, name.c_str(), 30);
        CopyStringN(p.code, ("P" + std::to_string(1000 + i)).c_str(), 30);
        ASSERT_EQ(InsertProject(window_, &p), 1);
    }
    ASSERT_TRUE(CommitTransaction(window_));
    int columns = 0, presses = 0;
    HWND grid = nullptr;
    Script script;
    script.steps = {
        WhenDialog(IDD_PROJECTS_LIST,
                   [&](HWND dialog) {
                       grid = GetDlgItem(dialog, IDC_PROJ_GRID);
                       columns = static_cast<int>(SendMessage(grid, DTM_GETCOLUMNCOUNT, 0, 0));
                       SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(grid), TRUE);
                   }),
    };
    // Tab after Tab, each once the one before has acted, until the focus has left the grid (or
    // a row's worth more were pressed).
    LRESULT column = -1;
    auto since = Clock::now();
    script.steps.push_back(Step(
        "Tab to leave the grid",
        [&] {
            if (GetFocus() != grid || presses > columns + 2) {
                return true;
            }
            const LRESULT now = LOWORD(SendMessage(grid, DTM_GETCURCOL, 0, 0));
            if (presses > 0 && now == column && Clock::now() - since < std::chrono::seconds(5)) {
                return false;  // the last Tab has not acted yet
            }
            column = now;
            since = Clock::now();
            Tap(XK_Tab);
            ++presses;
            return false;
        },
        6 * kWaitBound));
    script.steps.push_back(WhenDialog(IDD_PROJECTS_LIST, [this](HWND) { Tap(XK_Escape); }));
    Play([this] { Choose(IDM_PROJECTS); }, script);
    ASSERT_GT(columns, 0);
    EXPECT_LE(presses, columns) << "Tab is past the grid after the cells of one row";
}

// ---- the window manager's own keys ----

// A menu or list the window manager shows while it holds the keyboard for its own keys (its
// window menu, its window switcher): a window on the screen that neither is one of the program's
// nor holds one (a frame).
bool KeyboardDialogsTest::ManagerPopupShown() {
    std::vector<::Window> ours;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        for (::Window x = XWindow(w); x != 0;) {
            ours.push_back(x);
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(peer_, x, &root, &parent, &children, &count) == 0) {
                break;
            }
            if (children != nullptr) {
                XFree(children);
            }
            x = parent != root ? parent : 0;
        }
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes a{};
        // The manager keeps a window of its own mapped off the screen.
        shown = std::find(ours.begin(), ours.end(), children[i]) == ours.end() &&
                XGetWindowAttributes(peer_, children[i], &a) != 0 && a.map_state == IsViewable &&
                a.x + a.width > 0 && a.y + a.height > 0;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return shown;
}

// Alt held, `key` pressed: the manager takes the keyboard and shows its menu or switcher, which
// gets Alt's release (and Escape for the menu); then `target` has the keys again.
std::vector<Step> KeyboardDialogsTest::ThroughTheManagersKeys(KeySym key, std::function<HWND()> target) {
    return {
        Step("the window the keys are typed in",
             [this, key, target] {
                 if (!HasTheKeys(target())) {
                     return false;
                 }
                 XTestFakeKeyEvent(peer_, KeyCodeFor(XK_Alt_L), True, CurrentTime);
                 Tap(key);
                 return true;
             }),
        Step("the window manager's own menu or switcher",
             [this, key] {
                 if (!ManagerPopupShown()) {
                     return false;
                 }
                 XTestFakeKeyEvent(peer_, KeyCodeFor(XK_Alt_L), False, CurrentTime);
                 if (key != XK_Tab) {
                     Tap(XK_Escape);
                 }
                 XSync(peer_, False);
                 return true;
             }),
        Step("the keys back after the window manager's",
             [this, target] { return !ManagerPopupShown() && HasTheKeys(target()); }),
    };
}

// After the window manager's window menu (Alt+Space, Escape) and its switcher (Alt+Tab with one
// window), whose grab took the release of Alt, the letters typed are letters: in the users
// list's Comment they tick and choose nothing, in the main window they open no menu before
// Ctrl+U opens the users list, in the Messages window they go into the log instead of erasing it.
TEST_F(KeyboardDialogsUnderWindowManagerTest, LettersAfterTheWindowManagersOwnKeysAreLetters) {
    for (const KeySym key : {XK_space, XK_Tab}) {
        SCOPED_TRACE(key == XK_space ? "Alt+Space, Escape" : "Alt+Tab");
        // With a second window open, Alt+Tab goes to it: the switcher is tried on the main
        // window alone.
        if (key == XK_space) {
            SCOPED_TRACE("the users list");
            HWND comment = nullptr;
            bool locked = true, update = true;
            Script script;
            script.steps = {WhenDialog(IDD_USERS, [&](HWND dialog) {
                comment = GetDlgItem(dialog, IDC_USERS_COMMENT);
                SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(comment), TRUE);
            })};
            for (Step& step : ThroughTheManagersKeys(key, [this] { return ActiveDialog(IDD_USERS); })) {
                script.steps.push_back(std::move(step));
            }
            script.steps.push_back(WhenDialog(IDD_USERS, [&](HWND dialog) {
                SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(comment), TRUE);
                TypeLetters("kid");
            }));
            script.steps.push_back(WhenDialogShows(
                IDD_USERS, [&](HWND) { return TextOf(comment) == "kid"; },
                [&](HWND dialog) {
                    locked = IsDlgButtonChecked(dialog, IDC_USERS_LOCKED) == BST_CHECKED;
                    update = IsDlgButtonChecked(dialog, IDC_USERS_UPDATE) == BST_CHECKED;
                    Tap(XK_Escape);
                },
                "the letters typed in Comment"));
            Play([this] { Choose(IDM_USERS); }, script);
            EXPECT_FALSE(locked) << "Loc&ked is not ticked";
            EXPECT_FALSE(update) << "Up&date is not chosen";
        }
        {
            SCOPED_TRACE("the main window");
            bool usersOpened = false;
            Script script;
            script.steps = ThroughTheManagersKeys(key, [this] { return window_; });
            script.steps.push_back([this] {
                Tap(XK_d);
                Tap(XK_u, {XK_Control_L});
                return true;
            });
            script.steps.push_back(WhenDialog(IDD_USERS, [&](HWND) {
                usersOpened = true;
                Tap(XK_Escape);
            }));
            Play([] { EXPECT_EQ(RunMessageLoop(), 0); }, script, true);
            EXPECT_TRUE(usersOpened) << "d opened no menu, and Ctrl+U opened the users list";
            EXPECT_FALSE(user::InMenuLoop());
        }
        if (key == XK_space) {
            SCOPED_TRACE("the Messages window");
            const std::string log = "The dictionary is installed";
            if (HWND open = GetMessagesDialog()) {
                SetDlgItemText(open, IDC_MESSAGES_EDIT, "");
            }
            AppendToMessagesWindow(window_, log.c_str());
            HWND messages = GetMessagesDialog();
            ASSERT_NE(messages, nullptr);
            HWND edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
            SetActiveWindow(messages);
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, log.size(), static_cast<LPARAM>(log.size()));
            std::string typed;
            Script script;
            script.steps = ThroughTheManagersKeys(key, [messages] { return messages; });
            script.steps.push_back([this] {
                TypeLetters("e");
                return true;
            });
            script.steps.push_back(Step("the letter typed in the log", [&] {
                typed = TextOf(edit);
                return typed != log;
            }));
            script.steps.push_back([] {
                PostQuitMessage(0);
                return true;
            });
            Play([] { EXPECT_EQ(RunMessageLoop(), 0); }, script);
            EXPECT_EQ(typed, log + "e") << "the log kept, the letter typed into it";
            CloseMessagesWindow(false);
        }
    }
}

// A folder of the file dialog opened by keys, under the window manager: Enter on the folder
// chosen in the Folders list, then a folder's name typed in File name.
TEST_F(KeyboardDialogsUnderWindowManagerTest, AFolderOpensByEnterInTheFolderListAndByItsNameTyped) {
    const std::string files = root_ + "/files";
    std::filesystem::create_directories(files + "/models/library");
    ASSERT_TRUE(GenerateCdmModelFile(files + "/models/library/orders.cdm", 3));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(files);
    const auto folderShown = [](HWND dialog) {
        char text[1024] = "";
        GetDlgItemText(dialog, IDC_FILE_DIR_TEXT, text, sizeof text);
        return std::string(text);
    };
    const auto selectedFolder = [](HWND dialog) {
        char text[256] = "";
        const LRESULT sel = SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_GETTEXT, static_cast<WPARAM>(sel),
                               reinterpret_cast<LPARAM>(text));
        }
        return std::string(text);
    };
    std::string byEnter, byName, listed;
    Script script;
    script.steps = {
        When([this] { return ActiveDialog(IDD_FILE_DIALOG); }, [this](HWND) { Tap(XK_f, {XK_Alt_L}); },
             "the file dialog to have the keys"),
        WhenDialogShows(
            IDD_FILE_DIALOG, [](HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_FILE_DIRS); },
            [this](HWND) { Tap(XK_m); }, "the keys in the Folders list"),
        WhenDialogShows(
            IDD_FILE_DIALOG, [&](HWND dialog) { return selectedFolder(dialog) == "models"; },
            [this](HWND) { Tap(XK_Return); }, "the folder chosen by its letter"),
        WhenDialogShows(
            IDD_FILE_DIALOG, [&](HWND dialog) { return folderShown(dialog).ends_with("/models"); },
            [&](HWND dialog) {
                byEnter = folderShown(dialog);
                Tap(XK_n, {XK_Alt_L});
            },
            "the folder opened by Enter"),
        WhenDialogShows(
            IDD_FILE_DIALOG, [](HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_FILE_NAME); },
            [this](HWND) {
                TypeLetters("library");
                Tap(XK_Return);
            },
            "the keys in File name"),
        WhenDialogShows(
            IDD_FILE_DIALOG, [&](HWND dialog) { return folderShown(dialog).ends_with("/library"); },
            [&](HWND dialog) {
                byName = folderShown(dialog);
                char text[256] = "";
                SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
                listed = text;
                Tap(XK_Escape);
            },
            "the folder opened by its name"),
    };
    Play([this] { Choose(IDM_CONSOLIDATION); }, script);
    std::filesystem::current_path(before);
    const std::string models = std::filesystem::canonical(files + "/models").string();
    EXPECT_EQ(byEnter, models);
    EXPECT_EQ(byName, models + "/library");
    EXPECT_EQ(listed, "orders.cdm") << "the folder opened lists its model files";
}

// After a folder opened by its name typed in File name, the field's text is selected: the file's
// name typed next replaces it, and Enter chooses that file to open, or saves to it (the Messages
// window's Save).
TEST_F(KeyboardDialogsUnderWindowManagerTest, AFileNameTypedAfterAFolderOpenedByItsNameIsTheFileChosen) {
    const std::string files = root_ + "/files";
    std::filesystem::create_directories(files + "/library");
    ASSERT_TRUE(GenerateCdmModelFile(files + "/library/orders.cdm", 3));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(files);
    const std::string library = std::filesystem::canonical(files + "/library").string();
    AppendToMessagesWindow(window_, "The log saved");
    HWND messages = GetMessagesDialog();
    ASSERT_NE(messages, nullptr);
    const struct {
        const char* name;
        const char* file;
        std::function<void()> command;
        int nextDialog;  // the dialog the file chosen opens; 0: none
    } cases[] = {
        {"open", "orders", [this] { Choose(IDM_CONSOLIDATION); }, IDD_CONSOLIDATION},
        {"save", "saved",
         [messages] {
             LoopBound bound("the Messages window's Save to end", kWaitBound);
             SendMessage(messages, WM_COMMAND, IDC_MESSAGES_SAVE, 0);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extension = c.nextDialog != 0 ? "cdm" : "txt";
        std::filesystem::current_path(files);  // where the dialog opens: a file chosen moves it
        automation::ClearPrompts();
        Script script;
        script.steps = {
            When([this] { return ActiveDialog(IDD_FILE_DIALOG); }, [this](HWND) { Tap(XK_n, {XK_Alt_L}); },
                 "the file dialog to have the keys"),
            WhenDialogShows(
                IDD_FILE_DIALOG, [](HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_FILE_NAME); },
                [this](HWND) {
                    TypeLetters("library");
                    Tap(XK_Return);
                },
                "the keys in File name"),
            WhenDialogShows(
                IDD_FILE_DIALOG,
                [&](HWND dialog) {
                    char text[1024] = "";
                    GetDlgItemText(dialog, IDC_FILE_DIR_TEXT, text, sizeof text);
                    return std::string(text) == library;
                },
                [&](HWND) {
                    TypeLetters(c.file);
                    Tap(XK_period);
                    TypeLetters(extension);
                    Tap(XK_Return);
                },
                "the folder opened by its name"),
        };
        if (c.nextDialog != 0) {
            script.steps.push_back(WhenDialog(c.nextDialog, [this](HWND) { Tap(XK_Escape); }));
        }
        Play(c.command, script);
        const std::string path = library + "/" + c.file + "." + extension;
        std::string chosen;
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.kind == "FileDialog") {
                chosen = p.text;
            }
        }
        EXPECT_EQ(chosen, path) << "the name typed is the file chosen";
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    std::filesystem::current_path(before);
    std::ifstream saved(library + "/saved.txt");
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("The log saved"), std::string::npos) << "the log saved to it";
    CloseMessagesWindow(false);
}

// ---- the users list and the first installation, on either dictionary ----

// The program on a fresh machine whose dictionary is the embedded SQLite file or a PostgreSQL
// database; not started yet.
class KeyboardOnEitherDictionaryTest : public KeyboardDialogsTest,
                                       public ::testing::WithParamInterface<DbBackend> {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (GetParam() == DbBackend::PostgreSQL) {
            TQ_REQUIRE_POSTGRES();
        }
        PrepareFreshMachine();
        if (GetParam() == DbBackend::PostgreSQL) {
            const DataSource source = MakeTestDataSource(DbBackend::PostgreSQL);
            ASSERT_FALSE(source.name.empty());
            WriteAppIniString("DefaultDtbs", source.name.c_str());
            WriteAppIniString("DefaultUser", source.user.c_str());
            WriteAppIniString("DefaultDictUser", "ADMIN");
            dbPassword_ = source.password;
        }
    }
    void TearDown() override {
        KeyboardDialogsTest::TearDown();
        DropTestDatabases();
    }

    // The first connection as a new user makes it: on a fresh machine the start shows the
    // connect dialog for the embedded dictionary; one set up for PostgreSQL starts
    // disconnected, and the person chooses Connect.
    void ConnectFirstTime() {
        StartProgram();
        if (!HasFatalFailure() && GetParam() == DbBackend::PostgreSQL) {
            Choose(IDM_CONNECT);
        }
    }
    // Started and connected, the dictionary installed by automation.
    void StartConnected() {
        AnswerFirstConnection(dbPassword_);
        ConnectFirstTime();
        ASSERT_TRUE(IsDictionaryConnected());
        UpdateWindow(window_);
        Pump();
    }

    // The users list shows a name typed in a new row, its cell editor still open.
    static bool NameInItsEditor(HWND dialog, const std::string& name) {
        HWND grid = GetDlgItem(dialog, IDC_USERS_GRID);
        auto* editor = reinterpret_cast<HWND>(SendMessage(grid, DTM_GETEDITWINDOW, 0, 0));
        return editor != nullptr && GetFocus() == editor && TextOf(editor) == name;
    }
    // New by its key, then the name typed; `then` acts once the name is all in its editor.
    std::vector<Step> TypeANewUser(const std::string& name, std::function<void(HWND)> then) {
        return {
            When([this] { return ActiveDialog(IDD_USERS); }, [this](HWND) { Tap(XK_n, {XK_Alt_L}); },
                 "the users list to have the keys"),
            WhenDialogShows(
                IDD_USERS, [](HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_USERS_GRID); },
                [this, name](HWND) { TypeLetters(name); }, "the keys in the new row"),
            WhenDialogShows(
                IDD_USERS, [name](HWND dialog) { return NameInItsEditor(dialog, name); }, std::move(then),
                "the name typed in its editor"),
        };
    }
    static UserRecord StoredUser(const char* name) {
        UserRecord user{};
        std::int32_t id = 0;
        EXPECT_TRUE(FindDictionaryUserIdByName(nullptr, name, &id)) << name << " is no user";
        EXPECT_TRUE(id == 0 || ReadDictionaryUserById(nullptr, id, &user));
        RollbackTransaction(nullptr);
        return user;
    }

    std::string dbPassword_;
};

using KeyboardOnEitherDictionaryUnderWindowManagerTest = UnderWindowManager<KeyboardOnEitherDictionaryTest>;

// The name still in its editor is the row's: Alt+O stores the new user, and so does a click on
// OK.
TEST_P(KeyboardOnEitherDictionaryUnderWindowManagerTest, ANewUserTypedIsStoredByAltOAndByAClickOnOk) {
    StartConnected();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        const char* stored;
        std::function<void(HWND)> ok;
    } cases[] = {
        {"nora", "NORA", [this](HWND) { Tap(XK_o, {XK_Alt_L}); }},
        {"otto", "OTTO",
         [this](HWND dialog) {
             HWND ok = GetDlgItem(dialog, IDOK);
             RECT r{};
             GetClientRect(ok, &r);
             PointAt(ok, r.right / 2, r.bottom / 2);
             Click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.steps = TypeANewUser(c.name, c.ok);
        Play([this] { Choose(IDM_USERS); }, script);
        // The main window is active again once the manager has focused it.
        EXPECT_TRUE(PumpUntil(
            "the main window to be active again after the list closed",
            [this] { return GetActiveWindow() == window_; }, static_cast<int>(kWaitBound.count())));
        EXPECT_STREQ(StoredUser(c.stored).NAME, c.stored);
    }
}

// The first Alt+P after a name typed opens "Enter a password" for that name.
TEST_P(KeyboardOnEitherDictionaryUnderWindowManagerTest, OneAltPOpensThePasswordDialogForTheNameTyped) {
    StartConnected();
    ASSERT_FALSE(HasFatalFailure());
    std::string forName;
    Script script;
    script.steps = TypeANewUser("pat", [this](HWND) { Tap(XK_p, {XK_Alt_L}); });
    script.steps.push_back(When([this] { return ActiveDialog(IDD_ENTER_PASSWORD); },
                                [&](HWND dialog) {
                                    forName = TextOf(GetDlgItem(dialog, 103));
                                    TypeLetters("pw");
                                    Tap(XK_Tab);
                                    TypeLetters("pw");
                                    Tap(XK_Return);
                                },
                                "the password dialog to have the keys"));
    script.steps.push_back(When([this] { return ActiveDialog(IDD_USERS); },
                                [this](HWND) { Tap(XK_o, {XK_Alt_L}); },
                                "the users list to have the keys again"));
    Play([this] { Choose(IDM_USERS); }, script);
    EXPECT_EQ(forName, "PAT");
    EXPECT_EQ(CheckUserPassword("pw", StoredUser("PAT").PSWD), PasswordCheck::Right);
}

// After "The two passwords typed differ." the confirmation is typed again over what it held,
// and the installation completes: the person is connected as ADMIN with that password.
TEST_P(KeyboardOnEitherDictionaryUnderWindowManagerTest, TheInstallationCompletesAfterAMismatchAndARetype) {
    const std::string dbPassword = dbPassword_;
    automation::OnDialogOpen(IDD_CONNECT, [dbPassword](HWND dialog) {
        if (!dbPassword.empty()) {
            automation::SetField(dialog, IDC_CONN_PASSWORD, dbPassword);
        }
        automation::PressButton(dialog, IDOK);
    });
    automation::AnswerMessageBox("install these tables", IDOK);
    const auto focusOn = [](int id) {
        return [id](HWND dialog) { return GetFocus() == GetDlgItem(dialog, id); };
    };
    int retypedIn = 0;
    Script script;
    script.steps = {
        When([this] { return ActiveDialog(IDD_INSTALL_DICTIONARY); }, [this](HWND) { Tap(XK_p, {XK_Alt_L}); },
             "the installation dialog to have the keys"),
        WhenDialogShows(
            IDD_INSTALL_DICTIONARY, focusOn(IDC_INSTALL_PASSWORD),
            [this](HWND) {
                TypeLetters("secret");
                Tap(XK_Tab);
            },
            "the keys in ADMIN password"),
        WhenDialogShows(
            IDD_INSTALL_DICTIONARY, focusOn(IDC_INSTALL_CONFIRM),
            [this](HWND) {
                TypeLetters("secreu");
                Tap(XK_Return);
            },
            "the keys in Confirmation"),
        When(
            [this] {
                HWND box = FindWindow(kMessageBoxClass, nullptr);
                return HasTheKeys(box) ? box : nullptr;
            },
            [this](HWND) { Tap(XK_Return); }, "the box saying the passwords differ to have the keys"),
        When([this] { return ActiveDialog(IDD_INSTALL_DICTIONARY); },
             [&](HWND) {
                 retypedIn = GetDlgCtrlID(GetFocus());
                 // What follows is the program's alone: a box it shows now (the passwords
                 // refused again, then the login without a dictionary) fails the test and
                 // is answered, so that the run ends.
                 automation::AllowUnusedAnswers();
                 for (int i = 0; i < 2; ++i) {
                     automation::OnMessageBox("", [] {
                         ADD_FAILURE() << "a box after the confirmation was typed again";
                         return IDOK;
                     });
                 }
                 TypeLetters("secret");
                 Tap(XK_Return);
             },
             "the installation dialog to have the keys again"),
    };
    script.afterLastStep = std::chrono::seconds(30);  // the installation the last key starts
    Play([this] { ConnectFirstTime(); }, script);
    automation::ClearAnswers();  // the answers for boxes that must not come
    EXPECT_EQ(retypedIn, IDC_INSTALL_CONFIRM) << "the confirmation is typed again";
    ASSERT_TRUE(IsDictionaryConnected()) << "the installation completed and ADMIN logged in";
    EXPECT_STREQ(GetLoggedInDictionaryUser()->NAME, "ADMIN");
    EXPECT_EQ(CheckUserPassword("secret", StoredUser("ADMIN").PSWD), PasswordCheck::Right);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyboardOnEitherDictionaryUnderWindowManagerTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

// What the list dialogs check when a row is left, and who may do what in them: one table of
// row cases on the projects list, then the rights of an update user, a project owner and a
// read-only user, and pictures of the three dialogs.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "repository/class_objects.h"
#include "resources/dictionary_users_ids.h"
#include "tests/shell/list_dialogs_fixture.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using namespace lists;

using ListDialogRowsTest = ListDialogsTest;

// Each case opens the projects list, fills in one row and presses OK, then compares where the
// focus stayed and what was stored. The cases share one dictionary: a row saved by one case is
// there for the next. That is why a refused row is judged against a snapshot taken just before it,
// not against a fixed list.
TEST_P(ListDialogRowsTest, ARowIsCheckedWhenItIsLeft) {
    MakeTwoProjects();
    // kNone does double duty: it is the expected value of a row that is saved, and the starting
    // value of what the script reports.
    enum Focus { kNone, kNameCell, kCodeCell, kAuthorField };
    struct Case {
        const char* what;
        const char* existing;  // a stored row changed, else a new row
        std::string name, code, author;
        const char* box;  // part of the message, or empty
        int answer;       // the button that answers it
        Focus stays;      // where the user is kept, kNone when the row is saved
        // These two are null in the cases where the row is refused. They are read only after the
        // loop has moved past those cases, so a new case with kNone must give both.
        const char* storedName;
        const char* storedOwner;
    };
    // Order matters: "Third" is refused twice before the last attempt saves it, and a row saved
    // too early would make that attempt a duplicate name. The duplicate cases lean on the Sales
    // and stock rows made above. "SALES" collides with "Sales", so names are compared without
    // regard to case, and "stock" is reported as STOCK, so a code is put in capitals before it is
    // compared. "a+b" comes with a good code, so that only the name can be at fault.
    const Case cases[] = {
        {"a code alone gives a lower-case name", "", "", "ORD_LINE", "", "", 0, kNone, "ord_line", "ADMIN"},
        {"a name alone gives a code", "", "Order line", "", "", "", 0, kNone, "Order line", "ADMIN"},
        {"quotes and accents are kept in names", "", "O'Brien \xc9tat", "", "", "", 0, kNone,
         "O'Brien \xc9tat", "ADMIN"},
        {"a name differing in case", "", "SALES", "", "",
         "A project with the same name (SALES) already exists.", IDOK, kNameCell, nullptr, nullptr},
        {"a code typed in lower case", "", "Other", "stock", "",
         "A project with the same code (STOCK) already exists.", IDOK, kCodeCell, nullptr, nullptr},
        {"an empty row", "", "", "", "", "Code must be entered !", IDOK, kCodeCell, nullptr, nullptr},
        {"an invalid name", "", "a+b", "AB", "", "Invalid name.", IDOK, kNameCell, nullptr, nullptr},
        {"an invalid code", "", "Fine", "BAD CODE", "", "Invalid code.", IDOK, kCodeCell, nullptr, nullptr},
        {"an unknown author of a new row", "", "Third", "", "NOBODY", "The user 'NOBODY' is unknown.", IDOK,
         kAuthorField, nullptr, nullptr},
        {"an unknown author of a stored row", "stock", "", "", "NOBODY", "The user 'NOBODY' is unknown.",
         IDOK, kAuthorField, nullptr, nullptr},
        {"a read-only author refused", "", "Third", "", "READER", "won't be able to modify any data",
         IDCANCEL, kAuthorField, nullptr, nullptr},
        {"a read-only author accepted", "", "Third", "", "READER", "won't be able to modify any data", IDOK,
         kNone, "Third", "READER"},
        {"another author of a stored row", "Sales", "", "", "tiger", "", 0, kNone, "Sales", "TIGER"},
    };
    for (const Case& c : cases) {
        // Boxes() counts the prompts recorded so far, so those of the preceding case have to go
        // first.
        automation::ClearPrompts();
        const std::vector<StoredRow> before = Projects();
        if (*c.box) {
            automation::AnswerMessageBox(c.box, c.answer);
        }
        Focus kept = kNone;
        const INT_PTR result = RunProjects([&](HWND dialog, Grid grid) {
            // A stored row is reached by a click on its name, a new one through the New button.
            // Either way it becomes the current row, which the typing below addresses.
            if (*c.existing) {
                grid.Select(c.existing);
            } else {
                Press(dialog, IDC_LIST_NEW);
            }
            // An empty string in the table means the field is not touched at all, which leaves the
            // dialog to derive the name from the code or the code from the name.
            if (!c.name.empty()) {
                grid.Type(0, grid.Current(), c.name);
            }
            if (!c.code.empty()) {
                grid.Type(1, grid.Current(), c.code);
            }
            if (!c.author.empty()) {
                automation::SetField(dialog, IDC_PROJ_AUTHOR, c.author);
            }
            // Only the "an empty row" case gets here: the other cases without a name and a code
            // change a stored row.
            if (c.name.empty() && c.code.empty() && !*c.existing) {
                automation::SetField(dialog, IDC_PROJ_LABEL, "kept");  // a touched row is not dropped
            }
            Press(dialog, kOk);
            // Should OK have left the dialog open against expectation, this Cancel still ends it,
            // and the result 0 then fails the comparison with 1 below.
            if (c.stays == kNone) {
                Press(dialog, kCancel);  // nothing left to cancel once OK closed it
                return;
            }
            // The focus has to be read before Cancel, while the dialog's windows still exist.
            if (GetFocus() == GetDlgItem(dialog, IDC_PROJ_AUTHOR)) {
                kept = kAuthorField;
            } else if (GetFocus() == grid.Window()) {
                // The low word of the answer is the column. Column 0 holds the name; any other
                // column counts as the code cell here.
                kept = LOWORD(grid.Send(DTM_GETCURCOL)) == 0 ? kNameCell : kCodeCell;
            } else {
                kept = kNone;
                ADD_FAILURE() << c.what << ": the focus left the row";
            }
            Press(dialog, kCancel);
        });
        EXPECT_EQ(result, c.stays == kNone ? 1 : 0) << c.what;
        EXPECT_EQ(kept, c.stays) << c.what;
        // An empty part would be found in the text of any message box, so a case without one
        // searches for a control character instead.
        EXPECT_EQ(Boxes(*c.box ? c.box : "\x01"), *c.box ? 1 : 0) << c.what;
        const std::vector<StoredRow> after = Projects();
        if (c.stays != kNone) {
            // The comparison takes in ids, texts and owners, so a row that was stored and then put
            // back under another id would show as a difference.
            EXPECT_EQ(after, before) << c.what;
            continue;
        }
        // The row is looked up by name because its place in the list shifts as earlier cases add
        // theirs.
        const auto stored = std::find_if(after.begin(), after.end(),
                                         [&](const StoredRow& r) { return r.name == c.storedName; });
        ASSERT_NE(stored, after.end()) << c.what;
        EXPECT_EQ(stored->owner, c.storedOwner) << c.what;
        ASSERT_FALSE(stored->code.empty()) << c.what;
        // The exact code is left open; only its alphabet is checked. The name with a quote, a
        // space and an accented letter must also come down to capitals, digits and underscores.
        // The cast is needed because a byte such as 0xC9 may be negative as a plain char, which
        // the character tests do not accept.
        for (char ch : stored->code) {
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) ||
                        std::isdigit(static_cast<unsigned char>(ch)) || ch == '_')
                << c.what << ": " << stored->code;
        }
    }
    // IdOf() gives 0 for a name it does not find, so this checks that the row of the first case
    // outlived all the later ones.
    EXPECT_EQ(IdOf(Projects(), "ord_line") != 0, true);
}

// The code is left empty and so is derived from the name: 40 letters n are stored as 30, and the
// code as 30 capital N. The label goes from 100 characters to 80.
TEST_P(ListDialogRowsTest, LongNamesAndLabelsAreCutToTheirColumns) {
    const std::string label(100, 'x');
    EXPECT_EQ(RunProjects([&](HWND dialog, Grid grid) {
                  NewProject(dialog, grid, std::string(40, 'n'), "");
                  automation::SetField(dialog, IDC_PROJ_LABEL, label);
                  Press(dialog, kOk);
              }),
              1);
    const std::vector<StoredRow> rows = Projects();
    // The two usual projects are not made here, so the new row is the only one. The size is
    // asserted before the row is indexed.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, std::string(30, 'n'));
    EXPECT_EQ(rows[0].code, std::string(30, 'N'));
    EXPECT_EQ(rows[0].label, std::string(80, 'x'));
}

TEST_P(ListDialogRowsTest, AnUpdateUserChangesOnlyWhatHeOrHisProjectHolds) {
    MakeTwoProjects();  // Sales the administrator's, stock SCOTT's
    MakeModel("Sales", "Orders", "");
    MakeModel("stock", "Stock items", "TIGER");
    // The rows above had to be made first, as ADMIN. From here on the dialogs judge each row by
    // SCOTT's rights.
    LoginAs("SCOTT", "");

    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  EXPECT_FALSE(Usable(dialog, IDC_LIST_NEW));
                  // The click puts the focus in the grid, so that the Insert key goes there and
                  // not to a button.
                  grid.Click(0, 0);
                  automation::PressKey(VK_INSERT);  // the grid's own way to a new row is refused too
                  automation::PumpMessages();
                  EXPECT_EQ(grid.Rows(), 2);
                  grid.Select("Sales");
                  EXPECT_FALSE(Usable(dialog, IDC_LIST_DELETE));
                  EXPECT_FALSE(Usable(dialog, IDC_PROJ_LABEL));
                  // Typing into a row SCOTT does not own must change nothing. Names() puts a space
                  // after each name, hence the trailing one in the expected text.
                  grid.Type(0, grid.Current(), "Mine");
                  EXPECT_EQ(grid.Names(), "Sales stock ");
                  // The key is a second way to delete besides the disabled button, so the row
                  // count is checked again.
                  automation::PressKey(VK_DELETE);
                  automation::PumpMessages();
                  EXPECT_EQ(grid.Rows(), 2);
                  grid.Select("stock");
                  EXPECT_TRUE(Usable(dialog, IDC_LIST_DELETE));
                  EXPECT_TRUE(Usable(dialog, IDC_PROJ_LABEL));
                  automation::SetField(dialog, IDC_PROJ_LABEL, "Mine");
                  Press(dialog, kOk);
              }),
              1);
    // Rows are read back in name order, so index 0 is Sales and index 1 is stock.
    EXPECT_EQ(Projects().at(1).label, "Mine");

    // The owner of the project changes TIGER's model in it; not the administrator's elsewhere.
    OnModels([](HWND dialog, Grid grid) {
        // The list opens on Sales, where SCOTT may add a model but not touch the administrator's.
        // After the switch to stock, the model there belongs to TIGER, yet SCOTT may change it
        // because the project is his.
        EXPECT_TRUE(Usable(dialog, IDC_LIST_NEW));
        EXPECT_FALSE(Usable(dialog, IDC_LIST_DELETE));
        EXPECT_FALSE(Usable(dialog, IDC_MODL_LABEL));
        grid.Type(0, 0, "Not mine");
        EXPECT_EQ(grid.Names(), "Orders ");
        Choose(dialog, IDC_MODL_PROJECT, "stock");
        EXPECT_TRUE(Usable(dialog, IDC_LIST_DELETE));
        grid.Type(0, 0, "Items");
        Press(dialog, kOk);
    });
    // The script above runs only now, when the dialog opens.
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 1);
    EXPECT_EQ(NamesOf(Models("stock")), (std::vector<std::string>{"Items"}));
    EXPECT_EQ(NamesOf(Models("Sales")), (std::vector<std::string>{"Orders"}));
}

TEST_P(ListDialogRowsTest, AReadOnlyUserBrowsesButNeverSaves) {
    MakeTwoProjects();
    LoginAs("READER", "");
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  EXPECT_EQ(grid.Names(), "Sales stock ");
                  EXPECT_FALSE(Usable(dialog, IDOK));
                  EXPECT_FALSE(Usable(dialog, IDC_LIST_NEW));
                  EXPECT_FALSE(Usable(dialog, IDC_LIST_DELETE));
                  grid.Type(0, 0, "Changed");
                  // PressButton is called directly because its answer matters: false says the
                  // disabled button was not pressed. Press() would drop it.
                  EXPECT_FALSE(automation::PressButton(dialog, kOk));
                  EXPECT_TRUE(IsWindow(dialog));
                  // Moving between rows still works. The edit above was made in row 0, so Next
                  // must arrive at row 1.
                  Press(dialog, IDC_LIST_NEXT);
                  EXPECT_EQ(grid.Current(), 1);
                  Press(dialog, kCancel);
              }),
              0);
    EXPECT_EQ(NamesOf(Projects()), (std::vector<std::string>{"Sales", "stock"}));
}

TEST_P(ListDialogRowsTest, OpeningTheListsSetsSortByNameButTheSubmodelsKeepTheChoice) {
    // 0 stands for sorting by code. The sub-models list must open with that choice and leave it
    // alone, even when it is cancelled.
    SetSortByNameOption(0);
    OnSubmodels([](HWND dialog, Grid) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LIST_SORT_CODE), BST_CHECKED);
        Press(dialog, kCancel);
    });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetSortByNameOption(), 0);
    EXPECT_EQ(RunProjects([](HWND dialog, Grid) {
                  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LIST_SORT_NAME), BST_CHECKED);
                  // The list opened sorted by name in spite of the option. Picking the code order
                  // changes the option at once, and Cancel does not take that back, so it reads 0
                  // afterwards.
                  Press(dialog, IDC_LIST_SORT_CODE);
                  Press(dialog, kCancel);
              }),
              0);
    EXPECT_EQ(GetSortByNameOption(), 0);
    OnModels([](HWND dialog, Grid) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LIST_SORT_NAME), BST_CHECKED);
        Press(dialog, kCancel);
    });
    EXPECT_EQ(ShowModelsDialog(nullptr, nullptr), 0);
    // Nothing was picked in the models list, so the 1 comes from opening it.
    EXPECT_EQ(GetSortByNameOption(), 1);
}

// The picker of dictionary users, sorted by name, answering with its row.
void AnswerUserPicker(int row) {
    // This only prepares the answer, so it has to be called before the button or key that opens
    // the picker. The row is copied into the callback, which runs after this function has
    // returned.
    automation::OnDialogOpen(IDD_PICK_USER, [row](HWND picker) {
        SendDlgItemMessage(picker, IDC_PICK_USERS, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        automation::PressButton(picker, IDOK);
    });
}

TEST_P(ListDialogRowsTest, TheAuthorIsPickedAmongTheDictionaryUsers) {
    MakeTwoProjects();
    MakeModel("Sales", "Orders", "");
    // Rows count from 0, so 3 is TIGER and the 2 used further down is SCOTT.
    AnswerUserPicker(3);  // ADMIN READER SCOTT TIGER
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  grid.Select("Sales");
                  Press(dialog, IDC_PROJ_PICK_AUTHOR);
                  EXPECT_EQ(Field(dialog, IDC_PROJ_AUTHOR), "TIGER");
                  Press(dialog, kOk);
              }),
              1);
    EXPECT_EQ(Projects().at(0).owner, "TIGER");

    // In the sub-models list the author is a cell of the grid, picked with F4.
    OnSubmodels([](HWND dialog, Grid grid) {
        Press(dialog, IDC_LIST_NEW);
        grid.Type(0, grid.Current(), "Overview");
        // The author is column 2 of this grid. The click makes that cell the current one, so that
        // F4 acts on it.
        grid.Click(2, grid.Current());
        AnswerUserPicker(2);
        automation::PressKey(VK_F4);
        automation::PumpMessages();
        EXPECT_EQ(grid.Cell(2, grid.Current()), "SCOTT");
        Press(dialog, kOk);
    });
    EXPECT_EQ(ShowSubModelsDialog(nullptr, nullptr, nullptr, nullptr), 1);
    // No model was named when the list was opened. Orders is the only one in the dictionary, so
    // the new row must be found under it.
    const std::vector<StoredRow> subs = Submodels(IdOf(Models("Sales"), "Orders"));
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].owner, "SCOTT");
}

// Every caption of the dialog shows, and the names of the grid's rows reach into its lower
// half: dark text in a strip inside the first column (the lines between cells are light).
void ExpectRowsDrawn(HWND dialog, const Grid& grid) {
    const WindowPicture shown(dialog);
    EXPECT_EQ(shown.Undrawn(dialog), std::vector<std::string>{});
    RECT names = WindowPicture::LowerHalf(grid.Window());
    // The strip runs from 4 to 44 pixels right of the grid's left edge: past the border, and still
    // where the names begin.
    names.left += 4;
    names.right = names.left + 40;
    EXPECT_GT(shown.Dark(names), 0) << "rows";
}

// A dozen rows in each list, saved as pictures to look at.
TEST_P(ListDialogRowsTest, TheThreeListsDrawCleanlyWithADozenRows) {
    if (GetParam() != DbBackend::SQLite) {
        GTEST_SKIP() << "the pictures do not depend on the database";
    }
    LONG modelId = 0;
    // Twelve projects are made, but only the first gets models, and only the first of those gets
    // sub-models further down. The two-digit numbers keep name order and number order the same:
    // "Project 02" comes before "Project 10".
    for (int i = 1; i <= 12; ++i) {
        ProjectRecord project{};
        std::snprintf(project.name, sizeof project.name, "Project %02d", i);
        std::snprintf(project.code, sizeof project.code, "PROJECT_%02d", i);
        ASSERT_TRUE(InsertProject(nullptr, &project));
        if (i == 1) {
            for (int m = 1; m <= 12; ++m) {
                ObjectHeader* object = CreateClassObject(1);
                auto* model = static_cast<ModelFileHeader*>(object);
                std::snprintf(model->name, sizeof model->name, "Model %02d", m);
                std::snprintf(model->code, sizeof model->code, "MODEL_%02d", m);
                // The insert above has filled in the project's id, which ties the model to it.
                model->projectId = project.id;
                model->classId = 1;
                ASSERT_TRUE(DbCreateClassObject(nullptr, 1, model));
                if (m == 1) {
                    // The id has to be copied out here, because the object is freed at the end of
                    // this round.
                    modelId = model->id;
                }
                FreeClassObject(object);
            }
        }
    }
    for (int s = 1; s <= 12; ++s) {
        SubmodelRecord sub{};
        std::snprintf(sub.name, sizeof sub.name, "Submodel %02d", s);
        std::snprintf(sub.code, sizeof sub.code, "SUB_%02d", s);
        // Numbers 3, 6, 9 and 12 are private, so the pictures show both states of the column.
        sub.priv = s % 3 == 0 ? 1 : 0;
        ASSERT_TRUE(InsertSubmodel(nullptr, modelId, &sub));
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    // The scripts are prepared from the inside out: the projects list opened last presses the
    // button that opens the models list, and that one opens the sub-models list.
    OnSubmodels([](HWND dialog, Grid grid) {
        int priv = -1;
        // Find() moves the grid's access position as it reads names. As an argument it is finished
        // before this message is sent, so the position read next is column 3 of the wanted row.
        grid.Send(DTM_SETACCESS, 3, grid.Find("Submodel 03"));
        grid.Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(&priv));
        EXPECT_EQ(priv, 1);
        grid.Select("Submodel 03");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SUBM_PRIVATE), BST_CHECKED);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("submodels_list.png")));
        ExpectRowsDrawn(dialog, grid);
        Press(dialog, kCancel);
    });
    OnModels([](HWND dialog, Grid grid) {
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("models_list.png")));
        ExpectRowsDrawn(dialog, grid);
        // Only the first model holds sub-models, so the innermost list would be empty with another
        // row selected.
        grid.Select("Model 01");
        Press(dialog, IDC_MODL_SUBMODELS);
        Press(dialog, kCancel);
    });
    EXPECT_EQ(RunProjects([](HWND dialog, Grid grid) {
                  EXPECT_EQ(grid.Rows(), 12);
                  EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("projects_list.png")));
                  ExpectRowsDrawn(dialog, grid);
                  Press(dialog, IDC_PROJ_MODELS);
                  Press(dialog, kCancel);
              }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ListDialogRowsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

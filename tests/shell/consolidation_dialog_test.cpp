/*
 * Drives the consolidation dialog with scripted handlers on the backends of TQ_DB_BACKENDS and
 * checks what reaches the run context, the file header, the sub-model marks and the acting user.
 * The fixture puts a model in the dictionary and fills a header that agrees with it. A test
 * registers a handler for the dialog, then calls Run(), which returns once the handler has closed
 * the dialog; results are read after that. A dialog opened from another needs its handler
 * registered before the button is pressed. The dialog writes into the shared run and header, so a
 * test that loops over cases restores the header itself.
 */
#include "shell/consolidation_dialog.h"

#include <gtest/gtest.h>

#include "foundation/ini_profile.h"
#include "foundation/object_lists.h"
#include "repository/consolidation_options.h"
#include "resources/run_dialogs_ids.h"
#include "shell/connection_settings.h"
#include "shell/new_names_dialog.h"
#include "tests/shell/run_dialog_fixture.h"

namespace tq::test {
namespace {

// With the prefix "(del) " the list entry has 6 + 28 = 34 characters, more than the 30 used for
// names, so a list text cut to the width of a name would not match.
constexpr const char* kLongDeleted = "Warehouse and delivery zones";  // 28 characters

// The header of a file of the project Sales with the model Orders, which the dictionary
// holds; its sub-models as given (the main-model entry comes first).
class ConsolidationDialogTest : public RunDialogTest {
protected:
    void SetUp() override {
        RunDialogTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp leaves only that function, so it has to be
        // asked for here before the dictionary is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ordersId = AddModel("Orders", "ORD");
        // A failure here ends SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(CommitTransaction(nullptr));
        InitRunContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.filePath, "/home/ann/models/orders.cdm", kPathChars - 1);
        // Project, code and ids agree with the dictionary; the tests that need a mismatch create
        // it themselves.
        header = ModelHeader("Orders", "ORD", projectId);
        CopyStringN(header.projectName, "Sales", 30);
        CopyStringN(header.projectCode, "SAL", 30);
        header.id = ordersId;
        CopyStringN(header.author, "ANN", 30);
        CopyStringN(header.version, "4.2", 8);
        header.creationDate = 1700000000;
        header.modificationDate = 1710000000;
        // The stored options are read with the settings once; the test's own come after.
        LoadConnectionSettings(nullptr);
        *StoredConsolidationOptions() = DefaultConsolidationOptions();
        // A consolidation lists deleted sub-models too.
        SetIncludeDeletedObjects(1);
    }
    // The list goes before the base tears down. The deleted-objects switch is not a member of the
    // fixture, so it is set back to 0 for the tests that follow.
    void TearDown() override {
        FreeSubmodelList(&header);
        SetIncludeDeletedObjects(0);
        RunDialogTest::TearDown();
    }
    // Creates the list on first use, and again after FreeSubmodelList. The record belongs to the
    // list once appended: the returned pointer is for looking at its status and is not valid after
    // the list is freed.
    SubmodelRecord* AddEntry(LONG number, const char* name, DWORD status = 0) {
        if (header.submodels == nullptr) {
            header.submodels = CreatePointerList(4, 4);
        }
        SubmodelRecord* e = NewSubmodelRecord();
        e->fileNumber = number;
        CopyStringN(e->name, name, 30);
        e->status = status;
        AppendPointer(header.submodels, e);
        return e;
    }
    void AddSubmodels() {
        // The entry numbered -1 stands for the main model; the dialog lists it as "( main model )"
        // and not by its name.
        mainEntry = AddEntry(-1, "Orders");
        billing = AddEntry(2, "Billing area");
        deleted = AddEntry(3, kLongDeleted, OBJECT_STATUS_DELETED);
    }
    // The selection is one bit of the status, next to others such as the deleted one, so it is
    // tested with a mask and not by equality.
    static bool Marked(const SubmodelRecord* e) { return (e->status & kSubmodelSelected) != 0; }
    // Sets or clears the selection of each entry, so exactly the entries with this text end up
    // selected. A text that is not in the list clears the whole selection.
    static void Select(HWND dialog, const std::string& item) {
        const std::vector<std::string> items = Items(dialog, IDC_CONS_SUBMODELS);
        for (size_t i = 0; i < items.size(); ++i) {
            // In a multiple-selection list box LB_SETSEL takes the new state first and the index
            // second.
            SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_SETSEL, items[i] == item,
                               static_cast<LPARAM>(i));
        }
    }
    // Blocks until the dialog is closed; the tests expect 1 after OK and 0 after Cancel.
    int Run() { return RunConsolidationDialog(nullptr, &run, &header); }

    RunContext run{};
    ModelFileHeader header{};
    LONG ordersId = 0;
    // Null until a test adds the entries, and Marked follows the pointer without a check.
    SubmodelRecord *mainEntry = nullptr, *billing = nullptr, *deleted = nullptr;
};

TEST_P(ConsolidationDialogTest, ShowsTheFileAndPassesTheChoicesToTheRun) {
    AddSubmodels();
    automation::OnDialogOpen(IDD_CONSOLIDATION, [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, IDC_RUN_TYPE), "CDM");
        EXPECT_EQ(Text(dialog, IDC_RUN_FILE), "/home/ann/models/orders.cdm");
        EXPECT_EQ(Text(dialog, IDC_RUN_PROJECT_NAME), "Sales");
        EXPECT_EQ(Text(dialog, IDC_RUN_PROJECT_CODE), "SAL");
        EXPECT_EQ(Text(dialog, IDC_RUN_MODEL_NAME), "Orders");
        EXPECT_EQ(Text(dialog, IDC_RUN_AUTHOR), "ANN");
        EXPECT_EQ(Text(dialog, IDC_RUN_VERSION), "4.2");
        EXPECT_FALSE(Text(dialog, IDC_RUN_CREATION).empty());
        // The order is that of the texts, not of adding: the parenthesis comes before the B, and
        // the blank after it before the d of "(del)". "Billing area" was added second and is shown
        // last.
        EXPECT_EQ(Items(dialog, IDC_CONS_SUBMODELS),
                  (std::vector<std::string>{"( main model )", std::string("(del) ") + kLongDeleted,
                                            "Billing area"}));
        // All three are selected from the start because the default options have SelectAll on.
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETSELCOUNT, 0, 0), 3);
        EXPECT_TRUE(IsOn(dialog, IDC_CONS_CONSOLIDATE));
        EXPECT_EQ(Text(dialog, IDC_CONS_USER), "ADMIN");
        EXPECT_TRUE(Enabled(dialog, IDC_CONS_USER));
        SavePicture(dialog, "consolidation");
        // Replace and Create take no sub-model choice.
        automation::ClickControl(dialog, IDC_CONS_REPLACE);
        EXPECT_FALSE(Enabled(dialog, IDC_CONS_SUBMODELS));
        // The list is enabled again after Replace had greyed it. The marks checked after the run
        // show that its selection survived this.
        automation::ClickControl(dialog, IDC_CONS_SIMULATE);
        EXPECT_TRUE(Enabled(dialog, IDC_CONS_SUBMODELS));
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    // The mode follows the last button clicked, Simulate, although the dialog opened on
    // Consolidate.
    EXPECT_EQ(run.mode, kRunModeSimulate);
    EXPECT_EQ(run.projectId, projectId);
    EXPECT_STREQ(run.projectCode, "SAL");
    EXPECT_EQ(run.modelId, ordersId);
    EXPECT_STREQ(run.modelName, "Orders");
    EXPECT_EQ(run.options.SelectAll, 1u);
    EXPECT_TRUE(Marked(mainEntry) && Marked(billing) && Marked(deleted));
    // The name ADMIN, left as shown, is resolved to that user's id.
    EXPECT_EQ(GetActingDictionaryUser()->id, adminId);
}

TEST_P(ConsolidationDialogTest, MarksOnlyTheChosenSubmodels) {
    struct Case {
        const char* what;
        bool withSubmodels;
        const char* choose;  // null: the list is left as it opened
        bool main, billing, deleted;
    };
    const Case cases[] = {
        {"no sub-models", false, nullptr, false, false, false},
        {"nothing chosen", true, nullptr, false, false, false},
        {"the long deleted one", true, "(del) Warehouse and delivery zones", false, false, true},
        {"the main model", true, "( main model )", true, false, false},
    };
    // Set before the dialog opens, so the list starts with nothing selected. SetUp puts the
    // defaults back for the next test.
    StoredConsolidationOptions()->SelectAll = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New records for each case, so that a mark set in one case cannot be taken for the result
        // of the next.
        FreeSubmodelList(&header);
        mainEntry = AddEntry(-1, "Orders");
        // Without these two the list holds the main model alone, and the dialog then greys both
        // the list and its label.
        if (c.withSubmodels) {
            billing = AddEntry(2, "Billing area");
            deleted = AddEntry(3, kLongDeleted, OBJECT_STATUS_DELETED);
        }
        automation::OnDialogOpen(IDD_CONSOLIDATION, [&](HWND dialog) {
            EXPECT_EQ(Enabled(dialog, IDC_CONS_SUBMODELS), c.withSubmodels);
            EXPECT_EQ(Enabled(dialog, IDC_CONS_SUBMODELS_LABEL), c.withSubmodels);
            EXPECT_EQ(SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETSELCOUNT, 0, 0), 0);
            if (c.choose != nullptr) {
                Select(dialog, c.choose);
            }
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(Run(), 1);
        // Choosing "( main model )" must mark the entry numbered -1 and neither of the others.
        EXPECT_EQ(Marked(mainEntry), c.main);
        // In the first case billing and deleted are still null, so they must not be looked at.
        if (c.withSubmodels) {
            EXPECT_EQ(Marked(billing), c.billing);
            EXPECT_EQ(Marked(deleted), c.deleted);
        }
    }
}

TEST_P(ConsolidationDialogTest, AChangedProjectCodeLosesTheIdAndRestoreBringsItBack) {
    struct Case {
        const char* what;
        bool restore;
        // The dictionary's ids are known only once SetUp has run, so -1 stands for them in the
        // table; 0 means that the id was lost.
        LONG project;  // -1: the file's
        LONG model;
    };
    const Case cases[] = {{"changed", false, 0, 0}, {"restored", true, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        automation::OnDialogOpen(IDD_CONSOLIDATION, [&](HWND dialog) {
            // The typed code no longer belongs to the file's project, so its id becomes 0 and the
            // model's id with it.
            SetDlgItemText(dialog, IDC_RUN_PROJECT_CODE, "SALES2");
            if (c.restore) {
                // Restore brings back the code and, as the checks after the run show, both ids.
                automation::PressButton(dialog, IDC_RUN_RESTORE_PROJECT);
                EXPECT_EQ(Text(dialog, IDC_RUN_PROJECT_CODE), "SAL");
            }
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(Run(), 1);
        // The first case leaves run.projectId at 0, so the id found in the second was set by that
        // second run.
        EXPECT_EQ(run.projectId, c.project < 0 ? projectId : c.project);
        EXPECT_EQ(run.modelId, c.model < 0 ? ordersId : c.model);
        EXPECT_EQ(header.projectId, run.projectId);
        // The run wrote the changed project into the header, and the next case has to start from
        // the file's values again.
        header.projectId = projectId;
        header.id = ordersId;
        CopyStringN(header.projectCode, "SAL", 30);
    }
}

TEST_P(ConsolidationDialogTest, APickedProjectAndModelBringTheirIds) {
    // A second model gives the picker a choice. Billing is expected at index 0, although Orders
    // was added before it.
    const LONG billingId = AddModel("Billing", "BIL");
    ASSERT_TRUE(CommitTransaction(nullptr));
    // With both ids 0 and a foreign project name, the values expected below can come only from the
    // pickers.
    header.projectId = 0;
    header.id = 0;
    CopyStringN(header.projectName, "Elsewhere", 30);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        automation::OnDialogOpen(IDD_PICK_PROJECT, [](HWND picker) {
            // LB_SETCURSEL sends the dialog no selection notice, so the picker has to take the
            // current entry when OK is pressed.
            SendDlgItemMessage(picker, IDC_PICK_PROJECTS, LB_SETCURSEL, 0, 0);
            automation::PressButton(picker, IDOK);
        });
        automation::PressButton(dialog, IDC_RUN_PICK_PROJECT);
        // Registered only after the project picker has closed: the model is picked within the
        // project chosen there.
        automation::OnDialogOpen(IDD_PICK_MODEL, [](HWND picker) {
            SendDlgItemMessage(picker, IDC_PICK_MODELS, LB_SETCURSEL, 0, 0);
            automation::PressButton(picker, IDOK);
        });
        automation::PressButton(dialog, IDC_RUN_PICK_MODEL);
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_STREQ(run.projectName, "Sales");
    EXPECT_EQ(run.projectId, projectId);
    EXPECT_STREQ(run.modelName, "Billing");
    EXPECT_STREQ(run.modelCode, "BIL");
    EXPECT_EQ(run.modelId, billingId);
}

TEST_P(ConsolidationDialogTest, AReadOnlyUserMaySimulateOnlyAndAsHimself) {
    ActAs("reader");
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        for (int id : {IDC_CONS_CONSOLIDATE, IDC_CONS_CREATE, IDC_CONS_REPLACE}) {
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        }
        EXPECT_TRUE(Enabled(dialog, IDC_CONS_SIMULATE));
        // The usual choice, Consolidate, is greyed for this user, so the dialog has to open on
        // Simulate instead.
        EXPECT_TRUE(IsOn(dialog, IDC_CONS_SIMULATE));
        // Compared in upper case, so the case in which the name is shown does not matter.
        EXPECT_EQ(Upper(Text(dialog, IDC_CONS_USER)), "READER");
        EXPECT_FALSE(Enabled(dialog, IDC_CONS_USER));
        EXPECT_FALSE(Enabled(dialog, IDC_CONS_PICK_USER));
        SavePicture(dialog, "consolidation_reader");
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(run.mode, kRunModeSimulate);
    EXPECT_EQ(GetActingDictionaryUser()->id, readerId);
}

TEST_P(ConsolidationDialogTest, OnlyAnAdministratorActsAsAnotherUser) {
    // An unknown name is refused and the dialog keeps what was typed.
    automation::AnswerMessageBox("The user 'NOBODY' is unknown.", IDOK);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        SetDlgItemText(dialog, IDC_CONS_USER, "NOBODY");
        // The refusal leaves the dialog open, which is why the handler can go on, read the field
        // and try another name.
        automation::PressButton(dialog, IDOK);
        EXPECT_EQ(Text(dialog, IDC_CONS_USER), "NOBODY");
        SetDlgItemText(dialog, IDC_CONS_USER, "WRITER");
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(GetActingDictionaryUser()->id, writerId);
    // An empty queue proves that the prepared message box did appear; a refusal without a message
    // would leave its answer waiting.
    EXPECT_TRUE(automation::PendingAnswers().empty());

    // A writer's field is fixed; a name forced into it is refused and put back.
    ActAs("writer");
    automation::AnswerMessageBox("You are not allowed to do this operation.", IDOK);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, IDC_CONS_USER));
        // SetDlgItemText changes a greyed field too, so this reaches the check made on OK and not
        // just the greying.
        SetDlgItemText(dialog, IDC_CONS_USER, "OTHER");
        automation::PressButton(dialog, IDOK);
        EXPECT_EQ(Upper(Text(dialog, IDC_CONS_USER)), "WRITER");
        // The second OK succeeds because the field holds the writer's own name again.
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(GetActingDictionaryUser()->id, writerId);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_P(ConsolidationDialogTest, TheUserPickerFillsTheField) {
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        automation::OnDialogOpen(623, [](HWND picker) {
            // Index 1 holds as long as exactly one user is listed before OTHER; a new fixture user
            // listed earlier would shift it.
            SendDlgItemMessage(picker, 100, LB_SETCURSEL, 1, 0);  // OTHER
            automation::PressButton(picker, IDOK);
        });
        automation::PressButton(dialog, IDC_CONS_PICK_USER);
        EXPECT_EQ(Upper(Text(dialog, IDC_CONS_USER)), "OTHER");
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(GetActingDictionaryUser()->id, otherId);
}

TEST_P(ConsolidationDialogTest, OptionsChangeTheRunsCopyOnly) {
    // The whole INI file is kept and compared afterwards, so a write to any key would be noticed.
    const std::string before = ReadFile(SettingsDir() + "/TQBLV.INI");
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND options) {
            EXPECT_FALSE(Enabled(options, IDC_OPT_SELECT_ALL));
            EXPECT_TRUE(IsOn(options, IDC_OPT_SELECT_ALL));
            // Confirmation is on by default, so this click turns it off: the run's copy gets 0
            // while the stored option stays 1.
            automation::ClickControl(options, IDC_OPT_CONFIRMATION);
            automation::ClickControl(options, IDC_OPT_PRIVATE);
            automation::PressButton(options, IDOK);
        });
        automation::PressButton(dialog, IDC_CONS_OPTIONS);
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(run.options.Confirmation, 0u);
    EXPECT_EQ(run.options.PrivateNewSubmodel, 1u);
    EXPECT_EQ(StoredConsolidationOptions()->Confirmation, 1u);
    EXPECT_EQ(ReadFile(SettingsDir() + "/TQBLV.INI"), before);
}

TEST_P(ConsolidationDialogTest, CancelChangesNothing) {
    AddSubmodels();
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        SetDlgItemText(dialog, IDC_RUN_PROJECT_NAME, "Other");
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_STREQ(header.projectName, "Sales");
    // The id is still 0 because the run is filled from the header only on OK.
    EXPECT_EQ(run.projectId, 0);
    // The list opened with all three selected, so this shows that the selection becomes marks on
    // OK and not before.
    EXPECT_FALSE(Marked(mainEntry) || Marked(billing) || Marked(deleted));
}

TEST_P(ConsolidationDialogTest, NewNamesFillTheRunAndShowForCreate) {
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) {
        automation::OnDialogOpen(IDD_NEW_NAMES, [](HWND names) {
            EXPECT_EQ(Text(names, IDC_NEW_TYPE), "CDM");
            SetDlgItemText(names, IDC_NEW_PROJECT_NAME, "Sales 2027");
            // Derives the code from the name typed just before, so the name has to be set first.
            automation::PressButton(names, IDC_NEW_PROJECT_CODE_FROM_NAME);
            SetDlgItemText(names, IDC_NEW_MODEL_NAME, "Orders copy");
            SetDlgItemText(names, IDC_NEW_MODEL_CODE, "");
            SavePicture(names, "new_names");
            // An empty code is refused; the dialog stays with what was typed.
            automation::AnswerNextMessageBox(IDOK);
            automation::PressButton(names, IDOK);
            EXPECT_EQ(Text(names, IDC_NEW_MODEL_NAME), "Orders copy");
            automation::PressButton(names, IDC_NEW_MODEL_CODE_FROM_NAME);
            automation::PressButton(names, IDOK);
        });
        // Called from within the handler because it needs an open consolidation dialog; the last
        // check of this test shows that it returns 0 without one.
        EXPECT_EQ(RunNewNamesDialog(dialog), 1);
        // Create shows the new names and Consolidate the file's own, so the fields have to change
        // with each click.
        automation::ClickControl(dialog, IDC_CONS_CREATE);
        EXPECT_EQ(Text(dialog, IDC_RUN_MODEL_NAME), "Orders copy");
        automation::ClickControl(dialog, IDC_CONS_CONSOLIDATE);
        EXPECT_EQ(Text(dialog, IDC_RUN_MODEL_NAME), "Orders");
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    // The new names were written to the run by their own OK, so cancelling the consolidation
    // dialog does not take them back.
    EXPECT_STREQ(run.projectName, "Sales 2027");
    EXPECT_STREQ(run.modelName, "Orders copy");
    EXPECT_FALSE(std::string(run.projectCode).empty());
    EXPECT_FALSE(std::string(run.modelCode).empty());
    EXPECT_EQ(RunNewNamesDialog(nullptr), 0);  // no consolidation dialog open
}

// Each TEST_P above runs once for each value in the list; without this line none of them would
// run.
INSTANTIATE_TEST_SUITE_P(Backends, ConsolidationDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

/*
 * Drives the extraction dialog through its controls and checks what it hands to the run. Each test
 * queues a handler before Run opens the dialog; the handler reads and changes the controls, then
 * presses OK or Cancel. The results are read from the shared RunContext and from the ini keys that
 * hold the remembered choices. OK fills the run and stores the choices, while Cancel stores
 * nothing. Set-up clears both, so a test that needs remembered choices or a requested type writes
 * them first.
 */
#include "shell/extraction_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "resources/run_dialogs_ids.h"
#include "tests/shell/run_dialog_fixture.h"
#include "tests/support/model_file_samples.h"

namespace tq::test {
namespace {

// SetUp clears these keys and the Cancel test checks them. A new remembered choice must be added
// here, or it would carry over from one test to the next.
constexpr const char* kIniKeys[] = {"ExtrDefProj", "ExtrDefType", "ExtrDefModl", "ExtrDefFile"};

// Sales holds Orders and Billing (conceptual) and Stock (physical); Archive holds nothing
// and comes first by name.
class ExtractionDialogTest : public RunDialogTest {
protected:
    void SetUp() override {
        RunDialogTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so it has
        // to be checked again here before the database is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ordersId = AddModel("Orders", "ORD");
        AddModel("Billing", "BIL");
        stockId = AddModel("Stock", "STK", kPhysicalModelClass);
        ProjectRecord p{};
        CopyStringN(p.name, "Archive", 30);
        CopyStringN(p.code, "ARC", 30);
        ASSERT_EQ(InsertProject(nullptr, &p), 1);
        ASSERT_TRUE(CommitTransaction(nullptr));
        for (const char* key : kIniKeys) {
            WriteAppIniString(key, nullptr);
        }
        InitRunContext(&run);
        folder = MakeScratchDir();
    }
    // A missing key reads as an empty string, the same as a cleared one.
    static std::string Ini(const char* key) {
        char value[kPathChars] = "";
        GetAppIniString(key, value, sizeof value, "");
        return value;
    }
    // CB_SELECTSTRING moves the selection without telling the dialog, so the CBN_SELCHANGE a
    // user's click would cause is sent by hand. The search starts at the top (-1) and takes the
    // first item that begins with the text.
    static void Choose(HWND dialog, int combo, const char* item) {
        SendDlgItemMessage(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(item));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    int Run() { return RunExtractionDialog(nullptr, &run); }

    RunContext run{};
    LONG ordersId = 0, stockId = 0;
    std::string folder;
};

TEST_P(ExtractionDialogTest, AnEmptyIniSelectsTheFirstProjectAndCdmAndNeedsAModel) {
    automation::OnDialogOpen(IDD_EXTRACTION, [](HWND dialog) {
        EXPECT_EQ(Items(dialog, IDC_EXTR_PROJECT), (std::vector<std::string>{"Archive", "Sales"}));
        EXPECT_EQ(Selected(dialog, IDC_EXTR_PROJECT), "Archive");
        EXPECT_EQ(Selected(dialog, IDC_EXTR_TYPE), "CDM");
        EXPECT_TRUE(Enabled(dialog, IDC_EXTR_TYPE));
        EXPECT_TRUE(Items(dialog, IDC_EXTR_MODEL).empty());
        // Archive comes first by name and has no models, so there is nothing to extract yet.
        EXPECT_FALSE(Enabled(dialog, IDOK));
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), "");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FOLDER), std::filesystem::current_path().string());
        // Another project lists its models of the type, and OK can be pressed.
        Choose(dialog, IDC_EXTR_PROJECT, "Sales");
        // Stock is missing from the list because it is physical and the type is still CDM.
        EXPECT_EQ(Items(dialog, IDC_EXTR_MODEL), (std::vector<std::string>{"Billing", "Orders"}));
        EXPECT_TRUE(Enabled(dialog, IDOK));
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    for (const char* key : kIniKeys) {
        EXPECT_EQ(Ini(key), "") << key;
    }
}

TEST_P(ExtractionDialogTest, TheRememberedChoicesComeBackAndOkRemembersTheNewOnes) {
    WriteAppIniString("ExtrDefProj", "Sales");
    WriteAppIniString("ExtrDefType", "CDM");
    WriteAppIniString("ExtrDefModl", "Orders");
    // The remembered path is split into name and folder, and its extension gives way to that of
    // the type: orders.old is shown as orders.cdm.
    WriteAppIniString("ExtrDefFile", (folder + "/orders.old").c_str());
    automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
        EXPECT_EQ(Selected(dialog, IDC_EXTR_PROJECT), "Sales");
        EXPECT_EQ(Selected(dialog, IDC_EXTR_TYPE), "CDM");
        EXPECT_EQ(Selected(dialog, IDC_EXTR_MODEL), "Orders");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), "orders.cdm");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FOLDER), folder);
        SavePicture(dialog, "extraction");
        // The type renames the file at once and lists its own models.
        Choose(dialog, IDC_EXTR_TYPE, "PDM");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), "orders.pdm");
        EXPECT_EQ(Items(dialog, IDC_EXTR_MODEL), (std::vector<std::string>{"Stock"}));
        // Typed without an extension, so OK completes it to stock.pdm. No model is chosen by hand
        // after the change of type; Stock is taken as the only one listed.
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, "stock");
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(Run(), 1);
    EXPECT_STREQ(run.modelType, "PDM");
    EXPECT_EQ(run.projectId, projectId);
    EXPECT_STREQ(run.projectCode, "SAL");
    EXPECT_EQ(run.modelId, stockId);
    EXPECT_STREQ(run.modelCode, "STK");
    EXPECT_EQ(std::string(run.filePath), folder + "/stock.pdm");
    EXPECT_EQ(Ini("ExtrDefProj"), "Sales");
    EXPECT_EQ(Ini("ExtrDefType"), "PDM");
    EXPECT_EQ(Ini("ExtrDefModl"), "Stock");
    EXPECT_EQ(Ini("ExtrDefFile"), folder + "/stock.pdm");
}

TEST_P(ExtractionDialogTest, TheFileNameKeepsAnyExtensionAndAnEmptyFolderIsTheCurrentOne) {
    struct Case {
        const char* typed;
        const char* folderText;  // null: as shown
        std::string path;
    };
    const std::string current = std::filesystem::current_path().string();
    // A name without a dot gets the type's extension, so orders becomes orders.cdm. A name that
    // has one is kept whole, so orders.model.v2 does not gain .cdm.
    const Case cases[] = {
        {"orders", nullptr, current + "/orders.cdm"},
        {"orders.model.v2", nullptr, current + "/orders.model.v2"},
        {"Orders.cdm", "", current + "/Orders.cdm"},
    };
    // Neither the run nor the ini keys are reset between rounds. Each round ends with a file in
    // the current folder, so "as shown" means that folder every time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
            Choose(dialog, IDC_EXTR_PROJECT, "Sales");
            SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, c.typed);
            if (c.folderText != nullptr) {
                SetDlgItemText(dialog, IDC_EXTR_FOLDER, c.folderText);
                // Refreshes the fields after the folder was emptied. The typed name must survive
                // this, as the row still expects Orders.cdm.
                ShowFileNameAndFolder(dialog, "");
            }
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(Run(), 1);
        EXPECT_EQ(std::string(run.filePath), c.path);
    }
}

TEST_P(ExtractionDialogTest, ARequestedTypeIsFixedOnlyWhenItIsKnown) {
    struct Case {
        const char* type;
        const char* shown;
        bool enabled;
    };
    // A known type is selected and locked. An unknown one falls back to CDM, and the user can
    // still change it.
    const Case cases[] = {{"PDM", "PDM", false}, {"XYZ", "CDM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts each row from a clean run, so the type requested by the row before does not
        // remain.
        InitRunContext(&run);
        run.fromDde = 1;
        CopyStringN(run.modelType, c.type, 3);
        CopyStringN(run.projectName, "Sales", 30);
        automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
            EXPECT_EQ(Selected(dialog, IDC_EXTR_TYPE), c.shown);
            EXPECT_EQ(Enabled(dialog, IDC_EXTR_TYPE), c.enabled);
            EXPECT_EQ(Selected(dialog, IDC_EXTR_PROJECT), "Sales");
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(Run(), 0);
    }
}

TEST_P(ExtractionDialogTest, TheRunsModelFileGivesItsTypeAndAMissingOneIsIgnored) {
    const std::string pdm = folder + "/stock.pdm";
    char path[kPathChars];
    CopyStringN(path, pdm.c_str(), kPathChars - 1);
    FileStream* stream = OpenFileStream(nullptr, path, kFileCreate);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(samples::WriteModelFile(stream, true, 2), 1);
    CloseFileStream(stream);
    WriteFile(folder + "/notes.pdm", "Shopping list\r\n");
    struct Case {
        std::string file;
        const char* type;
        const char* name;
        bool told;  // the header reader says the file is no model file
    };
    // All three names end in .pdm, yet only the real model file selects PDM, so the type comes
    // from the file's contents and not from its extension. The missing file is passed over without
    // a message, and in each row the name and folder are still shown.
    const Case cases[] = {{pdm, "PDM", "stock.pdm", false},
                          {folder + "/gone.pdm", "CDM", "gone.pdm", false},
                          {folder + "/notes.pdm", "CDM", "notes.pdm", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.told) {
            automation::AnswerMessageBox("Unknown file format", IDOK);
        }
        InitRunContext(&run);
        CopyStringN(run.filePath, c.file.c_str(), kPathChars - 1);
        automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
            EXPECT_EQ(Selected(dialog, IDC_EXTR_TYPE), c.type);
            EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), c.name);
            EXPECT_EQ(Text(dialog, IDC_EXTR_FOLDER), folder);
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(Run(), 0);
        // An answer left over would mean that the message about the unknown format never came.
        EXPECT_TRUE(automation::PendingAnswers().empty());
    }
}

TEST_P(ExtractionDialogTest, AModelGoneSinceTheListWasFilledKeepsTheDialogOpen) {
    automation::AnswerMessageBox("The model 'Stock' does not exist in the project 'Sales'.", IDOK);
    automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
        Choose(dialog, IDC_EXTR_PROJECT, "Sales");
        Choose(dialog, IDC_EXTR_TYPE, "PDM");
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, "stock");
        // Deleted and committed while the dialog is open, so its list still offers a model the
        // database no longer has.
        ASSERT_TRUE(RunAndCommit("DELETE FROM MODL WHERE MODL=" + std::to_string(stockId)));
        automation::PressButton(dialog, IDOK);
        // After the refusal the fields are as the user left them; the name has not even gained its
        // .pdm.
        EXPECT_EQ(Selected(dialog, IDC_EXTR_MODEL), "Stock");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), "stock");
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // A refused OK followed by Cancel remembers nothing.
    EXPECT_EQ(Ini("ExtrDefModl"), "");
}

TEST_P(ExtractionDialogTest, APathLongerThanFilesTakeIsRefusedNotCut) {
    const std::string deep = "/" + std::string(1000, 'd');
    automation::AnswerMessageBox("Invalid file name", IDOK);
    automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
        Choose(dialog, IDC_EXTR_PROJECT, "Sales");
        SetDlgItemText(dialog, IDC_EXTR_FOLDER, deep.c_str());
        // The full path would be 1001 + 1 + 40 + 4 = 1046 characters: the folder, a separator, the
        // name and .cdm.
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, std::string(40, 'n').c_str());
        automation::PressButton(dialog, IDOK);
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), std::string(40, 'n'));
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // The run receives no part of the refused path.
    EXPECT_STREQ(run.filePath, "");
}

TEST_P(ExtractionDialogTest, TheChoosersFillTheFileAndFolder) {
    const std::string other = MakeScratchDir();
    automation::OnDialogOpen(IDD_EXTRACTION, [&](HWND dialog) {
        // The answer is queued just before the button that uses it. Choosing a file fills both
        // fields, whereas the folder chooser below is checked for the folder alone.
        automation::AnswerNextFileDialog(other + "/chosen.cdm");
        automation::PressButton(dialog, IDC_EXTR_BROWSE_FILE);
        EXPECT_EQ(Text(dialog, IDC_EXTR_FILE_NAME), "chosen.cdm");
        EXPECT_EQ(Text(dialog, IDC_EXTR_FOLDER), other);
        automation::AnswerNextFileDialog(folder);
        automation::PressButton(dialog, IDC_EXTR_BROWSE_FOLDER);
        EXPECT_EQ(Text(dialog, IDC_EXTR_FOLDER), folder);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
}

// Runs all the tests above once for each backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, ExtractionDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

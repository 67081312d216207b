/*
 * Drives the dialog that chooses which dictionary model a file is compared with, and checks what
 * it leaves in the run and the file header. Each test first registers handlers that act as the
 * user and then opens the dialog, whose result is 1 for OK and 0 for Cancel. One test accepts a
 * model that was picked or typed; the other enters unknown names and then cancels. The fixture's
 * run and header are shared by the handlers and the checks.
 */
#include "shell/comparison_dialog.h"

#include <gtest/gtest.h>

#include "resources/run_dialogs_ids.h"
#include "tests/shell/run_dialog_fixture.h"

namespace tq::test {
namespace {

// A file of the model Orders of Sales; the dictionary also holds Billing in Sales.
class ComparisonDialogTest : public RunDialogTest {
protected:
    void SetUp() override {
        RunDialogTest::SetUp();
        // The models must not be added when the base fixture has skipped or failed.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ordersId = AddModel("Orders", "ORD");
        billingId = AddModel("Billing", "BIL");
        ASSERT_TRUE(CommitTransaction(nullptr));
        InitRunContext(&run);
        run.mode = kRunModeCompare;
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.filePath, "/home/ann/models/orders.cdm", kPathChars - 1);
        header = ModelHeader("Orders", "ORD", projectId);
        CopyStringN(header.projectName, "Sales", 30);
        CopyStringN(header.projectCode, "SAL", 30);
        header.id = ordersId;
        CopyStringN(header.author, "ANN", 30);
    }
    int Run() { return RunComparisonDialog(nullptr, &run, &header); }

    RunContext run{};
    ModelFileHeader header{};
    LONG ordersId = 0, billingId = 0;
};

TEST_P(ComparisonDialogTest, APickedModelPassesItsIdAndATypedOneNone) {
    struct Case {
        const char* what;
        bool pick;
        bool listMissing;
    };
    const Case cases[] = {{"picked", true, true}, {"typed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        automation::OnDialogOpen(IDD_COMPARISON, [&](HWND dialog) {
            EXPECT_EQ(Text(dialog, IDC_RUN_TYPE), "CDM");
            EXPECT_EQ(Text(dialog, IDC_RUN_MODEL_NAME), "Orders");
            EXPECT_FALSE(IsOn(dialog, IDC_COMP_LIST_MISSING));
            if (c.pick) {
                SavePicture(dialog, "comparison");
                // The picker opens while the button press is being handled, so its handler has to
                // be registered before the press.
                automation::OnDialogOpen(IDD_PICK_MODEL, [](HWND picker) {
                    SendDlgItemMessage(picker, IDC_PICK_MODELS, LB_SETCURSEL, 0, 0);  // Billing
                    automation::PressButton(picker, IDOK);
                });
                automation::PressButton(dialog, IDC_RUN_PICK_MODEL);
            } else {
                SetDlgItemText(dialog, IDC_RUN_MODEL_NAME, "Billing");
                SetDlgItemText(dialog, IDC_RUN_MODEL_CODE, "BIL");
            }
            if (c.listMissing) {
                automation::ClickControl(dialog, IDC_COMP_LIST_MISSING);
            }
            automation::PressButton(dialog, IDOK);
        });
        // The pass before left Billing in the run and the header, so both are set back to Orders
        // before the dialog opens again.
        InitRunContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.filePath, "/home/ann/models/orders.cdm", kPathChars - 1);
        header.id = ordersId;
        CopyStringN(header.name, "Orders", 30);
        CopyStringN(header.code, "ORD", 30);
        ASSERT_EQ(Run(), 1);
        EXPECT_STREQ(run.modelName, "Billing");
        EXPECT_STREQ(run.modelCode, "BIL");
        // Only the picker supplies an id. Typed names leave 0 even though Billing exists, and the
        // header's file number follows the run's id in both cases.
        EXPECT_EQ(run.modelId, c.pick ? billingId : 0);
        EXPECT_EQ(header.fileNumber, run.modelId);
        EXPECT_EQ(run.projectId, projectId);
        EXPECT_EQ(run.listMissing, c.listMissing ? 1 : 0);
    }
}

TEST_P(ComparisonDialogTest, AnUnknownProjectOrModelKeepsTheDialogOpen) {
    // The two expected messages, in the order the handler provokes them: the project is checked
    // before the model.
    automation::AnswerMessageBox("The project 'Nowhere' does not exist.", IDOK);
    automation::AnswerMessageBox("The model 'Ghost' does not exist in the project 'Sales'.", IDOK);
    automation::OnDialogOpen(IDD_COMPARISON, [](HWND dialog) {
        SetDlgItemText(dialog, IDC_RUN_PROJECT_NAME, "Nowhere");
        automation::PressButton(dialog, IDOK);
        EXPECT_EQ(Text(dialog, IDC_RUN_PROJECT_NAME), "Nowhere");
        // Brings back the file's project Sales; with "Nowhere" still there, the next OK would stop
        // at the project and never reach the model.
        automation::PressButton(dialog, IDC_RUN_RESTORE_PROJECT);
        SetDlgItemText(dialog, IDC_RUN_MODEL_NAME, "Ghost");
        automation::PressButton(dialog, IDOK);
        EXPECT_EQ(Text(dialog, IDC_RUN_MODEL_NAME), "Ghost");
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    // No answer left over means both messages were really shown. After Cancel the header keeps its
    // model and the run gets no name, so nothing typed has leaked out.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_STREQ(header.name, "Orders");
    EXPECT_STREQ(run.modelName, "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ComparisonDialogTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

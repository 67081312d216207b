// The List of Sub-Models as a user meets it: rows typed into the grid become sub-models of
// the root, duplicates are refused with the dialog left open, and only OK keeps the edits.
#include "diagram/submodel_list_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/dialogs/dialog_options.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/submodel_test_host.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using Script = std::function<void(HWND dialog, GridDriver grid, SubModelHost& host)>;

// Drives the list dialog through scripts that act inside it while the call that opened it is still
// waiting. A test hands its script to Run, which sets it up for the next opening of the dialog;
// the script types into the grid through GridDriver and has to press a button that ends the
// dialog, or Run would not return. What the script leaves behind is then judged from outside: the
// dialog's result, the root's sub-models as one line of text, and the message boxes recorded on
// the way. The pointers to the two stock sub-models belong to the host and are renewed whenever a
// test rebuilds its sub-models.
void NewRow(HWND dialog, GridDriver grid, const std::string& name, const std::string& code) {
    automation::PressButton(dialog, IDC_SUBM_NEW);
    // Whatever the button posted is handled first, so that the row asked for next is the new one.
    automation::PumpMessages();
    const LONG row = grid.Current();
    // An empty text leaves its cell untouched; typing it would still click the cell and press
    // Enter there.
    if (!name.empty())
        grid.Type(0, row, name);
    if (!code.empty())
        grid.Type(1, row, code);
}

std::string Field(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class SubModelList : public SubModelHost {
protected:
    // The script is copied into the handler, which is registered before the dialog exists and runs
    // once it opens. The fixture itself goes along as the host, so a script can look at the model
    // while the dialog is up.
    INT_PTR Run(DiagramModel* opened, Script script) {
        automation::OnDialogOpen(IDD_SUBMODEL_LIST, [this, script](HWND dialog) {
            automation::PumpMessages();
            script(dialog, GridDriver{dialog, IDC_SUBM_LIST}, *this);
        });
        return RunSubModelListDialog(window, opened);
    }
    // Returns the texts in the order the boxes appeared and then empties the whole record, so that
    // the next case sees only its own boxes.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const automation::Prompt& p : automation::Prompts())
            if (p.kind == "MessageBox")
                texts.push_back(p.text);
        automation::ClearPrompts();
        return texts;
    }
};

TEST_F(SubModelList, RowsBecomeSubModelsOnlyWhenValidAndOnlyAfterOk) {
    SetSortByNameOption(1);
    // The text in "after" comes from SubModels(): live sub-models sorted by bytes, then the number
    // of records the root holds. A record still held but marked as deleted would show as a number
    // larger than the count of names.
    struct Case {
        const char* what;
        bool openOnStock;  // the dialog opened from the window of Stock
        Script script;
        INT_PTR result;
        const char* after;
        std::vector<std::string> boxes;
    } cases[] = {
        {"an empty name is derived from the code",
         false,
         [](HWND dialog, GridDriver grid, SubModelHost&) {
             // Only the code X is typed; the expected "x:X" shows the name taken from it in lower
             // case, which sorts after the capitals.
             NewRow(dialog, grid, "", "X");
             automation::PressButton(dialog, IDOK);
         },
         1,
         "Sales:SAL Stock:stk x:X (3)",
         {}},
        {"a name differing only in case is refused and the dialog stays open",
         false,
         [](HWND dialog, GridDriver grid, SubModelHost&) {
             // A message box holds up the button press that raised it, so its answer has to be
             // queued before the press.
             automation::AnswerNextMessageBox(IDOK);
             NewRow(dialog, grid, "SALES", "S2");
             automation::PressButton(dialog, IDOK);
             EXPECT_TRUE(IsWindowVisible(dialog));
             // The refused row is still in the grid, so Cancel asks about lost changes; the yes
             // lets the dialog end with 0 and S2 never reaches the model.
             automation::AnswerNextMessageBox(IDYES);
             automation::PressButton(dialog, IDCANCEL);
         },
         0,
         "Sales:SAL Stock:stk (2)",
         {"A sub-model of same name (SALES) already exists. Please choose another name.",
          "Do you want to cancel all the changes you have made in this window ?"}},
        {"a code differing only in case is accepted",
         false,
         [](HWND dialog, GridDriver grid, SubModelHost&) {
             // STK stands beside the stored stk because codes are compared as they are. In the
             // expected text "Stock two" comes before "Stock:" since a space sorts before a colon.
             NewRow(dialog, grid, "Stock two", "STK");
             automation::PressButton(dialog, IDOK);
         },
         1,
         "Sales:SAL Stock two:STK Stock:stk (3)",
         {}},
        {"the window's own sub-model is deleted only after OK",
         true,
         [](HWND dialog, GridDriver grid, SubModelHost& host) {
             grid.Select("Stock");
             automation::PressButton(dialog, IDC_SUBM_DELETE);
             automation::PumpMessages();
             EXPECT_EQ(grid.Rows(), 1);
             automation::PressButton(dialog, IDOK);
             // OK has been pressed, but Run has not returned yet. Stock goes only after this
             // point, which is why the case expects one sub-model at the end and two here.
             EXPECT_EQ(host.SubModels(), "Sales:SAL Stock:stk (2)");  // still shown by its window
         },
         1,
         "Sales:SAL (1)",
         {}},
        {"Cancel keeps the window's own sub-model",
         true,
         [](HWND dialog, GridDriver grid, SubModelHost&) {
             grid.Select("Stock");
             automation::PressButton(dialog, IDC_SUBM_DELETE);
             automation::AnswerNextMessageBox(IDYES);
             automation::PressButton(dialog, IDCANCEL);
         },
         0,
         "Sales:SAL Stock:stk (2)",
         {"Do you want to cancel all the changes you have made in this window ?"}},
        {"Cancel after adding, editing and deleting leaves no new sub-model",
         false,
         [](HWND dialog, GridDriver grid, SubModelHost& host) {
             // The second NewRow moves the cursor off Temp, which makes it a real sub-model:
             // Sales, Stock and Temp give 3, while Other is still only a row. Cancel therefore has
             // to take Temp out of the model again, not just drop rows.
             NewRow(dialog, grid, "Temp", "TMP");
             NewRow(dialog, grid, "Other", "OTH");
             EXPECT_EQ(host.SubModelCount(), 3);  // Temp was made as the cursor left its row
             grid.Type(0, grid.Find("Temp"), "Temporary");
             grid.Select("Other");
             automation::PressButton(dialog, IDC_SUBM_DELETE);
             automation::AnswerNextMessageBox(IDYES);
             automation::PressButton(dialog, IDCANCEL);
         },
         0,
         "Sales:SAL Stock:stk (2)",
         {"Do you want to cancel all the changes you have made in this window ?"}},
        {"OK applies the edits of the rows and the Private box",
         false,
         [](HWND dialog, GridDriver grid, SubModelHost&) {
             grid.Type(0, grid.Find("Sales"), "Selling");
             // The label field and the Private box act on the selected row, so Stock must be
             // selected before either is touched.
             grid.Select("Stock");
             automation::SetField(dialog, IDC_SUBM_LABEL, "Goods in store");
             automation::ClickControl(dialog, IDC_SUBM_PRIVATE);
             automation::PressButton(dialog, IDOK);
         },
         1,
         // A checked row has its code cleaned by the code rules.
         "Selling:SAL Stock:STK (2)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the two sub-models of the host.
        while (model->subModels.count > 0)
            DeleteDiagramSubModel(static_cast<DiagramModel*>(GetPointerAt(&model->subModels, 0)));
        // The earlier records were just deleted, so both pointers have to be renewed before a case
        // uses them.
        sales = AddSub("Sales", "SAL");
        stock = AddSub("Stock", "stk");
        automation::ClearPrompts();
        EXPECT_EQ(Run(c.openOnStock ? stock : model, c.script), c.result);
        EXPECT_EQ(SubModels(), c.after);
        EXPECT_EQ(Boxes(), c.boxes);
    }
    // These pointers are those of the last case in the table, the one that edits the label and the
    // Private box; a case added after it would break these checks.
    EXPECT_STREQ(stock->label, "Goods in store");
    EXPECT_EQ(stock->access, 1u);
    EXPECT_EQ(sales->access, 0u);
}

// Name and code are joined by two spaces, and the gap disappears with either part: a missing name
// gives "(SD)" without leading blanks.
TEST_F(SubModelList, TheProjectLineLeavesOutWhatIsMissing) {
    struct Case {
        const char* name;
        const char* code;
        const char* shown;
    } cases[] = {
        {"Sales dept", "SD", "Sales dept  (SD)"}, {"Sales dept", "", "Sales dept"}, {"", "SD", "(SD)"}};
    for (const Case& c : cases) {
        std::snprintf(model->projectName, sizeof model->projectName, "%s", c.name);
        std::snprintf(model->projectCode, sizeof model->projectCode, "%s", c.code);
        std::string project, shownModel;
        Run(model, [&](HWND dialog, GridDriver, SubModelHost&) {
            project = Field(dialog, IDC_SUBM_PROJECT);
            shownModel = Field(dialog, IDC_SUBM_MODEL);
            // Paints the dialog and its controls at once, so that the picture saved next is
            // complete.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("submodel_list_dialog.png")));
            // Nothing was edited, so Cancel closes the dialog without a question and no answer is
            // queued.
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(project, c.shown);
        EXPECT_EQ(shownModel, "Orders  (ORD)");
    }
}

TEST_F(SubModelList, DescribeAndAnnotateEditTheRowsSubModelAndFlagTheRow) {
    std::vector<std::string> captions;
    std::string marker;
    const INT_PTR result = Run(model, [&](HWND dialog, GridDriver grid, SubModelHost&) {
        grid.Select("Stock");
        for (int button : {IDC_SUBM_DESCRIBE, IDC_SUBM_ANNOTATE}) {
            // Both buttons open the same dialog template, so the handler is set anew for each and
            // the caption tells which of the two editors came up.
            automation::OnDialogOpen(20004, [&](HWND editor) {
                char caption[128] = "";
                GetWindowText(editor, caption, sizeof caption);
                captions.push_back(caption);
                automation::SetField(editor, 20022, button == IDC_SUBM_DESCRIBE ? "Goods" : "Check counts");
                automation::PressButton(editor, 20001);
            });
            // The press returns only after the editor has closed, so the row's flag can be read
            // right after the loop.
            automation::PressButton(dialog, button);
        }
        marker = grid.Cell(4, grid.Find("Stock"));
        // The flagged row makes Cancel ask.
        automation::AnswerNextMessageBox(IDNO);
        // The no keeps the dialog open with its edits; the OK that follows ends it with 1.
        automation::PressButton(dialog, IDCANCEL);
        EXPECT_TRUE(IsWindowVisible(dialog));
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    const std::vector<std::string> expected = {" Description of Sub-Model : Stock ",
                                               " Annotation of Sub-Model : Stock "};
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(marker, std::string(1, '\x01'));
    // Only the presence of the two texts is checked here, not their wording.
    EXPECT_NE(stock->description, nullptr);
    EXPECT_NE(stock->annotation, nullptr);
}

}  // namespace
}  // namespace tq::test

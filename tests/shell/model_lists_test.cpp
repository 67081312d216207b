/*
 * Checks how projects, models, model types and dictionary users are listed and picked, against a
 * database with known rows and once per backend. The fill tests write into a bare host dialog that
 * the fixture makes and read its controls back, while the picker tests let the real dialog open
 * and answer it. An answer has to be registered before the picker is called, because the call
 * returns after its dialog has closed. Fills can leave their rows in a shared cache, so the tests
 * also check when it holds rows and when it is empty.
 */
#include "shell/model_lists.h"

#include <gtest/gtest.h>

#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "resources/dictionary_users_ids.h"
#include "resources/run_dialogs_ids.h"
#include "shell/model_pickers.h"
#include "shell/user_picker.h"
#include "tests/shell/run_dialog_fixture.h"
#include "tests/support/dialog_template.h"

namespace tq::test {
namespace {

constexpr int kCombo = 10;
constexpr int kList = 11;

// Sales holds two conceptual models and a physical one; Archive holds none.
class ModelListsTest : public RunDialogTest {
protected:
    void SetUp() override {
        RunDialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be noticed here before rows are inserted.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Orders goes in before Billing, so the alphabetical lists expected below cannot be mere
        // insertion order.
        ordersId = AddModel("Orders", "ORD");
        billingId = AddModel("Billing", "BIL");
        stockId = AddModel("Stock", "STK", kPhysicalModelClass);
        ProjectRecord p{};
        CopyStringN(p.name, "Archive", 30);
        CopyStringN(p.code, "ARC", 30);
        ASSERT_EQ(InsertProject(nullptr, &p), 1);
        ASSERT_TRUE(CommitTransaction(nullptr));
        // Neither control has a sort style, so the order the tests see is the order in which the
        // fill functions add the rows.
        static const res::DialogControl controls[] = {
            {"COMBOBOX", "", false, kCombo, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 4, 4,
             100, 80},
            {"LISTBOX", "", false, kList, WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL, 0, 0, 110, 4, 100,
             80},
        };
        const res::DialogTemplate t = MakeDialogTemplate("Lists", 220, 100, controls);
        // The dialog is modeless: creation returns at once and the host lives until TearDown
        // destroys it. The procedure answers TRUE to WM_INITDIALOG and leaves other messages to
        // the default handling.
        host = CreateDialogIndirectParam(
            nullptr, &t, nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; },
            0);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        // Still null when SetUp stopped before creating the dialog.
        if (host != nullptr) {
            DestroyWindow(host);
        }
        RunDialogTest::TearDown();
    }
    HWND host = nullptr;
    LONG ordersId = 0, billingId = 0, stockId = 0;
};

TEST_P(ModelListsTest, FillsProjectsAndTheModelsOfATypeAndSelectsTheFirst) {
    using Names = std::vector<std::string>;
    for (int id : {kCombo, kList}) {
        // The flag has to match the control, since combo boxes and list boxes take different
        // messages.
        const BOOL combo = id == kCombo;
        SCOPED_TRACE(combo ? "combo box" : "list box");
        EXPECT_EQ(FillProjectList(host, id, combo, FALSE), 1);
        EXPECT_EQ(Items(host, id), (Names{"Archive", "Sales"}));
        EXPECT_EQ(Selected(host, id), "Archive");
        struct Case {
            const char* project;
            const char* type;
            int result;
            Names models;
        };
        // The type is matched without regard to case, and an unknown or empty type filters
        // nothing, so XYZ lists all three models of Sales. A project without models still answers
        // 1; an empty project name answers 0.
        const Case cases[] = {
            {"Sales", "CDM", 1, {"Billing", "Orders"}},
            {"Sales", "pdm", 1, {"Stock"}},
            {"Sales", "XYZ", 1, {"Billing", "Orders", "Stock"}},
            {"Sales", "", 1, {"Billing", "Orders", "Stock"}},
            {"Archive", "CDM", 1, {}},
            {"", "CDM", 0, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.project) + "/" + c.type);
            EXPECT_EQ(FillModelList(host, id, c.project, c.type, combo, FALSE), c.result);
            EXPECT_EQ(Items(host, id), c.models);
            EXPECT_EQ(Selected(host, id), c.models.empty() ? "" : c.models.front());
        }
    }
}

TEST_P(ModelListsTest, KeepsTheListedRowsOnlyWhenAsked) {
    FillModelList(host, kList, "Sales", "CDM", FALSE, TRUE);
    ASSERT_NE(FindPickCacheEntry(PickCache::Models, "Orders"), nullptr);
    EXPECT_EQ(FindPickCacheEntry(PickCache::Models, "Orders")->id, ordersId);
    EXPECT_STREQ(FindPickCacheEntry(PickCache::Models, "Billing")->CODE, "BIL");
    // Stock is missing because the CDM filter left it out of the list; orders is not found because
    // the lookup, unlike the type filter, heeds case.
    EXPECT_EQ(FindPickCacheEntry(PickCache::Models, "Stock"), nullptr);
    EXPECT_EQ(FindPickCacheEntry(PickCache::Models, "orders"), nullptr);
    // Every fill starts its cache afresh.
    FillModelList(host, kList, "Sales", "PDM", FALSE, FALSE);
    // Zero shows two things: the CDM rows of the first fill are gone, and Stock, though listed by
    // this fill, was not kept.
    EXPECT_EQ(CountPickCacheEntries(PickCache::Models), 0);
}

TEST_P(ModelListsTest, ModelTypeListAndClasses) {
    FillModelTypeList(host, kCombo);
    EXPECT_EQ(Items(host, kCombo), (std::vector<std::string>{"CDM", "PDM"}));
    EXPECT_EQ(Selected(host, kCombo), "CDM");
    // Case is ignored here too; an unknown type, an empty string and a null pointer all give class
    // 0.
    const std::pair<const char*, LONG> cases[] = {{"CDM", 1}, {"cdm", 1}, {"PDM", 33}, {"Pdm", 33},
                                                  {"MCD", 0}, {"", 0},    {nullptr, 0}};
    for (const auto& [type, modelClass] : cases) {
        EXPECT_EQ(ModelClassFromType(type), modelClass) << (type ? type : "null");
    }
}

TEST_P(ModelListsTest, ProjectPickerGivesTheChosenProjectsIdAndCode) {
    automation::OnDialogOpen(IDD_PICK_PROJECT, [](HWND dialog) {
        EXPECT_EQ(Items(dialog, IDC_PICK_PROJECTS), (std::vector<std::string>{"Archive", "Sales"}));
        // Row 1 is Sales, not the row selected at first. LB_SETCURSEL sends the dialog no
        // notification, so the picker has to read the selection when OK is pressed.
        SendDlgItemMessage(dialog, IDC_PICK_PROJECTS, LB_SETCURSEL, 1, 0);
        SavePicture(dialog, "project_picker");
        automation::PressButton(dialog, IDOK);
    });
    char name[31] = "", code[31] = "";
    LONG id = 0;
    EXPECT_EQ(PickProject(nullptr, name, code, &id), 1);
    EXPECT_STREQ(name, "Sales");
    EXPECT_STREQ(code, "SAL");
    EXPECT_EQ(id, projectId);
    // The picker leaves no rows behind in the cache after it closes.
    EXPECT_EQ(CountPickCacheEntries(PickCache::Projects), 0);

    automation::OnDialogOpen(IDD_PICK_PROJECT,
                             [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    EXPECT_EQ(PickProject(nullptr, name, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "Sales");  // untouched by a cancel
}

TEST_P(ModelListsTest, ModelPickerListsTheProjectsModelsOfTheType) {
    automation::OnDialogOpen(IDD_PICK_MODEL, [](HWND dialog) {
        char caption[64] = "";
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Models List (CDM)");
        EXPECT_EQ(Text(dialog, IDC_PICK_MODEL_PROJECT), "Sales");
        EXPECT_EQ(Items(dialog, IDC_PICK_MODELS), (std::vector<std::string>{"Billing", "Orders"}));
        SendDlgItemMessage(dialog, IDC_PICK_MODELS, LB_SETCURSEL, 1, 0);
        SavePicture(dialog, "model_picker");
        // A double click chooses as OK does.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_PICK_MODELS, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PICK_MODELS)));
    });
    char name[31] = "", code[31] = "";
    LONG id = 0;
    EXPECT_EQ(PickModel(nullptr, "Sales", "CDM", name, code, &id), 1);
    EXPECT_STREQ(name, "Orders");
    EXPECT_STREQ(code, "ORD");
    EXPECT_EQ(id, ordersId);
    // Without a project or a type nothing opens.
    EXPECT_EQ(PickModel(nullptr, "", "CDM", name, code, &id), 0);
    EXPECT_EQ(PickModel(nullptr, "Sales", "", name, code, &id), 0);
}

TEST_P(ModelListsTest, UserPickerShowsEveryUserByNameWithProfileAndLock) {
    // The name may be stored in upper or lower case; the second statement runs when the first does
    // not succeed.
    ASSERT_TRUE(RunAndCommit("UPDATE QEUS SET LCKD=1, LNAM='Rita Reader' WHERE NAME='READER'") ||
                RunAndCommit("UPDATE QEUS SET LCKD=1, LNAM='Rita Reader' WHERE NAME='reader'"));
    std::vector<std::string> rows;
    automation::OnDialogOpen(IDD_PICK_USER, [&](HWND dialog) {
        RecordTable* table = GetListControlTable(dialog, IDC_PICK_USERS);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < CountTableRows(table); ++i) {
            std::string row;
            // The cells are name, long name, profile and lock, joined by bars. A locked user shows
            // an asterisk, the others a blank.
            for (int c = 0; c < 4; ++c) {
                char cell[96] = "";
                FormatTableCell(table, i, c, cell, 90);
                row += std::string(c ? "|" : "") + cell;
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SendDlgItemMessage(dialog, IDC_PICK_USERS, LB_GETCURSEL, 0, 0), 0);
        SendDlgItemMessage(dialog, IDC_PICK_USERS, LB_SETCURSEL, 2, 0);
        SavePicture(dialog, "user_picker");
        automation::PressButton(dialog, IDOK);
    });
    std::int32_t id = 0;
    char name[31] = "";
    EXPECT_EQ(PickDictionaryUser(nullptr, &id, name), 1);
    ASSERT_EQ(rows.size(), 4u);
    // Six characters are compared, so the administrator's other columns are left open. Upper evens
    // out the case in which the names are stored.
    EXPECT_EQ(Upper(rows[0]).substr(0, 6), "ADMIN|");
    EXPECT_EQ(Upper(rows[2]), "READER|RITA READER|READ|*");
    EXPECT_EQ(Upper(rows[3]), "WRITER||UPDT| ");
    EXPECT_EQ(Upper(rows[1]), "OTHER||UPDT| ");
    EXPECT_EQ(id, readerId);
    EXPECT_EQ(Upper(name), "READER");
}

TEST_P(ModelListsTest, UserPickerWithNothingSelectedAnswersNoUser) {
    automation::OnDialogOpen(IDD_PICK_USER, [](HWND dialog) {
        // Index -1 clears the selection that the dialog starts with on row 0.
        SendDlgItemMessage(dialog, IDC_PICK_USERS, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        automation::PressButton(dialog, IDOK);
    });
    // Both outputs start with other values, so the 0 and the empty name must have been written by
    // the picker. The call still answers 1 here: a caller recognises "no user" by the id, not by
    // the result.
    std::int32_t id = 99;
    char name[31] = "x";
    EXPECT_EQ(PickDictionaryUser(nullptr, &id, name), 1);
    EXPECT_EQ(id, 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(PickDictionaryUser(nullptr, nullptr, nullptr), 0);
}

TEST_P(ModelListsTest, BrowseModelFileGivesTheChosenPath) {
    const std::string chosen = MakeScratchDir() + "/sales.cdm";
    WriteFile(chosen, "x");
    char path[kPathChars] = "";
    // Queued before the call, because the file dialog holds the call until it is answered.
    automation::AnswerNextFileDialog(chosen);
    EXPECT_TRUE(BrowseModelFile(nullptr, path, "CDM"));
    EXPECT_EQ(std::string(path), chosen);
    automation::CancelNextFileDialog();
    EXPECT_FALSE(BrowseModelFile(nullptr, path, "PDM"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ModelListsTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

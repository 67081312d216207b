#include "foundation/name_code_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "platform/user/automation.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/windows.h"
#include "tests/foundation/box_log.h"
#include "tests/support/stand_in_dialog.h"

namespace {

constexpr int kName = 101;
constexpr int kCode = 102;
constexpr int kList = 103;

class NameCodeFields : public ::testing::Test {
protected:
    void SetUp() override {
        tq::automation::Reset();
        tq::RegisterStandardControls();
        // The name rules start out empty, with a maximum length of 0, until the defaults are set.
        SetDefaultNameRules();
        SetDefaultCodeRules();
        dialog = tq::test::CreateStandInDialog("TestNameCodeDialog", "Object", 400, 300);
        Child("Edit", kName, 10);
        Child("Edit", kCode, 40);
        Child("ListBox", kList, 70);
        SetActiveWindow(dialog);
    }
    void TearDown() override {
        // The table is found through the dialog and the list's id, so it must go while the dialog
        // still exists.
        DestroyControlRecordTable(dialog, kList);
        tq::test::DestroyStandInDialog(dialog, "TestNameCodeDialog");
        tq::automation::Reset();
    }
    void Child(const char* cls, int id, int y) {
        tq::test::CreateChildControl(dialog, cls, id, 0, 10, y, 200, 24);
    }
    std::string Text(int id) {
        char text[256];
        GetDlgText(dialog, id, text, sizeof text);
        return text;
    }
    // A table of NAME and CODE with one row per pair; row objects are 1, 2, 3...
    RecordTable* AttachTable(std::initializer_list<std::pair<const char*, const char*>> rows) {
        ColumnDef defs[2];
        InitColumnDefEntry(defs, 0, "NAME", CELL_TEXT, 30);
        InitColumnDefEntry(defs, 1, "CODE", CELL_TEXT, 30);
        RecordTable* table = CreateRecordTable(defs, 2);
        // The objects are small numbers dressed as pointers. They serve as identities to compare
        // and do not point at anything, so they must not be dereferenced.
        std::uintptr_t object = 1;
        for (const auto& [name, code] : rows) {
            TableRecord* r = NewTableRecord(table);
            SetRecordCellFromText(r, 0, name);
            SetRecordCellFromText(r, 1, code);
            r->object = reinterpret_cast<void*>(object++);
            AppendTableRow(table, r);
        }
        AttachTableToListControl(dialog, kList, table);
        return table;
    }
    HWND dialog = nullptr;
};

TEST_F(NameCodeFields, ChecksFieldsAndWritesBackTheCleanedText) {
    // An accepted text is written back cleaned: outer blanks go and an inner run of blanks and
    // tabs becomes one space. A refused text stays in the field as it was typed.
    const struct {
        bool name;
        const char* typed;
        int result;
        const char* field;
        const char* box;
    } cases[] = {
        {true, "  Order \t line ", 1, "Order line", ""},
        {true, "   ", 0, "   ", "Name must be entered !"},
        {true, "a+b", 0, "a+b", "Invalid name."},
        {false, "order_line", 1, "ORDER_LINE", ""},
        {false, "", 0, "", "Code must be entered !"},
        {false, "ORDER LINE", 0, "ORDER LINE", "Invalid code."},
    };
    for (const auto& c : cases) {
        const int id = c.name ? kName : kCode;
        SetDlgText(dialog, id, c.typed);
        // Room for 30 characters and the terminating null. The content is checked only when the
        // field was accepted.
        char out[31] = "untouched";
        int result = -1;
        const std::string boxes = tq::test::BoxTextsShownBy(
            [&] { result = c.name ? CheckNameField(dialog, id, out) : CheckCodeField(dialog, id, out); });
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(Text(id), c.field) << c.typed;
        EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        if (c.result) {
            EXPECT_STREQ(out, c.field);
        }
        // An empty expected text is found in any string, so the search above proves nothing for
        // accepted fields; this check makes sure that no box came up.
        if (!*c.box) {
            EXPECT_EQ(boxes, "");
        }
    }
}

TEST_F(NameCodeFields, DerivesTheEmptyField) {
    SetDlgText(dialog, kName, "Customer order");
    // Only the empty field is filled. A name becomes a code in capitals with underscores for
    // blanks; the other way only the case changes, so the underscore stays in "order_line".
    FillEmptyNameOrCodeField(dialog, kName, kCode);
    EXPECT_EQ(Text(kCode), "CUSTOMER_ORDER");
    EXPECT_EQ(Text(kName), "Customer order");

    SetDlgText(dialog, kName, "");
    SetDlgText(dialog, kCode, "ORDER_LINE");
    FillEmptyNameOrCodeField(dialog, kName, kCode);
    EXPECT_EQ(Text(kName), "order_line");
}

// Fields without a limit may hold more than a name or code: only the first 30 characters
// are read, and nothing is written past the reader's buffer.
TEST_F(NameCodeFields, AnOverlongFieldIsReadAsItsFirstThirtyCharacters) {
    // The first 30 characters end with the blank after "very", which is why the derived code ends
    // in an underscore.
    const std::string longName = "Customer order line of a very long name indeed";
    const std::string longCode = "ORDER_LINE_OF_A_VERY_LONG_CODE_INDEED";
    SetDlgText(dialog, kName, longName.c_str());
    SetDlgText(dialog, kCode, "");
    FillEmptyNameOrCodeField(dialog, kName, kCode);
    EXPECT_EQ(Text(kCode), "CUSTOMER_ORDER_LINE_OF_A_VERY_");

    SetDlgText(dialog, kName, "");
    SetDlgText(dialog, kCode, longCode.c_str());
    FillEmptyNameOrCodeField(dialog, kName, kCode);
    EXPECT_EQ(Text(kName), "order_line_of_a_very_long_code");
}

TEST_F(NameCodeFields, NamesCompareFoldedAndCodesExactly) {
    AttachTable({{"Order", "ORDER"}, {"Client", "CLIENT"}, {"\xc9tat", "ETAT"}});
    void* own = reinterpret_cast<void*>(std::uintptr_t{1});
    // Belongs to no row, as for an object not yet in the list, so each match counts as used. With
    // the first row's own object, its row is left out and keeping its name is no clash.
    void* other = reinterpret_cast<void*>(std::uintptr_t{9});
    EXPECT_EQ(IsNameUsedInList(dialog, kList, 0, other, "ORDER"), 1);
    EXPECT_EQ(IsNameUsedInList(dialog, kList, 0, own, "ORDER"), 0);  // its own row
    // Folding removes the accent as well as the case: the stored name starts with a single-byte
    // capital E acute.
    EXPECT_EQ(IsNameUsedInList(dialog, kList, 0, other, "etat"), 1);
    EXPECT_EQ(IsCodeUsedInList(dialog, kList, 1, other, "order"), 0);
    EXPECT_EQ(IsCodeUsedInList(dialog, kList, 1, other, "ORDER"), 1);
    EXPECT_EQ(IsCodeUsedInList(dialog, kList, 1, own, "ORDER"), 0);
}

TEST_F(NameCodeFields, CancellingAskedOnlyWhenTheListChanged) {
    RecordTable* table = AttachTable({{"Order", "ORDER"}, {"Client", "CLIENT"}});
    EXPECT_EQ(tq::test::BoxTextsShownBy([&] { EXPECT_EQ(ConfirmCancelListChanges(dialog, kList), 1); }), "");
    DeleteTableRow(table, 0);
    // Answering No gives 0 and Yes gives 1. The unchanged list above gave 1 without asking.
    const std::string boxes =
        tq::test::BoxTextsShownBy([&] { EXPECT_EQ(ConfirmCancelListChanges(dialog, kList), 0); }, IDNO);
    EXPECT_NE(boxes.find("Do you want to cancel all the changes"), std::string::npos);
    tq::test::BoxesShownBy([&] { EXPECT_EQ(ConfirmCancelListChanges(dialog, kList), 1); }, IDYES);

    EXPECT_EQ(DestroyControlRecordTable(dialog, kList), 1);
    EXPECT_EQ(tq::GetListControlTable(dialog, kList), nullptr);
}

TEST_F(NameCodeFields, ListBoxItemsAreKeysOfTheSortColumn) {
    RecordTable* table = AttachTable({{"Order", "ORDER"}, {"client", "CLIENT"}});
    EXPECT_EQ(SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0), 2);
    // Room for one character and the null: the key is the first letter of the sort column's cell
    // in its own case, "c" from "client" and, once column 1 sorts, "C" from "CLIENT".
    char key[2];
    GetListRowKey(key, table, 1);
    EXPECT_STREQ(key, "c");
    table->sortColumn = 1;
    GetListRowKey(key, table, 1);
    EXPECT_STREQ(key, "C");
}

}  // namespace

namespace {

TEST_F(NameCodeFields, DeletingRowsKeepsASelectionAndRemembersTheRows) {
    RecordTable* table = AttachTable({{"Order", "ORDER"}, {"Client", "CLIENT"}, {"Line", "LINE"}});
    // List positions count from 0 and the row objects from 1, so position 2 holds object 3.
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(GetCurrentListObject(dialog, kList), reinterpret_cast<void*>(std::uintptr_t{3}));
    DeleteCurrentListRow(dialog, kList);  // the last row: the one before it is selected
    EXPECT_EQ(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0), 2);
    // Deletes the row above the selected one. "Client" moves up to position 0 and must still be
    // the current object.
    EXPECT_EQ(DeleteListRowAt(dialog, kList, 0), 1);
    EXPECT_EQ(GetCurrentListObject(dialog, kList), reinterpret_cast<void*>(std::uintptr_t{2}));
    DeleteCurrentListRow(dialog, kList);  // the only row: no selection remains
    EXPECT_EQ(SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(GetCurrentListRecord(dialog, kList), nullptr);
    // The list is empty by now, yet the table still counts its three deleted rows, and they are
    // what makes the list report changes.
    EXPECT_EQ(CountDeletedRows(table), 3);
    EXPECT_EQ(ListHasChanges(dialog, kList), 1);
}

}  // namespace

/*
 * Checks that an owner-drawn list box, the record table behind it and the entry fields beside it
 * stay in step while rows are sorted, added, updated, moved and cleared. The fixture builds a real
 * dialog in memory before each test; the test then calls Attach to fill a table and tie it to the
 * list box. From there the tests set control contents, call the list functions and compare two
 * views: Rows reads the table, while Keys reads the box. Attach has to run before those helpers,
 * because they work on the table it stores in the fixture.
 */
#include "foundation/records/record_lists.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_table.h"
#include "platform/user/automation.h"
#include "platform/user/owner_draw.h"
#include "platform/windows.h"
#include "tests/foundation/box_log.h"
#include "tests/support/dialog_template.h"

namespace {

namespace res = tq::res;

// These ids tie the two halves together: the dialog template gives them to its controls, and
// Attach writes the field ids into the column definitions so that each column knows which control
// edits it.
constexpr int kList = 100;
constexpr int kNameField = 101;
constexpr int kCodeField = 102;
constexpr int kNumberField = 103;
constexpr int kPublicBox = 104;
constexpr int kProfileCombo = 105;

// Columns of the test table.
constexpr int kNumber = 0;
// The text given to Attach starts at this column, so the order from here to kProfile has to match
// the order of the cells in a test row.
constexpr int kName = 1;
constexpr int kCode = 2;
constexpr int kPublic = 3;
constexpr int kProfile = 4;

// Owner-draw messages are tried first because a fixed-height owner-drawn list box asks its parent
// for the item height while it is being created, before WM_INITDIALOG arrives.
INT_PTR CALLBACK ListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam))
        return TRUE;
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A list dialog as the program's: an owner-drawn list box of keys and the fields of the
// current row beside it.
class RecordLists : public ::testing::Test {
protected:
    void SetUp() override {
        // Automation state is shared by the whole process, so it is reset on both sides of a test
        // to keep one test from affecting the next.
        tq::automation::Reset();
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        // LBS_HASSTRINGS makes the box keep its item strings although it is owner-drawn, and Keys
        // reads those back. LBS_SORT is left out, so the box keeps the order of the table.
        static const res::DialogControl controls[] = {
            {"LISTBOX", "", false, kList,
             kChild | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL, 0, 0, 4, 4, 200, 80},
            {"EDIT", "", false, kNameField, kChild, 0, 0, 4, 90, 80, 12},
            {"EDIT", "", false, kCodeField, kChild, 0, 0, 90, 90, 80, 12},
            {"EDIT", "", false, kNumberField, kChild, 0, 0, 4, 106, 30, 12},
            {"BUTTON", "Public", false, kPublicBox, kChild | BS_AUTOCHECKBOX, 0, 0, 40, 106, 40, 12},
            {"COMBOBOX", "", false, kProfileCombo, kChild | CBS_DROPDOWNLIST, 0, 0, 90, 106, 60, 60},
            {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 4, 130, 40, 14},
        };
        const res::DialogTemplate t = tq::test::MakeDialogTemplate("Projects", 220, 150, controls);
        dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, ListDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        // The combo box has no CBS_SORT style, so these keep their order: ADMN is 0, UPDT is 1 and
        // READ is 2.
        for (const char* profile : {"ADMN", "UPDT", "READ"})
            ComboAddString(dialog, kProfileCombo, profile);
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp fails, so the dialog may be null here.
        // The table is reached through the list control and therefore has to go before the window
        // does.
        if (dialog) {
            DestroyControlRecordTable(dialog, kList);
            DestroyWindow(dialog);
        }
        tq::automation::Reset();
    }

    // Rows of (name, code, public, profile); numbered from 1, objects 1, 2, 3 ...
    RecordTable* Attach(std::initializer_list<std::vector<const char*>> rows, int sortColumn = -1) {
        ColumnDef defs[5];
        InitColumnDefEntry(defs, kNumber, "N", CELL_ROWNUMBER, 0);
        InitColumnDefEntry(defs, kName, "NAME", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kCode, "CODE", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kPublic, "P", CELL_BOOL, 0);
        InitColumnDefEntry(defs, kProfile, "PROFILE", CELL_TEXT, 4);
        // Indexed by column number, like the widths below. The widths are in dialog units, as the
        // drawing test relies on when it maps 16 + 60 to pixels.
        const int fields[] = {kNumberField, kNameField, kCodeField, kPublicBox, kProfileCombo};
        const int widths[] = {16, 60, 60, 8, 24};
        for (int i = 0; i < 5; ++i) {
            defs[i].controlId = fields[i];
            defs[i].listWidth = widths[i];
        }
        table = CreateRecordTable(defs, 5);
        std::uintptr_t n = 1;
        for (const auto& cells : rows) {
            TableRecord* r = NewTableRecord(table);
            SetRecordCellLong(r, kNumber, static_cast<LONG>(n));
            // Column 0 holds the row number, so cell c goes into column c + 1. A row may give
            // fewer than four texts, and the remaining columns are then left as NewTableRecord
            // made them.
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                SetRecordCellFromText(r, c + 1, cells[c]);
            // The object is just a number stored as a pointer, and nothing here dereferences it.
            // It stays with its record, so a test can recognise a record after its position and
            // row number have changed.
            r->object = reinterpret_cast<void*>(n++);
            AppendTableRow(table, r);
        }
        // The default of -1 names no column and leaves the rows as given. Sorting comes before
        // attaching, so the box is filled in the final order.
        table->sortColumn = sortColumn;
        SortTableRows(table);
        AttachTableToListControl(dialog, kList, table);
        return table;
    }

    std::string Field(int id) {
        char text[256];
        GetDlgText(dialog, id, text, sizeof text - 1);
        return text;
    }
    // The rows as "number:name" in table order, with the list box's keys beside them.
    std::string Rows() {
        std::string out;
        // Shows the number cell next to the name, so a row that moved without being renumbered
        // makes the comparison fail.
        for (int i = 0; i < CountTableRows(table); ++i) {
            char number[16], name[64];
            FormatTableCell(table, i, kNumber, number, 15);
            FormatTableCell(table, i, kName, name, 63);
            out += std::string(number) + ":" + name + " ";
        }
        return out;
    }
    std::string Keys() {
        std::string out;
        const int n = ListBoxGetCount(dialog, kList);
        for (int i = 0; i < n; ++i) {
            // Starts empty, so a read that writes nothing adds nothing to the result.
            char key[8] = "";
            ListBoxGetItemText(dialog, kList, i, key, 7);
            out += key;
        }
        return out;
    }
    int Selected() { return ListBoxGetCurSel(dialog, kList); }

    // Null until SetUp succeeds, which is what TearDown tests for.
    HWND dialog = nullptr;
    // The table attached to the list box, kept for direct checks. TearDown destroys it through the
    // control, so tests must not free it themselves.
    RecordTable* table = nullptr;
};

// Sorting by name gives Client, line, order, and their first letters with case kept are "Clo". The
// numbers follow the new positions: "order" was given first but ends as row 3.
TEST_F(RecordLists, ItemsAreTheFirstLettersOfTheSortColumn) {
    Attach({{"order", "ORD"}, {"Client", "CLI"}, {"line", "LIN"}}, kName);
    EXPECT_EQ(Keys(), "Clo");
    EXPECT_EQ(Rows(), "1:Client 2:line 3:order ");
}

TEST_F(RecordLists, RowsAreMeasuredInDialogUnitsAndDrawnFromTheirRecords) {
    Attach({{"Order", "ORD", "*"}, {"Client", "CLI"}});
    // Row height is 8 dialog units, which depends on the dialog font, so the expected pixel height
    // is mapped rather than written down.
    RECT eight{0, 0, 0, 8};
    MapDialogRect(dialog, &eight);
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, kList, 0, 0, 0, 0};
    EXPECT_EQ(HandleListBoxOwnerDraw(dialog, WM_MEASUREITEM, kList, reinterpret_cast<LPARAM>(&measure)), 1);
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(eight.bottom));
    // A menu also sends WM_MEASUREITEM, with control id 0. The handler has to decline it so that
    // the dialog procedure returns FALSE for it.
    MEASUREITEMSTRUCT menu{ODT_MENU, 0, 0, 0, 0, 0};
    EXPECT_EQ(HandleListBoxOwnerDraw(dialog, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&menu)), 0);

    // Each row drawn into a bitmap: the highlight fills a selected row, the window colour
    // another, and each column with a text gets ink in its own place.
    RECT names{0, 0, 16 + 60, 8};  // the CODE column starts at its right edge
    MapDialogRect(dialog, &names);
    const int width = 400, height = measure.itemHeight;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that could not show the system colours compared below.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Counts the pixels in the columns from x0 up to but not including x1 that differ from the
    // background, so above zero means something was drawn there.
    auto inkBetween = [&](int x0, int x1, COLORREF background) {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < height; ++y)
                ink += GetPixel(dc, x, y) != background;
        return ink;
    };
    // Both passes draw into the same bitmap, so the unselected pass must also paint over the
    // highlight left by the first one.
    for (bool selected : {true, false}) {
        DRAWITEMSTRUCT item{ODT_LISTBOX,
                            kList,
                            0,
                            ODA_DRAWENTIRE,
                            selected ? ODS_SELECTED : 0u,
                            GetDlgItem(dialog, kList),
                            dc,
                            {0, 0, width, height},
                            0};
        EXPECT_EQ(HandleListBoxOwnerDraw(dialog, WM_DRAWITEM, kList, reinterpret_cast<LPARAM>(&item)), 1);
        const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        EXPECT_EQ(GetPixel(dc, width - 1, 0), background);
        EXPECT_GT(inkBetween(0, names.right, background), 0) << "number and name";
        EXPECT_GT(inkBetween(names.right, names.right + 40, background), 0) << "code";
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(RecordLists, FieldsChangeOnlyWhenTheUserTypes) {
    Attach({{"Order", "ORD", "*", "UPDT"}, {"Client", "CLI", " ", "READ"}});
    EXPECT_EQ(LoadDetailFieldsFromRow(dialog, kList, 0), 1);
    EXPECT_EQ(Field(kNameField), "Order");
    EXPECT_EQ(Field(kNumberField), "1");
    EXPECT_EQ(IsDlgButtonChecked(dialog, kPublicBox), static_cast<UINT>(BST_CHECKED));
    // UPDT is the second string in the combo box, hence index 1.
    EXPECT_EQ(ComboGetCurSel(dialog, kProfileCombo), 1);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(DetailFieldsChanged(dialog, kList), 0);

    SetDlgText(dialog, kCodeField, "ORDER");
    EXPECT_EQ(DetailFieldsChanged(dialog, kList), 1);
    EXPECT_EQ(DetailFieldChanged(dialog, kList, kCodeField), 1);
    EXPECT_EQ(DetailFieldChanged(dialog, kList, kNameField), 0);

    // Loading another row starts afresh: the code typed for row 0 no longer counts as a change.
    LoadDetailFieldsFromRow(dialog, kList, 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kPublicBox), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(DetailFieldsChanged(dialog, kList), 0);
    // Sets the changed state directly, with no field differing from what was loaded.
    MarkEditRecordChanged(dialog, kList);
    EXPECT_EQ(DetailFieldsChanged(dialog, kList), 1);
    EXPECT_EQ(LoadDetailFieldsFromRow(dialog, kList, 2), 0);  // past the end
}

TEST_F(RecordLists, OneFieldGoesIntoItsCellAndBack) {
    Attach({{"Order", "ORD", " "}});
    LoadDetailFieldsFromRow(dialog, kList, 0);
    CheckDlgButton(dialog, kPublicBox, BST_CHECKED);
    SetDlgText(dialog, kNameField, "Orders");
    StoreOneDetailField(dialog, kList, 0, kPublicBox);
    char cell[8];
    // Seven characters are enough for "Orders" as well as "Order", so the check on the name below
    // could not pass through truncation.
    FormatTableCell(table, 0, kPublic, cell, 7);
    EXPECT_STREQ(cell, "*");
    FormatTableCell(table, 0, kName, cell, 7);
    EXPECT_STREQ(cell, "Order");  // only the one field was stored
    LoadOneDetailField(dialog, kList, 0, kNameField);
    EXPECT_EQ(Field(kNameField), "Order");
}

TEST_F(RecordLists, AddedRowTakesTheTypedPosition) {
    Attach({{"a"}, {"b"}, {"c"}});
    // The cases run in turn on one table, each starting from the rows the previous one left. A
    // position may be 1 up to the row count plus one: with three rows 5 is refused and rows and
    // selection stay as they were, while with five rows 3 puts the new row at index 2.
    const struct {
        const char* position;
        int result;
        const char* rows;
        int selected;
        const char* box;
    } cases[] = {
        {"5", 0, "1:a 2:b 3:c ", 0, "Value must be between 1 and 4."},
        {"1", 1, "1:new 2:a 3:b 4:c ", 0, ""},
        {"", 1, "1:new 2:a 3:b 4:c 5:new ", 4, ""},  // empty: appended
        {"3", 1, "1:new 2:a 3:new 4:b 5:c 6:new ", 2, ""},
    };
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 0, 0);
    for (const auto& c : cases) {
        SetDlgText(dialog, kNameField, "new");
        SetDlgText(dialog, kNumberField, c.position);
        // Neither expected result is -1, so a call that never ran would show up.
        int result = -1;
        const std::string boxes =
            tq::test::BoxTextsShownBy([&] { result = AddListRowFromFields(dialog, kList); });
        EXPECT_EQ(result, c.result) << c.position;
        EXPECT_EQ(Rows(), c.rows) << c.position;
        EXPECT_EQ(Selected(), c.selected) << c.position;
        EXPECT_EQ(Keys().size(), static_cast<size_t>(CountTableRows(table)));
        if (*c.box) {
            EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
        }
    }
    EXPECT_EQ(GetTableRow(table, 0)->flags & RECORD_NEW, RECORD_NEW);
    EXPECT_EQ(DetailFieldsChanged(dialog, kList), 0);  // a fresh edit record
}

TEST_F(RecordLists, AddedRowFindsItsPlaceInASortedList) {
    Attach({{"apple"}, {"cherry"}, {"plum"}}, kName);
    SetDlgText(dialog, kNameField, "banana");
    // The typed position gives way to the sort order: 1 is asked for, but "banana" belongs after
    // "apple" and becomes row 2.
    SetDlgText(dialog, kNumberField, "1");
    EXPECT_EQ(AddListRowFromFields(dialog, kList), 1);
    EXPECT_EQ(Rows(), "1:apple 2:banana 3:cherry 4:plum ");
    EXPECT_EQ(Keys(), "abcp");
    EXPECT_EQ(Selected(), 1);
    SetDlgText(dialog, kNameField, "quince");
    EXPECT_EQ(AddListRowFromFields(dialog, kList), 1);
    EXPECT_EQ(Rows(), "1:apple 2:banana 3:cherry 4:plum 5:quince ");
    EXPECT_EQ(Selected(), 4);
}

TEST_F(RecordLists, UpdatedRowMovesToItsTypedPosition) {
    Attach({{"a"}, {"b"}, {"c"}, {"d"}});
    LoadDetailFieldsFromRow(dialog, kList, 3);
    SetDlgText(dialog, kNameField, "D");
    // Row index 3 moves to position 2, which is index 1, and "b" and "c" each shift down by one.
    // The selection and the changed flag go with the record.
    SetDlgText(dialog, kNumberField, "2");
    EXPECT_EQ(UpdateListRowAt(dialog, kList, 3), 1);
    EXPECT_EQ(Rows(), "1:a 2:D 3:b 4:c ");
    EXPECT_EQ(Keys(), "aDbc");
    EXPECT_EQ(Selected(), 1);
    EXPECT_TRUE(GetTableRow(table, 1)->flags & RECORD_CHANGED);

    // An update adds no row, so the upper limit is the row count, 4, and not one more as when
    // adding.
    SetDlgText(dialog, kNumberField, "9");
    const std::string boxes = tq::test::BoxTextsShownBy([&] { UpdateCurrentListRow(dialog, kList); });
    EXPECT_NE(boxes.find("Value must be between 1 and 4."), std::string::npos) << boxes;
    EXPECT_EQ(Rows(), "1:a 2:D 3:b 4:c ");

    SetDlgText(dialog, kNumberField, "");  // empty: the row keeps its place
    SetDlgText(dialog, kNameField, "d2");
    UpdateCurrentListRow(dialog, kList);
    EXPECT_EQ(Rows(), "1:a 2:d2 3:b 4:c ");
    EXPECT_EQ(Keys(), "adbc");
}

TEST_F(RecordLists, SortingKeepsTheSelectedRecord) {
    // Sorted by name the rows are a, b, c with objects 3, 1, 2, so index 2 is "c". By code, X, Y,
    // Z puts "c" first, and the selection moves from 2 to 0 while the current object is still 2.
    // The keys now come from the code column.
    Attach({{"b", "Z"}, {"c", "X"}, {"a", "Y"}}, kName);
    LoadDetailFieldsFromRow(dialog, kList, 2);  // "c"
    EXPECT_EQ(SortListByColumn(dialog, kList, kCode), 1);
    EXPECT_EQ(Rows(), "1:c 2:a 3:b ");
    EXPECT_EQ(Keys(), "XYZ");
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(GetCurrentListObject(dialog, kList), reinterpret_cast<void*>(std::uintptr_t{2}));
    EXPECT_EQ(SortListByColumn(dialog, kList, 9), 1);  // past the columns: nothing
    EXPECT_EQ(Keys(), "XYZ");
}

// The selection travels with the moved row, so repeated calls carry the same record. Here "a",
// object 1, goes from index 0 to 1 to 2, stays there on the third call, and comes back to 1.
TEST_F(RecordLists, RowsMoveUpAndDownBesideTheirNeighbours) {
    Attach({{"a"}, {"b"}, {"c"}});
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 0, 0);
    MoveCurrentListRowUp(dialog, kList);  // the first row: nothing
    EXPECT_EQ(Rows(), "1:a 2:b 3:c ");
    MoveCurrentListRowDown(dialog, kList);
    EXPECT_EQ(Rows(), "1:b 2:a 3:c ");
    EXPECT_EQ(Keys(), "bac");
    EXPECT_EQ(Selected(), 1);
    MoveCurrentListRowDown(dialog, kList);
    MoveCurrentListRowDown(dialog, kList);  // the last row: nothing
    EXPECT_EQ(Rows(), "1:b 2:c 3:a ");
    EXPECT_EQ(Selected(), 2);
    MoveCurrentListRowUp(dialog, kList);
    EXPECT_EQ(Rows(), "1:b 2:a 3:c ");
    EXPECT_EQ(GetCurrentListObject(dialog, kList), reinterpret_cast<void*>(std::uintptr_t{1}));
}

TEST_F(RecordLists, RefreshingRowsKeepsTheSelection) {
    Attach({{"a"}, {"b"}, {"c"}});
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 1, 0);
    // Writing a cell changes the table alone; the box shows its old keys until its rows are
    // refreshed.
    SetTableCellFromText(table, 0, kName, "x");
    SetTableCellFromText(table, 2, kName, "z");
    // The last index is inclusive, so 3 is out of range for three rows. The whole call is refused,
    // and not even the valid rows are refreshed.
    EXPECT_EQ(RefreshListBoxRows(dialog, kList, 0, 3), 0);  // past the last row
    EXPECT_EQ(Keys(), "abc");
    // A last index of -1 stands for the end of the table, so the third row becomes "z" too.
    EXPECT_EQ(RefreshListBoxRows(dialog, kList, 0, -1), 1);
    EXPECT_EQ(Keys(), "xbz");
    EXPECT_EQ(Selected(), 1);
    SetTableCellFromText(table, 1, kName, "y");
    RedrawCurrentListRow(dialog, kList);
    EXPECT_EQ(Keys(), "xyz");
}

TEST_F(RecordLists, CheckBoxGivesOneOrZeroToATextColumn) {
    Attach({{"a"}});
    // The returned pointer is the table's own definition, so changing it here affects how fields
    // are stored afterwards. Two columns now share one check box, and each gets the state in its
    // own form.
    ColumnDef* profile = GetTableColumn(table, kProfile);
    profile->controlId = kPublicBox;  // the box now feeds the text column too
    TableRecord* record = NewTableRecord(table);
    for (UINT state : {BST_CHECKED, BST_UNCHECKED}) {
        CheckDlgButton(dialog, kPublicBox, state);
        StoreDetailFieldsToRecord(dialog, record);
        char text[8], flag[8];
        FormatRecordCell(record, kProfile, text, 7);
        FormatRecordCell(record, kPublic, flag, 7);
        EXPECT_STREQ(text, state == BST_CHECKED ? "1" : "0");
        EXPECT_STREQ(flag, state == BST_CHECKED ? "*" : " ");
    }
    // This record was never appended to the table, so the test has to free it.
    FreeTableRecord(record);
}

TEST_F(RecordLists, ClearingEmptiesTableAndList) {
    Attach({{"a"}, {"b"}});
    // Deleting a row first gives the table something in its deleted rows, so the check below shows
    // that clearing drops those as well as the live ones.
    DeleteListRowAt(dialog, kList, 0);
    EXPECT_EQ(ClearListControlRows(dialog, kList), 1);
    EXPECT_EQ(CountTableRows(table), 0);
    EXPECT_EQ(CountDeletedRows(table), 0);
    EXPECT_EQ(ListBoxGetCount(dialog, kList), 0);
    EXPECT_EQ(GetCurrentListRecord(dialog, kList), nullptr);
}

}  // namespace

#include "foundation/record_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/name_code_fields.h"
#include "foundation/name_code_rules.h"
#include "foundation/record_lists.h"
#include "foundation/record_table.h"
#include "listview/datatbl.h"
#include "platform/user/automation.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/windows.h"
#include "tests/foundation/box_log.h"

namespace {

// A table with every kind of cell: which of them the grid carries, and in which form.
RecordTable* EveryKindOfCell() {
    const struct {
        const char* name;
        int type;
        int width;
        int listWidth;
    } columns[] = {
        {"N", CELL_ROWNUMBER, 0, 16},   // never shown
        {"NAME", CELL_TEXT, 5, 60},
        {"HIDDEN", CELL_TEXT, 8, 0},    // not shown: no list width
        {"S", CELL_SHORT, 0, 20},
        {"L", CELL_LONG, 0, 20},
        {"F", CELL_FLOAT, 0, 20},
        {"C", CELL_CHAR, 0, 8},
        {"B", CELL_BOOL, 0, 8},
        {"DESC", CELL_LONGTEXT, 0, 20},  // shown, but carries nothing
    };
    ColumnDef defs[std::size(columns)];
    for (size_t i = 0; i < std::size(columns); ++i) {
        InitColumnDefEntry(defs, static_cast<int>(i), columns[i].name, columns[i].type, columns[i].width);
        defs[i].listWidth = columns[i].listWidth;
    }
    RecordTable* table = CreateRecordTable(defs, static_cast<int>(std::size(defs)));
    table->trueChar = '1';
    table->falseChar = '0';
    return table;
}

TEST(RecordGridBuffer, RowBufferCarriesTheShownColumnsInTheirBinaryForm) {
    RecordTable* table = EveryKindOfCell();
    // NAME 5 + 1, S 2, L 4, F 4, C 1, B 4.
    EXPECT_EQ(GetGridRowBufferSize(table), 6 + 2 + 4 + 4 + 1 + 4);
    TableRecord* row = NewTableRecord(table);
    SetRecordCellFromText(row, 1, "Order");
    SetRecordCellFromText(row, 2, "secret");
    SetRecordCellShort(row, 3, -2);
    SetRecordCellLong(row, 4, 123456);
    SetRecordCellFloat(row, 5, 2.5f);
    SetRecordCellChar(row, 6, 'X');
    SetRecordCellBool(row, 7, 1);
    char buffer[64];
    std::memset(buffer, 0x55, sizeof buffer);
    ASSERT_EQ(tq::FillGridRowBuffer(row, buffer, sizeof buffer), 21);
    EXPECT_EQ(std::string(buffer, 6), std::string("Order\0", 6));  // a full cell gets its terminator
    SHORT s;
    LONG l;
    float f;
    int b;
    std::memcpy(&s, buffer + 6, 2);
    std::memcpy(&l, buffer + 8, 4);
    std::memcpy(&f, buffer + 12, 4);
    std::memcpy(&b, buffer + 17, 4);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, 123456);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(buffer[16], 'X');
    EXPECT_EQ(b, 1);
    EXPECT_EQ(buffer[21], 0x55);  // nothing past the row
    EXPECT_EQ(tq::FillGridRowBuffer(row, buffer, 10), 8);  // a short buffer takes whole cells only
    FreeTableRecord(row);
    DestroyRecordTable(table);
}

TEST(RecordGridBuffer, CellValuesAreStoredByTheirType) {
    RecordTable* table = EveryKindOfCell();
    TableRecord* row = NewTableRecord(table);
    const struct {
        int column;
        std::vector<char> value;
        const char* text;
    } cases[] = {
        {1, {'O', 'r', 'd', 'e', 'r', 's', '\0'}, "Order"},  // cut to the byte size
        {1, {'a', '\0', 'b', '\0'}, "a"},
        {3, {'\x07', '\x00'}, "7"},
        {4, {'\x10', '\x27', 0, 0}, "10000"},
        {6, {'Z'}, "Z"},
        {7, {1, 0, 0, 0}, "1"},
        {7, {2, 0, 0, 0}, "0"},  // true only for 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tq::StoreGridCellValue(row, c.column, c.value.data()), 1) << c.text;
        char text[32];
        FormatRecordCell(row, c.column, text, 31);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(tq::StoreGridCellValue(row, 99, "x"), 0);
    FreeTableRecord(row);
    DestroyRecordTable(table);
}

TEST(RecordGridBuffer, ColumnIndexesConvertBetweenTableAndGrid) {
    RecordTable* table = EveryKindOfCell();
    const struct {
        int table, grid;
    } shown[] = {{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};
    for (const auto& c : shown) {
        EXPECT_EQ(TableToGridColumn(table, c.table), c.grid);
        EXPECT_EQ(GridToTableColumn(table, c.grid), c.table);
    }
    EXPECT_EQ(TableToGridColumn(table, 0), -1);  // row number
    EXPECT_EQ(TableToGridColumn(table, 2), -1);  // no list width
    EXPECT_EQ(TableToGridColumn(table, 9), 9);   // past the columns: unchanged
    EXPECT_EQ(GridToTableColumn(table, 7), 7);
    EXPECT_EQ(GridToTableColumn(table, 20), 20);
    DestroyRecordTable(table);
}

TEST(RecordGridBuffer, NewRowsAreKeptOnceChangedAndFoundByRecord) {
    RecordTable* table = EveryKindOfCell();
    TableRecord* rows[3];
    for (auto*& r : rows) {
        r = NewTableRecord(table);
        AppendTableRow(table, r);
    }
    const struct {
        WORD flags;
        int keep;
    } cases[] = {{0, 1}, {RECORD_NEW, 0}, {RECORD_NEW | RECORD_CHANGED, 1}, {RECORD_CHANGED, 1}};
    for (const auto& c : cases) {
        rows[1]->flags = c.flags;
        EXPECT_EQ(IsRowToKeep(rows[1]), c.keep) << c.flags;
    }
    EXPECT_EQ(FindRecordRow(rows[2]), 2);
    TableRecord* loose = NewTableRecord(table);
    EXPECT_EQ(FindRecordRow(loose), -1);
    FreeTableRecord(loose);
    DestroyRecordTable(table);
}

// Name and code cells of a bound list, checked as the dialogs check them.
class GridNameCodeCells : public ::testing::Test {
protected:
    static constexpr int kList = 300;
    static constexpr int kNameCol = 0;
    static constexpr int kCodeCol = 1;
    void SetUp() override {
        tq::automation::Reset();
        tq::RegisterStandardControls();
        SetDefaultNameRules();
        SetDefaultCodeRules();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TestGridCellsDialog";
        RegisterClass(&wc);
        dialog = CreateWindow("TestGridCellsDialog", "Projects", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, dialog,
                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kList)), nullptr, nullptr);
        ColumnDef defs[2];
        InitColumnDefEntry(defs, kNameCol, "NAME", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kCodeCol, "CODE", CELL_TEXT, 30);
        defs[0].listWidth = defs[1].listWidth = 60;
        table = CreateRecordTable(defs, 2);
        AttachTableToListControl(dialog, kList, table);
    }
    void TearDown() override {
        DestroyControlRecordTable(dialog, kList);
        DestroyWindow(dialog);
        UnregisterClass("TestGridCellsDialog", nullptr);
        tq::automation::Reset();
    }
    TableRecord* Row(const char* name, const char* code) {
        TableRecord* r = NewTableRecord(table);
        SetRecordCellFromText(r, kNameCol, name);
        SetRecordCellFromText(r, kCodeCol, code);
        AppendTableRow(table, r);
        return r;
    }
    std::string Cell(const TableRecord* r, int column) {
        char text[64];
        FormatRecordCell(r, column, text, 63);
        return text;
    }
    HWND dialog = nullptr;
    RecordTable* table = nullptr;
};

TEST_F(GridNameCodeCells, EmptyCellsAreDerivedAndTextsChecked) {
    const struct {
        const char* name;
        const char* code;
        bool withName, withCode;
        int result;  // 65535, or the column to correct
        const char* nameAfter;
        const char* codeAfter;
        const char* box;
    } cases[] = {
        {"Customer order", "", true, true, GRID_ROW_VALID, "Customer order", "CUSTOMER_ORDER", ""},
        {"", "ORDER_LINE", true, true, GRID_ROW_VALID, "order_line", "ORDER_LINE", ""},
        {"  Order \t line ", "OL", true, true, GRID_ROW_VALID, "Order line", "OL", ""},
        {"", " ", true, true, kCodeCol, "", " ", "Code must be entered !"},
        {"Order", "ORDER LINE", true, true, kCodeCol, "Order", "ORDER LINE", "Invalid code."},
        {"a+b", "AB", true, true, kNameCol, "a+b", "AB", "Invalid name."},
        {"", "X", true, false, kNameCol, "", "X", "Name must be entered !"},
        {"n", "", false, true, kCodeCol, "n", "", "Code must be entered !"},
    };
    for (const auto& c : cases) {
        TableRecord* r = Row(c.name, c.code);
        char name[31] = "", code[31] = "";
        int result = -1;
        const std::string boxes = tq::test::BoxTextsShownBy([&] {
            result = CheckNameCodeCells(dialog, kList, r, kCodeCol, kNameCol, c.withCode ? code : nullptr,
                                        c.withName ? name : nullptr);
        });
        EXPECT_EQ(result, c.result) << c.name << "/" << c.code;
        EXPECT_EQ(Cell(r, kNameCol), c.nameAfter) << c.name << "/" << c.code;
        EXPECT_EQ(Cell(r, kCodeCol), c.codeAfter) << c.name << "/" << c.code;
        if (*c.box) {
            EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
            EXPECT_STREQ(name, c.nameAfter);
            EXPECT_STREQ(code, c.codeAfter);
            EXPECT_TRUE(r->flags & RECORD_CHANGED);
        }
    }
}

TEST_F(GridNameCodeCells, UnchangedTextsLeaveTheRowUnchanged) {
    TableRecord* r = Row("Order", "ORDER");
    char name[31], code[31];
    EXPECT_EQ(CheckNameCodeCells(dialog, kList, r, kCodeCol, kNameCol, code, name), GRID_ROW_VALID);
    EXPECT_EQ(r->flags & RECORD_CHANGED, 0);
}

TEST_F(GridNameCodeCells, DuplicateNamesAndCodesAreRefusedWithTheirMessages) {
    Row("\xc9tat", "ETAT");
    TableRecord* fresh = Row("etat", "ETAT2");  // new rows have no object yet and still count
    TableRecord* other = Row("Client", "etat");
    const struct {
        TableRecord* row;
        bool name;
        int result;
        const char* box;
    } cases[] = {
        {fresh, true, 0, "of same name (etat) already exists. Please choose another name."},
        {fresh, false, 1, ""},
        {other, true, 1, ""},
        {other, false, 1, ""},  // codes compare exactly
    };
    for (const auto& c : cases) {
        int result = -1;
        const std::string boxes = tq::test::BoxTextsShownBy([&] {
            result = c.name ? CheckGridNameUnique(dialog, kList, kNameCol, 0, nullptr, c.row)
                            : CheckGridCodeUnique(dialog, kList, kCodeCol, 0, nullptr, c.row);
        });
        EXPECT_EQ(result, c.result) << c.box;
        if (*c.box) {
            EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
        }
    }
    SetRecordCellFromText(other, kCodeCol, "ETAT");
    const std::string boxes = tq::test::BoxTextsShownBy(
        [&] { EXPECT_EQ(CheckGridCodeUnique(dialog, kList, kCodeCol, 0, nullptr, other), 0); });
    EXPECT_NE(boxes.find("of same code (ETAT) already exists. Please choose another code."), std::string::npos)
        << boxes;
}

}  // namespace

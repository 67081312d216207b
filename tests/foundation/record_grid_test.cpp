// The grid layer in three steps: the row buffer and its conversions, the name and code checks
// of a bound list, then a real list dialog whose grid is bound to a record table and driven
// as a user drives it. The dialog records what it hears, so the order of its messages is
// tested as well as the table's rows.

#include "foundation/records/record_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/name_code_fields.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "listview/datatbl.h"
#include "platform/user/automation.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/windows.h"
#include "tests/foundation/box_log.h"
#include "tests/support/dialog_template.h"
#include "tests/support/stand_in_dialog.h"

namespace {

// A table with every kind of cell: which of them the grid carries, and in which form.
RecordTable* EveryKindOfCell() {
    // The tests below use positions in this array as column numbers: 1 is NAME, 3 is S, 7 is B, 8
    // is DESC. A column added or moved here changes all of those literals and the expected row
    // size.
    const struct {
        const char* name;
        int type;
        int width;
        int listWidth;
    } columns[] = {
        {"N", CELL_ROWNUMBER, 0, 16},                               // never shown
        {"NAME", CELL_TEXT, 5, 60},   {"HIDDEN", CELL_TEXT, 8, 0},  // not shown: no list width
        {"S", CELL_SHORT, 0, 20},     {"L", CELL_LONG, 0, 20},
        {"F", CELL_FLOAT, 0, 20},     {"C", CELL_CHAR, 0, 8},
        {"B", CELL_BOOL, 0, 8},       {"DESC", CELL_LONGTEXT, 0, 20},  // shown, but carries nothing
    };
    ColumnDef defs[std::size(columns)];
    for (size_t i = 0; i < std::size(columns); ++i) {
        InitColumnDefEntry(defs, static_cast<int>(i), columns[i].name, columns[i].type, columns[i].width);
        // The list width decides whether a column is shown, except for the row number, which stays
        // out of the grid in spite of its width of 16.
        defs[i].listWidth = columns[i].listWidth;
    }
    RecordTable* table = CreateRecordTable(defs, static_cast<int>(std::size(defs)));
    // These characters are the text form of a bool cell, which is why the conversion test expects
    // "1" and "0".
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
    // HIDDEN gets a value so that copying it by mistake would shift every later offset.
    SetRecordCellFromText(row, 2, "secret");
    SetRecordCellShort(row, 3, -2);
    SetRecordCellLong(row, 4, 123456);
    SetRecordCellFloat(row, 5, 2.5f);
    SetRecordCellChar(row, 6, 'X');
    SetRecordCellBool(row, 7, 1);
    char buffer[64];
    // The fill pattern makes a write past the end of the row visible in the byte after it.
    std::memset(buffer, 0x55, sizeof buffer);
    ASSERT_EQ(tq::FillGridRowBuffer(row, buffer, sizeof buffer), 21);
    EXPECT_EQ(std::string(buffer, 6), std::string("Order\0", 6));  // a full cell gets its terminator
    SHORT s;
    LONG l;
    float f;
    int b;
    // Cells are packed without padding: NAME at 0, S at 6, L at 8, F at 12, C at 16, B at 17.
    // Since B is not aligned, the values are copied out and not read through a cast pointer.
    std::memcpy(&s, buffer + 6, 2);
    std::memcpy(&l, buffer + 8, 4);
    std::memcpy(&f, buffer + 12, 4);
    std::memcpy(&b, buffer + 17, 4);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, 123456);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(buffer[16], 'X');
    EXPECT_EQ(b, 1);
    EXPECT_EQ(buffer[21], 0x55);                           // nothing past the row
    // NAME takes 6 bytes and S 2, which makes 8. L would end at byte 12, past the 10 available, so
    // it is left out as a whole.
    EXPECT_EQ(tq::FillGridRowBuffer(row, buffer, 10), 8);  // a short buffer takes whole cells only
    FreeTableRecord(row);
    DestroyRecordTable(table);
}

TEST(RecordGridBuffer, CellValuesAreStoredByTheirType) {
    RecordTable* table = EveryKindOfCell();
    TableRecord* row = NewTableRecord(table);
    // The values are raw bytes in the form the grid uses, lowest byte first: 10 27 00 00 is
    // 0x2710, which is 10000. Each is stored and then read back as text, so both directions must
    // agree on the type of the column.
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
        // The length passed is one less than the array, here and in the other tests, which leaves
        // a byte for the terminator.
        FormatRecordCell(row, c.column, text, 31);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(tq::StoreGridCellValue(row, 99, "x"), 0);
    FreeTableRecord(row);
    DestroyRecordTable(table);
}

TEST(RecordGridBuffer, ColumnIndexesConvertBetweenTableAndGrid) {
    RecordTable* table = EveryKindOfCell();
    // N and HIDDEN are skipped in the count, so table column 1 is grid column 0 and table column 3
    // is grid column 1. DESC has a grid column although it adds no bytes to the row buffer.
    const struct { int table, grid; } shown[] = {{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};
    for (const auto& c : shown) {
        EXPECT_EQ(TableToGridColumn(table, c.table), c.grid);
        EXPECT_EQ(GridToTableColumn(table, c.grid), c.table);
    }
    EXPECT_EQ(TableToGridColumn(table, 0), -1);  // row number
    EXPECT_EQ(TableToGridColumn(table, 2), -1);  // no list width
    EXPECT_EQ(TableToGridColumn(table, 9), 9);   // past the columns: unchanged
    // Seven columns are shown, with grid indexes 0 to 6. Index 7 has no table column and comes
    // back as it was given, although 7 is also a valid table index, so the result alone does not
    // tell a caller that the index was out of range.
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
    // The one combination that is dropped is a new row nobody changed. A row without RECORD_NEW is
    // kept whether or not it was changed.
    const struct {
        WORD flags;
        int keep;
    } cases[] = {{0, 1}, {RECORD_NEW, 0}, {RECORD_NEW | RECORD_CHANGED, 1}, {RECORD_CHANGED, 1}};
    for (const auto& c : cases) {
        rows[1]->flags = c.flags;
        EXPECT_EQ(IsRowToKeep(rows[1]), c.keep) << c.flags;
    }
    EXPECT_EQ(FindRecordRow(rows[2]), 2);
    // The record has the table's layout but was not appended, so it has no row number. The test
    // must free it itself, while the appended ones are left to the table.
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
        // Prompts, keyboard state and the name and code rules outlive a single test, so each test
        // starts by putting them back to their defaults.
        tq::automation::Reset();
        tq::RegisterStandardControls();
        SetDefaultNameRules();
        SetDefaultCodeRules();
        dialog = tq::test::CreateStandInDialog("TestGridCellsDialog", "Projects", 300, 200);
        // A plain list box is enough here: the checks need a control with a table attached, not a
        // grid.
        tq::test::CreateChildControl(dialog, "ListBox", kList, 0, 0, 0, 200, 100);
        ColumnDef defs[2];
        InitColumnDefEntry(defs, kNameCol, "NAME", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kCodeCol, "CODE", CELL_TEXT, 30);
        defs[0].listWidth = defs[1].listWidth = 60;
        table = CreateRecordTable(defs, 2);
        AttachTableToListControl(dialog, kList, table);
    }
    void TearDown() override {
        // The table is reached through the dialog and the control id, so it has to be destroyed
        // while the dialog still exists.
        DestroyControlRecordTable(dialog, kList);
        tq::test::DestroyStandInDialog(dialog, "TestGridCellsDialog");
        tq::automation::Reset();
    }
    // The record is appended as well as filled, because the uniqueness checks compare against the
    // rows of the table. The table owns it; the returned pointer is for looking at it.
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
    // An empty cell is derived from the other one when both buffers are asked for: "Customer
    // order" gives CUSTOMER_ORDER. With one buffer null there is no deriving, so the empty name
    // beside code X is refused. When both cells are blank, the code is the one reported. A refused
    // row keeps its texts exactly as typed, so that the user can correct them.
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
        // A value that no case expects, so a check that was not run cannot pass for a result.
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
            // Each accepted case rewrites at least one cell, by deriving it or by tidying its
            // blanks, and that must mark the row. Filling cells through Row() does not, as the
            // next test shows.
            EXPECT_TRUE(r->flags & RECORD_CHANGED);
        }
    }
}

TEST_F(GridNameCodeCells, UnchangedTextsLeaveTheRowUnchanged) {
    TableRecord* r = Row("Order", "ORDER");
    char name[31], code[31];
    // Nothing needs deriving or tidying here, so the check must not mark the row; otherwise merely
    // leaving a row would make it count as edited.
    EXPECT_EQ(CheckNameCodeCells(dialog, kList, r, kCodeCol, kNameCol, code, name), GRID_ROW_VALID);
    EXPECT_EQ(r->flags & RECORD_CHANGED, 0);
}

TEST_F(GridNameCodeCells, DuplicateNamesAndCodesAreRefusedWithTheirMessages) {
    // \xc9 is a capital E with an acute accent in the Western Windows code page. The name "etat"
    // below collides with it, so names are compared without regard to case or accents.
    Row("\xc9tat", "ETAT");
    TableRecord* fresh = Row("etat", "ETAT2");  // new rows have no object yet and still count
    TableRecord* other = Row("Client", "etat");
    // The accepted cases also show that a row is not compared with itself: each text is in the
    // table already, in the very row being checked.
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
            result = c.name ? tq::CheckGridRowNameUnique(dialog, kList, kNameCol, c.row)
                            : tq::CheckGridRowCodeUnique(dialog, kList, kCodeCol, c.row);
        });
        EXPECT_EQ(result, c.result) << c.box;
        if (*c.box) {
            EXPECT_NE(boxes.find(c.box), std::string::npos) << boxes;
        } else {
            EXPECT_EQ(boxes, "");
        }
    }
    // Now the code matches that of the first row letter for letter, which is the difference from
    // the accepted "etat" above.
    SetRecordCellFromText(other, kCodeCol, "ETAT");
    const std::string boxes = tq::test::BoxTextsShownBy(
        [&] { EXPECT_EQ(tq::CheckGridRowCodeUnique(dialog, kList, kCodeCol, other), 0); });
    EXPECT_NE(boxes.find("of same code (ETAT) already exists. Please choose another code."),
              std::string::npos)
        << boxes;
}

}  // namespace

// A list dialog as the program's: a grid of the list-view library bound to a record table,
// with detail fields beside it, driven through the grid layer.
namespace {

namespace automation = tq::automation;
namespace res = tq::res;

constexpr int kGrid = 100;
constexpr int kDescField = 110;
constexpr int kAuthorField = 111;

// Columns of the sub-model table; the shown ones match the grid's DICListSubm columns.
enum Column { kName, kCode, kAuthor, kPublic, kNumber, kDesc };

// One message as the dialog received it. For the row messages the parameter is the row, for
// WM_COMMAND it is the id of the field.
struct Heard {
    UINT message;  // GDM_... or WM_COMMAND from a field
    LPARAM param;
    // Lets a test compare the whole sequence of messages with one EXPECT_EQ, so that order,
    // repeats and extra messages all count.
    bool operator==(const Heard&) const = default;
};

// GoogleTest calls this to show a Heard when a comparison fails. Messages are printed as their
// distance from GDM_VALIDATEROW, and smaller numbers as they are.
void PrintTo(const Heard& h, std::ostream* out) {
    *out << "{" << (h.message >= GDM_VALIDATEROW ? h.message - GDM_VALIDATEROW : h.message) << ", " << h.param
         << "}";
}

std::string Describe(const std::vector<Heard>& heard) {
    std::string out;
    for (const Heard& h : heard)
        out += std::to_string(h.message >= GDM_VALIDATEROW ? h.message - GDM_VALIDATEROW : h.message) + ":" +
               std::to_string(h.param) + " ";
    return out;
}

// Runs each test against a real modeless dialog. User actions go in through the automation
// helpers, the grid layer answers by sending messages to DialogProc, and the test then compares
// three things that must agree: the grid, the table and the detail fields. DialogProc is static
// and finds the running test through the current pointer, so there can be one such dialog at a
// time.
class BoundGrid : public ::testing::Test {
protected:
    // The library must stay loaded as long as a window of its class exists, so it is loaded once
    // for all tests and freed after the last dialog is gone.
    static void SetUpTestSuite() { library = LoadLibrary(TQ_DATATBL_LIBRARY); }
    static void TearDownTestSuite() {
        if (library)
            FreeLibrary(library);
        library = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the grid library did not load";
        automation::Reset();
        SetDefaultNameRules();
        SetDefaultCodeRules();
        // Set before the dialog is created, so that messages sent during creation already find the
        // test.
        current = this;
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        static const res::DialogControl controls[] = {
            {TQ_DATATBL_CLASS, "DICListSubm", false, kGrid, kChild | WS_BORDER, 0, 0, 4, 4, 230, 90},
            {"EDIT", "", false, kDescField, kChild, 0, 0, 4, 100, 120, 12},
            {"EDIT", "", false, kAuthorField, kChild, 0, 0, 130, 100, 80, 12},
            {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 4, 120, 40, 14},
        };
        const res::DialogTemplate t =
            tq::test::MakeDialogTemplate("Sub-models", 240, 140, controls, WS_VISIBLE);
        dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, DialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        grid = GetDlgItem(dialog, kGrid);
        ASSERT_EQ(IsGridControl(dialog, kGrid), 1);

        // The tests rely on the two ways a column can have a field: AUTHOR is shown in the grid
        // and also has one, while DESC has no list width and can be seen in its field alone.
        const struct {
            const char* name;
            int type, width, listWidth, field;
        } columns[] = {
            {"NAME", CELL_TEXT, 30, 72, 0},
            {"CODE", CELL_TEXT, 30, 72, 0},
            {"AUTHOR", CELL_TEXT, 30, 72, kAuthorField},
            {"P", CELL_BOOL, 0, 8, 0},
            {"N", CELL_SHORT, 0, 8, 0},
            {"DESC", CELL_TEXT, 40, 0, kDescField},
        };
        ColumnDef defs[std::size(columns)];
        for (size_t i = 0; i < std::size(columns); ++i) {
            InitColumnDefEntry(defs, static_cast<int>(i), columns[i].name, columns[i].type, columns[i].width);
            defs[i].listWidth = columns[i].listWidth;
            defs[i].controlId = columns[i].field;
        }
        table = CreateRecordTable(defs, static_cast<int>(std::size(defs)));
        AttachTableToListControl(dialog, kGrid, table);
        SetGridFontAndBoolChars(dialog, kGrid, table);
    }
    void TearDown() override {
        // The dialog is null when an assertion in SetUp failed, and TearDown runs even then. The
        // table goes first because it is found through the dialog.
        if (dialog) {
            DestroyControlRecordTable(dialog, kGrid);
            DestroyWindow(dialog);
        }
        current = nullptr;
        // An answer still queued means that a message box the test prepared for did not appear,
        // and this makes the test fail.
        EXPECT_EQ(automation::PendingAnswers(), std::vector<std::string>{});
        automation::Reset();
    }

    // Rows of (name, code, author, public); numbered, described, sorted on the name, loaded
    // as the list dialogs load them.
    void Load(std::initializer_list<std::vector<const char*>> rows) {
        // Numbers follow the order of loading, not of sorting, so a test can recognise a row after
        // the sort has moved it.
        short n = 1;
        for (const auto& cells : rows) {
            TableRecord* r = NewTableRecord(table);
            // A row may give fewer cells than there are columns; the rest keep the value of a new
            // record. Rows are added to those the table already has, so a second Load needs
            // ClearTableRows first.
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                SetRecordCellFromText(r, c, cells[c]);
            SetRecordCellShort(r, kNumber, n);
            SetRecordCellFromText(r, kDesc, ("about " + std::string(cells.begin()[0])).c_str());
            AppendTableRow(table, r);
            ++n;
        }
        table->sortColumn = kName;
        SetGridFirstLoad(dialog, kGrid, 0);
        LoadGridFromTable(dialog, kGrid);
        SortGridByColumn(dialog, kGrid, kName);
        SetFocus(grid);
        automation::PumpMessages();
        // Loading, sorting and setting the focus cause messages too. They are pumped first and
        // then forgotten, so that a test hears just what its own actions cause.
        heard.clear();
    }

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
        // The grid asks for its rows while it is being created and painted, so these requests are
        // answered first and do not depend on a running test.
        if (AnswerGridRowTextRequest(dialog, msg, wParam, lParam))
            return TRUE;
        BoundGrid* t = current;
        if (msg == WM_INITDIALOG || !t)
            return msg == WM_INITDIALOG;
        // Notifications of the grid itself are handed on to the grid layer and not recorded.
        if (msg == WM_COMMAND && LOWORD(wParam) == kGrid) {
            HandleGridNotification(dialog, kGrid, HIWORD(wParam));
            return TRUE;
        }
        // A field's id with notification code 0xFFFF is how the dialog learns that the grid cell
        // belonging to that field was edited. No row number comes with it.
        if (msg == WM_COMMAND && HIWORD(wParam) == 0xFFFF) {
            t->heard.push_back({WM_COMMAND, LOWORD(wParam)});
            return TRUE;
        }
        // The range test depends on the GDM_ messages being numbered without gaps from
        // GDM_VALIDATEROW to GDM_CHOOSEVALUE.
        if (msg < GDM_VALIDATEROW || msg > GDM_CHOOSEVALUE)
            return FALSE;
        EXPECT_EQ(wParam, static_cast<WPARAM>(kGrid));
        // The parameter of GDM_NEWRECORD is a pointer to the record, which no expected list could
        // name, so 0 is recorded in its place.
        t->heard.push_back({msg, msg == GDM_NEWRECORD ? 0 : lParam});
        LRESULT answer = 0;
        if (msg == GDM_VALIDATEROW)
            answer =
                t->validate ? t->validate(static_cast<int>(lParam)) : t->Validate(static_cast<int>(lParam));
        if (msg == GDM_DERIVE)
            DeriveNameOrCodeCell(dialog, kGrid, kCode, kName);
        // A default is set on the record while it is being made, before its row is loaded, so the
        // field shows it at once.
        if (msg == GDM_NEWRECORD)
            SetRecordCellFromText(reinterpret_cast<TableRecord*>(lParam), kAuthor, "me");
        // A dialog procedure returns whether it handled the message; the real answer travels in
        // DWLP_MSGRESULT. Without this line the sender would not see the column that validation
        // asks to correct.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, answer);
        return TRUE;
    }

    // The dialog's validation: name and code by the rules, unique in the list.
    int Validate(int row) {
        TableRecord* record = GetTableRow(table, row);
        char code[31], name[31];
        // The form of name and code comes first because it may fill an empty cell. The uniqueness
        // checks after it then see the derived text as well. The answer is the column to correct
        // or GRID_ROW_VALID.
        const int answer = CheckNameCodeCells(dialog, kGrid, record, kCode, kName, code, name);
        if (answer != GRID_ROW_VALID)
            return answer;
        if (!tq::CheckGridRowNameUnique(dialog, kGrid, kName, record))
            return kName;
        if (!tq::CheckGridRowCodeUnique(dialog, kGrid, kCode, record))
            return kCode;
        return GRID_ROW_VALID;
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(grid, msg, w, l); }
    // What the grid shows in a text column of a row.
    std::string Shown(int gridColumn, LONG row) {
        char cell[64] = "";
        // The cell being read is separate from the current cell, so Names() can walk over all rows
        // without moving the current row.
        Send(DTM_SETACCESS, gridColumn, row);
        Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
        return cell;
    }
    // Names down the grid and down the table; both must agree.
    std::string Names() {
        // Each name is followed by a blank, so a row without a name still shows up, as a blank of
        // its own.
        std::string shown, held;
        const LRESULT rows = Send(DTM_GETROWCOUNT);
        for (LONG i = 0; i < rows; ++i)
            shown += Shown(0, i) + " ";
        for (int i = 0; i < CountTableRows(table); ++i) {
            char name[32];
            FormatTableCell(table, i, kName, name, 31);
            held += std::string(name) + " ";
        }
        EXPECT_EQ(shown, held) << "grid and table out of step";
        return shown;
    }
    std::string Field(int id) {
        char text[64] = "";
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    void ClickCell(int column, LONG row, UINT keys = 0) {
        // The top member carries the row number into the request and is then overwritten with the
        // cell's real position.
        RECT rc{0, row, 0, 0};
        ASSERT_TRUE(Send(DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        if (keys & MK_CONTROL)
            automation::SetKeyDown(VK_CONTROL, true);
        // The click goes to the middle of the cell, clear of its borders. With Ctrl held it adds
        // the row to the selection.
        automation::Click(grid, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        automation::PumpMessages();
        // Releases Ctrl again, so that the next key or click is not taken as a Ctrl combination.
        automation::ResetKeyboard();
    }
    // Types a new value into a cell, as a user does: click, type, Enter.
    void TypeIntoCell(int column, LONG row, const std::string& text) {
        ClickCell(column, row);
        automation::TypeText(text);  // the first key opens the cell's editor, which takes the others
        automation::PumpMessages();
        automation::PressKey(VK_RETURN);
        automation::PumpMessages();
    }
    void Key(int vk) {
        automation::PressKey(vk);
        automation::PumpMessages();
    }
    LONG CurrentRow() { return static_cast<LONG>(Send(DTM_GETCURROW)); }
    // Collects the texts of all message boxes since the prompts were last cleared; a test that
    // wants just the latest clears them first.
    std::string Boxes() {
        std::string out;
        for (const auto& p : automation::Prompts())
            if (p.kind == "MessageBox")
                out += p.text + "\n";
        return out;
    }

    static inline HMODULE library = nullptr;
    static inline BoundGrid* current = nullptr;
    HWND dialog = nullptr;
    HWND grid = nullptr;
    RecordTable* table = nullptr;
    std::vector<Heard> heard;
    std::function<int(int)> validate;  // replaces the dialog's validation when set
};

TEST_F(BoundGrid, ShowsTheTableRowsAndTheCurrentRowInItsFields) {
    Load({{"Gamma", "GAMMA", "cy", "1"}, {"Alpha", "ALPHA", "ann", "0"}, {"Beta", "BETA", "bob", "1"}});
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 3);
    EXPECT_EQ(Names(), "Alpha Beta Gamma ");
    EXPECT_EQ(Shown(1, 2), "GAMMA");
    // DTM_GETCELL writes a cell in its binary form, so the variable must have the column's size:
    // an int for the check column, a short for the number.
    int check = -1;
    short number = -1;
    Send(DTM_SETACCESS, 3, 2);
    Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(&check));
    Send(DTM_SETACCESS, 4, 2);
    Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(&number));
    EXPECT_EQ(check, 1);
    // Gamma was loaded first and so has number 1, although it now stands in row 2.
    EXPECT_EQ(number, 1);
    // The first row was current when the table was sorted: it still is, where it went.
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_EQ(Field(kDescField), "about Gamma");
    EXPECT_EQ(Field(kAuthorField), "cy");
    EXPECT_EQ(ListBoxGetCount(dialog, kGrid), 3);
    EXPECT_EQ(ListBoxGetCurSel(dialog, kGrid), 2);
}

TEST_F(BoundGrid, RowRequestsAreAnsweredFromTheTable) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    std::vector<char> buffer(kDataTblMaxRowBytes);
    // The row member is what the grid asks about, and given is what must stand there afterwards.
    // First and last ignore the row asked for; previous from row 0 has no answer and leaves the
    // row alone.
    const struct {
        UINT message;
        LONG row;
        SHORT result;
        LONG given;
    } cases[] = {
        {DTR_ROW, 1, 0, 1},      {DTR_ROW, 5, DT_ROW_PAST_END, 5},      {DTR_FIRST, 2, 0, 0},
        {DTR_LAST, 0, 0, 2},     {DTR_PREVIOUS, 0, DT_ROW_PAST_END, 0}, {DTR_NEXT, 1, 0, 2},
        {DTR_PERCENT, 50, 0, 0},  // fewer than 100 rows: row 0
    };
    for (const auto& c : cases) {
        // The result starts at -1, which no case expects, so it has to be written even when the
        // answer is 0.
        DataTblRowRequest request{-1, c.row, buffer.data()};
        EXPECT_EQ(AnswerGridRowTextRequest(dialog, c.message, kGrid, reinterpret_cast<LPARAM>(&request)), 1);
        EXPECT_EQ(request.result, c.result) << c.message << " " << c.row;
        EXPECT_EQ(request.row, c.given) << c.message << " " << c.row;
    }
    // A message that is not a row request is declined without looking at its parameter, which is
    // null here.
    EXPECT_EQ(AnswerGridRowTextRequest(dialog, WM_USER + 113, kGrid, 0), 0);
    EXPECT_EQ(AnswerGridRowTextRequest(dialog, DTR_ROW, kDescField, 0), 0);  // no grid there
}

TEST_F(BoundGrid, AnEditedCellReachesTheTable) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    // Enter closes the cell's editor but does not leave the row, so the value and the changed flag
    // reach the table before any validation.
    TypeIntoCell(1, 1, "BETA2");
    EXPECT_EQ(Shown(1, 1), "BETA2");
    char code[32];
    FormatTableCell(table, 1, kCode, code, 31);
    EXPECT_STREQ(code, "BETA2");
    EXPECT_TRUE(GetTableRow(table, 1)->flags & RECORD_CHANGED);
    EXPECT_FALSE(GetTableRow(table, 0)->flags & RECORD_CHANGED);

    ClickCell(3, 1);  // the check column toggles at once
    // The rows were loaded without a public cell, so one click turns it from off to on.
    int flag = 0;
    TestRecordCellBool(GetTableRow(table, 1), kPublic, &flag);
    EXPECT_EQ(flag, 1);
}

TEST_F(BoundGrid, EditingTheSortColumnResortsWithTheRowStayingCurrent) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    // Zeta moves from row 0 to row 2 as soon as the edit ends. The current row has to follow the
    // record and not stay at the number.
    TypeIntoCell(0, 0, "Zeta");
    EXPECT_EQ(Names(), "Beta Gamma Zeta ");
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_EQ(Field(kDescField), "about Alpha");  // its fields came along
}

TEST_F(BoundGrid, AnEditOfAFieldBoundColumnGoesToTheField) {
    Load({{"Alpha", "ALPHA", "ann"}});
    TypeIntoCell(2, 0, "zoe");
    // The edit is not written to the record. The dialog is told which field is concerned, and the
    // table still holds "ann".
    EXPECT_EQ(heard, (std::vector<Heard>{{WM_COMMAND, kAuthorField}}));
    char author[32];
    FormatTableCell(table, 0, kAuthor, author, 31);
    EXPECT_STREQ(author, "ann");
}

TEST_F(BoundGrid, TheDialogHearsItsMessagesInOrder) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    ClickCell(0, 1);
    // The row being left is judged and stored before the new one is loaded. The loaded and changed
    // pair arrives twice for one click, and the test fixes that too.
    const std::vector<Heard> moved{{GDM_VALIDATEROW, 0}, {GDM_ROWSTORED, 0}, {GDM_ROWLOADED, 1},
                                   {GDM_ROWSCHANGED, 0}, {GDM_ROWLOADED, 1}, {GDM_ROWSCHANGED, 0}};
    EXPECT_EQ(heard, moved) << Describe(heard);

    heard.clear();
    automation::PressKey('D', MK_CONTROL);
    automation::PumpMessages();
    Key(VK_F4);
    // The current cell is column 0 of row 1, so the parameter 0 of these two messages is not the
    // row.
    EXPECT_EQ(heard, (std::vector<Heard>{{GDM_DERIVE, 0}, {GDM_CHOOSEVALUE, 0}})) << Describe(heard);

    heard.clear();
    EXPECT_EQ(AppendGridRow(dialog, kGrid), 1);
    // Row 1 must be accepted and stored before a record is made for the new one. GDM_NEWRECORD
    // comes before row 2 is loaded, which is why the author set there is in the field straight
    // away.
    const std::vector<Heard> appended{{GDM_VALIDATEROW, 1},
                                      {GDM_ROWSTORED, 1},
                                      {GDM_NEWRECORD, 0},
                                      {GDM_ROWSCHANGED, 0},
                                      {GDM_ROWLOADED, 2}};
    EXPECT_EQ(heard, appended) << Describe(heard);
    EXPECT_EQ(Field(kAuthorField), "me");  // the dialog's default
}

TEST_F(BoundGrid, LeavingARefusedRowKeepsTheGridOnIt) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    // The cell accepts the bad code; it is judged when the row is left.
    TypeIntoCell(1, 1, "BAD CODE");
    // The box opens inside the click below, so its answer has to be queued beforehand.
    automation::AnswerMessageBox("Invalid code.", IDOK);
    ClickCell(0, 2);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Send(DTM_GETCURCOL), 1);  // on the code to correct
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_NE(Boxes().find("Invalid code."), std::string::npos);
    EXPECT_EQ(Field(kDescField), "about Beta");
}

TEST_F(BoundGrid, ADuplicateNameOrCodeIsRefusedWithItsMessage) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    const struct {
        int column;
        const char* typed;
        const char* box;
    } cases[] = {
        {0, "alpha", "of same name (alpha) already exists. Please choose another name."},
        {1, "GAMMA", "of same code (GAMMA) already exists. Please choose another code."},
    };
    for (const auto& c : cases) {
        automation::ClearPrompts();
        // Starts each case from row 1. Typing "alpha" re-sorts the list, but it sorts beside Alpha
        // and so stays in row 1, where the checks expect it.
        ClickCell(0, 1);
        TypeIntoCell(c.column, 1, c.typed);
        automation::AnswerMessageBox(c.box, IDOK);
        Key(VK_DOWN);
        EXPECT_EQ(CurrentRow(), 1) << c.typed;
        EXPECT_EQ(Send(DTM_GETCURCOL), c.column) << c.typed;
        EXPECT_NE(Boxes().find(c.box), std::string::npos) << Boxes();
        // Each refusal shows its own box and uses up one answer, so the second attempt needs
        // another.
        automation::AnswerMessageBox(c.box, IDOK);
        EXPECT_EQ(CommitGridCurrentRow(dialog, kGrid), 0);  // OK is refused the same way
        // Puts a valid text back, so that the next case meets one fault at a time and the final
        // commit can succeed.
        TypeIntoCell(c.column, 1, c.column == 0 ? "Beta" : "BETA");
    }
    automation::ClearPrompts();
    EXPECT_EQ(CommitGridCurrentRow(dialog, kGrid), 1);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(BoundGrid, FieldsTypedIntoAreStoredWhenTheRowIsLeft) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    // Changes the field alone. The table takes the text over when the click below leaves the row.
    SetDlgItemText(dialog, kDescField, "changed");
    EXPECT_EQ(DetailFieldsChanged(dialog, kGrid), 1);
    ClickCell(0, 1);
    char desc[64];
    FormatTableCell(table, 0, kDesc, desc, 63);
    EXPECT_STREQ(desc, "changed");
    EXPECT_TRUE(GetTableRow(table, 0)->flags & RECORD_CHANGED);
    // Filling the fields from the row just entered must not count as an edit of that row.
    EXPECT_FALSE(GetTableRow(table, 1)->flags & RECORD_CHANGED);
    EXPECT_EQ(Field(kDescField), "about Beta");
}

TEST_F(BoundGrid, AnAppendedRowLeftUntouchedGoesAgain) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    EXPECT_EQ(AppendGridRow(dialog, kGrid), 1);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 3);
    EXPECT_EQ(CurrentRow(), 2);
    // The comparison is exact: the default author set on the new record does not mark it as
    // changed.
    EXPECT_EQ(GetTableRow(table, 2)->flags, RECORD_NEW);
    // Leaving the row drops it, because it is new and unchanged. No box appears for its empty name
    // and code.
    ClickCell(0, 0);
    EXPECT_EQ(Names(), "Alpha Beta ");
    EXPECT_EQ(CurrentRow(), 0);

    // Down past the last row makes a new row the same way; a name typed keeps it, and
    // leaving it derives its code.
    automation::PressKey(VK_END, MK_CONTROL);
    automation::PumpMessages();
    Key(VK_DOWN);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 3);
    EXPECT_EQ(CountTableRows(table), 3);
    TypeIntoCell(0, 2, "Delta");
    // This time the row has a name, so it is kept and validated, and validation derives DELTA for
    // its empty code.
    ClickCell(0, 0);
    EXPECT_EQ(Names(), "Alpha Beta Delta ");
    EXPECT_EQ(Shown(1, 2), "DELTA");
    // Accepting the row does not end its being new; the flag remains beside the changed one.
    EXPECT_EQ(GetTableRow(table, 2)->flags & RECORD_NEW, RECORD_NEW);
    char author[32];
    FormatTableCell(table, 2, kAuthor, author, 31);
    EXPECT_STREQ(author, "me");
}

TEST_F(BoundGrid, RowsInsertedDeletedMovedAndSortedStayInStep) {
    Load({{"Alpha", "A"}, {"Beta", "B"}, {"Delta", "D"}, {"Gamma", "G"}, {"Kappa", "K"}});
    ClickCell(0, 1);
    EXPECT_EQ(InsertGridRow(dialog, kGrid), 1);
    EXPECT_EQ(CurrentRow(), 1);
    // Writing to the record changes the table alone, so the grid must be given the row's text
    // afterwards or Names() would find the two out of step. It does not sort either: New stays in
    // row 1, between Alpha and Beta.
    SetRecordCellFromText(GetTableRow(table, 1), kName, "New");
    SetRecordCellFromText(GetTableRow(table, 1), kCode, "N");
    SetGridRowText(dialog, kGrid);
    EXPECT_EQ(Names(), "Alpha New Beta Delta Gamma Kappa ");

    // Three rows selected and deleted: all three wait in the deleted rows.
    ClickCell(0, 2);
    ClickCell(0, 3, MK_CONTROL);
    ClickCell(0, 5, MK_CONTROL);
    DeleteSelectedGridRows(dialog, kGrid);
    EXPECT_EQ(Names(), "Alpha New Gamma ");
    EXPECT_EQ(CountDeletedRows(table), 3);

    // The current row goes down one place with its record, and follows it when sorted.
    ClickCell(0, 0);
    MoveCurrentListRowDown(dialog, kGrid);
    EXPECT_EQ(Names(), "New Alpha Gamma ");
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Field(kDescField), "about Alpha");
    // By code the order is A, G, N. Alpha was in row 1 and is current in row 0 afterwards.
    EXPECT_EQ(SortGridByColumn(dialog, kGrid, kCode), 1);
    EXPECT_EQ(Names(), "Alpha Gamma New ");
    EXPECT_EQ(CurrentRow(), 0);

    // The calls written for list boxes work on a grid as well, and moving the selection this way
    // also loads the fields.
    EXPECT_EQ(ListBoxSetCurSel(dialog, kGrid, 1), 1);
    EXPECT_EQ(ListBoxGetCurSel(dialog, kGrid), 1);
    EXPECT_EQ(Field(kDescField), "about Gamma");
    EXPECT_EQ(MoveListSelection(dialog, kGrid, IDC_LIST_LAST), 1);
    EXPECT_EQ(CurrentRow(), 2);
}

TEST_F(BoundGrid, RowsTheUserInsertsAndDeletesFollowInTheTable) {
    Load({{"Alpha", "A"}, {"Beta", "B"}, {"Gamma", "G"}});
    ClickCell(0, 1);
    Key(VK_INSERT);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 4);
    EXPECT_EQ(CountTableRows(table), 4);
    EXPECT_EQ(Field(kAuthorField), "me");  // the new row's fields
    TypeIntoCell(0, 1, "Aleph");
    TypeIntoCell(1, 1, "AL");
    EXPECT_EQ(Names(), "Aleph Alpha Beta Gamma ");  // re-sorted once its name was typed
    // Selects Aleph and Beta, with Alpha between them left out.
    ClickCell(0, 0);
    ClickCell(0, 2, MK_CONTROL);
    Key(VK_DELETE);
    EXPECT_EQ(Names(), "Alpha Gamma ");
    // The inserted row waits among the deleted ones too, although it was new.
    EXPECT_EQ(CountDeletedRows(table), 2);
    EXPECT_EQ(ListHasChanges(dialog, kGrid), 1);
}

TEST_F(BoundGrid, TheFieldOrControlToCorrectGetsTheFocus) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    // An answer below the number of columns is a column, and its list width decides between cell
    // and field. A larger one, such as 111 with six columns, is taken as the id of a control.
    const struct {
        int answer;
        HWND focus;
    } cases[] = {
        {kCode, grid},                                     // a shown column: its cell
        {kDesc, GetDlgItem(dialog, kDescField)},           // not shown: its field
        {kAuthorField, GetDlgItem(dialog, kAuthorField)},  // past the columns: a dialog control
    };
    for (const auto& c : cases) {
        validate = [&](int) { return c.answer; };
        // Row 0 is current throughout; this brings the focus back to the grid after a case that
        // left it in a field.
        ClickCell(0, 0);
        ClickCell(2, 1);
        EXPECT_EQ(CurrentRow(), 0) << c.answer;
        EXPECT_EQ(GetFocus(), c.focus) << c.answer;
        // A refusal happens in the middle of a change of row, and redrawing must be on again once
        // it is over, or the grid would stop showing changes.
        EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 1) << "the grid is left usable";
        EXPECT_EQ(CommitGridCurrentRow(dialog, kGrid), 0);
        // The function refers to the loop variable, so it must not outlive this pass.
        validate = nullptr;
    }
    ShowWindow(grid, SW_HIDE);
    // This would refuse the row if it were asked, so the result 1 comes from the grid being
    // hidden.
    validate = [](int) { return kCode; };
    EXPECT_EQ(CommitGridCurrentRow(dialog, kGrid), 1);  // a hidden grid has nothing to refuse
}

TEST_F(BoundGrid, DerivingFillsTheNameFromTheCodeAndTheCodeFromTheName) {
    // The empty name sorts first, so the row with ORDER_LINE is row 0 and current.
    Load({{"", "ORDER_LINE"}, {"Customer order", ""}});
    automation::PressKey('D', MK_CONTROL);  // on the current cell: the name of row 0
    automation::PumpMessages();
    EXPECT_EQ(Shown(0, 0), "order_line");
    char text[64];
    GetGridCurrentCellText(dialog, kGrid, kName, text);
    EXPECT_STREQ(text, "order_line");
    EXPECT_TRUE(GetTableRow(table, 0)->flags & RECORD_CHANGED);

    // Deriving a name does not sort the list: "Customer order" is still in row 1, although it
    // would come before "order_line".
    ClickCell(1, 1);
    automation::PressKey('D', MK_CONTROL);
    automation::PumpMessages();
    EXPECT_EQ(Shown(1, 1), "CUSTOMER_ORDER");
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 1);
}

TEST_F(BoundGrid, AnAppendedRowKeepsTheNameOrCodeColumnOnly) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    // Column 1 is the code, which the new row keeps as its current column. Column 2 is the author,
    // from which the new row starts at the name instead.
    for (int column : {1, 2}) {
        ClickCell(column, 0);
        ASSERT_EQ(AppendGridRow(dialog, kGrid), 1);
        EXPECT_EQ(Send(DTM_GETCURCOL), column == 1 ? 1 : 0) << column;
        TypeIntoCell(0, CurrentRow(), column == 1 ? "Gamma" : "Delta");
    }
    EXPECT_EQ(Names(), "Alpha Beta Gamma Delta ");  // the last row waits until it is left
    ClickCell(0, 0);
    EXPECT_EQ(Names(), "Alpha Beta Delta Gamma ");
}

TEST_F(BoundGrid, AfterAppendingWhatThePersonTypesFillsTheNewRow) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    // New is pressed with the focus on its button, as a click leaves it.
    HWND button =
        CreateWindow("BUTTON", "&New", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 260, 60, 20,
                     dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(20009)), nullptr, nullptr);
    SetFocus(button);
    ASSERT_EQ(AppendGridRow(dialog, kGrid), 1);
    EXPECT_EQ(GetFocus(), grid) << "the new row has the keys";
    EXPECT_EQ(Send(DTM_GETCURCOL), 0);
    // Typed keys go to the window with the focus, so the text reaches the new row just because
    // appending took the focus from the button.
    automation::TypeText("Gamma");
    automation::PumpMessages();
    Key(VK_RETURN);
    EXPECT_EQ(Names(), "Alpha Beta Gamma ");
    DestroyWindow(button);
}

// OK, New or a move reached by its key leaves the cell editor open: what it holds is the row's
// before the row is judged, and the row judged is the one edited, wherever a re-sort put it.
TEST_F(BoundGrid, WhatTheOpenEditorHoldsIsTheRowsBeforeItIsJudged) {
    // The validated row is where the edited record stands after the sort. Zeta is typed in row 0
    // but judged in row 2, so a row number taken before the editor closed would point at another
    // record.
    const struct {
        const char* name;
        bool appended;  // typed into a new row, else over the first row's name
        std::function<int()> act;
        const char* names;
        LONG validated;
    } cases[] = {
        {"OK in a new row", true, [&] { return CommitGridCurrentRow(dialog, kGrid); }, "Alpha Beta Delta ",
         2},
        {"OK", false, [&] { return CommitGridCurrentRow(dialog, kGrid); }, "Beta Gamma Zeta ", 2},
        {"New", false,
         [&] {
             // The extra row is deleted again, so this case ends with the same names and the same
             // current row as the others.
             const int added = AppendGridRow(dialog, kGrid);
             DeleteGridRowAt(dialog, kGrid, CurrentRow());
             return added;
         },
         "Beta Gamma Zeta ", 2},
        {"Next", false,
         [&] {
             // Zeta has become the last row by then, so the move finds no next row and the current
             // row stays 2. The 1 returned below merely fits the shared expectation.
             MoveGridRow(dialog, kGrid, IDC_LIST_NEXT);
             return 1;
         },
         "Beta Gamma Zeta ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Load adds to the rows already there, so those of the previous case have to go first.
        ClearTableRows(table);
        if (c.appended) {
            Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
            ASSERT_EQ(AppendGridRow(dialog, kGrid), 1);
        } else {
            Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
            ClickCell(0, 0);
        }
        // No Enter follows, so the text is still in the editor and not yet in the table.
        automation::TypeText(c.appended ? "Delta" : "Zeta");
        automation::PumpMessages();
        ASSERT_NE(Send(DTM_GETEDITWINDOW), 0) << "the name is still in its editor";
        heard.clear();
        EXPECT_EQ(c.act(), 1);
        EXPECT_EQ(Send(DTM_GETEDITWINDOW), 0);
        EXPECT_EQ(Names(), c.names);
        // The first request counts, since it shows which row was judged when the action began.
        const auto asked = std::find_if(heard.begin(), heard.end(),
                                        [](const Heard& h) { return h.message == GDM_VALIDATEROW; });
        ASSERT_NE(asked, heard.end()) << Describe(heard);
        EXPECT_EQ(asked->param, c.validated) << Describe(heard);
        EXPECT_EQ(CurrentRow(), c.validated);
        // An appended row has no description, because Load is what writes one.
        EXPECT_EQ(Field(kDescField), c.appended ? "" : "about Alpha") << "the edited row's fields";
        EXPECT_EQ(Shown(1, c.validated), c.appended ? "DELTA" : "ALPHA");
    }
}

TEST_F(BoundGrid, RedrawSuspendsAndTheTailScrollsIntoView) {
    std::vector<std::vector<const char*>> many;
    static const char* names[] = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09",
                                  "A10", "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19"};
    // Filled without Load, already in name order. Twenty rows are more than the grid can show at
    // once, which the scrolling below needs.
    for (const char* n : names) {
        TableRecord* r = NewTableRecord(table);
        SetRecordCellFromText(r, kName, n);
        SetRecordCellFromText(r, kCode, n);
        AppendTableRow(table, r);
    }
    SetGridFirstLoad(dialog, kGrid, 0);
    LoadGridFromTable(dialog, kGrid);
    SuspendGridRedraw(dialog, kGrid);
    // The state is 0 while redrawing is suspended and 1 otherwise, which is also what the other
    // tests look at.
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 0);
    ResumeGridRedraw(dialog, kGrid);
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 1);
    EXPECT_EQ(Send(DTM_GETTOPROW), 0);
    ScrollGridTailIntoView(dialog, kGrid, 2);  // many rows follow: nothing moves
    EXPECT_EQ(Send(DTM_GETTOPROW), 0);
    // One row follows row 18, so the end of the list is brought into view and the top row moves
    // down.
    ScrollGridTailIntoView(dialog, kGrid, 18);
    EXPECT_GT(Send(DTM_GETTOPROW), 0);
}

TEST_F(BoundGrid, LoadingAgainShowsTheTableFromItsFirstRow) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}, {"Gamma", "GAMMA"}});
    // The 0 in the top member asks for row 0, as in ClickCell.
    RECT before{0, 0, 0, 0};
    Send(DTM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&before));
    ClickCell(0, 2);
    TableRecord* r = NewTableRecord(table);
    SetRecordCellFromText(r, kName, "Delta");
    AppendTableRow(table, r);
    // Loading shows the rows in the table's order without sorting, so Delta comes last. It also
    // gives up the current row 2 for row 0 and refills the fields.
    LoadGridFromTable(dialog, kGrid);
    EXPECT_EQ(Names(), "Alpha Beta Gamma Delta ");
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Field(kDescField), "about Alpha");
    RECT after{0, 0, 0, 0};
    Send(DTM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);  // rows do not grow

    EXPECT_EQ(ClearListControlRows(dialog, kGrid), 1);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 0);
    EXPECT_EQ(ListBoxGetCurSel(dialog, kGrid), -1);
    EXPECT_EQ(GetCurrentListRecord(dialog, kGrid), nullptr);
    // With no current row there is nothing to judge, and the commit succeeds, so an empty list
    // does not keep a dialog from closing.
    EXPECT_EQ(CommitGridCurrentRow(dialog, kGrid), 1);
}

TEST_F(BoundGrid, RowsAddedAndUpdatedFromTheFieldsReachTheGrid) {
    Load({{"Alpha", "ALPHA"}, {"Beta", "BETA"}});
    SetDlgItemText(dialog, kDescField, "added");
    SetDlgItemText(dialog, kAuthorField, "zed");
    // The fields showed Alpha when they were overwritten. Their contents go into a new record,
    // which becomes the current row.
    EXPECT_EQ(AddListRowFromFields(dialog, kGrid), 1);
    EXPECT_EQ(Names(), " Alpha Beta ");  // no name yet: it sorts first
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Shown(2, 0), "zed");
    // The comparison is exact: taking its values from the fields makes the row new but does not
    // mark it as changed.
    EXPECT_EQ(GetTableRow(table, 0)->flags, RECORD_NEW);

    // Takes a column of the table and works on the current row, which is the one just added.
    UpdateGridCell(dialog, kGrid, kName, "Aleph");
    UpdateGridCell(dialog, kGrid, kCode, "AL");
    ResumeGridRedraw(dialog, kGrid);
    EXPECT_EQ(Names(), "Aleph Alpha Beta ");
    ClickCell(0, 2);
    SetDlgItemText(dialog, kAuthorField, "bea");
    // The opposite of adding: the fields are written into the existing row 2, which is marked as
    // changed and stays current.
    EXPECT_EQ(UpdateListRowAt(dialog, kGrid, 2), 1);
    EXPECT_EQ(Shown(2, 2), "bea");
    EXPECT_TRUE(GetTableRow(table, 2)->flags & RECORD_CHANGED);
    EXPECT_EQ(CurrentRow(), 2);
}

}  // namespace

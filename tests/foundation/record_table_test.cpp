/*
 * Checks a table of typed columns whose rows are records with packed cells, from column layout up
 * to sorting and deleting. Tests describe columns with Column, build a table with MakeTable, write
 * cells in a record and read them back as text through Format. A record takes its layout from the
 * table's columns when it is made, so columns come first, then records, then AppendTableRow or
 * InsertTableRow. Records that were not handed to a table are released with FreeTableRecord while
 * their table still exists. The RecordTableRows fixture supplies three rows for the tests on
 * order, current row, row numbers and deleted rows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/records/record_table.h"
#include "foundation/records/record_values.h"

namespace {

// Lets a unique_ptr give the table back through DestroyRecordTable, so a table is released even
// when an ASSERT leaves the test early. Loose records are not covered by this and need their own
// FreeTableRecord.
struct TableDeleter {
    void operator()(RecordTable* t) const { DestroyRecordTable(t); }
};
using TablePtr = std::unique_ptr<RecordTable, TableDeleter>;

// Fills a single definition as entry 0 of an array of one. The list width and control id are not
// arguments of InitColumnDefEntry, so they are set afterwards; setting them before the call would
// risk losing them.
ColumnDef Column(const char* name, int type, int width, int listWidth = 0, int controlId = 0) {
    ColumnDef def{};
    InitColumnDefEntry(&def, 0, name, type, width);
    def.listWidth = listWidth;
    def.controlId = controlId;
    return def;
}

// The vector is a copy that dies on return, so the table has to hold its own definitions. Tests
// therefore read offsets and sizes back with GetTableColumn and not from the vector they passed.
TablePtr MakeTable(std::vector<ColumnDef> defs) {
    return TablePtr(CreateRecordTable(defs.data(), static_cast<int>(defs.size())));
}

// Returns the text of a cell, with -1 as the call's default limit. The buffer is filled with 'x'
// first, so a missing terminator shows up as trailing x's instead of being hidden by zeros that
// happened to be there. A cell that cannot be formatted fails the test here, so refusals are
// tested with FormatRecordCell directly.
std::string Format(const TableRecord* record, int column, int max = -1) {
    char buf[1100];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(FormatRecordCell(record, column, buf, max), 1);
    return buf;
}

TEST(RecordTable, SizesColumnsFromTheirTypesAndPacksTheCells) {
    struct Case {
        int type;
        int width;
        LONG byteSize;
        LONG displayWidth;
    };
    // A given width sets the byte size of text only: the last case, a long of width 5, still takes
    // 4 bytes but shows 5 characters. Text of width 0 still takes one byte, and the unknown type
    // 42 is laid out like an int. Handle columns use sizeof(HGLOBAL) because a handle's size
    // depends on the platform.
    const Case cases[] = {
        {CELL_TEXT, 30, 30, 30},
        {CELL_TEXT, 0, 1, 0},
        {CELL_SHORT, 0, 2, 6},
        {CELL_INT, 0, 4, 8},
        {CELL_LONG, 0, 4, 12},
        {CELL_FLOAT, 0, 4, 20},
        {CELL_CHAR, 0, 1, 1},
        {CELL_BOOL, 0, 1, 1},
        {CELL_ROWNUMBER, 0, 4, 8},
        {CELL_LONGTEXT, 0, sizeof(HGLOBAL), 8},
        {CELL_BITMAP, 0, sizeof(HGLOBAL), 8},
        {CELL_PICTURE, 0, sizeof(HGLOBAL), 8},
        {CELL_BINARY3, 0, sizeof(HGLOBAL), 8},
        {42, 0, 4, 8},
        {CELL_LONG, 5, 4, 5},
    };
    std::vector<ColumnDef> defs;
    for (const Case& c : cases)
        defs.push_back(Column("C", c.type, c.width, 10));
    TablePtr table = MakeTable(defs);
    ASSERT_TRUE(table);
    ASSERT_EQ(CountTableColumns(table.get()), static_cast<int>(std::size(cases)));
    // Cells follow each other without alignment gaps, so each offset is the sum of the sizes
    // before it: 0 for the 30-byte text, 30 for the 1-byte text, 31 for the short and 33 for the
    // int. A cell can thus start at an odd address.
    LONG offset = 0;
    for (int i = 0; i < CountTableColumns(table.get()); ++i) {
        SCOPED_TRACE(i);
        const ColumnDef* def = GetTableColumn(table.get(), i);
        EXPECT_EQ(def->byteSize, cases[i].byteSize);
        EXPECT_EQ(def->displayWidth, cases[i].displayWidth);
        EXPECT_EQ(def->cellOffset, offset);
        // Each column was given a list width of 10, so list positions advance by 10 whatever the
        // cell size is.
        EXPECT_EQ(def->listOffset, 10 * i);
        EXPECT_EQ(GetColumnByteSize(table.get(), i), cases[i].byteSize);
        offset += def->byteSize;
    }
    EXPECT_EQ(table->recordSize, static_cast<DWORD>(offset));
    // An index outside the columns is answered with a size of 0 or a null definition.
    EXPECT_EQ(GetColumnByteSize(table.get(), 99), 0);
    EXPECT_EQ(GetTableColumn(table.get(), -1), nullptr);
}

TEST(RecordTable, ColumnNamesAreCutToThirtyCharacters) {
    ColumnDef def{};
    InitColumnDefEntry(&def, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", CELL_TEXT, 5);
    EXPECT_STREQ(def.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    // The entry still holds the 30-character name from the first call, so this also shows that a
    // null name replaces an old one with an empty string.
    InitColumnDefEntry(&def, 0, nullptr, CELL_TEXT, 5);
    EXPECT_STREQ(def.name, "");
}

TEST(RecordTable, TextCellsKeepTheirWidthAndFormatWithinLimits) {
    TablePtr table = MakeTable({Column("NAME", CELL_TEXT, 30), Column("NONE", CELL_TEXT, 0)});
    TableRecord* r = NewTableRecord(table.get());
    std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    // The input is 31 characters long and the cell 30 bytes, so the last character is dropped. All
    // 30 bytes hold text, which leaves no room for a terminator in the cell: its width marks the
    // end.
    ASSERT_EQ(SetRecordCellFromText(r, 0, (thirty + "4").c_str()), 1);
    EXPECT_EQ(Format(r, 0), thirty);
    EXPECT_EQ(Format(r, 0, 10), "ABCDEFGHIJ");
    EXPECT_EQ(Format(r, 0, 0), "");
    SetRecordCellFromText(r, 0, "short");
    EXPECT_EQ(Format(r, 0), "short") << "a shorter text leaves nothing of the longer one";
    // A text column of width 0 owns one byte, yet it takes no text. The call is harmless and the
    // cell still reads as empty.
    SetRecordCellFromText(r, 1, "dropped");
    EXPECT_EQ(Format(r, 1), "");
    FreeTableRecord(r);
}

TEST(RecordTable, NumbersConvertToAndFromText) {
    TablePtr table =
        MakeTable({Column("S", CELL_SHORT, 0), Column("I", CELL_INT, 0), Column("L", CELL_LONG, 0),
                   Column("F", CELL_FLOAT, 0), Column("R", CELL_ROWNUMBER, 0), Column("H", CELL_LONGTEXT, 0),
                   Column("N", CELL_LONG, 3)});
    TableRecord* r = NewTableRecord(table.get());
    struct Case {
        int column;
        const char* in;
        const char* out;
    };
    // The cases run in order on one record, so a value also has to replace the one before it in
    // the same column. 40000 does not fit a short and wraps to 40000 - 65536 = -25536. Text
    // without leading digits gives 0, and digits followed by other characters count up to the
    // first of those.
    const Case cases[] = {
        {0, "40000", "-25536"},  // low 16 bits
        {0, "-123", "-123"},
        {0, "  +77xyz", "77"},
        {0, "abc", "0"},
        {1, "-2147483648", "-2147483"},  // cut to the display width of 8
        {2, "-2147483648", "-2147483648"},
        {3, "2.5", "2.500000"},
        {3, "  -1.25e2", "-125.000000"},
        {4, "12", "12"},
        {5, "999", ""},                           // handle cells have no text form
        {6, "12345", "123"},                      // cut to the display width
        {1, "000000000000000000000000042", "0"},  // only 20 characters are read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetRecordCellFromText(r, c.column, c.in), 1) << c.in;
        EXPECT_EQ(Format(r, c.column), c.out) << c.in;
    }
    // The float column still holds -125 from its last case. Its text "-125.000000" is cut after
    // four characters, without rounding or an error.
    EXPECT_EQ(Format(r, 3, 4), "-125");
    FreeTableRecord(r);
}

// A file reader's one pass over a value, by its column or by its cell's place, must store and
// judge it exactly as the text conversions do, whatever the value held before.
TEST(RecordTable, AValueReadFromAFileIsStoredAndJudgedAsItsText) {
    // The text column is made 5 wide, so "abcde" fills it exactly, "abcdefgh" is cut and the
    // shorter texts leave bytes behind them that must match too.
    const int types[] = {CELL_TEXT, CELL_SHORT, CELL_INT, CELL_LONG, CELL_ROWNUMBER, CELL_FLOAT, CELL_BOOL};
    std::vector<ColumnDef> defs;
    for (int type : types)
        defs.push_back(Column("C", type, type == CELL_TEXT ? 5 : 0));
    TablePtr table = MakeTable(defs);
    // One record per way of writing. They are not reset between texts, so what a previous, longer
    // value left in a cell would show up as a difference.
    TableRecord* byText = NewTableRecord(table.get());
    TableRecord* byValue = NewTableRecord(table.get());
    TableRecord* byPlace = NewTableRecord(table.get());
    std::vector<std::string> texts = {"abcdefgh",    "",           "0",           "7",
                                      "-",           "-0",         "+5",          " 12",
                                      "12 ",         "0012",       "abcde",       "123456789",
                                      "-123456789",  "1234567890", "2147483647",  "2147483648",
                                      "-2147483649", "32767",      "32768",       "-32768",
                                      "-32769",      "40000",      "12a",         "1.5",
                                      "*",           "-1-",        "999999999",   "000000000000000000000042",
                                      "abc",         "-999999999", "-1234567890", "65535",
                                      "--1",         "-32767"};
    // The literal is split because "\034" would be read as one octal escape. The explicit length 5
    // keeps the bytes after the 0: the value calls are told of 5 bytes, while the text call stops
    // at "12", and both must store the same.
    texts.emplace_back(
        "12\0"
        "34",
        5);  // a 0 byte within the value
    for (std::size_t c = 0; c < defs.size(); ++c) {
        const int column = static_cast<int>(c);
        for (const std::string& text : texts) {
            SCOPED_TRACE("type " + std::to_string(types[c]) + " text '" + text + "'");
            bool fits = false;
            EXPECT_EQ(SetRecordCellFromText(byText, column, text.c_str()), 1);
            EXPECT_EQ(tq::SetRecordCellFromValue(byValue, column, text.c_str(), static_cast<int>(text.size()),
                                                 &fits),
                      1);
            EXPECT_EQ(fits, tq::NumberTextFits(types[c], text.c_str()));
            tq::CellPlace place;
            ASSERT_TRUE(tq::FindCellPlace(table.get(), column, place));
            // Starts as the opposite of the expected answer, so a call that leaves the flag
            // unwritten fails the comparison below.
            bool fitsAtPlace = !fits;
            EXPECT_EQ(tq::SetRecordCellFromValueAt(byPlace, place, text.c_str(),
                                                   static_cast<int>(text.size()), &fitsAtPlace),
                      1);
            EXPECT_EQ(fitsAtPlace, fits);
            // Comparing the raw bytes over the cell's full size is stricter than comparing
            // formatted text, since it also covers the bytes behind a short text.
            const LONG size = GetColumnByteSize(table.get(), column);
            for (const TableRecord* read : {byValue, byPlace}) {
                EXPECT_EQ(std::memcmp(tq::RecordCell(byText, column), tq::RecordCell(read, column),
                                      static_cast<std::size_t>(size)),
                          0);
            }
        }
    }
    FreeTableRecord(byText);
    FreeTableRecord(byValue);
    FreeTableRecord(byPlace);
}

// A row's texts put in at once, as a file reader does, read as the same values put in one at a
// time: cut to their cells and trimmed, empty ones empty, a column given twice holding its last
// text, text cells given nothing emptied, other cells untouched; in a table that keeps its texts
// at their length and in one that keeps them at their width, and in a row whose text cells are
// said to be empty already, as a reader's row just reset.
TEST(RecordTable, TextsPutInAtOnceReadAsTheSameTextsPutInOneByOne) {
    for (const auto& [byLength, othersEmpty] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(byLength ? "by length" : "at width") + (othersEmpty ? ", row empty" : ""));
        TablePtr table = MakeTable({Column("A", CELL_TEXT, 5), Column("N", CELL_LONG, 0),
                                    Column("B", CELL_TEXT, 30), Column("C", CELL_TEXT, 8)});
        // KeepTextsByLength is called only for the by-length rounds, and before the first record
        // is made; in the other rounds the condition is true without the call.
        ASSERT_EQ(!byLength || tq::KeepTextsByLength(table.get()), true);
        // Column 2 comes twice, so "short" must win over the longer text before it. Column 1 is a
        // number, which this call does not write, and column 3 gets an empty text that must clear
        // the cell.
        const std::vector<tq::RowText> texts = {
            {0, "abcd   efgh"}, {2, "a longer text that is replaced"}, {1, "99"}, {2, "short"}, {3, ""}};
        TableRecord* atOnce = NewTableRecord(table.get());
        TableRecord* oneByOne = NewTableRecord(table.get());
        for (TableRecord* row : {atOnce, oneByOne}) {
            SetRecordCellLong(row, 1, 7);
            // With othersEmpty set the caller promises that the text cells are already empty, so a
            // stale text may be planted only when that promise is not made.
            if (!othersEmpty)
                SetRecordCellFromText(row, 3, "stale");
        }
        ASSERT_EQ(tq::SetRecordTexts(atOnce, texts, othersEmpty), 1);
        SetRecordCellFromText(oneByOne, 3, "");
        for (const tq::RowText& t : texts) {
            // SetRecordTexts leaves the number cell alone, so the row filled one by one must skip
            // "99" as well. Both rows then keep the 7 set earlier.
            if (t.column == 1)
                continue;
            bool fits = false;
            const std::string text(t.text);
            tq::SetRecordCellFromValue(oneByOne, t.column, text.c_str(), static_cast<int>(text.size()),
                                       &fits);
        }
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Format(atOnce, column), Format(oneByOne, column)) << "column " << column;
        // "abcd   efgh" is cut to the 5 bytes "abcd " and then loses its trailing blank. The
        // literal checks from here on guard against both rows being wrong in the same way.
        EXPECT_EQ(Format(atOnce, 0), "abcd");
        EXPECT_EQ(Format(atOnce, 1), "7");
        EXPECT_EQ(Format(atOnce, 2), "short");
        EXPECT_EQ(Format(atOnce, 3), "");
        FreeTableRecord(atOnce);
        FreeTableRecord(oneByOne);
    }
}

TEST(RecordTable, CharactersAndBooleansUseTheTablesCharacters) {
    TablePtr table = MakeTable({Column("C", CELL_CHAR, 0), Column("B", CELL_BOOL, 0)});
    TableRecord* r = NewTableRecord(table.get());
    EXPECT_EQ(Format(r, 0), " ");
    EXPECT_EQ(Format(r, 1), " ");
    SetRecordCellFromText(r, 0, "xyz");
    EXPECT_EQ(Format(r, 0), "x");
    // Starts at -1, a value that is neither true nor false, so a test of the cell that wrote
    // nothing would be noticed.
    int flag = -1;
    SetRecordCellFromText(r, 1, "*yes");
    ASSERT_EQ(TestRecordCellBool(r, 1, &flag), 1);
    EXPECT_EQ(flag, 1);
    // The table's true character is still '*' here, so '1' does not count as true. The same text
    // gives 1 below, once the table's characters have been changed.
    SetRecordCellFromText(r, 1, "1");
    TestRecordCellBool(r, 1, &flag);
    EXPECT_EQ(flag, 0);

    // Grids use '1' and '0'.
    table->trueChar = '1';
    table->falseChar = '0';
    SetRecordCellFromText(r, 1, "1");
    TestRecordCellBool(r, 1, &flag);
    EXPECT_EQ(flag, 1);
    SetRecordCellBool(r, 1, 0);
    EXPECT_EQ(Format(r, 1), "0");
    // The cell is set to true first so that the reset has something to undo. Resetting writes the
    // table's present false character, '0', and not the blank a new record began with.
    SetRecordCellBool(r, 1, 1);
    ResetRecordCells(r);
    EXPECT_EQ(Format(r, 1), "0");
    FreeTableRecord(r);
}

TEST(RecordTable, RawAndTypedCellAccessStaysWithinTheCell) {
    TablePtr table =
        MakeTable({Column("T", CELL_TEXT, 4), Column("S", CELL_SHORT, 0), Column("I", CELL_INT, 0),
                   Column("F", CELL_FLOAT, 0), Column("H", CELL_BINARY, 0)});
    TableRecord* r = NewTableRecord(table.get());
    ASSERT_EQ(SetRecordCellRaw(r, 0, "abcdefgh", -1), 1);
    // Nine zeroed bytes let the four copied ones be read as a string without relying on the raw
    // copy to end them. A length of -1 stands for the whole cell, so only "abcd" of the eight
    // characters was stored.
    char out[9] = {};
    GetRecordCellRaw(r, 0, out, -1);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(SetRecordCellShort(r, 1, -5), 1);
    EXPECT_EQ(Format(r, 1), "-5");
    EXPECT_EQ(Format(r, 0), "abcd") << "the short did not spill into its neighbour";
    SetRecordCellInt(r, 2, 77);
    SetRecordCellFloat(r, 3, 0.5f);
    EXPECT_EQ(Format(r, 2), "77");
    EXPECT_EQ(Format(r, 3), "0.500000");
    // The address of a local serves as a distinctive handle value. The test just stores it and
    // reads it back; it does not lock or use it as memory.
    int dummy = 0;
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(&dummy);
    EXPECT_EQ(tq::SetRecordCellHandle(r, 4, handle), 1);
    EXPECT_EQ(tq::GetRecordCellHandle(r, 4), handle);
    EXPECT_EQ(tq::SetRecordCellHandle(r, 2, handle), 0) << "not a handle cell";

    // A column out of range does nothing.
    char buf[8] = "keep";
    EXPECT_EQ(FormatRecordCell(r, 5, buf, -1), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(SetRecordCellFromText(r, 5, "1"), 0);
    EXPECT_EQ(SetRecordCellInt(r, -1, 1), 0);
    EXPECT_EQ(GetRecordCellRaw(r, 9, buf, -1), 0);
    EXPECT_EQ(FormatRecordCell(nullptr, 0, buf, -1), 0);
    FreeTableRecord(r);
}

// Gives each test the rows "b", "A", "c" in that order, with a row-number column 0 bound to
// control id 100 and a name column 1 set as the sort column. The table takes over the appended
// records, so the tests do not free them.
class RecordTableRows : public ::testing::Test {
protected:
    void SetUp() override {
        table = MakeTable({Column("NO", CELL_ROWNUMBER, 0, 0, 100), Column("NAME", CELL_TEXT, 10)});
        for (const char* name : {"b", "A", "c"}) {
            TableRecord* r = NewTableRecord(table.get());
            SetRecordCellFromText(r, 1, name);
            AppendTableRow(table.get(), r);
        }
        table->sortColumn = 1;
    }
    // Joins the name cells in row order, so that one short string such as "bAc" shows the order of
    // the whole table.
    std::string Names() {
        std::string s;
        for (int i = 0; i < CountTableRows(table.get()); ++i) {
            char buf[16];
            FormatTableCell(table.get(), i, 1, buf, -1);
            s += buf;
        }
        return s;
    }
    // Joins the stored number cells and not the row positions, so it shows whether the rows were
    // really renumbered after a change of order.
    std::string Numbers() {
        std::string s;
        for (int i = 0; i < CountTableRows(table.get()); ++i) {
            char buf[16];
            FormatTableCell(table.get(), i, 0, buf, -1);
            s += buf;
        }
        return s;
    }
    TablePtr table;
};

TEST_F(RecordTableRows, SortsWithoutRegardToCaseFollowingTheCurrentRowAndRenumbers) {
    // Sorting moves "b" from row 0 to row 1, and the current row must follow the record to its new
    // index instead of staying at 0.
    SetCurrentTableRow(table.get(), 0);  // the row "b"
    EXPECT_EQ(SortTableRows(table.get()), 0);
    EXPECT_EQ(Names(), "Abc");
    EXPECT_EQ(Numbers(), "123");
    EXPECT_EQ(GetCurrentTableRow(table.get()), 1);
    // The number column is bound to a field, so renumbered rows count as changed.
    EXPECT_TRUE(GetTableRow(table.get(), 0)->flags & RECORD_CHANGED);

    // The flags left by the first sort are cleared, so a second sort that renumbered or marked
    // rows without need would be seen. A result of -1 means nothing was reordered; 0 means the
    // rows were sorted.
    for (int i = 0; i < 3; ++i)
        GetTableRow(table.get(), i)->flags = 0;
    EXPECT_EQ(SortTableRows(table.get()), -1) << "already in order";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetTableRow(table.get(), i)->flags, 0);
}

// The values are compared by their characters even though the column holds longs: '1' comes before
// '2' and '2' before '9', which gives 10, 2, 9.
TEST_F(RecordTableRows, SortsNumbersAsText) {
    TablePtr numbers = MakeTable({Column("N", CELL_LONG, 0)});
    for (const char* v : {"9", "10", "2"}) {
        TableRecord* r = NewTableRecord(numbers.get());
        SetRecordCellFromText(r, 0, v);
        AppendTableRow(numbers.get(), r);
    }
    numbers->sortColumn = 0;
    EXPECT_EQ(SortTableRows(numbers.get()), 0);
    char a[16], b[16], c[16];
    FormatTableCell(numbers.get(), 0, 0, a, -1);
    FormatTableCell(numbers.get(), 1, 0, b, -1);
    FormatTableCell(numbers.get(), 2, 0, c, -1);
    EXPECT_EQ(std::string(a) + "," + b + "," + c, "10,2,9");
}

// Three ways to have nothing to sort: no sort column (-1), a column just past the table's two, and
// a valid column in a table without rows.
TEST_F(RecordTableRows, NothingToSortGivesMinusOne) {
    table->sortColumn = -1;
    EXPECT_EQ(SortTableRows(table.get()), -1);
    table->sortColumn = 2;
    EXPECT_EQ(SortTableRows(table.get()), -1);
    TablePtr empty = MakeTable({Column("N", CELL_LONG, 0)});
    empty->sortColumn = 0;
    EXPECT_EQ(SortTableRows(empty.get()), -1);
}

TEST_F(RecordTableRows, MovesSwapsAndDeletesRows) {
    // The moved row is taken out and put back at its target index, with the rows between closing
    // up: "bAc" becomes "Acb". Swapping rows 0 and 1 then gives "cAb". A swap of a row with itself
    // or with a missing row returns 0.
    EXPECT_EQ(MoveTableRow(table.get(), 0, 2), 1);
    EXPECT_EQ(Names(), "Acb");
    EXPECT_EQ(SwapTableRows(table.get(), 0, 1), 1);
    EXPECT_EQ(Names(), "cAb");
    EXPECT_EQ(SwapTableRows(table.get(), 1, 1), 0);
    EXPECT_EQ(SwapTableRows(table.get(), 1, 7), 0);

    // Deleting does not free the record at once: the same pointer turns up in the deleted list and
    // stays there until ClearDeletedRows. After that call the pointer must not be used again.
    TableRecord* deleted = GetTableRow(table.get(), 1);
    EXPECT_EQ(DeleteTableRow(table.get(), 1), 1);
    EXPECT_EQ(Names(), "cb");
    ASSERT_EQ(CountDeletedRows(table.get()), 1);
    EXPECT_EQ(GetDeletedRow(table.get(), 0), deleted);
    EXPECT_EQ(DeleteTableRow(table.get(), 5), 0);
    EXPECT_EQ(ClearDeletedRows(table.get()), 1);
    EXPECT_EQ(CountDeletedRows(table.get()), 0);
    EXPECT_EQ(CountTableRows(table.get()), 2);

    TableRecord* r = NewTableRecord(table.get());
    SetRecordCellFromText(r, 1, "z");
    EXPECT_EQ(InsertTableRow(table.get(), 0, r), 1);
    EXPECT_EQ(Names(), "zcb");
    EXPECT_EQ(RenumberTableRows(table.get(), 0), 1);
    EXPECT_EQ(Numbers(), "123");
    EXPECT_EQ(AppendTableRow(table.get(), nullptr), 0);
    EXPECT_EQ(GetTableRow(table.get(), 3), nullptr);

    // One row is deleted first so that both lists hold something; ClearTableRows has to empty the
    // deleted list along with the live rows.
    DeleteTableRow(table.get(), 0);
    EXPECT_EQ(ClearTableRows(table.get()), 1);
    EXPECT_EQ(CountTableRows(table.get()), 0);
    EXPECT_EQ(CountDeletedRows(table.get()), 0);
}

// Builds a table in a local variable and adds its columns one at a time. AddTableColumn writes the
// computed places back into the caller's definition: the second column starts at cell offset 12
// and list offset 40, the first one's widths.
TEST(RecordTable, ColumnsAddedLaterExtendNewRows) {
    RecordTable table;
    ASSERT_EQ(InitRecordTable(&table, 0), 1);
    EXPECT_EQ(table.trueChar, '*');
    EXPECT_EQ(table.falseChar, ' ');
    EXPECT_EQ(table.sortColumn, -1);
    EXPECT_EQ(table.currentRow, -1);
    ColumnDef a = Column("A", CELL_TEXT, 12, 40);
    ColumnDef b = Column("B", CELL_LONG, 0, 20);
    EXPECT_EQ(AddTableColumn(&table, &a), 1);
    EXPECT_EQ(AddTableColumn(&table, &b), 1);
    EXPECT_EQ(b.cellOffset, 12);
    EXPECT_EQ(b.listOffset, 40);
    TableRecord* r = NewTableRecord(&table);
    SetRecordCellFromText(r, 0, "twelve chars");
    SetRecordCellFromText(r, 1, "-7");
    EXPECT_EQ(Format(r, 0), "twelve chars");
    EXPECT_EQ(Format(r, 1), "-7");
    AppendTableRow(&table, r);
    EXPECT_EQ(ResetRecordTable(&table), 1);
    EXPECT_EQ(CountTableColumns(&table), 0);
    EXPECT_EQ(CountTableRows(&table), 0);
    // The reset empties the table but leaves its three arrays in existence. As the table itself is
    // a local, they are destroyed by hand instead of through DestroyRecordTable.
    DestroyArray(&table.columns);
    DestroyArray(&table.rows);
    DestroyArray(&table.deletedRows);
}

}  // namespace

namespace {

// A record keeps the size it was made with. The old one has 4 bytes, while the new column's cell
// would start at offset 4 and need 50 more, so writing and formatting it are refused with 0.
// Resetting the old record and using its first cell still work, and a record made afterwards has
// both cells.
TEST(RecordTable, ARowMadeBeforeAColumnWasAddedHasNoCellForIt) {
    TablePtr table = MakeTable({Column("A", CELL_LONG, 0)});
    TableRecord* old = NewTableRecord(table.get());
    ColumnDef later = Column("B", CELL_TEXT, 50);
    ASSERT_EQ(AddTableColumn(table.get(), &later), 1);
    EXPECT_EQ(SetRecordCellFromText(old, 1, "does not fit"), 0);
    char buf[64] = "keep";
    EXPECT_EQ(FormatRecordCell(old, 1, buf, -1), 0);
    EXPECT_EQ(ResetRecordCells(old), 1);
    EXPECT_EQ(SetRecordCellFromText(old, 0, "5"), 1);
    TableRecord* fresh = NewTableRecord(table.get());
    EXPECT_EQ(SetRecordCellFromText(fresh, 1, "fits"), 1);
    FreeTableRecord(old);
    FreeTableRecord(fresh);
}

}  // namespace

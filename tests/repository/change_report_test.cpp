// The cells of a comparison as the change report sees them: which differences count, and
// the value lines it writes under an attribute.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "repository/change_report.h"
#include "resources/repository_ids.h"

namespace tq::test {
namespace {

// Checks how two records of one table are compared and how a cell's value becomes a report line.
// Each test fills cells of a Rows object, which holds one table with a file row and a dictionary
// row, then passes the rows to CellsDiffer or, through Line, to FormatChangeLine. The enum values
// double as column numbers, so they must stay in step with the definitions made in the Rows
// constructor. Rows owns the table, both records and the long texts put into them, and releases
// them when it goes out of scope.
enum Column { kText, kLong, kBool, kLongText, kShort };

// One comparison table with a file row and a dictionary row; the rows' texts belong to it.
class Rows {
public:
    Rows() {
        ColumnDef defs[5]{};
        // Only the text column has a byte size that matters to these tests: it keeps 10 bytes, and
        // longer values are cut when they are stored.
        InitColumnDefEntry(defs, kText, "Name", CELL_TEXT, 10);
        InitColumnDefEntry(defs, kLong, "Length", CELL_LONG, 0);
        InitColumnDefEntry(defs, kBool, "Mandatory", CELL_BOOL, 0);
        InitColumnDefEntry(defs, kLongText, "Description", CELL_LONGTEXT, 0);
        InitColumnDefEntry(defs, kShort, "Kind", CELL_SHORT, 0);
        table_ = CreateRecordTable(defs, 5);
        file = NewTableRecord(table_);
        dictionary = NewTableRecord(table_);
    }
    ~Rows() {
        for (TableRecord* row : {file, dictionary}) {
            // The handle has to be read and freed while its row still exists. A row without a long
            // text gives null and is skipped. The table goes last, after both of its rows.
            if (HGLOBAL text = GetRecordCellHandle(row, kLongText)) {
                FreeGlobalHandle(text);
            }
            FreeTableRecord(row);
        }
        DestroyRecordTable(table_);
    }
    // A copy would free the same rows, texts and table a second time.
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Null stores no handle at all, which differs from an empty text: that one gets a handle of
    // its own. The destructor frees whatever handle the row holds at the end.
    static void SetLongText(TableRecord* row, const char* text) {
        SetRecordCellHandle(row, kLongText, text ? CopyTextToGlobalHandle(text) : nullptr);
    }

    TableRecord* file;
    TableRecord* dictionary;

private:
    RecordTable* table_;
};

// FormatChangeLine hands over a block that the caller must release with FreeBlock, so the text is
// copied first. Null means no line and is turned into a word the tests can compare with.
std::string Line(const TableRecord* row, int column, UINT label) {
    LPSTR text = FormatChangeLine(row, column, label);
    if (text == nullptr) {
        return "<none>";
    }
    std::string line = text;
    FreeBlock(text);
    return line;
}

// Trailing blanks, tabs and line ends are ignored, but leading blanks and case count. The two
// 11-character texts differ only in their last character, which the 10-byte cell drops, so they
// are equal. A short never counts as different, even 1 against 2.
TEST(ChangeReport, OnlyRealDifferencesOfTheComparedTypesCount) {
    struct Case {
        const char* what;
        Column column;
        const char* file;  // a long text: null for none
        const char* dictionary;
        bool differ;
    };
    const Case cases[] = {
        {"equal texts", kText, "Client", "Client", false},
        {"trailing blanks, tabs and line ends", kText, "Client \t", "Client", false},
        {"leading blanks", kText, " Client", "Client", true},
        {"case counts", kText, "client", "Client", true},
        {"beyond the byte size", kText, "0123456789A", "0123456789B", false},
        {"longs", kLong, "10", "12", true},
        {"equal longs", kLong, "-3", "-3", false},
        {"booleans", kBool, "*", " ", true},
        {"equal booleans", kBool, "*", "*", false},
        {"long texts", kLongText, "Line 1\r\nLine 2", "Line 1\r\nLine 3", true},
        {"long texts with trailing line ends", kLongText, "Text\r\n \r\n", "Text", false},
        {"a long text on one side only", kLongText, "Text", nullptr, true},
        {"an empty long text against none", kLongText, "", nullptr, true},
        {"no long text on either side", kLongText, nullptr, nullptr, false},
        {"other types never", kShort, "1", "2", false},
    };
    for (const Case& c : cases) {
        // New rows for each case, so no value or handle is left over from the one before.
        Rows rows;
        if (c.column == kLongText) {
            Rows::SetLongText(rows.file, c.file);
            Rows::SetLongText(rows.dictionary, c.dictionary);
        } else {
            SetRecordCellFromText(rows.file, c.column, c.file);
            SetRecordCellFromText(rows.dictionary, c.column, c.dictionary);
        }
        EXPECT_EQ(CellsDiffer(rows.file, rows.dictionary, c.column) != 0, c.differ) << c.what;
        // The comparison must give the same answer with the rows swapped, which matters most for a
        // long text present on one side only.
        EXPECT_EQ(CellsDiffer(rows.dictionary, rows.file, c.column) != 0, c.differ) << c.what;
    }
    Rows rows;
    // A missing row or a column number outside the table's five is answered with no difference.
    EXPECT_EQ(CellsDiffer(rows.file, nullptr, kText), 0);
    EXPECT_EQ(CellsDiffer(rows.file, rows.dictionary, 9), 0);
}

TEST(ChangeReport, AChangeLineIsItsLabelAndTheValueAsData) {
    Rows rows;
    // The cell keeps "Name %@PRO", the first 10 characters. The percent sign must come out as
    // typed and not start a variable, as must the one at the end of "100%".
    SetRecordCellFromText(rows.file, kText, "Name %@PROG% cut here");
    SetRecordCellLong(rows.file, kLong, -42);
    SetRecordCellFromText(rows.file, kBool, "*");
    Rows::SetLongText(rows.file, "Line 1\r\nLine 2 100%");
    SetRecordCellFromText(rows.file, kShort, "7");
    EXPECT_EQ(Line(rows.file, kText, IDS_CHANGE_FILE_LABEL), "        File: Name %@PRO");
    EXPECT_EQ(Line(rows.file, kLong, IDS_CHANGE_FILE_LABEL), "        File: -42");
    EXPECT_EQ(Line(rows.file, kBool, IDS_CHANGE_DICTIONARY_LABEL), "        Dictionary: True");
    // The dictionary row was never filled: an unset boolean reads as False, and an unset long text
    // gives the label with nothing after it.
    EXPECT_EQ(Line(rows.dictionary, kBool, IDS_CHANGE_DICTIONARY_LABEL), "        Dictionary: False");
    EXPECT_EQ(Line(rows.file, kLongText, IDS_CHANGE_FILE_LABEL), "        File: Line 1\r\nLine 2 100%");
    EXPECT_EQ(Line(rows.dictionary, kLongText, IDS_CHANGE_DICTIONARY_LABEL), "        Dictionary: ");
    // No line is made for a type that is not compared, an unknown column or a null row.
    EXPECT_EQ(Line(rows.file, kShort, IDS_CHANGE_FILE_LABEL), "<none>");
    EXPECT_EQ(Line(rows.file, 9, IDS_CHANGE_FILE_LABEL), "<none>");
    EXPECT_EQ(Line(nullptr, kText, IDS_CHANGE_FILE_LABEL), "<none>");
}

}  // namespace
}  // namespace tq::test

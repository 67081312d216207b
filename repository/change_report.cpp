/*
 * Compares an object from a file with its dictionary row, column by column, and writes the
 * differing attributes to the messages window. WriteChangeReport loads both rows through
 * ComparisonRows, while WriteRowsChangeReport takes rows its caller already has. In both,
 * CellsDiffer chooses the columns and WriteDifference turns each into lines, passing names and
 * short values to the message texts through template variables. ComparisonRows borrows its record
 * table from a list shared by the whole module, which keeps tables for reuse only while a
 * ComparisonTablesScope lives. That list has no lock, so scopes and comparisons belong on one
 * thread.
 */
#include "repository/change_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resources.h"
#include "repository/class_registry.h"
#include "resources/repository_ids.h"

namespace {

// The result is a view into the argument and is valid only as long as that text. A text of nothing
// but blanks gives an empty view.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Answers 0 when there is no row or no such column.
int ColumnType(const TableRecord* row, int column) {
    const ColumnDef* def = row != nullptr ? GetTableColumn(row->table, column) : nullptr;
    return def != nullptr ? def->type : 0;
}

// A text cell as shown, cut to max characters (-1: the column's display width), appended.
void AppendTextCell(std::string& out, const TableRecord* row, int column, int max) {
    const ColumnDef* def = GetTableColumn(row->table, column);
    const LONG limit = max >= 0 ? max : def->displayWidth;
    const std::size_t at = out.size();
    // Grows the string by limit + 1 NULs, so that strlen finds an end even when all limit
    // characters are filled. With 6 characters present and a limit of 20 the size becomes 27; a
    // cell showing "ABC" then cuts it back to 9.
    out.resize(at + static_cast<std::size_t>(std::max<LONG>(limit, 0)) + 1, '\0');
    FormatRecordCell(row, column, out.data() + at, static_cast<int>(limit));
    out.resize(at + std::strlen(out.data() + at));
}

std::string TextCell(const TableRecord* row, int column, int max) {
    std::string text;
    AppendTextCell(text, row, column, max);
    return text;
}

// The text a long-text cell holds, appended; nothing for none. The block may lack its
// terminator.
void AppendLongTextCell(std::string& out, const TableRecord* row, int column) {
    HGLOBAL handle = tq::GetRecordCellHandle(row, column);
    if (handle == nullptr) {
        return;
    }
    if (const auto* bytes = static_cast<const char*>(GlobalLock(handle))) {
        // The block may be larger than the text in it, and its size is the bound when no
        // terminator is found.
        const std::size_t size = GlobalSize(handle);
        out.append(bytes, ::strnlen(bytes, size));
    }
    GlobalUnlock(handle);
}

std::string LongTextCell(const TableRecord* row, int column) {
    std::string text;
    AppendLongTextCell(text, row, column);
    return text;
}

LONG LongCell(const TableRecord* row, int column) {
    // Starts at 0, so a cell that yields no value reads as 0.
    LONG value = 0;
    GetRecordCellRaw(row, column, &value, sizeof value);
    return value;
}

int BoolCell(const TableRecord* row, int column) {
    int flag = 0;
    TestRecordCellBool(row, column, &flag);
    return flag;
}

void AppendBoolWord(std::string& out, int flag) {
    char word[32];
    // A word that cannot be loaded adds nothing. Longer words are cut to 31 characters and the
    // terminator.
    if (LoadString(nullptr, flag ? IDS_CELL_TRUE : IDS_CELL_FALSE, word, sizeof word) > 0) {
        out += word;
    }
}

std::string BoolWord(int flag) {
    std::string word;
    AppendBoolWord(word, flag);
    return word;
}

void AppendLongWord(std::string& out, LONG value) {
    // Room enough for any value: even the lowest 64-bit number takes 20 characters and a NUL. A
    // negative result from snprintf is treated as no text.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    out.append(text, static_cast<std::size_t>(std::max(n, 0)));
}

std::string LongWord(LONG value) {
    std::string word;
    AppendLongWord(word, value);
    return word;
}

// FormatChangeLine's text into line; false where it gives 0.
bool ChangeLineText(std::string& line, const TableRecord* row, int column, UINT labelId) {
    line.clear();
    if (tq::RecordCell(row, column) == nullptr) {
        return false;
    }
    const int type = ColumnType(row, column);
    // Tested before the label is loaded, so a column of another type costs no resource access and
    // leaves line empty.
    if (type != CELL_TEXT && type != CELL_LONG && type != CELL_BOOL && type != CELL_LONGTEXT) {
        return false;
    }
    if (!tq::LoadExpandedText(labelId, line)) {
        return false;
    }
    // The value is data: it is appended after the expansion, never expanded itself.
    switch (type) {
        case CELL_TEXT:
            AppendTextCell(line, row, column, -1);
            break;
        case CELL_LONG:
            AppendLongWord(line, LongCell(row, column));
            break;
        case CELL_BOOL:
            AppendBoolWord(line, BoolCell(row, column));
            break;
        default:
            AppendLongTextCell(line, row, column);
            break;
    }
    return true;
}

// A line of the report, after its heading and the lines before it.
void AppendLine(std::string& report, const std::string& line) {
    // The line end goes in front, so the finished report does not end with one.
    report += "\r\n";
    report += line;
}

// Uses line only as a buffer, overwriting what it held. If the label cannot be loaded the report
// stays as it is.
void AppendLabelLine(std::string& report, UINT labelId, std::string& line) {
    if (tq::LoadExpandedText(labelId, line)) {
        AppendLine(report, line);
    }
}

// One differing attribute: numbers and booleans on one line, texts on three.
void WriteDifference(std::string& report, const TableRecord* file, const TableRecord* dictionary, int column,
                     std::string& line) {
    // The definition is used unchecked: callers come here only with columns for which CellsDiffer
    // answered nonzero.
    const ColumnDef* def = GetTableColumn(file->table, column);
    // The variables must be set before the label is loaded, because loading expands it with their
    // current values. Value 1 is the file's, value 2 the dictionary's.
    SetVariable("@ATTRNAME", VAR_TEXT, def->name);
    switch (def->type) {
        case CELL_BOOL:
            SetVariable("@ATTRVAL1", VAR_TEXT, BoolWord(BoolCell(file, column)).c_str());
            SetVariable("@ATTRVAL2", VAR_TEXT, BoolWord(BoolCell(dictionary, column)).c_str());
            AppendLabelLine(report, IDS_CHANGED_VALUES, line);
            return;
        case CELL_LONG:
            SetVariable("@ATTRVAL1", VAR_TEXT, LongWord(LongCell(file, column)).c_str());
            SetVariable("@ATTRVAL2", VAR_TEXT, LongWord(LongCell(dictionary, column)).c_str());
            AppendLabelLine(report, IDS_CHANGED_VALUES, line);
            return;
        default:
            // Text values do not go through variables; ChangeLineText adds each one behind its own
            // label. A side without a cell or a label just lacks its line.
            AppendLabelLine(report, IDS_CHANGED_ATTRIBUTE, line);
            if (ChangeLineText(line, file, column, IDS_CHANGE_FILE_LABEL)) {
                AppendLine(report, line);
            }
            if (ChangeLineText(line, dictionary, column, IDS_CHANGE_DICTIONARY_LABEL)) {
                AppendLine(report, line);
            }
            return;
    }
}

}  // namespace

// A missing row or cell counts as no difference, as does a column of a type not handled below. The
// type is taken from a's table, so b must have the same kind of column at that index.
int CellsDiffer(const TableRecord* a, const TableRecord* b, int column) {
    const BYTE* cellA = a != nullptr ? tq::RecordCell(a, column) : nullptr;
    const BYTE* cellB = b != nullptr ? tq::RecordCell(b, column) : nullptr;
    if (cellA == nullptr || cellB == nullptr) {
        return 0;
    }
    const ColumnDef* def = GetTableColumn(a->table, column);
    switch (def != nullptr ? def->type : 0) {
        case CELL_TEXT: {
            const int size = static_cast<int>(def->byteSize);
            // Most cells of a comparison are equal character for character: no formatting needed.
            // A text ends at a NUL or at the cell's size.
            if (a->table == b->table && size > 0 &&
                std::strncmp(reinterpret_cast<const char*>(cellA), reinterpret_cast<const char*>(cellB),
                             static_cast<std::size_t>(size)) == 0) {
                return 0;
            }
            // Trailing blanks and line ends do not count: "ABC" and "ABC  " are equal, while "
            // ABC" differs from both. The temporary strings live until the comparison is done, so
            // the views into them stay valid.
            return WithoutTrailingBlanks(TextCell(a, column, size)) !=
                   WithoutTrailingBlanks(TextCell(b, column, size));
        }
        case CELL_LONG:
            return LongCell(a, column) != LongCell(b, column);
        case CELL_BOOL:
            return BoolCell(a, column) != BoolCell(b, column);
        case CELL_LONGTEXT: {
            const bool hasA = tq::GetRecordCellHandle(a, column) != nullptr;
            const bool hasB = tq::GetRecordCellHandle(b, column) != nullptr;
            // A long text on one side only is a difference even when that text is empty, since
            // only the presence of a handle is compared here.
            if (hasA != hasB) {
                return 1;
            }
            return hasA && WithoutTrailingBlanks(LongTextCell(a, column)) !=
                               WithoutTrailingBlanks(LongTextCell(b, column));
        }
        default:
            return 0;
    }
}

// Null stands both for a cell that cannot be shown and for a label that could not be loaded.
LPSTR FormatChangeLine(const TableRecord* row, int column, UINT labelId) {
    std::string line;
    return ChangeLineText(line, row, column, labelId) ? CopyTextToGlobal(line.c_str()) : nullptr;
}

void WriteChangeReport(HWND window, const ComparisonContext* context) {
    if (context == nullptr) {
        return;
    }
    // The constructor does all the loading, and the destructor releases the rows and the table on
    // each of the returns below.
    tq::ComparisonRows rows(window, *context);
    // Of all the ways loading can fail, only a missing dictionary row is reported here. The test
    // comes before DescribeObject, so designation is used only once it has been filled.
    if (!rows.Filled()) {
        char designation[kDesignationChars];
        if (rows.DictionaryRowMissing() &&
            DescribeObject(context->object, designation, sizeof designation, &context->parents, "%@THE%")) {
            AppendToMessagesWindow(window, tq::ExpandObjectLine(IDS_CHANGES_ON_OBJECT, designation).c_str());
            AppendMessageIdToMessagesWindow(window, IDS_CHANGE_NO_CLASS_ROW);
        }
        return;
    }
    // The object's lines go to the window together: one append instead of one a line, each of
    // which costs the log's edit its layout and notifications.
    bool headed = false;
    std::string report;
    std::string line;  // one buffer for the report's lines
    const int count = CountTableColumns(rows.table());
    for (int column = 0; column < count; ++column) {
        if (!CellsDiffer(rows.file(), rows.dictionary(), column)) {
            continue;
        }
        // The heading waits for the first difference, so equal objects write nothing at all.
        if (!headed) {
            char designation[kDesignationChars];
            if (!DescribeObject(context->object, designation, sizeof designation, &context->parents,
                                "%@THE%")) {
                // Without a designation there is no heading, and as nothing has been sent to the
                // window yet, the object is left out entirely.
                return;
            }
            report = tq::ExpandObjectLine(IDS_CHANGES_ON_OBJECT, designation);
            headed = true;
        }
        WriteDifference(report, rows.file(), rows.dictionary(), column, line);
    }
    if (headed) {
        AppendToMessagesWindow(window, report.c_str());
    }
}

// The rows stay the caller's and are only read. Columns are counted and typed by the file row's
// table, so the dictionary row must have the same columns in the same order.
void WriteRowsChangeReport(HWND window, const char* designation, const TableRecord* file,
                           const TableRecord* dictionary) {
    if (designation == nullptr || file == nullptr || dictionary == nullptr) {
        return;
    }
    bool headed = false;
    std::string report;
    std::string line;
    const int count = CountTableColumns(file->table);
    for (int column = 0; column < count; ++column) {
        if (!CellsDiffer(file, dictionary, column)) {
            continue;
        }
        if (!headed) {
            report = tq::ExpandObjectLine(IDS_CHANGES_ON_OBJECT, designation);
            headed = true;
        }
        WriteDifference(report, file, dictionary, column, line);
    }
    if (headed) {
        AppendToMessagesWindow(window, report.c_str());
    }
}

namespace tq {

namespace {

// The describe function is the key under which a table is found again. While lent is set, one
// ComparisonRows is using the table and no other may have it.
struct KeptTable {
    ClassDescribeColumnsFn describe;
    RecordTable* table;
    bool lent;
};

// The tables kept while a scope lives; a comparison has a few classes.
struct KeptTables {
    // Counts nested scopes; the list is emptied when the last one ends.
    int scopes = 0;
    std::vector<KeptTable> tables;
};

KeptTables& Kept() {
    static KeptTables kept;
    return kept;
}

// The class's table: the scope's when one lives and it is not lent already (*kept true),
// else a new one.
RecordTable* BorrowTable(ClassDescribeColumnsFn describe, bool* kept) {
    *kept = false;
    // Outside any scope each comparison gets a table of its own, which ReturnTable destroys
    // because kept stays false.
    if (Kept().scopes == 0) {
        return describe();
    }
    auto it = std::find_if(Kept().tables.begin(), Kept().tables.end(),
                           [&](const KeptTable& t) { return t.describe == describe; });
    if (it != Kept().tables.end()) {
        // A comparison started while another of the same class is still running gets a separate
        // table, so the two never share one.
        if (it->lent) {
            return describe();
        }
        it->lent = true;
        *kept = true;
        return it->table;
    }
    RecordTable* table = describe();
    // A failed describe is not remembered, so the next comparison of that class tries again.
    if (table != nullptr) {
        Kept().tables.push_back({describe, table, true});
        *kept = true;
    }
    return table;
}

// The kept flag must be the one BorrowTable gave for this table. A kept table that is still listed
// is only marked free.
void ReturnTable(RecordTable* table, bool kept) {
    if (kept) {
        for (KeptTable& t : Kept().tables) {
            if (t.table == table) {
                t.lent = false;
                return;
            }
        }
    }
    // Not kept, or its scope ended while it was lent.
    DestroyRecordTable(table);
}

}  // namespace

ComparisonTablesScope::ComparisonTablesScope() {
    ++Kept().scopes;
}

ComparisonTablesScope::~ComparisonTablesScope() {
    // An inner scope leaves the tables to the outer one.
    if (--Kept().scopes > 0) {
        return;
    }
    for (const KeptTable& t : Kept().tables) {
        // A lent table is still in use by a ComparisonRows. It drops off the list here, and
        // ReturnTable, no longer finding it, destroys it later, so each table is destroyed exactly
        // once.
        if (!t.lent) {
            DestroyRecordTable(t.table);
        }
    }
    Kept().tables.clear();
}

ComparisonRows::ComparisonRows(HWND window, const ComparisonContext& context) {
    const ClassRecord* record = FindClassRecordOfObject(context.object);
    // All three functions are needed; a class lacking one is not compared, and the rows stay
    // unfilled.
    if (record == nullptr || record->describeColumns == nullptr || record->rowFromDictionary == nullptr ||
        record->rowFromObject == nullptr) {
        return;
    }
    table_ = BorrowTable(record->describeColumns, &keptTable_);
    if (table_ == nullptr) {
        return;
    }
    file_ = NewTableRecord(table_);
    dictionary_ = NewTableRecord(table_);
    // An early return may leave one record or the table behind in the members; the destructor
    // tests each for null and frees what is there.
    if (file_ == nullptr || dictionary_ == nullptr) {
        return;
    }
    const ParentIds& p = context.parents;
    // The object's row comes first, so if it fails the database is not asked and no missing row is
    // reported.
    if (!record->rowFromObject(window, file_, context.object, p.p1, p.p2, p.p3)) {
        return;
    }
    // The status below belongs to this call, so no other database call may come between the two.
    filled_ = record->rowFromDictionary(window, dictionary_, context.modelId, context.objectId);
    // An error is the database layer's to report; no row at all is the dictionary's gap.
    dictionaryMissing_ = !filled_ && GetLastDbStatus() != -1;
}

ComparisonRows::~ComparisonRows() {
    // The file row refers to the object's own texts; only the dictionary's are ours.
    if (dictionary_ != nullptr) {
        // The text blocks are reached through the record's cells and must go before the record
        // itself.
        FreeTableRowBlocks(dictionary_);
        FreeTableRecord(dictionary_);
    }
    if (file_ != nullptr) {
        FreeTableRecord(file_);
    }
    // Last, because the records refer to the table, and once returned it may be lent to another
    // comparison.
    if (table_ != nullptr) {
        ReturnTable(table_, keptTable_);
    }
}

}  // namespace tq

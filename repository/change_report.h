// The change report of a comparison: for one file object (or a model header) that has a
// dictionary counterpart, the attributes whose values differ, written to the Messages
// window. The class supplies the attributes through its three comparison slots: the
// columns, a row filled from the file object and a row filled from the dictionary.
#pragma once

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/object_designation.h"

// One object compared with the dictionary: the model, the file object (or model header,
// which is never freed here), the id of its dictionary counterpart and the parents that
// designate it.
struct ComparisonContext {
    LONG modelId;
    ObjectHeader* object;
    LONG objectId;
    ParentIds parents;
};

// Non-zero when the cells of the column differ. Texts and long texts compare without
// their trailing blanks, tabs and line ends, case counting; a long text present on one
// side only differs. Cells of other types than text, long, boolean and long text never
// differ.
int CellsDiffer(const TableRecord* a, const TableRecord* b, int column);
// The label string followed by the cell's value (a long text whole, line breaks kept), as
// a new block that the caller frees with FreeBlock; 0 for a cell type without a text or
// a label that cannot be loaded.
LPSTR FormatChangeLine(const TableRecord* row, int column, UINT labelId);
// The heading "Changes on ..." and one entry per differing attribute, file value first;
// nothing at all when the object matches or its class lacks a comparison slot. An object
// whose class row the dictionary lacks has nothing to compare: the heading and a line that
// says so.
void WriteChangeReport(HWND window, const ComparisonContext* context);
// The same for two rows of one table already filled, the object named by its designation.
void WriteRowsChangeReport(HWND window, const char* designation, const TableRecord* file,
                           const TableRecord* dictionary);

namespace tq {

// The comparison table of the object's class with one row filled from the file object and
// one from the dictionary. Filled() is false when the class lacks a comparison slot or a
// row could not be filled. The dictionary row's texts, both rows and the table go with it.
class ComparisonRows {
public:
    ComparisonRows(HWND window, const ComparisonContext& context);
    ~ComparisonRows();
    ComparisonRows(const ComparisonRows&) = delete;
    ComparisonRows& operator=(const ComparisonRows&) = delete;

    bool Filled() const { return filled_; }
    // The file row was filled and the dictionary has no row of the object's class.
    bool DictionaryRowMissing() const { return dictionaryMissing_; }
    const RecordTable* table() const { return table_; }
    const TableRecord* file() const { return file_; }
    const TableRecord* dictionary() const { return dictionary_; }

private:
    RecordTable* table_ = nullptr;
    bool keptTable_ = false;  // the scope's table of the class, lent to this object
    TableRecord* file_ = nullptr;
    TableRecord* dictionary_ = nullptr;
    bool filled_ = false;
    bool dictionaryMissing_ = false;
};

// While one lives, each class's comparison table is described once and lent to the
// ComparisonRows of each of its objects in turn, instead of being made and destroyed for each.
// The rows are still made fresh for each object.
class ComparisonTablesScope {
public:
    ComparisonTablesScope();
    ~ComparisonTablesScope();
    ComparisonTablesScope(const ComparisonTablesScope&) = delete;
    ComparisonTablesScope& operator=(const ComparisonTablesScope&) = delete;
};

}  // namespace tq

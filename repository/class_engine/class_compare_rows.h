// The comparison rows of any class that a ClassDescription describes: the attributes a
// comparison reports, as one table with a row filled from the file's object and a row
// filled from the dictionary. Parents show by a text of theirs (their code, mostly), so a
// move to another parent shows as a change. The conceptual and the physical classes give
// their columns; this file fills them.
//
// The dictionary row owns the long texts it shows (freed with the row's blocks); the
// object row shows the object's own texts and changes nothing in the object.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/change_report.h"
#include "repository/class_engine/class_description.h"
#include "repository/model_lookups.h"
#include "repository/object_designation.h"

namespace tq {

// What a comparison cell shows. Word: a text that a cell-filling operation gives for the
// field's number (a rule type, a class name ...).
enum class Show : std::uint8_t { Text, Number, Flag, LongText, Parent, Word };

using WordCellFn = int (*)(TableRecord* row, int column, int value);

struct CompareColumn {
    UINT label;
    Show show;
    int width;
    RecordField field = {};
    int parent = 0;                 // Parent: 1-3
    std::uint32_t parentClass = 0;  // 0: an object of any class
    WordCellFn word = nullptr;
};

constexpr CompareColumn TextCol(UINT label, int width, RecordField f) {
    return {label, Show::Text, width, f};
}
constexpr CompareColumn NumberCol(UINT label, RecordField f) {
    return {label, Show::Number, 0, f};
}
constexpr CompareColumn FlagCol(UINT label, RecordField f) {
    return {label, Show::Flag, 0, f};
}
constexpr CompareColumn LongTextCol(UINT label, RecordField f) {
    return {label, Show::LongText, 0, f};
}
constexpr CompareColumn ParentCol(UINT label, int parent, std::uint32_t parentClass) {
    return {label, Show::Parent, 30, {}, parent, parentClass};
}
constexpr CompareColumn WordCol(UINT label, RecordField f, WordCellFn word) {
    return {label, Show::Word, 30, f, 0, 0, word};
}

// How a model type finds its parents: the description of a class, and the text that names
// a parent of a class.
struct CompareFamily {
    const ClassDescription* (*find)(std::uint32_t classId);
    const char* (*parentText)(std::uint32_t classId, const char* name, const char* code);
    // Optional: turns the parent ids the fetch handed back into those the columns show.
    void (*adjustParents)(HWND hwnd, LONG modelId, const ObjectHeader* object, LONG* parents) = nullptr;
};

// The table of the columns, titled by their labels; null when a label cannot be loaded.
RecordTable* DescribeCompareColumns(std::span<const CompareColumn> columns);
// The object of the id read through the class cursor into the row; FALSE when the row,
// the model or the object is missing or no row is found.
BOOL CompareRowFromDictionary(const CompareFamily& family, const ClassDescription& d,
                              std::span<const CompareColumn> columns, HWND hwnd, TableRecord* row,
                              LONG modelId, LONG objectId);
// The file's object, its parents named through the run's id map by their dictionary ids.
BOOL CompareRowFromObject(const CompareFamily& family, std::span<const CompareColumn> columns,
                          TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, LONG p3);

// One object of the class read back with its parents, or false. The caller frees its texts.
bool ReadOneObject(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId, ObjectHeader* o,
                   LONG* parents);

// For the life of a comparison run, which changes nothing in the dictionary: the rows it
// shows are read a class at a time (each class's rows of the model in one statement, the
// model's long texts in two), the texts naming parents once per class and the labels of a
// class's columns once, instead of a round trip or more per object. Each row is handed out once, its texts
// with it; a second ask, or a row the class read did not find, is read alone as without it. A row written
// while it lives would not be seen, so nothing that writes may run under it.
class ComparisonReadAhead {
public:
    ComparisonReadAhead();
    ~ComparisonReadAhead();
    ComparisonReadAhead(const ComparisonReadAhead&) = delete;
    ComparisonReadAhead& operator=(const ComparisonReadAhead&) = delete;

private:
    // The matching look-ups of the run are answered from the model's rows as well.
    ModelLookupScope lookups_;
    // Its change report names thousands of objects of a few classes.
    DesignationScope designations_;
    ComparisonTablesScope tables_;
};

// A matching look-up whose rows a class's read of the model holds: for each column the
// statement selects, in `fields`, 'i' the object's id, 'n' its name, 'c' its code or '1'-'3'
// a parent's id. classParam: the statement's second parameter is the class's id (the first is
// always the model's), and only the objects of that class answer it.
struct ClassReadLookup {
    UINT sql;
    std::uint32_t classId;
    const char* fields;
    bool classParam = false;
};

// A read-ahead for a run skeleton to hold for the life of a comparison's steps.
std::shared_ptr<void> HoldComparisonReadAhead();
// The same, with the look-ups the class reads answer: each class read, once whole, gives the
// rows of its look-ups, and a look-up of a class not yet read reads the class first, so one
// statement per class serves both the matching and the comparison rows.
std::shared_ptr<void> HoldComparisonReadAhead(const ClassDescription* (*find)(std::uint32_t classId),
                                              std::span<const ClassReadLookup> lookups);

// Rows read ahead and not yet handed out, for tests.
int ComparisonRowsHeld();

}  // namespace tq

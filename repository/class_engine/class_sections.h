// The model-file section of a class, from its description: the layout that its reader and
// its writer both build, and the copy of one row read with it into the object record.
#pragma once

#include <vector>

#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "repository/class_engine/class_description.h"
#include "repository/model_file_sections.h"

namespace tq {

// A new table of the section's columns in file order; the caller destroys it.
RecordTable* BuildClassSectionLayout(const ClassDescription& d);

// Fills the object from a row read with the class's layout: texts cut to their fields,
// numbers kept within their fields' range, long texts moved out of the row into the
// record (the row's cell is cleared). parents (kMaxParents, may be null) get the file
// numbers of the parent columns. Columns absent from the file read as empty, 0, no text.
int LoadClassSectionRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, LONG* parents);

// Whether every value of the row fits its field: the reader kept each as the file has it,
// and a number kept in 16 bits (the state "@" among them) is within them. A row that fails is left aside with
// a warning, never stored as another value than the file's.
bool ClassSectionRowFits(const ClassDescription& d, const TableRecord* row);

// The section columns whose one-line text LoadClassSectionRow keeps cut: the file held it
// longer than its column, or than the record's field. Each is told with the width it keeps.
std::vector<CutSectionValue> ClassSectionCutValues(const ClassDescription& d, const TableRecord* row);

}  // namespace tq

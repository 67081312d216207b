// Values of a file read into record cells: the text conversions of record_table.h in one pass
// over each value, for readers of large files.
#pragma once

#include "foundation/records/record_table.h"

namespace tq {

// SetRecordCellFromText for a value of `length` characters, with NumberTextFits(type of the
// cell, text) told in `fits`: a plain number is read once. A text longer than its cell is cut
// and then trimmed at its end, as the whole value was.
int SetRecordCellFromValue(TableRecord* record, int column, const char* text, int length, bool* fits);

}  // namespace tq

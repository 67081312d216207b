// Helpers that class code uses to build its comparison tables: a column titled by a string
// resource, and cells set to a boolean word, a number or a date and time.
#pragma once

#include "foundation/date_time.h"
#include "foundation/records/record_table.h"

// Defines column `index` of `columns` with the text of headerStringId as its name; 0 when
// the string cannot be loaded.
int AddClassTableColumn(ColumnDef* columns, int index, UINT headerStringId, int type, int width);
// "True" for a non-zero flag, else "False"; 0 (and an empty cell) when the word is missing.
int SetCellBoolText(TableRecord* record, int column, int flag);
int SetCellLongText(TableRecord* record, int column, LONG value);
// The date followed by hours and minutes.
int SetCellDateTimeText(TableRecord* record, int column, TimeValue time);

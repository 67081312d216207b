// Values of a file read into record cells: the text conversions of record_table.h in one pass
// over each value, for readers of large files.
#pragma once

#include <span>
#include <string_view>

#include "foundation/records/record_table.h"

namespace tq {

// A table read from a file keeps each text cell at its length, not at its column's width: the
// names and codes of a model file are mostly far shorter than their columns, and a reader that
// keeps its rows would otherwise hold several times the file. The cell then holds where its
// characters lie in a block of the row's own, each text ended by a NUL; every cell reads and
// writes as before. Only a table without a row yet changes (ReadTableColumns asks it first);
// false when it has one, or keeps its texts so already.
bool KeepTextsByLength(RecordTable* table);

// Where a column's cells lie in its table's rows, found once for the many rows a reader reads
// with the same columns (FindCellPlace), and valid while they stay as they were.
struct CellPlace {
    int column = -1;
    SHORT type = 0;
    LONG byteSize = 0;
    LONG displayWidth = 0;
    LONG cellOffset = -1;
};
// False where the table has no such column.
bool FindCellPlace(const RecordTable* table, int column, CellPlace& out);
// RecordCell of the column at that place: its bytes, or for a text kept by length its
// characters; null where the row lacks the cell.
BYTE* RecordCellAt(TableRecord* record, const CellPlace& place);
const BYTE* RecordCellAt(const TableRecord* record, const CellPlace& place);

// One text value of a row as a reader found it, for SetRecordTexts; `place`, where given, is
// its column's.
struct RowText {
    int column;
    std::string_view text;
    const CellPlace* place = nullptr;
};

// Sets the text cells of a row to these texts, each cut as SetRecordCellFromValue cuts, and its
// other text cells to empty, as a reader fills a row it has just reset; other cells are left alone. Where
// the table keeps its texts by length, the row's texts then take one block of their own size
// (a block already big enough is kept). 0 when the memory is not there. `othersEmpty` tells that
// the row's text cells are all empty already (ResetRecordCells since, and no text cell set):
// the cells of no text are then left as they are.
int SetRecordTexts(TableRecord* record, std::span<const RowText> texts, bool othersEmpty = false);

// SetRecordCellFromText for a value of `length` characters, with NumberTextFits(type of the
// cell, text) told in `fits`: a plain number is read once. A text longer than its cell is cut
// and then trimmed at its end, as the whole value was.
int SetRecordCellFromValue(TableRecord* record, int column, const char* text, int length, bool* fits);
// The same for the column whose place in the row's table is given.
int SetRecordCellFromValueAt(TableRecord* record, const CellPlace& place, const char* text, int length,
                             bool* fits);

}  // namespace tq

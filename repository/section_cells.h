// Reading and owning the rows of model-file sections: cell values by column, cut to the
// caller's field, and record tables and rows that free themselves.
#pragma once

#include <cstring>
#include <memory>

#include "foundation/record_table.h"
#include "foundation/string_utils.h"

namespace tq {

struct RecordTableDeleter {
    void operator()(RecordTable* table) const { DestroyRecordTable(table); }
};
using RecordTablePtr = std::unique_ptr<RecordTable, RecordTableDeleter>;

struct TableRecordDeleter {
    void operator()(TableRecord* row) const { FreeTableRecord(row); }
};
using TableRecordPtr = std::unique_ptr<TableRecord, TableRecordDeleter>;

// 32-bit cells (int and long); 0 for a column the row lacks.
inline LONG SectionCellLong(const TableRecord* row, int column) {
    LONG value = 0;
    if (const BYTE* cell = RecordCell(row, column)) {
        std::memcpy(&value, cell, sizeof value);
    }
    return value;
}

template <std::size_t N>
void SectionCellText(const TableRecord* row, int column, char (&out)[N]) {
    const BYTE* cell = RecordCell(row, column);
    CopyStringN(out, cell ? reinterpret_cast<const char*>(cell) : "", static_cast<int>(N - 1));
}

}  // namespace tq

// Reading and owning the rows of model-file sections: cell values by column, cut to the
// caller's field, record tables and rows that free themselves, and a section opened for
// reading or writing with its layout and row.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>

#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"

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

// A text cell into a field, cut to it and then, as a whole value would, without blanks at its end.
template <std::size_t N>
void SectionCellText(const TableRecord* row, int column, char (&out)[N]) {
    const BYTE* cell = RecordCell(row, column);
    const char* text = cell ? reinterpret_cast<const char*>(cell) : "";
    CopyStringN(out, text, static_cast<int>(N - 1));
    const LONG size = cell ? GetColumnByteSize(row->table, column) : 0;
    if (strnlen(text, static_cast<std::size_t>(size > 0 ? size : 0)) > N - 1) {
        TrimRight(out);
    }
}

// Whether a row read from a section can be taken as the file has it: every value kept whole
// (IsTableRowRefused), and those the reader keeps in 16 bits (the state "@" among them) within
// them, so no other value stands in for the file's.
inline bool SectionRowFits(const TableRecord* row, std::initializer_list<int> sixteenBitColumns) {
    if (IsTableRowRefused(row)) {
        return false;
    }
    for (int column : sixteenBitColumns) {
        const LONG value = SectionCellLong(row, column);
        if (value < -32768 || value > 32767) {
            return false;
        }
    }
    return true;
}

// A section whose "/BEGIN_TABLE" line was just read: its column lines read into the
// layout and a row made; false when either failed.
struct SectionReader {
    SectionReader(FileStream* s, const char* n, RecordTable* l) : stream(s), name(n), layout(l) {
        if (layout && ReadTableColumns(stream, name, layout.get())) {
            row.reset(NewTableRecord(layout.get()));
        }
    }
    explicit operator bool() const { return row != nullptr; }
    RowRead Next() { return ReadTableRowChecked(stream, name, row.get()); }
    FileStream* stream;
    const char* name;
    RecordTablePtr layout;
    TableRecordPtr row;
};

// A section begun: "/BEGIN_TABLE", the layout's column lines and "/BEGIN_DATA" written and
// a row made; false when any of it failed. End() writes "/END_TABLE".
struct SectionWriter {
    SectionWriter(FileStream* s, const char* n, RecordTable* l) : stream(s), name(n), layout(l) {
        if (layout && WriteBeginTable(stream, name) && WriteTableColumns(stream, layout.get()) &&
            WriteBeginData(stream, name)) {
            row.reset(NewTableRecord(layout.get()));
        }
    }
    explicit operator bool() const { return row != nullptr; }
    int End() { return WriteEndTable(stream, name); }
    FileStream* stream;
    const char* name;
    RecordTablePtr layout;
    TableRecordPtr row;
};

}  // namespace tq

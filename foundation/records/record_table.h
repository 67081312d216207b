// Record tables: in-memory tables of typed rows. Columns (ColumnDef) give each cell its
// type, byte size and display width; rows (TableRecord) hold their cells packed one after
// another behind a small header. The same table serves model-file tables, grids and lists
// bound to dialog fields, and comparison rows.
//
// Handle cells (long texts, bitmaps, pictures, binary blocks) hold a pointer-sized handle;
// read and write them with tq::GetRecordCellHandle / tq::SetRecordCellHandle. Rows never
// own what their handle cells point to.
#pragma once

#include "foundation/dyn_array.h"
#include "foundation/pointer_list.h"
#include "platform/win_types.h"

// Cell types.
#define CELL_TEXT 1
#define CELL_SHORT 2
#define CELL_INT 3
#define CELL_LONG 4
#define CELL_FLOAT 5
#define CELL_CHAR 6
#define CELL_BOOL 7
#define CELL_ROWNUMBER 8
#define CELL_LONGTEXT 9
#define CELL_BITMAP 10
#define CELL_PICTURE 11
#define CELL_BINARY 12
#define CELL_BINARY2 13
#define CELL_LONGTEXT2 14
#define CELL_LONGTEXT3 15
#define CELL_BINARY3 16

// Row flags.
#define RECORD_NEW 0x0001
#define RECORD_CHANGED 0x0002
#define RECORD_DETAIL_CHANGED 0x0010  // edit record only

struct ColumnDef {
    char name[31];      // at most 30 characters; in file tables the column tag ("NAME")
    SHORT type;         // CELL_...
    LONG controlId;     // dialog tables: bound field id (0: none); file tables: 1-based
                        // position of the column in the file table read, 0: not in the file
    LONG byteSize;      // set from the type by SizeTableColumn
    LONG displayWidth;  // characters shown and accepted; 0 at definition: the type's default
    LONG listWidth;     // width in a grid or list, horizontal dialog units; 0: not shown
    LONG cellOffset;    // position of the cell in the record's cell area
    LONG listOffset;    // sum of the list widths of the columns before it
};

struct TableRecord;
namespace tq {
struct RowStore;
}

struct RecordTable {
    DynArray columns;  // of ColumnDef
    DWORD recordSize;  // bytes of a row's cell area
    LONG sortColumn;   // -1: none
    LONG currentRow;   // -1: none
    PointerList rows;
    PointerList deletedRows;
    TableRecord* editRecord;  // owned; the bound dialog fields as last loaded
    DWORD fileColumnCount;    // columns of the file table last read
    DWORD layoutColumnCount;  // columns the table had before that file table added its own
    char trueChar;            // '*' at creation
    char falseChar;           // blank at creation
    BOOL textsByLength;       // text cells hold their characters apart, at their length (tables
                              // read from a file: tq::KeepTextsByLength)
    tq::RowStore* rowStore;   // where its rows are made (foundation/row_store.h); null before the first
};

struct TableRecord {
    RecordTable* table;
    void* object;     // the application object the row stands for; never freed by the table
    WORD flags;       // RECORD_...
    DWORD cellBytes;  // size of this row's cell area: a row made before a column was
                      // added has no cell for it, and access to that cell gives 0
    void* texts;      // owned; the characters of its text cells where the table keeps them by
                      // length, null before the first
    // The cells follow the header.
};

// Lifetime and columns.
RecordTable* CreateRecordTable(const ColumnDef* definitions, int count);
int InitRecordTable(RecordTable* table, int initialColumnCapacity);
int InitColumnDefEntry(ColumnDef* array, int index, const char* name, int type, int width);
int SizeTableColumn(ColumnDef* definition);
int AddTableColumn(RecordTable* table, ColumnDef* definition);
int CountTableColumns(const RecordTable* table);
ColumnDef* GetTableColumn(const RecordTable* table, int index);
LONG GetColumnByteSize(const RecordTable* table, int index);
int ResetRecordTable(RecordTable* table);
int DestroyRecordTable(RecordTable* table);

// Rows.
TableRecord* NewTableRecord(RecordTable* table);
int ResetRecordCells(TableRecord* record);
int AppendTableRow(RecordTable* table, TableRecord* record);
int InsertTableRow(RecordTable* table, int index, TableRecord* record);
int DeleteTableRow(RecordTable* table, int index);
int MoveTableRow(RecordTable* table, int from, int to);
int SwapTableRows(RecordTable* table, int i, int j);
int CountTableRows(const RecordTable* table);
TableRecord* GetTableRow(const RecordTable* table, int index);
int CountDeletedRows(const RecordTable* table);
TableRecord* GetDeletedRow(const RecordTable* table, int index);
void SetCurrentTableRow(RecordTable* table, int index);
int GetCurrentTableRow(const RecordTable* table);
int ClearTableRows(RecordTable* table);
int ClearDeletedRows(RecordTable* table);
void FreeTableRecord(TableRecord* record);
int SortTableRows(RecordTable* table);
int RenumberTableRows(RecordTable* table, int first);

// Cells. A column index out of range makes each of them return 0 and do nothing.
// max: at most that many characters, -1 for the column's own limit; the buffer holds
// max + 1 characters (with -1: the display width + 1, at least 64 for numbers).
int FormatRecordCell(const TableRecord* record, int column, char* buffer, int max);
int SetRecordCellFromText(TableRecord* record, int column, const char* text);
int GetRecordCellRaw(const TableRecord* record, int column, void* buffer, int size);
int SetRecordCellRaw(TableRecord* record, int column, const void* source, int size);
int SetRecordCellShort(TableRecord* record, int column, SHORT value);
int SetRecordCellInt(TableRecord* record, int column, INT value);
int SetRecordCellLong(TableRecord* record, int column, LONG value);
int SetRecordCellFloat(TableRecord* record, int column, FLOAT value);
int SetRecordCellChar(TableRecord* record, int column, char value);
int SetRecordCellBool(TableRecord* record, int column, int flag);
int TestRecordCellBool(const TableRecord* record, int column, int* flag);
int FormatTableCell(const RecordTable* table, int row, int column, char* buffer, int max);
int SetTableCellFromText(RecordTable* table, int row, int column, const char* text);

namespace tq {

// The cell's bytes (byte size of the column), or null for a bad record or column. A text cell
// of a table that keeps its texts by length gives its characters up to a NUL, to be read only;
// read any text cell up to a NUL or its byte size, whichever comes first.
BYTE* RecordCell(TableRecord* record, int column);
const BYTE* RecordCell(const TableRecord* record, int column);

// Handle cells (CELL_LONGTEXT ... CELL_BINARY3): the handle, or null.
HGLOBAL GetRecordCellHandle(const TableRecord* record, int column);
int SetRecordCellHandle(TableRecord* record, int column, HGLOBAL handle);

// Whether a cell type holds a handle.
bool IsHandleCellType(int type);

// The longest text FormatRecordCell can give for a non-text cell.
inline constexpr int kCellNumberChars = 63;

// Whether SetRecordCellFromText keeps the number the text holds, as it stands, in a cell of
// this type. An empty text (read as 0) fits. An integer cell takes blanks, an optional sign
// and digits, nothing else, within the cell's range and the characters parsed; a float
// cell a decimal number (fraction and exponent allowed) within single precision. Anything
// else would be read as its prefix or as 0. Always true for types that hold no number.
bool NumberTextFits(int type, const char* text);

// Set on a row read from a file when one of its values could not be kept as it stands.
inline constexpr WORD kRecordValueRefused = 0x0100;

}  // namespace tq

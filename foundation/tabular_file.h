// The tabular text format of model files and the system's other data files: a sequence
// of tables, each the text form of a record table.
//
//   /BEGIN_TABLE QELMODL
//   OID     N8              one line per column: name padded to 8, then its kind
//   NAME    A30
//   /BEGIN_DATA QELMODL
//   ...                     per row one value per column, in column order
//   /END_TABLE QELMODL
//   (an empty line)
//
// Lines end in CR LF; values are written in the OEM code page. Long texts (TXT) span
// lines ending in "\" (a line break) or "\\" (a line cut at 240 characters); bitmaps,
// pictures and binary blocks (BMP, PIC, BIN) are hexadecimal lines.
//
// Markers ("/BEGIN_TABLE", "/BEGIN_DATA", "/END_TABLE") count only at the start of a line
// and in upper case, as they are written; table names are compared in upper case.
//
// A scan for the next table follows the markers it passes, so a "/BEGIN_TABLE" line among
// a table's rows is a value, not a table. Where a scan starts at a place it cannot place
// (not the file's start, nor where this reader last left the stream), a "/BEGIN_TABLE"
// line is a table only when its columns, "/BEGIN_DATA" and rows up to "/END_TABLE" follow,
// those markers naming the same table; an "/END_TABLE" line met before it may be a line of a
// long text, so it does not spare the next "/BEGIN_TABLE" line that test. A scalar value's
// line longer than the reader takes (511 characters) is cut there and its rest passed over; a
// long-text line is read whole, however long; a column line the reader cannot take whole is a
// damaged layout.
//
// Where a row's lines are out of step with its columns (a line lost or added), the file is
// damaged: a one-line value's line that ends in a long value's continuation mark is a long
// value's line, since the writer ends no number with a backslash and writes a text that ends in
// one with a blank after it (trimmed by every reader). A text so read would otherwise be taken
// where the next column is a long value, or where it is wider than its column. An "/END_TABLE"
// line ends the table where a row begins, if it names the table or none; in the middle of a row
// it is a value, unless it names the table (or none) and no row can go on after it.
//
// Values the format cannot hold are refused: WriteTableRow writes nothing of a row and
// returns 0 without a message when a text begins with "/END_TABLE" or "/BEGIN_TABLE" (it
// would end its table or read as a new one), a row's first value is a long text beginning
// with "/END_TABLE", or a number is wider than its column's declared width (it would be
// cut); the caller reports it, tq::FindUnwritableTableValue naming the column.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"

// Longest table name NextTableName gives back; its buffer holds one more character.
#define TABLE_NAME_CHARS 63

// Writing: 1, or 0 as soon as a line cannot be written (message 22155 shown).
int WriteBeginTable(FileStream* stream, const char* name);
int WriteBeginData(FileStream* stream, const char* name);
int WriteEndTable(FileStream* stream, const char* name);  // and the empty line after it
int WriteTableColumns(FileStream* stream, const RecordTable* table);
int WriteTableRow(FileStream* stream, const TableRecord* record);
int WriteHeaderTable(FileStream* stream, const char* name, const char* version, const char* user);

// Reading. NextTableName reads up to the next "/BEGIN_TABLE" line and gives the table's
// name in upper case; RewindToTable puts that line back (one remembered position for the
// whole program). SkipToTable reads up to the named table's "/BEGIN_TABLE" line.
int NextTableName(FileStream* stream, char* name);
int RewindToTable(FileStream* stream);
int SkipToTable(FileStream* stream, const char* name);
// Matches the file's columns to the table's by name (ColumnDef::controlId becomes the
// 1-based file position, 0 when the file lacks the column) and adds the columns the table
// lacks. Returns the number of file columns, 0 when the column list is not complete.
int ReadTableColumns(FileStream* stream, const char* tableName, RecordTable* table);
// 1 when a row was read; 0 at "/END_TABLE" or when the file ends, or where the row cannot
// be read whole (tq::ReadTableRowChecked tells these apart). The record comes from NewTableRecord after
// ReadTableColumns. On 0 the blocks read for this row are already freed and their cells cleared.
int ReadTableRow(FileStream* stream, const char* tableName, TableRecord* record);
int IsEndTableLine(FileStream* stream, const char* tableName, const char* line);
int IsTableColumnInFile(const RecordTable* table, int column);

// Frees the blocks held by the record's handle cells (long texts, bitmaps, pictures,
// binary blocks); the cells keep their values. Returns 0.
int FreeTableRowBlocks(TableRecord* record);
// FreeTableRowBlocks when the 32-bit value of the column has bits 1 and 4 set (then 1);
// 1 for a missing record, else 0.
int FreeTableRowIfOwned(TableRecord* record, int column);
// The same on the 16-bit value of the column and bit 4.
int FreeTableRowIfMarked(TableRecord* record, int column);

namespace tq {

// The first column whose value the format cannot hold (see above), or -1.
int FindUnwritableTableValue(const TableRecord* record);

// How ReadTableRowChecked ended.
enum class RowRead {
    kRow,         // a whole row was read
    kEndOfTable,  // "/END_TABLE"
    kEndOfFile,   // the file ended between rows, before the table's "/END_TABLE"
    kCutRow,      // the row is given up: the file ended in it, one of its lines does not end in
                  // CR LF, or a table's end came before its last value or named another table
};
// ReadTableRow with its end told apart. Both ends of the file mark the stream (see
// IsTableFileCut), so a caller that reads rows through ReadTableRow can still learn it.
RowRead ReadTableRowChecked(FileStream* stream, const char* tableName, TableRecord* record);
// 1 once a table of this stream was cut short by the end of the file, held a line that does
// not end in CR LF (which ReadTableColumns and ReadTableRowChecked answer as a file cut there),
// or had values that do not end on a whole row; or once the file's last line lacked its CR
// LF. NextTableName holds the tables it passes over to the same: a damaged file.
int IsTableFileCut(FileStream* stream);
// 1 the first time it is asked of a stream, then 0: whoever tells the user that the file is
// damaged does so once, whichever reader met the damage.
int TakeDamagedFileReport(FileStream* stream);
// 1 when the row just read holds a value that could not be kept as the file has it: in a
// column of the caller's layout a number that is no number or beyond its cell's range
// (NumberTextFits), or anywhere a value with a 0 byte. Its other values are read; the caller
// leaves the row aside.
int IsTableRowRefused(const TableRecord* record);

// Why a table reader found a file damaged, where it could say so.
enum class FileDamage : int {
    kUnsaid = 0,
    kOutOfStep,          // a one-line value's place holds a long value's line: a line lost or added
    kEndInRow,           // the table's end, or another's, came inside a row
    kColumnLineTooLong,  // a column line longer than the reader takes
    kLastLineCut,        // the file's last line lacks its CR LF
};
struct TableFileDamage {
    FileDamage kind = FileDamage::kUnsaid;
    std::string table;  // the table the damage is in, empty when not in one
    int row = 0;        // its row, counted from 1; 0 when not in one
};
// The first damage the readers noted of this stream (IsTableFileCut).
TableFileDamage GetTableFileDamage(FileStream* stream);
// 1 once NextTableName found the table (its name in upper case) on this stream.
int WasTableFound(FileStream* stream, const char* name);
// Notes damage found outside the readers: IsTableFileCut answers 1 from then on.
void NoteTableFileDamage(FileStream* stream, FileDamage why);
// The layout columns whose one-line text the row just read held longer than its cell: the
// cell keeps its first characters. Empty for any other record.
const std::vector<int>& TableRowCutColumns(const TableRecord* record);
// The number the row just read held in the layout column, as the file writes it, where it did
// not fit the cell (IsTableRowRefused): the cell holds some other number. Null for a number
// that fits, and for any other record.
const std::string* TableRowRefusedNumber(const TableRecord* record, int column);

// Most columns and widest added text column accepted from a file.
inline constexpr int kMaxFileColumns = 4096;
inline constexpr int kMaxFileTextWidth = 255;

}  // namespace tq

// Grids of dialogs bound to record tables: the layer between a dialog, its list-view grid
// (class "TQDataTbl") and the table attached to the grid (AttachTableToListControl). The grid
// holds no rows of its own: it asks the dialog for each row it shows, and the dialog hands
// the request to AnswerGridRowTextRequest. Every grid notification goes to
// HandleGridNotification, which validates, stores and reloads rows through the dialog
// messages below and keeps grid and table in step.
//
// Shown columns: list width not 0 and not a row number; grid column n is the n-th shown
// column in table order. A column with a control id is bound to that dialog field.
//
// Row buffer: the shown columns in order, packed; a text column gives its byte size + 1
// bytes (0-terminated, 0-padded), 16-bit, 32-bit and float columns their bytes, a character
// column 1 byte, a boolean column a 4-byte integer (1 true, 0 false). Single cell values
// exchanged with the grid have the same form.
#pragma once

#include "foundation/records/record_table.h"
#include "platform/win_types.h"

// Messages sent to the dialog, wParam the grid's control id.
enum GridDialogMessages : UINT {
    GDM_VALIDATEROW = 0x0400 + 0x1234,  // lParam row; answer GRID_ROW_VALID, else a table
                                        // column or a dialog control id to correct
    GDM_ROWLOADED = 0x0400 + 0x1235,    // lParam row: its cells are in the detail fields
    GDM_ROWSTORED = 0x0400 + 0x1236,    // lParam row: the fields went into it; non-zero
                                        // answer marks it changed
    GDM_ROWSCHANGED = 0x0400 + 0x1237,  // rows or the current row changed
    GDM_NEWRECORD = 0x0400 + 0x1238,    // lParam the new TableRecord: fill its defaults
    GDM_DERIVE = 0x0400 + 0x1239,       // the user asked to derive the current cell
    GDM_CHOOSEVALUE = 0x0400 + 0x123A,  // the user asked for a value chooser
};

inline constexpr int GRID_ROW_VALID = 65535;
inline constexpr int GRID_KEEP_SORT_COLUMN = 65534;  // SortGridByColumn: the present one
inline constexpr int GRID_NOTIFY_RESORT = 5691;      // the sort key of a row will change

// Notifications and row requests from the grid.
void HandleGridNotification(HWND dialog, int controlId, int code);
int AnswerGridRowTextRequest(HWND dialog, UINT message, WPARAM controlId, LPARAM request);

// Switches of one grid. Move suppress: the next row change is not the user's. First load 0:
// the next LoadGridFromTable leaves redrawing off, for the dialog to turn on.
void SetGridMoveSuppress(HWND dialog, int controlId, int flag);
void SetGridFirstLoad(HWND dialog, int controlId, int flag);

void SetGridFontAndBoolChars(HWND dialog, int controlId, RecordTable* table);
void LoadGridFromTable(HWND dialog, int controlId);
int GetGridCurrentRow(HWND dialog, int controlId);  // -3 when none
void LoadGridDetailFields(HWND dialog, int controlId, int row);
void StoreDetailFieldsToRow(HWND dialog, int controlId, int row);
// column: a table column, or a dialog control id when at or past the column count.
void FocusGridCell(HWND dialog, int controlId, int column, int row);
int CommitGridCurrentRow(HWND dialog, int controlId);
// commandOrRow: IDC_LIST_NEXT, _PREV, _FIRST, _LAST, or a row index.
void MoveGridRow(HWND dialog, int controlId, int commandOrRow);
int AppendGridRow(HWND dialog, int controlId, int unused = 0);
int InsertGridRow(HWND dialog, int controlId);
void DeleteSelectedGridRows(HWND dialog, int controlId);
void DeleteGridRowAt(HWND dialog, int controlId, int index);
int SortGridByColumn(HWND dialog, int controlId, int column);
// value: the cell in row-buffer form.
void UpdateGridCell(HWND dialog, int controlId, int column, const void* value);
// out holds the column's display width + 1 characters (at least 64).
void GetGridCurrentCellText(HWND dialog, int controlId, int column, LPSTR out);
void SetGridRowText(HWND dialog, int controlId);
void SetGridRowTextAt(HWND dialog, int controlId, int row);
void SendGridRow(HWND dialog, int controlId, TableRecord* record, int index);
void SuspendGridRedraw(HWND dialog, int controlId);
void ResumeGridRedraw(HWND dialog, int controlId);
void SyncGridPosition(HWND dialog, int controlId);
void ScrollGridTailIntoView(HWND dialog, int controlId, int row);

// -1 for a column not shown; a grid column past the shown ones comes back unchanged.
int GridToTableColumn(const RecordTable* table, int gridColumn);
int TableToGridColumn(const RecordTable* table, int tableColumn);
int FindRecordRow(const TableRecord* record);
int IsRowToKeep(const TableRecord* record);  // 0 only for a new row never changed
int IsGridControl(HWND dialog, int controlId);

void DeriveNameOrCodeCell(HWND dialog, int controlId, int codeColumn, int nameColumn);
// codeText and nameText (either may be null) hold 31 characters and receive the cells'
// cleaned texts. GRID_ROW_VALID, or the column to correct after its message box.
int CheckNameCodeCells(HWND dialog, int controlId, TableRecord* record, int codeColumn, int nameColumn,
                       LPSTR codeText, LPSTR nameText);

int GetGridRowBufferSize(const RecordTable* table);

namespace tq {

// Ends an edit open in a cell of the grid as Enter ends it, its value the table's (with the
// notifications and re-sort that follow); false when the text typed is no value of the
// column, the editor then staying open.
bool EndGridCellEdit(HWND dialog, int controlId);

// 1 when no other row of the grid holds the record's name (upper case, accents folded) or
// code (as stored) in that column; else error 26504 / 26505 with %@OBJTNAME% / %@OBJTCODE%
// set and 0. The class words of the message are the caller's to set: the checks against a
// diagram model's objects build on these.
int CheckGridRowNameUnique(HWND dialog, int controlId, int column, TableRecord* record);
int CheckGridRowCodeUnique(HWND dialog, int controlId, int column, TableRecord* record);

bool IsGridColumnShown(const ColumnDef& column);
// Bytes of one cell in row-buffer form; 0 for types the grid does not carry.
int GridCellValueSize(const ColumnDef& column);
// Fills at most size bytes with the record's row buffer; the bytes written.
int FillGridRowBuffer(const TableRecord* record, char* buffer, int size);
// Stores a cell value in row-buffer form: text cut to the byte size, a boolean true for 1.
int StoreGridCellValue(TableRecord* record, int column, const void* value);
// After the table's rows were rearranged: the grid takes the row count, shows its rows anew
// and makes the row current as this layer's own move, its fields loaded.
void ShowGridRowsAgain(HWND dialog, int controlId, int row);

}  // namespace tq

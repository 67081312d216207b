// Lists and grids of dialogs bound to a record table: the table is the control's first window
// parameter, each row one list item. Dialog fields bound to columns (a column's control id)
// show the current row; the table's edit record keeps them as last loaded, so that a dialog
// can tell whether the user changed them. A list box shows a one-character key per row and
// draws the row itself (owner-drawn, fixed height, no LBS_SORT); a grid (IsGridControl) is
// driven through the grid layer instead.
#pragma once

#include "foundation/records/record_table.h"
#include "platform/win_types.h"

struct DRAWITEMSTRUCT;

namespace tq {
RecordTable* GetListControlTable(HWND dialog, int controlId);  // null when none attached
// The record's bound cells into their dialog fields; fieldId 0 for every bound field.
void CopyRowToFields(HWND dialog, const TableRecord* record, int fieldId);
}  // namespace tq

int AttachTableToListControl(HWND dialog, int controlId, RecordTable* table);
void FillListBoxFromTable(HWND dialog, int controlId, RecordTable* table);
void GetListBoxItemKey(LPSTR key, const TableRecord* record);  // key holds 2 characters
void GetListRowKey(LPSTR key, const RecordTable* table, int index);
int ListHasChanges(HWND dialog, int controlId);

// Owner drawing: the dialog hands WM_MEASUREITEM and WM_DRAWITEM here first; 1 when handled.
int HandleListBoxOwnerDraw(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DrawListBoxRow(HWND dialog, const DRAWITEMSTRUCT* item);

// Detail fields and the edit record.
int LoadDetailFieldsFromRow(HWND dialog, int controlId, int row);
void LoadDetailFieldsFromCurrentRow(HWND dialog, int controlId);
void LoadOneDetailField(HWND dialog, int controlId, int row, int fieldId);
void StoreOneDetailField(HWND dialog, int controlId, int row, int fieldId);
int StoreDetailFieldsToRecord(HWND dialog, TableRecord* record);
int NewListEditRecord(HWND dialog, int controlId);
void MarkEditRecordChanged(HWND dialog, int controlId);
int DetailFieldsChanged(HWND dialog, int controlId);
int DetailFieldChanged(HWND dialog, int controlId, int fieldId);

// Rows from the fields. A field bound to a row-number column holds the 1-based position.
int AddListRowFromFields(HWND dialog, int controlId);
// index: in the row to store, out where the typed position puts it.
int StoreDetailFieldsIntoRow(HWND dialog, int controlId, int* index);
int UpdateListRowAt(HWND dialog, int controlId, int index);
void UpdateCurrentListRow(HWND dialog, int controlId);

// Rows of the control (the current row is the selected item or the grid's current row).
TableRecord* GetCurrentListRecord(HWND dialog, int controlId);
void* GetCurrentListObject(HWND dialog, int controlId);
void SetListRowObject(HWND dialog, int controlId, void* object);
int DeleteListRowAt(HWND dialog, int controlId, int index);
void DeleteCurrentListRow(HWND dialog, int controlId);
int ClearListControlRows(HWND dialog, int controlId);
int RenumberListRows(HWND dialog, int controlId, int first);
// last (or first) -1: the last row.
int RefreshListBoxRows(HWND dialog, int controlId, int first, int last);
int SortListByColumn(HWND dialog, int controlId, int column);
int MoveCurrentListRowUp(HWND dialog, int controlId);
int MoveCurrentListRowDown(HWND dialog, int controlId);
void RedrawCurrentListRow(HWND dialog, int controlId);

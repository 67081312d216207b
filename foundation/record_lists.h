// Lists and grids of dialogs bound to a record table: the table is the control's first window
// parameter, each row one list item.
#pragma once

#include "foundation/record_table.h"
#include "platform/win_types.h"

namespace tq {
RecordTable* GetListControlTable(HWND dialog, int controlId);  // null when none attached
}
int AttachTableToListControl(HWND dialog, int controlId, RecordTable* table);
void FillListBoxFromTable(HWND dialog, int controlId, RecordTable* table);
void GetListBoxItemKey(LPSTR key, const TableRecord* record);  // key holds 2 characters
void GetListRowKey(LPSTR key, const RecordTable* table, int index);
int ListHasChanges(HWND dialog, int controlId);

// Rows of a list box bound to a table (the current row is the selected item).
TableRecord* GetCurrentListRecord(HWND dialog, int controlId);
void* GetCurrentListObject(HWND dialog, int controlId);
void SetListRowObject(HWND dialog, int controlId, void* object);
int DeleteListRowAt(HWND dialog, int controlId, int index);
void DeleteCurrentListRow(HWND dialog, int controlId);
int ClearListControlRows(HWND dialog, int controlId);

/*
 * Binds a record table to a dialog control by storing its pointer as a window parameter, which the
 * other functions read back through GetListControlTable. For list boxes, item index and row index
 * are taken to be the same, so the box must keep the order in which rows are added and both sides
 * must change together.
 */
#include "foundation/record_lists.h"

#include "foundation/dialog_controls.h"
#include "foundation/dialog_params.h"
#include "platform/windows.h"

namespace tq {

RecordTable* GetListControlTable(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    return control ? reinterpret_cast<RecordTable*>(FindWindowParam(control, 1)) : nullptr;
}

}  // namespace tq

int AttachTableToListControl(HWND dialog, int controlId, RecordTable* table) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !table) return 0;
    // Only the pointer is stored, so the table must outlive its use by the control.
    if (!RegisterWindowParams(control, reinterpret_cast<LONG_PTR>(table), 0)) return 0;
    // Only a list box is filled with items here; other controls just get the table.
    if (IsListBoxItem(dialog, controlId)) FillListBoxFromTable(dialog, controlId, table);
    return 1;
}

void FillListBoxFromTable(HWND dialog, int controlId, RecordTable* table) {
    SendDlgItemMessage(dialog, controlId, LB_RESETCONTENT, 0, 0);
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i) {
        char key[2];
        GetListBoxItemKey(key, GetTableRow(table, i));
        SendDlgItemMessage(dialog, controlId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
    }
}

// The key is the first character of the sort column's text, or empty if there is none. Without a
// sort column the first column that is not a row number serves: a row number followed by "Miller"
// gives "M".
void GetListBoxItemKey(LPSTR key, const TableRecord* record) {
    key[0] = '\0';
    key[1] = '\0';
    if (!record || !record->table) return;
    const RecordTable* table = record->table;
    int column = table->sortColumn;
    if (column < 0) {
        const int count = CountTableColumns(table);
        for (column = 0; column < count && GetTableColumn(table, column)->type == CELL_ROWNUMBER;)
            ++column;
        if (column >= count) return;
    }
    char text[4096];
    if (FormatRecordCell(record, column, text, sizeof text - 1)) key[0] = text[0];
}

void GetListRowKey(LPSTR key, const RecordTable* table, int index) {
    GetListBoxItemKey(key, GetTableRow(table, index));
}

int ListHasChanges(HWND dialog, int controlId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table) return 0;
    // Deleted rows are counted separately because the loop below sees only rows still in the
    // table.
    if (CountDeletedRows(table) > 0) return 1;
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i)
        if (GetTableRow(table, i)->flags & (RECORD_NEW | RECORD_CHANGED)) return 1;
    return 0;
}

namespace {

// Negative (LB_ERR) when nothing is selected.
int CurrentListRow(HWND dialog, int controlId) {
    return static_cast<int>(SendDlgItemMessage(dialog, controlId, LB_GETCURSEL, 0, 0));
}

}  // namespace

TableRecord* GetCurrentListRecord(HWND dialog, int controlId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const int row = CurrentListRow(dialog, controlId);
    return table && row >= 0 ? GetTableRow(table, row) : nullptr;
}

void* GetCurrentListObject(HWND dialog, int controlId) {
    const TableRecord* record = GetCurrentListRecord(dialog, controlId);
    return record ? record->object : nullptr;
}

// Neither frees the object it replaces nor marks the row as changed.
void SetListRowObject(HWND dialog, int controlId, void* object) {
    if (TableRecord* record = GetCurrentListRecord(dialog, controlId)) record->object = object;
}

int DeleteListRowAt(HWND dialog, int controlId, int index) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    // The table goes first: if it refuses the deletion, the list box stays untouched.
    if (!table || !DeleteTableRow(table, index)) return 0;
    SendDlgItemMessage(dialog, controlId, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    const int rows = CountTableRows(table);
    // The row that moved up is selected. Deleting index 4 of 5 rows selects 3; deleting the only
    // row gives -1, which clears the selection.
    const int select = index < rows ? index : rows - 1;
    SendDlgItemMessage(dialog, controlId, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
    RenumberTableRows(table, index);
    // Renumbering changes rows without telling the list box, so it has to be repainted.
    InvalidateRect(GetDlgItem(dialog, controlId), nullptr, TRUE);
    return 1;
}

void DeleteCurrentListRow(HWND dialog, int controlId) {
    const int row = CurrentListRow(dialog, controlId);
    if (row >= 0) DeleteListRowAt(dialog, controlId, row);
}

int ClearListControlRows(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table) return 0;
    ClearTableRows(table);
    // Only a list box is emptied here; for a grid the caller still has to update the control.
    if (IsListBoxItem(dialog, controlId)) SendDlgItemMessage(dialog, controlId, LB_RESETCONTENT, 0, 0);
    return 1;
}

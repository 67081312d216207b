// Lists and grids bound to a record table, and the dialog fields bound to its columns. The
// helpers copy between fields and cells and keep the list box's items in step with the rows;
// the public functions then serve lists and grids through one interface, handing grids to the
// grid layer, so a dialog never needs to know which kind of control it holds.

#include "foundation/records/record_lists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/list_controls.h"
#include "foundation/records/record_grid.h"
#include "platform/windows.h"

namespace {

// Keeps three things in step for a bound control: the rows of its record table, the items of the
// list box or grid, and the dialog fields. The table is the shared state, looked up through the
// control on each public call that names one, and item i of a list box stands for row i. Loading a
// row fills the fields and then snapshots them in the edit record, against which later edits are
// detected. Adding or updating runs the other way: fields into a record, record into the table,
// then sorting, moving or renumbering, then the control, and last a fresh snapshot. Owner drawing
// reads cells straight from the table.
constexpr int kFieldTextChars = 1024;
constexpr int kDrawnTextChars = 3000;
// MapDialogRect scales heights by the dialog font's height over 8, so 8 units are one text line:
// 16 pixels for a font 16 pixels high.
constexpr int kItemHeightDlu = 8;

// Hands out a copy, so callers work on their own ColumnDef. When the lookup finds no column, out
// is left as it was and must not be read.
bool LoadColumn(const RecordTable* table, int index, ColumnDef& out) {
    const ColumnDef* def = GetTableColumn(table, index);
    if (!def)
        return false;
    std::memcpy(&out, def, sizeof out);
    return true;
}

// Takes the first column bound to the field. Control id 0 marks an unbound column, so asking for
// field 0 gives -1 instead of matching one of those.
int ColumnOfField(const RecordTable* table, int fieldId) {
    const int count = CountTableColumns(table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (fieldId != 0 && LoadColumn(table, i, def) && def.controlId == fieldId)
            return i;
    }
    return -1;
}

int RowNumberColumn(const RecordTable* table) {
    const int count = CountTableColumns(table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (LoadColumn(table, i, def) && def.type == CELL_ROWNUMBER)
            return i;
    }
    return -1;
}

// Turns the grid layer's int answer into the switch that the functions below branch on.
bool IsGrid(HWND dialog, int controlId) {
    return IsGridControl(dialog, controlId) != 0;
}

// Serves list boxes and grids alike; callers treat a negative result as no current row.
int CurrentListRow(HWND dialog, int controlId) {
    return ListBoxGetCurSel(dialog, controlId);
}

// A column whose field is absent from this dialog keeps its cell, so one table can serve dialogs
// that show only some of its columns.
void CopyFieldIntoCell(HWND dialog, TableRecord* record, int column, const ColumnDef& def) {
    const int field = static_cast<int>(def.controlId);
    if (field == 0 || !GetDlgItem(dialog, field))
        return;
    if (IsCheckButton(dialog, field)) {
        const bool checked = IsDlgButtonChecked(dialog, field) == BST_CHECKED;
        if (def.type == CELL_BOOL) {
            SetRecordCellBool(record, column, checked);
        } else {
            // A check box bound to a column of another type is stored as "1" or "0";
            // CopyCellIntoField ticks the box again on a leading '1'.
            SetRecordCellFromText(record, column, checked ? "1" : "0");
        }
        return;
    }
    // The column's display width limits how much text is read. A width of 20 gives a 21-byte
    // buffer and a limit of 20; a negative width counts as 0 and still leaves one byte for the
    // terminator.
    std::string text(static_cast<size_t>(std::max<LONG>(def.displayWidth, 0)) + 1, '\0');
    GetDlgText(dialog, field, text.data(), std::max<int>(static_cast<int>(def.displayWidth), 0));
    SetRecordCellFromText(record, column, text.c_str());
}

void CopyCellIntoField(HWND dialog, const TableRecord* record, int column, const ColumnDef& def) {
    const int field = static_cast<int>(def.controlId);
    if (field == 0 || !GetDlgItem(dialog, field))
        return;
    char text[kFieldTextChars + 1];
    FormatRecordCell(record, column, text, kFieldTextChars);
    if (IsCheckButton(dialog, field)) {
        // Only the first character decides: "1", "10" and "*" tick the box, while "0" or an empty
        // text clears it.
        CheckDlgButton(dialog, field, text[0] == '*' || text[0] == '1' ? BST_CHECKED : BST_UNCHECKED);
    } else if (IsComboBoxItem(dialog, field)) {
        // The text is set before the matching entry is looked for in the combo box's list.
        SetDlgText(dialog, field, text);
        ComboSelectExact(dialog, field, text, std::max<int>(static_cast<int>(def.displayWidth), 0));
    } else {
        SetDlgText(dialog, field, text);
    }
}

// A record holding what the bound fields hold now; the caller frees it.
TableRecord* RecordFromFields(HWND dialog, RecordTable* table) {
    // Columns without a field in the dialog keep what NewTableRecord gave them. A null result
    // means that no record could be made.
    TableRecord* record = NewTableRecord(table);
    if (record)
        StoreDetailFieldsToRecord(dialog, record);
    return record;
}

// Compares the cells as formatted text, so values that print alike count as equal. Both records
// must belong to the same table, as a's columns are used for both. A negative onlyColumn compares
// every bound column; otherwise just that one is looked at.
bool BoundCellsDiffer(const TableRecord* a, const TableRecord* b, int onlyColumn) {
    const RecordTable* table = a->table;
    const int count = CountTableColumns(table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (!LoadColumn(table, i, def) || def.controlId == 0 || (onlyColumn >= 0 && i != onlyColumn))
            continue;
        char x[kFieldTextChars + 1], y[kFieldTextChars + 1];
        FormatRecordCell(a, i, x, kFieldTextChars);
        FormatRecordCell(b, i, y, kFieldTextChars);
        if (std::strcmp(x, y) != 0)
            return true;
    }
    return false;
}

// An index of -1 clears the selection. LB_SETCURSEL sends the dialog no LBN_SELCHANGE, so the
// table's current row has to be set separately.
void SelectItem(HWND dialog, int controlId, int index) {
    SendDlgItemMessage(dialog, controlId, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Repaint(HWND dialog, int controlId) {
    if (HWND list = GetDlgItem(dialog, controlId))
        InvalidateRect(list, nullptr, TRUE);
}

// Rewrites the items first..last with their keys, redrawing off, the selection kept.
void RewriteItems(HWND dialog, int controlId, const RecordTable* table, int first, int last) {
    // Read before the items are replaced, so that it can be put back afterwards.
    const int selected = CurrentListRow(dialog, controlId);
    SendDlgItemMessage(dialog, controlId, WM_SETREDRAW, FALSE, 0);
    // last is inclusive, and a last below first rewrites nothing. The items must already exist,
    // because each is replaced by its index.
    for (int i = std::max(first, 0); i <= last; ++i) {
        char key[2];
        GetListRowKey(key, table, i);
        ListBoxReplaceStringNoRedraw(dialog, controlId, i, key);
    }
    if (selected >= 0)
        SelectItem(dialog, controlId, selected);
    // Turning redraw on again does not paint what changed meanwhile, hence the explicit repaint
    // after it.
    SendDlgItemMessage(dialog, controlId, WM_SETREDRAW, TRUE, 0);
    Repaint(dialog, controlId);
}

// After a sort that moved rows from `moved` on (or none, -1): the control shows the table's
// order again, the current row selected.
void ShowSortedRows(HWND dialog, int controlId, int moved, int current) {
    if (IsGrid(dialog, controlId)) {
        tq::ShowGridRowsAgain(dialog, controlId, current);
        return;
    }
    // Selected before the refresh, because RewriteItems restores whatever selection it finds; the
    // other order would work with the old one.
    SelectItem(dialog, controlId, current);
    if (moved >= 0) {
        // Rows above the first moved one are still right. With ten rows and moved 3, items 3 to 9
        // are rewritten.
        RefreshListBoxRows(dialog, controlId, moved, -1);
    } else {
        // Nothing moved, but the current row's own text and key may be new.
        RefreshListBoxRows(dialog, controlId, current, current);
    }
}

// The 1-based position typed into a field bound to a row-number column, from 1 to last;
// an empty field gives `empty`. False after the range message on the field.
bool TypedPosition(HWND dialog, int field, int last, int empty, int* position) {
    // The range check comes first, so a refused number never reaches the caller and position keeps
    // its value.
    if (!ValidateIntField(dialog, field, FCF_RANGE, 1, last))
        return false;
    LONG value = empty;
    ReadIntField(dialog, field, &value, empty);
    *position = static_cast<int>(value);
    return true;
}

// Exchanges the current row with its neighbour at offset -1 or +1.
int MoveCurrentRow(HWND dialog, int controlId, int offset) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    // The result is 1 even when nothing moves, as with the first row going up or the last going
    // down.
    const int current = CurrentListRow(dialog, controlId);
    const int other = current + offset;
    if (!table || current < 0 || other < 0 || other >= CountTableRows(table))
        return 1;
    // Rows above the pair keep their numbers, so renumbering can start at the smaller index: row 4
    // moving up swaps with 3 and renumbers from 3.
    const int upper = std::min(current, other);
    if (IsGrid(dialog, controlId)) {
        // What the user typed for the row goes with it.
        if (!CommitGridCurrentRow(dialog, controlId))
            return 1;
        SwapTableRows(table, current, other);
        RenumberTableRows(table, upper);
        tq::ShowGridRowsAgain(dialog, controlId, other);
        return 1;
    }
    SwapTableRows(table, current, other);
    // The selection follows the row to its new index before RenumberListRows rewrites the items,
    // since rewriting preserves the selection it finds.
    SelectItem(dialog, controlId, other);
    RenumberListRows(dialog, controlId, upper);
    SetCurrentTableRow(table, other);
    return 1;
}

}  // namespace

namespace tq {

RecordTable* GetListControlTable(HWND dialog, int controlId) {
    // A missing control and a control without a table both give null, so callers need just one
    // check.
    HWND control = GetDlgItem(dialog, controlId);
    return control ? reinterpret_cast<RecordTable*>(FindWindowParam(control, 1)) : nullptr;
}

// If several columns are bound to the same field, each is copied in column order and the last one
// stays visible. LoadOneDetailField takes only the first such column.
void CopyRowToFields(HWND dialog, const TableRecord* record, int fieldId) {
    if (!record)
        return;
    const int count = CountTableColumns(record->table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (!LoadColumn(record->table, i, def) || def.controlId == 0)
            continue;
        if (fieldId == 0 || def.controlId == fieldId)
            CopyCellIntoField(dialog, record, i, def);
    }
}

}  // namespace tq

// --- attaching and keys ----------------------------------------------------------------------

int AttachTableToListControl(HWND dialog, int controlId, RecordTable* table) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !table)
        return 0;
    // Must come before the edit record is made: NewListEditRecord finds the table through the
    // control, and so does the drawing code.
    if (!RegisterWindowParams(control, reinterpret_cast<LONG_PTR>(table), 0))
        return 0;
    if (IsListBoxItem(dialog, controlId))
        FillListBoxFromTable(dialog, controlId, table);
    // The first snapshot takes the fields as they stand. No row is loaded or selected here.
    NewListEditRecord(dialog, controlId);
    return 1;
}

void FillListBoxFromTable(HWND dialog, int controlId, RecordTable* table) {
    // Emptying first makes the call repeatable, but it also drops the selection. The items are
    // then appended in row order, which an unsorted list box keeps.
    SendDlgItemMessage(dialog, controlId, LB_RESETCONTENT, 0, 0);
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i) {
        char key[2];
        GetListBoxItemKey(key, GetTableRow(table, i));
        SendDlgItemMessage(dialog, controlId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
    }
}

// The key is the first character of the sort column's text or, when sortColumn is negative, of the
// first column that is not a row number. With the columns number and name, a row "3", "Miller"
// gets "M". With no record, no such column or nothing formatted, the key is an empty string.
void GetListBoxItemKey(LPSTR key, const TableRecord* record) {
    key[0] = '\0';
    key[1] = '\0';
    if (!record || !record->table)
        return;
    const RecordTable* table = record->table;
    int column = table->sortColumn;
    if (column < 0) {
        const int count = CountTableColumns(table);
        for (column = 0; column < count && GetTableColumn(table, column)->type == CELL_ROWNUMBER;)
            ++column;
        if (column >= count)
            return;
    }
    char text[4096];
    if (FormatRecordCell(record, column, text, sizeof text - 1))
        key[0] = text[0];
}

void GetListRowKey(LPSTR key, const RecordTable* table, int index) {
    GetListBoxItemKey(key, GetTableRow(table, index));
}

// Deleted rows are counted separately because they are no longer among the rows whose flags are
// checked. Edits still sitting in the dialog fields do not count here; DetailFieldsChanged reports
// those.
int ListHasChanges(HWND dialog, int controlId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return 0;
    if (CountDeletedRows(table) > 0)
        return 1;
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i)
        if (GetTableRow(table, i)->flags & (RECORD_NEW | RECORD_CHANGED))
            return 1;
    return 0;
}

// --- owner drawing ---------------------------------------------------------------------------

int HandleListBoxOwnerDraw(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    // Answered without looking for a table: a fixed-height list box asks for its item height while
    // the dialog is being created, before WM_INITDIALOG and so before a table can be attached.
    if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item || (item->CtlType != ODT_LISTBOX && item->CtlType != ODT_COMBOBOX))
            return 0;
        RECT rc{0, 0, 0, kItemHeightDlu};
        MapDialogRect(dialog, &rc);
        // Keeps the height at 1 pixel or more, even if the conversion gives 0.
        item->itemHeight = static_cast<UINT>(std::max<LONG>(rc.bottom, 1));
        return 1;
    }
    if (message != WM_DRAWITEM)
        return 0;
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!item || (item->CtlType != ODT_LISTBOX && item->CtlType != ODT_COMBOBOX))
        return 0;
    // Owner-drawn controls without a table are left to the dialog.
    if (!tq::GetListControlTable(dialog, static_cast<int>(item->CtlID)))
        return 0;
    // Windows passes -1 for an empty list that has the focus, so there is no row to draw, only the
    // focus frame.
    if (item->itemID == static_cast<UINT>(-1)) {
        DrawFocusRect(item->hDC, &item->rcItem);
        return 0;
    }
    switch (item->itemAction) {
        case ODA_DRAWENTIRE:
            DrawListBoxRow(dialog, item);
            // Drawing the row fills its background and wipes the frame, so the frame goes on
            // afterwards.
            if (item->itemState & ODS_FOCUS)
                DrawFocusRect(item->hDC, &item->rcItem);
            break;
        case ODA_SELECT:
            DrawListBoxRow(dialog, item);
            break;
        // DrawFocusRect inverts pixels, so the same call draws the frame when the focus arrives
        // and removes it when the focus leaves.
        case ODA_FOCUS:
            DrawFocusRect(item->hDC, &item->rcItem);
            break;
        default:
            break;
    }
    return 1;
}

void DrawListBoxRow(HWND dialog, const DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC)
        return;
    const RecordTable* table = tq::GetListControlTable(dialog, static_cast<int>(item->CtlID));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // The background is filled before the record is looked up, so an item without a row still
    // comes out blank instead of keeping old pixels.
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const TableRecord* record = GetTableRow(table, static_cast<int>(item->itemID));
    if (!record)
        return;
    HGDIOBJ oldFont = nullptr;
    // Uses the dialog's own font, which matches the dialog units of the column widths. A null
    // answer means the system font, and the device context keeps what it has.
    if (auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)))
        oldFont = SelectObject(item->hDC, font);
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    const COLORREF oldColor =
        SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int count = CountTableColumns(table);
    // Counts in dialog units, not pixels; the mapping below is done anew for each column.
    LONG x = 0;
    std::string text(kDrawnTextChars + 1, '\0');
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        // A list width of 0 hides the column, which then takes no space either.
        if (!LoadColumn(table, i, def) || def.listWidth == 0)
            continue;
        // Widths 40 and 60 give columns at 0 to 40 and 40 to 100 units. With a base unit 8 pixels
        // wide, that is 0 to 80 and 80 to 200 pixels.
        RECT rc{x, 0, x + def.listWidth, kItemHeightDlu};
        MapDialogRect(dialog, &rc);
        // The mapped rectangle starts at 0, so it is shifted to where the item really begins.
        OffsetRect(&rc, item->rcItem.left, 0);
        // Leaves a gap of two pixels, so that texts of neighbouring columns do not touch.
        rc.right -= 2;
        rc.top = item->rcItem.top;
        rc.bottom = item->rcItem.bottom;
        FormatRecordCell(record, i, text.data(), kDrawnTextChars);
        // DT_NOPREFIX keeps an '&' in the data from turning into an underline.
        DrawText(item->hDC, text.c_str(), -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        x += def.listWidth;
    }
    // The device context belongs to the list box, so colour, mode and font go back as they were
    // found.
    SetTextColor(item->hDC, oldColor);
    SetBkMode(item->hDC, oldMode);
    if (oldFont)
        SelectObject(item->hDC, oldFont);
}

// --- detail fields and the edit record ---------------------------------------------------------

int LoadDetailFieldsFromRow(HWND dialog, int controlId, int row) {
    // Does nothing for a row that does not exist. For a list box the fields are simply
    // overwritten, so a caller that wants to keep unsaved edits must store them first.
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, row);
    if (!record)
        return 0;
    if (IsGrid(dialog, controlId)) {
        // The grid stores the row it leaves before it loads this one.
        MoveGridRow(dialog, controlId, row);
    } else {
        tq::CopyRowToFields(dialog, record, 0);
        SelectItem(dialog, controlId, row);
        SetCurrentTableRow(table, row);
    }
    // Taken after the fields are filled; an earlier snapshot would make the freshly loaded row
    // look edited.
    return NewListEditRecord(dialog, controlId);
}

void LoadDetailFieldsFromCurrentRow(HWND dialog, int controlId) {
    const int row = CurrentListRow(dialog, controlId);
    if (row >= 0)
        LoadDetailFieldsFromRow(dialog, controlId, row);
}

// Leaves the edit record alone, so a loaded text that differs from the snapshot counts as a change
// in DetailFieldsChanged.
void LoadOneDetailField(HWND dialog, int controlId, int row, int fieldId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, row);
    ColumnDef def;
    const int column = ColumnOfField(table, fieldId);
    if (record && LoadColumn(table, column, def))
        CopyCellIntoField(dialog, record, column, def);
}

// Changes just the cell: the list item is not redrawn here, and RECORD_CHANGED is not set by this
// function. RedrawCurrentListRow can show the new text.
void StoreOneDetailField(HWND dialog, int controlId, int row, int fieldId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    TableRecord* record = GetTableRow(table, row);
    ColumnDef def;
    const int column = ColumnOfField(table, fieldId);
    if (record && LoadColumn(table, column, def))
        CopyFieldIntoCell(dialog, record, column, def);
}

// Serves both real rows and the temporary records of RecordFromFields, so it neither sets flags
// nor touches the control.
int StoreDetailFieldsToRecord(HWND dialog, TableRecord* record) {
    if (!record)
        return 0;
    const int count = CountTableColumns(record->table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (LoadColumn(record->table, i, def) && def.controlId != 0)
            CopyFieldIntoCell(dialog, record, i, def);
    }
    return 1;
}

int NewListEditRecord(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return 0;
    // The old snapshot goes first, together with any mark MarkEditRecordChanged left in its flags.
    // If no new one can be made, editRecord is null and the change checks answer 0.
    FreeTableRecord(table->editRecord);
    table->editRecord = RecordFromFields(dialog, table);
    return table->editRecord ? 1 : 0;
}

// Forces DetailFieldsChanged to answer 1 whatever the fields hold, until the next edit record.
// DetailFieldChanged does not look at this mark.
void MarkEditRecordChanged(HWND dialog, int controlId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (table && table->editRecord)
        table->editRecord->flags |= RECORD_DETAIL_CHANGED;
}

int DetailFieldsChanged(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !table->editRecord)
        return 0;
    if (table->editRecord->flags & RECORD_DETAIL_CHANGED)
        return 1;
    // The fields are read into a temporary record, so both sides of the comparison have passed
    // through the same cell conversion.
    TableRecord* now = RecordFromFields(dialog, table);
    if (!now)
        return 0;
    const bool changed = BoundCellsDiffer(now, table->editRecord, -1);
    FreeTableRecord(now);
    return changed ? 1 : 0;
}

// Answers 0 for a field bound to no column. The whole record is built, though only this field's
// column is compared.
int DetailFieldChanged(HWND dialog, int controlId, int fieldId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const int column = ColumnOfField(table, fieldId);
    if (!table || !table->editRecord || column < 0)
        return 0;
    TableRecord* now = RecordFromFields(dialog, table);
    if (!now)
        return 0;
    const bool changed = BoundCellsDiffer(now, table->editRecord, column);
    FreeTableRecord(now);
    return changed ? 1 : 0;
}

// --- rows from the fields -----------------------------------------------------------------------

int AddListRowFromFields(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return 0;
    const int rows = CountTableRows(table);
    // Without a usable position field the new row goes to the end.
    int position = rows + 1;
    const int numberColumn = RowNumberColumn(table);
    if (numberColumn >= 0) {
        const int field = static_cast<int>(GetTableColumn(table, numberColumn)->controlId);
        // One past the last row is allowed, meaning append: with 5 rows, 1 to 6 are accepted and
        // an empty field gives 6. A refused number ends the call before a record exists.
        if (field != 0 && GetDlgItem(dialog, field) &&
            !TypedPosition(dialog, field, rows + 1, rows + 1, &position))
            return 0;
    }
    // The record is ours until the table accepts it, hence the frees on the failing paths below.
    TableRecord* record = RecordFromFields(dialog, table);
    if (!record)
        return 0;
    record->flags = RECORD_NEW;
    // A sorted list places the row by its key; its number follows from there.
    if (table->sortColumn >= 0)
        position = rows + 1;
    // Overwrites what was copied from the position field, which may have been empty.
    if (numberColumn >= 0)
        SetRecordCellLong(record, numberColumn, position);
    const bool grid = IsGrid(dialog, controlId);
    if (table->sortColumn >= 0) {
        if (!AppendTableRow(table, record)) {
            FreeTableRecord(record);
            return 0;
        }
        // The new row is marked current at its appended index before sorting; reading the current
        // row back afterwards tells where it went.
        SetCurrentTableRow(table, rows);
        const int moved = SortTableRows(table);
        const int current = GetCurrentTableRow(table);
        if (!grid) {
            char key[2];
            // The list box needs one more item to match the row count. Its key is that of
            // whichever row is last after the sort, and ShowSortedRows then rewrites the items
            // from the first moved row on.
            GetListRowKey(key, table, rows);
            SendDlgItemMessage(dialog, controlId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
        }
        ShowSortedRows(dialog, controlId, moved, current);
    } else {
        const int index = position - 1;
        if (!InsertTableRow(table, index, record)) {
            FreeTableRecord(record);
            return 0;
        }
        SetCurrentTableRow(table, index);
        if (grid) {
            RenumberTableRows(table, index);
            tq::ShowGridRowsAgain(dialog, controlId, index);
        } else {
            char key[2];
            GetListRowKey(key, table, index);
            if (index == rows) {
                SendDlgItemMessage(dialog, controlId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
            } else {
                SendDlgItemMessage(dialog, controlId, LB_INSERTSTRING, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(key));
                // The new row already has its number, so only the rows pushed down need one. With
                // 5 rows and position 3, the row goes in at index 2 and renumbering starts at 3.
                RenumberListRows(dialog, controlId, index + 1);
            }
            // Comes after the renumbering, which would have kept the previous selection.
            SelectItem(dialog, controlId, index);
            Repaint(dialog, controlId);
        }
    }
    NewListEditRecord(dialog, controlId);
    return 1;
}

int StoreDetailFieldsIntoRow(HWND dialog, int controlId, int* index) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !index)
        return 0;
    TableRecord* record = GetTableRow(table, *index);
    if (!record)
        return 0;
    const int rows = CountTableRows(table);
    // The row is not moved here; the caller gets the target index and must move it. Row index 4
    // with "2" typed comes back as 1.
    int position = *index + 1;
    const int numberColumn = RowNumberColumn(table);
    if (numberColumn >= 0) {
        const int field = static_cast<int>(GetTableColumn(table, numberColumn)->controlId);
        // Checked before any cell is written, so a refused position leaves the row unchanged.
        // Unlike adding, the highest position is the present row count.
        if (field != 0 && GetDlgItem(dialog, field) &&
            !TypedPosition(dialog, field, rows, *index + 1, &position))
            return 0;
    }
    StoreDetailFieldsToRecord(dialog, record);
    // An empty position field leaves the row where it is, numbered as before.
    if (numberColumn >= 0)
        SetRecordCellLong(record, numberColumn, position);
    record->flags |= RECORD_CHANGED;
    *index = position - 1;
    return 1;
}

int UpdateListRowAt(HWND dialog, int controlId, int index) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    int to = index;
    if (!table || !StoreDetailFieldsIntoRow(dialog, controlId, &to))
        return 0;
    const bool grid = IsGrid(dialog, controlId);
    if (table->sortColumn >= 0) {
        // Marks the updated row before the sort, so that it can be found again by the current row
        // afterwards.
        SetCurrentTableRow(table, index);
        const int moved = SortTableRows(table);
        // The typed position means nothing in a sorted list: the numbers follow the order.
        RenumberTableRows(table, 0);
        ShowSortedRows(dialog, controlId, moved, GetCurrentTableRow(table));
    } else if (to != index) {
        MoveTableRow(table, index, to);
        // Only rows between the old and new place shift, so numbering restarts at the smaller
        // index: from 4 to 1, it starts at 1.
        const int lower = std::min(index, to);
        RenumberTableRows(table, lower);
        SetCurrentTableRow(table, to);
        if (grid) {
            tq::ShowGridRowsAgain(dialog, controlId, to);
        } else {
            char key[2];
            GetListRowKey(key, table, to);
            // Deleting before inserting makes `to` the final index in both directions. The key was
            // read after the table move and so belongs to the moved row.
            SendDlgItemMessage(dialog, controlId, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
            SendDlgItemMessage(dialog, controlId, LB_INSERTSTRING, static_cast<WPARAM>(to),
                               reinterpret_cast<LPARAM>(key));
            SelectItem(dialog, controlId, to);
            RenumberListRows(dialog, controlId, lower);
        }
    } else if (grid) {
        SetGridRowTextAt(dialog, controlId, index);
    } else {
        RefreshListBoxRows(dialog, controlId, index, index);
        // The updated row need not be the selected one, and the refresh keeps the old selection,
        // so it is selected explicitly.
        SelectItem(dialog, controlId, index);
    }
    NewListEditRecord(dialog, controlId);
    return 1;
}

void UpdateCurrentListRow(HWND dialog, int controlId) {
    const int row = CurrentListRow(dialog, controlId);
    if (row >= 0)
        UpdateListRowAt(dialog, controlId, row);
}

// --- rows of the control ---------------------------------------------------------------------

TableRecord* GetCurrentListRecord(HWND dialog, int controlId) {
    // Gives the table's own row, not a copy: SetListRowObject writes through this pointer, and the
    // caller must not free it.
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const int row = CurrentListRow(dialog, controlId);
    return table && row >= 0 ? GetTableRow(table, row) : nullptr;
}

void* GetCurrentListObject(HWND dialog, int controlId) {
    const TableRecord* record = GetCurrentListRecord(dialog, controlId);
    return record ? record->object : nullptr;
}

// Acts on the current row and does nothing without one. No change flag is set here.
void SetListRowObject(HWND dialog, int controlId, void* object) {
    if (TableRecord* record = GetCurrentListRecord(dialog, controlId))
        record->object = object;
}

int DeleteListRowAt(HWND dialog, int controlId, int index) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !GetTableRow(table, index))
        return 0;
    if (IsGrid(dialog, controlId)) {
        DeleteGridRowAt(dialog, controlId, index);
        return 1;
    }
    // The table goes first; if it refuses, the item stays and both sides still match.
    if (!DeleteTableRow(table, index))
        return 0;
    SendDlgItemMessage(dialog, controlId, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    const int rows = CountTableRows(table);
    // The next row moves up into the gap and is selected. Of 5 rows, deleting index 1 selects 1,
    // deleting index 4 selects 3, and deleting the only row gives -1, no selection. The detail
    // fields are not reloaded here.
    const int select = index < rows ? index : rows - 1;
    SelectItem(dialog, controlId, select);
    SetCurrentTableRow(table, select);
    RenumberTableRows(table, index);
    // Later rows draw their numbers from the cells just renumbered, so the list has to be painted
    // again.
    Repaint(dialog, controlId);
    return 1;
}

void DeleteCurrentListRow(HWND dialog, int controlId) {
    const int row = CurrentListRow(dialog, controlId);
    if (row >= 0)
        DeleteListRowAt(dialog, controlId, row);
}

int ClearListControlRows(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return 0;
    ClearTableRows(table);
    SetCurrentTableRow(table, -1);
    if (IsListBoxItem(dialog, controlId))
        SendDlgItemMessage(dialog, controlId, LB_RESETCONTENT, 0, 0);
    // A grid that kept its row count would ask for rows the table no longer has.
    if (IsGrid(dialog, controlId))
        tq::ShowGridRowsAgain(dialog, controlId, -1);
    return 1;
}

int RenumberListRows(HWND dialog, int controlId, int first) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return 0;
    RenumberTableRows(table, first);
    const int rows = CountTableRows(table);
    // For a grid only the table's numbers change here; callers show them with ShowGridRowsAgain.
    if (!IsGrid(dialog, controlId) && first < rows)
        RewriteItems(dialog, controlId, table, first, rows - 1);
    return 1;
}

int RefreshListBoxRows(HWND dialog, int controlId, int first, int last) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const int rows = CountTableRows(table);
    if (!table)
        return 0;
    // With an empty table both ends become -1, which passes the check below and rewrites no items.
    if (first < 0)
        first = rows - 1;
    if (last < 0)
        last = rows - 1;
    if (first >= rows || last >= rows)
        return 0;
    RewriteItems(dialog, controlId, table, first, last);
    return 1;
}

int SortListByColumn(HWND dialog, int controlId, int column) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    // Choosing the present sort column again does nothing, so there is no reversing of the order.
    // An empty table returns here too and keeps its sort column.
    if (!table || CountTableRows(table) == 0 || column < 0 || column >= CountTableColumns(table) ||
        column == table->sortColumn)
        return 1;
    // Stays in force afterwards: rows added or updated later are placed by this column.
    table->sortColumn = column;
    // The user's selection is handed to the table before sorting, so the same record can be
    // selected at its new index.
    SetCurrentTableRow(table, CurrentListRow(dialog, controlId));
    SortTableRows(table);
    const int current = GetCurrentTableRow(table);
    if (IsGrid(dialog, controlId)) {
        tq::ShowGridRowsAgain(dialog, controlId, current);
    } else {
        SelectItem(dialog, controlId, current);
        // Every item is rewritten, even where no row moved, because the keys now come from a
        // different column.
        RefreshListBoxRows(dialog, controlId, 0, -1);
    }
    return 1;
}

int MoveCurrentListRowUp(HWND dialog, int controlId) {
    return MoveCurrentRow(dialog, controlId, -1);
}

int MoveCurrentListRowDown(HWND dialog, int controlId) {
    return MoveCurrentRow(dialog, controlId, +1);
}

void RedrawCurrentListRow(HWND dialog, int controlId) {
    // The grid layer finds its own current row, so no index is passed.
    if (IsGrid(dialog, controlId)) {
        SetGridRowText(dialog, controlId);
        return;
    }
    const int row = CurrentListRow(dialog, controlId);
    if (row >= 0)
        RefreshListBoxRows(dialog, controlId, row, row);
}

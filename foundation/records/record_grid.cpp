// The glue between a dialog, its list-view grid and the record table behind it. The grid keeps
// no rows, so every step here asks the dialog or the table and then tells the grid; the few
// switches that keep this layer's own moves from counting as the user's are kept per grid.

#include "foundation/records/record_grid.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/records/record_lists.h"
#include "listview/datatbl.h"
#include "platform/kernel/tq_assert.h"
#include "platform/user/controls/control_state.h"
#include "platform/windows.h"

namespace {

// The switches that keep this layer's own moves from counting as the user's, one set per
// grid: they live in the grid's user-data word from the first time the layer needs them
// until the grid window goes (WM_NCDESTROY, through the subclass below). A step holds them
// for as long as it runs, as the dialog may destroy the grid in reply to a notification.
struct GridSwitches : tq::controls::KeptState {
    WNDPROC gridProc = nullptr;  // the grid's own window procedure, which this one wraps
    bool moveSuppress = false;   // set from outside; the next row change clears it
    int ownMoves = 0;            // depth of this layer's own moves of the current cell
    bool firstLoad = true;
    bool sending = false;       // SendGridRow inserts a row
    bool deleting = false;      // this layer deletes rows
    bool deleteArmed = false;   // the user asked to delete rows
    bool insertArmed = false;   // the user asked for a new row
    bool appendedLast = false;  // the grid's last row is one it just got
    bool resortPending = false;
};
using SwitchesHold = tq::controls::StateHold<GridSwitches>;

LRESULT CALLBACK SwitchesKeeperProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC next = nullptr;
    {
        const SwitchesHold hold(grid, GWLP_USERDATA);
        TQ_ASSERT(hold);  // the subclass comes and goes with the switches
        next = hold->gridProc;
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
        SwitchesHold::Detach(grid, GWLP_USERDATA);
    }
    return CallWindowProc(next, grid, msg, wParam, lParam);
}

// The grid's switches, made on first use; empty without a grid.
SwitchesHold SwitchesOf(HWND grid) {
    if (!grid)
        return SwitchesHold(nullptr, GWLP_USERDATA);
    if (GetWindowLongPtr(grid, GWLP_USERDATA) == 0) {
        GridSwitches* made = SwitchesHold::Attach(grid, new GridSwitches, GWLP_USERDATA);
        made->gridProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwitchesKeeperProc)));
    }
    SwitchesHold hold(grid, GWLP_USERDATA);
    // The user-data word of a grid is this layer's alone.
    TQ_ASSERT(hold && hold->gridProc != nullptr);
    return hold;
}

SwitchesHold SwitchesOf(HWND dialog, int id) {
    return SwitchesOf(dialog ? GetDlgItem(dialog, id) : nullptr);
}

// This layer moves the grid's current cell itself: the row change it causes is neither
// validated nor stored, and the fields are loaded by the mover.
class OwnMove {
public:
    OwnMove(HWND dialog, int id) : switches_(SwitchesOf(dialog, id)) {
        if (switches_)
            ++switches_->ownMoves;
    }
    ~OwnMove() {
        if (switches_) {
            TQ_ASSERT(switches_->ownMoves > 0);
            --switches_->ownMoves;
        }
    }
    OwnMove(const OwnMove&) = delete;
    OwnMove& operator=(const OwnMove&) = delete;

private:
    SwitchesHold switches_;
};

// Sets a switch of the grid for the length of a step and clears it afterwards: the grid's
// notifications of the step arrive while it runs.
class Switch {
public:
    Switch(HWND dialog, int id, bool GridSwitches::*flag) : switches_(SwitchesOf(dialog, id)), flag_(flag) {
        if (switches_)
            (*switches_).*flag_ = true;
    }
    ~Switch() {
        if (switches_)
            (*switches_).*flag_ = false;
    }
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;

private:
    SwitchesHold switches_;
    bool GridSwitches::*flag_;
};

HWND Grid(HWND dialog, int id) {
    return dialog ? GetDlgItem(dialog, id) : nullptr;
}

LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND grid = Grid(dialog, id);
    return grid ? SendMessage(grid, msg, wParam, lParam) : 0;
}

LRESULT ToDialog(HWND dialog, UINT msg, int id, LPARAM lParam) {
    return SendMessage(dialog, msg, static_cast<WPARAM>(id), lParam);
}

void SetState(HWND dialog, int id, WPARAM state) {
    Send(dialog, id, DTM_STATE, state);
}

bool LoadColumn(const RecordTable* table, int index, ColumnDef& out) {
    const ColumnDef* def = GetTableColumn(table, index);
    if (!def)
        return false;
    std::memcpy(&out, def, sizeof out);
    return true;
}

int RowCount(const RecordTable* table) {
    return CountTableRows(table);
}

// One cell in row-buffer form: GridCellValueSize bytes at out.
void FillCellValue(const TableRecord* record, int column, const ColumnDef& def, char* out) {
    const int n = tq::GridCellValueSize(def);
    std::memset(out, 0, static_cast<size_t>(n));
    const BYTE* cell = tq::RecordCell(record, column);
    if (!cell)
        return;
    if (def.type == CELL_TEXT) {
        for (int k = 0; k < def.byteSize && cell[k]; ++k)
            out[k] = static_cast<char>(cell[k]);
    } else if (def.type == CELL_BOOL) {
        int flag = 0;
        TestRecordCellBool(record, column, &flag);
        std::memcpy(out, &flag, sizeof flag);
    } else {
        std::memcpy(out, cell, static_cast<size_t>(n));
    }
}

int CurrentColumn(HWND dialog, int id) {
    return LOWORD(Send(dialog, id, DTM_GETCURCOL));
}

int NotifyRow(HWND dialog, int id) {
    return static_cast<int>(static_cast<LONG>(Send(dialog, id, DTM_GETNOTIFYROW)));
}

// Makes a cell current without the row change counting as the user's.
void SetCurrentCell(HWND dialog, int id, int gridColumn, int row) {
    OwnMove own(dialog, id);
    Send(dialog, id, DTM_SETCURCELL, static_cast<WPARAM>(gridColumn), row);
    Send(dialog, id, DTM_CELLCHOSEN, static_cast<WPARAM>(gridColumn), row);
}

// The dialog's answer to "validate this row": GRID_ROW_VALID, or what to correct.
int ValidateRow(HWND dialog, int id, int row) {
    return LOWORD(ToDialog(dialog, GDM_VALIDATEROW, id, static_cast<LPARAM>(row & 0xFFFF)));
}

// Goes to a row of the grid as this layer's own move, and loads its fields.
void GoToRow(HWND dialog, int id, int row) {
    SetCurrentCell(dialog, id, CurrentColumn(dialog, id), row);
    SetCurrentTableRow(tq::GetListControlTable(dialog, id), row);
    LoadGridDetailFields(dialog, id, row);
}

// Validates and stores the current row before the grid moves away from it; false (and the
// focus on what to correct) when the dialog refuses it. What an open cell editor holds is the
// row's before it is judged, and the re-sort its end may bring is over before the current
// row is read.
bool AcceptCurrentRow(HWND dialog, int id) {
    if (!tq::EndGridCellEdit(dialog, id))
        return false;
    const RecordTable* table = tq::GetListControlTable(dialog, id);
    const int current = GetGridCurrentRow(dialog, id);
    if (!GetTableRow(table, current))
        return true;
    SetCurrentCell(dialog, id, CurrentColumn(dialog, id), current);
    const int answer = ValidateRow(dialog, id, current);
    if (answer != GRID_ROW_VALID) {
        FocusGridCell(dialog, id, answer, current);
        return false;
    }
    StoreDetailFieldsToRow(dialog, id, current);
    return true;
}

bool CellChanged(const TableRecord* record, int column, const ColumnDef& def, const char* value) {
    const BYTE* cell = tq::RecordCell(record, column);
    if (!cell)
        return false;
    switch (def.type) {
        case CELL_TEXT:
            return std::strncmp(reinterpret_cast<const char*>(cell), value,
                                static_cast<size_t>(def.byteSize)) != 0;
        case CELL_BOOL: {
            int was = 0, now = 0;
            TestRecordCellBool(record, column, &was);
            std::memcpy(&now, value, sizeof now);
            return (was && now == 0) || (!was && now == 1);
        }
        case CELL_CHAR:
            return cell[0] != static_cast<BYTE>(value[0]);
        default: {
            const int size = tq::GridCellValueSize(def);
            return size > 0 && std::memcmp(cell, value, static_cast<size_t>(size)) != 0;
        }
    }
}

int NewRecordAt(HWND dialog, int id, RecordTable* table, int index) {
    TableRecord* record = NewTableRecord(table);
    if (!record)
        return -1;
    record->flags = RECORD_NEW;
    ToDialog(dialog, GDM_NEWRECORD, id, reinterpret_cast<LPARAM>(record));
    const int rows = RowCount(table);
    if (index < 0 || index >= rows) {
        index = rows;
        if (!AppendTableRow(table, record)) {
            FreeTableRecord(record);
            return -1;
        }
    } else if (!InsertTableRow(table, index, record)) {
        FreeTableRecord(record);
        return -1;
    }
    RenumberTableRows(table, index);
    return index;
}

int AddGridRow(HWND dialog, int id, bool atCurrent) {
    RecordTable* table = tq::GetListControlTable(dialog, id);
    if (!table)
        return 0;
    const int column = CurrentColumn(dialog, id);
    if (!AcceptCurrentRow(dialog, id))
        return 0;
    const int current = GetGridCurrentRow(dialog, id);
    const int index = NewRecordAt(dialog, id, table, atCurrent && current >= 0 ? current : -1);
    if (index < 0)
        return 0;
    SendGridRow(dialog, id, GetTableRow(table, index), index);
    if (SwitchesHold switches = SwitchesOf(dialog, id))
        switches->appendedLast = true;
    GoToRow(dialog, id, index);
    char name[32] = "";
    Send(dialog, id, DTM_GETCOLUMNNAME, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(name));
    name[sizeof name - 1] = '\0';
    if (lstrcmpi(name, "NAME") == 0 || lstrcmpi(name, "CODE") == 0) {
        SetCurrentCell(dialog, id, column, index);
    } else {
        SetCurrentCell(dialog, id, 0, index);
    }
    SetState(dialog, id, DT_STATE_ON);
    // What the person types next is the new row's: left on the button that asked for the
    // row, the keys would press the dialog's mnemonics.
    SetFocus(Grid(dialog, id));
    return 1;
}

// A re-sort waits while the current row is the last one (a row just appended stays where the
// user types it) and happens once the user has left it.
void ResortIfPending(HWND dialog, int id) {
    SwitchesHold switches = SwitchesOf(dialog, id);
    if (!switches || !switches->resortPending)
        return;
    if (GetGridCurrentRow(dialog, id) == RowCount(tq::GetListControlTable(dialog, id)) - 1)
        return;
    switches->resortPending = false;
    SortGridByColumn(dialog, id, GRID_KEEP_SORT_COLUMN);
}

void FinishDeletion(HWND dialog, int id, RecordTable* table) {
    const int current = GetGridCurrentRow(dialog, id);
    SetCurrentTableRow(table, -1);
    if (GetTableRow(table, current))
        GoToRow(dialog, id, current);  // selected again
    ToDialog(dialog, GDM_ROWSCHANGED, id, 0);
    if (RowCount(table) > 0)
        SetState(dialog, id, DT_STATE_ON);
}

}  // namespace

// --- row buffers and columns --------------------------------------------------------------

namespace tq {

bool EndGridCellEdit(HWND dialog, int controlId) {
    // Only the list-view grid edits in place; any other list has nothing open.
    return !IsGridControl(dialog, controlId) || Send(dialog, controlId, DTM_ENDEDIT) != 0;
}

bool IsGridColumnShown(const ColumnDef& column) {
    return column.listWidth != 0 && column.type != CELL_ROWNUMBER;
}

int GridCellValueSize(const ColumnDef& column) {
    switch (column.type) {
        case CELL_TEXT:
            return static_cast<int>(column.byteSize) + 1;
        case CELL_SHORT:
        case CELL_INT:
        case CELL_LONG:
        case CELL_FLOAT:
        case CELL_ROWNUMBER:
            return static_cast<int>(column.byteSize);
        case CELL_CHAR:
            return 1;
        case CELL_BOOL:
            return 4;
        default:
            return 0;
    }
}

int FillGridRowBuffer(const TableRecord* record, char* buffer, int size) {
    if (!record || !buffer || size <= 0)
        return 0;
    const RecordTable* table = record->table;
    const int count = CountTableColumns(table);
    int at = 0;
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (!LoadColumn(table, i, def) || !IsGridColumnShown(def))
            continue;
        const int n = GridCellValueSize(def);
        if (at + n > size)
            break;
        FillCellValue(record, i, def, buffer + at);
        at += n;
    }
    return at;
}

int StoreGridCellValue(TableRecord* record, int column, const void* value) {
    ColumnDef def;
    if (!record || !value || !LoadColumn(record->table, column, def))
        return 0;
    const auto* bytes = static_cast<const char*>(value);
    switch (def.type) {
        case CELL_TEXT: {
            const std::string text(bytes, strnlen(bytes, static_cast<size_t>(def.byteSize)));
            return SetRecordCellFromText(record, column, text.c_str());
        }
        case CELL_SHORT:
        case CELL_INT:
        case CELL_LONG:
        case CELL_FLOAT:
        case CELL_ROWNUMBER:
            return SetRecordCellRaw(record, column, value, def.byteSize);
        case CELL_CHAR:
            return SetRecordCellChar(record, column, bytes[0]);
        case CELL_BOOL: {
            int flag = 0;
            std::memcpy(&flag, value, sizeof flag);
            return SetRecordCellBool(record, column, flag == 1);
        }
        default:
            return 1;
    }
}

void ShowGridRowsAgain(HWND dialog, int controlId, int row) {
    const RecordTable* table = GetListControlTable(dialog, controlId);
    if (!table || !Grid(dialog, controlId))
        return;
    Send(dialog, controlId, DTM_SETROWCOUNT, 0, RowCount(table));
    Send(dialog, controlId, DTM_REFRESH);
    SyncGridPosition(dialog, controlId);
    if (GetTableRow(table, row))
        GoToRow(dialog, controlId, row);
}

}  // namespace tq

int GetGridRowBufferSize(const RecordTable* table) {
    int size = 0;
    const int count = CountTableColumns(table);
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (LoadColumn(table, i, def) && tq::IsGridColumnShown(def))
            size += tq::GridCellValueSize(def);
    }
    return size;
}

int GridToTableColumn(const RecordTable* table, int gridColumn) {
    const int count = CountTableColumns(table);
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        ColumnDef def;
        if (!LoadColumn(table, i, def) || !tq::IsGridColumnShown(def))
            continue;
        if (shown++ == gridColumn)
            return i;
    }
    return gridColumn < shown ? -1 : gridColumn;
}

int TableToGridColumn(const RecordTable* table, int tableColumn) {
    const int count = CountTableColumns(table);
    if (tableColumn < 0)
        return -1;
    if (tableColumn >= count)
        return tableColumn;
    int shown = 0;
    for (int i = 0; i < tableColumn; ++i) {
        ColumnDef def;
        if (LoadColumn(table, i, def) && tq::IsGridColumnShown(def))
            ++shown;
    }
    ColumnDef def;
    return LoadColumn(table, tableColumn, def) && tq::IsGridColumnShown(def) ? shown : -1;
}

int FindRecordRow(const TableRecord* record) {
    if (!record || !record->table)
        return -1;
    const int rows = RowCount(record->table);
    for (int i = 0; i < rows; ++i)
        if (GetTableRow(record->table, i) == record)
            return i;
    return -1;
}

int IsRowToKeep(const TableRecord* record) {
    if (!record)
        return 1;
    return (record->flags & RECORD_NEW) && !(record->flags & RECORD_CHANGED) ? 0 : 1;
}

int IsGridControl(HWND dialog, int controlId) {
    return IsDlgItemOfClass(dialog, controlId, TQ_DATATBL_CLASS);
}

// --- switches, loading ---------------------------------------------------------------------

void SetGridMoveSuppress(HWND dialog, int controlId, int flag) {
    if (SwitchesHold switches = SwitchesOf(dialog, controlId))
        switches->moveSuppress = flag != 0;
}

void SetGridFirstLoad(HWND dialog, int controlId, int flag) {
    if (SwitchesHold switches = SwitchesOf(dialog, controlId))
        switches->firstLoad = flag != 0;
}

void SetGridFontAndBoolChars(HWND dialog, int controlId, RecordTable* table) {
    if (table) {
        table->trueChar = '1';
        table->falseChar = '0';
    }
    LOGFONT font{};
    font.lfHeight = 8;
    font.lfWeight = 400;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DRAFT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    Send(dialog, controlId, DTM_SETFONT, 0, reinterpret_cast<LPARAM>(&font));
}

void LoadGridFromTable(HWND dialog, int controlId) {
    HWND grid = Grid(dialog, controlId);
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!grid || !table)
        return;
    // Every row request fills a buffer of kDataTblMaxRowBytes.
    TQ_ASSERT(GetGridRowBufferSize(table) <= kDataTblMaxRowBytes);
    const int rows = RowCount(table);
    SendMessage(grid, DTM_SETROWCOUNT, 0, rows);
    const LRESULT textHeight = SendMessage(grid, DTM_GETROWHEIGHT, 0, 0);
    SendMessage(grid, DTM_SETACCESS, 0, DT_ALLROWS);
    SendMessage(grid, DTM_SETROWHEIGHT, 0, textHeight + 2);
    // The grid goes to the row whose fields are shown, also when it is loaded again.
    if (rows > 0)
        GoToRow(dialog, controlId, 0);
    SwitchesHold switches = SwitchesOf(grid);
    if (switches && !switches->firstLoad) {
        switches->firstLoad = true;
    } else if (rows > 0) {
        SetState(dialog, controlId, DT_STATE_ON);
    }
}

int GetGridCurrentRow(HWND dialog, int controlId) {
    if (!Grid(dialog, controlId))
        return DT_NOROW;
    return static_cast<int>(static_cast<LONG>(Send(dialog, controlId, DTM_GETCURROW)));
}

void LoadGridDetailFields(HWND dialog, int controlId, int row) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, row);
    if (!record)
        return;
    tq::CopyRowToFields(dialog, record, 0);
    ToDialog(dialog, GDM_ROWLOADED, controlId, row);
}

void StoreDetailFieldsToRow(HWND dialog, int controlId, int row) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    TableRecord* record = GetTableRow(table, row);
    if (!record)
        return;
    const BYTE* cells = tq::RecordCell(record, 0);
    const std::vector<BYTE> before(cells, cells ? cells + record->cellBytes : cells);
    StoreDetailFieldsToRecord(dialog, record);
    const LRESULT answer = ToDialog(dialog, GDM_ROWSTORED, controlId, row);
    if (answer != 0 || (cells && std::memcmp(before.data(), cells, before.size()) != 0))
        record->flags |= RECORD_CHANGED;
    SetGridRowTextAt(dialog, controlId, row);
}

// --- moving ----------------------------------------------------------------------------------

void FocusGridCell(HWND dialog, int controlId, int column, int row) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    HWND grid = Grid(dialog, controlId);
    if (!grid || !table)
        return;
    SetState(dialog, controlId, DT_STATE_OFF);
    const int count = CountTableColumns(table);
    const int gridColumn = TableToGridColumn(table, column);
    HWND focus = nullptr;
    if (column >= 0 && column < count && gridColumn >= 0) {
        SetCurrentCell(dialog, controlId, gridColumn, row);
        focus = grid;
    } else {
        int field = column;
        if (column >= 0 && column < count)
            field = static_cast<int>(GetTableColumn(table, column)->controlId);
        if (field != 0 && GetDlgItem(dialog, field)) {
            SetCurrentCell(dialog, controlId, CurrentColumn(dialog, controlId), row);
            focus = GetDlgItem(dialog, field);
        }
    }
    if (focus)
        SetFocus(focus);
    // Left off, the grid would stop showing its rows.
    SetState(dialog, controlId, DT_STATE_ON);
}

int CommitGridCurrentRow(HWND dialog, int controlId) {
    HWND grid = Grid(dialog, controlId);
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!grid || !IsWindowVisible(grid) || !table)
        return 1;
    // A command reached by a key leaves the cell editor open: what it holds is the row's.
    if (!tq::EndGridCellEdit(dialog, controlId))
        return 0;
    const int current = GetGridCurrentRow(dialog, controlId);
    if (RowCount(table) == 0 || current < 0)
        return 1;
    SetState(dialog, controlId, DT_STATE_OFF);
    const int answer = ValidateRow(dialog, controlId, current);
    if (answer != GRID_ROW_VALID) {
        FocusGridCell(dialog, controlId, answer, current);
        return 0;
    }
    StoreDetailFieldsToRow(dialog, controlId, current);
    SetState(dialog, controlId, DT_STATE_ON);
    return 1;
}

void MoveGridRow(HWND dialog, int controlId, int commandOrRow) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !Grid(dialog, controlId))
        return;
    if (!AcceptCurrentRow(dialog, controlId))
        return;
    const int rows = RowCount(table);
    const int current = GetGridCurrentRow(dialog, controlId);
    int target = commandOrRow;
    switch (commandOrRow) {
        case IDC_LIST_NEXT:
            target = current + 1;
            break;
        case IDC_LIST_PREV:
            target = current - 1;
            break;
        case IDC_LIST_FIRST:
            target = 0;
            break;
        case IDC_LIST_LAST:
            Send(dialog, controlId, WM_VSCROLL, SB_BOTTOM);
            target = rows - 1;
            break;
        default:
            break;
    }
    if (target >= 0 && target < rows) {
        GoToRow(dialog, controlId, target);
    } else if (current >= 0) {
        LoadGridDetailFields(dialog, controlId, current);
    }
    SetState(dialog, controlId, DT_STATE_ON);
}

int AppendGridRow(HWND dialog, int controlId, int) {
    return AddGridRow(dialog, controlId, false);
}

int InsertGridRow(HWND dialog, int controlId) {
    return AddGridRow(dialog, controlId, true);
}

void DeleteSelectedGridRows(HWND dialog, int controlId) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !Grid(dialog, controlId))
        return;
    Switch deleting(dialog, controlId, &GridSwitches::deleting);
    OwnMove own(dialog, controlId);
    int first = RowCount(table);
    if (Send(dialog, controlId, DTM_HASMULTISEL)) {
        SetState(dialog, controlId, DT_STATE_OFF);
        // Each pass takes the first selected row; there cannot be more passes than rows.
        for (int guard = RowCount(table); guard > 0; --guard) {
            const int row = static_cast<int>(static_cast<LONG>(Send(dialog, controlId, DTM_GETFIRSTSEL)));
            if (row < 0 || !DeleteTableRow(table, row))
                break;
            Send(dialog, controlId, DTM_DELETEROW, DT_NEXTSELECTED);
            first = std::min(first, row);
        }
    } else {
        const int row = GetGridCurrentRow(dialog, controlId);
        if (!DeleteTableRow(table, row))
            return;
        Send(dialog, controlId, DTM_DELETEROW, DT_CURRENTROW);
        first = row;
    }
    RenumberTableRows(table, first);
    FinishDeletion(dialog, controlId, table);
}

void DeleteGridRowAt(HWND dialog, int controlId, int index) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || !Grid(dialog, controlId))
        return;
    {
        Switch deleting(dialog, controlId, &GridSwitches::deleting);
        OwnMove own(dialog, controlId);
        if (!DeleteTableRow(table, index))
            return;
        Send(dialog, controlId, DTM_SETACCESS, 0, index);
        Send(dialog, controlId, DTM_DELETEROW, DT_ACCESSROW);
        RenumberTableRows(table, index);
    }
    FinishDeletion(dialog, controlId, table);
}

int SortGridByColumn(HWND dialog, int controlId, int column) {
    RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table || table->sortColumn < 0 || !Grid(dialog, controlId))
        return 0;
    const bool wasOn = Send(dialog, controlId, DTM_STATE, DT_STATE_QUERY) == DT_STATE_ON;
    SetState(dialog, controlId, DT_STATE_OFF);
    const int sortColumn = column == GRID_KEEP_SORT_COLUMN ? table->sortColumn : column;
    const int current = GetGridCurrentRow(dialog, controlId);
    // A row just appended stays at the end until the user leaves it.
    const bool keep = sortColumn >= CountTableColumns(table) ||
                      (column == GRID_KEEP_SORT_COLUMN && current == RowCount(table) - 1);
    if (!keep) {
        OwnMove own(dialog, controlId);
        SetCurrentTableRow(table, current);
        table->sortColumn = sortColumn;
        SortTableRows(table);
        Send(dialog, controlId, DTM_REFRESH);
        const int row = GetCurrentTableRow(table);
        SetCurrentCell(dialog, controlId, CurrentColumn(dialog, controlId), row);
        SyncGridPosition(dialog, controlId);
        LoadGridDetailFields(dialog, controlId, row);
    }
    if (wasOn)
        SetState(dialog, controlId, DT_STATE_ON);
    return sortColumn < CountTableColumns(table) ? 1 : 0;
}

// --- cells and rows ---------------------------------------------------------------------------

void UpdateGridCell(HWND dialog, int controlId, int column, const void* value) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    SetState(dialog, controlId, DT_STATE_OFF);
    const int row = GetGridCurrentRow(dialog, controlId);
    TableRecord* record = GetTableRow(table, row);
    if (!record || !tq::StoreGridCellValue(record, column, value))
        return;
    record->flags |= RECORD_CHANGED;
    const int gridColumn = TableToGridColumn(table, column);
    ColumnDef def;
    if (gridColumn < 0 || !LoadColumn(table, column, def))
        return;
    // The grid shows the value as the cell now holds it (a text cut to the cell's size).
    std::vector<char> cell(static_cast<size_t>(tq::GridCellValueSize(def)) + 1, '\0');
    FillCellValue(record, column, def, cell.data());
    Send(dialog, controlId, DTM_SETACCESS, static_cast<WPARAM>(gridColumn), row);
    Send(dialog, controlId, DTM_SETCELL, 0, reinterpret_cast<LPARAM>(cell.data()));
}

void GetGridCurrentCellText(HWND dialog, int controlId, int column, LPSTR out) {
    if (!out)
        return;
    out[0] = '\0';
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    FormatRecordCell(GetTableRow(table, GetGridCurrentRow(dialog, controlId)), column, out, -1);
}

void SetGridRowText(HWND dialog, int controlId) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, GetGridCurrentRow(dialog, controlId));
    if (!record)
        return;
    std::vector<char> buffer(kDataTblMaxRowBytes, '\0');
    tq::FillGridRowBuffer(record, buffer.data(), kDataTblMaxRowBytes);
    Send(dialog, controlId, DTM_SETROWDATA, DT_CURRENTROW, reinterpret_cast<LPARAM>(buffer.data()));
}

void SetGridRowTextAt(HWND dialog, int controlId, int row) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, row);
    if (!record || !Grid(dialog, controlId))
        return;
    std::vector<char> buffer(kDataTblMaxRowBytes, '\0');
    tq::FillGridRowBuffer(record, buffer.data(), kDataTblMaxRowBytes);
    Send(dialog, controlId, DTM_SETACCESS, 0, row);
    Send(dialog, controlId, DTM_SETROWDATA, DT_ACCESSROW, reinterpret_cast<LPARAM>(buffer.data()));
}

void SendGridRow(HWND dialog, int controlId, TableRecord* record, int index) {
    if (!record || !Grid(dialog, controlId))
        return;
    Switch sending(dialog, controlId, &GridSwitches::sending);
    std::vector<char> buffer(kDataTblMaxRowBytes, '\0');
    tq::FillGridRowBuffer(record, buffer.data(), kDataTblMaxRowBytes);
    const int rows = static_cast<int>(Send(dialog, controlId, DTM_GETROWCOUNT));
    Send(dialog, controlId, DTM_SETACCESS, 0, index >= 0 && index < rows ? index : DT_PASTEND);
    Send(dialog, controlId, DTM_INSERTROW, 0, reinterpret_cast<LPARAM>(buffer.data()));
}

void SuspendGridRedraw(HWND dialog, int controlId) {
    HWND grid = Grid(dialog, controlId);
    if (grid && IsWindowVisible(grid) && Send(dialog, controlId, DTM_GETROWCOUNT) > 0)
        SetState(dialog, controlId, DT_STATE_OFF);
}

void ResumeGridRedraw(HWND dialog, int controlId) {
    SetState(dialog, controlId, DT_STATE_ON);
}

void SyncGridPosition(HWND dialog, int controlId) {
    Send(dialog, controlId, DTM_SETTOPROW, static_cast<WPARAM>(Send(dialog, controlId, DTM_GETTOPROW)));
}

void ScrollGridTailIntoView(HWND dialog, int controlId, int row) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    if (!table)
        return;
    const LRESULT shown = Send(dialog, controlId, DTM_REFRESH);
    if (RowCount(table) - 1 - row < shown)
        Send(dialog, controlId, WM_VSCROLL, SB_BOTTOM);
}

// --- notifications and row requests --------------------------------------------------------

int AnswerGridRowTextRequest(HWND dialog, UINT message, WPARAM controlId, LPARAM request) {
    if (message < DTR_ROW || message > DTR_PERCENT)
        return 0;
    const int id = static_cast<int>(LOWORD(controlId));
    auto* block = reinterpret_cast<DataTblRowRequest*>(request);
    const RecordTable* table = tq::GetListControlTable(dialog, id);
    if (!block || !table || !IsGridControl(dialog, id))
        return 0;
    const int rows = RowCount(table);
    long long row = block->row;
    switch (message) {
        case DTR_FIRST:
            row = 0;
            break;
        case DTR_LAST:
            row = rows - 1;
            break;
        case DTR_PREVIOUS:
            row -= 1;
            break;
        case DTR_NEXT:
            row += 1;
            break;
        case DTR_PERCENT:
            row = row * (rows / 100);
            break;
        default:
            break;
    }
    if (row < 0 || row >= rows || !block->buffer) {
        block->result = DT_ROW_PAST_END;
        return 1;
    }
    block->row = static_cast<LONG>(row);
    std::memset(block->buffer, 0, kDataTblMaxRowBytes);
    tq::FillGridRowBuffer(GetTableRow(table, static_cast<int>(row)), block->buffer, kDataTblMaxRowBytes);
    block->result = 0;
    return 1;
}

namespace {

// One notification of a grid, with the grid's table and switches.
struct Notified {
    HWND dialog;
    int id;
    RecordTable* table;
    GridSwitches& switches;
};

bool MovesSuppressed(const GridSwitches& switches) {
    return switches.moveSuppress || switches.ownMoves > 0;
}

void OnDerive(const Notified& n) {
    ToDialog(n.dialog, GDM_DERIVE, n.id, 0);
}

void OnChooseValue(const Notified& n) {
    ToDialog(n.dialog, GDM_CHOOSEVALUE, n.id, 0);
}

void OnEditEnded(const Notified& n) {
    const int gridColumn = LOWORD(Send(n.dialog, n.id, DTM_GETEDITCOL));
    const int row = NotifyRow(n.dialog, n.id);
    const int columnCode = static_cast<SHORT>(Send(n.dialog, n.id, DTM_GETCOLUMNCODE, gridColumn));
    const int column = GridToTableColumn(n.table, gridColumn);
    TableRecord* record = GetTableRow(n.table, row);
    ColumnDef def;
    if (!record || !LoadColumn(n.table, column, def))
        return;
    std::vector<char> value(kDataTblMaxRowBytes, '\0');
    Send(n.dialog, n.id, DTM_SETACCESS, static_cast<WPARAM>(gridColumn), row);
    Send(n.dialog, n.id, DTM_GETCELL, 0, reinterpret_cast<LPARAM>(value.data()));
    if (!CellChanged(record, column, def, value.data()))
        return;
    const bool current = row == GetGridCurrentRow(n.dialog, n.id);
    if (columnCode == DT_CODE_BOUND_FIELD && current && def.controlId != 0) {
        HWND field = GetDlgItem(n.dialog, static_cast<int>(def.controlId));
        SendMessage(n.dialog, WM_COMMAND, MAKEWPARAM(def.controlId, 0xFFFF), reinterpret_cast<LPARAM>(field));
        return;
    }
    tq::StoreGridCellValue(record, column, value.data());
    record->flags |= RECORD_CHANGED;
    if (column == n.table->sortColumn)
        n.switches.resortPending = true;
    // The bound field follows the cell, or leaving the row would store its old value.
    if (current && def.controlId != 0)
        LoadOneDetailField(n.dialog, n.id, row, static_cast<int>(def.controlId));
}

void OnEditDone(const Notified& n) {
    ResortIfPending(n.dialog, n.id);
}

// The user left a row: a row just appended and never typed in goes again; any other is
// validated and stored, or the grid stays on it.
void OnRowChanged(const Notified& n) {
    if (!MovesSuppressed(n.switches) && n.table) {
        const int left = NotifyRow(n.dialog, n.id);
        TableRecord* record = GetTableRow(n.table, left);
        const int current = GetGridCurrentRow(n.dialog, n.id);
        if (record && !IsRowToKeep(record) && left == RowCount(n.table) - 1 && n.switches.appendedLast) {
            n.switches.appendedLast = false;
            DeleteGridRowAt(n.dialog, n.id, left);
        } else if (const int answer =
                       record && current != left ? ValidateRow(n.dialog, n.id, left) : GRID_ROW_VALID;
                   answer != GRID_ROW_VALID) {
            FocusGridCell(n.dialog, n.id, answer, left);
            Send(n.dialog, n.id, DTM_REFUSE, 0, 1);
        } else {
            if (record && current != left)
                StoreDetailFieldsToRow(n.dialog, n.id, left);
            SetCurrentTableRow(n.table, current);
            LoadGridDetailFields(n.dialog, n.id, current);
            ResortIfPending(n.dialog, n.id);
        }
    }
    ToDialog(n.dialog, GDM_ROWSCHANGED, n.id, 0);
    n.switches.moveSuppress = false;
}

// A row the user deletes: the table follows the grid, row by row.
void OnRowDeleting(const Notified& n) {
    if (!n.switches.deleteArmed || n.switches.deleting || !n.table)
        return;
    const int row = NotifyRow(n.dialog, n.id);
    if (DeleteTableRow(n.table, row))
        RenumberTableRows(n.table, row);
}

// A row the user inserts gets its record; one this layer sends has it already.
void OnRowInserted(const Notified& n) {
    n.switches.appendedLast = true;
    if (!n.switches.insertArmed || n.switches.sending || !n.table)
        return;
    n.switches.insertArmed = false;
    const int index = NewRecordAt(n.dialog, n.id, n.table, NotifyRow(n.dialog, n.id));
    if (index < 0)
        return;
    SetGridRowTextAt(n.dialog, n.id, index);
    ToDialog(n.dialog, GDM_ROWSCHANGED, n.id, 0);
    if (index == GetGridCurrentRow(n.dialog, n.id))
        LoadGridDetailFields(n.dialog, n.id, index);
}

void OnDeleteRequest(const Notified& n) {
    if (!n.switches.deleting)
        n.switches.deleteArmed = true;
}

// The row the user leaves for a new one must be valid first.
void OnInsertRequest(const Notified& n) {
    if (n.switches.sending)
        return;
    const int current = GetGridCurrentRow(n.dialog, n.id);
    if (GetTableRow(n.table, current) && ValidateRow(n.dialog, n.id, current) != GRID_ROW_VALID) {
        Send(n.dialog, n.id, DTM_REFUSE, 0, 1);
        n.switches.insertArmed = false;
        return;
    }
    StoreDetailFieldsToRow(n.dialog, n.id, current);
    n.switches.insertArmed = true;
}

void OnSelectionChanged(const Notified& n) {
    // After its own moves this layer loads the fields itself, or keeps what the user typed.
    if (n.switches.ownMoves != 0 || Send(n.dialog, n.id, DTM_HASMULTISEL))
        return;
    const int current = GetGridCurrentRow(n.dialog, n.id);
    SetCurrentTableRow(n.table, GetTableRow(n.table, current) ? current : -1);
    LoadGridDetailFields(n.dialog, n.id, current);
    ToDialog(n.dialog, GDM_ROWSCHANGED, n.id, 0);
}

void OnRowCommit(const Notified& n) {
    const int row = NotifyRow(n.dialog, n.id);
    if (GetTableRow(n.table, row) && ValidateRow(n.dialog, n.id, row) != GRID_ROW_VALID)
        Send(n.dialog, n.id, DTM_REFUSE, 0, 1);
}

void OnResort(const Notified& n) {
    n.switches.resortPending = true;
}

struct NotificationHandler {
    int code;
    void (*handle)(const Notified& n);
};

constexpr NotificationHandler kNotificationHandlers[] = {
    {DTN_DERIVE, OnDerive},
    {DTN_CHOOSEVALUE, OnChooseValue},
    {DTN_EDITENDED, OnEditEnded},
    {DTN_EDITDONE, OnEditDone},
    {DTN_ROWCHANGED, OnRowChanged},
    {DTN_ROWDELETING, OnRowDeleting},
    {DTN_ROWINSERTED, OnRowInserted},
    {DTN_DELETEREQUEST, OnDeleteRequest},
    {DTN_INSERTREQUEST, OnInsertRequest},
    {DTN_SELCHANGED, OnSelectionChanged},
    {DTN_ROWCOMMIT, OnRowCommit},
    {GRID_NOTIFY_RESORT, OnResort},
};

}  // namespace

void HandleGridNotification(HWND dialog, int controlId, int code) {
    const SwitchesHold hold = SwitchesOf(dialog, controlId);
    GridSwitches none;  // a grid that is gone keeps no switches
    GridSwitches& switches = hold ? *hold : none;
    // A deletion the user asked for spans the notifications of its rows and ends with the
    // first notification of another kind.
    if (code != DTN_ROWDELETING && code != DTN_DELETEREQUEST)
        switches.deleteArmed = false;
    const Notified notified{dialog, controlId, tq::GetListControlTable(dialog, controlId), switches};
    for (const NotificationHandler& handler : kNotificationHandlers) {
        if (handler.code == code) {
            handler.handle(notified);
            return;
        }
    }
}

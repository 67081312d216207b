// The shape every dialog built around one record grid shares: the grid's table made from a
// list of columns, the grid layer's questions about rows answered by the dialog's handlers,
// and the commands that work the same way in each (navigation, New, Delete, the sort
// radios, OK, Cancel and Help). A dialog describes itself in a GridDialog and hands its messages to
// HandleGridDialogMessage; what is its own stays in its handlers.
#pragma once

#include <span>

#include "foundation/records/record_table.h"
#include "platform/win_types.h"

namespace tq {

// A column of a grid-bound table: its width in the list (0: not shown) and the detail
// field bound to it (0: none).
struct GridColumn {
    const char* name;
    int type, width, listWidth, field;
};
// The table of a grid dialog; null when it could not be made.
RecordTable* CreateGridTable(std::span<const GridColumn> columns);

// A sort radio and the table column it sorts by.
struct GridSortRadio {
    int radioId = 0;
    int column = 0;
};

struct GridDialog {
    int gridId = 0;
    // WM_INITDIALOG: the answer (FALSE when the dialog set the focus itself).
    BOOL (*init)(HWND dialog) = nullptr;
    // The dialog's own commands; FALSE for one it does not know.
    BOOL (*command)(HWND dialog, WORD id, WORD code) = nullptr;
    // Buttons and fields follow the rows: after the rows or the current row changed.
    void (*updateButtons)(HWND dialog) = nullptr;

    // The grid layer's questions; a null handler leaves the message unanswered.
    // GRID_ROW_VALID, else the table column or control to correct.
    int (*validateRow)(HWND dialog, int gridId, int row) = nullptr;
    void (*rowLoaded)(HWND dialog, int gridId, int row) = nullptr;
    // Non-zero when the row changed beyond its bound fields.
    int (*rowStored)(HWND dialog, int gridId, int row) = nullptr;
    void (*newRecord)(HWND dialog, TableRecord* record) = nullptr;
    void (*chooseValue)(HWND dialog) = nullptr;
    // The grid's notifications; null hands them all to the grid layer.
    void (*gridNotification)(HWND dialog, WORD code) = nullptr;

    void (*ok)(HWND dialog) = nullptr;      // IDOK
    void (*cancel)(HWND dialog) = nullptr;  // IDCANCEL
    int helpId = 0;                         // 0: none
    DWORD helpContext = 0;
    void (*help)(HWND dialog, DWORD context) = nullptr;

    int newId = 0;                     // appends a row; 0: none
    int deleteId = 0;                  // deletes the selected rows; 0: none
    GridSortRadio sortRadios[2] = {};  // radioId 0: none
    // After a sort radio was chosen, e.g. to keep the choice as an option.
    void (*sorted)(HWND dialog, int column) = nullptr;
};

// The dialog procedure's body for a grid dialog: the modal pre-filter, the grid's row
// requests, the grid layer's questions, WM_INITDIALOG and the commands.
INT_PTR HandleGridDialogMessage(const GridDialog& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The table goes to the grid, whose first load then leaves redrawing to the dialog; a table
// the grid cannot take is destroyed. False then.
bool AttachGridDialogTable(HWND dialog, int gridId, RecordTable* table);
// Cancel with the user's leave when rows changed; false (the grid drawn again) when he
// keeps the dialog open.
bool ConfirmGridDialogCancel(HWND dialog, int gridId);
// The table goes with the grid, and the dialog ends with the result.
void CloseGridDialog(HWND dialog, int gridId, int result);

}  // namespace tq

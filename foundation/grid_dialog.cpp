/*
 * Runs a dialog built around one record grid from a GridDialog table of ids and handlers.
 * HandleGridDialogMessage offers each message to the pre-filter, then to the grid's row text
 * requests, then to the grid layer's questions, and only then looks at WM_INITDIALOG and
 * WM_COMMAND. The dialog's own command handler comes before the shared commands, so it can take
 * over any of them. A table from CreateGridTable passes to the grid in AttachGridDialogTable and
 * is destroyed in CloseGridDialog.
 */
#include "foundation/grid_dialog.h"

#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/three_d_look.h"
#include "platform/kernel/tq_assert.h"
#include "platform/windows.h"

namespace tq {

namespace {

void UpdateButtons(const GridDialog& kind, HWND dialog) {
    if (kind.updateButtons)
        kind.updateButtons(dialog);
}

// The grid layer's questions; FALSE leaves one the dialog has no handler for unanswered.
INT_PTR OnGridMessage(const GridDialog& kind, HWND dialog, UINT msg, LPARAM lParam) {
    // Used only by the row messages; for GDM_NEWRECORD lParam is a record pointer and is cast
    // again below.
    const int row = static_cast<int>(lParam);
    LRESULT answer = 0;
    switch (msg) {
        case GDM_VALIDATEROW:
            if (!kind.validateRow)
                return FALSE;
            answer = kind.validateRow(dialog, kind.gridId, row);
            break;
        // This message and the next three count as answered, with 0, even when the dialog has no
        // handler for them.
        case GDM_ROWLOADED:
            if (kind.rowLoaded)
                kind.rowLoaded(dialog, kind.gridId, row);
            break;
        case GDM_ROWSTORED:
            if (kind.rowStored)
                answer = kind.rowStored(dialog, kind.gridId, row);
            break;
        case GDM_ROWSCHANGED:
            UpdateButtons(kind, dialog);
            break;
        case GDM_NEWRECORD:
            if (kind.newRecord)
                kind.newRecord(dialog, reinterpret_cast<TableRecord*>(lParam));
            break;
        case GDM_CHOOSEVALUE:
            if (!kind.chooseValue)
                return FALSE;
            kind.chooseValue(dialog);
            break;
        default:
            return FALSE;
    }
    // A dialog procedure hands back a message's result through DWLP_MSGRESULT, and TRUE says it is
    // there. It is set last because messages sent while the handler runs may overwrite it.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, answer);
    return TRUE;
}

const GridSortRadio* SortRadioOf(const GridDialog& kind, int id) {
    for (const GridSortRadio& radio : kind.sortRadios)
        if (radio.radioId != 0 && radio.radioId == id)
            return &radio;
    return nullptr;
}

void OnSortRadio(const GridDialog& kind, HWND dialog, const GridSortRadio& radio) {
    // Unchecks the whole id range between the two radios, so no other control's id should lie in
    // it.
    CheckRadioButton(dialog, kind.sortRadios[0].radioId, kind.sortRadios[1].radioId, radio.radioId);
    SortGridByColumn(dialog, kind.gridId, radio.column);
    if (kind.sorted)
        kind.sorted(dialog, radio.column);
}

// The commands every grid dialog has; FALSE for the dialog's own.
BOOL OnSharedCommand(const GridDialog& kind, HWND dialog, WORD id, WORD code) {
    if (id == kind.gridId) {
        // The dialog's handler replaces the grid layer's, so it must itself call
        // HandleGridNotification for codes it wants treated as usual.
        if (kind.gridNotification) {
            kind.gridNotification(dialog, code);
        } else {
            HandleGridNotification(dialog, kind.gridId, code);
        }
        return TRUE;
    }
    switch (id) {
        case IDC_LIST_NEXT:
        case IDC_LIST_PREV:
        case IDC_LIST_FIRST:
        case IDC_LIST_LAST:
            MoveGridRow(dialog, kind.gridId, id);
            UpdateButtons(kind, dialog);
            return TRUE;
        default:
            break;
    }
    // Without an ok or cancel handler the button falls through to FALSE, and nothing here ends the
    // dialog.
    if (id == IDOK && kind.ok) {
        kind.ok(dialog);
        return TRUE;
    }
    if (id == IDCANCEL && kind.cancel) {
        kind.cancel(dialog);
        return TRUE;
    }
    if (kind.helpId != 0 && id == kind.helpId && kind.help) {
        kind.help(dialog, kind.helpContext);
        return TRUE;
    }
    if (kind.newId != 0 && id == kind.newId) {
        AppendGridRow(dialog, kind.gridId);
        UpdateButtons(kind, dialog);
        return TRUE;
    }
    if (kind.deleteId != 0 && id == kind.deleteId) {
        DeleteSelectedGridRows(dialog, kind.gridId);
        UpdateButtons(kind, dialog);
        return TRUE;
    }
    if (const GridSortRadio* radio = SortRadioOf(kind, id)) {
        OnSortRadio(kind, dialog, *radio);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

RecordTable* CreateGridTable(std::span<const GridColumn> columns) {
    std::vector<ColumnDef> defs(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!InitColumnDefEntry(defs.data(), static_cast<int>(i), columns[i].name, columns[i].type,
                                columns[i].width)) {
            // No table exists yet at this point, so there is nothing to destroy.
            return nullptr;
        }
        defs[i].listWidth = columns[i].listWidth;
        defs[i].controlId = columns[i].field;
    }
    return CreateRecordTable(defs.data(), static_cast<int>(defs.size()));
}

INT_PTR HandleGridDialogMessage(const GridDialog& kind, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    TQ_ASSERT(kind.gridId != 0);
    // Sort radios come in a pair, the first and last of their group.
    TQ_ASSERT((kind.sortRadios[0].radioId == 0) == (kind.sortRadios[1].radioId == 0));
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    if (AnswerGridRowTextRequest(dialog, msg, wParam, lParam))
        return TRUE;
    // The range test needs the GDM_ values to lie together, with these two at the ends. wParam
    // names the grid, and questions from another grid in the dialog get FALSE.
    if (msg >= GDM_VALIDATEROW && msg <= GDM_CHOOSEVALUE)
        return wParam == static_cast<WPARAM>(kind.gridId) ? OnGridMessage(kind, dialog, msg, lParam) : FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // TRUE lets Windows set the focus to the default control.
            return kind.init ? kind.init(dialog) : TRUE;
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            if (kind.command && kind.command(dialog, id, code))
                return TRUE;
            return OnSharedCommand(kind, dialog, id, code);
        }
        default:
            return FALSE;
    }
}

// The caller gives up the table either way and must not destroy it after a false result.
bool AttachGridDialogTable(HWND dialog, int gridId, RecordTable* table) {
    if (!AttachTableToListControl(dialog, gridId, table)) {
        DestroyRecordTable(table);
        return false;
    }
    SetGridFirstLoad(dialog, gridId, 0);
    return true;
}

// After true the grid's redrawing stays suspended, so the caller should go on to close the dialog.
bool ConfirmGridDialogCancel(HWND dialog, int gridId) {
    SuspendGridRedraw(dialog, gridId);
    if (ConfirmCancelListChanges(dialog, gridId))
        return true;
    ResumeGridRedraw(dialog, gridId);
    return false;
}

void CloseGridDialog(HWND dialog, int gridId, int result) {
    // Done while the grid control still exists, as the table is found through it.
    DestroyControlRecordTable(dialog, gridId);
    EndDialog(dialog, result);
}

}  // namespace tq

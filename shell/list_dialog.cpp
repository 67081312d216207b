/*
 * Runs a list dialog over a record table, leaving what differs between dialogs to the callbacks of
 * a ListDialogKind. RunListDialog passes the caller's state as a dialog parameter, and
 * HandleListDialogMessage finds it again and hands commands and grid messages to the handlers.
 * Edits stay in the table's cells and the rows' objects until SaveListRows writes them in one
 * transaction, at OK or before another selection is shown. The row being edited must be committed
 * before a save, and the rows' objects must be freed while the table still exists.
 */
#include "shell/list_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/help_commands.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/text_edit_dialogs.h"
#include "foundation/three_d_look.h"
#include "listview/datatbl.h"
#include "platform/windows.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "shell/user_picker.h"

namespace tq {

namespace {

// Buffers for names take one more than this for the terminator, which matches the 31-character
// name fields of ListDialogState.
constexpr int kNameChars = 30;
constexpr int kLabelChars = 80;
constexpr int kVersionChars = 8;

// Works on a copy, so the text can still be compared after the handle has been changed or
// replaced. The length is bounded by the block's size, so a block without a terminator is not read
// past its end. A null handle and one that cannot be locked both give an empty string.
std::string TextOf(HGLOBAL handle) {
    if (handle == nullptr) {
        return {};
    }
    const auto* text = static_cast<const char*>(GlobalLock(handle));
    std::string out = text ? std::string(text, strnlen(text, GlobalSize(handle))) : std::string();
    GlobalUnlock(handle);
    return out;
}

// Null when the grid's current row has no record, for instance in an empty list; callers have to
// allow for that.
TableRecord* CurrentRecord(HWND dialog, const ListDialogState& state) {
    return GetTableRow(state.table, GetGridCurrentRow(dialog, state.kind->gridId));
}

// Cuts the text to what a template variable holds. The variable has to be set before the message
// box that mentions it is shown.
void SetTextVariable(const char* name, const char* text) {
    char value[TEMPLATE_TEXT_MAX + 1];
    CopyStringN(value, text, TEMPLATE_TEXT_MAX);
    SetVariable(name, VAR_TEXT, value);
}

// Another row holding the same name (compared upper-cased) or code (compared exactly).
bool IsUsedInOtherRow(const RecordTable* table, const TableRecord* record, int column, bool foldCase) {
    char wanted[kNameChars + 1];
    ReadListCell(record, column, wanted, kNameChars);
    // Both sides are folded the same way: "Orders" and "ORDERS" clash as names, but as codes,
    // which are not folded, they are two different values.
    if (foldCase) {
        UpperCaseFolded(wanted);
    }
    for (int i = 0; i < CountTableRows(table); ++i) {
        const TableRecord* row = GetTableRow(table, i);
        // The row is left out by its address, not by its text; otherwise it would always find
        // itself, and comparing texts would hide a real duplicate.
        if (row == record) {
            continue;
        }
        char cell[kNameChars + 1];
        ReadListCell(row, column, cell, kNameChars);
        if (foldCase) {
            UpperCaseFolded(cell);
        }
        if (std::strcmp(cell, wanted) == 0) {
            return true;
        }
    }
    return false;
}

// The author lives either in a detail field or in a grid column, depending on authorId. Going
// through here keeps the default author, the corrected spelling and the picked user in the right
// place for both layouts.
void SetAuthorText(HWND dialog, ListDialogState& state, const char* author) {
    const ListDialogKind& kind = *state.kind;
    if (kind.authorId != 0) {
        SetDlgItemText(dialog, kind.authorId, author);
        return;
    }
    char cell[kNameChars + 1];
    CopyStringN(cell, author, kNameChars);
    UpdateGridCell(dialog, kind.gridId, kListAuthorColumn, cell);
}

// An author named for a new row, or changed on a stored one, must be a dictionary user;
// one who may not update is accepted only when the user confirms.
int CheckRowAuthor(HWND dialog, ListDialogState& state, TableRecord* record) {
    const ListDialogKind& kind = *state.kind;
    // What a refusal returns: the control or the column the user has to correct, as
    // ValidateListRow passes it on.
    const int target = kind.authorId != 0 ? kind.authorId : kListAuthorColumn;
    char author[kNameChars + 1] = "";
    if (kind.authorId != 0) {
        GetDlgItemText(dialog, kind.authorId, author, sizeof author);
    } else {
        ReadListCell(record, kListAuthorColumn, author, kNameChars);
    }
    NormalizeBlanks(author);
    // An empty author becomes the current user, without a dictionary lookup.
    if (author[0] == '\0') {
        SetAuthorText(dialog, state, state.rights.userName);
        return GRID_ROW_VALID;
    }
    // An author equal to the one in the object is accepted without a lookup, so a row can still be
    // edited when its author is no longer a dictionary user. A row without an object has nothing
    // to compare and goes on to the lookup.
    const auto* object = static_cast<const ObjectHeader*>(record->object);
    if (object != nullptr && std::strcmp(kind.storedAuthor(object), author) == 0) {
        return GRID_ROW_VALID;
    }
    // The id is 0 for a failed lookup as well as for an unknown name, so both end in the same
    // message.
    const LONG id = DictionaryUserIdOf(dialog, author);
    SetTextVariable("@USERNAME", author);
    if (id == 0) {
        ShowErrorBox(dialog, IDS_USER_UNKNOWN);
        return target;
    }
    UserRecord user{};
    if (!ReadDictionaryUserById(dialog, id, &user)) {
        return target;
    }
    // Levels 1 and 3 pass without a question. With any other level, 2 for example, the user must
    // confirm with OK, or the row stays on its author.
    if (user.LEVL != 3 && user.LEVL != 1 &&
        ShowConfirmBox(dialog, IDS_AUTHOR_READ_ONLY, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return target;
    }
    // The author as the dictionary spells the user's name.
    if (std::strcmp(user.NAME, author) != 0) {
        SetAuthorText(dialog, state, user.NAME);
    }
    return GRID_ROW_VALID;
}

void EnableDetailFields(HWND dialog, ListDialogState& state, bool enable) {
    const ListDialogKind& kind = *state.kind;
    // Ids of 0 stand for controls this kind does not have. The two date fields are left out
    // because they only display.
    for (int id : {kind.labelId, kind.authorId, kind.pickAuthorId, kind.versionId, kind.privateId}) {
        if (id != 0) {
            EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
        }
    }
}

// Needed when the list is empty: no row is loaded then, and the fields would go on showing the
// last row of the previous selection.
void ClearDetailFields(HWND dialog, ListDialogState& state) {
    const ListDialogKind& kind = *state.kind;
    for (int id : {kind.labelId, kind.authorId, kind.versionId, kind.createdId, kind.modifiedId}) {
        if (id != 0) {
            SetDlgItemText(dialog, id, "");
        }
    }
    if (kind.privateId != 0) {
        CheckDlgButton(dialog, kind.privateId, BST_UNCHECKED);
    }
}

// Leaves the selection combo boxes showing what the list holds.
void ShowSelection(HWND dialog, ListDialogState& state) {
    const ListDialogKind& kind = *state.kind;
    // The order must match comboIds: project, type, model.
    const char* texts[3] = {state.projectName, state.typeText, state.modelName};
    for (int i = 0; i < 3; ++i) {
        if (kind.comboIds[i] != 0) {
            ComboSelectExact(dialog, kind.comboIds[i], texts[i], kNameChars);
        }
    }
}

// The rows' objects are freed before the rows are cleared, since the rows hold the pointers to
// them. After a save or a cancel they are already freed and set to null, so freeing here again
// does nothing. The deleted rows are cleared too, so that they do not carry over to the new
// selection.
void ReloadRows(HWND dialog, ListDialogState& state) {
    const int grid = state.kind->gridId;
    SendDlgItemMessage(dialog, grid, DTM_STATE, DT_STATE_OFF, 0);
    FreeListRowObjects(state);
    ClearTableRows(state.table);
    ClearDeletedRows(state.table);
    state.kind->fillTable(dialog, state);
    LoadGridFromTable(dialog, grid);
    SortGridByColumn(dialog, grid, GRID_KEEP_SORT_COLUMN);
    ResumeGridRedraw(dialog, grid);
    SyncGridPosition(dialog, grid);
    if (CountTableRows(state.table) == 0) {
        ClearDetailFields(dialog, state);
    }
    ShowListRowDates(dialog, state, GetGridCurrentRow(dialog, grid));
    UpdateListButtons(dialog, state);
}

// --- messages -----------------------------------------------------------------------------

INT_PTR OnInitDialog(HWND dialog) {
    // The parameters must be attached first, or GetListDialogState finds no state.
    AttachDialogParams(dialog);
    ListDialogState* state = GetListDialogState(dialog);
    if (state == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    const ListDialogKind& kind = *state->kind;
    // Computed before any callback runs, because the callbacks receive the state and may depend on
    // the rights.
    state->rights = ComputeListDialogRights();
    for (auto [id, chars] : {std::pair{kind.labelId, kLabelChars}, std::pair{kind.authorId, kNameChars},
                             std::pair{kind.versionId, kVersionChars}}) {
        if (id != 0) {
            SendDlgItemMessage(dialog, id, EM_LIMITTEXT, chars, 0);
        }
    }
    // The one callback that may be null. It runs before fillTable, which reads the rows of the
    // selection made here.
    if (kind.initSelection) {
        kind.initSelection(dialog, *state);
    }
    state->table = kind.createTable();
    if (state->table == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    // The cells take the boolean characters at filling.
    SetGridFontAndBoolChars(dialog, kind.gridId, state->table);
    kind.fillTable(dialog, *state);
    // This overwrites the stored sort option, so it must come before the option is read on the
    // next lines.
    if (kind.sortByNameOnOpen) {
        SetSortByNameOption(1);
    }
    const int sortColumn = GetSortByNameOption() ? kListNameColumn : kListCodeColumn;
    CheckRadioButton(dialog, IDC_LIST_SORT_NAME, IDC_LIST_SORT_CODE,
                     sortColumn == kListNameColumn ? IDC_LIST_SORT_NAME : IDC_LIST_SORT_CODE);
    // OnOk tests the right again, so this only shows the user in advance that nothing can be
    // saved.
    if (!state->rights.update) {
        DisableDlgItem(dialog, IDOK);
    }
    AttachTableToListControl(dialog, kind.gridId, state->table);
    state->table->sortColumn = sortColumn;
    SetGridFirstLoad(dialog, kind.gridId, 0);
    LoadGridFromTable(dialog, kind.gridId);
    SortGridByColumn(dialog, kind.gridId, sortColumn);
    if (CountTableRows(state->table) == 0) {
        ClearDetailFields(dialog, *state);
    }
    ShowListRowDates(dialog, *state, GetGridCurrentRow(dialog, kind.gridId));
    UpdateListButtons(dialog, *state);
    SetFocus(GetDlgItem(dialog, kind.gridId));
    // FALSE tells Windows that the focus has been set here; with TRUE it would move to the first
    // control.
    return FALSE;
}

// The rows' objects must be freed before this call, as SaveListRows and CancelListRows do, because
// the table that leads to them goes here. Clearing state.table makes HandleListDialogMessage
// ignore messages that still arrive while the window closes. The state itself belongs to the
// caller of RunListDialog.
void CloseWithTable(HWND dialog, ListDialogState& state, int result) {
    DestroyControlRecordTable(dialog, state.kind->gridId);
    state.table = nullptr;
    DetachWindowParams(dialog);
    EndDialog(dialog, result);
}

// Stays open when the current row is refused, the right to update is gone or the save fails. The
// rights are computed afresh, so the save goes by the present ones and not by those at opening.
void OnOk(HWND dialog, ListDialogState& state) {
    if (!CommitGridCurrentRow(dialog, state.kind->gridId)) {
        return;
    }
    state.rights = ComputeListDialogRights();
    if (!state.rights.update || !SaveListRows(dialog, state)) {
        return;
    }
    CloseWithTable(dialog, state, 1);
}

void OnCancel(HWND dialog, ListDialogState& state) {
    // The rows lose their objects next, so the grid stops drawing before that.
    SuspendGridRedraw(dialog, state.kind->gridId);
    CancelListRows(dialog, state);
    CloseWithTable(dialog, state, 0);
}

void OnDelete(HWND dialog, ListDialogState& state) {
    const ListDialogKind& kind = *state.kind;
    TableRecord* record = CurrentRecord(dialog, state);
    if (record == nullptr || !kind.mayDelete(state, record)) {
        return;
    }
    auto* object = static_cast<ObjectHeader*>(record->object);
    // A row that was never stored goes without a question. For a stored one the check comes first,
    // so a refusal shows its own message and the user is not asked to confirm something that
    // cannot happen.
    if (IsStoredRow(record)) {
        char name[kNameChars + 1];
        ReadListCell(record, kListNameColumn, name, kNameChars);
        SetTextVariable("@OBJTNAME", name);
        if (!kind.checkDelete(dialog, state, object) ||
            ShowConfirmBox(dialog, kind.askDeleteId, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            SetFocus(GetDlgItem(dialog, kind.gridId));
            return;
        }
    }
    // Takes the row out of the list only; the dictionary is not touched until SaveListRows goes
    // through the deleted rows.
    DeleteSelectedGridRows(dialog, kind.gridId);
    UpdateListButtons(dialog, state);
}

void OnEditText(HWND dialog, ListDialogState& state, bool annotation) {
    const ListDialogKind& kind = *state.kind;
    // A new row gets its object when it is validated, and the text is kept in that object, so the
    // row is committed before the object is looked up.
    if (!CommitGridCurrentRow(dialog, kind.gridId)) {
        return;
    }
    TableRecord* record = CurrentRecord(dialog, state);
    auto* object = record ? static_cast<ObjectHeader*>(record->object) : nullptr;
    if (object == nullptr) {
        return;
    }
    char name[kNameChars + 1];
    ReadListCell(record, kListNameColumn, name, kNameChars);
    SetTextVariable("@OBJTNAME", name);
    // The editor gets the address of the handle, so it can put another block in its place; that is
    // why the old text is copied first.
    HGLOBAL* text = annotation ? &object->annotation : &object->description;
    const std::string before = TextOf(*text);
    const bool hadAnnotation = HasText(object->annotation);
    const int taken = annotation ? EditAnnotation(dialog, text, kind.annotateCaptionId)
                                 : EditDescription(dialog, text, kind.describeCaptionId);
    if (!taken || TextOf(*text) == before || !kind.mayChange(state, record)) {
        return;
    }
    // SaveListRows skips rows whose flags are 0, so a changed text alone would not be written
    // without this.
    record->flags |= RECORD_CHANGED;
    // The marker changes only when an annotation appears or disappears: going from empty to "abc"
    // sets it to 1, while going from "abc" to "abd" leaves the cell alone.
    if (annotation && hadAnnotation != HasText(object->annotation)) {
        const int marker = HasText(object->annotation) ? 1 : 0;
        UpdateGridCell(dialog, kind.gridId, kind.annotationColumn, &marker);
        // Setting a cell stops the grid's drawing; the row is shown with its marker at once.
        ResumeGridRedraw(dialog, kind.gridId);
        RedrawCurrentListRow(dialog, kind.gridId);
    }
}

// Reached from the pick button or, where the author is edited in the grid, from the grid's
// GDM_CHOOSEVALUE. The picked name is checked like a typed one when the row is validated.
void OnPickAuthor(HWND dialog, ListDialogState& state) {
    TableRecord* record = CurrentRecord(dialog, state);
    if (record == nullptr || !state.kind->mayChange(state, record)) {
        return;
    }
    char name[kNameChars + 1] = "";
    std::int32_t id = 0;
    if (PickDictionaryUser(dialog, &id, name) && name[0] != '\0') {
        SetAuthorText(dialog, state, name);
    }
}

void OnPrivate(HWND dialog, ListDialogState& state, WORD code) {
    const ListDialogKind& kind = *state.kind;
    TableRecord* record = CurrentRecord(dialog, state);
    const int id = kind.privateId;
    // For this code the box is switched here, before its state is read below.
    if (code == 0xFFFF) {
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) ? BST_UNCHECKED : BST_CHECKED);
    }
    // The box may already show the new state, so a refused change puts back what the cell holds.
    if (record == nullptr || !kind.mayChange(state, record)) {
        int flag = 0;
        TestRecordCellBool(record, kind.privateColumn, &flag);
        CheckDlgButton(dialog, id, flag ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    const int flag = IsDlgButtonChecked(dialog, id) ? 1 : 0;
    UpdateGridCell(dialog, kind.gridId, kind.privateColumn, &flag);
}

void OnOpenNext(HWND dialog, ListDialogState& state) {
    if (!CommitGridCurrentRow(dialog, state.kind->gridId)) {
        return;
    }
    TableRecord* record = CurrentRecord(dialog, state);
    // Only a stored row has an id under which children can exist.
    if (IsStoredRow(record)) {
        state.kind->openNext(dialog, state, static_cast<ObjectHeader*>(record->object));
    }
}

// The pending changes are saved without asking (or dropped for a user who may not save)
// before the list shows another project, type or model.
void OnSelectionChange(HWND dialog, ListDialogState& state, int comboId) {
    // The combo box already shows the new choice while the state still holds the old one, so each
    // refusal has to set the box back.
    if (!CommitGridCurrentRow(dialog, state.kind->gridId)) {
        ShowSelection(dialog, state);
        return;
    }
    if (state.rights.update) {
        if (!SaveListRows(dialog, state)) {
            ShowSelection(dialog, state);
            return;
        }
    } else {
        CancelListRows(dialog, state);
    }
    // The state keeps the old selection until the save is over, because the write and delete
    // callbacks are given that state.
    state.kind->readSelection(dialog, state, comboId);
    ReloadRows(dialog, state);
}

void OnSort(HWND dialog, ListDialogState& state, int id) {
    CheckRadioButton(dialog, IDC_LIST_SORT_NAME, IDC_LIST_SORT_CODE, id);
    const bool byName = id == IDC_LIST_SORT_NAME;
    SortGridByColumn(dialog, state.kind->gridId, byName ? kListNameColumn : kListCodeColumn);
    // OnInitDialog reads this option, so the next list opens in the same order.
    SetSortByNameOption(byName ? 1 : 0);
}

void OnGridNotification(HWND dialog, ListDialogState& state, int code) {
    const ListDialogKind& kind = *state.kind;
    const int grid = kind.gridId;
    TableRecord* record = CurrentRecord(dialog, state);
    // A case that returns has refused the action; one that breaks lets the common grid handling
    // carry it out.
    switch (code) {
        case DTN_INSERTREQUEST:
            if (!kind.mayCreate(state)) {
                SendDlgItemMessage(dialog, grid, DTM_REFUSE, 0, 1);
                return;
            }
            break;
        case DTN_EDITSTARTING:
            if (record != nullptr && !kind.mayChange(state, record)) {
                SendDlgItemMessage(dialog, grid, DTM_STATE, DT_STATE_OFF, 0);
                return;
            }
            break;
        case DTN_DELETEREQUEST:
            // The Delete key asks what the Delete button asks, under the same rights.
            if (record != nullptr && (!kind.mayDelete(state, record) || IsStoredRow(record))) {
                SendDlgItemMessage(dialog, grid, DTM_REFUSE, 0, 1);
                if (kind.mayDelete(state, record)) {
                    // Posted, not called, so that OnDelete with its message boxes runs after the
                    // grid's notification has returned. Only a row not yet stored is left to the
                    // grid's own deletion.
                    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_LIST_DELETE, BN_CLICKED), 0);
                }
                return;
            }
            break;
        default:
            break;
    }
    HandleGridNotification(dialog, grid, code);
}

INT_PTR OnCommand(HWND dialog, ListDialogState& state, int id, WORD code) {
    const ListDialogKind& kind = *state.kind;
    if (id == kind.gridId) {
        OnGridNotification(dialog, state, code);
        return TRUE;
    }
    // All notifications of a selection combo box are taken here, but only a changed selection has
    // an effect.
    for (int combo : kind.comboIds) {
        if (combo != 0 && id == combo) {
            if (code == CBN_SELCHANGE) {
                OnSelectionChange(dialog, state, id);
            }
            return TRUE;
        }
    }
    // The tests against 0 matter because 0 means that the kind has no such control; a command with
    // id 0 would otherwise match it.
    if (id == kind.pickAuthorId && id != 0) {
        OnPickAuthor(dialog, state);
    } else if (id == kind.privateId && id != 0) {
        OnPrivate(dialog, state, code);
    } else if (id == kind.nextListId && id != 0) {
        OnOpenNext(dialog, state);
    } else {
        switch (id) {
            case IDOK:
                OnOk(dialog, state);
                break;
            case IDCANCEL:
                OnCancel(dialog, state);
                break;
            case kHelpCommandId:
                ShowAppHelpTopic(dialog, kind.helpContext);
                break;
            case IDC_LIST_NEW:
                if (kind.mayCreate(state)) {
                    AppendGridRow(dialog, kind.gridId);
                    UpdateListButtons(dialog, state);
                }
                break;
            case IDC_LIST_DELETE:
                OnDelete(dialog, state);
                break;
            case IDC_LIST_FIRST:
            case IDC_LIST_PREV:
            case IDC_LIST_NEXT:
            case IDC_LIST_LAST:
                MoveGridRow(dialog, kind.gridId, id);
                UpdateListButtons(dialog, state);
                break;
            case IDC_LIST_SORT_NAME:
            case IDC_LIST_SORT_CODE:
                OnSort(dialog, state, id);
                break;
            case IDC_LIST_DESCRIBE:
            case IDC_LIST_ANNOTATE:
                OnEditText(dialog, state, id == IDC_LIST_ANNOTATE);
                break;
            default:
                return FALSE;
        }
    }
    return TRUE;
}

// The return value is the answer to the grid's message. For GDM_VALIDATEROW it is GRID_ROW_VALID
// or the place to correct.
LRESULT OnGridDialogMessage(HWND dialog, ListDialogState& state, UINT msg, LPARAM lParam) {
    const ListDialogKind& kind = *state.kind;
    switch (msg) {
        case GDM_VALIDATEROW:
            return ValidateListRow(dialog, state, static_cast<int>(lParam));
        case GDM_ROWLOADED:
            ShowListRowDates(dialog, state, static_cast<int>(lParam));
            EnableDetailFields(dialog, state,
                               kind.mayChange(state, GetTableRow(state.table, static_cast<int>(lParam))));
            return 0;
        case GDM_ROWSCHANGED:
            UpdateListButtons(dialog, state);
            return 0;
        case GDM_DERIVE:
            DeriveNameOrCodeCell(dialog, kind.gridId, kListCodeColumn, kListNameColumn);
            return 0;
        case GDM_CHOOSEVALUE:
            // With a separate author field, the pick button does this instead.
            if (kind.authorId == 0) {
                OnPickAuthor(dialog, state);
            }
            return 0;
        default:
            // The author field is bound to its cell, so storing the fields stores it.
            return 0;
    }
}

}  // namespace

ListDialogState* GetListDialogState(HWND dialog) {
    return reinterpret_cast<ListDialogState*>(FindWindowParam(dialog, 1));
}

// The state is passed by address and must have its kind set. It has to outlive the dialog, which
// holds because the call is modal.
INT_PTR RunListDialog(HWND parent, ListDialogState& state, DLGPROC proc) {
    SetDialogParam(reinterpret_cast<LONG_PTR>(&state));
    SetDialogParam2(0);
    return RunModalDialog(parent, proc, state.kind->templateId);
}

INT_PTR HandleListDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Its writes end with their message; what it read to show must not outlive it either.
    const EndReadsOnReturn endReads(dialog);
    if (AnswerGridRowTextRequest(dialog, msg, wParam, lParam)) {
        return TRUE;
    }
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    // Handled before the state is looked up, since the parameters are attached only in
    // OnInitDialog.
    if (msg == WM_INITDIALOG) {
        return OnInitDialog(dialog);
    }
    ListDialogState* state = GetListDialogState(dialog);
    // The table is null during the first part of OnInitDialog and again after CloseWithTable.
    // Notifications sent by controls in those phases are ignored here.
    if (state == nullptr || state->table == nullptr) {
        return FALSE;
    }
    if (msg == WM_COMMAND) {
        return OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    }
    if (msg >= GDM_VALIDATEROW && msg <= GDM_CHOOSEVALUE && static_cast<int>(wParam) == state->kind->gridId) {
        // A dialog procedure returns only whether it handled the message, so the actual answer
        // must go into DWLP_MSGRESULT for the sender to receive it.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, OnGridDialogMessage(dialog, *state, msg, lParam));
        return TRUE;
    }
    return FALSE;
}

// The checks run from the row's own texts to the other rows and then to the dictionary, and stop
// at the first refusal. The object is made last, so a refused new row leaves none behind.
int ValidateListRow(HWND dialog, ListDialogState& state, int row) {
    const ListDialogKind& kind = *state.kind;
    TableRecord* record = GetTableRow(state.table, row);
    if (record == nullptr) {
        return GRID_ROW_VALID;
    }
    char code[kNameChars + 1];
    char name[kNameChars + 1];
    const int checked =
        CheckNameCodeCells(dialog, kind.gridId, record, kListCodeColumn, kListNameColumn, code, name);
    if (checked != GRID_ROW_VALID) {
        return checked;
    }
    if (IsUsedInOtherRow(state.table, record, kListNameColumn, true)) {
        SetTextVariable("@OBJTNAME", name);
        ShowErrorBox(dialog, kind.nameTakenId);
        return kListNameColumn;
    }
    if (IsUsedInOtherRow(state.table, record, kListCodeColumn, false)) {
        SetTextVariable("@OBJTCODE", code);
        ShowErrorBox(dialog, kind.codeTakenId);
        return kListCodeColumn;
    }
    const int author = CheckRowAuthor(dialog, state, record);
    if (author != GRID_ROW_VALID) {
        return author;
    }
    if (record->object == nullptr) {
        ObjectHeader* object = kind.newObject(dialog, state, record);
        if (object == nullptr) {
            return kListNameColumn;
        }
        record->object = object;
        // Marks the object as not yet in the dictionary; IsStoredRow goes by this flag even when
        // the object already has an id.
        record->flags |= RECORD_NEW;
        ShowListRowDates(dialog, state, row);
    }
    return GRID_ROW_VALID;
}

int SaveListRows(HWND dialog, ListDialogState& state) {
    const ListDialogKind& kind = *state.kind;
    WaitCursor wait;
    bool ok = true;
    // Deletions come first because IsUsedInOtherRow looks only at the remaining rows: a user may
    // delete "Orders" and add a new "Orders" in one go. Deleted rows that were never stored need
    // no work.
    for (int i = 0; ok && i < CountDeletedRows(state.table); ++i) {
        TableRecord* record = GetDeletedRow(state.table, i);
        if (IsStoredRow(record)) {
            // A result of 2, an object that was kept, counts as success and does not stop the
            // save; only 0 does.
            ok = kind.deleteStored(dialog, state, static_cast<ObjectHeader*>(record->object)) != 0;
        }
    }
    for (int i = 0; ok && i < CountTableRows(state.table); ++i) {
        TableRecord* record = GetTableRow(state.table, i);
        if (record->flags == 0 || record->object == nullptr) {
            continue;
        }
        // Detail fields a user may not change are locked; a row he does not hold is never
        // written for him.
        if (IsStoredRow(record) && !kind.mayChange(state, record)) {
            continue;
        }
        ok = kind.writeRow(dialog, state, record) != 0;
    }
    // Nothing is committed after a failed step, and a failed commit is rolled back like any other
    // failure.
    ok = ok && CommitTransaction(dialog);
    if (!ok) {
        RollbackTransaction(dialog);
        // The ids the rolled-back inserts handed out name nothing.
        for (int i = 0; i < CountTableRows(state.table); ++i) {
            TableRecord* record = GetTableRow(state.table, i);
            if (record->object != nullptr && (record->flags & RECORD_NEW)) {
                // The objects stay with their rows after a failure, so the dialog can remain open
                // and the user can try again.
                static_cast<ObjectHeader*>(record->object)->id = 0;
            }
        }
        return 0;
    }
    // From here the rows have no objects, so the caller must close the dialog or reload the rows,
    // as OnOk and OnSelectionChange do.
    FreeListRowObjects(state);
    return 1;
}

void CancelListRows(HWND dialog, ListDialogState& state) {
    RollbackTransaction(dialog);
    FreeListRowObjects(state);
}

void FreeListRowObjects(ListDialogState& state) {
    if (state.table == nullptr) {
        return;
    }
    auto freeAll = [&](int count, TableRecord* (*get)(const RecordTable*, int)) {
        for (int i = 0; i < count; ++i) {
            TableRecord* record = get(state.table, i);
            if (record != nullptr && record->object != nullptr) {
                state.kind->freeObject(static_cast<ObjectHeader*>(record->object));
                // Setting the pointer to null makes a second call harmless, such as the one in
                // ReloadRows after a save.
                record->object = nullptr;
            }
        }
    };
    freeAll(CountTableRows(state.table), GetTableRow);
    freeAll(CountDeletedRows(state.table), GetDeletedRow);
}

void UpdateListButtons(HWND dialog, ListDialogState& state) {
    const ListDialogKind& kind = *state.kind;
    const bool rows = CountTableRows(state.table) > 0;
    TableRecord* record = CurrentRecord(dialog, state);
    EnableWindow(GetDlgItem(dialog, IDC_LIST_NEW), kind.mayCreate(state) ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_LIST_DELETE),
                 rows && record && kind.mayDelete(state, record) ? TRUE : FALSE);
    // A new row cannot have children yet, so its button stays disabled until the row is stored.
    if (kind.nextListId != 0) {
        EnableWindow(GetDlgItem(dialog, kind.nextListId), IsStoredRow(record) ? TRUE : FALSE);
    }
    // Enabled for a new row too, because OnEditText commits the row first and so gives it an
    // object.
    EnableWindow(GetDlgItem(dialog, IDC_LIST_DESCRIBE), rows ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_LIST_ANNOTATE), rows ? TRUE : FALSE);
    EnableDetailFields(dialog, state, record != nullptr && kind.mayChange(state, record));
    UpdateMoveButtons(dialog, kind.gridId);
}

void ShowListRowDates(HWND dialog, ListDialogState& state, int row) {
    const ListDialogKind& kind = *state.kind;
    const TableRecord* record = GetTableRow(state.table, row);
    const auto* object = record ? static_cast<const ObjectHeader*>(record->object) : nullptr;
    TimeValue created = 0;
    TimeValue modified = 0;
    if (object != nullptr) {
        kind.objectDates(object, &created, &modified);
    }
    char text[kDateTimeTextSize] = "";
    for (auto [id, time] : {std::pair{kind.createdId, created}, std::pair{kind.modifiedId, modified}}) {
        // Cleared for each field: with a creation time but a modification time of 0, the second
        // field would otherwise repeat the creation date.
        text[0] = '\0';
        if (time != 0) {
            FormatDateTimeText(text, time, DATETIME_DATE | DATETIME_HHMM);
        }
        SetDlgItemText(dialog, id, text);
    }
}

LONG DictionaryUserIdOf(HWND hwnd, const char* name) {
    std::int32_t id = 0;
    if (name == nullptr || name[0] == '\0' || !FindDictionaryUserIdByName(hwnd, name, &id)) {
        return 0;
    }
    return id;
}

// The caller's buffer must hold 31 characters, the terminator included.
void DictionaryUserNameOf(HWND hwnd, LONG id, char* name) {
    name[0] = '\0';
    UserRecord user{};
    if (id != 0 && ReadDictionaryUserById(hwnd, id, &user)) {
        CopyStringN(name, user.NAME, kNameChars);
    }
}

// The buffer needs room for max characters and the terminator. A null record gives an empty text.
void ReadListCell(const TableRecord* record, int column, char* out, int max) {
    out[0] = '\0';
    if (record != nullptr) {
        FormatRecordCell(record, column, out, max);
    }
}

// Both the id and the flag are tested, because an insert can hand out an id before the transaction
// is committed.
bool IsStoredRow(const TableRecord* record) {
    const auto* object = record ? static_cast<const ObjectHeader*>(record->object) : nullptr;
    return object != nullptr && object->id != 0 && (record->flags & RECORD_NEW) == 0;
}

// A handle that holds only an empty string counts as no text, so it sets no annotation marker.
bool HasText(HGLOBAL text) {
    return !TextOf(text).empty();
}

}  // namespace tq

/*
 * Lets the caller choose one dictionary user from a sorted list. PickDictionaryUser resets the
 * shared state, runs the dialog and copies the answer out of that state afterwards. On opening,
 * the users are read into a vector and each table row points at its element there, so the vector
 * must neither grow nor be cleared while the table exists. OK copies the chosen id and name into
 * the state before ClosePicker drops the table and the users.
 */
#include "shell/user_picker.h"

#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "resources/dictionary_users_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/dictionary_users.h"

namespace {

enum Column { kName, kFullName, kProfile, kLocked, kColumnCount };

// The users read for the open picker (the rows' objects) and its answer.
struct UserPickerState {
    std::vector<UserRecord> users;
    std::int32_t chosenId = 0;
    std::string chosenName;
};
// One state serves the whole program, so only one picker can be open at a time.
UserPickerState& State() {
    static UserPickerState state;
    return state;
}

RecordTable* CreateUsersTable() {
    ColumnDef defs[kColumnCount];
    InitColumnDefEntry(defs, kName, "User name", CELL_TEXT, 30);
    InitColumnDefEntry(defs, kFullName, "Full name", CELL_TEXT, 80);
    InitColumnDefEntry(defs, kProfile, "P", CELL_TEXT, 4);
    InitColumnDefEntry(defs, kLocked, "L", CELL_BOOL, 0);
    const int widths[kColumnCount] = {82, 100, 22, 8};
    for (int i = 0; i < kColumnCount; ++i) {
        defs[i].listWidth = widths[i];
    }
    return CreateRecordTable(defs, kColumnCount);
}

void ReadUsers(HWND dialog) {
    HCURSOR cursor = SetWaitCursor();
    SetStatusBarTextById(GetStatusBarWindow(), IDS_ENUMERATING_USERS, FALSE);
    State().users.clear();
    if (DbCursor c = OpenUsersCursor(dialog)) {
        UserRecord user{};
        while (FetchUserRow(dialog, c, &user)) {
            State().users.push_back(user);
        }
    }
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    RestoreCursor(cursor);
}

// The rows point into the users read, which stay put until the picker closes.
void FillUsersTable(RecordTable* table) {
    for (UserRecord& user : State().users) {
        TableRecord* row = NewTableRecord(table);
        if (row == nullptr) {
            return;
        }
        char profile[5];
        LoadLevelCode(user.LEVL, profile);
        SetRecordCellFromText(row, kName, user.NAME);
        SetRecordCellFromText(row, kFullName, user.LNAM);
        SetRecordCellFromText(row, kProfile, profile);
        SetRecordCellBool(row, kLocked, user.LCKD != 0);
        row->object = &user;
        AppendTableRow(table, row);
    }
}

bool OpenPicker(HWND dialog) {
    RecordTable* table = CreateUsersTable();
    if (table == nullptr) {
        return false;
    }
    // All users are read before the first row is made: a later push_back could move the vector's
    // elements and leave the rows pointing at freed memory.
    ReadUsers(dialog);
    FillUsersTable(table);
    table->sortColumn = kName;
    SortTableRows(table);
    if (!AttachTableToListControl(dialog, IDC_PICK_USERS, table)) {
        // A table the list control did not take still belongs to this function.
        DestroyRecordTable(table);
        return false;
    }
    // The first user by name starts out selected, so OK without a further choice takes that one.
    SendDlgItemMessage(dialog, IDC_PICK_USERS, LB_SETCURSEL, 0, 0);
    return true;
}

void ClosePicker(HWND dialog, int result) {
    // The table goes before the users its rows point to. The chosen id and name stay in the state,
    // where PickDictionaryUser reads them after the dialog has ended.
    DestroyControlRecordTable(dialog, IDC_PICK_USERS);
    State().users.clear();
    EndDialog(dialog, result);
}

void OnOk(HWND dialog) {
    State().chosenId = 0;
    State().chosenName.clear();
    // With nothing selected the pointer is null and the answer stays 0 with an empty name, yet the
    // dialog still ends with 1. Id and name are copied because ClosePicker destroys the record
    // behind the pointer.
    if (const auto* user = static_cast<const UserRecord*>(GetCurrentListObject(dialog, IDC_PICK_USERS))) {
        State().chosenId = user->id;
        State().chosenName = user->NAME;
    }
    ClosePicker(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_PICK_USERS:
            // A double click counts as OK; other notifications of the list are taken without
            // effect.
            if (HIWORD(wParam) == LBN_DBLCLK) {
                OnOk(dialog);
            }
            return TRUE;
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            State().chosenId = 0;
            State().chosenName.clear();
            ClosePicker(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK UserPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Being a local object, it does its work on whichever return the message takes.
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam)) {
        return TRUE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            if (!OpenPicker(dialog)) {
                ClosePicker(dialog, 0);
            }
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        default:
            return FALSE;
    }
}

int PickDictionaryUser(HWND window, std::int32_t* userId, LPSTR userName) {
    if (userId == nullptr && userName == nullptr) {
        return 0;
    }
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    // Clears the answer of an earlier call, since the state outlives each dialog.
    State() = UserPickerState{};
    // Any result but 1 counts as no choice: the id is set to 0, while the name buffer keeps what
    // it held.
    if (RunModalDialog(window, UserPickerDialogProc, IDD_PICK_USER) != 1) {
        if (userId != nullptr) {
            *userId = 0;
        }
        return 0;
    }
    if (userId != nullptr) {
        *userId = State().chosenId;
    }
    if (userName != nullptr) {
        // At most 30 characters are copied, which with the terminator fills the 31 bytes the
        // caller provides.
        CopyStringN(userName, State().chosenName.c_str(), 30);
    }
    return 1;
}

/*
 * Edits the dictionary's users in a grid and stores the changes in one transaction at OK. The
 * kUsersDialog table ties the shared grid dialog to the handlers here. Each row points to a
 * UserRow, which carries the edited record, the record as read and a password mark; rows typed in
 * get theirs in ValidateUserRow. The profile lives in three places, cell, radio buttons and
 * record, and the handlers keep them in step as rows are entered, edited and left. SaveUsers takes
 * the cells as the final word, and the row objects are freed before the dialog closes. A second
 * set of functions serves dialogs with name fields beside a list.
 */
#include "shell/users_dialog.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "dictionary_db/cursor.h"
#include "foundation/application.h"
#include "foundation/date_time.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/grid_dialog.h"
#include "foundation/help_commands.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "listview/datatbl.h"
#include "platform/windows.h"
#include "resources/dictionary_users_ids.h"
#include "resources/lists_ids.h"
#include "resources/repository_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/dictionary_users.h"
#include "shell/list_dialog.h"
#include "shell/password_dialogs.h"

namespace {

constexpr int kGrid = IDC_USERS_GRID;
// The values that LEVL holds for the three profiles. The radios and the codes treat any other
// level as read-only.
constexpr int kAdministration = 3;
constexpr int kDataUpdate = 1;
constexpr int kReadOnly = 0;

// Columns of the grid's table; the comment is shown in its field only.
enum Column { kNumberColumn, kNameColumn, kFullNameColumn, kCommentColumn, kProfileColumn, kLockedColumn };

// Each row's object, made for the dialog and freed when it closes: the user's record as the
// row has it, the record as it was read (the base of what OK writes) and whether a password
// was set through its button.
struct UserRow {
    UserRecord user{};
    UserRecord read{};
    bool passwordSet = false;
};

// Null for a missing record, and also for a row that has no object yet, such as a new one that has
// not passed ValidateUserRow. Callers rely on that to tell the two kinds of row apart.
UserRow* RowOf(const TableRecord* record) {
    return record != nullptr ? static_cast<UserRow*>(record->object) : nullptr;
}

UserRecord* UserOf(const TableRecord* record) {
    UserRow* row = RowOf(record);
    return row != nullptr ? &row->user : nullptr;
}

RecordTable* Table(HWND dialog) {
    return tq::GetListControlTable(dialog, kGrid);
}

std::string CellText(const TableRecord* record, int column) {
    char text[128] = {};
    FormatRecordCell(record, column, text, sizeof text - 1);
    return text;
}

// Falls back to read-only when neither of the other two radios is checked.
int CheckedLevel(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_USERS_ADMIN) == BST_CHECKED) {
        return kAdministration;
    }
    return IsDlgButtonChecked(dialog, IDC_USERS_UPDATE) == BST_CHECKED ? kDataUpdate : kReadOnly;
}

// Turns a profile cell back into a level by comparing it with the codes LoadLevelCode gives, the
// same source the cells are filled from. An empty or unknown text ends as read-only, the lowest
// level.
int LevelOfCode(const std::string& code) {
    // Four characters and the terminator, matching the profile column's width of 4.
    char admin[5];
    char update[5];
    LoadLevelCode(kAdministration, admin);
    LoadLevelCode(kDataUpdate, update);
    return code == admin ? kAdministration : code == update ? kDataUpdate : kReadOnly;
}

void CheckLevelRadio(HWND dialog, int level) {
    const int id = level == kAdministration ? IDC_USERS_ADMIN
                   : level == kDataUpdate   ? IDC_USERS_UPDATE
                                            : IDC_USERS_READ_ONLY;
    CheckRadioButton(dialog, IDC_USERS_ADMIN, IDC_USERS_READ_ONLY, id);
}

void FillUserRow(TableRecord* row, const UserRecord& user) {
    char profile[5];
    LoadLevelCode(user.LEVL, profile);
    SetRecordCellFromText(row, kNameColumn, user.NAME);
    SetRecordCellFromText(row, kFullNameColumn, user.LNAM);
    SetRecordCellFromText(row, kCommentColumn, user.LABL);
    SetRecordCellFromText(row, kProfileColumn, profile);
    SetRecordCellBool(row, kLockedColumn, user.LCKD != 0);
}

bool OpenUsersDialog(HWND dialog) {
    // The same 80 characters the comment column holds, so that nothing typed in the field is cut
    // off later.
    SendDlgItemMessage(dialog, IDC_USERS_COMMENT, EM_LIMITTEXT, 80, 0);
    RecordTable* table = tq::CreateUsersRecordTable(false);
    if (table == nullptr) {
        return false;
    }
    SetGridFontAndBoolChars(dialog, kGrid, table);
    FillUsersTable(dialog, table);
    // The sort column is set here and the name radio is checked to match; the rows themselves are
    // sorted only after the grid has loaded them.
    table->sortColumn = kNameColumn;
    CheckRadioButton(dialog, IDC_USERS_SORT_NAME, IDC_USERS_SORT_PROFILE, IDC_USERS_SORT_NAME);
    if (!tq::AttachGridDialogTable(dialog, kGrid, table)) {
        return false;
    }
    LoadGridFromTable(dialog, kGrid);
    SortGridByColumn(dialog, kGrid, kNameColumn);
    CheckLevelRadio(dialog, kReadOnly);
    ShowUserRowDetails(dialog, kGrid, 0);
    UpdateUserButtons(dialog);
    SetFocus(GetDlgItem(dialog, kGrid));
    return true;
}

void CloseUsersDialog(HWND dialog, int result) {
    // The objects hang on the table's rows, so they are freed while the table can still be reached
    // through the grid.
    FreeUserRowObjects(dialog, kGrid);
    tq::CloseGridDialog(dialog, kGrid, result);
}

// The profile code of a level into the current row's cell, as a user's edit of it.
void SetCurrentProfileCell(HWND dialog, int level) {
    char code[kDataTblMaxRowBytes] = {};
    LoadLevelCode(static_cast<std::int16_t>(level), code);
    UpdateGridCell(dialog, kGrid, kProfileColumn, code);
    ResumeGridRedraw(dialog, kGrid);  // the cell's update leaves the grid off
}

void OnLevelRadio(HWND dialog, int id) {
    CheckRadioButton(dialog, IDC_USERS_ADMIN, IDC_USERS_READ_ONLY, id);
    // Without a current row the radios change alone, and the next new row picks up their level in
    // OnNewRecord.
    if (GetGridCurrentRow(dialog, kGrid) >= 0) {
        SetCurrentProfileCell(dialog, CheckedLevel(dialog));
    }
}

void OnLockedBox(HWND dialog, WORD code) {
    // The grid's edit of the bound cell arrives as 0xFFFF: the box follows it.
    if (code == 0xFFFF) {
        CheckDlgButton(
            dialog, IDC_USERS_LOCKED,
            IsDlgButtonChecked(dialog, IDC_USERS_LOCKED) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    }
    if (GetGridCurrentRow(dialog, kGrid) >= 0) {
        const int locked = IsDlgButtonChecked(dialog, IDC_USERS_LOCKED) == BST_CHECKED ? 1 : 0;
        // The cell is always set from the box, so both end up equal whichever of them was changed
        // first.
        UpdateGridCell(dialog, kGrid, kLockedColumn, &locked);
        ResumeGridRedraw(dialog, kGrid);
    }
}

void OnPassword(HWND dialog) {
    if (!CommitGridCurrentRow(dialog, kGrid)) {
        return;
    }
    RecordTable* table = Table(dialog);
    TableRecord* record = table != nullptr ? GetTableRow(table, GetGridCurrentRow(dialog, kGrid)) : nullptr;
    UserRecord* user = UserOf(record);
    // A row without a UserRow has no record that could hold the password.
    if (user == nullptr) {
        return;
    }
    char encoded[31] = {};
    if (EnterUserPassword(dialog, CellText(record, kNameColumn).c_str(), encoded) == 1) {
        // A password does not show in any cell, so the row is marked as changed by hand; SaveUsers
        // skips rows whose flags are 0.
        record->flags |= RECORD_CHANGED;
        CopyStringN(user->PSWD, encoded, 30);
        // Tells SaveUsers to write the password too, which it otherwise could not tell from one
        // merely read.
        RowOf(record)->passwordSet = true;
    }
}

void OnOk(HWND dialog) {
    // A name still in the cell editor (OK reached by its key) is typed in the row.
    if (!tq::EndGridCellEdit(dialog, kGrid)) {
        return;
    }
    // A row appended and never typed in is no user: it goes, as it would on leaving it.
    RecordTable* table = Table(dialog);
    // The steps of OK depend on their order: the cell edit ends first, then an untouched new row
    // is removed, and only then is the current row committed. Committing the untouched row instead
    // would have it refused for its empty name.
    const int current = GetGridCurrentRow(dialog, kGrid);
    if (TableRecord* record = table != nullptr ? GetTableRow(table, current) : nullptr;
        record != nullptr && !IsRowToKeep(record) && UserOf(record) == nullptr) {
        DeleteGridRowAt(dialog, kGrid, current);
    }
    if (!CommitGridCurrentRow(dialog, kGrid)) {
        return;
    }
    // When saving fails the dialog stays open with its rows, so the user can correct them or
    // cancel.
    if (SaveUsers(dialog, kGrid)) {
        CloseUsersDialog(dialog, 1);
    }
}

void OnCancel(HWND dialog) {
    SuspendGridRedraw(dialog, kGrid);
    // The row objects are freed here and again on closing. The second pass finds null pointers,
    // because FreeUserRowObjects clears each one it deletes.
    CancelUsers(dialog, kGrid);
    CloseUsersDialog(dialog, 0);
}

void OnGridNotification(HWND dialog, WORD code) {
    // Both requests are answered before the shared handler could see them.
    if (code == DTN_DELETEREQUEST || code == DTN_ROWDELETING) {
        // Users are locked, never deleted: their ids stay in the models they wrote.
        SendDlgItemMessage(dialog, kGrid, DTM_REFUSE, 0, 1);
        return;
    }
    HandleGridNotification(dialog, kGrid, code);
    if (code == DTN_EDITENDED) {
        // A profile chosen in the grid shows in the radios, which store it when the row is left.
        RecordTable* table = Table(dialog);
        if (const TableRecord* record =
                table != nullptr ? GetTableRow(table, GetGridCurrentRow(dialog, kGrid)) : nullptr) {
            // The radios must follow the cell, because StoreUserLevel writes their level over it.
            // If a cell were changed to the administration code while the read-only radio stayed
            // checked, leaving the row would put the read-only code back.
            CheckLevelRadio(dialog, LevelOfCode(CellText(record, kProfileColumn)));
        }
    }
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case IDC_USERS_ADMIN:
        case IDC_USERS_UPDATE:
        case IDC_USERS_READ_ONLY:
            OnLevelRadio(dialog, id);
            return TRUE;
        case IDC_USERS_LOCKED:
            OnLockedBox(dialog, code);
            return TRUE;
        case IDC_USERS_PASSWORD:
            OnPassword(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL OnInit(HWND dialog) {
    // A failed start ends the dialog with 0, the same result as a cancel.
    if (!OpenUsersDialog(dialog)) {
        CloseUsersDialog(dialog, 0);
    }
    return FALSE;  // the grid has the focus
}

// A new row takes the profile the radios show.
void OnNewRecord(HWND dialog, TableRecord* record) {
    char code[5];
    LoadLevelCode(static_cast<std::int16_t>(CheckedLevel(dialog)), code);
    SetRecordCellFromText(record, kProfileColumn, code);
}

// Binds the handlers to the shared grid dialog by member name. The order of work on a row matters:
// validation creates the missing UserRow, and storing then puts the radios' level into both cell
// and record.
constexpr tq::GridDialog kUsersDialog = {
    .gridId = kGrid,
    .init = OnInit,
    .command = OnCommand,
    .updateButtons = UpdateUserButtons,
    .validateRow = ValidateUserRow,
    .rowLoaded = ShowUserRowDetails,
    .rowStored =
        [](HWND dialog, int gridId, int row) {
            StoreUserLevel(dialog, gridId, row);
            return 0;
        },
    .newRecord = OnNewRecord,
    .gridNotification = OnGridNotification,
    .ok = OnOk,
    .cancel = OnCancel,
    .helpId = IDC_USERS_HELP,
    .helpContext = HELP_USERS,
    .help = [](HWND dialog, DWORD context) { ShowAppHelpTopic(dialog, context); },
    .newId = IDC_USERS_NEW,
    .sortRadios = {{IDC_USERS_SORT_NAME, kNameColumn}, {IDC_USERS_SORT_PROFILE, kProfileColumn}},
};

}  // namespace

namespace tq {

// With nameFields the name and full name columns are tied to edit fields of the dialog, as the
// field-based functions below need; without it both are edited in the grid itself. The columns
// must keep the order of the Column enum.
RecordTable* CreateUsersRecordTable(bool nameFields) {
    const GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 0, 0},
        {"User name", CELL_TEXT, 30, 75, nameFields ? IDC_USERS_NAME_FIELD : 0},
        {"Full name", CELL_TEXT, 80, 120, nameFields ? IDC_USERS_FULL_NAME_FIELD : 0},
        {"Comment", CELL_TEXT, 80, 0, IDC_USERS_COMMENT},
        {"Profile", CELL_TEXT, 4, 29, 0},
        {"L", CELL_BOOL, 0, 8, IDC_USERS_LOCKED},
    };
    return CreateGridTable(columns);
}

// Brings a name into the one form used for storing and comparing; the buffer is changed in place.
void NormalizeUserName(char* name) {
    NormalizeBlanks(name);
    UpperCaseFolded(name);
    CutText(name, 30);
    // The cut can leave a blank at the end: with 29 letters, a blank and more letters, 30
    // characters remain and the last is the blank, so the name ends up 29 long.
    TrimRight(name);
}

}  // namespace tq

int ShowUsersDialog(HWND window) {
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    const UserRecord* user = GetLoggedInDictionaryUser();
    // The level is taken from the program's own copy of the logged-in user, which SaveUsers
    // refreshes after each commit.
    if (user == nullptr || user->LEVL != kAdministration) {
        ShowErrorBox(window, IDS_NOT_ALLOWED);
        return 0;
    }
    return static_cast<int>(RunModalDialog(window, UsersDialogProc, IDD_USERS));
}

INT_PTR CALLBACK UsersDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    return tq::HandleGridDialogMessage(kUsersDialog, dialog, msg, wParam, lParam);
}

// Returns GRID_ROW_VALID or the column at fault. Besides checking, it rewrites the name in its
// normalized form and gives a row that has none its UserRow, so a row that passed can be saved.
int ValidateUserRow(HWND dialog, int gridId, int row) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    TableRecord* record = table != nullptr ? GetTableRow(table, row) : nullptr;
    if (record == nullptr) {
        return GRID_ROW_VALID;
    }
    char name[31];
    CopyStringN(name, CellText(record, kNameColumn).c_str(), 30);
    tq::NormalizeUserName(name);
    if (name[0] == '\0') {
        ShowErrorBox(dialog, IDS_NAME_REQUIRED);
        return kNameColumn;
    }
    // Stored as logins look it up, so that a name typed in lower case can log in.
    if (CellText(record, kNameColumn) != name) {
        SetRecordCellFromText(record, kNameColumn, name);
        record->flags |= RECORD_CHANGED;
        SetGridRowTextAt(dialog, gridId, row);
    }
    // Names differing only in case or blanks are one name; two new rows are two rows.
    for (int i = 0; i < CountTableRows(table); ++i) {
        const TableRecord* other = GetTableRow(table, i);
        char otherName[31];
        // The other names are normalized for the comparison too, since a stored name may not be in
        // that form. The cells of those rows are left alone.
        CopyStringN(otherName, CellText(other, kNameColumn).c_str(), 30);
        tq::NormalizeUserName(otherName);
        if (other != record && std::strcmp(otherName, name) == 0) {
            SetVariable("@USERNAME", VAR_TEXT, name);
            ShowErrorBox(dialog, IDS_USER_EXISTS);
            return kNameColumn;
        }
    }
    const UserRecord* user = UserOf(record);
    const UserRecord* me = GetLoggedInDictionaryUser();
    // Asks before administrators take the administration level from themselves. The record still
    // has the old level here, because the radio handler changes just the cell, while the radio
    // shows the new one. Declining sends the user back to the profile column.
    if (user != nullptr && me != nullptr && user->LEVL == kAdministration && user->id == me->id &&
        IsDlgButtonChecked(dialog, IDC_USERS_ADMIN) != BST_CHECKED &&
        ShowConfirmBox(dialog, IDS_LOSE_ADMINISTRATION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return kProfileColumn;
    }
    if (user == nullptr) {
        // The comment and the lock come from the dialog's controls, the name and the profile from
        // the cells. The read part stays empty: it is a base for updates, and a new row is
        // inserted whole.
        auto* created = new UserRow{};
        ReadUserFields(dialog, &created->user);
        CopyStringN(created->user.NAME, name, 30);
        created->user.LEVL = static_cast<std::int16_t>(LevelOfCode(CellText(record, kProfileColumn)));
        record->object = created;
        ShowUserRowDetails(dialog, gridId, row);
    }
    return GRID_ROW_VALID;
}

void FillUsersTable(HWND dialog, RecordTable* table) {
    const tq::WaitCursor wait;
    SetStatusBarTextById(GetStatusBarWindow(), IDS_ENUMERATING_USERS, FALSE);
    if (DbCursor cursor = OpenUsersCursor(dialog)) {
        UserRecord user{};
        SHORT number = 1;
        while (FetchUserRow(dialog, cursor, &user)) {
            TableRecord* row = NewTableRecord(table);
            if (row == nullptr) {
                // Leaving the loop early leaves rows unread, so the cursor is closed by hand.
                CloseUsersCursor(dialog, cursor);
                break;
            }
            FillUserRow(row, user);
            SetRecordCellShort(row, kNumberColumn, number++);
            // Both copies start out equal. Edits go into the first; the second stays as read, so
            // that SaveUsers can tell what was changed here.
            row->object = new UserRow{user, user};
            AppendTableRow(table, row);
        }
    }
    // What was read is all the dialog works on: no lock is kept while it is open.
    RollbackTransaction(dialog);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
}

void ReadUserFields(HWND dialog, UserRecord* user) {
    *user = UserRecord{};
    // The name fields exist in some of the dialogs only. Where one is missing, its member stays
    // empty and the caller fills it from the cell.
    if (GetDlgItem(dialog, IDC_USERS_NAME_FIELD) != nullptr) {
        GetDlgItemText(dialog, IDC_USERS_NAME_FIELD, user->NAME, sizeof user->NAME);
        tq::NormalizeUserName(user->NAME);
    }
    if (GetDlgItem(dialog, IDC_USERS_FULL_NAME_FIELD) != nullptr) {
        GetDlgItemText(dialog, IDC_USERS_FULL_NAME_FIELD, user->LNAM, sizeof user->LNAM);
    }
    GetDlgItemText(dialog, IDC_USERS_COMMENT, user->LABL, sizeof user->LABL);
    user->LEVL = static_cast<std::int16_t>(CheckedLevel(dialog));
    user->LCKD = IsDlgButtonChecked(dialog, IDC_USERS_LOCKED) == BST_CHECKED ? 1 : 0;
    user->PSWD[0] = '\0';  // no password until one is set
    // Both dates start at the present time. UpdateUserFromFields takes over the modification date
    // alone, so an edited user keeps the creation date.
    user->CDAT = user->MDAT = static_cast<std::uint32_t>(GetCurrentTimeValue());
}

void ShowUserRowDetails(HWND dialog, int gridId, int row) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    const UserRecord* user = table != nullptr ? UserOf(GetTableRow(table, row)) : nullptr;
    // Dates and radios keep their last values for a row without a record, which is how a new row
    // comes to take the profile shown before it.
    if (user == nullptr) {
        return;
    }
    char text[kDateTimeTextSize] = {};
    const auto show = [&](int id, std::uint32_t time) {
        text[0] = '\0';
        // A time of 0 means that no date is known and shows as an empty field.
        if (time != 0) {
            FormatDateTimeText(text, static_cast<TimeValue>(time), DATETIME_DATE | DATETIME_HHMM);
        }
        SetDlgItemText(dialog, id, text);
    };
    show(IDC_USERS_CREATED, user->CDAT);
    show(IDC_USERS_MODIFIED, user->MDAT);
    CheckLevelRadio(dialog, user->LEVL);
}

// Runs when a row has been stored and copies the radios' level into the cell and, if there is one,
// the record. From then on the administration check of ValidateUserRow sees the new level as the
// old one.
void StoreUserLevel(HWND dialog, int gridId, int row) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    TableRecord* record = table != nullptr ? GetTableRow(table, row) : nullptr;
    if (record == nullptr) {
        return;
    }
    const int level = CheckedLevel(dialog);
    char code[5];
    LoadLevelCode(static_cast<std::int16_t>(level), code);
    SetRecordCellFromText(record, kProfileColumn, code);
    if (UserRecord* user = UserOf(record)) {
        user->LEVL = static_cast<std::int16_t>(level);
    }
}

void UpdateUserButtons(HWND dialog) {
    RecordTable* table = tq::GetListControlTable(dialog, kGrid);
    // A password needs a row to go to, so the button is off while the list is empty.
    EnableWindow(GetDlgItem(dialog, IDC_USERS_PASSWORD), table != nullptr && CountTableRows(table) > 0);
    EnableWindow(GetDlgItem(dialog, IDC_USERS_NEW), TRUE);
    UpdateMoveButtons(dialog, kGrid);
}

// Returns 1 after a commit and 0 otherwise. The first row that fails ends the loop, and the
// rollback then takes back the rows written before it.
int SaveUsers(HWND dialog, int gridId) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr) {
        return 0;
    }
    const tq::WaitCursor wait;
    bool ok = true;
    std::vector<UserRecord> written;  // each row as stored
    for (int i = 0; ok && i < CountTableRows(table); ++i) {
        TableRecord* record = GetTableRow(table, i);
        UserRecord* user = UserOf(record);
        // Unchanged rows have no flags and are skipped, as are rows without a record.
        if (record->flags == 0 || user == nullptr) {
            continue;
        }
        // The cells are what the user sees, so they overwrite the record's text, level and lock
        // before it is written.
        CopyStringN(user->NAME, CellText(record, kNameColumn).c_str(), 30);
        CopyStringN(user->LNAM, CellText(record, kFullNameColumn).c_str(), 80);
        CopyStringN(user->LABL, CellText(record, kCommentColumn).c_str(), 80);
        user->LEVL = static_cast<std::int16_t>(LevelOfCode(CellText(record, kProfileColumn)));
        int locked = 0;
        TestRecordCellBool(record, kLockedColumn, &locked);
        user->LCKD = locked != 0 ? 1 : 0;
        // The new flag is tested first: a row that is both new and changed has nothing stored to
        // update and must be inserted.
        if ((record->flags & RECORD_NEW) != 0) {
            ok = InsertDictionaryUserRow(dialog, user) != FALSE;
            written.push_back(*user);
        } else if ((record->flags & RECORD_CHANGED) != 0) {
            // Only what was changed here is written: the whole row as read would undo a
            // lock, a level or a password that another session set while the list was open.
            const UserRow* row = RowOf(record);
            UserRecord stored{};
            const tq::UserRowWrite write =
                tq::UpdateEditedUserCells(dialog, row->read, *user, row->passwordSet, &stored);
            if (write == tq::UserRowWrite::ChangedMeanwhile) {
                SetVariable("@USERNAME", VAR_TEXT, row->read.NAME);
                ShowErrorBox(dialog, IDS_USER_CHANGED_MEANWHILE);
            }
            ok = write == tq::UserRowWrite::Written;
            // Holds the record as it stands in the dictionary after the update, which may include
            // values from another session, so it is kept instead of the row's own copy.
            written.push_back(stored);
        }
    }
    if (!ok || !CommitTransaction(dialog)) {
        RollbackTransaction(dialog);
        return 0;
    }
    // The program's own copy of the logged-in user follows what was committed.
    for (const UserRecord& user : written) {
        tq::ApplyLoggedInUserRecord(user);
    }
    return 1;
}

void CancelUsers(HWND dialog, int gridId) {
    RollbackTransaction(dialog);
    FreeUserRowObjects(dialog, gridId);
}

void FreeUserRowObjects(HWND dialog, int gridId) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr) {
        return;
    }
    const auto free = [](TableRecord* record) {
        delete RowOf(record);
        // Clearing the pointer makes a second call harmless: deleting null does nothing.
        record->object = nullptr;
    };
    for (int i = 0; i < CountTableRows(table); ++i) {
        free(GetTableRow(table, i));
    }
    // Deleted rows are kept in a list of their own and may still have objects.
    for (int i = 0; i < CountDeletedRows(table); ++i) {
        free(GetDeletedRow(table, i));
    }
}

// Makes the checks of ValidateUserRow for dialogs with name fields, on the field's text instead of
// a cell. An empty name is refused without a message.
bool CheckUserFields(HWND dialog, int listId, bool isNew) {
    char name[31] = {};
    GetDlgItemText(dialog, IDC_USERS_NAME_FIELD, name, sizeof name);
    tq::NormalizeUserName(name);
    if (name[0] == '\0') {
        return false;
    }
    SetDlgItemText(dialog, IDC_USERS_NAME_FIELD, name);
    RecordTable* table = tq::GetListControlTable(dialog, listId);
    // When adding, the name is compared with every row. When updating, the selected row is left
    // out, or a user could not keep the present name.
    const TableRecord* current = isNew ? nullptr : GetCurrentListRecord(dialog, listId);
    for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
        const TableRecord* other = GetTableRow(table, i);
        char otherName[31];
        CopyStringN(otherName, CellText(other, kNameColumn).c_str(), 30);
        tq::NormalizeUserName(otherName);
        if (other != current && std::strcmp(otherName, name) == 0) {
            SetVariable("@USERNAME", VAR_TEXT, name);
            ShowErrorBox(dialog, IDS_USER_EXISTS);
            SetFocus(GetDlgItem(dialog, IDC_USERS_NAME_FIELD));
            return false;
        }
    }
    // The question comes up only if the selected row is the logged-in user, its level is
    // administration and another radio is checked. When adding there is no current row, so the
    // test ends at once with true.
    const UserRecord* user = UserOf(current);
    const UserRecord* me = GetLoggedInDictionaryUser();
    return user == nullptr || me == nullptr || user->LEVL != kAdministration || user->id != me->id ||
           IsDlgButtonChecked(dialog, IDC_USERS_ADMIN) == BST_CHECKED ||
           ShowConfirmBox(dialog, IDS_LOSE_ADMINISTRATION, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

int AddUserFromFields(HWND dialog, int listId) {
    if (!CheckUserFields(dialog, listId, true)) {
        return 0;
    }
    UserRecord user{};
    ReadUserFields(dialog, &user);
    // The list row is made from the fields, so the normalized name has to be in its field before
    // AddListRowFromFields runs.
    SetDlgItemText(dialog, IDC_USERS_NAME_FIELD, user.NAME);
    RecordTable* table = tq::GetListControlTable(dialog, listId);
    if (table == nullptr || !AddListRowFromFields(dialog, listId)) {
        return 0;
    }
    TableRecord* record = GetTableRow(table, GetCurrentTableRow(table));
    if (record == nullptr) {
        return 0;
    }
    char code[5];
    LoadLevelCode(user.LEVL, code);
    // The profile column is not tied to a field, so the new row gets its code by hand.
    SetRecordCellFromText(record, kProfileColumn, code);
    // The user's record becomes the edited part; the part as read stays empty and no password is
    // marked as set.
    record->object = new UserRow{user};
    ShowCurrentUserDetails(dialog, listId);
    return 1;
}

int UpdateUserFromFields(HWND dialog, int listId) {
    if (!CheckUserFields(dialog, listId, false)) {
        return 0;
    }
    // The row takes the fields' text first; the record behind it is then brought to the same
    // values, so that cells and record agree.
    UpdateCurrentListRow(dialog, listId);
    TableRecord* record = GetCurrentListRecord(dialog, listId);
    UserRecord* user = UserOf(record);
    if (user == nullptr) {
        return 0;
    }
    UserRecord typed{};
    ReadUserFields(dialog, &typed);
    // Members are copied one by one because typed is a fresh record: assigning it whole would wipe
    // the id, the password and the creation date.
    CopyStringN(user->NAME, typed.NAME, 30);
    CopyStringN(user->LNAM, typed.LNAM, 80);
    CopyStringN(user->LABL, typed.LABL, 80);
    user->LEVL = typed.LEVL;
    user->LCKD = typed.LCKD;
    user->MDAT = typed.MDAT;
    char code[5];
    LoadLevelCode(user->LEVL, code);
    SetRecordCellFromText(record, kProfileColumn, code);
    // Marks the row for SaveUsers, which writes nothing for a row without flags.
    record->flags |= RECORD_CHANGED;
    ShowCurrentUserDetails(dialog, listId);
    return 1;
}

void ShowCurrentUserDetails(HWND dialog, int listId) {
    if (const RecordTable* table = tq::GetListControlTable(dialog, listId)) {
        const TableRecord* record = GetCurrentListRecord(dialog, listId);
        for (int i = 0; record != nullptr && i < CountTableRows(table); ++i) {
            // ShowUserRowDetails wants a row number, so the current record is looked up by its
            // address. With nothing selected the loop does not run.
            if (GetTableRow(table, i) == record) {
                ShowUserRowDetails(dialog, listId, i);
            }
        }
    }
}

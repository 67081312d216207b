// The dictionary users dialog (622): administrators keep every user of the dictionary in a
// grid, with profile, lock, comment and password, and OK writes all the changes to QEUS in
// one transaction. Rows are never deleted here: a user who must not log in is locked.
#pragma once

#include "dictionary_db/users_login.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

// Connects when needed; 7284 and 0 for anyone but an administrator, else the dialog's
// result (1 saved, 0 cancelled).
int ShowUsersDialog(HWND window);

INT_PTR CALLBACK UsersDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Grid rows. GRID_ROW_VALID, or the table column (or control) to correct: a row needs a
// name, unique without regard to case, and an administrator keeps his own profile only
// when he confirms. The name is written back to its cell in the form logins look it up.
int ValidateUserRow(HWND dialog, int gridId, int row);
void ShowUserRowDetails(HWND dialog, int gridId, int row);
void StoreUserLevel(HWND dialog, int gridId, int row);
void UpdateUserButtons(HWND dialog);
// 1 when every changed row was written and committed; else rolled back, with every edit
// still in the grid.
int SaveUsers(HWND dialog, int gridId);
void CancelUsers(HWND dialog, int gridId);
void FreeUserRowObjects(HWND dialog, int gridId);

// Every user of the dictionary as a row of the table, each row's object a copy of its
// user record (freed by FreeUserRowObjects).
void FillUsersTable(HWND dialog, RecordTable* table);

// The field-bound variant, for a list whose detail fields hold the name (control 100) and the
// full name (101) beside the grid dialog's comment, radios and box: a user record from the
// fields, the grid's checks on them, and rows added or updated from them.
void ReadUserFields(HWND dialog, UserRecord* user);
bool CheckUserFields(HWND dialog, int listId, bool isNew);
int AddUserFromFields(HWND dialog, int listId);
int UpdateUserFromFields(HWND dialog, int listId);
void ShowCurrentUserDetails(HWND dialog, int listId);

namespace tq {

// The users table of the dialog: row number, name, full name, comment (bound to 103),
// profile code and locked flag (bound to 108); with nameFields the name and full name are
// bound to controls 100 and 101 as well.
RecordTable* CreateUsersRecordTable(bool nameFields);

// The form in which user names are stored and looked up: upper case, accents folded,
// blanks normalised, at most 30 characters.
void NormalizeUserName(char* name);

}  // namespace tq

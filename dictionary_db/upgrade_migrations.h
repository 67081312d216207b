// The data operations of the dictionary upgrade: the predefined administrator of a
// dictionary that had no users, and the moves of data from tables and columns of older
// releases to where release 4202 keeps them.
#pragma once

#include "platform/win_types.h"

// Creates ADMIN (id 100) with the password asked ahead, or else the one the administrator
// prompt gives, stored salted; refusing the prompt fails.
BOOL CreatePredefinedAdministrator(HWND hwnd);
BOOL SetCreatorToAdministrator(HWND hwnd, const char* table);
BOOL MigrateProcedureTable(HWND hwnd);
BOOL MigrateTextTable(HWND hwnd);
BOOL MigrateViewTable(HWND hwnd);
BOOL MigrateBlobTable(HWND hwnd);
BOOL MergeBinaryTable(HWND hwnd);
BOOL CopyColumnValues(HWND hwnd, const char* table, const char* oldColumn, const char* newColumn);
// Moves the free-text options column OPTS into long texts referenced by OPTT.
BOOL ConvertOptionsToLongText(HWND hwnd, const char* table, const char* keyColumn);

namespace tq {

// Asks the administrator prompt before an upgrade that will create ADMIN changes anything,
// so that refusing it leaves the dictionary as it was; false when refused.
bool AskAdministratorPasswordAhead(HWND hwnd);
// Forgets a password asked ahead and not used.
void ForgetAdministratorPassword();

}  // namespace tq

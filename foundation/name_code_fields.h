// Name and code fields of dialogs checked by the name and code rules, and checks against the
// other rows of a list bound to a record table.
#pragma once

#include "platform/win_types.h"

// out holds 31 characters; it may be null.
int CheckNameField(HWND dialog, int fieldId, LPSTR out);
int CheckCodeField(HWND dialog, int fieldId, LPSTR out);
void DeriveNameFieldFromCode(HWND dialog, int nameId, int codeId);
void DeriveCodeFieldFromName(HWND dialog, int codeId, int nameId);
void FillEmptyNameOrCodeField(HWND dialog, int nameId, int codeId);

int IsNameUsedInList(HWND dialog, int listId, int column, const void* ownObject, LPCSTR name);
int IsCodeUsedInList(HWND dialog, int listId, int column, const void* ownObject, LPCSTR code);
int ConfirmCancelListChanges(HWND dialog, int listId);
int DestroyControlRecordTable(HWND dialog, int listId);

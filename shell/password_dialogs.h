// The two password dialogs: the logged-in user changes his own password (625), and an
// administrator types a user's password (624). Passwords leave the dialogs only in their
// stored form.
#pragma once

#include <string>

#include "platform/win_types.h"

// 1 when the password was changed and committed.
int ChangeOwnPassword(HWND window);
// 1 with the stored form of the typed password in `encoded` (at least 31 characters).
int EnterUserPassword(HWND window, LPCSTR userName, LPSTR encoded);

INT_PTR CALLBACK ChangePasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EnterPasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog asking for the password of the predefined administrator ADMIN when the login
// must create it again: the password typed twice.
#pragma once

#include <string>

#include "platform/win_types.h"

INT_PTR CALLBACK AdminPasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// False when cancelled; otherwise password holds the non-empty password typed twice.
bool RunAdminPasswordDialog(HWND hwnd, std::string& password);

}  // namespace tq

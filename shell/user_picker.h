// The user picker: the dictionary's users by name, with full name, profile and lock, from
// which a command takes one user.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// 0 at once when both outputs are null; the name holds 31 bytes. 1 when the picker closed
// with OK: the chosen user's id and name, or 0 and an empty name when none was selected.
int PickDictionaryUser(HWND window, std::int32_t* userId, LPSTR userName);

INT_PTR CALLBACK UserPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

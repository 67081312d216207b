// Modal dialogs of the program: one way to run them, inside a keyboard message filter
// that makes F1 ask the dialog for help and F6 jump to a list-view control.
#pragma once

#include "platform/user/dialog.h"
#include "platform/windows.h"

// The command id of every dialog's Help button; F1 sends it too.
constexpr int kHelpCommandId = 20008;

INT_PTR RunModalDialog(HWND parent, DLGPROC proc, WORD templateId);
int InstallDialogMessageFilter();
int RemoveDialogMessageFilter();
LRESULT CALLBACK DialogMessageFilter(int code, WPARAM wParam, LPARAM lParam);

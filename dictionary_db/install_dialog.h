// The installation dialog of the dictionary tables: terminator, the ADMIN password typed
// twice, and the Create, Show and Cancel buttons.
#pragma once

#include "platform/win_types.h"

INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// Runs the installation dialog: 1 when the dictionary was installed, 0 when the
// installation failed or the dialog was cancelled.
BOOL RunInstallDictionaryDialog(HWND hwnd);

// Makes the database layer ask through the program's dialogs: the installation dialog for
// RunInstallDialog and the ADMIN password dialog for the administrator repair; the login
// then also offers the upgrade of an older dictionary.
void UseDictionaryDialogs();

}  // namespace tq

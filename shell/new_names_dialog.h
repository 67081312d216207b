// The new-names dialog: a model imported as a new one takes another project and model name
// and code, written into the run of the open consolidation dialog.
#pragma once

#include "platform/win_types.h"

// 1 for OK (the run holds the checked names and the consolidation dialog shows them for
// Create), 0 for Cancel or when no consolidation dialog is open.
int RunNewNamesDialog(HWND window);

INT_PTR CALLBACK NewNamesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

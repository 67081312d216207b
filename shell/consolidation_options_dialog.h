// The consolidation options dialog: the stored options (saved to the INI file on OK) or a
// run's own copy (the INI file untouched, the preselection fixed at what the run opened with).
#pragma once

#include "platform/win_types.h"
#include "repository/consolidation_options.h"

// useStored non-zero: the stored options (options may be null), else the six flags that
// options designates. 1 for OK, 0 for Cancel or a null options without useStored.
int EditConsolidationOptions(HWND window, int useStored, ConsolidationOptions* options);
// The main window's command: the stored options.
int EditStoredConsolidationOptions(HWND window);

INT_PTR CALLBACK ConsolidationOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

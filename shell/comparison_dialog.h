// The comparison dialog: the project and model of the dictionary that a model file is
// compared with, confirmed or changed by the user, and whether the objects the file no
// longer holds are listed. The comparison itself is the caller's.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// 1 for OK: the header and the run take the project and model (names, codes, ids; an id
// only for what was picked or kept from the file) and the run its listMissing flag. 0 for
// Cancel, a missing argument or no connection.
int RunComparisonDialog(HWND window, RunContext* run, ModelFileHeader* header);

INT_PTR CALLBACK ComparisonDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The consolidation dialog: before a model file is consolidated the user confirms or changes
// the target project and model, the mode, the acting dictionary user, the sub-models to take
// and the run's options. It fills the run context and the header's sub-model marks; the
// run itself is the caller's.
#pragma once

#include "platform/win_types.h"
#include "repository/run_context.h"

// 1 for OK: the run carries project and model (names, codes, ids), mode and options, and
// the header its names, codes, ids and sub-model marks. 0 for Cancel, a missing argument or
// no connection.
int RunConsolidationDialog(HWND window, RunContext* run, ModelFileHeader* header);

// The modes a logged-in user's level allows; with setUserField that user becomes the acting
// user and fills the user field. 0 when the dialog had to end (nothing is allowed).
int ApplyUserRightsToConsolidationDialog(HWND dialog, BOOL setUserField);
void OnConsolidationModeChanged(HWND dialog, int modeId);
// The selected items mark their sub-model entries (each item carries its entry).
void ApplySubmodelListSelection(HWND dialog);

INT_PTR CALLBACK ConsolidationDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// The run of the open consolidation dialog, for the new-names dialog; null when none is open.
RunContext* ConsolidationDialogRun();
// The new-names dialog closed with OK: the mode buttons show the new model names.
void SetConsolidationNewNames();

}  // namespace tq

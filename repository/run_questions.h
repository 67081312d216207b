// The questions a run asks: the confirmation and the update confirmation, both with
// "to all" answers that stick for the rest of the run, and the two yes/no questions
// around the commit and the rewrite of the model file.
//
// Answers are message-box codes: 6 yes or update, 7 no or don't update, 2 cancel, which
// callers take as a request to stop the run. The message ids are templates whose
// variables the caller sets just before asking. The questions are not re-entrant.
#pragma once

#include "foundation/files/file_dialogs.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// Shows the caller's view of the object in question; its result is ignored.
using UpdateDisplayProc = int (*)(HWND dialog, void* argument);

// After "Yes to all" or "No to all" every later question of the run, whatever its
// message, gets that answer without a dialog.
int AskConfirmWithAll(HWND window, RunContext* run, UINT messageId);
// After "update every" or "don't update any" object, every later update question of the
// run gets that answer at once. The callback may be null.
int AskUpdateWithAll(HWND window, RunContext* run, UINT messageId, UpdateDisplayProc display, void* argument);
// True only for Yes.
bool AskCommitConsolidation(HWND window);
bool AskUpdateConsolidatedFile(HWND window);

INT_PTR CALLBACK ConfirmWithAllDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UpdateWithAllDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// The height, in dialog units, of the confirmation text of `length` characters for the
// vertical dialog base unit `baseUnitY` (pixels). The rounding step is the base unit over
// 8, and at least 1 so that small fonts still get a height.
int ConfirmTextHeight(int length, int baseUnitY);
// The help of the update question belongs to the program, which hands it in here.
void SetRunQuestionHelpHandler(HelpTopicHandler handler);
void ResetRunQuestionState();

}  // namespace tq

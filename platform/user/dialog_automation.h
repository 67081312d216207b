// Automation of dialogs for tests and scripted runs: clicking controls as a user would,
// and scripted answers for the common dialogs (file, colour).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/win_types.h"

namespace tq::automation {

// Clicks the control with this id as the mouse would (BM_CLICK): a check box toggles, an
// automatic radio button takes the group's check, and the dialog gets BN_CLICKED. False
// when there is no such control or it is disabled.
bool ClickControl(HWND dialog, int controlId);

// The next file dialog (open, save or folder choice) is answered with this path as if the
// user had typed it in the file-name field and pressed OK; relative paths are taken from
// the dialog's starting folder. A folder dialog takes a folder.
void AnswerNextFileDialog(const std::string& path);
// The next file dialog is cancelled.
void CancelNextFileDialog();
// The next colour dialog chooses this colour (a COLORREF), or is cancelled.
void AnswerNextColorDialog(COLORREF color);
void CancelNextColorDialog();

// Used by the common dialogs: the scripted answer, consumed; an empty optional inside
// means cancel.
struct ScriptedFileAnswer {
    bool cancel = false;
    std::string path;
};
std::optional<ScriptedFileAnswer> TakeFileDialogAnswer();
struct ScriptedColorAnswer {
    bool cancel = false;
    COLORREF color = 0;
};
std::optional<ScriptedColorAnswer> TakeColorDialogAnswer();
// A common dialog hands its scripted answer here while it initialises: the action runs
// when the modal dialog has opened, after any OnDialogOpen callback for it.
void SetScriptedAction(HWND dialog, std::function<void(HWND)> action);

// In strict runs, when a box or modal dialog that `owner` (a dialog, or a control of one) opened
// has closed and the dialog is active again, the focus must be on one of its controls, as the
// person left it; a failure is reported otherwise. `closed` names what closed.
void CheckFocusCameBack(HWND owner, const std::string& closed);

// The scripted common-dialog answers not used yet, described (PendingAnswers lists them).
std::vector<std::string> PendingCommonDialogAnswers();
// Forgets the scripted common-dialog answers.
void ClearCommonDialogAnswers();

}  // namespace tq::automation

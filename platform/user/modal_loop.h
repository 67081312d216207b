// The modal message loop shared by message boxes and, later, modal dialogs.
#pragma once

#include <functional>
#include <vector>

#include "platform/user/messages.h"

namespace tq {

// Runs the queue until finished() holds, passing each message first to the message
// filter hooks with msgfCode (MSGF_DIALOGBOX, MSGF_MESSAGEBOX) and then to isDialogMessage
// when given. A WM_QUIT ends the loop and is posted again for the outer loop; the result
// is then false.
bool RunModalLoop(const std::function<bool()>& finished, int msgfCode,
                  const std::function<bool(MSG*)>& isDialogMessage = {});
// Whether a message box or modal dialog waits on the person (its loop runs).
bool ModalLoopRunning();

// Disables the windows a modal window must lock for the time it runs: its owner, or for
// task-modal ones every enabled top-level window; RestoreDisabled enables them again.
std::vector<HWND> DisableForModal(HWND owner, bool taskModal);
void RestoreDisabled(const std::vector<HWND>& windows);

// Called with the owner as a message box or modal dialog is about to wait on the user (nothing
// when empty): the program lets go there of what it holds only while it works, so that
// nothing outside waits for as long as the user takes. Not called again from inside itself.
void SetModalWaitHook(std::function<void(HWND owner)> hook);
void BeforeModalWait(HWND owner);

}  // namespace tq

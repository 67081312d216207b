/*
 * Runs nested message loops for boxes and dialogs, and locks and unlocks the windows around them.
 * RunModalLoop pumps messages until the caller's condition holds, and counts itself while it waits
 * on a person, which ModalLoopRunning reports. It neither disables windows nor calls
 * BeforeModalWait; those steps are left to the caller, who keeps the list from DisableForModal and
 * hands it to RestoreDisabled. The hook and the count are process-wide state.
 */
#include "platform/user/modal_loop.h"

#include <utility>

#include "platform/user/dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace tq {
namespace {

struct ModalWaitHook {
    std::function<void(HWND)> hook;
    bool running = false;  // a box the hook itself shows (an error) does not call it again
};

ModalWaitHook& WaitHook() {
    static ModalWaitHook state;
    return state;
}

// A count rather than a flag, because a dialog can open a message box and the outer loop is still
// running when the inner one ends.
int& ModalLoops() {
    static int running = 0;
    return running;
}

}  // namespace

void SetModalWaitHook(std::function<void(HWND owner)> hook) {
    WaitHook().hook = std::move(hook);
}

void BeforeModalWait(HWND owner) {
    ModalWaitHook& state = WaitHook();
    if (!state.hook || state.running) {
        return;
    }
    state.running = true;
    state.hook(owner);
    state.running = false;
}

bool RunModalLoop(const std::function<bool()>& finished, int msgfCode,
                  const std::function<bool(MSG*)>& isDialogMessage) {
    // A box or dialog waits on the person; a DDE wait does not.
    const int waits = msgfCode == MSGF_DIALOGBOX || msgfCode == MSGF_MESSAGEBOX ? 1 : 0;
    ModalLoops() += waits;
    // Takes the count back on every way out, including the early return on quit.
    struct Ended {
        int waits;
        ~Ended() { ModalLoops() -= waits; }
    } ended{waits};
    MSG msg{};
    // Tested before each GetMessage, so a handler that finishes the dialog ends the loop without
    // waiting for another message.
    while (!finished()) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (CallMsgFilter(&msg, msgfCode)) {
            continue;
        }
        if (isDialogMessage && isDialogMessage(&msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

bool ModalLoopRunning() {
    return ModalLoops() > 0;
}

std::vector<HWND> DisableForModal(HWND owner, bool taskModal) {
    std::vector<HWND> disabled;
    if (taskModal) {
        // Only windows still enabled are noted, so one that an outer modal loop has already
        // disabled is not enabled too early by RestoreDisabled.
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                if (IsWindowEnabled(h)) {
                    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
    } else if (owner != nullptr) {
        // The owner may be a child control; the lock goes on its top-level window.
        HWND top = GetAncestor(owner, GA_ROOT);
        if (top != nullptr && IsWindowEnabled(top)) {
            disabled.push_back(top);
        }
    }
    for (HWND h : disabled) {
        // Must come before EnableWindow, since disabling a window can take the focus from it.
        KeepDialogFocus(h);
        EnableWindow(h, FALSE);
    }
    return disabled;
}

void RestoreDisabled(const std::vector<HWND>& windows) {
    for (HWND h : windows) {
        EnableWindow(h, TRUE);  // a stale handle is simply refused
    }
}

}  // namespace tq

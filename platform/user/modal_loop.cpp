#include "platform/user/modal_loop.h"

#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace tq {

bool RunModalLoop(const std::function<bool()>& finished, int msgfCode,
                  const std::function<bool(MSG*)>& isDialogMessage) {
    MSG msg{};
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

std::vector<HWND> DisableForModal(HWND owner, bool taskModal) {
    std::vector<HWND> disabled;
    if (taskModal) {
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                if (IsWindowEnabled(h)) {
                    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
    } else if (owner != nullptr) {
        HWND top = GetAncestor(owner, GA_ROOT);
        if (top != nullptr && IsWindowEnabled(top)) {
            disabled.push_back(top);
        }
    }
    for (HWND h : disabled) {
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

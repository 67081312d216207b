/*
 * Repeats an attempt until it answers something other than 0, the user stops the wait or the time
 * bound passes. Each turn checks the bound, sleeps, pumps and runs the hook before trying, so the
 * caller makes the very first attempt itself.
 */
#include "foundation/other_user_wait.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/kernel/system.h"

namespace tq {
namespace {

constexpr DWORD kRetryMilliseconds = 100;
constexpr int kDefaultBoundSeconds = 60;

std::function<void()>& WaitHook() {
    static std::function<void()> hook;
    return hook;
}

bool Stopped(const OtherUserWait& wait) {
    return wait.stopped && wait.stopped();
}

}  // namespace

int WaitForOtherUser(HWND hwnd, const OtherUserWait& wait, const std::function<int()>& attempt) {
    HWND bar = GetStatusBarWindow();
    if (char* text = LoadExpandedString(wait.waiting)) {
        SetStatusBarText(bar, text, FALSE);
        FreeBlock(text);
    }
    // A negative setting counts as 0, which gives up at once without another attempt.
    const int seconds = std::max(GetAppIniInt(wait.boundKey, kDefaultBoundSeconds), 0);
    const DWORD start = GetTickCount();
    int result = 0;
    while (result == 0 && !Stopped(wait)) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (GetTickCount() - start >= static_cast<DWORD>(seconds) * 1000u) {
            if (wait.givenUp != 0) {
                const std::string secs = std::to_string(seconds);
                SetVariable("@WAITSECS", VAR_TEXT, secs.c_str());
                // The log keeps why the work stopped, after the box is gone.
                AppendMessageIdToMessagesWindow(hwnd, wait.givenUp);
                ShowErrorBox(hwnd, wait.givenUp);
            }
            break;
        }
        Sleep(kRetryMilliseconds);
        if (wait.pump) {
            wait.pump();
        }
        if (WaitHook()) {
            WaitHook()();
        }
        // The pump may have let the user ask to stop, so this is asked again before trying.
        if (!Stopped(wait)) {
            result = attempt();
        }
    }
    SetStatusBarText(bar, "", FALSE);
    // A negative answer also ends the loop, but is reported as 0.
    return result > 0 ? 1 : 0;
}

namespace test_hooks {
void OnOtherUserWait(std::function<void()> hook) {
    WaitHook() = std::move(hook);
}
}  // namespace test_hooks

}  // namespace tq

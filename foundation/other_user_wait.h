// A wait for another user's work that holds what this program needs next (a lock of the
// database that the other user's transaction keeps until it ends). Such a wait may last as long
// as that user sits at a question, so it is never silent nor endless: it is told in the status
// bar, the user can stop it, and it gives up after a bound taken from the program's INI.
#pragma once

#include <functional>

#include "platform/windows.h"

namespace tq {

struct OtherUserWait {
    UINT waiting = 0;                // status-bar text while the wait lasts
    const char* boundKey = nullptr;  // INI key of the bound in seconds (60 when absent)
    UINT givenUp = 0;                // box and Messages line at the bound, with "@WAITSECS"; none when 0
    std::function<void()> pump;      // keeps the screen alive between tries
    std::function<bool()> stopped;   // true once the user has asked to stop
};

// Tries `attempt` again every 100 ms, after it first answered 0 (still held), pumping in
// between. 1 once `attempt` answers 1; 0 when it answers -1 (an error it told), when the user
// stops the wait or at the bound. The status bar is cleared at the end.
int WaitForOtherUser(HWND hwnd, const OtherUserWait& wait, const std::function<int()>& attempt);

namespace test_hooks {
// Called at each turn of every wait for another user, after the pump.
void OnOtherUserWait(std::function<void()> hook);
}  // namespace test_hooks

}  // namespace tq

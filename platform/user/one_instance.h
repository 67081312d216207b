// One running copy of a program per user. The running copy holds a lock (flock) on a
// file in the user's private socket folder for as long as it lives, so two starts at the
// same moment cannot both win, and a crashed copy leaves no lock behind. A start that
// finds the lock taken looks a few seconds for the running copy's main window (the copy
// may still be starting), restores it when minimised and brings it to the top.
//
// The lock file names the copy that holds it (its process id and display), so that a start
// that gives way can say where the user finds the running copy: with another display or
// another $HOME it may run where this start cannot see it.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/win_types.h"

namespace tq::user {

// What a start that gave way learnt of the running copy.
struct RunningCopy {
    pid_t pid = 0;              // 0 when the copy did not say
    std::string display;        // its X display; empty when it runs without one
    bool restored = false;      // its window was minimised and is restored
    bool broughtFront = false;  // its window was found, shows and was brought to the top
};

// True when this process is the one copy of `name` (the lock is held to its end); false
// when another copy runs, after activating its window of className when that appeared
// within waitMs, with what is known of that copy in `running`. Without a private folder
// every start runs (true), as it must.
bool ClaimOneInstance(const char* name, const char* className, DWORD waitMs, RunningCopy* running = nullptr);

}  // namespace tq::user

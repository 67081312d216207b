// One running copy of a program per user. The running copy holds a lock (flock) on a
// file in the user's private socket folder for as long as it lives, so two starts at the
// same moment cannot both win, and a crashed copy leaves no lock behind. A start that
// finds the lock taken looks a few seconds for the running copy's main window (the copy
// may still be starting), restores it when minimised and brings it to the top.
#pragma once

#include "platform/win_types.h"

namespace tq::user {

// True when this process is the one copy of `name` (the lock is held to its end); false
// when another copy runs, after activating its window of className when that appeared
// within waitMs. Without a private folder every start runs (true), as it must.
bool ClaimOneInstance(const char* name, const char* className, DWORD waitMs);

}  // namespace tq::user

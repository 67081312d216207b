// Locks on the keys of a project, or of a model of a project, about to be created.
//
// Two runs on a DBMS where writers work side by side can both find that a project (or a model
// of a project) is missing and both create it; neither sees the other's row before it commits.
// So, before creating one, a run takes a lock on its name and one on its code within its
// parent, held until the run's transaction ends, and then looks it up again, in the dictionary
// itself: another run creating the same one has by then committed (it is found and used) or
// rolled back (it is still missing, and this run creates it). The locks are the DBMS's
// advisory locks keyed by a hash of the key, taken without waiting and tried again while the
// run's messages are pumped, so that a run waiting for a user who sits at a question says so in
// the status bar, stops on Cancel and gives up after a bound (INI key "CreationWaitSeconds", 60
// by default). A hash shared by two keys only makes one run wait for the other. Within an
// existing model nothing of the kind is needed: a run that writes holds the whole model
// (dictionary_write_lock.h), so a run takes two such locks at most for each. A DBMS that takes
// one writer at a time needs none of it: its run writes alone and reads what it knows once
// another's run has ended.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace tq {

enum class NewObjectKind : std::int32_t { Project = 1, Model = 2 };

// 1 when the caller may look the project or model up again and create it if still missing; 0 when the
// run must stop (cancelled, the bound reached or a database error, each told to the user).
int LockNewObjectKeys(HWND hwnd, NewObjectKind kind, LONG parentId, const char* name, const char* code);

}  // namespace tq

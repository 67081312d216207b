// Locks on the keys of a project, model, sub-model or object of a model about to be created.
//
// Two runs on a DBMS where writers work side by side can both find that a project (or a
// model of a project, a sub-model of a model, an object of a model) is missing and both
// create it; neither sees the other's row before it commits. So, before creating one, a run
// takes a lock on its name and one on its code within its parent, held until the run's
// transaction ends, and then looks the object up again, in the dictionary itself: another run
// creating the same object has by then committed (the object is found and used) or rolled
// back (it is still missing, and this run creates it). The locks are the DBMS's advisory
// locks keyed by a hash of the key, taken without waiting and tried again while the run's
// messages are pumped, so that a run waiting for a user who sits at a question says so in the
// status bar, stops on Cancel and gives up after a bound (INI key "CreationWaitSeconds", 60 by
// default). A hash shared by two keys only makes one run wait for the other. A DBMS that takes
// one writer at a time needs none of it: its run writes alone and reads what it knows once
// another's run has ended.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace tq {

enum class NewObjectKind : std::int32_t { Project = 1, Model = 2, Submodel = 3, ModelObject = 4 };

// 1 when the caller may look the object up again and create it if still missing; 0 when the
// run must stop (cancelled, the bound reached or a database error, each told to the user).
int LockNewObjectKeys(HWND hwnd, NewObjectKind kind, LONG parentId, const char* name, const char* code);

// The same for an object of a model, its keys within the model and its class: its code, and
// its name unless that is null (a class not matched by name). `shown` names the object in
// the words of the wait.
int LockNewObjectCodes(HWND hwnd, LONG modelId, LONG classId, const char* shown, const char* code,
                       const char* name);
// For a class whose own matching finds an object among those of one parent: every new object
// of the class under that parent, one key.
int LockNewChildObjects(HWND hwnd, LONG modelId, LONG classId, const char* shown, LONG parentId);

}  // namespace tq

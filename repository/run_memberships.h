// The sub-model memberships of the models a run writes, read a model at a time. A run stores
// each membership its file lists: it asks whether the row exists, then updates or inserts it,
// two statements for every member, unchanged ones included. While a scope lives, the first ask
// of a model reads its memberships with one statement; a membership already stored as the
// file has it is then left alone, and only the rows that change are written.
//
// The run's own membership writes and deletes (all made in submodels.cpp, generic_objects.cpp
// and models.cpp) are applied to the rows read, so that they stay what the dictionary holds
// for the run.
#pragma once

#include "platform/win_types.h"
#include "repository/run_object_rows.h"

namespace tq {

// While one lives, FindRunMembership answers. Scopes nest; the rows go with the last.
class RunMembershipsScope {
public:
    RunMembershipsScope();
    ~RunMembershipsScope();
    RunMembershipsScope(const RunMembershipsScope&) = delete;
    RunMembershipsScope& operator=(const RunMembershipsScope&) = delete;
};

// Whether the object is a member of the model's sub-model, and its number there. Unanswered
// outside a scope or when the memberships could not be read.
RunRowAnswer FindRunMembership(HWND hwnd, LONG modelId, LONG submodelId, LONG objectId, LONG* numr);

// The run stored the membership (inserted, updated or found it) with this number.
void NoteRunMembership(LONG submodelId, LONG objectId, LONG numr);
// The run writes the sub-model's memberships again from its file. Instead of deleting them all
// first, to insert most of them again, those stored again stay, and the others go at
// FinishRunMemberships. False when the memberships are not known here (outside a scope, or
// unreadable): the caller then deletes them itself, now.
bool DeferRunMembershipsOfSubmodel(HWND hwnd, LONG modelId, LONG submodelId);
// Deletes the memberships deferred that the run did not store again: 1, or 0 on an error.
int FinishRunMemberships(HWND hwnd);
// A membership the file lists of an object the run passes over but leaves as it was: it stays
// as the dictionary holds it, if it does, and does not go with those the file leaves out.
void KeepRunMembership(HWND hwnd, LONG modelId, LONG submodelId, LONG objectId);
// The run deleted every membership of the object, of the sub-model, or of the model.
void NoteRunMembershipsOfObjectDeleted(LONG objectId);
void NoteRunMembershipsOfSubmodelDeleted(LONG submodelId);
void ForgetRunMemberships(LONG modelId);

}  // namespace tq

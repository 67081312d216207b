// What a run's deletions take with them, once the run has read every object table of its file.
//
// Deleting an object takes what names it: a table its columns, a column its index columns and
// couples, an entity its links. A file may keep such a row and name another object in it: a
// column deleted while its index column moves to the column that replaces it, an entity
// deleted while its link moves to another. Were the dependants deleted with the object, the run
// would then find the row it keeps gone, ask whether to recreate it, and give it a new id. So
// while a scope lives, the dependants of a deleted object wait for FinishRunDeletions: the rows
// that still name it then go with it, and a row the file kept in the meantime was updated in
// place under its new parent. The rows that named the object when it went are noted
// (IsRunDependantPending), so that one the file keeps but marks unchanged is written anew.
//
// A row the file deletes that the run passes over, because it names an object the run deletes,
// goes at the end too, by its own id: the file may have moved it there from an object the run
// keeps, and that object's dependants do not hold it.
//
// Outside a scope, and while the scope finishes, dependants go at once. The scope also keeps
// the ids of every object the run deleted, for the steps that follow to drop what names them.
#pragma once

#include <cstdint>
#include <span>

#include "platform/win_types.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"

struct RunContext;

namespace tq {

// While one lives (a run that writes), dependants wait. Scopes nest; what they keep goes with
// the last.
class RunDeletionsScope {
public:
    RunDeletionsScope();
    ~RunDeletionsScope();
    RunDeletionsScope(const RunDeletionsScope&) = delete;
    RunDeletionsScope& operator=(const RunDeletionsScope&) = delete;
};

// The dependants of a deleted object, as `selectSql` listed them with the object's id: true when
// they wait for FinishRunDeletions (which lists them again then), false when they go now.
bool DeferDependants(UINT selectSql, LONG objectId, DeleteObjectCallback remove,
                     std::span<const std::int32_t> ids);
// Whether a deletion of the run left the object waiting to go with what it names.
bool IsRunDependantPending(LONG objectId);

// A row the file deletes, passed over for an object it names that the run deletes or skips: its
// dictionary object (of the model and class, claimed by no other row of the run) goes at the
// end, its class row through `remove` with `context`.
using DeferredRowRemoval = int (*)(HWND hwnd, const void* context, LONG objectId);
void DeferRowDeletion(LONG modelId, std::int32_t classId, LONG objectId, LONG fileNumber,
                      DeferredRowRemoval remove, const void* context);

// Deletes what waited: 1, or 0 when a deletion failed (the run then rolls back).
int FinishRunDeletions(HWND hwnd);

// The run deleted the object's OBJT row; noted while a scope lives.
void NoteRunObjectDeletion(LONG objectId);
bool WasObjectDeletedByRun(LONG objectId);
bool DidRunDeleteObjects();

// In a run restricted to chosen sub-models, the line that the deletion of the run's object took
// rows it passed over, outside the choice: said once for each object.
void TellDeletionBeyondChoiceOnce(HWND hwnd, const IdMapEntry& deleted);

// An object list of a class, as the dictionary stores it: a statement of the model's rows of
// the class that hold one (their key and the list's text id, the model's id as ":1"), and the
// update of a row's list (the text id as ":1", the key as ":2").
struct StoredObjectList {
    std::int32_t classId;
    UINT listSql;
    UINT updateSql;
};
// The lines of the lists that name an object the run deleted go, in the rows the run did not
// write itself: those it passed over (outside the chosen sub-models, say) or the file left out.
// 1, or 0 on an error.
int DropDeletedObjectsFromLists(HWND hwnd, const RunContext* run, LONG modelId,
                                std::span<const StoredObjectList> lists);

}  // namespace tq

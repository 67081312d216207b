/*
 * Holds one process-wide set of file numbers and a filter flag, and decides from them whether an
 * object takes part in a run. Adding a number creates the set on demand, and freeing the set puts
 * the flag back to its starting value.
 */
#include "repository/selection_set.h"

#include <memory>
#include <new>
#include <unordered_set>

#include "repository/class_registry.h"
#include "repository/run_context.h"

namespace {

struct SelectionState {
    int filter = 1;
    std::unique_ptr<std::unordered_set<LONG>> set;
};

SelectionState& Selection() {
    static SelectionState selection;
    return selection;
}

}  // namespace

int EnsureSelectionSet(HWND) {
    if (!Selection().set) {
        Selection().filter = 1;
        Selection().set.reset(new (std::nothrow) std::unordered_set<LONG>());
    }
    return Selection().set ? 1 : 0;
}

// To switch the filter off for a run, call this after the set exists: creating the set turns the
// filter on again.
int SetSelectionFilter(int flag) {
    Selection().filter = flag;
    return 1;
}

int AddToSelection(LONG fileNumber) {
    if (!EnsureSelectionSet(nullptr)) {
        return 0;
    }
    // Running out of memory is reported as 0 rather than thrown to the caller; the numbers added
    // before stay in the set.
    try {
        Selection().set->insert(fileNumber);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int FreeConsolidationSelection() {
    Selection().filter = 1;
    if (!Selection().set) {
        return 0;
    }
    Selection().set.reset();
    return 1;
}

bool IsObjectSelected(HWND, const RunContext* run, const ObjectHeader* object) {
    if (!Selection().filter) {
        return true;
    }
    if (run != nullptr && run->subMode == kRunSubModeNewModel) {
        return true;
    }
    if (object == nullptr) {
        return false;
    }
    // An object whose class has no record is not exempt: it goes on to the membership test.
    const ClassRecord* record = FindClassRecordOfObject(object);
    if (record != nullptr && !record->obeysSelection) {
        return true;
    }
    return Selection().set && Selection().set->contains(object->fileNumber);
}

bool IsRunRestricted(const RunContext* run) {
    // An existing but empty set still counts as a restriction.
    return Selection().filter && Selection().set && (run == nullptr || run->subMode != kRunSubModeNewModel);
}

namespace tq {

void ResetSelectionState() {
    Selection().filter = 1;
    Selection().set.reset();
}

}  // namespace tq

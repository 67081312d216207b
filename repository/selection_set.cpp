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

SelectionState g_selection;

}  // namespace

int EnsureSelectionSet(HWND) {
    if (!g_selection.set) {
        g_selection.filter = 1;
        g_selection.set.reset(new (std::nothrow) std::unordered_set<LONG>());
    }
    return g_selection.set ? 1 : 0;
}

int SetSelectionFilter(int flag) {
    g_selection.filter = flag;
    return 1;
}

int AddToSelection(LONG fileNumber) {
    if (!EnsureSelectionSet(nullptr)) {
        return 0;
    }
    try {
        g_selection.set->insert(fileNumber);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int FreeConsolidationSelection() {
    g_selection.filter = 1;
    if (!g_selection.set) {
        return 0;
    }
    g_selection.set.reset();
    return 1;
}

bool IsObjectSelected(HWND, const RunContext* run, const ObjectHeader* object) {
    if (!g_selection.filter) {
        return true;
    }
    if (run != nullptr && run->subMode == kRunSubModeNewModel) {
        return true;
    }
    if (object == nullptr) {
        return false;
    }
    const ClassRecord* record = FindClassRecordOfObject(object);
    if (record != nullptr && !record->obeysSelection) {
        return true;
    }
    return g_selection.set && g_selection.set->contains(object->fileNumber);
}

namespace tq {

void ResetSelectionState() {
    g_selection.filter = 1;
    g_selection.set.reset();
}

}  // namespace tq

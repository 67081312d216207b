#include "repository/run_deletions.h"

#include <unordered_set>
#include <vector>

#include "repository/id_maps.h"

namespace tq {
namespace {

// A deleted object whose dependants wait: what lists them.
struct Root {
    UINT selectSql;
    LONG objectId;
    DeleteObjectCallback remove;
};

struct RowRemoval {
    LONG modelId;
    std::int32_t classId;
    LONG objectId;
    LONG fileNumber;
    DeferredRowRemoval remove;
    const void* context;
};

struct DeletionsState {
    int scopes = 0;
    bool finishing = false;
    std::vector<Root> roots;
    std::unordered_set<std::int32_t> pending;
    std::vector<RowRemoval> rows;
    std::unordered_set<std::int32_t> deleted;
};

DeletionsState& State() {
    static DeletionsState state;
    return state;
}

}  // namespace

RunDeletionsScope::RunDeletionsScope() {
    ++State().scopes;
}

RunDeletionsScope::~RunDeletionsScope() {
    if (--State().scopes == 0) {
        State() = DeletionsState{};
    }
}

bool DeferDependants(UINT selectSql, LONG objectId, DeleteObjectCallback remove,
                     std::span<const std::int32_t> ids) {
    DeletionsState& state = State();
    if (state.scopes == 0 || state.finishing) {
        return false;
    }
    state.roots.push_back({selectSql, objectId, remove});
    state.pending.insert(ids.begin(), ids.end());
    return true;
}

bool IsRunDependantPending(LONG objectId) {
    const auto& pending = State().pending;
    return !pending.empty() && pending.count(objectId) != 0;
}

void DeferRowDeletion(LONG modelId, std::int32_t classId, LONG objectId, LONG fileNumber,
                      DeferredRowRemoval remove, const void* context) {
    if (State().scopes > 0 && objectId != 0) {
        State().rows.push_back({modelId, classId, objectId, fileNumber, remove, context});
    }
}

int FinishRunDeletions(HWND hwnd) {
    DeletionsState& state = State();
    if (state.scopes == 0) {
        return 1;
    }
    state.finishing = true;
    int ok = 1;
    // In the order of their deletions, each deleted object's dependants as they stand now: a
    // row the file moved to another object no longer names it.
    for (std::size_t i = 0; ok && i < state.roots.size(); ++i) {
        const Root root = state.roots[i];
        ok = DeleteDictionaryObjectsBySelect(hwnd, root.selectSql, root.objectId, root.remove);
    }
    for (std::size_t i = 0; ok && i < state.rows.size(); ++i) {
        const RowRemoval r = state.rows[i];
        char name[31], code[31];
        if (WasObjectDeletedByRun(r.objectId) ||
            IsDictionaryObjectClaimed(r.objectId, r.classId, r.fileNumber) ||
            !ReadObjectStamp(hwnd, r.modelId, r.classId, r.objectId, name, code, nullptr, nullptr)) {
            continue;
        }
        ok = DeleteObject(hwnd, r.objectId) && r.remove(hwnd, r.context, r.objectId);
    }
    state.roots.clear();
    state.rows.clear();
    state.finishing = false;
    return ok;
}

void NoteRunObjectDeletion(LONG objectId) {
    DeletionsState& state = State();
    if (state.scopes == 0) {
        return;
    }
    state.deleted.insert(objectId);
    if (state.finishing && !state.tookNamedObject) {
        const IdMapEntry* entry = FindIdMappingByDictId(objectId, 0);
        state.tookNamedObject =
            entry != nullptr && entry->status != static_cast<std::int32_t>(OBJECT_STATUS_DELETED);
    }
}

bool WasObjectDeletedByRun(LONG objectId) {
    const auto& deleted = State().deleted;
    return !deleted.empty() && deleted.count(objectId) != 0;
}

bool DidRunDeleteObjects() {
    return !State().deleted.empty();
}

}  // namespace tq

/*
 * Holds triples of kind, file number and dictionary id in one process-wide list that outlives each
 * call, appended to as resources are read and scanned from the front on lookup. It must be emptied
 * between model files, or numbers of the earlier file would still match.
 */
#include "repository/resource_id_map.h"

#include <vector>

namespace {

struct ResourceIdMapEntry {
    LONG kind;
    LONG fileId;
    LONG dictionaryId;
};

// A file defines a few dozen resources at most: a linear search is enough.
struct ResourceIdMapState {
    std::vector<ResourceIdMapEntry> entries;
};

ResourceIdMapState& State() {
    static ResourceIdMapState state;
    return state;
}

}  // namespace

bool AddResourceIdMapping(HWND, LONG kind, LONG fileId, LONG dictionaryId) {
    if (State().entries.empty()) {
        State().entries.reserve(50);
    }
    State().entries.push_back({kind, fileId, dictionaryId});
    return true;
}

LONG FindResourceIdMapping(HWND, LONG kind, LONG fileId) {
    for (const ResourceIdMapEntry& e : State().entries) {
        if (e.kind == kind && e.fileId == fileId) {
            return e.dictionaryId;
        }
    }
    return -1;
}

void ClearResourceIdMap() {
    // clear() keeps the vector's capacity, so the next file's mappings reuse the storage.
    State().entries.clear();
}

namespace tq {

void ResetResourceIdMapState() {
    State() = ResourceIdMapState{};
}

}  // namespace tq

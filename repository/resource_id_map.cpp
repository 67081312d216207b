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

ResourceIdMapState g_state;

}  // namespace

bool AddResourceIdMapping(HWND, LONG kind, LONG fileId, LONG dictionaryId) {
    if (g_state.entries.empty()) {
        g_state.entries.reserve(50);
    }
    g_state.entries.push_back({kind, fileId, dictionaryId});
    return true;
}

LONG FindResourceIdMapping(HWND, LONG kind, LONG fileId) {
    for (const ResourceIdMapEntry& e : g_state.entries) {
        if (e.kind == kind && e.fileId == fileId) {
            return e.dictionaryId;
        }
    }
    return -1;
}

void ClearResourceIdMap() {
    g_state.entries.clear();
}

namespace tq {

void ResetResourceIdMapState() {
    g_state = ResourceIdMapState{};
}

}  // namespace tq

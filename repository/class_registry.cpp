/*
 * Keeps the class records in one block of fixed size, filled in registration order and searched
 * from the start by class id. Because the block never grows or moves, a pointer from
 * FindClassRecord stays good until FreeClassRegistry.
 */
#include "repository/class_registry.h"

#include "foundation/memory_block.h"
#include "platform/user/message_box.h"

namespace {

struct ClassRegistryState {
    ClassRecord* records = nullptr;  // a block of kMaxClassRecords, made on first use
    std::int16_t count = 0;
};

ClassRegistryState g_registry;

}  // namespace

void InitClassRecord(ClassRecord* record) {
    if (record == nullptr) {
        return;
    }
    *record = ClassRecord{};
    // The header holds pointer-sized handles, so its size is the smallest record.
    record->objectSize = static_cast<std::int16_t>(sizeof(ObjectHeader));
    record->masculine = 1;
}

int RegisterClassRecord(const ClassRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    if (g_registry.records == nullptr) {
        g_registry.records = static_cast<ClassRecord*>(AllocBlock(sizeof(ClassRecord) * kMaxClassRecords));
        if (g_registry.records == nullptr) {
            return 0;
        }
        g_registry.count = 0;
    }
    // Looked for before the full-table check, so registering a known id again still gives 1 when
    // all 100 places are used.
    if (FindClassIndex(record->classId) >= 0) {
        return 1;
    }
    if (g_registry.count >= kMaxClassRecords) {
        MessageBox(nullptr, "Can't register object", "Error", MB_OK);
        return 0;
    }
    g_registry.records[g_registry.count++] = *record;
    return 1;
}

int FindClassIndex(std::uint32_t classId) {
    if (g_registry.records == nullptr) {
        return -1;
    }
    for (int i = 0; i < g_registry.count; ++i) {
        if (g_registry.records[i].classId == classId) {
            return i;
        }
    }
    return -1;
}

const ClassRecord* FindClassRecord(std::uint32_t classId) {
    int index = FindClassIndex(classId);
    // Points into the registry's own block: callers must not free it.
    return index >= 0 ? &g_registry.records[index] : nullptr;
}

const ClassRecord* FindClassRecordOfObject(const ObjectHeader* object) {
    return object ? FindClassRecord(static_cast<std::uint32_t>(object->classId)) : nullptr;
}

void FreeClassRegistry() {
    if (g_registry.records != nullptr) {
        FreeBlock(g_registry.records);
    }
    // Null records and a zero count make look-ups find nothing, and let the next registration
    // allocate a fresh block.
    g_registry = ClassRegistryState{};
}

int GetClassParentCount(std::uint32_t classId, LONG p1, LONG p2, LONG p3) {
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        return 0;
    }
    // For -2, p2 = 7 gives 2 and p2 = 0 gives 1. Only the last parent's id is tested: with -3, p3
    // = 0 gives 2 whatever p1 and p2 are. A count below -3 gives 0.
    switch (record->parentCount) {
        case -1:
            return p1 != 0 ? 1 : 0;
        case -2:
            return p2 != 0 ? 2 : 1;
        case -3:
            return p3 != 0 ? 3 : 2;
        default:
            return record->parentCount >= 0 ? record->parentCount : 0;
    }
}

namespace tq {

int RegisteredClassCount() {
    return g_registry.count;
}

void ResetClassRegistryState() {
    FreeClassRegistry();
}

}  // namespace tq

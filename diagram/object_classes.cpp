/*
 * Keeps one table of object class records and finds them by class id or by the position stored in
 * an object. The table is allocated once at its full size, so records never move and the pointers
 * handed out stay good until StopObjectClassRegistry. A record's index equals its slot, and no
 * function here removes a single record, so indexes kept in objects go on naming the same class.
 */
#include "diagram/object_classes.h"

#include "diagram/model_objects.h"
#include "foundation/memory_block.h"
#include "platform/windows.h"

namespace {

struct ObjectClassState {
    ObjectClassRecord* table = nullptr;
    int count = 0;
};
ObjectClassState gObjectClasses;

}  // namespace

// Wipes the whole record first, so callers set their own fields afterwards.
void InitObjectClassRecord(ObjectClassRecord* record) {
    if (record == nullptr)
        return;
    *record = ObjectClassRecord{};
    record->index = -1;
    record->instanceSize = 116;
    record->perBlock = 20;
    record->isMasculine = 1;
    record->reservedFlag = 1;
    record->ReleaseObject = DeleteModelObjectDefault;
}

int StartObjectClassRegistry() {
    if (gObjectClasses.table != nullptr)
        return 1;
    gObjectClasses.table =
        static_cast<ObjectClassRecord*>(AllocBlock(sizeof(ObjectClassRecord) * OBJECT_CLASS_TABLE_SIZE));
    gObjectClasses.count = 0;
    return gObjectClasses.table != nullptr ? 1 : 0;
}

void StopObjectClassRegistry() {
    // The pools stay with the pool module, which frees them at its own shutdown.
    if (gObjectClasses.table != nullptr)
        FreeBlock(gObjectClasses.table);
    gObjectClasses = ObjectClassState{};
}

int RegisterObjectClass(const ObjectClassRecord* record) {
    if (record == nullptr || !StartObjectClassRegistry())
        return 0;
    // Tested before the space check, so a known id still succeeds with all 40 slots taken.
    if (FindObjectClassRecord(record->classId) != nullptr)
        return 1;
    if (gObjectClasses.count >= OBJECT_CLASS_TABLE_SIZE) {
        MessageBox(nullptr, "Can't register object", "", MB_OK);
        return 0;
    }
    ObjectClassRecord& entry = gObjectClasses.table[gObjectClasses.count];
    entry = *record;
    // Replaces the copied index: the third class gets 2, while the caller's own record stays as it
    // was.
    entry.index = static_cast<SHORT>(gObjectClasses.count);
    ++gObjectClasses.count;
    return 1;
}

ObjectClassRecord* FindObjectClassRecord(DWORD classId) {
    for (int i = 0; i < gObjectClasses.count; ++i) {
        if (gObjectClasses.table[i].classId == classId)
            return &gObjectClasses.table[i];
    }
    return nullptr;
}

int FindObjectClassIndex(DWORD classId) {
    const ObjectClassRecord* record = FindObjectClassRecord(classId);
    return record != nullptr ? record->index : -1;
}

ObjectClassRecord* GetObjectClassOfObject(const ModelObjectHead* object) {
    // With three classes 0 to 2 pass; after a stop the count is 0 and every index gives null.
    if (object == nullptr || object->classIndex < 0 || object->classIndex >= gObjectClasses.count)
        return nullptr;
    return &gObjectClasses.table[object->classIndex];
}

int GetObjectClassCount() {
    return gObjectClasses.count;
}

ObjectClassRecord* GetObjectClassTable() {
    return gObjectClasses.table;
}

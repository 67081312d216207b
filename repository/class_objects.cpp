/*
 * Makes, initialises and frees object records and passes their dictionary writes on, finding the
 * class's record by id and calling the slot it holds. Creation ends in InitClassObject, which
 * writes the class id into the header; freeing, inserting and updating read it back from there, so
 * it must stay intact for the object's whole life. The registry must therefore hold the class from
 * creation until the object is freed.
 */
#include "repository/class_objects.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory_block.h"
#include "platform/user/message_box.h"
#include "repository/class_registry.h"

namespace {

// Kinds of dispatch error: the class, or the dictionary slot that is missing.
enum DispatchError { kNoClass = 1, kNoCreate = 2, kNoUpdate = 3, kNoDelete = 4 };

void ShowDispatchError(HWND owner, DispatchError kind, std::uint32_t classId) {
    // In the order of DispatchError, which starts at 1: kNoUpdate is 3 and takes index 2. A new
    // kind needs its text at the matching place.
    static const char* const kTemplates[] = {
        "class object %x undefined.",
        "dbCreate function undefined for class object %x.",
        "dbUpdate function undefined for class object %x.",
        "dbDelete function undefined for class object %x.",
    };
    char text[96];
    std::snprintf(text, sizeof text, kTemplates[kind - 1], classId);
    MessageBox(owner, text, "Error", MB_OK);
}

// A size below the header's would leave the header's own fields outside the block.
SIZE_T RecordSize(const ClassRecord& record) {
    // A negative 16-bit size would become a huge unsigned one when cast, so it counts as 0 and the
    // header's size is used.
    auto size = static_cast<SIZE_T>(record.objectSize > 0 ? record.objectSize : 0);
    return size > sizeof(ObjectHeader) ? size : sizeof(ObjectHeader);
}

}  // namespace

ObjectHeader* CreateClassObject(std::uint32_t classId) {
    if (classId == 0) {
        return nullptr;
    }
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        ShowDispatchError(nullptr, kNoClass, classId);
        return nullptr;
    }
    // A block from the allocate slot must hold at least RecordSize bytes, since InitClassObject
    // clears that many whichever way the block was made.
    ObjectHeader* object =
        record->allocate ? record->allocate() : static_cast<ObjectHeader*>(AllocBlock(RecordSize(*record)));
    if (object != nullptr) {
        InitClassObject(classId, object);
    }
    return object;
}

int InitClassObject(std::uint32_t classId, ObjectHeader* object) {
    if (classId == 0 || object == nullptr) {
        return 0;
    }
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        ShowDispatchError(nullptr, kNoClass, classId);
        return 0;
    }
    // Clears the description and annotation handles without freeing them, so an object that
    // already owns texts must not come through here. The class id is set after the clearing and
    // before the init slot, which can then read it.
    std::memset(object, 0, RecordSize(*record));
    object->classId = static_cast<LONG>(classId);
    if (record->init) {
        record->init(object);
    }
    return 1;
}

int FreeClassObject(ObjectHeader* object) {
    if (object == nullptr) {
        return 0;
    }
    const ClassRecord* record = FindClassRecordOfObject(object);
    if (record == nullptr) {
        ShowDispatchError(nullptr, kNoClass, static_cast<std::uint32_t>(object->classId));
        return 0;
    }
    if (record->free) {
        record->free(object);
    }
    // The free slot has already run: if it frees either of these two handles itself, it must also
    // set it to null, or the handle would be freed twice here. The block goes last because the
    // handles are read from it.
    if (object->description) {
        FreeGlobalHandle(object->description);
    }
    if (object->annotation) {
        FreeGlobalHandle(object->annotation);
    }
    FreeBlock(object);
    return 1;
}

int DbCreateClassObject(HWND hwnd, LONG, ObjectHeader* object) {
    if (object == nullptr) {
        return 0;
    }
    auto classId = static_cast<std::uint32_t>(object->classId);
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        ShowDispatchError(hwnd, kNoClass, classId);
        return 0;
    }
    // The slot is called without a check of its own, so an empty one has to be caught here. What
    // the slot returns goes back to the caller unchanged.
    if (record->dbCreate == nullptr) {
        ShowDispatchError(hwnd, kNoCreate, classId);
        return 0;
    }
    return record->dbCreate(hwnd, object);
}

int DbUpdateClassObject(HWND hwnd, LONG, ObjectHeader* object) {
    if (object == nullptr) {
        return 0;
    }
    auto classId = static_cast<std::uint32_t>(object->classId);
    const ClassRecord* record = FindClassRecord(classId);
    if (record == nullptr) {
        ShowDispatchError(hwnd, kNoClass, classId);
        return 0;
    }
    if (record->dbUpdate == nullptr) {
        ShowDispatchError(hwnd, kNoUpdate, classId);
        return 0;
    }
    return record->dbUpdate(hwnd, object);
}

// Takes the class id and the object's id, as no record in memory is needed. Class 0 is reported
// like an unregistered class, where CreateClassObject returns null for it silently.
int DbDeleteClassObject(HWND hwnd, std::uint32_t classId, LONG objectId) {
    const ClassRecord* record = classId != 0 ? FindClassRecord(classId) : nullptr;
    if (record == nullptr) {
        ShowDispatchError(hwnd, kNoClass, classId);
        return 0;
    }
    if (record->dbDelete == nullptr) {
        ShowDispatchError(hwnd, kNoDelete, classId);
        return 0;
    }
    return record->dbDelete(hwnd, objectId);
}

// The object-class registry: every kind of model object is a ClassRecord that names the
// class, sizes its records, carries the grammar flags of messages about its objects and
// the operation slots its code fills. The generic layer reaches any object only through
// its class id. At most 100 classes; the first registration of an id wins.
#pragma once

#include <cstdint>

#include "dictionary_db/db_types.h"
#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"

// The operation slots. Every slot may be empty; see the dispatch functions for what an
// empty slot means. allocate gives a zero-filled block of AllocBlock, which FreeClassObject
// frees with FreeBlock.
using ClassAllocateFn = ObjectHeader* (*)();
using ClassObjectFn = void (*)(ObjectHeader* object);
using ClassDbObjectFn = BOOL (*)(HWND hwnd, ObjectHeader* object);
using ClassDbDeleteFn = BOOL (*)(HWND hwnd, LONG objectId);
using ClassDescribeColumnsFn = RecordTable* (*)();
using ClassRowFromDictionaryFn = BOOL (*)(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId);
using ClassRowFromObjectFn = BOOL (*)(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2,
                                      LONG p3);
using ClassDbOpenFn = DbCursor (*)(HWND hwnd, LONG modelId, LONG objectId);
using ClassDbFetchFn = BOOL (*)(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2,
                                LONG* p3);
using ClassDbCloseFn = void (*)(HWND hwnd, DbCursor cursor);

struct ClassRecord {
    std::uint32_t classId;    // the CLSS value stored with every object
    std::int16_t objectSize;  // bytes of one object record, header included
    std::uint16_t nameStringId;
    std::uint16_t shortNameStringId;
    std::int32_t masculine;       // chooses between the article strings of each kind
    std::int32_t vowelInitial;    // the name begins with a vowel sound ("an")
    std::int32_t matchByName;     // a new object not found by code is looked for by name
    std::int32_t obeysSelection;  // filtered by the chosen sub-models
    std::int32_t parentCount;     // negative: the last parent is optional
    ClassAllocateFn allocate;
    ClassObjectFn init;
    ClassObjectFn free;
    ClassDbObjectFn dbCreate;
    ClassDbObjectFn dbUpdate;
    ClassDbDeleteFn dbDelete;
    ClassDescribeColumnsFn describeColumns;
    ClassRowFromDictionaryFn rowFromDictionary;
    ClassRowFromObjectFn rowFromObject;
    ClassDbOpenFn dbOpen;
    ClassDbFetchFn dbFetch;
    ClassDbCloseFn dbClose;
};

inline constexpr int kMaxClassRecords = 100;

// Defaults: no id, a bare header's size, masculine, every slot empty.
void InitClassRecord(ClassRecord* record);
// Copies the record in (the caller may re-use its record). 1 also when the id is already
// registered (nothing changes); 0 for null, and with the box "Can't register object" when
// the table is full.
int RegisterClassRecord(const ClassRecord* record);
const ClassRecord* FindClassRecord(std::uint32_t classId);
int FindClassIndex(std::uint32_t classId);  // registration order, -1 when absent
const ClassRecord* FindClassRecordOfObject(const ObjectHeader* object);
void FreeClassRegistry();

// How many parent ids designate an object of the class: a negative count -n makes the
// last parent optional (n when it is given, else n - 1). 0 for an unregistered class.
int GetClassParentCount(std::uint32_t classId, LONG p1, LONG p2, LONG p3);

namespace tq {

int RegisteredClassCount();
// Forgets every class, as at program start.
void ResetClassRegistryState();

}  // namespace tq

// The object classes an application registers for its model objects: one table of 40
// records, first come first kept. Each record names the class's texts by string id and
// carries the methods that release an object of the class and free its own data.
#pragma once

#include "foundation/object_pool.h"
#include "platform/win_types.h"

struct ModelObjectHead;

struct ObjectClassRecord {
    DWORD classId;
    SHORT index;  // position in the registry, -1 until registered
    char familyName[14];
    DWORD ownerClassId;  // 0: objects of the class may hang on any class
    WORD instanceSize;   // an object never gets less than the library's own record
    WORD perBlock;
    ObjectPool* pool;  // created on the first allocation
    WORD nameStringId;
    WORD codeStringId;
    WORD pluralStringId;  // 0: derived from the name
    DWORD isMasculine;
    // Also the permission for objects of the class to enter sub-models.
    DWORD startsWithVowel;
    DWORD subModelMember;
    DWORD reservedFlag;  // set to 1, never read
    int (*ReleaseObject)(ModelObjectHead* object);
    void (*FreeObjectData)(ModelObjectHead* object);
};

#define OBJECT_CLASS_TABLE_SIZE 40

void InitObjectClassRecord(ObjectClassRecord* record);
int StartObjectClassRegistry();
void StopObjectClassRegistry();
// A class id registered already succeeds and changes nothing; a full table shows
// "Can't register object" and gives 0.
int RegisterObjectClass(const ObjectClassRecord* record);
ObjectClassRecord* FindObjectClassRecord(DWORD classId);
int FindObjectClassIndex(DWORD classId);
ObjectClassRecord* GetObjectClassOfObject(const ModelObjectHead* object);
int GetObjectClassCount();
ObjectClassRecord* GetObjectClassTable();

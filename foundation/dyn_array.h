// DynArray: the universal list of fixed-size elements copied in by value, with a built-in
// cursor (rewind, then next until none) and one process-wide stack of 32 saved cursors.
#pragma once

#include "platform/win_types.h"

struct DynArray {
    DWORD poolHandle;  // pooled object holding the header; 0 for an embedded header
    WORD elementSize;
    WORD growthStep;
    LONG capacity;
    LONG count;
    LONG cursor;  // -1: rewound
    DWORD flags;  // bit 0: storage in the small-block heaps
    HANDLE heap;  // small-block heap of the storage, 0 for a memory block
    BYTE* storage;
};

#define ARRAY_SMALL_STORAGE 0x1u

DynArray* CreateArray(int elementSize, LONG initialCapacity, int growthStep);
int InitArray(DynArray* array, int elementSize, LONG initialCapacity, int growthStep);
void SetNextArrayStorageKind(int small);
int ReserveArray(DynArray* array, LONG capacity);
int ShrinkArray(DynArray* array);
int ClearArray(DynArray* array);
int DestroyArray(DynArray* array);
LONG GetArrayCount(const DynArray* array);

void RewindArray(DynArray* array);
int SetArrayCursor(DynArray* array, LONG index);
void* NextArrayElement(DynArray* array);
void* PrevArrayElement(DynArray* array);
int PushArrayCursor(DynArray* array);
int PopArrayCursor(DynArray* array);

void* GetArrayElement(const DynArray* array, LONG index);
void* GetCurrentArrayElement(const DynArray* array);
int SetArrayElement(DynArray* array, LONG index, const void* source);
int SetCurrentArrayElement(DynArray* array, const void* source);
int AppendArrayElement(DynArray* array, const void* source);
int InsertArrayElement(DynArray* array, LONG index, const void* source);
int RemoveArrayElement(DynArray* array, LONG index);
int RemoveCurrentArrayElement(DynArray* array);

namespace tq {

// InitArray with an explicit storage kind, leaving the next-storage-kind flag alone; for the
// allocator's own lists, which must never live in the heaps they manage.
int InitArrayOfKind(DynArray* array, int elementSize, LONG initialCapacity, int growthStep, int small);

// Empties the saved cursors and forgets the next storage kind.
void ResetDynArrayState();

}  // namespace tq

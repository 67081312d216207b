// PointerList: a DynArray whose elements are object pointers, searched and reordered by value.
#pragma once

#include "foundation/dyn_array.h"

using PointerList = DynArray;

PointerList* CreatePointerList(LONG initialCapacity, int growthStep);
int InitPointerList(PointerList* list, LONG initialCapacity, int growthStep);
int AppendPointer(PointerList* list, void* pointer);
int InsertPointer(PointerList* list, LONG index, void* pointer);
// Moves through the list by its own cursor, so two walks over the same list disturb each other.
void* NextPointer(PointerList* list);
void* PrevPointer(PointerList* list);
void* GetPointerAt(const PointerList* list, LONG index);
void* GetCurrentPointer(const PointerList* list);
int SetPointerAt(PointerList* list, LONG index, void* pointer);
// Gives -1 for a null list or one without storage as well; a pointer stored twice is found at its
// lower index.
LONG IndexOfPointer(const PointerList* list, const void* pointer);
int SeekPointerInList(PointerList* list, const void* pointer);  // 1, or -1 when absent
int RemovePointer(PointerList* list, const void* pointer);
int SwapPointers(PointerList* list, LONG i, LONG j);
// The new index is the place the pointer has after the move, so it must lie below the count.
int MovePointer(PointerList* list, const void* pointer, LONG newIndex);

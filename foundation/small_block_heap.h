// Blocks under 512 bytes kept in shared private heaps of 128 KB, so that the many small
// element stores of the lists do not each cost a global memory handle. The owner keeps the
// small flag (1: in a private heap, 0: a memory block) and the heap and passes them back.
#pragma once

#include "platform/win_types.h"

struct SmallHeapRecord {
    DWORD bytesInUse;
    HANDLE heap;
};

int InitSmallBlockHeaps();
void DestroySmallBlockHeaps();
void* AllocSmallBlock(SIZE_T size, int* smallFlag, HANDLE* heap);
void* ReallocSmallBlock(void* block, SIZE_T size, int* smallFlag, HANDLE* heap);
int FreeSmallBlock(void* block, int smallFlag, HANDLE heap);

namespace tq {

// The number of private heaps that exist now.
LONG SmallBlockHeapCount();

}  // namespace tq

/*
 * Serves small blocks from a list of private heaps and passes larger ones on to the memory block
 * functions. Each list entry pairs a heap with the bytes in use in it; a request takes the first
 * heap with room, and a heap is destroyed when a release brings its count to zero. A block is
 * known by its pointer, flag and heap handle together, so the owner must store what a call writes
 * back and hand in all three next time. The heaps are made without serialisation, so two threads
 * must not be in here at once.
 */
#include "foundation/small_block_heap.h"

#include <algorithm>
#include <cstring>

#include "foundation/dyn_array.h"
#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"

namespace {

constexpr SIZE_T kSmallLimit = 512;     // blocks below this size may go to a heap
constexpr long long kHeapFill = 45056;  // bytes a heap takes at most
constexpr SIZE_T kHeapSize = 0x20000;   // initial and maximum size of each heap
constexpr SIZE_T kShrinkSlack = 16;     // a smaller shrink leaves the block in place

struct SmallBlockHeapState {
    DynArray heaps;
    bool initialised = false;
};

SmallBlockHeapState& State() {
    static SmallBlockHeapState state;
    return state;
}

SmallHeapRecord* Record(LONG index) {
    return static_cast<SmallHeapRecord*>(GetArrayElement(&State().heaps, index));
}

LONG FindRecord(HANDLE heap) {
    for (LONG i = 0; i < State().heaps.count; ++i)
        if (Record(i)->heap == heap)
            return i;
    return -1;
}

// The new record is appended, so its index is count - 1. A heap that can't be listed is destroyed
// at once, as nothing else would know its handle.
LONG CreateHeapRecord() {
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, kHeapSize, kHeapSize);
    if (!heap)
        return -1;
    SmallHeapRecord record{0, heap};
    if (!AppendArrayElement(&State().heaps, &record)) {
        HeapDestroy(heap);
        return -1;
    }
    return State().heaps.count - 1;
}

// The first heap with room for `size` more bytes, else a new one; -1 when none can be had.
LONG HeapWithRoom(SIZE_T size) {
    // With 44900 bytes in use a request for 200 makes 45100, over 45056, so the search goes on to
    // the next heap; a request for 100 would still fit.
    for (LONG i = 0; i < State().heaps.count; ++i)
        if (Record(i)->bytesInUse + static_cast<long long>(size) <= kHeapFill)
            return i;
    return CreateHeapRecord();
}

// Gives a heap block back and destroys its heap when that was its last block.
void ReleaseFromHeap(LONG index, void* block) {
    SmallHeapRecord* record = Record(index);
    // The size must be read while the block is still allocated.
    const SIZE_T size = HeapSize(record->heap, 0, block);
    HeapFree(record->heap, 0, block);
    // The count is unsigned: taking off at most what is there keeps it from wrapping round to a
    // huge value.
    record->bytesInUse -= static_cast<DWORD>(std::min<SIZE_T>(size, record->bytesInUse));
    if (record->bytesInUse == 0) {
        HeapDestroy(record->heap);
        // Removing a record shifts the later ones, so indexes taken before this call may no longer
        // fit.
        RemoveArrayElement(&State().heaps, index);
    }
}

void* AllocInHeap(LONG index, SIZE_T size) {
    if (index < 0)
        return nullptr;
    SmallHeapRecord* record = Record(index);
    void* p = HeapAlloc(record->heap, HEAP_ZERO_MEMORY, size);
    // Counts the size the heap reports for the block, the same measure ReleaseFromHeap takes off
    // again.
    if (p)
        record->bytesInUse += static_cast<DWORD>(HeapSize(record->heap, 0, p));
    return p;
}

bool IsHeapBlock(const int* smallFlag, const HANDLE* heap) {
    return smallFlag && *smallFlag && heap && *heap;
}

}  // namespace

int InitSmallBlockHeaps() {
    if (State().initialised)
        return 1;
    // The list's own storage must never sit in the heaps it manages.
    if (!tq::InitArrayOfKind(&State().heaps, sizeof(SmallHeapRecord), 0, 0, 0))
        return 0;
    State().initialised = true;
    CreateHeapRecord();  // without it the first small block makes one, or falls back
    return 1;
}

// Blocks still in the heaps go with them, so their owners must not touch them afterwards.
void DestroySmallBlockHeaps() {
    if (!State().initialised)
        return;
    for (LONG i = 0; i < State().heaps.count; ++i)
        HeapDestroy(Record(i)->heap);
    ClearArray(&State().heaps);
    State().initialised = false;
}

LONG tq::SmallBlockHeapCount() {
    return State().initialised ? State().heaps.count : 0;
}

// *smallFlag is a request on entry and an answer on return: nonzero asks for a private heap, and 1
// or 0 tells where the block really went. A size of 0 gives null and leaves flag and heap as they
// were.
void* AllocSmallBlock(SIZE_T size, int* smallFlag, HANDLE* heap) {
    if (size == 0)
        return nullptr;
    if (size < kSmallLimit && smallFlag && *smallFlag) {
        if (!InitSmallBlockHeaps())
            return nullptr;
        const LONG index = HeapWithRoom(size);
        if (void* p = AllocInHeap(index, size)) {
            *smallFlag = 1;
            if (heap)
                *heap = Record(index)->heap;
            return p;
        }
    }
    // Reached for 512 bytes and more, for owners that did not ask for a heap, and when no heap
    // could give the block.
    void* p = AllocBlock(size);
    if (smallFlag)
        *smallFlag = 0;
    if (heap)
        *heap = nullptr;
    return p;
}

// Resizes in place where it can, else copies the smaller of the two sizes into a new home and then
// frees the old block. On null for a nonzero size, flag and heap are unchanged.
void* ReallocSmallBlock(void* block, SIZE_T size, int* smallFlag, HANDLE* heap) {
    if (!block)
        return AllocSmallBlock(size, smallFlag, heap);
    if (size == 0) {
        FreeSmallBlock(block, smallFlag ? *smallFlag : 0, heap ? *heap : nullptr);
        if (heap)
            *heap = nullptr;
        return nullptr;
    }
    const bool inHeap = IsHeapBlock(smallFlag, heap);
    const LONG oldIndex = inHeap && State().initialised ? FindRecord(*heap) : -1;
    if (inHeap && oldIndex < 0)
        return nullptr;  // a heap we do not keep: leave the block alone
    const SIZE_T oldSize = inHeap ? HeapSize(*heap, 0, block) : GetBlockSize(block);
    if (oldSize == static_cast<SIZE_T>(-1) || (!inHeap && oldSize == 0))
        return nullptr;  // no block

    if (size < kSmallLimit && smallFlag && *smallFlag && InitSmallBlockHeaps()) {
        // From 100 bytes down to 90 the block stays as it is (10 is under 16); down to 84 it goes
        // on to HeapReAlloc.
        if (inHeap && oldSize >= size && oldSize - size < kShrinkSlack)
            return block;
        if (inHeap) {
            SmallHeapRecord* record = Record(oldIndex);
            // Only the difference counts against the limit, as the old size is already part of
            // bytesInUse.
            if (record->bytesInUse + static_cast<long long>(size) - static_cast<long long>(oldSize) <=
                kHeapFill) {
                if (void* p = HeapReAlloc(record->heap, HEAP_ZERO_MEMORY, block, size)) {
                    record->bytesInUse =
                        static_cast<DWORD>(record->bytesInUse - oldSize + HeapSize(record->heap, 0, p));
                    return p;
                }
            }
        }
        // Its own heap had no room, or the block comes from a memory block whose owner now asks
        // for a heap.
        const LONG target = HeapWithRoom(size);
        if (void* p = AllocInHeap(target, size)) {
            // Read before the old block is released, since that may remove a record and shift the
            // target's index.
            HANDLE targetHeap = Record(target)->heap;
            std::memcpy(p, block, std::min(oldSize, size));
            if (inHeap) {
                ReleaseFromHeap(FindRecord(*heap), block);
            } else {
                FreeBlock(block);
            }
            *smallFlag = 1;
            *heap = targetHeap;
            return p;
        }
    }

    // The block has outgrown the small limit or no heap could take it, so it moves to a memory
    // block.
    if (inHeap) {
        void* p = AllocBlock(size);
        if (!p)
            return nullptr;
        std::memcpy(p, block, std::min(oldSize, size));
        ReleaseFromHeap(oldIndex, block);
        *smallFlag = 0;
        *heap = nullptr;
        return p;
    }
    void* p = tq::TryReallocBlock(block, size);
    if (!p)
        return nullptr;
    if (smallFlag)
        *smallFlag = 0;
    if (heap)
        *heap = nullptr;
    return p;
}

int FreeSmallBlock(void* block, int smallFlag, HANDLE heap) {
    if (!block)
        return 0;
    if (smallFlag && heap) {
        // The handle is looked up in the list before HeapSize gets it, so a heap that is no longer
        // listed gives 0 without being touched.
        const LONG index = State().initialised ? FindRecord(heap) : -1;
        if (index < 0 || HeapSize(heap, 0, block) == static_cast<SIZE_T>(-1))
            return 0;
        ReleaseFromHeap(index, block);
        return 1;
    }
    return FreeBlock(block);
}

/*
 * Hands out fixed-size objects from page-aligned blocks and takes them back by handle, by slot or
 * by address. An allocation takes the lowest free slot of the oldest block with room, adding a
 * block when none has any, and can then record block, slot and object in the shared handle table.
 * A block is freed as soon as its last used slot is released, so block pointers can die on a
 * release. A page map, filled when a block is added and emptied before its storage is freed, leads
 * from an address back to its block. InitObjectPools must have succeeded before objects are
 * allocated.
 */
#include "foundation/object_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "foundation/application_closing.h"
#include "foundation/free_slot_index.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "platform/kernel/word_map.h"

// Keyed by creation sequence, so the first entry is the oldest block with room. The counter only
// goes up, so a freed block's number is not used again within the pool.
struct tq::OpenPoolBlocks {
    std::map<std::uint64_t, PoolBlock*> bySequence;
    std::uint64_t nextSequence = 0;
};

namespace {

constexpr SIZE_T kSlotHead = 8;
constexpr int kHandleChunk = 500;
constexpr DWORD kInUse = 1;
constexpr std::uintptr_t kPageBits = 12;
constexpr SIZE_T kPage = SIZE_T{1} << kPageBits;

// `pools` lists the pools made by FindOrCreateObjectPool. One made directly by CreateObjectPool is
// not listed, so ShutdownObjectPools leaves it to its caller to destroy.
struct ObjectPoolState {
    bool initialised = false;
    PointerList pools;
    ChunkedArray handles;
};

ObjectPoolState& State() {
    static ObjectPoolState state;
    return state;
}

// The free entries of the handle table: the lowest of them is the next handle, found at once
// however many entries are in use before it.
tq::FreeSlotIndex& FreeHandles() {
    // Allocated once and not deleted, so the index still exists while static objects are being
    // destroyed at exit.
    static auto* index = new tq::FreeSlotIndex();
    return *index;
}

BYTE* SlotAt(const PoolBlock* block, LONG slot) {
    return block->slots.storage + static_cast<SIZE_T>(slot) * block->slots.elementSize;
}

DWORD MarkOf(const BYTE* slot) {
    DWORD mark;
    // The mark is bytes 4 to 7 of the head, directly before the object. Copying it avoids reading
    // byte storage through a DWORD pointer.
    std::memcpy(&mark, slot + kSlotHead - sizeof(DWORD), sizeof mark);
    return mark;
}

void SetMark(BYTE* slot, DWORD mark) {
    std::memcpy(slot + kSlotHead - sizeof(DWORD), &mark, sizeof mark);
}

PoolHandleEntry* Entry(LONG index) {
    return static_cast<PoolHandleEntry*>(GetChunkedElement(&State().handles, index));
}

// The slot index of an object address in a block, or -1 when it is not the start of a slot's object.
LONG SlotOfAddress(const PoolBlock* block, const void* address) {
    if (!block->slots.storage)
        return -1;
    const auto* a = static_cast<const BYTE*>(address);
    const BYTE* begin = block->slots.storage;
    const BYTE* end = SlotAt(block, block->slots.count);
    // The first possible object lies one head past the start of the storage, so an address inside
    // the first head is refused here, before the unsigned subtraction below could wrap.
    if (a < begin + kSlotHead || a >= end)
        return -1;
    // With 20-byte elements the stride is 32: an address 72 bytes into the storage gives offset 64
    // and slot 2, while 76 bytes gives 68, which leaves a remainder and yields -1.
    const SIZE_T offset = static_cast<SIZE_T>(a - begin) - kSlotHead;
    if (offset % block->slots.elementSize != 0)
        return -1;
    return static_cast<LONG>(offset / block->slots.elementSize);
}

// Every page of every live block's slots, so that the live-object test of an address, which
// each load-map lookup makes, costs a probe or two however many blocks there are. A block's
// slots begin on a page and share none of their pages with anything else.
tq::kernel::WordMap& BlocksByPage() {
    static auto* pages = new tq::kernel::WordMap();
    return *pages;
}

std::uintptr_t PageOf(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) >> kPageBits;
}

// Rounds up to whole pages: 200 slots of 32 bytes are 6400 bytes and take 8192. The page map is
// filled and emptied by this size, so capacity and element size must stay unchanged while a block
// is registered.
SIZE_T StorageBytes(const PoolBlock* block) {
    const SIZE_T bytes = static_cast<SIZE_T>(block->slots.capacity) * block->slots.elementSize;
    return (bytes + kPage - 1) & ~(kPage - 1);
}

// The block whose slots hold `address`, or null.
PoolBlock* BlockOfAddress(const void* address) {
    // A hit only means that the page belongs to the block. The address may still lie in a head, in
    // the middle of an object or in a free slot, so callers go on to SlotOfAddress and the mark.
    return reinterpret_cast<PoolBlock*>(BlocksByPage().Find(PageOf(address)));
}

// Zero-filled slots on pages of their own; the out-of-memory box when they cannot be had.
bool AllocBlockStorage(PoolBlock* block, int stride, LONG slots) {
    block->slots.elementSize = static_cast<WORD>(stride);
    block->slots.capacity = slots;
    block->slots.count = slots;
    block->slots.cursor = -1;
    // The size is computed from the capacity and element size just stored, so those assignments
    // come first.
    const SIZE_T bytes = StorageBytes(block);
    auto* storage = static_cast<BYTE*>(std::aligned_alloc(kPage, bytes));
    if (!storage) {
        block->slots.capacity = block->slots.count = 0;
        ShowOutOfMemoryBox();
        return false;
    }
    // Zero bytes make each mark read as free, which agrees with the free index that AddPoolBlock
    // starts with all slots free.
    std::memset(storage, 0, bytes);
    block->slots.storage = storage;
    return true;
}

void RegisterBlockPages(PoolBlock* block, bool add) {
    auto& pages = BlocksByPage();
    const std::uintptr_t first = PageOf(block->slots.storage);
    for (std::uintptr_t page = first, end = first + StorageBytes(block) / kPage; page < end; ++page) {
        if (add) {
            pages.Put(page, reinterpret_cast<std::uintptr_t>(block));
        } else {
            pages.Erase(page);
        }
    }
}

// Must follow each change of `freeSlots` to or from 0. Adding a block already present or erasing
// one already absent changes nothing, so FreePoolBlock need not know which state a block is in.
void SetBlockOpen(PoolBlock* block, bool open) {
    auto& bySequence = block->pool->openBlocks->bySequence;
    if (open) {
        bySequence.emplace(block->sequence, block);
    } else {
        bySequence.erase(block->sequence);
    }
}

// Frees a block that has already left its pool's lists.
void FreeBlockStorage(PoolBlock* block) {
    if (block->slots.storage) {
        // The page range is worked out from the storage address, and lookups must stop finding
        // this block before its memory goes.
        RegisterBlockPages(block, false);
        std::free(block->slots.storage);
    }
    delete block->freeIndex;
    FreeBlock(block);
}

// Clears a handle entry and makes it the next to be handed out if it is the lowest free.
void ClearHandleEntry(LONG index) {
    *Entry(index) = PoolHandleEntry{};
    FreeHandles().SetFree(index, true);
}

// Frees every block of the pool, its lists and the pool.
void FreePool(ObjectPool* pool) {
    // The blocks are not taken out of the list one by one, so the index stays valid during the
    // loop; the list is cleared afterwards.
    for (LONG i = 0; i < pool->blocks.count; ++i)
        FreeBlockStorage(static_cast<PoolBlock*>(GetPointerAt(&pool->blocks, i)));
    ClearArray(&pool->blocks);
    delete pool->openBlocks;
    FreeBlock(pool);
}

}  // namespace

int InitObjectPools() {
    if (State().initialised)
        return 1;
    if (!tq::InitArrayOfKind(&State().pools, sizeof(void*), 0, 16, 0))
        return 0;
    if (!InitChunkedArray(&State().handles, sizeof(PoolHandleEntry), kHandleChunk))
        return 0;
    FreeHandles() = tq::FreeSlotIndex();
    // Set last, so that a failure above leaves the pools uninitialised and the next call tries
    // again.
    State().initialised = true;
    return 1;
}

ObjectPool* CreateObjectPool(int poolId, int elementSize, int elementsPerBlock) {
    if (!InitObjectPools())
        return nullptr;
    // Head plus the element size rounded up to 8: 20 bytes become 24, and the stride 32. The
    // stride is kept in a WORD, so the largest element accepted below is 65520 bytes, with a
    // stride of 65528.
    const SIZE_T stride = kSlotHead + ((static_cast<SIZE_T>(elementSize) + 7) & ~SIZE_T{7});
    if (poolId < 0 || poolId > 0xFFFF || elementSize <= 0 || stride > 0xFFFF || elementsPerBlock <= 0 ||
        elementsPerBlock > 0x7FFF)
        return nullptr;
    auto* pool = static_cast<ObjectPool*>(AllocBlock(sizeof(ObjectPool)));
    if (!pool)
        return nullptr;
    pool->poolId = static_cast<WORD>(poolId);
    pool->elementSize = static_cast<WORD>(elementSize);
    pool->elementsPerBlock = static_cast<SHORT>(elementsPerBlock);
    tq::InitArrayOfKind(&pool->blocks, sizeof(void*), 0, 4, 0);
    pool->openBlocks = new (std::nothrow) tq::OpenPoolBlocks();
    if (!pool->openBlocks) {
        ShowOutOfMemoryBox();
        FreeBlock(pool);
        return nullptr;
    }
    return pool;
}

ObjectPool* FindOrCreateObjectPool(int poolId, int elementSize, int elementsPerBlock) {
    if (!InitObjectPools())
        return nullptr;
    for (LONG i = 0; i < State().pools.count; ++i) {
        auto* pool = static_cast<ObjectPool*>(GetPointerAt(&State().pools, i));
        // The sizes must match exactly, so one pool id can stand for several pools. Arguments too
        // large for the stored fields match nothing here and are then refused by CreateObjectPool.
        if (pool->poolId == poolId && pool->elementSize == elementSize &&
            pool->elementsPerBlock == elementsPerBlock)
            return pool;
    }
    ObjectPool* pool = CreateObjectPool(poolId, elementSize, elementsPerBlock);
    if (pool && !AppendPointer(&State().pools, pool)) {
        DestroyObjectPool(pool);
        return nullptr;
    }
    return pool;
}

PoolBlock* AddPoolBlock(ObjectPool* pool) {
    if (!pool)
        return nullptr;
    auto* block = static_cast<PoolBlock*>(AllocBlock(sizeof(PoolBlock)));
    if (!block)
        return nullptr;
    block->pool = pool;
    block->freeSlots = pool->elementsPerBlock;
    block->searchStart = 0;
    block->freeIndex = new (std::nothrow) tq::FreeSlotIndex();
    if (!block->freeIndex || !block->freeIndex->Grow(pool->elementsPerBlock, true)) {
        // Deleting null does nothing, so this covers both a failed allocation and a failed Grow.
        delete block->freeIndex;
        ShowOutOfMemoryBox();
        FreeBlock(block);
        return nullptr;
    }
    const int stride = static_cast<int>(kSlotHead + ((pool->elementSize + 7u) & ~7u));
    if (!AllocBlockStorage(block, stride, pool->elementsPerBlock)) {
        delete block->freeIndex;
        FreeBlock(block);
        return nullptr;
    }
    if (!AppendPointer(&pool->blocks, block)) {
        // The pages are not registered yet, so the storage is freed directly instead of through
        // FreeBlockStorage.
        std::free(block->slots.storage);
        delete block->freeIndex;
        FreeBlock(block);
        return nullptr;
    }
    RegisterBlockPages(block, true);
    // The sequence is the block's key in the open set, so it has to be assigned before
    // SetBlockOpen.
    block->sequence = pool->openBlocks->nextSequence++;
    SetBlockOpen(block, true);
    return block;
}

void* TakePoolSlot(PoolBlock* block, LONG* slot) {
    if (!block || block->freeSlots <= 0)
        return nullptr;
    // Every slot before the search start is in use, so the lowest free slot is the first
    // free one from there.
    const LONG i = static_cast<LONG>(block->freeIndex->LowestFree());
    // `searchStart` is never negative, so this also catches a negative answer from the index when
    // nothing is free.
    if (i < block->searchStart || i >= block->slots.count)
        return nullptr;
    BYTE* s = SlotAt(block, i);
    // The object's bytes are left as they are: zero in a slot not used before, otherwise whatever
    // the last user left there.
    SetMark(s, kInUse);
    block->freeIndex->SetFree(i, false);
    // A block that has just become full leaves the open set, so the next allocation goes to
    // another block.
    if (--block->freeSlots == 0)
        SetBlockOpen(block, false);
    block->searchStart = i + 1;
    if (slot)
        *slot = i;
    return s + kSlotHead;
}

// Does not look at the mark, so it answers for free slots as well.
void* GetPoolSlotObject(const PoolBlock* block, LONG slot) {
    if (!block || slot < 0 || slot >= block->slots.count)
        return nullptr;
    return SlotAt(block, slot) + kSlotHead;
}

// Frees the block even if slots are in use, and does not touch handle entries that point into it.
int FreePoolBlock(PoolBlock* block) {
    if (!block)
        return 0;
    RemovePointer(&block->pool->blocks, block);
    SetBlockOpen(block, false);
    FreeBlockStorage(block);
    return 1;
}

int ReleasePoolSlot(PoolBlock* block, LONG slot) {
    if (!block || slot < 0 || slot >= block->slots.count)
        return 0;
    BYTE* s = SlotAt(block, slot);
    // A slot that is already free is refused, which keeps a second release from raising
    // `freeSlots` twice.
    if (MarkOf(s) != kInUse)
        return 0;
    SetMark(s, 0);
    block->freeIndex->SetFree(slot, true);
    // The block was full until now, so it goes back into the open set under its old sequence and
    // regains its place in creation order.
    if (block->freeSlots++ == 0)
        SetBlockOpen(block, true);
    block->searchStart = std::min(block->searchStart, slot);
    // The block no longer exists after this, so callers must not use its pointer once the release
    // has answered 1.
    if (block->freeSlots == block->slots.count)
        FreePoolBlock(block);
    return 1;
}

void* AllocPooledObject(ObjectPool* pool, DWORD* handle) {
    // Stays 0 if the object is obtained but no handle entry can be made. The object is still
    // returned, and ReleasePooledAddress is then the way to give it back.
    if (handle)
        *handle = 0;
    if (!pool || !State().initialised)
        return nullptr;
    // The first block in creation order that has a free slot, else a new one.
    const auto& open = pool->openBlocks->bySequence;
    PoolBlock* block = open.empty() ? AddPoolBlock(pool) : open.begin()->second;
    LONG slot = 0;
    void* object = TakePoolSlot(block, &slot);
    if (!object || !handle)
        return object;

    long index = FreeHandles().LowestFree();
    if (index < 0) {
        if (!AddChunk(&State().handles))
            return object;
        // The index has to cover the entries of the new chunk before one of them can be found
        // free.
        if (!FreeHandles().Grow(State().handles.count, true))
            return object;
        index = FreeHandles().LowestFree();
    }
    *Entry(index) = PoolHandleEntry{block, slot, object};
    FreeHandles().SetFree(index, false);
    *handle = static_cast<DWORD>(index + 1);
    return object;
}

int FreePooledObject(DWORD handle) {
    if (handle == 0 || !State().initialised || IsApplicationClosing())
        return 0;
    if (handle > static_cast<DWORD>(State().handles.count))
        return 0;
    const LONG index = static_cast<LONG>(handle - 1);
    PoolHandleEntry* entry = Entry(index);
    // A freed entry has a null object, so freeing the same handle again answers 0 until the entry
    // is handed out anew; the lowest free entry is reused first.
    if (!entry->object)
        return 0;
    ReleasePoolSlot(entry->block, entry->slot);
    ClearHandleEntry(index);
    return 1;
}

void* GetPooledObject(DWORD handle) {
    if (handle == 0 || !State().initialised || handle > static_cast<DWORD>(State().handles.count))
        return nullptr;
    return Entry(static_cast<LONG>(handle - 1))->object;
}

int IsAddressInPoolBlock(const ObjectPool* pool, const void* address) {
    if (!pool || !address)
        return 0;
    const PoolBlock* block = BlockOfAddress(address);
    if (!block || block->pool != pool)
        return 0;
    const LONG slot = SlotOfAddress(block, address);
    // Only the exact start of an object in use counts. An address inside an object or in a free
    // slot gives 0.
    return slot >= 0 && MarkOf(SlotAt(block, slot)) == kInUse ? 1 : 0;
}

int IsPooledAddress(const void* address) {
    if (!State().initialised || !address)
        return 0;
    const PoolBlock* block = BlockOfAddress(address);
    if (!block)
        return 0;
    const LONG slot = SlotOfAddress(block, address);
    return slot >= 0 && MarkOf(SlotAt(block, slot)) == kInUse ? 1 : 0;
}

int tq::ReleasePooledAddress(ObjectPool* pool, const void* object) {
    if (!pool || !object)
        return 0;
    PoolBlock* block = BlockOfAddress(object);
    if (!block || block->pool != pool)
        return 0;
    const LONG slot = SlotOfAddress(block, object);
    // The handle table is not consulted, so an object that has a handle should go through
    // FreePooledObject instead, which also clears its entry.
    return slot >= 0 ? ReleasePoolSlot(block, slot) : 0;
}

int DestroyObjectPool(ObjectPool* pool) {
    if (!pool || !GetBlockHandle(pool))
        return 0;
    // Handles into the pool's blocks would otherwise name freed memory.
    if (State().initialised) {
        // Runs before FreePool because the owning pool is read through each entry's block, which
        // must still exist.
        for (LONG i = 0; i < State().handles.count; ++i) {
            PoolHandleEntry* entry = Entry(i);
            if (entry->object && entry->block->pool == pool)
                ClearHandleEntry(i);
        }
        RemovePointer(&State().pools, pool);
    }
    FreePool(pool);
    return 1;
}

int ShutdownObjectPools() {
    if (!State().initialised)
        return 0;
    for (LONG i = 0; i < State().pools.count; ++i)
        FreePool(static_cast<ObjectPool*>(GetPointerAt(&State().pools, i)));
    ClearArray(&State().pools);
    FreeChunkedArray(&State().handles);
    // The old index describes entries of the table just freed. An empty one lets InitObjectPools
    // start again from nothing.
    FreeHandles() = tq::FreeSlotIndex();
    State().initialised = false;
    return 1;
}

// Object pools: fixed-size objects handed out from blocks of many, each also reachable through
// a 1-based handle in one process-wide handle table. Pools are shared by their identity
// (pool id, element size, elements per block).
#pragma once

#include <cstdint>

#include "foundation/chunked_array.h"
#include "foundation/pointer_list.h"

namespace tq {
struct OpenPoolBlocks;
class FreeSlotIndex;
}  // namespace tq

struct ObjectPool {
    WORD poolId;
    WORD elementSize;
    SHORT elementsPerBlock;
    PointerList blocks;  // PoolBlock*, in creation order
    // Owned: the blocks that have a free slot, in creation order, so that an allocation finds
    // the first of them without walking the full ones.
    tq::OpenPoolBlocks* openBlocks;
};

// Each slot is an 8-byte head, whose last 32-bit word is the in-use mark (1 in use, 0 free),
// followed by the object; the head keeps every object 8-byte aligned. The slots take whole
// pages of their own, so that the page of an address names the one block it can belong to.
struct PoolBlock {
    ObjectPool* pool;
    LONG freeSlots;
    LONG searchStart;  // every slot before it is in use
    DynArray slots;
    std::uint64_t sequence;  // creation order within the pool
    // Owned: which slots are free, so that the first of them is found without a walk over the
    // marks of the slots in use.
    tq::FreeSlotIndex* freeIndex;
};

struct PoolHandleEntry {
    PoolBlock* block;
    LONG slot;
    void* object;  // null: the entry is free
};

int InitObjectPools();
ObjectPool* FindOrCreateObjectPool(int poolId, int elementSize, int elementsPerBlock);
ObjectPool* CreateObjectPool(int poolId, int elementSize, int elementsPerBlock);
void* AllocPooledObject(ObjectPool* pool, DWORD* handle);
int FreePooledObject(DWORD handle);
void* GetPooledObject(DWORD handle);
int IsPooledAddress(const void* address);
int IsAddressInPoolBlock(const ObjectPool* pool, const void* address);
PoolBlock* AddPoolBlock(ObjectPool* pool);
void* TakePoolSlot(PoolBlock* block, LONG* slot);
int ReleasePoolSlot(PoolBlock* block, LONG slot);
int FreePoolBlock(PoolBlock* block);
void* GetPoolSlotObject(const PoolBlock* block, LONG slot);
int DestroyObjectPool(ObjectPool* pool);
int ShutdownObjectPools();

namespace tq {

// Gives back an object that has no handle (its handle entry could not be made).
int ReleasePooledAddress(ObjectPool* pool, const void* object);

}  // namespace tq

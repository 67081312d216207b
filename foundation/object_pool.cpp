#include "foundation/object_pool.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "foundation/application_closing.h"
#include "foundation/memory_block.h"

namespace {

constexpr SIZE_T kSlotHead = 8;
constexpr int kHandleChunk = 500;
constexpr DWORD kInUse = 1;

bool g_initialised = false;
PointerList g_pools;
ChunkedArray g_handles;
LONG g_freeHandles = 0;
LONG g_handleSearchStart = 0;

BYTE* SlotAt(const PoolBlock* block, LONG slot) {
    return block->slots.storage + static_cast<SIZE_T>(slot) * block->slots.elementSize;
}

DWORD MarkOf(const BYTE* slot) {
    DWORD mark;
    std::memcpy(&mark, slot + kSlotHead - sizeof(DWORD), sizeof mark);
    return mark;
}

void SetMark(BYTE* slot, DWORD mark) {
    std::memcpy(slot + kSlotHead - sizeof(DWORD), &mark, sizeof mark);
}

PoolHandleEntry* Entry(LONG index) {
    return static_cast<PoolHandleEntry*>(GetChunkedElement(&g_handles, index));
}

// The slot index of an object address in a block, or -1 when it is not the start of a slot's object.
LONG SlotOfAddress(const PoolBlock* block, const void* address) {
    if (!block->slots.storage)
        return -1;
    const auto* a = static_cast<const BYTE*>(address);
    const BYTE* begin = block->slots.storage;
    const BYTE* end = SlotAt(block, block->slots.count);
    if (a < begin + kSlotHead || a >= end)
        return -1;
    const SIZE_T offset = static_cast<SIZE_T>(a - begin) - kSlotHead;
    if (offset % block->slots.elementSize != 0)
        return -1;
    return static_cast<LONG>(offset / block->slots.elementSize);
}

// Every live block by the address of its slots, so that the live-object test of an address
// costs a lookup instead of a walk over every block of every pool.
std::map<const BYTE*, PoolBlock*>& BlocksByAddress() {
    static auto* blocks = new std::map<const BYTE*, PoolBlock*>();
    return *blocks;
}

// The block whose slots hold `address`, or null.
PoolBlock* BlockOfAddress(const void* address) {
    const auto* a = static_cast<const BYTE*>(address);
    auto& blocks = BlocksByAddress();
    auto it = blocks.upper_bound(a);
    if (it == blocks.begin())
        return nullptr;
    PoolBlock* block = std::prev(it)->second;
    return a < SlotAt(block, block->slots.count) ? block : nullptr;
}

void FreeBlockStorage(PoolBlock* block) {
    if (block->slots.storage)
        BlocksByAddress().erase(block->slots.storage);
    ClearArray(&block->slots);
    FreeBlock(block);
}

}  // namespace

int InitObjectPools() {
    if (g_initialised)
        return 1;
    if (!tq::InitArrayOfKind(&g_pools, sizeof(void*), 0, 16, 0))
        return 0;
    if (!InitChunkedArray(&g_handles, sizeof(PoolHandleEntry), kHandleChunk))
        return 0;
    g_freeHandles = 0;
    g_handleSearchStart = 0;
    g_initialised = true;
    return 1;
}

ObjectPool* CreateObjectPool(int poolId, int elementSize, int elementsPerBlock) {
    if (!InitObjectPools())
        return nullptr;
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
    return pool;
}

ObjectPool* FindOrCreateObjectPool(int poolId, int elementSize, int elementsPerBlock) {
    if (!InitObjectPools())
        return nullptr;
    for (LONG i = 0; i < g_pools.count; ++i) {
        auto* pool = static_cast<ObjectPool*>(GetPointerAt(&g_pools, i));
        if (pool->poolId == poolId && pool->elementSize == elementSize &&
            pool->elementsPerBlock == elementsPerBlock)
            return pool;
    }
    ObjectPool* pool = CreateObjectPool(poolId, elementSize, elementsPerBlock);
    if (pool && !AppendPointer(&g_pools, pool)) {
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
    const int stride = static_cast<int>(kSlotHead + ((pool->elementSize + 7u) & ~7u));
    if (!tq::InitArrayOfKind(&block->slots, stride, pool->elementsPerBlock, 0, 0) ||
        !AppendPointer(&pool->blocks, block)) {
        FreeBlockStorage(block);
        return nullptr;
    }
    block->slots.count = block->slots.capacity;
    BlocksByAddress()[block->slots.storage] = block;
    return block;
}

void* TakePoolSlot(PoolBlock* block, LONG* slot) {
    if (!block || block->freeSlots <= 0)
        return nullptr;
    for (LONG i = block->searchStart; i < block->slots.count; ++i) {
        BYTE* s = SlotAt(block, i);
        if (MarkOf(s) == 0) {
            SetMark(s, kInUse);
            --block->freeSlots;
            block->searchStart = i + 1;
            if (slot)
                *slot = i;
            return s + kSlotHead;
        }
    }
    return nullptr;
}

void* GetPoolSlotObject(const PoolBlock* block, LONG slot) {
    if (!block || slot < 0 || slot >= block->slots.count)
        return nullptr;
    return SlotAt(block, slot) + kSlotHead;
}

int FreePoolBlock(PoolBlock* block) {
    if (!block)
        return 0;
    RemovePointer(&block->pool->blocks, block);
    FreeBlockStorage(block);
    return 1;
}

int ReleasePoolSlot(PoolBlock* block, LONG slot) {
    if (!block || slot < 0 || slot >= block->slots.count)
        return 0;
    BYTE* s = SlotAt(block, slot);
    if (MarkOf(s) != kInUse)
        return 0;
    SetMark(s, 0);
    ++block->freeSlots;
    block->searchStart = std::min(block->searchStart, slot);
    if (block->freeSlots == block->slots.count)
        FreePoolBlock(block);
    return 1;
}

void* AllocPooledObject(ObjectPool* pool, DWORD* handle) {
    if (handle)
        *handle = 0;
    if (!pool || !g_initialised)
        return nullptr;
    PoolBlock* block = nullptr;
    for (LONG i = 0; i < pool->blocks.count && !block; ++i) {
        auto* b = static_cast<PoolBlock*>(GetPointerAt(&pool->blocks, i));
        if (b->freeSlots > 0)
            block = b;
    }
    if (!block)
        block = AddPoolBlock(pool);
    LONG slot = 0;
    void* object = TakePoolSlot(block, &slot);
    if (!object || !handle)
        return object;

    if (g_freeHandles == 0) {
        g_handleSearchStart = g_handles.count;
        if (!AddChunk(&g_handles))
            return object;
        g_freeHandles += kHandleChunk;
    }
    for (LONG i = g_handleSearchStart; i < g_handles.count; ++i) {
        PoolHandleEntry* entry = Entry(i);
        if (!entry->object) {
            *entry = PoolHandleEntry{block, slot, object};
            --g_freeHandles;
            g_handleSearchStart = i + 1;
            *handle = static_cast<DWORD>(i + 1);
            break;
        }
    }
    return object;
}

int FreePooledObject(DWORD handle) {
    if (handle == 0 || !g_initialised || IsApplicationClosing())
        return 0;
    if (handle > static_cast<DWORD>(g_handles.count))
        return 0;
    const LONG index = static_cast<LONG>(handle - 1);
    PoolHandleEntry* entry = Entry(index);
    if (!entry->object)
        return 0;
    ReleasePoolSlot(entry->block, entry->slot);
    *entry = PoolHandleEntry{};
    ++g_freeHandles;
    g_handleSearchStart = std::min(g_handleSearchStart, index);
    return 1;
}

void* GetPooledObject(DWORD handle) {
    if (handle == 0 || !g_initialised || handle > static_cast<DWORD>(g_handles.count))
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
    return slot >= 0 && MarkOf(SlotAt(block, slot)) == kInUse ? 1 : 0;
}

int IsPooledAddress(const void* address) {
    if (!g_initialised || !address)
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
    return slot >= 0 ? ReleasePoolSlot(block, slot) : 0;
}

int DestroyObjectPool(ObjectPool* pool) {
    if (!pool || !GetBlockHandle(pool))
        return 0;
    // Handles into the pool's blocks would otherwise name freed memory.
    if (g_initialised) {
        for (LONG i = 0; i < g_handles.count; ++i) {
            PoolHandleEntry* entry = Entry(i);
            if (entry->object && entry->block->pool == pool) {
                *entry = PoolHandleEntry{};
                ++g_freeHandles;
                g_handleSearchStart = std::min(g_handleSearchStart, i);
            }
        }
        RemovePointer(&g_pools, pool);
    }
    for (LONG i = 0; i < pool->blocks.count; ++i)
        FreeBlockStorage(static_cast<PoolBlock*>(GetPointerAt(&pool->blocks, i)));
    ClearArray(&pool->blocks);
    FreeBlock(pool);
    return 1;
}

int ShutdownObjectPools() {
    if (!g_initialised)
        return 0;
    for (LONG i = 0; i < g_pools.count; ++i) {
        auto* pool = static_cast<ObjectPool*>(GetPointerAt(&g_pools, i));
        for (LONG j = 0; j < pool->blocks.count; ++j)
            FreeBlockStorage(static_cast<PoolBlock*>(GetPointerAt(&pool->blocks, j)));
        ClearArray(&pool->blocks);
        FreeBlock(pool);
    }
    ClearArray(&g_pools);
    FreeChunkedArray(&g_handles);
    g_freeHandles = 0;
    g_handleSearchStart = 0;
    g_initialised = false;
    return 1;
}

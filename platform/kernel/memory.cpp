// Global memory blocks and private heaps over the C allocator. Every live block and heap is
// kept in a registry so that a stale or foreign handle is answered with a failure instead of
// being dereferenced, as the callers' live-block tests expect.
#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/handles.h"

namespace {

struct GlobalBlock {
    void* data = nullptr;  // null while discarded
    SIZE_T size = 0;
    UINT flags = 0;
    int locks = 0;
};

struct Heap {
    DWORD options = 0;
    SIZE_T maximum = 0;  // 0: growable
    SIZE_T committed = 0;
    struct Block {
        SIZE_T size;      // as asked for
        SIZE_T capacity;  // as allocated; a block shrunk in place keeps its room
    };
    std::unordered_map<void*, Block> blocks;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// A moveable block's handle comes from the handle space and its slot owns the block. A
// fixed block's handle is its data pointer, as callers may rely on; those are kept here.
// The two never meet: a moveable handle's low bits are never those of an allocated
// address.
constexpr tq::kernel::HandleTable<GlobalBlock> kMoveable(tq::kernel::HandleKind::GlobalMemory);
static_assert((static_cast<unsigned>(tq::kernel::HandleKind::GlobalMemory) &
               (alignof(std::max_align_t) - 1)) != 0);

std::unordered_map<HGLOBAL, std::shared_ptr<GlobalBlock>>& FixedBlocks() {
    static auto* map = new std::unordered_map<HGLOBAL, std::shared_ptr<GlobalBlock>>();
    return *map;
}
// Data pointer -> handle, for GlobalHandle.
std::unordered_map<const void*, HGLOBAL>& Pointers() {
    static auto* map = new std::unordered_map<const void*, HGLOBAL>();
    return *map;
}
constexpr tq::kernel::HandleTable<Heap> kHeaps(tq::kernel::HandleKind::Heap);

int g_failNext = 0;

bool ShouldFail() {
    if (g_failNext > 0) {
        --g_failNext;
        return true;
    }
    return false;
}

// Every block owns at least one byte so that a zero-sized fixed block still has an address.
void* RawAlloc(SIZE_T bytes) {
    return std::calloc(std::max<SIZE_T>(bytes, 1), 1);
}

void* RawRealloc(void* data, SIZE_T oldSize, SIZE_T newSize) {
    void* p = std::realloc(data, std::max<SIZE_T>(newSize, 1));
    if (p && newSize > oldSize)
        std::memset(static_cast<char*>(p) + oldSize, 0, newSize - oldSize);
    return p;
}

GlobalBlock* FindBlock(HGLOBAL mem) {
    if (!mem)
        return nullptr;
    if (GlobalBlock* block = kMoveable.Get(mem))
        return block;
    auto it = FixedBlocks().find(mem);
    return it == FixedBlocks().end() ? nullptr : it->second.get();
}

Heap* FindHeap(HANDLE heap) {
    return kHeaps.Get(heap);
}

// What a block costs its heap: the size rounded to 8 and a header, as a real heap spends.
SIZE_T HeapCost(SIZE_T bytes) {
    return ((bytes + 7) & ~SIZE_T{7}) + 8;
}

}  // namespace

namespace tq::test_hooks {
void FailNextAllocations(int n) {
    std::lock_guard lock(RegistryMutex());
    g_failNext = std::max(n, 0);
}
}  // namespace tq::test_hooks

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    std::lock_guard lock(RegistryMutex());
    if (ShouldFail())
        return nullptr;
    auto owned = std::make_shared<GlobalBlock>(GlobalBlock{nullptr, bytes, flags & ~GMEM_MODIFY, 0});
    GlobalBlock* block = owned.get();
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    if (!(moveable && bytes == 0)) {  // a moveable block of 0 bytes starts discarded
        block->data = RawAlloc(bytes);
        if (!block->data)
            return nullptr;
    }
    HGLOBAL handle;
    if (moveable) {
        void* data = block->data;
        handle = reinterpret_cast<HGLOBAL>(kMoveable.Add(std::move(owned)));
        if (!handle) {
            std::free(data);
            return nullptr;
        }
    } else {
        handle = block->data;
        FixedBlocks()[handle] = std::move(owned);
    }
    if (block->data)
        Pointers()[block->data] = handle;
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block)
        return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only the discardable attribute of a moveable block can change; a fixed block stays fixed.
        if (block->flags & GMEM_MOVEABLE)
            block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    const bool moveable = (block->flags & GMEM_MOVEABLE) != 0;
    if (moveable && bytes == 0) {
        if (block->locks > 0)
            return nullptr;
        if (block->data) {
            Pointers().erase(block->data);
            std::free(block->data);
            block->data = nullptr;
        }
        block->size = 0;
        return mem;
    }
    // A fixed or locked block moves only when the caller allows it; otherwise it is resized
    // in place, which here means shrinking (the bytes beyond stay allocated).
    const bool mayMove = (flags & GMEM_MOVEABLE) || (moveable && block->locks == 0);
    if (!mayMove && block->data) {
        if (bytes > block->size)
            return nullptr;
        block->size = bytes;
        return mem;
    }
    if (bytes > block->size && ShouldFail())
        return nullptr;
    void* data = block->data ? RawRealloc(block->data, block->size, bytes) : RawAlloc(bytes);
    if (!data)
        return nullptr;
    if (block->data)
        Pointers().erase(block->data);
    block->data = data;
    block->size = bytes;
    HGLOBAL handle = mem;
    if (!moveable && data != mem) {  // a fixed block that moved gets its new address as handle
        auto& fixed = FixedBlocks();
        std::shared_ptr<GlobalBlock> owned = std::move(fixed[mem]);
        fixed.erase(mem);
        handle = data;
        fixed[handle] = std::move(owned);
    }
    Pointers()[data] = handle;
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block)
        return mem;
    if (block->data) {
        Pointers().erase(block->data);
        std::free(block->data);
    }
    if (block->flags & GMEM_MOVEABLE)
        kMoveable.Remove(mem);
    else
        FixedBlocks().erase(mem);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block || !block->data)
        return nullptr;
    if (block->flags & GMEM_MOVEABLE)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block || block->locks == 0)
        return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    return block && block->data ? block->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
    if (!pointer)
        return nullptr;
    std::lock_guard lock(RegistryMutex());
    auto it = Pointers().find(pointer);
    return it == Pointers().end() ? nullptr : it->second;
}

UINT GlobalFlags(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block)
        return GMEM_INVALID_HANDLE;
    UINT result = static_cast<UINT>(std::min(block->locks, 255)) & GMEM_LOCKCOUNT;
    if (block->flags & GMEM_DISCARDABLE)
        result |= GMEM_DISCARDABLE;
    if (!block->data)
        result |= GMEM_DISCARDED;
    return result;
}

HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize) {
    std::lock_guard lock(RegistryMutex());
    if (ShouldFail())
        return nullptr;
    if (maximumSize != 0 && initialSize > maximumSize)
        return nullptr;
    auto heap = std::make_shared<Heap>();
    heap->options = options;
    heap->maximum = maximumSize;
    return reinterpret_cast<HANDLE>(kHeaps.Add(std::move(heap)));
}

BOOL HeapDestroy(HANDLE handle) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    for (auto& entry : heap->blocks)
        std::free(entry.first);
    kHeaps.Remove(handle);
    return TRUE;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap || ShouldFail())
        return nullptr;
    const SIZE_T cost = HeapCost(bytes);
    if (heap->maximum != 0 && heap->committed + cost > heap->maximum)
        return nullptr;
    (void)flags;  // blocks always come zero-filled, which HEAP_ZERO_MEMORY asks for
    void* p = RawAlloc(bytes);
    if (!p)
        return nullptr;
    heap->blocks[p] = {bytes, bytes};
    heap->committed += cost;
    return p;
}

LPVOID HeapReAlloc(HANDLE handle, DWORD flags, LPVOID mem, SIZE_T bytes) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap || !mem)
        return nullptr;
    auto it = heap->blocks.find(mem);
    if (it == heap->blocks.end())
        return nullptr;
    const SIZE_T oldSize = it->second.size;
    const SIZE_T oldCost = HeapCost(oldSize), newCost = HeapCost(bytes);
    if (bytes <= it->second.capacity) {
        // Fits the block's own room: it stays where it is.
        if (bytes > oldSize)
            std::memset(static_cast<char*>(mem) + oldSize, 0, bytes - oldSize);
        it->second.size = bytes;
        heap->committed = heap->committed - oldCost + newCost;
        return mem;
    }
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY)
        return nullptr;
    if (ShouldFail())
        return nullptr;
    if (heap->maximum != 0 && heap->committed - oldCost + newCost > heap->maximum)
        return nullptr;
    void* p = RawRealloc(mem, oldSize, bytes);
    if (!p)
        return nullptr;
    heap->blocks.erase(it);
    heap->blocks[p] = {bytes, bytes};
    heap->committed = heap->committed - oldCost + newCost;
    return p;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID mem) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    if (!mem)
        return TRUE;
    auto it = heap->blocks.find(mem);
    if (it == heap->blocks.end())
        return FALSE;
    heap->committed -= HeapCost(it->second.size);
    std::free(mem);
    heap->blocks.erase(it);
    return TRUE;
}

SIZE_T HeapSize(HANDLE handle, DWORD, LPCVOID mem) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap || !mem)
        return static_cast<SIZE_T>(-1);
    auto it = heap->blocks.find(const_cast<LPVOID>(mem));
    return it == heap->blocks.end() ? static_cast<SIZE_T>(-1) : it->second.size;
}

HANDLE GetProcessHeap() {
    static HANDLE heap = [] { return reinterpret_cast<HANDLE>(kHeaps.Add(std::make_shared<Heap>())); }();
    return heap;
}

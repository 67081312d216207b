// Global memory blocks and private heaps over the C allocator. Every live block and heap is
// kept in a registry so that a stale or foreign handle is answered with a failure instead of
// being dereferenced, as the callers' live-block tests expect.
#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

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

// Handle -> block; a fixed block's handle is its data pointer.
std::unordered_map<HGLOBAL, GlobalBlock*>& Handles() {
    static auto* map = new std::unordered_map<HGLOBAL, GlobalBlock*>();
    return *map;
}
// Data pointer -> handle, for GlobalHandle.
std::unordered_map<const void*, HGLOBAL>& Pointers() {
    static auto* map = new std::unordered_map<const void*, HGLOBAL>();
    return *map;
}
std::unordered_set<Heap*>& Heaps() {
    static auto* set = new std::unordered_set<Heap*>();
    return *set;
}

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
    auto it = Handles().find(mem);
    return it == Handles().end() ? nullptr : it->second;
}

Heap* FindHeap(HANDLE heap) {
    auto* h = static_cast<Heap*>(heap);
    return h && Heaps().count(h) ? h : nullptr;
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
    auto* block = new GlobalBlock{nullptr, bytes, flags & ~GMEM_MODIFY, 0};
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    if (!(moveable && bytes == 0)) {  // a moveable block of 0 bytes starts discarded
        block->data = RawAlloc(bytes);
        if (!block->data) {
            delete block;
            return nullptr;
        }
    }
    HGLOBAL handle = moveable ? static_cast<HGLOBAL>(block) : block->data;
    Handles()[handle] = block;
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
    if (!moveable) {  // a fixed block that moved gets its new address as handle
        Handles().erase(mem);
        handle = data;
        Handles()[handle] = block;
    }
    Pointers()[data] = handle;
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block)
        return mem;
    Handles().erase(mem);
    if (block->data) {
        Pointers().erase(block->data);
        std::free(block->data);
    }
    delete block;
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
    auto* heap = new Heap();
    heap->options = options;
    heap->maximum = maximumSize;
    Heaps().insert(heap);
    return heap;
}

BOOL HeapDestroy(HANDLE handle) {
    std::lock_guard lock(RegistryMutex());
    Heap* heap = FindHeap(handle);
    if (!heap)
        return FALSE;
    for (auto& entry : heap->blocks)
        std::free(entry.first);
    Heaps().erase(heap);
    delete heap;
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
    static HANDLE heap = [] {
        std::lock_guard lock(RegistryMutex());
        auto* h = new Heap();
        Heaps().insert(h);
        return static_cast<HANDLE>(h);
    }();
    return heap;
}

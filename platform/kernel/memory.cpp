// Global memory blocks and private heaps over the C allocator. Every live block and heap is
// kept in a registry so that a stale or foreign handle is answered with a failure instead of
// being dereferenced, as the callers' live-block tests expect.
//
// Most moveable blocks are a text or a record of a few hundred bytes, made by the thousand when
// a model file is read, so a small block costs no call of the C allocator: its bytes are cut
// from slabs in classes of 16 bytes and go back to their class when freed, and its record is
// cut from the same slabs, with no count of its own in the handle space. Its handle is
// written just before its bytes, so that finding a block from its address asks no table; only
// fixed and large blocks have their addresses registered in a flat table.
#include "platform/kernel/memory.h"

#include "platform/kernel/global_copy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/kernel/bulk_pages.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/poison.h"
#include "platform/kernel/short_lock.h"
#include "platform/kernel/word_map.h"

namespace {

struct GlobalBlock {
    void* data = nullptr;  // null while discarded
    SIZE_T size = 0;
    UINT flags = 0;
    int locks = 0;
    std::uint32_t room = 0;  // the bytes of a small chunk holding the data; 0: the C allocator's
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

// Every block and heap is made and ended under it; a model's reading takes it for every text.
constinit tq::kernel::ShortLock g_registryLock;

tq::kernel::ShortLock& RegistryMutex() {
    return g_registryLock;
}

// A moveable block's handle comes from the handle space and its slot owns the block. A
// fixed block's handle is its data pointer, as callers may rely on; those are kept here.
// The two never meet: a moveable handle's low bits are never those of an allocated
// address.
constexpr tq::kernel::HandleTable<GlobalBlock> kMoveable(tq::kernel::HandleKind::GlobalMemory);
static_assert((static_cast<unsigned>(tq::kernel::HandleKind::GlobalMemory) &
               (alignof(std::max_align_t) - 1)) != 0);

// A block's record; freed by whoever ends the block, under the registry's lock.
struct RecordDeleter {
    void operator()(GlobalBlock* block) const;
};
using BlockRecord = std::unique_ptr<GlobalBlock, RecordDeleter>;

std::unordered_map<HGLOBAL, BlockRecord>& FixedBlocks() {
    static auto* map = new std::unordered_map<HGLOBAL, BlockRecord>();
    return *map;
}
// Data pointer -> handle, for GlobalHandle.
tq::kernel::WordMap& Pointers() {
    static auto* map = new tq::kernel::WordMap();
    return *map;
}
tq::kernel::WordMap::Word Word(const void* p) {
    return reinterpret_cast<tq::kernel::WordMap::Word>(p);
}
constexpr tq::kernel::HandleTable<Heap> kHeaps(tq::kernel::HandleKind::Heap);

int g_failNext = 0;
int g_failAfter = -1;  // allocations to let through before the one that fails; -1 none

bool ShouldFail() {
    if (g_failNext > 0) {
        --g_failNext;
        return true;
    }
    if (g_failAfter >= 0) {
        return g_failAfter-- == 0;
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

// The small chunks: slabs cut in classes of kGrain bytes, each freed chunk kept for its class.
// Slabs are never given back; what a model held is there for the next one. A slab is a piece
// of the shared large pages, which a model's rows and handles fill as well: a slab is filled
// by thousands of blocks in a row, and one large page costs the system one fault where small
// pages cost hundreds, which on a virtual machine is most of a read. Only used under the
// registry's lock.
constexpr SIZE_T kGrain = 16;
constexpr SIZE_T kSmallMax = 4096;
constexpr SIZE_T kSlabBytes = tq::kernel::kBulkPieceBytes;

class SmallChunks {
public:
    // A chunk of at least `bytes` bytes, the first `bytes` of them zero but where the `count`
    // bytes at `source` are copied, from `at` on; null when memory ran out.
    void* Take(SIZE_T bytes, SIZE_T* room, const void* source = nullptr, SIZE_T count = 0, SIZE_T at = 0) {
        const SIZE_T cls = (std::max<SIZE_T>(bytes, 1) + kGrain - 1) / kGrain;
        *room = cls * kGrain;
        char* chunk;
        if (!spare_[cls].empty()) {
            chunk = spare_[cls].back();
            spare_[cls].pop_back();
        } else {
            if (left_ < *room && !NewSlab())
                return nullptr;
            chunk = next_;
            next_ += *room;
            left_ -= *room;
        }
        Expose(chunk, bytes, *room);
        Fill(chunk, bytes, source, count, at);
        return chunk;
    }

    void Give(void* chunk, SIZE_T room) {
        TQ_POISON(chunk, room);
        try {
            spare_[room / kGrain].push_back(static_cast<char*>(chunk));
        } catch (const std::bad_alloc&) {
            // Lost to this run rather than freed twice.
        }
    }

    // The first `bytes` bytes at `to`: a copy of what `source` holds, then zeros. Each byte is
    // written once, so that a text read into a new block costs one pass over fresh memory.
    static void Fill(void* to, SIZE_T bytes, const void* source, SIZE_T count, SIZE_T at = 0) {
        auto* p = static_cast<char*>(to);
        at = std::min(at, bytes);
        count = source ? std::min(count, bytes - at) : 0;
        std::memset(p, 0, at);
        if (count)
            std::memcpy(p + at, source, count);
        std::memset(p + at + count, 0, bytes - at - count);
    }

    // Only the first `bytes` of a chunk may be touched, as with any allocation of that size.
    static void Expose(void* chunk, SIZE_T bytes, SIZE_T room) {
        TQ_UNPOISON(chunk, bytes);
        TQ_POISON(static_cast<char*>(chunk) + bytes, room - bytes);
    }

    // Whether the address lies in one of the slabs.
    bool Holds(const void* p) const {
        const auto word = reinterpret_cast<tq::kernel::WordMap::Word>(p);
        return slabs_.Find(word & ~tq::kernel::WordMap::Word{kSlabBytes - 1}) != 0;
    }

private:
    bool NewSlab() {
        // What is left of the old slab is kept as spare chunks of the smallest class.
        for (; left_ >= kGrain; left_ -= kGrain, next_ += kGrain)
            Give(next_, kGrain);
        next_ = static_cast<char*>(tq::kernel::TakeBulkPiece());
        left_ = next_ ? kSlabBytes : 0;
        if (!next_)
            return false;
        try {
            slabs_.Put(reinterpret_cast<tq::kernel::WordMap::Word>(next_), 1);
        } catch (const std::bad_alloc&) {
            tq::kernel::GiveBulkPiece(next_);
            next_ = nullptr;
            left_ = 0;
            return false;
        }
        TQ_POISON(next_, kSlabBytes);
        return true;
    }

    std::array<std::vector<char*>, kSmallMax / kGrain + 1> spare_;
    tq::kernel::WordMap slabs_;  // the start of every slab
    char* next_ = nullptr;
    SIZE_T left_ = 0;
};

SmallChunks& Chunks() {
    static auto* chunks = new SmallChunks();
    return *chunks;
}

// A small chunk holding a block's bytes starts with the block's handle: one grain, so that the
// bytes keep the chunk's alignment. `room` counts the whole chunk.
constexpr SIZE_T kOwnerBytes = kGrain;
static_assert(sizeof(HGLOBAL) <= kOwnerBytes);

// A block's bytes, zero-filled or starting with a copy of `count` bytes at `source`: a small
// chunk or the C allocator's.
void* DataAlloc(SIZE_T bytes, std::uint32_t* room, const void* source = nullptr, SIZE_T count = 0) {
    if (bytes <= kSmallMax - kOwnerBytes) {
        SIZE_T taken = 0;
        char* chunk =
            static_cast<char*>(Chunks().Take(bytes + kOwnerBytes, &taken, source, count, kOwnerBytes));
        *room = static_cast<std::uint32_t>(taken);
        return chunk ? chunk + kOwnerBytes : nullptr;
    }
    *room = 0;
    if (!source)
        return RawAlloc(bytes);
    void* p = std::malloc(bytes);
    if (p)
        SmallChunks::Fill(p, bytes, source, count);
    return p;
}

void DataFree(void* data, SIZE_T room) {
    if (room) {
        Chunks().Give(static_cast<char*>(data) - kOwnerBytes, room);
    } else {
        std::free(data);
    }
}

// Makes the block's address lead back to its handle: in front of a small chunk's bytes, in the
// table for the others.
void RegisterData(void* data, SIZE_T room, HGLOBAL handle) {
    if (room) {
        std::memcpy(static_cast<char*>(data) - kOwnerBytes, &handle, sizeof handle);
    } else {
        Pointers().Put(Word(data), Word(handle));
    }
}

void UnregisterData(void* data, SIZE_T room) {
    if (!room)
        Pointers().Erase(Word(data));
}

// The moveable block whose bytes start at `p` in a small chunk, or null. The grain in front
// of any such address is read only once the address is known to lie in a slab, and the
// handle found there counts only when its block's bytes are at `p`: a stale address, or one
// inside another block, finds nothing.
HGLOBAL SmallBlockAt(const void* p) {
    const auto* bytes = static_cast<const char*>(p);
    const auto offset = Word(p) & (kSlabBytes - 1);
    if (offset < kOwnerBytes || offset % kGrain != 0 || !Chunks().Holds(p))
        return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // A freed chunk's grain stays poisoned.
    if (__asan_region_is_poisoned(const_cast<char*>(bytes) - kOwnerBytes, sizeof(HGLOBAL)))
        return nullptr;
#endif
    HGLOBAL handle = nullptr;
    std::memcpy(&handle, bytes - kOwnerBytes, sizeof handle);
    const GlobalBlock* block = kMoveable.Get(handle);
    return block && block->data == p ? handle : nullptr;
}

// New bytes beyond the old size are zero; a small chunk stays where it is while the size fits.
void* DataRealloc(void* data, std::uint32_t* room, SIZE_T oldSize, SIZE_T newSize) {
    if (*room == 0)
        return RawRealloc(data, oldSize, newSize);
    if (newSize + kOwnerBytes <= *room) {
        SmallChunks::Expose(static_cast<char*>(data) - kOwnerBytes, newSize + kOwnerBytes, *room);
        if (newSize > oldSize)
            std::memset(static_cast<char*>(data) + oldSize, 0, newSize - oldSize);
        return data;
    }
    std::uint32_t newRoom = 0;
    void* p = DataAlloc(newSize, &newRoom);
    if (!p)
        return nullptr;
    std::memcpy(p, data, oldSize);
    DataFree(data, *room);
    *room = newRoom;
    return p;
}

// Block records come from the small chunks as well: a model's texts are made by the ten
// thousand, and a record is a third of what a short text's block costs. The handle space
// holds them through a pointer that owns nothing and so has no count to keep: a record takes
// no count of its own, and neither making its handle nor ending it takes an atomic step,
// which once a process runs a second thread costs more than the rest of a short text's block;
// GlobalFree frees the record when it removes the handle.
static_assert(sizeof(GlobalBlock) <= 2 * kGrain);

std::shared_ptr<GlobalBlock> Unowned(GlobalBlock* block) {
    return std::shared_ptr<GlobalBlock>(std::shared_ptr<void>(), block);
}

void RecordDeleter::operator()(GlobalBlock* block) const {
    block->~GlobalBlock();
    Chunks().Give(block, (sizeof(GlobalBlock) + kGrain - 1) / kGrain * kGrain);
}

BlockRecord NewBlockRecord(SIZE_T size, UINT flags) {
    SIZE_T room = 0;
    void* p = Chunks().Take(sizeof(GlobalBlock), &room);
    return BlockRecord(p ? new (p) GlobalBlock{nullptr, size, flags, 0, 0} : nullptr);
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
    g_failAfter = -1;
}

void FailAllocationAfter(int skip) {
    std::lock_guard lock(RegistryMutex());
    g_failAfter = std::max(skip, 0);
}

bool AllocationFailureAhead() {
    std::lock_guard lock(RegistryMutex());
    return g_failAfter >= 0;
}
}  // namespace tq::test_hooks

namespace {

HGLOBAL AllocLocked(UINT flags, SIZE_T bytes, const void* source, SIZE_T count) {
    if (ShouldFail())
        return nullptr;
    BlockRecord owned = NewBlockRecord(bytes, flags & ~GMEM_MODIFY);
    if (!owned)
        return nullptr;
    GlobalBlock* block = owned.get();
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    if (moveable && bytes != 0) {  // a moveable block of 0 bytes starts discarded
        block->data = DataAlloc(bytes, &block->room, source, count);
        if (!block->data)
            return nullptr;
    } else if (!moveable) {
        // A fixed block's address is its handle, which must never look like a moveable
        // block's: it comes from the C allocator.
        block->data = RawAlloc(bytes);
        if (!block->data)
            return nullptr;
    }
    HGLOBAL handle;
    if (moveable) {
        void* data = block->data;
        const SIZE_T room = block->room;
        handle = reinterpret_cast<HGLOBAL>(kMoveable.Add(Unowned(block)));
        if (!handle) {
            if (data)
                DataFree(data, room);
            return nullptr;
        }
        owned.release();
    } else {
        handle = block->data;
        FixedBlocks()[handle] = std::move(owned);
    }
    if (block->data)
        RegisterData(block->data, block->room, handle);
    return handle;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    std::lock_guard lock(RegistryMutex());
    return AllocLocked(flags, bytes, nullptr, 0);
}

namespace tq {

HGLOBAL GlobalAllocCopy(const void* bytes, SIZE_T count, SIZE_T zeros) {
    std::lock_guard lock(RegistryMutex());
    return AllocLocked(GHND, count + zeros, bytes, count);
}

}  // namespace tq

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
            UnregisterData(block->data, block->room);
            DataFree(block->data, block->room);
            block->data = nullptr;
            block->room = 0;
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
    void* old = block->data;
    if (old)
        UnregisterData(old, block->room);
    void* data = old ? DataRealloc(old, &block->room, block->size, bytes) : DataAlloc(bytes, &block->room);
    if (!data) {
        if (old)
            RegisterData(old, block->room, mem);
        return nullptr;
    }
    block->data = data;
    block->size = bytes;
    HGLOBAL handle = mem;
    if (!moveable && data != mem) {  // a fixed block that moved gets its new address as handle
        auto& fixed = FixedBlocks();
        BlockRecord owned = std::move(fixed[mem]);
        fixed.erase(mem);
        handle = data;
        fixed[handle] = std::move(owned);
    }
    RegisterData(data, block->room, handle);
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard lock(RegistryMutex());
    GlobalBlock* block = FindBlock(mem);
    if (!block)
        return mem;
    if (block->data) {
        UnregisterData(block->data, block->room);
        DataFree(block->data, block->room);
    }
    if (block->flags & GMEM_MOVEABLE) {
        kMoveable.Remove(mem);
        RecordDeleter()(block);
    } else {
        FixedBlocks().erase(mem);
    }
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
    if (auto handle = Pointers().Find(Word(pointer)))
        return reinterpret_cast<HGLOBAL>(handle);
    return SmallBlockAt(pointer);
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

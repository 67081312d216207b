#include "foundation/row_store.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/records/record_table.h"
#include "platform/kernel/bulk_pages.h"
#include "platform/kernel/poison.h"

namespace tq {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
// A table's first block holds a few rows: many tables (a comparison's, a dialog's) never
// have more, and zeroing a page they never use is most of their cost. A table that grows past
// it goes on with the blocks it always had: powers of two from a page up to the large pieces.
constexpr std::size_t kFirstBlockRows = 4;
constexpr std::size_t kFirstBlockMax = 4096;
// Once its rows are gone, a table that had only a block up to this size keeps it.
constexpr std::size_t kKeptBlock = 4 * kFirstBlockMax;
// Past the first few blocks a table's rows go in pieces of shared large pages: a big model
// fills thousands of rows in a row, and one fault per 2 MB instead of one per 4 kB is most of
// the reading where faults are dear (virtual machines), while a small table takes no large
// page of its own.
constexpr std::size_t kLargestBlock = kernel::kBulkPieceBytes;

void* NewBlock(std::size_t size) {
    return size == kLargestBlock ? kernel::TakeBulkPiece() : std::calloc(1, size);
}

void FreeBlock(void* block, std::size_t size) {
    if (size == kLargestBlock)
        kernel::GiveBulkPiece(block);
    else
        std::free(block);
}

// In front of every row: its store and the size of its place.
struct alignas(kAlign) Slot {
    RowStore* store;
    std::size_t size;  // the whole place, this head included
};

std::size_t RoundUp(std::size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

struct RowStore {
    explicit RowStore(RecordTable* owner) : table(owner) {}
    RecordTable* table;  // null once the table let go
    std::size_t live = 0;
    struct Block {
        void* memory;
        std::size_t size;
    };
    std::vector<Block> blocks;
    std::size_t lastBlockSize = 0;
    char* next = nullptr;  // the unused end of the newest block
    char* end = nullptr;
    // Freed places by size; a table's rows have one size, or a few when columns were added.
    struct FreeList {
        std::size_t size;
        Slot* head;
    };
    std::vector<FreeList> free;

    ~RowStore() { Release(false); }

    // Frees the blocks; with keepSmall a block that is the only one and small stays, empty.
    void Release(bool keepSmall) {
        free.clear();
        const bool keep = keepSmall && blocks.size() == 1 && lastBlockSize <= kKeptBlock;
        if (keep) {
            // The block's unused end must stay zero, as a fresh block is.
            char* start = static_cast<char*>(blocks.front().memory);
            TQ_UNPOISON(start, lastBlockSize);
            std::memset(start, 0, static_cast<std::size_t>(next - start));
            next = start;
            end = next + lastBlockSize;
            TQ_POISON(next, lastBlockSize);
            return;
        }
        for (const Block& block : blocks) {
            TQ_UNPOISON(block.memory, block.size);
            FreeBlock(block.memory, block.size);
        }
        blocks.clear();
        lastBlockSize = 0;
        next = end = nullptr;
    }

    // A place of `size` bytes; `zeroed` tells whether it is still all zero, as places cut from
    // the unused end of a block are, so that a large table is not written over twice.
    Slot* Take(std::size_t size, bool* zeroed) {
        for (FreeList& list : free) {
            if (list.size == size && list.head) {
                Slot* slot = list.head;
                TQ_UNPOISON(slot, size);
                list.head = *reinterpret_cast<Slot**>(slot + 1);
                *zeroed = false;
                return slot;
            }
        }
        *zeroed = true;
        if (static_cast<std::size_t>(end - next) < size) {
            std::size_t blockSize = lastBlockSize
                                        ? std::min(std::max(lastBlockSize * 2, kFirstBlockMax), kLargestBlock)
                                        : std::min(std::bit_ceil(size * kFirstBlockRows), kFirstBlockMax);
            blockSize = std::max(blockSize, size);
            void* block = NewBlock(blockSize);
            if (!block)
                return nullptr;
            blocks.push_back({block, blockSize});
            lastBlockSize = blockSize;
            next = static_cast<char*>(block);
            end = next + blockSize;
            TQ_POISON(next, blockSize);
        }
        Slot* slot = reinterpret_cast<Slot*>(next);
        next += size;
        TQ_UNPOISON(slot, size);
        return slot;
    }

    void Give(Slot* slot) {
        const std::size_t size = slot->size;
        auto list = std::find_if(free.begin(), free.end(), [&](const FreeList& l) { return l.size == size; });
        if (list == free.end()) {
            free.push_back({size, nullptr});
            list = free.end() - 1;
        }
        slot->store = nullptr;
        *reinterpret_cast<Slot**>(slot + 1) = list->head;
        list->head = slot;
        TQ_POISON(slot, size);
    }
};

void* AllocTableRow(RecordTable* table, std::size_t bytes) {
    if (!table)
        return nullptr;
    if (!table->rowStore) {
        table->rowStore = new (std::nothrow) RowStore(table);
        if (!table->rowStore)
            return nullptr;
    }
    RowStore* store = table->rowStore;
    // Room behind the head for the free list's link, whatever the row's size.
    const std::size_t size = sizeof(Slot) + RoundUp(std::max(bytes, sizeof(Slot*)));
    bool zeroed = false;
    Slot* slot = store->Take(size, &zeroed);
    if (!slot)
        return nullptr;
    slot->store = store;
    slot->size = size;
    ++store->live;
    void* row = slot + 1;
    if (!zeroed)
        std::memset(row, 0, size - sizeof(Slot));
    return row;
}

void FreeTableRow(void* row) {
    if (!row)
        return;
    Slot* slot = static_cast<Slot*>(row) - 1;
    RowStore* store = slot->store;
    store->Give(slot);
    if (--store->live > 0)
        return;
    if (!store->table)
        delete store;
    else
        store->Release(true);
}

void* GrowNewestTableRow(void* row, std::size_t bytes, std::size_t more) {
    if (!row)
        return nullptr;
    Slot* slot = static_cast<Slot*>(row) - 1;
    RowStore* store = slot->store;
    char* place = reinterpret_cast<char*>(slot);
    if (bytes > slot->size - sizeof(Slot) || place + slot->size != store->next)
        return nullptr;
    const std::size_t size = sizeof(Slot) + RoundUp(std::max(bytes + more, sizeof(Slot*)));
    const std::size_t added = size > slot->size ? size - slot->size : 0;
    if (static_cast<std::size_t>(store->end - store->next) < added)
        return nullptr;
    // What the row holds past its bytes may be a block it grew by before; the unused end of a
    // block is zero already.
    char* from = static_cast<char*>(row) + bytes;
    std::memset(from, 0, std::min(place + slot->size, from + more) - from);
    TQ_UNPOISON(store->next, added);
    store->next += added;
    slot->size += added;
    return from;
}

bool IsInTableRow(const void* row, const void* p) {
    if (!row || !p)
        return false;
    const Slot* slot = static_cast<const Slot*>(row) - 1;
    const char* at = static_cast<const char*>(p);
    return at >= static_cast<const char*>(row) && at < reinterpret_cast<const char*>(slot) + slot->size;
}

bool HasLiveTableRows(const RecordTable* table) {
    return table && table->rowStore && table->rowStore->live > 0;
}

void DetachRowStore(RecordTable* table) {
    if (!table || !table->rowStore)
        return;
    RowStore* store = table->rowStore;
    table->rowStore = nullptr;
    if (store->live == 0)
        delete store;
    else
        store->table = nullptr;
}

}  // namespace tq

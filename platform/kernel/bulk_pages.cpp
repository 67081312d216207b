#include "platform/kernel/bulk_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/poison.h"

namespace tq::kernel {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

struct Pool {
    std::mutex mutex;
    char* next = nullptr;  // the untouched rest of the newest large page
    char* end = nullptr;
    void* given = nullptr;  // pieces given back, each holding the next one's address
};

Pool& ThePool() {
    static auto* pool = new Pool();  // never destroyed: pieces may be given back at exit
    return *pool;
}

// A new zero-filled large page, aligned to its size and advised to be backed as one; null
// when memory ran out. It is cut from a zero-filled block of the C allocator (which the system
// maps and so does not clear again), so that a leak check sees what the pieces point to; the
// room spared for the alignment is never touched.
char* NewLargePage() {
    auto* block = static_cast<char*>(std::calloc(1, 2 * kLargePage));
    if (!block)
        return nullptr;
    auto* page = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) &
                                         ~(kLargePage - 1));
    ::madvise(page, kLargePage, MADV_HUGEPAGE);
    return page;
}

}  // namespace

void* TakeBulkPiece() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (void* piece = pool.given) {
        TQ_UNPOISON(piece, kBulkPieceBytes);
        std::memcpy(&pool.given, piece, sizeof(void*));
        std::memset(piece, 0, kBulkPieceBytes);
        return piece;
    }
    if (pool.next == pool.end) {
        char* page = NewLargePage();
        if (!page)
            return nullptr;
        pool.next = page;
        pool.end = page + kLargePage;
        TQ_POISON(page, kLargePage);
    }
    void* piece = pool.next;
    pool.next += kBulkPieceBytes;
    TQ_UNPOISON(piece, kBulkPieceBytes);
    return piece;
}

void GiveBulkPiece(void* piece) {
    if (!piece)
        return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    TQ_UNPOISON(piece, kBulkPieceBytes);
    std::memcpy(piece, &pool.given, sizeof(void*));
    pool.given = piece;
    // Only the link stays readable, for the pool itself.
    TQ_POISON(static_cast<char*>(piece) + sizeof(void*), kBulkPieceBytes - sizeof(void*));
}

}  // namespace tq::kernel

#include "platform/kernel/bulk_pages.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/kernel/poison.h"

namespace tq::kernel {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;
// A process that has filled this many large pages is filling memory in bulk (a large model
// read): from then on a helper thread touches the next ones while the taker fills the current
// one. A model of 10 MB fills about eight: the helper must start early in it to take their
// first touch off the reader, while a process that fills one page alone keeps no helper and
// no page ahead.
constexpr int kPagesBeforeHelper = 4;
// Large pages the helper keeps touched ahead: what they cost when nothing more is taken, so
// a second only once the process holds many.
constexpr int kPagesAhead = 2;
constexpr int kPagesBeforeSecondAhead = 16;

struct Pool {
    std::mutex mutex;
    char* next = nullptr;  // the untouched rest of the newest large page
    char* end = nullptr;
    void* given = nullptr;  // pieces given back, each holding the next one's address
    int made = 0;           // large pages taken so far
    char* ready[kPagesAhead] = {};
    int readyCount = 0;
    int touching = 0;  // pages the helper is touching now
    enum class Helper { None, Running, Failed } helper = Helper::None;
    std::atomic<std::uint32_t> wanted{0};  // moved on whenever the helper should look again
};

Pool& ThePool() {
    static auto* pool = new Pool();  // never destroyed: pieces may be given back at exit
    return *pool;
}

// A new zero-filled large page, aligned to its size and advised to be backed as one; null
// when memory ran out. It is cut from a zero-filled block of the C allocator (which the system
// maps and so does not clear again), so that a leak check sees what the pieces point to; the
// room spared for the alignment is never touched.
char* NewLargePage(bool huge = true) {
    auto* block = static_cast<char*>(std::calloc(1, 2 * kLargePage));
    if (!block)
        return nullptr;
    auto* page = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) &
                                         ~(kLargePage - 1));
    if (huge)
        ::madvise(page, kLargePage, MADV_HUGEPAGE);
    return page;
}

// Fresh memory costs its first touch, which on a virtual machine is dear (the host backs the
// page only then): the helper pays it on another core while the taker fills the page before.
void Helper() {
    Pool& pool = ThePool();
    for (;;) {
        const std::uint32_t seen = pool.wanted.load(std::memory_order_acquire);
        bool touch = false;
        {
            std::lock_guard lock(pool.mutex);
            if (pool.helper != Pool::Helper::Running)
                return;
            const int ahead = pool.made >= kPagesBeforeSecondAhead ? kPagesAhead : 1;
            if (pool.readyCount + pool.touching < ahead) {
                ++pool.touching;
                touch = true;
            }
        }
        if (!touch) {
            pool.wanted.wait(seen, std::memory_order_acquire);
            continue;
        }
        char* page = NewLargePage();
        if (page) {
            for (std::size_t i = 0; i < kLargePage; i += kSmallPage)
                static_cast<volatile char*>(page)[i] = 0;
        }
        std::lock_guard lock(pool.mutex);
        --pool.touching;
        if (!page) {
            // Memory ran out: the taker makes its own pages, and finds out.
            pool.helper = Pool::Helper::Failed;
            return;
        }
        pool.ready[pool.readyCount++] = page;
    }
}

// A child process has no helper: its copy of the pool is left consistent (pages being touched
// at the fork are lost to it), and a helper of its own starts when it needs one.
void BeforeFork() {
    ThePool().mutex.lock();
}
void AfterForkInParent() {
    ThePool().mutex.unlock();
}
void AfterForkInChild() {
    Pool& pool = ThePool();
    pool.touching = 0;
    if (pool.helper == Pool::Helper::Running)
        pool.helper = Pool::Helper::None;
    pool.mutex.unlock();
}

// Under the pool's lock.
void StartHelper(Pool& pool) {
    static const bool handled = ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
    if (!handled) {
        pool.helper = Pool::Helper::Failed;
        return;
    }
    pool.helper = Pool::Helper::Running;
    try {
        std::thread(Helper).detach();
    } catch (const std::system_error&) {
        pool.helper = Pool::Helper::Failed;
    }
}

// The next large page, touched ahead when the helper had one ready; under the pool's lock.
char* TakeLargePage(Pool& pool) {
    // The first page is backed as it is used: a small model would otherwise hold a whole
    // large page, twice or more what its rows take.
    char* page = pool.readyCount > 0 ? pool.ready[--pool.readyCount] : NewLargePage(pool.made > 0);
    if (!page)
        return nullptr;
    ++pool.made;
    if (pool.helper == Pool::Helper::None && pool.made >= kPagesBeforeHelper) {
        StartHelper(pool);
    } else if (pool.helper == Pool::Helper::Running) {
        pool.wanted.fetch_add(1, std::memory_order_release);
        pool.wanted.notify_one();
    }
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
        char* page = TakeLargePage(pool);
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

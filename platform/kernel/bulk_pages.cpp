#include "platform/kernel/bulk_pages.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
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
// A large page is backed whole at its first touch, and a page touched ahead is backed whether
// or not it is filled: either costs up to a page beyond what is used, which a model of a few
// MB cannot afford (a 2 MB model holds about 3 MB). So a page is backed whole, or touched
// ahead by the helper thread, only where it will be filled: where pieces announced by
// ExpectBulkBytes fill it, or, in a process that never announced, once it has filled so many
// pages that one more is little beside them. Other pages are backed as their pieces are used.
constexpr int kPagesBeforeWhole = 8;
// Large pages the helper keeps touched ahead of a process that fills memory in bulk without
// announcing it. Once a process announces, only announced pieces have pages touched ahead: a
// model file's reading that outran its announcement held two pages it never filled at its
// end, a tenth of a 20 MB file.
constexpr int kPagesAhead = 2;
// Large pages the helper keeps touched ahead of announced pieces, as many as those fill whole:
// a model file read while the helper keeps one page ahead still paid most of its first
// touches itself whenever the helper's core was busy for a moment.
constexpr int kAnnouncedPagesAhead = 8;
constexpr int kPagesBeforeAhead = 16;
constexpr std::size_t kPiecesPerPage = kLargePage / kBulkPieceBytes;

struct Pool {
    std::mutex mutex;
    char* next = nullptr;  // the untouched rest of the newest large page
    char* end = nullptr;
    void* given = nullptr;  // pieces given back, each holding the next one's address
    std::size_t givenCount = 0;
    std::size_t expected = 0;  // pieces still to be taken, as the last ExpectBulkBytes said
    bool announced = false;    // whether ExpectBulkBytes was ever called
    std::size_t inUse = 0;     // pieces taken and not given back
    int made = 0;              // large pages taken so far
    char* ready[kAnnouncedPagesAhead] = {};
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

// Whether the pieces announced by ExpectBulkBytes fill a page beyond those at hand (given
// back, left in the current page, touched ahead already); under the pool's lock.
bool ExpectedFillsPage(const Pool& pool) {
    const std::size_t atHand = pool.givenCount +
                               static_cast<std::size_t>(pool.end - pool.next) / kBulkPieceBytes +
                               static_cast<std::size_t>(pool.readyCount + pool.touching) * kPiecesPerPage;
    return pool.expected >= atHand + kPiecesPerPage;
}

// Whether another large page should be touched ahead now; under the pool's lock. Unannounced,
// only once the taker has filled many pages: a process that takes one alone keeps no helper.
bool WantsPageAhead(const Pool& pool) {
    const int pending = pool.readyCount + pool.touching;
    if (!pool.announced && pool.made >= kPagesBeforeAhead && pending < kPagesAhead)
        return true;
    return pending < kAnnouncedPagesAhead && ExpectedFillsPage(pool);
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
            if (WantsPageAhead(pool)) {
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

// Has the helper look again at what the pool needs, started when a page is wanted ahead;
// under the pool's lock.
void WakeHelper(Pool& pool) {
    if (pool.helper == Pool::Helper::None && WantsPageAhead(pool)) {
        StartHelper(pool);
    } else if (pool.helper == Pool::Helper::Running) {
        pool.wanted.fetch_add(1, std::memory_order_release);
        pool.wanted.notify_one();
    }
}

// The next large page, touched ahead when the helper had one ready; under the pool's lock.
char* TakeLargePage(Pool& pool) {
    // A page that may not be filled is backed as it is used: a small model would otherwise
    // hold a whole large page, twice or more what its rows take.
    char* page = pool.readyCount > 0 ? pool.ready[--pool.readyCount]
                                     : NewLargePage((!pool.announced && pool.made >= kPagesBeforeWhole) ||
                                                    ExpectedFillsPage(pool));
    if (!page)
        return nullptr;
    ++pool.made;
    return page;
}

}  // namespace

void* TakeBulkPiece() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (pool.expected > 0)
        --pool.expected;
    if (void* piece = pool.given) {
        TQ_UNPOISON(piece, kBulkPieceBytes);
        std::memcpy(&pool.given, piece, sizeof(void*));
        --pool.givenCount;
        ++pool.inUse;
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
        WakeHelper(pool);
    }
    void* piece = pool.next;
    pool.next += kBulkPieceBytes;
    ++pool.inUse;
    TQ_UNPOISON(piece, kBulkPieceBytes);
    return piece;
}

void GiveBulkPiece(void* piece) {
    if (!piece)
        return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    --pool.inUse;
    TQ_UNPOISON(piece, kBulkPieceBytes);
    std::memcpy(piece, &pool.given, sizeof(void*));
    pool.given = piece;
    ++pool.givenCount;
    // Only the link stays readable, for the pool itself.
    TQ_POISON(static_cast<char*>(piece) + sizeof(void*), kBulkPieceBytes - sizeof(void*));
}

namespace test_hooks {

bool WaitForPageAhead(int milliseconds, int pages) {
    Pool& pool = ThePool();
    for (int waited = 0;; waited += 5) {
        {
            std::lock_guard lock(pool.mutex);
            if (pool.readyCount >= pages)
                return true;
        }
        if (waited >= milliseconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace test_hooks

void ExpectBulkBytes(std::size_t bytes) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.expected = bytes / kBulkPieceBytes;
    pool.announced = true;
    WakeHelper(pool);
}

std::size_t BulkBytesInUse() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.inUse * kBulkPieceBytes;
}

}  // namespace tq::kernel

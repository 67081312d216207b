/*
 * Exercises the Windows global memory and private heap calls: sizes, addresses, handles, zero
 * filling, refusals and forced allocation failures. The global tests follow a block from
 * allocation through locking and resizing to freeing, and look its handle up again from its
 * address along the way. Since a resize may move the bytes, they lock again for the new address
 * instead of going on with the old one. The heap tests create their own heaps and destroy them at
 * the end. One fixture serves both suites and resets the forced failures, which are state shared
 * by all tests in the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/global_copy.h"
#include "platform/kernel/memory.h"

namespace {

// Stops at the first byte that is not zero. A count of 0 gives true without reading the memory.
bool AllZero(const void* p, SIZE_T n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (SIZE_T i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// The two aliases below give this one fixture two suite names, so the global and the heap tests
// end with the same teardown.
class FailuresOff : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so a failure count that was not used up
    // cannot make allocations fail in the next test.
    void TearDown() override { tq::test_hooks::FailNextAllocations(0); }
};
using GlobalMemory = FailuresOff;
using PrivateHeap = FailuresOff;

TEST_F(GlobalMemory, FlagValuesAreWindowsOwn) {
    EXPECT_EQ(GMEM_MOVEABLE, 0x2u);
    // The combined flags follow from the single ones: GHND is 0x02 | 0x40 = 0x42, and GPTR equals
    // GMEM_ZEROINIT because GMEM_FIXED adds no bits.
    EXPECT_EQ(GMEM_ZEROINIT, 0x40u);
    EXPECT_EQ(GHND, 0x42u);
    EXPECT_EQ(GPTR, 0x40u);
    EXPECT_EQ(HEAP_ZERO_MEMORY, 0x8u);
}

TEST_F(GlobalMemory, MoveableBlockLocksCountAndFindsItsHandle) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h) << "a moveable handle is not its own data";
    EXPECT_TRUE(AllZero(p, 100));
    // A second lock gives the same address and raises the count to 2, which the GMEM_LOCKCOUNT
    // mask picks out of the flags.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    // The answer tells whether the block is still locked: the first unlock goes from 2 to 1 and is
    // true, the second from 1 to 0 and is false.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h)) << "unlocking an unlocked block";
    // Null means success here; on failure GlobalFree returns the handle it was given.
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(GlobalMemory, FixedBlockIsItsOwnHandle) {
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    // For a fixed block the handle is the data address, so locking and looking up the handle both
    // give back h.
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_TRUE(AllZero(h, 16));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(GlobalMemory, ReAllocKeepsContentsZeroesGrowthAndKeepsTheHandle) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, "abcdefgh", 8);
    // The block is still locked, so GMEM_MOVEABLE is what permits it to move. The handle must stay
    // the same even if the bytes do not.
    ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    // Locks again to learn the current address. From here on p serves only for comparing and
    // looking up, as its bytes may be gone.
    auto* q = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(q, "abcdefgh", 8), 0);
    EXPECT_TRUE(AllZero(q + 8, 4096 - 8));
    EXPECT_EQ(GlobalSize(h), 4096u);
    EXPECT_EQ(GlobalHandle(q), h);
    // Growth in place would leave p as the live start of the block, so the lookup is expected to
    // fail only after a move.
    if (q != p) {
        EXPECT_EQ(GlobalHandle(p), nullptr) << "the old address is no block any more";
    }
    GlobalFree(h);
}

// Small blocks and large ones come from different stores: a block resized across the line
// between them, or within its own room, keeps its bytes, zeroes what it gains and keeps its
// handle; a freed block's bytes are never seen by the next block of its size.
TEST_F(GlobalMemory, ResizingAcrossEverySizeKeepsBytesAndZeroesGrowth) {
    // The sizes sit on and next to 16 and 1024, where an error of one byte would show. Eight sizes
    // give 64 pairs, covering growth, shrinking and no change.
    const SIZE_T sizes[] = {1, 15, 16, 17, 1000, 1024, 1025, 5000};
    for (SIZE_T from : sizes) {
        for (SIZE_T to : sizes) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            HGLOBAL h = GlobalAlloc(GHND, from);
            auto* p = static_cast<unsigned char*>(GlobalLock(h));
            ASSERT_TRUE(AllZero(p, from));
            // The pattern runs from 1 to 251 and then starts again, so no byte is zero and kept
            // bytes cannot pass for cleared ones. Byte 256 holds 6 where byte 0 holds 1, so data
            // shifted by 256 shows too.
            for (SIZE_T i = 0; i < from; ++i)
                p[i] = static_cast<unsigned char>(i % 251 + 1);
            GlobalUnlock(h);
            // GMEM_ZEROINIT is not passed, yet the growth must be zero because the block was made
            // with GHND.
            ASSERT_EQ(GlobalReAlloc(h, to, GMEM_MOVEABLE), h);
            auto* q = static_cast<unsigned char*>(GlobalLock(h));
            EXPECT_EQ(GlobalSize(h), to);
            EXPECT_EQ(GlobalHandle(q), h);
            bool kept = true;
            // Only the part common to both sizes can survive: 1000 -> 16 compares 16 bytes, while
            // 1000 -> 1024 compares 1000 and then expects 24 zero bytes.
            for (SIZE_T i = 0; i < std::min(from, to); ++i)
                kept = kept && q[i] == static_cast<unsigned char>(i % 251 + 1);
            EXPECT_TRUE(kept);
            if (to > from) {
                EXPECT_TRUE(AllZero(q + from, to - from));
            }
            GlobalUnlock(h);
            EXPECT_EQ(GlobalFree(h), nullptr);
        }
    }
    // Fills a block, frees it and asks for the same size, which may well be given the same place.
    // The old 0xAB bytes must not show through.
    for (SIZE_T size : sizes) {
        HGLOBAL h = GlobalAlloc(GHND, size);
        std::memset(GlobalLock(h), 0xAB, size);
        GlobalFree(h);
        HGLOBAL next = GlobalAlloc(GHND, size);
        EXPECT_TRUE(AllZero(GlobalLock(next), size)) << size;
        GlobalFree(next);
    }
}

// Small blocks find their handle from what lies just before their bytes: an address inside a
// block, past its end, or after bytes that spell another live handle finds nothing, and
// neither does the old address of a block that moved, even once its place is used again.
TEST_F(GlobalMemory, OnlyTheStartOfALiveBlockFindsItsHandle) {
    HGLOBAL a = GlobalAlloc(GHND, 64);
    HGLOBAL b = GlobalAlloc(GHND, 64);
    auto* p = static_cast<char*>(GlobalLock(a));
    auto* q = static_cast<char*>(GlobalLock(b));
    ASSERT_EQ(GlobalHandle(p), a);
    ASSERT_EQ(GlobalHandle(q), b);
    std::memcpy(p, &b, sizeof b);  // a's bytes now look like the grain in front of b's
    // At offset 16 the 16 bytes in front of the address begin with the value of b, so a lookup
    // trusting those bytes alone would wrongly answer b. Offset 63 is the last byte of the block.
    for (int offset : {1, 8, 16, 32, 48, 63}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(GlobalHandle(p + offset), nullptr);
    }
    GlobalUnlock(a);
    ASSERT_EQ(GlobalReAlloc(a, 600, GMEM_MOVEABLE), a);
    auto* moved = static_cast<char*>(GlobalLock(a));
    // The rest of the test needs p to be an old address, so it stops here if the block grew in
    // place.
    ASSERT_NE(moved, p);
    EXPECT_EQ(GlobalHandle(moved), a);
    HGLOBAL c = GlobalAlloc(GHND, 64);
    auto* r = static_cast<char*>(GlobalLock(c));
    EXPECT_EQ(GlobalHandle(r), c);
    // The new block has the size that a had at first and may land on p. Then p is a live start
    // again and rightly finds c.
    if (r != p) {
        EXPECT_EQ(GlobalHandle(p), nullptr) << "the old address is no block any more";
    }
    for (HGLOBAL h : {a, b, c})
        GlobalFree(h);
}

TEST_F(GlobalMemory, FixedBlockMovesOnlyWhenAllowed) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    // Without GMEM_MOVEABLE a fixed block may only be resized where it stands, and 8 bytes cannot
    // become 1048576 there.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    EXPECT_EQ(GlobalSize(h), 8u) << "a refused resize leaves the block";
    EXPECT_EQ(GlobalReAlloc(h, 4, 0), h) << "shrinking happens in place";
    // The flag gives leave to move and does not turn the block into a moveable one: the result is
    // still its own handle. After the move h is no longer valid, so only the new handle is freed.
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalHandle(moved), moved);
    EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 20));
    GlobalFree(moved);
}

TEST_F(GlobalMemory, LockedBlockMovesOnlyWhenAllowed) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);
    // Size 0 with GMEM_MOVEABLE asks for the bytes to be discarded, which the outstanding lock
    // forbids.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), nullptr) << "a locked block is not discarded";
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
    // The lock taken before the move still counts, so this one makes two.
    void* q = GlobalLock(h);
    EXPECT_EQ(GlobalHandle(q), h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u) << "the lock count survives the move";
    (void)p;
    GlobalFree(h);
}

TEST_F(GlobalMemory, ZeroSizedMoveableBlockIsDiscarded) {
    // A moveable block of size 0 has a valid handle but no bytes, so locking gives null although
    // the allocation succeeded.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_NE(GlobalLock(h), nullptr);
    // The lock must be given up first, since a locked block refuses to be discarded.
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    GlobalFree(h);
}

TEST_F(GlobalMemory, ForeignStaleAndNullHandlesAreRefusedWithoutHarm) {
    int onStack = 7;
    HGLOBAL freed = GlobalAlloc(GHND, 10);
    void* freedData = GlobalLock(freed);
    GlobalFree(freed);
    auto junk = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x1234));
    // Takes in null, an address that was never a block, a freed handle, the address of freed bytes
    // and a made-up number. Each call must answer with its own failure value.
    for (HGLOBAL bad :
         {static_cast<HGLOBAL>(nullptr), static_cast<HGLOBAL>(&onStack), freed, freedData, junk}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalHandle(bad), nullptr);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalReAlloc(bad, 20, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalFree(bad), bad) << "failure gives the handle back";
    }
    // Shows that none of the calls wrote through the stack address.
    EXPECT_EQ(onStack, 7);
}

TEST_F(GlobalMemory, TestHookFailsTheNextAllocationsOnly) {
    tq::test_hooks::FailNextAllocations(2);
    // The count is shared by both kinds of allocation: GlobalAlloc uses the first failure,
    // HeapCreate the second, and the third request succeeds.
    EXPECT_EQ(GlobalAlloc(GHND, 10), nullptr);
    EXPECT_EQ(HeapCreate(HEAP_NO_SERIALIZE, 0, 0), nullptr);
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, nullptr);
    tq::test_hooks::FailNextAllocations(1);
    // Growing from 10 to 20 bytes uses up a forced failure as well, so the same call goes through
    // the second time.
    EXPECT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(h), 10u) << "a failed growth leaves the block as it was";
    EXPECT_NE(GlobalReAlloc(h, 20, GMEM_MOVEABLE), nullptr);
    GlobalFree(h);
}

// Blocks are made, grown, locked and ended from several threads at once, as a block handed to
// another thread may be: each keeps its own bytes and handle, and none is lost or handed out twice.
TEST_F(GlobalMemory, ThreadsMakeAndEndBlocksAtOnceWithoutMixingThem) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    // Each thread writes only its own element and the main thread reads them after the joins, so
    // the counters need no lock.
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            std::vector<HGLOBAL> held;
            for (int i = 0; i < kRounds; ++i) {
                // Begins with the thread number so that a block can be traced to its maker. Thread
                // 2 in round 45 makes "2:45xxxxx".
                const std::string text =
                    std::to_string(t) + ":" + std::to_string(i) + std::string(i % 40, 'x');
                HGLOBAL h = tq::GlobalAllocCopy(text.data(), text.size(), 1);
                // Every third block is resized to at least one byte more than its text, so the
                // text survives whole. In round 45 the 9 characters give 9 + 1 + 45 = 55 bytes.
                if (i % 3 == 0)
                    h = h ? GlobalReAlloc(h, text.size() + 1 + i % 300, GMEM_MOVEABLE) : nullptr;
                if (!h) {
                    ++faults[t];
                    continue;
                }
                held.push_back(h);
                // Blocks are ended in batches of 64, so the lives of many blocks from different
                // threads overlap.
                if (held.size() < 64)
                    continue;
                for (HGLOBAL old : held) {
                    const auto* p = static_cast<const char*>(GlobalLock(old));
                    // Adds 1 if the lock fails, the address finds another handle or the text
                    // starts with another thread's number. The null test comes first and keeps
                    // strncmp from reading null.
                    faults[t] += !p || GlobalHandle(p) != old ||
                                 std::strncmp(p, std::to_string(t).c_str(), std::to_string(t).size()) != 0;
                    GlobalUnlock(old);
                    faults[t] += GlobalFree(old) != nullptr;
                }
                held.clear();
            }
            // With no faults 3000 rounds make 46 full batches, and the last 56 blocks are freed
            // here.
            for (HGLOBAL old : held)
                faults[t] += GlobalFree(old) != nullptr;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
}

TEST_F(PrivateHeap, MaximumSizeRefusesWhatNoLongerFits) {
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0x20000, 0x20000);
    ASSERT_NE(heap, nullptr);
    std::vector<void*> blocks;
    // 0x20000 is 131072 bytes, enough for at most 131 blocks of 1000. The lower bound of 100
    // leaves room for bookkeeping, and the upper bound ends the loop should the maximum not be
    // kept.
    for (;;) {
        void* p = HeapAlloc(heap, HEAP_ZERO_MEMORY, 1000);
        if (!p)
            break;
        blocks.push_back(p);
        ASSERT_LT(blocks.size(), 200u) << "a 128 KB heap holds fewer than 200 blocks of 1000 bytes";
    }
    EXPECT_GT(blocks.size(), 100u);
    EXPECT_EQ(HeapAlloc(heap, 0, 0x30000), nullptr);
    ASSERT_TRUE(HeapFree(heap, 0, blocks.back()));
    blocks.pop_back();
    EXPECT_NE(HeapAlloc(heap, 0, 1000), nullptr) << "a freed block makes room again";
    EXPECT_TRUE(HeapDestroy(heap));  // frees every block; ASan reports any leak
}

TEST_F(PrivateHeap, ReAllocZeroesGrowthAndHonoursInPlaceOnly) {
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    auto* p = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 100));
    EXPECT_EQ(HeapSize(heap, 0, p), 100u);
    std::memset(p, 'x', 100);
    // Growth that would need a move is refused under this flag, and p stays valid at its old size.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 4000), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 100u);
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 90), p) << "shrinking stays in place";
    // Bytes 90 to 99 were filled with 'x' before the block shrank to 90. They count as growth now,
    // so zeroes are expected from 90 on and not from 100.
    auto* q = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 4000));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, q), 4000u);
    EXPECT_EQ(q[89], 'x');
    EXPECT_TRUE(AllZero(q + 90, 4000 - 90)) << "growth is zero, also where the shrunk bytes were";
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST_F(PrivateHeap, ForeignBlocksAndDestroyedHeapsAreRefused) {
    HANDLE heap = HeapCreate(0, 0, 0);
    HANDLE other = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(heap, 0, 10);
    int onStack = 0;
    // HeapSize reports failure as all ones, as 0 would be a possible size. The block belongs to
    // the other heap, so it is refused here.
    EXPECT_EQ(HeapSize(other, 0, p), static_cast<SIZE_T>(-1));
    EXPECT_FALSE(HeapFree(other, 0, p));
    EXPECT_FALSE(HeapFree(heap, 0, &onStack));
    EXPECT_EQ(HeapReAlloc(heap, 0, &onStack, 20), nullptr);
    // Freeing null is accepted as nothing to do, unlike freeing an unknown address.
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_FALSE(HeapDestroy(heap));
    EXPECT_EQ(HeapAlloc(heap, 0, 10), nullptr);
    // The block went with its heap, so neither the heap handle nor p may be found any more.
    EXPECT_EQ(HeapSize(heap, 0, p), static_cast<SIZE_T>(-1));
    EXPECT_TRUE(HeapDestroy(other));
    EXPECT_NE(GetProcessHeap(), nullptr);
    EXPECT_EQ(GetProcessHeap(), GetProcessHeap());
}

}  // namespace

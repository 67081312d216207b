/*
 * Exercises an allocator that takes blocks under 512 bytes from heaps of its own and makes larger
 * ones ordinary memory blocks. The caller keeps three things for a block: its pointer, the small
 * flag and the heap. Allocating and reallocating update the flag and the heap, and freeing needs
 * all three as they were last left. Heaps are shared state that opens when room runs out and goes
 * when the last block is freed, so the tests also watch the heap count. Allocation failures are
 * forced through a test hook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/small_block_heap.h"
#include "platform/kernel/memory.h"
#include "tests/foundation/box_log.h"

namespace {

// What an owner must remember about a block. The flag is both request and answer: it starts at 1
// to ask for a heap, and the allocator sets it to 0 with a null heap when it hands out a memory
// block instead.
struct SmallBlock {
    void* p = nullptr;
    int small = 1;
    HANDLE heap = nullptr;
};

class SmallBlockHeaps : public ::testing::Test {
protected:
    // Both the failure counter and the heaps outlive a test, so they are cleared here; otherwise a
    // test that stopped early could make the next one fail or upset its heap count.
    void TearDown() override {
        tq::test_hooks::FailNextAllocations(0);
        DestroySmallBlockHeaps();
    }
};

TEST_F(SmallBlockHeaps, BlocksUnder512BytesGoToAHeap) {
    SmallBlock a, b;
    a.p = AllocSmallBlock(511, &a.small, &a.heap);
    ASSERT_NE(a.p, nullptr);
    EXPECT_EQ(a.small, 1);
    EXPECT_NE(a.heap, nullptr);
    EXPECT_EQ(GetBlockHandle(a.p), nullptr) << "a heap block is no memory block";
    b.p = AllocSmallBlock(512, &b.small, &b.heap);
    EXPECT_EQ(b.small, 0);
    EXPECT_EQ(b.heap, nullptr);
    EXPECT_NE(GetBlockHandle(b.p), nullptr);
    SmallBlock c{nullptr, 0, nullptr};
    c.p = AllocSmallBlock(10, &c.small, &c.heap);
    EXPECT_EQ(c.small, 0) << "without the small flag a block is a memory block";
    // A size of 0 gives null. The result is compared and not stored, so c still points to its
    // 10-byte block for the release below.
    EXPECT_EQ(AllocSmallBlock(0, &c.small, &c.heap), nullptr);
    for (SmallBlock* s : {&a, &b, &c})
        EXPECT_EQ(FreeSmallBlock(s->p, s->small, s->heap), 1);
}

TEST_F(SmallBlockHeaps, FullHeapOpensASecondAndEmptiedHeapsAreDestroyed) {
    std::vector<SmallBlock> blocks(177);
    for (size_t i = 0; i < 176; ++i) {  // 176 x 256 = 45,056 bytes: exactly full
        blocks[i].p = AllocSmallBlock(256, &blocks[i].small, &blocks[i].heap);
        ASSERT_EQ(blocks[i].heap, blocks[0].heap) << i;
    }
    EXPECT_EQ(tq::SmallBlockHeapCount(), 1);
    // The 177th block finds no room and opens a second heap. Freeing the first 176 then removes
    // the first heap while this block keeps the second alive, so the count goes from 2 to 1 and
    // then to 0.
    blocks[176].p = AllocSmallBlock(256, &blocks[176].small, &blocks[176].heap);
    EXPECT_EQ(blocks[176].small, 1);
    EXPECT_NE(blocks[176].heap, blocks[0].heap);
    EXPECT_EQ(tq::SmallBlockHeapCount(), 2);
    for (size_t i = 0; i < 176; ++i)
        FreeSmallBlock(blocks[i].p, blocks[i].small, blocks[i].heap);
    EXPECT_EQ(tq::SmallBlockHeapCount(), 1);
    FreeSmallBlock(blocks[176].p, blocks[176].small, blocks[176].heap);
    EXPECT_EQ(tq::SmallBlockHeapCount(), 0);
}

TEST_F(SmallBlockHeaps, ReallocShrinksInPlaceGrowsOutAndKeepsContents) {
    SmallBlock s;
    s.p = AllocSmallBlock(100, &s.small, &s.heap);
    std::memset(s.p, 'q', 100);
    // Going from 100 to 90 bytes spares 10, too little to be worth a change, so the pointer stays.
    // Going to 80 spares 20, and from there on the returned pointer has to be taken as the block's
    // address.
    EXPECT_EQ(ReallocSmallBlock(s.p, 90, &s.small, &s.heap), s.p) << "fewer than 16 bytes spare";
    void* p = ReallocSmallBlock(s.p, 80, &s.small, &s.heap);
    ASSERT_NE(p, nullptr);
    s.p = p;
    EXPECT_EQ(s.small, 1);
    p = ReallocSmallBlock(s.p, 600, &s.small, &s.heap);
    ASSERT_NE(p, nullptr);
    s.p = p;
    EXPECT_EQ(s.small, 0) << "past 511 bytes the block becomes a memory block";
    EXPECT_EQ(s.heap, nullptr);
    EXPECT_NE(GetBlockHandle(s.p), nullptr);
    auto* bytes = static_cast<unsigned char*>(s.p);
    // The move to 600 bytes carries over the 80 bytes of the last size, and the 520 bytes after
    // them are zero. None of the 'q's that once lay beyond byte 80 may reappear.
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(bytes[i], 'q') << i;
    for (int i = 80; i < 600; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(tq::SmallBlockHeapCount(), 0) << "the heap emptied by the move is gone";
    EXPECT_EQ(FreeSmallBlock(s.p, s.small, s.heap), 1);
}

TEST_F(SmallBlockHeaps, FailedMoveLeavesTheOldBlockDescribedAsBefore) {
    SmallBlock s;
    s.p = AllocSmallBlock(100, &s.small, &s.heap);
    std::memset(s.p, 'z', 100);
    const HANDLE heap = s.heap;
    const std::string shown = tq::test::BoxTextsShownBy([&] {
        // The next allocation is made to fail, so the move has no target and null comes back. The
        // old pointer must not be overwritten with that result: the block is still alive, and its
        // flag and heap must still describe it for the final free.
        tq::test_hooks::FailNextAllocations(1);
        EXPECT_EQ(ReallocSmallBlock(s.p, 5000, &s.small, &s.heap), nullptr);
        tq::test_hooks::FailNextAllocations(0);
    });
    EXPECT_NE(shown.find("Can't allocate enough memory !!!"), std::string::npos);
    EXPECT_EQ(s.small, 1);
    EXPECT_EQ(s.heap, heap);
    EXPECT_EQ(static_cast<char*>(s.p)[99], 'z');
    EXPECT_EQ(FreeSmallBlock(s.p, s.small, s.heap), 1);
}

TEST_F(SmallBlockHeaps, HeapThatCannotBeCreatedFallsBackToMemoryBlocks) {
    tq::test_hooks::FailNextAllocations(1);  // the first heap
    SmallBlock s;
    EXPECT_EQ(tq::test::BoxTextsShownBy([&] { s.p = AllocSmallBlock(64, &s.small, &s.heap); }), "")
        << "heap failures show no box";
    ASSERT_NE(s.p, nullptr);
    EXPECT_EQ(s.small, 1) << "the first small block makes the heap that start-up could not";
    EXPECT_EQ(FreeSmallBlock(s.p, s.small, s.heap), 1);
    // The earlier failure was overcome because creating the heap was tried again for the first
    // block. Here the one attempt fails, so the block becomes a memory block and its flag turns to
    // 0.
    tq::test_hooks::FailNextAllocations(1);  // the emptied heap went; a new one cannot be made
    SmallBlock t;
    t.p = AllocSmallBlock(64, &t.small, &t.heap);
    ASSERT_NE(t.p, nullptr);
    EXPECT_EQ(t.small, 0);
    EXPECT_NE(GetBlockHandle(t.p), nullptr);
    EXPECT_EQ(FreeSmallBlock(t.p, t.small, t.heap), 1);
}

TEST_F(SmallBlockHeaps, RandomAllocationsKeepContentsAndBookkeeping) {
    struct Slot {
        SmallBlock block;
        size_t size = 0;
        unsigned char fill = 0;
    };
    std::vector<Slot> slots(150);
    // A fixed seed makes a failing step repeatable. Sizes run from 1 to 700, so blocks keep
    // crossing the 512-byte border in both directions.
    std::mt19937 random(20261214);
    auto check = [](const Slot& s) {
        auto* b = static_cast<const unsigned char*>(s.block.p);
        for (size_t i = 0; i < s.size; ++i)
            if (b[i] != s.fill)
                return false;
        return true;
    };
    // Each step picks a slot: an empty one is allocated, a filled one is freed about one time in
    // three and otherwise resized. Contents are checked before a block is freed or resized, which
    // reveals damage done by work on other blocks.
    for (int step = 0; step < 6000; ++step) {
        Slot& s = slots[random() % slots.size()];
        const size_t size = 1 + random() % 700;
        if (!s.block.p) {
            s.block = SmallBlock{};
            s.block.p = AllocSmallBlock(size, &s.block.small, &s.block.heap);
        } else if (random() % 3 == 0) {
            ASSERT_TRUE(check(s)) << step;
            ASSERT_EQ(FreeSmallBlock(s.block.p, s.block.small, s.block.heap), 1) << step;
            s.block.p = nullptr;
            continue;
        } else {
            ASSERT_TRUE(check(s)) << step;
            // What the allocator holds may exceed what was asked: a small shrink keeps the block.
            const size_t held =
                s.block.small ? HeapSize(s.block.heap, 0, s.block.p) : GetBlockSize(s.block.p);
            s.block.small = 1;  // the owner keeps asking for the heaps
            void* p = ReallocSmallBlock(s.block.p, size, &s.block.small, &s.block.heap);
            ASSERT_NE(p, nullptr) << step;
            s.block.p = p;
            auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < std::min(s.size, size); ++i)
                ASSERT_EQ(b[i], s.fill) << "contents kept, step " << step;
            for (size_t i = held; i < size; ++i)
                ASSERT_EQ(b[i], 0) << "growth is zero, step " << step;
        }
        ASSERT_NE(s.block.p, nullptr) << step;
        EXPECT_EQ(s.block.small, size < 512 ? 1 : 0) << step;
        s.size = size;
        s.fill = static_cast<unsigned char>(random());
        std::memset(s.block.p, s.fill, size);
    }
    for (Slot& s : slots) {
        if (!s.block.p)
            continue;
        ASSERT_TRUE(check(s));
        ASSERT_EQ(FreeSmallBlock(s.block.p, s.block.small, s.block.heap), 1);
    }
    EXPECT_EQ(tq::SmallBlockHeapCount(), 0) << "every heap goes with its last block";
}

TEST_F(SmallBlockHeaps, FreeRefusesNullAndForeignBlocks) {
    int onStack = 0;
    SmallBlock s;
    s.p = AllocSmallBlock(16, &s.small, &s.heap);
    // The flag decides how a pointer is looked up, so the stack address is tried both as a heap
    // block and as a memory block. Each is refused with 0.
    EXPECT_EQ(FreeSmallBlock(nullptr, 1, s.heap), 0);
    EXPECT_EQ(FreeSmallBlock(&onStack, 1, s.heap), 0);
    EXPECT_EQ(FreeSmallBlock(&onStack, 0, nullptr), 0);
    EXPECT_EQ(FreeSmallBlock(s.p, s.small, s.heap), 1);
    // Works because s was the only block of its heap: the first free removed that heap, so the
    // stale handle is no longer known and the second free is refused.
    EXPECT_EQ(FreeSmallBlock(s.p, s.small, s.heap), 0) << "the heap went with its last block";
}

}  // namespace

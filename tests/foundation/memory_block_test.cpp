/*
 * Tests memory blocks, which are addressed by pointer, and global handles through allocation,
 * resizing, release and failure. Both kinds report an allocation failure in a fatal box, but
 * differ in what a failed resize returns. To provoke failures the tests arm a hook that makes a
 * given number of coming allocations fail, while the text of the boxes is captured.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"
#include "tests/foundation/box_log.h"

namespace {

const char kOutOfMemory[] = "Can't allocate enough memory !!!";

bool AllZero(const void* p, SIZE_T n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (SIZE_T i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

// Runs `f` with the next `failures` allocations failing; gives the boxes it showed.
template <typename F>
std::string WithFailures(int failures, F f) {
    // The hook is set back to 0 after `f`, so a failure it did not use up cannot strike a later
    // test.
    return tq::test::BoxTextsShownBy([&] {
        tq::test_hooks::FailNextAllocations(failures);
        f();
        tq::test_hooks::FailNextAllocations(0);
    });
}

TEST(MemoryBlock, AllocatesZeroFilledLiveBlocks) {
    for (SIZE_T size : {SIZE_T{0}, SIZE_T{1}, SIZE_T{100}, SIZE_T{70000}}) {
        void* p = AllocBlock(size);
        ASSERT_NE(p, nullptr) << size;
        // A size of 0 still gives a real block, and a block may be larger than asked for.
        EXPECT_GE(GetBlockSize(p), size);
        EXPECT_TRUE(AllZero(p, size));
        EXPECT_NE(GetBlockHandle(p), nullptr);
        EXPECT_EQ(FreeBlock(p), 1);
        EXPECT_EQ(GetBlockHandle(p), nullptr) << "a freed block is no live block";
    }
}

TEST(MemoryBlock, RefusesWhatIsNoBlock) {
    char onStack[16] = "stack";
    void* freed = AllocBlock(8);
    FreeBlock(freed);
    // Null, a stack address and a freed block are all refused with 0 or null.
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(onStack), freed}) {
        EXPECT_EQ(FreeBlock(bad), 0);
        EXPECT_EQ(GetBlockSize(bad), 0u);
        EXPECT_EQ(GetBlockHandle(bad), nullptr);
    }
    // The return value does not reveal the refusal here, as it equals the pointer passed in.
    EXPECT_EQ(ReallocBlock(onStack, 100), onStack) << "no block: the pointer comes back unchanged";
    EXPECT_STREQ(onStack, "stack");
}

TEST(MemoryBlock, ReallocKeepsContentsAndZeroesGrowth) {
    char* p = static_cast<char*>(ReallocBlock(nullptr, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 100));
    std::memset(p, 'a', 100);
    // GrowBlock takes an increase and not a total: 100 + 5000 gives at least 5100 bytes, and the
    // 5000 new ones are zero.
    p = static_cast<char*>(GrowBlock(p, 5000));
    ASSERT_GE(GetBlockSize(p), 5100u);
    EXPECT_EQ(p[99], 'a');
    EXPECT_TRUE(AllZero(p + 100, 5000));
    EXPECT_EQ(EnsureBlockSize(p, 10), p) << "already big enough";
    FreeBlock(p);
}

TEST(MemoryBlock, FailedAllocationShowsTheFatalBoxAndGivesZero) {
    // The starting value is not null, so the null below must come from the call.
    void* p = reinterpret_cast<void*>(1);
    const std::string err = WithFailures(1, [&] { p = AllocBlock(10); });
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(err.find(kOutOfMemory), std::string::npos) << err;
    EXPECT_NE(err.find("Fatal Error"), std::string::npos) << err;
}

TEST(MemoryBlock, FailedReallocKeepsTheOldBlockWhole) {
    char* p = static_cast<char*>(AllocBlock(10));
    std::memcpy(p, "123456789", 10);
    void* q = nullptr;
    const std::string err = WithFailures(1, [&] { q = ReallocBlock(p, 100000); });
    // A failed resize returns the old pointer, never null at this point; a caller can notice the
    // failure by the unchanged size.
    EXPECT_EQ(q, p);
    EXPECT_EQ(GetBlockSize(p), 10u);
    EXPECT_STREQ(p, "123456789");
    EXPECT_NE(err.find(kOutOfMemory), std::string::npos);
    FreeBlock(p);
}

TEST(GlobalTextHandle, ReallocRules) {
    HGLOBAL h = AllocGlobalHandle(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReallocGlobalHandle(h, 0), h) << "size 0 leaves the handle";
    // `h` is not used after this, as resizing may replace the handle.
    HGLOBAL grown = ReallocGlobalHandle(h, 2000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(GlobalSize(grown), 2000u);
    HGLOBAL fresh = ReallocGlobalHandle(nullptr, 5);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GlobalSize(fresh), 5u);
    HGLOBAL failed = grown;
    // Handles differ from blocks: failure gives null while the old handle lives on. The result
    // therefore goes into a separate variable, or `grown` would be lost and never freed.
    const std::string err = WithFailures(1, [&] { failed = ReallocGlobalHandle(grown, 9000); });
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(GlobalSize(grown), 2000u) << "the old handle stays valid";
    EXPECT_NE(err.find(kOutOfMemory), std::string::npos);
    EXPECT_EQ(FreeGlobalHandle(grown), 1);
    EXPECT_EQ(FreeGlobalHandle(fresh), 1);
    EXPECT_EQ(FreeGlobalHandle(nullptr), 0);
    EXPECT_EQ(FreeGlobalHandle(fresh), 0) << "freed twice";
}

}  // namespace

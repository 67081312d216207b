#include <gtest/gtest.h>

#include <random>
#include <set>

#include "foundation/free_slot_index.h"

namespace {

// The lowest free slot matches a plain ordered set through growth and scattered marks, on
// sizes that end inside a word, on a word's edge and past a summary level's edge.
TEST(FreeSlotIndex, LowestFreeFollowsEveryMarkAndGrowth) {
    for (long size : {1L, 63L, 64L, 65L, 4095L, 4096L, 4097L, 300000L}) {
        tq::FreeSlotIndex index;
        std::set<long> free;
        std::mt19937 random(static_cast<unsigned>(size));
        long count = 0;
        for (int step = 0; count < size; ++step) {
            const long grown = std::min(size, count + 1 + static_cast<long>(random() % 5000));
            const bool newFree = step % 2 == 0;
            ASSERT_TRUE(index.Grow(grown, newFree));
            for (long s = count; newFree && s < grown; ++s)
                free.insert(s);
            count = grown;
            for (int i = 0; i < 200; ++i) {
                const long s = static_cast<long>(random() % static_cast<unsigned>(count));
                const bool f = random() % 2;
                index.SetFree(s, f);
                f ? (void)free.insert(s) : (void)free.erase(s);
                ASSERT_EQ(index.LowestFree(), free.empty() ? -1 : *free.begin()) << size << " " << s;
                ASSERT_EQ(index.IsFree(s), f);
            }
        }
        EXPECT_EQ(index.Count(), size);
        // Taking the lowest free slot again and again empties it in order.
        for (long expected : free) {
            ASSERT_EQ(index.LowestFree(), expected);
            index.SetFree(expected, false);
        }
        EXPECT_EQ(index.LowestFree(), -1) << size;
    }
}

TEST(FreeSlotIndex, SlotsOutsideTheRowAreNeitherFreeNorMarked) {
    tq::FreeSlotIndex index;
    EXPECT_EQ(index.LowestFree(), -1);
    index.SetFree(0, true);
    EXPECT_FALSE(index.IsFree(0));
    ASSERT_TRUE(index.Grow(10, false));
    index.SetFree(-1, true);
    index.SetFree(10, true);
    EXPECT_EQ(index.LowestFree(), -1);
    EXPECT_TRUE(index.Grow(5, true)) << "never shrinks";
    EXPECT_EQ(index.Count(), 10);
}

}  // namespace

#include "platform/kernel/word_map.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

using tq::kernel::WordMap;

// Runs of neighbouring keys (the pages of a block, addresses of blocks cut from one slab) put
// and erased in random order: every key keeps its value or is gone, whatever the entries
// shifted back over the holes that erasing left.
TEST(WordMap, AgreesWithAPlainMapThroughPutsAndErasesOfNeighbouringKeys) {
    WordMap map;
    std::unordered_map<WordMap::Word, WordMap::Word> expected;
    std::mt19937 random(17);
    for (int step = 0; step < 20000; ++step) {
        const WordMap::Word key = 0x7f0000 + random() % 3000 * ((step / 5000) % 2 ? 16 : 1);
        if (random() % 3 == 0) {
            map.Erase(key);
            expected.erase(key);
        } else {
            map.Put(key, key * 3 + step);
            expected[key] = key * 3 + step;
        }
        if (step % 997 == 0) {
            for (WordMap::Word k = 0x7f0000; k < 0x7f0000 + 3000 * 16; ++k) {
                auto it = expected.find(k);
                ASSERT_EQ(map.Find(k), it == expected.end() ? 0 : it->second) << k << " at step " << step;
            }
        }
    }
    EXPECT_EQ(map.Count(), expected.size());
    for (const auto& [key, value] : expected)
        map.Erase(key);
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_EQ(map.Find(0x7f0001), 0u);
}

TEST(WordMap, AnEmptyMapFindsAndErasesNothing) {
    WordMap map;
    EXPECT_EQ(map.Find(42), 0u);
    map.Erase(42);
    EXPECT_EQ(map.Count(), 0u);
}

}  // namespace

// The 2-3 tree of ids and the consolidation id maps over it: every key found and no other
// whatever the insertion order, keys of 64 bits, replace or keep, payloads that never move,
// and the maps' first-entry-wins rules, offsets and translations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "foundation/object_header.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/id_maps.h"
#include "repository/id_tree.h"

namespace tq::test {
namespace {

struct Payload {
    std::int64_t key;
    char tag[12];
};

struct TreeDeleter {
    void operator()(IdTree* t) const { FreeIdTree(t); }
};
using TreePtr = std::unique_ptr<IdTree, TreeDeleter>;

std::vector<std::int64_t> Keys(const std::string& order, int n) {
    std::vector<std::int64_t> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    if (order == "descending") {
        std::reverse(keys.begin(), keys.end());
    } else if (order == "shuffled") {
        std::shuffle(keys.begin(), keys.end(), std::mt19937(20261214));
    }
    // Spread the keys out so that the misses in between are real keys too.
    for (auto& k : keys) {
        k = k * 3 - 150000;
    }
    return keys;
}

TEST(IdTree, HundredThousandKeysInAnyOrderAreEachFoundAndNoOther) {
    constexpr int kCount = 100000;
    for (const std::string order : {"ascending", "descending", "shuffled"}) {
        TreePtr tree(CreateIdTree(sizeof(Payload), 200));
        ASSERT_NE(tree, nullptr);
        std::vector<std::int64_t> keys = Keys(order, kCount);
        for (std::int64_t k : keys) {
            Payload p{k, {}};
            ASSERT_TRUE(InsertIdTree(tree.get(), k, &p, false)) << order << " " << k;
        }
        EXPECT_EQ(IdTreeCount(tree.get()), kCount);
        EXPECT_LE(IdTreeDepth(tree.get()), 17) << order;  // log2 of 100,000
        int found = 0, strays = 0;
        for (std::int64_t k = -150000 - 3; k <= 3LL * kCount - 150000 + 3; ++k) {
            const auto* p = static_cast<const Payload*>(FindIdTree(tree.get(), k));
            bool stored = k % 3 == 0 && k > -150000 && k <= 3LL * kCount - 150000;
            if (p != nullptr && p->key == k && stored) {
                ++found;
            } else if (p != nullptr || stored) {
                ++strays;
            }
        }
        EXPECT_EQ(found, kCount) << order;
        EXPECT_EQ(strays, 0) << order;
    }
}

TEST(IdTree, KeysOfEveryRangeAreStored) {
    TreePtr tree(CreateIdTree(sizeof(Payload), 4));
    const std::int64_t keys[] = {2147483647LL, -5,           0, -2147483648LL,
                                 4000000000LL, 2000000007LL, 1, kIdTreeNoKey - 1};
    for (std::int64_t k : keys) {
        Payload p{k, {}};
        ASSERT_TRUE(InsertIdTree(tree.get(), k, &p, false)) << k;
    }
    for (std::int64_t k : keys) {
        const auto* p = static_cast<const Payload*>(FindIdTree(tree.get(), k));
        ASSERT_NE(p, nullptr) << k;
        EXPECT_EQ(p->key, k);
    }
    EXPECT_EQ(FindIdTree(tree.get(), 2147483646LL), nullptr);
    Payload none{};
    EXPECT_FALSE(InsertIdTree(tree.get(), kIdTreeNoKey, &none, false));
}

TEST(IdTree, AnExistingKeyIsKeptUnlessReplaceIsAsked) {
    // Storage of the caller's that held anything before.
    IdTree tree;
    std::memset(&tree, 0x5A, sizeof tree);
    ASSERT_TRUE(InitIntIdTree(&tree, 10));
    EXPECT_TRUE(InsertIntIdTree(&tree, 42, 1, false));
    EXPECT_FALSE(InsertIntIdTree(&tree, 42, 2, false));
    EXPECT_EQ(FindIntIdTree(&tree, 42), 1);
    EXPECT_TRUE(InsertIntIdTree(&tree, 42, 3, true));
    EXPECT_EQ(FindIntIdTree(&tree, 42), 3);
    EXPECT_EQ(FindIntIdTree(&tree, 43), 0);
    // A smaller second key becomes the root's left leaf; both stay found.
    EXPECT_TRUE(InsertIntIdTree(&tree, 7, 4, false));
    EXPECT_EQ(FindIntIdTree(&tree, 7), 4);
    EXPECT_EQ(FindIntIdTree(&tree, 42), 3);
    EXPECT_TRUE(FreeIntIdTree(&tree));
    EXPECT_EQ(FindIdTree(&tree, 7), nullptr);
    EXPECT_EQ(FindIdTree(nullptr, 7), nullptr);
    EXPECT_FALSE(InitIdTree(&tree, 0, 10));
}

TEST(IdTree, PayloadsKeepTheirAddressesAsTheTreeGrows) {
    TreePtr tree(CreateIdTree(sizeof(Payload), 3));
    std::vector<std::pair<std::int64_t, const void*>> seen;
    for (std::int64_t k = 5000; k > 0; k -= 7) {
        Payload p{k, {}};
        ASSERT_TRUE(InsertIdTree(tree.get(), k, &p, false));
        seen.emplace_back(k, FindIdTree(tree.get(), k));
    }
    for (auto& [k, address] : seen) {
        EXPECT_EQ(FindIdTree(tree.get(), k), address) << k;
    }
}

class IdMapsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetIdMapState(); }
    void TearDown() override { ResetIdMapState(); }
    static std::string Translate(const std::string& text) {
        HGLOBAL in = CopyTextToGlobalHandle(text.c_str());
        HGLOBAL out = TranslateIdList(in);
        GlobalFree(in);
        if (out == nullptr) {
            return "<none>";
        }
        std::string result(static_cast<const char*>(GlobalLock(out)));
        GlobalUnlock(out);
        GlobalFree(out);
        return result;
    }
};

TEST_F(IdMapsTest, TheFirstEntryOfAFileNumberStaysAndTakesTheSecondId) {
    ASSERT_TRUE(AddIdMapping(1, 4, "Client", "CLIENT", 17, 300, 301, 1, 2, 3));
    ASSERT_TRUE(AddIdMapping(2, 5, "Other", "OTHER", 17, 400, 401, 0, 0, 0));
    IdMapEntry* entry = FindIdMappingByFileNumber(17, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->code, "CLIENT");
    EXPECT_EQ(entry->dictId, 301);
    EXPECT_EQ(entry->extra3, 3);
    EXPECT_EQ(FindIdMappingByDictId(301, 4), entry);
    EXPECT_EQ(FindIdMappingByDictId(401, 0), entry);
    // The class must match when one is given; 0 never finds anything.
    EXPECT_EQ(FindIdMappingByFileNumber(17, 5), nullptr);
    EXPECT_EQ(FindIdMappingByDictId(301, 5), nullptr);
    EXPECT_EQ(FindIdMappingByFileNumber(0, 0), nullptr);
    EXPECT_EQ(FindIdMappingByDictId(0, 0), nullptr);
    EXPECT_FALSE(AddIdMapping(1, 4, nullptr, "X", 18, 0, 0, 0, 0, 0));
}

// A large run's maps grow many times over: every mapping is found by both keys, its entry
// where it was first put, no key in between finds one, and a claim holds for its object alone.
TEST_F(IdMapsTest, HundredThousandMappingsInAnyOrderAreEachFoundByBothKeysAndNoOther) {
    constexpr int kCount = 100000;
    std::vector<std::int64_t> keys = Keys("shuffled", kCount);
    // File number 0 names no object.
    keys.erase(std::remove(keys.begin(), keys.end(), 0), keys.end());
    std::vector<const IdMapEntry*> first;
    for (std::int64_t k : keys) {
        const std::string code = std::to_string(k);
        ASSERT_TRUE(AddIdMapping(1, 4, code.c_str(), code.c_str(), k, 0, k + 1000000, 0, 0, 0));
        first.push_back(FindIdMappingByFileNumber(k, 4));
        ASSERT_TRUE(ClaimDictionaryObject(k + 1000000, 4, k));
    }
    int strays = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::int64_t k = keys[i];
        const IdMapEntry* entry = FindIdMappingByFileNumber(k, 4);
        ASSERT_NE(entry, nullptr) << k;
        EXPECT_EQ(entry, first[i]) << k;
        EXPECT_EQ(entry->fileNumber, k);
        EXPECT_STREQ(entry->code, std::to_string(k).c_str());
        EXPECT_EQ(FindIdMappingByDictId(k + 1000000, 0), entry) << k;
        EXPECT_FALSE(IsDictionaryObjectClaimed(k + 1000000, 4, k)) << k;
        EXPECT_TRUE(IsDictionaryObjectClaimed(k + 1000000, 4, k + 1)) << k;
        strays += FindIdMappingByFileNumber(k + 1, 0) != nullptr;
        strays += FindIdMappingByDictId(k + 1000001, 0) != nullptr;
        strays += IsDictionaryObjectClaimed(k + 1000001, 0, 0);
    }
    EXPECT_EQ(strays, 0);
}

TEST_F(IdMapsTest, SubmodelsFarAboveObjectNumbersAreFoundUnderTheirOffsetKeys) {
    const std::int64_t subm = 1500000000;
    ASSERT_TRUE(AddIdMapping(0, 1, "Sales", "SALES", subm + kSubmodelIdOffset, subm + kSubmodelIdOffset,
                             subm + 1 + kSubmodelIdOffset, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(0, 4, "Object", "OBJ", subm, 0, 99, 0, 0, 0));
    const IdMapEntry* entry = FindIdMappingByFileNumber(subm + kSubmodelIdOffset, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->code, "SALES");
    EXPECT_EQ(entry->dictId - kSubmodelIdOffset, subm + 1);
    EXPECT_STREQ(FindIdMappingByFileNumber(subm, 0)->code, "OBJ");
    EXPECT_EQ(FindIdMappingByDictId(subm + 1 + kSubmodelIdOffset, 1), entry);
}

TEST_F(IdMapsTest, TranslationGivesTheDictionaryIdElseTheFileNumber) {
    ASSERT_TRUE(AddIdMapping(1, 4, "A", "A", 7, 0, 1200, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, 4, "B", "B", 8, 0, 0, 0, 0, 0));
    // Skipped: one whose dictionary id the run knows, one (matched by key) whose id it never
    // learnt; the second's file number must not pass for a dictionary id in a list.
    ASSERT_TRUE(AddIdMapping(OBJECT_STATUS_SKIPPED, 4, "C", "C", 10, 0, 1300, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(OBJECT_STATUS_SKIPPED, 4, "D", "D", 11, 0, 0, 0, 0, 0));
    EXPECT_EQ(TranslateFileNumber(7, 0), 1200);
    EXPECT_EQ(TranslateFileNumber(8, 4), 8);
    EXPECT_EQ(TranslateFileNumber(9, 0), 0);
    EXPECT_EQ(TranslateFileNumber(7, 5), 0);
    struct Case {
        const char* text;
        const char* ids;
    };
    const Case cases[] = {
        {"5\r\n\r\n7", "1200"},
        {"7\n8\r7\r\n", "1200\r\n8\r\n1200"},
        {"x7\r\n7x\r\n 7 \r\n99999999999\r\n-\r\n", "1200"},
        {"5\r\n6", "<none>"},
        {"", "<none>"},
        {"10\r\n11\r\n7", "1300\r\n1200"},
        {"11", "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Translate(c.text), c.ids) << c.text;
    }
    EXPECT_EQ(TranslateIdList(nullptr), nullptr);
}

// Every line a list loses is told with the reason, as the file writes it: one that is no object
// number (a wrapped 32-bit value would name another object), names none, names one the run
// deletes or one of a class the list may not name. Empty lines are no lines.
TEST_F(IdMapsTest, EveryLineTheTranslationDropsIsToldAsWritten) {
    ASSERT_TRUE(AddIdMapping(1, 4, "A", "A", 7, 0, 1200, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(OBJECT_STATUS_DELETED, 4, "B", "B", 8, 0, 1300, 0, 0, 0));
    ASSERT_TRUE(AddIdMapping(1, 5, "C", "C", 9, 0, 1400, 0, 0, 0));
    using Reason = DroppedLineReason;
    struct Case {
        const char* text;
        const char* ids;
        std::vector<std::pair<std::string, Reason>> dropped;
    };
    const Case cases[] = {
        {"7\r\n111x\r\n 4294967303 \r\n",
         "1200",
         {{"111x", Reason::NotANumber}, {"4294967303", Reason::NotANumber}}},
        {"x7\r\n-\r\n+\r\n7",
         "1200",
         {{"x7", Reason::NotANumber}, {"-", Reason::NotANumber}, {"+", Reason::NotANumber}}},
        {"5\r\n \r\n\r\n7\r\n0", "1200", {{"5", Reason::NamesNothing}, {"0", Reason::NamesNothing}}},
        {"8\r\n+7", "1200", {{"8", Reason::Deleted}}},
        {"9\r\n7", "1200", {{"9", Reason::OtherKind}}},
        {"\r\n\r\n7\r\n", "1200", {}},
    };
    for (const Case& c : cases) {
        HGLOBAL in = CopyTextToGlobalHandle(c.text);
        std::vector<DroppedListLine> dropped;
        HGLOBAL out = TranslateIdList(in, &dropped, [](std::int32_t classId) { return classId == 4; });
        GlobalFree(in);
        ASSERT_NE(out, nullptr) << c.text;
        EXPECT_STREQ(static_cast<const char*>(GlobalLock(out)), c.ids) << c.text;
        GlobalUnlock(out);
        GlobalFree(out);
        std::vector<std::pair<std::string, Reason>> told;
        for (const DroppedListLine& d : dropped) {
            told.emplace_back(d.line, d.reason);
        }
        EXPECT_EQ(told, c.dropped) << c.text;
    }
}

}  // namespace
}  // namespace tq::test

/*
 * Checks the order, eviction, flushing and lookup of a statement cache with 20 slots, where index
 * 0 holds the newest entry. NewStatementCacheEntry supplies a slot at the front, and the caller
 * then fills in its flags, connection, cursor and string id. The flags decide the entry's fate:
 * zero marks an empty slot, and the in-use bit protects an entry from eviction, though not from a
 * flush. The cache is shared by the tests, so the fixture destroys it before and after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dictionary_db/statement_cache.h"

namespace tq::test {
namespace {

// Entries here hold made-up cursors: dropping one frees no real statement.
class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override { DestroyStatementCache(nullptr); }
    void TearDown() override { DestroyStatementCache(nullptr); }

    // Returns null when the cache is full and no entry can be evicted. The cursor is derived from
    // the id, so id 7 gets cursor 100007.
    StatementCacheEntry* Add(DbConnection* c, std::uint32_t id, bool inUse) {
        StatementCacheEntry* e = NewStatementCacheEntry();
        if (e) {
            e->flags = kCacheEntryValid | (inUse ? kCacheEntryInUse : 0);
            e->connection = c;
            e->cursor = static_cast<DbCursor>(100000 + id);
            e->stringId = id;
        }
        return e;
    }

    // Lists ids by slot, with 0 for an empty one, so tests must not use 0 as an id.
    std::vector<std::uint32_t> Ids() {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < kStatementCacheSize; ++i) {
            const StatementCacheEntry* e = GetStatementCacheEntry(i);
            ids.push_back(e && e->flags ? e->stringId : 0);
        }
        return ids;
    }

    // Only the addresses matter here, as two different keys; neither connection is opened.
    DbConnection a_{}, b_{};
};

TEST_F(StatementCacheTest, FullCacheEvictsTheOldestFreeEntryAndKeepsTheOthersInOrder) {
    // Ids 1..20, newest first; only id 20 (index 0) is free.
    for (std::uint32_t id = 1; id <= 20; ++id) {
        ASSERT_NE(Add(&a_, id, id != 20), nullptr);
    }
    // Id 20 is the newest entry but the only free one, so it is evicted and 21 takes index 0; ids
    // 19 to 1 stay at indexes 1 to 19.
    ASSERT_NE(Add(&a_, 21, true), nullptr);
    std::vector<std::uint32_t> expected{21};
    for (std::uint32_t id = 19; id >= 1; --id) {
        expected.push_back(id);
    }
    EXPECT_EQ(Ids(), expected);
    EXPECT_EQ(FindCachedStatement(&a_, 20), nullptr);

    // With a free entry in the middle, that one goes and the newer ones move back.
    FindCachedStatement(&a_, 10)->flags &= ~kCacheEntryInUse;
    ASSERT_NE(Add(&a_, 22, true), nullptr);
    // Id 10 stood at index 10. Ids 21 and 19 to 11 each move back one slot to fill the gap, while
    // 9 to 1, behind it, stay put.
    EXPECT_EQ(Ids()[0], 22u);
    EXPECT_EQ(Ids()[1], 21u);
    EXPECT_EQ(FindCachedStatement(&a_, 10), nullptr);
    EXPECT_EQ(Ids()[19], 1u);
}

TEST_F(StatementCacheTest, FullCacheOfEntriesInUseRefusesANewOneAndEvictsNothing) {
    for (std::uint32_t id = 1; id <= 20; ++id) {
        ASSERT_NE(Add(&a_, id, true), nullptr);
    }
    std::vector<std::uint32_t> before = Ids();
    EXPECT_EQ(NewStatementCacheEntry(), nullptr);
    EXPECT_EQ(Ids(), before);
    int total = 0, occupied = 0, inUse = 0;
    ASSERT_TRUE(GetStatementCacheStats(&total, &occupied, &inUse));
    EXPECT_EQ(total, 20);
    EXPECT_EQ(occupied, 20);
    EXPECT_EQ(inUse, 20);
}

TEST_F(StatementCacheTest, FlushOfOneConnectionLeavesTheOthersInPlace) {
    Add(&a_, 1, false);
    Add(&b_, 2, false);
    Add(&a_, 3, true);
    Add(&b_, 4, true);
    // The slots hold 4, 3, 2, 1. Those of 3 and 1 are emptied, 3 even though it is in use, and the
    // gaps are not closed up.
    FlushStatementCache(nullptr, &a_);
    std::vector<std::uint32_t> ids = Ids();
    EXPECT_EQ(ids[0], 4u);
    EXPECT_EQ(ids[1], 0u);
    EXPECT_EQ(ids[2], 2u);
    EXPECT_EQ(ids[3], 0u);
    int occupied = 0;
    // A count the caller does not want may be passed as null.
    GetStatementCacheStats(nullptr, &occupied, nullptr);
    EXPECT_EQ(occupied, 2);
    // A null connection flushes the entries of every connection.
    FlushStatementCache(nullptr, nullptr);
    GetStatementCacheStats(nullptr, &occupied, nullptr);
    EXPECT_EQ(occupied, 0);
}

TEST_F(StatementCacheTest, LookupsFindTheNewestEntryOfAKey) {
    StatementCacheEntry* older = Add(&a_, 7, false);
    ASSERT_NE(older, nullptr);
    // The same key may be entered twice, here with the same cursor too, so both lookups have to
    // search from the newest entry.
    Add(&a_, 7, false);
    const StatementCacheEntry* newest = GetStatementCacheEntry(0);
    EXPECT_EQ(FindCachedStatement(&a_, 7), newest);
    EXPECT_EQ(FindCachedStatement(&b_, 7), nullptr);
    EXPECT_EQ(FindCachedStatementByCursor(100007), newest);
    EXPECT_EQ(FindCachedStatementByCursor(99), nullptr);
}

}  // namespace
}  // namespace tq::test

/*
 * Checks the bucketed hash table and the load id maps, which find objects by the ids they had in a
 * file. The table tests cover creation limits, collisions and use after clearing. The map tests
 * register pooled objects under ids, then look them up again after objects are freed and maps
 * recreated. Maps are created before objects are put into them, and both map tests free the maps
 * before they shut the pools down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/hash_table.h"
#include "foundation/object_pool.h"

namespace {

TEST(HashTable, RefusesBucketCountsOutsideOneTo256) {
    for (int buckets : {0, -1, 257})
        EXPECT_EQ(CreateHashTable(buckets, 4, 4), nullptr) << buckets;
    for (int buckets : {1, 256}) {
        HashTable* t = CreateHashTable(buckets, 4, 4);
        EXPECT_NE(t, nullptr) << buckets;
        EXPECT_EQ(FreeHashTable(t), 1);
    }
}

TEST(HashTable, FirstInsertedWinsAndCollidingKeysAreBothFound) {
    HashTable* t = CreateHashTable(101, sizeof(int), 2);
    struct Put {
        LONG key;
        int value;
    };
    // 3 and 104 leave the same remainder on 101 buckets (104 - 101 = 3), and so does 205, which is
    // looked up below without having been inserted. The second 5 is accepted, but a lookup still
    // gives the first value.
    for (Put p : {Put{5, 1}, Put{5, 2}, Put{3, 30}, Put{104, 1040}, Put{-1, 99}})
        ASSERT_EQ(InsertHashRecord(t, p.key, &p.value), 1);
    struct Find {
        LONG key;
        int value;  // 0: not found
    };
    for (Find f : {Find{5, 1}, Find{3, 30}, Find{104, 1040}, Find{-1, 99}, Find{7, 0}, Find{205, 0}}) {
        auto* v = static_cast<int*>(FindHashRecord(t, f.key));
        if (f.value == 0) {
            EXPECT_EQ(v, nullptr) << f.key;
        } else {
            ASSERT_NE(v, nullptr) << f.key;
            EXPECT_EQ(*v, f.value) << f.key;
        }
    }
    EXPECT_EQ(ClearHashTable(t), 1);
    EXPECT_EQ(FindHashRecord(t, 5), nullptr) << "a cleared table has no buckets";
    int v = 1;
    // Clearing leaves a table that refuses inserts but still has to be freed.
    EXPECT_EQ(InsertHashRecord(t, 5, &v), 0);
    EXPECT_EQ(FreeHashTable(t), 1);
    EXPECT_EQ(FreeHashTable(nullptr), 0);
    EXPECT_EQ(InsertHashRecord(nullptr, 1, &v), 0);
}

TEST(LoadIdMaps, FindLiveObjectsOnly) {
    ObjectPool* pool = FindOrCreateObjectPool(2048, 24, 100);
    DWORD h1 = 0, h2 = 0;
    void* a = AllocPooledObject(pool, &h1);
    void* b = AllocPooledObject(pool, &h2);
    int notPooled = 0;
    EXPECT_EQ(GetLoadIdObject1(1), nullptr) << "no map yet";
    ASSERT_EQ(CreateLoadIdMaps(), 1);
    EXPECT_EQ(PutLoadIdObject1(10, a), 1);
    EXPECT_EQ(PutLoadIdObject1(0, a), 0);
    EXPECT_EQ(PutLoadIdObject1(11, nullptr), 0);
    // An id of 0 means no entry in that map: this call fills map 1 and the next one map 2, which
    // is why looking up 20 in map 2 finds nothing.
    EXPECT_EQ(PutLoadIdObject12(20, 0, b), 1);
    EXPECT_EQ(PutLoadIdObject12(0, 21, b), 1);
    EXPECT_EQ(PutLoadIdObject12(1, 2, nullptr), 0);
    // Registering does not check that the object is pooled. The lookup does, so this succeeds and
    // the later get returns null.
    EXPECT_EQ(PutLoadIdObject3(30, &notPooled), 1);
    EXPECT_EQ(GetLoadIdObject1(10), a);
    EXPECT_EQ(GetLoadIdObject1(20), b);
    EXPECT_EQ(GetLoadIdObject2(21), b);
    EXPECT_EQ(GetLoadIdObject2(20), nullptr);
    EXPECT_EQ(GetLoadIdObject3(30), nullptr) << "only pooled objects are live";
    FreePooledObject(h1);
    EXPECT_EQ(GetLoadIdObject1(10), nullptr) << "freed since it was registered";
    EXPECT_EQ(CreateLoadIdMap2(), 1);
    EXPECT_EQ(GetLoadIdObject2(21), nullptr) << "a recreated map starts empty";
    EXPECT_EQ(GetLoadIdObject1(20), b);
    EXPECT_EQ(FreeLoadIdMaps(), 1);
    EXPECT_EQ(GetLoadIdObject1(20), nullptr);
    EXPECT_EQ(PutLoadIdObject1(20, b), 0);
    ShutdownObjectPools();
}

// A file of many objects: every id keeps its object while the map grows, negative and
// sparse ids included, and an id registered twice still gives its first object.
TEST(LoadIdMaps, KeepEveryObjectOfALargeFile) {
    ObjectPool* pool = FindOrCreateObjectPool(2049, 24, 1000);
    constexpr int kObjects = 20000;
    std::vector<void*> objects(kObjects);
    std::vector<DWORD> handles(kObjects);
    // Gives distinct ids: 0 becomes -1, 3 becomes -4, while 1 becomes 202 and 7 becomes 808. The
    // positive ones are multiples of 101, so 102 and 0 stay unregistered.
    auto idOf = [](int i) { return i % 3 == 0 ? -(i + 1) : (i + 1) * 101; };
    ASSERT_EQ(CreateLoadIdMaps(), 1);
    for (int i = 0; i < kObjects; ++i) {
        objects[i] = AllocPooledObject(pool, &handles[i]);
        ASSERT_EQ(PutLoadIdObject3(idOf(i), objects[i]), 1);
    }
    // 808 already belongs to object 7. The call reports success, and the loop below shows that
    // object 7 is still found.
    EXPECT_EQ(PutLoadIdObject3(idOf(7), objects[8]), 1);
    for (int i = 0; i < kObjects; ++i)
        ASSERT_EQ(GetLoadIdObject3(idOf(i)), objects[i]) << idOf(i);
    EXPECT_EQ(GetLoadIdObject3(102), nullptr);
    EXPECT_EQ(GetLoadIdObject3(0), nullptr);
    EXPECT_EQ(GetLoadIdObject1(idOf(1)), nullptr) << "the maps are apart";
    EXPECT_EQ(FreeLoadIdMaps(), 1);
    ShutdownObjectPools();
}

}  // namespace

/*
 * Checks an allocator that hands out equal-sized objects from blocks and names each one by a
 * handle. A pool owns its blocks, but handles are numbered across all pools, so the fixture shuts
 * the pools down before and after each test to start counting at 1 again. Allocation gives an
 * address and a handle; release and lookup go by the handle, while the address tests search the
 * blocks. Slots and handles are both reused lowest first, and a block disappears with its last
 * object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "foundation/application_closing.h"
#include "foundation/dyn_array.h"
#include "foundation/object_pool.h"

namespace {

class ObjectPools : public ::testing::Test {
protected:
    void SetUp() override { ShutdownObjectPools(); }
    void TearDown() override {
        // The closing flag is global and makes releases fail, so it must not stay set for the next
        // test.
        SetApplicationClosing(0);
        ShutdownObjectPools();
    }
};

TEST_F(ObjectPools, PoolsAreSharedByTheirIdentity) {
    // The second number is the object size and the third the objects per block; together with the
    // first they identify a pool. A difference in the third alone, 2000 against 1000, gives a
    // separate pool.
    ObjectPool* a = FindOrCreateObjectPool(1024, 32, 2000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindOrCreateObjectPool(1024, 32, 2000), a);
    ObjectPool* b = FindOrCreateObjectPool(1024, 32, 1000);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // CreateObjectPool does not look for an existing pool of the same identity, so its result
    // differs from the shared one and is destroyed by the test itself.
    ObjectPool* unlisted = CreateObjectPool(1024, 32, 2000);
    EXPECT_NE(unlisted, a);
    EXPECT_EQ(DestroyObjectPool(unlisted), 1);
}

TEST_F(ObjectPools, HandlesStartAtOneAndTheLowestIsReused) {
    ObjectPool* p = FindOrCreateObjectPool(7, 24, 10);
    ObjectPool* q = FindOrCreateObjectPool(8, 16, 10);
    DWORD h1 = 0, h2 = 0, h3 = 0;
    void* o1 = AllocPooledObject(p, &h1);
    void* o2 = AllocPooledObject(p, &h2);
    EXPECT_EQ(h1, 1u);
    EXPECT_EQ(h2, 2u);
    EXPECT_EQ(GetPooledObject(h1), o1);
    // Objects start at multiples of 8, whatever bookkeeping precedes them in the slot.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o1) % 8, 0u) << "objects are aligned for pointers";
    EXPECT_EQ(FreePooledObject(h1), 1);
    EXPECT_EQ(GetPooledObject(h1), nullptr);
    EXPECT_EQ(FreePooledObject(h1), 0) << "freed twice";
    // Handles belong to one numbering for all pools: 1 was freed in the first pool and is given to
    // an object of the second.
    AllocPooledObject(q, &h3);
    EXPECT_EQ(h3, 1u) << "the freed handle comes back first, from any pool";
    EXPECT_EQ(GetPooledObject(h2), o2);
    // Zero is no handle, 3 is the first number not yet given out, and 100000 lies far beyond the
    // numbers in use. A release must refuse each of them without touching the live handles 1 and
    // 2.
    for (DWORD bad : {0u, 3u, 100000u})
        EXPECT_EQ(FreePooledObject(bad), 0) << bad;
    EXPECT_EQ(GetPooledObject(0), nullptr);
    EXPECT_EQ(GetPooledObject(501), nullptr);
}

TEST_F(ObjectPools, BlocksComeAndGoWithTheirObjects) {
    // With 4 objects to a block, objects 0 to 3 fill the first block and object 4 sits alone in
    // the second. Freeing the first four therefore empties one block while the other stays.
    ObjectPool* p = FindOrCreateObjectPool(9, 8, 4);
    std::vector<DWORD> handles(5);
    std::vector<void*> objects(5);
    for (int i = 0; i < 5; ++i)
        objects[i] = AllocPooledObject(p, &handles[i]);
    EXPECT_EQ(GetArrayCount(&p->blocks), 2) << "the fifth object opens a second block";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FreePooledObject(handles[i]), 1);
    EXPECT_EQ(GetArrayCount(&p->blocks), 1) << "the emptied first block is freed";
    EXPECT_EQ(IsPooledAddress(objects[4]), 1);
    EXPECT_EQ(IsPooledAddress(objects[0]), 0);
}

TEST_F(ObjectPools, ReusedSlotKeepsItsPreviousBytes) {
    ObjectPool* p = FindOrCreateObjectPool(10, 16, 4);
    DWORD keep = 0, h = 0;
    AllocPooledObject(p, &keep);  // keeps the block alive
    auto* o = static_cast<char*>(AllocPooledObject(p, &h));
    std::memcpy(o, "previous", 9);
    FreePooledObject(h);
    // The handle pointer may be null when the caller does not need the handle. The slot is not
    // cleared on reuse, so whoever allocates must initialise the object.
    auto* again = static_cast<char*>(AllocPooledObject(p, nullptr));
    ASSERT_EQ(again, o);
    EXPECT_STREQ(again, "previous");
}

TEST_F(ObjectPools, LiveAddressTestRejectsFreedForeignAndInteriorAddresses) {
    ObjectPool* p = FindOrCreateObjectPool(11, 16, 8);
    DWORD h = 0, keep = 0;
    auto* o = static_cast<char*>(AllocPooledObject(p, &h));
    // The second object keeps the block alive after the first is freed. The last test below thus
    // meets a free slot in an existing block, not an address outside the blocks.
    AllocPooledObject(p, &keep);
    int onStack = 1;
    EXPECT_EQ(IsPooledAddress(o), 1);
    EXPECT_EQ(IsAddressInPoolBlock(p, o), 1);
    EXPECT_EQ(IsPooledAddress(o + 4), 0) << "inside an object is not an object";
    EXPECT_EQ(IsPooledAddress(&onStack), 0);
    EXPECT_EQ(IsPooledAddress(nullptr), 0);
    FreePooledObject(h);
    EXPECT_EQ(IsPooledAddress(o), 0);
}

// An allocation takes the first block, in creation order, that has a free slot, however many
// full blocks come before it, and makes a block only when every one is full.
TEST_F(ObjectPools, FreedSlotsAreTakenFromTheEarliestBlockBeforeANewBlockIsMade) {
    // Blocks of 4 put objects 0 to 3, 4 to 7 and 8 to 11 into three blocks. One slot is then freed
    // in each, last block first, so reuse in the order 2, 5, 9 shows that block order counts and
    // not the order of release.
    ObjectPool* p = FindOrCreateObjectPool(14, 16, 4);
    std::vector<DWORD> handles(12);
    std::vector<void*> objects(12);
    for (int i = 0; i < 12; ++i)
        objects[i] = AllocPooledObject(p, &handles[i]);
    ASSERT_EQ(GetArrayCount(&p->blocks), 3);
    FreePooledObject(handles[9]);  // the last block
    FreePooledObject(handles[5]);  // the middle one
    FreePooledObject(handles[2]);  // the first
    EXPECT_EQ(AllocPooledObject(p, &handles[2]), objects[2]);
    EXPECT_EQ(AllocPooledObject(p, &handles[5]), objects[5]);
    EXPECT_EQ(AllocPooledObject(p, &handles[9]), objects[9]);
    EXPECT_EQ(GetArrayCount(&p->blocks), 3) << "no block while one has room";
    DWORD extra = 0;
    // The twelve slots are taken again, so the thirteenth object needs a fourth block.
    void* fresh = AllocPooledObject(p, &extra);
    EXPECT_EQ(GetArrayCount(&p->blocks), 4);

    // A block emptied and freed in the middle is never handed out again; the blocks after it
    // keep their order.
    for (int i = 4; i < 8; ++i)
        FreePooledObject(handles[i]);
    // Objects 4 to 7 were the whole second block, so the count drops from 4 to 3.
    EXPECT_EQ(GetArrayCount(&p->blocks), 3);
    FreePooledObject(handles[10]);
    // The slot comes back in the old third block, ahead of the newest one, which also has room.
    // The handle need not be the old one: 5 to 8 were just freed, so handle 5 is given instead of
    // 11 and is stored for later use.
    EXPECT_EQ(AllocPooledObject(p, &handles[10]), objects[10]);
    EXPECT_EQ(IsPooledAddress(objects[4]), 0);
    FreePooledObject(extra);
    EXPECT_EQ(IsPooledAddress(fresh), 0);
}

// The live-object test of an address: exact for every object of every block, whatever lies
// around a block's slots.
TEST_F(ObjectPools, OnlyTheStartOfALiveObjectIsAPooledAddress) {
    ObjectPool* p = FindOrCreateObjectPool(15, 16, 8);  // slots of 24 bytes
    ObjectPool* q = FindOrCreateObjectPool(16, 16, 8);
    std::vector<char*> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back(static_cast<char*>(AllocPooledObject(p, nullptr)));
    char* other = static_cast<char*>(AllocPooledObject(q, nullptr));
    char* first = objects.front();
    // An object begins 8 bytes into its slot, which is why 16 bytes of object take 24 of slot. The
    // address 24 bytes after the last object has the right spacing but would be slot 8 of slots 0
    // to 7, so spacing alone does not prove an object.
    const struct {
        const char* what;
        const char* address;
        int pooled;
    } cases[] = {
        {"first object", first, 1},
        {"last object", objects.back(), 1},
        {"object of another pool", other, 1},
        {"the slots' first byte", first - 8, 0},
        {"the mark", first - 4, 0},
        {"where a ninth slot would be", objects.back() + 24, 0},
        {"past the slots on their last page", objects.back() + 3000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPooledAddress(c.address), c.pooled) << c.what;
    // This test is tied to one pool: an object of the first pool is pooled, yet not in a block of
    // the second.
    EXPECT_EQ(IsAddressInPoolBlock(q, first), 0);
    EXPECT_EQ(IsAddressInPoolBlock(p, first), 1);
}

TEST_F(ObjectPools, ReleasesAreIgnoredWhileTheApplicationCloses) {
    ObjectPool* p = FindOrCreateObjectPool(12, 16, 8);
    DWORD h = 0;
    void* o = AllocPooledObject(p, &h);
    SetApplicationClosing(1);
    // A release refused during closing changes nothing: the handle still finds its object, and the
    // same release succeeds once the flag is cleared.
    EXPECT_EQ(FreePooledObject(h), 0);
    EXPECT_EQ(GetPooledObject(h), o);
    SetApplicationClosing(0);
    EXPECT_EQ(FreePooledObject(h), 1);
}

TEST_F(ObjectPools, DestroyedPoolLeavesNoHandleToFreedMemory) {
    ObjectPool* p = FindOrCreateObjectPool(13, 16, 8);
    DWORD h = 0;
    AllocPooledObject(p, &h);
    // The object is still live when its pool goes, so destroying the pool must also withdraw the
    // handle. The same identity can then be used for a new pool.
    EXPECT_EQ(DestroyObjectPool(p), 1);
    EXPECT_EQ(GetPooledObject(h), nullptr);
    EXPECT_EQ(FreePooledObject(h), 0);
    EXPECT_NE(FindOrCreateObjectPool(13, 16, 8), nullptr);
}

TEST_F(ObjectPools, ArrayHeadersComeFromThePoolAndGoBack) {
    DynArray* a = CreateArray(4, 0, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->poolHandle, 0u);
    EXPECT_EQ(GetPooledObject(a->poolHandle), a);
    // The header holds its own pool handle, which DestroyArray gives back along with the header.
    // It is copied first because the header must not be read afterwards.
    const DWORD handle = a->poolHandle;
    EXPECT_EQ(DestroyArray(a), 1);
    EXPECT_EQ(GetPooledObject(handle), nullptr);
}

TEST_F(ObjectPools, RandomUseKeepsHandlesObjectsAndBlocksConsistent) {
    // Small blocks of 7 and 3 objects open and close often, and the two pools draw on the same
    // handles.
    ObjectPool* pools[] = {FindOrCreateObjectPool(20, 12, 7), FindOrCreateObjectPool(21, 40, 3)};
    std::map<DWORD, std::pair<char*, int>> live;  // handle -> object and its pool
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(5);
    for (int step = 0; step < 5000; ++step) {
        // Three steps in five allocate and two free, so the live set tends to grow while handles
        // and slots are still reused. An empty set forces an allocation, as there is nothing to
        // free.
        if (live.empty() || random() % 5 < 3) {
            const int which = random() % 2;
            DWORD h = 0;
            auto* o = static_cast<char*>(AllocPooledObject(pools[which], &h));
            ASSERT_NE(o, nullptr);
            ASSERT_NE(h, 0u);
            ASSERT_EQ(live.count(h), 0u) << "handle " << h << " handed out twice";
            for (auto& [other, entry] : live)
                ASSERT_NE(entry.first, o) << "object handed out twice";
            // The whole object is filled with the low byte of its handle. The sizes must match the
            // pools, 12 for the first and 40 for the second; a neighbour that overlapped could
            // then spoil the byte checked after the loop.
            std::memset(o, static_cast<char>(h), which ? 40 : 12);
            live[h] = {o, which};
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_EQ(FreePooledObject(it->first), 1);
            ASSERT_EQ(GetPooledObject(it->first), nullptr);
            live.erase(it);
        }
    }
    for (auto& [h, entry] : live) {
        ASSERT_EQ(GetPooledObject(h), entry.first);
        ASSERT_EQ(entry.first[0], static_cast<char>(h)) << "objects do not overlap";
        ASSERT_EQ(IsPooledAddress(entry.first), 1);
        ASSERT_EQ(IsAddressInPoolBlock(pools[entry.second], entry.first), 1);
        ASSERT_EQ(IsAddressInPoolBlock(pools[1 - entry.second], entry.first), 0);
    }
    for (auto& [h, entry] : live)
        ASSERT_EQ(FreePooledObject(h), 1);
    EXPECT_EQ(GetArrayCount(&pools[0]->blocks), 0) << "every block goes with its last object";
    EXPECT_EQ(GetArrayCount(&pools[1]->blocks), 0);
    DWORD h = 0;
    AllocPooledObject(pools[0], &h);
    EXPECT_EQ(h, 1u) << "the lowest handle first";
}

// Freed handles and slots scattered over many chunks and blocks come back lowest first,
// whatever order they were freed in.
TEST_F(ObjectPools, ScatteredFreesAreReusedLowestFirst) {
    // Blocks of 100 make thirty full blocks. Object i gets handle i + 1, because handles and slots
    // are both given out in rising order.
    ObjectPool* p = FindOrCreateObjectPool(17, 16, 100);
    std::vector<DWORD> handles(3000);
    std::vector<void*> objects(3000);
    for (int i = 0; i < 3000; ++i)
        objects[i] = AllocPooledObject(p, &handles[i]);
    ASSERT_EQ(handles.back(), 3000u);
    // Objects 499 and 500 lie on either side of a block boundary: the last slot of the fifth block
    // and the first of the sixth.
    const int freed[] = {2999, 1, 1500, 640, 499, 500, 63, 64, 2000};
    for (int i : freed)
        ASSERT_EQ(FreePooledObject(handles[i]), 1);
    std::vector<int> order(std::begin(freed), std::end(freed));
    std::sort(order.begin(), order.end());
    for (int i : order) {
        DWORD h = 0;
        EXPECT_EQ(AllocPooledObject(p, &h), objects[i]) << i;
        EXPECT_EQ(h, static_cast<DWORD>(i + 1));
    }
    DWORD next = 0;
    // Handle 3001 shows that the nine gaps below it were filled before the numbering went on.
    AllocPooledObject(p, &next);
    EXPECT_EQ(next, 3001u);
}

TEST_F(ObjectPools, NothingIsHandedOutBeforeThePoolsExistOrAfterShutdown) {
    EXPECT_EQ(AllocPooledObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetPooledObject(1), nullptr);
    EXPECT_EQ(FreePooledObject(1), 0);
    // SetUp has already shut the pools down, and a second shutdown finds nothing and answers 0.
    EXPECT_EQ(ShutdownObjectPools(), 0);
}

}  // namespace

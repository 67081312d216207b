/*
 * Builds lists of pooled objects, some marked deleted, and checks how walks, sorting, copying and
 * id text treat them. Each test starts with an empty list; Make allocates an object, fills it and
 * appends it, and Walk collects names with the walking function it is given. Two pieces of state
 * outlast a call and shape the results: the list's cursor and the global switch that lets walks
 * return deleted objects.
 */
#include "foundation/object_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/hash_table.h"
#include "foundation/memory_block.h"
#include "foundation/object_pool.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"

namespace {

// Objects in a pool, as a model file reader makes them.
class ObjectListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool = FindOrCreateObjectPool(3001, sizeof(ObjectHeader), 16);
        ASSERT_NE(pool, nullptr);
        list = CreatePointerList(4, 4);
        SetIncludeDeletedObjects(0);
    }
    void TearDown() override {
        SetIncludeDeletedObjects(0);
        // The list is destroyed while the pools still exist, because array headers can be pooled
        // objects too.
        DestroyArray(list);
        FreeLoadIdMaps();
        ShutdownObjectPools();
    }
    ObjectHeader* Make(LONG number, const char* name, LONG classId = 4, bool deleted = false) {
        DWORD handle = 0;
        auto* object = static_cast<ObjectHeader*>(AllocPooledObject(pool, &handle));
        object->fileNumber = number;
        object->classId = classId;
        // strncpy fills the rest of a short name with zeros, so the text ends properly even in a
        // slot with old bytes. Name and code get the same text, so sorting by either gives the
        // same order.
        std::strncpy(object->name, name, sizeof(object->name) - 1);
        std::strncpy(object->code, name, sizeof(object->code) - 1);
        object->status = deleted ? OBJECT_STATUS_DELETED : 0;
        handles.push_back(handle);
        AppendObjectPointer(list, object);
        return object;
    }
    std::vector<std::string> Walk(ObjectHeader* (*next)(PointerList*)) {
        std::vector<std::string> names;
        // A rewound cursor serves both directions: a forward walk starts at the first object and a
        // backward walk at the last.
        RewindArray(list);
        while (ObjectHeader* object = next(list))
            names.push_back(object->name);
        return names;
    }
    static std::string Text(HGLOBAL handle) {
        if (!handle)
            return "<none>";
        auto* p = static_cast<const char*>(GlobalLock(handle));
        // The search for the terminator stops at the end of the block, so text without one is not
        // read past it.
        std::string text(p, strnlen(p, GlobalSize(handle)));
        GlobalUnlock(handle);
        return text;
    }

    ObjectPool* pool = nullptr;
    PointerList* list = nullptr;
    std::vector<DWORD> handles;
};

using Names = std::vector<std::string>;

TEST_F(ObjectListsTest, WalksSkipDeletedObjectsUnlessTheSwitchIsOn) {
    Make(1, "first");
    Make(2, "second", 4, true);
    Make(3, "third");
    EXPECT_EQ(Walk(NextLiveObject), (Names{"first", "third"}));
    EXPECT_EQ(Walk(PrevLiveObject), (Names{"third", "first"}));
    SetIncludeDeletedObjects(1);
    EXPECT_EQ(GetIncludeDeletedObjects(), 1);
    EXPECT_EQ(Walk(NextLiveObject), (Names{"first", "second", "third"}));
    EXPECT_EQ(NextLiveObject(nullptr), nullptr);
}

TEST_F(ObjectListsTest, WalksByClass) {
    Make(1, "entity", 4);
    Make(2, "domain", 2);
    Make(3, "deleted entity", 4, true);
    Make(4, "other entity", 4);
    // A walk resumes from the list's cursor, so a new search begins with a rewind.
    RewindArray(list);
    EXPECT_STREQ(NextLiveObjectOfClass(list, 4)->name, "entity");
    EXPECT_STREQ(NextLiveObjectOfClass(list, 4)->name, "other entity");
    EXPECT_EQ(NextLiveObjectOfClass(list, 4), nullptr);
    RewindArray(list);
    EXPECT_STREQ(PrevLiveObjectOfClass(list, 2)->name, "domain");
    RewindArray(list);
    EXPECT_EQ(NextLiveObjectOfClass(list, 13), nullptr);  // absent: the walk ends rewound
    EXPECT_EQ(list->cursor, -1);
    // Positions count from zero, and a successful lookup moves the cursor to the object it found.
    EXPECT_STREQ(GetNthObject(list, 1)->name, "domain");
    EXPECT_EQ(list->cursor, 1);
    EXPECT_EQ(GetNthObject(list, 9), nullptr);
}

TEST_F(ObjectListsTest, SortsByFoldedNameOrCode) {
    Make(1, "beta");
    Make(2, "\xc9lan");  // Élan sorts with the E
    Make(3, "Alpha");
    Make(4, "gamma", 4, true);  // deleted objects are sorted too
    Make(5, "delta");
    EXPECT_EQ(SortObjectsByNameOrCode(list, 1), 1);
    // The switch makes the deleted gamma visible to the walk below; the sort had already placed
    // it.
    SetIncludeDeletedObjects(1);
    EXPECT_EQ(Walk(NextLiveObject), (Names{"Alpha", "beta", "delta", "\xc9lan", "gamma"}));
    EXPECT_EQ(SortObjectsByNameOrCode(nullptr, 1), 0);
}

TEST_F(ObjectListsTest, CopiesLiveObjects) {
    Make(1, "a");
    Make(2, "b", 4, true);
    Make(3, "c");
    PointerList* copy = CopyLiveObjectList(list);
    ASSERT_NE(copy, nullptr);
    // The deleted object is left out and the rest close up, so c moves from position 2 to position
    // 1.
    ASSERT_EQ(GetArrayCount(copy), 2);
    EXPECT_STREQ(static_cast<ObjectHeader*>(GetPointerAt(copy, 1))->name, "c");
    EXPECT_EQ(copy->growthStep, list->growthStep);
    DestroyArray(copy);
}

TEST_F(ObjectListsTest, IdTextRoundTripsThroughTheLoadIdMap) {
    ASSERT_EQ(CreateLoadIdMaps(), 1);
    ObjectHeader* a = Make(12, "twelve");
    ObjectHeader* gone = Make(13, "deleted", 4, true);
    ObjectHeader* b = Make(40, "forty");
    // The deleted object is registered too, so its absence later shows that it was filtered out
    // and not merely unknown.
    for (ObjectHeader* o : {a, gone, b})
        PutLoadIdObject1(o->fileNumber, o);

    HGLOBAL text = ObjectIdsToText(list);
    EXPECT_EQ(Text(text), "12\r\n40");
    PointerList* back = ObjectListFromIdText(text);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(GetArrayCount(back), 2);
    EXPECT_EQ(GetPointerAt(back, 0), a);
    EXPECT_EQ(GetPointerAt(back, 1), b);
    DestroyArray(back);
    FreeGlobalHandle(text);

    // Deleted objects never come back, whatever the switch says; unknown numbers are skipped.
    SetIncludeDeletedObjects(1);
    // Line feeds, a lone carriage return and an empty line are accepted between numbers. 13 is
    // deleted and 999 unknown, which leaves 40.
    HGLOBAL other = CopyTextToGlobalHandle("13\n\n999\r40");
    back = ObjectListFromIdText(other);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(GetArrayCount(back), 1);
    EXPECT_EQ(GetPointerAt(back, 0), b);
    DestroyArray(back);
    FreeGlobalHandle(other);

    // When no number leads to a live object the answer is null, not an empty list.
    HGLOBAL none = CopyTextToGlobalHandle("999");
    EXPECT_EQ(ObjectListFromIdText(none), nullptr);
    FreeGlobalHandle(none);
}

TEST_F(ObjectListsTest, AnEmptyListHasNoIdText) {
    Make(1, "deleted", 4, true);
    EXPECT_EQ(ObjectIdsToText(list), nullptr);
    // A null object is refused with 0.
    EXPECT_EQ(AppendObjectPointer(list, nullptr), 0);
    EXPECT_EQ(InsertObjectPointer(nullptr, 0, list), 0);
}

}  // namespace

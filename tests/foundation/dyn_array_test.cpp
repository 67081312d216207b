/*
 * Checks three containers, the growable array, the pointer list built on it and the chunked array,
 * by editing them and comparing contents, capacity and cursor with literal values or a std::vector
 * model. Each array carries one cursor that stepping, seeking, removing, pushing and popping
 * share, so a full walk in the middle of a test loses the position. The storage kind and the
 * allocation failures are process-wide settings made before the call they affect. Arrays are
 * destroyed by the test that made them, and the heap counts are read after that.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/chunked_array.h"
#include "foundation/dyn_array.h"
#include "foundation/memory_block.h"
#include "foundation/pointer_list.h"
#include "foundation/small_block_heap.h"
#include "platform/kernel/memory.h"
#include "tests/foundation/box_log.h"

namespace {

// Collects the contents through the array's own cursor, so any position set before is lost. The
// loop ends on the null that follows the last element, and that leaves the cursor at -1 again.
std::vector<int> Walk(DynArray* a) {
    std::vector<int> seen;
    RewindArray(a);
    while (auto* e = static_cast<int*>(NextArrayElement(a)))
        seen.push_back(*e);
    return seen;
}

// Starts with no reserved elements, so the first append makes the first reservation. The address
// of the loop variable is passed each time, which works because the array copies the bytes. The
// caller destroys the result.
DynArray* IntArray(std::initializer_list<int> values, int step = 4) {
    DynArray* a = CreateArray(sizeof(int), 0, step);
    for (int v : values)
        AppendArrayElement(a, &v);
    return a;
}

TEST(DynArray, GrowsByItsStepAfterTheFirstReservation) {
    struct Case {
        int step;
        std::vector<LONG> capacities;  // after appends 1, 2, ...
    };
    // With step 10 the first append reserves 10 elements and the eleventh raises the capacity to
    // 21, which is 10 + 10 + 1. With step 0 the same rule gives one more element per append: 1, 2,
    // 3, 4.
    for (const Case& c : {Case{10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 21}}, Case{0, {1, 2, 3, 4}}}) {
        DynArray* a = CreateArray(sizeof(int), 0, c.step);
        ASSERT_NE(a, nullptr);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            int v = static_cast<int>(i);
            ASSERT_EQ(AppendArrayElement(a, &v), 1);
            EXPECT_EQ(a->capacity, c.capacities[i]) << "step " << c.step << " append " << i + 1;
        }
        EXPECT_EQ(DestroyArray(a), 1);
    }
}

// The cursor value -1 means rewound, and both directions start and end there. Going back from it
// over three elements visits indexes 2, 1 and 0, then returns null and leaves -1.
TEST(DynArray, WalksForwardAndBackAndEndsRewound) {
    DynArray* a = IntArray({1, 2, 3});
    EXPECT_EQ(Walk(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->cursor, -1);
    EXPECT_EQ(*static_cast<int*>(PrevArrayElement(a)), 3) << "previous from rewound is the last";
    EXPECT_EQ(*static_cast<int*>(PrevArrayElement(a)), 2);
    EXPECT_EQ(*static_cast<int*>(GetCurrentArrayElement(a)), 2);
    PrevArrayElement(a);
    EXPECT_EQ(PrevArrayElement(a), nullptr);
    EXPECT_EQ(a->cursor, -1);
    // Index 2 is the last valid position of three elements. A refused position returns 0, while
    // element access outside the range returns null.
    EXPECT_EQ(SetArrayCursor(a, 2), 1);
    EXPECT_EQ(SetArrayCursor(a, 3), 0);
    EXPECT_EQ(SetArrayCursor(a, -2), 0);
    EXPECT_EQ(GetArrayElement(a, 3), nullptr);
    EXPECT_EQ(GetArrayElement(a, -1), nullptr);
    DestroyArray(a);
}

// Removing index 2 moves the 4 down into that index. The cursor has to step back with the removal,
// or the next step would skip the 4 and go straight to 5.
TEST(DynArray, RemovingUnderTheCursorKeepsTheWalkGoing) {
    DynArray* a = IntArray({1, 2, 3, 4, 5});
    std::vector<int> seen;
    RewindArray(a);
    while (auto* e = static_cast<int*>(NextArrayElement(a))) {
        seen.push_back(*e);
        if (*e == 3)
            RemoveCurrentArrayElement(a);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Walk(a), (std::vector<int>{1, 2, 4, 5}));
    // An index outside the array is no error for a removal: it returns 1 and the count stays 4.
    EXPECT_EQ(RemoveArrayElement(a, -1), 1);
    EXPECT_EQ(RemoveArrayElement(a, 4), 1);
    EXPECT_EQ(GetArrayCount(a), 4);
    SetArrayCursor(a, 3);
    RemoveArrayElement(a, 3);  // the cursor was on the last element
    EXPECT_EQ(a->cursor, 2);
    DestroyArray(a);
}

// Once the count reaches zero the array goes back to the state it had before its first append: no
// storage, capacity 0 and cursor -1. Stepping then returns null instead of reading freed memory.
TEST(DynArray, RemovingTheOnlyElementFreesTheStorage) {
    DynArray* a = IntArray({7});
    NextArrayElement(a);
    EXPECT_EQ(RemoveCurrentArrayElement(a), 1);
    EXPECT_EQ(a->storage, nullptr);
    EXPECT_EQ(a->capacity, 0);
    EXPECT_EQ(a->cursor, -1);
    EXPECT_EQ(NextArrayElement(a), nullptr);
    DestroyArray(a);
}

TEST(DynArray, InsertsAnywhereAndAppendsPastTheEnd) {
    DynArray* a = IntArray({});
    int v = 10;
    EXPECT_EQ(InsertArrayElement(a, 0, &v), 1) << "insert into an empty array appends";
    v = 30;
    EXPECT_EQ(InsertArrayElement(a, 1, &v), 1) << "index equal to the count appends";
    v = 20;
    EXPECT_EQ(InsertArrayElement(a, 1, &v), 1);
    v = 40;
    // Index -1 stands for the end, so 40 is appended. Other negative indexes are refused, as -2
    // shows.
    EXPECT_EQ(InsertArrayElement(a, -1, &v), 1);
    EXPECT_EQ(InsertArrayElement(a, -2, &v), 0);
    EXPECT_EQ(Walk(a), (std::vector<int>{10, 20, 30, 40}));
    // An element of the array itself may be the source, also when the storage moves.
    EXPECT_EQ(InsertArrayElement(a, 0, GetArrayElement(a, 3)), 1);
    // The insertion at the front moved every element up by one, so index 1 now holds the 10 that
    // was at index 0.
    EXPECT_EQ(AppendArrayElement(a, GetArrayElement(a, 1)), 1);
    EXPECT_EQ(Walk(a), (std::vector<int>{40, 10, 20, 30, 40, 10}));
    DestroyArray(a);
}

// All 32 saved positions are 1, so moving the cursor to 2 in between proves that the pops bring
// back the saved value. A push on a full stack and a pop on an empty one return 0.
TEST(DynArray, CursorStackHolds32AndRestoresInNestingOrder) {
    DynArray* a = IntArray({1, 2, 3});
    SetArrayCursor(a, 1);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(PushArrayCursor(a), 1) << i;
    EXPECT_EQ(PushArrayCursor(a), 0) << "the 33rd push";
    SetArrayCursor(a, 2);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(PopArrayCursor(a), 1);
    EXPECT_EQ(a->cursor, 1);
    SetArrayCursor(a, 0);
    EXPECT_EQ(PopArrayCursor(a), 0);
    EXPECT_EQ(a->cursor, 0) << "a refused pop leaves the cursor";
    DestroyArray(a);
}

// Null arrays, null sources and an index without an element give 0 or null. A result of 0 from the
// shrink means there was nothing to release, since count and capacity are both 0.
TEST(DynArray, MissingArraysAndSourcesAreRefused) {
    int v = 1;
    DynArray* a = IntArray({});
    EXPECT_EQ(AppendArrayElement(nullptr, &v), 0);
    EXPECT_EQ(AppendArrayElement(a, nullptr), 0);
    EXPECT_EQ(SetArrayElement(a, 0, &v), 0);
    EXPECT_EQ(NextArrayElement(a), nullptr) << "no storage";
    EXPECT_EQ(GetArrayCount(nullptr), 0);
    EXPECT_EQ(ClearArray(nullptr), 0);
    EXPECT_EQ(DestroyArray(nullptr), 0);
    EXPECT_EQ(ShrinkArray(a), 0) << "capacity already equals the count";
    DestroyArray(a);
}

TEST(DynArray, FailedGrowthLeavesTheArrayUnchanged) {
    // Step 0 leaves no spare room: four elements fill a capacity of four, so the fifth append must
    // allocate and meets the forced failure.
    DynArray* a = IntArray({1, 2, 3, 4}, 0);
    int v = 5;
    const auto boxes = tq::test::BoxesShownBy([&] {
        tq::test_hooks::FailNextAllocations(1);
        EXPECT_EQ(AppendArrayElement(a, &v), 0);
        // Disarms the failure counter, so a failure that was not used up cannot hit a later
        // allocation.
        tq::test_hooks::FailNextAllocations(0);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't allocate enough memory !!!");
    EXPECT_EQ(a->capacity, 4);
    EXPECT_EQ(Walk(a), (std::vector<int>{1, 2, 3, 4}));
    DestroyArray(a);
}

TEST(DynArray, SmallStorageKindAppliesToTheNextArrayOnly) {
    // The setting is used up by one creation: the first array gets a small-block heap, while the
    // second, made with the same arguments, gets an ordinary block with a handle.
    SetNextArrayStorageKind(1);
    DynArray* small = CreateArray(sizeof(int), 4, 4);
    DynArray* plain = CreateArray(sizeof(int), 4, 4);
    EXPECT_EQ(small->flags & ARRAY_SMALL_STORAGE, 1u);
    EXPECT_NE(small->heap, nullptr);
    EXPECT_EQ(plain->flags & ARRAY_SMALL_STORAGE, 0u);
    EXPECT_NE(GetBlockHandle(plain->storage), nullptr);
    for (int i = 0; i < 200; ++i)
        AppendArrayElement(small, &i);  // 800 bytes: out of the heaps
    EXPECT_EQ(small->flags & ARRAY_SMALL_STORAGE, 0u);
    EXPECT_EQ(small->heap, nullptr);
    // Reading the last element after the move shows that the contents followed the storage out of
    // the heap.
    EXPECT_EQ(*static_cast<int*>(GetArrayElement(small, 199)), 199);
    DestroyArray(small);
    DestroyArray(plain);
    // Zero is expected before the explicit cleanup, so destroying the arrays must itself have
    // given back the small-block heaps.
    EXPECT_EQ(tq::SmallBlockHeapCount(), 0);
    DestroySmallBlockHeaps();
}

// Applies the same 3000 random edits to the array and to a vector, once for each storage kind. The
// seeds are fixed, so a failing step can be reproduced.
TEST(DynArray, RandomEditsMatchAPlainVector) {
    for (int kind : {0, 1}) {
        SetNextArrayStorageKind(kind);
        DynArray* a = CreateArray(sizeof(int), 0, 3);
        std::vector<int> model;
        std::mt19937 random(kind + 7);
        for (int step = 0; step < 3000; ++step) {
            const int op = random() % 3;
            // Gives -1 up to and including the size, so both ends just outside the elements are
            // tried. For three elements the range is -1 to 3, where -1 and 3 append on insertion
            // and do nothing on removal.
            const LONG index = static_cast<LONG>(random() % (model.size() + 2)) - 1;
            const int value = static_cast<int>(random());
            if (op == 0) {
                ASSERT_EQ(InsertArrayElement(a, index, &value), 1);
                model.insert(index < 0 || index >= static_cast<LONG>(model.size()) ? model.end()
                                                                                   : model.begin() + index,
                             value);
            } else if (op == 1) {
                ASSERT_EQ(AppendArrayElement(a, &value), 1);
                model.push_back(value);
            } else {
                ASSERT_EQ(RemoveArrayElement(a, index), 1);
                if (index >= 0 && index < static_cast<LONG>(model.size()))
                    model.erase(model.begin() + index);
            }
            ASSERT_EQ(GetArrayCount(a), static_cast<LONG>(model.size())) << step;
            ASSERT_GE(a->capacity, a->count);
        }
        EXPECT_EQ(Walk(a), model) << "storage kind " << kind;
        DestroyArray(a);
    }
    EXPECT_EQ(tq::SmallBlockHeapCount(), 0);
    DestroySmallBlockHeaps();
}

// The second destroy looks at a header that was already given back, so its memory must still
// exist. That is why the keeper is made first and destroyed after both attempts.
TEST(DynArray, DestroyingTwiceIsRefused) {
    DynArray* keeper = CreateArray(4, 0, 0);  // keeps the headers' block alive
    DynArray* a = IntArray({1, 2});
    EXPECT_EQ(DestroyArray(a), 1);
    EXPECT_EQ(DestroyArray(a), 0);
    DestroyArray(keeper);
    ChunkedArray* c = CreateChunkedArray(4, 4);
    EXPECT_EQ(DestroyChunkedArray(c), 1);
    EXPECT_EQ(DestroyChunkedArray(c), 0);
    ChunkedArray embedded;
    InitChunkedArray(&embedded, 4, 4);
    EXPECT_EQ(DestroyChunkedArray(&embedded), 0) << "an embedded header is freed by its owner";
    EXPECT_EQ(FreeChunkedArray(&embedded), 1);
}

// A header that did not come from the pool has handle 0. Destroying it frees its storage but
// leaves the header itself, so its fields can still be read afterwards.
TEST(DynArray, EmbeddedHeaderIsOnlyCleared) {
    DynArray embedded;
    ASSERT_EQ(InitArray(&embedded, 8, 2, 2), 1);
    EXPECT_EQ(embedded.poolHandle, 0u);
    EXPECT_EQ(DestroyArray(&embedded), 1);
    EXPECT_EQ(embedded.storage, nullptr);
}

// ---- pointer lists ----

TEST(PointerList, FindsRemovesSwapsAndMovesByValue) {
    int x[5];
    PointerList* list = CreatePointerList(0, 4);
    for (int& e : x)
        AppendPointer(list, &e);
    EXPECT_EQ(IndexOfPointer(list, &x[3]), 3);
    EXPECT_EQ(IndexOfPointer(list, nullptr), -1);
    // A successful seek returns 1, not the index, and moves the cursor there, so the next step
    // continues with x[3]. An absent pointer gives -1.
    EXPECT_EQ(SeekPointerInList(list, &x[2]), 1);
    EXPECT_EQ(GetCurrentPointer(list), &x[2]);
    EXPECT_EQ(NextPointer(list), &x[3]);
    EXPECT_EQ(SeekPointerInList(list, list), -1);

    struct Case {
        const char* what;
        int (*op)(PointerList*, int*);
        int result;
        std::vector<int> order;  // indexes into x
    };
    // The cases share one list and run in order, each starting from the order the previous one
    // left. Moving x[0] to index 3 shifts the three between down, giving 1, 2, 3, 0, 4; moving
    // x[4] to the front then gives 4, 1, 2, 3, 0.
    const Case cases[] = {
        {"move forward", [](PointerList* l, int* p) { return MovePointer(l, &p[0], 3); }, 1, {1, 2, 3, 0, 4}},
        {"move back", [](PointerList* l, int* p) { return MovePointer(l, &p[4], 0); }, 1, {4, 1, 2, 3, 0}},
        {"move in place",
         [](PointerList* l, int* p) { return MovePointer(l, &p[2], 2); },
         1,
         {4, 1, 2, 3, 0}},
        {"move out of range",
         [](PointerList* l, int* p) { return MovePointer(l, &p[2], 5); },
         0,
         {4, 1, 2, 3, 0}},
        {"swap", [](PointerList* l, int*) { return SwapPointers(l, 0, 4); }, 1, {0, 1, 2, 3, 4}},
        {"swap out of range", [](PointerList* l, int*) { return SwapPointers(l, 0, 5); }, 0, {0, 1, 2, 3, 4}},
        {"remove", [](PointerList* l, int* p) { return RemovePointer(l, &p[1]); }, 1, {0, 2, 3, 4}},
        {"remove absent", [](PointerList* l, int* p) { return RemovePointer(l, &p[1]); }, 0, {0, 2, 3, 4}},
        {"set null", [](PointerList* l, int*) { return SetPointerAt(l, 0, nullptr); }, 0, {0, 2, 3, 4}},
        {"insert", [](PointerList* l, int* p) { return InsertPointer(l, 1, &p[1]); }, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(list, x), c.result) << c.what;
        std::vector<int> order;
        // Subtracting the start of x turns each stored pointer back into its index, which makes
        // the order comparable.
        for (LONG i = 0; i < GetArrayCount(list); ++i)
            order.push_back(static_cast<int*>(GetPointerAt(list, i)) - x);
        EXPECT_EQ(order, c.order) << c.what;
    }
    DestroyArray(list);
}

// ---- chunked arrays ----

TEST(ChunkedArray, ElementsNeverMoveWhileTheArrayGrows) {
    // Chunks of 500 hold the 10000 elements in exactly 20 chunks, so the capacity equals the
    // count. Growth adds chunks and leaves the old ones in place, which keeps the first element's
    // address valid.
    ChunkedArray* a = CreateChunkedArray(sizeof(int), 500);
    int v = 0;
    AppendChunkedElement(a, &v);
    const void* first = GetChunkedElement(a, 0);
    for (v = 1; v < 10000; ++v)
        ASSERT_EQ(AppendChunkedElement(a, &v), 1);
    EXPECT_EQ(GetChunkedElement(a, 0), first);
    EXPECT_EQ(GetChunkedCount(a), 10000);
    EXPECT_EQ(a->capacity, 10000);
    EXPECT_EQ(*static_cast<int*>(GetChunkedElement(a, 9999)), 9999);
    // Index 500 is the first element of the second chunk, where a wrong split into chunk and
    // offset would show.
    EXPECT_EQ(*static_cast<int*>(GetChunkedElement(a, 500)), 500);
    EXPECT_EQ(GetChunkedElement(a, 10000), nullptr);
    EXPECT_EQ(DestroyChunkedArray(a), 1);
}

TEST(ChunkedArray, WalksBothWaysAndSavesFourCursors) {
    ChunkedArray* a = CreateChunkedArray(sizeof(int), 2);
    for (int v : {1, 2, 3})
        AppendChunkedElement(a, &v);
    ResetChunkedCursor(a);
    EXPECT_EQ(*static_cast<int*>(PrevChunkedElement(a)), 3) << "previous from rewound is the last";
    EXPECT_EQ(*static_cast<int*>(PrevChunkedElement(a)), 2);
    // All four saves hold index 1, the element 2. The full walk below ends at -1, so the first pop
    // has a different position to bring back.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(PushChunkedCursor(a), 1);
    EXPECT_EQ(PushChunkedCursor(a), 0);
    ResetChunkedCursor(a);
    std::vector<int> seen;
    while (auto* e = static_cast<int*>(NextChunkedElement(a)))
        seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->current, -1);
    EXPECT_EQ(PopChunkedCursor(a), 1);
    EXPECT_EQ(*static_cast<int*>(GetCurrentChunkedElement(a)), 2);
    for (int i = 0; i < 3; ++i)
        PopChunkedCursor(a);
    EXPECT_EQ(PopChunkedCursor(a), 0);
    // The count grows by the chunk size of 2, from 3 to 5, although the second chunk still had a
    // free element.
    EXPECT_EQ(AddChunk(a), 1);
    EXPECT_EQ(GetChunkedCount(a), 5) << "a whole chunk of zero elements";
    EXPECT_EQ(*static_cast<int*>(GetChunkedElement(a, 4)), 0);
    DestroyChunkedArray(a);
}

}  // namespace

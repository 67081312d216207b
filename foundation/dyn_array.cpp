/*
 * Implements a growable list of fixed-size elements that are copied by value into one contiguous
 * block. Growth and shrinking go through ResizeStorage, which keeps the block, its allocator kind
 * and the capacity in step, while ClearArray alone gives the block back. The header may be
 * embedded in another object or come from an object pool, and poolHandle tells DestroyArray which.
 * Walking uses a cursor inside the array, where -1 means rewound, and nested walks save it on a
 * stack common to all arrays. Pointers handed out point into the block, so they last only until it
 * is resized or its elements move.
 */
#include "foundation/dyn_array.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/object_pool.h"
#include "foundation/small_block_heap.h"
#include "platform/kernel/tq_assert.h"

namespace {

constexpr int kCursorStackDepth = 32;
constexpr WORD kHeaderPoolId = 1024;
constexpr SHORT kHeadersPerBlock = 2000;

// The saved cursors are shared by every array.
// Used on the one UI thread only; tests start over with tq::ResetDynArrayState().
struct DynArrayState {
    // Applies to one array only: InitArray reads it and sets it back to 0.
    int nextStorageKind = 0;
    LONG cursorStack[kCursorStackDepth] = {};
    // Index of the last saved cursor; -1 means that none is saved.
    int cursorTop = -1;
};

DynArrayState& State() {
    static DynArrayState state;
    return state;
}

// Does no range check, so callers test the index first. An index equal to count gives the place
// for the next element.
BYTE* ElementAt(const DynArray* a, LONG index) {
    return a->storage + static_cast<SIZE_T>(index) * a->elementSize;
}

// Resizes the storage to exactly `capacity` elements through the allocator of its kind.
bool ResizeStorage(DynArray* a, LONG capacity) {
    const SIZE_T bytes = static_cast<SIZE_T>(capacity) * a->elementSize;
    // The storage kind and heap go in and come back by pointer, since the new block may be of
    // another kind. The header is updated only after success, so a failure leaves it as it was.
    int small = (a->flags & ARRAY_SMALL_STORAGE) ? 1 : 0;
    HANDLE heap = a->heap;
    void* p = ReallocSmallBlock(a->storage, bytes, &small, &heap);
    if (!p)
        return false;
    a->storage = static_cast<BYTE*>(p);
    a->flags = small ? (a->flags | ARRAY_SMALL_STORAGE) : (a->flags & ~ARRAY_SMALL_STORAGE);
    a->heap = heap;
    a->capacity = capacity;
    return true;
}

}  // namespace

int tq::InitArrayOfKind(DynArray* a, int elementSize, LONG initialCapacity, int growthStep, int small) {
    // Both sizes are kept in WORD fields, hence the limit of 0xFFFF. The header is overwritten
    // without freeing any storage, so it must not hold a block already.
    if (!a || elementSize <= 0 || elementSize > 0xFFFF || growthStep < 0 || growthStep > 0xFFFF)
        return 0;
    a->poolHandle = 0;
    a->elementSize = static_cast<WORD>(elementSize);
    a->growthStep = static_cast<WORD>(growthStep);
    a->capacity = 0;
    a->count = 0;
    a->cursor = -1;
    a->flags = small ? ARRAY_SMALL_STORAGE : 0;
    a->heap = nullptr;
    a->storage = nullptr;
    return initialCapacity > 0 ? ReserveArray(a, initialCapacity) : 1;
}

int InitArray(DynArray* a, int elementSize, LONG initialCapacity, int growthStep) {
    const int small = State().nextStorageKind;
    // Cleared before the array is set up, so a failed InitArray uses up the request too.
    State().nextStorageKind = 0;
    return tq::InitArrayOfKind(a, elementSize, initialCapacity, growthStep, small);
}

DynArray* CreateArray(int elementSize, LONG initialCapacity, int growthStep) {
    ObjectPool* pool = FindOrCreateObjectPool(kHeaderPoolId, sizeof(DynArray), kHeadersPerBlock);
    if (!pool)
        return nullptr;
    DWORD handle = 0;
    auto* a = static_cast<DynArray*>(AllocPooledObject(pool, &handle));
    if (!a)
        return nullptr;
    // Without a handle the header could never go back to its pool.
    if (!handle || !InitArray(a, elementSize, initialCapacity, growthStep)) {
        if (handle) {
            FreePooledObject(handle);
        } else {
            tq::ReleasePooledAddress(pool, a);
        }
        return nullptr;
    }
    // Must follow InitArray, which sets poolHandle to 0; set earlier, the handle would be lost and
    // the header never returned to its pool.
    a->poolHandle = handle;
    return a;
}

void SetNextArrayStorageKind(int small) {
    State().nextStorageKind = small ? 1 : 0;
}

int ReserveArray(DynArray* a, LONG n) {
    if (!a)
        return 0;
    if (a->capacity >= n)
        return 1;
    // The first allocation takes the larger of step and request, later ones the request plus a
    // step. With a step of 5, asking for 3 gives 5, and asking for 6 then gives 11. The sum is
    // made in long long so that it cannot overflow before the test.
    const long long wanted =
        a->capacity == 0 ? std::max<long long>(a->growthStep, n) : static_cast<long long>(n) + a->growthStep;
    if (wanted > INT_MAX)
        return 0;
    return ResizeStorage(a, static_cast<LONG>(wanted)) ? 1 : 0;
}

// Returns 0 also when there is nothing to trim, so 0 does not by itself mean a failure.
int ShrinkArray(DynArray* a) {
    if (!a || a->capacity == a->count)
        return 0;
    if (a->count == 0)
        return ClearArray(a);
    return ResizeStorage(a, a->count) ? 1 : 0;
}

int ClearArray(DynArray* a) {
    if (!a)
        return 0;
    if (a->storage)
        FreeSmallBlock(a->storage, (a->flags & ARRAY_SMALL_STORAGE) ? 1 : 0, a->heap);
    // Element size, growth step and storage kind survive, so the array can be filled again without
    // another InitArray.
    a->storage = nullptr;
    a->capacity = 0;
    a->count = 0;
    a->cursor = -1;
    a->heap = nullptr;
    return 1;
}

int DestroyArray(DynArray* a) {
    if (!a)
        return 0;
    // An embedded header has handle 0 and loses only its storage. A pooled header goes back last,
    // because ClearArray still needs its fields.
    const DWORD handle = a->poolHandle;
    if (handle && GetPooledObject(handle) != a)
        return 0;  // given back already
    ClearArray(a);
    if (handle)
        FreePooledObject(handle);
    return 1;
}

LONG GetArrayCount(const DynArray* a) {
    return a ? a->count : 0;
}

void RewindArray(DynArray* a) {
    if (a)
        a->cursor = -1;
}

int SetArrayCursor(DynArray* a, LONG index) {
    // An empty array refuses even -1; RewindArray works there.
    if (!a || a->count == 0 || index < -1 || index >= a->count)
        return 0;
    a->cursor = index;
    return 1;
}

void* NextArrayElement(DynArray* a) {
    if (!a || !a->storage)
        return nullptr;
    TQ_ASSERT(a->cursor >= -1);  // -1 is rewound; nothing lies before it
    const LONG index = a->cursor + 1;
    if (index < a->count) {
        a->cursor = index;
        return ElementAt(a, index);
    }
    // Running off the end rewinds, so the call after the null starts again at the first element.
    a->cursor = -1;
    return nullptr;
}

void* PrevArrayElement(DynArray* a) {
    if (!a || !a->storage)
        return nullptr;
    TQ_ASSERT(a->cursor >= -1);
    // From the rewound state the walk starts at the last element. Stepping back from element 0
    // rewinds and returns null.
    const LONG index = a->cursor == -1 ? a->count - 1 : a->cursor - 1;
    if (index < 0) {
        a->cursor = -1;
        return nullptr;
    }
    a->cursor = index;
    return ElementAt(a, index);
}

// The stack does not note which array a cursor came from, so pops must mirror pushes in reverse
// order. A push that returned 0 saved nothing and must have no pop.
int PushArrayCursor(DynArray* a) {
    if (!a || State().cursorTop + 1 >= kCursorStackDepth)
        return 0;
    State().cursorStack[++State().cursorTop] = a->cursor;
    return 1;
}

int PopArrayCursor(DynArray* a) {
    if (!a || State().cursorTop < 0)
        return 0;
    TQ_ASSERT(State().cursorTop < kCursorStackDepth);
    a->cursor = State().cursorStack[State().cursorTop--];
    return 1;
}

void* GetArrayElement(const DynArray* a, LONG index) {
    if (!a || !a->storage || index < 0 || index >= a->count)
        return nullptr;
    return ElementAt(a, index);
}

void* GetCurrentArrayElement(const DynArray* a) {
    return a ? GetArrayElement(a, a->cursor) : nullptr;
}

int SetArrayElement(DynArray* a, LONG index, const void* source) {
    void* element = GetArrayElement(a, index);
    if (!element || !source)
        return 0;
    std::memmove(element, source, a->elementSize);
    return 1;
}

int SetCurrentArrayElement(DynArray* a, const void* source) {
    return a ? SetArrayElement(a, a->cursor, source) : 0;
}

int AppendArrayElement(DynArray* a, const void* source) {
    if (!a || !source || a->count == INT_MAX)
        return 0;
    // The source may live inside the storage that is about to move.
    const bool inside = a->storage && static_cast<const BYTE*>(source) >= a->storage &&
                        static_cast<const BYTE*>(source) < ElementAt(a, a->capacity);
    // The offset outlives a move of the block, which a pointer does not; the source address is
    // rebuilt from it after ReserveArray.
    const SIZE_T offset = inside ? static_cast<const BYTE*>(source) - a->storage : 0;
    if (!ReserveArray(a, a->count + 1))
        return 0;
    TQ_ASSERT(a->count < a->capacity);
    const void* from = inside ? a->storage + offset : source;
    std::memmove(ElementAt(a, a->count), from, a->elementSize);
    ++a->count;
    return 1;
}

int InsertArrayElement(DynArray* a, LONG index, const void* source) {
    if (!a || !source || index < -1)
        return 0;
    // Both -1 and an index at or past the end mean append.
    if (index == -1 || index >= a->count)
        return AppendArrayElement(a, source);
    const bool inside = a->storage && static_cast<const BYTE*>(source) >= a->storage &&
                        static_cast<const BYTE*>(source) < ElementAt(a, a->capacity);
    const SIZE_T offset = inside ? static_cast<const BYTE*>(source) - a->storage : 0;
    if (!ReserveArray(a, a->count + 1))
        return 0;
    TQ_ASSERT(a->count < a->capacity);
    // An element of the array itself that moves up with the others is copied from its new place.
    SIZE_T from = offset;
    // With 4-byte elements and an insert at 1, a source at element 2 has offset 8; the shift moves
    // it to offset 12, and it is read there.
    if (inside && offset >= static_cast<SIZE_T>(index) * a->elementSize)
        from += a->elementSize;
    std::memmove(ElementAt(a, index + 1), ElementAt(a, index),
                 static_cast<SIZE_T>(a->count - index) * a->elementSize);
    std::memmove(ElementAt(a, index), inside ? a->storage + from : source, a->elementSize);
    ++a->count;
    return 1;
}

int RemoveArrayElement(DynArray* a, LONG index) {
    if (!a)
        return 0;
    // An index out of range counts as success, with nothing removed.
    if (index < 0 || index >= a->count)
        return 1;
    std::memmove(ElementAt(a, index), ElementAt(a, index + 1),
                 static_cast<SIZE_T>(a->count - index - 1) * a->elementSize);
    --a->count;
    // Trims once the slack exceeds half a step: with step 10, capacity 20 and 14 elements left,
    // the slack of 6 is more than 5. The result is ignored because the removal already stands.
    if (a->capacity - a->count > (a->growthStep >> 1))
        ShrinkArray(a);
    // Steps back so that NextArrayElement goes on with the element that moved into the gap. After
    // removing 2 with the cursor at 2, the cursor is 1 and the next call returns the new element
    // 2.
    if (a->cursor >= index)
        --a->cursor;
    if (a->cursor >= a->count)
        --a->cursor;
    return 1;
}

int RemoveCurrentArrayElement(DynArray* a) {
    return a ? RemoveArrayElement(a, a->cursor) : 0;
}

namespace tq {

void ResetDynArrayState() {
    State() = {};
}

}  // namespace tq

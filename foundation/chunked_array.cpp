/*
 * Stores equal-sized elements in separately allocated chunks and walks them with one cursor per
 * array. Growth adds a chunk and its pointer to the list, and an index is split by chunkLength
 * into a chunk and a place within it. The cursor is an index, with -1 for the rewound state, and
 * Next and Prev both return to it when they run off an end. Saved cursors go to a stack common to
 * all arrays, so pushes and pops must be paired in reverse order.
 */
#include "foundation/chunked_array.h"

#include <climits>
#include <cstring>

#include "foundation/memory_block.h"

namespace {

constexpr int kCursorStackDepth = 4;
// The saved cursors are shared by every chunked array.
// Used on the one UI thread only; tests start over with tq::ResetChunkedArrayState().
struct ChunkedArrayState {
    // Just the index is saved, not the array it came from: a pop gives the top index to whatever
    // array is passed.
    LONG cursorStack[kCursorStackDepth] = {};
    int cursorTop = -1;
};

ChunkedArrayState& State() {
    static ChunkedArrayState state;
    return state;
}

// One more chunk of zero-filled elements; the count is left to the caller.
bool AppendChunk(ChunkedArray* a) {
    if (a->capacity > INT_MAX - a->chunkLength)
        return false;
    void* chunk = AllocBlock(static_cast<SIZE_T>(a->chunkLength) * a->elementSize);
    if (!chunk)
        return false;
    // When the list cannot take the pointer the chunk is freed and capacity stays as it was, so
    // capacity counts only chunks that can be reached.
    if (!AppendPointer(&a->chunks, chunk)) {
        FreeBlock(chunk);
        return false;
    }
    a->capacity += a->chunkLength;
    return true;
}

}  // namespace

// Both sizes are stored in WORD fields, so values outside 1 to 65535 are refused. Nothing the
// array held before is freed here.
int InitChunkedArray(ChunkedArray* a, int elementSize, int chunkLength) {
    if (!a || elementSize <= 0 || elementSize > 0xFFFF || chunkLength <= 0 || chunkLength > 0xFFFF)
        return 0;
    a->elementSize = static_cast<WORD>(elementSize);
    a->chunkLength = static_cast<WORD>(chunkLength);
    a->capacity = 0;
    a->count = 0;
    a->current = -1;
    return tq::InitArrayOfKind(&a->chunks, sizeof(void*), 0, 0, 0);
}

ChunkedArray* CreateChunkedArray(int elementSize, int chunkLength) {
    auto* a = static_cast<ChunkedArray*>(AllocBlock(sizeof(ChunkedArray)));
    if (!a)
        return nullptr;
    if (!InitChunkedArray(a, elementSize, chunkLength)) {
        FreeBlock(a);
        return nullptr;
    }
    return a;
}

// Frees the elements but not the header, and keeps elementSize and chunkLength.
int FreeChunkedArray(ChunkedArray* a) {
    if (!a)
        return 0;
    for (LONG i = 0; i < a->chunks.count; ++i)
        FreeBlock(GetPointerAt(&a->chunks, i));
    ClearArray(&a->chunks);
    a->capacity = 0;
    a->count = 0;
    a->current = -1;
    return 1;
}

int DestroyChunkedArray(ChunkedArray* a) {
    if (!a || !GetBlockHandle(a))
        return 0;  // only a header of our own making
    FreeChunkedArray(a);
    FreeBlock(a);
    return 1;
}

LONG GetChunkedCount(const ChunkedArray* a) {
    return a ? a->count : 0;
}

void ResetChunkedCursor(ChunkedArray* a) {
    if (a)
        a->current = -1;
}

// An index of -1 rewinds, but an empty array refuses every index, -1 included.
int SetChunkedCursor(ChunkedArray* a, LONG index) {
    if (!a || a->count == 0 || index < -1 || index >= a->count)
        return 0;
    a->current = index;
    return 1;
}

void* GetCurrentChunkedElement(const ChunkedArray* a) {
    return a ? GetChunkedElement(a, a->current) : nullptr;
}

void* NextChunkedElement(ChunkedArray* a) {
    if (!a)
        return nullptr;
    const LONG index = a->current + 1;
    if (index >= a->count) {
        a->current = -1;
        return nullptr;
    }
    a->current = index;
    return GetChunkedElement(a, index);
}

// From the rewound state it starts at the last element: with 3 elements the calls give 2, 1, 0,
// then null. An empty array gives null at once.
void* PrevChunkedElement(ChunkedArray* a) {
    if (!a)
        return nullptr;
    const LONG index = a->current == -1 ? a->count - 1 : a->current - 1;
    if (index < 0) {
        a->current = -1;
        return nullptr;
    }
    a->current = index;
    return GetChunkedElement(a, index);
}

int PushChunkedCursor(ChunkedArray* a) {
    if (!a || State().cursorTop + 1 >= kCursorStackDepth)
        return 0;
    State().cursorStack[++State().cursorTop] = a->current;
    return 1;
}

int PopChunkedCursor(ChunkedArray* a) {
    if (!a || State().cursorTop < 0)
        return 0;
    a->current = State().cursorStack[State().cursorTop--];
    return 1;
}

int SetChunkedElement(ChunkedArray* a, LONG index, const void* source) {
    void* element = GetChunkedElement(a, index);
    if (!element || !source)
        return 0;
    std::memmove(element, source, a->elementSize);
    return 1;
}

int SetCurrentChunkedElement(ChunkedArray* a, const void* source) {
    return a ? SetChunkedElement(a, a->current, source) : 0;
}

int AppendChunkedElement(ChunkedArray* a, const void* source) {
    if (!a || !source)
        return 0;
    if (a->count == a->capacity && !AppendChunk(a))
        return 0;
    // The count goes up first because SetChunkedElement refuses an index at or beyond it. With
    // chunks of 8, the ninth element finds count and capacity both 8, adds a chunk and lands at
    // its start.
    ++a->count;
    return SetChunkedElement(a, a->count - 1, source);
}

int AddChunk(ChunkedArray* a) {
    if (!a || !AppendChunk(a))
        return 0;
    // All the elements of one chunk are added at once, following the current last one: with 3 of 8
    // places used, the count becomes 11 and the capacity 16.
    a->count += a->chunkLength;
    return 1;
}

namespace tq {

void ResetChunkedArrayState() {
    State() = {};
}

}  // namespace tq

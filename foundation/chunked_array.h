// ChunkedArray: elements in fixed chunks that never move once allocated, so that element
// addresses stay valid while the array grows; a 4-deep process-wide stack saves its cursors.
#pragma once

#include <cstring>

#include "foundation/pointer_list.h"

struct ChunkedArray {
    WORD elementSize;
    WORD chunkLength;
    LONG capacity;
    LONG count;
    LONG current;  // -1: rewound
    PointerList chunks;
};

ChunkedArray* CreateChunkedArray(int elementSize, int chunkLength);
int InitChunkedArray(ChunkedArray* array, int elementSize, int chunkLength);
int DestroyChunkedArray(ChunkedArray* array);
int FreeChunkedArray(ChunkedArray* array);
LONG GetChunkedCount(const ChunkedArray* array);
void ResetChunkedCursor(ChunkedArray* array);
int SetChunkedCursor(ChunkedArray* array, LONG index);
void* NextChunkedElement(ChunkedArray* array);
void* PrevChunkedElement(ChunkedArray* array);
int PushChunkedCursor(ChunkedArray* array);
int PopChunkedCursor(ChunkedArray* array);
// The chunk at chunkIndex, which the caller knows to exist. Inline, as the element access
// below: maps and trees on chunked arrays ask for an element at every step of a search.
inline BYTE* ChunkedArrayChunk(const ChunkedArray* a, LONG chunkIndex) {
    BYTE* chunk = nullptr;  // the list's storage promises no alignment
    std::memcpy(&chunk, a->chunks.storage + static_cast<SIZE_T>(chunkIndex) * sizeof chunk, sizeof chunk);
    return chunk;
}

inline void* GetChunkedElement(const ChunkedArray* a, LONG index) {
    if (!a || index < 0 || index >= a->count)
        return nullptr;
    const LONG chunkIndex = index / a->chunkLength;
    if (!a->chunks.storage || chunkIndex >= a->chunks.count)
        return nullptr;
    BYTE* chunk = ChunkedArrayChunk(a, chunkIndex);
    return chunk ? chunk + static_cast<SIZE_T>(index % a->chunkLength) * a->elementSize : nullptr;
}

void* GetCurrentChunkedElement(const ChunkedArray* array);
int SetChunkedElement(ChunkedArray* array, LONG index, const void* source);
int SetCurrentChunkedElement(ChunkedArray* array, const void* source);
int AppendChunkedElement(ChunkedArray* array, const void* source);
int AddChunk(ChunkedArray* array);

namespace tq {

// Empties the saved cursors.
void ResetChunkedArrayState();

}  // namespace tq

// ChunkedArray: elements in fixed chunks that never move once allocated, so that element
// addresses stay valid while the array grows; a 4-deep process-wide stack saves its cursors.
#pragma once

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
void* GetChunkedElement(const ChunkedArray* array, LONG index);
void* GetCurrentChunkedElement(const ChunkedArray* array);
int SetChunkedElement(ChunkedArray* array, LONG index, const void* source);
int SetCurrentChunkedElement(ChunkedArray* array, const void* source);
int AppendChunkedElement(ChunkedArray* array, const void* source);
int AddChunk(ChunkedArray* array);

namespace tq {

// Empties the saved cursors.
void ResetChunkedArrayState();

}  // namespace tq

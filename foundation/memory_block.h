// Memory blocks (zero-filled, locked for life, addressed by their pointer) and global text
// handles (moveable, unlocked). Allocation failures show the fatal out-of-memory box here;
// callers only see 0.
#pragma once

#include "platform/win_types.h"

using MemoryBlock = void*;
using GlobalTextHandle = HGLOBAL;

void* AllocBlock(SIZE_T size);
int FreeBlock(void* block);
void* ReallocBlock(void* block, SIZE_T size);
SIZE_T GetBlockSize(const void* block);
HGLOBAL GetBlockHandle(const void* block);  // the live-block test: 0 for anything but a live block
void* EnsureBlockSize(void* block, SIZE_T size);
void* GrowBlock(void* block, SIZE_T extra);

HGLOBAL AllocGlobalHandle(SIZE_T size);
int FreeGlobalHandle(HGLOBAL handle);
HGLOBAL ReallocGlobalHandle(HGLOBAL handle, SIZE_T size);

namespace tq {

// ReallocBlock for callers that must tell failure apart: null when the block could not be
// resized (the box was shown and the block is unchanged) or is no block.
void* TryReallocBlock(void* block, SIZE_T size);

}  // namespace tq

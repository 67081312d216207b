// Global memory blocks made with their contents in one call: a model file's reader makes one
// for every text it reads.
#pragma once

#include "platform/win_types.h"

namespace tq {

// A new moveable block (GHND) of count + zeros bytes: a copy of the `count` bytes at `bytes`,
// then `zeros` zero bytes. Each byte is written once, where GlobalAlloc, GlobalLock and a copy
// would zero-fill the block first and take the registry three times. Null when memory ran out.
HGLOBAL GlobalAllocCopy(const void* bytes, SIZE_T count, SIZE_T zeros);

}  // namespace tq

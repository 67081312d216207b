#include "foundation/memory_block.h"

#include "foundation/message_boxes.h"
#include "platform/kernel/memory.h"

namespace {

constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

}  // namespace

void* AllocBlock(SIZE_T size) {
    // A block of 0 bytes still gets an address, so that it can be found and freed like any other.
    HGLOBAL handle = GlobalAlloc(kBlockFlags, size ? size : 1);
    if (!handle) {
        ShowOutOfMemoryBox();
        return nullptr;
    }
    void* p = GlobalLock(handle);
    if (!p) {
        GlobalFree(handle);
        ShowOutOfMemoryBox();
    }
    return p;
}

int FreeBlock(void* block) {
    HGLOBAL handle = GetBlockHandle(block);
    if (!handle)
        return 0;
    GlobalUnlock(handle);
    GlobalFree(handle);
    return 1;
}

void* tq::TryReallocBlock(void* block, SIZE_T size) {
    HGLOBAL handle = GetBlockHandle(block);
    if (!handle)
        return nullptr;
    // A zero size would discard the block under its owner's feet; keep one byte instead.
    if (size == 0)
        size = 1;
    GlobalUnlock(handle);
    HGLOBAL resized = GlobalReAlloc(handle, size, kBlockFlags);
    if (!resized) {
        GlobalLock(handle);
        ShowOutOfMemoryBox();
        return nullptr;
    }
    void* p = GlobalLock(resized);
    if (!p)
        ShowOutOfMemoryBox();
    return p;
}

void* ReallocBlock(void* block, SIZE_T size) {
    if (!block)
        return AllocBlock(size);
    if (!GetBlockHandle(block))
        return block;
    void* p = tq::TryReallocBlock(block, size);
    return p ? p : block;
}

SIZE_T GetBlockSize(const void* block) {
    HGLOBAL handle = GetBlockHandle(block);
    return handle ? GlobalSize(handle) : 0;
}

HGLOBAL GetBlockHandle(const void* block) {
    return block ? GlobalHandle(block) : nullptr;
}

void* EnsureBlockSize(void* block, SIZE_T size) {
    if (block && GetBlockSize(block) >= size)
        return block;
    return ReallocBlock(block, size);
}

void* GrowBlock(void* block, SIZE_T extra) {
    return ReallocBlock(block, GetBlockSize(block) + extra);
}

HGLOBAL AllocGlobalHandle(SIZE_T size) {
    HGLOBAL handle = GlobalAlloc(kBlockFlags, size);
    if (!handle)
        ShowOutOfMemoryBox();
    return handle;
}

int FreeGlobalHandle(HGLOBAL handle) {
    if (!handle)
        return 0;
    while (GlobalUnlock(handle)) {
    }
    return GlobalFree(handle) == nullptr ? 1 : 0;
}

HGLOBAL ReallocGlobalHandle(HGLOBAL handle, SIZE_T size) {
    if (size == 0)
        return handle;
    // Any live handle is resized, an empty (discarded) one too, so that none is left behind.
    if (handle && GlobalFlags(handle) != GMEM_INVALID_HANDLE) {
        while (GlobalUnlock(handle)) {
        }
        HGLOBAL resized = GlobalReAlloc(handle, size, kBlockFlags);
        if (!resized)
            ShowOutOfMemoryBox();
        return resized;
    }
    return AllocGlobalHandle(size);
}

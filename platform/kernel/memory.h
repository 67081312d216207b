// Global memory and private heaps.
// Handles and pointers that are not live blocks are recognised and refused (NULL / 0 / FALSE),
// never dereferenced.
#pragma once

#include "platform/win_types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_NOT_BANKED 0x1000u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u
#define GMEM_LOCKCOUNT 0x00FFu
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

// A GMEM_FIXED block's handle is its pointer; a moveable block's handle is not a pointer
// to its bytes and must be locked to reach them.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);  // NULL on success, the handle when it is no block
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);  // nonzero while the block stays locked
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID pointer);
UINT GlobalFlags(HGLOBAL mem);  // GMEM_INVALID_HANDLE for no block

HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);  // (SIZE_T)-1 for no block
HANDLE GetProcessHeap();

namespace tq::test_hooks {

// The next n allocations (GlobalAlloc, a growing GlobalReAlloc, HeapCreate, HeapAlloc,
// a growing HeapReAlloc) fail as if memory were exhausted; 0 ends the failures.
void FailNextAllocations(int n);

// After `skip` allocations, the next one fails, once (FailNextAllocations(0) also ends it):
// a test fails each allocation of a piece of work in turn. Whether that one is still to come.
void FailAllocationAfter(int skip);
bool AllocationFailureAhead();

}  // namespace tq::test_hooks

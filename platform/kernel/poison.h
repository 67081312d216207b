// Marks for the address checker of sanitized builds: memory that an allocator of ours keeps
// but no caller may touch (free places, the unused rest of a block) is poisoned, so a use
// after free or past a block's end is still caught. Nothing in other builds.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TQ_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TQ_POISON(p, n) ((void)(p), (void)(n))
#define TQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// TQ_ASSERT(condition): an invariant of our own code, never a check of outside input (that is
// refused with an error, in every build). Debug and sanitizer builds stop at once where it
// breaks, naming the condition and the place; release builds do not evaluate it.
#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_ASSERTS_ON 1
#endif
#endif
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#ifndef TQ_ASSERTS_ON
#define TQ_ASSERTS_ON 1
#endif
#endif

namespace tq {

[[noreturn]] inline void AssertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken invariant: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tq

#if defined(TQ_ASSERTS_ON)
#define TQ_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::tq::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define TQ_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

/*
 * Checks that TQ_ASSERT evaluates its condition once with asserts on and not at all otherwise, and
 * that a broken one stops the process.
 */
#include <gtest/gtest.h>

#include "platform/kernel/tq_assert.h"

namespace {

#if defined(TQ_ASSERTS_ON)
constexpr int kChecked = 1;
#else
constexpr int kChecked = 0;  // release builds do not evaluate invariants
#endif

int g_checks = 0;

bool Counted(bool value) {
    ++g_checks;
    return value;
}

TEST(TqAssert, AHeldInvariantGoesOn) {
    g_checks = 0;
    TQ_ASSERT(Counted(true));
    EXPECT_EQ(g_checks, kChecked);
}

#if defined(TQ_ASSERTS_ON)

TEST(TqAssertDeathTest, ABrokenInvariantStopsTheRunNamingItAndItsPlace) {
    const int rows = 3;
    // The statement runs in a child process, so the test program itself survives.
    EXPECT_DEATH(TQ_ASSERT(rows < 2), "tq_assert_test.cpp:[0-9]+: broken invariant: rows < 2");
}
#endif

}  // namespace

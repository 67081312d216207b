#pragma once
// The reset of a module's file-scope state, checked the same way for every module: the
// state is disturbed (and seen to be), disturbed again, reset, and seen to be at its start.
#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace tq::test {

struct ModuleStateCase {
    const char* module;
    std::function<void()> disturb;
    std::function<bool()> atStart;
    void (*reset)();
};

inline void ExpectResetsBringBackTheStart(std::span<const ModuleStateCase> cases) {
    for (const ModuleStateCase& c : cases) {
        c.disturb();
        EXPECT_FALSE(c.atStart()) << c.module << ": not disturbed";
        c.disturb();
        c.reset();
        EXPECT_TRUE(c.atStart()) << c.module;
    }
}

}  // namespace tq::test

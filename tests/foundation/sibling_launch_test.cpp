// Starting a sibling program whose main window opens late, in another process: the launcher
// waits for that window and brings it forward.

#include <gtest/gtest.h>

#include <string>

#include "foundation/program_launcher.h"
#include "tests/platform/peer_process.h"

namespace tq::test {
namespace {

constexpr const char* kSibling = "QelDeskTop/TQBLV";

class SiblingLaunchTest : public PeerProcessTest {
protected:
    void TearDown() override {
        ResetLaunchState();
        PeerProcessTest::TearDown();
    }
};

TEST_F(SiblingLaunchTest, TheLauncherWaitsForASiblingWindowThatOpensLateAndFindsItThen) {
    // The stand-in opens its window a second and a half after it starts.
    const std::string program =
        std::string(TQ_PEER_PROGRAM) + " window " + LogPath("sibling") + " " + kSibling;
    HWND window = LaunchProgram(nullptr, kSibling, program.c_str(), "1500");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(FindWindow(kSibling, nullptr), window);

    // A second launch finds the running copy and starts nothing.
    EXPECT_EQ(LaunchProgram(nullptr, kSibling, program.c_str(), "0"), window);

    EXPECT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
    for (int i = 0; i < 100 && IsWindow(window); ++i) {
        WaitTicks(nullptr, 1);
    }
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace tq::test

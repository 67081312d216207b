// Windows of other processes of ours, and one running copy per user, with real processes.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/kernel/peer_socket.h"
#include "platform/user/one_instance.h"
#include "platform/windows.h"
#include "tests/platform/peer_process.h"

namespace tq::test {
namespace {

constexpr const char* kSibling = "QelDeskTop/TQBLV";

using PeerWindowsTest = PeerProcessTest;

// As the launcher does: the window may open some time after its program started.
HWND FindWithin(const char* className, int timeoutMs) {
    // The window is looked for before the clock is read, so even a timeout of 0 gets one look, and
    // there is always a look after the last sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (HWND h = FindWindow(className, nullptr)) {
            return h;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST_F(PeerWindowsTest, TheSiblingIsFoundRestoredMaximisedAndCommandedAlsoWhenItOpensLate) {
    const pid_t sibling = Start("sibling", "window", {kSibling, "1500", "iconic"});
    EXPECT_EQ(FindWindow(kSibling, nullptr), nullptr);  // not open yet
    HWND h = FindWithin(kSibling, 8000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FindWindow(kSibling, nullptr), h);  // the same handle each time
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(IsIconic(h));
    EXPECT_TRUE(OpenIcon(h));
    EXPECT_FALSE(IsIconic(h));
    BringWindowToTop(h);
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_TRUE(PostMessage(h, WM_COMMAND, 30011, 0));

    // Nothing that may carry a pointer crosses over.
    EXPECT_EQ(SendMessage(h, WM_COMMAND, 30011, 0), 0);
    EXPECT_EQ(GetLastError(), 5u);
    EXPECT_FALSE(PostMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
    EXPECT_FALSE(EnableWindow(h, FALSE));
    char title[16] = "unchanged";
    EXPECT_EQ(GetWindowText(h, title, sizeof title), 0);

    const std::string log = LogPath("sibling");
    ASSERT_TRUE(WaitForLine(log, "command 30011 0"));
    EXPECT_TRUE(HasLine(log, "size 0"));  // restored
    EXPECT_TRUE(HasLine(log, "size 2"));  // maximised
    EXPECT_TRUE(HasLine(log, "activate"));
    // The command went out twice, once posted and once through SendMessage. A count of one shows
    // that only the posted one arrived.
    EXPECT_EQ(CountLines(log, "command"), 1);

    // Closing it ends its process; the handle is stale from then on.
    EXPECT_TRUE(PostMessage(h, WM_CLOSE, 0, 0));
    // WaitExit also takes the pid off the list of children, so TearDown does not signal a number
    // that the system may have given to another process.
    EXPECT_EQ(WaitExit(sibling), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(FindWindow(kSibling, nullptr), nullptr);
}

TEST_F(PeerWindowsTest, AKilledProcessesWindowIsStaleAndItsSocketIsCleared) {
    const pid_t sibling = Start("sibling", "window", {kSibling, "0"});
    HWND h = FindWithin(kSibling, 8000);
    ASSERT_NE(h, nullptr);
    // Kill returns only after the child is reaped, so the checks below meet a process that is
    // truly gone. SIGKILL gave it no chance to remove its socket, so the empty list at the end
    // means that this side cleared the leftover.
    Kill(sibling);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_COMMAND, 30011, 0));
    EXPECT_EQ(FindWindow(kSibling, nullptr), nullptr);
    EXPECT_TRUE(kernel::ListPeerSockets(Folder()).empty());
}

TEST_F(PeerWindowsTest, ASecondStartActivatesTheFirstCopyAndEndsWithZero) {
    const pid_t first = Start("first", "one-instance", {"tqdict", "DovIva"});
    ASSERT_TRUE(WaitForLine(LogPath("first"), "first"));
    HWND h = FindWithin("DovIva", 5000);
    ASSERT_NE(h, nullptr);
    // The first copy is minimised so that the second start has something to undo: without this,
    // the later check for a restored window would pass even if nothing had been done.
    ShowWindow(h, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(h));

    const pid_t second = Start("second", "one-instance", {"tqdict", "DovIva"});
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_TRUE(HasLine(LogPath("second"), "second"));
    EXPECT_FALSE(IsIconic(h));  // restored
    EXPECT_TRUE(WaitForLine(LogPath("first"), "activate"));
    // Here -1 is the wanted result: the child did not end within 200 ms. It stays on the list and
    // TearDown ends it.
    EXPECT_EQ(WaitExit(first, 200), -1);  // still running
}

TEST_F(PeerWindowsTest, TwoStartsAtTheSameMomentLeaveOneCopy) {
    const pid_t a = Start("a", "one-instance", {"tqdict", "DovIva"});
    const pid_t b = Start("b", "one-instance", {"tqdict", "DovIva"});
    // Either copy may win, so the test waits until each has logged its verdict; counting earlier
    // could miss a line not yet written.
    auto settled = [&](const char* name) {
        return HasLine(LogPath(name), "first") || HasLine(LogPath(name), "second");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(settled("a") && settled("b")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The sum of 1 rules out both two winners and none. The copy that lost must then end with 0
    // while the winner runs on.
    EXPECT_EQ(CountLines(LogPath("a"), "first") + CountLines(LogPath("b"), "first"), 1);
    const bool aFirst = HasLine(LogPath("a"), "first");
    EXPECT_EQ(WaitExit(aFirst ? b : a), 0);
    EXPECT_EQ(WaitExit(aFirst ? a : b, 200), -1);
}

}  // namespace
}  // namespace tq::test

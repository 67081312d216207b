// The program as a real process: a second start brings the first forward and ends with 0,
// showing nothing; a start without a display, or with one that cannot be opened, says so in
// one line and ends at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/program_launcher.h"
#include "platform/windows.h"
#include "tests/support/spawned_program.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace tq::test {
namespace {

class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = MakeScratchDir();
        // The programs and this test meet in a runtime folder of their own: a program an
        // earlier test started in this process holds the one-copy lock of the usual folder
        // until the process ends.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            savedRuntime_ = runtime;
        }
        const std::string runtime = root + "/run";
        ::mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        home_ = root + "/home";
        ::mkdir(home_.c_str(), 0700);
        // A configured machine: the program starts without asking anything.
        WriteFile(home_ + "/TQBLV.INI", "[T-Quorvane Dictionary]\nDefaultDtbs=nowhere\n");
        stderr_ = root + "/stderr.txt";
        // A scripted run: automation, not a display, answers for the person.
        env_ = {"TQ_HOME=" + home_,   "XDG_DATA_HOME=" + root + "/data", "ODBCINI=" + root + "/odbc.ini",
                "ODBCSYSINI=" + root, "ASAN_OPTIONS=detect_leaks=0",     "TQ_TEST=1"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "TQ_HOME" && name != "TQ_TEST" && name != "XDG_DATA_HOME" && name != "ODBCINI" &&
                name != "ODBCSYSINI" && name != "ASAN_OPTIONS" && name != "DISPLAY") {
                env_.push_back(entry);
            }
        }
    }

    void TearDown() override {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }

    pid_t StartProgram(const std::vector<std::string>& extra = {}) {
        // An entry given here wins over the test's own of that name.
        std::vector<std::string> env = extra;
        for (const std::string& e : env_) {
            const std::string name = e.substr(0, e.find('=') + 1);
            if (std::none_of(extra.begin(), extra.end(),
                             [&](const std::string& x) { return x.starts_with(name); })) {
                env.push_back(e);
            }
        }
        const pid_t pid = SpawnProgram(TQ_PROGRAM, env, stderr_);
        EXPECT_GT(pid, 0);
        if (pid <= 0) {
            return -1;
        }
        children_.push_back(pid);
        return pid;
    }

    int WaitExit(pid_t pid, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(children_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    static HWND WaitForMainWindow() {
        for (int i = 0; i < 300; ++i) {
            if (HWND found = FindWindow("DovIva", nullptr)) {
                return found;
            }
            WaitTicks(nullptr, 1);
        }
        return nullptr;
    }

    std::string savedRuntime_;
    std::string home_;
    std::string stderr_;
    std::vector<std::string> env_;
    std::vector<pid_t> children_;
};

TEST_F(SecondStartTest, ASecondStartBringsTheFirstForwardAndEndsWithZero) {
    const pid_t first = StartProgram();
    HWND window = WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));

    const pid_t second = StartProgram();
    EXPECT_EQ(WaitExit(second, 20000), 0);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(WaitExit(first, 0), -1);  // the first runs on

    // Closing the first ends it as Exit does.
    EXPECT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitExit(first, 20000), 0);
}

// The one copy runs per user, wherever it was started: a second start with another settings
// folder, where the first cannot be seen, says in one line where it is. The first runs without a
// display: a window on the display tests' server would take the keys those tests type.
TEST_F(SecondStartTest, ASecondStartSaysInOneLineWhereTheRunningCopyIsAndThatItCameToTheFront) {
    const pid_t first = StartProgram();
    HWND window = WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    const std::string firstErr = ReadFile(stderr_);

    const std::string otherHome = home_ + "-other";
    ::mkdir(otherHome.c_str(), 0700);
    WriteFile(otherHome + "/TQBLV.INI", "[T-Quorvane Dictionary]\nDefaultDtbs=nowhere\n");
    const pid_t second = StartProgram({"TQ_HOME=" + otherHome});
    EXPECT_EQ(WaitExit(second, 20000), 0);
    EXPECT_EQ(ReadFile(stderr_).substr(firstErr.size()),
              "tqdict: a copy of this program is already running (process " + std::to_string(first) +
                  ", without a display); it was brought to the front there\n");
    EXPECT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitExit(first, 20000), 0);
}

TEST_F(SecondStartTest, AStartWithoutADisplayOrAutomationSaysSoInOneLineAndEnds) {
    struct Case {
        const char* display;  // null: DISPLAY not set
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "tqdict: this program needs an X display, and DISPLAY is not set\n"},
        {":99999", "tqdict: this program needs an X display, and :99999 cannot be opened\n"},
    };
    std::erase(env_, std::string("TQ_TEST=1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display != nullptr ? c.display : "no DISPLAY");
        std::erase_if(env_, [](const std::string& e) { return e.starts_with("DISPLAY="); });
        if (c.display != nullptr) {
            env_.push_back(std::string("DISPLAY=") + c.display);
        }
        ::unlink(stderr_.c_str());
        const pid_t pid = StartProgram();
        const int status = WaitExit(pid, 20000);  // a guard against a hang, not a time bound
        EXPECT_NE(status, -1) << "the program kept running";
        EXPECT_NE(status, 0);
        EXPECT_EQ(ReadFile(stderr_), c.line) << "one clear line on standard error";
        EXPECT_EQ(FindWindow("DovIva", nullptr), nullptr);
    }
}

}  // namespace
}  // namespace tq::test

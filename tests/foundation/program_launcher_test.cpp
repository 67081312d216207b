/*
 * Starts real programs through the launcher and checks the window it returns, the arguments the
 * program receives, the failure boxes and the waiting. The test program writes its arguments and
 * open descriptors to the file named in an environment variable, which SetUp sets before a launch
 * so that the child inherits it. A launched program is represented by a window that goes away when
 * the process ends. Tests pump messages while they wait, since timers and window events are
 * delivered that way.
 */
#include "foundation/program_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/child_process_window.h"
#include "foundation/template_variables.h"
#include "platform/kernel/module.h"
#include "tests/foundation/box_log.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace {

using Clock = std::chrono::steady_clock;

// The launcher looks for a program's window ten times a second for ten seconds.
constexpr int kRoundsInTenSeconds = 100;

// Pumps messages until `done` holds or the time is up; whether it held.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The steady clock keeps the limit right when the system time changes. The condition is tested
    // before the clock, so one that already holds succeeds without waiting.
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        tq::automation::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // rfind from position 0 matches only at the start of the line. From the two lines "arg a"
        // and "fd 0", the prefix "arg " yields "a".
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
        // A last line without a line feed has been handled by now, so the loop can end.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

class Launcher : public tq::test::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Launch state is shared by the whole process, so what an earlier test left there is
        // cleared first.
        tq::ResetLaunchState();
        SetVariable("@PROG", VAR_TEXT, "TQ Dictionary");
        dir = tq::test::MakeScratchDir();
        record = dir + "/record.txt";
        ::setenv("TQ_TEST_RECORD", record.c_str(), 1);
        owner = MakeTop("Owner");
    }
    void TearDown() override {
        ::unsetenv("TQ_TEST_RECORD");
        FreeVariables();
        UserTest::TearDown();
    }
    // The started process behind a launcher's window.
    static UINT LaunchOf(HWND window) { return static_cast<UINT>(GetWindowLong(window, GWL_HINSTANCE)); }

    std::string dir, record;
    HWND owner = nullptr;
};

TEST_F(Launcher, PassesPathsAndArgumentsUnchangedWithoutAShellAndReapsTheChild) {
    // Both the folder and the program have a space in their names. The value names an existing
    // file as a whole, so it must not be split at the spaces.
    const std::string folder = dir + "/my programs";
    std::filesystem::create_directory(folder);
    const std::string program = folder + "/the editor";
    std::filesystem::copy_file(TQ_TEST_EDITOR, program);
    // A descriptor of ours without close-on-exec must still not reach the child.
    int leaked = ::open("/dev/null", O_RDONLY);
    // Numbers 0 to 2 are the standard streams, so a leaked descriptor would appear as an
    // additional line in the record.
    ASSERT_GE(leaked, 3);

    // A shell would split or expand this text at the semicolon, the blanks and the parentheses. It
    // must arrive as one argument, character for character.
    HWND child = LaunchProgram(owner, "", program.c_str(), "a; b $(c)");
    ::close(leaked);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(tq::IsChildProcessWindow(child));
    // The process number is fetched while the window still exists, because it is needed after the
    // window has gone.
    const pid_t pid = tq::LaunchedProcessId(LaunchOf(child));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(child); })) << "the window outlived its process";

    const std::string recorded = tq::test::ReadFile(record);
    EXPECT_EQ(Lines(recorded, "arg "), (std::vector<std::string>{program, "a; b $(c)"}));
    EXPECT_EQ(Lines(recorded, "fd "), (std::vector<std::string>{"0", "1", "2"}));
    // Reaped: a zombie would still answer a signal probe.
    EXPECT_TRUE(PumpUntil([&] { return ::kill(pid, 0) != 0; }));
}

TEST_F(Launcher, SplitsAProgramValueThatNamesNoFileLikeACommandLine) {
    // The quotes protect the path and the rest is split at blanks, which gives three arguments.
    // The empty argument text adds no fourth.
    const std::string value = std::string("\"") + TQ_TEST_EDITOR + "\" --sleep 10";
    HWND child = LaunchProgram(owner, nullptr, value.c_str(), "");
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(child); }));
    EXPECT_EQ(Lines(tq::test::ReadFile(record), "arg "),
              (std::vector<std::string>{TQ_TEST_EDITOR, "--sleep", "10"}));
}

TEST_F(Launcher, AProgramThatCannotRunShowsTheBoxAndGivesNothing) {
    const std::string plain = dir + "/plain.txt";
    tq::test::WriteFile(plain, "not a program");
    struct Case {
        std::string program;
    };
    // The failures are a missing folder, a missing file in an existing folder, a text file that is
    // no program, and a bare name without a path.
    const Case cases[] = {
        {dir + "/missing dir/prog"}, {dir + "/no such program"}, {plain}, {"no-such-program-tq"}};
    for (const auto& c : cases) {
        // A non-null start value shows that the null checked below really came from LaunchProgram.
        HWND result = reinterpret_cast<HWND>(1);
        auto boxes =
            tq::test::BoxesShownBy([&] { result = LaunchProgram(owner, nullptr, c.program.c_str(), ""); });
        EXPECT_EQ(result, nullptr) << c.program;
        ASSERT_EQ(boxes.size(), 1u) << c.program;
        EXPECT_EQ(boxes[0].text, "Can't execute the program " + c.program + ".");
    }
    EXPECT_EQ(LaunchProgram(owner, nullptr, "", ""), nullptr);
    EXPECT_EQ(LaunchProgram(owner, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Launcher, ARunningProgramOfTheClassIsBroughtForwardInsteadOfStarted) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TQSiblingStandIn";
    RegisterClass(&wc);
    // The window starts minimised so that the test can see it being restored when it is brought
    // forward.
    HWND sibling = CreateWindow("TQSiblingStandIn", "Sibling", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE,
                                0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsIconic(sibling));
    // The program does not exist: starting it would show a box.
    std::vector<tq::automation::Prompt> boxes;
    HWND found = nullptr;
    boxes = tq::test::BoxesShownBy(
        [&] { found = LaunchProgram(owner, "TQSiblingStandIn", "/nowhere/sibling", ""); });
    EXPECT_EQ(found, sibling);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(IsIconic(sibling));
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(sibling);
    UnregisterClass("TQSiblingStandIn", nullptr);
}

TEST_F(Launcher, WaitsForTheWindowOfItsClassAndStopsWhenTheProgramEnds) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TQLateWindow";
    RegisterClass(&wc);
    // The window opens late, while the program still runs.
    static HWND late = nullptr;
    late = nullptr;
    // The callback captures nothing, as a timer procedure must be a plain function, so the window
    // is passed through a static variable. The timer fires while LaunchProgram is waiting, which
    // works only if that wait handles messages.
    SetTimer(nullptr, 77, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        late = CreateWindow("TQLateWindow", "Late", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    });
    // The program sleeps far longer than the timer's 300 ms, so the window appears before the
    // program ends.
    const std::string sleeper = std::string(TQ_TEST_EDITOR) + " --sleep 3000";
    HWND found = LaunchProgram(owner, "TQLateWindow", sleeper.c_str(), "x");
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(found, late);
    DestroyWindow(late);

    // A program that ends without its window gives 0 as soon as it is seen to end, not
    // after every round of its ten seconds. Each round holds the owner's capture, so the
    // owner counts the rounds.
    int rounds = 0;
    rec().handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
        rounds += hwnd == owner && msg == WM_CAPTURECHANGED ? 1 : 0;
        return false;
    };
    EXPECT_EQ(LaunchProgram(owner, "TQLateWindow", TQ_TEST_EDITOR, "x"), nullptr);
    // The handler refers to a local counter, so it is removed before the counter goes out of
    // scope.
    rec().handler = nullptr;
    EXPECT_GE(rounds, 1);
    EXPECT_LT(rounds, kRoundsInTenSeconds);
    UnregisterClass("TQLateWindow", nullptr);
}

TEST_F(Launcher, RunProgramModalKeepsTheOwnerDisabledUntilTheProgramEnds) {
    static HWND watched = nullptr;
    static int disabledTicks = 0, enabledTicks = 0;
    // The timer callback cannot capture the fixture's owner, so a static copy is used, and the
    // counters are set back for a repeated run in the same process.
    watched = owner;
    disabledTicks = enabledTicks = 0;
    SetTimer(nullptr, 78, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        ++(IsWindowEnabled(watched) ? enabledTicks : disabledTicks);
    });
    const std::string sleeper = std::string(TQ_TEST_EDITOR) + " --sleep 400";
    EXPECT_EQ(RunProgramModal(owner, nullptr, sleeper.c_str(), "x"), 1);
    KillTimer(nullptr, 78);
    // The program sleeps through several 50 ms ticks. More than two are demanded, which leaves
    // slack on a slow machine, but even one tick with the owner enabled is a failure.
    EXPECT_GT(disabledTicks, 2);
    EXPECT_EQ(enabledTicks, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // A failed start shows one box, answers 0 and must leave the owner enabled, or the user could
    // not go on working in it.
    auto boxes =
        tq::test::BoxesShownBy([&] { EXPECT_EQ(RunProgramModal(owner, nullptr, "/nowhere/x", ""), 0); });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Launcher, WaitTicksDropsTheUsersInputButNotTheSwitchToAnotherProgram) {
    // The queue holds a key, a click, Alt+Tab, Alt+F and a private message. Alt+F would open a
    // menu and is dropped with the first two, while Alt+Tab and the private message reach the
    // owner in their original order.
    PostMessage(owner, WM_KEYDOWN, 'A', 0);
    PostMessage(owner, WM_LBUTTONDOWN, 0, 0);
    PostMessage(owner, WM_SYSKEYDOWN, VK_TAB, 0);
    PostMessage(owner, WM_SYSKEYDOWN, 'F', 0);
    PostMessage(owner, WM_USER, 0, 0);
    const auto start = Clock::now();
    WaitTicks(owner, 2);
    // The lower limit is loose, so timer granularity does not fail the test, yet it shows that the
    // call really waited.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& l : rec().log)
        if (l.hwnd == owner &&
            (l.msg == WM_KEYDOWN || l.msg == WM_LBUTTONDOWN || l.msg == WM_SYSKEYDOWN || l.msg == WM_USER))
            seen.emplace_back(l.msg, l.wParam);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSKEYDOWN, VK_TAB}, {WM_USER, 0}}));
    // The wait must give the mouse capture back, or later clicks would still go to the capturing
    // window.
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

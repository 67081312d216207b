#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/application.h"
#include "foundation/application_entry.h"
#include "foundation/memory_block.h"
#include "foundation/template_variables.h"
#include "platform/kernel/out_of_memory.h"
#include "platform/user/automation.h"
#include "tests/foundation/box_log.h"

// The application's hooks stand in here as the shell's are passed: the
// start-up makes a main window, the exit remembers it ran.
namespace {
int g_appInitResult = 1;
int g_appExitCalls = 0;
HWND g_appWindow = nullptr;
std::string g_loopTitle;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // An accelerator sets the high word of wParam to 1, so F5 arrives as 0x1004D; only the low
    // word, 0x4D or 77, is the command.
    if (msg == WM_COMMAND && LOWORD(wParam) == 77) {
        PostQuitMessage(5);
        return 0;
    }
    if (msg == WM_USER) {
        char title[64];
        GetWindowTextChecked(hwnd, title, sizeof title);
        g_loopTitle = title;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A zero return leaves before the class and window are made, so g_appWindow stays null for a
// failed start-up. Otherwise the hook prepares everything the loop needs to end by itself; without
// the key press RunApplication would wait for ever.
int AppInitInstance(HINSTANCE, LPSTR) {
    if (!g_appInitResult) {
        return 0;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "AppTestMain";
    RegisterClass(&wc);
    g_appWindow = CreateWindow("AppTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
    ACCEL keys[] = {{FVIRTKEY, VK_F5, 77}};
    SetMainWindowAndAccelerators(g_appWindow, CreateAcceleratorTable(keys, 1));
    // Posted ahead of the key, so the title is recorded before command 77 ends the loop.
    PostMessage(g_appWindow, WM_USER, 0, 0);
    tq::automation::PressKey(VK_F5);
    return 1;
}

int AppExitInstance(HWND) {
    ++g_appExitCalls;
    return 1;
}

const ApplicationHooks kHooks{AppInitInstance, AppExitInstance};

// The text is a block the caller must free, so it is copied into a string first. An absent
// variable reads as an empty string.
std::string Variable(const char* name) {
    LPSTR text = GetVariableText(name);
    std::string out = text != nullptr ? text : "";
    FreeBlock(text);
    return out;
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        tq::automation::Reset();
        // A run ended by an earlier test leaves the flag set, as the program's own run does.
        tq::SetApplicationRunning(0);
        g_appInitResult = 1;
        g_appExitCalls = 0;
    }
    void TearDown() override {
        if (g_appWindow != nullptr) {
            DestroyWindow(g_appWindow);
            g_appWindow = nullptr;
        }
        // UnregisterClass fails while a window of the class exists, so the window goes first. In
        // tests that never registered the class the call fails without effect.
        UnregisterClass("AppTestMain", nullptr);
        tq::automation::Reset();
    }
};

TEST_F(ApplicationTest, InstanceStartUpSetsTheProgramVariables) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(0x400000));
    ASSERT_EQ(StartApplicationInstance(instance, nullptr, nullptr, SW_SHOWDEFAULT), 1);
    EXPECT_EQ(GetAppInstance(), instance);
    EXPECT_EQ(GetStartupShowFlag(), SW_SHOWDEFAULT);
    EXPECT_EQ(Variable("@PROG"), "T-Quorvane Dictionary");
    EXPECT_EQ(Variable("@VERSION"), "Release 4.2");
    EXPECT_EQ(Variable("@MODEL"), "(untitled)");
}

// Throws out of a window procedure to stand for an allocation that fails in the middle of a
// message.
LRESULT CALLBACK GreedyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        throw std::bad_alloc();
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ApplicationTest, MemoryRunningOutUnderAMessageIsToldOnceAndTheRunGoesOn) {
    ASSERT_EQ(StartApplicationInstance(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 1);
    WNDCLASS wc{};
    wc.lpfnWndProc = GreedyProc;
    wc.lpszClassName = "AppTestGreedy";
    RegisterClass(&wc);
    HWND greedy = CreateWindow("AppTestGreedy", "Greedy", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    // The exception has to be caught on the way out of the procedure: SendMessage returns 0 to its
    // caller, one box is shown, and the window lives on.
    const auto boxes = tq::test::BoxesShownBy([&] { EXPECT_EQ(SendMessage(greedy, WM_USER, 0, 0), 0); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Fatal Error");
    EXPECT_EQ(boxes[0].text, "Can't allocate enough memory !!!");
    EXPECT_TRUE(IsWindow(greedy));
    DestroyWindow(greedy);
    UnregisterClass("AppTestGreedy", nullptr);
    // The handler is process-wide and would otherwise stay in place for later tests.
    tq::SetOutOfMemoryHandler(nullptr);
}

LRESULT CALLBACK DeskTopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ApplicationTest, ARunningDeskTopIsBroughtBackAndTheStartUpFails) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DeskTopProc;
    wc.lpszClassName = "QelDeskTop/REZAZ";
    // A desk top opened earlier in this process left its class registered: any window of
    // that class is a running desk top.
    const bool ownClass = RegisterClass(&wc) != 0;
    HWND running = CreateWindow("QelDeskTop/REZAZ", "Desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    wc.lpszClassName = "AppTestOther";
    RegisterClass(&wc);
    // Made after the desk top, this popup lies above it. GetTopWindow can then name the desk top
    // only if RunApplication raised it.
    HWND other = CreateWindow("AppTestOther", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    // Minimized so that the check on IsIconic shows a real restore, not the state the window
    // started in.
    ShowWindow(running, SW_MINIMIZE);
    EXPECT_EQ(RunApplication(nullptr, nullptr, nullptr, SW_SHOWNORMAL, kHooks), 0);
    EXPECT_FALSE(IsIconic(running));
    EXPECT_EQ(GetTopWindow(nullptr), running);
    EXPECT_EQ(g_appWindow, nullptr);  // the application never started
    DestroyWindow(running);
    DestroyWindow(other);
    // The class is removed only by the test that registered it; if an earlier desk top owns it, it
    // stays.
    if (ownClass) {
        UnregisterClass("QelDeskTop/REZAZ", nullptr);
    }
    UnregisterClass("AppTestOther", nullptr);
}

// With the start-up hook returning 0 no loop result is produced, yet the exit hook must still run
// once and the running flag must be clear.
TEST_F(ApplicationTest, AFailedApplicationStartUpEndsWithItsExit) {
    g_appInitResult = 0;
    EXPECT_EQ(RunApplication(nullptr, nullptr, nullptr, SW_SHOWNORMAL, kHooks), 0);
    EXPECT_EQ(g_appExitCalls, 1);
    EXPECT_FALSE(IsApplicationRunning());
    MSG m{};
    // The failed start leaves a WM_QUIT in the queue. Removing it matters as much as finding it:
    // left there, it would end the loop of a later test at once.
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ApplicationTest, TheExitHookBelongsToTheRunAlone) {
    EXPECT_EQ(RunApplication(nullptr, nullptr, nullptr, SW_SHOWNORMAL, kHooks), 5);
    // The desk top asks for the exit when it goes; after the run nothing answers.
    EXPECT_EQ(tq::RunApplicationExit(nullptr), 1);
    // Neither the finished run nor the call after it reached the hook; the 1 above is the answer
    // given when no hook is set.
    EXPECT_EQ(g_appExitCalls, 0);
}

TEST_F(ApplicationTest, TheLoopTranslatesTheMainWindowsAcceleratorsAndReturnsTheQuitCode) {
    // F5 is the main window's accelerator for command 77, which quits with code 5.
    EXPECT_EQ(RunApplication(nullptr, nullptr, nullptr, SW_SHOWNORMAL, kHooks), 5);
    EXPECT_TRUE(IsApplicationRunning());
    EXPECT_EQ(GetMainWindow(), g_appWindow);
    // The title was copied under a posted message, so it shows that the loop dispatched messages
    // as well as translating the key.
    EXPECT_EQ(g_loopTitle, "Main");
}

TEST_F(ApplicationTest, MainWindowAndAcceleratorsChangeOnlyTogetherWithAWindow) {
    // The handle may belong to a window an earlier test destroyed, so its value is compared and
    // nothing else is done with it.
    HWND before = GetMainWindow();
    SetMainWindowAndAccelerators(nullptr, nullptr);
    EXPECT_EQ(GetMainWindow(), before);
}

TEST_F(ApplicationTest, WindowTextUtilitiesCheckTheirArguments) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "AppTestMain";
    RegisterClass(&wc);
    g_appWindow = CreateWindow("AppTestMain", "A rather long title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // A size of 10 leaves room for nine characters and the terminator: "A rather " fills 0 to 8,
    // the zero goes to 9, and the '#' at 10 must survive.
    EXPECT_EQ(GetWindowTextChecked(g_appWindow, buf, 10), 1);
    EXPECT_STREQ(buf, "A rather ");
    EXPECT_EQ(buf[10], '#');
    EXPECT_EQ(GetWindowTextChecked(nullptr, buf, 10), 0);
    EXPECT_EQ(GetWindowTextChecked(g_appWindow, nullptr, 10), 0);
    EXPECT_EQ(SetWindowTextChecked(g_appWindow, nullptr), 0);
    EXPECT_EQ(SetWindowTextChecked(g_appWindow, "New"), 1);
    // The string set by id below contains %@PROG%, so the variable needs a known value first.
    SetVariable("@PROG", VAR_TEXT, "T-Quorvane Dictionary");
    EXPECT_EQ(SetWindowTextById(g_appWindow, 20008), 1);  // " %@PROG% - Confirmation "
    GetWindowText(g_appWindow, buf, sizeof buf);
    // The 16-byte buffer cuts the expanded title after 15 characters, leading space included.
    EXPECT_STREQ(buf, " T-Quorvane Dic");
    EXPECT_EQ(SetWindowTextById(g_appWindow, 0), 0);

    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Returns the cursor that was showing, which RestoreCursor needs to put the arrow back.
    HCURSOR previous = SetWaitCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    RestoreCursor(previous);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    SetCursor(before);

    EXPECT_TRUE(ShowVertScrollBar(g_appWindow, TRUE));
    EXPECT_NE(GetWindowLong(g_appWindow, GWL_STYLE) & WS_VSCROLL, 0);
    ShowBothScrollBars(g_appWindow, FALSE);
    // Hiding both bars must also clear the vertical one switched on just before.
    EXPECT_EQ(GetWindowLong(g_appWindow, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    EXPECT_EQ(GetWindowMenuOrFrameMenu(g_appWindow), nullptr);
}

}  // namespace

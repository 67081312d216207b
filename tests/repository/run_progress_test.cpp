// A run under its progress dialog: the dialog's words, the owner disabled for the run, the
// Cancel question and the flag the engine stops on, and the pump that keeps the screen
// alive while it drops the user's input to other windows and owes a quit until the end.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/messages/messages_window.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "repository/run_context.h"
#include "repository/run_progress.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "tests/foundation/box_log.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

std::string Text(HWND hwnd) {
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The engine of a test: a number of objects, each with a step run before the pump.
struct TestEngine {
    int objects = 3;
    std::function<void(int object)> step;
    int done = 0;
    bool stoppedOnCancel = false;
};
TestEngine g_engine;

int RunTestEngine(HWND, RunContext*) {
    for (int i = 0; i < g_engine.objects; ++i) {
        if (IsOperationCancelled()) {
            g_engine.stoppedOnCancel = true;
            return 0;
        }
        if (g_engine.step) {
            g_engine.step(i);
        }
        ++g_engine.done;
        PumpRunMessages();
    }
    return 1;
}

class RunProgressTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_engine = TestEngine{};
        SetVariable("@OPERATION", VAR_TEXT, "Consolidating");
        SetVariable("@OPERATIONACT", VAR_TEXT, "consolidation");
        owner = MakeTop("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    void TearDown() override {
        ResetRunProgressState();
        UserTest::TearDown();
    }
    int Run() {
        RunContext run;
        InitRunContext(&run);
        return RunUnderProgressDialog(owner, &run, RunTestEngine);
    }
    HWND owner = nullptr;
};

TEST_F(RunProgressTest, BetweenObjectsARepaintWaitsItsTurnButAPostedMessageDoesNot) {
    // The pump's turns are spaced by a clock the test sets, so no machine is too slow.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    test_hooks::SetRunPumpClock([&now] { return now; });
    auto paintPending = [] { return (GetQueueStatus(QS_PAINT) & QS_PAINT) != 0; };
    PumpRunMessages();  // a turn: the first pump of a run always is one
    ASSERT_FALSE(paintPending());

    // A repaint asked for right after a turn waits for the next one.
    InvalidateRect(owner, nullptr, TRUE);
    now += std::chrono::milliseconds(5);
    PumpRunMessages();
    EXPECT_TRUE(paintPending());

    // A posted message does not wait, and its pump paints too.
    PostMessage(owner, WM_NULL, 0, 0);
    PumpRunMessages();
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE | QS_PAINT) & 0xFFFF, 0u);

    // Once a whole interval has passed, a repaint is served at the next pump.
    InvalidateRect(owner, nullptr, TRUE);
    now += std::chrono::milliseconds(5);
    PumpRunMessages();
    EXPECT_TRUE(paintPending());
    now += std::chrono::milliseconds(105);
    PumpRunMessages();
    EXPECT_FALSE(paintPending());
}

TEST_F(RunProgressTest, LinesWrittenBetweenTurnsAreShownAtTheNextTurnNotEachByItself) {
    // A run writes many lines between two turns; none of them may make the pump paint at
    // once, and the next turn shows the newest.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    test_hooks::SetRunPumpClock([&now] { return now; });
    ASSERT_TRUE(OpenMessagesWindow(owner));
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    ASSERT_NE(edit, nullptr);
    auto waitsForPaint = [edit] { return GetUpdateRect(edit, nullptr, FALSE) != FALSE; };
    PumpRunMessages();
    int paintedAtOnce = 0;
    for (int i = 0; i < 300; ++i) {
        AppendToMessagesWindow(owner, ("Table T_" + std::to_string(i) + " changed").c_str());
        PumpRunMessages();
        paintedAtOnce += waitsForPaint() ? 0 : 1;
    }
    EXPECT_EQ(paintedAtOnce, 0);

    now += std::chrono::milliseconds(105);
    PumpRunMessages();
    EXPECT_FALSE(waitsForPaint());
    RECT client{};
    GetClientRect(edit, &client);
    const LRESULT last = SendMessage(edit, EM_POSFROMCHAR, GetWindowTextLength(edit) - 1, 0);
    EXPECT_GE(static_cast<SHORT>(HIWORD(last)), 0);
    EXPECT_LT(static_cast<SHORT>(HIWORD(last)), client.bottom);
    CloseMessagesWindow(false);
}

TEST_F(RunProgressTest, TheDialogLivesForTheRunWithTheOwnerDisabled) {
    HWND dialog = nullptr;
    bool ownerEnabled = true;
    std::string caption, hint;
    g_engine.step = [&](int i) {
        if (i != 0)
            return;
        dialog = GetProgressDialog();
        ownerEnabled = IsWindowEnabled(owner);
        caption = Text(dialog);
        hint = Text(GetDlgItem(dialog, IDC_PROGRESS_TEXT));
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("run_progress.png")));
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(g_engine.done, 3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(caption, "Consolidating in progress");
    EXPECT_EQ(hint, "Click on Cancel to stop the consolidation...");
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(GetProgressDialog(), nullptr);
    EXPECT_EQ(IsOperationCancelled(), 0);

    RunContext run;
    InitRunContext(&run);
    EXPECT_EQ(RunUnderProgressDialog(owner, nullptr, RunTestEngine), 0);
    EXPECT_EQ(RunUnderProgressDialog(owner, &run, nullptr), 0);
    EXPECT_TRUE(failures.empty());
}

// Clicks the dialog's Cancel button through the queue, as the user's mouse would.
void ClickCancelLater() {
    HWND cancel = GetDlgItem(GetProgressDialog(), IDCANCEL);
    PostMessage(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessage(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(RunProgressTest, CancelThenNoGoesOnAndCancelThenYesStopsAtTheNextObject) {
    g_engine.step = [](int i) {
        if (i == 0)
            ClickCancelLater();
    };
    std::vector<automation::Prompt> boxes = BoxesShownBy([&] { EXPECT_EQ(Run(), 1); }, IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to stop the consolidation?");
    EXPECT_EQ(g_engine.done, 3);
    EXPECT_EQ(IsOperationCancelled(), 0);

    g_engine = TestEngine{};
    g_engine.step = [](int i) {
        if (i == 0)
            ClickCancelLater();
    };
    boxes = BoxesShownBy([&] { EXPECT_EQ(Run(), 0); }, IDYES);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(g_engine.done, 1);
    EXPECT_TRUE(g_engine.stoppedOnCancel);
    EXPECT_EQ(IsOperationCancelled(), 1);  // until the next run starts
    EXPECT_TRUE(IsWindowEnabled(owner));

    // The stopping words show while the run winds down.
    bool cancelEnabled = true;
    std::string hint;
    g_engine = TestEngine{};
    g_engine.objects = 1;
    g_engine.step = [&](int) {
        PostMessage(GetProgressDialog(), WM_COMMAND, IDCANCEL, 0);
        automation::AnswerMessageBox("", IDYES);
        PumpRunMessages();
        HWND dialog = GetProgressDialog();
        cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
        hint = Text(GetDlgItem(dialog, IDC_PROGRESS_TEXT));
    };
    Run();
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(hint, "Stopping the consolidation...");
    g_engine = TestEngine{};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(IsOperationCancelled(), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunProgressTest, InputToOtherWindowsIsDroppedWhilePaintAndTimersGoOn) {
    HWND other = MakeTop("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Posted {
        UINT msg;
        WPARAM wParam;
        bool delivered;
    };
    const Posted posted[] = {
        {WM_KEYDOWN, 'A', false},
        {WM_KEYUP, 'A', false},
        {WM_CHAR, 'a', false},
        {WM_SYSKEYDOWN, 'F', false},
        {WM_SYSKEYDOWN, VK_TAB, true},
        {WM_SYSKEYDOWN, VK_ESCAPE, true},
        {WM_LBUTTONDOWN, MK_LBUTTON, false},
        {WM_LBUTTONUP, 0, false},
        {WM_LBUTTONDBLCLK, 0, false},
        {WM_MOUSEMOVE, 0, false},
        {WM_NCMOUSEMOVE, HTCAPTION, false},
        {WM_SETCURSOR, 0, false},
        {WM_USER, 7, true},
    };
    g_engine.step = [&](int i) {
        if (i != 0)
            return;
        RecordingWindows::Get().log.clear();
        for (const Posted& p : posted)
            PostMessage(other, p.msg, p.wParam, 0);
        SetTimer(other, 1, 1, nullptr);
        InvalidateRect(other, nullptr, TRUE);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    EXPECT_EQ(Run(), 1);
    KillTimer(other, 1);
    auto delivered = [&](UINT msg, WPARAM wParam) {
        for (const Logged& l : RecordingWindows::Get().log)
            if (l.hwnd == other && l.msg == msg && (msg == WM_TIMER || msg == WM_PAINT || l.wParam == wParam))
                return true;
        return false;
    };
    for (const Posted& p : posted)
        EXPECT_EQ(delivered(p.msg, p.wParam), p.delivered) << std::hex << p.msg << " " << p.wParam;
    EXPECT_TRUE(delivered(WM_TIMER, 0));
    EXPECT_TRUE(delivered(WM_PAINT, 0));
    // Nothing the user did during the run is left for afterwards.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, other, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_TRUE(failures.empty());
}

// During a run the log keeps the activation only when the user chose it, by a click or a key
// there; handed the activation otherwise (a window manager does so when a question closes) it
// gives it back to the progress box at the next turn. Either way it lies under the progress box.
TEST_F(RunProgressTest, TheLogKeepsTheActivationOnlyWhenTheUserChoseIt) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    test_hooks::SetRunPumpClock([&now] { return now += std::chrono::seconds(1); });
    auto edit = [] { return GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT); };
    const struct {
        const char* name;
        std::function<void()> act;
        bool logKeeps;
    } cases[] = {
        {"handed the activation", [] { SetActiveWindow(GetMessagesDialog()); }, false},
        {"clicked",
         [&] {
             SetActiveWindow(GetMessagesDialog());
             automation::Click(edit(), 10, 10);
         },
         true},
        {"a key pressed there",
         [&] {
             SetActiveWindow(GetMessagesDialog());
             SetFocus(edit());
             automation::PressKey(VK_DOWN, MK_SHIFT);
         },
         true},
        {"clicked, left, then handed the activation again",
         [&] {
             SetActiveWindow(GetMessagesDialog());
             automation::Click(edit(), 10, 10);
             PumpRunMessages();
             SetActiveWindow(GetProgressDialog());
             SetActiveWindow(GetMessagesDialog());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppendToMessagesWindow(owner, "The log of an earlier run");
        ASSERT_NE(GetMessagesDialog(), nullptr);
        std::vector<HWND> activeAfter;
        bool progressAbove = true;
        g_engine = TestEngine{};
        g_engine.objects = 5;
        g_engine.step = [&](int i) {
            if (i == 0) {
                PumpRunMessages();
                c.act();
                return;
            }
            activeAfter.push_back(GetActiveWindow());
            bool under = false;
            for (HWND w = GetProgressDialog(); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
                under = under || w == GetMessagesDialog();
            }
            progressAbove = progressAbove && under;
        };
        EXPECT_EQ(Run(), 1);
        ASSERT_EQ(activeAfter.size(), 4u);
        for (HWND active : activeAfter) {
            EXPECT_EQ(active == GetMessagesDialog(), c.logKeeps);
        }
        EXPECT_TRUE(progressAbove) << "the progress box lies above the log";
        CloseMessagesWindow(false);
    }
    test_hooks::SetRunPumpClock(nullptr);
}

TEST_F(RunProgressTest, AQuitDuringTheRunEndsTheMessageLoopAfterIt) {
    g_engine.objects = 4;
    g_engine.step = [](int i) {
        if (i == 1)
            PostQuitMessage(5);
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(g_engine.done, 4);  // the run went on to its end
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);

    // Taken by a pump outside any run, the quit is put back at once.
    PostQuitMessage(6);
    PumpRunMessages();
    int loopResult = -1;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        DispatchMessage(&msg);
    }
    loopResult = static_cast<int>(msg.wParam);
    EXPECT_EQ(loopResult, 6);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace tq::test

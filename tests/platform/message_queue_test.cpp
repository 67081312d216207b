/*
 * Tests the message queue and what feeds it: posted messages, timers, quitting, wait sources, the
 * keyboard and the mouse. Each test queues something, drains the queue with a loop or PeekMessage,
 * and then reads the message itself or the fixture's log of what the windows received. The order
 * of delivery is often the point, such as a quit that waits behind other messages. The timer tests
 * run in real time, with periods and sleeps of some tens of milliseconds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "platform/user/paint_hooks.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

using QueueTest = UserTest;

// The loop every program runs.
int RunLoop() {
    MSG msg{};
    // GetMessage returns zero for WM_QUIT, which ends the loop with the exit code still in wParam.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

TEST_F(QueueTest, LoopReturnsTheQuitCodeAfterEverythingPostedBeforeAndAfterIt) {
    HWND h = MakeTop();
    PostMessage(h, WM_USER, 1, 0);
    PostQuitMessage(42);
    PostMessage(h, WM_USER, 2, 0);  // the quit waits until the queue is otherwise empty
    EXPECT_EQ(RunLoop(), 42);
    auto users = rec().Only({WM_USER});
    // The message posted after the quit was handled too.
    ASSERT_EQ(users.size(), 2u);
    MSG m{};
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // the quit was taken once
}

TEST_F(QueueTest, PeekFiltersByRangeAndWindowAndCanLeaveTheMessage) {
    HWND a = MakeTop("A", WS_OVERLAPPEDWINDOW);  // hidden, so no paint joins in
    HWND b = MakeTop("B", WS_OVERLAPPEDWINDOW);
    HWND child = MakeChild(a, 1);
    PostMessage(b, WM_USER + 1, 0, 0);
    PostMessage(child, WM_USER, 7, 0);
    PostMessage(nullptr, WM_USER + 2, 0, 0);
    MSG m{};
    // The range picks the child's message although the one for b was posted earlier, and
    // PM_NOREMOVE leaves it for the next call to find.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, child);
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));  // a window's children count as it
    EXPECT_EQ(m.wParam, 7u);
    // The two messages still queued belong to b and to the thread, so nothing is left for a.
    EXPECT_FALSE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));  // -1 takes the thread's own messages
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
}

// Collects the timers in the order they fired. It is global because a timer callback is handed no
// pointer to test data; window timers add their plain ID and the callback adds 1000 to its own.
std::vector<UINT_PTR> g_fired;

void CALLBACK RecordTimer(HWND, UINT, UINT_PTR id, DWORD) {
    g_fired.push_back(1000 + id);
}

TEST_F(QueueTest, TimersFireInOrderOfDueTimeThroughTheLoop) {
    // The list outlives a test, so entries from an earlier run would upset the count of 3.
    g_fired.clear();
    HWND h = MakeTop();
    rec().handler = [h](HWND w, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (w == h && msg == WM_TIMER) {
            g_fired.push_back(wParam);
            // A timer repeats until it is killed, so each window timer ends itself at its first
            // tick.
            KillTimer(h, wParam);
        }
        if (g_fired.size() == 3) {
            PostQuitMessage(0);
        }
        return false;
    };
    // Due after 90, 20 and 50 ms, the timers must fire as 2, the thread timer, 1, which is not the
    // order they were set in.
    SetTimer(h, 1, 90, nullptr);
    SetTimer(h, 2, 20, nullptr);
    // Without a window the ID is chosen by the call, so the expected list is built from the
    // returned value.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, RecordTimer);
    ASSERT_NE(threadTimer, 0u);
    // Wraps the handler set above, copying it before it is replaced. The thread timer does not
    // pass through a window, so it is stopped at the next window message after its tick, here that
    // of timer 1 at 90 ms, before its second tick at 100 ms.
    rec().handler = [h, threadTimer, old = rec().handler](HWND w, UINT msg, WPARAM wParam, LPARAM l,
                                                          LRESULT* r) {
        if (g_fired.size() >= 2 && std::count(g_fired.begin(), g_fired.end(), 1000 + threadTimer) > 0) {
            KillTimer(nullptr, threadTimer);
        }
        return old(w, msg, wParam, l, r);
    };
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{2, 1000 + threadTimer, 1}));
    KillTimer(nullptr, threadTimer);
}

TEST_F(QueueTest, ATimerNeverPilesUpMoreThanOneTick) {
    HWND h = MakeTop();
    SetTimer(h, 5, 10, nullptr);
    usleep(60 * 1000);  // several periods pass unserved
    MSG m{};
    int ticks = 0;
    // About six periods have passed but count as one tick. Taking it starts a new wait, so the
    // next call finds nothing.
    while (PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        ++ticks;
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(KillTimer(h, 5));
    EXPECT_FALSE(KillTimer(h, 5));
    SetTimer(h, 6, 10, nullptr);
    DestroyWindow(h);  // a window's timers die with it
    // Two periods go by, so the timer would be due by now if it had outlived its window.
    usleep(20 * 1000);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

bool g_forgedCalled = false;
void CALLBACK Forged(HWND, UINT, UINT_PTR, DWORD) {
    g_forgedCalled = true;
}

TEST_F(QueueTest, APostedTimerMessageCannotNameCodeToRun) {
    HWND h = MakeTop();
    // The lParam of a WM_TIMER message has the place for a callback address. This one was never
    // given to SetTimer, so dispatching the message must not call it.
    PostMessage(h, WM_TIMER, 9, reinterpret_cast<LPARAM>(&Forged));
    automation::PumpMessages();
    EXPECT_FALSE(g_forgedCalled);
}

TEST_F(QueueTest, WaitingWithNothingLeftToWaitForEndsTheLoopAsAFailure) {
    MSG m{};
    // No window, timer or wait source could ever bring a message. The call therefore gives up,
    // reports a failure and hands out WM_QUIT, so that a normal loop ends.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("wait forever"), std::string::npos);
}

TEST_F(QueueTest, AWaitSourceWakesTheLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HWND h = MakeTop();
    // Called when the pipe has something to read. It must take the byte, or the pipe would stay
    // readable and wake the loop again.
    int id = AddWaitSource(fds[0], [&] {
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        PostMessage(h, WM_USER, static_cast<WPARAM>(c), 0);
    });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    MSG m{};
    // Nothing is queued at first: the wait notices the pipe, the callback posts the message, and
    // the same call returns it.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('x'));
    // The source goes before the pipe is closed, so the queue does not go on watching a closed
    // descriptor.
    RemoveWaitSource(id);
    close(fds[0]);
    close(fds[1]);
}

// A result other than zero means that the message is eaten. The code is tested too, so only
// messages from a dialog loop are affected.
LRESULT CALLBACK EatUserMessages(int code, WPARAM, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    return code == MSGF_DIALOGBOX && msg->message == WM_USER ? 1 : 0;
}

TEST_F(QueueTest, MessageFilterHooksSeeModalLoopMessages) {
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, EatUserMessages, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    MSG m{nullptr, WM_USER, 0, 0, 0, {}};
    EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    m.message = WM_USER + 1;
    EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    m.message = WM_USER;
    EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    // This kind of hook is not supported, which null tells the caller.
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, EatUserMessages, nullptr, 0), nullptr);
}

TEST_F(QueueTest, KeysBecomeCharactersBeforeTheKeyIsReleased) {
    MakeTop();
    SHORT shiftDuringA = 0;
    rec().handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        // Reads the Shift state while the key message is being handled, as it must match that
        // moment and not the end of the queue.
        if (msg == WM_KEYDOWN && wParam == 'A') {
            shiftDuringA = GetKeyState(VK_SHIFT);
        }
        return false;
    };
    struct Case {
        int vk;
        UINT modifiers;
        WPARAM ch;
    };
    for (const Case& c :
         {Case{'A', MK_SHIFT, 'A'}, Case{'A', 0, 'a'}, Case{'C', MK_CONTROL, 3}, Case{'1', MK_SHIFT, '!'},
          Case{VK_RETURN, 0, '\r'}, Case{VK_TAB, 0, '\t'}, Case{VK_ESCAPE, 0, 0x1B}}) {
        rec().log.clear();
        ASSERT_TRUE(automation::PressKey(c.vk, c.modifiers));
        automation::PumpMessages();
        std::vector<UINT> keyMsgs;
        WPARAM ch = 0;
        for (const Logged& l : rec().log) {
            if (l.msg == WM_CHAR)
                ch = l.wParam;
            // Drops the presses of Shift and Control themselves, leaving the messages of the key
            // under test.
            if ((l.msg == WM_KEYDOWN || l.msg == WM_KEYUP || l.msg == WM_CHAR) && l.wParam != VK_SHIFT &&
                l.wParam != VK_CONTROL) {
                keyMsgs.push_back(l.msg);
            }
        }
        // Ctrl+C is left out of the order check, but its character is still compared below: 3, as
        // C is the third letter.
        if (c.vk == VK_ESCAPE || c.vk == VK_TAB || c.vk == VK_RETURN || c.modifiers != MK_CONTROL) {
            EXPECT_EQ(keyMsgs, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << c.vk;
        }
        EXPECT_EQ(ch, c.ch) << c.vk;
    }
    // Presses Shift+A again because the plain A in the table has since overwritten shiftDuringA.
    automation::PressKey('A', MK_SHIFT);
    automation::PumpMessages();
    // GetKeyState sets the top bit of a SHORT while a key is down, so the value is negative when
    // held and not negative after release.
    EXPECT_LT(shiftDuringA, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(QueueTest, AltKeysAreSystemKeys) {
    MakeTop();
    rec().log.clear();
    automation::PressKey('F', automation::kAlt);
    automation::PumpMessages();
    EXPECT_EQ(rec().Only({WM_SYSKEYDOWN}).size(), 2u);  // Alt, then F
    ASSERT_EQ(rec().Only({WM_SYSCHAR}).size(), 1u);
}

TEST_F(QueueTest, AltF4ClosesTheWindowThroughTheSystemCommand) {
    HWND h = MakeTop();
    // No handler is set; the default handling alone must turn the key into a close.
    automation::PressKey(VK_F4, automation::kAlt);
    automation::PumpMessages();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(QueueTest, MouseInputReachesTheWindowUnderThePointOrTheCapture) {
    HWND top = MakeTop("", WS_POPUP | WS_VISIBLE);
    HWND child = MakeChild(top, 1, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50);
    // The child starts at (10, 10) in a window without a frame, so the point (15, 20) arrives in
    // it as (5, 10).
    ASSERT_TRUE(automation::Click(top, 15, 20));
    automation::PumpMessages();
    auto downs = rec().Only({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].first, child);
    const Logged* down = nullptr;
    for (const Logged& l : rec().log) {
        if (l.msg == WM_LBUTTONDOWN)
            down = &l;
    }
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), 10);
    EXPECT_NE(down->wParam & MK_LBUTTON, 0u);

    // A disabled child lets clicks through to its parent; a disabled window gets none.
    EnableWindow(child, FALSE);
    rec().log.clear();
    ASSERT_TRUE(automation::Click(top, 15, 20));
    automation::PumpMessages();
    EXPECT_EQ(rec().Only({WM_LBUTTONDOWN})[0].first, top);
    EnableWindow(top, FALSE);
    // With parent and child both disabled no window can take the click, and the call says so.
    EXPECT_FALSE(automation::Click(top, 15, 20));
    EnableWindow(top, TRUE);

    // While captured, the mouse reaches the capturing window even outside it.
    EnableWindow(child, TRUE);
    SetCapture(child);
    rec().log.clear();
    // The point lies far outside the child, whose own coordinates make it 200 - 10 = 190 across.
    ASSERT_TRUE(automation::MouseMove(top, 200, 150));
    automation::PumpMessages();
    auto moves = rec().Only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, child);
    EXPECT_EQ(GET_X_LPARAM(rec().Last(WM_MOUSEMOVE)->lParam), 190);
    ReleaseCapture();

    rec().log.clear();
    automation::DoubleClick(top, 15, 20);
    automation::PumpMessages();
    EXPECT_EQ(rec().Only({WM_LBUTTONDBLCLK}).size(), 1u);  // the class asked for double clicks
}

TEST_F(QueueTest, SendingToAStaleWindowAnswersZero) {
    HWND h = MakeTop();
    DestroyWindow(h);
    // A destroyed window gives 0 and not an error.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    PostMessage(nullptr, WM_USER + 3, 0, 0);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    // A message without a window has no procedure to go to, so dispatching it does nothing and
    // gives 0.
    EXPECT_EQ(DispatchMessage(&m), 0);
}

}  // namespace
}  // namespace tq::test

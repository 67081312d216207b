// What the X window manager does to the program's windows (close requests, moves and
// resizes, focus) reaches them as the messages Windows would send; a second X connection of
// the test plays the window manager.

#include <vector>

#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// The log outlives a single test, so SetUp empties it. MakeFrame empties it too, so making a
// second frame drops whatever the first one had logged.
std::vector<MSG>& Seen() {
    static std::vector<MSG> seen;
    return seen;
}

// Messages are logged before DefWindowProc runs, so any message it sends in turn stands after its
// cause in the log. WM_CLOSE stops here with 0: the default handling would destroy the window, and
// the close test goes on to use the same frame.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE || msg == WM_MOVE || msg == WM_SIZE || msg == WM_ACTIVATE || msg == WM_ACTIVATEAPP ||
        msg == WM_NCACTIVATE) {
        Seen().push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
    }
    if (msg == WM_CLOSE) {
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Logs commands without ending the dialog, so the window is still there when the test reads the
// log. The lParam is not kept; a zero stands in its place.
INT_PTR CALLBACK EndingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) {
        Seen().push_back(MSG{dialog, WM_COMMAND, wParam, 0, 0, {}});
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class WindowManagerTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be looked for here before any window class is registered.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Seen().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TqDisplayFrame";
        // The result is not checked: if the class is still registered from an earlier test, this
        // call fails and the existing class with the same procedure serves.
        RegisterClass(&wc);
    }

    HWND MakeFrame(int x, int y) {
        HWND w = Keep(CreateWindowEx(0, "TqDisplayFrame", "Frame", WS_OVERLAPPEDWINDOW, x, y, 320, 220,
                                     nullptr, nullptr, nullptr, nullptr));
        ShowAndWait(w);
        // Creating, showing and activating the window may already log moves, sizes and
        // activations. Dropping them lets a test count from zero.
        Seen().clear();
        return w;
    }

    // Sends the ICCCM close request as a window manager does: a WM_PROTOCOLS client message with
    // WM_DELETE_WINDOW as its first value. Format 32 makes Xlib read the data as longs. With an
    // empty event mask the server delivers the event to the client that created the window, which
    // is the program. XSync makes sure the server has handled the request before the test starts
    // to pump.
    void AskToClose(HWND top) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = XWindow(top);
        e.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(peer_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(peer_, XWindow(top), False, NoEventMask, &e);
        XSync(peer_, False);
    }

    // Counts over all logged windows, not one handle, so tests clear the log before they count.
    size_t Count(UINT msg) const {
        size_t n = 0;
        for (const MSG& m : Seen()) {
            n += m.message == msg ? 1 : 0;
        }
        return n;
    }
};

TEST_F(WindowManagerTest, ACloseRequestClosesAWindowCancelsADialogAndSkipsADisabledWindow) {
    HWND frame = MakeFrame(60, 60);
    AskToClose(frame);
    EXPECT_TRUE(PumpUntil("WM_CLOSE from the close request", [&] { return Count(WM_CLOSE) == 1; }));

    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    static const res::DialogControl controls[] = {
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 10, 10, 50, 14},
    };
    // The template has an OK button and no cancel button, so the IDCANCEL expected below can't
    // come from a control; it has to be made from the close request.
    const res::DialogTemplate t = MakeDialogTemplate("Closing", 100, 40, controls, WS_SYSMENU);
    HWND dialog = Keep(CreateDialogIndirectParam(nullptr, &t, nullptr, EndingDialogProc, 0));
    ShowAndWait(dialog);
    Seen().clear();
    AskToClose(dialog);
    EXPECT_TRUE(
        PumpUntil("the dialog's IDCANCEL from the close request", [&] { return Count(WM_COMMAND) == 1; }));
    // Stops the test before the log is indexed if no command arrived.
    ASSERT_EQ(Count(WM_COMMAND), 1u);
    EXPECT_EQ(LOWORD(Seen()[0].wParam), IDCANCEL);

    Seen().clear();
    EnableWindow(frame, FALSE);
    AskToClose(frame);
    // There is no event to wait for when nothing should happen, so the queue is given time to run
    // dry before the count is taken as zero.
    Settle();
    EXPECT_EQ(Count(WM_CLOSE), 0u) << "a window under a modal dialog stays";
    EnableWindow(frame, TRUE);
}

TEST_F(WindowManagerTest, AMoveAndAResizeByTheWindowManagerGiveMoveAndSize) {
    HWND frame = MakeFrame(80, 90);
    const RECT in = presenter::FrameInsets(frame);
    // X positions the window without its Windows frame, while GetWindowRect includes it. With
    // insets of, say, 4 left, 24 top, 4 right and 4 bottom, the rectangle would start at (196,
    // 126) and measure 408 x 328.
    XMoveResizeWindow(peer_, XWindow(frame), 200, 150, 400, 300);
    XSync(peer_, False);
    EXPECT_TRUE(PumpUntil("WM_SIZE and WM_MOVE", [&] { return Count(WM_SIZE) >= 1 && Count(WM_MOVE) >= 1; }));
    RECT r{};
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 200 - in.left) << "the window rectangle still holds the frame";
    EXPECT_EQ(r.top, 150 - in.top);
    EXPECT_EQ(r.right - r.left, 400 + in.left + in.right);
    EXPECT_EQ(r.bottom - r.top, 300 + in.top + in.bottom);
    RECT client{};
    GetClientRect(frame, &client);
    // Several WM_SIZE messages may come, and the last one must agree with the final client area.
    // If none came, the zeroed message fails the comparison.
    MSG last{};
    for (const MSG& m : Seen()) {
        if (m.message == WM_SIZE) {
            last = m;
        }
    }
    EXPECT_EQ(last.lParam, MAKELPARAM(client.right, client.bottom));
    Settle();
    EXPECT_EQ(Differences(Screenshot(frame), Rendering(frame)), 0u) << "the surface follows the new size";
}

TEST_F(WindowManagerTest, FocusGivenByTheWindowManagerActivatesAndReturnsToTheChild) {
    HWND first = MakeFrame(40, 40);
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20, first,
                               nullptr, nullptr, nullptr);
    HWND second = MakeFrame(420, 40);
    GiveFocus(first);
    EXPECT_TRUE(PumpUntil("the first window to be active", [&] { return GetActiveWindow() == first; }));
    // Set while the first window is active, this is the focus the window must remember when it is
    // deactivated and give back later.
    SetFocus(edit);
    GiveFocus(second);
    EXPECT_TRUE(PumpUntil("the second window to be active", [&] { return GetActiveWindow() == second; }));
    // Cleared here so that the activation found below can only come from the return to the first
    // window, not from its first activation.
    Seen().clear();
    GiveFocus(first);
    EXPECT_TRUE(PumpUntil("the first window to be active again", [&] { return GetActiveWindow() == first; }));
    EXPECT_EQ(GetFocus(), edit) << "the focus goes back to the child that had it";
    bool activated = false;
    for (const MSG& m : Seen()) {
        // The low word of wParam holds the activation state; the high word tells whether the
        // window is minimized and must not take part in the comparison.
        activated |= m.hwnd == first && m.message == WM_ACTIVATE && LOWORD(m.wParam) != WA_INACTIVE;
    }
    EXPECT_TRUE(activated);
}

// The opposite direction to the test before: the program changes its active window and the X
// server's focus has to follow. The wait is on the server's answer, since GetActiveWindow alone
// would not show that the focus was really moved.
TEST_F(WindowManagerTest, TheProgramActivatingAWindowGivesItTheXFocus) {
    HWND first = MakeFrame(40, 300);
    HWND second = MakeFrame(420, 300);
    SetActiveWindow(first);
    EXPECT_TRUE(PumpUntil("the X focus on the first window", [&] { return XFocus() == XWindow(first); }));
    SetActiveWindow(second);
    EXPECT_TRUE(PumpUntil("the X focus on the second window", [&] { return XFocus() == XWindow(second); }));
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(WindowManagerTest, AnotherProgramTakingTheFocusDeactivatesTheProgram) {
    HWND frame = MakeFrame(40, 40);
    GiveFocus(frame);
    ASSERT_TRUE(PumpUntil("the window to be active", [&] { return GetActiveWindow() == frame; }));
    Seen().clear();
    ::Window other = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 700, 600, 50, 50, 0, 0, 0);
    // The window must be mapped before it can take the focus: XSetInputFocus on a window that is
    // not viewable gives a BadMatch error.
    XMapWindow(peer_, other);
    XSync(peer_, False);
    XSetInputFocus(peer_, other, RevertToParent, CurrentTime);
    XSync(peer_, False);
    EXPECT_TRUE(PumpUntil("no window of ours to be active", [&] { return GetActiveWindow() == nullptr; }));
    // The log is not cleared between leaving and coming back, so the two calls below cover the
    // whole round trip: one WM_ACTIVATEAPP with FALSE, then one with TRUE. A repeated message in
    // either direction would make the count 2.
    auto appActivations = [&](WPARAM active) {
        int n = 0;
        for (const MSG& m : Seen()) {
            n += m.hwnd == frame && m.message == WM_ACTIVATEAPP && m.wParam == active ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(appActivations(FALSE), 1);
    EXPECT_EQ(GetFocus(), nullptr);
    GiveFocus(frame);
    EXPECT_TRUE(PumpUntil("the window to be active again", [&] { return GetActiveWindow() == frame; }));
    EXPECT_EQ(appActivations(TRUE), 1) << "coming back activates the program again";
    XDestroyWindow(peer_, other);
    XSync(peer_, False);
}

TEST_F(WindowManagerTest, IsIconicFollowsTheWindowManager) {
    HWND frame = MakeFrame(40, 40);
    const Atom wmState = XInternAtom(peer_, "WM_STATE", False);
    auto setState = [&](long state) {
        // Xlib takes format 32 properties as an array of long, even where a long has 64 bits. The
        // second element is the icon window, and 0 means there is none.
        long data[2] = {state, 0};
        XChangeProperty(peer_, XWindow(frame), wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data), 2);
        XSync(peer_, False);
    };
    // The window manager iconifies the window: it unmaps it and says so in WM_STATE.
    XUnmapWindow(peer_, XWindow(frame));
    setState(IconicState);
    EXPECT_TRUE(PumpUntil("the window to be iconic", [&] { return IsIconic(frame) != FALSE; }));
    bool minimized = false;
    for (const MSG& m : Seen()) {
        minimized |= m.message == WM_SIZE && m.wParam == SIZE_MINIMIZED;
    }
    EXPECT_TRUE(minimized);
    XMapWindow(peer_, XWindow(frame));
    // The same two steps as for iconifying: the map changes first, then WM_STATE names the new
    // state.
    setState(NormalState);
    EXPECT_TRUE(PumpUntil("the window to be restored", [&] { return IsIconic(frame) == FALSE; }));
    // Waited for separately, because a window that no longer counts as iconic need not be viewable
    // on the server yet.
    EXPECT_TRUE(PumpUntil("the restored window to show", [&] { return Viewable(frame); }));
}

}  // namespace
}  // namespace tq::test

// Real keyboard and mouse input through the X server (XTEST) arrives as the input messages
// a program written for Windows expects.

#include <string>
#include <vector>

#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// Keys, buttons and pointer moves are faked in the X server and checked as the window messages
// they turn into. RecorderProc and RecordingDialogProc append what they receive to one static log
// of these records; a test sends input, pumps until the awaited message is there, then picks
// messages out with Messages or Chars. Since the log is shared, SetUp empties it, MakeRecorder
// empties it again once its window is active, and tests clear it between steps whose counts must
// not mix. Input arrives asynchronously, so a check on the log has to follow a wait.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

// Makes RecorderProc capture the mouse on a left press. SetUp resets it, so the drag test's
// setting doesn't reach the tests after it.
bool g_captureOnPress = false;

// Recording doesn't consume a message: everything but WM_CLOSE still goes on to DefWindowProc, so
// the window behaves like an ordinary one while it is watched.
LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_ACTIVATE:
            Log().push_back(Seen{hwnd, msg, wParam, lParam});
            break;
        case WM_LBUTTONDOWN:
            Log().push_back(Seen{hwnd, msg, wParam, lParam});
            if (g_captureOnPress) {
                SetCapture(hwnd);
            }
            break;
        default:
            break;
    }
    // The release is already in the log here. Checking the owner first keeps this from ending a
    // capture held by another window.
    if (msg == WM_LBUTTONUP && GetCapture() == hwnd) {
        ReleaseCapture();
    }
    // DefWindowProc would destroy the window on WM_CLOSE.
    if (msg == WM_CLOSE) {
        return 0;  // recorded; the test decides
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class InputTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Log().clear();
        g_captureOnPress = false;
        WNDCLASS wc{};
        // Without this style the second press of a double click would arrive as another
        // WM_LBUTTONDOWN, and no WM_LBUTTONDBLCLK would be sent.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecorderProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TqDisplayRecorder";
        RegisterClass(&wc);
    }

    // The log is cleared last because showing, placing and activating the window can log WM_MOVE,
    // WM_SIZE and WM_ACTIVATE. A test that starts here counts only its own input.
    HWND MakeRecorder(int x = 100, int y = 100, DWORD style = WS_OVERLAPPEDWINDOW) {
        HWND w = Keep(CreateWindowEx(0, "TqDisplayRecorder", "Recorder", style, x, y, 300, 200, nullptr,
                                     nullptr, nullptr, nullptr));
        ShowAndWait(w);
        GiveFocus(w);
        EXPECT_TRUE(PumpUntil("the recorder to be active", [&] { return GetActiveWindow() == w; }));
        SetFocus(w);
        Log().clear();
        return w;
    }

    // Returns copies in order of arrival, so a result stays usable after the log grows or is
    // cleared.
    std::vector<Seen> Messages(UINT msg) const {
        std::vector<Seen> out;
        for (const Seen& s : Log()) {
            if (s.msg == msg) {
                out.push_back(s);
            }
        }
        return out;
    }

    // Each WM_CHAR carries one Windows-1252 byte, so the length of the string is also the number
    // of characters received.
    std::string Chars() const {
        std::string s;
        for (const Seen& m : Messages(WM_CHAR)) {
            s += static_cast<char>(m.wParam);
        }
        return s;
    }
};

TEST_F(InputTest, TypedTextArrivesInWindows1252ThroughTheInputMethod) {
    MakeRecorder();
    // "Müller é €": é through the dead acute, the others as keys of their own.
    Tap(XK_m, {XK_Shift_L});
    Tap(XK_udiaeresis);
    for (KeySym k : {XK_l, XK_l, XK_e, XK_r, XK_space}) {
        Tap(k);
    }
    // The dead key gives no character of its own; it joins with the e that follows to give the
    // single byte 0xE9. Eleven taps therefore make the ten bytes expected below.
    Tap(XK_dead_acute);
    Tap(XK_e);
    Tap(XK_space);
    Tap(XK_EuroSign);
    const std::string expected = "M\xFCller \xE9 \x80";
    EXPECT_TRUE(PumpUntil("every typed character", [&] { return Chars().size() >= expected.size(); }));
    EXPECT_EQ(Chars(), expected);
}

TEST_F(InputTest, CharactersOutsideWindows1252BecomeQuestionMarks) {
    MakeRecorder();
    Tap(XK_Greek_alpha);
    // The plain letter after the alpha shows that the replaced character neither swallows nor
    // delays the next one.
    Tap(XK_a);
    EXPECT_TRUE(PumpUntil("both typed characters", [&] { return Chars().size() >= 2; }));
    EXPECT_EQ(Chars(), "?a");
}

TEST_F(InputTest, KeyMessagesCarryWindowsBits) {
    MakeRecorder();
    // X keycodes lie 8 above the scan codes that Windows puts in bits 16 to 23 of lParam. If XK_a
    // has keycode 38, scan is 30 (0x1E) and the first press must carry 0x001E0001, the low 1 being
    // the repeat count.
    const unsigned scan = KeyCodeFor(XK_a) - 8u;
    Tap(XK_a);
    Tap(XK_f, {XK_Alt_L});
    // The releases of F and of Alt both count as system keys, so the second one marks the end of
    // all the input sent.
    EXPECT_TRUE(PumpUntil("the release of Alt+F", [&] { return Messages(WM_SYSKEYUP).size() >= 2; }));
    const auto downs = Messages(WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(static_cast<DWORD>(downs[0].lParam), 1u | (scan << 16)) << "one press, first time down";
    const auto ups = Messages(WM_KEYUP);
    ASSERT_FALSE(ups.empty());
    // The shift leaves bits 30 (the key was down before) and 31 (it is being released), and 3
    // means both are set.
    EXPECT_EQ(static_cast<DWORD>(ups[0].lParam) >> 30, 3u) << "was down, now released";

    const auto sysDowns = Messages(WM_SYSKEYDOWN);
    ASSERT_EQ(sysDowns.size(), 2u) << "Alt, then F with Alt held";
    EXPECT_EQ(sysDowns[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(sysDowns[1].wParam, static_cast<WPARAM>('F'));
    EXPECT_NE(static_cast<DWORD>(sysDowns[1].lParam) & (1u << 29), 0u) << "the Alt context bit";
    const auto sysChars = Messages(WM_SYSCHAR);
    ASSERT_EQ(sysChars.size(), 1u);
    EXPECT_EQ(sysChars[0].wParam, static_cast<WPARAM>('f'));
    // Alt+F must come only as WM_SYSCHAR; an f in this string would mean it was also delivered as
    // typed text.
    EXPECT_EQ(Chars(), "a");
}

TEST_F(InputTest, AHeldKeyRepeatsDownsAndNoKeyStaysDownWhenFocusLeaves) {
    HWND w = MakeRecorder();
    const KeyCode a = KeyCodeFor(XK_a);
    // Only the press is sent, so the server sees a held key and starts its own repeat.
    XTestFakeKeyEvent(peer_, a, True, CurrentTime);
    XSync(peer_, False);
    // The outcome is kept and asserted only after the release below. A failed assertion here would
    // leave the test with the key still down in the server.
    const bool repeated =
        PumpUntil("the server to repeat a held key", [&] { return Messages(WM_KEYDOWN).size() >= 3; });
    XTestFakeKeyEvent(peer_, a, False, CurrentTime);
    XSync(peer_, False);
    EXPECT_TRUE(PumpUntil("the held key's release", [&] { return !Messages(WM_KEYUP).empty(); }));
    ASSERT_TRUE(repeated);
    const auto downs = Messages(WM_KEYDOWN);
    EXPECT_EQ(static_cast<DWORD>(downs[0].lParam) & (1u << 30), 0u);
    EXPECT_NE(static_cast<DWORD>(downs[1].lParam) & (1u << 30), 0u) << "a repeat was down before";
    // X reports a repeat as a release and a press, while Windows programs expect further
    // WM_KEYDOWNs and one WM_KEYUP at the real end.
    EXPECT_EQ(Messages(WM_KEYUP).size(), 1u) << "repeats are presses only";
    EXPECT_EQ(Chars().substr(0, 3), "aaa");

    // The focus goes to another program while Shift is held.
    const KeyCode shift = KeyCodeFor(XK_Shift_L);
    XTestFakeKeyEvent(peer_, shift, True, CurrentTime);
    XSync(peer_, False);
    EXPECT_TRUE(PumpUntil("Shift to be down", [&] { return GetKeyState(VK_SHIFT) < 0; }));
    ::Window other = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 600, 600, 50, 50, 0, 0, 0);
    XMapWindow(peer_, other);
    XSync(peer_, False);
    // From here on key events go to the other window, so the recorder gets no release for Shift.
    // The key state has to be cleared by the loss of focus itself.
    XSetInputFocus(peer_, other, RevertToParent, CurrentTime);
    XSync(peer_, False);
    EXPECT_TRUE(
        PumpUntil("Shift to be up once the focus left", [&] { return GetAsyncKeyState(VK_SHIFT) >= 0; }));
    // Shift goes up while the other window still has the focus. Released after GiveFocus, it would
    // reach the recorder and hide a stuck key.
    XTestFakeKeyEvent(peer_, shift, False, CurrentTime);
    XDestroyWindow(peer_, other);
    XSync(peer_, False);
    GiveFocus(w);
    Settle();
    Log().clear();
    // A Shift still taken as down would turn this into a capital B.
    Tap(XK_b);
    EXPECT_TRUE(PumpUntil("the typed b", [&] { return !Chars().empty(); }));
    EXPECT_EQ(Chars(), "b") << "Shift did not stick";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, ClicksDoubleClicksAndTheWheel) {
    HWND w = MakeRecorder();
    // The position is in client coordinates, and the button messages must report the same pair.
    // The wheel check at the end converts it to screen coordinates, as WM_MOUSEWHEEL expects.
    PointAt(w, 30, 40);
    Click();
    EXPECT_TRUE(PumpUntil("the click", [&] { return Messages(WM_LBUTTONUP).size() == 1; }));
    ASSERT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(Messages(WM_LBUTTONDOWN)[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

    // A second click inside the double-click time is a double click.
    Click();
    EXPECT_TRUE(PumpUntil("the second click", [&] { return Messages(WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(Messages(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);

    // Past the double-click time, a press is a press again.
    Log().clear();
    // This press comes soon after a double click, yet it must count as a first press: a double
    // click uses up both of its presses. The final count of two WM_LBUTTONDOWNs includes it.
    Click();
    EXPECT_TRUE(PumpUntil("the third click", [&] { return Messages(WM_LBUTTONUP).size() == 1; }));
    // The delay puts the press beyond the double-click time: with a time of 500 ms it is 650 ms.
    Button(1, true, GetDoubleClickTime() + 150);
    Button(1, false);
    EXPECT_TRUE(PumpUntil("the click past the double-click time",
                          [&] { return Messages(WM_LBUTTONUP).size() == 2; }));
    EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(Messages(WM_LBUTTONDBLCLK).empty());

    Log().clear();
    // X has no wheel event in its core protocol: button 4 is a turn away from the user and button
    // 5 a turn towards them. One notch is 120, signed, so the second arrives as 0xFF88 and needs
    // the cast to short to read as -120.
    Click(4);
    Click(5);
    EXPECT_TRUE(PumpUntil("both turns of the wheel", [&] { return Messages(WM_MOUSEWHEEL).size() == 2; }));
    const auto wheel = Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].wParam)), 120);
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[1].wParam)), -120);
    POINT screen{30, 40};
    ClientToScreen(w, &screen);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(screen.x, screen.y)) << "the wheel reports screen coordinates";
}

TEST_F(InputTest, ACapturedDragFollowsThePointerOutsideTheWindow) {
    HWND w = MakeRecorder();
    g_captureOnPress = true;
    PointAt(w, 20, 20);
    Button(1, true);
    // The pointer may leave only once the capture is in place; otherwise the moves and the release
    // outside would not belong to this window.
    EXPECT_TRUE(PumpUntil("the press to capture the mouse", [&] { return GetCapture() == w; }));
    PointAt(w, 500, -30);
    Button(1, false);
    EXPECT_TRUE(PumpUntil("the release outside the window", [&] { return !Messages(WM_LBUTTONUP).empty(); }));
    const auto ups = Messages(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, w);
    // Coordinates outside the client area can be negative, so each half of lParam is read as
    // signed: -30 travels as 0xFFE2, which unsigned would be 65506.
    EXPECT_EQ(static_cast<short>(LOWORD(ups[0].lParam)), 500);
    EXPECT_EQ(static_cast<short>(HIWORD(ups[0].lParam)), -30);
    bool movedOutside = false;
    for (const Seen& m : Messages(WM_MOUSEMOVE)) {
        // One move at x = 500 is enough, as the server may report any number of positions along
        // the way.
        movedOutside |= static_cast<short>(LOWORD(m.lParam)) == 500;
    }
    EXPECT_TRUE(movedOutside);
    // RecorderProc gave the capture up when it handled the button's release.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, AClickOnADisabledOwnerReachesNothing) {
    HWND owner = MakeRecorder(50, 50);
    EnableWindow(owner, FALSE);  // as a modal dialog over it does
    PointAt(owner, 40, 40);
    Click();
    Click(3);
    // Nothing is expected to arrive, so there is no condition to pump for; the pending input is
    // let through before the log is checked for emptiness.
    Settle();
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Messages(WM_RBUTTONDOWN).empty());
    EnableWindow(owner, TRUE);
}

// ---- dialogs ----

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        return TRUE;
    }
    // Only the buttons' commands are logged. The edits also send WM_COMMAND as their text and
    // focus change, and those would upset the exact count of two in the mnemonic test.
    if (msg == WM_COMMAND &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 105)) {
        Log().push_back(Seen{dialog, WM_COMMAND, wParam, 0});
        return TRUE;
    }
    return FALSE;
}

TEST_F(InputTest, DialogKeysTabEnterAndAltMnemonic) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    static const res::DialogControl controls[] = {
        {"EDIT", "", false, 101, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 5, 5, 100, 12},
        {"EDIT", "", false, 102, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 5, 22, 100, 12},
        {"BUTTON", "&Go", false, 105, kChild | BS_PUSHBUTTON, 0, 0, 5, 40, 50, 14},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 60, 40, 50, 14},
    };
    const res::DialogTemplate t = MakeDialogTemplate("Keys", 140, 70, controls, WS_SYSMENU);
    HWND dialog = Keep(CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0));
    dialog_ = dialog;
    ShowAndWait(dialog);
    GiveFocus(dialog);
    EXPECT_TRUE(PumpUntil("the dialog to be active", [&] { return GetActiveWindow() == dialog; }));
    // Typing starts in the first edit, so the x must land in 101 and, after Tab has followed the
    // template's order, the y in 102.
    SetFocus(GetDlgItem(dialog, 101));
    Tap(XK_x);
    Tap(XK_Tab);
    Tap(XK_y);
    EXPECT_TRUE(PumpUntil("the letter typed after Tab",
                          [&] { return GetWindowTextLength(GetDlgItem(dialog, 102)) == 1; }));
    char text[8] = "";
    GetDlgItemText(dialog, 101, text, sizeof text);
    EXPECT_STREQ(text, "x");
    GetDlgItemText(dialog, 102, text, sizeof text);
    EXPECT_STREQ(text, "y");
    Log().clear();
    // The focus is still in edit 102, so Enter has to reach the default button through the
    // dialog's key handling, and Alt+G has to find its button by the mnemonic.
    Tap(XK_Return);
    Tap(XK_g, {XK_Alt_L});
    EXPECT_TRUE(PumpUntil("the commands of Enter and Alt+G", [&] { return Log().size() >= 2; }));
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(LOWORD(Log()[0].wParam), IDOK) << "Enter presses the default button";
    EXPECT_EQ(LOWORD(Log()[1].wParam), 105) << "Alt+G presses &Go";
}

TEST_F(InputTest, AClickOnAScrollBarArrowScrollsByALine) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    static const res::DialogControl controls[] = {
        {"LISTBOX", "", false, 102, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0, 5, 5, 100, 50},
    };
    const res::DialogTemplate t = MakeDialogTemplate("Scroll", 120, 70, controls, WS_SYSMENU);
    HWND dialog = Keep(CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0));
    HWND list = GetDlgItem(dialog, 102);
    // Thirty items are far more than the list can show, so there is room to scroll and the top
    // index can change.
    for (int i = 0; i < 30; ++i) {
        const std::string item = "Item " + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SetWindowPos(dialog, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowAndWait(dialog);
    ASSERT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    RECT r{};
    // The rectangle's right and bottom are exclusive and include the border. For a list ending at
    // (500, 400) with 16-pixel bars the pointer goes to (491, 391), the middle of the arrow.
    GetWindowRect(list, &r);
    // The down arrow is the scroll bar's last square, inside the list's border.
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2,
                         r.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2, CurrentTime);
    Click();
    EXPECT_TRUE(PumpUntil("the list to scroll by a line",
                          [&] { return SendMessage(list, LB_GETTOPINDEX, 0, 0) == 1; }));
    // The wait above ends as soon as the index is 1; settling gives an unwanted second step time
    // to show before the index is read again.
    Settle();
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1) << "one SB_LINEDOWN";
    EXPECT_EQ(Differences(Screenshot(dialog), Rendering(dialog)), 0u) << "the scrolled list is on the screen";
}

}  // namespace
}  // namespace tq::test

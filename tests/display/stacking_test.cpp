// What the X server stacks where: a modal dialog, or a box shown while it runs, always lies above
// the main window it disables, the X server is told whom each owned window belongs to, and a
// click on the disabled main window, made while another window is active, brings the dialog
// forward. No X window manager runs here: the program itself keeps the order.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

constexpr UINT kShowBox = WM_APP + 1;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

const res::DialogControl kConnectControls[] = {
    {"EDIT", "", false, 100, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 8, 8, 120, 12},
    {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 20, 30, 50, 14},
    {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON, 0, 0, 80, 30, 50, 14},
};

HWND g_main = nullptr;

// The dialog shows the box on demand, from inside its own modal loop, owned by the main window
// as the program's error boxes are.
INT_PTR CALLBACK ConnectProc(HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == kShowBox) {
        MessageBox(g_main, "The \"Home\" variable is not defined.", "Error", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class StackingTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        automation::SetStrict(false);  // a person answers the box
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = "TqStackingMain";
        RegisterClass(&wc);
    }
    void TearDown() override {
        automation::SetStrict(true);
        g_main = nullptr;
        DisplayTest::TearDown();
    }

    // Our X windows from the bottom of the stack to its top, as the server holds them.
    std::vector<::Window> Stack() {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count) != 0) {
            out.assign(children, children + count);
            XFree(children);
        }
        return out;
    }
    bool LiesAbove(HWND upper, HWND lower) {
        const std::vector<::Window> stack = Stack();
        const auto u = std::find(stack.begin(), stack.end(), XWindow(upper));
        const auto l = std::find(stack.begin(), stack.end(), XWindow(lower));
        return u != stack.end() && l != stack.end() && u > l;
    }
    ::Window TransientFor(HWND top) {
        ::Window owner = 0;
        return XGetTransientForHint(peer_, XWindow(top), &owner) != 0 ? owner : 0;
    }
    // Clicks the centre of a window with the person's pointer.
    void ClickCentre(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        PointAt(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click();
    }
};

TEST_F(StackingTest, ADialogStaysAboveTheMainWindowItDisablesAfterABoxAndAClickOnTheMainWindow) {
    g_main = Keep(CreateWindowEx(0, "TqStackingMain", "Dictionary", WS_OVERLAPPEDWINDOW, 40, 40, 640, 460,
                                 nullptr, nullptr, nullptr, nullptr));
    ShowAndWait(g_main);
    GiveFocus(g_main);
    ASSERT_TRUE(PumpUntil("the main window to be active", [] { return GetActiveWindow() == g_main; }));

    HWND dialog = nullptr, box = nullptr, other = nullptr;
    bool otherAboveBeforeClick = false;
    bool dialogAboveAfterBox = false, dialogAboveAfterClick = false, activeAfterBox = false,
         activeAfterClick = false, focusAfterClick = false;
    ::Window boxOwner = 0, dialogOwner = 0;
    Script script;
    script.steps = {
        {"the dialog to show and be active",
         [&] {
             dialog = FindWindow(nullptr, "Connect");
             return dialog != nullptr && Viewable(dialog) && GetActiveWindow() == dialog;
         }},
        [&] {
            PostMessage(dialog, kShowBox, 0, 0);
            return true;
        },
        {"the box to show and be active",
         [&] {
             box = FindWindow(kMessageBoxClass, "Error");
             return box != nullptr && Viewable(box) && GetActiveWindow() == box;
         }},
        [&] {
            Settle();
            boxOwner = TransientFor(box);
            dialogOwner = TransientFor(dialog);
            ClickCentre(GetDlgItem(box, IDOK));  // OK on the box
            return true;
        },
        {"the click on OK to close the box", [&] { return !IsWindow(box); }},
        [&] {
            Settle();
            dialogAboveAfterBox = LiesAbove(dialog, g_main);
            activeAfterBox = GetActiveWindow() == dialog;
            // The person turns to another window first, which comes above the dialog.
            other = Keep(CreateWindowEx(0, "TqStackingMain", "Other", WS_OVERLAPPEDWINDOW, 80, 80, 260, 180,
                                        nullptr, nullptr, nullptr, nullptr));
            ShowWindow(other, SW_SHOW);
            UpdateWindow(other);
            return true;
        },
        {"the other window to show",
         [&] {
             if (!Viewable(other)) {
                 return false;
             }
             GiveFocus(other);
             return true;
         }},
        {"the other window to be active",
         [&] {
             if (GetActiveWindow() != other) {
                 return false;
             }
             Settle();
             otherAboveBeforeClick = LiesAbove(other, dialog);
             // The person clicks the disabled main window, where neither the dialog nor the
             // other window covers it.
             RECT d{}, o{}, m{};
             GetWindowRect(dialog, &d);
             GetWindowRect(other, &o);
             GetClientRect(g_main, &m);
             POINT at{m.right - 20, m.bottom - 20};
             POINT screen = at;
             ClientToScreen(g_main, &screen);
             EXPECT_FALSE(PtInRect(&d, screen) || PtInRect(&o, screen))
                 << "the click must land on the main window";
             PointAt(g_main, at.x, at.y);
             Click();
             return true;
         }},
        [&] {
            Settle();
            dialogAboveAfterClick = LiesAbove(dialog, g_main) && LiesAbove(dialog, other);
            activeAfterClick = GetActiveWindow() == dialog;
            focusAfterClick = XFocus() == XWindow(dialog);
            EndDialog(dialog, IDCANCEL);
            return true;
        },
    };
    script.Run();
    const res::DialogTemplate t =
        MakeDialogTemplate("Connect", 140, 52, kConnectControls, WS_SYSMENU | DS_MODALFRAME);
    DialogBoxIndirectParam(nullptr, &t, g_main, ConnectProc, 0);
    script.Stop();
    ASSERT_TRUE(script.Done());

    EXPECT_EQ(dialogOwner, XWindow(g_main)) << "the dialog names its owner to X";
    EXPECT_EQ(boxOwner, XWindow(g_main)) << "the box names its owner to X";
    EXPECT_TRUE(dialogAboveAfterBox) << "after OK on the box the dialog lies above the main window";
    EXPECT_TRUE(activeAfterBox) << "the dialog the program waits on is active again";
    EXPECT_TRUE(otherAboveBeforeClick) << "the other window came above the dialog";
    EXPECT_TRUE(dialogAboveAfterClick) << "a click on the disabled main window brings the dialog above the "
                                          "other window and does not raise the main window";
    EXPECT_TRUE(activeAfterClick) << "the click brings the dialog forward";
    EXPECT_TRUE(focusAfterClick) << "the keyboard reaches the dialog";
}

}  // namespace
}  // namespace tq::test

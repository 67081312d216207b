// Top-level windows on a real X server: what the server shows is what the window painted
// off screen, after the first paint, a resize and an Expose.

#include <set>

#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// TRUE for WM_INITDIALOG lets the dialog manager give the focus to the first tab stop. FALSE for
// the rest leaves them to default handling, so OK and Cancel close nothing here.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class PresenterTest : public DisplayTest {
protected:
    // A dialog with an edit, a scrolled list, a combo box and buttons.
    HWND MakeTestDialog(DWORD extraStyle = 0) {
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        static const res::DialogControl controls[] = {
            {"STATIC", "&Name:", false, -1, WS_CHILD | WS_VISIBLE, 0, 0, 5, 6, 40, 8},
            {"EDIT", "Müller", false, 101, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 50, 5, 100, 12},
            {"LISTBOX", "", false, 102, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0, 5, 22, 100, 50},
            {"COMBOBOX", "", false, 103, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 110, 22, 80, 60},
            {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 140, 80, 50, 14},
            {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON, 0, 0, 85, 80, 50, 14},
        };
        const res::DialogTemplate t =
            MakeDialogTemplate("Display test", 200, 100, controls, WS_SYSMENU | extraStyle);
        HWND dialog = Keep(CreateDialogIndirectParam(nullptr, &t, nullptr, PlainDialogProc, 0));
        // Eight rows of about 8 dialog units each need some 64, more than the list's height of 50,
        // so its scroll bar has something to scroll.
        for (const char* item : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"}) {
            SendDlgItemMessage(dialog, 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            SendDlgItemMessage(dialog, 103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        // The index counts from zero, so 2 selects "Gamma" and the closed combo box has text to
        // paint.
        SendDlgItemMessage(dialog, 103, CB_SETCURSEL, 2, 0);
        // SWP_NOSIZE ignores the zero width and height; only the position changes. The Expose test
        // relies on (40, 40) when it places its covering window.
        SetWindowPos(dialog, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return dialog;
    }
};

TEST_F(PresenterTest, TheServerShowsWhatTheDialogPaintedOffScreen) {
    HWND dialog = MakeTestDialog();
    ShowAndWait(dialog);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const RECT in = presenter::FrameInsets(dialog);
    EXPECT_GT(in.top, in.left) << "the caption is the window manager's";
    const Pixels shown = Screenshot(dialog);
    // The window rectangle includes the frame, while the screenshot holds only what lies inside
    // it, so both side insets come off the width.
    EXPECT_EQ(shown.width, frame.right - frame.left - in.left - in.right);
    // The set keeps one entry per distinct pixel value. Without this check, two equally blank
    // images would pass the comparison below.
    std::set<std::uint32_t> colours(shown.rgb.begin(), shown.rgb.end());
    EXPECT_GT(colours.size(), 3u) << "controls, text and frames, not one flat colour";
    EXPECT_EQ(Differences(shown, Rendering(dialog)), 0u);
}

TEST_F(PresenterTest, ADialogOpenedBeforeItsOwnerIsMappedStaysAboveIt) {
    // The owner is shown and activated, and the dialog opens over it, before the server has
    // mapped either: the owner's late map must not raise it over the dialog.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PresenterOwner";
    RegisterClass(&wc);
    HWND owner = Keep(CreateWindow("PresenterOwner", "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr));
    ShowWindow(owner, SW_SHOW);
    HWND dialog = MakeTestDialog();
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    ASSERT_TRUE(
        PumpUntil("the owner and its dialog to show", [&] { return Viewable(owner) && Viewable(dialog); }));
    Settle();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // The root's children come in stacking order, so a higher index means nearer the top. Xlib
    // allocates the array, and the caller frees it with XFree.
    ASSERT_NE(XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count), 0);
    int ownerAt = -1, dialogAt = -1;
    for (unsigned i = 0; i < count; ++i) {  // bottom-most first
        ownerAt = children[i] == XWindow(owner) ? static_cast<int>(i) : ownerAt;
        dialogAt = children[i] == XWindow(dialog) ? static_cast<int>(i) : dialogAt;
    }
    XFree(children);
    // An index stays -1 when the window is not a direct child of the root. With the owner's at 0
    // or more, the next check also fails for a dialog that was not found.
    ASSERT_GE(ownerAt, 0);
    EXPECT_GT(dialogAt, ownerAt);
    EXPECT_EQ(Differences(Screenshot(dialog), Rendering(dialog)), 0u);
    // A window class cannot be unregistered while a window of it exists, so the owner goes first.
    DestroyWindow(owner);
    UnregisterClass("PresenterOwner", nullptr);
}

TEST_F(PresenterTest, ResizedAndExposedTheServerStillShowsTheRendering) {
    HWND dialog = MakeTestDialog(WS_THICKFRAME);
    ShowAndWait(dialog);
    // Drawn later, outside any paint: the change reaches the screen when the loop looks again.
    SendDlgItemMessage(dialog, 102, LB_SETCURSEL, 3, 0);
    Settle();
    EXPECT_EQ(Differences(Screenshot(dialog), Rendering(dialog)), 0u);

    SetWindowPos(dialog, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    Settle();
    EXPECT_EQ(Differences(Screenshot(dialog), Rendering(dialog)), 0u);

    // Another window covers part of it and goes: the server asks for the area again.
    ::Window cover = XCreateSimpleWindow(peer_, DefaultRootWindow(peer_), 60, 60, 150, 100, 0, 0, 0xFF0000);
    XMapRaised(peer_, cover);
    // Xlib buffers requests; XSync sends them and waits until the server has handled them, so the
    // cover is up before the program settles.
    XSync(peer_, False);
    Settle();
    XDestroyWindow(peer_, cover);
    XSync(peer_, False);
    Settle();
    EXPECT_EQ(Differences(Screenshot(dialog), Rendering(dialog)), 0u);
}

TEST_F(PresenterTest, HiddenAndDestroyedWindowsLeaveTheScreen) {
    HWND dialog = MakeTestDialog();
    ShowAndWait(dialog);
    // Taken while the window still exists, since the handle is no use for finding the X window
    // after DestroyWindow.
    const ::Window xid = XWindow(dialog);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_TRUE(PumpUntil("the hidden dialog to leave the screen", [&] { return !Viewable(dialog); }));
    DestroyWindow(dialog);
    Settle();
    XWindowAttributes a{};
    // Flushes out errors of earlier requests first, so that the silent handler below does not
    // swallow them.
    XSync(peer_, False);
    // Xlib's default handler ends the process on a BadWindow error. With this one the query just
    // returns 0. The handler is process-wide, so the old one is put back straight after.
    int (*old)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    EXPECT_EQ(XGetWindowAttributes(peer_, xid, &a), 0) << "the X window is gone";
    XSetErrorHandler(old);
}

TEST_F(PresenterTest, TheScreenIsTheServersAtNinetySixDotsPerInch) {
    XWindowAttributes root{};
    XGetWindowAttributes(peer_, DefaultRootWindow(peer_), &root);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), root.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), root.height);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(nullptr, dc);
}

}  // namespace
}  // namespace tq::test

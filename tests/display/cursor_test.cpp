// The cursor follows WM_SETCURSOR as the real pointer moves: the class cursor over a client
// area, the arrow over frames and scroll bars, and what SetCursor and ShowCursor ask.

#include "platform/windows.h"
// Last: they bring Xlib's macros.
#include <X11/cursorfont.h>

#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

class CursorTest : public DisplayTest {};

TEST_F(CursorTest, TheXCursorFollowsTheWindowUnderThePointer) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TqDisplayCursors";
    RegisterClass(&wc);
    HWND w = Keep(CreateWindow("TqDisplayCursors", "Cursors", WS_OVERLAPPEDWINDOW, 60, 60, 320, 220, nullptr,
                               nullptr, nullptr, nullptr));
    HWND edit =
        CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 10,
                       10, 200, 100, w, nullptr, nullptr, nullptr);
    ShowAndWait(w);
    RECT er{};
    GetWindowRect(edit, &er);
    struct Case {
        const char* where;
        POINT at;  // screen
        int shape;
    };
    const Case cases[] = {
        {"the edit's text", POINT{er.left + 30, er.top + 30}, XC_xterm},
        {"the edit's scroll bar", POINT{er.right - 4 - GetSystemMetrics(SM_CXVSCROLL) / 2, er.top + 40},
         XC_left_ptr},
        {"the window's client area", POINT{er.right + 30, er.bottom + 30}, XC_left_ptr},
        {"back on the text", POINT{er.left + 40, er.top + 50}, XC_xterm},
    };
    for (const Case& c : cases) {
        XTestFakeMotionEvent(peer_, DefaultScreen(peer_), c.at.x, c.at.y, CurrentTime);
        XSync(peer_, False);
        EXPECT_TRUE(PumpUntil(std::string("the cursor of ") + c.where,
                              [&] { return presenter::XCursorShape() == c.shape; }));
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(presenter::XCursorShape(), XC_watch);
    ShowCursor(FALSE);
    EXPECT_EQ(presenter::XCursorShape(), -1) << "hidden";
    ShowCursor(TRUE);
    EXPECT_EQ(presenter::XCursorShape(), XC_watch);
}

// A cursor chosen while no display was attached (or before the display was attached again)
// is the one the display shows: choosing the same cursor again says nothing more.
TEST_F(CursorTest, TheShapeChosenWithoutADisplayIsShownOnceOneIsAttached) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    presenter::Detach();
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    ASSERT_TRUE(presenter::Attach());
    EXPECT_EQ(presenter::XCursorShape(), XC_xterm);
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_EQ(presenter::XCursorShape(), XC_xterm);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(presenter::XCursorShape(), XC_left_ptr);
}

}  // namespace
}  // namespace tq::test

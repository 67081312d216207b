/*
 * Drives bitmap buttons with simulated mouse and keyboard input and checks what their parent is
 * told, the check state they keep and how they look. The fixture's parent logs the notifications,
 * and Notifications() gives them as pairs of code and control id and uses them up, so a second
 * call shows just what came since. Tests clear the log after creating a button, then press,
 * release or type and compare. Push, toggle and tool buttons share the same input path but differ
 * in what a finished click leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "platform/user/window_dc.h"
#include "tests/support/glyph.h"
#include "tests/support/parent_window_test.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class BitmapButtonTest : public ParentWindowTest {
protected:
    // Press and release are kept apart so that a test can move the mouse, or take a picture, while
    // the button is held.
    void Press(HWND b, int x, int y) { automation::MouseButton(b, x, y, WM_LBUTTONDOWN); }
    void Release(HWND b, int x, int y) { automation::MouseButton(b, x, y, WM_LBUTTONUP); }
};

using Events = std::vector<std::pair<int, int>>;

TEST_F(BitmapButtonTest, APushButtonDraggedOffReportsHoverButNoClick) {
    HWND b = CreateBitmapButton("NO_SUCH_BITMAP", 21062, nullptr, BMPBTN_PUSH | BMPBTN_HOVER, 10, 10, 24, 22,
                                parent);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetBitmapButtonData(b)->bitmapWidth, 16);  // no bitmap: the default glyph size
    rec().log.clear();
    Press(b, 5, 5);
    // Leaving the 24 x 22 button while it is held sends 0x200 again with id 0. The release outside
    // then adds no 0x202, the code a completed click gives.
    automation::MouseMove(b, 100, 100);
    Release(b, 100, 100);
    EXPECT_EQ(Notifications(), (Events{{0x200, 21062}, {0x200, 0}}));

    // A small move that stays within the button still counts as a click. Afterwards neither the
    // capture nor the inside flag may remain, or the next press would start from a wrong state.
    Press(b, 5, 5);
    Release(b, 6, 6);
    EXPECT_EQ(Notifications(), (Events{{0x200, 21062}, {0x202, 21062}}));
    EXPECT_FALSE(HasBitmapButtonStyle(b, BMPBTN_CAPTURED | BMPBTN_INSIDE));
}

// Two clicks take the check from 0 to 1 and back to 0, with the same 0x202 notification both
// times; the owner must ask for the state to know which way it went.
TEST_F(BitmapButtonTest, AToggleButtonFlipsOnEachClickAndAnswersCheckMessages) {
    HWND b = CreateBitmapButton("X", 7, nullptr, BMPBTN_TOGGLE, 10, 10, 24, 22, parent);
    rec().log.clear();
    automation::Click(b, 3, 3);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    automation::Click(b, 3, 3);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Notifications(), (Events{{0x202, 7}, {0x202, 7}}));
    // The owner can set the check by message too, and it lands in the same style flag.
    SendMessage(b, BM_SETCHECK, 1, 0);
    EXPECT_TRUE(HasBitmapButtonStyle(b, BMPBTN_CHECKED));
}

TEST_F(BitmapButtonTest, AToolButtonLatchesUntilItsOwnerUnchecksIt) {
    HWND b = CreateBitmapButton("X", 0, nullptr, BMPBTN_TOOL, 10, 10, 24, 22, parent);
    // A control id of 0 is stored as -1, and this is the id the notifications below carry.
    EXPECT_EQ(GetBitmapButtonData(b)->controlId, -1);
    rec().log.clear();
    automation::Click(b, 3, 3);
    // The second click is the point: a toggle button would be back at 0 here, but a tool button
    // stays checked until UncheckBitmapButton is called.
    automation::Click(b, 3, 3);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    automation::DoubleClick(b, 3, 3);
    const Events events = Notifications();
    // Keeps front() and back() from being called on an empty vector. The test fixes the first and
    // last notification and leaves those between open.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), std::make_pair(0x201, -1));
    EXPECT_EQ(events.back(), std::make_pair(0x203, -1));
    UncheckBitmapButton(b);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
}

TEST_F(BitmapButtonTest, ADisabledButtonIgnoresTheMouse) {
    for (int kind : {BMPBTN_TOOL, BMPBTN_PUSH, BMPBTN_TOGGLE}) {
        HWND b =
            CreateBitmapButton("X", 5, nullptr, kind | BMPBTN_HOVER | WS_DISABLED, 10, 10, 24, 22, parent);
        rec().log.clear();
        Press(b, 3, 3);
        Release(b, 3, 3);
        automation::PumpMessages();
        EXPECT_TRUE(Notifications().empty()) << kind;
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0) << kind;
        // Destroyed within the loop because the next kind uses the same id and place.
        DestroyWindow(b);
    }
}

TEST_F(BitmapButtonTest, ARaisedButtonWithTheFocusShowsItAndSpacePressesIt) {
    struct Case {
        int kind;
        Events events;
        LRESULT checkedAfter;
    };
    // Both kinds report the same single click for Space; the difference is in the check state, 0
    // for push and 1 for toggle.
    const Case cases[] = {{BMPBTN_PUSH, {{0x202, 9}}, 0}, {BMPBTN_TOGGLE, {{0x202, 9}}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND b = CreateBitmapButton("X", 9, nullptr, c.kind | WS_TABSTOP, 10, 10, 24, 22, parent);
        EXPECT_NE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON, 0)
            << "the dialog's Tab and keys reach it";
        // Painted at once so that the colours are taken from the unfocused look, and again after
        // SetFocus for the other side of the comparison.
        UpdateWindow(b);
        const auto unfocused = WindowPicture(b).Colours(WindowPicture::Inside(b));
        SetFocus(b);
        UpdateWindow(b);
        EXPECT_NE(WindowPicture(b).Colours(WindowPicture::Inside(b)), unfocused) << "the focus is shown";
        rec().log.clear();
        automation::KeyDown(VK_SPACE);
        automation::PumpMessages();
        // Space down presses the button without telling the parent; the notification waits for the
        // key to come up, as a mouse click waits for the release.
        EXPECT_TRUE(HasBitmapButtonStyle(b, BMPBTN_INSIDE)) << "held down while Space is";
        EXPECT_TRUE(Notifications().empty());
        automation::KeyUp(VK_SPACE);
        EXPECT_EQ(Notifications(), c.events);
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkedAfter);
        EXPECT_FALSE(HasBitmapButtonStyle(b, BMPBTN_CAPTURED | BMPBTN_INSIDE));
        // A press the focus leaves before Space comes up is no click.
        automation::KeyDown(VK_SPACE);
        automation::PumpMessages();
        SetFocus(parent);
        automation::KeyUp(VK_SPACE);
        EXPECT_TRUE(Notifications().empty());
        EXPECT_FALSE(HasBitmapButtonStyle(b, BMPBTN_CAPTURED | BMPBTN_INSIDE));
        DestroyWindow(b);
    }
}

TEST_F(BitmapButtonTest, PictureOfAToolBarStatusBarAndMessagesWindow) {
    std::vector<HBITMAP> glyphs;
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 200), RGB(200, 160, 0)};
    for (int i = 0; i < 4; ++i) {
        glyphs.push_back(MakeGlyph(colours[i]));
        const DWORD style = BMPBTN_PUSH | (i == 3 ? WS_DISABLED : 0);
        // The buttons are 24 wide but stand 23 apart, at 5, 28, 51 and 74, so neighbours share one
        // column of pixels.
        HWND b = CreateBitmapButton("X", 100 + i, nullptr, style, 5 + 23 * i, 2, 24, 22, parent);
        SetBitmapButtonBitmap(b, glyphs.back());
        if (i == 1) {
            Press(b, 3, 3);  // held down while the picture is taken
            automation::PumpMessages();
        }
    }
    HWND bar = CreateStatusBarWindow(GetAppInstance(), parent, 0);
    SizeStatusBarToParent(bar);
    SetStatusBarText(bar, "Saves the model", FALSE);
    AppendToMessagesWindow(parent, "Model 'Sales' saved");
    UpdateWindow(parent);
    // Repaints the buttons one after another once the parent is painted, so the picture holds
    // their final state, the held and the disabled one included.
    for (int i = 0; i < 4; ++i) {
        InvalidateRect(GetDlgItem(parent, 100 + i), nullptr, TRUE);
        UpdateWindow(GetDlgItem(parent, 100 + i));
    }
    const std::string out = PictureDir();
    EXPECT_TRUE(gdi::SaveWindowPng(parent, out + "/tool_buttons.png"));
    // Each enabled button shows its glyph's whole mark (10 x 9), the held one too; the
    // disabled one shows something of it; the bar shows its text.
    const WindowPicture shown(parent);
    for (int i = 0; i < 3; ++i) {
        // A mark of 10 x 9 has 90 pixels, so a smaller count means that part of it was cut off or
        // painted over.
        EXPECT_GE(shown.Count(WindowPicture::Inside(GetDlgItem(parent, 100 + i)), colours[i]), 90) << i;
    }
    // A disabled button need not keep its glyph's colour, so it is enough that something is drawn.
    EXPECT_GT(shown.Ink(GetDlgItem(parent, 103)), 0);
    EXPECT_GT(shown.Ink(bar), 0);
    CloseMessagesWindow(false);
    DestroyWindow(parent);
    // The bitmaps belong to the test and the buttons draw from them, so they are deleted after the
    // windows are gone.
    for (HBITMAP g : glyphs) {
        DeleteObject(g);
    }
}

}  // namespace
}  // namespace tq::test

/*
 * Drives a tool bar and its bitmap buttons with simulated mouse input and checks what reaches the
 * frame window that owns them. The fixture builds a frame with a status bar and a message handler
 * that turns the frame's WM_MENUSELECT into status bar text, so a held button shows up as readable
 * help. Commands are counted in the recorder's message log instead. Simulated input has to be
 * pumped before the status text or the log is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/status_bar.h"
#include "foundation/tool_bar.h"
#include "resources/messages_window_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class ToolBarTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        frame = MakeTop("Frame");
        MoveWindow(frame, 0, 0, 640, 300, TRUE);
        status = CreateStatusBarWindow(GetAppInstance(), frame, 0);
        // The frame shows a command's help as a menu window does.
        rec().handler = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
            if (hwnd != frame || msg != WM_MENUSELECT)
                return false;
            // An id of 0 stands for no command and blanks the bar. Any other id is passed on as
            // the id of the text to show.
            if (LOWORD(wParam) == 0) {
                SetStatusBarText(status, "", FALSE);
            } else {
                SetStatusBarTextById(status, LOWORD(wParam), FALSE);
            }
            *result = 0;
            return true;
        };
    }
    std::string Status() { return GetStatusBarData(status)->text; }
    // Counts from the last clearing of the log, so a test clears it before the press it wants to
    // measure. A WM_COMMAND with the right id but another high word is left out.
    int Commands(int id) {
        int n = 0;
        for (const Logged& l : rec().log) {
            if (l.hwnd == frame && l.msg == WM_COMMAND && LOWORD(l.wParam) == id && HIWORD(l.wParam) == 0x202)
                ++n;
        }
        return n;
    }
    HWND frame = nullptr;
    HWND status = nullptr;
};

TEST_F(ToolBarTest, HoldingAButtonShowsItsHelpAndReleasingItSendsTheCommand) {
    HWND bar = CreateToolBarWindow(GetAppInstance(), frame, 0);
    ASSERT_EQ(GetCurrentToolBar(), bar);
    HWND button = CreateBitmapButton("BTN_PRINT", IDS_MESSAGES_TRIMMED, nullptr, BMPBTN_PUSH | BMPBTN_HOVER,
                                     5, 2, 24, 22, bar);
    rec().log.clear();
    automation::MouseButton(button, 5, 5, WM_LBUTTONDOWN);
    automation::PumpMessages();
    EXPECT_EQ(Status(), "(The oldest lines were removed to make room for new ones.)");
    // x = 200 lies outside the 24 wide button while the mouse button is still down. The help must
    // go, and come back at 6,6, because the press is still being tracked.
    automation::MouseMove(button, 200, 5);
    automation::PumpMessages();
    EXPECT_EQ(Status(), "");
    automation::MouseMove(button, 6, 6);
    automation::PumpMessages();
    EXPECT_EQ(Status(), "(The oldest lines were removed to make room for new ones.)");
    automation::MouseButton(button, 6, 6, WM_LBUTTONUP);
    automation::PumpMessages();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Commands(IDS_MESSAGES_TRIMMED), 1);
    // The log was cleared before the press, so this message can only come from the press and
    // release above.
    EXPECT_NE(rec().Last(WM_INITMENU), nullptr);

    // Released off the button: no command.
    rec().log.clear();
    automation::MouseButton(button, 5, 5, WM_LBUTTONDOWN);
    automation::MouseMove(button, 200, 5);
    automation::MouseButton(button, 200, 5, WM_LBUTTONUP);
    automation::PumpMessages();
    EXPECT_EQ(Commands(IDS_MESSAGES_TRIMMED), 0);
    EXPECT_EQ(Status(), "");
}

TEST_F(ToolBarTest, TheStandardBarHas24ButtonsAndDocumentButtonsCanBeDisabled) {
    HWND bar = CreateStandardToolBar(GetAppInstance(), frame, 0);
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (HWND child = GetWindow(bar, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        ++buttons;
    EXPECT_EQ(buttons, 24);
    DisableDocumentButtons();
    for (int id : {21021, 21022, 21341})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, id))) << id;
    for (int id : {21023, 21062, 21128, 21247})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar, id))) << id;
    EnableDocumentButtons();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bar, 21062)));
    // DisableDocumentButtons left this button enabled, so its disabled state can only come from
    // this call.
    DisableToolBarButton(21341);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar, 21341)));
    SizeToolBarToParent(bar);
    RECT client, r;
    GetClientRect(frame, &client);
    GetWindowRect(bar, &r);
    // A client rectangle starts at 0, so its right edge is the client width. The bar fills that,
    // not the frame's outer 640.
    EXPECT_EQ(r.right - r.left, client.right);
    EXPECT_EQ(r.bottom - r.top, 28);
}

}  // namespace
}  // namespace tq::test

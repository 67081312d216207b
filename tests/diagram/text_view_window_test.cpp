// The text view's own window class: mouse selection, keys, clipboard and replace messages,
// and the picture of a selection with both scroll bars.
#include "diagram/text_view/text_view_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagram/text_view/text_view.h"
#include "platform/gdi/png.h"
#include "platform/user/controls/edit.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "tests/diagram/text_view_host.h"
#include "tests/support/test_env.h"

namespace tq {
namespace {

// Runs the view through real window messages. The host opens the windows and supplies `host`,
// `view` and `data`, and tests send input to the view, then check the selection fields and compare
// the screen with a full repaint.
class TextViewWindowTest : public ::testing::Test, public test::TextViewHost {
protected:
    void SetUp() override {
        gdi::InstallPaintHooks();
        OpenHost(260, 160);
        // A fatal failure inside OpenHost returns only from OpenHost, so it is checked here before
        // the windows are used.
        if (HasFatalFailure())
            return;
        ShowWindow(host, SW_SHOW);
        SetFocus(view);
    }
    void TearDown() override { CloseHost(); }

    // Packs a text position's point into lParam the way mouse messages carry their coordinates.
    LPARAM PointAt(int32_t position) {
        const POINT p = PointOf(position);
        return MAKELPARAM(p.x, p.y);
    }
    std::string Pixels() const {
        std::string bits;
        RECT client{};
        GetClientRect(view, &client);
        HDC dc = GetDC(view);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                bits.append(reinterpret_cast<const char*>(&c), sizeof c);
            }
        ReleaseDC(view, dc);
        return bits;
    }
    // Pending painting is finished first, so the comparison tests what the view drew by itself and
    // not an area still waiting for WM_PAINT.
    void ExpectScreenIsARepaint() {
        UpdateWindow(view);
        const std::string screen = Pixels();
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
        EXPECT_TRUE(Pixels() == screen);
    }
};

TEST_F(TextViewWindowTest, MouseDragSelectsAndKeysEdit) {
    ASSERT_EQ(AppendTextAndScroll(view, "0123456789\r\nsecond line", true), 1);
    UpdateWindow(view);
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, PointAt(5));
    EXPECT_EQ(data->selStart, 5);
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, PointAt(8));
    EXPECT_EQ(data->selStart, 5);
    EXPECT_EQ(data->selEnd, 7);
    ExpectScreenIsARepaint();
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, PointAt(3));
    SendMessage(view, WM_LBUTTONUP, 0, PointAt(3));
    EXPECT_EQ(data->anchor, 5);
    EXPECT_EQ(data->selStart, 3);
    EXPECT_EQ(data->selEnd, 4);
    ExpectScreenIsARepaint();

    // Deleting 3 to 4 leaves "01256789" in the first line with the caret at 3. Inserting "ab"
    // there makes "012ab56789", so positions 0 to 4 copy as "012ab".
    SendMessage(view, WM_KEYDOWN, VK_DELETE, 0);
    SendMessage(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
    ASSERT_EQ(SetTextSelection(view, 0, 4), 1);
    SendMessage(view, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(host));
    HGLOBAL block = GetClipboardData(CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "012ab");
    GlobalUnlock(block);
    CloseClipboard();
    ExpectScreenIsARepaint();
}

TEST_F(TextViewWindowTest, PictureOfASelectionWithCaretAndScrollBars) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text +=
            "line " + std::to_string(i) + "\twith a tab and a rather long tail that runs past the edge\r\n";
    ASSERT_EQ(AppendTextAndScroll(view, text.c_str(), false), 1);
    ASSERT_GT(data->hExtent, 0);
    ASSERT_GT(data->maxTopLine, 0);
    ASSERT_EQ(SetTextSelection(view, TextViewLineStart(*data, 1) + 3, TextViewLineStart(*data, 3) + 6), 1);
    ExpectScreenIsARepaint();
    const std::string png = test::PngPath("text_view_selection.png");
    // The whole host window, so that the view's scroll bars are in the picture.
    EXPECT_TRUE(gdi::SaveWindowPng(host, png));
    // Only the file's existence and size are tested. The picture's content is left to the eye.
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
}  // namespace tq

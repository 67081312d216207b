// The text view's own window class: mouse selection, keys, clipboard and replace messages,
// and the picture of a selection with both scroll bars.
#include "diagram/text_view_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "diagram/text_view.h"
#include "platform/gdi/png.h"
#include "platform/user/controls/edit.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"

namespace tq {
namespace {

class TextViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gdi::InstallPaintHooks();
        ASSERT_TRUE(RegisterTextViewClass());
        parent = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 260, 160, nullptr, nullptr, nullptr,
                              nullptr);
        view = CreateWindow(kTextViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 260,
                            160, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        data = GetTextViewData(view);
        ASSERT_NE(data, nullptr);
        SetFocus(view);
    }
    void TearDown() override { DestroyWindow(parent); }

    // The client point in the middle of the band of a position's row, at its x.
    LPARAM PointAt(int32_t position) {
        const int32_t line = TextViewLineOf(*data, position);
        const int32_t x = TextViewXOf(view, position, line) - data->xOffset;
        const int32_t y = (line - data->topLine) * data->lineHeight + 3 + data->lineHeight / 2;
        return MAKELPARAM(x, y);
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
    void ExpectScreenIsARepaint() {
        UpdateWindow(view);
        const std::string screen = Pixels();
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
        EXPECT_TRUE(Pixels() == screen);
    }

    HWND parent = nullptr;
    HWND view = nullptr;
    TextViewData* data = nullptr;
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

    SendMessage(view, WM_KEYDOWN, VK_DELETE, 0);
    SendMessage(view, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
    ASSERT_EQ(SetTextSelection(view, 0, 4), 1);
    SendMessage(view, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(parent));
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
            "line " + std::to_string(i) + " with a tab and a rather long tail that runs past the edge\r\n";
    ASSERT_EQ(AppendTextAndScroll(view, text.c_str(), false), 1);
    ASSERT_GT(data->hExtent, 0);
    ASSERT_GT(data->maxTopLine, 0);
    ASSERT_EQ(SetTextSelection(view, TextViewLineStart(*data, 1) + 3, TextViewLineStart(*data, 3) + 6), 1);
    ExpectScreenIsARepaint();
    const std::string png = test::PngPath("text_view_selection.png");
    HDC dc = GetDC(view);
    EXPECT_TRUE(gdi::SaveDcPng(dc, png));
    ReleaseDC(view, dc);
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
}  // namespace tq

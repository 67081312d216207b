// A frame window as the user sees it: tool bar of picture buttons (one held down, one
// disabled), status bar with a command's help, and the Messages window with a run's lines,
// saved as one PNG and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/bitmaps.h"
#include "foundation/desktop_window.h"
#include "foundation/frame_bars.h"
#include "foundation/mdi_frame.h"
#include "foundation/messages/messages_window.h"
#include "foundation/status_bar.h"
#include "foundation/three_d_frames.h"
#include "foundation/tool_bar.h"
#include "foundation/window_framework.h"
#include "platform/gdi/png.h"
#include "platform/user/window_dc.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/glyph.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// The three greys the 3-D look is checked against. They are compared exactly, so a picture counts
// as grey only when its pixels match one of them.
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(255, 255, 255);

// True when the three channels add up to less than 288, an average below 96. Black text passes,
// while the shadow grey, at 3 x 128 = 384, does not, so edges are not mistaken for text.
bool IsDark(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
}

class FramePictureTest : public UserTest {
protected:
    // Pixels of a window's client area, read through its own device context.
    std::vector<COLORREF> Pixels(HWND window, const RECT& r) {
        // Filled row by row, with the right and bottom edges left out as usual for a RECT. An
        // empty rectangle gives an empty vector, so Pixel passes one that is exactly 1 by 1 before
        // it calls front().
        std::vector<COLORREF> out;
        HDC dc = GetDC(window);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                out.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(window, dc);
        return out;
    }
    COLORREF Pixel(HWND window, int x, int y) { return Pixels(window, RECT{x, y, x + 1, y + 1}).front(); }
};

TEST_F(FramePictureTest, FrameWithToolBarStatusBarAndMessagesWindow) {
    // This mode outlasts the window, so the test sets it back to 0 at its end.
    Set3DToolsMode(1);
    HWND frame = MakeTop("Frame");
    MoveWindow(frame, 0, 0, 640, 300, TRUE);
    HWND bar = CreateToolBarWindow(GetAppInstance(), frame, 0);
    SizeToolBarToParent(bar);
    struct Button {
        const char* bitmap;
        int x, command;
        COLORREF standIn;
    };
    // Buttons within a group start 23 apart but are 24 wide, so neighbours share one column: the
    // first covers 5 to 28 and the second starts at 28. The step from 74 to 103 leaves a gap
    // between groups.
    const Button buttons[] = {
        {"BTN_NEW", 5, 21021, RGB(200, 0, 0)},     {"BTN_OPEN", 28, 21022, RGB(0, 140, 0)},
        {"BTN_SAVE", 51, 21023, RGB(0, 0, 200)},   {"BTN_PRINT", 74, 21030, RGB(200, 160, 0)},
        {"BTN_CUT", 103, 21062, RGB(160, 0, 160)}, {"BTN_COPY", 126, 21063, RGB(0, 160, 160)},
    };
    std::vector<HBITMAP> standIns;
    for (const Button& b : buttons) {
        HWND button =
            CreateBitmapButton(b.bitmap, b.command, nullptr, BMPBTN_PUSH | BMPBTN_HOVER, b.x, 2, 24, 22, bar);
        ASSERT_NE(button, nullptr);
        // A button whose picture was not found gets a coloured glyph, since the later check needs
        // colours that are not face greys. The test owns these bitmaps and keeps them until the
        // buttons are gone.
        if (GetBitmapButtonData(button)->bitmap == nullptr) {
            standIns.push_back(MakeGlyph(b.standIn));
            SetBitmapButtonBitmap(button, standIns.back());
            SetBitmapButtonSize(button, 16, 15);
        }
    }
    HWND pressed = GetDlgItem(bar, 21022);
    HWND disabled = GetDlgItem(bar, 21062);
    HWND normal = GetDlgItem(bar, 21021);
    EnableWindow(disabled, FALSE);
    HWND status = CreateStatusBarWindow(GetAppInstance(), frame, 0);
    SizeStatusBarToParent(status);
    automation::MouseButton(pressed, 5, 5, WM_LBUTTONDOWN);  // held while the picture is taken
    automation::PumpMessages();
    EXPECT_EQ(std::string(GetStatusBarData(status)->text), "");  // no help text for 21022 in tests

    // Set after the press has been pumped, because pressing a button puts its own help text, empty
    // here, in the status bar.
    SetStatusBarText(status, "Opens a model file", FALSE);
    AppendToMessagesWindow(frame, "Consolidating model 'Sales' (PDM)");
    AppendToMessagesWindow(frame, "Table CUSTOMER: 12 columns, 2 keys");
    AppendToMessagesWindow(frame, "SQL warning 01004: string data, right truncated");
    HWND messages = GetMessagesDialog();
    ASSERT_NE(messages, nullptr);
    // RDW_UPDATENOW paints before the call returns. The copies below take what is already on the
    // windows, so a paint left waiting would be missing from the picture.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(messages, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    // One picture: the frame, and the Messages window beside it.
    RECT frameArea{}, messagesArea{};
    GetClientRect(frame, &frameArea);
    GetClientRect(messages, &messagesArea);
    // The windows stand side by side, so the widths add up and the taller one sets the height. The
    // white fill shows below the shorter one.
    const int width = frameArea.right + messagesArea.right;
    const int height = std::max(frameArea.bottom, messagesArea.bottom);
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, picture);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HDC frameDc = GetDC(frame);
    BitBlt(memory, 0, 0, frameArea.right, frameArea.bottom, frameDc, 0, 0, SRCCOPY);
    ReleaseDC(frame, frameDc);
    HDC messagesDc = GetDC(messages);
    BitBlt(memory, frameArea.right, 0, messagesArea.right, messagesArea.bottom, messagesDc, 0, 0, SRCCOPY);
    ReleaseDC(messages, messagesDc);
    // The bitmap is taken out of the memory context before it is saved and deleted, as GDI does
    // not delete a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    const std::string out = PictureDir();
    EXPECT_TRUE(gdi::SaveBitmapPng(picture, out + "/frame_with_bars.png"));
    DeleteObject(picture);

    // The tool bar along the top, in the face colour below its etched top line.
    RECT toolRect{}, statusRect{};
    GetWindowRect(bar, &toolRect);
    GetWindowRect(status, &statusRect);
    EXPECT_EQ(toolRect.right - toolRect.left, frameArea.right);
    EXPECT_EQ(Pixel(bar, 0, 0), kShadow);
    // x = 600 lies well past the last button, which ends at 126 + 24 = 150, so this reads bare
    // tool bar.
    EXPECT_EQ(Pixel(bar, 600, 14), kFace);
    // The status bar along the bottom, its help text in the panel.
    POINT statusTop{statusRect.left, statusRect.top};
    // GetWindowRect answers in screen coordinates, while the frame's client area starts at 0, so
    // the top is converted before the bottoms are compared.
    ScreenToClient(frame, &statusTop);
    EXPECT_EQ(statusTop.y + (statusRect.bottom - statusRect.top), frameArea.bottom);
    const auto statusPixels = Pixels(status, RECT{6, 4, 200, statusRect.bottom - statusRect.top - 3});
    EXPECT_TRUE(std::any_of(statusPixels.begin(), statusPixels.end(), IsDark)) << "status text";

    // Held down: shadow on the face's top-left edge; up: light.
    EXPECT_EQ(Pixel(pressed, 1, 1), kShadow);
    EXPECT_EQ(Pixel(normal, 1, 1), kLight);
    // Disabled: the picture in greys only; enabled: in its own colours.
    auto isFaceGrey = [](COLORREF c) { return c == kFace || c == kShadow || c == kLight; };
    // Leaves out two pixels on each side of a 24 by 22 button, so that its edges do not count as
    // part of the picture.
    const RECT inner{2, 2, 22, 20};
    const auto disabledPixels = Pixels(disabled, inner);
    const auto normalPixels = Pixels(normal, inner);
    EXPECT_TRUE(std::all_of(disabledPixels.begin(), disabledPixels.end(), isFaceGrey));
    EXPECT_FALSE(std::all_of(normalPixels.begin(), normalPixels.end(), isFaceGrey));
    // A blank button would also pass the greys-only check. Finding shadow pixels shows that the
    // disabled picture was really drawn.
    EXPECT_TRUE(
        std::any_of(disabledPixels.begin(), disabledPixels.end(), [](COLORREF c) { return c == kShadow; }));

    // The Messages window shows the run's lines.
    HWND edit = nullptr;
    // Goes through the direct children and finds the text box by its class name, ignoring case.
    for (HWND child = GetWindow(messages, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassName(child, name, sizeof name);
        if (lstrcmpi(name, "Edit") == 0)
            edit = child;
    }
    ASSERT_NE(edit, nullptr);
    RECT editArea{};
    GetClientRect(edit, &editArea);
    // Reads at most 200 by 40 pixels, clipped to the control so that no point outside it is asked
    // for. The type is spelled out because std::min needs both arguments to have the same one.
    const auto editPixels =
        Pixels(edit, RECT{0, 0, std::min<LONG>(editArea.right, 200), std::min<LONG>(editArea.bottom, 40)});
    EXPECT_GT(std::count_if(editPixels.begin(), editPixels.end(), IsDark), 50);

    // Lets go of the button held since before the picture. The glyphs are deleted after the frame,
    // because its buttons use them until they are destroyed.
    automation::MouseButton(pressed, 5, 5, WM_LBUTTONUP);
    automation::PumpMessages();
    CloseMessagesWindow(false);
    DestroyWindow(frame);
    for (HBITMAP g : standIns)
        DeleteObject(g);
    Set3DToolsMode(0);
}

TEST_F(FramePictureTest, TheDeskTopWithItsStandardBarAndNoDocument) {
    Set3DToolsMode(1);
    HWND desk = CreateDesktopWindow(GetAppInstance());
    ASSERT_NE(desk, nullptr);
    ShowWindow(desk, SW_RESTORE);
    MoveWindow(desk, 0, 0, 640, 360, TRUE);
    // Greys the buttons that need a document. Cut (21062) is then expected in greys only, while
    // Help (21341) must keep a colour, which shows that the bar was not disabled as a whole.
    DisableDocumentButtons();
    SetStatusBarText(GetFrameStatusBar(nullptr), "Ready", FALSE);
    RedrawWindow(desk, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::string out = PictureDir();
    EXPECT_TRUE(gdi::SaveWindowPng(desk, out + "/desktop.png"));

    HWND bar = GetFrameToolBar(nullptr);
    RECT client{};
    GetClientRect(GetMdiClient(), &client);
    // With no document open nothing covers the middle of the MDI client, so its background colour
    // shows there.
    EXPECT_EQ(Pixel(GetMdiClient(), client.right / 2, client.bottom / 2), GetSysColor(COLOR_APPWORKSPACE));
    EXPECT_EQ(Pixel(bar, 620, 14), kFace);
    auto isFaceGrey = [](COLORREF c) { return c == kFace || c == kShadow || c == kLight; };
    const RECT inner{2, 2, 22, 20};
    const auto cut = Pixels(GetDlgItem(bar, 21062), inner);
    const auto help = Pixels(GetDlgItem(bar, 21341), inner);
    EXPECT_TRUE(std::all_of(cut.begin(), cut.end(), isFaceGrey)) << "a disabled document button";
    EXPECT_FALSE(std::all_of(help.begin(), help.end(), isFaceGrey)) << "Help stays enabled";
    DestroyWindow(desk);
    Set3DToolsMode(0);
}

}  // namespace
}  // namespace tq::test

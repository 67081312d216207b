// The main window as drawn, read back from its surface: the tool bar and its buttons, the
// logo below it (or higher without it), the title centred in a wide window, the status bar.

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/tool_bar.h"
#include "platform/user/window_dc.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// The client area's pixels, as the window shows them.
class ClientPicture {
public:
    // The surface covers the whole window, frame included, so the offset of the client area is
    // kept for At(). With the window at (100, 50) and the client origin at (104, 90) on screen,
    // dx_ is 4 and dy_ is 40.
    explicit ClientPicture(HWND window) : surface_(gdi::WindowSurface(window)) {
        RECT outer{};
        GetWindowRect(window, &outer);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        dx_ = origin.x - outer.left;
        dy_ = origin.y - outer.top;
        // Cairo requires a flush before the pixels are read directly from memory.
        cairo_surface_flush(surface_);
    }
    ~ClientPicture() { cairo_surface_destroy(surface_); }
    // The destructor releases surface_, so a copy would release it a second time.
    ClientPicture(const ClientPicture&) = delete;
    ClientPicture& operator=(const ClientPicture&) = delete;

    // Takes client coordinates and does not check them against the surface. Rows are `stride`
    // bytes apart, which may be more than four bytes per pixel times the width; the mask drops the
    // top byte so that only the colour is compared.
    std::uint32_t At(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        return *reinterpret_cast<const std::uint32_t*>(data + (y + dy_) * stride + (x + dx_) * 4) & 0xFFFFFF;
    }
    // Whether anything but `background` is drawn in the rectangle.
    bool Drawn(const RECT& r, std::uint32_t background) const {
        // The right and bottom edges are left out, as is usual for a RECT, and the search ends at
        // the first differing pixel.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (At(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    cairo_surface_t* surface_;
    int dx_ = 0, dy_ = 0;
};

class MainWindowPictureTest : public ShellFixture {
protected:
    HWND StartWithClientWidth(int width) {
        WriteAppIniString("DefaultDtbs", "nowhere");
        HWND window = Start();
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        // Adds the missing client width to the outer width, so the frame is kept: 640 outside and
        // 632 inside, with 500 wanted, gives 508.
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
        // Paints the window and its children before returning, so a picture taken next shows the
        // new size.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return window;
    }
};

TEST_F(MainWindowPictureTest, ToolBarLogoTitleAndStatusBarAreWhereTheyBelong) {
    HWND window = StartWithClientWidth(500);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gdi::SaveWindowPng(window, PngPath("main_window.png")));
    RECT client{};
    GetClientRect(window, &client);
    // The positions below hold only for this width, so a wrong size stops the test here.
    ASSERT_EQ(client.right, 500);

    HWND bar = GetCurrentToolBar();
    ASSERT_NE(bar, nullptr);
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(barRect.bottom - barRect.top, 38);
    // Buttons are 36 wide but 35 apart, so neighbours share a column. Between groups the step is
    // 41, as from 75 to 116, which leaves a gap of 5.
    for (const auto& [id, x] : {std::pair{21021, 5},
                                {21022, 40},
                                {11010, 75},
                                {11011, 116},
                                {11015, 151},
                                {21041, 192},
                                {21040, 227},
                                {21341, 268}}) {
        HWND button = GetDlgItem(bar, id);
        ASSERT_NE(button, nullptr) << id;
        RECT r{};
        GetWindowRect(button, &r);
        EXPECT_EQ(r.left - barRect.left, x) << id;
        EXPECT_EQ(r.top - barRect.top, 2) << id;
        EXPECT_EQ(r.right - r.left, 36) << id;
    }

    ClientPicture picture(window);
    // A point right of the title and below it serves as the sample of plain background that the
    // areas are compared with.
    const std::uint32_t face = picture.At(490, 190);
    // The logo's square starts 20 in and 20 below the tool bar's 38.
    EXPECT_TRUE(picture.Drawn(RECT{20, 58, 84, 122}, face));
    // The blank strips above and below fix the logo's top and bottom edges to within a row. They
    // end at 90, well before the title.
    EXPECT_FALSE(picture.Drawn(RECT{0, 38, 90, 57}, face));
    EXPECT_FALSE(picture.Drawn(RECT{0, 123, 90, 180}, face));
    // The title: 154 to 420 at a width of 500, from 48 down.
    EXPECT_TRUE(picture.Drawn(RECT{154, 48, 420, 178}, face));
    // Blank on both sides of the title, which shows that it is centred between its limits and does
    // not spill over.
    EXPECT_FALSE(picture.Drawn(RECT{95, 40, 150, 180}, face));
    EXPECT_FALSE(picture.Drawn(RECT{425, 40, 500, 180}, face));
    // The status bar along the bottom.
    BOOL visible = FALSE;
    HWND status = GetFrameStatusBar(&visible);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(visible);
    RECT statusRect{};
    GetWindowRect(status, &statusRect);
    // Window rectangles are in screen coordinates, so the client's bottom edge is converted before
    // comparing.
    POINT bottom{0, client.bottom};
    ClientToScreen(window, &bottom);
    EXPECT_EQ(statusRect.bottom, bottom.y);
    EXPECT_EQ(statusRect.right - statusRect.left, 500);
    EXPECT_EQ(Exit(window), 0);
}

TEST_F(MainWindowPictureTest, WithoutTheToolBarTheLogoStartsHigher) {
    // Must be written before the start, so that the program comes up without the bar.
    WriteAppIniBool("ShowToolBar", 0);
    HWND window = StartWithClientWidth(500);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetFrameToolBar(nullptr), nullptr);
    ClientPicture picture(window);
    const std::uint32_t face = picture.At(490, 190);
    // Everything moves up by the bar's 38: the logo from 58 to 20, the title from 48 to 10.
    EXPECT_TRUE(picture.Drawn(RECT{20, 20, 84, 84}, face));
    EXPECT_FALSE(picture.Drawn(RECT{0, 85, 90, 180}, face));
    EXPECT_TRUE(picture.Drawn(RECT{154, 10, 420, 140}, face));
    EXPECT_EQ(Exit(window), 0);
}

}  // namespace
}  // namespace tq::test

// A window's non-client area on the X display: the window manager draws the caption and
// outer border, the X window shows the platform's menu bar, scroll bars and client edges,
// and the saved picture keeps the platform's caption. Checked by probes in the screenshot
// and in the PNG written from the rendering.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/menu_paint.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"
// Last: it brings Xlib's macros.
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// A framed window with a menu bar, both scroll bars and a client-edged edit goes on the X display
// and is probed there and in a PNG saved from it. SetUp registers the class that MakeFramed needs,
// and both tests start from the window MakeFramed builds and shows. FramedProc appends the code of
// each WM_VSCROLL to the vector returned here, and the click test reads it back. That vector is
// static and outlives a test, so SetUp empties it.
std::vector<WORD>& ScrollCodes() {
    static std::vector<WORD> codes;
    return codes;
}

// Returning 0 without calling SetScrollInfo leaves the bar at position 0, so a click is seen only
// through the recorded codes.
LRESULT CALLBACK FramedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_VSCROLL) {
        ScrollCodes().push_back(LOWORD(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A COLORREF keeps red in its low byte, while the pixels compared here keep it in bits 16 to 23:
// RGB(255, 128, 0) is 0x0080FF and comes back as 0xFF8000.
std::uint32_t Sys(int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

class FrameTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ScrollCodes().clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = FramedProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TqDisplayFramed";
        RegisterClass(&wc);
    }

    HWND MakeFramed() {
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 10, "&Open");
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        HWND w = Keep(CreateWindow("TqDisplayFramed", "Framed", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                                   120, 120, 360, 260, nullptr, bar, nullptr, nullptr));
        edit_ = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, 10, 10, 140, 24, w,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(w, SB_VERT, &si, TRUE);
        ShowAndWait(w);
        return w;
    }

    HWND edit_ = nullptr;
};

TEST_F(FrameTest, TheXWindowShowsMenuBarScrollBarsAndEdgesAndThePictureKeepsTheCaption) {
    HWND w = MakeFramed();
    const Pixels shown = Screenshot(w);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(Differences(shown, Rendering(w)), 0u) << "the X window shows the rendering";
    RECT wr{};
    GetWindowRect(w, &wr);
    const RECT in = presenter::FrameInsets(w);
    ASSERT_GT(in.top, in.left) << "the window manager's part holds the caption";
    const int bar = GetSystemMetrics(SM_CXVSCROLL), menu = GetSystemMetrics(SM_CYMENU);
    // With 16-pixel bars the size box is probed 8 pixels in from the right and bottom edges,
    // inside the square where the bars meet. The client probe lies about 60 rows below the menu
    // bar, clear of the edit, which ends at client row 34.
    struct Probe {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    // X window coordinates: the menu bar is the first row of what the X window shows.
    const Probe probes[] = {
        {"the menu bar past its items", shown.width - 3, 3, Sys(COLOR_MENU)},
        {"the size box", shown.width - bar / 2, shown.height - bar / 2, Sys(COLOR_3DFACE)},
        {"the client area", shown.width / 2, menu + 60, Sys(COLOR_WINDOW)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(shown.At(p.x, p.y), p.rgb) << p.what;
    }
    RECT er{};
    GetWindowRect(edit_, &er);
    // Taking off the window's origin and then the insets turns screen coordinates into X window
    // ones. Row 0 of the edit is its outer edge line, and 3 pixels along keeps off the corner.
    EXPECT_EQ(shown.At(er.left - wr.left - in.left + 3, er.top - wr.top - in.top), Sys(COLOR_3DSHADOW))
        << "the edit's client edge";
    const std::string png = PngPath("display_framed_window");
    ASSERT_TRUE(gdi::SaveWindowPng(w, png));
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), wr.right - wr.left);
    const int stride = cairo_image_surface_get_stride(picture);
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels. The mask
    // drops the top byte, which Sys leaves at zero.
    auto at = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture) + y * stride)[x] &
               0xFFFFFF;
    };
    const int frame = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(at(frame + 2, frame + 2),
              Sys(GetActiveWindow() == w ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION))
        << "the picture keeps the platform's caption";
    EXPECT_EQ(at(in.left + shown.width - 3, in.top + 3), Sys(COLOR_MENU)) << "and its menu bar below it";
    cairo_surface_destroy(picture);
}

TEST_F(FrameTest, AClickOnTheWindowsOwnScrollBarArrowScrollsByALine) {
    HWND w = MakeFramed();
    RECT client{};
    GetClientRect(w, &client);
    // The client's right and bottom are exclusive: this point is the vertical bar's first column,
    // one row past its end. Half a bar right and half a bar up is the middle of the down arrow.
    POINT corner{client.right, client.bottom};
    ClientToScreen(w, &corner);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    XTestFakeMotionEvent(peer_, DefaultScreen(peer_), corner.x + bar / 2, corner.y - bar / 2, CurrentTime);
    Click();
    // SB_ENDSCROLL closes the sequence, so the first code is checked only after the whole click
    // was handled.
    ASSERT_TRUE(PumpUntil("the scroll bar's end of scrolling",
                          [&] { return !ScrollCodes().empty() && ScrollCodes().back() == SB_ENDSCROLL; }));
    EXPECT_EQ(ScrollCodes().front(), SB_LINEDOWN);
}

}  // namespace
}  // namespace tq::test

// The non-client area is drawn by the window manager for every window: caption, frame, menu
// bar, client edges and window scroll bars, probed in the off-screen rendering; clicks on a
// window's own scroll bar scroll it; a DC of a window that clips its children leaves them.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/user/menu.h"
#include "platform/user/menu_paint.h"
#include "platform/user/window_dc.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

// A COLORREF keeps red in its low byte while the rendering keeps it in the third, so the order is
// swapped: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 here.
std::uint32_t Rgb(COLORREF c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

std::uint32_t Sys(int index) {
    return Rgb(GetSysColor(index));
}

// A pixel of a top-level window's rendering, in window coordinates.
std::uint32_t PixelAt(HWND top, int x, int y) {
    // The reference is given back below on the path that got a surface. The coordinates are not
    // checked, so callers must keep x and y inside the window.
    cairo_surface_t* s = gdi::WindowSurface(top);
    if (s == nullptr) {
        // The top byte is set, which a masked pixel cannot have, so a window without a rendering
        // matches no colour.
        return 0xFFFFFFFFu;
    }
    // Cairo may still hold drawing back; the flush completes it before the memory is read
    // directly.
    cairo_surface_flush(s);
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                             y * cairo_image_surface_get_stride(s));
    // The top byte holds alpha or nothing of use, and would spoil the comparison with an Rgb
    // value.
    const std::uint32_t v = row[x] & 0xFFFFFF;
    cairo_surface_destroy(s);
    return v;
}

// How many pixels of a rectangle (window coordinates) have the colour.
int CountColour(HWND top, const RECT& r, std::uint32_t rgb) {
    // Right and bottom are exclusive, as in Windows rectangles, so an empty rectangle counts 0.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            n += PixelAt(top, x, y) == rgb ? 1 : 0;
        }
    }
    return n;
}

// How many pixels of a rectangle are dark, as the strokes of black text are (smoothed edges
// included).
int CountDark(HWND top, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t v = PixelAt(top, x, y);
            // Each channel must be below 0x60 by itself: 0x5F5F5F counts, while pure red,
            // 0xFF0000, does not.
            n += ((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60 ? 1 : 0;
        }
    }
    return n;
}

// Fixture for the frame tests. MakeFramed must run before edit_ is used, and its window has each
// non-client part that the probes look for.
class NonClientTest : public UserTest {
protected:
    // A sizable window with a caption, a menu bar, both scroll bars and an edit with a
    // client edge.
    HWND MakeFramed() {
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 10, "&Open");
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        HWND w = CreateWindow(kRecordingClass, "Framed", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 10,
                              20, 300, 200, nullptr, bar, nullptr, nullptr);
        // For a child window the menu argument carries the control's identifier, here 5.
        edit_ = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "text", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, w,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
        ShowWindow(w, SW_SHOW);
        // The messages are run so that the window is painted before a test reads its pixels.
        automation::PumpMessages();
        return w;
    }
    HWND edit_ = nullptr;
};

TEST_F(NonClientTest, CaptionFrameMenuBarScrollBarsAndClientEdgeAreDrawn) {
    HWND w = MakeFramed();
    // The caption probe below expects the active colour, so the window must hold the activation
    // first.
    ASSERT_EQ(GetActiveWindow(), w);
    const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const int menu = GetSystemMetrics(SM_CYMENU), bar = GetSystemMetrics(SM_CXVSCROLL);
    RECT wr{};
    GetWindowRect(w, &wr);
    // The rectangle is in screen coordinates and the probes are relative to the window, so only
    // its size is used here.
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    struct Probe {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    // Points are built from the system metrics, so the table holds for other frame sizes. The size
    // box, for one, is probed half a bar's width in from the inner right and bottom edges of the
    // frame, the middle of the square where the two bars meet.
    const Probe probes[] = {
        {"the face ring of the sizing frame", 2, height / 2, Sys(COLOR_BTNFACE)},
        {"the active caption", frame + 2, frame + 2, Sys(COLOR_ACTIVECAPTION)},
        {"the line under the caption", width / 2, frame + caption - 1, Sys(COLOR_BTNFACE)},
        {"the menu bar past its items", width - frame - 3, frame + caption + 3, Sys(COLOR_MENU)},
        {"the size box between the scroll bars", width - frame - bar / 2, height - frame - bar / 2,
         Sys(COLOR_3DFACE)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(PixelAt(w, p.x, p.y), p.rgb) << p.what;
    }
    // The menu bar's title is written in the (black) menu text colour.
    ASSERT_EQ(Sys(COLOR_MENUTEXT), 0u);
    // Item 0 is the File title, the bar's sole entry.
    const RECT file = user::LayoutMenuBar(w)[0];
    EXPECT_GT(CountDark(w, file), 10);
    // The vertical bar's arrow shows its glyph.
    const RECT up{width - frame - bar, frame + caption + menu, width - frame, frame + caption + menu + bar};
    // The square is one bar width on each side, starting below the menu bar at the right frame. A
    // few pixels in the text colour are enough, so the glyph's exact shape is left open.
    EXPECT_GT(CountColour(w, up, Sys(COLOR_BTNTEXT)), 3);
    // The edit's client edge: the outer shadow line at its top-left corner.
    RECT er{};
    // Both rectangles are in screen coordinates; their difference places the edit within the
    // window's rendering. The 3 moves along the top edge away from the corner, and the next row
    // down belongs to the inner, darker line.
    GetWindowRect(edit_, &er);
    EXPECT_EQ(PixelAt(w, er.left - wr.left + 3, er.top - wr.top), Sys(COLOR_3DSHADOW));
    EXPECT_EQ(PixelAt(w, er.left - wr.left + 3, er.top - wr.top + 1), Sys(COLOR_3DDKSHADOW));
}

TEST_F(NonClientTest, TheCaptionFollowsActivationAndItsText) {
    HWND w = MakeFramed();
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The new window takes the activation. The first one's pixels can still be read, because
    // PixelAt asks for the rendering of the window it is given.
    HWND other = MakeTop("Other");
    automation::PumpMessages();
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(PixelAt(w, frame + 2, frame + 2), Sys(COLOR_INACTIVECAPTION));
    SetActiveWindow(w);
    automation::PumpMessages();
    EXPECT_EQ(PixelAt(w, frame + 2, frame + 2), Sys(COLOR_ACTIVECAPTION));
    // Covers the left part of the caption where a title starts, without the line at its bottom,
    // which has another colour.
    const RECT text{frame + 4, frame, frame + 60, frame + GetSystemMetrics(SM_CYCAPTION) - 1};
    SetWindowText(w, "");
    // No messages are run between the change and the count, so the caption must be redrawn inside
    // SetWindowText.
    EXPECT_EQ(CountColour(w, text, Sys(COLOR_CAPTIONTEXT)), 0) << "no title, no letters";
    SetWindowText(w, "Title");
    EXPECT_GT(CountColour(w, text, Sys(COLOR_CAPTIONTEXT)), 10) << "the new title is drawn at once";
}

TEST_F(NonClientTest, ClicksOnAWindowsOwnScrollBarScrollIt) {
    HWND w = MakeFramed();
    // The position is 0 in a range of 0 to 100 with a page of 10, so the thumb sits at the top of
    // its track and leaves room below it for the page-down click.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    automation::PumpMessages();
    RECT client{};
    GetClientRect(w, &client);
    // The client's bottom right corner is where the vertical bar begins sideways and ends
    // downwards, so the click points are measured from it. They must be screen coordinates, as
    // non-client mouse messages carry those.
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(w, &bottomRight);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        const char* where;
        POINT at;
        WORD code;
    };
    const Case cases[] = {
        {"the down arrow", POINT{bottomRight.x + bar / 2, bottomRight.y - bar / 2}, SB_LINEDOWN},
        {"the up arrow",
         POINT{bottomRight.x + bar / 2, bottomRight.y - (client.bottom - client.top) + bar / 2}, SB_LINEUP},
        {"the track below the thumb", POINT{bottomRight.x + bar / 2, bottomRight.y - bar - 5}, SB_PAGEDOWN},
    };
    std::vector<WORD> codes;
    rec().handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        // The codes are recorded but the position is left as it was, so the thumb is still at the
        // top when the next case runs.
        if (h == w && msg == WM_VSCROLL) {
            codes.push_back(LOWORD(wParam));
            *r = 0;
            return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        codes.clear();
        // The hit test comes first, so that a misplaced point fails here and not as a wrong scroll
        // code.
        const LRESULT hit = SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y));
        ASSERT_EQ(hit, HTVSCROLL) << c.where;
        SendMessage(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(c.at.x, c.at.y));
        ASSERT_FALSE(codes.empty()) << c.where;
        // The first code names the part that was hit and the last ends the scroll. Repeats between
        // them are allowed, but both must have arrived before SendMessage returned.
        EXPECT_EQ(codes.front(), c.code) << c.where;
        EXPECT_EQ(codes.back(), SB_ENDSCROLL) << c.where;
    }
}

TEST_F(NonClientTest, ADcOfAWindowThatClipsItsChildrenLeavesThem) {
    // The same drawing runs without and with the clipping style, so the style alone makes the
    // difference.
    for (DWORD clip : {0ul, static_cast<unsigned long>(WS_CLIPCHILDREN)}) {
        HWND parent = MakeTop("Parent", WS_POPUP | WS_VISIBLE | clip);
        HWND child = MakeChild(parent, 1, WS_CHILD | WS_VISIBLE, 20, 20, 40, 40);
        automation::PumpMessages();
        HDC dc = GetDC(parent);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 300, 200};
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(parent, dc);
        EXPECT_EQ(PixelAt(parent, 5, 5), 0xFF0000u);
        // The child covers 20 to 60 both ways, so (30, 30) lies in it and (5, 5) does not. The
        // pixel must be red exactly when the style is absent.
        EXPECT_EQ(PixelAt(parent, 30, 30) == 0xFF0000u, clip == 0)
            << (clip != 0 ? "a clipped child is left alone" : "an unclipped child is painted over");
        DestroyWindow(child);
        DestroyWindow(parent);
    }
}

}  // namespace
}  // namespace tq::test

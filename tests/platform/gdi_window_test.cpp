/*
 * Creates a popup frame with one child window, lets both paint, and reads pixels back through a DC
 * of the frame. The colours found show that the child's paint lands on the frame's surface, at the
 * child's offset and cut to its size. Saving a PNG and drawing on the screen DC are checked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "tests/support/test_env.h"

namespace {

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Twice the client area: what spills over is clipped away.
        r.right *= 2;
        r.bottom *= 2;
        FillRect(dc, &r, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(GdiWindow, WindowsPaintIntoTheirTopLevelSurface) {
    tq::gdi::InstallPaintHooks();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // A system colour index plus one stands in for a brush handle here; the one keeps index 0 from
    // looking like no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "GdiTestFrame";
    ASSERT_NE(RegisterClass(&wc), 0);
    WNDCLASS child{};
    child.lpfnWndProc = ChildProc;
    child.lpszClassName = "GdiTestChild";
    ASSERT_NE(RegisterClass(&child), 0);

    HWND frame = CreateWindow("GdiTestFrame", "Frame", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    HWND inner = CreateWindow("GdiTestChild", "", WS_CHILD | WS_VISIBLE, 20, 30, 50, 40, frame, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    // The frame goes first: it lacks WS_CLIPCHILDREN, so erasing it later could cover the red
    // child.
    UpdateWindow(frame);
    UpdateWindow(inner);

    // A client DC reaches the same surface.
    HDC dc = GetDC(frame);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(192, 192, 192));  // erased with the class brush
    EXPECT_EQ(GetPixel(dc, 20, 30), RGB(255, 0, 0));
    // The child starts at (20, 30) and is 50 by 40, so its last pixel is (20+49, 30+39) = (69,
    // 69).
    EXPECT_EQ(GetPixel(dc, 69, 69), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 70, 69), RGB(192, 192, 192));  // the child's paint stayed inside it
    SetPixel(dc, 199, 149, RGB(0, 0, 255));
    EXPECT_EQ(ReleaseDC(frame, dc), 1);

    const std::string png = tq::test::MakeScratchDir() + "/frame.png";
    ASSERT_TRUE(tq::gdi::SaveWindowPng(inner, png));
    // A PNG begins with one non-text byte, so the letters start at index 1.
    EXPECT_EQ(tq::test::ReadFile(png).substr(1, 3), "PNG");

    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_TRUE(Rectangle(screen, 0, 0, 10, 10));
    ReleaseDC(nullptr, screen);

    // Destroying the frame takes the child with it; a class cannot be unregistered while it has
    // windows.
    DestroyWindow(frame);
    UnregisterClass("GdiTestChild", nullptr);
    UnregisterClass("GdiTestFrame", nullptr);
}

/*
 * Checks the mapping between logical units and device pixels: how a view port measures its window,
 * how zoom changes the scale, and the matrix routines underneath. The first two tests create a
 * real window and view port and push points through toDevice and toLogical. The other two need no
 * window and work on matrices alone. Zoom takes effect only through RebuildViewMatrices, so a test
 * that sets it rebuilds before transforming anything.
 */
#include <gtest/gtest.h>

#include "diagram/views/view_port.h"
#include "foundation/display_metrics.h"
#include "platform/windows.h"

namespace {

HWND MakeWindow(int width, int height) {
    // Registering the same class name twice fails, so the static runs the lambda on the first call
    // only and later calls reuse its result.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ViewPortTestWindow";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    // A popup without border or caption, so the client area is the full width by height.
    return CreateWindow("ViewPortTestWindow", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                        nullptr);
}

TEST(ViewPort, MeasuresTheWindowAndPutsLogicalUpward) {
    // At 96 dpi a pixel is 7200 / 96 = 75 logical units, which the expected sizes below depend on.
    ASSERT_FLOAT_EQ(GetDisplayDpiX(), 96.0f);
    HWND window = MakeWindow(720, 480);
    ViewPort* view = CreateViewPort(window, nullptr);
    ASSERT_NE(view, nullptr);
    // 0, 0, 720, 480 counts 721 by 481 pixels.
    EXPECT_EQ(GetLogRectWidth(&view->logicalWindow), 54075);
    // 481 pixels times 75 units, as 721 times 75 gave the 54075 above.
    EXPECT_EQ(GetLogRectHeight(&view->logicalWindow), 36075);
    EXPECT_EQ(view->deviceRect.y1, 480) << "top and bottom exchanged";
    // A negative y scale turns rising logical y into falling device y.
    EXPECT_LT(view->toDevice.d, 0.0f);

    POINT above{0, 7200}, origin{0, 0}, a, b;
    TransformPointToDevice(&a, &above, &view->toDevice);
    TransformPointToDevice(&b, &origin, &view->toDevice);
    EXPECT_EQ(b.y - a.y, 96) << "one logical inch up is 96 pixels higher";
    for (POINT p : {POINT{1234, -5678}, POINT{-27000, 18000}, POINT{0, 0}}) {
        POINT device, back;
        TransformPointToDevice(&device, &p, &view->toDevice);
        TransformPointToDevice(&back, &device, &view->toLogical);
        // The device point is rounded to whole pixels, so the way back can miss by up to one pixel
        // of 75 units.
        EXPECT_NEAR(back.x, p.x, 75);  // within a pixel
        EXPECT_NEAR(back.y, p.y, 75);
    }
    DeleteViewPort(view);
    DestroyWindow(window);
}

TEST(ViewPort, ZoomScalesTheVisibleAreaAboutTheCentre) {
    HWND window = MakeWindow(720, 480);
    ViewPort* view = CreateViewPort(window, nullptr);
    ASSERT_NE(view, nullptr);
    const POINT size{7200, 7200};
    struct Case {
        float zoom;
        LONG pixels;  // of one logical inch
    };
    // The scale goes with 3200 / zoom: doubling the number to 6400 halves the inch to 48 pixels,
    // and halving it to 1600 doubles the inch to 192.
    for (const Case& c : {Case{3200, 96}, Case{6400, 48}, Case{1600, 192}}) {
        view->zoom = c.zoom;
        ASSERT_EQ(RebuildViewMatrices(view), 1);
        POINT device;
        TransformVectorRounded(&device, &size, &view->toDevice);
        EXPECT_EQ(device.x, c.pixels) << c.zoom;
        // Positive although the y scale is negative, because TransformVectorRounded yields sizes.
        EXPECT_EQ(device.y, c.pixels) << c.zoom;
        POINT centre{0, 0}, at;
        TransformPointToDevice(&at, &centre, &view->toDevice);
        // Logical (0, 0) lies in the middle of the window, 720 / 2, at each zoom.
        EXPECT_EQ(at.x, 360) << "the centre stays put";
    }
    EXPECT_EQ(RebuildViewMatrices(nullptr), 0);
    DeleteViewPort(view);
    DestroyWindow(window);
}

TEST(ViewPort, MatricesCombineAndRoundHalfAwayFromZero) {
    Matrix2x3 move, scale, both;
    const POINT from{0, 0}, to{10, 0};
    SetTranslationBetweenPointsMatrix(&move, &from, &to);
    SetScaleAboutPointMatrix(&scale, nullptr, 2, 2);
    // The first operand is applied first: (0 + 10) * 2 = 20. The other order would give 0 * 2 + 10
    // = 10.
    MultiplyMatrices(&both, &move, &scale);
    POINT p;
    TransformPointToDevice(&p, &from, &both);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 0);

    Matrix2x3 half;
    // 3 * 0.5 = 1.5 becomes 2 and 5 * -0.5 = -2.5 becomes -3. Truncation would give 1 and -2, and
    // rounding halves upward would give -2 for the second.
    SetMatrix(&half, 0.5f, 0, 0, -0.5f, 0, 0);
    const POINT odd{3, 5}, negative{-3, -5};
    TransformVector(&p, &odd, &half);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, -3);
    TransformVector(&p, &negative, &half);
    EXPECT_EQ(p.x, -2);
    EXPECT_EQ(p.y, 3);
    TransformVectorRounded(&p, &odd, &half);
    EXPECT_EQ(p.y, 3) << "sizes come out positive";

    // Reversed corners convert corner by corner.
    LogRect r{100, 200, -100, -200}, out;
    TransformRectToDevice(&out, &r, &half);
    EXPECT_EQ(out.x1, 50);
    EXPECT_EQ(out.y1, -100);
    EXPECT_EQ(out.x2, -50);
    EXPECT_EQ(out.y2, 100);
    EXPECT_EQ(TransformRectToDevice(nullptr, &r, &half), nullptr);
}

TEST(ViewPort, RotationsFlipsAndTheMatrixStack) {
    const POINT centre{100, 100}, right{200, 100}, above{100, 200};
    Matrix2x3 m;
    // Turns the direction from centre to right into that from centre to above, so (200, 100) lands
    // on (100, 200).
    SetRotationBetweenPointsMatrix(&m, &centre, &right, &above);
    POINT p;
    TransformPointToDevice(&p, &right, &m);
    EXPECT_EQ(p.x, 100) << "a quarter turn counter-clockwise";
    EXPECT_EQ(p.y, 200);
    SetRotationMatrix(&m, &centre, 180.0f);
    TransformPointToDevice(&p, &right, &m);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 100);
    // Mirrors y about 50: 2 * 50 - 100 = 0. The horizontal flip below does the same to x: 2 * 50 -
    // 200 = -100.
    SetVerticalFlipMatrix(&m, 50);
    TransformPointToDevice(&p, &right, &m);
    EXPECT_EQ(p.y, 0);
    SetHorizontalFlipMatrix(&m, 50);
    TransformPointToDevice(&p, &right, &m);
    EXPECT_EQ(p.x, -100);

    // The stack holds nine matrices. Element a carries the index, so the pops below can show that
    // the last one pushed comes off first.
    for (int i = 0; i < 9; ++i) {
        SetMatrix(&m, static_cast<float>(i), 0, 0, 1, 0, 0);
        ASSERT_EQ(PushMatrix(&m), 1) << i;
    }
    EXPECT_EQ(PushMatrix(&m), 0) << "a tenth does not fit";
    // The stack is not tied to any object, so it is emptied again here; entries left behind would
    // reach whoever uses it next.
    for (int i = 8; i >= 0; --i) {
        ASSERT_EQ(PopMatrix(&m), 1);
        EXPECT_EQ(m.a, static_cast<float>(i));
    }
    EXPECT_EQ(PopMatrix(&m), 0);
}

}  // namespace

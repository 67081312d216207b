/*
 * Checks how a device context turns logical coordinates into device pixels, and back again in the
 * fixed modes. Points go through LPtoDP and DPtoLP directly, and a last test fills a rectangle and
 * looks at which pixels turned black. The mapping is state held by the context, so a test that
 * runs several cases on one canvas has to undo or overwrite what the previous case set.
 * Conversions need no drawing, which is why most canvases here are tiny.
 */
#include <gtest/gtest.h>

#include "tests/platform/gdi_canvas.h"

using tq::test::Canvas;

TEST(GdiMapping, FixedModesConvertAtNinetySixDpi) {
    struct Case {
        // The extents come with the mode here. In MM_LOMETRIC a unit is a tenth of a millimetre,
        // so 254 units are one inch, or 96 pixels, and y = -254 lands 96 pixels down.
        int mode;
        POINT logical;
        POINT device;
    };
    // One inch is 96 pixels; the metric and English modes count y upwards.
    const Case cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},           {MM_LOMETRIC, {254, -254}, {96, 96}},
        {MM_HIMETRIC, {2540, -1270}, {96, 48}},  {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {1000, 1000}, {96, -96}}, {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    Canvas c(4, 4);
    for (const Case& k : cases) {
        SetMapMode(c.dc, k.mode);
        POINT p = k.logical;
        ASSERT_TRUE(LPtoDP(c.dc, &p, 1));
        EXPECT_EQ(p.x, k.device.x) << k.mode;
        EXPECT_EQ(p.y, k.device.y) << k.mode;
        // p still holds the device point, so this is a true round trip. The cases are whole
        // fractions of an inch, which leaves no rounding loss to allow for.
        ASSERT_TRUE(DPtoLP(c.dc, &p, 1));
        EXPECT_EQ(p.x, k.logical.x) << k.mode;
        EXPECT_EQ(p.y, k.logical.y) << k.mode;
    }
}

TEST(GdiMapping, WindowAndViewportPlaceAPictureInARectangle) {
    struct Case {
        int mode;
        SIZE window, viewport;
        POINT windowOrg, viewportOrg;
        POINT logical, device;
    };
    const Case cases[] = {
        // A 1000x500 picture played into a 200x100 box at (10,20).
        {MM_ANISOTROPIC, {1000, 500}, {200, 100}, {0, 0}, {10, 20}, {500, 250}, {110, 70}},
        // The same with the picture's y running upwards.
        {MM_ANISOTROPIC, {1000, 500}, {200, -100}, {0, 500}, {10, 20}, {0, 0}, {10, 120}},
        // Anisotropic stretches each way on its own.
        {MM_ANISOTROPIC, {100, 100}, {400, 50}, {0, 0}, {0, 0}, {10, 10}, {40, 5}},
        // Isotropic keeps units square: the smaller scale wins.
        {MM_ISOTROPIC, {100, 100}, {400, 50}, {0, 0}, {0, 0}, {10, 10}, {5, 5}},
        // Window origin shifts before scaling, viewport origin after.
        {MM_ANISOTROPIC, {10, 10}, {20, 20}, {5, 5}, {100, 100}, {6, 7}, {102, 104}},
    };
    Canvas c(4, 4);
    for (const Case& k : cases) {
        // Passing through MM_TEXT puts the extents back to 1:1, so a scalable mode does not start
        // from the previous case's extents.
        SetMapMode(c.dc, MM_TEXT);
        SetMapMode(c.dc, k.mode);
        // The window extent goes first because MM_ISOTROPIC adjusts the viewport extent against
        // the window extent already in force.
        SetWindowExtEx(c.dc, k.window.cx, k.window.cy, nullptr);
        SetViewportExtEx(c.dc, k.viewport.cx, k.viewport.cy, nullptr);
        SetWindowOrgEx(c.dc, k.windowOrg.x, k.windowOrg.y, nullptr);
        SetViewportOrgEx(c.dc, k.viewportOrg.x, k.viewportOrg.y, nullptr);
        POINT p = k.logical;
        // Device = (logical - window origin) * viewport extent / window extent + viewport origin.
        // The flipped picture gives y = (0 - 500) * -100 / 500 + 20 = 120, and the last case gives
        // x = (6 - 5) * 20 / 10 + 100 = 102.
        LPtoDP(c.dc, &p, 1);
        EXPECT_EQ(p.x, k.device.x) << k.mode << " " << k.logical.x;
        EXPECT_EQ(p.y, k.device.y) << k.mode << " " << k.logical.y;
    }
}

TEST(GdiMapping, ExtentsChangeOnlyInScalableModesAndNeverToZero) {
    Canvas c(4, 4);
    SIZE ext;
    EXPECT_TRUE(SetWindowExtEx(c.dc, 50, 50, nullptr));  // ignored in MM_TEXT
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // A zero extent would make one direction of the conversion divide by zero, so the call must
    // fail and leave the old extents. The round trip of (7,7) below shows that both directions
    // still work.
    EXPECT_FALSE(SetWindowExtEx(c.dc, 0, 10, nullptr));
    EXPECT_FALSE(SetViewportExtEx(c.dc, 10, 0, nullptr));
    EXPECT_FALSE(ScaleWindowExtEx(c.dc, 1, 0, 1, 1, nullptr));
    POINT p{7, 7};
    EXPECT_TRUE(LPtoDP(c.dc, &p, 1));
    EXPECT_TRUE(DPtoLP(c.dc, &p, 1));

    // Saved states bring mapping back.
    const int saved = SaveDC(c.dc);
    // Both the mode and the viewport origin change after the save, so the checks show that the two
    // are part of the saved state.
    SetMapMode(c.dc, MM_LOMETRIC);
    OffsetViewportOrgEx(c.dc, 5, 5, nullptr);
    RestoreDC(c.dc, saved);
    EXPECT_EQ(GetMapMode(c.dc), MM_ANISOTROPIC);
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0);
}

TEST(GdiMapping, DrawingFollowsTheMapping) {
    Canvas c(40, 40);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 40, -40, nullptr);
    SetViewportOrgEx(c.dc, 0, 40, nullptr);  // y up from the bottom-left corner
    // With 4 pixels per unit and y flipped, 0..5 covers columns 0 to 19 and rows 20 to 39.
    RECT r{0, 0, 5, 5};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Back to one unit per pixel from the top left, so that the coordinates checked below are
    // plain device pixels.
    SetMapMode(c.dc, MM_TEXT);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    // Two opposite corners just inside the square, then a pixel just past its right edge and one
    // just above its top.
    EXPECT_EQ(c.At(0, 39), RGB(0, 0, 0));
    EXPECT_EQ(c.At(19, 20), RGB(0, 0, 0));
    EXPECT_EQ(c.At(20, 20), RGB(255, 255, 255));
    EXPECT_EQ(c.At(0, 19), RGB(255, 255, 255));
}

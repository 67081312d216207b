/*
 * Checks the display measurements and the conversions between pixels, millimetres and twips.
 * Measurements are shared by the whole process: a test either resets them, so that the next query
 * measures the display, or installs its own with SetDisplayMetrics before converting. Teardown
 * resets them so that made-up values do not reach later tests.
 */
#include <gtest/gtest.h>

#include "foundation/display_metrics.h"
#include "platform/user/metrics.h"

namespace {

class DisplayMetricsTest : public ::testing::Test {
protected:
    void TearDown() override { tq::ResetDisplayMetrics(); }
};

TEST_F(DisplayMetricsTest, TheHeadlessDisplayIsMeasuredOnFirstUse) {
    tq::ResetDisplayMetrics();
    EXPECT_EQ(GetDisplayWidthPixels(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDisplayHeightPixels(), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FLOAT_EQ(GetDisplayDpiX(), 96.0f);
    EXPECT_GT(GetDisplayWidthMm(), 0);
    EXPECT_TRUE(IsColorDisplay());
    EXPECT_EQ(InitDisplayMetrics(), 1);
    EXPECT_EQ(ConvertXToYPixels(10), 10);  // square pixels
}

TEST_F(DisplayMetricsTest, ConversionsRoundToTheNearestPixelUnitAndMillimetre) {
    tq::DisplayMetrics m;
    m.widthMm = 320;
    m.heightMm = 240;
    m.widthPixels = 1024;
    m.heightPixels = 768;
    m.dpiX = 120;
    m.dpiY = 96;
    m.planes = 1;
    m.bitsPerPixel = 8;
    tq::SetDisplayMetrics(m);
    struct Case {
        int (*convert)(int);
        int in, out;
    };
    // Twips come from the size in millimetres, not from the dpi: 100 pixels are 100 x 320 / 1024 =
    // 31.25 mm, and 31.25 x 1440 / 25.4 = 1771.65, whereas 120 dpi would give 1200. A half rounds
    // up, so 12.5 becomes 13.
    for (const Case& c : {Case{PixelsToMmX, 100, 31},        // 31.25
                          Case{PixelsToTwipsX, 100, 1772},   // 1771.65
                          Case{PixelsToMmY, 100, 31},        // 31.25
                          Case{PixelsToTwipsY, 768, 13606},  // 240 mm in twips
                          Case{ConvertXToYPixels, 10, 8},    // 10 x 96 / 120
                          Case{ConvertYToXPixels, 10, 13},   // 12.5
                          Case{PixelsToMmX, 0, 0}}) {
        EXPECT_EQ(c.convert(c.in), c.out) << c.in;
    }
}

TEST_F(DisplayMetricsTest, ColourNeedsMoreThanOnePlaneOfOneBit) {
    tq::DisplayMetrics m;
    m.planes = 1;
    m.bitsPerPixel = 1;
    tq::SetDisplayMetrics(m);
    EXPECT_FALSE(IsColorDisplay());
    m.bitsPerPixel = 8;
    // Changing m alone is not relied on; the new depth is installed by a second call.
    tq::SetDisplayMetrics(m);
    EXPECT_TRUE(IsColorDisplay());
}

TEST_F(DisplayMetricsTest, NothingMeasuredConvertsToZeroInsteadOfDividingByIt) {
    tq::SetDisplayMetrics(tq::DisplayMetrics{});
    EXPECT_EQ(PixelsToMmX(100), 0);
    EXPECT_EQ(ConvertXToYPixels(100), 0);
}

}  // namespace

// Where the main window opens and where its title goes.

#include <gtest/gtest.h>

#include "shell/main_window.h"

namespace tq::test {
namespace {

TEST(MainWindowPlacementTest, WithoutASavedRectangleTheWindowIsCentredAndAThirdDown) {
    struct Case {
        int width, height, left, top;
    };
    // Left is half of the width minus 580, rounded down: 575 gives -5 and then -3. Top is a third
    // of the height minus 320, rounded towards zero: 300 gives -20 and then -6.
    const Case cases[] = {{1024, 768, 222, 149}, {575, 768, -3, 149}, {580, 320, 0, 0}, {800, 300, 110, -6}};
    for (const Case& c : cases) {
        const RECT r = DefaultMainWindowRect(c.width, c.height);
        EXPECT_EQ(r.left, c.left) << c.width;
        EXPECT_EQ(r.top, c.top) << c.height;
        EXPECT_EQ(r.right - r.left, 580);
        EXPECT_EQ(r.bottom - r.top, 320);
    }
}

TEST(MainWindowPlacementTest, TheTitleIsCentredRightOfTheLogoOnceTheWindowIsWideEnough) {
    struct Case {
        int width;
        bool toolBar;
        int left, top;
    };
    // Left is 74 + (width - 340) / 2 but not less than 94: 500 gives 154, 382 gives 95, and 300 is
    // held at 94. The tool bar moves the top from 10 to 48.
    const Case cases[] = {{500, true, 154, 48}, {380, false, 94, 10}, {300, true, 94, 48},
                          {381, true, 94, 48},  {382, false, 95, 10}, {384, false, 96, 10}};
    for (const Case& c : cases) {
        const RECT r = TitlePictureRect(c.width, c.toolBar);
        EXPECT_EQ(r.left, c.left) << c.width;
        EXPECT_EQ(r.top, c.top) << c.width;
        EXPECT_EQ(r.right - r.left, 266);
        EXPECT_EQ(r.bottom - r.top, 130);
    }
}

}  // namespace
}  // namespace tq::test

/*
 * Checks the rectangle functions on plain RECT values, without any device context. A table runs
 * pairs of rectangles through IntersectRect and UnionRect, and single calls then cover
 * subtracting, moving, growing, hit testing and null arguments.
 */
#include <gtest/gtest.h>

#include "platform/gdi/rect.h"

TEST(GdiRect, IntersectUnionAndSubtractFollowWindows) {
    struct Case {
        RECT a, b;
        BOOL intersects;
        RECT intersection, unite;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10},
         {10, 0, 20, 10},
         FALSE,
         {0, 0, 0, 0},
         {0, 0, 20, 10}},                                                     // touching edges share nothing
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},  // an empty one adds nothing
        {{5, 5, 5, 5}, {1, 1, 1, 1}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        // Starts with a non-empty value, so an empty result has to be written and cannot be left
        // over.
        RECT out{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&out, &k.a, &k.b), k.intersects);
        EXPECT_TRUE(EqualRect(&out, &k.intersection));
        UnionRect(&out, &k.a, &k.b);
        EXPECT_TRUE(EqualRect(&out, &k.unite));
    }
    RECT r{0, 0, 10, 10}, cut{5, -1, 11, 11}, out;
    // The cut spans the full height, so what remains, columns 0 to 4, is still one rectangle.
    EXPECT_TRUE(SubtractRect(&out, &r, &cut));
    EXPECT_EQ(out.right, 5);
    const RECT middle{3, 3, 6, 6};
    SubtractRect(&out, &r, &middle);
    EXPECT_TRUE(EqualRect(&out, &r));  // a hole leaves the rectangle whole

    RECT g;
    SetRect(&g, 1, 2, 3, 4);
    OffsetRect(&g, 10, 20);
    InflateRect(&g, 1, 1);
    // (1,2,3,4) moved by (10,20) is (11,22,13,24), and growing it by 1 on each side gives this.
    const RECT expected{10, 21, 14, 25};
    EXPECT_TRUE(EqualRect(&g, &expected));
    EXPECT_TRUE(PtInRect(&g, POINT{10, 21}));
    EXPECT_FALSE(PtInRect(&g, POINT{14, 21}));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(IntersectRect(nullptr, &g, &g));
}

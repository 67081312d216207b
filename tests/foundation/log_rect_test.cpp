/*
 * Pins down the integer geometry of LogRect: sizes, centres, unions, handles, resizing and segment
 * meetings. A LogRect is two corners in any order with y growing upward, so left, right, top and
 * bottom come from comparing values and not from the field names. Coordinates are inclusive, which
 * makes a width one more than the difference of its edges. Results go into structures the caller
 * owns, while the latest segment meeting is also kept for a later query.
 */
#include <gtest/gtest.h>

#include <climits>

#include "foundation/log_rect.h"

namespace {

LogRect R(LONG x1, LONG y1, LONG x2, LONG y2) {
    return LogRect{x1, y1, x2, y2};
}

bool Same(const LogRect& a, const LogRect& b) {
    return LogRectsEqual(&a, &b) == 1;
}

}  // namespace

TEST(LogRect, SizesCountBothEdgesAndEmptyMeansOnePoint) {
    // `back` runs from x 9 down to 0: its width is 9 + 1 = 10, and the signed width carries the
    // direction as -10.
    LogRect dot = R(10, 10, 10, 10), bar = R(10, 10, 10, 20), back = R(9, 5, 0, 0);
    EXPECT_EQ(GetLogRectWidth(&dot), 1);
    EXPECT_EQ(GetLogRectHeight(&dot), 1);
    EXPECT_EQ(IsLogRectEmpty(&dot), 1);
    // One point wide but eleven high, `bar` is not empty; both directions must shrink to a point.
    // A null rectangle counts as empty and has width 0.
    EXPECT_EQ(IsLogRectEmpty(&bar), 0);
    EXPECT_EQ(IsLogRectEmpty(nullptr), 1);
    EXPECT_EQ(GetLogRectWidth(&back), 10);
    EXPECT_EQ(GetLogRectSignedWidth(&back), -10);
    EXPECT_EQ(GetLogRectSignedHeight(&bar), 11);
    EXPECT_EQ(GetLogRectWidth(nullptr), 0);
    // Left/right/top/bottom by value, y growing upward.
    EXPECT_EQ(GetLogRectLeft(&back), 0);
    EXPECT_EQ(GetLogRectRight(&back), 9);
    EXPECT_EQ(GetLogRectTop(&back), 5);
    EXPECT_EQ(GetLogRectBottom(&back), 0);
    // The setters go by value too: the left of `back` is its x2 and the top its y1, so those are
    // the coordinates that change.
    SetLogRectLeft(&back, -1);
    SetLogRectTop(&back, 7);
    EXPECT_TRUE(Same(back, R(9, 7, -1, 0)));
    EXPECT_EQ(GetAbsoluteValue(-5), 5);
    // INT_MIN has no positive counterpart in 32 bits and comes back as it is, so a caller can
    // still get a negative number.
    EXPECT_EQ(GetAbsoluteValue(INT_MIN), INT_MIN);
    // Halves round away from zero, and a value outside the range of LONG gives 0.
    EXPECT_EQ(RoundFloatToLong(2.5f), 3);
    EXPECT_EQ(RoundFloatToLong(-2.5f), -3);
    EXPECT_EQ(RoundFloatToLong(1e20f), 0);
}

TEST(LogRect, CentresRoundDownOrTowardZeroAsEachCallDoes) {
    LogRect r = R(-3, 0, 0, 0);
    POINT c;
    // The middle of -3 and 0 is -1.5. This call rounds down to -2; the move below takes -1, so its
    // shift is 10 + 1 = 11 and the corners land on 8 and 11.
    GetLogRectCentre(&c, &r);
    EXPECT_EQ(c.x, -2);
    const POINT target{10, 0};
    MoveLogRectCentreTo(&r, &target);  // takes the centre at -1
    EXPECT_TRUE(Same(r, R(8, 0, 11, 0)));

    LogRect w = R(0, 0, 9, 0);
    // Growing from 10 points to 20 adds five on either side: 0 becomes -5 and 9 becomes 14.
    SetLogRectWidthAboutCentre(&w, 20);
    EXPECT_TRUE(Same(w, R(-5, 0, 14, 0)));
    LogRect v = R(9, 0, 0, 0);
    // With the corners reversed the width is passed as a negative number, and the larger x stays
    // first.
    SetLogRectWidthAboutCentre(&v, -20);
    EXPECT_TRUE(Same(v, R(14, 0, -5, 0)));
    LogRect h = R(0, 9, 0, 0);
    // The height is passed as positive although y1 is the upper edge here, unlike the signed width
    // above.
    SetLogRectHeightAboutCentre(&h, 20);
    EXPECT_TRUE(Same(h, R(0, 14, 0, -5)));
    EXPECT_EQ(GetLogRectHeight(&h), 20);
}

TEST(LogRect, UnionAndIntersection) {
    struct Case {
        LogRect a, b;
        int meets;
        LogRect cut;
    };
    const Case cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 20, 20), 1, R(5, 5, 10, 10)},
        {R(10, 10, 0, 0), R(10, 0, 20, 10), 1, R(10, 0, 10, 10)},  // a shared edge is a zero-width meeting
        {R(0, 0, 10, 10), R(11, 0, 20, 10), 0, R(0, 0, 0, 0)},
    };
    for (const Case& k : cases) {
        // The result starts with other values, so the third case shows that a miss clears it to
        // zeros.
        LogRect out = R(1, 2, 3, 4);
        EXPECT_EQ(IntersectLogRects(&out, &k.a, &k.b), k.meets);
        EXPECT_TRUE(Same(out, k.cut));
        EXPECT_EQ(LogRectsIntersect(&k.a, &k.b), k.meets);
    }
    LogRect u, dot = R(3, 3, 3, 3), a = R(10, 0, 0, 10), b = R(-5, 20, 2, 2);
    // A one-point rectangle adds nothing to a union. The return value is 1 just when both inputs
    // are such points, as in the last call of this group.
    EXPECT_EQ(UnionLogRects(&u, &dot, &a), 0);
    EXPECT_TRUE(Same(u, a));
    UnionLogRects(&u, &a, &b);
    EXPECT_TRUE(Same(u, R(-5, 0, 10, 20)));
    EXPECT_EQ(UnionLogRects(&u, &dot, &dot), 1);

    const POINT edge{10, 10}, outside{11, 5};
    EXPECT_EQ(LogRectContainsPoint(&a, &edge), 1);
    EXPECT_EQ(LogRectContainsPoint(&a, &outside), 0);
    LogRect inner = R(8, 9, 2, 1);
    EXPECT_EQ(LogRectContainsRect(&a, &inner), 1);
    EXPECT_EQ(LogRectContainsRect(&inner, &a), 0);
}

TEST(LogRect, HandlePointsGoClockwiseFromTopLeft) {
    const LogRect r = R(0, 0, 10, 20);
    const POINT expected[] = {{0, 20}, {5, 20}, {10, 20}, {10, 10}, {10, 0},
                              {5, 0},  {0, 0},  {0, 10},  {5, 10}};
    // Handles 0 to 7 run round the border and 8 is the centre. With y growing upward, the top left
    // of this rectangle is (0, 20).
    for (SHORT h = 0; h <= 8; ++h) {
        POINT p;
        GetLogRectHandlePoint(&p, &r, h);
        EXPECT_EQ(p.x, expected[h].x) << h;
        EXPECT_EQ(p.y, expected[h].y) << h;
    }
}

TEST(LogRect, ResizingByAHandle) {
    const POINT p1{0, 0}, p2{100, 50}, from{100, 0}, to{110, -10};
    POINT q1 = p1, q2 = p2;
    // `q1` and `q2` take the new corners, computed from the original `p1` and `p2` and the drag
    // from `from` to `to`. The last four arguments are the symmetry flag, the proportion flag and
    // the two parts of the proportion. The drag here is (10, -10), which moves the right edge to
    // 110 and the bottom to -10.
    ASSERT_EQ(ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_BOTTOM_RIGHT, &from, &to, 0, 0, 0, 0), 1);
    EXPECT_EQ(q1.x, 0);
    EXPECT_EQ(q1.y, -10);
    EXPECT_EQ(q2.x, 110);
    EXPECT_EQ(q2.y, 50);

    q1 = p1;
    q2 = p2;
    // With symmetry the opposite edges move the other way by the same amount: left to -10 and top
    // to 60.
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_BOTTOM_RIGHT, &from, &to, 1, 0, 0, 0);
    EXPECT_EQ(q1.x, -10);
    EXPECT_EQ(q1.y, -10);
    EXPECT_EQ(q2.x, 110);
    EXPECT_EQ(q2.y, 60);

    // Moving shifts both corners; symmetry does not apply.
    q1 = p1;
    q2 = p2;
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_MOVE, &from, &to, 1, 1, 2, 1);
    EXPECT_EQ(q1.x, 10);
    EXPECT_EQ(q2.y, 40);

    // A side handle keeping 2:1 sets the height from the new width, about the middle.
    const POINT right0{100, 25}, right1{120, 25};
    q1 = p1;
    q2 = p2;
    // The new width is 120, so the height becomes 60, spread about the old middle at 25: from -5
    // to 55.
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_RIGHT, &right0, &right1, 0, 1, 2, 1);
    EXPECT_EQ(q2.x, 120);
    EXPECT_EQ(q2.y - q1.y, 60);
    EXPECT_EQ(q1.y + q2.y, 50);

    // A corner keeping 2:1: the wider side follows the height, the moved edge giving way
    // (the derived width counts both edges).
    const POINT corner0{100, 50}, corner1{140, 52};
    q1 = p1;
    q2 = p2;
    // The drag alone would give 140 by 52. A height of 52 calls for 104 points of width, which are
    // 0 to 103.
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_TOP_RIGHT, &corner0, &corner1, 0, 1, 2, 1);
    EXPECT_EQ(q2.y, 52);
    EXPECT_EQ(q1.x, 0);
    EXPECT_EQ(q2.x, 103);
    // Taller than the proportion: the height follows the width instead.
    const POINT tall{100, 150};
    q1 = p1;
    q2 = p2;
    // A width of 100 calls for 50 points of height, which are 0 to 49, instead of the dragged 150.
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_TOP_RIGHT, &corner0, &tall, 0, 1, 2, 1);
    EXPECT_EQ(q2.x, 100);
    EXPECT_EQ(q2.y, 49);

    // Proportions with a zero part are ignored.
    q1 = p1;
    q2 = p2;
    ResizeLogRectByHandle(&q1, &q2, &p1, &p2, LOG_HANDLE_RIGHT, &right0, &right1, 0, 1, 0, 1);
    EXPECT_EQ(q2.y, 50);
    EXPECT_EQ(ResizeLogRectByHandle(nullptr, &q2, &p1, &p2, 0, &from, &to, 0, 0, 0, 0), 0);
}

TEST(LogRect, SegmentsMeetWithinTolerance) {
    struct Case {
        LogRect a, b;
        int meets;
        POINT at;
    };
    // The first two cases place the tolerance between 4 and 6 units. In the nearly level one the
    // meeting takes y from the second end, 7, and not the 5 halfway along.
    const Case cases[] = {
        {R(0, 50, 100, 50), R(50, 54, 50, 100), 1, {50, 50}},  // four units beyond the end still meet
        {R(0, 50, 100, 50), R(50, 56, 50, 100), 0, {0, 0}},
        {R(0, 3, 100, 7), R(50, 0, 50, 100), 1, {50, 7}},  // nearly level counts as level
        {R(0, 0, 100, 100), R(0, 100, 100, 0), 1, {50, 50}},
        {R(0, 0, 100, 100), R(0, 10, 100, 110), 0, {0, 0}},  // parallel
        {R(10, 0, 10, 100), R(20, 0, 20, 100), 0, {0, 0}},   // both upright
    };
    for (const Case& k : cases) {
        POINT p{-1, -1};
        EXPECT_EQ(IntersectSegments(&k.a, &k.b, &p), k.meets) << k.b.y1;
        if (k.meets) {
            EXPECT_EQ(p.x, k.at.x);
            EXPECT_EQ(p.y, k.at.y);
            POINT last;
            EXPECT_EQ(GetLastSegmentIntersection(&last), 1);
            EXPECT_EQ(last.x, k.at.x);
        }
    }
    EXPECT_EQ(GetLastSegmentIntersection(nullptr), 0);
    // INT_MAX - INT_MIN is 4294967295, too large for a 32-bit LONG, so the differences need a
    // wider type.
    const LogRect huge = R(INT_MIN, 0, INT_MAX, 1), steep = R(0, INT_MIN, 7, INT_MAX);
    POINT p;
    IntersectSegments(&huge, &steep, &p);  // no overflow, whatever the answer
}

TEST(LogRect, SegmentsAgainstRectangles) {
    // The corners are given in reverse, so the segment tests must sort them first. Touching
    // includes lying wholly inside, whereas crossing needs the segment to pass the border.
    const LogRect box = R(100, 100, 0, 0);
    struct Case {
        LogRect seg;
        int touches, crosses;
    };
    const Case cases[] = {
        {R(10, 10, 20, 20), 1, 0},      // wholly inside
        {R(50, 50, 150, 50), 1, 1},     // from inside out
        {R(-50, 50, 150, 50), 1, 1},    // right across
        {R(-50, -10, 150, -10), 0, 0},  // below, one side
        {R(150, 0, 150, 100), 0, 0},    // beyond the right edge
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SegmentTouchesLogRect(&k.seg, &box), k.touches) << k.seg.x1 << "," << k.seg.y1;
        EXPECT_EQ(SegmentCrossesLogRectBorder(&k.seg, &box), k.crosses) << k.seg.x1 << "," << k.seg.y1;
    }
}

/*
 * Checks the geometry behind links: turning a path into right angles, looping a self-link around
 * its symbol, removing spikes, and the point array and ellipse functions. The routing functions
 * change a point array in place, so the tests fill one from a plain vector, run the call and
 * compare the points read back. Tables of cases hold the input and the exact path expected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "diagram/ellipse_geometry.h"
#include "diagram/link_routing.h"
#include "platform/kernel/memory.h"

// Points compare and print by value here; found by lookup in the points' own namespace.
static bool operator==(const LogPoint& l, const LogPoint& r) {
    return l.x == r.x && l.y == r.y;
}

// Without this, GoogleTest would print a point as raw bytes when a comparison fails.
static void PrintTo(const LogPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

namespace {

using Path = std::vector<LogPoint>;

// Owns a point array for the length of a test and clears it on the way out, even when an ASSERT
// returns early.
struct Array {
    PointArray a{};
    explicit Array(const Path& points) {
        // EXPECT is used because ASSERT returns from the function and does not compile in a
        // constructor. Initialising leaves the count at 0; the loop below adds the points.
        EXPECT_EQ(InitPointArray(&a, static_cast<LONG>(points.size()), 0), 1);
        for (const LogPoint& p : points)
            AppendArrayElement(&a, &p);
    }
    ~Array() { ClearArray(&a); }
    Path Points() const {
        Path out;
        for (LONG i = 0; i < a.count; ++i) {
            LogPoint p{};
            GetPointArrayPoint(&a, i, &p);
            out.push_back(p);
        }
        return out;
    }
};

TEST(LinkRouting, RoutesLinksAsTheirEndsAndFlagsAsk) {
    const LogRect start{-1000, -1000, 1000, 1000};
    const LogRect endHigh{4000, 200, 6000, 1500};  // (5000, 0) lies outside it
    const LogRect endWide{4000, -500, 6000, 1500};
    struct Case {
        const char* what;
        Path points;
        bool attached, startFixed, endFixed;
        std::optional<LogRect> startBounds, endBounds;
        Path routed;
    };
    // Two free ends less than 1000 apart in y both move to the middle: 999 / 2 = 499. In a Z the
    // upright part lies halfway between the facing borders, at (1000 + 4000) / 2 = 2500.
    const Case cases[] = {
        {"999 off: straightened at the middle",
         {{0, 0}, {5000, 999}},
         false,
         false,
         false,
         {},
         {},
         {{0, 499}, {5000, 499}}},
        {"1000 off: an L at right angles",
         {{0, 0}, {5000, 1000}},
         false,
         false,
         false,
         {},
         {},
         {{0, 0}, {0, 1000}, {5000, 1000}}},
        {"start fixed: only the last point moves, inside its symbol",
         {{0, 0}, {5000, 500}},
         true,
         true,
         false,
         start,
         endWide,
         {{0, 0}, {5000, 0}}},
        {"start fixed, the moved end would leave its symbol: a Z between the borders",
         {{0, 0}, {5000, 500}},
         true,
         true,
         false,
         start,
         endHigh,
         {{0, 0}, {2500, 0}, {2500, 500}, {5000, 500}}},
        {"end fixed: only the first point moves",
         {{0, 0}, {5000, 500}},
         true,
         false,
         true,
         start,
         endWide,
         {{0, 500}, {5000, 500}}},
        {"both fixed: right angles",
         {{0, 0}, {5000, 500}},
         true,
         true,
         true,
         start,
         endWide,
         {{0, 0}, {2500, 0}, {2500, 500}, {5000, 500}}},
        {"interior points inside an end are dropped first",
         {{0, 0}, {500, 500}, {20000, 9000}, {30000, 9000}},
         true,
         false,
         false,
         start,
         LogRect{29000, 8000, 31000, 10000},
         {{0, 0}, {0, 9000}, {30000, 9000}}},
    };
    for (const Case& c : cases) {
        Array path(c.points);
        // An absent optional is passed as a null pointer, meaning no bounds. The third argument
        // stays 0, as these links join two different ends.
        EXPECT_EQ(
            RouteLinkPath(&path.a, c.attached, 0, c.startFixed, c.endFixed,
                          c.startBounds ? &*c.startBounds : nullptr, c.endBounds ? &*c.endBounds : nullptr),
            1)
            << c.what;
        EXPECT_EQ(path.Points(), c.routed) << c.what;
    }
    // A single point gives nothing to route: the call returns 0 and must leave the path as it was.
    Array one({{0, 0}});
    EXPECT_EQ(RouteLinkPath(&one.a, 0, 0, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(one.Points(), Path({{0, 0}}));
}

TEST(LinkRouting, SelfLinksLoopAroundTheirSymbol) {
    struct Case {
        const char* what;
        LogRect bounds;
        Path points;
        Path routed;
    };
    // In the first row the loop passes 2000 beyond the symbol in y, at 3000 + 2000 = 5000 and 0 -
    // 2000 = -2000. On the symbol 5000 high the ends sit 1000 inside its edges instead, at 5000 -
    // 1000 = 4000 and 0 + 1000 = 1000, which saves two points.
    const Case cases[] = {
        {"3000 high, path on the left: 6 points, 2400 left of it",
         {0, 0, 6000, 3000},
         {{1000, 2000}, {-5000, 1500}, {2000, 1000}},
         {{1000, 2000}, {1000, 5000}, {-2400, 5000}, {-2400, -2000}, {2000, -2000}, {2000, 1000}}},
        {"5000 high: 4 points",
         {0, 0, 6000, 5000},
         {{1000, 2000}, {-5000, 2500}, {2000, 1000}},
         {{1000, 4000}, {-2400, 4000}, {-2400, 1000}, {2000, 1000}}},
        {"two points: an end loop 2400 beyond the y2 edge",
         {0, 0, 3000, 3000},
         {{1000, 1000}, {2000, 2000}},
         {{1000, 1000}, {-2000, 1000}, {-2000, 5400}, {5000, 5400}, {5000, 2000}, {2000, 2000}}},
        {"diagonally off: a corner loop of 5 points, turned to keep the link's direction",
         {0, 0, 3000, 3000},
         {{1000, 1000}, {9000, 9000}, {2000, 2000}},
         {{1000, 1000}, {1000, 5400}, {5400, 5400}, {5400, 2000}, {2000, 2000}}},
    };
    for (const Case& c : cases) {
        Array path(c.points);
        // Both ends get the same rectangle, as the link starts and ends on one symbol.
        ASSERT_EQ(RouteLinkPath(&path.a, 1, 1, 0, 0, &c.bounds, &c.bounds), 1) << c.what;
        EXPECT_EQ(path.Points(), c.routed) << c.what;
    }
}

TEST(LinkRouting, SimplificationRemovesSpikesButNotStraightRuns) {
    // The path overshoots to (0, 10) and comes back to (0, 5), so the tip is dropped. The straight
    // run below does not turn back, so its middle point stays and the result 0 reports no change.
    Array spike({{0, 0}, {0, 10}, {0, 5}, {10, 5}});
    EXPECT_EQ(SimplifyOrthogonalPath(&spike.a), 1);
    EXPECT_EQ(spike.Points(), Path({{0, 0}, {0, 5}, {10, 5}}));
    Array straight({{0, 0}, {0, 5}, {0, 10}, {10, 10}});
    EXPECT_EQ(SimplifyOrthogonalPath(&straight.a), 0);
    EXPECT_EQ(straight.Points(), Path({{0, 0}, {0, 5}, {0, 10}, {10, 10}}));
    Array repeated({{0, 0}, {0, 0}, {0, 0}, {5, 0}});
    EXPECT_EQ(SimplifyOrthogonalPath(&repeated.a), 1);
    EXPECT_EQ(repeated.a.count, 3) << "never fewer than 3";
}

TEST(PointArrays, CopyReverseAndExport) {
    Array path({{1, -2}, {3, 4}, {-5, 6}});
    PointArray* copy = CopyPointArray(&path.a);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(ReversePointArray(copy), 1);
    LogPoint p{};
    ASSERT_EQ(GetPointArrayPoint(copy, 0, &p), 1);
    EXPECT_EQ(p, (LogPoint{-5, 6}));
    EXPECT_EQ(GetPointArrayPoint(copy, 3, &p), 0);
    EXPECT_EQ(GetPointArrayPoint(copy, -1, &p), 0);
    // The assignment must duplicate the points: the export below still reads path after copy has
    // been destroyed.
    ASSERT_EQ(AssignPointArray(&path.a, copy), 1);
    EXPECT_EQ(path.Points(), Path({{-5, 6}, {3, 4}, {1, -2}}));
    DestroyArray(copy);

    HGLOBAL global = PointArrayToGlobal(&path.a);
    ASSERT_NE(global, nullptr);
    // Three points of two 4-byte coordinates make 24 bytes.
    ASSERT_EQ(GlobalSize(global), 24u);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(global));
    const BYTE first[8] = {0xFB, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0};  // -5, 6 little-endian
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 8), std::vector<BYTE>(first, first + 8));
    GlobalUnlock(global);
    GlobalFree(global);
    PointArray empty{};
    InitPointArray(&empty, 0, 2);
    EXPECT_EQ(PointArrayToGlobal(&empty), nullptr);
    EXPECT_EQ(ReversePoints(nullptr, 3), 0);
}

TEST(Ellipses, PointsAndCrossings) {
    // With its edges included this rect is 2 units wide, and even its corners count as inside the
    // ellipse.
    const LogRect thin{0, 0, 1, 10};
    for (LONG x : {0, 1})
        for (LONG y : {0, 5, 10}) {
            const LogPoint p{x, y};
            EXPECT_EQ(IsPointInEllipse(&thin, &p), 1) << x << "," << y;
        }
    const LogPoint beside{2, 5};
    EXPECT_EQ(IsPointInEllipse(&thin, &beside), 0);

    const LogRect round{-1000, -1000, 1000, 1000};
    struct Case {
        const char* what;
        LogRect rect;
        LogPoint segment[2];
        std::optional<LogPoint> crossing;
    };
    // A crossing needs exactly one end inside, except for the 2-unit ellipse. The hits on the
    // round one fit a radius of 1000.5, half its inclusive width of 2001: rounded to 1001 along
    // the axis, and 1000.5 / 1.414 = 707 on the diagonal.
    const Case cases[] = {
        {"centre to the right", round, {{0, 0}, {3000, 0}}, LogPoint{1001, 0}},
        {"centre to the upper right", round, {{0, 0}, {3000, 3000}}, LogPoint{707, 707}},
        {"nearly level is snapped", round, {{0, 0}, {3000, 2}}, LogPoint{1001, 0}},
        {"both ends outside, through it", round, {{-3000, 0}, {3000, 0}}, std::nullopt},
        {"both ends inside", round, {{-10, 0}, {10, 5}}, std::nullopt},
        {"a 2-unit ellipse answers its centre", {0, 0, 1, 10}, {{50, 50}, {60, 60}}, LogPoint{0, 5}},
        // The near end counts as inside only through single-precision rounding; the line
        // misses the ellipse and has no real crossing.
        {"a miss by rounding",
         {-100000000, -100000000, 100000000, 100000000},
         {{70710643, 70710715}, {-141421502, 282842644}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // No expected crossing has this value, so a call that returns 1 without writing its result
        // fails the comparison.
        LogPoint out{-1, -1};
        EXPECT_EQ(IntersectSegmentEllipse(&c.rect, c.segment, &out), c.crossing ? 1 : 0) << c.what;
        if (c.crossing) {
            EXPECT_EQ(out, *c.crossing) << c.what;
        }
    }
}

}  // namespace

/*
 * Builds regions from rectangles and polygons, combines them, and checks the outcome by its
 * reported type and by hit tests at points inside and outside.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

TEST(GdiRegion, CombinesRectanglesByEachMode) {
    struct Case {
        int mode;
        int type;
        POINT inside, outside;
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},    {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},   {RGN_DIFF, COMPLEXREGION, {2, 2}, {12, 12}},
        {RGN_COPY, SIMPLEREGION, {7, 7}, {12, 12}},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    for (const Case& k : cases) {
        // CombineRgn writes into a region that must already exist, so an empty one is created for
        // it.
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.type) << k.mode;
        EXPECT_TRUE(PtInRegion(out, k.inside.x, k.inside.y)) << k.mode;
        EXPECT_FALSE(PtInRegion(out, k.outside.x, k.outside.y)) << k.mode;
        DeleteObject(out);
    }
    // Taking away and giving back the same piece leaves one rectangle again.
    HRGN cut = CreateRectRgn(0, 0, 0, 0);
    HRGN half = CreateRectRgn(0, 0, 5, 10);
    CombineRgn(cut, a, half, RGN_DIFF);
    // `cut` is both source and target here. It holds columns 5 to 9 and gets columns 0 to 4 back,
    // and the two pieces must merge into one rectangle.
    EXPECT_EQ(CombineRgn(cut, cut, half, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(cut, a));
    RECT box;
    EXPECT_EQ(GetRgnBox(cut, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    // Zero width makes the region empty, whatever its height.
    HRGN empty = CreateRectRgn(5, 5, 5, 9);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    for (HRGN r : {a, b, cut, half, empty})
        DeleteObject(r);
}

TEST(GdiRegion, PolygonRegionsHitTestByFillMode) {
    const POINT triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    HRGN tri = CreatePolygonRgn(triangle, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(tri, 2, 2));
    // The slanted side is the line x + y = 20: (9,9) adds up to 18 and is inside, (11,11) to 22
    // and is outside.
    EXPECT_TRUE(PtInRegion(tri, 9, 9));
    EXPECT_FALSE(PtInRegion(tri, 11, 11));
    EXPECT_FALSE(PtInRegion(tri, 20, 0));  // right edge left out
    DeleteObject(tri);

    // A star drawn in one stroke: its centre is a hole only under the alternate rule.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    // The outline goes round the centre twice: an even count is outside for ALTERNATE, while any
    // count but zero is inside for WINDING. The tip at (50,10) is enclosed once.
    EXPECT_FALSE(PtInRegion(alternate, 50, 50));
    EXPECT_TRUE(PtInRegion(winding, 50, 50));
    EXPECT_TRUE(PtInRegion(alternate, 50, 10));
    DeleteObject(alternate);
    DeleteObject(winding);

    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
    HRGN degenerate = CreatePolygonRgn(triangle, 2, ALTERNATE);
    EXPECT_FALSE(PtInRegion(degenerate, 1, 0));
    DeleteObject(degenerate);
}

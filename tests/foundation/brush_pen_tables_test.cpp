/*
 * Drives the shared brush and pen tables through their public functions and checks both the
 * records and the GDI objects behind them. Equal descriptions give one handle with a reference
 * count, and the release that drops the last reference deletes the object. Records, ids, model
 * file numbers and the position of the walk outlive a single call, so the fixture empties both
 * tables before and after a test. Two small helpers read a count back and give -1 for a handle
 * without a record, which lets a test tell a lowered count from a deletion.
 */
#include <gtest/gtest.h>

#include "foundation/application_closing.h"
#include "foundation/brush_pen_tables.h"
#include "platform/gdi/objects.h"

namespace {

class BrushPenTables : public ::testing::Test {
protected:
    // Ids count from the first brush made: another test's brushes are not this one's.
    void SetUp() override {
        FreeBrushTable();
        FreePenTable();
    }
    void TearDown() override {
        // While the closing flag is set, releases do nothing, so a test that ended with it still
        // on would upset the counts of those after it.
        SetApplicationClosing(0);
        FreeBrushTable();
        FreePenTable();
    }
};

// Gives the table's count for the brush, or -1 when the lookup fails; the handle may already be
// deleted, as it is only compared with the records.
LONG BrushCount(HBRUSH brush) {
    BrushRecord r{};
    return DescribeBrush(brush, &r) ? r.references : -1;
}

LONG PenCount(HPEN pen) {
    PenRecord r{};
    return DescribePen(pen, &r) ? r.references : -1;
}

}  // namespace

TEST_F(BrushPenTables, EqualDescriptionsShareOneBrushUntilTheLastRelease) {
    HBRUSH red = AcquireBrush(1, 0xFF0000, 0);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(AcquireBrush(0, 0xFF0000, 0), red);  // both styles are solid
    EXPECT_EQ(BrushCount(red), 2);
    EXPECT_EQ(GetObjectType(red), static_cast<DWORD>(OBJ_BRUSH));

    // A release returns 1 when it deletes the object and 0 otherwise: here the count goes from 2
    // to 1, then the second release deletes.
    EXPECT_EQ(ReleaseBrush(red), 0);
    EXPECT_EQ(BrushCount(red), 1);
    EXPECT_EQ(ReleaseBrush(red), 1);
    EXPECT_EQ(BrushCount(red), -1);
    EXPECT_EQ(GetObjectType(red), 0u);  // the object itself is gone
    // The handle has left the table by now, so one release too many changes nothing and gives 0.
    EXPECT_EQ(ReleaseBrush(red), 0);
}

TEST_F(BrushPenTables, BrushesDifferByWindowsStyleColourAndHatch) {
    HBRUSH solid = AcquireBrush(1, 0x00FF00, 0);
    HBRUSH hatched = AcquireBrush(2, 0x00FF00, HS_CROSS);
    HBRUSH otherHatch = AcquireBrush(2, 0x00FF00, HS_DIAGCROSS);
    HBRUSH hollow = AcquireBrush(4, 0x00FF00, 0);
    HBRUSH blue = AcquireBrush(1, 0x0000FF, 0);
    const HBRUSH all[] = {solid, hatched, otherHatch, hollow, blue};
    // Compares a brush only with those before it, which covers the ten pairs of five brushes once
    // each.
    for (size_t i = 0; i < std::size(all); ++i) {
        ASSERT_NE(all[i], nullptr) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
    }
    BrushRecord r{};
    ASSERT_EQ(DescribeBrush(hatched, &r), 1);
    EXPECT_EQ(r.style, static_cast<DWORD>(BS_HATCHED));
    EXPECT_EQ(r.hatch, static_cast<ULONG_PTR>(HS_CROSS));
    ASSERT_EQ(DescribeBrush(hollow, &r), 1);
    EXPECT_EQ(r.style, static_cast<DWORD>(BS_NULL));
    // Ids count up from 1 in the order of making.
    EXPECT_EQ(GetBrushId(solid), 1);
    EXPECT_EQ(GetBrushId(blue), 5);
    // The colour comes back in the program's order, red in the high byte; as a COLORREF this blue
    // would be 0xFF0000.
    EXPECT_EQ(GetBrushColor(blue), 0x0000FFu);
}

TEST_F(BrushPenTables, PensAreKeyedOnProgramStyleColourAndCappedWidth) {
    HPEN wide = AcquirePen(1, 0, 25);
    PenRecord r{};
    ASSERT_EQ(DescribePen(wide, &r), 1);
    EXPECT_EQ(r.width, 10);
    // Width 12 is capped to 10 before the lookup, just as 25 was, so both requests meet in the
    // same record.
    EXPECT_EQ(AcquirePen(1, 0, 12), wide);
    EXPECT_EQ(PenCount(wide), 2);
    LOGPEN lp{};
    ASSERT_NE(GetObject(wide, sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnWidth.x, 10);

    // Styles 3 and 6 draw the same dots but stay two records.
    HPEN dot3 = AcquirePen(3, 0xFF0000, 1);
    HPEN dot6 = AcquirePen(6, 0xFF0000, 1);
    EXPECT_NE(dot3, dot6);
    ASSERT_NE(GetObject(dot6, sizeof lp, &lp), 0);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));

    struct Case {
        int style;
        UINT windowsStyle;
    };
    // Style 99 lies outside the known range and falls back to a solid pen.
    const Case cases[] = {{0, PS_SOLID},      {1, PS_SOLID}, {2, PS_DASH}, {3, PS_DOT},   {4, PS_DASHDOT},
                          {5, PS_DASHDOTDOT}, {6, PS_DOT},   {7, PS_NULL}, {99, PS_SOLID}};
    for (const Case& c : cases) {
        HPEN pen = AcquirePen(c.style, 0x123456, 2);
        ASSERT_NE(GetObject(pen, sizeof lp, &lp), 0) << c.style;
        EXPECT_EQ(lp.lopnStyle, c.windowsStyle) << c.style;
    }
}

TEST_F(BrushPenTables, ForeignHandlesGiveTheFallbacks) {
    HBRUSH foreign = CreateSolidBrush(RGB(1, 2, 3));
    HPEN foreignPen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    AcquireBrush(1, 0, 0);  // a table to look in
    AcquirePen(1, 0, 0);
    // The colour fallbacks are valid colours too, so only the id of -1 marks a handle as unknown
    // beyond doubt.
    EXPECT_EQ(GetBrushColor(foreign), 0xFFFFFFu);
    EXPECT_EQ(GetPenColor(foreignPen), 255u);
    EXPECT_EQ(GetBrushId(foreign), -1);
    EXPECT_EQ(GetPenId(foreignPen), -1);
    EXPECT_EQ(AddBrushReference(foreign), 0);
    EXPECT_EQ(ReleaseBrush(foreign), 0);
    EXPECT_EQ(ReleasePen(foreignPen), 0);
    EXPECT_EQ(ReleaseBrush(nullptr), 0);
    EXPECT_EQ(SetPenFileId(foreignPen, 1), 0);
    // The tables never held these two, so the fixture's clean-up would not delete them.
    DeleteObject(foreign);
    DeleteObject(foreignPen);
}

TEST_F(BrushPenTables, ReplacingMovesTheReference) {
    HPEN a = AcquirePen(1, 0xFF0000, 1);
    HPEN b = AcquirePen(2, 0xFF0000, 1);
    EXPECT_EQ(ReplacePenReference(a, a), a);  // by itself: unchanged
    EXPECT_EQ(PenCount(a), 1);
    // With no replacement given, the old pen and its reference are kept.
    EXPECT_EQ(ReplacePenReference(a, nullptr), a);
    EXPECT_EQ(PenCount(a), 1);
    EXPECT_EQ(ReplacePenReference(a, b), b);  // a's last holder left
    EXPECT_EQ(PenCount(a), -1);
    EXPECT_EQ(PenCount(b), 2);
    // With no old pen there is nothing to release: b only gains a reference, from 2 to 3.
    EXPECT_EQ(ReplacePenReference(nullptr, b), b);
    EXPECT_EQ(PenCount(b), 3);

    HBRUSH x = AcquireBrush(1, 1, 0);
    HBRUSH y = AcquireBrush(1, 2, 0);
    // The second reference keeps x alive through the replacement: its count goes from 2 to 1.
    AddBrushReference(x);
    EXPECT_EQ(ReplaceBrushReference(x, y), y);
    EXPECT_EQ(BrushCount(x), 1);
    EXPECT_EQ(BrushCount(y), 2);
    EXPECT_EQ(DecrementBrushReference(y), 1);
    EXPECT_EQ(BrushCount(y), 1);  // lowered, never deleted
}

TEST_F(BrushPenTables, ReleasesWhileTheApplicationClosesAreIgnored) {
    HBRUSH brush = AcquireBrush(1, 0xABCDEF, 0);
    HPEN pen = AcquirePen(2, 0xABCDEF, 3);
    SetApplicationClosing(1);
    EXPECT_EQ(ReleaseBrush(brush), 0);
    EXPECT_EQ(ReleasePen(pen), 0);
    EXPECT_EQ(BrushCount(brush), 1);
    EXPECT_EQ(PenCount(pen), 1);
    SetApplicationClosing(0);
    // This release deletes at once, which shows that the ignored one left the count at 1.
    EXPECT_EQ(ReleaseBrush(brush), 1);
    EXPECT_EQ(ReleasePen(pen), 1);
}

TEST_F(BrushPenTables, ModelFileNumbersFindTheirObjects) {
    HBRUSH a = AcquireBrush(1, 1, 0);
    HBRUSH b = AcquireBrush(1, 2, 0);
    ClearBrushFileIds();
    EXPECT_EQ(FindBrushByFileId(0), nullptr);  // every record at -1 is skipped
    EXPECT_EQ(SetBrushFileId(a, 0), 1);
    EXPECT_EQ(SetBrushFileId(b, 7), 1);
    // A negative number is refused and the earlier 7 stays, as the search for 7 below confirms.
    EXPECT_EQ(SetBrushFileId(b, -2), 0);
    EXPECT_EQ(FindBrushByFileId(0), a);
    EXPECT_EQ(FindBrushByFileId(7), b);
    EXPECT_EQ(FindBrushByFileId(-1), nullptr);
    ClearBrushFileIds();
    EXPECT_EQ(FindBrushByFileId(7), nullptr);

    HPEN p = AcquirePen(1, 5, 1);
    EXPECT_EQ(SetPenFileId(p, 3), 1);
    EXPECT_EQ(FindPenByFileId(3), p);

    // The walk has one position per table, so it must be rewound first; it then gives the records
    // in the order of making.
    RewindBrushTable();
    EXPECT_EQ(NextBrushRecord()->brush, a);
    EXPECT_EQ(NextBrushRecord()->brush, b);
    EXPECT_EQ(NextBrushRecord(), nullptr);
    RewindPenTable();
    EXPECT_EQ(NextPenRecord()->pen, p);
}

TEST_F(BrushPenTables, FreeingDeletesEverythingAndTheNextAcquisitionStartsOver) {
    HBRUSH a = AcquireBrush(1, 1, 0);
    // Leaves a with two references, to show that freeing the table deletes objects whatever their
    // counts.
    AddBrushReference(a);
    AcquireBrush(1, 2, 0);
    EXPECT_EQ(FreeBrushTable(), 1);
    EXPECT_EQ(GetObjectType(a), 0u);
    RewindBrushTable();
    EXPECT_EQ(NextBrushRecord(), nullptr);
    HBRUSH again = AcquireBrush(1, 3, 0);
    EXPECT_EQ(GetBrushId(again), 1);
}

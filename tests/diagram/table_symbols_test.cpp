/*
 * Tests table symbols through the calls that create, change, hit-test and draw them. Most tests
 * build the table with Make, change it, and compare the column rectangles through ExpectColumns,
 * while TearDown deletes whatever the table field still holds. Expected coordinates for appended
 * columns rest on one rule: a column of width w runs from x1 to x1 + w - 1, and the next one
 * starts on that same x2. Widths of 5000 and 4000 therefore give 0 to 4999 and 4999 to 8998.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "diagram/table_symbols.h"
#include "foundation/input_queries.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/diagram/symbol_canvas.h"

namespace {

// Looks the font up in the shared font table. A font without a record also counts as 0, so the
// result can't tell a dropped record from one whose count is zero.
LONG References(HFONT font) {
    for (const FontRecord& r : *GetFontTable()) {
        if (r.font == font)
            return r.references;
    }
    return 0;
}

// A table at x1 = 0 from y 0 to 10000 with columns of 5000 and 4000 (and a third when asked).
class TableSymbols : public tq::test::SymbolCanvasFixture {
protected:
    void TearDown() override {
        // Tests that delete the table themselves must set the field back to null, or it would be
        // deleted twice here.
        if (table != nullptr)
            DeleteSymbol(table);
        // The key state lives outside the fixture, so Ctrl is released here before it can affect
        // the next test's hit tests.
        SetKeyState(VK_CONTROL, false);
        SymbolCanvasFixture::TearDown();
    }
    // Overwrites the field without deleting what it held, so an earlier table must be gone first.
    // The ASSERT macros return from Make only; after a failure here the calling test still runs
    // on.
    void Make(bool third = false) {
        const LogRect rect{0, 0, 20000, 10000};
        table = CreateTableSymbol(nullptr, &rect, 77, 0, nullptr);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(AppendTableColumn(table, "Code", 5000), 1);
        ASSERT_EQ(AppendTableColumn(table, "Name", 4000), 1);
        if (third) {
            ASSERT_EQ(AppendTableColumn(table, "Type", 4000), 1);
        }
    }
    LogRect Col(LONG i) { return GetTableSymbolColumn(table, i)->rect; }
    static void SetKeyState(int key, bool down) { tq::automation::SetKeyDown(key, down); }

    SymbolInstance* table = nullptr;
};

struct Span {
    LONG x1, x2;
};

// The count is asserted first: a mismatch returns before the loop, which would otherwise ask for
// columns that don't exist.
void ExpectColumns(SymbolInstance* table, std::initializer_list<Span> spans, const char* what) {
    ASSERT_EQ(CountTableSymbolColumns(table), static_cast<LONG>(spans.size())) << what;
    LONG i = 0;
    for (const Span& s : spans) {
        const LogRect r = GetTableSymbolColumn(table, i)->rect;
        EXPECT_EQ(r.x1, s.x1) << what << " column " << i;
        EXPECT_EQ(r.x2, s.x2) << what << " column " << i;
        ++i;
    }
}

// Moving a right edge shifts the columns after it and moving a left edge shifts those before it;
// the shifted columns keep their widths. The return value is the distance really moved. Column 0
// asked to shrink by 4000 stops at a width of 3000, so only 4999 - 3000 = 1999 is applied. Column
// 2, from 8998 to 12997, stops with its left edge at 9997 after 999, and the two columns before it
// follow by 999.
TEST_F(TableSymbols, ColumnEdgesMoveByTheirRules) {
    struct Case {
        const char* what;
        LONG index;
        LONG delta;
        int rightEdge;
        LONG applied;
        std::initializer_list<Span> after;
    } cases[] = {
        {"nothing moved yet", 0, 0, 1, 0, {{0, 4999}, {4999, 8998}, {8998, 12997}}},
        {"right edge held at the minimum width, pushing the rest",
         0,
         -4000,
         1,
         -1999,
         {{0, 3000}, {3000, 6999}, {6999, 10998}}},
        {"right edge widened", 1, 1000, 1, 1000, {{0, 4999}, {4999, 9998}, {9998, 13997}}},
        {"left edge of the second drags the first",
         1,
         -1000,
         0,
         -1000,
         {{-1000, 3999}, {3999, 8998}, {8998, 12997}}},
        {"left edge held at the minimum width", 2, 3000, 0, 999, {{999, 5998}, {5998, 9997}, {9997, 12997}}},
        {"an index out of range", 3, 500, 1, 0, {{0, 4999}, {4999, 8998}, {8998, 12997}}},
        {"a negative index", -1, 500, 1, 0, {{0, 4999}, {4999, 8998}, {8998, 12997}}},
    };
    for (const Case& c : cases) {
        Make(true);
        EXPECT_EQ(MoveTableColumnEdge(table, c.index, c.delta, c.rightEdge), c.applied) << c.what;
        ExpectColumns(table, c.after, c.what);
        DeleteSymbol(table);
        table = nullptr;
    }
}

TEST_F(TableSymbols, ColumnsAreLaidSideBySide) {
    Make();
    ExpectColumns(table, {{0, 4999}, {4999, 8998}}, "appended");
    EXPECT_EQ(Col(0).y1, 0);
    EXPECT_EQ(Col(0).y2, 10000);
    EXPECT_EQ(GetTableSymbolColumn(table, 0)->minimumWidth, TABLE_COLUMN_MINIMUM_WIDTH);
    EXPECT_EQ(AsTableSymbol(table)->titleHeight, TABLE_DEFAULT_TITLE_HEIGHT);
    EXPECT_EQ(AsTableSymbol(table)->ownerData, 77u);
    // Inserting at index 0 moves the older columns right by the full 3000, so the old first column
    // starts at 3000 while the new one ends at 2999. The longer name is cut to 30 characters.
    ASSERT_EQ(InsertTableColumn(table, "A name well beyond thirty characters long", 3000, 0), 1);
    ExpectColumns(table, {{0, 2999}, {3000, 7999}, {7999, 11998}}, "inserted first");
    EXPECT_EQ(std::strlen(GetTableSymbolColumn(table, 0)->name), 30u);
    LogRect bounds;
    GetSymbolBounds(table, &bounds);
    EXPECT_TRUE(LogRectsEqual(&bounds, &table->rect));
    EXPECT_EQ(bounds.x2, 11998);

    struct Sep {
        LONG n;
        int result;
        LONG x;
    } seps[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 2999}, {4, 1, 11998}, {5, 0, 0}};
    // Separators count from 1: number 1 is the table's left edge, and a higher n is the right edge
    // of column n - 2. With three columns, 4 is the outer edge at 11998, while 0 and 5 are
    // refused.
    for (const Sep& s : seps) {
        POINT a{}, b{};
        EXPECT_EQ(GetTableSymbolSeparator(table, s.n, &a, &b), s.result) << s.n;
        if (s.result) {
            EXPECT_EQ(a.x, s.x) << s.n;
            EXPECT_EQ(b.x, s.x) << s.n;
            EXPECT_EQ(a.y, 0);
            EXPECT_EQ(b.y, 10000);
        }
    }
    LogRect some;
    // An end index of -1 runs through the last column.
    EXPECT_EQ(GetTableColumnsBounds(&some, table, 1, -1), 1);
    EXPECT_EQ(some.x1, 3000);
    EXPECT_EQ(some.x2, 11998);
    EXPECT_EQ(InsertTableColumn(nullptr, "x", 10, 0), 0);
    EXPECT_EQ(InsertTableColumn(table, nullptr, 10, 0), 0);
}

// y grows upwards, so the title band hangs down from y 10000. A point 1000 below the top hits
// without Ctrl, one 2000 below only with it, and both report part 0. The separator at x 4999
// reports part 2, the same number GetTableSymbolSeparator uses for it.
TEST_F(TableSymbols, CtrlWidensTheHitFromTheTitleBand) {
    Make();
    const POINT below{2500, 8000};  // 2000 below the top, away from separators
    const POINT inBand{2500, 9000};
    const POINT onSeparator{4999, 5000};
    struct Case {
        POINT at;
        bool ctrl;
        int hit;
        SHORT part;
    } cases[] = {
        {below, false, 0, -1},
        {below, true, 1, 0},
        {inBand, false, 1, 0},
        {onSeparator, false, 1, 2},
    };
    for (const Case& c : cases) {
        SetKeyState(VK_CONTROL, c.ctrl);
        ASSERT_EQ(IsCtrlKeyDown() != 0, c.ctrl);
        SHORT handle = -1, part = -1;
        EXPECT_EQ(TableHitTest(view, table, &c.at, &handle, &part, 1), c.hit) << c.at.y << " ctrl " << c.ctrl;
        if (c.hit) {
            EXPECT_EQ(part, c.part) << c.at.x << "," << c.at.y;
        }
    }
}

// A scale of -1 about x 0 would put the first column at -4999 to 0, but spans and order stay as
// they were. Doubling applies to the shared edges, so 4999 becomes 9998 and 8998 becomes 17996
// with no gap between the columns.
TEST_F(TableSymbols, ATransformNeverMirrors) {
    Make();
    Matrix2x3 mirror;
    const POINT centre{0, 0};
    SetScaleAboutPointMatrix(&mirror, &centre, -1.0f, 1.0f);
    TransformSymbol(nullptr, table, &mirror, 0);
    ExpectColumns(table, {{0, 4999}, {4999, 8998}}, "after a negative horizontal scale");
    EXPECT_STREQ(GetTableSymbolColumn(table, 0)->name, "Code");
    Matrix2x3 twice;
    SetScaleAboutPointMatrix(&twice, &centre, 2.0f, 1.0f);
    TransformSymbol(nullptr, table, &twice, 0);
    ExpectColumns(table, {{0, 9998}, {9998, 17996}}, "after doubling");
}

// The two resizes take the right end from 12997 to 10998 and then to 13498; the call without a
// view returns 0. One undo must bring back the columns and the table's own rect together.
TEST_F(TableSymbols, UndoRestoresEveryColumn) {
    Make(true);
    ASSERT_EQ(TableSaveUndoState(table, 1), 1);
    EXPECT_EQ(ResizeTableSymbolColumn(view, table, 0, -4000, 1, 1), -1999);
    EXPECT_EQ(ResizeTableSymbolColumn(view, table, 2, 2500, 1, 0), 2500);
    EXPECT_EQ(ResizeTableSymbolColumn(nullptr, table, 2, 2500, 1, 0), 0);
    ASSERT_EQ(TableUndoChange(view, table, 1, 1), 1);
    ExpectColumns(table, {{0, 4999}, {4999, 8998}, {8998, 12997}}, "undone");
    EXPECT_EQ(table->rect.x2, 12997);
}

// The test takes a reference of its own first and releases it at the end. Each table adds one
// reference and gives it back when deleted; repeating the round would show a count that drifts.
TEST_F(TableSymbols, DeletingATableFreesItsColumnsAndFont) {
    FontDescriptor desc{};
    std::strcpy(desc.face, "Arial");
    desc.size = 9;
    desc.style = 1;
    HFONT font = AcquireFont(&desc);
    AddFontReference(font);
    const LONG before = References(font);
    for (int round = 0; round < 3; ++round) {
        const LogRect rect{0, 0, 20000, 10000};
        SymbolInstance* t = CreateTableSymbol(view, &rect, 0, 0, font);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(References(font), before + 1);
        for (int i = 0; i < 9; ++i)
            AppendTableColumn(t, "Column", 3000);
        // The title height was passed as 0, so it is checked against a range here; the upper bound
        // is the height of the table itself.
        EXPECT_GT(AsTableSymbol(t)->titleHeight, 400);
        EXPECT_LE(AsTableSymbol(t)->titleHeight, 10000);
        DeleteSymbol(t);
        EXPECT_EQ(References(font), before) << "the table's font reference goes with it";
    }
    ReleaseFont(font);
    // The leak checker sees any column array left behind.
}

// A title height of 3000 below the top at 9000 puts the band's line at y 6000. The first column
// ends at -12000 + 7999 = -4001, where the separator is probed. The last point lies below the band
// and between two separators, so it must stay white.
TEST_F(TableSymbols, DrawsFramesTitlesAndNames) {
    const LogRect rect{-12000, -6000, 12000, 9000};
    table = CreateTableSymbol(view, &rect, 0, 3000, nullptr);
    AppendTableColumn(table, "Code", 8000);
    AppendTableColumn(table, "Name", 8000);
    AppendTableColumn(table, "Type", 8000);
    DrawSymbolZoomed(view, table);
    const DWORD white = 0xFFFFFF;
    EXPECT_NE(ColorAt(-12000, 0), white) << "left frame";
    EXPECT_NE(ColorAt(-4001, 0), white) << "first separator";
    EXPECT_NE(ColorAt(-2000, 6000), white) << "the title band's line";
    EXPECT_EQ(ColorAt(-2000, 3000), white) << "inside a column";
}

}  // namespace

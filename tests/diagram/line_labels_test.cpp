/*
 * Checks where the start, middle and end labels of a line are placed, how they are sized, and how
 * setting, hiding, showing and removing them affects the line and its bounds. The tests build
 * lines in the fixture's graph, call the label functions, then read the labels back through the
 * line's point-list fields. With a null view the labels have fixed sizes, so the expected centres
 * can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "diagram/arrow_symbols.h"
#include "diagram/line_labels.h"
#include "diagram/point_list_symbol.h"
#include "diagram/text_symbol.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

class LineLabels : public tq::test::GraphFixture {
protected:
    // Resets the text symbols' state while the base fixture is still up. The base tear-down must
    // be called here, as this override replaces it.
    void TearDown() override {
        tq::ResetTextSymbolState();
        GraphFixture::TearDown();
    }
    SymbolInstance* Polyline(std::initializer_list<POINT> points) {
        SymbolInstance* line = CreatePolylineSymbol(points.begin(), static_cast<int>(points.size()));
        AddGroupChild(graph, line);
        return line;
    }
    static POINT Centre(SymbolInstance* label) {
        POINT c;
        GetLogRectCentre(&c, &label->rect);
        return c;
    }
    static PointListSymbol* List(SymbolInstance* line) { return AsPointListSymbol(line); }
};

// Labels made without a view keep their first size: start 8001 x 4001, others 6001 x 4001.
TEST_F(LineLabels, LabelsSitWhereTheirRulesPutThem) {
    // The link leaves far1 at x = -26000 and enters far2 at 26000, so a quarter of the 52000
    // between them puts the start label at -26000 + 13000 = -13000.
    SymbolInstance* far1 = Rect(-30000, 2000, -26000, -2000);
    SymbolInstance* far2 = Rect(26000, 2000, 30000, -2000);
    SymbolInstance* link = Link(far1, far2);  // (-28000, 0) to (28000, 0)
    // This line gets a start, an end and a middle label in turn. The middle one sits 2150 off the
    // line: 2000 for half its height and 150 more.
    SymbolInstance* plain = Polyline({{0, 0}, {20000, 0}});
    SymbolInstance* arrowed = Polyline({{0, 10000}, {20000, 10000}});
    // The free run shrinks to 19000 and a quarter of it is 4750, so the label's centre lands at
    // 1000 + 4750 = 5750.
    ASSERT_EQ(SetLinkStartArrow(arrowed, 0), 1);  // its tail lies at (1000, 10000)
    // Around its expected centre (3000, -13000) a label 4001 high spans y -15000 to -11000, so its
    // edge just reaches the vertex's height.
    SymbolInstance* vertex = Polyline({{0, -20000}, {5000, -15000}, {10000, -20000}});
    SymbolInstance* four = Polyline({{0, 0}, {0, 5000}, {20000, 5000}, {20000, 0}});
    // The setter and the member pointer of a row must belong to the same label, as the loop reads
    // back the field that the setter fills.
    struct Case {
        const char* what;
        SymbolInstance* line;
        int (*set)(ViewPort*, SymbolInstance*, LPCSTR, HFONT);
        SymbolInstance* PointListSymbol::*field;
        POINT centre;
    } cases[] = {
        {"start, a quarter along", plain, SetLineStartLabel, &PointListSymbol::startLabel, {5000, 0}},
        {"end, a quarter along", plain, SetLineEndLabel, &PointListSymbol::endLabel, {15000, 0}},
        {"start of a link, from its exit",
         link,
         SetLineStartLabel,
         &PointListSymbol::startLabel,
         {-13000, 0}},
        {"start after the arrow's tail",
         arrowed,
         SetLineStartLabel,
         &PointListSymbol::startLabel,
         {5750, 10000}},
        {"middle of 2 points, pushed off",
         plain,
         SetLineMiddleLabel,
         &PointListSymbol::middleLabel,
         {10000, -2150}},
        {"middle of 3 points, beside the vertex",
         vertex,
         SetLineMiddleLabel,
         &PointListSymbol::middleLabel,
         {3000, -13000}},
        {"middle of 4 points, fits its segment",
         four,
         SetLineMiddleLabel,
         &PointListSymbol::middleLabel,
         {10000, 5000}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.set(nullptr, c.line, "Label", nullptr), 1) << c.what;
        SymbolInstance* label = List(c.line)->*c.field;
        ASSERT_NE(label, nullptr) << c.what;
        const POINT centre = Centre(label);
        EXPECT_TRUE(centre == c.centre) << c.what << ": " << centre.x << ", " << centre.y;
        EXPECT_EQ(GetSymbolTextBlock(label)->textFlags, static_cast<DWORD>(LINE_LABEL_TEXT_FLAGS));
        EXPECT_EQ(GetSymbolTextBlock(label)->storageKind, 1u) << "small-block text";
        EXPECT_STREQ(GetTextSymbolText(label), "Label");
    }
}

TEST_F(LineLabels, AWideStartLabelIsPushedClearOfTheEnd) {
    SymbolInstance* line = Polyline({{0, 0}, {20000, 0}});
    ASSERT_EQ(SetLineStartLabel(nullptr, line, "A long role name", nullptr), 1);
    SymbolInstance* label = List(line)->startLabel;
    // The usual place is a quarter along, at 5000. A label 10001 wide has half its width there and
    // reaches back exactly to the line's start. At 12001 the half is 6000, so the centre moves on
    // to x = 6000 and off the line to y = -2000.
    struct Case {
        LONG width;  // of the label's rect, edges included
        POINT centre;
    } cases[] = {
        {10001, {5000, 0}},      // W/2 = 5000: still covers nothing
        {12001, {6000, -2000}},  // centred half its width along, half its height below
        {20001, {10000, -2000}},
    };
    for (const Case& c : cases) {
        label->rect = LogRect{0, 0, c.width - 1, 4000};
        EXPECT_EQ(PlaceLineStartLabel(line, label), 1);
        EXPECT_TRUE(Centre(label) == c.centre)
            << c.width << ": " << Centre(label).x << ", " << Centre(label).y;
        EXPECT_EQ(GetLogRectWidth(&label->rect), c.width) << "placing keeps the size";
    }
}

TEST_F(LineLabels, AnEmptyTextRemovesTheLabel) {
    SymbolInstance* line = Polyline({{0, 0}, {20000, 0}});
    line->textColor = 0x123456;
    ASSERT_EQ(SetLineEndLabel(nullptr, line, "1,n", nullptr), 1);
    EXPECT_EQ(List(line)->endLabel->textColor, 0x123456u);
    EXPECT_EQ(SetLineEndLabel(nullptr, line, "", nullptr), 0);
    EXPECT_EQ(List(line)->endLabel, nullptr);
    EXPECT_EQ(SetLineEndLabel(nullptr, line, nullptr, nullptr), 0);

    const POINT corners[] = {{0, 0}, {1000, 0}, {0, 1000}};
    // A polygon is a point list with the same label fields but accepts no label, so setting
    // returns 0 and the field stays null.
    SymbolInstance* polygon = CreatePolygonSymbol(corners, 3);
    AddGroupChild(graph, polygon);
    EXPECT_EQ(SetLineStartLabel(nullptr, polygon, "x", nullptr), 0);
    EXPECT_EQ(List(polygon)->startLabel, nullptr);
    EXPECT_EQ(HideLineStartLabel(polygon), 0);
    EXPECT_EQ(HideLineStartLabel(line), 0) << "no such label";
    EXPECT_EQ(RemoveLineStartLabel(nullptr), 0);
    // Removing reports 1 for a symbol that has no label, whereas hiding a label that does not
    // exist reports 0.
    EXPECT_EQ(RemoveLineStartLabel(polygon), 1);
}

TEST_F(LineLabels, AHiddenLabelLeavesTheBoundsAlone) {
    SymbolInstance* line = Polyline({{0, 0}, {20000, 0}});
    const LogRect bare = Bounds(line);
    ASSERT_EQ(SetLineMiddleLabel(nullptr, line, "owns", nullptr), 1);
    EXPECT_FALSE(Bounds(line) == bare);
    EXPECT_EQ(HideLineMiddleLabel(line), 1);
    EXPECT_TRUE(Bounds(line) == bare);
    // The label is shown again first, so that the bounds shrink below because of the removal and
    // not the earlier hiding.
    EXPECT_EQ(ShowLineMiddleLabel(line), 1);
    EXPECT_FALSE(Bounds(line) == bare);
    EXPECT_EQ(RemoveLineMiddleLabel(line), 1);
    EXPECT_EQ(List(line)->middleLabel, nullptr);
    EXPECT_TRUE(Bounds(line) == bare);
}

TEST_F(LineLabels, AViewSizesTheLabelToItsText) {
    SymbolInstance* line = Polyline({{0, 0}, {20000, 0}});
    ASSERT_EQ(SetLineEndLabel(view, line, "0,n", nullptr), 1);
    SymbolInstance* label = List(line)->endLabel;
    // The null font passed above stands for the default font here. The label adds 600 to the
    // text's width and 300 to its height.
    LogRect text = label->rect;
    ASSERT_EQ(FitRectToTextLayout(view, "0,n", GetDefaultTextFont(), &text), 1);
    EXPECT_EQ(GetLogRectWidth(&label->rect), GetLogRectWidth(&text) + 600);
    EXPECT_EQ(GetLogRectHeight(&label->rect), GetLogRectHeight(&text) + 300);
}

}  // namespace

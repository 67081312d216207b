// Duplicating the selection and giving selected objects one more symbol, through the
// editor's commands 21066 and 21067.

#include <gtest/gtest.h>

#include <vector>

#include "diagram/graph_calls.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/selection_copies.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace {

class SelectionCopies : public tq::test::GraphEditorCommandsHost {
protected:
    // Makes a link of three points, from the centre of a through the given point to the centre of
    // b, so that each test has one inner point that can move apart from the ends.
    SymbolInstance* LinkVia(SymbolInstance* a, SymbolInstance* b, POINT middle) {
        POINT pa, pb;
        GetLogRectCentre(&pa, &a->rect);
        GetLogRectCentre(&pb, &b->rect);
        const POINT path[] = {pa, middle, pb};
        SymbolInstance* link = CreateLinkSymbol(a, b, path, 3);
        InsertLinkIntoGroup(document->graph, link);
        return link;
    }
    // Returns a copy of the points, so a vector taken before a command still holds the old path
    // afterwards.
    static std::vector<POINT> Points(SymbolInstance* s) {
        PointListSymbol* list = AsPointListSymbol(s);
        LogPoint* p = PointArrayPoints(&list->points);
        return std::vector<POINT>(p, p + list->points.count);
    }
    std::vector<SymbolInstance*> Selected() {
        std::vector<SymbolInstance*> out;
        for (SymbolInstance* s : Children())
            if ((s->display & SYMBOL_SELECTED) != 0)
                out.push_back(s);
        return out;
    }
    static POINT Moved(POINT p, LONG dx, LONG dy) { return {p.x + dx, p.y + dy}; }
};

// POINT has no comparison operator of its own in the Windows headers, so the paths are compared
// point by point, in order.
bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

TEST_F(SelectionCopies, DuplicatedLinksJoinTheDuplicatedSymbols) {
    SymbolInstance* a = Rect(0, 0);
    SymbolInstance* b = Rect(8000, 0);
    SymbolInstance* link = LinkVia(a, b, {4000, 3000});
    const std::vector<POINT> before = Points(link);
    // This command comes first so that both rectangles and the link are selected when 21066
    // duplicates them.
    Command(21068);
    Command(21066);

    ASSERT_EQ(Children().size(), 6u);
    const std::vector<SymbolInstance*> copies = Selected();
    ASSERT_EQ(copies.size(), 3u) << "only the copies stay selected";
    SymbolInstance* linkCopy = nullptr;
    std::vector<SymbolInstance*> shapes;
    // For a symbol that is no link, emplace_back adds an empty slot and the assignment fills it; a
    // link goes to linkCopy, and the vector does not grow.
    for (SymbolInstance* s : copies)
        (AsLinkSymbol(s) != nullptr ? linkCopy : shapes.emplace_back()) = s;
    ASSERT_NE(linkCopy, nullptr);
    ASSERT_EQ(shapes.size(), 2u);
    // Copies are placed 1000 units to the right and 1000 lower in y. Which of the two shapes comes
    // first is left open, so either may match.
    const LogRect expectedA{a->rect.x1 + 1000, a->rect.y1 - 1000, a->rect.x2 + 1000, a->rect.y2 - 1000};
    EXPECT_TRUE(LogRectsEqual(&shapes[0]->rect, &expectedA) || LogRectsEqual(&shapes[1]->rect, &expectedA));
    // The copied link has to hang on the copied rectangles: its end symbols stand 1000 further
    // right than a and b.
    EXPECT_EQ(SymbolFromHandle(GetLinkStartHandle(linkCopy))->rect.x1, a->rect.x1 + 1000);
    EXPECT_EQ(SymbolFromHandle(GetLinkEndHandle(linkCopy))->rect.x1, b->rect.x1 + 1000);
    std::vector<POINT> expected;
    for (POINT p : before)
        expected.push_back(Moved(p, 1000, -1000));
    EXPECT_TRUE(Same(Points(linkCopy), expected)) << "every point moves with the copies";
    EXPECT_TRUE(Same(Points(link), before)) << "the original stays";
}

TEST_F(SelectionCopies, ALinkAloneIsCopiedOntoTheSameEnds) {
    SymbolInstance* a = Rect(0, 0);
    SymbolInstance* b = Rect(8000, 0);
    SymbolInstance* link = LinkVia(a, b, {4000, 3000});
    const std::vector<POINT> before = Points(link);
    Select(link);
    Command(21066);

    const std::vector<SymbolInstance*> copies = Selected();
    ASSERT_EQ(copies.size(), 1u);
    SymbolInstance* copy = copies[0];
    EXPECT_EQ(SymbolFromHandle(GetLinkStartHandle(copy)), a);
    EXPECT_EQ(SymbolFromHandle(GetLinkEndHandle(copy)), b);
    // The ends stay on a and b, which were not copied, and the inner point goes from (4000, 3000)
    // to (5000, 2000).
    const std::vector<POINT> expected{before[0], Moved(before[1], 1000, -1000), before[2]};
    EXPECT_TRUE(Same(Points(copy), expected)) << "only the inner points move";
    // The symbol a now lists the original link and its copy.
    EXPECT_EQ(a->links->count, 2);
}

TEST_F(SelectionCopies, DuplicatingNothingDoesNothing) {
    // The rectangle is added but not selected, so both commands find nothing to work on.
    Rect(0, 0);
    Command(21066);
    Command(21067);
    EXPECT_EQ(Children().size(), 1u);
}

TEST_F(SelectionCopies, ExtraSymbolsJoinTheObjectsChain) {
    // The entity class is registered before Entity makes a symbol that belongs to an object of
    // that class.
    RegisterEntityClass();
    SymbolInstance* e = Entity(0, 0);
    SymbolInstance* plain = Rect(5000, 0);
    Select(e);
    Select(plain);
    Command(21067);

    const std::vector<SymbolInstance*> extras = Selected();
    ASSERT_EQ(extras.size(), 1u) << "a plain rectangle cannot merge";
    SymbolInstance* extra = extras[0];
    // Extra symbols are set off by 1400 units, not by the 1000 used for duplicates.
    const LogRect expected{e->rect.x1 + 1400, e->rect.y1 - 1400, e->rect.x2 + 1400, e->rect.y2 - 1400};
    EXPECT_TRUE(LogRectsEqual(&extra->rect, &expected));
    EXPECT_EQ(extra->object, e->object) << "bound to the object";
    // The new symbol joins the chain behind e, which stays its head, and both share one object.
    // With the plain rectangle the graph then has three children.
    EXPECT_EQ(ChainHead(extra), e);
    EXPECT_EQ(Children().size(), 3u);
}

}  // namespace

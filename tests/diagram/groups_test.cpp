/*
 * Checks how groups and graphs keep their children: the order links take among drawings, what a
 * move or a copy does to nested groups, and how related graphs share a root. The tests build small
 * trees with the fixture's Rect and Link helpers, perform one operation and read back the child
 * order, handles or points. Whether a symbol shows a model object is imitated with a token
 * pointer, which has to be cleared before the symbol is deleted. Symbols reach the fixture's
 * clean-up only while they are in its graph, so graphs built apart from it are freed within the
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

class Groups : public tq::test::GraphFixture {};

int gObjectToken;

// A symbol that shows a model object, as far as the children list can tell.
void ShowsObject(SymbolInstance* s, bool on) {
    // Only null or not null matters here. The address is that of an int and not of a real object,
    // so nothing may follow the pointer.
    s->object = on ? reinterpret_cast<GraphicObject*>(&gObjectToken) : nullptr;
}

TEST_F(Groups, ChildrenListsKeepTheirOrderAndTheirRules) {
    struct Case {
        const char* rule;
        std::function<void()> check;
    };
    // All cases work on the fixture's one graph. The loop below empties it after each case, so the
    // indices and counts in a case start from zero.
    const Case cases[] = {
        {"a child appended twice is listed once",
         [&] {
             SymbolInstance* a = Rect(0, 0, 100, 100);
             // Rect has already added the symbol, so this is the second time. The call still
             // reports success and the count stays at 1.
             EXPECT_EQ(AppendSymbolChild(graph, a), 1);
             EXPECT_EQ(CountSymbolChildren(graph), 1);
         }},
        {"a link goes after the leading plain drawings",
         [&] {
             Rect(0, 0, 100, 100);
             Rect(200, 0, 300, 100);
             // The two plain drawings hold indices 0 and 1 and this symbol index 2. The link takes
             // 2, in front of the first child that shows an object.
             SymbolInstance* object = Rect(400, 0, 500, 100);
             ShowsObject(object, true);
             SymbolInstance* other = Rect(600, 0, 700, 100);
             SymbolInstance* link = Link(object, other);
             EXPECT_EQ(IndexOfGroupChild(graph, link), 2);
             EXPECT_EQ(link->parent, graph);
             ShowsObject(object, false);
         }},
        {"two selected children give no only-selected child",
         [&] {
             SymbolInstance* a = Rect(0, 0, 100, 100);
             SymbolInstance* b = Rect(200, 0, 300, 100);
             SelectSymbol(nullptr, a);
             EXPECT_EQ(GetOnlySelectedChild(graph), a);
             SelectSymbol(nullptr, b);
             EXPECT_EQ(GetOnlySelectedChild(graph), nullptr);
             EXPECT_EQ(CountSelectedChildren(graph), 2);
         }},
        {"only hidden children give all-zero bounds",
         [&] {
             SymbolInstance* group = CreateGroupSymbol();
             AddGroupChild(graph, group);
             // The child is the group's only one, so its 100 to 900 extent must not show in the
             // bounds.
             HideSymbol(nullptr, Rect(100, 100, 900, 900, group));
             EXPECT_TRUE(Bounds(group) == (LogRect{0, 0, 0, 0}));
         }},
        {"a removed child keeps its parent; freeing a tree leaves the group",
         [&] {
             SymbolInstance* group = CreateGroupSymbol();
             AddGroupChild(graph, group);
             SymbolInstance* a = Rect(0, 0, 100, 100, group);
             EXPECT_EQ(RemoveGroupChild(group, a), 1);
             EXPECT_EQ(a->parent, group);
             // Put back first, because FreeGroupTree reaches only what is listed in the group.
             AddGroupChild(group, a);
             EXPECT_EQ(FreeGroupTree(group), 1);
             EXPECT_FALSE(IsLiveSymbol(a));
             EXPECT_TRUE(IsLiveSymbol(group));
             EXPECT_EQ(CountSymbolChildren(group), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        c.check();
        DeleteGroupChildren(graph);
        EXPECT_EQ(CountGraphChildren(graph), 0);
    }
}

TEST_F(Groups, MovingNestedGroupsRoutesEachLineOnceAfterEverythingMoved) {
    SymbolInstance* outer = CreateGroupSymbol();
    SymbolInstance* inner = CreateGroupSymbol();
    AddGroupChild(graph, outer);
    AddGroupChild(outer, inner);
    SymbolInstance* a = Rect(0, 0, 1000, 1000, inner);
    SymbolInstance* b = Rect(3000, 2000, 4000, 3000, inner);
    SymbolInstance* link = Link(a, b, inner);
    AsPointListSymbol(link)->lineStyle = LINE_STYLE_RIGHT_ANGLES;
    const POINT path[] = {{0, 5000}, {1000, 6000}, {2000, 5000}};
    SymbolInstance* polyline = CreatePolylineSymbol(path, 3);
    AddGroupChild(inner, polyline);
    // The path is routed once before it is recorded, so that the comparison is with a finished
    // right-angled route and not with the two centre points.
    UpdateLinePath(link);
    const std::vector<POINT> before = Points(link);

    // The counter runs on over the whole program, so only the difference across the move means
    // anything.
    const LONG updates = tq::GetLinePathUpdateCount();
    MoveSymbolBy(view, outer, 500, -700, 1);
    EXPECT_EQ(tq::GetLinePathUpdateCount() - updates, 2) << "the link and the polyline, once each";
    EXPECT_EQ(AsPointListSymbol(link)->lineStyle, LINE_STYLE_RIGHT_ANGLES) << "no deferral left behind";
    const std::vector<POINT> after = Points(link);
    ASSERT_EQ(after.size(), before.size());
    // Both linked boxes move by the same amount, so the new route must be the old one shifted by
    // (500, -700), point by point.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i] == (POINT{before[i].x + 500, before[i].y - 700})) << i;
    // The middle point started at (1000, 6000): 1000 + 500 = 1500 and 6000 - 700 = 5300.
    EXPECT_TRUE(Points(polyline)[1] == (POINT{1500, 5300}));
}

TEST_F(Groups, ACopiedGroupJoinsItsCopiesAndKeepsOutsideEnds) {
    SymbolInstance* group = CreateGroupSymbol();
    AddGroupChild(graph, group);
    SymbolInstance* a = Rect(0, 0, 1000, 1000, group);
    SymbolInstance* b = Rect(3000, 0, 4000, 1000, group);
    SymbolInstance* outside = Rect(8000, 0, 9000, 1000);
    SymbolInstance* inner = Link(a, b, group);
    // This link is a child of the group while its far end is not, so the copy cannot find a copied
    // partner for that end.
    SymbolInstance* out = Link(a, outside, group);

    SymbolInstance* copy = CopySymbol(nullptr, group, nullptr, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    AddGroupChild(graph, copy);
    // Two boxes and two links; the outside box is not copied.
    ASSERT_EQ(CountSymbolChildren(copy), 4);
    // Copying records each copy under the id of its original, which is how the test finds the
    // partner of every symbol.
    SymbolInstance* a2 = static_cast<SymbolInstance*>(GetLoadIdObject3(a->symbolId));
    SymbolInstance* b2 = static_cast<SymbolInstance*>(GetLoadIdObject3(b->symbolId));
    auto* inner2 = static_cast<SymbolInstance*>(GetLoadIdObject3(inner->symbolId));
    auto* out2 = static_cast<SymbolInstance*>(GetLoadIdObject3(out->symbolId));
    ASSERT_TRUE(a2 != nullptr && b2 != nullptr && inner2 != nullptr && out2 != nullptr);
    EXPECT_EQ(a2->parent, copy);
    EXPECT_EQ(GetLinkStartHandle(inner2), a2->handle);
    EXPECT_EQ(GetLinkEndHandle(inner2), b2->handle);
    // The copied link starts at the copied box but still ends at the original outside box, which
    // therefore counts two links.
    EXPECT_EQ(GetLinkStartHandle(out2), a2->handle);
    EXPECT_EQ(GetLinkEndHandle(out2), outside->handle);
    EXPECT_EQ(outside->links->count, 2) << "the outside symbol carries both links to it";
    EXPECT_LT(IndexOfGroupChild(copy, inner2), IndexOfGroupChild(copy, a2)) << "links below linked symbols";
}

TEST_F(Groups, GraphFamiliesShareOneRootAndItsModifiedState) {
    SymbolInstance* sub1 = CreateGraph(0);
    SymbolInstance* sub2 = CreateGraph(0);
    EXPECT_EQ(AddRelatedGraph(graph, sub1), 1);
    EXPECT_EQ(AddRelatedGraph(sub1, sub2), 1) << "joins the root's family";
    EXPECT_EQ(AddRelatedGraph(graph, sub1), 1);
    EXPECT_EQ(GetRootGraph(sub2), graph);
    EXPECT_EQ(IsRootGraph(graph), 1);
    EXPECT_EQ(HasRootGraph(sub2), 1);
    // Marked deleted without being taken out of the family, so the walk has to skip it: the cursor
    // gives the first sub-graph and then null.
    sub2->state |= SYMBOL_STATE_DELETED;
    ResetRelatedGraphCursor(sub1);
    EXPECT_EQ(NextRelatedGraph(sub1), sub1);
    EXPECT_EQ(NextRelatedGraph(sub1), nullptr) << "a deleted graph is skipped";
    // Set on a sub-graph, the mark also reaches the root.
    SetGraphTreeModified(sub1, 1);
    EXPECT_EQ(IsGraphModified(graph), static_cast<DWORD>(SYMBOL_STATE_MODIFIED));
    EXPECT_EQ(IsGraphModified(sub1), static_cast<DWORD>(SYMBOL_STATE_MODIFIED));
    EXPECT_EQ(IsGraphModified(sub2), 0u);
    // Moved from the sub-graph to the root before the related graphs are freed, so it stays in the
    // fixture's graph and is deleted with it.
    SymbolInstance* kept = Rect(0, 0, 10, 10, sub1);
    RemoveGroupChild(sub1, kept);
    AddGroupChild(graph, kept);
    FreeRelatedGraphs(graph);
    EXPECT_EQ(HasRelatedGraphs(graph), 0);
    EXPECT_TRUE(IsLiveSymbol(kept)) << "freeing a graph frees no child";
}

// Links placed as a batch land exactly where inserting them one by one puts them.
TEST_F(Groups, LinksInsertedTogetherLandWhereOneByOneWould) {
    struct Case {
        const char* what;
        const char* shapes;  // p: a plain drawing, o: one that shows an object
        // Each link: its two ends (indices into the shapes) and whether it shows an object.
        std::vector<std::tuple<int, int, bool>> links;
    };
    // The shapes are numbered from 0 and the links carry on from there. With "ppoo" the shapes are
    // 0 to 3 and the first link is 4, and {2, 3, false} joins the two symbols that show objects.
    const Case cases[] = {
        {"after the leading plain drawings, in order", "ppoo", {{2, 3, false}, {3, 2, false}, {2, 2, false}}},
        {"links with objects go before the earlier ones",
         "ppoo",
         {{2, 3, true}, {2, 3, false}, {3, 2, true}}},
        {"a plain drawing joined ends the run there",
         "pppo",
         {{3, 3, false}, {1, 3, false}, {3, 0, true}, {2, 3, false}}},
        {"a list of plain drawings only", "ppp", {{0, 1, false}, {1, 2, false}, {2, 0, false}}},
    };
    // The same graph built twice: the order of its children, as the indices of their making.
    auto build = [&](const Case& c, bool together) {
        SymbolInstance* g = CreateGraph(0);
        std::vector<SymbolInstance*> made;
        for (const char* k = c.shapes; *k != '\0'; ++k) {
            made.push_back(Rect(0, 0, 100, 100, g));
            ShowsObject(made.back(), *k == 'o');
        }
        {
            // The inner block ends the batch before the order is read, so nothing the insertion
            // does on its destruction is still pending.
            tq::LinkInsertion insertion(g);
            for (const auto& [from, to, object] : c.links) {
                const POINT path[] = {{50, 50}, {60, 60}};
                SymbolInstance* link = CreateLinkSymbol(made[from], made[to], path, 2);
                ShowsObject(link, object);
                // Links join the same list as the shapes, so every child has a number in the order
                // read back.
                made.push_back(link);
                if (together)
                    insertion.Add(link);
                else
                    InsertLinkIntoGroup(g, link);
            }
        }
        std::vector<int> order;
        for (LONG i = 0; i < CountSymbolChildren(g); ++i) {
            SymbolInstance* child =
                static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(g)->children, i));
            // The position in the order of making stands for the child, so two separately built
            // graphs can be compared although their pointers differ.
            order.push_back(static_cast<int>(std::find(made.begin(), made.end(), child) - made.begin()));
            EXPECT_EQ(child->parent, g);
        }
        // The token pointers are taken off before the symbols are deleted.
        for (SymbolInstance* s : made)
            ShowsObject(s, false);
        DeleteGroupChildren(g);
        FreeGraph(g);
        return order;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> oneByOne = build(c, false);
        EXPECT_EQ(build(c, true), oneByOne);
        // Guards against both ways losing the same link: for "ppoo" with three links the order
        // must hold 4 + 3 = 7 entries.
        EXPECT_EQ(oneByOne.size(), std::strlen(c.shapes) + c.links.size());
    }
}

}  // namespace

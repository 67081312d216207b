/*
 * Checks that moving an end of a link to another symbol, and deleting a symbol that has links,
 * keep the symbols' link lists in step. A link is listed on the symbols at its ends, so the tests
 * look at the lists of the old and the new symbol after a move.
 */
#include <gtest/gtest.h>

#include "diagram/link_bindings.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

class LinkBindings : public tq::test::GraphFixture {};

TEST_F(LinkBindings, ALinkEndMovesToItsNewSymbolOnce) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* b = Rect(4000, 0, 5000, 1000);
    SymbolInstance* c = Rect(4000, 4000, 5000, 5000);
    SymbolInstance* link = Link(a, b);
    POINT last;
    GetLinkLastPoint(link, &last);

    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, link, b, &last, 0, 1), 0) << "same symbol, same point";
    const POINT elsewhere{4200, 800};
    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, link, b, &elsewhere, 0, 1), 1);
    EXPECT_EQ(IndexOfPointer(b->links, link), 0) << "still listed on its own end";
    EXPECT_TRUE(Points(link).back() == elsewhere);

    // With no point given, the end goes to the centre of c, (4500, 4500). The fifth argument picks
    // the end: 0 the last point, 1 the first.
    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, link, c, nullptr, 0, 1), 1);
    EXPECT_EQ(GetLinkEndHandle(link), c->handle);
    EXPECT_EQ(b->links->count, 0);
    EXPECT_EQ(IndexOfPointer(c->links, link), 0);
    EXPECT_TRUE(Points(link).back() == (POINT{4500, 4500}));

    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, link, c, nullptr, 1, 1), 1) << "a link turned into a self-link";
    EXPECT_EQ(a->links->count, 0);
    // Both ends now lie on c, yet c lists the link once.
    EXPECT_EQ(c->links->count, 1);
    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, nullptr, c, nullptr, 1, 1), 0);
    EXPECT_EQ(ReattachLinkEndSymbol(nullptr, a, c, nullptr, 1, 1), 0) << "not a link";
}

TEST_F(LinkBindings, DeletingWithBindingsNeedsAParent) {
    const LogRect r{0, 0, 10, 10};
    SymbolInstance* loose = CreateRectangleSymbol(&r);
    // Without a parent the call refuses and leaves the symbol alive, so the test has to delete it
    // itself.
    EXPECT_EQ(DeleteSymbolWithBindings(loose), 0);
    EXPECT_TRUE(IsLiveSymbol(loose));
    DeleteSymbol(loose);
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* link = Link(a, Rect(3000, 0, 4000, 1000));
    EXPECT_EQ(DeleteSymbolWithBindings(a), 1);
    EXPECT_FALSE(IsLiveSymbol(a));
    EXPECT_FALSE(IsLiveSymbol(link));
    EXPECT_EQ(DeleteSymbolWithBindings(nullptr), 0);
}

}  // namespace

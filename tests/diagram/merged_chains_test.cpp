/*
 * Checks how symbols that show one object are joined into a chain, numbered, deleted, unjoined and
 * copied. The fixture registers a class that can merge and ties a document, its undo records and
 * the graph together; its helpers then place symbols in that graph and join them. A symbol's place
 * in the chain shows in the display bits under 0xC0, while deletion is a separate state bit, so a
 * deleted symbol can keep its position without being counted. The tests change one of these and
 * read back heads, numbers, object pointers and links.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagram/graph_window_document.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

constexpr DWORD kObjectClass = 40;
// Only the address matters: cast to an object pointer, it shows which symbol holds the object. No
// real object lies behind it.
int gObjectToken;

// Symbols of a class whose copies merge, as a host registers it.
class MergedChains : public tq::test::GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        SymbolClassRecord r;
        InitSymbolClassDefaults(&r);
        r.classId = kObjectClass;
        std::strncpy(r.name, "Entity", sizeof r.name - 1);
        // Chain fields such as chainHead belong to MergedSymbol, so an instance sized for a plain
        // SymbolInstance would have no room for them.
        r.instanceSize = sizeof(MergedSymbol);
        r.canMerge = 1;
        r.canCopy = 1;
        r.ops.CopyConstruct = ShapeCopyConstruct;
        ASSERT_EQ(RegisterSymbolClass(&r), 1);
        document.owningDocument = &document;
        document.graph = graph;
        document.undo.owner = &document;
    }
    void TearDown() override {
        // Undo records can still refer to symbols of the graph, so they are settled before the
        // base class cleans up.
        CommitUndoRecords(&document.undo);
        GraphFixture::TearDown();
    }
    SymbolInstance* Object(LONG x) {
        const LogRect r{x, 0, x + 1000, 1000};
        SymbolInstance* s = CreateSymbol(kObjectClass, &r);
        AddGroupChild(graph, s);
        return s;
    }
    // A, with B and D joined to it in that order.
    void Chain() {
        // Both joins name A, yet D lands behind B: joining appends at the end of the chain,
        // whichever member is given.
        a = Object(0);
        b = Object(2000);
        d = Object(4000);
        JoinMergedSymbols(graph, a, b);
        JoinMergedSymbols(graph, a, d);
    }
    static std::string Label(SymbolInstance* s) {
        std::string text = "Entity";
        AppendChainNumber(&text, s);
        return text;
    }

    GraphWindowDocument document{};
    SymbolInstance *a = nullptr, *b = nullptr, *d = nullptr;
};

TEST_F(MergedChains, MembersAreNumberedAmongTheLiveOnes) {
    Chain();
    // Comparing everything under 0xC0 proves that the head value is set and that no other chain
    // bit is set with it.
    EXPECT_EQ(a->display & 0xC0, static_cast<DWORD>(SYMBOL_CHAIN_HEAD));
    EXPECT_EQ(b->display & 0xC0, static_cast<DWORD>(SYMBOL_CHAIN_MEMBER));
    EXPECT_EQ(d->display & 0xC0, static_cast<DWORD>(SYMBOL_CHAIN_MEMBER));
    EXPECT_EQ(ChainHead(d), a);
    EXPECT_EQ(LastChainMember(a), d);
    EXPECT_EQ(PrevChainMember(d), b);
    EXPECT_EQ(Label(a), "Entity : 1");
    EXPECT_EQ(Label(b), "Entity : 2");
    EXPECT_EQ(Label(d), "Entity : 3");

    // Setting the bit directly leaves the chain itself intact, so the checks below can tell
    // positions from numbers. A still sits at position 1 but has number 0, while B at position 2
    // now has number 1.
    a->state |= SYMBOL_STATE_DELETED;
    EXPECT_EQ(ChainMemberNumber(a), 0);
    EXPECT_EQ(ChainMemberNumber(b), 1);
    EXPECT_EQ(ChainMemberNumber(d), 2);
    EXPECT_EQ(GetMergedChainMember(a, 1), a);
    EXPECT_EQ(GetMergedChainMember(a, 2), b);
    EXPECT_EQ(GetMergedChainMember(a, 4), nullptr);
    EXPECT_EQ(FirstLiveChainMember(b), d) << "the head is gone and the symbol itself does not count";
    // The second argument chooses whether deleted members count: B and D make 2, and the deleted A
    // makes 3.
    EXPECT_EQ(CountChainMembers(b, 0), 2);
    EXPECT_EQ(CountChainMembers(b, 1), 3);
    d->state |= SYMBOL_STATE_DELETED;
    EXPECT_EQ(Label(b), "Entity") << "a chain of one live symbol has no numbers";

    const LogRect r{0, 0, 10, 10};
    SymbolInstance* plain = CreateRectangleSymbol(&r);
    AddGroupChild(graph, plain);
    JoinMergedSymbols(graph, plain, b);
    EXPECT_EQ(ChainHead(plain), nullptr) << "a class that cannot merge has no chain";
    EXPECT_EQ(LastChainMember(plain), nullptr);
    EXPECT_EQ(ChainMemberNumber(nullptr), 0);
}

TEST_F(MergedChains, LeavingAChainHandsTheObjectAndTheHeadOn) {
    struct Case {
        const char* what;
        bool withD;
        bool headLeaves;
    };
    // The chain is broken up when one symbol would remain, and survives with B as its head only in
    // the case with three.
    for (const Case& c : {Case{"A leaves A, B", false, true}, Case{"A leaves A, B, D", true, true},
                          Case{"B leaves A, B", false, false}}) {
        SCOPED_TRACE(c.what);
        a = Object(0);
        b = Object(2000);
        a->object = reinterpret_cast<GraphicObject*>(&gObjectToken);
        b->object = a->object;
        JoinMergedSymbols(graph, a, b);
        d = nullptr;
        if (c.withD) {
            d = Object(4000);
            d->object = a->object;
            JoinMergedSymbols(graph, a, d);
        }
        // When the head leaves, the object passes to the next member and the leaver loses it; when
        // B leaves, A keeps the object.
        UnjoinMergedSymbol(c.headLeaves ? a : b);
        if (!c.headLeaves) {
            EXPECT_EQ(a->display & 0xC0, 0u) << "the chain is gone";
            EXPECT_EQ(b->display & 0xC0, 0u);
            EXPECT_EQ(b->object, nullptr);
        } else if (!c.withD) {
            EXPECT_EQ(b->display & 0xC0, 0u);
            EXPECT_EQ(b->object, reinterpret_cast<GraphicObject*>(&gObjectToken));
            EXPECT_EQ(a->object, nullptr);
            EXPECT_EQ(a->display & 0xC0, 0u);
        } else {
            EXPECT_EQ(b->display & 0xC0, static_cast<DWORD>(SYMBOL_CHAIN_HEAD));
            EXPECT_EQ(ChainHead(d), b);
            EXPECT_EQ(reinterpret_cast<MergedSymbol*>(d)->chainHead, b);
            EXPECT_EQ(ChainMemberNumber(d), 2);
        }
        // The pointers are cleared before the symbols are deleted because deleting a symbol also
        // detaches it from its object, and the token is only an int.
        for (SymbolInstance* s : {a, b, d}) {
            if (s != nullptr)
                s->object = nullptr;
        }
        DeleteGroupChildren(graph);
    }
}

TEST_F(MergedChains, AHeadDeletedForUndoHandsItsLinksToTheFirstLiveMember) {
    Chain();
    SymbolInstance* other = Rect(0, 6000, 1000, 7000);
    SymbolInstance* link = Link(other, a);
    // Deletion with undo keeps the record of A, which is why its links and display bits can still
    // be read below.
    ASSERT_EQ(DeleteSymbolWithUndo(view, a, 0), 1);
    EXPECT_EQ(GetLinkEndHandle(link), b->handle);
    EXPECT_EQ(IndexOfPointer(b->links, link), 0);
    EXPECT_EQ(a->links->count, 0);
    // B covers 2000 to 3000 across and 0 to 1000 down, so its centre is (2500, 500).
    EXPECT_TRUE(Points(link).back() == (POINT{2500, 500})) << "the end moved to the member's centre";
    EXPECT_EQ(link->display & SYMBOL_HIDDEN, 0u) << "the link stays in sight";
    EXPECT_EQ(ChainMemberNumber(b), 1);

    // A is already deleted here, yet the call still reaches B and D through it.
    DeleteChainMembers(view, graph, a);
    EXPECT_FALSE(IsLiveSymbol(b));
    EXPECT_FALSE(IsLiveSymbol(d));
    EXPECT_FALSE(IsLiveSymbol(link)) << "deleting the member deleted the link it held";
    EXPECT_EQ(a->display & 0xC0, 0u);
}

TEST_F(MergedChains, AMergedCopyJoinsAfterThePendingChangeIsCommitted) {
    a = Object(0);
    // The record is left open on purpose, so that the copy below meets a pending change.
    BeginUndoRecord(&document.undo, graph, UNDO_MOVE);
    AddSymbolToUndoRecord(&document.undo, a);
    const LogRect where{9000, 0, 10000, 1000};
    SymbolInstance* copy = CreateMergedCopy(&document, a, &where);
    ASSERT_NE(copy, nullptr);
    // The copy has joined the chain but is not in the graph until the caller adds it.
    AddGroupChild(graph, copy);
    EXPECT_EQ(document.undo.active, 0) << "the record was committed before the copy was made";
    EXPECT_EQ(ChainHead(copy), a);
    EXPECT_TRUE(copy->rect == where);
    // A null rectangle is accepted, and the source is a member rather than the head: A is 1, the
    // first copy 2 and this one 3.
    SymbolInstance* second = CreateMergedCopy(&document, copy, nullptr);
    AddGroupChild(graph, second);
    EXPECT_EQ(ChainMemberNumber(second), 3) << "a copy of a member joins the same chain";
    EXPECT_EQ(CreateMergedCopy(&document, Rect(0, 0, 10, 10), nullptr), nullptr);
}

}  // namespace

// An object shown through any member of a chain is found at the chain's head, which stands
// for the whole chain in the graph.
TEST_F(MergedChains, AnObjectShownByAMemberIsFoundAtItsHead) {
    Chain();
    GraphicObject object{};
    for (SymbolInstance* shown : {a, b, d}) {
        SCOPED_TRACE(Label(shown));
        // Only the object points at the symbol. The symbols never point back, so the local object
        // can go out of scope before the graph is cleaned up.
        object.mainSymbol = shown;
        EXPECT_EQ(GetObjectSymbolInGraph(&object, graph), a);
        EXPECT_EQ(GetObjectSymbolInGraph(&object, nullptr), a);
    }
}

// The model objects behind moved link ends, merged copies and symbols deleted with their
// bindings, in a root model whose objects also show in two sub-model windows.

#include <gtest/gtest.h>

#include "diagram/link_bindings.h"
#include "diagram/merged_chains.h"
#include "tests/diagram/object_windows_fixture.h"

namespace {

// Both sides of a link are checked here: the end handles kept in the link object and the link list
// kept in each end object. A move has to update the two together.
class ObjectLinkEnds : public tq::test::ObjectWindows {
protected:
    // An object without a link list counts as not listing the link, so a list that was never made
    // gives false instead of a lookup through null.
    static bool Lists(GraphicObject* object, GraphicObject* link) {
        return object->links != nullptr && IndexOfPointer(object->links, link) >= 0;
    }
    static POINT Centre(SymbolInstance* s) {
        POINT p;
        GetLogRectCentre(&p, &s->rect);
        return p;
    }
};

TEST_F(ObjectLinkEnds, TheLinkObjectFollowsAMovedEnd) {
    GraphicObject* link = ab->object;
    GraphicObject *objectA = a->object, *objectB = b->object, *objectC = c->object;
    // The modified bits are cleared first, so the checks after the move can only pass if the move
    // itself sets them again.
    link->status &= ~MODEL_OBJECT_MODIFIED;
    objectC->status &= ~MODEL_OBJECT_MODIFIED;

    const POINT toC = Centre(c);
    // The final 0 picks end B: it goes from b to c while end A stays on a.
    ASSERT_EQ(ReattachLinkEnd(document, ab, c, &toC, 0), 1);
    EXPECT_EQ(GraphicObjectFromHandle(link->endB), objectC);
    EXPECT_EQ(GraphicObjectFromHandle(link->endA), objectA);
    EXPECT_TRUE(Lists(objectC, link));
    EXPECT_FALSE(Lists(objectB, link)) << "the old end forgets the link";
    EXPECT_TRUE(Lists(objectA, link));
    EXPECT_NE(link->status & MODEL_OBJECT_MODIFIED, 0u);
    EXPECT_NE(objectC->status & MODEL_OBJECT_MODIFIED, 0u);

    // Both ends on one object, then one of them moved away: the object keeps the other end.
    const POINT toB = Centre(b);
    // With 1 as the first flag, end A moves onto c, where end B already is. The point passed is
    // the centre of b, yet the end is expected on the object of the symbol passed, c.
    ASSERT_EQ(ReattachLinkEndSymbol(document, ab, c, &toB, 1, 1), 1);
    EXPECT_EQ(link->endA, link->endB);
    EXPECT_FALSE(Lists(objectA, link));
    EXPECT_EQ(objectC->links->count, 1) << "a self-link is listed once";
    // End B goes back to b, this time without a point. objectC must keep its single entry because
    // end A still refers to it; dropping the entry whenever one end leaves would fail here.
    ASSERT_EQ(ReattachLinkEndSymbol(document, ab, b, nullptr, 0, 1), 1);
    EXPECT_TRUE(Lists(objectC, link)) << "still its first end";
    EXPECT_TRUE(Lists(objectB, link));
    EXPECT_EQ(GraphicObjectFromHandle(link->endB), objectB);

    // Freed, the link leaves no end listing it.
    FreeModelObject(link);
    // The link is freed by now, so the pointer serves only as an address to look for in the lists.
    EXPECT_FALSE(Lists(objectB, link));
    EXPECT_FALSE(Lists(objectC, link));
}

// A head leaving its chain hands its object to the next copy, also when its caller has
// unbound it first, in the root and in a sub-model.
TEST_F(ObjectLinkEnds, ACopyTakesOverTheObjectOfADeletedHead) {
    // The remove callbacks capture nothing, which lets the lambdas convert to plain function
    // pointers.
    struct Case {
        const char* how;
        bool inSubModel;
        void (*remove)(SymbolInstance*);
    };
    const Case cases[] = {
        {"released", false, [](SymbolInstance* s) { ReleaseSymbolObject(s->object, s); }},
        {"deleted with bindings", false, [](SymbolInstance* s) { DeleteSymbolWithBindings(s); }},
        {"deleted with bindings", true, [](SymbolInstance* s) { DeleteSymbolWithBindings(s); }},
        {"unjoined", true, [](SymbolInstance* s) { UnjoinMergedSymbol(s); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + (k.inSubModel ? " in a sub-model" : " in the root"));
        GraphWindowDocument* d = k.inSubModel ? Sub(0) : document;
        const LogRect r{20000, 0, 22000, 1500};
        SymbolInstance* head = CreateSymbol(kEntityClass, &r);
        AddGroupChild(d->graph, head);
        GraphicObject* object = CreateModelObject(model, 1);
        // The head is bound to its object before it is copied, since the copy is expected to end
        // up with that same object.
        MoveSymbolToObject(object, head, d->graph);
        SymbolInstance* copy = CreateMergedCopy(d, head, &r);
        ASSERT_NE(copy, nullptr);
        AddGroupChild(d->graph, copy);
        // The lookup must give the head while both symbols exist. If it already gave the copy,
        // finding the copy after the removal would prove nothing.
        ASSERT_EQ(GetObjectSymbolInModel(object, d->model), head);

        k.remove(head);
        EXPECT_EQ(copy->object, object);
        // With the head gone one symbol is left, and a chain of one is no chain, so neither flag
        // may remain.
        EXPECT_EQ(copy->display & (SYMBOL_CHAIN_HEAD | SYMBOL_CHAIN_MEMBER), 0u) << "a plain symbol again";
        EXPECT_EQ(GetObjectSymbolInModel(object, d->model), copy) << "the object is still shown";
        // A sub-model keeps the object through its own list, while in the root the object's main
        // symbol has to move to the copy.
        if (k.inSubModel)
            EXPECT_TRUE(IsObjectInOwnList(d->model, object));
        else
            EXPECT_EQ(object->mainSymbol, copy);
    }
}

TEST_F(ObjectLinkEnds, ASymbolDeletedWithBindingsTakesItsObjectsOutOfASubModel) {
    DiagramModel* sub = Sub(0)->model;
    // This is the sub-model's own symbol for the object, not a, which is the root's symbol for it.
    SymbolInstance* there = GetObjectSymbolInModel(a->object, sub);
    ASSERT_NE(there, nullptr);
    ASSERT_TRUE(IsObjectInOwnList(sub, a->object));
    ASSERT_TRUE(IsObjectInOwnList(sub, ab->object));

    // Deleting the end also removes the link symbol attached to it in this sub-model, while the
    // entity at the link's other end stays.
    ASSERT_EQ(DeleteSymbolWithBindings(there), 1);
    EXPECT_FALSE(IsObjectInOwnList(sub, a->object));
    EXPECT_FALSE(IsObjectInOwnList(sub, ab->object)) << "its link went with it";
    EXPECT_TRUE(IsObjectInOwnList(sub, b->object));
    EXPECT_EQ(GetObjectSymbolInModel(ab->object, sub), nullptr);
    EXPECT_EQ(a->object->mainSymbol, a) << "the root keeps the object";
    EXPECT_TRUE(IsObjectInOwnList(Sub(1)->model, a->object)) << "so does the other sub-model";
    EXPECT_EQ(ab->object->mainSymbol, ab);
}

}  // namespace

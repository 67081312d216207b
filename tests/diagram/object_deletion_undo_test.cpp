// Deleting symbols together with their model objects, undone and made final, in a root model
// whose objects also show in two sub-model windows of the test host.

#include <gtest/gtest.h>

#include "tests/diagram/object_windows_fixture.h"

namespace {

namespace automation = tq::automation;

// The object of symbol a shows in the root and in both sub-models, and the link ab in the root and
// the first sub-model. The tests send commands to the windows, then read the object's status bits
// and its symbols to see how far a deletion has gone.
class ObjectDeletionUndo : public tq::test::ObjectWindows {};

TEST_F(ObjectDeletionUndo, DeletingWithTheObjectHidesItsSymbolsEverywhereAndUndoBringsThemBack) {
    GraphicObject* object = a->object;
    GraphicObject* link = ab->object;
    // Collected before the deletion and still read after it. Until the undo record is committed
    // the symbols are hidden, not freed, so these pointers can be checked again after the undo.
    const std::vector<SymbolInstance*> symbols = SymbolsOf(object);
    const std::vector<SymbolInstance*> linkSymbols = SymbolsOf(link);
    ASSERT_EQ(symbols.size(), 3u) << "the root's and one in each sub-model";
    ASSERT_EQ(linkSymbols.size(), 2u);

    SelectOnly({a});
    Command(21065);
    ASSERT_EQ(document->undo.code, UNDO_DELETE_WITH_OBJECTS);
    // Both bits together mean a removal that can still be undone. Undo clears both; a committed
    // deletion must not keep MODEL_OBJECT_UNDOABLE.
    EXPECT_EQ(object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE),
              MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE);
    EXPECT_NE(link->status & MODEL_OBJECT_DELETED, 0u) << "the link object goes with its end";
    for (SymbolInstance* s : symbols)
        EXPECT_TRUE(Gone(s)) << "every window loses the object's symbol";
    for (SymbolInstance* s : linkSymbols)
        EXPECT_TRUE(Gone(s));
    EXPECT_EQ(GetObjectSymbolInModel(object, Sub(0)->model), nullptr);
    EXPECT_TRUE(Shown(b)) << "the other end stays";

    Command(21061);
    EXPECT_EQ(object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE), 0u) << "the object is back";
    EXPECT_EQ(link->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE), 0u);
    for (SymbolInstance* s : symbols)
        EXPECT_TRUE(Shown(s));
    for (SymbolInstance* s : linkSymbols)
        EXPECT_TRUE(Shown(s));
    // SymbolsOf lists the root's symbol first and then those of the sub-models in order, so the
    // last one belongs to Sub(1).
    EXPECT_EQ(GetObjectSymbolInModel(object, Sub(1)->model), symbols.back());

    // The next command makes the record final: what was undone stays.
    Command(21061);
    SelectOnly({c});
    Command(21065);
    // The deletion of c is committed here, and the object of a, deleted and restored earlier, must
    // come through untouched.
    CommitUndoRecords(&document->undo);
    EXPECT_TRUE(IsModelObjectHandleValid(object));
    EXPECT_EQ(object->status & MODEL_OBJECT_DELETED, 0u);
    for (SymbolInstance* s : symbols)
        EXPECT_TRUE(IsLiveSymbol(s) && Shown(s));
    EXPECT_EQ(SymbolsOf(object).size(), 3u);
}

TEST_F(ObjectDeletionUndo, ADeletionMadeFinalRemovesTheObjectFromEveryWindow) {
    GraphicObject* object = a->object;
    GraphicObject* link = ab->object;
    SelectOnly({a});
    Command(21065);
    CommitUndoRecords(&document->undo);
    // The commit may have freed the object, so its handle is tested first and the status is read
    // only if it is still valid. Swapping the two operands could read freed memory.
    EXPECT_FALSE(IsModelObjectHandleValid(object) && !(object->status & MODEL_OBJECT_DELETED))
        << "freed, or left as a deletion mark";
    EXPECT_FALSE(IsModelObjectHandleValid(link) && !(link->status & MODEL_OBJECT_DELETED));
    for (GraphWindowDocument* d : {document, Sub(0), Sub(1)}) {
        for (LONG i = 0; i < AsGroupSymbol(d->graph)->children.count; ++i) {
            auto* s = static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(d->graph)->children, i));
            // Compares addresses only, as the object may no longer exist. The children must be out
            // of the list altogether, not just flagged as deleted.
            EXPECT_NE(s->object, object);
            EXPECT_NE(s->object, link);
            EXPECT_FALSE(s->state & SYMBOL_STATE_DELETED);
        }
    }
    // Sub(1) held only the symbol of a. Sub(0) held a, b and their link, so b is left.
    EXPECT_EQ(AsGroupSymbol(Sub(1)->graph)->children.count, 0);
    EXPECT_EQ(AsGroupSymbol(Sub(0)->graph)->children.count, 1) << "b alone";
    EXPECT_TRUE(b->links == nullptr || b->links->count == 0) << "the link left b";
}

TEST_F(ObjectDeletionUndo, ADeletionStartedInASubModelIsUndoneThere) {
    GraphicObject* object = a->object;
    SymbolInstance* inFirst = GetObjectSymbolInModel(object, Sub(0)->model);
    ASSERT_NE(inFirst, nullptr);
    SelectSymbol(nullptr, inFirst);
    // In a sub-model, Shift+Delete takes the objects too.
    automation::SetKeyDown(VK_SHIFT, true);
    SendCommand(subs[0], 21065);
    automation::SetKeyDown(VK_SHIFT, false);
    // The record belongs to the window that received the command, so it is looked up in Sub(0) and
    // the undo goes to that same window.
    ASSERT_EQ(Sub(0)->undo.code, UNDO_DELETE_WITH_OBJECTS);
    EXPECT_TRUE(Gone(a)) << "the root's symbol goes with the object";

    SendCommand(subs[0], 21061);
    EXPECT_EQ(object->status & MODEL_OBJECT_DELETED, 0u);
    for (SymbolInstance* s : SymbolsOf(object))
        EXPECT_TRUE(Shown(s));
    EXPECT_TRUE(Shown(ab));
    Command(21068);  // a command in the root window commits the family
    EXPECT_TRUE(IsModelObjectHandleValid(object));
    EXPECT_EQ(SymbolsOf(object).size(), 3u);
}

}  // namespace

namespace {

TEST_F(ObjectDeletionUndo, AGroupDeletedWithItsObjectsComesBackWhole) {
    GraphicObject* object = c->object;
    SelectOnly({c});
    PickTool(TOOL_SELECT);
    Command(21142);
    // Grouping gives c a new parent in place of the root graph. The assertions below make sure of
    // that, since selecting the graph itself would test something else.
    SymbolInstance* group = c->parent;
    ASSERT_NE(AsGroupSymbol(group), nullptr);
    ASSERT_NE(group, document->graph) << "c was grouped";
    SelectOnly({group});
    Command(21065);
    EXPECT_TRUE(Gone(c));
    EXPECT_NE(object->status & MODEL_OBJECT_DELETED, 0u);

    Command(21061);
    EXPECT_TRUE(Shown(group));
    EXPECT_TRUE(Shown(c)) << "the group's child comes back with it";
    EXPECT_EQ(object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE), 0u);
    // Committing after an undo must not remove the restored object, and c must still be its main
    // symbol.
    CommitUndoRecords(&document->undo);
    EXPECT_TRUE(IsModelObjectHandleValid(object));
    EXPECT_EQ(object->mainSymbol, c);
}

}  // namespace

namespace {

TEST_F(ObjectDeletionUndo, AGroupDeletedWithItsObjectsForGoodTakesTheObjects) {
    GraphicObject* object = c->object;
    SelectOnly({c});
    PickTool(TOOL_SELECT);
    Command(21142);
    SymbolInstance* group = c->parent;
    ASSERT_NE(group, document->graph);
    SelectOnly({group});
    Command(21065);
    CommitUndoRecords(&document->undo);
    // Passes if the object was freed or if only MODEL_OBJECT_DELETED is set. A live object fails,
    // and so does one with both bits, which would still be waiting for an undo.
    EXPECT_FALSE(IsModelObjectHandleValid(object) &&
                 (object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE)) != MODEL_OBJECT_DELETED)
        << "freed, or a plain deletion mark, never a removal waiting for an undo";
    // The root had four children, the group standing in for c; with the group gone, three are
    // left.
    EXPECT_EQ(AsGroupSymbol(document->graph)->children.count, 3) << "a, b and their link";
}

}  // namespace

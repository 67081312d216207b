// Deleting symbols together with their model objects, undone and made final, in a root model
// whose objects also show in two sub-model windows of the test host.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/submodel_windows.h"
#include "diagram/symbol_deletion.h"
#include "foundation/object_pool.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace {

namespace automation = tq::automation;

HWND CreateHostWindow(HWND frame) {
    HWND window = CreateGraphWindow(frame);
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr)
        return nullptr;
    MoveWindow(window, 0, 0, 480, 360, TRUE);
    ShowWindow(window, SW_SHOW);
    AttachModelToWindow(document, CreateDiagramModel(0, 0, 1));
    AttachGraphToWindow(document, CreateGraph(0));
    return window;
}

class ObjectDeletionUndo : public tq::test::GraphEditorCommandsHost {
protected:
    void SetUp() override {
        GraphEditorCommandsHost::SetUp();
        RegisterEntityClass();
        SetConfirmDelete(0);
        for (int i = 0; i < 2; ++i) {
            DiagramModel* sub = CreateDiagramModel(0, 0, 1);
            std::strcpy(sub->name, i == 0 ? "First" : "Second");
            subs[i] = ShowSubModelWindow(nullptr, window, model, sub, CreateHostWindow);
            ASSERT_NE(subs[i], nullptr);
        }
        // a and b linked, both shown in the first sub-model with their link, a also in the
        // second; c stands alone in the root.
        a = Entity(0, 0);
        b = Entity(6000, 0);
        c = Entity(0, 6000);
        ab = ObjectLink(a, b);
        SelectOnly({a, b, ab});
        ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
        SelectOnly({a});
        ASSERT_EQ(CopySelectionToWindow(subs[1], window, 0), 1);
        SelectOnly({});
    }
    void TearDown() override {
        automation::SetKeyDown(VK_SHIFT, false);
        SetConfirmDelete(1);
        for (HWND sub : subs)
            if (IsWindow(sub))
                DestroyWindow(sub);
        GraphEditorCommandsHost::TearDown();
    }
    GraphWindowDocument* Sub(int i) { return GetGraphEdtData(subs[i]); }
    SymbolInstance* ObjectLink(SymbolInstance* from, SymbolInstance* to) {
        POINT pa, pb;
        GetLogRectCentre(&pa, &from->rect);
        GetLogRectCentre(&pb, &to->rect);
        const POINT path[] = {pa, pb};
        SymbolInstance* link = CreateLinkSymbol(from, to, path, 2);
        InsertLinkIntoGroup(document->graph, link);
        MoveSymbolToObject(CreateLinkObject(model, 1, from->object, to->object), link, document->graph);
        return link;
    }
    void SelectOnly(std::vector<SymbolInstance*> symbols) {
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
        for (SymbolInstance* s : symbols)
            Select(s);
    }
    // Every symbol of the object, in the root and both sub-models.
    static std::vector<SymbolInstance*> SymbolsOf(GraphicObject* object) {
        std::vector<SymbolInstance*> out;
        if (object->mainSymbol != nullptr)
            out.push_back(object->mainSymbol);
        for (LONG i = 0; object->extraSymbols != nullptr && i < object->extraSymbols->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i)));
        return out;
    }
    static bool Shown(const SymbolInstance* s) {
        return (s->state & SYMBOL_STATE_DELETED) == 0 && (s->display & SYMBOL_HIDDEN) == 0;
    }
    static bool Gone(const SymbolInstance* s) {
        return (s->state & SYMBOL_STATE_DELETED) != 0 && (s->display & SYMBOL_HIDDEN) != 0;
    }
    void SendCommand(HWND to, UINT id) {
        SendMessage(to, WM_COMMAND, id, 0);
        automation::PumpMessages();
    }

    HWND subs[2] = {};
    SymbolInstance *a = nullptr, *b = nullptr, *c = nullptr, *ab = nullptr;
};

TEST_F(ObjectDeletionUndo, DeletingWithTheObjectHidesItsSymbolsEverywhereAndUndoBringsThemBack) {
    GraphicObject* object = a->object;
    GraphicObject* link = ab->object;
    const std::vector<SymbolInstance*> symbols = SymbolsOf(object);
    const std::vector<SymbolInstance*> linkSymbols = SymbolsOf(link);
    ASSERT_EQ(symbols.size(), 3u) << "the root's and one in each sub-model";
    ASSERT_EQ(linkSymbols.size(), 2u);

    SelectOnly({a});
    Command(21065);
    ASSERT_EQ(document->undo.code, UNDO_DELETE_WITH_OBJECTS);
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
    EXPECT_EQ(GetObjectSymbolInModel(object, Sub(1)->model), symbols.back());

    // The next command makes the record final: what was undone stays.
    Command(21061);
    SelectOnly({c});
    Command(21065);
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
    EXPECT_FALSE(IsModelObjectHandleValid(object) && !(object->status & MODEL_OBJECT_DELETED))
        << "freed, or left as a deletion mark";
    EXPECT_FALSE(IsModelObjectHandleValid(link) && !(link->status & MODEL_OBJECT_DELETED));
    for (GraphWindowDocument* d : {document, Sub(0), Sub(1)}) {
        for (LONG i = 0; i < AsGroupSymbol(d->graph)->children.count; ++i) {
            auto* s = static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(d->graph)->children, i));
            EXPECT_NE(s->object, object);
            EXPECT_NE(s->object, link);
            EXPECT_FALSE(s->state & SYMBOL_STATE_DELETED);
        }
    }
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
    EXPECT_FALSE(IsModelObjectHandleValid(object) &&
                 (object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE)) != MODEL_OBJECT_DELETED)
        << "freed, or a plain deletion mark, never a removal waiting for an undo";
    EXPECT_EQ(AsGroupSymbol(document->graph)->children.count, 3) << "a, b and their link";
}

}  // namespace

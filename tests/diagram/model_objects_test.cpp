// Model objects: the class registry, creation and numbering, links between objects,
// deletion at once or as marks, binding to symbols, removal with undo, and unloading.
#include <gtest/gtest.h>

#include <string>

#include "diagram/group_symbol.h"
#include "diagram/groups.h"
#include "diagram/object_symbols.h"
#include "diagram/shape_symbols.h"
#include "foundation/string_utils.h"
#include "tests/diagram/model_fixture.h"
#include "tests/foundation/box_log.h"

namespace tq::test {
namespace {

using ModelObjectTest = ModelFixture;

// A class id can be registered once; repeating it reports success but the first record stays in
// force.
TEST_F(ModelObjectTest, RegistryKeepsTheFirstAndRefusesTheFortyFirst) {
    ObjectClassRecord again;
    InitObjectClassRecord(&again);
    again.classId = kEntityClass;
    again.nameStringId = IDS_TD_PERSON;
    EXPECT_EQ(RegisterObjectClass(&again), 1);
    EXPECT_EQ(FindObjectClassRecord(kEntityClass)->nameStringId, IDS_TD_ENTITY);

    const int start = GetObjectClassCount();
    // Each filler gets the id 100 plus its index, so the id tells where the class should land: in
    // a table of 40, id 139 is at index 39.
    for (int i = start; i < OBJECT_CLASS_TABLE_SIZE; ++i)
        Register(100 + static_cast<DWORD>(i), IDS_TD_ENTITY, IDS_TD_ENTITY);
    EXPECT_EQ(GetObjectClassCount(), OBJECT_CLASS_TABLE_SIZE);
    EXPECT_EQ(FindObjectClassIndex(100 + OBJECT_CLASS_TABLE_SIZE - 1), OBJECT_CLASS_TABLE_SIZE - 1);
    ObjectClassRecord extra;
    InitObjectClassRecord(&extra);
    extra.classId = 999;
    // The start value is neither success nor failure, so the 0 checked below must come from the
    // refused registration.
    int result = -1;
    const std::string boxes = BoxTextsShownBy([&] { result = RegisterObjectClass(&extra); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes, ": Can't register object\n");
    EXPECT_EQ(FindObjectClassRecord(999), nullptr);
}

TEST_F(ModelObjectTest, FirstObjectIsNumberOneWithItsDefaultNames) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    // The object is requested through the sub-model but is entered in the root, and it does not
    // become a member of the sub-model by this.
    GraphicObject* first = CreateModelObject(sub, kEntityClass);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileNumber, 1);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(first->model, root) << "objects live in the root";
    EXPECT_EQ(IndexOfDiagramObject(root, first), 0);
    EXPECT_EQ(sub->objects.count, 0);
    EXPECT_STREQ(first->name, "Entity_1");
    EXPECT_STREQ(first->code, "ENTITY_1");
    EXPECT_EQ(first->status, MODEL_OBJECT_NEW);
    EXPECT_EQ(first->kind, MODEL_OBJECT_KIND_PLAIN);
    EXPECT_EQ(GraphicObjectFromHandle(first->handle), first);

    // In loading mode an object still takes the next number but gets no default name or code.
    SetModelLoadingMode(1);
    GraphicObject* loaded = CreateModelObject(root, kEntityClass);
    EXPECT_EQ(loaded->fileNumber, 2);
    EXPECT_STREQ(loaded->name, "");
    EXPECT_STREQ(loaded->code, "");
    // The mode is global, so it has to be switched off again before the next object, whose default
    // name is checked.
    SetModelLoadingMode(0);

    // Numbers run on across classes and modes: the entity took 1, the loaded one 2, so this one is
    // 3.
    GraphicObject* nameless = CreateModelObject(root, kNamelessClass);
    EXPECT_STREQ(nameless->name, "_3") << "a class without code text gives the id alone";
    EXPECT_EQ(CreateModelObject(root, 77), nullptr) << "an unregistered class";
    EXPECT_EQ(CreateModelObject(nullptr, kEntityClass), nullptr);
}

TEST_F(ModelObjectTest, ARecordReusedFromThePoolStartsEmpty) {
    DiagramModel* root = Root();
    GraphicObject* first = CreateModelObject(root, kEntityClass);
    // The field is filled so that a record handed out again without being reset would show it.
    first->description = CopyTextToGlobalHandle("text");
    // The object is still new, so it is freed at once instead of staying as a mark, and its record
    // goes back to the pool.
    FreeModelObject(first);
    GraphicObject* again = AllocModelObject(kEntityClass);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->description, nullptr);
    EXPECT_EQ(again->links, nullptr);
    EXPECT_EQ(again->mainSymbol, nullptr);
    // This object was allocated without naming a model, so the test frees it itself instead of
    // leaving it to the fixture.
    FreeModelObject(again);
}

// Pool handles are shared by every pooled record: only one of an object pool is an object.
TEST_F(ModelObjectTest, OnlyHandlesOfObjectsResolve) {
    GraphicObject* object = CreateModelObject(Root(), kEntityClass);
    SymbolInstance* symbol = CreateRectangleSymbol(nullptr);
    EXPECT_EQ(GraphicObjectFromHandle(object->handle), object);
    EXPECT_EQ(GraphicObjectFromHandle(symbol->handle), nullptr);
    EXPECT_EQ(GraphicObjectFromHandle(0), nullptr);
    // Freeing by handle applies the same check as the lookup: a symbol's handle is refused with 0
    // and the symbol stays alive.
    EXPECT_EQ(FreeModelObjectByHandle(symbol->handle), 0);
    EXPECT_TRUE(IsLiveSymbol(symbol));
    DeleteSymbol(symbol);
}

TEST_F(ModelObjectTest, ASelfLinkIsListedOnce) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    // With the same object at both ends, adding the link once per end would give a count of 2. One
    // entry also means that clearing the ends has to empty the list in one go.
    GraphicObject* self = CreateLinkObject(root, kRelationshipClass, a, a);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->kind, MODEL_OBJECT_KIND_LINK);
    ASSERT_NE(a->links, nullptr);
    EXPECT_EQ(a->links->count, 1);
    EXPECT_EQ(ClearLinkEnds(self), 1);
    EXPECT_EQ(a->links->count, 0);
    EXPECT_EQ(self->endA, 0u);
}

// A stored object leaves a mark for the repository; a new one, or any object of a model
// being emptied, is gone from every list.
TEST_F(ModelObjectTest, DeletionLeavesMarksOnlyForStoredObjects) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    // The mark column is the expected result: only a stored object in a model that is not being
    // emptied leaves one.
    struct Case {
        const char* what;
        bool stored;
        bool emptying;
        bool mark;
    } cases[] = {
        {"stored", true, false, true},
        {"new", false, false, false},
        {"stored, model being emptied", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicObject* object = CreateModelObject(root, kEntityClass);
        GraphicObject* other = CreateModelObject(root, kEntityClass);
        GraphicObject* link = CreateLinkObject(root, kRelationshipClass, object, other);
        AddObjectToSubModel(sub, object);
        SymbolInstance* symbol = CreateRectangleSymbol(nullptr);
        MoveSymbolToObject(object, symbol, nullptr);
        object->description = CopyTextToGlobalHandle("gone with the object");
        // Only this object becomes stored. The link and the object at its other end stay new in
        // all three cases, so the link has to disappear even when its end leaves a mark.
        if (c.stored)
            ClearObjectNewFlag(object);
        if (c.emptying)
            root->status |= DIAGRAM_MODEL_EMPTYING;
        // The handle is saved first, because after the call the record may be back in the pool and
        // its fields can no longer be relied on.
        const DWORD handle = object->handle;
        EXPECT_EQ(FreeModelObject(object), 1);
        // The flag is taken off right after the deletion, or the following cases would also run as
        // if the model were being emptied.
        root->status &= ~DIAGRAM_MODEL_EMPTYING;
        if (c.mark) {
            ASSERT_EQ(GraphicObjectFromHandle(handle), object);
            // A mark carries the deleted bit without the undoable one, which separates it from an
            // object removed with undo.
            EXPECT_EQ(object->status & (MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE), MODEL_OBJECT_DELETED);
            EXPECT_EQ(object->mainSymbol, nullptr);
            EXPECT_EQ(object->description, nullptr);
            // The mark stays listed in the root, so code that walks the model's objects can still
            // meet it.
            EXPECT_GE(IndexOfDiagramObject(root, object), 0);
        } else {
            EXPECT_EQ(GraphicObjectFromHandle(handle), nullptr);
            EXPECT_EQ(IndexOfPointer(&sub->objects, object), -1);
            EXPECT_EQ(IndexOfPointer(&root->objects, object), -1);
        }
        // The symbol may be gone or still alive, and both are accepted; what must not remain is a
        // live symbol bound to the deleted object.
        EXPECT_FALSE(IsLiveSymbol(symbol) && symbol->object != nullptr);
        EXPECT_EQ(IndexOfDiagramObject(root, link), -1) << "the new link went with its end";
        EXPECT_TRUE(other->links == nullptr || other->links->count == 0);
    }
}

TEST_F(ModelObjectTest, SymbolOfAnObjectInAGraph) {
    DiagramModel* root = Root();
    GraphicObject* object = CreateModelObject(root, kEntityClass);
    // The two graphs are empty local records. The lookup is expected to tell them apart by
    // comparing the symbol's parent with the graph passed in.
    SymbolInstance graph{};
    SymbolInstance otherGraph{};
    SymbolInstance* main = CreateRectangleSymbol(nullptr);
    main->parent = &graph;
    MoveSymbolToObject(object, main, &graph);
    EXPECT_EQ(main->object, object);
    EXPECT_EQ(main->objectId, 1u);
    // Without a graph the main symbol is returned wherever it is. With one, it has to lie in that
    // graph and not be deleted, otherwise the result is null.
    struct Case {
        const char* what;
        DWORD state;
        DWORD display;
        SymbolInstance* graph;
        SymbolInstance* want;
    } cases[] = {
        {"no graph", 0, 0, nullptr, main},
        {"its graph", 0, 0, &graph, main},
        {"another graph", 0, 0, &otherGraph, nullptr},
        {"deleted", SYMBOL_STATE_DELETED, 0, &graph, nullptr},
        {"a chain member without head is itself", 0, SYMBOL_CHAIN_MEMBER, &graph, main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the whole state and display words, so nothing carries over from the
        // case before.
        main->state = c.state;
        main->display = c.display;
        EXPECT_EQ(GetObjectSymbolInGraph(object, c.graph), c.want);
    }
    // The symbol outlives this function while the graph records do not, so its parent is cleared,
    // and the test's state and display bits with it.
    main->state = 0;
    main->display = 0;
    main->parent = nullptr;
}

// The object keeps its first main symbol; releasing another symbol of the root graph only
// unbinds that one, and the object stays whole with its main symbol.
TEST_F(ModelObjectTest, ASecondRootSymbolNeitherReplacesNorFreesTheObject) {
    DiagramModel* root = Root();
    GraphicObject* object = CreateModelObject(root, kEntityClass);
    SymbolInstance* main = CreateRectangleSymbol(nullptr);
    SymbolInstance* second = CreateRectangleSymbol(nullptr);
    MoveSymbolToObject(object, main, nullptr);
    // Binding a further symbol sets that symbol's object pointer but leaves mainSymbol as it was,
    // so the tie is visible from the symbol's side only.
    MoveSymbolToObject(object, second, nullptr);
    EXPECT_EQ(object->mainSymbol, main);
    EXPECT_EQ(second->object, object);

    // Success here means only that the symbol was unbound. The object would be freed by the same
    // call for its main symbol, as the last part of the test shows.
    EXPECT_EQ(ReleaseSymbolObject(object, second), 1);
    DeleteSymbol(second);
    EXPECT_EQ(GraphicObjectFromHandle(object->handle), object);
    EXPECT_EQ(object->mainSymbol, main);
    EXPECT_EQ(main->object, object);
    EXPECT_STREQ(object->name, "Entity_1");

    // Releasing the main symbol releases the object.
    const DWORD handle = object->handle;
    // The object is still new, so releasing it frees it without a mark and its handle, saved
    // beforehand, no longer resolves.
    EXPECT_EQ(ReleaseSymbolObject(object, main), 1);
    EXPECT_EQ(GraphicObjectFromHandle(handle), nullptr);
    EXPECT_EQ(main->object, nullptr);
    DeleteSymbol(main);
}

TEST_F(ModelObjectTest, ExtraSymbolsAreListedAndUnbound) {
    DiagramModel* root = Root();
    GraphicObject* object = CreateModelObject(root, kEntityClass);
    SymbolInstance* extra = CreateRectangleSymbol(nullptr);
    // The bit must be set before the symbol is bound, because binding uses it to choose between
    // the main symbol and the extra list.
    extra->display |= SYMBOL_SECONDARY;
    MoveSymbolToObject(object, extra, nullptr);
    ASSERT_NE(object->extraSymbols, nullptr);
    EXPECT_EQ(object->extraSymbols->count, 1);
    EXPECT_EQ(object->mainSymbol, nullptr);
    // No release is called first: deleting the symbol takes it off the object's list by itself, so
    // no dangling entry stays there.
    DeleteSymbol(extra);
    EXPECT_EQ(object->extraSymbols->count, 0) << "a freed symbol leaves its object";
}

TEST_F(ModelObjectTest, RemovalWithUndoIsRestored) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* link = CreateLinkObject(root, kRelationshipClass, a, b);
    EXPECT_EQ(RemoveObjectWithUndo(a), 1);
    // Both bits under 0x0C are set on removal and both are cleared on restoring, and the link
    // follows its end in each direction.
    EXPECT_EQ(a->status & 0x0Cu, 0x0Cu);
    EXPECT_EQ(link->status & 0x0Cu, 0x0Cu) << "its links go with it";
    // An object that is already removed is refused with 0, just as restoring one that is not
    // removed is refused below.
    EXPECT_EQ(RemoveObjectWithUndo(a), 0);
    EXPECT_EQ(RestoreRemovedObject(a), 1);
    EXPECT_EQ(a->status & 0x0Cu, 0u);
    EXPECT_EQ(link->status & 0x0Cu, 0u);
    EXPECT_EQ(RestoreRemovedObject(a), 0);
    // Whatever the two calls do with this global setting, it must be off afterwards, or later
    // searches would include deleted objects.
    EXPECT_EQ(GetIncludeDeletedObjects(), 0);
}

// Marks hold their lists until the model is unloaded; unloading frees them with the rest.
TEST_F(ModelObjectTest, UnloadingFreesDeletionMarks) {
    // The test makes its own model instead of using the fixture's, because it unloads and frees it
    // itself and the fixture would do so again.
    DiagramModel* root = CreateDiagramModel(0, 0, kModelClass);
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* link = CreateLinkObject(root, kRelationshipClass, a, b);
    // The object and its link become stored while the other end stays new, so unloading meets
    // marks and an ordinary object together.
    ClearObjectNewFlag(a);
    ClearObjectNewFlag(link);
    FreeModelObject(a);
    ASSERT_TRUE(a->status & MODEL_OBJECT_DELETED);
    ASSERT_NE(a->links, nullptr) << "the stored link stays as a mark too";
    // The handles are copied while the records are still valid; after unloading, looking them up
    // is the way to ask whether the objects exist.
    const DWORD handles[] = {a->handle, b->handle, link->handle};
    EXPECT_EQ(UnloadDiagramModel(root), 1);
    for (DWORD handle : handles)
        EXPECT_EQ(GraphicObjectFromHandle(handle), nullptr);
    // Unloading empties the model but leaves the model record itself, which is freed separately
    // and last.
    FreeDiagramModel(root);
}

// A symbol placed in a sub-model's graph is an extra symbol of the object, which joins that
// sub-model; in the root graph it is the main symbol.
TEST_F(ModelObjectTest, ASymbolInASubModelGraphJoinsTheObjectToTheSubModel) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    SymbolInstance* rootGraph = CreateGraph(0);
    SymbolInstance* subGraph = CreateGraph(0);
    ASSERT_EQ(AddRelatedGraph(rootGraph, subGraph), 1);
    // The model set on the graph is what ties it to the sub-model. The root graph gets none here
    // and still counts as the root's.
    AsGraphSymbol(subGraph)->model = sub;
    struct Case {
        const char* what;
        SymbolInstance* graph;
        bool secondary;
    } cases[] = {
        {"root graph", rootGraph, false},
        {"sub-model graph", subGraph, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicObject* object = CreateModelObject(root, kEntityClass);
        SymbolInstance* symbol = CreateRectangleSymbol(nullptr);
        // The parent is set by hand and the symbol is not added to the graph's children, so only
        // the lookup by parent sees it there.
        symbol->parent = c.graph;
        MoveSymbolToObject(object, symbol, c.graph);
        // The test never sets the secondary bit itself: binding derives it from the graph passed
        // in, and the choice between main and extra symbol follows from it.
        EXPECT_EQ((symbol->display & SYMBOL_SECONDARY) != 0, c.secondary);
        EXPECT_EQ(object->mainSymbol == symbol, !c.secondary);
        if (c.secondary) {
            EXPECT_GE(IndexOfDiagramObject(sub, object), 0);
        }
        EXPECT_EQ(GetObjectSymbolInGraph(object, c.graph), symbol);
        // The link to the graph is cut before the graphs are freed below, so the symbol does not
        // keep a pointer to a freed parent.
        symbol->parent = nullptr;
    }
    // The related graph goes first, while the root graph it was added to still exists.
    FreeGraph(subGraph);
    FreeGraph(rootGraph);
}

}  // namespace
}  // namespace tq::test

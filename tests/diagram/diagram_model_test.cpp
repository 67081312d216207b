// Diagram models: the root chain, the model counter and its limits, modification flags and
// dates, sub-models and their deletion marks, names and codes made unique, and object sets
// closed over links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagram/link_closure.h"
#include "diagram/model_names.h"
#include "foundation/string_utils.h"
#include "tests/diagram/model_fixture.h"

namespace tq::test {
namespace {

using DiagramModelTest = ModelFixture;

TEST_F(DiagramModelTest, RootAndParentFollowTheChain) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    DiagramModel* own = CreateDiagramModel(0, 0, kModelClass);
    // A model that names itself as parent would trap a walk that stops only at a null parent. The
    // root search has to take it as the end of the chain.
    SetParentDiagramModel(own, own);
    struct Case {
        const char* what;
        DiagramModel* model;
        DiagramModel* root;
        int isRoot;
    } cases[] = {
        {"a root", root, root, 1},
        {"a sub-model", sub, root, 0},
        {"a model that is its own parent", own, own, 1},
        {"none", nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetRootDiagramModel(c.model), c.root);
        EXPECT_EQ(IsRootDiagramModel(c.model), c.isRoot);
    }
    EXPECT_EQ(IsSubModelDiagram(sub), 1);
    // This model was never attached to the fixture's root, so the test frees it itself.
    FreeDiagramModel(own);
}

TEST_F(DiagramModelTest, NewModelsAreNumberedFromTheCounter) {
    DiagramModel* first = Root();
    // The root took number 1, so this model gets 2, which also shows in its default name and code.
    // The file number, id and numr start out equal.
    DiagramModel* second = CreateDiagramModel(7, 0, kModelClass);
    EXPECT_EQ(second->fileNumber, first->fileNumber + 1);
    EXPECT_EQ(second->id, second->fileNumber);
    EXPECT_EQ(second->numr, second->fileNumber);
    EXPECT_EQ(second->applicationData, 7u);
    EXPECT_EQ(second->kind, MODEL_OBJECT_KIND_MODEL);
    EXPECT_EQ(second->status, MODEL_OBJECT_NEW);
    EXPECT_STREQ(second->name, "Model_2");
    EXPECT_STREQ(second->code, "MDL_2");
    EXPECT_NE(second->created, 0u);
    // Setting an id by hand also raises the counter: after 50 the next model gets 51, so a number
    // already in use isn't handed out again.
    EXPECT_EQ(SetDiagramModelId(second, 50), 1);
    EXPECT_EQ(second->fileNumber, 50);
    DiagramModel* third = CreateDiagramModel(0, 0, kModelClass);
    EXPECT_EQ(third->fileNumber, 51);
    FreeDiagramModel(second);
    FreeDiagramModel(third);
}

// Ids read from files never wrap a counter: one out of range raises nothing, and a counter
// at its end refuses the next model or object.
TEST_F(DiagramModelTest, CountersNeverWrap) {
    DiagramModel* root = Root();
    // Zero and negative numbers are no ids. The largest LONG is refused as well, since counting on
    // from it would overflow.
    for (LONG bad : {0L, -1L, -5L, 2147483647L}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SetDiagramModelId(root, bad), 0);
        // Starting from 3 and not from 0 shows that a refused id leaves the field untouched.
        LONG field = 3;
        EXPECT_EQ(AssignLoadedObjectId(root, &field, bad), 0);
        EXPECT_EQ(field, 3);
    }
    // Both counters stand where they were before the refused ids: one model made, no object yet.
    EXPECT_EQ(tq::GetDiagramModelCounter(), 1);
    EXPECT_EQ(root->lastObjectId, 0);

    LONG field = 0;
    // The highest allowed id is accepted and becomes the last one used. The next object would need
    // a number beyond it, so creation returns null and the counter stays at the limit.
    EXPECT_EQ(AssignLoadedObjectId(root, &field, kMaxModelObjectId), 1);
    EXPECT_EQ(CreateModelObject(root, kEntityClass), nullptr);
    EXPECT_EQ(root->lastObjectId, kMaxModelObjectId);

    // The model counter follows the same rule: the limit itself can be assigned, and the next
    // model is refused.
    EXPECT_EQ(SetDiagramModelId(root, kMaxModelObjectId), 1);
    EXPECT_EQ(CreateDiagramModel(0, 0, kModelClass), nullptr);
}

// A class of models releases its models with the model release itself, which calls the
// class's release method: freeing a model of it ends.
TEST_F(DiagramModelTest, AModelClassMayReleaseWithTheModelRelease) {
    // A lambda used as a plain function pointer can't capture locals, but it can reach a static.
    // The separate reset lets the test run more than once in one process.
    static int releases = 0;
    releases = 0;
    ObjectClassRecord r;
    InitObjectClassRecord(&r);
    r.classId = 60;
    r.ReleaseObject = [](ModelObjectHead* model) {
        ++releases;
        // ReleaseDiagramModel would come back to this method through the class record, so without
        // a stop on the second entry the two would call each other without end. The count of 1
        // below shows that the method runs once.
        ReleaseDiagramModel(static_cast<DiagramModel*>(model));
        return 1;
    };
    ASSERT_EQ(RegisterObjectClass(&r), 1);
    DiagramModel* model = CreateDiagramModel(0, 0, 60);
    model->description = CopyTextToGlobalHandle("freed with the model");
    EXPECT_EQ(FreeDiagramModel(model), 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(DiagramModelTest, ModifiedFlagsAndDates) {
    DiagramModel* model = Root();
    // A made-up date that the clock won't return, so any update of the field shows.
    model->modified = 12345;
    SetModelLoadingMode(1);
    SetDiagramModified(model, 1);
    // Setting the flag raises two bits. Clearing it takes down 0x4000 and leaves 0x0002, so the
    // lower bit still tells that the model was changed at some time.
    EXPECT_EQ(model->status & 0x4002u, 0x4002u);
    EXPECT_EQ(model->modified, 12345u) << "loading mode keeps the date";
    // Loading mode is a global switch, not a property of the model. It must be off before the last
    // call here, which expects the date to move.
    SetModelLoadingMode(0);
    SetDiagramModified(model, 0);
    EXPECT_EQ(model->status & 0x4002u, 0x0002u) << "off clears only the changed flag";
    EXPECT_EQ(IsDiagramModified(model), 0u);
    SetDiagramModified(model, 1);
    EXPECT_NE(model->modified, 12345u);

    // The tree counts as modified if any model in it is, so the flags of both models are cleared
    // before the 0 is expected.
    SetDiagramModified(model, 0);
    DiagramModel* sub = Sub();
    SetDiagramModified(sub, 0);
    EXPECT_EQ(IsDiagramTreeModified(model), 0);
    SetDiagramModified(sub, 1);
    EXPECT_EQ(IsDiagramTreeModified(model), 1) << "a changed sub-model changes the tree";
}

TEST_F(DiagramModelTest, DeletingSubModels) {
    DiagramModel* root = Root();
    // A root is no sub-model, so the call refuses it.
    EXPECT_EQ(DeleteDiagramSubModel(root), 0);

    DiagramModel* fresh = CreateDiagramModel(0, 0, kModelClass);
    AddSubModelToRoot(root, fresh);
    // The sub-model still has its new flag, so deleting it frees it at once and the pointer must
    // not be used afterwards.
    EXPECT_EQ(DeleteDiagramSubModel(fresh), 1);
    EXPECT_EQ(root->subModels.count, 0) << "a new sub-model is freed";

    DiagramModel* stored = Sub();
    // Without the new flag a sub-model counts as stored. Deleting it then empties its own object
    // list but keeps the model itself, marked as deleted, in the root's list.
    ClearObjectNewFlag(stored);
    GraphicObject* entity = CreateModelObject(root, kEntityClass);
    AddObjectToSubModel(stored, entity);
    EXPECT_EQ(DeleteDiagramSubModel(stored), 1);
    EXPECT_EQ(stored->status & MODEL_OBJECT_DELETED, MODEL_OBJECT_DELETED);
    EXPECT_EQ(stored->objects.count, 0);
    // The count still includes the mark while scans and HasSubModels pass over it, so
    // subModels.count doesn't tell how many sub-models are usable.
    EXPECT_EQ(root->subModels.count, 1);
    // The scan position is kept in the root, so a scan has to be started before NextSubModel is
    // called.
    BeginSubModelScan(root);
    EXPECT_EQ(NextSubModel(root), nullptr) << "the mark is skipped";
    EXPECT_EQ(HasSubModels(root), 0);
    EXPECT_EQ(IsDiagramModified(root), DIAGRAM_MODEL_CHANGED);
}

TEST_F(DiagramModelTest, DeleteAllSubModelsEndsWhenAllStayMarks) {
    DiagramModel* root = Root();
    DiagramModel* subs[3];
    for (DiagramModel*& sub : subs) {
        sub = CreateDiagramModel(0, 0, kModelClass);
        // Without the new flag each deletion leaves a mark and the count stays at 3. A loop that
        // ran until the list was empty would not end here.
        ClearObjectNewFlag(sub);
        AddSubModelToRoot(root, sub);
    }
    EXPECT_EQ(DeleteAllSubModels(subs[0]), 0) << "only a root deletes its sub-models";
    EXPECT_EQ(DeleteAllSubModels(root), 1);
    for (DiagramModel* sub : subs)
        EXPECT_TRUE(sub->status & MODEL_OBJECT_DELETED);
    EXPECT_EQ(root->subModels.count, 3);
    // Freeing, unlike deleting, removes the models themselves, so the pointers in subs are invalid
    // from here on.
    EXPECT_EQ(FreeSubModels(root), 1) << "marks are freed with the rest";
    EXPECT_EQ(root->subModels.count, 0);
}

TEST_F(DiagramModelTest, EmptyingAModelFreesEvenStoredSubModels) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    ClearObjectNewFlag(sub);
    // The new flag is cleared, so a plain delete would leave a mark, as in the tests above. The
    // emptying flag on the root overrides this, and the sub-model is freed.
    root->status |= DIAGRAM_MODEL_EMPTYING;
    EXPECT_EQ(DeleteDiagramSubModel(sub), 1);
    ForgetSub();
    EXPECT_EQ(root->subModels.count, 0);
}

// The code pass, then the name pass: a suffix replaces the end of a full field, and a taken
// text gains 2, 3 ... directly after it.
TEST_F(DiagramModelTest, NamesAndCodesAreMadeUnique) {
    DiagramModel* root = Root();
    GraphicObject* first = CreateModelObject(root, kEntityClass);
    GraphicObject* second = CreateModelObject(root, kEntityClass);
    GraphicObject* third = CreateModelObject(root, kEntityClass);
    // A code of 30 characters fills its field, so the suffix can't be added behind it. The last C
    // gives way to the 2.
    const std::string full(30, 'C');
    struct Case {
        const char* what;
        const char* takenCode;
        const char* takenName;
        const char* code;
        const char* name;
        const char* wantCode;
        const char* wantName;
        int changed;
    } cases[] = {
        {"a taken code gains 2", "ENTITY_1", "Other", "ENTITY_1", "Mine", "ENTITY_12", "Mine", 1},
        {"a full code ends in 2", full.c_str(), "Other", full.c_str(), "Mine",
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCC2", "Mine", 1},
        {"codes differ in case", "entity", "Other", "ENTITY", "Mine", "ENTITY", "Mine", 0},
        {"names collide across case", "A", "caf\xE9", "B", "CAFE", "B", "CAFE2", 1},
        {"free texts stay", "A", "Other", "B", "Mine", "B", "Mine", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetObjectCode(first, c.takenCode);
        SetObjectName(first, c.takenName);
        SetObjectCode(second, c.code);
        SetObjectName(second, c.name);
        // The third object gets texts that match none of the cases, so a collision can come only
        // from the first object.
        SetObjectCode(third, "unused");
        SetObjectName(third, "unused");
        EXPECT_EQ(MakeObjectNameAndCodeUnique(root, second, 1), c.changed);
        EXPECT_STREQ(second->code, c.wantCode);
        EXPECT_STREQ(second->name, c.wantName);
    }
    // ENTITY_12 taken as well: the next is ENTITY_13.
    SetObjectCode(first, "ENTITY_1");
    SetObjectCode(third, "ENTITY_12");
    SetObjectCode(second, "ENTITY_1");
    // The suffix goes on the original text at every try: ENTITY_1 is taken, ENTITY_12 is taken,
    // ENTITY_13 is free. It isn't added to the failed attempt.
    EXPECT_EQ(MakeObjectNameAndCodeUnique(root, second, 0), 1);
    EXPECT_STREQ(second->code, "ENTITY_13");
}

TEST_F(DiagramModelTest, FindsObjectsByNameCodeAndEnds) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* link = CreateLinkObject(root, kRelationshipClass, a, b);
    SetObjectName(a, "Client");
    SetObjectCode(link, "R1");
    // The third argument is the object to search on from; null starts at the beginning. Names
    // match across case, so CLIENT finds Client, while the lower-case code r1 below doesn't find
    // R1.
    EXPECT_EQ(FindDiagramObjectByName(root, kEntityClass, nullptr, "CLIENT"), a);
    EXPECT_EQ(FindDiagramObjectByName(root, kEntityClass, a, "CLIENT"), nullptr);
    EXPECT_EQ(FindDiagramObjectByName(root, kRelationshipClass, nullptr, "Client"), nullptr);
    EXPECT_EQ(FindDiagramObjectByCode(root, kRelationshipClass, nullptr, "r1"), nullptr);
    EXPECT_EQ(FindLinkObjectByCode(root, kRelationshipClass, nullptr, a, b, "R1"), link);
    // The ends have a direction: the link runs from a to b, so b as its first end finds nothing. A
    // null end matches any object, as the next line shows.
    EXPECT_EQ(FindLinkObjectByCode(root, kRelationshipClass, nullptr, b, nullptr, "R1"), nullptr);
    EXPECT_EQ(FindLinkObjectByCode(root, kRelationshipClass, nullptr, nullptr, b, "R1"), link);
}

TEST_F(DiagramModelTest, ListsOfAClassAndTheOwnList) {
    DiagramModel* root = Root();
    DiagramModel* sub = Sub();
    // Beta is created before Alpha, so creation order and name order differ and the sorted list
    // below proves that it sorts.
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    CreateModelObject(root, kPropertyClass);
    SetObjectName(a, "Alpha");
    SetObjectName(b, "Beta");
    EXPECT_EQ(AddObjectToSubModel(root, a), 0) << "a root has no own members";
    EXPECT_EQ(AddObjectToSubModel(sub, b), 1);
    // Adding a member twice succeeds both times but enters it once, so callers needn't check
    // membership first.
    EXPECT_EQ(AddObjectToSubModel(sub, b), 1);
    EXPECT_EQ(sub->objects.count, 1);

    PointerList* sorted = ListDiagramObjectsOfClassSorted(root, kEntityClass, 1);
    ASSERT_EQ(sorted->count, 2);
    EXPECT_EQ(GetPointerAt(sorted, 0), a);
    EXPECT_EQ(GetPointerAt(sorted, 1), b);
    // Filters the given list in place: a is dropped because the sub-model doesn't have it, and b
    // stays. The list belongs to the caller, who destroys it.
    EXPECT_EQ(KeepModelObjectsInList(sub, sorted), 1);
    ASSERT_EQ(sorted->count, 1);
    EXPECT_EQ(GetPointerAt(sorted, 0), b);
    DestroyArray(sorted);

    PointerList* own = ListModelObjectsOfClass(sub, kEntityClass, 1);
    EXPECT_EQ(own->count, 1);
    DestroyArray(own);
}

// A link's end that was freed reads as missing, so the link stays; an end that exists but
// is not in the set drops it.
TEST_F(DiagramModelTest, DropLinksWithMissingEnds) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* gone = CreateModelObject(root, kEntityClass);
    GraphicObject* toOutside = CreateLinkObject(root, kRelationshipClass, a, b);
    GraphicObject* toGone = CreateLinkObject(root, kRelationshipClass, a, gone);
    // The handles are written straight into the link's fields. Freeing the object then leaves endB
    // holding a handle that no longer resolves, which the assertion below confirms before the test
    // relies on it.
    ClearLinkEnds(toGone);
    toGone->endA = a->handle;
    toGone->endB = gone->handle;
    FreeModelObject(gone);
    ASSERT_EQ(GraphicObjectFromHandle(toGone->endB), nullptr);

    PointerList* set = CreatePointerList(0, 4);
    AppendPointer(set, a);
    AppendPointer(set, toOutside);
    AppendPointer(set, toGone);
    // Object b exists but isn't in the set, so the link to it goes. The other link's second end
    // resolves to nothing, which isn't held against it.
    EXPECT_EQ(DropLinksWithMissingEnds(set), 1);
    EXPECT_EQ(IndexOfPointer(set, toOutside), -1);
    EXPECT_GE(IndexOfPointer(set, toGone), 0);

    // Nothing to add: the remaining link's first end is already in the set, and its second can't
    // be resolved. Once the dropped link is put back, its end b is the one that joins.
    EXPECT_EQ(AddLinkEndsToList(set), 0);
    AppendPointer(set, toOutside);
    EXPECT_EQ(AddLinkEndsToList(set), 1);
    EXPECT_GE(IndexOfPointer(set, b), 0);
    // The stale handle is cleared so that the link doesn't carry it any further.
    toGone->endB = 0;
    DestroyArray(set);
}

TEST_F(DiagramModelTest, ClosingASetOverLinks) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* c = CreateModelObject(root, kEntityClass);
    GraphicObject* ab = CreateLinkObject(root, kRelationshipClass, a, b);
    GraphicObject* ac = CreateLinkObject(root, kRelationshipClass, a, c);
    PointerList* set = CreatePointerList(0, 4);
    AppendPointer(set, a);
    AppendPointer(set, b);
    // A link joins when both of its ends are in the set: ab does, while ac stays out because c is
    // missing.
    EXPECT_EQ(CloseObjectListOverLinks(set, 0, nullptr, 0), 1);
    EXPECT_GE(IndexOfPointer(set, ab), 0);
    EXPECT_EQ(IndexOfPointer(set, ac), -1);
    const DWORD other = kPropertyClass;
    // The set now holds ab from the closing above, so it is rebuilt from the two entities before
    // the next check.
    ClearArray(set);
    AppendPointer(set, a);
    AppendPointer(set, b);
    // The link ab has both ends in the set and would join, but the one class in the filter is not
    // its own.
    EXPECT_EQ(AddLinksToObjectList(a, set, 1, &other), 0) << "links of other classes stay out";
    DestroyArray(set);

    // Relationships may enter sub-models: one joins when its ends are members.
    DiagramModel* sub = Sub();
    AddObjectToSubModel(sub, a);
    // With a alone in the sub-model the link is refused. Once b is a member too, going through the
    // links of a brings ab in and leaves ac out, since c is still missing.
    EXPECT_EQ(AddLinkToSubModelIfEndsIn(sub, ab), 0);
    AddObjectToSubModel(sub, b);
    EXPECT_EQ(AddObjectLinksToSubModel(sub, a), 1);
    EXPECT_TRUE(IsObjectInOwnList(sub, ab));
    EXPECT_FALSE(IsObjectInOwnList(sub, ac));
}

}  // namespace
}  // namespace tq::test

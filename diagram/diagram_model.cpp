/*
 * Keeps a diagram as a tree of models one level deep: a root and its sub-models. The root's list
 * holds the objects of the whole diagram and is the one they are freed through; a sub-model's list
 * only points at some of them. Many calls climb to the root first, so they accept any model of the
 * tree. Deleted objects and sub-models can stay in their lists under a mark, which the scans skip
 * but counts and indexes do not. A scan moves the cursor stored in the list itself, so a nested
 * scan of the same list has to push and pop it.
 */
#include "diagram/diagram_model.h"

#include <algorithm>

#include "diagram/graph_calls.h"
#include "diagram/object_names.h"
#include "diagram/object_symbols.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/object_lists.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"

namespace {

struct DiagramModelState {
    // Shared by all models of the process and never lowered except by the reset, so new ids do not
    // repeat.
    LONG counter = 0;  // last model id given or read
    // While set, marking a model as changed leaves its modification time alone.
    int loading = 0;
    // Lets ReleaseDiagramModel notice that it has been called back for the same model.
    DiagramModel* releasing = nullptr;  // the model whose class release method runs
};
DiagramModelState gModels;

// The kind field tells a model from other objects that share the header.
bool IsModel(const DiagramModel* model) {
    return model != nullptr && model->kind == MODEL_OBJECT_KIND_MODEL;
}

// Ids run from 1 to kMaxModelObjectId, so 0 and negative numbers are refused.
bool IsValidId(LONG id) {
    return id >= 1 && id <= kMaxModelObjectId;
}

PointerList* RootList(DiagramModel* model) {
    DiagramModel* root = GetRootDiagramModel(model);
    return root != nullptr ? &root->objects : nullptr;
}

// Non-zero thisLevel picks the model's own list, 0 the root's. For a root both are the same list.
PointerList* LevelList(DiagramModel* model, int thisLevel) {
    if (model == nullptr)
        return nullptr;
    return thisLevel ? &model->objects : RootList(model);
}

bool IsLiveModel(const DiagramModel* model) {
    return model != nullptr && !(model->status & MODEL_OBJECT_DELETED);
}

// The caller owns the returned list but not the objects in it. No match gives an empty list; null
// means there was no source or no memory.
PointerList* ListOfClass(PointerList* source, DWORD classId) {
    if (source == nullptr)
        return nullptr;
    PointerList* list = CreatePointerList(0, 16);
    if (list == nullptr)
        return nullptr;
    // The scan moves the source's cursor, so it is saved and put back for a caller that is itself
    // in the middle of a scan.
    PushArrayCursor(source);
    RewindArray(source);
    while (ObjectHeader* object = NextLiveObjectOfClass(source, static_cast<LONG>(classId)))
        AppendPointer(list, object);
    PopArrayCursor(source);
    return list;
}

}  // namespace

void tq::ResetDiagramModelState() {
    gModels = DiagramModelState{};
}

LONG tq::GetDiagramModelCounter() {
    return gModels.counter;
}

// --- creation and release -----------------------------------------------------------

DiagramModel* CreateDiagramModel(ULONG_PTR applicationData, SIZE_T size, DWORD classId) {
    // Tested before anything is allocated, and the counter is raised only after the allocation
    // worked, so a failed call uses up no id.
    if (gModels.counter >= kMaxModelObjectId || gModels.counter < 0)
        return nullptr;
    // A caller may ask for a longer record that begins with a DiagramModel; a smaller size is
    // raised to the full structure.
    auto* model = static_cast<DiagramModel*>(AllocBlock(std::max<SIZE_T>(size, sizeof(DiagramModel))));
    if (model == nullptr)
        return nullptr;
    // One number serves all three fields and is added to name and code: with the counter at 7, the
    // new model gets 8 everywhere.
    const LONG id = ++gModels.counter;
    model->fileNumber = id;
    model->id = id;
    model->numr = id;
    model->classId = static_cast<LONG>(classId);
    model->kind = MODEL_OBJECT_KIND_MODEL;
    model->classIndex = static_cast<SHORT>(FindObjectClassIndex(classId));
    GetObjectClassName(model, model->name);
    GetObjectClassCode(model, model->code);
    UpperCaseFolded(model->code);
    tq::AppendObjectIdToField(model->name, id);
    tq::AppendObjectIdToField(model->code, id);
    model->status = MODEL_OBJECT_NEW;
    model->created = model->modified = GetCurrentTimeValue();
    model->applicationData = applicationData;
    InitPointerList(&model->objects, 0, 1000);
    InitPointerList(&model->subModels, 0, 0);
    return model;
}

// Changes the file number only, not id or numr. The counter is lifted so that later models stay
// above it: at 5, reading 12 makes the next new model 13, while reading 3 leaves the counter at 5.
int SetDiagramModelId(DiagramModel* model, LONG id) {
    if (model == nullptr || !IsValidId(id))
        return 0;
    model->fileNumber = id;
    gModels.counter = std::max(gModels.counter, id);
    return 1;
}

// Does for a model's objects what SetDiagramModelId does for models, except that the highest id is
// kept per model. A refused id leaves the field as it was.
int AssignLoadedObjectId(DiagramModel* model, LONG* idField, LONG id) {
    if (model == nullptr || idField == nullptr || !IsValidId(id))
        return 0;
    *idField = id;
    model->lastObjectId = std::max(model->lastObjectId, id);
    return 1;
}

void ClearDiagramModelContents(DiagramModel* model) {
    if (model == nullptr)
        return;
    if (model->description != nullptr)
        FreeGlobalHandle(model->description);
    if (model->annotation != nullptr)
        FreeGlobalHandle(model->annotation);
    // Set to null so that a second call, which happens when a model is unloaded and then freed,
    // does not free the blocks again.
    model->description = nullptr;
    model->annotation = nullptr;
    // Only drops the pointers; the objects are not freed here.
    ClearArray(&model->objects);
}

void ReleaseDiagramModel(DiagramModel* model) {
    if (model == nullptr)
        return;
    ClearDiagramModelContents(model);
    // A models class's release method is this function itself: it must not call back.
    if (gModels.releasing == model)
        return;
    // The class method may release another model in turn, so the outer one is remembered and put
    // back afterwards.
    DiagramModel* outer = gModels.releasing;
    gModels.releasing = model;
    const ObjectClassRecord* cls = GetObjectClassOfObject(model);
    if (cls != nullptr && cls->ReleaseObject != nullptr)
        cls->ReleaseObject(model);
    gModels.releasing = outer;
}

// The release comes first because it still needs the record and its lists. The root's list of
// sub-models is not touched, so the caller has to take the pointer out of it.
int FreeDiagramModel(DiagramModel* model) {
    if (model == nullptr)
        return 0;
    ReleaseDiagramModel(model);
    DestroyArray(&model->objects);
    DestroyArray(&model->subModels);
    FreeBlock(model);
    return 1;
}

// Empties a model but leaves its record and list structures to FreeDiagramModel. Null counts as
// already unloaded and gives 1.
int UnloadDiagramModel(DiagramModel* model) {
    if (model == nullptr)
        return 1;
    if (IsRootDiagramModel(model)) {
        // Deletion marks included: nothing else would ever free them.
        for (LONG i = 0; i < model->objects.count; ++i)
            FreePooledModelObject(static_cast<GraphicObject*>(GetPointerAt(&model->objects, i)));
        ClearArray(&model->objects);
    } else {
        // A sub-model's objects belong to the root and stay there; only the model itself leaves
        // the root's list and its graph the root's family.
        DiagramModel* root = GetRootDiagramModel(model);
        if (root != nullptr)
            RemovePointer(&root->subModels, model);
        if (model->graph != nullptr)
            tq::LeaveRootGraphFamily(model->graph);
    }
    ReleaseDiagramModel(model);
    return 1;
}

void SetModelLoadingMode(int on) {
    gModels.loading = on ? 1 : 0;
}

int IsModelLoadingMode() {
    return gModels.loading;
}

// --- root and parent ----------------------------------------------------------------

DiagramModel* GetRootDiagramModel(DiagramModel* model) {
    // Parents are one level deep; the bound only keeps a damaged chain from looping.
    for (int depth = 0; model != nullptr && depth < 64; ++depth) {
        // A model without a parent, or one that is its own parent, is the root.
        if (model->parent == nullptr || model->parent == model)
            return model;
        model = model->parent;
    }
    return model;
}

// The exact opposite of IsSubModelDiagram: null counts as a root here and as no sub-model there.
int IsRootDiagramModel(const DiagramModel* model) {
    return model == nullptr || model->parent == nullptr || model->parent == model ? 1 : 0;
}

int IsSubModelDiagram(const DiagramModel* model) {
    return model != nullptr && model->parent != nullptr && model->parent != model ? 1 : 0;
}

// Sets the link only. AddSubModelToRoot also enters the model in the root's list, where the
// sub-model scans look.
void SetParentDiagramModel(DiagramModel* model, DiagramModel* parent) {
    if (model != nullptr)
        model->parent = parent;
}

// Sub-models that carry the deletion mark do not count.
int HasSubModels(DiagramModel* model) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return 0;
    for (LONG i = 0; i < root->subModels.count; ++i) {
        if (IsLiveModel(static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i))))
            return 1;
    }
    return 0;
}

// --- the root list ------------------------------------------------------------------

void BeginDiagramObjectScan(DiagramModel* model) {
    if (PointerList* list = RootList(model))
        RewindArray(list);
}

// Goes on from the list's cursor, so BeginDiagramObjectScan comes first. Any model of the tree
// moves the same cursor.
GraphicObject* NextDiagramObject(DiagramModel* model) {
    return static_cast<GraphicObject*>(NextLiveObject(RootList(model)));
}

GraphicObject* PrevDiagramObject(DiagramModel* model) {
    return static_cast<GraphicObject*>(PrevLiveObject(RootList(model)));
}

// Returns what the cursor stands on without testing for the deletion mark, unlike the next and
// previous calls.
GraphicObject* CurrentDiagramObject(DiagramModel* model) {
    PointerList* list = RootList(model);
    return list != nullptr ? static_cast<GraphicObject*>(GetCurrentPointer(list)) : nullptr;
}

GraphicObject* NextDiagramObjectOfClass(DiagramModel* model, DWORD classId) {
    return static_cast<GraphicObject*>(NextLiveObjectOfClass(RootList(model), static_cast<LONG>(classId)));
}

GraphicObject* PrevDiagramObjectOfClass(DiagramModel* model, DWORD classId) {
    return static_cast<GraphicObject*>(PrevLiveObjectOfClass(RootList(model), static_cast<LONG>(classId)));
}

// Pairs with PopDiagramObjectCursor around a scan nested in another one; without it the outer scan
// would go on from where the inner one stopped.
int PushDiagramObjectCursor(DiagramModel* model) {
    PointerList* list = RootList(model);
    return list != nullptr ? PushArrayCursor(list) : 0;
}

int PopDiagramObjectCursor(DiagramModel* model) {
    PointerList* list = RootList(model);
    return list != nullptr ? PopArrayCursor(list) : 0;
}

int SeekDiagramObject(DiagramModel* model, const GraphicObject* object) {
    PointerList* list = RootList(model);
    return list != nullptr && object != nullptr && SeekPointerInList(list, object) == 1 ? 1 : 0;
}

// The position counts marked objects too; -1 stands for no list, no object or not found.
LONG IndexOfDiagramObject(DiagramModel* model, const GraphicObject* object) {
    PointerList* list = RootList(model);
    return list != nullptr && object != nullptr ? IndexOfPointer(list, object) : -1;
}

// Includes objects marked as deleted, so it can exceed the number a scan returns.
LONG CountDiagramObjects(DiagramModel* model) {
    PointerList* list = RootList(model);
    return list != nullptr ? list->count : 0;
}

// An object already in the list gives 1 and is not entered twice.
int AddDiagramObject(DiagramModel* model, GraphicObject* object) {
    PointerList* list = RootList(model);
    if (list == nullptr || object == nullptr)
        return 0;
    return IndexOfPointer(list, object) >= 0 ? 1 : AppendPointer(list, object);
}

// Does not look for an existing entry as AddDiagramObject does, so the caller must know that the
// object is new to the list.
int InsertDiagramObjectAt(DiagramModel* model, LONG index, GraphicObject* object) {
    PointerList* list = RootList(model);
    return list != nullptr && object != nullptr ? InsertPointer(list, index, object) : 0;
}

int InsertDiagramObjectBefore(DiagramModel* model, GraphicObject* reference, GraphicObject* object) {
    PointerList* list = RootList(model);
    if (list == nullptr || object == nullptr)
        return 0;
    const LONG index = IndexOfPointer(list, reference);
    // An unknown reference is no error: the object then goes to the end.
    return index < 0 ? AppendPointer(list, object) : InsertPointer(list, index, object);
}

int InsertDiagramObjectAfter(DiagramModel* model, GraphicObject* reference, GraphicObject* object) {
    PointerList* list = RootList(model);
    if (list == nullptr || object == nullptr)
        return 0;
    const LONG index = IndexOfPointer(list, reference);
    // Behind a reference at index 2 the object lands at 3; behind the last one the index equals
    // the count, which amounts to appending.
    return index < 0 ? AppendPointer(list, object) : InsertPointer(list, index + 1, object);
}

// Takes the pointer out without freeing the object, which is then the caller's to keep or free.
int RemoveDiagramObject(DiagramModel* model, GraphicObject* object) {
    PointerList* list = RootList(model);
    return list != nullptr && object != nullptr ? RemovePointer(list, object) : 0;
}

int RemoveCurrentDiagramObject(DiagramModel* model) {
    PointerList* list = RootList(model);
    return list != nullptr ? RemoveCurrentArrayElement(list) : 0;
}

// --- own list or root list ----------------------------------------------------------

void RewindModelObjects(DiagramModel* model, int thisLevel) {
    if (PointerList* list = LevelList(model, thisLevel))
        RewindArray(list);
}

GraphicObject* NextModelObject(DiagramModel* model, int thisLevel) {
    return static_cast<GraphicObject*>(NextLiveObject(LevelList(model, thisLevel)));
}

GraphicObject* NextModelObjectOfClass(DiagramModel* model, DWORD classId, int thisLevel) {
    return static_cast<GraphicObject*>(
        NextLiveObjectOfClass(LevelList(model, thisLevel), static_cast<LONG>(classId)));
}

// The matching pop needs the same thisLevel, or it would act on another list's cursor.
int PushModelObjectCursor(DiagramModel* model, int thisLevel) {
    PointerList* list = LevelList(model, thisLevel);
    return list != nullptr ? PushArrayCursor(list) : 0;
}

int PopModelObjectCursor(DiagramModel* model, int thisLevel) {
    PointerList* list = LevelList(model, thisLevel);
    return list != nullptr ? PopArrayCursor(list) : 0;
}

int RemoveObjectFromDiagram(DiagramModel* model, GraphicObject* object, int thisLevel) {
    PointerList* list = LevelList(model, thisLevel);
    return list != nullptr && object != nullptr ? RemovePointer(list, object) : 0;
}

int IsObjectInOwnList(DiagramModel* model, const GraphicObject* object) {
    return model != nullptr && object != nullptr && IndexOfPointer(&model->objects, object) >= 0 ? 1 : 0;
}

// Refuses a root, whose objects go in through AddDiagramObject. The root's list is not touched, so
// an object new to the diagram has to be added there as well.
int AddObjectToSubModel(DiagramModel* subModel, GraphicObject* object) {
    if (subModel == nullptr || object == nullptr || IsRootDiagramModel(subModel))
        return 0;
    return IndexOfPointer(&subModel->objects, object) >= 0 ? 1 : AppendPointer(&subModel->objects, object);
}

PointerList* ListModelObjectsOfClass(DiagramModel* model, DWORD classId, int thisLevel) {
    return ListOfClass(LevelList(model, thisLevel), classId);
}

// Sorts the new list only; the order in the model stays as it is. The caller frees the list.
PointerList* ListModelObjectsOfClassSorted(DiagramModel* model, DWORD classId, int byName, int thisLevel) {
    PointerList* list = ListModelObjectsOfClass(model, classId, thisLevel);
    if (list != nullptr)
        SortObjectsByNameOrCode(list, byName);
    return list;
}

PointerList* ListDiagramObjectsOfClass(DiagramModel* model, DWORD classId) {
    return ListModelObjectsOfClass(model, classId, 0);
}

PointerList* ListDiagramObjectsOfClassSorted(DiagramModel* model, DWORD classId, int byName) {
    return ListModelObjectsOfClassSorted(model, classId, byName, 0);
}

int KeepModelObjectsInList(DiagramModel* model, PointerList* list) {
    if (model == nullptr || list == nullptr)
        return 0;
    // Runs backwards because a removal shifts the elements behind it, which have been looked at
    // already.
    for (LONG i = list->count - 1; i >= 0; --i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if ((object->status & MODEL_OBJECT_DELETED) || !IsObjectInOwnList(model, object))
            RemoveArrayElement(list, i);
    }
    return 1;
}

// Narrower than KeepModelObjectsInList: an object goes only if it is marked and also in the root's
// list. Live objects of other models stay.
int DropDeletedObjectsFromList(DiagramModel* model, PointerList* list) {
    PointerList* root = RootList(model);
    if (root == nullptr || list == nullptr)
        return 1;
    for (LONG i = list->count - 1; i >= 0; --i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if ((object->status & MODEL_OBJECT_DELETED) && IndexOfPointer(root, object) >= 0)
            RemoveArrayElement(list, i);
    }
    return 1;
}

// --- sub-models ---------------------------------------------------------------------

void BeginSubModelScan(DiagramModel* model) {
    if (DiagramModel* root = GetRootDiagramModel(model))
        RewindArray(&root->subModels);
}

DiagramModel* NextSubModel(DiagramModel* model) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return nullptr;
    // Steps over marked sub-models, so null comes only at the end of the list.
    while (auto* sub = static_cast<DiagramModel*>(NextPointer(&root->subModels))) {
        if (IsLiveModel(sub))
            return sub;
    }
    return nullptr;
}

int AddSubModelToRoot(DiagramModel* model, DiagramModel* subModel) {
    DiagramModel* root = GetRootDiagramModel(model);
    // The root cannot become its own sub-model.
    if (root == nullptr || subModel == nullptr || subModel == root)
        return 0;
    // The parent is the root even when a sub-model was passed in, which keeps the tree one level
    // deep. For a model already listed, this link is all that is set.
    subModel->parent = root;
    return IndexOfPointer(&root->subModels, subModel) >= 0 ? 1 : AppendPointer(&root->subModels, subModel);
}

// Leaves the parent link as it is and frees nothing.
int RemoveSubModelFromRoot(DiagramModel* model, DiagramModel* subModel) {
    DiagramModel* root = GetRootDiagramModel(model);
    return root != nullptr && subModel != nullptr ? RemovePointer(&root->subModels, subModel) : 0;
}

int RemoveCurrentSubModel(DiagramModel* model) {
    DiagramModel* root = GetRootDiagramModel(model);
    return root != nullptr ? RemoveCurrentArrayElement(&root->subModels) : 0;
}

int FreeSubModels(DiagramModel* root) {
    if (root == nullptr)
        return 0;
    // Deletion marks too: once the list is emptied nothing else would free them.
    for (LONG i = 0; i < root->subModels.count; ++i)
        FreeDiagramModel(static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i)));
    // Cleared only after the loop, so the indexes hold while the models are freed, and no pointer
    // to a freed one remains.
    ClearArray(&root->subModels);
    return 1;
}

int DeleteDiagramSubModel(DiagramModel* subModel) {
    if (!IsSubModelDiagram(subModel))
        return 0;
    DiagramModel* root = GetRootDiagramModel(subModel);
    if (SymbolInstance* graph = subModel->graph) {
        // The window has to go before the graph it shows is freed below.
        tq::CloseGraphWindowKeepingGraph(graph);
        if (root != nullptr && root->graph != nullptr)
            tq::LeaveRootGraphFamily(graph);
        tq::FreeGraphWithSymbols(graph);
        // The record may live on under a deletion mark, so it must not keep a pointer to the freed
        // graph.
        subModel->graph = nullptr;
    }
    ClearArray(&subModel->objects);
    // The mark is kept only with the build switch on, for a sub-model that is not new, and while
    // the root is not being emptied. In other cases, as with one added and deleted before its new
    // flag went away, the record is freed at once.
    const bool keepMark = IsBuildSwitchConstantsOn() && root != nullptr &&
                          !(root->status & DIAGRAM_MODEL_EMPTYING) && !(subModel->status & MODEL_OBJECT_NEW);
    if (keepMark) {
        subModel->status |= MODEL_OBJECT_DELETED;
    } else {
        // Taken out before it is freed, or the root's list would still point at it.
        if (root != nullptr)
            RemovePointer(&root->subModels, subModel);
        FreeDiagramModel(subModel);
    }
    SetDiagramModified(root, 1);
    return 1;
}

int DeleteAllSubModels(DiagramModel* root) {
    if (root == nullptr || IsSubModelDiagram(root))
        return 0;
    // Each pass marks or frees one: the live ones only ever get fewer.
    for (;;) {
        DiagramModel* live = nullptr;
        // Each pass starts from 0, since the deletion before may have removed an element and
        // shifted the rest. With A marked and B and C live, the passes find B, then C, then
        // nothing.
        for (LONG i = 0; i < root->subModels.count && live == nullptr; ++i) {
            auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i));
            if (IsLiveModel(sub))
                live = sub;
        }
        if (live == nullptr)
            return 1;
        DeleteDiagramSubModel(live);
    }
}

// --- modification -------------------------------------------------------------------

void SetDiagramModified(DiagramModel* model, int on) {
    if (!IsModel(model))
        return;
    if (on) {
        model->status |= DIAGRAM_MODEL_CHANGED | MODEL_OBJECT_MODIFIED;
        if (!gModels.loading)
            model->modified = GetCurrentTimeValue();
    } else {
        // Clears the changed flag alone; MODEL_OBJECT_MODIFIED and the time stay as they are.
        model->status &= ~DIAGRAM_MODEL_CHANGED;
    }
}

// Works from the root down whichever model is passed, and leaves marked sub-models alone.
void SetDiagramTreeModified(DiagramModel* model, int on) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return;
    SetDiagramModified(root, on);
    for (LONG i = 0; i < root->subModels.count; ++i) {
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i));
        if (IsLiveModel(sub))
            SetDiagramModified(sub, on);
    }
}

// Returns the flag bit itself, not 1, so callers test for non-zero.
DWORD IsDiagramModified(const DiagramModel* model) {
    return model != nullptr ? model->status & DIAGRAM_MODEL_CHANGED : 0;
}

int IsDiagramTreeModified(DiagramModel* model) {
    if (!IsModel(model))
        return 0;
    // Changes held in the graph count even when the model's own flag is not set.
    if ((model->status & DIAGRAM_MODEL_CHANGED) || tq::GraphHasChanges(model->graph))
        return 1;
    DiagramModel* root = GetRootDiagramModel(model);
    for (LONG i = 0; root != nullptr && i < root->subModels.count; ++i) {
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i));
        // A marked sub-model is passed over here; DeleteDiagramSubModel has already flagged the
        // root as changed for it.
        if (IsLiveModel(sub) && ((sub->status & DIAGRAM_MODEL_CHANGED) || tq::GraphHasChanges(sub->graph)))
            return 1;
    }
    return 0;
}

/*
 * Creates, looks up, links, marks, removes and frees model objects, which live in a pool of their
 * class and are known by handle. AllocModelObject gives a zeroed record; InitModelObject then
 * gives it an id and enters it in the root model. Links are objects too: they hold their ends by
 * handle while each end lists the link, so removing or freeing an object takes its links along.
 * Removal for an undo keeps the record for RestoreRemovedObject, whereas DeleteModelObjectDefault
 * either frees it at once or leaves it marked as deleted.
 */
#include "diagram/model_objects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/object_names.h"
#include "diagram/object_symbols.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/object_lists.h"
#include "foundation/string_utils.h"

namespace {

std::vector<GraphicObject*> Snapshot(const PointerList* list) {
    std::vector<GraphicObject*> items;
    if (list == nullptr)
        return items;
    items.reserve(static_cast<size_t>(list->count));
    for (LONG i = 0; i < list->count; ++i)
        items.push_back(static_cast<GraphicObject*>(GetPointerAt(list, i)));
    return items;
}

// Clearing the handles makes a second call harmless, as happens when DeleteModelObjectDefault goes
// on to FreeObjectLists.
void FreeTexts(ModelObjectHead* object) {
    if (object->description != nullptr)
        FreeGlobalHandle(object->description);
    if (object->annotation != nullptr)
        FreeGlobalHandle(object->annotation);
    object->description = nullptr;
    object->annotation = nullptr;
}

}  // namespace

GraphicObject* AllocModelObject(DWORD classId) {
    ObjectClassRecord* cls = FindObjectClassRecord(classId);
    if (cls == nullptr)
        return nullptr;
    // The record holds pointer-sized words here, so a class never gets less than it.
    const int size = std::max<int>(cls->instanceSize, sizeof(GraphicObject));
    // The pool is made with the first object of the class; its number is 512 plus the class id, so
    // class 7 uses pool 519.
    if (cls->pool == nullptr) {
        cls->pool =
            FindOrCreateObjectPool(512 + static_cast<int>(classId), size, std::max<int>(cls->perBlock, 1));
        if (cls->pool == nullptr)
            return nullptr;
    }
    DWORD handle = 0;
    void* record = AllocPooledObject(cls->pool, &handle);
    if (record == nullptr)
        return nullptr;
    // A reused slot still holds its last object.
    std::memset(record, 0, static_cast<size_t>(size));
    auto* object = static_cast<GraphicObject*>(record);
    object->handle = handle;
    // Known from here, so that an object whose set-up fails is released by its own class.
    object->classId = static_cast<LONG>(classId);
    object->classIndex = cls->index;
    return object;
}

int InitModelObject(DiagramModel* model, GraphicObject* object, DWORD classId) {
    if (model == nullptr || object == nullptr || classId == 0)
        return 0;
    const ObjectClassRecord* cls = FindObjectClassRecord(classId);
    DiagramModel* root = GetRootDiagramModel(model);
    // Ids come from the root's counter, shared by its sub-models, and do not wrap round: at the
    // limit, or with a negative counter, the object is refused before anything changes.
    if (cls == nullptr || root == nullptr || root->lastObjectId >= kMaxModelObjectId ||
        root->lastObjectId < 0)
        return 0;
    // The counter goes up before use: at 41 the new object gets 42 as both id and file number.
    ++root->lastObjectId;
    SetDiagramModified(root, 1);
    object->fileNumber = root->lastObjectId;
    object->id = root->lastObjectId;
    object->classId = static_cast<LONG>(classId);
    object->kind = MODEL_OBJECT_KIND_PLAIN;
    object->classIndex = cls->index;
    object->numr = 0;
    object->status = MODEL_OBJECT_NEW;
    object->model = root;
    object->links = nullptr;
    object->mainSymbol = nullptr;
    object->extraSymbols = nullptr;
    // While a model loads, the name and code start empty instead of getting defaults.
    if (IsModelLoadingMode()) {
        object->name[0] = '\0';
        object->code[0] = '\0';
    } else {
        SetDefaultObjectNameAndCode(object);
    }
    object->description = nullptr;
    object->annotation = nullptr;
    // The object may be in the root's list already, and it must not be entered twice.
    if (IndexOfDiagramObject(root, object) < 0)
        AddDiagramObject(root, object);
    return 1;
}

int InitLinkObject(DiagramModel* model, GraphicObject* object, DWORD classId, GraphicObject* endA,
                   GraphicObject* endB) {
    if (!InitModelObject(model, object, classId))
        return 0;
    object->kind = MODEL_OBJECT_KIND_LINK;
    // SetLinkEnds first unhooks the link from its present ends, so stale handles here could take
    // it out of unrelated objects' lists.
    object->endA = 0;
    object->endB = 0;
    return SetLinkEnds(object, endA, endB);
}

GraphicObject* CreateModelObject(DiagramModel* model, DWORD classId) {
    GraphicObject* object = AllocModelObject(classId);
    if (object != nullptr && !InitModelObject(model, object, classId)) {
        FreeModelObject(object);
        return nullptr;
    }
    return object;
}

GraphicObject* CreateLinkObject(DiagramModel* model, DWORD classId, GraphicObject* endA,
                                GraphicObject* endB) {
    GraphicObject* object = AllocModelObject(classId);
    if (object != nullptr && !InitLinkObject(model, object, classId, endA, endB)) {
        FreeModelObject(object);
        return nullptr;
    }
    return object;
}

int CopyObjectNameAndTexts(ModelObjectHead* target, const ModelObjectHead* source) {
    // Copying onto itself is refused, as freeing the target's texts below would destroy the
    // source's before they are duplicated.
    if (target == nullptr || source == nullptr || target == source)
        return 0;
    CopyStringN(target->name, source->name, 30);
    CopyStringN(target->code, source->code, 30);
    FreeTexts(target);
    target->description = DuplicateGlobalText(source->description);
    target->annotation = DuplicateGlobalText(source->annotation);
    return 1;
}

GraphicObject* GraphicObjectFromHandle(DWORD handle) {
    if (handle == 0)
        return nullptr;
    auto* object = static_cast<GraphicObject*>(GetPooledObject(handle));
    // Handles are shared with every other pooled record: only one of an object pool counts.
    const ObjectClassRecord* cls = object != nullptr ? GetObjectClassOfObject(object) : nullptr;
    if (cls == nullptr || cls->pool == nullptr || !IsAddressInPoolBlock(cls->pool, object) ||
        object->handle != handle)
        return nullptr;
    return object;
}

int IsModelObjectHandleValid(const GraphicObject* object) {
    // The address must be a pooled one before its handle is read; the handle must then lead back
    // to the same record.
    return object != nullptr && IsPooledAddress(object) && GetPooledObject(object->handle) == object ? 1 : 0;
}

int FreeModelObject(GraphicObject* object) {
    if (!IsModelObjectHandleValid(object))
        return 0;
    const ObjectClassRecord* cls = GetObjectClassOfObject(object);
    // A class with its own release takes over the whole job; the default serves the others.
    if (cls != nullptr && cls->ReleaseObject != nullptr)
        return cls->ReleaseObject(object);
    return DeleteModelObjectDefault(object);
}

int FreeModelObjectByHandle(DWORD handle) {
    return FreeModelObject(GraphicObjectFromHandle(handle));
}

int FreePooledModelObject(GraphicObject* object) {
    if (object == nullptr)
        return 0;
    // Class data goes first, while the record and its lists are still there, and the slot last,
    // since its handle is read from the record.
    FreeObjectClassData(object);
    FreeObjectLists(object);
    FreePooledObject(object->handle);
    return 1;
}

void FreeObjectClassData(GraphicObject* object) {
    const ObjectClassRecord* cls = GetObjectClassOfObject(object);
    if (cls != nullptr && cls->FreeObjectData != nullptr)
        cls->FreeObjectData(object);
}

void FreeObjectLists(GraphicObject* object) {
    if (object == nullptr)
        return;
    if (object->links != nullptr)
        DestroyArray(object->links);
    if (object->extraSymbols != nullptr)
        DestroyArray(object->extraSymbols);
    object->links = nullptr;
    object->extraSymbols = nullptr;
    FreeTexts(object);
}

int CanFreeObjectAtOnce(const GraphicObject* object) {
    if (object == nullptr || object->model == nullptr)
        return 1;
    // A record is kept with a deleted mark only if the build switch is on, the model is not being
    // emptied and the object is not new. An object with the new flag is thus freed at once, and so
    // is one without a model.
    const bool keepMark = IsBuildSwitchConstantsOn() && !(object->model->status & DIAGRAM_MODEL_EMPTYING) &&
                          !(object->status & MODEL_OBJECT_NEW);
    return keepMark ? 0 : 1;
}

int DeleteModelObjectDefault(ModelObjectHead* head) {
    if (head == nullptr)
        return 0;
    // The cast below is for objects other than models; a model is left alone, with success
    // reported.
    if (head->kind == MODEL_OBJECT_KIND_MODEL)
        return 1;
    auto* object = static_cast<GraphicObject*>(head);
    // Saved here because the record may be gone when the model is marked modified at the end.
    DiagramModel* model = object->model;
    const int freeNow = CanFreeObjectAtOnce(object);
    if (freeNow) {
        if (model != nullptr) {
            DiagramModel* root = GetRootDiagramModel(model);
            RemoveDiagramObject(root, object);
            for (LONG i = 0; root != nullptr && i < root->subModels.count; ++i)
                RemoveObjectFromDiagram(static_cast<DiagramModel*>(GetPointerAt(&root->subModels, i)), object,
                                        1);
        }
        if (object->kind == MODEL_OBJECT_KIND_LINK)
            ClearLinkEnds(object);
    } else {
        // Without the undoable flag RestoreRemovedObject refuses the object, so this deletion
        // cannot be taken back that way although the record stays.
        object->status = (object->status | MODEL_OBJECT_DELETED) & ~MODEL_OBJECT_UNDOABLE;
    }
    // DeleteObjectLinks asks CanFreeObjectAtOnce again; the deleted mark set above does not enter
    // into that test.
    DeleteObjectLinks(object);
    DeleteObjectSymbols(object);
    FreeObjectClassData(object);
    FreeTexts(object);
    if (freeNow) {
        FreeObjectLists(object);
        FreePooledObject(object->handle);
    }
    if (model != nullptr)
        SetDiagramModified(model, 1);
    return 1;
}

void MarkObjectNew(ModelObjectHead* object) {
    if (object == nullptr)
        return;
    object->status |= MODEL_OBJECT_NEW;
    // The cast holds for objects other than models, so a model gets the flag alone.
    if (object->kind != MODEL_OBJECT_KIND_MODEL)
        SetDiagramModified(static_cast<GraphicObject*>(object)->model, 1);
}

void MarkObjectModified(ModelObjectHead* object) {
    if (object == nullptr)
        return;
    object->status |= MODEL_OBJECT_MODIFIED;
    if (object->kind != MODEL_OBJECT_KIND_MODEL)
        SetDiagramModified(static_cast<GraphicObject*>(object)->model, 1);
}

void MarkObjectDeleted(ModelObjectHead* object) {
    if (object == nullptr)
        return;
    object->status |= MODEL_OBJECT_DELETED;
    if (object->kind != MODEL_OBJECT_KIND_MODEL)
        SetDiagramModified(static_cast<GraphicObject*>(object)->model, 1);
}

void ClearObjectNewFlag(ModelObjectHead* object) {
    if (object != nullptr)
        object->status &= ~MODEL_OBJECT_NEW;
}

// --- links --------------------------------------------------------------------------

int SetLinkEnds(GraphicObject* link, GraphicObject* endA, GraphicObject* endB) {
    if (link == nullptr)
        return 0;
    ClearLinkEnds(link);
    if (endA != nullptr)
        AddLinkToObject(endA, link);
    // A link with both ends on one object is listed there once.
    if (endB != nullptr && endB != endA)
        AddLinkToObject(endB, link);
    link->endA = endA != nullptr ? endA->handle : 0;
    link->endB = endB != nullptr ? endB->handle : 0;
    return 1;
}

int ClearLinkEnds(GraphicObject* link) {
    if (link == nullptr)
        return 0;
    // Ends are looked up by handle, so one that no longer resolves is passed over.
    GraphicObject* a = GraphicObjectFromHandle(link->endA);
    GraphicObject* b = GraphicObjectFromHandle(link->endB);
    if (a != nullptr)
        RemoveLinkFromObject(a, link);
    if (b != nullptr && b != a)
        RemoveLinkFromObject(b, link);
    link->endA = 0;
    link->endB = 0;
    return 1;
}

int AddLinkToObject(GraphicObject* object, GraphicObject* link) {
    if (object == nullptr || link == nullptr)
        return 0;
    if (object->links == nullptr) {
        object->links = CreatePointerList(0, 4);
        if (object->links == nullptr)
            return 0;
    }
    // Adding a link twice succeeds without a second entry, so a single removal is enough to take
    // it off.
    if (IndexOfPointer(object->links, link) >= 0)
        return 1;
    return AppendPointer(object->links, link);
}

int RemoveLinkFromObject(GraphicObject* object, GraphicObject* link) {
    if (object == nullptr || link == nullptr || object->links == nullptr)
        return 0;
    return RemovePointer(object->links, link);
}

int DeleteObjectLinks(GraphicObject* object) {
    if (object == nullptr || object->links == nullptr)
        return 0;
    const int freeNow = CanFreeObjectAtOnce(object);
    // Freeing a link changes the lists of its ends, this one among them: walk a copy.
    for (GraphicObject* link : Snapshot(object->links)) {
        if (freeNow)
            RemovePointer(object->links, link);
        // A link of a link may have gone with an earlier one.
        if (!IsModelObjectHandleValid(link))
            continue;
        // The switch is global state, so it is off only while this link is freed and then put
        // back.
        const int included = GetIncludeDeletedObjects();
        SetIncludeDeletedObjects(0);
        FreeModelObject(link);
        SetIncludeDeletedObjects(included);
    }
    // A kept object holds on to the list while links are still in it; otherwise the list is
    // destroyed.
    if (freeNow || object->links->count == 0) {
        DestroyArray(object->links);
        object->links = nullptr;
    }
    return 1;
}

// --- removal with undo --------------------------------------------------------------

int RemoveObjectWithUndo(GraphicObject* object) {
    if (object == nullptr || (object->status & MODEL_OBJECT_DELETED))
        return 0;
    // The flags are set before the recursion, so a path of links leading back here stops at the
    // check above. The undoable flag is what RestoreRemovedObject later goes by.
    object->status |= MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE;
    if (object->mainSymbol != nullptr)
        DeleteSymbolForUndo(object->mainSymbol);
    if (object->extraSymbols != nullptr) {
        for (LONG i = 0; i < object->extraSymbols->count; ++i)
            DeleteSymbolForUndo(static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i)));
    }
    for (GraphicObject* link : Snapshot(object->links)) {
        if (!(link->status & MODEL_OBJECT_DELETED))
            RemoveObjectWithUndo(link);
    }
    return 1;
}

int RestoreRemovedObject(GraphicObject* object) {
    if (object == nullptr || !(object->status & MODEL_OBJECT_UNDOABLE))
        return 0;
    // Cleared before the links are restored, so a path leading back here ends at the check above
    // instead of recursing again.
    object->status &= ~(MODEL_OBJECT_DELETED | MODEL_OBJECT_UNDOABLE);
    if (object->mainSymbol != nullptr)
        RestoreDeletedSymbol(object->mainSymbol, 1);
    if (object->extraSymbols != nullptr) {
        for (LONG i = 0; i < object->extraSymbols->count; ++i)
            RestoreDeletedSymbol(static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i)), 1);
    }
    const int included = GetIncludeDeletedObjects();
    for (GraphicObject* link : Snapshot(object->links)) {
        // Links are restored with deleted objects included; a nested call puts back the value it
        // found, and the caller's own returns after the loop.
        SetIncludeDeletedObjects(1);
        RestoreRemovedObject(link);
    }
    SetIncludeDeletedObjects(included);
    return 1;
}

/*
 * Keeps lists of model objects consistent with the links between them, and gives sub-models the
 * links whose ends they hold. CloseObjectListOverLinks first settles the links already listed, by
 * dropping them or by adding their ends, and then adds links between members. The setting read
 * through GetIncludeDeletedObjects is shared by these walks: while it is on, deleted objects count
 * as live, though AddLinkToSubModelIfEndsIn still refuses a deleted link.
 */
#include "diagram/link_closure.h"

#include <initializer_list>

#include "diagram/object_classes.h"
#include "foundation/object_lists.h"

namespace {

bool IsLiveLink(const GraphicObject* object) {
    return object != nullptr && object->kind == MODEL_OBJECT_KIND_LINK &&
           (GetIncludeDeletedObjects() || !(object->status & MODEL_OBJECT_DELETED));
}

bool IsLive(const GraphicObject* object) {
    return object != nullptr && (GetIncludeDeletedObjects() || !(object->status & MODEL_OBJECT_DELETED));
}

bool ClassListed(DWORD classId, int count, const DWORD* ids) {
    // An absent or empty class list means no filter, so any class passes.
    if (count <= 0 || ids == nullptr)
        return true;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == classId)
            return true;
    }
    return false;
}

}  // namespace

int DropLinksWithMissingEnds(PointerList* list) {
    if (list == nullptr)
        return 0;
    int removed = 0;
    // Goes from the back, so a removal shifts only entries already visited. With A and a link from
    // A to B listed, and B existing but not listed, the link goes and the result is 1.
    for (LONG i = list->count - 1; i >= 0; --i) {
        auto* link = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if (!IsLiveLink(link))
            continue;
        bool outside = false;
        for (DWORD end : {link->endA, link->endB}) {
            const GraphicObject* object = GraphicObjectFromHandle(end);
            if (object != nullptr && IndexOfPointer(list, object) < 0)
                outside = true;
        }
        if (outside) {
            RemoveArrayElement(list, i);
            removed = 1;
        }
    }
    return removed;
}

int AddLinkEndsToList(PointerList* list) {
    if (list == nullptr)
        return 0;
    int added = 0;
    // Ends appended here are not links to follow in turn: the count is taken first.
    const LONG count = list->count;
    for (LONG i = 0; i < count; ++i) {
        auto* link = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if (!IsLiveLink(link))
            continue;
        for (DWORD end : {link->endA, link->endB}) {
            GraphicObject* object = GraphicObjectFromHandle(end);
            if (object != nullptr && IndexOfPointer(list, object) < 0 && AppendPointer(list, object))
                added = 1;
        }
    }
    return added;
}

int AddLinksToObjectList(GraphicObject* object, PointerList* list, int classCount, const DWORD* classIds) {
    if (object == nullptr || list == nullptr || object->links == nullptr)
        return 0;
    int counted = 0;
    // The count is taken first, so links appended below are not scanned as entries. Because the
    // object itself is skipped as an entry, a link from it to itself is not added here.
    const LONG count = list->count;
    for (LONG i = 0; i < count; ++i) {
        auto* entry = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if (entry == object || !IsLive(entry) || entry->kind == MODEL_OBJECT_KIND_LINK)
            continue;
        for (LONG j = 0; j < object->links->count; ++j) {
            auto* link = static_cast<GraphicObject*>(GetPointerAt(object->links, j));
            if (!IsLiveLink(link) || (link->endA != entry->handle && link->endB != entry->handle))
                continue;
            if (!ClassListed(static_cast<DWORD>(link->classId), classCount, classIds))
                continue;
            if (IndexOfPointer(list, link) < 0)
                AppendPointer(list, link);
            // Also set for a link that was already listed: 1 means that a matching link exists,
            // not that the list grew.
            counted = 1;
        }
    }
    return counted;
}

int CloseObjectListOverLinks(PointerList* list, int classCount, const DWORD* classIds, int addEnds) {
    if (list == nullptr)
        return 0;
    if (addEnds)
        AddLinkEndsToList(list);
    else
        DropLinksWithMissingEnds(list);
    // The count is read anew on each pass, so links just added are visited too. With A, B and a
    // link between them, A brings in the link and B finds it listed already. The class filter
    // applies to links added here, not to those listed before.
    for (LONG i = 0; i < list->count; ++i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(list, i));
        if (IsLive(object))
            AddLinksToObjectList(object, list, classCount, classIds);
    }
    return 1;
}

int AddLinkToSubModelIfEndsIn(DiagramModel* subModel, GraphicObject* link) {
    if (subModel == nullptr || link == nullptr || link->kind != MODEL_OBJECT_KIND_LINK ||
        (link->status & MODEL_OBJECT_DELETED))
        return 0;
    const ObjectClassRecord* cls = FindObjectClassRecord(static_cast<DWORD>(link->classId));
    // A link whose class has no record, or has startsWithVowel unset, is not taken.
    if (cls == nullptr || !cls->startsWithVowel)
        return 0;
    for (DWORD end : {link->endA, link->endB}) {
        const GraphicObject* object = GraphicObjectFromHandle(end);
        // An end that no longer resolves does not keep the link out, but one that resolves must be
        // in the sub-model's own list.
        if (object != nullptr && !IsObjectInOwnList(subModel, object))
            return 0;
    }
    return AddObjectToSubModel(subModel, link);
}

int AddObjectLinksToSubModel(DiagramModel* subModel, GraphicObject* object) {
    if (subModel == nullptr || object == nullptr || object->links == nullptr)
        return 0;
    for (LONG i = 0; i < object->links->count; ++i) {
        auto* link = static_cast<GraphicObject*>(GetPointerAt(object->links, i));
        if (IsLive(link))
            AddLinkToSubModelIfEndsIn(subModel, link);
    }
    return 1;
}

int AddLinksToSubModel(DiagramModel* model) {
    if (!IsSubModelDiagram(model))
        return 1;
    DiagramModel* root = GetRootDiagramModel(model);
    // Walks the root's list because a link to be taken may not be in the sub-model yet. Objects
    // that are not links are turned away by the callee.
    for (LONG i = 0; root != nullptr && i < root->objects.count; ++i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(&root->objects, i));
        if (IsLive(object))
            AddLinkToSubModelIfEndsIn(model, object);
    }
    return 1;
}

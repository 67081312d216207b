/*
 * Reads and writes names and codes and finds the object of a class that holds a given one. The
 * finders share one walk over the root model's live objects, even when asked from a sub-model, and
 * differ only in the test they pass to it. MakeObjectNameAndCodeUnique builds on them, trying
 * candidates until no other object matches.
 */
#include "diagram/model_names.h"

#include <cstdio>
#include <cstring>

#include "foundation/object_lists.h"
#include "foundation/string_utils.h"

namespace {

constexpr int kFieldChars = 30;

// Both texts are folded in copies, which leaves the caller's strings as they are; what follows the
// 30th character does not count.
bool SameFolded(const char* a, const char* b) {
    char x[kFieldChars + 1];
    char y[kFieldChars + 1];
    CopyStringN(x, a, kFieldChars);
    CopyStringN(y, b, kFieldChars);
    return std::strcmp(UpperCaseFolded(x), UpperCaseFolded(y)) == 0;
}

template <class Match>
GraphicObject* FindInRoot(DiagramModel* model, DWORD classId, const GraphicObject* skip, Match match) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return nullptr;
    PointerList* list = &root->objects;
    // The list has a shared cursor: it is saved so that a caller in the middle of walking the same
    // list keeps its place, and the loop below has no return that would skip restoring it.
    PushArrayCursor(list);
    RewindArray(list);
    GraphicObject* found = nullptr;
    while (found == nullptr) {
        auto* object = static_cast<GraphicObject*>(NextLiveObjectOfClass(list, static_cast<LONG>(classId)));
        if (object == nullptr)
            break;
        if (object != skip && match(object))
            found = object;
    }
    PopArrayCursor(list);
    return found;
}

// One pass of MakeObjectNameAndCodeUnique over the name or the code.
bool MakeFieldUnique(DiagramModel* model, GraphicObject* object, char* field, bool byName) {
    char own[kFieldChars + 1];
    char candidate[kFieldChars + 1];
    CopyStringN(own, field, kFieldChars);
    CopyStringN(candidate, field, kFieldChars);
    const DWORD classId = static_cast<DWORD>(object->classId);
    bool changed = false;
    for (int n = 2;; ++n) {
        GraphicObject* holder = byName ? FindDiagramObjectByName(model, classId, object, candidate)
                                       : FindDiagramObjectByCode(model, classId, object, candidate);
        if (holder == nullptr)
            break;
        char suffix[16];
        const int length = std::snprintf(suffix, sizeof suffix, "%d", n);
        // The number goes on the original text, so ENTITY_1 tries ENTITY_12 and then ENTITY_13,
        // not ENTITY_123. The text is cut to leave room for the digits: a full 30 characters keep
        // 29 for 2 to 9 and 28 from 10 on.
        CopyStringN(candidate, own, kFieldChars - length);
        std::strcat(candidate, suffix);
        changed = true;
    }
    if (changed)
        CopyStringN(field, candidate, kFieldChars);
    return changed;
}

}  // namespace

int GetObjectName(const ModelObjectHead* object, char* buffer) {
    if (object == nullptr || buffer == nullptr)
        return 0;
    CopyStringN(buffer, object->name, kFieldChars);
    return 1;
}

int GetObjectCode(const ModelObjectHead* object, char* buffer) {
    if (object == nullptr || buffer == nullptr)
        return 0;
    CopyStringN(buffer, object->code, kFieldChars);
    return 1;
}

int SetObjectName(ModelObjectHead* object, const char* text) {
    if (object == nullptr || text == nullptr)
        return 0;
    CopyStringN(object->name, text, kFieldChars);
    return 1;
}

int SetObjectCode(ModelObjectHead* object, const char* text) {
    if (object == nullptr || text == nullptr)
        return 0;
    CopyStringN(object->code, text, kFieldChars);
    return 1;
}

GraphicObject* FindDiagramObjectByName(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                       const char* name) {
    if (name == nullptr)
        return nullptr;
    return FindInRoot(model, classId, skip,
                      [name](const GraphicObject* o) { return SameFolded(o->name, name); });
}

GraphicObject* FindDiagramObjectByCode(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                       const char* code) {
    if (code == nullptr)
        return nullptr;
    return FindInRoot(model, classId, skip,
                      [code](const GraphicObject* o) { return std::strcmp(o->code, code) == 0; });
}

GraphicObject* FindLinkObjectByCode(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                    const GraphicObject* endA, const GraphicObject* endB, const char* code) {
    if (code == nullptr)
        return nullptr;
    // An end passed as null matches any link. Ends are compared by handle and by side, so a link
    // from X to Y is not found when asked for as Y to X.
    return FindInRoot(model, classId, skip, [=](const GraphicObject* o) {
        return o->kind == MODEL_OBJECT_KIND_LINK && (endA == nullptr || o->endA == endA->handle) &&
               (endB == nullptr || o->endB == endB->handle) && std::strcmp(o->code, code) == 0;
    });
}

int MakeObjectNameAndCodeUnique(DiagramModel* model, GraphicObject* object, int nameToo) {
    if (model == nullptr || object == nullptr)
        return 0;
    // Code and name are made unique apart from each other, so they can end in different numbers.
    bool changed = MakeFieldUnique(model, object, object->code, false);
    if (nameToo && MakeFieldUnique(model, object, object->name, true))
        changed = true;
    return changed ? 1 : 0;
}

/*
 * Moves one end of a link to another symbol, and deletes a symbol together with its ties to model
 * objects and chains. A move sets the link's end point first, then the symbols' link lists, the
 * stored handle and the path, and only then the link's model object. ReattachLinkEnd carries the
 * move on to related windows, where the symbols are found through the model objects they share.
 * Two further functions find the point where a link meets an end.
 */
#include "diagram/link_bindings.h"

#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/merged_chains.h"
#include "diagram/model_object_calls.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/point_lists.h"

namespace {

bool IsVisible(const SymbolInstance* symbol) {
    return !(symbol->display & SYMBOL_HIDDEN);
}

// The link object follows its symbol: the old end object forgets it unless it is still the
// other end (a link from an object to itself), and the new end's object takes its place.
void MoveLinkObjectEnd(GraphicObject* linkObject, GraphicObject* newEndObject, bool first) {
    if (linkObject == nullptr || !(linkObject->kind & MODEL_OBJECT_KIND_LINK))
        return;
    DWORD& end = first ? linkObject->endA : linkObject->endB;
    const DWORD other = first ? linkObject->endB : linkObject->endA;
    // Removal comes before the addition because this runs again for related windows, when the end
    // may already name the new object. Taking the link off and adding it back keeps it listed,
    // while the reverse order would leave it off.
    if (GraphicObject* oldEndObject = GraphicObjectFromHandle(end)) {
        if (end != other)
            RemoveLinkFromObject(oldEndObject, linkObject);
        MarkObjectModified(oldEndObject);
    }
    if (newEndObject != nullptr) {
        AddLinkToObject(newEndObject, linkObject);
        end = newEndObject->handle;
        MarkObjectModified(newEndObject);
    }
    MarkObjectModified(linkObject);
}

}  // namespace

int ReattachLinkEndSymbol(GraphWindowDocument* document, SymbolInstance* link, SymbolInstance* newEnd,
                          const POINT* point, int first, int redraw) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr || newEnd == nullptr)
        return 0;
    SymbolInstance* source = SymbolFromHandle(l->startHandle);
    SymbolInstance* target = SymbolFromHandle(l->endHandle);
    if (source == nullptr || target == nullptr)
        return 0;
    POINT p;
    if (point != nullptr) {
        p = *point;
    } else {
        LogRect bounds;
        GetSymbolBounds(newEnd, &bounds);
        GetLogRectCentre(&p, &bounds);
    }
    POINT current{};
    if (first ? !GetLinkFirstPoint(link, &current) : !GetLinkLastPoint(link, &current))
        return 0;
    SymbolInstance* oldEnd = first ? source : target;
    SymbolInstance* otherEnd = first ? target : source;
    if (newEnd == oldEnd && current.x == p.x && current.y == p.y)
        return 0;
    ViewPort* view = GetDocumentViewPort(document);
    // Done while the link still has its old path, so that the place it leaves is redrawn. The new
    // path is drawn near the end.
    if (redraw && IsVisible(link))
        RedrawSymbol(view, link);
    if (!IsVisible(newEnd))
        HideSymbol(view, link);
    if (first)
        SetLinkFirstPoint(link, &p);
    else
        SetLinkLastPoint(link, &p);
    // An end moved on its own symbol stays listed there.
    if (newEnd != oldEnd) {
        // Decided on the old handles, before one is overwritten below. A self-link stays listed on
        // its symbol for the end that does not move, and a symbol that already holds the other end
        // is not given the link twice. Moving the start of a link from A to B onto B takes it off
        // A, leaves B's list alone and makes it a link from B to B.
        if (l->startHandle != l->endHandle)
            RemoveLinkFromSymbol(view, oldEnd, link, 0);
        if (newEnd != otherEnd)
            AddLinkToSymbol(newEnd, link);
    }
    (first ? l->startHandle : l->endHandle) = newEnd->handle;
    MarkSymbolModified(oldEnd);
    // Runs after the point and the handle are both stored, so the path is worked out for the new
    // end.
    UpdateLinePath(link);
    MoveLinkObjectEnd(link->object, newEnd->object, first != 0);
    if (SymbolInstance* parent = link->parent) {
        RemoveGroupChild(parent, link);
        InsertLinkIntoGroup(parent, link);
    }
    if (redraw)
        DrawSymbolIfVisible(view, link);
    MarkSymbolModified(link);
    MarkSymbolModified(newEnd);
    return 1;
}

int DeleteSymbolWithBindings(SymbolInstance* symbol) {
    SymbolInstance* parent = symbol != nullptr ? symbol->parent : nullptr;
    if (AsGroupSymbol(parent) == nullptr)
        return 0;
    ViewPort* view = GetSymbolGraphViewPort(symbol);
    std::vector<GraphicObject*> unbound;
    auto unbind = [&unbound](SymbolInstance* s) {
        // The object is noted before the detachment because the sub-model pass further down still
        // needs it. Objects whose handle is not valid are detached but not noted.
        if (IsModelObjectHandleValid(s->object))
            unbound.push_back(s->object);
        DetachSymbolFromObject(s);
    };
    if (symbol->links != nullptr) {
        for (LONG i = 0; i < symbol->links->count; ++i) {
            auto* link = static_cast<SymbolInstance*>(GetPointerAt(symbol->links, i));
            if (link->object != nullptr)
                unbind(link);
        }
    }
    if (symbol->object != nullptr)
        unbind(symbol);
    // The symbol leaves its chain while it still exists and has its parent, ahead of the deletion
    // at the end.
    if (symbol->display & (SYMBOL_CHAIN_HEAD | SYMBOL_CHAIN_MEMBER)) {
        DetachChainLinks(view, symbol);
        UnjoinMergedSymbol(symbol);
    }
    // In a sub-model the objects leave its own list with their symbols there, unless a merged
    // copy still shows one.
    DiagramModel* model = tq::GraphModelOf(parent);
    if (model != nullptr && IsSubModelDiagram(model)) {
        for (GraphicObject* object : unbound) {
            // Relies on the unbinding above. The symbol is still a child of the graph at this
            // point, so it must have given up its object already for the search to find only other
            // symbols that show it.
            if (GetObjectSymbolInGraph(object, parent) == nullptr)
                RemoveObjectFromDiagram(model, object, 1);
        }
    }
    DeleteGroupChild(view, parent, symbol);
    return 1;
}

namespace {

GraphicObject* EndObject(GraphicObject* linkObject, bool first) {
    if (linkObject == nullptr || (linkObject->kind & MODEL_OBJECT_KIND_LINK) == 0)
        return nullptr;
    return GraphicObjectFromHandle(first ? linkObject->endA : linkObject->endB);
}

int LinkAnchor(GraphWindowDocument* document, SymbolInstance* link, POINT* point, bool start) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (document == nullptr || l == nullptr || point == nullptr)
        return 0;
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(link);
    auto slot = cls != nullptr ? (start ? cls->ops.LinkStartPoint : cls->ops.LinkEndPoint) : nullptr;
    // When the class has its own slot, that slot's result is final, even if it is 0. The centre of
    // the end's bounds is used only when there is no slot.
    if (slot != nullptr)
        return slot(document, link, point);
    SymbolInstance* end = SymbolFromHandle(start ? l->startHandle : l->endHandle);
    if (end == nullptr)
        return 0;
    LogRect bounds;
    GetSymbolBounds(end, &bounds);
    GetLogRectCentre(point, &bounds);
    return 1;
}

}  // namespace

int ReattachLinkEnd(GraphWindowDocument* document, SymbolInstance* link, SymbolInstance* newEnd,
                    const POINT* point, int first) {
    if (link == nullptr || newEnd == nullptr || point == nullptr)
        return 0;
    GraphicObject* linkObject = link->object;
    // Both end objects are read before the move, which rewrites the ends held by the link object.
    // The move's result is not looked at, so related windows are updated even when nothing changed
    // here.
    GraphicObject* endA = EndObject(linkObject, true);
    GraphicObject* endB = EndObject(linkObject, false);
    GraphicObject* newEndObject = newEnd->object;
    ReattachLinkEndSymbol(document, link, newEnd, point, first, 1);
    ReattachLinkInRelatedWindows(document, 0, linkObject, endA, endB, newEndObject, first);
    return 1;
}

void ReattachLinkInRelatedWindows(GraphWindowDocument* document, int includeSelf, GraphicObject* linkObject,
                                  GraphicObject* endObjectA, GraphicObject* endObjectB,
                                  GraphicObject* newEndObject, int first) {
    if (document == nullptr)
        return;
    GraphWindowDocument* owning = GetOwningDocument(document);
    // The owning window is handled here and left out of the list below, so it is not changed
    // twice.
    if (owning != document || includeSelf)
        ReattachLinkInWindow(owning, document, linkObject, endObjectA, endObjectB, newEndObject, first);
    // The family is listed before any window changes, so that no change can lose the walk.
    std::vector<GraphWindowDocument*> windows;
    if (SymbolInstance* graph = owning->graph) {
        // NextRelatedGraph keeps its position between calls, so the walk must start with a reset.
        ResetRelatedGraphCursor(graph);
        while (SymbolInstance* other = NextRelatedGraph(graph)) {
            GraphSymbol* g = AsGraphSymbol(other);
            if (g != nullptr && g->windowDocument != nullptr && g->windowDocument != owning)
                windows.push_back(g->windowDocument);
        }
    }
    for (GraphWindowDocument* w : windows) {
        if (w != document || includeSelf)
            ReattachLinkInWindow(w, document, linkObject, endObjectA, endObjectB, newEndObject, first);
    }
}

void ReattachLinkInWindow(GraphWindowDocument* document, GraphWindowDocument* sourceDocument,
                          GraphicObject* linkObject, GraphicObject* endObjectA, GraphicObject* endObjectB,
                          GraphicObject* newEndObject, int first) {
    // endObjectA and endObjectB are only tested for null. A link whose ends did not both resolve
    // is left alone in this window.
    if (document == nullptr || sourceDocument == nullptr || linkObject == nullptr || endObjectA == nullptr ||
        endObjectB == nullptr || newEndObject == nullptr || document->model == nullptr)
        return;
    SymbolInstance* link = GetObjectSymbolInModel(linkObject, document->model);
    if (link == nullptr)
        return;
    SymbolInstance* end = GetObjectSymbolInModel(newEndObject, document->model);
    if (end == nullptr) {
        // This window does not show the new end, so it cannot show the link either.
        DeleteSymbolWithBindings(link);
        return;
    }
    // The source window's point is not reused, since the symbol may lie elsewhere in this window.
    // The end goes to the centre of the symbol found here.
    LogRect bounds;
    GetSymbolBounds(end, &bounds);
    POINT centre;
    GetLogRectCentre(&centre, &bounds);
    ReattachLinkEndSymbol(document, link, end, &centre, first, 1);
}

int GetLinkStartAnchor(GraphWindowDocument* document, SymbolInstance* link, POINT* point) {
    return LinkAnchor(document, link, point, true);
}

int GetLinkEndAnchor(GraphWindowDocument* document, SymbolInstance* link, POINT* point) {
    return LinkAnchor(document, link, point, false);
}

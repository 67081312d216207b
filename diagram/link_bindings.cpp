#include "diagram/link_bindings.h"

#include <vector>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/merged_chains.h"
#include "diagram/model_object_calls.h"
#include "diagram/point_lists.h"

namespace {

bool IsVisible(const SymbolInstance* symbol) {
    return !(symbol->display & SYMBOL_HIDDEN);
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
        if (l->startHandle != l->endHandle)
            RemoveLinkFromSymbol(view, oldEnd, link, 0);
        if (newEnd != otherEnd)
            AddLinkToSymbol(newEnd, link);
    }
    (first ? l->startHandle : l->endHandle) = newEnd->handle;
    MarkSymbolModified(oldEnd);
    UpdateLinePath(link);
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
    if (symbol->links != nullptr) {
        for (LONG i = 0; i < symbol->links->count; ++i) {
            auto* link = static_cast<SymbolInstance*>(GetPointerAt(symbol->links, i));
            if (link->object != nullptr)
                DetachSymbolFromObject(link);
        }
    }
    if (symbol->object != nullptr)
        DetachSymbolFromObject(symbol);
    if (symbol->display & (SYMBOL_CHAIN_HEAD | SYMBOL_CHAIN_MEMBER)) {
        DetachChainLinks(view, symbol);
        UnjoinMergedSymbol(symbol);
    }
    DeleteGroupChild(view, parent, symbol);
    return 1;
}

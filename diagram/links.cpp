// Links and their end symbols: the link lists, the end points, and links following a
// symbol that moves.
#include "diagram/links.h"

#include "diagram/point_lists.h"

namespace {

SymbolInstance* LinkAt(const PointerList* list, LONG index) {
    return static_cast<SymbolInstance*>(GetPointerAt(list, index));
}

bool IsHidden(const SymbolInstance* symbol) {
    return (symbol->display & SYMBOL_HIDDEN) != 0;
}

bool IsSelfLink(const PointListSymbol* link) {
    // Only the handles are compared, so a link whose handles were both set to 0 by DetachLinkEnds
    // passes as well.
    return link->startHandle == link->endHandle;
}

LogPoint* FirstPoint(PointListSymbol* link) {
    return PointArrayPoints(&link->points);
}

LogPoint* LastPoint(PointListSymbol* link) {
    LogPoint* points = PointArrayPoints(&link->points);
    return points != nullptr ? points + link->points.count - 1 : nullptr;
}

// The point at the symbol's end of the link: the first for its source, else the last.
LogPoint* PointAt(PointListSymbol* link, const SymbolInstance* symbol) {
    if (symbol == nullptr)
        return nullptr;
    // The source is tested first, so a self-link gives its first point here and Follow has to
    // treat its last point separately.
    if (symbol->handle == link->startHandle)
        return FirstPoint(link);
    if (symbol->handle == link->endHandle)
        return LastPoint(link);
    return nullptr;
}

POINT RectCentre(const SymbolInstance* symbol) {
    POINT centre;
    GetLogRectCentre(&centre, &symbol->rect);
    return centre;
}

// Moves the link's point(s) at the symbol with the given step, routing and repainting it.
template <typename Step>
void Follow(ViewPort* view, SymbolInstance* symbol, int redraw, Step step) {
    if (symbol == nullptr || symbol->links == nullptr)
        return;
    // Repainting needs both a view and redraw; the points and the path are updated without them
    // too.
    const bool repaint = view != nullptr && redraw;
    for (LONG i = 0; i < symbol->links->count; ++i) {
        SymbolInstance* linkSymbol = LinkAt(symbol->links, i);
        PointListSymbol* link = AsLinkSymbol(linkSymbol);
        if (link == nullptr)
            continue;
        const bool visible = !IsHidden(linkSymbol);
        // Called while the points still hold the old position; the second paint below comes after
        // the routing. A hidden link gets neither, though its points still move.
        if (repaint && visible)
            RedrawSymbol(view, linkSymbol);
        // A self-link has one entry in the list, so this single visit has to move both of its
        // ends.
        if (IsSelfLink(link)) {
            if (LogPoint* first = FirstPoint(link)) {
                step(first);
                // With a single point, first and last are the same element and would be moved
                // twice: a dx of 10 would shift it by 20.
                if (link->points.count > 1)
                    step(LastPoint(link));
            }
        } else if (LogPoint* point = PointAt(link, symbol)) {
            step(point);
        }
        // Has to follow the step, since the path is laid out between the moved ends. Hidden links
        // get it too, so that their path fits when they are shown again.
        UpdateLinePath(linkSymbol);
        if (repaint && visible)
            DrawSymbolIfVisible(view, linkSymbol);
    }
}

}  // namespace

// A point list without the link bit gives null, which is how the functions below turn away symbols
// that are no links. The kind is read only after the list was found.
PointListSymbol* AsLinkSymbol(SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    return list != nullptr && (symbol->kind & SYMBOL_KIND_LINK) ? list : nullptr;
}

// --- attachment ---------------------------------------------------------------------

int AttachLinkEnds(SymbolInstance* link, SymbolInstance* source, SymbolInstance* target) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr || source == nullptr || target == nullptr)
        return 0;
    // The old ends are released first, while the link still names them by handle. A failure
    // further down therefore leaves the link with both handles 0, not with its former ends.
    DetachLinkEnds(link);
    if (!AddLinkToSymbol(source, link))
        return 0;
    // The target is skipped when it is also the source, which keeps a self-link to one entry. If
    // the target's list cannot take the link, the source's entry is taken back, as the link will
    // not name that symbol.
    if (target->handle != source->handle && !AddLinkToSymbol(target, link)) {
        RemoveLinkFromSymbol(nullptr, source, link, 0);
        return 0;
    }
    l->startHandle = source->handle;
    l->endHandle = target->handle;
    return 1;
}

int DetachLinkEnds(SymbolInstance* link) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr)
        return 0;
    if (SymbolInstance* source = SymbolFromHandle(l->startHandle))
        RemoveLinkFromSymbol(nullptr, source, link, 0);
    // The single entry of a self-link has already gone with the source.
    if (l->endHandle != l->startHandle) {
        if (SymbolInstance* target = SymbolFromHandle(l->endHandle))
            RemoveLinkFromSymbol(nullptr, target, link, 0);
    }
    // Cleared last, because both lookups above need the handles.
    l->startHandle = 0;
    l->endHandle = 0;
    return 1;
}

int AddLinkToSymbol(SymbolInstance* symbol, SymbolInstance* link) {
    if (symbol == nullptr || link == nullptr)
        return 0;
    // The list is made when the first link arrives; until then the pointer is null, which the
    // functions walking the list test for.
    if (symbol->links == nullptr) {
        SetNextArrayStorageKind(1);
        symbol->links = CreatePointerList(2, 2);
        if (symbol->links == nullptr)
            return 0;
    }
    // A link already listed counts as success and is not added again; with two entries Follow
    // would move its point twice for one move of the symbol.
    if (IndexOfPointer(symbol->links, link) >= 0)
        return 1;
    return AppendPointer(symbol->links, link);
}

// Gives 1 even when the link was not in the list, since the result of RemovePointer is not looked
// at. The handles in the link stay as they are, an emptied list stays allocated, and the view is
// used only with hide.
int RemoveLinkFromSymbol(ViewPort* view, SymbolInstance* symbol, SymbolInstance* link, int hide) {
    if (symbol == nullptr || link == nullptr || symbol->links == nullptr)
        return 0;
    RemovePointer(symbol->links, link);
    if (hide)
        HideSymbol(view, link);
    return 1;
}

int DeleteAttachedLinks(ViewPort* view, SymbolInstance* symbol, int redraw) {
    if (symbol == nullptr)
        return 0;
    if (symbol->links == nullptr)
        return 1;
    // Each pass takes entry 0 out before its link is deleted, so the list does not keep a pointer
    // to a deleted link and the loop comes to an end. The list pointer is read anew on each pass.
    while (symbol->links != nullptr && symbol->links->count > 0) {
        SymbolInstance* link = LinkAt(symbol->links, 0);
        RemoveArrayElement(symbol->links, 0);
        // Hiding comes before the deletion because it still needs the link; without redraw it gets
        // no view.
        HideSymbol(redraw ? view : nullptr, link);
        DeleteSymbol(link);
    }
    if (symbol->links != nullptr)
        DestroyArray(symbol->links);
    symbol->links = nullptr;
    return 1;
}

int DeleteAttachedLinksWithUndo(ViewPort* view, SymbolInstance* symbol, int keep) {
    if (symbol == nullptr)
        return 0;
    // This loop itself takes nothing out of the list and frees nothing, unlike
    // DeleteAttachedLinks.
    for (LONG i = 0; symbol->links != nullptr && i < symbol->links->count; ++i)
        DeleteSymbolWithUndo(view, LinkAt(symbol->links, i), keep);
    return 1;
}

int EraseAttachedLinks(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    for (LONG i = 0; symbol->links != nullptr && i < symbol->links->count; ++i) {
        SymbolInstance* link = LinkAt(symbol->links, i);
        // The link is only hidden and stays attached, so ShowAttachedLinks can find it again.
        if (!IsHidden(link))
            HideSymbol(view, link);
    }
    return 1;
}

int ShowAttachedLinks(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    for (LONG i = 0; symbol->links != nullptr && i < symbol->links->count; ++i) {
        SymbolInstance* link = LinkAt(symbol->links, i);
        // A link deleted for an undo stays out of sight until the undo brings it back.
        if (!IsHidden(link) || (link->state & SYMBOL_STATE_DELETED))
            continue;
        // For a self-link the other end is the symbol itself, so the symbol has to be visible
        // before this is called or its loop stays hidden.
        const SymbolInstance* other = SymbolFromHandle(GetLinkOtherEnd(link, symbol));
        if (other != nullptr && !IsHidden(other))
            ShowSymbol(view, link);
    }
    return 1;
}

// --- end points ---------------------------------------------------------------------

DWORD GetLinkStartHandle(const SymbolInstance* link) {
    const PointListSymbol* l = AsLinkSymbol(const_cast<SymbolInstance*>(link));
    return l != nullptr ? l->startHandle : 0;
}

DWORD GetLinkEndHandle(const SymbolInstance* link) {
    const PointListSymbol* l = AsLinkSymbol(const_cast<SymbolInstance*>(link));
    return l != nullptr ? l->endHandle : 0;
}

DWORD GetLinkOtherEnd(const SymbolInstance* link, const SymbolInstance* symbol) {
    const PointListSymbol* l = AsLinkSymbol(const_cast<SymbolInstance*>(link));
    if (l == nullptr || symbol == nullptr)
        return 0;
    // For a link from handle 7 to handle 9, symbol 7 gives 9 and symbol 9 gives 7. A self-link
    // gives the symbol's own handle, a symbol at neither end gives 0.
    if (symbol->handle == l->startHandle)
        return l->endHandle;
    if (symbol->handle == l->endHandle)
        return l->startHandle;
    return 0;
}

int GetLinkFirstPoint(SymbolInstance* link, POINT* out) {
    PointListSymbol* l = AsLinkSymbol(link);
    const LogPoint* point = l != nullptr ? FirstPoint(l) : nullptr;
    if (point == nullptr || out == nullptr)
        return 0;
    *out = *point;
    return 1;
}

int GetLinkLastPoint(SymbolInstance* link, POINT* out) {
    PointListSymbol* l = AsLinkSymbol(link);
    const LogPoint* point = l != nullptr ? LastPoint(l) : nullptr;
    if (point == nullptr || out == nullptr)
        return 0;
    *out = *point;
    return 1;
}

// Only the stored point changes: unlike Follow, neither this nor the other two setters route the
// path or repaint the link.
int SetLinkFirstPoint(SymbolInstance* link, const POINT* point) {
    PointListSymbol* l = AsLinkSymbol(link);
    LogPoint* first = l != nullptr ? FirstPoint(l) : nullptr;
    if (first == nullptr || point == nullptr)
        return 0;
    *first = *point;
    return 1;
}

int SetLinkLastPoint(SymbolInstance* link, const POINT* point) {
    PointListSymbol* l = AsLinkSymbol(link);
    LogPoint* last = l != nullptr ? LastPoint(l) : nullptr;
    if (last == nullptr || point == nullptr)
        return 0;
    *last = *point;
    return 1;
}

int GetLinkPointAtSymbol(SymbolInstance* link, const SymbolInstance* symbol, POINT* out) {
    PointListSymbol* l = AsLinkSymbol(link);
    const LogPoint* point = l != nullptr ? PointAt(l, symbol) : nullptr;
    if (point == nullptr || out == nullptr)
        return 0;
    *out = *point;
    return 1;
}

int SetLinkPointAtSymbol(SymbolInstance* link, const SymbolInstance* symbol, const POINT* point) {
    PointListSymbol* l = AsLinkSymbol(link);
    LogPoint* at = l != nullptr ? PointAt(l, symbol) : nullptr;
    if (at == nullptr || point == nullptr)
        return 0;
    *at = *point;
    return 1;
}

// The end symbol decides through LinkPointOnSymbol, whose answer is also the result. An accepted
// point goes into the caller's array; this function does not write to the link's own points.
int SnapLinkFirstPoint(ViewPort* view, POINT* points, int count, SymbolInstance* link, const POINT* point) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr || points == nullptr || count <= 0 || point == nullptr)
        return 0;
    const int accepted = LinkPointOnSymbol(view, SymbolFromHandle(l->startHandle), link, point);
    if (accepted)
        points[0] = *point;
    return accepted;
}

int SnapLinkLastPoint(ViewPort* view, POINT* points, int count, SymbolInstance* link, const POINT* point) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr || points == nullptr || count <= 0 || point == nullptr)
        return 0;
    const int accepted = LinkPointOnSymbol(view, SymbolFromHandle(l->endHandle), link, point);
    if (accepted)
        points[count - 1] = *point;
    return accepted;
}

PointArray* GetLinkPathFromSymbol(SymbolInstance* link, const SymbolInstance* symbol, SymbolInstance* other) {
    PointListSymbol* l = AsLinkSymbol(link);
    if (l == nullptr || symbol == nullptr || other == nullptr || l->points.count == 0)
        return nullptr;
    PointArray* path = CopyPointArray(&l->points);
    if (path == nullptr)
        return nullptr;
    // Reversed only when the symbol is the end and not also the start, so a self-link keeps its
    // stored direction.
    if (symbol->handle != l->startHandle && symbol->handle == l->endHandle)
        ReversePointArray(path);
    // The index exists because an empty path was turned away above. A path (0,0), (50,0), (50,80)
    // taken from its end symbol becomes (50,80), (50,0), centre of the other symbol.
    PointArrayPoints(path)[path->count - 1] = RectCentre(other);
    return path;
}

PointArray* JoinLinkPaths(SymbolInstance* firstLink, SymbolInstance* secondLink, const SymbolInstance* first,
                          const SymbolInstance* second, SymbolInstance* middle) {
    PointListSymbol* a = AsLinkSymbol(firstLink);
    PointListSymbol* b = AsLinkSymbol(secondLink);
    if (a == nullptr || b == nullptr || first == nullptr || second == nullptr || middle == nullptr ||
        a->points.count == 0 || b->points.count == 0)
        return nullptr;
    PointArray* path = CopyPointArray(&a->points);
    PointArray* tail = CopyPointArray(&b->points);
    if (path == nullptr || tail == nullptr) {
        DestroyArray(path);
        DestroyArray(tail);
        return nullptr;
    }
    // The first path has to run towards the middle symbol and the tail away from it, so the first
    // is turned when it does not start at its symbol, and the tail when it does.
    if (first->handle != a->startHandle)
        ReversePointArray(path);
    // With distinct ends the centre of the middle symbol replaces the first path's last point and
    // the tail's first point is dropped, so both meet in one point: 3 and 4 points give 6. When
    // first and second are the same symbol, both points are kept, giving 7.
    const bool distinct = first != second;
    if (distinct)
        PointArrayPoints(path)[path->count - 1] = RectCentre(middle);
    if (second->handle == b->startHandle)
        ReversePointArray(tail);
    bool ok = ReserveArray(path, path->count + tail->count) != 0;
    for (LONG i = distinct ? 1 : 0; ok && i < tail->count; ++i)
        ok = AppendArrayElement(path, PointArrayPoints(tail) + i) != 0;
    // The tail was only a source of points and goes on success and failure alike; the path passes
    // to the caller or is freed below.
    DestroyArray(tail);
    if (!ok) {
        DestroyArray(path);
        return nullptr;
    }
    return path;
}

// --- following ----------------------------------------------------------------------

void FollowSymbolMove(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw) {
    Follow(view, symbol, redraw, [dx, dy](LogPoint* point) {
        point->x += dx;
        point->y += dy;
    });
}

void FollowSymbolTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    if (matrix == nullptr)
        return;
    // The point is both input and output, so it is transformed in place in the link's array.
    Follow(view, symbol, redraw, [matrix](LogPoint* point) { TransformPointToDevice(point, point, matrix); });
}

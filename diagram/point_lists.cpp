// Polylines, polygons and links: creation, point editing and the path update.
#include "diagram/point_lists.h"

#include <cstring>

#include "diagram/arrow_symbols.h"
#include "diagram/group_symbol.h"
#include "diagram/line_labels.h"
#include "diagram/link_routing.h"
#include "diagram/links.h"

namespace {

struct PointListState {
    LONG pathUpdates = 0;
};
PointListState gPointLists;

bool IsClosed(const SymbolInstance* symbol) {
    return (symbol->kind & SYMBOL_KIND_CLOSED) != 0;
}

bool SamePoint(const LogPoint& a, const LogPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// A new point-list symbol of the class with an empty array for its points.
SymbolInstance* CreatePointList(DWORD classId, DWORD kind, int count) {
    SymbolInstance* symbol = CreateSymbol(classId, nullptr);
    if (symbol == nullptr)
        return nullptr;
    // AsPointListSymbol tests this field: without the point-list bit, AddSymbolPoints would refuse
    // the new symbol.
    symbol->kind = kind;
    auto* list = reinterpret_cast<PointListSymbol*>(symbol);
    if (!InitPointArray(&list->points, count, 2) || !InitPointArray(&list->savedPoints, 0, 2)) {
        // A symbol with only one usable array is deleted here, so callers get a complete point
        // list or null.
        DeleteSymbol(symbol);
        return nullptr;
    }
    return symbol;
}

// Visits the open point lists in a group at every depth, each before its own subtree, but not the
// group itself. The recursion is tried on every child and ends where AsGroupSymbol finds no group.
template <typename Visit>
void WalkTree(SymbolInstance* group, Visit visit) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr)
        return;
    for (LONG i = 0; i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        if (PointListSymbol* list = AsPointListSymbol(child); list != nullptr && IsOpenPointList(child))
            visit(child, list);
        WalkTree(child, visit);
    }
}

}  // namespace

LONG tq::GetLinePathUpdateCount() {
    return gPointLists.pathUpdates;
}

void tq::ResetPointListState() {
    gPointLists = PointListState{};
}

PointListSymbol* AsPointListSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_POINT_LIST))
        return nullptr;
    return reinterpret_cast<PointListSymbol*>(symbol);
}

const PointListSymbol* AsPointListSymbol(const SymbolInstance* symbol) {
    return AsPointListSymbol(const_cast<SymbolInstance*>(symbol));
}

bool IsOpenPointList(const SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->kind & SYMBOL_KIND_POINT_LIST) && !IsClosed(symbol);
}

// --- creation -----------------------------------------------------------------------

SymbolInstance* CreatePolylineSymbol(const POINT* points, int count) {
    SymbolInstance* symbol = CreatePointList(SYMBOL_CLASS_POLYLINE, SYMBOL_KIND_POINT_LIST, count);
    if (symbol != nullptr && points != nullptr)
        AddSymbolPoints(symbol, points, count);
    return symbol;
}

SymbolInstance* CreatePolygonSymbol(const POINT* points, int count) {
    // One extra place is asked for because ClosePolygonPoints repeats the first point at the end:
    // a triangle A, B, C is stored as A, B, C, A.
    SymbolInstance* symbol =
        CreatePointList(SYMBOL_CLASS_POLYGON, SYMBOL_KIND_POINT_LIST | SYMBOL_KIND_CLOSED, count + 1);
    if (symbol != nullptr && points != nullptr) {
        AddSymbolPoints(symbol, points, count);
        ClosePolygonPoints(symbol);
    }
    return symbol;
}

SymbolInstance* CreateLinkSymbol(SymbolInstance* source, SymbolInstance* target, const POINT* points,
                                 int count) {
    SymbolInstance* link = CreateLinkOfClass(SYMBOL_CLASS_LINK, source, target, points, count);
    if (link != nullptr) {
        // Both ends may be dragged onto other symbols.
        link->kind |= 0x4000 | 0x8000;
    }
    return link;
}

// --- points -------------------------------------------------------------------------

int AddSymbolPoints(SymbolInstance* symbol, const POINT* points, int count) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || count < 0 || (points == nullptr && count > 0))
        return 0;
    int replaced = 0;
    // The new points overwrite the old from the start of the array, so a list of five given two
    // ends with a count of two. A count of 0 may come with null points and empties the list. The
    // raw copy relies on POINT and LogPoint having the same layout.
    if (ReserveArray(&list->points, count) && (count == 0 || list->points.storage != nullptr)) {
        if (count > 0)
            std::memcpy(list->points.storage, points, static_cast<std::size_t>(count) * sizeof(LogPoint));
        list->points.count = count;
        list->points.cursor = -1;
        replaced = 1;
    }
    UpdateLinePath(symbol);
    return replaced;
}

int RemoveSymbolPoint(SymbolInstance* symbol, LONG index) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || index < 0 || index >= list->points.count)
        return 0;
    // Taken before the removal, because the count drops with it.
    const LONG last = list->points.count - 1;
    RemoveArrayElement(&list->points, index);
    LogPoint* points = PointArrayPoints(&list->points);
    // The first and last points are the same corner of a closed path, so removing one means
    // rewriting the other. From A, B, C, A, removing index 0 leaves B, C, A and the end becomes B;
    // removing index 3 leaves A, B, C and the start becomes C.
    if (IsClosed(symbol) && points != nullptr && list->points.count > 1) {
        if (index == 0)
            points[list->points.count - 1] = points[0];
        else if (index == last)
            points[0] = points[list->points.count - 1];
    }
    UpdateLinePath(symbol);
    return 1;
}

int ClosePolygonPoints(SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return 0;
    const LogPoint* points = PointArrayPoints(&list->points);
    if (points == nullptr)
        return 1;
    // Copied out because appending may move the storage that points refers to.
    const LogPoint first = points[0];
    // A lone point equals itself, so the count test keeps it from passing as closed: A becomes A,
    // A.
    if (SamePoint(points[list->points.count - 1], first) && list->points.count > 1)
        return 1;
    return AppendArrayElement(&list->points, &first);
}

void ReplaceSymbolPoints(ViewPort* view, SymbolInstance* symbol, const POINT* points, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || points == nullptr)
        return;
    const bool repaint = view != nullptr && redraw;
    // This call still sees the old points and so covers the place being left; the draw at the end
    // uses the new ones.
    if (repaint)
        RedrawSymbol(view, symbol);
    if (LogPoint* own = PointArrayPoints(&list->points))
        std::memcpy(own, points, static_cast<std::size_t>(list->points.count) * sizeof(LogPoint));
    UpdateLinePath(symbol);
    if (repaint)
        DrawSymbolIfVisible(view, symbol);
}

// --- the path update ----------------------------------------------------------------

void UpdateLinePath(SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || !IsOpenPointList(symbol) || (list->lineStyle & LINE_STYLE_DEFERRED))
        return;
    // Counts each update that gets past the guard, even for a line with neither routing style,
    // whose points stay as they are.
    ++gPointLists.pathUpdates;
    if (list->lineStyle & (LINE_STYLE_RIGHT_ANGLES | LINE_STYLE_ROUNDED)) {
        // Both stay null for a polyline. A link is routed against bounds only when both handles
        // resolve; otherwise its points are routed alone.
        SymbolInstance* source = nullptr;
        SymbolInstance* target = nullptr;
        if (symbol->kind & SYMBOL_KIND_LINK) {
            source = SymbolFromHandle(list->startHandle);
            target = SymbolFromHandle(list->endHandle);
        }
        // An end that no longer resolves leaves the link detached: no routing against it.
        if (source != nullptr && target != nullptr) {
            LogRect sourceBounds, targetBounds;
            GetSymbolBounds(source, &sourceBounds);
            GetSymbolBounds(target, &targetBounds);
            RouteLinkPath(&list->points, 1, source == target, (symbol->kind & SYMBOL_KIND_START_FIXED) != 0,
                          (symbol->kind & SYMBOL_KIND_END_FIXED) != 0, &sourceBounds, &targetBounds);
        } else {
            RouteLinkPath(&list->points, 0, 0, 0, 0, nullptr, nullptr);
        }
    }
    // Arrows and labels come after the routing because they are placed on the line's final points.
    for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
        if (arrow != nullptr)
            PlaceArrowOnLine(symbol, arrow);
    }
    if (list->startLabel != nullptr)
        PlaceLineStartLabel(symbol, list->startLabel);
    if (list->endLabel != nullptr)
        PlaceLineEndLabel(symbol, list->endLabel);
    if (list->middleLabel != nullptr)
        PlaceLineMiddleLabel(symbol, list->middleLabel);
}

// The flag stays until UpdateDeferredLineEnds clears it, so the two calls belong together on the
// same tree. In between, UpdateLinePath returns early for these lines, and their arrows and labels
// wait too.
void DeferLineEnds(SymbolInstance* group) {
    WalkTree(group, [](SymbolInstance*, PointListSymbol* list) { list->lineStyle |= LINE_STYLE_DEFERRED; });
}

void UpdateDeferredLineEnds(SymbolInstance* group) {
    WalkTree(group, [](SymbolInstance* symbol, PointListSymbol* list) {
        if (!(list->lineStyle & LINE_STYLE_DEFERRED))
            return;
        // Cleared first, since UpdateLinePath returns at once while the flag is set. Lines without
        // the flag are skipped, so they are not routed a second time.
        list->lineStyle &= ~static_cast<DWORD>(LINE_STYLE_DEFERRED);
        UpdateLinePath(symbol);
    });
}

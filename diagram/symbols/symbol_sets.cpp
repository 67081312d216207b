/*
 * Runs commands over the children of a graph or group. ApplyOperationToObjects walks the child
 * list with the list's own cursor, asks SymbolPassesFilter about each child and hands those that
 * pass to ApplyOperationToSymbol, which maps the operation code to a call. The filter value and
 * the argument are untyped, and the code decides how they are read, so code and value must match.
 * The other functions hit-test the children, join the bounds of the selected ones and list them in
 * a temporary group; these go by index and leave the cursor alone.
 */
#include "diagram/symbols/symbol_sets.h"

#include "diagram/groups.h"

namespace {

bool Has(const SymbolInstance* symbol, DWORD flag) {
    return (symbol->display & flag) != 0;
}

// A bare cast. For FILTER_CLASS the value is a number, so the result may be followed in the area
// cases alone.
const LogRect* AreaOf(ULONG_PTR filterValue) {
    return reinterpret_cast<const LogRect*>(filterValue);
}

// Goes from the last child to the first, because later children lie on top. Children in the other
// selection state are skipped before the hit test is run on them.
SymbolInstance* HitAmong(ViewPort* view, PointerList* children, const POINT* point, SHORT* handle,
                         SHORT* part, int handles, bool selected) {
    for (LONG i = children->count - 1; i >= 0; --i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(children, i));
        if (Has(child, SYMBOL_SELECTED) == selected &&
            HitTestSymbol(view, child, point, handle, part, handles))
            return child;
    }
    return nullptr;
}

}  // namespace

// The group parameter is not used. An unknown filter code lets nothing pass, and so does an area
// filter without an area.
int SymbolPassesFilter(SymbolInstance*, ViewPort* view, SymbolInstance* child, int filter,
                       ULONG_PTR filterValue) {
    if (child == nullptr)
        return 0;
    const LogRect* area = AreaOf(filterValue);
    switch (filter) {
        case FILTER_ALL:
            return 1;
        case FILTER_SELECTED:
            return Has(child, SYMBOL_SELECTED) ? 1 : 0;
        case FILTER_VISIBLE_MEETS:
            return !Has(child, SYMBOL_HIDDEN) && area != nullptr && SymbolMeetsArea(view, child, area) ? 1
                                                                                                       : 0;
        case FILTER_VISIBLE_INSIDE:
            return !Has(child, SYMBOL_HIDDEN) && area != nullptr && SymbolInsideArea(view, child, area) ? 1
                                                                                                        : 0;
        case FILTER_HIDDEN:
            return Has(child, SYMBOL_HIDDEN) ? 1 : 0;
        case FILTER_LOCKED:
            return Has(child, SYMBOL_LOCKED) ? 1 : 0;
        case FILTER_SELECTED_MEETS:
            return Has(child, SYMBOL_SELECTED) && area != nullptr && SymbolMeetsArea(view, child, area) ? 1
                                                                                                        : 0;
        case FILTER_SELECTED_INSIDE:
            return Has(child, SYMBOL_SELECTED) && area != nullptr && SymbolInsideArea(view, child, area) ? 1
                                                                                                         : 0;
        case FILTER_CLASS:
            return child->classId == filterValue ? 1 : 0;
        default:
            return 0;
    }
}

// The result speaks of the code, not of the work done: selecting a hidden or locked child changes
// nothing and still gives 1.
int ApplyOperationToSymbol(SymbolInstance* group, ViewPort* view, SymbolInstance* child, int operation,
                           void* argument) {
    if (child == nullptr)
        return 0;
    const bool hidden = Has(child, SYMBOL_HIDDEN);
    switch (operation) {
        case OPERATION_SELECT:
            // Hidden and locked children cannot be selected, but unselecting has no such test, so
            // a child locked while selected can still be released.
            if (!hidden && !Has(child, SYMBOL_LOCKED))
                SelectSymbol(view, child);
            return 1;
        case OPERATION_UNSELECT:
            UnselectSymbol(view, child);
            return 1;
        case OPERATION_PAINT:
            if (!hidden)
                DrawSymbolZoomed(view, child);
            return 1;
        case OPERATION_REPAINT:
            if (!hidden)
                DrawSymbolIfVisible(view, child);
            return 1;
        case OPERATION_PAINT_IN_AREA:
            if (!hidden && argument != nullptr)
                DrawSymbolInArea(view, child, static_cast<const LogRect*>(argument));
            return 1;
        case OPERATION_TOGGLE_MARKS:
            if (!hidden && !Has(child, SYMBOL_LOCKED))
                ToggleSymbolMarks(view, child);
            return 1;
        case OPERATION_HIDE:
            HideSymbol(view, child);
            return 1;
        case OPERATION_SHOW:
            ShowSymbol(view, child);
            return 1;
        case OPERATION_LOCK:
            LockSymbol(view, child);
            return 1;
        case OPERATION_UNLOCK:
            UnlockSymbol(view, child);
            return 1;
        case OPERATION_DELETE:
            // The child may be gone after this call and must not be used again.
            DeleteGroupChild(view, group, child);
            return 1;
        case OPERATION_FLIP_VERTICAL:
        case OPERATION_FLIP_HORIZONTAL: {
            LogRect bounds;
            // The mirror line runs through the child's own centre, so several flipped children
            // each stay in place instead of trading sides. Bounds from y 100 to 300 give a line at
            // y 200.
            GetSymbolBounds(child, &bounds);
            POINT centre;
            GetLogRectCentre(&centre, &bounds);
            Matrix2x3 m;
            if (operation == OPERATION_FLIP_VERTICAL)
                SetVerticalFlipMatrix(&m, centre.y);
            else
                SetHorizontalFlipMatrix(&m, centre.x);
            TransformSymbol(view, child, &m, 1);
            return 1;
        }
        case OPERATION_MOVE:
            if (const auto* offset = static_cast<const POINT*>(argument))
                MoveSymbolBy(view, child, offset->x, offset->y, 1);
            return 1;
        case OPERATION_GATHER:
            if (argument != nullptr)
                AppendSymbolChild(static_cast<SymbolInstance*>(argument), child);
            return 1;
        case OPERATION_NATURAL_SIZE:
        case OPERATION_FIT:
            // ApplyOperationToObjects is walking with this same cursor. Saving it around the
            // resize lets the walk go on from the same child.
            PushGroupCursor(group);
            if (operation == OPERATION_NATURAL_SIZE)
                ResizeSymbolToNaturalSize(view, child);
            else
                FitSymbol(view, child, 1);
            PopGroupCursor(group);
            return 1;
        case OPERATION_ADD_SHADOW:
            AddSymbolShadow(view, child, 1);
            return 1;
        case OPERATION_REMOVE_SHADOW:
            RemoveSymbolShadow(view, child, 1);
            return 1;
        default:
            return 0;
    }
}

int ApplyOperationToObjects(SymbolInstance* group, ViewPort* view, int filter, int operation,
                            ULONG_PTR filterValue, void* argument) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr)
        return 0;
    // The list's own cursor steps back when the current child is removed, so a deletion
    // does not skip the child after it.
    RewindArray(&g->children);
    while (auto* child = static_cast<SymbolInstance*>(NextPointer(&g->children))) {
        if (SymbolPassesFilter(group, view, child, filter, filterValue))
            ApplyOperationToSymbol(group, view, child, operation, argument);
    }
    // 1 says that the group could be walked, even if no child passed the filter.
    return 1;
}

SymbolInstance* HitTestGroup(ViewPort* view, SymbolInstance* group, const POINT* point, SHORT* handle,
                             SHORT* part, int handles) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr || point == nullptr)
        return nullptr;
    // Two passes let a selected child win over one that covers it: with child 0 selected and child
    // 3 on top of it, a point on both gives child 0.
    if (SymbolInstance* hit = HitAmong(view, &g->children, point, handle, part, handles, true))
        return hit;
    return HitAmong(view, &g->children, point, handle, part, handles, false);
}

int GetSelectionBounds(SymbolInstance* group, LogRect* out) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr || out == nullptr)
        return 0;
    // The zero rectangle is a placeholder, not a start for the union, which could stretch to the
    // origin. The first child with bounds that are not empty replaces it.
    LogRect bounds{0, 0, 0, 0};
    bool any = false;
    for (LONG i = 0; i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        if (!Has(child, SYMBOL_SELECTED))
            continue;
        LogRect r;
        GetSymbolBounds(child, &r);
        if (IsLogRectEmpty(&r))
            continue;
        if (any) {
            UnionLogRects(&bounds, &bounds, &r);
        } else {
            bounds = r;
            any = true;
        }
    }
    *out = bounds;
    // Without a usable selection the result is 0, and the caller's rectangle has been set to
    // zeros.
    return any && !IsLogRectEmpty(&bounds) ? 1 : 0;
}

SymbolInstance* MakeSelectionGroup(SymbolInstance* group) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr)
        return nullptr;
    SymbolInstance* selection = CreateTemporaryGroup();
    if (selection == nullptr)
        return nullptr;
    // A group grows by two at a time: room for all at once keeps a large selection linear.
    ReserveArray(&AsGroupSymbol(selection)->children, CountSelectedChildren(group));
    // The children stay in the group's list too. Adding each at the end keeps their order, and so
    // which lies on top.
    for (LONG i = 0; i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        // Each child is met once: no search for it among those gathered.
        if (Has(child, SYMBOL_SELECTED))
            InsertSymbolChildAt(selection, CountSymbolChildren(selection), child);
    }
    // With nothing selected the temporary group is deleted here, since the caller gets null and
    // could not do it.
    if (CountSymbolChildren(selection) == 0) {
        DeleteSymbol(selection);
        return nullptr;
    }
    return selection;
}

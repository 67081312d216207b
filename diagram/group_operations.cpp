/*
 * Carries out symbol operations on a group by passing them to its children, and copies a group
 * with its contents. Moves and transforms run through ChangeGroup, and the attribute setters
 * through SetOnChildren; both change the children with redraw off and then draw the group once.
 * Nested moves share one counter, so link lines are settled once, by the outermost move. Copying
 * records each child's copy under the original's symbol id, and link copies find their ends
 * through those records.
 */
#include "diagram/group_operations.h"

#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/hash_table.h"

namespace {

// Nested group moves: only the outermost defers and resumes the line paths.
struct GroupMoveState {
    // Starts at 1, the value that marks the outermost move. A group inside a group sees 2, raises
    // it to 3 and drops it back to 2, so only the outer one returns it to 1 and updates the lines.
    int nesting = 1;
};
GroupMoveState gGroupMoves;

// Does nothing for a symbol that is not a group, so functions with a result to report make that
// test themselves. The count is read again on each pass, so visit must leave the child list as it
// is.
template <typename Visit>
void ForEachChild(SymbolInstance* group, Visit visit) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr)
        return;
    for (LONG i = 0; i < g->children.count; ++i)
        visit(static_cast<SymbolInstance*>(GetPointerAt(&g->children, i)));
}

bool IsHidden(const SymbolInstance* symbol) {
    return (symbol->display & SYMBOL_HIDDEN) != 0;
}

// The shared frame of a group move or transform; apply changes every child.
template <typename Apply, typename Follow>
void ChangeGroup(ViewPort* view, SymbolInstance* group, int redraw, Apply apply, Follow follow) {
    if (AsGroupSymbol(group) == nullptr)
        return;
    const bool repaint = view != nullptr && redraw;
    LogRect old{};
    // Taken before the children change, since the bounds of the old place cannot be found
    // afterwards and it would not be repainted.
    if (repaint)
        GetSymbolDeviceBounds(view, group, &old);
    const int outer = gGroupMoves.nesting++;
    if (outer == 1)
        DeferLineEnds(group);
    ForEachChild(group, apply);
    // The line ends are updated before the group is drawn, once all children stand in their new
    // places.
    if (--gGroupMoves.nesting == 1)
        UpdateDeferredLineEnds(group);
    if (repaint) {
        InvalidateViewRect(view, &old);
        DrawSymbolIfVisible(view, group);
    }
    // These are links attached to the group itself, not to its children. They follow last, when
    // the group has reached its new position.
    if (group->links != nullptr)
        follow();
}

}  // namespace

// A count left above 1 would keep later moves from seeing themselves as outermost, and line ends
// would no longer be deferred or updated. Not to be called during a move.
void tq::ResetGroupMoveState() {
    gGroupMoves = GroupMoveState{};
}

void GroupShow(ViewPort* view, SymbolInstance* group) {
    if (view == nullptr)
        return;
    // Goes to every child, with no record of which ones were hidden before the group was.
    ForEachChild(group, [view](SymbolInstance* child) { ShowSymbol(view, child); });
    SymbolDefaultShow(view, group);
}

void GroupHide(ViewPort* view, SymbolInstance* group) {
    if (view == nullptr || group == nullptr)
        return;
    SymbolDefaultHide(view, group);
    ForEachChild(group, [view](SymbolInstance* child) { HideSymbol(view, child); });
}

void GroupDrawShape(ViewPort* view, SymbolInstance* group) {
    ForEachChild(group, [view](SymbolInstance* child) {
        if (!IsHidden(child))
            DrawSymbolZoomed(view, child);
    });
}

void GroupDrawInArea(ViewPort* view, SymbolInstance* group, const LogRect* area) {
    ForEachChild(group, [view, area](SymbolInstance* child) {
        if (!IsHidden(child))
            DrawSymbolInArea(view, child, area);
    });
}

// Hidden and empty children do not count, and a group with nothing left gives an all-zero
// rectangle.
void GetGroupBounds(SymbolInstance* group, LogRect* out) {
    if (out == nullptr)
        return;
    LogRect bounds{0, 0, 0, 0};
    bool any = false;
    ForEachChild(group, [&](SymbolInstance* child) {
        if (IsHidden(child))
            return;
        LogRect r;
        GetSymbolBounds(child, &r);
        if (IsLogRectEmpty(&r))
            return;
        // The first rectangle is copied, not united with the zero start, which keeps the origin
        // out of the result. Children spanning x 10 to 20 and 30 to 40 give 10 to 40, not 0 to 40.
        if (any) {
            UnionLogRects(&bounds, &bounds, &r);
        } else {
            bounds = r;
            any = true;
        }
    });
    *out = bounds;
}

int GroupAreaTest(ViewPort* view, SymbolInstance* group, const LogRect* area) {
    int met = 0;
    ForEachChild(group, [&](SymbolInstance* child) {
        // The walk cannot stop early, so once one child is met the remaining tests are skipped.
        if (!met && SymbolMeetsArea(view, child, area))
            met = 1;
    });
    return met;
}

namespace {

// Returns 1 when at least one child reports a change. The redraw does not depend on that result.
template <typename Set>
int SetOnChildren(ViewPort* view, SymbolInstance* group, int redraw, Set set) {
    if (AsGroupSymbol(group) == nullptr)
        return 0;
    int changed = 0;
    ForEachChild(group, [&](SymbolInstance* child) {
        if (set(child))
            changed = 1;
    });
    if (view != nullptr && redraw)
        DrawSymbolIfVisible(view, group);
    return changed;
}

}  // namespace

int GroupSetPen(ViewPort* view, SymbolInstance* group, ULONG_PTR value, int what, int redraw) {
    return SetOnChildren(view, group, redraw,
                         [&](SymbolInstance* child) { return SetSymbolPen(view, child, value, what, 0); });
}

int GroupSetBrush(ViewPort* view, SymbolInstance* group, HBRUSH brush, int redraw) {
    if (brush == nullptr)
        return 0;
    return SetOnChildren(view, group, redraw,
                         [&](SymbolInstance* child) { return SetSymbolBrush(view, child, brush, 0); });
}

int GroupSetFont(ViewPort* view, SymbolInstance* group, HFONT font, int redraw) {
    return SetOnChildren(view, group, redraw,
                         [&](SymbolInstance* child) { return SetSymbolFont(view, child, font, 0); });
}

// The result is 0 even when colours were set, so callers cannot learn from it whether anything
// changed.
int GroupSetTextColor(ViewPort* view, SymbolInstance* group, DWORD color, int redraw) {
    SetOnChildren(view, group, redraw, [&](SymbolInstance* child) {
        SetSymbolTextColor(view, child, color, 0);
        return 0;
    });
    return 0;
}

void GroupMoveBy(ViewPort* view, SymbolInstance* group, LONG dx, LONG dy, int redraw) {
    ChangeGroup(
        view, group, redraw, [&](SymbolInstance* child) { MoveSymbolBy(view, child, dx, dy, 0); },
        [&] { FollowSymbolMove(view, group, dx, dy, 1); });
}

void GroupTransform(ViewPort* view, SymbolInstance* group, const Matrix2x3* matrix, int redraw) {
    if (matrix == nullptr)
        return;
    ChangeGroup(
        view, group, redraw, [&](SymbolInstance* child) { TransformSymbol(view, child, matrix, 0); },
        [&] { FollowSymbolTransform(view, group, matrix, 1); });
}

// The result tells whether the graph has children, not whether any setting was applied. A child is
// marked modified only when its class handler reports a change.
int GraphApplyClassSettings(ViewPort* view, SymbolInstance* graph) {
    GroupSymbol* g = AsGroupSymbol(graph);
    if (g == nullptr)
        return 0;
    ForEachChild(graph, [view](SymbolInstance* child) {
        const SymbolClassRecord* cls = GetSymbolClassOfSymbol(child);
        if (cls != nullptr && cls->ops.ApplyClassSettings != nullptr &&
            cls->ops.ApplyClassSettings(view, child))
            MarkSymbolModified(child);
    });
    return g->children.count > 0 ? 1 : 0;
}

SymbolInstance* CopyGroupSymbol(GraphWindowDocument* document, SymbolInstance* group, SymbolInstance*,
                                SymbolInstance*, int flag) {
    if (AsGroupSymbol(group) == nullptr)
        return nullptr;
    // Writes the current bounds into the source group, so copying also updates the original's
    // rectangle.
    GetSymbolBounds(group, &group->rect);
    SymbolInstance* copy = CreateGroupSymbol();
    if (copy == nullptr)
        return nullptr;
    CopySymbolAttributes(copy, group);
    ForEachChild(group, [&](SymbolInstance* child) {
        // Links wait for the second pass, because a link may stand in the list before the symbols
        // it joins.
        if (!IsSymbolCopyable(child) || (child->kind & SYMBOL_KIND_LINK))
            return;
        SymbolInstance* childCopy = CopySymbol(document, child, nullptr, nullptr, flag);
        if (childCopy == nullptr)
            return;
        PutLoadIdObject3(child->symbolId, childCopy);
        AddGroupChild(copy, childCopy);
    });
    // Links last: their ends are the copies made above when there are some.
    ForEachChild(group, [&](SymbolInstance* link) {
        if (!IsSymbolCopyable(link) || !(link->kind & SYMBOL_KIND_LINK))
            return;
        // Both ends must resolve to existing symbols; otherwise the link is left out of the copy.
        SymbolInstance* source = SymbolFromHandle(GetLinkStartHandle(link));
        SymbolInstance* target = SymbolFromHandle(GetLinkEndHandle(link));
        if (source == nullptr || target == nullptr)
            return;
        // An end with no recorded copy keeps the original symbol. With symbol 5 copied and symbol
        // 9 outside the group, a link from 5 to 9 is copied as running from the copy of 5 to the
        // original 9.
        if (auto* s = static_cast<SymbolInstance*>(GetLoadIdObject3(source->symbolId)))
            source = s;
        if (auto* t = static_cast<SymbolInstance*>(GetLoadIdObject3(target->symbolId)))
            target = t;
        SymbolInstance* linkCopy = CopySymbol(document, link, source, target, flag);
        if (linkCopy == nullptr)
            return;
        // Recorded as well, so a later link that ends on this one finds its copy.
        PutLoadIdObject3(link->symbolId, linkCopy);
        InsertLinkIntoGroup(copy, linkCopy);
    });
    return copy;
}

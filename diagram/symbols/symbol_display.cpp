// Symbols on the screen and in the plane: display state, shadows, painting, bounds, hit
// tests and moves, each through the symbol's class.
#include <cstdlib>

#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbol.h"
#include "diagram/views/view_drawing.h"

namespace {

// Gives null when the symbol has no class record. Callers test the table and then the single
// entry, because a class may leave an operation empty.
const SymbolClassOps* OpsOf(const SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr ? &cls->ops : nullptr;
}

bool Has(const SymbolInstance* symbol, DWORD flag) {
    return (symbol->display & flag) != 0;
}

// A group has no shadow state of its own here: the change goes down to each child, and children
// already in the wanted state return early. A mixed group therefore ends up uniform.
void SetShadow(ViewPort* view, SymbolInstance* symbol, int redraw, bool on) {
    if (symbol == nullptr)
        return;
    if (GroupSymbol* group = AsGroupSymbol(symbol)) {
        // The group's marks come off before its children change and go back on afterwards. They
        // are toggled, so they must be removed while the bounds are still those they were drawn
        // with.
        const bool selected = Has(symbol, SYMBOL_SELECTED);
        if (selected)
            UnselectSymbol(view, symbol);
        for (LONG i = 0; i < group->children.count; ++i)
            SetShadow(view, static_cast<SymbolInstance*>(GetPointerAt(&group->children, i)), redraw, on);
        if (selected)
            SelectSymbol(view, symbol);
        MarkSymbolModified(symbol);
        return;
    }
    if (Has(symbol, SYMBOL_SHADOWED) == on)
        return;
    // Taken before the flag changes, because a shadowed symbol's bounds take in the shadow; the
    // links below need both the old and the new rectangle.
    LogRect before;
    GetSymbolBounds(symbol, &before);
    // When a shadow is removed, this redraw must come while the flag is still set, so that the
    // class still works with the larger bounds. The second redraw, after the change, shows the new
    // state.
    if (!on && redraw)
        RedrawSymbol(view, symbol);
    if (on) {
        symbol->display |= SYMBOL_SHADOWED;
    } else {
        symbol->display &= ~static_cast<DWORD>(SYMBOL_SHADOWED);
    }
    if (view != nullptr && redraw)
        DrawSymbolIfVisible(view, symbol);
    // Changing the shadow changes the bounds, so attached links are carried along by the matrix
    // that maps the old bounds onto the new ones.
    if (symbol->links != nullptr) {
        LogRect after;
        GetSymbolBounds(symbol, &after);
        Matrix2x3 m;
        SetRectToRectMatrix(&m, &before, &after);
        FollowSymbolTransform(view, symbol, &m, redraw);
    }
    MarkSymbolModified(symbol);
}

}  // namespace

// --- state and display --------------------------------------------------------------

void MarkSymbolModified(SymbolInstance* symbol) {
    // Sets the symbol's own flag and passes the change on to its parent graph; a symbol without a
    // parent marks only itself.
    if (symbol == nullptr)
        return;
    symbol->state |= SYMBOL_STATE_MODIFIED;
    if (symbol->parent != nullptr)
        SetGraphModified(symbol->parent, 1);
}

void ShowSymbol(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->Show == nullptr)
        return;
    ops->Show(view, symbol);
    MarkSymbolModified(symbol);
}

void HideSymbol(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->Hide == nullptr)
        return;
    ops->Hide(view, symbol);
    MarkSymbolModified(symbol);
}

// The early return matters because marks are toggled: the same call draws and removes them, so
// selecting twice would wipe them while the flag stayed set. Without a view only the flag changes.
// Selection does not count as a modification.
void SelectSymbol(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr || Has(symbol, SYMBOL_SELECTED))
        return;
    symbol->display |= SYMBOL_SELECTED;
    if (view != nullptr)
        ToggleSymbolMarks(view, symbol);
}

void UnselectSymbol(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr || !Has(symbol, SYMBOL_SELECTED))
        return;
    symbol->display &= ~static_cast<DWORD>(SYMBOL_SELECTED);
    if (view != nullptr)
        ToggleSymbolMarks(view, symbol);
}

void LockSymbol(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    // Unselected first, while its marks can still be toggled off. HitTestSymbol refuses locked
    // symbols, so a locked symbol left selected could no longer be reached by a click.
    UnselectSymbol(view, symbol);
    symbol->display |= SYMBOL_LOCKED;
    MarkSymbolModified(symbol);
}

void UnlockSymbol(ViewPort*, SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    symbol->display &= ~static_cast<DWORD>(SYMBOL_LOCKED);
    MarkSymbolModified(symbol);
}

void SetSymbolKeepProportions(SymbolInstance* symbol, int on) {
    if (symbol == nullptr)
        return;
    if (on) {
        symbol->display |= SYMBOL_KEEP_PROPORTIONS;
    } else {
        symbol->display &= ~static_cast<DWORD>(SYMBOL_KEEP_PROPORTIONS);
    }
    MarkSymbolModified(symbol);
}

int IsSymbolShadowed(const SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    // A group counts as shadowed only if each child does, nested groups included. One plain child
    // makes the answer 0, while an empty group gives 1.
    if (const GroupSymbol* group = AsGroupSymbol(symbol)) {
        for (LONG i = 0; i < group->children.count; ++i) {
            if (!IsSymbolShadowed(static_cast<const SymbolInstance*>(GetPointerAt(&group->children, i))))
                return 0;
        }
        return 1;
    }
    return Has(symbol, SYMBOL_SHADOWED) ? 1 : 0;
}

void AddSymbolShadow(ViewPort* view, SymbolInstance* symbol, int redraw) {
    SetShadow(view, symbol, redraw, true);
}

void RemoveSymbolShadow(ViewPort* view, SymbolInstance* symbol, int redraw) {
    SetShadow(view, symbol, redraw, false);
}

// --- drawing ------------------------------------------------------------------------

void DrawSymbolZoomed(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (view == nullptr || ops == nullptr || ops->DrawShape == nullptr || Has(symbol, SYMBOL_HIDDEN))
        return;
    // The shadow is the same shape drawn first with a shifted matrix, so that the symbol then
    // covers it. The offset is transformed as a vector and rounded to whole device units, and the
    // same amounts are taken off again afterwards; leaving that out would shift whatever is drawn
    // next in this view.
    if (IsSymbolShadowed(symbol)) {
        // The same offset in logical units at every zoom: right and below.
        POINT offset{SYMBOL_SHADOW_OFFSET, SYMBOL_SHADOW_OFFSET};
        TransformVectorRounded(&offset, &offset, &view->toDevice);
        OffsetMatrix(&view->toDevice, static_cast<float>(offset.x), static_cast<float>(offset.y));
        SetViewShadowPass(view, 1);
        ops->DrawShape(view, symbol);
        SetViewShadowPass(view, 0);
        OffsetMatrix(&view->toDevice, -static_cast<float>(offset.x), -static_cast<float>(offset.y));
    }
    ops->DrawShape(view, symbol);
}

void DrawSymbolIfVisible(ViewPort* view, SymbolInstance* symbol) {
    if (view != nullptr && symbol != nullptr && !Has(symbol, SYMBOL_HIDDEN))
        RedrawSymbol(view, symbol);
}

// Does not look at the hidden flag; DrawSymbolIfVisible is the form that does.
void RedrawSymbol(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (view != nullptr && ops != nullptr && ops->Redraw != nullptr)
        ops->Redraw(view, symbol);
}

void DrawSymbolInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (view != nullptr && ops != nullptr && ops->DrawInArea != nullptr && !Has(symbol, SYMBOL_HIDDEN))
        ops->DrawInArea(view, symbol, area);
}

// Marks need the selected flag as well as a visible symbol, so this can be called for any symbol
// in the area being painted.
void DrawSymbolMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (view != nullptr && ops != nullptr && ops->DrawMarksInArea != nullptr && !Has(symbol, SYMBOL_HIDDEN) &&
        Has(symbol, SYMBOL_SELECTED))
        ops->DrawMarksInArea(view, symbol, area);
}

void ToggleSymbolMarks(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (view != nullptr && ops != nullptr && ops->DrawSelectionMarks != nullptr)
        ops->DrawSelectionMarks(view, symbol);
}

// --- geometry -----------------------------------------------------------------------

void GetSymbolBounds(SymbolInstance* symbol, LogRect* out) {
    if (symbol == nullptr || out == nullptr)
        return;
    const SymbolClassOps* ops = OpsOf(symbol);
    // Without a class operation the rectangle is copied as stored, neither put in order nor
    // widened for a shadow.
    if (ops == nullptr || ops->GetBounds == nullptr) {
        *out = symbol->rect;
        return;
    }
    ops->GetBounds(symbol, out);
}

void GetSymbolDeviceBounds(ViewPort* view, SymbolInstance* symbol, LogRect* out) {
    if (symbol == nullptr || out == nullptr)
        return;
    GetSymbolBounds(symbol, out);
    // Marks stick out over the border, so a selected symbol, or one with a selected child, needs
    // more room. Otherwise the plain bounds are the result.
    if (view == nullptr || !(Has(symbol, SYMBOL_SELECTED) || HasSelectedChild(symbol)))
        return;
    LogRect mark;
    GetViewHandleMarkRect(view, &mark, nullptr);
    // The rectangle is put in order before it grows, since inflating swapped edges would shrink
    // it. Half a mark plus one is added on each side: a mark 6 wide adds 6 / 2 + 1 = 4 to the left
    // and to the right.
    NormalizeLogRect(out);
    InflateLogRect(out, GetLogRectWidth(&mark) / 2 + 1, GetLogRectHeight(&mark) / 2 + 1);
}

int HitTestSymbol(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                  int handles) {
    if (symbol == nullptr || Has(symbol, SYMBOL_HIDDEN) || Has(symbol, SYMBOL_LOCKED))
        return 0;
    // Both outputs start at -1, which is also the value of HIT_PART_HANDLE, so a caller must look
    // at the return value before it reads part. For a hidden or locked symbol they are not written
    // at all.
    if (handle != nullptr)
        *handle = -1;
    if (part != nullptr)
        *part = -1;
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->HitTest == nullptr)
        return 0;
    return ops->HitTest(view, symbol, point, handle, part, handles);
}

int LinkPointOnSymbol(ViewPort* view, SymbolInstance* symbol, SymbolInstance* link, const POINT* point) {
    if (symbol == nullptr || Has(symbol, SYMBOL_HIDDEN) || Has(symbol, SYMBOL_LOCKED))
        return 0;
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr)
        return 0;
    // A class's own link test takes precedence and is told which link is asking. The fallback is
    // the ordinary hit test with handles off, whose handle and part are dropped.
    if (ops->LinkHitTest != nullptr)
        return ops->LinkHitTest(view, symbol, link, point);
    SHORT handle = -1, part = -1;
    return ops->HitTest != nullptr ? ops->HitTest(view, symbol, point, &handle, &part, 0) : 0;
}

// The whole bounds must lie in the area, shadow included. Locked symbols are left out here,
// whereas SymbolMeetsArea lets them through to the class's test.
int SymbolInsideArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr || Has(symbol, SYMBOL_HIDDEN) ||
        Has(symbol, SYMBOL_LOCKED))
        return 0;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    return LogRectContainsRect(area, &bounds);
}

int SymbolMeetsArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr || Has(symbol, SYMBOL_HIDDEN))
        return 0;
    const SymbolClassOps* ops = OpsOf(symbol);
    return ops != nullptr && ops->AreaTest != nullptr ? ops->AreaTest(view, symbol, area) : 0;
}

int IntersectSymbolOutline(SymbolInstance* symbol, const POINT* segment, POINT* out) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->CrossOutline == nullptr || segment == nullptr || out == nullptr)
        return 0;
    return ops->CrossOutline(symbol, segment, out);
}

void MoveSymbolBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->MoveBy == nullptr)
        return;
    ops->MoveBy(view, symbol, dx, dy, redraw);
    MarkSymbolModified(symbol);
}

void MoveSymbolCentreTo(ViewPort* view, SymbolInstance* symbol, const POINT* point, int redraw) {
    if (symbol == nullptr || point == nullptr)
        return;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    POINT centre;
    GetLogRectCentre(&centre, &bounds);
    const LONG dx = point->x - centre.x, dy = point->y - centre.y;
    // A symbol already centred on the point is neither moved nor marked as modified. With its
    // centre at (100, 50) and the point at (130, 50), it moves by dx = 30 and dy = 0.
    if (dx != 0 || dy != 0)
        MoveSymbolBy(view, symbol, dx, dy, redraw);
}

void TransformSymbol(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    if (cls == nullptr || matrix == nullptr)
        return;
    // b and c are the matrix's off-diagonal terms; both are zero for a pure scale or shift, which
    // goes to the class's Transform even if the class cannot rotate.
    const bool turns = matrix->b != 0.0f || matrix->c != 0.0f;
    if (turns && !cls->canRotate && cls->ops.MoveBy != nullptr) {
        // Only its centre follows a rotation or shear; its size and shape stay.
        POINT centre, moved;
        // Uses the stored rectangle rather than GetSymbolBounds, so a shadow does not pull the
        // centre to one side.
        GetLogRectCentre(&centre, &symbol->rect);
        TransformPointToDevice(&moved, &centre, matrix);
        cls->ops.MoveBy(view, symbol, moved.x - centre.x, moved.y - centre.y, redraw);
    } else if (cls->ops.Transform != nullptr) {
        cls->ops.Transform(view, symbol, matrix, redraw);
    }
    MarkSymbolModified(symbol);
}

void ScaleSymbolToRect(ViewPort* view, SymbolInstance* symbol, const LogRect* rect, int redraw) {
    if (symbol == nullptr || rect == nullptr)
        return;
    // It is the bounds, not the stored rectangle, that are mapped onto rect, so a shadow counts as
    // part of the size.
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    Matrix2x3 m;
    SetRectToRectMatrix(&m, &bounds, rect);
    TransformSymbol(view, symbol, &m, redraw);
}

void RotateSymbol(ViewPort* view, SymbolInstance* symbol, const POINT* centre, float angle, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->Rotate == nullptr)
        return;
    ops->Rotate(view, symbol, centre, angle, redraw);
    MarkSymbolModified(symbol);
}

void ResizeSymbolToNaturalSize(ViewPort* view, SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->NaturalSize == nullptr)
        return;
    // Starts as the current rectangle, so whatever the class leaves alone keeps its present value.
    // Any answer other than 1 means there is no natural size, and nothing changes.
    LogRect natural = symbol->rect;
    if (ops->NaturalSize(view, symbol, &natural) != 1)
        return;
    if (ops->Transform != nullptr) {
        Matrix2x3 m;
        SetRectToRectMatrix(&m, &symbol->rect, &natural);
        ops->Transform(view, symbol, &m, 1);
    }
    MarkSymbolModified(symbol);
}

void FitSymbol(ViewPort* view, SymbolInstance* symbol, int flag) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops != nullptr && ops->FitToContents != nullptr)
        ops->FitToContents(view, symbol, flag);
}

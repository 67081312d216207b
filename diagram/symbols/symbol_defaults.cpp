/*
 * Supplies the standard behaviour of a symbol whose shape is its rectangle: showing, drawing, hit
 * testing, moving and transforming. InitSymbolClassDefaults puts most of these functions into a
 * class record, and classes with other shapes can use the variants, such as the line area test.
 * Changes of position follow one pattern: take the old area, change the rectangle, repaint, then
 * let attached symbols follow. Hidden state lives in one display bit, which drawing and link
 * visibility depend on.
 */
#include "diagram/symbols/symbol_defaults.h"

#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"

namespace {

bool IsHidden(const SymbolInstance* symbol) {
    return (symbol->display & SYMBOL_HIDDEN) != 0;
}

// A link shows only when both its ends exist and are visible.
bool LinkEndsVisible(const SymbolInstance* symbol) {
    const PointListSymbol* link = AsPointListSymbol(symbol);
    if (link == nullptr || !(symbol->kind & SYMBOL_KIND_LINK))
        return true;
    const SymbolInstance* source = SymbolFromHandle(link->startHandle);
    const SymbolInstance* target = SymbolFromHandle(link->endHandle);
    return source != nullptr && target != nullptr && !IsHidden(source) && !IsHidden(target);
}

// Before a move or transformation: the area to repaint afterwards, when there is a view.
bool TakeOldArea(ViewPort* view, SymbolInstance* symbol, int redraw, LogRect* old) {
    if (view == nullptr || !redraw)
        return false;
    GetSymbolDeviceBounds(view, symbol, old);
    return true;
}

// The old area is invalidated to remove the former image, and the symbol is drawn at its new
// place.
void RepaintAfterChange(ViewPort* view, SymbolInstance* symbol, bool repaint, const LogRect& old) {
    if (!repaint)
        return;
    InvalidateViewRect(view, &old);
    DrawSymbolIfVisible(view, symbol);
}

}  // namespace

// The order matters: class data, group and links are dealt with while the symbol is still intact,
// then its resources go, and the pool object is freed last because its handle is read from the
// symbol itself.
int DeleteSymbolDefault(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    FreeSymbolClassData(symbol);
    if (symbol->parent != nullptr)
        RemoveGroupChild(symbol->parent, symbol);
    DeleteAttachedLinks(nullptr, symbol, 0);
    ReleaseSymbolResources(symbol);
    return FreePooledObject(symbol->handle);
}

void SymbolDefaultShow(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr || !IsHidden(symbol) || !LinkEndsVisible(symbol))
        return;
    // Cleared before the links are shown, because a link counts as visible only when neither end
    // has this bit.
    symbol->display &= ~static_cast<DWORD>(SYMBOL_HIDDEN);
    ShowAttachedLinks(view, symbol);
    if (view != nullptr)
        DrawSymbolIfVisible(view, symbol);
}

void SymbolDefaultHide(ViewPort* view, SymbolInstance* symbol) {
    if (symbol == nullptr || IsHidden(symbol))
        return;
    // Set before the repaint, so the symbol is already hidden when its area is drawn again.
    // Without a view the state still changes and the symbol is still unselected.
    symbol->display |= SYMBOL_HIDDEN;
    EraseAttachedLinks(view, symbol);
    if (view != nullptr)
        RedrawSymbol(view, symbol);
    UnselectSymbol(nullptr, symbol);
}

void SymbolDefaultDrawShape(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    SelectViewBrush(view, symbol->brush);
    DrawViewRectangle(view, &symbol->rect);
    // Text comes after the rectangle, or the brush would paint over it.
    DrawTextSymbol(view, symbol);
}

void SymbolDefaultDrawInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (SymbolMeetsArea(view, symbol, area))
        DrawSymbolZoomed(view, symbol);
}

// The area is compared with the symbol's device bounds, so it must be in the view's device units.
void SymbolDefaultDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr)
        return;
    LogRect bounds;
    GetSymbolDeviceBounds(view, symbol, &bounds);
    if (LogRectsIntersect(&bounds, area))
        SymbolDefaultDrawSelectionMarks(view, symbol);
}

// Draws nothing itself; it only marks the symbol's device bounds as needing a repaint.
void SymbolDefaultRedraw(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    LogRect bounds;
    GetSymbolDeviceBounds(view, symbol, &bounds);
    InvalidateViewRect(view, &bounds);
}

void SymbolDefaultGetBounds(SymbolInstance* symbol, LogRect* out) {
    if (symbol == nullptr || out == nullptr)
        return;
    *out = symbol->rect;
    // Sorting the corners comes first, so that the shadow widens the rectangle at the right edge
    // and at the low y edge, even for a symbol drawn from right to left.
    NormalizeLogRect(out);
    if (IsSymbolShadowed(symbol)) {
        out->x2 += SYMBOL_SHADOW_OFFSET;
        out->y1 -= SYMBOL_SHADOW_OFFSET;
    }
}

// Tests the body first, then the eight handles, and a handle wins over the body. On a miss, handle
// and part keep what the caller put there; on a body hit, handle is untouched.
int SymbolDefaultHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle,
                         SHORT* part, int handles) {
    if (symbol == nullptr || point == nullptr)
        return 0;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    // Compared by minimum and maximum, so a symbol narrower than the margins still has a band.
    LogRect body = bounds;
    InflateLogRect(&body, -SYMBOL_BODY_MARGIN, -SYMBOL_BODY_MARGIN);
    const bool bodyHit = LogRectContainsPoint(&body, point) != 0;
    if (bodyHit && part != nullptr)
        *part = HIT_PART_BODY;
    if (view != nullptr && handles) {
        LogRect mark;
        GetViewHandleMarkRect(view, &mark, nullptr);
        // A point outside the body gets larger handle targets: a mark 6 wide grows by 3 on each
        // side. Inside the body the marks keep their size, leaving more room to grab the symbol
        // itself.
        if (!bodyHit)
            InflateLogRect(&mark, GetLogRectWidth(&mark) / 2, GetLogRectHeight(&mark) / 2);
        // One mark rectangle is moved from handle to handle. Where marks overlap on a small
        // symbol, the lowest index wins.
        for (SHORT i = 0; i < 8; ++i) {
            POINT at;
            GetLogRectHandlePoint(&at, &bounds, i);
            MoveLogRectCentreTo(&mark, &at);
            if (LogRectContainsPoint(&mark, point)) {
                if (handle != nullptr)
                    *handle = i;
                if (part != nullptr)
                    *part = HIT_PART_HANDLE;
                return 1;
            }
        }
    }
    return bodyHit ? 1 : 0;
}

int SymbolDefaultAreaTest(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr)
        return 0;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    // Gives a flat symbol some extent: one with x from 10 to 10 is tested as 9 to 11.
    InflateLogRect(&bounds, 1, 1);
    return LogRectsIntersect(&bounds, area);
}

void SymbolDefaultDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    DrawViewRectHandleMarks(view, &bounds);
}

void SymbolDefaultMoveBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw) {
    if (symbol == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, symbol, redraw, &old);
    OffsetLogRect(&symbol->rect, dx, dy);
    RepaintAfterChange(view, symbol, repaint, old);
    // Attached symbols follow after the symbol's own rectangle has its new position.
    FollowSymbolMove(view, symbol, dx, dy, 1);
}

void SymbolDefaultTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    if (symbol == nullptr || matrix == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, symbol, redraw, &old);
    TransformRectToDevice(&symbol->rect, &symbol->rect, matrix);
    RepaintAfterChange(view, symbol, repaint, old);
    FollowSymbolTransform(view, symbol, matrix, 1);
}

// Moves the symbol without resizing or turning its rectangle. If the matrix takes the centre of
// (0,0)-(10,4) from (5,2) to (-2,5), the result is (-7,3)-(3,7). Attached symbols still get the
// full matrix.
void TransformSymbolCentreOnly(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    if (symbol == nullptr || matrix == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, symbol, redraw, &old);
    POINT centre;
    GetLogRectCentre(&centre, &symbol->rect);
    TransformPointToDevice(&centre, &centre, matrix);
    MoveLogRectCentreTo(&symbol->rect, &centre);
    RepaintAfterChange(view, symbol, repaint, old);
    FollowSymbolTransform(view, symbol, matrix, 1);
}

void SymbolDefaultRotate(ViewPort* view, SymbolInstance* symbol, const POINT* centre, float angle,
                         int redraw) {
    if (symbol == nullptr || centre == nullptr)
        return;
    Matrix2x3 rotation;
    SetRotationMatrix(&rotation, centre, angle);
    // Goes through TransformSymbol rather than the default transform, so a class with its own
    // Transform operation is respected.
    TransformSymbol(view, symbol, &rotation, redraw);
}

// Does nothing unless the class has SizeToFit, which the defaults leave empty. That operation
// works on a copy of the rectangle, and any result other than 1 leaves the symbol as it was.
void SymbolDefaultFitToContents(ViewPort* view, SymbolInstance* symbol, int) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    if (cls == nullptr || cls->ops.SizeToFit == nullptr)
        return;
    LogRect fitted = symbol->rect;
    if (cls->ops.SizeToFit(view, symbol, &fitted) != 1)
        return;
    if (cls->ops.Transform != nullptr) {
        Matrix2x3 m;
        // The size change is expressed as a matrix from old to fitted rectangle, so the class's
        // Transform can carry out its usual repainting and following.
        SetRectToRectMatrix(&m, &symbol->rect, &fitted);
        cls->ops.Transform(view, symbol, &m, 1);
    }
    MarkSymbolModified(symbol);
}

int SymbolDefaultCrossOutline(SymbolInstance* symbol, const POINT* segment, POINT* out) {
    if (symbol == nullptr || segment == nullptr || out == nullptr)
        return 0;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    // The rectangle serves only as a container for the two end points, so its corners may be in
    // any order.
    const LogRect s{segment[0].x, segment[0].y, segment[1].x, segment[1].y};
    if (!SegmentCrossesLogRectBorder(&s, &bounds))
        return 0;
    // Reads the point left by the crossing test just above; another segment test in between would
    // replace it.
    return GetLastSegmentIntersection(out);
}

// Handles still count as hits, so a point on a mark outside the body gives 1, but it is reported
// as a body hit. Both outputs are written even on a miss.
int HitTestWithoutHandles(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle,
                          SHORT* part, int handles) {
    const int hit = SymbolDefaultHitTest(view, symbol, point, handle, part, handles);
    if (handle != nullptr)
        *handle = -1;
    if (part != nullptr)
        *part = HIT_PART_BODY;
    return hit;
}

int LineAreaTest(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr)
        return 0;
    LogRect grown = *area;
    // Sorting must precede the growth: x from 10 to 2 would otherwise shrink to 9 and 3, instead
    // of growing to 1 and 11.
    NormalizeLogRect(&grown);
    InflateLogRect(&grown, 1, 1);
    // The symbol's rectangle is passed unsorted, because here its corners are the line's end
    // points and sorting could turn the line onto the other diagonal.
    return SegmentTouchesLogRect(&symbol->rect, &grown);
}

// The view's brush stays as it was, which suits shapes without an interior.
void SelectSymbolPenOnly(ViewPort* view, SymbolInstance* symbol) {
    if (view != nullptr && symbol != nullptr)
        SelectViewPen(view, symbol->pen);
}

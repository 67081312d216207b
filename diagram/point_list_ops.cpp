// The class operations of polylines, polygons and links: their own drawing, marks, bounds,
// hit and area tests, moves, transforms and copies.
#include <algorithm>
#include <initializer_list>

#include "diagram/arrow_symbols.h"
#include "diagram/line_labels.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_defaults.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_drawing.h"

namespace {

bool IsHidden(const SymbolInstance* symbol) {
    return (symbol->display & SYMBOL_HIDDEN) != 0;
}

// The points a mark goes on: a closed path leaves out its closing point.
LONG MarkedCount(const SymbolInstance* symbol, const PointListSymbol* list) {
    const LONG count = list->points.count;
    // A closed triangle stored as four points gets three marks; a closed path with a single point
    // still gets one.
    return (symbol->kind & SYMBOL_KIND_CLOSED) && count > 1 ? count - 1 : count;
}

// Must run before the points change, because it records the area the symbol covers now. A true
// result means that old was filled and the caller should repaint; without a view or redraw old
// stays untouched.
bool TakeOldArea(ViewPort* view, SymbolInstance* symbol, int redraw, LogRect* old) {
    if (view == nullptr || !redraw)
        return false;
    GetSymbolDeviceBounds(view, symbol, old);
    return true;
}

void RepaintAfterChange(ViewPort* view, SymbolInstance* symbol, bool repaint, const LogRect& old) {
    if (!repaint)
        return;
    InvalidateViewRect(view, &old);
    DrawSymbolIfVisible(view, symbol);
}

// Points first..last of the path through the step.
template <typename Step>
void StepPoints(PointListSymbol* list, LONG first, LONG last, Step step) {
    LogPoint* points = PointArrayPoints(&list->points);
    // Both ends are included, and a last below first visits nothing: for a two-point link the
    // inner range 1 to 0 is empty.
    for (LONG i = first; points != nullptr && i <= last; ++i)
        step(&points[i]);
}

// Moves the arrows and labels a line carries. They get 0 for redraw because the owning line
// repaints afterwards, parts included.
void MoveCarried(ViewPort* view, PointListSymbol* list, LONG dx, LONG dy) {
    for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
        if (arrow != nullptr)
            MoveArrowSymbolBy(view, arrow, dx, dy, 0);
    }
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        if (label != nullptr)
            SymbolDefaultMoveBy(view, label, dx, dy, 0);
    }
}

// The same walk for a matrix: arrows have their own transform, labels use the default one, and
// repainting is again left to the line.
void TransformCarried(ViewPort* view, PointListSymbol* list, const Matrix2x3* matrix) {
    for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
        if (arrow != nullptr)
            TransformArrowSymbol(view, arrow, matrix, 0);
    }
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        if (label != nullptr)
            SymbolDefaultTransform(view, label, matrix, 0);
    }
}

bool SegmentTouches(const LogPoint& a, const LogPoint& b, const LogRect& rect) {
    // The rectangle type serves as a pair of points here, so it must not be normalised: the
    // segment from (0, 10) to (10, 0) would turn into the other diagonal, (0, 0) to (10, 10).
    const LogRect segment{a.x, a.y, b.x, b.y};
    return SegmentTouchesLogRect(&segment, &rect) != 0;
}

}  // namespace

// Frees what a line owns: both point arrays, then the arrow and label records. The loop runs over
// the addresses of the slots so that it can null them, which keeps a second call from freeing a
// record twice.
void PolylineFreeData(SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return;
    ClearArray(&list->points);
    ClearArray(&list->savedPoints);
    for (SymbolInstance** owned : {&list->startArrow, &list->endArrow, &list->middleArrow, &list->startLabel,
                                   &list->endLabel, &list->middleLabel}) {
        if (*owned != nullptr)
            FreeSymbolRecord(*owned);
        *owned = nullptr;
    }
}

void PolygonFreeData(SymbolInstance* symbol) {
    if (PointListSymbol* list = AsPointListSymbol(symbol)) {
        ClearArray(&list->points);
        ClearArray(&list->savedPoints);
    }
}

int DeleteLinkSymbol(SymbolInstance* link) {
    if (AsLinkSymbol(link) == nullptr)
        return 0;
    // The ends are detached while the link record still exists; once deleted, it could no longer
    // say which symbols it joins.
    DetachLinkEnds(link);
    return DeleteSymbolDefault(link);
}

// Draws the path first, then the visible labels, then the arrows, so that later parts lie over
// earlier ones.
void PolylineDrawShape(ViewPort* view, SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (view == nullptr || list == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    const LogPoint* points = PointArrayPoints(&list->points);
    const int count = static_cast<int>(list->points.count);
    if (list->lineStyle & LINE_STYLE_ROUNDED)
        DrawViewRoundedPolyline(view, points, count);
    else
        DrawViewPolylinePoints(view, points, count);
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        if (label != nullptr && !IsHidden(label))
            DrawTextSymbol(view, label);
    }
    for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
        if (arrow != nullptr)
            DrawArrowSymbol(view, arrow);
    }
}

void PolygonDrawShape(ViewPort* view, SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (view == nullptr || list == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    // A solid arrow shape prints black where there is no colour.
    if ((symbol->kind & 0x0400) && !view->context.color)
        SelectContextBlackBrush(&view->context);
    else
        SelectViewBrush(view, symbol->brush);
    DrawViewPolygon(view, PointArrayPoints(&list->points), static_cast<int>(list->points.count));
}

// Carried parts take the pen first and without repainting; the line itself comes last with the
// caller's redraw, so a single repaint shows them together. The result is 1 if the line or a part
// changed.
int PolylineSetPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return 0;
    int changed = 0;
    for (SymbolInstance* part : {list->startArrow, list->endArrow, list->middleArrow, list->startLabel,
                                 list->endLabel, list->middleLabel}) {
        if (part != nullptr && SetSymbolPen(view, part, value, what, 0))
            changed = 1;
    }
    if (SymbolDefaultSetPen(view, symbol, value, what, redraw))
        changed = 1;
    return changed;
}

// Works as for the pen, but a null brush is refused before a part is touched.
int PolylineSetBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || brush == nullptr)
        return 0;
    int changed = 0;
    for (SymbolInstance* part : {list->startArrow, list->endArrow, list->middleArrow, list->startLabel,
                                 list->endLabel, list->middleLabel}) {
        if (part != nullptr && SetSymbolBrush(view, part, brush, 0))
            changed = 1;
    }
    if (SymbolDefaultSetBrush(view, symbol, brush, redraw))
        changed = 1;
    return changed;
}

int PolylineSetFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return 0;
    int changed = 0;
    // Arrows are left out, as a font concerns the labels alone.
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        if (label != nullptr && SetSymbolFont(view, label, font, 0))
            changed = 1;
    }
    if (SymbolDefaultSetFont(view, symbol, font, redraw))
        changed = 1;
    return changed;
}

int PolylineSetTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return 0;
    // Text colour shows in the labels alone, so a line without them stores the colour but is not
    // redrawn. A hidden line is not redrawn either.
    bool labelled = false;
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        if (label != nullptr) {
            SetSymbolTextColor(view, label, color, 0);
            labelled = true;
        }
    }
    symbol->textColor = color;
    if (view != nullptr && redraw && labelled && !IsHidden(symbol))
        DrawSymbolIfVisible(view, symbol);
    return 1;
}

void PointListDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (view == nullptr || list == nullptr || area == nullptr)
        return;
    // The area is copied and put in order before growing, so its corners may come in either order.
    // Growing by 300 on each side turns 0 to 1000 into -300 to 1300, so marks just outside the
    // area are drawn as well.
    LogRect grown = *area;
    NormalizeLogRect(&grown);
    InflateLogRect(&grown, 300, 300);
    const LogPoint* points = PointArrayPoints(&list->points);
    for (LONG i = 0; points != nullptr && i < MarkedCount(symbol, list); ++i) {
        LogRect mark;
        GetViewHandleMarkRect(view, &mark, &points[i]);
        if (LogRectsIntersect(&mark, &grown))
            DrawViewHandleMark(view, &points[i], 1);
    }
}

void PointListDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (view == nullptr || list == nullptr || PointArrayPoints(&list->points) == nullptr)
        return;
    DrawViewPointMarks(view, PointArrayPoints(&list->points), static_cast<int>(MarkedCount(symbol, list)));
}

// Starts from the extent of the points, then widens it by the arrows and visible labels of an open
// line, and last by the shadow. A list without points gives a zero rectangle; a symbol that is not
// a point list leaves out untouched.
void PointListGetBounds(SymbolInstance* symbol, LogRect* out) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || out == nullptr)
        return;
    *out = LogRect{0, 0, 0, 0};
    const LogPoint* points = PointArrayPoints(&list->points);
    if (points == nullptr)
        return;
    // Seeding with the first point rather than zeros matters: points from 500 to 900 would
    // otherwise give bounds reaching back to 0.
    LogRect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (LONG i = 1; i < list->points.count; ++i) {
        bounds.x1 = std::min(bounds.x1, points[i].x);
        bounds.y1 = std::min(bounds.y1, points[i].y);
        bounds.x2 = std::max(bounds.x2, points[i].x);
        bounds.y2 = std::max(bounds.y2, points[i].y);
    }
    if (IsOpenPointList(symbol)) {
        for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
            if (arrow == nullptr)
                continue;
            LogRect r;
            GetArrowSymbolBounds(arrow, &r);
            UnionLogRects(&bounds, &bounds, &r);
        }
        for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
            if (label == nullptr || IsHidden(label))
                continue;
            LogRect r;
            GetSymbolBounds(label, &r);
            UnionLogRects(&bounds, &bounds, &r);
        }
    }
    // The shadow is added after the unions so that it extends the carried parts' area too. It
    // falls towards larger x and smaller y, so just x2 and y1 move.
    if (IsSymbolShadowed(symbol)) {
        bounds.x2 += SYMBOL_SHADOW_OFFSET;
        bounds.y1 -= SYMBOL_SHADOW_OFFSET;
    }
    *out = bounds;
}

// Tests vertices before segments, so a point near a corner picks the handle even though it also
// lies on the line. A vertex gives its index from 0 in handle and HIT_PART_HANDLE in part; a
// segment sets part alone, counted from 1, so the stretch between points 0 and 1 is part 1.
int PolylineHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                    int handles) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    const LogPoint* points = list != nullptr ? PointArrayPoints(&list->points) : nullptr;
    if (points == nullptr || point == nullptr)
        return 0;
    LogRect mark{0, 0, 0, 0};
    if (view != nullptr && handles) {
        GetViewHandleMarkRect(view, &mark, nullptr);
        // The catch area for a handle reaches half a mark further on each side, making it about
        // twice as wide and high as the mark itself.
        LogRect grown = mark;
        InflateLogRect(&grown, GetLogRectWidth(&mark) / 2, GetLogRectHeight(&mark) / 2);
        for (LONG i = 0; i < list->points.count; ++i) {
            MoveLogRectCentreTo(&grown, &points[i]);
            if (LogRectContainsPoint(&grown, point)) {
                if (handle != nullptr)
                    *handle = static_cast<SHORT>(i);
                if (part != nullptr)
                    *part = HIT_PART_HANDLE;
                return 1;
            }
        }
    }
    // The mark, not grown this time, is centred on the tested point, and a segment counts as hit
    // when it touches it.
    MoveLogRectCentreTo(&mark, point);
    for (LONG i = 1; i < list->points.count; ++i) {
        if (SegmentTouches(points[i - 1], points[i], mark)) {
            if (part != nullptr)
                *part = static_cast<SHORT>(i);
            return 1;
        }
    }
    return 0;
}

int PolygonHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                   int handles) {
    // The outline and handles go first, so the body is reported only for a point that misses both.
    // The interior test needs the view, and it leaves handle unset.
    if (PolylineHitTest(view, symbol, point, handle, part, handles))
        return 1;
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (view == nullptr || list == nullptr || point == nullptr ||
        !IsPointInViewPolygon(view, PointArrayPoints(&list->points), static_cast<int>(list->points.count),
                              point))
        return 0;
    if (part != nullptr)
        *part = HIT_PART_BODY;
    return 1;
}

int PolylineAreaTest(ViewPort*, SymbolInstance* symbol, const LogRect* area) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || area == nullptr)
        return 0;
    // Normalised and grown by 300 a side as for the marks, so a line passing close to the area
    // counts as touching it.
    LogRect grown = *area;
    NormalizeLogRect(&grown);
    InflateLogRect(&grown, 300, 300);
    const LogPoint* points = PointArrayPoints(&list->points);
    for (LONG i = 1; points != nullptr && i < list->points.count; ++i) {
        if (SegmentTouches(points[i - 1], points[i], grown))
            return 1;
    }
    if (!IsOpenPointList(symbol))
        return 0;
    for (SymbolInstance* arrow : {list->startArrow, list->endArrow, list->middleArrow}) {
        LogRect r;
        if (arrow == nullptr)
            continue;
        GetArrowSymbolBounds(arrow, &r);
        if (LogRectsIntersect(&r, &grown))
            return 1;
    }
    for (SymbolInstance* label : {list->startLabel, list->endLabel, list->middleLabel}) {
        LogRect r;
        if (label == nullptr || IsHidden(label))
            continue;
        GetSymbolBounds(label, &r);
        if (LogRectsIntersect(&r, &grown))
            return 1;
    }
    return 0;
}

// The order matters: the old area is taken first, points and carried parts move next, then the
// symbol repaints, and FollowSymbolMove runs last, when the new position is in place.
void PointListMoveBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, symbol, redraw, &old);
    StepPoints(list, 0, list->points.count - 1, [dx, dy](LogPoint* p) {
        p->x += dx;
        p->y += dy;
    });
    if (IsOpenPointList(symbol))
        MoveCarried(view, list, dx, dy);
    RepaintAfterChange(view, symbol, repaint, old);
    FollowSymbolMove(view, symbol, dx, dy, 1);
}

// A link's first and last points depend on the symbols it joins, so just the inner ones shift
// here: of five points, indexes 1 to 3. UpdateLinePath then works from the shifted points, before
// the repaint.
void LinkMoveBy(ViewPort* view, SymbolInstance* link, LONG dx, LONG dy, int redraw) {
    PointListSymbol* list = AsLinkSymbol(link);
    if (list == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, link, redraw, &old);
    StepPoints(list, 1, list->points.count - 2, [dx, dy](LogPoint* p) {
        p->x += dx;
        p->y += dy;
    });
    UpdateLinePath(link);
    RepaintAfterChange(view, link, repaint, old);
    FollowSymbolMove(view, link, dx, dy, 1);
}

void PointListTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || matrix == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, symbol, redraw, &old);
    StepPoints(list, 0, list->points.count - 1,
               [matrix](LogPoint* p) { TransformPointToDevice(p, p, matrix); });
    if (IsOpenPointList(symbol))
        TransformCarried(view, list, matrix);
    RepaintAfterChange(view, symbol, repaint, old);
    FollowSymbolTransform(view, symbol, matrix, 1);
}

void LinkTransform(ViewPort* view, SymbolInstance* link, const Matrix2x3* matrix, int redraw) {
    PointListSymbol* list = AsLinkSymbol(link);
    if (list == nullptr || matrix == nullptr)
        return;
    LogRect old{};
    const bool repaint = TakeOldArea(view, link, redraw, &old);
    // As in the move, the two end points are skipped, and the path is updated before the repaint
    // shows it.
    StepPoints(list, 1, list->points.count - 2,
               [matrix](LogPoint* p) { TransformPointToDevice(p, p, matrix); });
    UpdateLinePath(link);
    RepaintAfterChange(view, link, repaint, old);
    FollowSymbolTransform(view, link, matrix, 1);
}

// Builds a new point list of the same class with its own vertex storage. savedPoints starts empty:
// the original's saved points are not taken over. The end symbols are unnamed parameters because a
// plain line or polygon does not use them; LinkCopyConstruct attaches the ends itself.
SymbolInstance* PointListCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol, SymbolInstance*,
                                       SymbolInstance*, int flag) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr)
        return nullptr;
    SymbolInstance* copy = CreateSymbol(symbol->classId, nullptr);
    if (copy == nullptr)
        return nullptr;
    copy->kind = SYMBOL_KIND_POINT_LIST;
    auto* to = reinterpret_cast<PointListSymbol*>(copy);
    if (!InitPointArray(&to->points, list->points.count, 2) || !InitPointArray(&to->savedPoints, 0, 2) ||
        !AssignPointArray(&to->points, &list->points)) {
        DeleteSymbol(copy);
        return nullptr;
    }
    CopySymbolAttributes(copy, symbol);
    if (symbol->kind & SYMBOL_KIND_CLOSED) {
        ClosePolygonPoints(copy);
        return copy;
    }
    // Labels name the original line's ends: the copy goes without them.
    to->startArrow = CopyArrowSymbol(document, list->startArrow, copy, flag);
    to->endArrow = CopyArrowSymbol(document, list->endArrow, copy, flag);
    to->middleArrow = CopyArrowSymbol(document, list->middleArrow, copy, flag);
    return copy;
}

SymbolInstance* LinkCopyConstruct(GraphWindowDocument* document, SymbolInstance* link,
                                  SymbolInstance* newSource, SymbolInstance* newTarget, int flag) {
    PointListSymbol* list = AsLinkSymbol(link);
    if (list == nullptr)
        return nullptr;
    // A new end given by the caller wins; for a missing one the copy attaches to the original's
    // own end, looked up by handle. With a new source and no new target, the copy thus runs from
    // the new source to the old target.
    SymbolInstance* source = newSource != nullptr ? newSource : SymbolFromHandle(list->startHandle);
    SymbolInstance* target = newTarget != nullptr ? newTarget : SymbolFromHandle(list->endHandle);
    // A link exists only while attached: without both ends there is nothing to copy.
    if (source == nullptr || target == nullptr)
        return nullptr;
    SymbolInstance* copy = PointListCopyConstruct(document, link, nullptr, nullptr, flag);
    if (copy == nullptr)
        return nullptr;
    PointListSymbol* to = AsPointListSymbol(copy);
    // The handles are cleared first so that AttachLinkEnds starts from a link that names no ends.
    to->startHandle = 0;
    to->endHandle = 0;
    if (!AttachLinkEnds(copy, source, target)) {
        DeleteSymbol(copy);
        return nullptr;
    }
    // The path is updated after attaching, since the new ends may lie elsewhere than the old ones.
    UpdateLinePath(copy);
    return copy;
}

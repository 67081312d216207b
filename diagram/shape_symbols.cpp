/*
 * Draws, marks and hit-tests lines, ellipses and rounded rectangles in a view. The drawing
 * routines select the symbol's pen, and for the closed shapes its brush, before the outline, then
 * put the text on top. Line routines work from the two end points held in the rect, while the
 * ellipse ones work from the symbol's bounds. The ellipse hit test starts from the rectangle
 * default and narrows its answer, so the two must agree on part codes.
 */
#include "diagram/shape_symbols.h"

#include "diagram/ellipse_geometry.h"
#include "diagram/symbols/symbol_defaults.h"
#include "diagram/views/view_drawing.h"

namespace {

// Marks near the area's edge reach into it by up to a mark's size.
constexpr LONG kMarkReach = 300;
// Links meet an ellipse a little outside its outline, past the pen.
constexpr LONG kOutlineGap = 37;

// The corners are handed out unsorted, because their order carries the line's slope and its handle
// numbers. A line from (100, 900) to (800, 200) would become the other diagonal if its rect were
// normalized.
void EndPoints(const SymbolInstance* symbol, POINT* first, POINT* second) {
    *first = POINT{symbol->rect.x1, symbol->rect.y1};
    *second = POINT{symbol->rect.x2, symbol->rect.y2};
}

}  // namespace

// The cast relies on head being the first member of LineSymbol, so both pointers have the same
// address. The class id must be checked before it.
LineSymbol* AsLineSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_LINE)
        return nullptr;
    return reinterpret_cast<LineSymbol*>(symbol);
}

OvalSymbol* AsOvalSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_OVAL)
        return nullptr;
    return reinterpret_cast<OvalSymbol*>(symbol);
}

void LineDrawShape(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    POINT a, b;
    EndPoints(symbol, &a, &b);
    DrawViewLine(view, &a, &b);
}

void LineDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    POINT a, b;
    EndPoints(symbol, &a, &b);
    DrawViewSegmentEndMarks(view, &a, &b);
}

void LineDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    if (view == nullptr || symbol == nullptr || area == nullptr)
        return;
    LogRect grown = *area;
    // The caller's area may have its corners in either order. They are sorted on a copy first,
    // since growing outward needs ordered corners.
    NormalizeLogRect(&grown);
    InflateLogRect(&grown, kMarkReach, kMarkReach);
    POINT ends[2];
    EndPoints(symbol, &ends[0], &ends[1]);
    for (const POINT& end : ends) {
        LogRect mark;
        GetViewHandleMarkRect(view, &mark, &end);
        if (LogRectsIntersect(&mark, &grown))
            DrawViewHandleMark(view, &end, 1);
    }
}

int LineHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                int handles) {
    if (symbol == nullptr || point == nullptr)
        return 0;
    POINT ends[2];
    EndPoints(symbol, &ends[0], &ends[1]);
    LogRect mark{0, 0, 0, 0};
    // Without a view or handles the mark keeps its zero size, and the segment test below then
    // works on the bare point.
    const bool withMarks = view != nullptr && handles;
    if (withMarks) {
        GetViewHandleMarkRect(view, &mark, nullptr);
        LogRect grown = mark;
        // Half the mark's size is added on each side, so an end is caught in an area twice as wide
        // and high: a mark 100 wide is tested as 200. Ends are tried before the segment, which
        // also passes through them.
        InflateLogRect(&grown, GetLogRectWidth(&mark) / 2, GetLogRectHeight(&mark) / 2);
        for (SHORT i = 0; i < 2; ++i) {
            MoveLogRectCentreTo(&grown, &ends[i]);
            if (LogRectContainsPoint(&grown, point)) {
                if (handle != nullptr)
                    *handle = i;
                if (part != nullptr)
                    *part = HIT_PART_HANDLE;
                return 1;
            }
        }
    }
    MoveLogRectCentreTo(&mark, point);
    if (SegmentTouchesLogRect(&symbol->rect, &mark)) {
        if (part != nullptr)
            *part = HIT_PART_SEGMENT;
        return 1;
    }
    return 0;
}

void EllipseDrawShape(ViewPort* view, SymbolInstance* symbol) {
    if (view == nullptr || symbol == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    SelectViewBrush(view, symbol->brush);
    DrawViewEllipse(view, &symbol->rect);
    DrawTextSymbol(view, symbol);
}

int EllipseHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                   int handles) {
    SHORT hitPart = 0;
    if (!SymbolDefaultHitTest(view, symbol, point, handle, &hitPart, handles))
        return 0;
    if (part != nullptr)
        *part = hitPart;
    // Handles are settled before the ellipse test, because those at the corners of the rectangle
    // lie outside the curve and would be refused by it.
    if (handles && hitPart == HIT_PART_HANDLE)
        return 1;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    if (part != nullptr)
        *part = HIT_PART_BODY;
    // The rectangle default also accepts its corners. In an ellipse 200 by 100, a point 5 units in
    // from both edges of a corner gives 0.95² + 0.9² = 1.71, more than 1, so it is a miss.
    return IsPointInEllipse(&bounds, point);
}

int EllipseCrossOutline(SymbolInstance* symbol, const POINT* segment, POINT* out) {
    if (symbol == nullptr || segment == nullptr || out == nullptr)
        return 0;
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    // The gap is added on all four sides, so an ellipse 1000 wide is crossed as one 1074 wide.
    InflateLogRect(&bounds, kOutlineGap, kOutlineGap);
    return IntersectSegmentEllipse(&bounds, segment, out);
}

void OvalDrawShape(ViewPort* view, SymbolInstance* symbol) {
    OvalSymbol* oval = AsOvalSymbol(symbol);
    if (view == nullptr || oval == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    SelectViewBrush(view, symbol->brush);
    DrawViewRoundRect(view, &symbol->rect, oval->cornerWidth, oval->cornerHeight);
    DrawTextSymbol(view, symbol);
}

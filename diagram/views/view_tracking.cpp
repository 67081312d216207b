/*
 * Keeps one tracking at a time in view->tracking: a Begin function stores the starting geometry
 * and captures the mouse, each drag erases the band, moves the geometry and draws it again, and
 * EndTracking erases what is left. Because drawing inverts, every picture must be drawn an even
 * number of times with exactly the same geometry, so the state may change only between an erase
 * and the next draw. Lines and rectangles are computed afresh from their start, while cross-hairs
 * and point lists advance by the step from previousPoint to currentPoint. The caller sets
 * currentPoint, and devicePoint for scrolling, before it reports a drag.
 */
#include "diagram/views/view_tracking.h"

#include <algorithm>
#include <cstdlib>

#include "diagram/links.h"
#include "diagram/point_array.h"
#include "diagram/point_list_symbol.h"
#include "diagram/symbol.h"
#include "diagram/views/view_drawing.h"
#include "foundation/input_queries.h"

namespace {

// Length of each arm in logical units, about 0.71 inch at 7200 to the inch; the whole cross spans
// twice that.
constexpr LONG kCrossReach = 5120;

POINT* ListPoints(const TrackingState& t) {
    return t.points != nullptr ? PointArrayPoints(t.points) : nullptr;
}

LONG ListCount(const TrackingState& t) {
    return t.points != nullptr ? GetArrayCount(t.points) : 0;
}

void CommonStart(ViewData* view, SHORT mode, const POINT& first, const POINT& second, LONG handle, LONG part,
                 int centred, int proportional) {
    // The constraint is deliberately absent from this reset: it may be set before or after a
    // tracking begins, and EndTracking clears it.
    TrackingState& t = view->tracking;
    t.active = 1;
    t.mode = mode;
    t.centred = centred;
    t.proportional = proportional;
    // Both reference points start at the pointer, so the first update measures its movement from
    // the press and not from an earlier tracking.
    view->previousPoint = view->startPoint = view->currentPoint;
    t.firstStart = t.first = first;
    t.secondStart = t.second = second;
    t.handle = handle;
    t.part = part;
    // The count starts at 1, which means that no drag has drawn a band yet; the erasing code tests
    // for more than 1.
    t.moves = 1;
    t.pointsAdded = 0;
    CaptureMouse(view->window);
    // The mark shows the fixed centre of a centred shape and stays until EndTracking inverts it
    // again. The range test depends on the numeric order of the mode constants. Ellipses and
    // rounded rectangles pass through here as TRACK_RECT and get their own mode afterwards.
    if (centred && mode >= TRACK_LINE && mode <= TRACK_ROUND_RECT)
        DrawTrackingMark(view, &t.firstStart, &t.secondStart);
}

void DrawCross(ViewPort* port, const POINT& at) {
    const POINT left{at.x - kCrossReach, at.y}, right{at.x + kCrossReach, at.y};
    const POINT down{at.x, at.y - kCrossReach}, up{at.x, at.y + kCrossReach};
    DrawViewInvertedLine(port, &left, &right);
    DrawViewInvertedLine(port, &down, &up);
}

void UpdateLine(ViewData* view) {
    TrackingState& t = view->tracking;
    // Starting from the stored ends and adding the whole movement since the press keeps rounding
    // or constraints of one move from adding up in the next.
    t.first = t.firstStart;
    t.second = t.secondStart;
    const LONG dx = view->currentPoint.x - view->startPoint.x;
    const LONG dy =
        t.constraint == TRACK_CONSTRAINT_HORIZONTAL ? 0 : view->currentPoint.y - view->startPoint.y;
    // A part of 0 or more moves the whole line, so length and direction stay and the orthogonal
    // constraint is not needed.
    if (t.part >= 0) {
        t.first.x += dx, t.first.y += dy;
        t.second.x += dx, t.second.y += dy;
        return;
    }
    POINT& moving = t.handle == 0 ? t.first : t.second;
    POINT& other = t.handle == 0 ? t.second : t.first;
    moving.x += dx, moving.y += dy;
    // The opposite end mirrors the movement and the midpoint stays. With ends (0,0) and (100,0),
    // dragging the second by 20 gives (-20,0) and (120,0).
    if (t.centred)
        other.x -= dx, other.y -= dy;
    if (t.constraint != TRACK_CONSTRAINT_ORTHOGONAL)
        return;
    // The longer extent decides the direction, and a tie becomes vertical. With a fixed end (0,0)
    // and a moving end (300,1000) both x become 0. A centred line is laid through its original
    // midpoint instead, because its other end has moved too.
    if (std::abs(t.second.y - t.first.y) >= std::abs(t.second.x - t.first.x)) {
        const LONG x = t.centred ? (t.firstStart.x + t.secondStart.x) >> 1 : other.x;
        t.first.x = t.second.x = x;
    } else {
        const LONG y = t.centred ? (t.firstStart.y + t.secondStart.y) >> 1 : other.y;
        t.first.y = t.second.y = y;
    }
}

void UpdateRect(ViewData* view) {
    TrackingState& t = view->tracking;
    SHORT handle;
    // A part of 0 or more means moving the whole rectangle; otherwise only the handles 0 to 7 are
    // accepted, and any other value leaves the geometry as it is.
    if (t.part >= 0)
        handle = LOG_HANDLE_MOVE;
    else if (t.handle >= 0 && t.handle <= 7)
        handle = static_cast<SHORT>(t.handle);
    else
        return;
    t.first = t.firstStart;
    t.second = t.secondStart;
    ResizeLogRectByHandle(&t.first, &t.second, &t.firstStart, &t.secondStart, handle, &view->startPoint,
                          &view->currentPoint, t.centred, t.proportional, t.ratioWidth, t.ratioHeight);
}

SymbolInstance* TrackedLink(ViewData* view) {
    // trackedSymbol counts only while the link flag is set, so a symbol tracked for another
    // purpose is not taken for a link.
    return view->tracking.link ? view->trackedSymbol : nullptr;
}

// A link's end goes onto its end symbol, unless the link keeps that end where it was put.
void PlaceFirst(ViewData* view, POINT* pts, LONG count, const POINT& p) {
    SymbolInstance* link = TrackedLink(view);
    if (link != nullptr && (link->kind & SYMBOL_KIND_START_FIXED) == 0)
        SnapLinkFirstPoint(&view->viewPort, pts, static_cast<int>(count), link, &p);
    else
        pts[0] = p;
}

void PlaceLast(ViewData* view, POINT* pts, LONG count, const POINT& p) {
    // The counterpart of PlaceFirst for the other end, with its own flag: a link can keep one end
    // fixed while the other is snapped.
    SymbolInstance* link = TrackedLink(view);
    if (link != nullptr && (link->kind & SYMBOL_KIND_END_FIXED) == 0)
        SnapLinkLastPoint(&view->viewPort, pts, static_cast<int>(count), link, &p);
    else
        pts[count - 1] = p;
}

void UpdatePointList(ViewData* view) {
    TrackingState& t = view->tracking;
    POINT* pts = ListPoints(t);
    const LONG count = ListCount(t);
    if (pts == nullptr || count == 0)
        return;
    // These are steps, not the total since the press, because the points are changed in place.
    // previousPoint must hold the pointer position of the preceding update, or the same movement
    // is added again.
    LONG dx = view->currentPoint.x - view->previousPoint.x;
    LONG dy = view->currentPoint.y - view->previousPoint.y;
    if (t.handle < 0) {
        // Segment s joins points s - 1 and s, so both indexes must lie in the list.
        const LONG s = t.part;
        if (s < 1 || s >= count)
            return;
        // Snapping may have put a link's points elsewhere than first and second say, so each step
        // starts from the list itself.
        if (t.link) {
            t.first = pts[s - 1];
            t.second = pts[s];
        }
        // An orthogonal segment moves only across its own direction. One from (0,0) to (100,0)
        // differs in x, so dx is dropped and it shifts up or down; a vertical one shifts sideways.
        // Perpendicular neighbours then merely grow or shrink.
        if (t.constraint == TRACK_CONSTRAINT_ORTHOGONAL) {
            if (t.first.x != t.second.x)
                dx = 0;
            else
                dy = 0;
        }
        t.first.x += dx, t.first.y += dy;
        t.second.x += dx, t.second.y += dy;
        if (s == 1)
            PlaceFirst(view, pts, count, t.first);
        else
            pts[s - 1] = t.first;
        if (s == count - 1)
            PlaceLast(view, pts, count, t.second);
        else
            pts[s] = t.second;
        // A closed list repeats its first point as its last. Whichever of the two has moved is
        // copied to the other, or the outline would open.
        if (t.closed && s == 1)
            pts[count - 1] = pts[0];
        if (t.closed && s == count - 1)
            pts[0] = pts[count - 1];
        return;
    }
    const LONG v = t.handle;
    if (v >= count)
        return;
    // The position before the move is kept because KeepSegmentsOrthogonal reads from it which
    // neighbouring segments were horizontal.
    const POINT old = pts[v];
    if (t.link)
        t.first = pts[v];
    t.first.x += dx, t.first.y += dy;
    if (v == 0)
        PlaceFirst(view, pts, count, t.first);
    else if (v == count - 1)
        PlaceLast(view, pts, count, t.first);
    else
        pts[v] = t.first;
    if (t.constraint == TRACK_CONSTRAINT_ORTHOGONAL) {
        if (t.newList)
            StraightenLastSegment(pts, count);
        else
            KeepSegmentsOrthogonal(pts, count, v, &old);
        // Straightening may have changed the vertex, so first is read back; otherwise the next
        // step would start from a place the vertex does not have.
        t.first = pts[v];
    }
    // This comes after the straightening, so that the two equal ends of a closed list share the
    // final position.
    if (t.closed && v == 0)
        pts[count - 1] = pts[0];
    if (t.closed && v == count - 1)
        pts[0] = pts[count - 1];
}

// Aligns point a with point b: vertically when the segment is steeper, else horizontally.
void AlignWith(POINT& a, const POINT& b) {
    if (std::abs(a.y - b.y) >= std::abs(a.x - b.x))
        a.x = b.x;
    else
        a.y = b.y;
}

}  // namespace

// ---- beginning --------------------------------------------------------------------------

void BeginPointTracking(ViewData* view, const POINT* point) {
    if (view == nullptr || point == nullptr)
        return;
    // A point tracking moves no geometry and draws no band: UpdateTracking and
    // DrawTrackingFeedback have no case for its mode, so first and second stay at the given point.
    CommonStart(view, TRACK_POINT, *point, *point, 0, -1, 0, 0);
}

void BeginPointTrackingHere(ViewData* view) {
    if (view != nullptr)
        BeginPointTracking(view, &view->currentPoint);
}

void BeginLineTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                       int centred) {
    if (view == nullptr || first == nullptr || second == nullptr)
        return;
    CommonStart(view, TRACK_LINE, *first, *second, handle, part, centred, 0);
}

void BeginLineTrackingHere(ViewData* view, int centred) {
    if (view == nullptr)
        return;
    const POINT here = view->currentPoint;
    // Both ends start at the pointer and handle 1 makes the second one follow it, with the first
    // as anchor or, when centred, as mirror image.
    BeginLineTracking(view, &here, &here, 1, -1, centred);
}

void BeginRectTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                       int centred, int proportional, LONG ratioWidth, LONG ratioHeight) {
    if (view == nullptr || first == nullptr || second == nullptr)
        return;
    TrackingState& t = view->tracking;
    if (proportional) {
        // Each side of the ratio falls back on the starting rectangle by itself, and a side still
        // 0 becomes 1. A new proportional rectangle starts without size, so ratios of 0 and 0 end
        // as 1 to 1 and it grows as a square.
        t.ratioWidth = ratioWidth != 0 ? std::abs(ratioWidth) : std::abs(second->x - first->x);
        t.ratioHeight = ratioHeight != 0 ? std::abs(ratioHeight) : std::abs(second->y - first->y);
        if (t.ratioWidth == 0)
            t.ratioWidth = 1;
        if (t.ratioHeight == 0)
            t.ratioHeight = 1;
    } else {
        t.ratioWidth = t.ratioHeight = 1;
    }
    CommonStart(view, TRACK_RECT, *first, *second, handle, part, centred, proportional);
}

void BeginEllipseTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                          int centred, int proportional, LONG ratioWidth, LONG ratioHeight) {
    BeginRectTracking(view, first, second, handle, part, centred, proportional, ratioWidth, ratioHeight);
    // Only the mode differs from a rectangle: the handles, ratios and centre mark set up by
    // BeginRectTracking serve the ellipse unchanged.
    if (view != nullptr && view->tracking.active)
        view->tracking.mode = TRACK_ELLIPSE;
}

void BeginRoundRectTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                            int centred, int proportional, LONG ratioWidth, LONG ratioHeight) {
    BeginRectTracking(view, first, second, handle, part, centred, proportional, ratioWidth, ratioHeight);
    if (view != nullptr && view->tracking.active)
        view->tracking.mode = TRACK_ROUND_RECT;
}

void BeginNewRectTracking(ViewData* view, int centred, int proportional, LONG ratioWidth, LONG ratioHeight) {
    if (view == nullptr)
        return;
    const POINT here = view->currentPoint;
    BeginRectTracking(view, &here, &here, LOG_HANDLE_BOTTOM_RIGHT, -1, centred, proportional, ratioWidth,
                      ratioHeight);
}

void BeginNewEllipseTracking(ViewData* view, int centred, int proportional, LONG ratioWidth,
                             LONG ratioHeight) {
    if (view == nullptr)
        return;
    const POINT here = view->currentPoint;
    BeginEllipseTracking(view, &here, &here, LOG_HANDLE_BOTTOM_RIGHT, -1, centred, proportional, ratioWidth,
                         ratioHeight);
}

void BeginNewRoundRectTracking(ViewData* view, int centred, int proportional, LONG ratioWidth,
                               LONG ratioHeight) {
    if (view == nullptr)
        return;
    const POINT here = view->currentPoint;
    BeginRoundRectTracking(view, &here, &here, LOG_HANDLE_BOTTOM_RIGHT, -1, centred, proportional, ratioWidth,
                           ratioHeight);
}

void BeginCrossTracking(ViewData* view) {
    if (view == nullptr)
        return;
    const POINT here = view->currentPoint;
    BeginRectTracking(view, &here, &here, -1, 0, 0, 0, 0, 0);
    view->tracking.mode = TRACK_CROSS;
    // This cross stays at the press while a second one follows the pointer. EndTracking removes it
    // by drawing at startPoint, which equals first here.
    DrawCross(&view->viewPort, view->tracking.first);
}

void BeginPointListTracking(ViewData* view, DynArray* points, LONG vertex, LONG segment, int closed,
                            int link) {
    if (view == nullptr || points == nullptr)
        return;
    const LONG count = GetArrayCount(points);
    POINT* pts = PointArrayPoints(points);
    if (count == 0 || pts == nullptr)
        return;
    POINT first, second;
    // A vertex index of 0 or more takes precedence, and the segment is then not checked.
    if (vertex < 0) {
        // Segment s runs from point s - 1 to point s: there is no segment 0.
        if (segment < 1 || segment > count - 1)
            return;
        first = pts[segment - 1];
        second = pts[segment];
    } else {
        if (vertex >= count)
            return;
        first = second = pts[vertex];
    }
    // The state is touched only after all checks, so a refused call leaves an earlier tracking as
    // it was. For a link the caller must also provide trackedSymbol, since the updates take the
    // link from there.
    TrackingState& t = view->tracking;
    t.points = points;
    t.closed = closed;
    t.link = link;
    t.newList = 0;
    CommonStart(view, TRACK_POINT_LIST, first, second, vertex, segment, 0, 0);
}

void BeginNewPolylineTracking(ViewData* view, int closed, int link) {
    if (view == nullptr)
        return;
    DynArray* list = CreateArray(sizeof(POINT), 2, 2);
    if (list == nullptr)
        return;
    // The list needs two points from the start: the first is the anchor and the second, vertex 1,
    // follows the pointer.
    AppendArrayElement(list, &view->currentPoint);
    AppendArrayElement(list, &view->currentPoint);
    BeginPointListTracking(view, list, 1, -1, closed, link);
}

void AddTrackingPoint(ViewData* view) {
    if (view == nullptr || !view->tracking.active || view->tracking.mode != TRACK_POINT_LIST)
        return;
    TrackingState& t = view->tracking;
    LONG count = ListCount(t);
    POINT* pts = ListPoints(t);
    if (count == 0 || pts == nullptr)
        return;
    const POINT here = view->currentPoint;
    // A point on top of the last one would make a segment without length, which has no direction
    // to keep orthogonal.
    if (pts[count - 1].x == here.x && pts[count - 1].y == here.y)
        return;
    if (!AppendArrayElement(t.points, &here))
        return;
    // Appending may move the array's storage, so the old pointer must not be used after it.
    pts = ListPoints(t);
    count = ListCount(t);
    t.first = t.second = here;
    // The new point becomes the one that follows the pointer. This counts on handle having been
    // the last index: with two points it goes from 1 to 2.
    ++t.handle;
    t.pointsAdded = 1;
    if (t.constraint == TRACK_CONSTRAINT_ORTHOGONAL) {
        StraightenLastSegment(pts, count);
        t.first = pts[t.handle];
    }
    // The screen then shows the list as it is, for the next erase.
    DrawViewInvertedLine(&view->viewPort, &pts[count - 2], &t.first);
}

void SetTrackingConstraint(ViewData* view, DWORD styleFlags) {
    // Each call replaces the constraint, also with none, and EndTracking clears it, so it has to
    // be set anew for every tracking.
    if (view != nullptr)
        view->tracking.constraint = (styleFlags & (LINE_STYLE_RIGHT_ANGLES | LINE_STYLE_ROUNDED)) != 0
                                        ? TRACK_CONSTRAINT_ORTHOGONAL
                                        : 0;
}

// ---- following the pointer --------------------------------------------------------------

void UpdateTracking(ViewData* view) {
    if (view == nullptr)
        return;
    TrackingState& t = view->tracking;
    switch (t.mode) {
        case TRACK_LINE:
            UpdateLine(view);
            break;
        case TRACK_RECT:
        case TRACK_ELLIPSE:
        case TRACK_ROUND_RECT:
            UpdateRect(view);
            break;
        case TRACK_CROSS:
            // The cross advances by steps and so depends on previousPoint in the same way as a
            // point list.
            t.first.x += view->currentPoint.x - view->previousPoint.x;
            t.first.y += view->currentPoint.y - view->previousPoint.y;
            break;
        case TRACK_POINT_LIST:
            UpdatePointList(view);
            break;
        default:
            break;
    }
}

void DrawTrackingMark(ViewData* view, const POINT* first, const POINT* second) {
    if (view == nullptr || first == nullptr || second == nullptr)
        return;
    // The shift rounds down also for negative sums: -3 gives -2, where a division would give -1.
    // Equal ends always give the same pixel, as the second, erasing call requires.
    const POINT centre{(first->x + second->x) >> 1, (first->y + second->y) >> 1};
    DrawViewHandleMark(&view->viewPort, &centre, 1);
}

void DrawTrackingFeedback(ViewData* view) {
    if (view == nullptr)
        return;
    TrackingState& t = view->tracking;
    ViewPort* port = &view->viewPort;
    // When the whole shape moves, its centre moves along and is part of the band. When a handle is
    // dragged the centre stays put, and the mark from the start is enough.
    if (t.centred && t.part >= 0)
        DrawTrackingMark(view, &t.first, &t.second);
    LogRect rect;
    MakeLogRectFromPoints(&rect, &t.first, &t.second);
    switch (t.mode) {
        case TRACK_LINE:
            DrawViewInvertedLine(port, &t.first, &t.second);
            break;
        case TRACK_RECT:
            DrawViewInvertedRectangleOutline(port, &rect);
            break;
        case TRACK_ELLIPSE:
            DrawViewInvertedEllipseOutline(port, &rect);
            break;
        case TRACK_ROUND_RECT:
            DrawViewInvertedRoundRectOutline(port, &rect);
            break;
        case TRACK_CROSS:
            DrawCross(port, t.first);
            break;
        case TRACK_POINT_LIST: {
            const POINT* pts = ListPoints(t);
            const LONG count = ListCount(t);
            for (LONG i = 1; pts != nullptr && i < count; ++i)
                DrawViewInvertedLine(port, &pts[i - 1], &pts[i]);
            break;
        }
        default:
            break;
    }
}

void EndTracking(ViewData* view) {
    if (view == nullptr || !view->tracking.active)
        return;
    TrackingState& t = view->tracking;
    t.active = 0;
    ReleaseMouse();
    // The mark at the starting centre is inverted a second time and disappears; only lines,
    // rectangles, ellipses and rounded rectangles are begun as centred.
    if (t.centred)
        DrawTrackingMark(view, &t.firstStart, &t.secondStart);
    if (t.mode == TRACK_CROSS)
        DrawCross(&view->viewPort, view->startPoint);
    // A band is on the screen if a drag has drawn one or AddTrackingPoint has drawn a segment.
    // Without this test a plain click would leave a band behind instead of erasing one.
    if (t.pointsAdded || t.moves > 1)
        DrawTrackingFeedback(view);
    // The constraint and the link are dropped so that the next tracking does not inherit them;
    // first, second and points remain for the owner.
    t.constraint = 0;
    if (t.link) {
        t.link = 0;
        view->trackedSymbol = nullptr;
    }
    t.newList = 0;
}

void RedrawTrackingAfterPaint(ViewData* view) {
    if (view == nullptr || !view->tracking.active)
        return;
    const TrackingState& t = view->tracking;
    // Everything EndTracking will invert again must be on the screen, or it would stay behind.
    if (t.centred && t.mode >= TRACK_LINE && t.mode <= TRACK_ROUND_RECT)
        DrawTrackingMark(view, &t.firstStart, &t.secondStart);
    if (t.mode == TRACK_CROSS)
        DrawCross(&view->viewPort, view->startPoint);
    // The same condition as in EndTracking: a band drawn here but not erased there, or the
    // reverse, would remain visible.
    if (t.pointsAdded || t.moves > 1)
        DrawTrackingFeedback(view);
}

int IsViewTracking(const ViewData* view) {
    return view != nullptr && view->tracking.active ? 1 : 0;
}

void TrackViewMouseDrag(ViewData* view) {
    if (view == nullptr || !view->tracking.active)
        return;
    TrackingState& t = view->tracking;
    // The old band must be erased before UpdateTracking changes its geometry, since inverting a
    // different shape would leave the old one standing.
    if (t.moves > 1)
        DrawTrackingFeedback(view);
    ++t.moves;
    UpdateTracking(view);
    const LogRect& device = view->viewPort.deviceRect;
    // The rectangle's corners can be exchanged, so the edges are sorted before the comparison. A
    // pointer exactly on an edge does not scroll: between 0 and 800, -1 and 801 do, 0 and 800 do
    // not.
    const LONG left = std::min(device.x1, device.x2), right = std::max(device.x1, device.x2);
    const LONG top = std::min(device.y1, device.y2), bottom = std::max(device.y1, device.y2);
    const POINT p = view->devicePoint;
    // The scroll messages are posted, not sent, so they are handled after the new band has been
    // drawn. The two directions are tested separately, and a pointer beyond a corner scrolls both
    // ways.
    if (p.x < left)
        PostMessage(view->window, WM_HSCROLL, SB_LINEUP, 0);
    else if (p.x > right)
        PostMessage(view->window, WM_HSCROLL, SB_LINEDOWN, 0);
    if (p.y < top)
        PostMessage(view->window, WM_VSCROLL, SB_LINEUP, 0);
    else if (p.y > bottom)
        PostMessage(view->window, WM_VSCROLL, SB_LINEDOWN, 0);
    DrawTrackingFeedback(view);
}

// ---- orthogonal point lists ----------------------------------------------------------------

void StraightenLastSegment(POINT* points, LONG count) {
    if (points == nullptr || count < 2)
        return;
    // Only the last point gives way; the points already placed stay.
    AlignWith(points[count - 1], points[count - 2]);
}

void KeepSegmentsOrthogonal(POINT* points, LONG count, LONG v, const POINT* old) {
    if (points == nullptr || old == nullptr || count < 2 || v < 0 || v >= count)
        return;
    // An end vertex has one neighbour, so the vertex itself is aligned and the rest of the list
    // stays.
    if (v == 0) {
        AlignWith(points[0], points[1]);
        return;
    }
    if (v == count - 1) {
        AlignWith(points[count - 1], points[count - 2]);
        return;
    }
    // A segment counts as horizontal when its x values differed before the move; one without
    // length counts as vertical. The neighbour still has its old position here, so the comparison
    // is with the original shape.
    const bool beforeHorizontal = old->x != points[v - 1].x;
    // The list's end points stay in place, so next to one the moved vertex gives way; elsewhere
    // the neighbour slides along. With (0,0), (100,0), (100,100), (200,100), moving vertex 1 to
    // (130,40) puts it at (130,0) and vertex 2 at (130,100).
    if (v == 1) {
        if (beforeHorizontal)
            points[v].y = points[0].y;
        else
            points[v].x = points[0].x;
    } else if (beforeHorizontal) {
        points[v - 1].y = points[v].y;
    } else {
        points[v - 1].x = points[v].x;
    }
    const bool afterHorizontal = old->x != points[v + 1].x;
    // With three points both neighbours are ends and both rules act on the vertex. In (0,0),
    // (100,0), (100,100) the middle one takes y from the first and x from the last, and so returns
    // to (100,0) wherever it is dragged.
    if (v == count - 2) {
        if (afterHorizontal)
            points[v].y = points[count - 1].y;
        else
            points[v].x = points[count - 1].x;
    } else if (afterHorizontal) {
        points[v + 1].y = points[v].y;
    } else {
        points[v + 1].x = points[v].x;
    }
}

/*
 * Draws shapes, text, bitmaps, inverted feedback and handle marks given in a view's logical units,
 * by transforming them to device units and handing them to the view's drawing context. Single
 * points and rectangles are transformed into locals, while point lists go through one buffer
 * shared by all views. That buffer and a cached handle mark size form the module's only state,
 * which starting and freeing the module both reset. A transformed list is therefore good only
 * until the next list is transformed, and nothing here guards against calls from several threads.
 * Missing arguments make the drawing calls do nothing.
 */
#include "diagram/views/view_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/context_text.h"
#include "foundation/memory_block.h"

namespace {

// One entry for all views. The rectangle is in logical units around the origin and holds only for
// the zoom and resolutions stored with it.
struct MarkCache {
    bool valid = false;
    float zoom = 0.0f;
    float dpiX = 0.0f;
    float dpiY = 0.0f;
    LogRect rect{};
};

// The module owns the points block, and capacity counts points, not bytes.
struct ViewDrawingState {
    POINT* points = nullptr;
    int capacity = 0;
    MarkCache mark;
};
ViewDrawingState gState;

// The corners are passed on in the order the transform gives them; nothing is sorted here.
RECT ToDeviceRect(const ViewPort* view, const LogRect* rect) {
    LogRect d;
    TransformRectToDevice(&d, rect, &view->toDevice);
    return RECT{d.x1, d.y1, d.x2, d.y2};
}

POINT ToDevicePoint(const ViewPort* view, const POINT* p) {
    POINT d;
    TransformPointToDevice(&d, p, &view->toDevice);
    return d;
}

bool CanDraw(const ViewPort* view) {
    return view != nullptr;
}

// Whether going from a to b about the centre is counter-clockwise as the device shows it
// (device y grows downward).
bool IsDeviceCounterClockwise(const POINT& centre, const POINT& a, const POINT& b) {
    // The products are formed in 64 bits so that large coordinates cannot overflow them. With the
    // centre at (0, 0), a at (1, 0) and b at (0, -1), which is above it on the screen, the result
    // is -1 and so counter-clockwise. Points in line with the centre give 0 and count as not.
    const long long ax = a.x - centre.x, ay = a.y - centre.y;
    const long long bx = b.x - centre.x, by = b.y - centre.y;
    return ax * by - ay * bx < 0;
}

// Takes the absolute value, so a segment may run either way; an odd length rounds down, 7 giving
// 3.
LONG Half(LONG length) {
    return std::abs(length) / 2;
}

}  // namespace

int InitViewPortModule() {
    // Also releases a buffer left from an earlier start.
    tq::ResetViewDrawingState();
    return 1;
}

void FreeViewPortModule() {
    tq::ResetViewDrawingState();
}

// The block is freed before the state is replaced, since the assignment drops the only pointer to
// it. It also marks the cached handle size invalid. A second call finds a null pointer and frees
// nothing.
void tq::ResetViewDrawingState() {
    if (gState.points != nullptr)
        FreeBlock(gState.points);
    gState = ViewDrawingState{};
}

// Returns the shared buffer, which the caller must neither free nor keep past the next call. Null
// means there was nothing to transform or no memory, and callers then draw nothing.
POINT* TransformPointsToDevice(ViewPort* view, const POINT* points, int count) {
    if (view == nullptr || points == nullptr || count <= 0)
        return nullptr;
    // The buffer grows to exactly the count asked for and never shrinks: after lists of 10, 4 and
    // 12 points it was allocated, reused and grown.
    if (count > gState.capacity) {
        const SIZE_T bytes = static_cast<SIZE_T>(count) * sizeof(POINT);
        void* grown =
            gState.points != nullptr ? tq::TryReallocBlock(gState.points, bytes) : AllocBlock(bytes);
        // The old pointer and capacity stay in place, so shorter lists can still be drawn after a
        // failure.
        if (grown == nullptr)
            return nullptr;
        gState.points = static_cast<POINT*>(grown);
        gState.capacity = count;
    }
    for (int i = 0; i < count; ++i)
        TransformPointToDevice(&gState.points[i], &points[i], &view->toDevice);
    return gState.points;
}

// --- shapes -------------------------------------------------------------------------

void FillViewRect(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    const RECT r = ToDeviceRect(view, rect);
    FillContextBackground(&view->context, &r);
}

void MoveViewPenTo(ViewPort* view, const POINT* point) {
    if (!CanDraw(view) || point == nullptr)
        return;
    const POINT p = ToDevicePoint(view, point);
    MoveContextPenTo(&view->context, &p);
}

void DrawViewLine(ViewPort* view, const POINT* from, const POINT* to) {
    if (!CanDraw(view) || from == nullptr || to == nullptr)
        return;
    const POINT a = ToDevicePoint(view, from), b = ToDevicePoint(view, to);
    DrawContextLine(&view->context, &a, &b);
}

void DrawViewRectangle(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawContextRectangle(&view->context, &r);
}

void DrawViewEllipse(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawContextEllipse(&view->context, &r);
}

void DrawViewRoundRect(ViewPort* view, const LogRect* rect, LONG cornerWidth, LONG cornerHeight) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    POINT corner{cornerWidth, cornerHeight};
    // The corner size is transformed as a vector, since it is a length and must not pick up the
    // view's offset.
    TransformVectorRounded(&corner, &corner, &view->toDevice);
    DrawContextRoundRect(&view->context, &r, corner.x, corner.y);
}

// The arc runs counter-clockwise on the device from start to end, so exchanging the two points
// draws the rest of the ellipse instead.
void DrawViewArc(ViewPort* view, const LogRect* bounds, const POINT* start, const POINT* end) {
    if (!CanDraw(view) || bounds == nullptr || start == nullptr || end == nullptr)
        return;
    RECT r = ToDeviceRect(view, bounds);
    const POINT a = ToDevicePoint(view, start);
    POINT b = ToDevicePoint(view, end);
    DrawContextArc(&view->context, &r, &a, &b);
}

void DrawViewChord(ViewPort* view, const LogRect* bounds, const POINT* start, const POINT* end) {
    if (!CanDraw(view) || bounds == nullptr || start == nullptr || end == nullptr)
        return;
    RECT r = ToDeviceRect(view, bounds);
    const POINT a = ToDevicePoint(view, start), b = ToDevicePoint(view, end);
    DrawContextChord(&view->context, &r, &a, &b);
}

void DrawViewPolylinePoints(ViewPort* view, const POINT* points, int count) {
    if (const POINT* device = TransformPointsToDevice(view, points, count))
        DrawContextPolyline(&view->context, device, count);
}

void DrawViewPolygon(ViewPort* view, const POINT* points, int count) {
    if (const POINT* device = TransformPointsToDevice(view, points, count))
        DrawContextPolygon(&view->context, device, count);
}

// Draws a polyline whose right-angled corners are replaced by quarter circles. The loop looks at
// one inner vertex at a time with its neighbours, and start is where the undrawn part begins,
// which is the end of the last arc or a plain vertex. Two points skip the loop and give a single
// line.
void DrawViewRoundedPolyline(ViewPort* view, const POINT* points, int count) {
    if (!CanDraw(view) || points == nullptr || count <= 0)
        return;
    // One point has no segment, and the code below reads points[1].
    if (count == 1)
        return;
    POINT previous = points[0], vertex = points[1], start = points[0];
    for (int i = 2; i < count; ++i) {
        const POINT next = points[i];
        // Three points on one vertical or horizontal line have no corner, so the line is drawn up
        // to the vertex and the walk goes on from there.
        const bool sameX = previous.x == vertex.x && vertex.x == next.x;
        const bool sameY = previous.y == vertex.y && vertex.y == next.y;
        if (sameX || sameY) {
            DrawViewLine(view, &start, &vertex);
            start = vertex;
            previous = vertex;
            vertex = next;
            continue;
        }
        LONG r = 0;
        // With no radius these all stay at the vertex, which gives a sharp corner. That is also
        // the result when the segment before the vertex is slanted.
        POINT a = vertex, b = vertex, centre = vertex;
        if (previous.x == vertex.x) {
            // Half of each neighbouring segment is the limit, so the arcs at both ends of one
            // segment cannot overlap. The radius is at most 600, and below 300 the corner stays
            // sharp. Segments of 1000 and 4000 give 500; one of 500 would give 250 and so no arc.
            r = std::min(std::min<LONG>(600, Half(vertex.y - previous.y)),
                         std::min<LONG>(600, Half(next.x - vertex.x)));
            if (r < 300)
                r = 0;
            // A vertical segment is taken to turn into a horizontal one. Coming from (0, 0) to the
            // vertex (0, 1000) and on to (4000, 1000) with radius 500, the line stops at a = (0,
            // 500), resumes at b = (500, 1000), and the centre is (500, 500).
            a.y += vertex.y > previous.y ? -r : r;
            b.x += next.x > vertex.x ? r : -r;
            centre = POINT{b.x, a.y};
        } else if (previous.y == vertex.y) {
            // The same with the axes exchanged, for a horizontal segment turning vertical.
            r = std::min(std::min<LONG>(600, Half(vertex.x - previous.x)),
                         std::min<LONG>(600, Half(next.y - vertex.y)));
            if (r < 300)
                r = 0;
            a.x += vertex.x > previous.x ? -r : r;
            b.y += next.y > vertex.y ? r : -r;
            centre = POINT{a.x, b.y};
        }
        DrawViewLine(view, &start, &a);
        if (r != 0) {
            // The circle's bounding square runs from the vertex to its mirror image through the
            // centre. In the example above that is (0, 1000) to (1000, 0).
            const LogRect square{vertex.x, vertex.y, 2 * centre.x - vertex.x, 2 * centre.y - vertex.y};
            // The device draws counter-clockwise: start from whichever end makes the
            // quarter circle bulge toward the vertex, on a flipped axis or not.
            const POINT dc = ToDevicePoint(view, &centre), da = ToDevicePoint(view, &a),
                        db = ToDevicePoint(view, &b);
            if (IsDeviceCounterClockwise(dc, da, db)) {
                DrawViewArc(view, &square, &a, &b);
            } else {
                DrawViewArc(view, &square, &b, &a);
            }
        }
        // The full vertex is kept here, not the end of the arc, so the next radius is measured on
        // the whole segment. Only the drawing resumes at b.
        previous = vertex;
        start = b;
        vertex = next;
    }
    // Draws what remains after the last corner, or the whole line when there were only two points.
    DrawViewLine(view, &start, &points[count - 1]);
}

// Only a length of 0 is turned away here; other values reach the context unchanged.
void DrawViewText(ViewPort* view, const LogRect* rect, LPCSTR text, int length, UINT flags) {
    if (!CanDraw(view) || rect == nullptr || text == nullptr || length == 0)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawContextText(&view->context, &r, text, length, flags);
}

void DrawViewBitmap(ViewPort* view, HBITMAP bitmap, HPALETTE palette, const LogRect* dest,
                    const LogRect* source, int stretch) {
    if (!CanDraw(view) || bitmap == nullptr || dest == nullptr)
        return;
    LogRect d;
    TransformRectToDevice(&d, dest, &view->toDevice);
    // The destination's top and bottom are exchanged whatever their order, while the source
    // rectangle further down is sorted.
    SwapLogRectTopBottom(&d);
    const RECT destRect{d.x1, d.y1, d.x2, d.y2};
    if (source == nullptr) {
        DrawContextBitmap(&view->context, bitmap, palette, &destRect, nullptr, stretch);
        return;
    }
    LogRect s;
    // The source rectangle is in logical units too and goes through the same transform as the
    // destination.
    TransformRectToDevice(&s, source, &view->toDevice);
    NormalizeLogRect(&s);
    const RECT sourceRect{s.x1, s.y1, s.x2, s.y2};
    DrawContextBitmap(&view->context, bitmap, palette, &destRect, &sourceRect, stretch);
}

// --- inverted drawing and marks -----------------------------------------------------

void DrawViewInvertedLine(ViewPort* view, const POINT* from, const POINT* to) {
    if (!CanDraw(view) || from == nullptr || to == nullptr)
        return;
    const POINT a = ToDevicePoint(view, from), b = ToDevicePoint(view, to);
    DrawContextInvertedLine(&view->context, &a, &b);
}

void DrawViewInvertedRectangle(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawInvertedRectangle(&view->context, &r);
}

void DrawViewInvertedRectangleOutline(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawInvertedRectangleOutline(&view->context, &r);
}

void DrawViewInvertedEllipseOutline(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawInvertedEllipseOutline(&view->context, &r);
}

void DrawViewInvertedRoundRectOutline(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawInvertedRoundRectOutline(&view->context, &r);
}

void DrawViewInvertedPolyline(ViewPort* view, const POINT* points, int count) {
    if (const POINT* device = TransformPointsToDevice(view, points, count))
        DrawInvertedPolyline(&view->context, device, count);
}

void DrawViewHandleMark(ViewPort* view, const POINT* centre, int inverted) {
    if (!CanDraw(view) || centre == nullptr)
        return;
    // Only the centre is transformed. The context decides how large the mark is.
    const POINT p = ToDevicePoint(view, centre);
    DrawContextHandleMark(&view->context, &p, inverted);
}

void DrawViewSegmentEndMarks(ViewPort* view, const POINT* first, const POINT* second) {
    if (!CanDraw(view) || first == nullptr || second == nullptr)
        return;
    const POINT a = ToDevicePoint(view, first), b = ToDevicePoint(view, second);
    DrawContextSegmentEndMarks(&view->context, &a, &b);
}

void DrawViewRectHandleMarks(ViewPort* view, const LogRect* rect) {
    if (!CanDraw(view) || rect == nullptr)
        return;
    RECT r = ToDeviceRect(view, rect);
    DrawContextRectHandleMarks(&view->context, &r);
}

void DrawViewPointMarks(ViewPort* view, const POINT* points, int count) {
    if (const POINT* device = TransformPointsToDevice(view, points, count))
        DrawContextPointMarks(&view->context, device, count);
}

// Tests in device units, against the same rounded corners that drawing the polygon would use.
int IsPointInViewPolygon(ViewPort* view, const POINT* points, int count, const POINT* point) {
    if (point == nullptr)
        return 0;
    const POINT* device = TransformPointsToDevice(view, points, count);
    if (device == nullptr)
        return 0;
    // The point goes into a local, because sending it through the shared buffer would overwrite
    // the polygon.
    const POINT p = ToDevicePoint(view, point);
    return IsPointInContextPolygon(&view->context, device, count, &p);
}

// Gives the logical rectangle a handle mark covers, around the given centre, or around the origin
// when there is none. The result is a copy, so moving it leaves the cache alone.
int GetViewHandleMarkRect(ViewPort* view, LogRect* out, const POINT* centre) {
    if (view == nullptr || out == nullptr)
        return 0;
    const float dpiX = GetContextDpiX(&view->context), dpiY = GetContextDpiY(&view->context);
    MarkCache& cache = gState.mark;
    // Any change of zoom or resolution measures the mark again. Two views with different zooms
    // asked in turn replace each other's entry every time.
    if (!cache.valid || cache.zoom != view->zoom || cache.dpiX != dpiX || cache.dpiY != dpiY) {
        RECT device;
        GetContextHandleMarkRect(&view->context, &device, nullptr);
        // Measured as a size, so that where the view is scrolled to cannot change it.
        POINT size{device.right - device.left, device.bottom - device.top};
        TransformVectorRounded(&size, &size, &view->toLogical);
        // The second half is what the first leaves over, so odd sizes are kept whole: 7 gives -3
        // to 4. A negative height from a flipped axis keeps its sign, -7 giving 3 to -4.
        const LogRect logical{-size.x / 2, -size.y / 2, size.x - size.x / 2, size.y - size.y / 2};
        cache = MarkCache{true, view->zoom, dpiX, dpiY, logical};
    }
    *out = cache.rect;
    if (centre != nullptr)
        MoveLogRectCentreTo(out, centre);
    return 1;
}

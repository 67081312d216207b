/*
 * Reshapes a link's point array in place into horizontal and vertical segments. RouteLinkPath can
 * first drop interior points that lie in an end symbol, then takes one of three ways: a loop for a
 * self-link, one straight segment when the ends are almost in line, or a path with right-angled
 * corners. The first and last points keep their roles, so helpers that reverse the array turn it
 * back before returning. Inserting or removing elements may move the points, so pointers from At
 * are fetched again afterwards.
 */
#include "diagram/link_routing.h"

#include <cstdlib>

namespace {

LogPoint* At(PointArray* array) {
    return PointArrayPoints(array);
}

LONG Count(const PointArray* array) {
    return array->count;
}

bool Same(const LogPoint& a, const LogPoint& b) {
    return a.x == b.x && a.y == b.y;
}

bool IsExtreme(LONG before, LONG middle, LONG after) {
    // True when the middle value is the lowest or highest of the three, which on one line means
    // the path turns back there: 0, 500, 200 qualifies and 0, 200, 500 does not.
    return (before <= middle && after <= middle) || (middle <= before && middle <= after);
}

bool IsRedundant(const LogPoint& a, const LogPoint& b, const LogPoint& c) {
    if (Same(a, b) || Same(b, c))
        return true;
    if (a.x == b.x && b.x == c.x)
        return IsExtreme(a.y, b.y, c.y);
    if (a.y == b.y && b.y == c.y)
        return IsExtreme(a.x, b.x, c.x);
    return false;
}

LogPoint Midpoint(const LogPoint& a, const LogPoint& b) {
    return LogPoint{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
}

bool Inside(const LogRect* rect, const LogPoint& p) {
    return rect != nullptr && LogRectContainsPoint(rect, &p);
}

LONG Abs(LONG v) {
    return static_cast<LONG>(std::llabs(static_cast<long long>(v)));
}

void RemoveInteriorPoints(PointArray* array) {
    while (Count(array) > 2)
        RemoveArrayElement(array, 1);
}

// Interior points that fell inside an end symbol would make the path go into it.
void DropPointsInsideEnds(PointArray* array, const LogRect* startBounds, const LogRect* endBounds) {
    bool removed = true;
    // The scan starts over after each removal because the indexes have shifted. The two end points
    // are not tested, as they may well lie inside their symbols.
    while (removed && Count(array) >= 3) {
        removed = false;
        for (LONG i = 1; i <= Count(array) - 2; ++i) {
            const LogPoint p = At(array)[i];
            if (Inside(startBounds, p) || Inside(endBounds, p)) {
                RemoveArrayElement(array, i);
                removed = true;
                break;
            }
        }
    }
}

void RouteSelf(PointArray* array, const LogRect* startBounds) {
    LogRect r = *startBounds;
    NormalizeLogRect(&r);
    const LONG n = Count(array);
    LogPoint target;
    // The loop is aimed at the average of the interior points, so it stays on the side where the
    // path already ran. Without interior points the symbol's centre is used. The sums are 64-bit
    // so that adding large coordinates does not overflow.
    if (n < 3) {
        GetLogRectCentre(&target, &r);
    } else {
        long long sx = 0, sy = 0;
        for (LONG i = 1; i <= n - 2; ++i) {
            sx += At(array)[i].x;
            sy += At(array)[i].y;
        }
        target = LogPoint{static_cast<LONG>(sx / (n - 2)), static_cast<LONG>(sy / (n - 2))};
    }
    // For a symbol from (0,0) to (5000,3000), the target (7000,1500) asks for a side loop and
    // (2500,6000) or the centre for an end loop. The target (7000,5000) is outside on both axes
    // and asks for neither, which gives a loop round the corner.
    const bool besideX = target.x < r.x1 || target.x > r.x2;
    const bool besideY = target.y < r.y1 || target.y > r.y2;
    RouteSelfLink(array, besideX && !besideY, !besideX, &r, &target);
}

// 1 when the ends were aligned; 0 when the link is not almost straight or no end may move.
bool Straighten(PointArray* array, int attached, int startFixed, int endFixed, const LogRect* startBounds,
                const LogRect* endBounds) {
    // From (0,0) to (9000,600) the link counts as horizontal and is off by less than 1000. With
    // both ends free, each gets y 300. With the start fixed on an attached link, the last point
    // takes y 0, but only if (9000,0) lies inside the end symbol.
    const LogPoint a = At(array)[0], b = At(array)[Count(array) - 1];
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const bool horizontal = std::llabs(dy) < std::llabs(dx);
    if (horizontal ? std::llabs(dy) >= 1000 : std::llabs(dx) >= 1000)
        return false;
    bool moveFirst = true, moveLast = true;
    if (attached && startFixed) {
        moveFirst = false;
        const LogPoint q = horizontal ? LogPoint{b.x, a.y} : LogPoint{a.x, b.y};
        moveLast = Inside(endBounds, q);
    } else if (attached && endFixed) {
        moveLast = false;
        const LogPoint q = horizontal ? LogPoint{a.x, b.y} : LogPoint{b.x, a.y};
        moveFirst = Inside(startBounds, q);
    }
    // Decided before the interior points are removed, because the caller goes on to route the same
    // path when this gives false.
    if (!moveFirst && !moveLast)
        return false;
    RemoveInteriorPoints(array);
    LogPoint& first = At(array)[0];
    LogPoint& last = At(array)[1];
    LONG& f = horizontal ? first.y : first.x;
    LONG& l = horizontal ? last.y : last.x;
    if (moveFirst && moveLast) {
        f = l = static_cast<LONG>((static_cast<long long>(f) + l) >> 1);
    } else if (moveFirst) {
        f = l;
    } else {
        l = f;
    }
    return true;
}

void AlignAtRightAngles(PointArray* array) {
    LogPoint* p = At(array);
    const LONG n = Count(array);
    // When the first segment is slanted, the work starts from the other end. From (0,0) over
    // (5000,2000) to (10000,4000), the middle point first takes y 4000 and then x 0, so the path
    // becomes (0,0), (0,4000), (10000,4000).
    const bool reversed = p[0].x != p[1].x && p[0].y != p[1].y;
    if (reversed)
        ReversePoints(p, n);
    for (LONG i = 1; i <= n - 2; ++i) {
        if (Abs(p[i].y - p[i - 1].y) < Abs(p[i].x - p[i - 1].x)) {
            p[i].y = p[i - 1].y;
        } else {
            p[i].x = p[i - 1].x;
        }
    }
    // The loop leaves the last segment unaligned. Here the last interior point slides along the
    // segment leading to it until it is in line with the end point.
    if (n >= 3) {
        if (p[n - 3].y == p[n - 2].y) {
            p[n - 2].x = p[n - 1].x;
        } else {
            p[n - 2].y = p[n - 1].y;
        }
    }
    if (reversed)
        ReversePoints(p, n);
}

// The middle segment runs halfway between the two symbols' borders.
void ApplyZRule(PointArray* array, const LogRect* startBounds, const LogRect* endBounds) {
    // Needs exactly four points. With ends (0,0) and (10000,3000) at the centres of symbols
    // reaching 1000 to each side, the borders are met at x 1000 and 9000, so the middle segment
    // runs at x 5000. If no border is crossed, the end point itself is used.
    LogPoint* p = At(array);
    const LogPoint a = p[0], b = p[3];
    const bool horizontal = Abs(b.y - a.y) < Abs(b.x - a.x);
    const LogPoint fromStart[2] = {a, horizontal ? LogPoint{b.x, a.y} : LogPoint{a.x, b.y}};
    const LogPoint fromEnd[2] = {b, horizontal ? LogPoint{a.x, b.y} : LogPoint{b.x, a.y}};
    LogPoint e1 = a, e2 = b;
    ClipSegmentAtRect(startBounds, fromStart, &e1);
    ClipSegmentAtRect(endBounds, fromEnd, &e2);
    const LogPoint m = Midpoint(e1, e2);
    if (horizontal) {
        p[1] = LogPoint{m.x, a.y};
        p[2] = LogPoint{m.x, b.y};
    } else {
        p[1] = LogPoint{a.x, m.y};
        p[2] = LogPoint{b.x, m.y};
    }
}

void RouteAtRightAngles(PointArray* array, int attached, const LogRect* startBounds,
                        const LogRect* endBounds) {
    if (Count(array) == 2) {
        const LogPoint mid = Midpoint(At(array)[0], At(array)[1]);
        InsertArrayElement(array, 1, &mid);
    }
    AlignAtRightAngles(array);
    SimplifyOrthogonalPath(array);
    if (!attached || startBounds == nullptr || endBounds == nullptr)
        return;
    const LONG n = Count(array);
    if (n != 3 && n != 4)
        return;
    if (Inside(startBounds, At(array)[1]) || Inside(endBounds, At(array)[1])) {
        // ApplyZRule needs four points. The value inserted does not matter, since both interior
        // points are overwritten.
        if (n == 3) {
            const LogPoint mid = Midpoint(At(array)[0], At(array)[2]);
            if (!InsertArrayElement(array, 1, &mid))
                return;
        }
        ApplyZRule(array, startBounds, endBounds);
    } else if (n == 4 && (Inside(startBounds, At(array)[2]) || Inside(endBounds, At(array)[2]))) {
        ApplyZRule(array, startBounds, endBounds);
    }
}

}  // namespace

int SimplifyOrthogonalPath(PointArray* array) {
    if (array == nullptr)
        return 0;
    int removedAny = 0;
    for (;;) {
        const LONG n = Count(array);
        // Stops at three points, so one corner is left, and the end points are never candidates.
        // After a removal the search starts over, because the new neighbours may now be redundant.
        if (n < 4 || At(array) == nullptr)
            return removedAny;
        LONG found = -1;
        const LogPoint* p = At(array);
        for (LONG i = 2; i <= n - 1; ++i) {
            if (IsRedundant(p[i - 2], p[i - 1], p[i])) {
                found = i - 1;
                break;
            }
        }
        if (found < 0)
            return removedAny;
        RemoveArrayElement(array, found);
        removedAny = 1;
    }
}

int RouteLinkPath(PointArray* array, int attached, int selfLink, int startFixed, int endFixed,
                  const LogRect* startBounds, const LogRect* endBounds) {
    if (array == nullptr || At(array) == nullptr || Count(array) < 2)
        return 0;
    if (attached && startBounds != nullptr && endBounds != nullptr)
        DropPointsInsideEnds(array, startBounds, endBounds);
    if (attached && selfLink && startBounds != nullptr) {
        RouteSelf(array, startBounds);
        return 1;
    }
    // With both ends of an attached link fixed neither could move, so straightening is not tried
    // and the path goes on to right-angled corners.
    if (Count(array) <= 4 && !selfLink && !(attached && startFixed && endFixed) &&
        Straighten(array, attached, startFixed, endFixed, startBounds, endBounds))
        return 1;
    RouteAtRightAngles(array, attached, startBounds, endBounds);
    return 1;
}

void RouteSelfLink(PointArray* array, int sideLoop, int endLoop, const LogRect* bounds,
                   const LogPoint* target) {
    if (array == nullptr || bounds == nullptr || target == nullptr || At(array) == nullptr)
        return;
    LogRect r = *bounds;
    NormalizeLogRect(&r);
    const LONG width = r.x2 - r.x1, height = r.y2 - r.y1;
    LONG wanted = 5;
    // The four-point loop has its ends 1000 in from the two edges, which at a height of 4000
    // leaves 2000 between them. Below that, the six-point loop passes outside both edges instead.
    if (sideLoop) {
        wanted = height < 4000 ? 6 : 4;
    } else if (endLoop) {
        wanted = width < 4000 ? 6 : 4;
    }
    while (Count(array) > wanted)
        RemoveArrayElement(array, 1);
    // Trimming and filling both work at index 1, so the two ends survive. The copies put in here
    // are overwritten further down.
    while (Count(array) < wanted) {
        const LogPoint first = At(array)[0];
        if (!InsertArrayElement(array, 1, &first))
            return;
    }
    LogPoint centre;
    GetLogRectCentre(&centre, &r);
    const LONG x = target->x < centre.x ? r.x1 - 2400 : r.x2 + 2400;
    const LONG y = target->y < centre.y ? r.y1 - 2400 : r.y2 + 2400;
    LogPoint* p = At(array);
    const LONG last = wanted - 1;
    bool reversed = false;
    if (sideLoop || endLoop) {
        // Keep the link's direction: the end nearer to the first edge starts the loop.
        reversed = sideLoop ? Abs(p[last].y - r.y1) < Abs(p[0].y - r.y1)
                            : Abs(p[last].x - r.x1) < Abs(p[0].x - r.x1);
    } else {
        // The corner loop leaves p[0] along x and reaches p[4] along y, so p[0] should be the end
        // nearer to the x line and p[4] the one nearer to the y line.
        reversed = Abs(p[4].x - x) < Abs(p[0].x - x) || Abs(p[0].y - y) < Abs(p[4].y - y);
    }
    if (reversed)
        ReversePoints(p, wanted);
    // With bounds (0,0) to (6000,3000), a target at x 8000 and both ends at x 3000, the loop
    // starts at y 1000, goes out to y -2000, across to x 8400, along to y 5000, back to x 3000 and
    // in to y 2000. The ends keep their own x.
    if (sideLoop && wanted == 6) {
        p[0].y = r.y1 + 1000;
        p[1] = LogPoint{p[0].x, r.y1 - 2000};
        p[2] = LogPoint{x, r.y1 - 2000};
        p[3] = LogPoint{x, r.y2 + 2000};
        p[4] = LogPoint{p[5].x, r.y2 + 2000};
        p[5].y = r.y2 - 1000;
    } else if (sideLoop) {
        p[0].y = r.y1 + 1000;
        p[1] = LogPoint{x, r.y1 + 1000};
        p[2] = LogPoint{x, r.y2 - 1000};
        p[3].y = r.y2 - 1000;
    } else if (endLoop && wanted == 6) {
        // The same shape as the six-point side loop with the axes exchanged: the ends keep their y
        // and are set 1000 in from the edges along x.
        p[0].x = r.x1 + 1000;
        p[1] = LogPoint{r.x1 - 2000, p[0].y};
        p[2] = LogPoint{r.x1 - 2000, y};
        p[3] = LogPoint{r.x2 + 2000, y};
        p[4] = LogPoint{r.x2 + 2000, p[5].y};
        p[5].x = r.x2 - 1000;
    } else if (endLoop) {
        p[0].x = r.x1 + 1000;
        p[1] = LogPoint{r.x1 + 1000, y};
        p[2] = LogPoint{r.x2 - 1000, y};
        p[3].x = r.x2 - 1000;
    } else {
        p[1] = LogPoint{x, p[0].y};
        p[2] = LogPoint{x, y};
        p[3] = LogPoint{p[4].x, y};
    }
    if (reversed)
        ReversePoints(p, wanted);
}

int ClipSegmentAtRect(const LogRect* rect, const LogPoint* segment, LogPoint* out) {
    if (rect == nullptr || segment == nullptr || out == nullptr)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    const LogRect s{segment[0].x, segment[0].y, segment[1].x, segment[1].y};
    // The crossing found by this test is what GetLastSegmentIntersection then reads, so no other
    // intersection test may come between the two calls. Without a crossing the output is left
    // untouched, which ApplyZRule relies on.
    if (!SegmentCrossesLogRectBorder(&s, &r))
        return 0;
    return GetLastSegmentIntersection(out);
}

// Geometry of the logical plane: rectangles in any corner order, their handles and resizing,
// and segment intersection for hit tests. Sums and differences of coordinates are taken in
// 64 bits and checked before they become coordinates again, since a model's coordinates may
// use the whole 32-bit range.

#include "foundation/log_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The last meeting point IntersectSegments found, for callers that ask afterwards.
POINT g_lastIntersection{0, 0};

// Sums of two coordinates may pass the 32-bit range; halves and differences are taken wide.
LONG Narrow(std::int64_t v) {
    // Values past either end of the range stick at that end instead of wrapping: 2147483647 + 10
    // comes back as 2147483647.
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A float turned into a coordinate, or false when it is none (infinite, or out of range).
bool ToLong(double v, LONG& out) {
    // The finite test has to come first in meaning: every comparison with a NaN is false, so the
    // range tests alone would let one through.
    if (!std::isfinite(v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    // The cast drops any fraction, so callers round or truncate before they call.
    out = static_cast<LONG>(v);
    return true;
}

// One bit for each side, so that a corner handle can name two sides at once.
enum Edge { kLeft = 1, kBottom = 2, kRight = 4, kTop = 8 };

// Gives the set of sides a handle drags: two for a corner, one for a side, all four for a move,
// and none for an unknown number.
int HandleEdges(SHORT handle) {
    switch (handle) {
        case LOG_HANDLE_TOP_LEFT:
            return kLeft | kTop;
        case LOG_HANDLE_TOP:
            return kTop;
        case LOG_HANDLE_TOP_RIGHT:
            return kRight | kTop;
        case LOG_HANDLE_RIGHT:
            return kRight;
        case LOG_HANDLE_BOTTOM_RIGHT:
            return kBottom | kRight;
        case LOG_HANDLE_BOTTOM:
            return kBottom;
        case LOG_HANDLE_BOTTOM_LEFT:
            return kLeft | kBottom;
        case LOG_HANDLE_LEFT:
            return kLeft;
        case LOG_HANDLE_MOVE:
            return kLeft | kBottom | kRight | kTop;
        default:
            return 0;
    }
}

// Zero counts as positive, so a size multiplied by the sign of a flat extent keeps its value
// instead of becoming 0.
int Sign(LONG v) {
    return v < 0 ? -1 : 1;
}

// Places a derived size symmetrically about the middle of two coordinates.
void PlaceAbout(LONG& a, LONG& b, LONG size) {
    // Both results come from the same sum, so they differ by exactly the size, odd or even. For 0
    // and 10 with size 5 the sum is 10, giving 5 >> 1 = 2 and 15 >> 1 = 7. A negative size puts a
    // above b, which keeps a reversed pair reversed.
    const std::int64_t m = static_cast<std::int64_t>(a) + b;
    a = Narrow((m - size) >> 1);
    b = Narrow((m + size) >> 1);
}

// Marks the sides a point lies on or beyond; 0 means strictly inside. The rectangle must already
// be normalized, because x1 and y1 are taken as the lower limits.
int OutCode(LONG x, LONG y, const LogRect& r) {
    int code = 0;
    if (x <= r.x1)
        code |= 1;
    if (x >= r.x2)
        code |= 2;
    if (y <= r.y1)
        code |= 4;
    if (y >= r.y2)
        code |= 8;
    return code;
}

// False when the segment stays beyond one side; tells which end points lie strictly inside.
bool ClassifySegment(const LogRect& s, const LogRect& r, bool& bothInside, bool& oneInside) {
    const int a = OutCode(s.x1, s.y1, r), b = OutCode(s.x2, s.y2, r);
    bothInside = a == 0 && b == 0;
    oneInside = a == 0 || b == 0;
    // A shared bit means both ends lie on or beyond the same side, so no part is strictly inside.
    // A segment running along a border is rejected too: (0,2)-(0,8) against (0,0,10,10) gives code
    // 1 at both ends.
    return (a & b) == 0;
}

// Tests the sides one by one and stops at the first hit. The work is done by IntersectSegments, so
// its 5-unit tolerance applies here, and the meeting point with that first side is what
// GetLastSegmentIntersection returns afterwards.
int CrossesAnEdge(const LogRect& s, const LogRect& r) {
    const LogRect edges[4] = {
        {r.x1, r.y1, r.x2, r.y1},  // bottom
        {r.x2, r.y1, r.x2, r.y2},  // right
        {r.x1, r.y2, r.x2, r.y2},  // top
        {r.x1, r.y1, r.x1, r.y2},  // left
    };
    for (const LogRect& e : edges) {
        if (IntersectSegments(&s, &e, nullptr))
            return 1;
    }
    return 0;
}

}  // namespace

LONG GetAbsoluteValue(LONG value) {
    // The most negative value has no positive twin; it comes back as it is, without overflow.
    return value < 0 ? static_cast<LONG>(0u - static_cast<DWORD>(value)) : value;
}

LONG RoundFloatToLong(float value) {
    LONG out = 0;
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. A NaN, an infinity or a value
    // out of range gives 0.
    return ToLong(std::round(static_cast<double>(value)), out) ? out : 0;
}

void SetLogRect(LogRect* rect, LONG x1, LONG y1, LONG x2, LONG y2) {
    if (rect)
        *rect = LogRect{x1, y1, x2, y2};
}

void CopyLogRect(LogRect* dst, const LogRect* src) {
    if (dst && src)
        *dst = *src;
}

void CopyLogRectA(LogRect* dst, const LogRect* src) {
    CopyLogRect(dst, src);
}

void CopyLogRectB(LogRect* dst, const LogRect* src) {
    CopyLogRect(dst, src);
}

void SplitLogRectCorners(POINT* first, POINT* second, const LogRect* rect) {
    GetLogRectFirstCorner(first, rect);
    GetLogRectSecondCorner(second, rect);
}

void MakeLogRectFromPoints(LogRect* rect, const POINT* first, const POINT* second) {
    if (rect && first && second)
        *rect = LogRect{first->x, first->y, second->x, second->y};
}

void GetLogRectFirstCorner(POINT* pt, const LogRect* rect) {
    if (pt && rect)
        *pt = POINT{rect->x1, rect->y1};
}

void GetLogRectSecondCorner(POINT* pt, const LogRect* rect) {
    if (pt && rect)
        *pt = POINT{rect->x2, rect->y2};
}

void SetLogRectFirstCorner(LogRect* rect, const POINT* pt) {
    if (rect && pt) {
        rect->x1 = pt->x;
        rect->y1 = pt->y;
    }
}

void SetLogRectSecondCorner(LogRect* rect, const POINT* pt) {
    if (rect && pt) {
        rect->x2 = pt->x;
        rect->y2 = pt->y;
    }
}

LONG GetLogRectLeft(const LogRect* rect) {
    return rect ? std::min(rect->x1, rect->x2) : 0;
}

LONG GetLogRectTop(const LogRect* rect) {
    return rect ? std::max(rect->y1, rect->y2) : 0;
}

LONG GetLogRectRight(const LogRect* rect) {
    return rect ? std::max(rect->x1, rect->x2) : 0;
}

LONG GetLogRectBottom(const LogRect* rect) {
    return rect ? std::min(rect->y1, rect->y2) : 0;
}

// Writes whichever x is the smaller now, so the corner order survives: setting left to 4 on x1 =
// 10, x2 = 2 changes x2. Nothing is reordered afterwards, so a value beyond the other side makes
// the two trade roles.
void SetLogRectLeft(LogRect* rect, LONG value) {
    if (rect)
        (rect->x2 < rect->x1 ? rect->x2 : rect->x1) = value;
}

void SetLogRectRight(LogRect* rect, LONG value) {
    if (rect)
        (rect->x2 < rect->x1 ? rect->x1 : rect->x2) = value;
}

// With equal y values y2 counts as the top, and SetLogRectBottom then picks y1, so the two setters
// never write the same field of a flat rectangle.
void SetLogRectTop(LogRect* rect, LONG value) {
    if (rect)
        (rect->y1 > rect->y2 ? rect->y1 : rect->y2) = value;
}

void SetLogRectBottom(LogRect* rect, LONG value) {
    if (rect)
        (rect->y1 > rect->y2 ? rect->y2 : rect->y1) = value;
}

void GetLogRectCentre(POINT* pt, const LogRect* rect) {
    if (!pt || !rect)
        return;
    // The shift rounds down, also below zero: x from -3 to 0 has the sum -3 and the centre -2.
    pt->x = Narrow((static_cast<std::int64_t>(rect->x1) + rect->x2) >> 1);
    pt->y = Narrow((static_cast<std::int64_t>(rect->y1) + rect->y2) >> 1);
}

void MoveLogRectCentreTo(LogRect* rect, const POINT* pt) {
    if (!rect || !pt)
        return;
    // Halves truncated toward zero here, unlike GetLogRectCentre: callers rely on both.
    const std::int64_t cx = (static_cast<std::int64_t>(rect->x1) + rect->x2) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(rect->y1) + rect->y2) / 2;
    // Because the halves round differently, GetLogRectCentre may afterwards report one unit less
    // than pt. Moving x from -3..0 to 5 takes -1 as the centre and shifts by 6, and 3..6 then has
    // the centre 4.
    OffsetLogRect(rect, Narrow(pt->x - cx), Narrow(pt->y - cy));
}

LONG GetLogRectWidth(const LogRect* rect) {
    // Both edges count, so 10..20 is 11 wide and a rectangle has at least width 1; 0 comes back
    // only for null. The full coordinate range would pass 32 bits and is held at the maximum.
    return rect ? Narrow(std::llabs(static_cast<std::int64_t>(rect->x2) - rect->x1) + 1) : 0;
}

LONG GetLogRectHeight(const LogRect* rect) {
    return rect ? Narrow(std::llabs(static_cast<std::int64_t>(rect->y2) - rect->y1) + 1) : 0;
}

LONG GetLogRectSignedWidth(const LogRect* rect) {
    if (!rect)
        return 0;
    const std::int64_t d = static_cast<std::int64_t>(rect->x2) - rect->x1;
    // The extra unit goes away from zero, so the sign tells the corner order: 10 to 20 gives 11,
    // 20 to 10 gives -11. Equal coordinates give 1.
    return Narrow(d >= 0 ? d + 1 : d - 1);
}

LONG GetLogRectSignedHeight(const LogRect* rect) {
    if (!rect)
        return 0;
    const std::int64_t d = static_cast<std::int64_t>(rect->y2) - rect->y1;
    return Narrow(d >= 0 ? d + 1 : d - 1);
}

void SetLogRectWidthAboutCentre(LogRect* rect, LONG width) {
    if (!rect)
        return;
    const std::int64_t w = std::llabs(static_cast<std::int64_t>(width));
    // Half the growth goes below the lower x, and the upper x is then counted from there so that
    // the width comes out exact. For 10..20 and width 21, d is (21 - 10) / 2 = 5, which gives 5
    // and 5 + 21 - 1 = 25. The sign of the requested width is ignored.
    const std::int64_t d = (w - std::llabs(static_cast<std::int64_t>(rect->x2) - rect->x1)) / 2;
    // The lower x is moved first whichever field holds it, so a reversed rectangle stays reversed.
    if (rect->x2 < rect->x1) {
        rect->x2 = Narrow(rect->x2 - d);
        rect->x1 = Narrow(rect->x2 + w - 1);
    } else {
        rect->x1 = Narrow(rect->x1 - d);
        rect->x2 = Narrow(rect->x1 + w - 1);
    }
}

void SetLogRectHeightAboutCentre(LogRect* rect, LONG height) {
    if (!rect)
        return;
    const std::int64_t h = std::llabs(static_cast<std::int64_t>(height));
    const std::int64_t d = (h - std::llabs(static_cast<std::int64_t>(rect->y2) - rect->y1)) / 2;
    // As with the width, the lower y moves first and the upper one is derived from its new value,
    // so these two statements cannot change places.
    if (rect->y1 > rect->y2) {
        rect->y2 = Narrow(rect->y2 - d);
        rect->y1 = Narrow(rect->y2 + h - 1);
    } else {
        rect->y1 = Narrow(rect->y1 - d);
        rect->y2 = Narrow(rect->y1 + h - 1);
    }
}

// Expects x1 <= x2 and y1 <= y2, since the first corner always moves by minus and the second by
// plus. On a reversed pair a positive amount pulls the sides together: 20 and 10 with dx 2 become
// 18 and 12.
void InflateLogRect(LogRect* rect, LONG dx, LONG dy) {
    if (!rect)
        return;
    rect->x1 = Narrow(static_cast<std::int64_t>(rect->x1) - dx);
    rect->y1 = Narrow(static_cast<std::int64_t>(rect->y1) - dy);
    rect->x2 = Narrow(static_cast<std::int64_t>(rect->x2) + dx);
    rect->y2 = Narrow(static_cast<std::int64_t>(rect->y2) + dy);
}

void OffsetLogRect(LogRect* rect, LONG dx, LONG dy) {
    if (!rect)
        return;
    // Each coordinate is clamped on its own, so a rectangle pushed against the end of the range
    // loses size there instead of wrapping round.
    rect->x1 = Narrow(static_cast<std::int64_t>(rect->x1) + dx);
    rect->x2 = Narrow(static_cast<std::int64_t>(rect->x2) + dx);
    rect->y1 = Narrow(static_cast<std::int64_t>(rect->y1) + dy);
    rect->y2 = Narrow(static_cast<std::int64_t>(rect->y2) + dy);
}

void NormalizeLogRect(LogRect* rect) {
    if (!rect)
        return;
    if (rect->x1 > rect->x2)
        std::swap(rect->x1, rect->x2);
    if (rect->y1 > rect->y2)
        std::swap(rect->y1, rect->y2);
}

void ClearLogRect(LogRect* rect) {
    if (rect)
        *rect = LogRect{0, 0, 0, 0};
}

void SwapLogRectTopBottom(LogRect* rect) {
    if (rect)
        std::swap(rect->y1, rect->y2);
}

void SwapLogRectLeftRight(LogRect* rect) {
    if (rect)
        std::swap(rect->x1, rect->x2);
}

// Empty means that both corners coincide; a level or upright line is not empty. Such a point is
// empty here although GetLogRectWidth calls it one unit wide. Null counts as empty.
int IsLogRectEmpty(const LogRect* rect) {
    return !rect || (rect->x1 == rect->x2 && rect->y1 == rect->y2) ? 1 : 0;
}

int UnionLogRects(LogRect* out, const LogRect* a, const LogRect* b) {
    if (!out || !a || !b)
        return 0;
    // An empty operand adds nothing, wherever its point lies. The other one is then copied with
    // its corner order unchanged, while a true union comes out normalized.
    if (IsLogRectEmpty(a)) {
        *out = *b;
    } else if (IsLogRectEmpty(b)) {
        *out = *a;
    } else {
        *out = LogRect{std::min({a->x1, a->x2, b->x1, b->x2}), std::min({a->y1, a->y2, b->y1, b->y2}),
                       std::max({a->x1, a->x2, b->x1, b->x2}), std::max({a->y1, a->y2, b->y1, b->y2})};
    }
    // The result is 1 for an empty union, the opposite sense to IntersectLogRects, and null
    // arguments also give 0.
    return IsLogRectEmpty(out);
}

int IntersectLogRects(LogRect* out, const LogRect* a, const LogRect* b) {
    if (!out || !a || !b)
        return 0;
    // The inner pair of sides bounds the common part: (0,0,10,10) and (10,5,20,20) give
    // (10,5,10,10), which still counts as meeting. Building it in a local first lets out be the
    // same object as a or b.
    const LogRect r{
        std::max(GetLogRectLeft(a), GetLogRectLeft(b)), std::max(GetLogRectBottom(a), GetLogRectBottom(b)),
        std::min(GetLogRectRight(a), GetLogRectRight(b)), std::min(GetLogRectTop(a), GetLogRectTop(b))};
    // Rectangles that only share an edge meet.
    if (r.x2 >= r.x1 && r.y1 <= r.y2) {
        *out = r;
        return 1;
    }
    // A miss leaves all zeros in out, which could also be a real meeting at the origin, so only
    // the return value tells them apart.
    ClearLogRect(out);
    return 0;
}

int LogRectsIntersect(const LogRect* a, const LogRect* b) {
    LogRect r;
    return a && b ? IntersectLogRects(&r, a, b) : 0;
}

int LogRectContainsPoint(const LogRect* rect, const POINT* pt) {
    if (!rect || !pt)
        return 0;
    // Points on the border count as inside, unlike in OutCode.
    return GetLogRectLeft(rect) <= pt->x && pt->x <= GetLogRectRight(rect) &&
                   GetLogRectBottom(rect) <= pt->y && pt->y <= GetLogRectTop(rect)
               ? 1
               : 0;
}

int LogRectContainsRect(const LogRect* outer, const LogRect* inner) {
    if (!outer || !inner)
        return 0;
    LogRect cut;
    if (!IntersectLogRects(&cut, outer, inner))
        return 0;
    // The cut comes out with ordered corners and LogRectsEqual compares field by field, so the
    // inner rectangle must be ordered before the comparison. It is contained exactly when cutting
    // it takes nothing away.
    LogRect ordered = *inner;
    NormalizeLogRect(&ordered);
    return LogRectsEqual(&cut, &ordered);
}

// Corner order matters: (0,0,5,5) and (5,5,0,0) cover the same area but are not equal.
int LogRectsEqual(const LogRect* a, const LogRect* b) {
    if (!a || !b)
        return 0;
    return a->x1 == b->x1 && a->y1 == b->y1 && a->x2 == b->x2 && a->y2 == b->y2 ? 1 : 0;
}

void GetLogRectHandlePoint(POINT* pt, const LogRect* rect, SHORT handle) {
    if (!pt || !rect)
        return;
    const LONG left = GetLogRectLeft(rect), right = GetLogRectRight(rect);
    const LONG bottom = GetLogRectBottom(rect), top = GetLogRectTop(rect);
    const LONG cx = Narrow((static_cast<std::int64_t>(left) + right) >> 1);
    const LONG cy = Narrow((static_cast<std::int64_t>(bottom) + top) >> 1);
    switch (handle) {
        case LOG_HANDLE_TOP_LEFT:
            *pt = POINT{left, top};
            break;
        case LOG_HANDLE_TOP:
            *pt = POINT{cx, top};
            break;
        case LOG_HANDLE_TOP_RIGHT:
            *pt = POINT{right, top};
            break;
        case LOG_HANDLE_RIGHT:
            *pt = POINT{right, cy};
            break;
        case LOG_HANDLE_BOTTOM_RIGHT:
            *pt = POINT{right, bottom};
            break;
        case LOG_HANDLE_BOTTOM:
            *pt = POINT{cx, bottom};
            break;
        case LOG_HANDLE_BOTTOM_LEFT:
            *pt = POINT{left, bottom};
            break;
        case LOG_HANDLE_LEFT:
            *pt = POINT{left, cy};
            break;
        // The move handle and unknown numbers both get the centre.
        default:
            *pt = POINT{cx, cy};
            break;
    }
}

int ResizeLogRectByHandle(POINT* q1, POINT* q2, const POINT* p1, const POINT* p2, SHORT handle,
                          const POINT* from, const POINT* to, int symmetric, int proportional,
                          LONG proportionWidth, LONG proportionHeight) {
    if (!q1 || !q2 || !p1 || !p2 || !from || !to)
        return 0;
    // A zero on either side of the proportion switches it off, which also keeps the divisions
    // below from dividing by zero.
    const bool keepProportion = proportional && proportionWidth != 0 && proportionHeight != 0;
    const LONG dx = Narrow(static_cast<std::int64_t>(to->x) - from->x);
    const LONG dy = Narrow(static_cast<std::int64_t>(to->y) - from->y);
    // Finds which side each point holds, so that a handle can be applied to points in any order.
    // For p1 = (10,0) and p2 = (0,5), p1 holds right and bottom, and dragging the right handle
    // changes q1->x. Equal coordinates give p1 the left or bottom and p2 the opposite, so no side
    // has two owners.
    const int p1xEdge = p1->x <= p2->x ? kLeft : kRight;
    const int p1yEdge = p1->y <= p2->y ? kBottom : kTop;
    const int p2xEdge = p1xEdge == kLeft ? kRight : kLeft;
    const int p2yEdge = p1yEdge == kBottom ? kTop : kBottom;
    // A move drags all four sides; mirroring it would overwrite each shifted coordinate with one
    // shifted the other way.
    const bool mirror = symmetric && handle != LOG_HANDLE_MOVE;
    const int moves = HandleEdges(handle);
    auto add = [](LONG a, LONG d) { return Narrow(static_cast<std::int64_t>(a) + d); };
    auto sub = [](LONG a, LONG d) { return Narrow(static_cast<std::int64_t>(a) - d); };

    bool xMoved = false, yMoved = false;
    // New values are computed from p1 and p2, not from q1 and q2, so repeating the call during a
    // drag does not add up the shifts.
    if (moves & p1xEdge) {
        q1->x = add(p1->x, dx);
        if (mirror)
            q2->x = sub(p2->x, dx);
        xMoved = true;
    }
    if (moves & p1yEdge) {
        q1->y = add(p1->y, dy);
        if (mirror)
            q2->y = sub(p2->y, dy);
        yMoved = true;
    }
    if (moves & p2xEdge) {
        q2->x = add(p2->x, dx);
        if (mirror)
            q1->x = sub(p1->x, dx);
        xMoved = true;
    }
    if (moves & p2yEdge) {
        q2->y = add(p2->y, dy);
        if (mirror)
            q1->y = sub(p1->y, dy);
        yMoved = true;
    }
    if (handle == LOG_HANDLE_MOVE || !keepProportion)
        return 1;

    // Taken after the drag, as plain signed differences without the extra unit for the edge.
    const LONG w = sub(q2->x, q1->x), h = sub(q2->y, q1->y);
    const double pw = proportionWidth, ph = proportionHeight;
    LONG derivedH = 0, derivedW = 0;
    // The size comes from the other extent and the sign from its own, so the points keep their
    // order. With w = 100, h = -20 and a proportion of 4:3 the height becomes 100 * -1 * 3 / 4 =
    // -75. A result out of range clears the flag, and the proportion step that needs it is
    // skipped.
    const bool okH = ToLong(std::trunc(std::fabs(static_cast<double>(w)) * Sign(h) * ph / pw), derivedH);
    const bool okW = ToLong(std::trunc(std::fabs(static_cast<double>(h)) * Sign(w) * pw / ph), derivedW);

    // Odd numbers are the side handles. The dragged extent leads, and the other is spread about
    // its middle: with w = 100, a proportion of 2:1 and y values 0 and 20, the height 50 gives -15
    // and 35.
    if (handle % 2 != 0) {
        if (xMoved && okH) {
            PlaceAbout(q1->y, q2->y, derivedH);
        } else if (yMoved && okW) {
            PlaceAbout(q1->x, q2->x, derivedW);
        }
        return 1;
    }
    // At a corner the longer extent is replaced by one derived from the shorter, and a tie
    // replaces the height. With w = 60, h = 100 and 1:1 the height becomes 60.
    if (yMoved && (!xMoved || std::llabs(h) >= std::llabs(w))) {
        if (!okH)
            return 1;
        if (symmetric) {
            PlaceAbout(q1->y, q2->y, derivedH);
        } else {
            // The side opposite the dragged one stays put. One unit is taken off because both
            // edges belong to the rectangle: from q1->y = 0 a height of 60 ends at 59, and a
            // height of -60 at -59.
            const int s = derivedH < 0 ? -1 : 1;
            if (moves & p1yEdge)
                q1->y = Narrow(static_cast<std::int64_t>(q2->y) - derivedH + s);
            if (moves & p2yEdge)
                q2->y = Narrow(static_cast<std::int64_t>(q1->y) + derivedH - s);
        }
    } else if (okW) {
        if (symmetric) {
            PlaceAbout(q1->x, q2->x, derivedW);
        } else {
            // The same inclusive-edge correction for the width; only the point that holds the
            // dragged side is written.
            const int s = derivedW < 0 ? -1 : 1;
            if (moves & p1xEdge)
                q1->x = Narrow(static_cast<std::int64_t>(q2->x) - derivedW + s);
            if (moves & p2xEdge)
                q2->x = Narrow(static_cast<std::int64_t>(q1->x) + derivedW - s);
        }
    }
    return 1;
}

int IntersectSegments(const LogRect* a, const LogRect* b, POINT* out) {
    if (!a || !b)
        return 0;
    LogRect s = *a, t = *b;
    // Straightening is done on copies, so the caller's segments stay as they are. (0,0)-(4,100)
    // becomes upright at x = 4, while a difference of 6 is left sloping.
    for (LogRect* seg : {&s, &t}) {
        if (std::llabs(static_cast<std::int64_t>(seg->x1) - seg->x2) < 6)
            seg->x1 = seg->x2;
        if (std::llabs(static_cast<std::int64_t>(seg->y1) - seg->y2) < 6)
            seg->y1 = seg->y2;
    }
    const bool sVertical = s.x1 == s.x2, tVertical = t.x1 == t.x2;
    // Two upright lines have no single meeting point, even when they overlap, and neither has a
    // slope that could be computed.
    if (sVertical && tVertical)
        return 0;
    auto slope = [](const LogRect& g) {
        return static_cast<float>(g.y1 - static_cast<double>(g.y2)) /
               static_cast<float>(g.x1 - static_cast<double>(g.x2));
    };
    auto intercept = [](const LogRect& g, float k) { return static_cast<float>(g.y1 - g.x1 * k); };
    LONG x = 0, y = 0;
    // With one upright segment x is already known, and only the other segment's line has to be
    // evaluated there. This also keeps slope from dividing by zero.
    if (sVertical || tVertical) {
        const LogRect& upright = sVertical ? s : t;
        const LogRect& other = sVertical ? t : s;
        x = upright.x1;
        const float k = slope(other), c = intercept(other, k);
        if (!ToLong(std::trunc(static_cast<double>(x * k + c + 0.5f)), y))
            return 0;
    } else {
        const float ka = slope(s), kb = slope(t);
        // Parallel lines are reported as not meeting, also when they coincide; equal slopes would
        // make the divisor below zero.
        if (ka == kb)
            return 0;
        const float ca = intercept(s, ka), cb = intercept(t, kb);
        // Setting both line equations equal gives x = (cb - ca) / (ka - kb). For y = x and y = -x
        // + 10 that is 10 / 2 = 5. The added half rounds a positive value to the nearest unit once
        // the fraction is dropped.
        if (!ToLong(std::trunc(static_cast<double>((cb - ca) / (ka - kb) + 0.5f)), x))
            return 0;
        // A level segment supplies its own y exactly, without float rounding.
        if (ka == 0) {
            y = s.y1;
        } else if (kb != 0) {
            if (!ToLong(std::trunc(static_cast<double>(x * ka + ca + 0.5f)), y))
                return 0;
        } else {
            y = t.y1;
        }
    }
    // The limits are widened in 64 bits, so adding the tolerance at the ends of the range cannot
    // overflow.
    auto within = [](LONG v, LONG e1, LONG e2) {
        return static_cast<std::int64_t>(v) >= static_cast<std::int64_t>(std::min(e1, e2)) - 5 &&
               static_cast<std::int64_t>(v) <= static_cast<std::int64_t>(std::max(e1, e2)) + 5;
    };
    // The equations describe endless lines, so the point must also lie near both segments in both
    // directions.
    if (!within(x, s.x1, s.x2) || !within(y, s.y1, s.y2) || !within(x, t.x1, t.x2) ||
        !within(y, t.y1, t.y2)) {
        return 0;
    }
    // Stored only on success; a miss leaves the previous meeting point in place.
    g_lastIntersection = POINT{x, y};
    if (out)
        *out = g_lastIntersection;
    return 1;
}

// Returns 1 even when no segments have met yet, with the point (0,0), so it does not tell whether
// the latest test was a hit.
int GetLastSegmentIntersection(POINT* out) {
    if (!out)
        return 0;
    *out = g_lastIntersection;
    return 1;
}

int SegmentTouchesLogRect(const LogRect* segment, const LogRect* rect) {
    if (!segment || !rect)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    bool bothInside = false, oneInside = false;
    if (!ClassifySegment(*segment, r, bothInside, oneInside))
        return 0;
    // One end strictly inside settles it without an edge test, so the stored intersection is not
    // updated on this path. Only segments with both ends outside or on the border go on to the
    // edges.
    if (oneInside)
        return 1;
    return CrossesAnEdge(*segment, r);
}

int SegmentCrossesLogRectBorder(const LogRect* segment, const LogRect* rect) {
    if (!segment || !rect)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    bool bothInside = false, oneInside = false;
    if (!ClassifySegment(*segment, r, bothInside, oneInside))
        return 0;
    // A segment wholly inside touches the rectangle but does not cross its border; this is where
    // the answer differs from SegmentTouchesLogRect. With one end inside, the edge test still has
    // to find the crossing.
    if (bothInside)
        return 0;
    return CrossesAnEdge(*segment, r);
}

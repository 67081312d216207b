/*
 * Answers whether a point lies in the ellipse inscribed in a rectangle, and where a segment
 * crosses its outline. Both functions work on a normalized copy of the rectangle and take centre
 * and half axes from EllipseOf. The crossing is found in three steps: a single-precision test of
 * both ends, the root in double, and a check that the truncated result still lies on the segment.
 */
#include "diagram/ellipse_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Ellipse {
    LogPoint centre;
    LONG a, b;
};

// The sums are widened so that large coordinates cannot overflow. Edges 0 and 10 give centre 5 and
// half axis 6; equal edges still give 1, so the later divisions never meet a zero.
Ellipse EllipseOf(const LogRect& r) {
    const LogPoint k{static_cast<LONG>((static_cast<long long>(r.x1) + r.x2) >> 1),
                     static_cast<LONG>((static_cast<long long>(r.y1) + r.y2) >> 1)};
    return Ellipse{k, r.x2 - k.x + 1, r.y2 - k.y + 1};
}

bool IsInsideSingle(const Ellipse& e, LONG x, LONG y) {
    const float fx = static_cast<float>(x - e.centre.x) / static_cast<float>(e.a);
    const float fy = static_cast<float>(y - e.centre.y) / static_cast<float>(e.b);
    return fx * fx + fy * fy < 1.0f;
}

// Truncated toward zero; a value no LONG can hold is refused instead of converted.
bool ToLong(double value, LONG& out) {
    // The lower limit is one beyond LONG because truncation brings -2147483648.5 back to
    // -2147483648, which fits.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return false;
    out = static_cast<LONG>(value);
    return true;
}

bool Between(LONG v, LONG a, LONG b) {
    return std::min(a, b) <= v && v <= std::max(a, b);
}

}  // namespace

int IsPointInEllipse(const LogRect* rect, const LogPoint* point) {
    if (rect == nullptr || point == nullptr)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    if (!LogRectContainsPoint(&r, point))
        return 0;
    const Ellipse e = EllipseOf(r);
    if (e.a < 3 || e.b < 3)
        return 1;
    const double fx = static_cast<double>(point->x - e.centre.x) / e.a;
    const double fy = static_cast<double>(point->y - e.centre.y) / e.b;
    return fx * fx + fy * fy <= 1.0 ? 1 : 0;
}

int IntersectSegmentEllipse(const LogRect* rect, const LogPoint* segment, LogPoint* out) {
    if (rect == nullptr || segment == nullptr || out == nullptr)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    const LONG x1 = segment[0].x, y1 = segment[0].y;
    LONG x2 = segment[1].x, y2 = segment[1].y;
    // Nearly level or upright segments are taken as exactly so.
    if (std::llabs(static_cast<long long>(y1) - y2) * 1024 <= std::llabs(static_cast<long long>(x1) - x2))
        y2 = y1;
    // Only the second end is moved. A rise of 1 over a run of 1024 counts as level, over 1023 it
    // does not.
    if (std::llabs(static_cast<long long>(x1) - x2) * 1024 <= std::llabs(static_cast<long long>(y1) - y2))
        x2 = x1;
    const Ellipse e = EllipseOf(r);
    if (e.a < 3 || e.b < 3) {
        *out = e.centre;
        return 1;
    }
    if (IsInsideSingle(e, x1, y1) == IsInsideSingle(e, x2, y2))
        return 0;
    const double a = e.a, b = e.b, kx = e.centre.x, ky = e.centre.y;
    double X = 0, Y = 0;
    if (x2 == x1) {
        X = x1;
        const double radicand = a * a - (X - kx) * (X - kx);
        if (radicand < 0)
            return 0;
        // The root with the greater y is tried first. For a rectangle 0..10 both ways and a
        // segment from (5,5) to (5,20), s is 6 and Y is 11, which lies on the segment.
        const double s = std::sqrt(radicand);
        Y = ky + b * s / a;
        if (Y < std::min(y1, y2) || Y > std::max(y1, y2))
            Y = ky - b * s / a;
    } else {
        // With the centre as origin the line is y = m*x + k; put into the ellipse equation it
        // gives A*x*x + B*x + D = 0. A is at least b*b, so it is never zero.
        const double m = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        const double k = (y1 - ky) - m * (x1 - kx);
        const double A = m * m * a * a + b * b;
        const double B = 2 * k * a * a * m;
        const double D = (k * k - b * b) * a * a;
        // A line that misses the ellipse (an end counted inside by rounding alone) has no
        // crossing: no root of a negative number reaches an integer.
        const double discriminant = B * B - 4 * A * D;
        if (discriminant < 0)
            return 0;
        const double s = std::sqrt(discriminant);
        X = kx + (-B + s) / A / 2;
        if (X < std::min(x1, x2) || X > std::max(x1, x2))
            X = kx + (-B - s) / A / 2;
        Y = ky + m * (X - kx) + k;
    }
    LONG ix = 0, iy = 0;
    if (!ToLong(X, ix) || !ToLong(Y, iy))
        return 0;
    if (!Between(ix, x1, x2) || !Between(iy, y1, y2))
        return 0;
    *out = LogPoint{ix, iy};
    return 1;
}

/*
 * Does region and clipping arithmetic on plain lists of rectangles in device coordinates. The set
 * operations cut rectangles into pieces that do not overlap, and Coalesce joins the pieces again
 * before a result is stored. A region lives behind its handle, while a DC carries its own copy of
 * a clip list together with hasClip; without that flag the device bounds stand in for the clip.
 * Calls that take logical coordinates convert them first and then use the same helpers. Many
 * results report the complexity, which is read off the length of the list.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/rect.h"

namespace tq::gdi {

namespace {

using Rects = std::vector<RECT>;

// Adds what is left of r to out, in at most four pieces. The top and bottom strips take the full
// width and the side pieces just the height of the cut, so nothing overlaps. Cutting (3,3,6,6)
// from (0,0,10,10) leaves (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6).
void Subtract(const RECT& r, const RECT& cut, Rects& out) {
    RECT c;
    if (!IntersectRect(&c, &r, &cut)) {
        out.push_back(r);
        return;
    }
    if (r.top < c.top)
        out.push_back(RECT{r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom)
        out.push_back(RECT{r.left, c.bottom, r.right, r.bottom});
    if (r.left < c.left)
        out.push_back(RECT{r.left, c.top, c.left, c.bottom});
    if (c.right < r.right)
        out.push_back(RECT{c.right, c.top, r.right, c.bottom});
}

// Takes the rectangles of b away one after another, each from what the previous cuts left over.
Rects Minus(const Rects& a, const Rects& b) {
    Rects cur = a;
    for (const RECT& cut : b) {
        Rects next;
        for (const RECT& r : cur)
            Subtract(r, cut, next);
        cur.swap(next);
    }
    return cur;
}

// Intersects every pair. If neither list overlaps within itself, the result does not either.
Rects Intersect(const Rects& a, const Rects& b) {
    Rects out;
    for (const RECT& x : a) {
        for (const RECT& y : b) {
            RECT c;
            if (IntersectRect(&c, &x, &y))
                out.push_back(c);
        }
    }
    return out;
}

// Joins neighbours that share a whole edge so that a rectangle cut and re-joined is one again.
void Coalesce(Rects& rs) {
    bool merged = true;
    while (merged) {
        merged = false;
        // Starts over after a merge, because the grown rectangle may now fit one that was already
        // passed. Every merge shortens the list by one, so the loop ends.
        for (std::size_t i = 0; i < rs.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rs.size(); ++j) {
                RECT& a = rs[i];
                const RECT& b = rs[j];
                const bool sideBySide =
                    a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                const bool stacked =
                    a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                if (sideBySide || stacked) {
                    // The bounding box is exact here, since the two share a whole edge: (0,0,5,10)
                    // and (5,0,10,10) become (0,0,10,10). It must be taken before the erase, as b
                    // refers to the entry that is removed.
                    UnionRect(&a, &a, &b);
                    rs.erase(rs.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

// Looks at the number of entries and not at the shape, so lists should be coalesced first: a
// rectangle left in two halves would count as complex.
int Complexity(const Rects& rs) {
    return rs.empty() ? NULLREGION : rs.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Box(const Rects& rs) {
    // UnionRect ignores an empty rectangle, so this starting value does not drag the box towards
    // (0,0). An empty list gives back the zero rectangle.
    RECT box{0, 0, 0, 0};
    for (const RECT& r : rs)
        UnionRect(&box, &box, &r);
    return box;
}

// Takes the list by value, joins its pieces and wraps it in a new object. An empty list makes a
// valid, empty region, not a failure.
HRGN NewRegion(Rects rects) {
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Region;
    Coalesce(rects);
    obj->region.rects = std::move(rects);
    return AddObject(std::move(obj));
}

// Puts reversed corners in order, so (10,0,0,5) becomes (0,0,10,5). A rectangle without area gives
// an empty list, which keeps empty entries out of regions and clips.
Rects RectList(int l, int t, int r, int b) {
    RECT rc{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    if (IsRectEmpty(&rc))
        return {};
    return {rc};
}

// The limits of what the DC can show. When no drawing target is available, they come from the
// selected bitmap's size, the visible part of a surface, or the DC's resolution.
RECT DeviceBounds(Dc& dc) {
    Target t;
    if (GetTarget(dc, t))
        return t.bounds;
    if (dc.kind == DcKind::Memory && dc.s.bitmap && dc.s.bitmap->bitmap) {
        return RECT{0, 0, dc.s.bitmap->bitmap->width, dc.s.bitmap->bitmap->height};
    }
    if (dc.kind == DcKind::Surface)
        return dc.visible;
    return RECT{0, 0, dc.horzRes, dc.vertRes};
}

// No clip and an empty clip are opposites: without hasClip the whole device may be drawn on, while
// an empty list lets nothing through.
Rects CurrentClip(Dc& dc) {
    if (dc.s.hasClip)
        return dc.s.clip;
    return {DeviceBounds(dc)};
}

int SetClip(Dc& dc, Rects rects) {
    Coalesce(rects);
    dc.s.hasClip = true;
    dc.s.clip = std::move(rects);
    return Complexity(dc.s.clip);
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(RectList(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
    if (!rc)
        return nullptr;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// Converts the polygon to rectangles row by row: it finds where the edges cross the middle of the
// row and keeps the spans that the fill mode counts as inside. Fewer than three points give an
// empty region; a bad mode or a null pointer gives no region.
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    if (!pts || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    Rects rects;
    if (count >= 3) {
        LONG top = pts[0].y, bottom = pts[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, pts[i].y);
            bottom = std::max(bottom, pts[i].y);
        }
        struct Cross {
            double x;
            int dir;
        };
        std::vector<Cross> xs;
        for (LONG y = top; y < bottom; ++y) {
            // Samples at the centre of the pixel row. Vertices have whole coordinates, so the line
            // passes between them and a crossing is never ambiguous.
            const double sy = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& a = pts[i];
                // The modulo joins the last point to the first, so the caller need not close the
                // polygon.
                const POINT& b = pts[(i + 1) % count];
                if (a.y == b.y)
                    continue;
                const bool down = a.y < b.y;
                const double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
                if (sy < y0 || sy >= y1)
                    continue;
                // The x where the edge meets the row's centre: the edge from (0,0) to (10,10)
                // crosses row 2 at sy = 2.5, so x is 2.5.
                const double x = a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
                xs.push_back(Cross{x, down ? 1 : -1});
            }
            std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
            int winding = 0;
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].dir;
                // ALTERNATE takes every other gap between sorted crossings. WINDING takes a gap
                // while the downward and upward edges passed so far do not cancel out.
                const bool inside = fillMode == ALTERNATE ? (i % 2 == 0) : winding != 0;
                if (!inside)
                    continue;
                // A pixel belongs to the span when its centre is at or past the left crossing and
                // before the right one: 2.5 starts at pixel 2, and 2.6 at pixel 3. Shapes that
                // share an edge therefore neither overlap nor leave a gap.
                const LONG x0 = static_cast<LONG>(std::ceil(xs[i].x - 0.5));
                const LONG x1 = static_cast<LONG>(std::ceil(xs[i + 1].x - 0.5));
                if (x1 <= x0)
                    continue;
                // Rows that repeat the span of the row above extend it downwards.
                bool extended = false;
                for (RECT& r : rects) {
                    if (r.bottom == y && r.left == x0 && r.right == x1) {
                        r.bottom = y + 1;
                        extended = true;
                        break;
                    }
                }
                if (!extended)
                    rects.push_back(RECT{x0, y, x1, y + 1});
            }
        }
    }
    return NewRegion(std::move(rects));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj)
        return FALSE;
    // Replaces the contents under the same handle. A rectangle without area empties the region and
    // still succeeds.
    obj->region.rects = RectList(left, top, right, bottom);
    return TRUE;
}

// dst must be an existing region and is overwritten. It may also be a or b, because the result is
// built in a separate list and stored at the end. For RGN_COPY, b is not looked at.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    ObjPtr d = FindObject(dst, ObjKind::Region);
    ObjPtr ra = FindObject(a, ObjKind::Region);
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    ObjPtr rb = mode == RGN_COPY ? nullptr : FindObject(b, ObjKind::Region);
    if (mode != RGN_COPY && !rb)
        return ERROR;
    const Rects& x = ra->region.rects;
    Rects out;
    switch (mode) {
        case RGN_AND:
            out = Intersect(x, rb->region.rects);
            break;
        case RGN_OR:
            out = x;
            // Adding just the parts of b that lie outside a keeps the list free of overlaps.
            for (const RECT& r : Minus(rb->region.rects, x))
                out.push_back(r);
            break;
        case RGN_XOR:
            // What is in a but not b, plus what is in b but not a; the two halves cannot overlap.
            out = Minus(x, rb->region.rects);
            for (const RECT& r : Minus(rb->region.rects, x))
                out.push_back(r);
            break;
        case RGN_DIFF:
            out = Minus(x, rb->region.rects);
            break;
        case RGN_COPY:
            out = x;
            break;
    }
    Coalesce(out);
    d->region.rects = std::move(out);
    return Complexity(d->region.rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj)
        return ERROR;
    // Moving all rectangles by the same distance keeps their relation to one another, so they need
    // no new coalescing.
    for (RECT& r : obj->region.rects)
        OffsetRect(&r, dx, dy);
    return Complexity(obj->region.rects);
}

int GetRgnBox(HRGN rgn, LPRECT rc) {
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj || !rc)
        return ERROR;
    *rc = Box(obj->region.rects);
    return Complexity(obj->region.rects);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    ObjPtr ra = FindObject(a, ObjKind::Region);
    ObjPtr rb = FindObject(b, ObjKind::Region);
    if (!ra || !rb)
        return ERROR;
    // The same area can be cut up in different ways, so the lists are not compared entry by entry:
    // the regions are equal when neither has anything outside the other.
    return Minus(ra->region.rects, rb->region.rects).empty() &&
           Minus(rb->region.rects, ra->region.rects).empty();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj)
        return FALSE;
    const POINT pt{x, y};
    for (const RECT& r : obj->region.rects) {
        if (PtInRect(&r, pt))
            return TRUE;
    }
    return FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj || !rc)
        return FALSE;
    const Rects probe = RectList(rc->left, rc->top, rc->right, rc->bottom);
    return Intersect(obj->region.rects, probe).empty() ? FALSE : TRUE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    if (!rgn) {
        // A null region removes the clip, and drawing is limited by the device alone again.
        dc->s.hasClip = false;
        dc->s.clip.clear();
        return SIMPLEREGION;
    }
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!obj)
        return ERROR;
    // The list is copied, so later changes to the region, or its deletion, do not affect the DC.
    // Its coordinates are taken as device units without conversion.
    return SetClip(*dc, obj->region.rects);
}

int GetClipRgn(HDC hdc, HRGN rgn) {
    Dc* dc = FindDc(hdc);
    ObjPtr obj = FindObject(rgn, ObjKind::Region);
    if (!dc || !obj)
        return -1;
    // Three answers: -1 for a bad handle, 0 for no clip, with rgn left untouched, and 1 when the
    // clip was copied into rgn.
    if (!dc->s.hasClip)
        return 0;
    obj->region.rects = dc->s.clip;
    return 1;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    // A metafile DC records the call instead of clipping, with the parameters in reverse order,
    // and reports SIMPLEREGION since it has no clip to measure.
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_INTERSECTCLIPRECT, {bottom, right, top, left}) ? SIMPLEREGION : ERROR;
    Dc* dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    const RECT r = RectToDevice(*dc, left, top, right, bottom);
    // Without an earlier clip the device bounds are the starting point, so the first call narrows
    // the whole drawing area.
    return SetClip(*dc, Intersect(CurrentClip(*dc), RectList(r.left, r.top, r.right, r.bottom)));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_EXCLUDECLIPRECT, {bottom, right, top, left}) ? SIMPLEREGION : ERROR;
    Dc* dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    const RECT r = RectToDevice(*dc, left, top, right, bottom);
    // Subtracting from the device bounds when no clip is set leaves everything except the
    // rectangle open to drawing.
    return SetClip(*dc, Minus(CurrentClip(*dc), RectList(r.left, r.top, r.right, r.bottom)));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    if (!dc->s.hasClip)
        return SIMPLEREGION;
    // The distance is in logical units: with a scale of 1.5, a dx of 10 moves the clip 15 pixels,
    // or -15 when the axis is flipped.
    const int ddx = static_cast<int>(std::lround(dx * ScaleX(*dc))) * (FlipsX(*dc) ? -1 : 1);
    const int ddy = static_cast<int>(std::lround(dy * ScaleY(*dc))) * (FlipsY(*dc) ? -1 : 1);
    for (RECT& r : dc->s.clip)
        OffsetRect(&r, ddx, ddy);
    return Complexity(dc->s.clip);
}

int GetClipBox(HDC hdc, LPRECT rc) {
    Dc* dc = FindDc(hdc);
    if (!dc || !rc)
        return ERROR;
    // A stored clip may reach beyond the device, so it is cut to the bounds before it is measured.
    const Rects visible = Intersect(CurrentClip(*dc), {DeviceBounds(*dc)});
    const RECT box = Box(visible);
    const POINT a = ToLogical(*dc, box.left, box.top);
    const POINT b = ToLogical(*dc, box.right, box.bottom);
    *rc = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return Complexity(visible);
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
    Dc* dc = FindDc(hdc);
    if (!dc || !rc)
        return FALSE;
    const RECT r = RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom);
    const Rects visible = Intersect(CurrentClip(*dc), {DeviceBounds(*dc)});
    // True as soon as any part of the rectangle can be drawn on; one without area is never
    // visible.
    return Intersect(visible, RectList(r.left, r.top, r.right, r.bottom)).empty() ? FALSE : TRUE;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    // The point is converted to device units first, because the clip and the bounds are kept in
    // those.
    const POINT p = ToDevice(*dc, x, y);
    for (const RECT& r : Intersect(CurrentClip(*dc), {DeviceBounds(*dc)})) {
        if (PtInRect(&r, p))
            return TRUE;
    }
    return FALSE;
}

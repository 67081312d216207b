// Lines and shapes with the selected pen and brush under the DC's raster operation. Each
// figure is built as paths and combined once per pixel, with pen paths through pixel centres
// and fills on pixel edges, so outlines and fills land on the same pixels as the program's
// pictures expect; thin solid rectangles on bitmaps take a direct pixel path for speed.

#include "platform/gdi/drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/color.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"

namespace tq::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unites the visible clip rectangles into one bounding box. The starting box is empty and
// UnionRect ignores empty rectangles, so the origin is not pulled in. With no clip rectangles the
// result stays empty, and DrawFigure then finds no overlap and stops.
RECT ClipBox(Dc& dc, const Target& t) {
    RECT box{0, 0, 0, 0};
    for (const RECT& r : EffectiveClip(dc, t))
        UnionRect(&box, &box, &r);
    return box;
}

// Draws one figure: the brush fills `fill` (when given) and the pen strokes `outline` over it,
// each pixel combined once.
bool DrawFigure(Dc& dc, RECT bounds, const PathFn* fill, const PathFn* outline) {
    // Having no target counts as success for kinds other than Info and Printer, so drawing there
    // does nothing without reporting an error.
    Target t;
    if (!GetTarget(dc, t))
        return dc.kind != DcKind::Info && dc.kind != DcKind::Printer;
    StrokeStyle style;
    std::uint32_t penPixel = 0;
    bool insideFrame = false;
    // The pen counts only when the caller passed an outline and PenStroke reports something to
    // stroke. LineTo and Polyline pass no fill, so the brush is not even looked up for them.
    const bool pen = outline && PenStroke(dc, style, penPixel, insideFrame);
    Tile brush;
    const bool hasBrush = fill && BrushTile(dc, dc.s.brush.get(), t.mono, brush);
    if (!pen && !hasBrush)
        return true;

    // A vector target takes the paths themselves, so no coverage is computed. The order matters:
    // the brush goes first so that the pen lies over it.
    if (t.vector) {
        if (hasBrush)
            VectorPaint(dc, t, *fill, true, dc.s.polyFillMode, nullptr, brush);
        if (pen)
            VectorPaint(dc, t, *outline, false, 0, &style, SolidTile(penPixel));
        return true;
    }
    // The bounds describe the figure's points, but a stroke spreads beyond them. A pen of width 3
    // adds 3 + 2 = 5 pixels on each side; with too small a margin, Rasterize would cut the stroke
    // off at the box.
    const int grow = static_cast<int>(std::ceil(style.width)) + 2;
    InflateRect(&bounds, grow, grow);
    RECT box;
    const RECT clipBox = ClipBox(dc, t);
    // A figure wholly outside the clip is a success, and leaving here avoids rasterizing it.
    if (!IntersectRect(&box, &bounds, &clipBox))
        return true;

    // The pen is rasterized before the fill is combined because the fill needs its coverage as a
    // mask. Under a raster operation such as XOR, a pixel combined by both brush and pen would
    // come out wrong.
    Coverage penCov;
    if (pen)
        penCov = Rasterize(box, *outline, false, 0, &style);
    if (hasBrush) {
        const Coverage fillCov = Rasterize(box, *fill, true, dc.s.polyFillMode, nullptr);
        Composite(dc, t, fillCov, pen ? &penCov : nullptr, brush, dc.s.rop2);
    }
    if (pen) {
        // The gaps of a dashed pen are the same outline stroked solid, minus the pixels the dashes
        // cover. They get their own colour, and the mask keeps them from touching the dash pixels
        // that are combined next.
        if (style.fillGaps) {
            StrokeStyle solid = style;
            solid.dashes.clear();
            const Coverage whole = Rasterize(box, *outline, false, 0, &solid);
            Composite(dc, t, whole, &penCov, SolidTile(style.gapPixel), dc.s.rop2);
        }
        Composite(dc, t, penCov, nullptr, SolidTile(penPixel), dc.s.rop2);
    }
    return true;
}

// The stroke width of the selected pen, or 0 when PenStroke reports nothing to draw. Callers
// testing for a width of at most 1 therefore treat a missing pen as thin.
double PenWidth(const Dc& dc) {
    StrokeStyle style;
    std::uint32_t pixel;
    bool inside;
    return PenStroke(dc, style, pixel, inside) ? style.width : 0;
}

// The flag is tested only after PenStroke succeeds, so a DC with nothing to stroke gives false and
// OutlineBox keeps its half-pixel inset.
bool PenInsideFrame(const Dc& dc) {
    StrokeStyle style;
    std::uint32_t pixel;
    bool inside = false;
    return PenStroke(dc, style, pixel, inside) && inside;
}

// The smallest rectangle holding the pixels of all points; right and bottom are exclusive, hence
// the + 1. Points (3,7) and (1,9) give left 1, top 7, right 4, bottom 10. The list must not be
// empty, since the first point seeds the result.
RECT PointsBounds(const std::vector<POINT>& pts) {
    RECT r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (const POINT& p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return r;
}

// Converts logical points to device pixels. The count must not be negative, because it is cast to
// an unsigned size; Polyline and PolyPolygon check it before calling.
std::vector<POINT> ToDevicePoints(const Dc& dc, const POINT* pts, int count) {
    std::vector<POINT> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[i] = ToDevice(dc, pts[i].x, pts[i].y);
    return out;
}

// Pen paths run through pixel centres; fills use pixel edges so that a filled figure
// leaves out its right and bottom edges, as in Windows.
void AddLines(cairo_t* cr, const std::vector<POINT>& pts, double offset, bool close) {
    cairo_move_to(cr, pts[0].x + offset, pts[0].y + offset);
    for (std::size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x + offset, pts[i].y + offset);
    if (close)
        cairo_close_path(cr);
}

// An open thin line covers its first point and stops short of its last, whatever its
// direction: both ends move back half a pixel along their segments, so that no end lies on a
// pixel centre and the rasterizer's tie rules cannot pick the pixel by direction.
void AddOpenLine(cairo_t* cr, const std::vector<POINT>& pts, bool thin) {
    // A wide line keeps its ends at the pixel centres; the half-pixel shift is only for thin
    // lines. From here on at least two points are needed, as pts[1] and pts[n - 2] are read.
    if (!thin) {
        AddLines(cr, pts, 0.5, false);
        return;
    }
    // Moves from the centre of p half a pixel away from `towards`. For p (0,0) and towards (3,4)
    // the length is 5, so the centre (0.5,0.5) becomes (0.2,0.1). Coinciding points have no
    // direction and keep the centre, which avoids dividing by zero.
    auto backHalf = [](POINT p, POINT towards, double& x, double& y) {
        x = p.x + 0.5;
        y = p.y + 0.5;
        const double dx = towards.x - p.x, dy = towards.y - p.y, len = std::hypot(dx, dy);
        if (len > 0) {
            x -= dx / len / 2;
            y -= dy / len / 2;
        }
    };
    const std::size_t n = pts.size();
    double x, y;
    backHalf(pts[0], pts[1], x, y);
    cairo_move_to(cr, x, y);
    for (std::size_t i = 1; i + 1 < n; ++i)
        cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    // The last point has no successor, so the final segment is mirrored past it to supply a
    // direction. A line from (0,0) to (10,0) aims at (20,0) and ends at x = 10.0 instead of 10.5;
    // having started at x = 0.0, it covers pixels 0 to 9.
    backHalf(pts[n - 1], POINT{2 * pts[n - 1].x - pts[n - 2].x, 2 * pts[n - 1].y - pts[n - 2].y}, x, y);
    cairo_line_to(cr, x, y);
}

// Adds an ellipse as a unit circle under a scaled matrix. The matrix is restored before anyone
// strokes the path, so the pen width is not stretched along with the circle; the path itself
// survives the restore.
void AddEllipse(cairo_t* cr, double l, double t, double r, double b) {
    const double rx = (r - l) / 2, ry = (b - t) / 2;
    // A flat box cannot go through the scaling, since a zero scale puts the cairo context into an
    // error state. It becomes a rectangle whose sides are clamped at zero.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, std::max(r - l, 0.0), std::max(b - t, 0.0));
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, l + rx, t + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// ew and eh are the full width and height of the corner ellipse, so they are halved, made positive
// and limited to half the box. For a 20 by 10 box, ew 30 and eh 6 give radii 10 and 3. A zero
// radius falls back to a plain rectangle.
void AddRoundRect(cairo_t* cr, double l, double t, double r, double b, double ew, double eh) {
    const double rx = std::min(std::fabs(ew) / 2, (r - l) / 2), ry = std::min(std::fabs(eh) / 2, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    // Adds a quarter turn starting at a0. cairo_arc joins it to the current point with a straight
    // line, which is how the sides of the figure arise.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + kPi / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners must follow each other clockwise from the top right, each starting where the
    // side from the previous one arrives. Another order would make the joining lines cross the
    // figure.
    corner(r - rx, t + ry, -kPi / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, kPi / 2);
    corner(l + rx, t + ry, kPi);
    cairo_close_path(cr);
}

// The rectangle a pen outlines: through the centres of the edge pixels, pulled inwards for
// an inside-frame pen so that the whole stroke stays in the box.
void OutlineBox(const Dc& dc, const RECT& r, double& l, double& t, double& rr, double& b) {
    // For a box from 10 to 20, the normal inset runs the outline from 10.5 to 19.5. An
    // inside-frame pen of width 4 runs from 12 to 18, and its stroke then reaches exactly from 10
    // to 20.
    double inset = 0.5;
    if (PenInsideFrame(dc))
        inset = PenWidth(dc) / 2;
    l = r.left + inset;
    t = r.top + inset;
    rr = r.right - inset;
    b = r.bottom - inset;
}

// The frame of every figure drawn in a bounding box: the box in device pixels and the box
// its outline runs through go to `draw`; an empty box draws nothing and succeeds.
struct FigureBox {
    // A reference to the DC found by DrawInBox, so the box is meant to be used only within the
    // draw call.
    Dc& dc;
    RECT r;              // device pixels
    double l, t, rr, b;  // the box its outline runs through
};

// Shared entry for the box figures: finds the DC, converts the corners and computes the outline
// box before calling `draw`, which returns whether it succeeded. An unknown handle gives FALSE
// without calling it.
template <class Draw>
BOOL DrawInBox(HDC hdc, int left, int top, int right, int bottom, Draw draw) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    FigureBox box{*dc, RectToDevice(*dc, left, top, right, bottom), 0, 0, 0, 0};
    if (IsRectEmpty(&box.r))
        return TRUE;
    OutlineBox(*dc, box.r, box.l, box.t, box.rr, box.b);
    return draw(box) ? TRUE : FALSE;
}

// Rectangles with a thin solid pen (or none) on a bitmap are rows and columns of pixels:
// combined directly, border and inside apart so that no pixel is combined twice.
bool FastRectangle(Dc& dc, const RECT& r) {
    Target t;
    // False means that nothing has been drawn and the caller must use the general path. Each such
    // return therefore comes before the first CompositeRect call.
    if (!GetTarget(dc, t) || t.vector)
        return false;
    StrokeStyle style;
    std::uint32_t penPixel = 0;
    bool insideFrame = false;
    const bool pen = PenStroke(dc, style, penPixel, insideFrame);
    if (pen && (style.width > 1 || !style.dashes.empty()))
        return false;
    Tile brush;
    const bool hasBrush = BrushTile(dc, dc.s.brush.get(), t.mono, brush);
    const int rop2 = dc.s.rop2;
    if (!pen) {
        // Without a pen the rectangle loses its last column and row: a 10 by 10 box fills 9 by 9
        // pixels, matching the fill path in Rectangle.
        if (hasBrush)
            CompositeRect(dc, t, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, brush, rop2);
        return true;
    }
    // A 4 by 3 box shows the split: the inside has 2 pixels, the top and bottom rows 4 each, and
    // the left and right columns 1 each, which adds up to 12 with no overlap.
    if (hasBrush)
        CompositeRect(dc, t, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush, rop2);
    const Tile line = SolidTile(penPixel);
    CompositeRect(dc, t, RECT{r.left, r.top, r.right, r.top + 1}, line, rop2);
    // A box one pixel high has the same top and bottom row; drawing it again would combine its
    // pixels twice.
    if (r.bottom - 1 > r.top)
        CompositeRect(dc, t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, line, rop2);
    // The columns leave out the corners, which belong to the rows, so they exist only above a
    // height of 2. The inner test does the same for a box one pixel wide, whose two columns
    // coincide.
    if (r.bottom - r.top > 2) {
        CompositeRect(dc, t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, line, rop2);
        if (r.right - 1 > r.left)
            CompositeRect(dc, t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, line, rop2);
    }
    return true;
}

// Selects how DrawArc ends the curve: Arc leaves it open and unfilled, Pie joins both ends to the
// centre, and Chord joins them to each other.
enum class ArcKind { Arc, Pie, Chord };

// Draws the part of an ellipse between two radials, which run from the centre through (xs, ys) and
// (xe, ye). Those points give only directions and need not lie on the ellipse.
BOOL DrawArc(HDC hdc, ArcKind kind, int left, int top, int right, int bottom, int xs, int ys, int xe,
             int ye) {
    return DrawInBox(hdc, left, top, right, bottom, [&](const FigureBox& box) {
        const POINT ps = ToDevice(box.dc, xs, ys), pe = ToDevice(box.dc, xe, ye);
        const double cx = (box.l + box.rr) / 2, cy = (box.t + box.b) / 2;
        // The lower limit of half a pixel keeps the divisions below and the cairo scale away from
        // zero when the outline box has no width or height.
        const double rx = std::max((box.rr - box.l) / 2, 0.5), ry = std::max((box.b - box.t) / 2, 0.5);
        // Dividing by the radii takes the angle in the space of the unit circle, where the arc is
        // drawn. Without it, the ends would miss the radials on any ellipse that is not a circle.
        const double a0 = std::atan2((ps.y + 0.5 - cy) / ry, (ps.x + 0.5 - cx) / rx);
        double a1 = std::atan2((pe.y + 0.5 - cy) / ry, (pe.x + 0.5 - cx) / rx);
        // Counter-clockwise on a y-down device means decreasing angles; equal radials give a full turn.
        if (a1 >= a0)
            a1 -= 2 * kPi;
        auto path = [=](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, rx, ry);
            cairo_new_sub_path(cr);
            // Starting at the centre makes the arc call add the first radial as a line, and
            // closing the path adds the second.
            if (kind == ArcKind::Pie)
                cairo_move_to(cr, 0, 0);
            cairo_arc_negative(cr, 0, 0, 1, a0, a1);
            if (kind != ArcKind::Arc)
                cairo_close_path(cr);
            cairo_restore(cr);
        };
        const PathFn fn = path;
        return DrawFigure(box.dc, box.r, kind == ArcKind::Arc ? nullptr : &fn, &fn);
    });
}

// Fills a rectangle already in device pixels, right and bottom excluded. A brush that yields no
// tile draws nothing and still succeeds. The raster operation is handed on only in the pixel
// branch.
bool FillDeviceRect(Dc& dc, const RECT& r, const GdiObject* brush, int rop2) {
    Target t;
    if (!GetTarget(dc, t))
        return dc.kind != DcKind::Info && dc.kind != DcKind::Printer;
    Tile tile;
    if (!BrushTile(dc, brush, t.mono, tile))
        return true;
    if (t.vector) {
        const PathFn path = [&](cairo_t* cr) {
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        };
        VectorPaint(dc, t, path, true, WINDING, nullptr, tile);
    } else {
        CompositeRect(dc, t, r, tile, rop2);
    }
    return true;
}

// A brush argument may be COLOR_xxx + 1.
ObjPtr BrushArg(HBRUSH brush) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Values from 1 up to the last colour index plus 1 are read as system colours, so 1 means
    // index 0. Zero is left out and goes to the ordinary handle lookup.
    if (value >= 1 && value <= COLOR_GRADIENTINACTIVECAPTION + 1) {
        return FindObject(GetSysColorBrush(static_cast<int>(value - 1)), ObjKind::Brush);
    }
    return FindObject(brush, ObjKind::Brush);
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

// Sets the current position, kept in logical units, and hands back the previous one when `old` is
// given. A metafile DC only records the call, with its parameters in reverse order as the metafile
// format stores them, and leaves `old` untouched.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_MOVETO, {y, x});
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->s.curPos;
    dc->s.curPos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos) {
    Dc* dc = FindDc(hdc);
    if (!dc || !pos)
        return FALSE;
    *pos = dc->s.curPos;
    return TRUE;
}

// Draws from the current position up to, but for a thin pen not including, (x, y).
BOOL LineTo(HDC hdc, int x, int y) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_LINETO, {y, x});
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    const POINT from = dc->s.curPos;
    // The position moves before drawing, so it advances even if DrawFigure fails. The start is
    // saved first because it would otherwise be lost.
    dc->s.curPos = POINT{x, y};
    const std::vector<POINT> pts = ToDevicePoints(*dc, std::vector<POINT>{from, POINT{x, y}}.data(), 2);
    const bool thin = PenWidth(*dc) <= 1;
    const PathFn path = [&](cairo_t* cr) { AddOpenLine(cr, pts, thin); };
    return DrawFigure(*dc, PointsBounds(pts), nullptr, &path) ? TRUE : FALSE;
}

// Draws connected segments without reading or moving the current position; fewer than two points
// fail.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (IsMetaFileDC(hdc))
        return MetaPoly(hdc, META_POLYLINE, points, count);
    Dc* dc = FindDc(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    const std::vector<POINT> pts = ToDevicePoints(*dc, points, count);
    const bool thin = PenWidth(*dc) <= 1;
    const PathFn path = [&](cairo_t* cr) { AddOpenLine(cr, pts, thin); };
    return DrawFigure(*dc, PointsBounds(pts), nullptr, &path) ? TRUE : FALSE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
    Dc* dc = FindDc(hdc);
    if (!dc || !points || count == 0)
        return FALSE;
    // The current position becomes the first point, so a single given point already makes the two
    // that Polyline requires.
    std::vector<POINT> all{dc->s.curPos};
    all.insert(all.end(), points, points + count);
    if (!Polyline(hdc, all.data(), static_cast<int>(all.size())))
        return FALSE;
    // Reached only after success, so a failed call leaves the current position where it was,
    // unlike LineTo.
    dc->s.curPos = points[count - 1];
    return TRUE;
}

// A polygon is a PolyPolygon with one entry. The metafile case is handled first so that it is
// stored as a META_POLYGON record.
BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (IsMetaFileDC(hdc))
        return MetaPoly(hdc, META_POLYGON, points, count);
    const INT counts[1] = {count};
    return PolyPolygon(hdc, points, counts, 1);
}

// All polygons form one figure, so the fill mode of the DC decides what happens where they
// overlap, and pixels shared by several are combined once.
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
    if (IsMetaFileDC(hdc))
        return MetaPolyPolygon(hdc, points, counts, polygons);
    Dc* dc = FindDc(hdc);
    if (!dc || !points || !counts || polygons <= 0)
        return FALSE;
    std::vector<std::vector<POINT>> shapes;
    std::vector<POINT> all;
    int at = 0;
    for (int i = 0; i < polygons; ++i) {
        // A count below 2 rejects the whole call; drawing starts after the loop, so nothing is
        // left half drawn.
        if (counts[i] < 2)
            return FALSE;
        // The points of all polygons lie one after another. With counts 3 and 4, the second
        // polygon starts at index 3.
        shapes.push_back(ToDevicePoints(*dc, points + at, counts[i]));
        all.insert(all.end(), shapes.back().begin(), shapes.back().end());
        at += counts[i];
    }
    const PathFn fill = [&](cairo_t* cr) {
        for (const auto& s : shapes)
            AddLines(cr, s, 0, true);
    };
    const PathFn outline = [&](cairo_t* cr) {
        for (const auto& s : shapes)
            AddLines(cr, s, 0.5, true);
    };
    return DrawFigure(*dc, PointsBounds(all), &fill, &outline) ? TRUE : FALSE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_RECTANGLE, {bottom, right, top, left});
    return DrawInBox(hdc, left, top, right, bottom, [](const FigureBox& box) {
        // The direct path covers thin solid pens on bitmaps; wide or dashed pens and vector
        // targets go on to the path version below.
        if (FastRectangle(box.dc, box.r))
            return true;
        const RECT& r = box.r;
        const PathFn fill = [&](cairo_t* cr) {
            // The fill ends one pixel before the right and bottom edges. For a box from 10 to 20
            // it stops at 19, and the outline centred on 19.5 covers the last pixel.
            cairo_rectangle(cr, r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
        };
        const PathFn outline = [&](cairo_t* cr) {
            cairo_rectangle(cr, box.l, box.t, box.rr - box.l, box.b - box.t);
        };
        return DrawFigure(box.dc, r, &fill, &outline);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_ELLIPSE, {bottom, right, top, left});
    return DrawInBox(hdc, left, top, right, bottom, [](const FigureBox& box) {
        // Fill and outline share one path through the outline box, so the fill reaches the middle
        // of the stroke and DrawFigure masks out the pixels the pen covers.
        const PathFn path = [&](cairo_t* cr) { AddEllipse(cr, box.l, box.t, box.rr, box.b); };
        return DrawFigure(box.dc, box.r, &path, &path);
    });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_ROUNDRECT, {height, width, bottom, right, top, left});
    return DrawInBox(hdc, left, top, right, bottom, [&](const FigureBox& box) {
        // The corner size arrives in logical units and must be scaled like the box; AddRoundRect
        // accepts the negative values that a mirrored axis may give.
        const double ew = width * ScaleX(box.dc), eh = height * ScaleY(box.dc);
        const PathFn path = [&](cairo_t* cr) { AddRoundRect(cr, box.l, box.t, box.rr, box.b, ew, eh); };
        return DrawFigure(box.dc, box.r, &path, &path);
    });
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_ARC, {ye, xe, ys, xs, bottom, right, top, left});
    return DrawArc(hdc, ArcKind::Arc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_PIE, {ye, xe, ys, xs, bottom, right, top, left});
    return DrawArc(hdc, ArcKind::Pie, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_CHORD, {ye, xe, ys, xs, bottom, right, top, left});
    return DrawArc(hdc, ArcKind::Chord, left, top, right, bottom, xs, ys, xe, ye);
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    ObjPtr b = BrushArg(brush);
    if (!dc || !rc || !b)
        return 0;
    const RECT r = RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom);
    // Fills always copy, whatever raster operation is selected in the DC.
    return FillDeviceRect(*dc, r, b.get(), R2_COPYPEN) ? 1 : 0;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    ObjPtr b = BrushArg(brush);
    if (!dc || !rc || !b)
        return 0;
    // The test is made on the logical rectangle, and an empty one counts as success.
    if (IsRectEmpty(rc))
        return 1;
    const RECT r = RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom);
    // Four one-unit sides; the corners are painted twice, which a copy does not mind.
    const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                           {r.left, r.bottom - 1, r.right, r.bottom},
                           {r.left, r.top, r.left + 1, r.bottom},
                           {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& side : sides) {
        if (!FillDeviceRect(*dc, side, b.get(), R2_COPYPEN))
            return 0;
    }
    return 1;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    ObjPtr region = FindObject(rgn, ObjKind::Region);
    ObjPtr b = BrushArg(brush);
    if (!dc || !region || !b)
        return FALSE;
    // The rectangles are painted in turn, so a failure stops the loop with the earlier ones
    // already drawn.
    for (const RECT& r : region->region.rects) {
        if (!FillDeviceRect(*dc, r, b.get(), R2_COPYPEN))
            return FALSE;
    }
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    Dc* dc = FindDc(hdc);
    ObjPtr region = FindObject(rgn, ObjKind::Region);
    if (!dc || !region)
        return FALSE;
    for (const RECT& r : region->region.rects) {
        // Unlike FillRgn, this uses the selected brush and raster operation. Rectangles that
        // overlapped would be combined twice under an operation such as XOR, so the region's list
        // has to be free of overlaps.
        if (!FillDeviceRect(*dc, r, dc->s.brush.get(), dc->s.rop2))
            return FALSE;
    }
    return TRUE;
}

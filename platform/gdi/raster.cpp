// The rendering core: brushes as pixel tiles, raster operations, coverage masks and their
// combination with the destination, and the vector path for printer surfaces.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

namespace tq::gdi {

namespace {

// 8x8 hatch patterns: true where the hatch line lies.
bool HatchBit(ULONG_PTR hatch, int x, int y) {
    // The straight lines run through the middle of the tile. The diagonals go from corner to
    // corner, so they continue unbroken into the neighbouring repeats.
    const bool horizontal = y == 4;
    const bool vertical = x == 4;
    const bool fdiag = x == y;      // "\\\\"
    const bool bdiag = x + y == 7;  // "////"
    switch (hatch) {
        case HS_HORIZONTAL:
            return horizontal;
        case HS_VERTICAL:
            return vertical;
        case HS_FDIAGONAL:
            return fdiag;
        case HS_BDIAGONAL:
            return bdiag;
        case HS_CROSS:
            return horizontal || vertical;
        case HS_DIAGCROSS:
            return fdiag || bdiag;
        default:
            return false;
    }
}

// Remainder in 0..m-1 for a positive m, also left of or above the origin, where % turns negative:
// Mod(-3, 8) is 5.
int Mod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// Looks up the tile's pixel for a device position. False means a hole, where the destination has
// to stay as it is; out is written even then.
bool Tile::At(int x, int y, std::uint32_t& out) const {
    if (Solid()) {
        out = px[0];
        return present[0] != 0;
    }
    // Subtracting org before wrapping anchors the repeats to the brush origin and not to the shape
    // being filled.
    const std::size_t i = static_cast<std::size_t>(Mod(y - org.y, h)) * w + Mod(x - org.x, w);
    out = px[i];
    return present[i] != 0;
}

// One present pixel stands for a uniform colour, so code that takes a Tile can treat plain colours
// and patterns alike.
Tile SolidTile(std::uint32_t pixel) {
    Tile t;
    t.px.assign(1, pixel);
    t.present.assign(1, 1);
    return t;
}

// Turns a brush into pixels with the DC's current colours. False means there is nothing to paint
// with: no brush, a pattern brush without its bitmap, or a style not handled here. For a mono
// target the colours pass through MonoPixel first.
bool BrushTile(const Dc& dc, const GdiObject* brush, bool mono, Tile& tile) {
    if (!brush || brush->kind != ObjKind::Brush)
        return false;
    const LOGBRUSH& lb = brush->brush;
    auto fix = [mono](std::uint32_t p) { return mono ? MonoPixel(p) : p; };
    switch (lb.lbStyle) {
        case BS_SOLID:
            tile = SolidTile(fix(PixelOf(lb.lbColor)));
            return true;
        case BS_HATCHED: {
            tile = Tile{};
            tile.w = tile.h = 8;
            tile.org = dc.s.brushOrg;
            tile.px.resize(64);
            tile.present.resize(64);
            const std::uint32_t fg = fix(PixelOf(lb.lbColor)), bg = fix(PixelOf(dc.s.bkColor));
            // In transparent mode the gaps between hatch lines are marked absent and the
            // destination shows through; in opaque mode they are painted in the background colour.
            const bool opaque = dc.s.bkMode == OPAQUE;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool on = HatchBit(lb.lbHatch, x, y);
                    tile.px[y * 8 + x] = on ? fg : bg;
                    tile.present[y * 8 + x] = on || opaque;
                }
            }
            return true;
        }
        case BS_PATTERN: {
            if (!brush->pattern)
                return false;
            Bitmap& b = *brush->pattern;
            tile = Tile{};
            // At least one pixel each way, because Mod divides by these sizes.
            tile.w = std::max(b.width, 1);
            tile.h = std::max(b.height, 1);
            tile.org = dc.s.brushOrg;
            tile.px.resize(static_cast<std::size_t>(tile.w) * tile.h);
            tile.present.assign(tile.px.size(), 1);
            // A monochrome pattern has no colours of its own: its zero bits take the DC's text
            // colour and its one bits the background colour.
            const std::uint32_t zero = fix(PixelOf(dc.s.textColor)), one = fix(PixelOf(dc.s.bkColor));
            // Cairo may hold back drawing, so it has to be flushed before the pixels are read
            // straight from memory.
            cairo_surface_flush(b.surface);
            for (int y = 0; y < b.height; ++y) {
                const std::uint32_t* row = b.Row(y);
                for (int x = 0; x < b.width; ++x) {
                    const std::uint32_t p = row[x] & 0xFFFFFFu;
                    tile.px[static_cast<std::size_t>(y) * tile.w + x] = b.Mono() ? (p ? one : zero) : fix(p);
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// The codes run from 1 to 16, and code minus one is a truth table with one bit for each pairing of
// pen and destination bits. R2_COPYPEN is 13, so 12 or binary 1100: the two terms containing p,
// which together give p. R2_XORPEN is 7, so 6 or binary 0110, which gives p ^ d.
std::uint32_t Rop2(int rop2, std::uint32_t p, std::uint32_t d) {
    const unsigned code = static_cast<unsigned>(rop2 - 1) & 0xF;
    std::uint32_t r = 0;
    if (code & 1)
        r |= ~p & ~d;
    if (code & 2)
        r |= ~p & d;
    if (code & 4)
        r |= p & ~d;
    if (code & 8)
        r |= p & d;
    return r & 0xFFFFFFu;
}

std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    // The operation's truth table is in bits 16 to 23; SRCCOPY, 0x00CC0020, gives 0xCC. The four
    // codes handled first give the same result as the loop without running it.
    const unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
        case 0xCC:
            return s & 0xFFFFFFu;
        case 0xF0:
            return p & 0xFFFFFFu;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFFu;
        default:
            break;
    }
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i)))
            continue;
        // The table index is made of pattern (4), source (2) and destination (1). SRCAND has code
        // 0x88, bits 7 and 3: p&s&d | ~p&s&d, which is s & d.
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0xFFFFFFu;
}

// Draws the path into a scratch mask and keeps one yes or no per pixel of bbox. When fill is set,
// stroke is ignored. With neither, nothing is covered.
Coverage Rasterize(const RECT& bbox, const PathFn& path, bool fill, int fillRule, const StrokeStyle* stroke) {
    Coverage cov;
    cov.box = bbox;
    const int w = bbox.right - bbox.left, h = bbox.bottom - bbox.top;
    if (w <= 0 || h <= 0) {
        // The result has an empty box and no bits, which Composite takes as nothing to draw.
        cov.box = RECT{0, 0, 0, 0};
        return cov;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // Without smoothing a pixel is either in or out; raster operations such as XOR have no
    // sensible result for a half-covered pixel.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Lets the path keep using device coordinates while the mask starts at the corner of bbox.
    cairo_translate(cr, -bbox.left, -bbox.top);
    path(cr);
    if (fill) {
        cairo_set_fill_rule(cr, fillRule == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    } else if (stroke) {
        cairo_set_line_width(cr, stroke->width);
        cairo_set_line_cap(cr, stroke->roundEnds ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, stroke->roundEnds ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        if (!stroke->dashes.empty()) {
            cairo_set_dash(cr, stroke->dashes.data(), static_cast<int>(stroke->dashes.size()), 0);
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    cov.bits.resize(static_cast<std::size_t>(w) * h);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    // Cairo may pad its rows, so the mask is read by stride while cov.bits is packed with exactly
    // w entries to a row.
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            cov.bits[static_cast<std::size_t>(y) * w + x] = data[y * stride + x] >= 128;
    }
    cairo_surface_destroy(mask);
    return cov;
}

namespace {

// Combines pixels [x0, x1) of one row with the tile; `mask`, indexed from x0, leaves out the
// pixels it holds 0 for (null: every pixel).
void CombineSpan(std::uint32_t* row, int x0, int x1, int y, const Tile& tile, int rop2, bool mono,
                 const std::uint8_t* mask) {
    if (tile.Solid()) {
        if (!tile.present[0])
            return;
        // A solid tile needs no lookup per pixel, so the source is worked out once for the span;
        // plain copying then does not even read the destination.
        const std::uint32_t src = mono ? MonoPixel(tile.px[0]) : tile.px[0];
        if (rop2 == R2_COPYPEN) {
            for (int x = x0; x < x1; ++x) {
                if (!mask || mask[x - x0])
                    row[x] = src;
            }
            return;
        }
        for (int x = x0; x < x1; ++x) {
            if (mask && !mask[x - x0])
                continue;
            const std::uint32_t out = Rop2(rop2, src, row[x] & 0xFFFFFFu);
            row[x] = mono ? MonoPixel(out) : out;
        }
        return;
    }
    if (rop2 == R2_COPYPEN && !mono && !mask) {
        // A patterned fill (a scroll bar's track) walks the tile's row instead of looking
        // each pixel up.
        const std::size_t rowStart = static_cast<std::size_t>(Mod(y - tile.org.y, tile.h)) * tile.w;
        // The column is found once and then wraps by comparison, without a division per pixel.
        // With a tile 8 wide at origin 0, a span from x = 13 reads columns 5, 6, 7, 0 and so on.
        int i = Mod(x0 - tile.org.x, tile.w);
        for (int x = x0; x < x1; ++x) {
            if (tile.present[rowStart + i])
                row[x] = tile.px[rowStart + i] & 0xFFFFFFu;
            if (++i == tile.w)
                i = 0;
        }
        return;
    }
    // The general case: masked patterns, patterns on mono targets and operations that read the
    // destination. Mask zeros and tile holes leave the pixel alone.
    for (int x = x0; x < x1; ++x) {
        if (mask && !mask[x - x0])
            continue;
        std::uint32_t src;
        if (!tile.At(x, y, src))
            continue;
        if (mono)
            src = MonoPixel(src);
        const std::uint32_t out = Rop2(rop2, src, row[x] & 0xFFFFFFu);
        // On a mono target the result goes through MonoPixel once more, so the row takes no value
        // that function does not produce.
        row[x] = mono ? MonoPixel(out) : out;
    }
}

// Gives a pointer that can be indexed with the DC's own x. The stride is in bytes and is applied
// before the cast; origin.x counts pixels and is added after it.
std::uint32_t* SurfaceRow(const Target& t, unsigned char* data, int stride, int y) {
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y + t.origin.y) * stride) +
           t.origin.x;
}

}  // namespace

// Paints the tile through a coverage mask, leaving out pixels that exclude also covers. Both masks
// are in the device coordinates of the clip rectangles.
void Composite(Dc& dc, const Target& t, const Coverage& cov, const Coverage* exclude, const Tile& tile,
               int rop2) {
    if (rop2 == R2_NOP || cov.bits.empty())
        return;
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    const int stride = cairo_image_surface_get_stride(t.surface);
    const int width = cov.box.right - cov.box.left;
    std::vector<std::uint8_t> mask;
    cairo_surface_flush(t.surface);
    // Relies on the clip rectangles not overlapping: with R2_XORPEN, a pixel in two of them would
    // be combined twice and return to its old value.
    for (const RECT& clip : EffectiveClip(dc, t)) {
        RECT r;
        if (!IntersectRect(&r, &clip, &cov.box))
            continue;
        mask.resize(static_cast<std::size_t>(r.right - r.left));
        for (int y = r.top; y < r.bottom; ++y) {
            // Points at the first pixel of this span within the packed mask: with the box starting
            // at x = 10 and the clipped span at 14, that is column 4 of the row.
            const std::uint8_t* bits =
                cov.bits.data() + static_cast<std::size_t>(y - cov.box.top) * width + (r.left - cov.box.left);
            for (int x = r.left; x < r.right; ++x) {
                mask[x - r.left] = bits[x - r.left] && !(exclude && exclude->Has(x, y));
            }
            CombineSpan(SurfaceRow(t, data, stride, y), r.left, r.right, y, tile, rop2, t.mono, mask.data());
        }
    }
    // Tells Cairo that the pixels changed behind its back, so later Cairo drawing does not work
    // from stale contents.
    cairo_surface_mark_dirty(t.surface);
}

// The same as Composite for a plain rectangle. Passing no mask saves memory and opens the faster
// pattern path in CombineSpan.
void CompositeRect(Dc& dc, const Target& t, const RECT& rect, const Tile& tile, int rop2) {
    if (rop2 == R2_NOP)
        return;
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    const int stride = cairo_image_surface_get_stride(t.surface);
    cairo_surface_flush(t.surface);
    for (const RECT& clip : EffectiveClip(dc, t)) {
        RECT r;
        if (!IntersectRect(&r, &clip, &rect))
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            CombineSpan(SurfaceRow(t, data, stride, y), r.left, r.right, y, tile, rop2, t.mono, nullptr);
        }
    }
    cairo_surface_mark_dirty(t.surface);
}

void ClipContext(cairo_t* cr, const Target&, const std::vector<RECT>& clip) {
    // The rectangles form a single path because successive cairo_clip calls would intersect with
    // one another. An empty list leaves an empty path, which clips everything away.
    cairo_new_path(cr);
    for (const RECT& r : clip)
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
}

namespace {

void SetTileSource(cairo_t* cr, const Tile& tile) {
    if (tile.Solid()) {
        const std::uint32_t p = tile.px[0];
        cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
        return;
    }
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tile.w, tile.h);
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < tile.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < tile.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * tile.w + x;
            // Cairo's ARGB32 is premultiplied, so a hole is zero in all four bytes; a present
            // pixel gets full alpha.
            row[x] = tile.present[i] ? (0xFF000000u | tile.px[i]) : 0u;
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps the pattern's pixels sharp when the context is scaled.
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A pattern matrix maps drawing positions to pattern positions, hence the minus signs: with
    // org.x at 3, x = 3 reads the pattern's column 0.
    cairo_matrix_init_translate(&m, -tile.org.x, -tile.org.y);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    // The context holds its own reference to the pattern, and the pattern one to the image, so
    // both can be released here.
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(img);
}

}  // namespace

// Draws with Cairo's own fills and strokes, so shapes stay paths on the printer surface. It takes
// no raster operation: the tile is simply painted over what is there.
void VectorPaint(Dc& dc, const Target& t, const PathFn& path, bool fill, int fillRule,
                 const StrokeStyle* stroke, const Tile& tile) {
    cairo_t* cr = cairo_create(t.surface);
    // Scaling comes first so that the clip rectangles, the path and the line width can all be
    // given in device units.
    cairo_scale(cr, t.scale, t.scale);
    ClipContext(cr, t, EffectiveClip(dc, t));
    cairo_new_path(cr);
    path(cr);
    if (fill) {
        SetTileSource(cr, tile);
        cairo_set_fill_rule(cr, fillRule == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    } else if (stroke) {
        cairo_set_line_width(cr, stroke->width);
        cairo_set_line_cap(cr, stroke->roundEnds ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, stroke->roundEnds ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        if (stroke->fillGaps && !stroke->dashes.empty()) {
            // The whole line is stroked in the gap colour before any dash is set, and the path is
            // kept; the dashes then go on top in the pen's colour. Setting the dashes first would
            // leave the gaps empty.
            SetTileSource(cr, SolidTile(stroke->gapPixel));
            cairo_stroke_preserve(cr);
        }
        if (!stroke->dashes.empty()) {
            cairo_set_dash(cr, stroke->dashes.data(), static_cast<int>(stroke->dashes.size()), 0);
        }
        SetTileSource(cr, tile);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
}

// Turns the DC's pen into stroke settings. False means that no outline is drawn, either because
// there is no pen or because it is a PS_NULL pen; the outputs are then left as they were.
bool PenStroke(const Dc& dc, StrokeStyle& style, std::uint32_t& pixel, bool& insideFrame) {
    const GdiObject* pen = dc.s.pen.get();
    if (!pen || pen->kind != ObjKind::Pen)
        return false;
    const UINT kind = pen->pen.lopnStyle & PS_STYLE_MASK;
    if (kind == PS_NULL)
        return false;
    const double w = pen->pen.lopnWidth.x * ScaleX(dc);
    style = StrokeStyle{};
    // At least one pixel: a pen of width 0, or one scaled down to 0.4, still draws a thin line.
    style.width = std::max(1.0, std::round(w));
    insideFrame = kind == PS_INSIDEFRAME;
    pixel = PixelOf(pen->pen.lopnColor);
    // Styles apply to thin pens only; wide pens draw solid with round ends.
    if (style.width <= 1) {
        // The lists alternate drawn and skipped lengths: {18, 6} draws 18 and skips 6. A style
        // without a case here stays solid.
        switch (kind) {
            case PS_DASH:
                style.dashes = {18, 6};
                break;
            case PS_DOT:
                style.dashes = {3, 3};
                break;
            case PS_DASHDOT:
                style.dashes = {9, 6, 3, 6};
                break;
            case PS_DASHDOTDOT:
                style.dashes = {9, 3, 3, 3, 3, 3};
                break;
            default:
                break;
        }
        // The gaps are filled just for dashed lines in opaque mode; in transparent mode what lies
        // beneath shows through them.
        style.fillGaps = !style.dashes.empty() && dc.s.bkMode == OPAQUE;
        style.gapPixel = PixelOf(dc.s.bkColor);
    } else {
        style.roundEnds = true;
    }
    return true;
}

}  // namespace tq::gdi

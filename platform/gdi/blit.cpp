/*
 * Copies, combines and inverts pixels on device contexts under ternary raster operations. The
 * public calls convert logical to device coordinates, or append a record when the context is a
 * metafile, and hand over to PatBltDevice or BlitDevice. Those gather pattern and source pixels,
 * then finish in ApplyRop3 for a pixel surface or PaintVector for a vector target. Direct pixel
 * access follows one order throughout: flush the cairo surface, touch the memory, and mark it
 * dirty after writing.
 */
#include "platform/gdi/blit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"

namespace tq::gdi {

namespace {

// Bits 16 to 23 of a raster operation are its truth table, indexed by pattern (4), source (2) and
// destination (1). The source matters if entries two apart differ: SRCCOPY has 0xCC, and 0x33 ^
// 0xCC leaves bits under the mask 0x33, while PATCOPY with 0xF0 leaves none.
bool UsesSource(DWORD rop) {
    return (((rop >> 2) ^ rop) & 0x330000u) != 0;
}

// The same test for entries four apart, which compares the two halves of the table: 0xF0 differs,
// so PATCOPY needs a brush; 0xCC does not.
bool UsesPattern(DWORD rop) {
    return (((rop >> 4) ^ rop) & 0x0F0000u) != 0;
}

// Takes device coordinates and adds the target's origin to reach the surface. Nothing is
// range-checked, so callers must first limit x and y to the clip or the bounds before they use the
// pointer.
std::uint32_t* PixelAt(const Target& t, int x, int y) {
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    const int stride = cairo_image_surface_get_stride(t.surface);
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y + t.origin.y) * stride) + x +
           t.origin.x;
}

// Works out the clip anew on each call, which suits single pixels; ApplyRop3 walks the clip
// rectangles itself instead.
bool Visible(Dc& dc, const Target& t, int x, int y) {
    const POINT p{x, y};
    for (const RECT& r : EffectiveClip(dc, t)) {
        if (PtInRect(&r, p))
            return true;
    }
    return false;
}

// Applies `rop` to the device rectangle with pattern `pat` and, when given, source pixels
// `src` (row-major over `rect`, `srcValid` false where the source had nothing).
void ApplyRop3(Dc& dc, const Target& t, const RECT& rect, DWORD rop, const Tile* pat,
               const std::vector<std::uint32_t>* src, const std::vector<std::uint8_t>* srcValid) {
    const int w = rect.right - rect.left;
    cairo_surface_flush(t.surface);
    // The clip rectangles must not overlap: a pixel met twice would be combined twice, and
    // DSTINVERT would undo itself.
    for (const RECT& clip : EffectiveClip(dc, t)) {
        RECT r;
        if (!IntersectRect(&r, &clip, &rect))
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint32_t* row = PixelAt(t, 0, y);
            for (int x = r.left; x < r.right; ++x) {
                std::uint32_t s = 0;
                if (src) {
                    // The index counts from the full `rect`, not the clipped part, because `src`
                    // was built for the whole rectangle.
                    const std::size_t i = static_cast<std::size_t>(y - rect.top) * w + (x - rect.left);
                    // Where the source had no pixel, the destination is left as it is.
                    if (!(*srcValid)[i])
                        continue;
                    s = (*src)[i];
                }
                std::uint32_t p = 0;
                if (pat) {
                    // Gaps in the pattern take the background colour; the background mode is not
                    // consulted.
                    if (!pat->At(x, y, p))
                        p = PixelOf(dc.s.bkColor);
                    // On a monochrome target the pattern is reduced before the operation as well
                    // as the result after it, so that the bits combined are pure black or white.
                    if (t.mono)
                        p = MonoPixel(p);
                }
                std::uint32_t out = Rop3(rop, p, s, row[x] & 0xFFFFFFu);
                if (t.mono)
                    out = MonoPixel(out);
                row[x] = out;
            }
        }
    }
    cairo_surface_mark_dirty(t.surface);
}

// On paper there is nothing to combine with: the result over white is painted as an image.
void PaintVector(Dc& dc, const Target& t, const RECT& rect, DWORD rop, const Tile* pat,
                 const std::vector<std::uint32_t>* src, const std::vector<std::uint8_t>* srcValid) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    Tile img;
    img.w = w;
    img.h = h;
    img.org = POINT{rect.left, rect.top};
    img.px.resize(static_cast<std::size_t>(w) * h);
    // All pixels count as present unless a source says otherwise below; those without a source
    // pixel are then not part of the image.
    img.present.assign(img.px.size(), 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            std::uint32_t p = 0, s = 0;
            if (pat && !pat->At(rect.left + x, rect.top + y, p))
                p = PixelOf(dc.s.bkColor);
            if (src) {
                img.present[i] = (*srcValid)[i];
                s = (*src)[i];
            }
            // White stands in for the destination, so SRCAND yields the source itself and
            // DSTINVERT yields black.
            img.px[i] = Rop3(rop, p, s, 0xFFFFFFu);
        }
    }
    const PathFn path = [&](cairo_t* cr) { cairo_rectangle(cr, rect.left, rect.top, w, h); };
    VectorPaint(dc, t, path, true, WINDING, nullptr, img);
}

BOOL PatBltDevice(Dc& dc, RECT r, DWORD rop) {
    Target t;
    // With no target to draw on, the call still reports success, except for the Info and Printer
    // kinds.
    if (!GetTarget(dc, t))
        return dc.kind != DcKind::Info && dc.kind != DcKind::Printer;
    Tile pat;
    const Tile* patPtr = nullptr;
    // The brush is turned into a tile only when the operation depends on it.
    if (UsesPattern(rop)) {
        // A null brush patterns as black, as in Windows.
        if (!BrushTile(dc, dc.s.brush.get(), t.mono, pat))
            pat = SolidTile(0);
        patPtr = &pat;
    }
    if (t.vector) {
        PaintVector(dc, t, r, rop, patPtr, nullptr, nullptr);
    } else {
        ApplyRop3(dc, t, r, rop, patPtr, nullptr, nullptr);
    }
    return TRUE;
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    // Metafile parameters are recorded last argument first, with the operation split into low and
    // high words: 0x00F00021 becomes 0x0021, 0x00F0.
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_PATBLT,
                          {static_cast<int>(rop & 0xFFFF), static_cast<int>(rop >> 16), height, width, y, x});
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    return PatBltDevice(*dc, RectToDevice(*dc, x, y, x + width, y + height), rop);
}

namespace {

// A negative extent runs back from the pixel at the start point, which it includes: drawing
// at (width - 1) with -width mirrors the whole picture.
void AnchorNegative(int extent, LONG& a, LONG& b) {
    if (extent >= 0)
        return;
    // The shift follows the device direction, which the mapping may have flipped. From x = 9 with
    // width -10 the corners 9 and -1 become 10 and 0, so pixels 0 to 9 are covered.
    const int shift = b < a ? 1 : -1;
    a += shift;
    b += shift;
}

// Takes device corners whose order carries the direction, and resamples the source to the
// destination's size before combining. The source must be readable pixels, so a vector source
// fails.
BOOL BlitDevice(Dc* dst, POINT d0, POINT d1, HDC hsrc, POINT s0, POINT s1, DWORD rop) {
    Dc* src = FindDc(hsrc);
    if (!src)
        return FALSE;
    Target td, ts;
    if (!GetTarget(*src, ts) || ts.vector)
        return FALSE;
    // Checked after the source, so a bad source fails even when the destination has nothing to
    // draw on.
    if (!GetTarget(*dst, td))
        return dst->kind != DcKind::Info && dst->kind != DcKind::Printer;
    const int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return TRUE;
    const RECT rect{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Only a difference in direction mirrors; when both sides run backwards the two reversals
    // cancel.
    const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    const int sLeft = std::min(s0.x, s1.x), sTop = std::min(s0.y, s1.y);
    const int aw = std::abs(sw), ah = std::abs(sh);

    // The source is read whole before anything is written: source and destination may overlap.
    const bool srcMono = ts.mono, dstMono = td.mono;
    // Monochrome to colour uses the destination's colours: 0 bits become its text colour and 1
    // bits its background colour.
    const std::uint32_t zero = PixelOf(dst->s.textColor), one = PixelOf(dst->s.bkColor);
    const std::uint32_t srcBk = PixelOf(src->s.bkColor);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    std::vector<std::uint8_t> valid(pixels.size(), 0);
    cairo_surface_flush(ts.surface);
    std::vector<int> mapX(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i) {
        // Samples at pixel centres. Stretching 2 pixels to 4 picks 0, 0, 1, 1; shrinking 4 to 2
        // picks 1 and 3; equal sizes map one to one. The wide type keeps the product from
        // overflowing.
        int k = static_cast<int>((static_cast<long long>(i) * 2 + 1) * aw / (2LL * w));
        mapX[i] = sLeft + (mirrorX ? aw - 1 - k : k);
    }
    for (int j = 0; j < h; ++j) {
        int k = static_cast<int>((static_cast<long long>(j) * 2 + 1) * ah / (2LL * h));
        const int sy = sTop + (mirrorY ? ah - 1 - k : k);
        // Rows and columns outside the source stay marked invalid, so the destination keeps its
        // pixels there.
        if (sy < ts.bounds.top || sy >= ts.bounds.bottom)
            continue;
        const std::uint32_t* row = PixelAt(ts, 0, sy);
        for (int i = 0; i < w; ++i) {
            const int sx = mapX[i];
            if (sx < ts.bounds.left || sx >= ts.bounds.right)
                continue;
            std::uint32_t p = row[sx] & 0xFFFFFFu;
            if (srcMono && !dstMono) {
                p = p ? one : zero;
            } else if (!srcMono && dstMono) {
                // Colour to monochrome: pixels equal to the source's background colour turn white
                // and all others black, which is how a mask is made from a picture.
                p = p == srcBk ? 0xFFFFFFu : 0u;
            }
            const std::size_t at = static_cast<std::size_t>(j) * w + i;
            pixels[at] = p;
            valid[at] = 1;
        }
    }
    Tile pat;
    const Tile* patPtr = nullptr;
    if (UsesPattern(rop)) {
        if (!BrushTile(*dst, dst->s.brush.get(), td.mono, pat))
            pat = SolidTile(0);
        patPtr = &pat;
    }
    if (td.vector) {
        PaintVector(*dst, td, rect, rop, patPtr, &pixels, &valid);
    } else {
        ApplyRop3(*dst, td, rect, rop, patPtr, &pixels, &valid);
    }
    return TRUE;
}

}  // namespace

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop) {
    // Tested before FindDc because a metafile records the call instead of drawing it.
    if (IsMetaFileDC(hdst))
        return MetaStretchBlt(hdst, x, y, width, height, hsrc, xSrc, ySrc, widthSrc, heightSrc, rop);
    Dc* dst = FindDc(hdst);
    if (!dst)
        return FALSE;
    // An operation that ignores the source is passed on without looking at `hsrc`, which may then
    // be null.
    if (!UsesSource(rop))
        return PatBlt(hdst, x, y, width, height, rop);
    Dc* src = FindDc(hsrc);
    if (!src)
        return FALSE;
    // Device corners; a negative extent on one side only mirrors the picture.
    POINT d0 = ToDevice(*dst, x, y), d1 = ToDevice(*dst, x + width, y + height);
    POINT s0 = ToDevice(*src, xSrc, ySrc), s1 = ToDevice(*src, xSrc + widthSrc, ySrc + heightSrc);
    // Each axis of each side is anchored separately, using the sign of the logical extent, before
    // the corners are compared in BlitDevice.
    AnchorNegative(width, d0.x, d1.x);
    AnchorNegative(height, d0.y, d1.y);
    AnchorNegative(widthSrc, s0.x, s1.x);
    AnchorNegative(heightSrc, s0.y, s1.y);
    return BlitDevice(dst, d0, d1, hsrc, s0, s1, rop);
}

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
    if (IsMetaFileDC(hdst))
        return MetaStretchBlt(hdst, x, y, width, height, hsrc, xSrc, ySrc, width, height, rop);
    Dc* dst = FindDc(hdst);
    if (!dst)
        return FALSE;
    if (!UsesSource(rop))
        return PatBlt(hdst, x, y, width, height, rop);
    Dc* src = FindDc(hsrc);
    if (!src)
        return FALSE;
    // The source covers as many device pixels as the destination, never mirrored.
    const POINT d0 = ToDevice(*dst, x, y), d1 = ToDevice(*dst, x + width, y + height);
    const POINT s0 = ToDevice(*src, xSrc, ySrc);
    // The source extent is copied from the destination's device extent, so scale is one to one. If
    // the destination maps 10 units to 20 pixels, 20 source pixels are read whatever the source's
    // own mapping says.
    return BlitDevice(dst, d0, d1, hsrc, s0, POINT{s0.x + (d1.x - d0.x), s0.y + (d1.y - d0.y)}, rop);
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
    Dc* dc = FindDc(hdc);
    if (!dc || !rc)
        return FALSE;
    // DSTINVERT uses neither brush nor source, and a second call on the same rectangle restores
    // the pixels.
    return PatBltDevice(*dc, RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom), DSTINVERT);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    Dc* dc = FindDc(hdc);
    ObjPtr region = FindObject(rgn, ObjKind::Region);
    if (!dc || !region)
        return FALSE;
    // The region's rectangles are used directly as device coordinates, unlike the logical
    // rectangle of InvertRect.
    for (const RECT& r : region->region.rects)
        PatBltDevice(*dc, r, DSTINVERT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
    Dc* dc = FindDc(hdc);
    if (!dc || !rc)
        return FALSE;
    Target t;
    if (!GetTarget(*dc, t))
        return FALSE;
    if (t.vector)
        return TRUE;  // an on-screen mark only
    const RECT r = RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom);
    if (IsRectEmpty(&r))
        return TRUE;
    cairo_surface_flush(t.surface);
    auto flip = [&](int x, int y) {
        // Alternate pixels are chosen by device position, not by distance from the corner. Drawing
        // the same rectangle again flips the same pixels and so erases the mark.
        if (((x + y) & 1) == 0 && Visible(*dc, t, x, y)) {
            std::uint32_t* p = PixelAt(t, x, y);
            *p = (~*p) & 0xFFFFFFu;
        }
    };
    for (int x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one pixel high, top and bottom are the same row; flipping it twice would
        // leave nothing visible. The right edge below has the same guard for width.
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    // The corner rows were done by the horizontal edges, so the sides skip them to avoid a second
    // flip.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left)
            flip(r.right - 1, y);
    }
    cairo_surface_mark_dirty(t.surface);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    Target t;
    // A vector target has no pixels to read back.
    if (!dc || !GetTarget(*dc, t) || t.vector)
        return CLR_INVALID;
    const POINT p = ToDevice(*dc, x, y);
    // Besides reporting clipped points as invalid, this keeps PixelAt within the clip.
    if (!Visible(*dc, t, p.x, p.y))
        return CLR_INVALID;
    cairo_surface_flush(t.surface);
    return ColorOfPixel(*PixelAt(t, p.x, p.y) & 0xFFFFFFu);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETPIXEL,
                          {static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16), y, x})
                   ? color
                   : CLR_INVALID;
    Dc* dc = FindDc(hdc);
    Target t;
    if (!dc || !GetTarget(*dc, t))
        return CLR_INVALID;
    const POINT p = ToDevice(*dc, x, y);
    std::uint32_t px = PixelOf(color);
    // The stored value is also what is returned, so a monochrome target answers black or white
    // rather than the colour asked for.
    if (t.mono)
        px = MonoPixel(px);
    // Painted as a filled square of one device unit. Visibility is not tested on this path, so a
    // colour is returned in any case.
    if (t.vector) {
        const PathFn path = [&](cairo_t* cr) { cairo_rectangle(cr, p.x, p.y, 1, 1); };
        VectorPaint(*dc, t, path, true, WINDING, nullptr, SolidTile(px));
        return ColorOfPixel(px);
    }
    if (!Visible(*dc, t, p.x, p.y))
        return CLR_INVALID;
    cairo_surface_flush(t.surface);
    *PixelAt(t, p.x, p.y) = px;
    cairo_surface_mark_dirty(t.surface);
    return ColorOfPixel(px);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    // Returns the recording result itself. SetPixel would answer the colour, and a colour equal to
    // CLR_INVALID would then look like a failure.
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETPIXEL,
                          {static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16), y, x});
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

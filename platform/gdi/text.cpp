// Text output and measurement: TextOut and its extended form, extents, metrics and character
// widths, and DrawText with its line breaking, tabs, prefixes and ellipses. Everything is
// measured with the realised font in device pixels and turned back into logical units at the
// end, so drawing and measuring always agree.

#include "platform/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"

namespace tq::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds the per-character vectors and keeps counts, including the glyph count Paint passes to
// Cairo, well within an int.
constexpr UINT kMaxChars = 1u << 20;

// The requested font beside the realised one: lf supplies escapement, underline and strikeout, rf
// the widths and metrics. Without a selected font lf stays zeroed.
struct FontUse {
    std::shared_ptr<const RealFont> rf;
    LOGFONT lf{};
};

// Realises the font for the DC's present scale and resolution on each call, so a mapping change
// between two calls is picked up.
FontUse CurrentFont(const Dc& dc) {
    FontUse f;
    if (dc.s.font && dc.s.font->kind == ObjKind::Font)
        f.lf = dc.s.font->font;
    f.rf = RealizeFont(f.lf, ScaleX(dc), ScaleY(dc), dc.dpiY);
    return f;
}

// Rounded once per character rather than over the whole string, so every character gets the same
// whole number of extra pixels.
int ExtraPixels(const Dc& dc) {
    return static_cast<int>(std::lround(dc.s.charExtra * ScaleX(dc)));
}

// Converts a length, not a position: no origin is applied. At scale 2, 15 pixels become 7.5 and
// round to 8.
int ToLogicalX(const Dc& dc, double v) {
    return static_cast<int>(std::lround(v / ScaleX(dc)));
}

int ToLogicalY(const Dc& dc, double v) {
    return static_cast<int>(std::lround(v / ScaleY(dc)));
}

// Tab stops in device pixels measured from the line's start.
struct Tabs {
    // Next takes the first entry beyond x in stored order, so the entries must ascend for that to
    // be the nearest stop.
    std::vector<int> stops;
    int every = 0;
    int Next(int x) const {
        for (int s : stops) {
            if (s > x)
                return s;
        }
        // Past the listed stops, tabs fall on multiples of the interval, strictly beyond x: with
        // 40, x = 39 gives 40 and x = 40 gives 80. The fallback of 1 prevents a division by zero.
        const int step = every > 0 ? every : 1;
        return (x / step + 1) * step;
    }
};

// Yields one device-pixel advance per byte. An expanded tab reaches from the running x to its next
// stop and gets no extra spacing, so its width depends on what precedes it. With null tabs, a tab
// is measured like any other character.
std::vector<int> Advances(const RealFont& rf, const unsigned char* s, std::size_t n, int extra,
                          const Tabs* tabs) {
    std::vector<int> adv(n);
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        adv[i] = (tabs && s[i] == '\t') ? tabs->Next(x) - x : rf.advance[s[i]] + extra;
        x += adv[i];
    }
    return adv;
}

// Adds in 64 bits and clamps to 2^30 either way, so the result fits an int whatever spacing the
// caller supplied.
int Sum(const std::vector<int>& v) {
    long long total = 0;
    for (int a : v)
        total += a;
    return static_cast<int>(std::clamp<long long>(total, -(1LL << 30), 1LL << 30));
}

// What Paint needs for one run of text, in device pixels. The pointers are borrowed and must
// outlive the call, and adv must hold n entries.
struct TextPaint {
    POINT pivot{0, 0};  // escapement turns the text about this point
    double x = 0;       // left end of the text, before turning
    double baseline = 0;
    const unsigned char* s = nullptr;
    std::size_t n = 0;
    const std::vector<int>* adv = nullptr;
    // Fills the text's own cell, its total advance by the font height, and turns with the
    // escapement; the opaque rectangle stays upright.
    bool opaqueCell = false;
    const RECT* clip = nullptr;    // device
    const RECT* opaque = nullptr;  // device rectangle filled with the background first
    long mnemonic = -1;            // index of the character to underline
};

// Expects a pixel with red in bits 16 to 23 and blue in the low byte, so a COLORREF has to pass
// through PixelOf first.
void SetColor(cairo_t* cr, std::uint32_t p) {
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
}

// Final step of both ExtTextOut and DrawText. The order matters: clip, opaque rectangle, rotation,
// text cell, glyphs and then lines, each painted over the one before.
void Paint(Dc& dc, const Target& t, const FontUse& f, const TextPaint& p) {
    const RealFont& rf = *f.rf;
    std::vector<RECT> clip = EffectiveClip(dc, t);
    if (p.clip) {
        std::vector<RECT> cut;
        for (const RECT& r : clip) {
            RECT c;
            // IntersectRect reports an empty overlap as false, so only rectangles with some area
            // remain in the list.
            if (IntersectRect(&c, &r, p.clip))
                cut.push_back(c);
        }
        clip.swap(cut);
    }
    if (clip.empty())
        return;
    // On a monochrome target both text and background colours must be reduced to one of its two
    // values before painting.
    auto fix = [&](COLORREF c) { return t.mono ? MonoPixel(PixelOf(c)) : PixelOf(c); };

    cairo_t* cr = cairo_create(t.surface);
    // A vector target is scaled, a bitmap target is shifted to the DC's origin; after either, the
    // drawing below works in device pixels.
    if (t.vector) {
        cairo_scale(cr, t.scale, t.scale);
    } else {
        cairo_translate(cr, t.origin.x, t.origin.y);
    }
    // Set before any rotation, because Cairo fixes a clip under the transformation in force at
    // that time. Turned text is therefore still cut by upright rectangles.
    ClipContext(cr, t, clip);
    if (p.opaque) {
        SetColor(cr, fix(dc.s.bkColor));
        cairo_rectangle(cr, p.opaque->left, p.opaque->top, p.opaque->right - p.opaque->left,
                        p.opaque->bottom - p.opaque->top);
        cairo_fill(cr);
    }
    // With no characters the opaque rectangle above has still been filled, so ExtTextOut can serve
    // as a plain rectangle fill.
    if (p.n > 0) {
        // Escapement counts tenths of a degree counterclockwise, while Cairo's positive angles
        // turn clockwise with y pointing down, hence the minus sign. 900 becomes -pi/2 and the
        // text runs upwards. The two translations keep the pivot fixed.
        if (f.lf.lfEscapement != 0) {
            cairo_translate(cr, p.pivot.x, p.pivot.y);
            cairo_rotate(cr, -f.lf.lfEscapement * kPi / 1800.0);
            cairo_translate(cr, -p.pivot.x, -p.pivot.y);
        }
        const double width = Sum(*p.adv);
        const double top = p.baseline - rf.tm.tmAscent;
        if (p.opaqueCell) {
            SetColor(cr, fix(dc.s.bkColor));
            cairo_rectangle(cr, p.x, top, width, rf.tm.tmHeight);
            cairo_fill(cr);
        }
        cairo_set_font_face(cr, rf.face);
        cairo_matrix_t m;
        // The horizontal entry alone carries xScale, which stretches or narrows the glyphs without
        // changing their height.
        cairo_matrix_init(&m, rf.em * rf.xScale, 0, 0, rf.em, 0, 0);
        cairo_set_font_matrix(cr, &m);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        // Without antialiasing no intermediate shades arise on a monochrome target. A vector
        // target keeps Cairo's default setting.
        if (t.mono)
            cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_NONE);
        else if (!t.vector)
            cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, opts);
        // Cairo copied the options when they were set, so they can be released here.
        cairo_font_options_destroy(opts);

        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(p.n);
        double x = p.x;
        for (std::size_t i = 0; i < p.n; ++i) {
            // A tab is drawn as a space and other control characters get no glyph, but each still
            // moves x by its advance, keeping later characters where they were measured.
            const unsigned char c = p.s[i] == '\t' ? ' ' : p.s[i];
            if (c >= 0x20)
                glyphs.push_back(cairo_glyph_t{rf.glyph[c], x, p.baseline});
            x += (*p.adv)[i];
        }
        SetColor(cr, fix(dc.s.textColor));
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));

        auto bar = [&](double x0, double w, double y, double h) {
            cairo_rectangle(cr, x0, y, w, h);
            cairo_fill(cr);
        };
        // Keeps the underline at least one pixel below the baseline. For baseline 20, position 2
        // and size 1, 21.5 rounds to 22, which is below the minimum of 21 and is used.
        const double ulTop =
            std::max(p.baseline + 1, std::round(p.baseline + rf.underlinePos - rf.underlineSize / 2));
        if (f.lf.lfUnderline)
            bar(p.x, width, ulTop, rf.underlineSize);
        if (f.lf.lfStrikeOut)
            bar(p.x, width, std::round(p.baseline - rf.strikePos), rf.strikeSize);
        // Finds the marked character by adding up the advances before it, then underlines just its
        // own advance. An index outside the text draws nothing.
        if (p.mnemonic >= 0 && static_cast<std::size_t>(p.mnemonic) < p.n) {
            double mx = p.x;
            for (long i = 0; i < p.mnemonic; ++i)
                mx += (*p.adv)[i];
            bar(mx, (*p.adv)[p.mnemonic], ulTop, rf.underlineSize);
        }
    }
    cairo_destroy(cr);
}

// A false result has two meanings, told apart by ok: for Info and Printer DCs the lack of a target
// is a failure, for other kinds there is simply nothing to draw. On success ok is left untouched,
// so callers initialise it.
bool Drawable(Dc& dc, Target& t, bool& ok) {
    if (GetTarget(dc, t))
        return true;
    ok = dc.kind != DcKind::Info && dc.kind != DcKind::Printer;
    return false;
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

// Resolves spacing, alignment and the current position in device pixels, then leaves the drawing
// to Paint. Metafile DCs are passed on first and take no part in this.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const INT* dx) {
    if (IsMetaFileDC(hdc))
        return MetaExtTextOut(hdc, x, y, options, rect, text, count, dx);
    Dc* dc = FindDc(hdc);
    if (!dc || (count > 0 && !text) || count > kMaxChars)
        return FALSE;
    const FontUse f = CurrentFont(*dc);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::vector<int> adv;
    // Caller spacing replaces both the font's advances and the DC's extra spacing. Each entry is
    // rounded by itself: at scale 1.5 two entries of 3 become 5 pixels each, 10 in all.
    if (dx) {
        adv.resize(count);
        for (UINT i = 0; i < count; ++i)
            adv[i] = static_cast<int>(std::lround(dx[i] * ScaleX(*dc)));
    } else {
        adv = Advances(*f.rf, s, count, ExtraPixels(*dc), nullptr);
    }
    const int width = Sum(adv);
    // With TA_UPDATECP the DC's current position is the reference point, and the x and y arguments
    // are ignored.
    const UINT align = dc->s.textAlign;
    const POINT ref =
        (align & TA_UPDATECP) ? ToDevice(*dc, dc->s.curPos.x, dc->s.curPos.y) : ToDevice(*dc, x, y);
    double left = ref.x;
    // TA_CENTER doubles as the mask for the horizontal bits, since it includes the bit of
    // TA_RIGHT. Likewise TA_BASELINE masks the vertical ones below.
    switch (align & TA_CENTER) {
        case TA_RIGHT:
            left = ref.x - width;
            break;
        case TA_CENTER:
            left = ref.x - width / 2;
            break;
        default:
            break;
    }
    // By default the reference point is the top of the cell, so the baseline lies one ascent below
    // it.
    double baseline = ref.y + f.rf->tm.tmAscent;
    switch (align & TA_BASELINE) {
        case TA_BASELINE:
            baseline = ref.y;
            break;
        case TA_BOTTOM:
            baseline = ref.y - f.rf->tm.tmDescent;
            break;
        default:
            break;
    }
    // The position moves to the far end of the text: left for right-aligned, right for
    // left-aligned, while centred text leaves it in place. This happens before the target check,
    // so it moves even when nothing can be drawn.
    if (align & TA_UPDATECP) {
        const int cpx = (align & TA_CENTER) == TA_RIGHT    ? ref.x - width
                        : (align & TA_CENTER) == TA_CENTER ? ref.x
                                                           : ref.x + width;
        dc->s.curPos.x = ToLogical(*dc, cpx, ref.y).x;
    }

    Target t;
    bool ok = true;
    if (!Drawable(*dc, t, ok))
        return ok ? TRUE : FALSE;
    RECT box{0, 0, 0, 0};
    if (rect)
        box = RectToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
    TextPaint p;
    // Turning about the reference point rather than the left end keeps right-aligned or centred
    // text anchored where the caller asked.
    p.pivot = ref;
    p.x = left;
    p.baseline = baseline;
    p.s = s;
    p.n = count;
    p.adv = &adv;
    p.opaqueCell = dc->s.bkMode == OPAQUE;
    // An empty clipping rectangle is still passed on and suppresses all output, whereas an empty
    // opaque rectangle is dropped.
    p.clip = rect && (options & ETO_CLIPPED) ? &box : nullptr;
    p.opaque = rect && (options & ETO_OPAQUE) && !IsRectEmpty(&box) ? &box : nullptr;
    Paint(*dc, t, f, p);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    if (IsMetaFileDC(hdc))
        return MetaTextOut(hdc, x, y, text, count);
    // Checked before the cast, which would turn a negative count into a huge unsigned one.
    if (count < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    Dc* dc = FindDc(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text) || static_cast<UINT>(count) > kMaxChars)
        return FALSE;
    const FontUse f = CurrentFont(*dc);
    const auto adv =
        Advances(*f.rf, reinterpret_cast<const unsigned char*>(text), count, ExtraPixels(*dc), nullptr);
    // The pixel sum is converted once, so rounding errors of single characters do not pile up.
    // Tabs are not expanded and escapement is not considered.
    size->cx = ToLogicalX(*dc, Sum(adv));
    size->cy = ToLogicalY(*dc, f.rf->tm.tmHeight);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32(hdc, text, count, size);
}

// dx receives running extents, not single widths, and is written for all count characters, so it
// needs that many entries. The size covers the whole text, whatever fits.
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    Dc* dc = FindDc(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text) || static_cast<UINT>(count) > kMaxChars)
        return FALSE;
    const FontUse f = CurrentFont(*dc);
    const auto adv =
        Advances(*f.rf, reinterpret_cast<const unsigned char*>(text), count, ExtraPixels(*dc), nullptr);
    long long total = 0;
    int fitted = 0;
    for (int i = 0; i < count; ++i) {
        total += adv[i];
        // Rounds the running total instead of adding rounded widths. At scale 2, two advances of 3
        // pixels give 2 and then 3, not 4.
        const int logical = ToLogicalX(*dc, static_cast<double>(total));
        if (dx)
            dx[i] = logical;
        if (maxExtent >= 0 && logical <= maxExtent)
            fitted = i + 1;
    }
    // A negative limit means no limit, so the whole text counts as fitting.
    if (fit)
        *fit = maxExtent < 0 ? count : fitted;
    size->cx = ToLogicalX(*dc, static_cast<double>(total));
    size->cy = ToLogicalY(*dc, f.rf->tm.tmHeight);
    return TRUE;
}

namespace {

// A single positive stop becomes a repeating interval; several become a list, after which the
// default of eight average character widths applies. Subtracting shift from listed stops makes
// them relative to the start of the text.
Tabs MakeTabs(const Dc& dc, const RealFont& rf, int tabCount, const INT* tabStops, int shift) {
    Tabs tabs;
    tabs.every = 8 * rf.tm.tmAveCharWidth;
    if (tabCount == 1 && tabStops && tabStops[0] > 0) {
        tabs.every = static_cast<int>(std::lround(tabStops[0] * ScaleX(dc)));
    } else if (tabCount > 1 && tabStops) {
        for (int i = 0; i < tabCount; ++i)
            tabs.stops.push_back(static_cast<int>(std::lround(tabStops[i] * ScaleX(dc))) - shift);
    }
    if (tabs.every <= 0)
        tabs.every = 1;
    return tabs;
}

}  // namespace

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const INT* tabStops) {
    Dc* dc = FindDc(hdc);
    if (!dc || count < 0 || (count > 0 && !text) || static_cast<UINT>(count) > kMaxChars)
        return 0;
    const FontUse f = CurrentFont(*dc);
    // There is no output position here, so stops count from the start of the text and the shift is
    // 0.
    const Tabs tabs = MakeTabs(*dc, *f.rf, tabCount, tabStops, 0);
    const auto adv =
        Advances(*f.rf, reinterpret_cast<const unsigned char*>(text), count, ExtraPixels(*dc), &tabs);
    return static_cast<DWORD>(MAKELONG(ToLogicalX(*dc, Sum(adv)), ToLogicalY(*dc, f.rf->tm.tmHeight)));
}

// Works by turning tabs into plain spacing: the advances are computed with tabs expanded and
// handed to ExtTextOut, which knows nothing of tab stops.
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops,
                   int tabOrigin) {
    Dc* dc = FindDc(hdc);
    if (!dc || count < 0 || (count > 0 && !text) || static_cast<UINT>(count) > kMaxChars)
        return 0;
    const FontUse f = CurrentFont(*dc);
    // Distance from the tab origin to the text. With x = 30, tabOrigin = 10 and scale 1 it is 20,
    // so a listed stop at 50 lies 30 pixels into the text.
    const int shift = static_cast<int>(std::lround((x - tabOrigin) * ScaleX(*dc)));
    const Tabs tabs = MakeTabs(*dc, *f.rf, tabCount, tabStops, shift);
    const auto adv =
        Advances(*f.rf, reinterpret_cast<const unsigned char*>(text), count, ExtraPixels(*dc), &tabs);
    // ExtTextOut expects logical spacing and scales it itself, so the pixel advances have to be
    // converted back first.
    std::vector<INT> dx(adv.size());
    for (std::size_t i = 0; i < adv.size(); ++i)
        dx[i] = ToLogicalX(*dc, adv[i]);
    if (!ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), dx.data()))
        return 0;
    return MAKELONG(ToLogicalX(*dc, Sum(adv)), ToLogicalY(*dc, f.rf->tm.tmHeight));
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    Dc* dc = FindDc(hdc);
    if (!dc || !tm)
        return FALSE;
    const FontUse f = CurrentFont(*dc);
    *tm = f.rf->tm;
    // The realised metrics are in device pixels; vertical ones are divided by the y scale,
    // horizontal ones by the x scale. Each is rounded separately, so at scale 2 an ascent and
    // descent of 3 give 2 and 2, but their height of 6 gives 3.
    const double sx = ScaleX(*dc), sy = ScaleY(*dc);
    auto ly = [&](LONG v) { return static_cast<LONG>(std::lround(v / sy)); };
    auto lx = [&](LONG v) { return static_cast<LONG>(std::lround(v / sx)); };
    tm->tmHeight = ly(tm->tmHeight);
    tm->tmAscent = ly(tm->tmAscent);
    tm->tmDescent = ly(tm->tmDescent);
    tm->tmInternalLeading = ly(tm->tmInternalLeading);
    tm->tmExternalLeading = ly(tm->tmExternalLeading);
    tm->tmAveCharWidth = lx(tm->tmAveCharWidth);
    tm->tmMaxCharWidth = lx(tm->tmMaxCharWidth);
    // A weight of 0 requests none in particular, so the realised font's own weight stands.
    if (f.lf.lfWeight != 0)
        tm->tmWeight = f.lf.lfWeight;
    tm->tmItalic = f.lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = f.lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = f.lf.lfStrikeOut ? 1 : 0;
    tm->tmDigitizedAspectX = dc->dpiX;
    tm->tmDigitizedAspectY = dc->dpiY;
    return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
    Dc* dc = FindDc(hdc);
    // The advance table is indexed by byte, which sets the upper limit; it also keeps the
    // inclusive loop below from wrapping round.
    if (!dc || !widths || first > last || last > 0xFF)
        return FALSE;
    const FontUse f = CurrentFont(*dc);
    // The result for first goes to widths[0]. The DC's extra character spacing is not included.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = ToLogicalX(*dc, f.rf->advance[c]);
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) {
    return GetCharWidth32(hdc, first, last, widths);
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return 0;
    // The length is bounded because a name may fill the whole array without a terminator. An empty
    // name falls back to the realised font's family.
    std::string name = dc->s.font ? std::string(dc->s.font->font.lfFaceName,
                                                strnlen(dc->s.font->font.lfFaceName, LF_FACESIZE))
                                  : "";
    if (name.empty())
        name = CurrentFont(*dc).rf->family;
    // A null buffer asks for the room needed, terminator included; a real copy returns the
    // characters written without it. With size 6, five characters are copied and 5 is returned.
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (size <= 0)
        return 0;
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

namespace {

struct Line {
    std::string text;
    // Index into this line's text, not into the whole string; -1 when no character is marked.
    long mnemonic = -1;
};

// Tabs are measured from the start of s, so s has to begin where the line begins.
int LineWidth(const RealFont& rf, const std::string& s, int extra, const Tabs* tabs) {
    return Sum(Advances(rf, reinterpret_cast<const unsigned char*>(s.data()), s.size(), extra, tabs));
}

// Removes the '&' marks: "&&" is one ampersand, "&x" underlines x.
std::string StripPrefixes(const std::string& in, long& mnemonic) {
    std::string out;
    out.reserve(in.size());
    // Counts in the stripped text, and the first mark wins: "&File && E&xit" gives "File & Exit"
    // with index 0.
    mnemonic = -1;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // A mark needs a character after it; a single ampersand at the very end is dropped by the
        // other branch.
        if (in[i] == '&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != '&' && mnemonic < 0)
                mnemonic = static_cast<long>(out.size());
        } else if (in[i] == '&') {
            continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

// Splits the text into lines no wider than maxWidth where wrapping allows. Prefixes are stripped
// before splitting, so widths never include the marks, and the one mnemonic index is then assigned
// to the line holding it.
std::vector<Line> LayOut(const RealFont& rf, const std::string& raw, UINT format, int maxWidth, int extra,
                         const Tabs* tabs) {
    long mnemonic = -1;
    const std::string text = (format & DT_NOPREFIX) ? raw : StripPrefixes(raw, mnemonic);
    std::vector<Line> lines;
    auto add = [&](std::size_t from, std::size_t to, const std::string& s) {
        Line line;
        line.text = s;
        // The range excludes its end, so a mark on a space or line break swallowed between two
        // lines belongs to neither.
        if (mnemonic >= 0 && static_cast<std::size_t>(mnemonic) >= from &&
            static_cast<std::size_t>(mnemonic) < to) {
            line.mnemonic = mnemonic - static_cast<long>(from);
        }
        lines.push_back(std::move(line));
    };
    // Each break character becomes one space, so the length, and with it the mnemonic index, is
    // unchanged.
    if (format & DT_SINGLELINE) {
        std::string s;
        for (char c : text)
            s.push_back(c == '\r' || c == '\n' ? ' ' : c);
        add(0, text.size(), s);
        return lines;
    }
    std::size_t start = 0;
    // Empty text still passes once through the loop and yields one empty line, so it has a line's
    // height.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        // One paragraph, wrapped at spaces when asked; a word wider than the box keeps its own
        // line, or, as an edit control shows it, is broken after its last character that fits.
        std::size_t at = start;
        while (true) {
            std::size_t lineEnd = end;
            if ((format & DT_WORDBREAK) && LineWidth(rf, text.substr(at, end - at), extra, tabs) > maxWidth) {
                // Looks for the last space whose preceding text fits. With unit-wide characters
                // and a width of 5, "aa bb cc" accepts the spaces at 2 and 5, giving "aa bb" and
                // then "cc".
                std::size_t best = std::string::npos;
                for (std::size_t sp = text.find(' ', at); sp != std::string::npos && sp < end;
                     sp = text.find(' ', sp + 1)) {
                    if (LineWidth(rf, text.substr(at, sp - at), extra, tabs) > maxWidth)
                        break;
                    best = sp;
                }
                if (best == std::string::npos && (format & DT_EDITCONTROL)) {
                    // Takes at least one character even if it is too wide, otherwise the line
                    // would be empty and the loop would not advance.
                    best = at + 1;
                    while (best < end &&
                           LineWidth(rf, text.substr(at, best + 1 - at), extra, tabs) <= maxWidth)
                        ++best;
                } else if (best == std::string::npos) {
                    const std::size_t sp = text.find(' ', at);
                    if (sp != std::string::npos && sp < end)
                        best = sp;
                }
                if (best != std::string::npos && best > at)
                    lineEnd = best;
            }
            add(at, lineEnd, text.substr(at, lineEnd - at));
            if (lineEnd >= end)
                break;
            // Spaces at the break belong to neither line, and if only spaces are left they open no
            // further line.
            at = lineEnd;
            while (at < end && text[at] == ' ')
                ++at;
            if (at >= end)
                break;
        }
        if (end >= text.size())
            break;
        // A CR LF pair counts as one break, a lone CR or LF as one too. "a\n\nb" gives three
        // lines, the middle one empty.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (start == text.size())
            break;  // a final line break opens no empty line
    }
    return lines;
}

// A path too wide loses its first folders, whole, for an ellipsis: "\x85/models/library".
bool EllipsizePath(const RealFont& rf, Line& line, int maxWidth, int extra, const Tabs* tabs) {
    // Starts at index 1 because cutting at a leading separator would remove nothing. Going from
    // left to right tries the longest tail first. If none fits, the line is left unchanged for the
    // caller.
    for (std::size_t at = line.text.find_first_of("/\\", 1); at != std::string::npos;
         at = line.text.find_first_of("/\\", at + 1)) {
        std::string tail = "\x85" + line.text.substr(at);
        if (LineWidth(rf, tail, extra, tabs) <= maxWidth) {
            line.text = std::move(tail);
            line.mnemonic = -1;
            return true;
        }
    }
    return false;
}

// Leaves fitting lines alone, tries the path form first if asked, and otherwise cuts characters
// from the end.
void Ellipsize(const RealFont& rf, Line& line, int maxWidth, int extra, const Tabs* tabs, UINT format) {
    if (LineWidth(rf, line.text, extra, tabs) <= maxWidth)
        return;
    if ((format & DT_PATH_ELLIPSIS) && EllipsizePath(rf, line, maxWidth, extra, tabs))
        return;
    std::string base = line.text;
    // Measured together with the dots. When nothing else fits, the dots remain alone, even if they
    // are wider than the box.
    while (!base.empty() && LineWidth(rf, base + "...", extra, tabs) > maxWidth)
        base.pop_back();
    line.text = base + "...";
    // A marked character that was cut off must not leave its underline under the dots.
    if (line.mnemonic >= static_cast<long>(base.size()))
        line.mnemonic = -1;
}

}  // namespace

// Lays out and shortens the lines, places the block vertically, then either reports its size or
// paints it line by line. All of this is done in device pixels.
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = FindDc(hdc);
    if (!dc || !rect || (count != 0 && !text))
        return 0;
    // A negative count means the text ends at its terminator. A null text is accepted only with a
    // count of 0.
    const std::string raw =
        count < 0 ? std::string(text) : std::string(text ? text : "", static_cast<std::size_t>(count));
    const FontUse f = CurrentFont(*dc);
    const RealFont& rf = *f.rf;
    const RECT box = RectToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const int extra = ExtraPixels(*dc);
    Tabs tabStops;
    tabStops.every = 8 * rf.tm.tmAveCharWidth;
    const Tabs* tabs = (format & DT_EXPANDTABS) ? &tabStops : nullptr;
    std::vector<Line> lines = LayOut(rf, raw, format, box.right - box.left, extra, tabs);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (Line& line : lines)
            Ellipsize(rf, line, box.right - box.left, extra, tabs, format);
    }
    const int lineHeight = rf.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? rf.tm.tmExternalLeading : 0);
    const int height = lineHeight * static_cast<int>(lines.size());
    int top = box.top;
    // Vertical alignment applies to single-line text alone. A line of 16 in a box of 30 starts 7
    // pixels down when centred.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = box.top + (box.bottom - box.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom - lineHeight;
    }
    // Measuring returns before a target is sought, so it works on a DC that cannot draw. Left and
    // top stay fixed, and on a flipped axis the far edge lies at a smaller logical value, hence
    // the sign.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, LineWidth(rf, line.text, extra, tabs));
        rect->right = rect->left + ToLogicalX(*dc, widest) * (FlipsX(*dc) ? -1 : 1);
        rect->bottom = rect->top + ToLogicalY(*dc, height) * (FlipsY(*dc) ? -1 : 1);
        return ToLogicalY(*dc, height);
    }
    Target t;
    bool ok = true;
    // The height is returned even when there is nothing to draw on; 0 is kept for failure.
    if (!Drawable(*dc, t, ok))
        return ok ? ToLogicalY(*dc, top - box.top + height) : 0;
    int y = top;
    for (const Line& line : lines) {
        const auto* s = reinterpret_cast<const unsigned char*>(line.text.data());
        // Uses the same font, spacing and tabs as the layout did, so the painted width equals the
        // measured one.
        const std::vector<int> adv = Advances(rf, s, line.text.size(), extra, tabs);
        const int width = Sum(adv);
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (box.right - box.left - width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - width;
        TextPaint p;
        // Each line turns about its own top left corner.
        p.pivot = POINT{x, y};
        p.x = x;
        p.baseline = y + rf.tm.tmAscent;
        p.s = s;
        p.n = line.text.size();
        p.adv = &adv;
        p.opaqueCell = dc->s.bkMode == OPAQUE;
        p.clip = (format & DT_NOCLIP) ? nullptr : &box;
        // DT_HIDEPREFIX drops only the underline; the ampersands were already removed during
        // layout.
        p.mnemonic = (format & DT_HIDEPREFIX) ? -1 : line.mnemonic;
        Paint(*dc, t, f, p);
        y += lineHeight;
    }
    // Counts from the top of the box to the bottom of the last line, so the offset from vertical
    // alignment is included: 7 + 16 = 23 in the centred case at scale 1.
    return ToLogicalY(*dc, top - box.top + height);
}

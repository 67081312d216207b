// Fonts: logical fonts matched through fontconfig to scalable faces, the Windows faces the
// program names mapped to metric-compatible ones, and font enumeration. Faces are read once
// and cached, so realising a font at another size or scale costs no file reads.

#include "platform/gdi/font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gdi/font_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/text.h"

namespace tq::gdi {

namespace {

// Turns a logical font into pixel metrics and a Cairo face, and lists the installed families to
// callbacks. RealizeFont maps the requested name, has LoadFace match it through fontconfig and
// read its font-unit data, then scales that data to one pixel size. Both stages keep their results
// in one process-wide cache: faces by requested family and style, realised fonts by matched
// family, style, size, stretch and resolution. Enumeration goes through RealizeFont too, so
// callbacks see the same metrics that drawing uses. Creating a font only stores the LOGFONT;
// matching waits until the font is realised.
struct Alias {
    const char* windows;
    const char* local;
};
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},        {"Helv", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"}, {"MS Shell Dlg 2", "Liberation Sans"},
    {"System", "Liberation Sans"},       {"Small Fonts", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
    {"Tms Rmn", "Liberation Serif"},     {"MS Serif", "Liberation Serif"},
    {"Times", "Liberation Serif"},       {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},      {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},     {"Lucida Console", "Liberation Mono"},
};

// What one face file says about itself, in font units.
struct FaceData {
    // One reference held for the cache: this struct has no destructor, so ~FontCache releases it.
    cairo_font_face_t* face = nullptr;
    std::string family;
    bool fixedPitch = false;
    bool serif = false;
    double upem = 2048;
    // Descents are stored as positive distances below the baseline, so ascent plus descent gives
    // the cell height.
    double winAscent = 0, winDescent = 0, hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    double avgWidth = 0, maxAdvance = 0;
    double underlinePos = 0, underlineSize = 0, strikePos = 0, strikeSize = 0;
    std::array<unsigned long, 256> glyph{};
    std::array<double, 256> advance{};
};

// The mutex guards every other member. RealizeFont locks it, and LoadFace and ReadFaceFile expect
// it to be held already.
struct FontCache {
    std::mutex mutex;
    FT_Library ft = nullptr;
    std::map<std::string, std::shared_ptr<FaceData>> faces;
    std::map<std::string, std::shared_ptr<const RealFont>> fonts;
    // Each RealFont holds its own reference to its face, so a font still in use elsewhere survives
    // the release of the cache's references here.
    ~FontCache() {
        fonts.clear();
        for (auto& [key, data] : faces)
            cairo_font_face_destroy(data->face);
        if (ft)
            FT_Done_FreeType(ft);
    }
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

// Returns a copy, because fontconfig's string belongs to the pattern and dies with it. A missing
// property gives an empty string.
std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
    int v = fallback;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Fills everything in d except face, family and serif. On every path winAscent plus winDescent
// ends above zero, which RealizeFont needs because it divides by the sum.
void ReadFaceFile(FontCache& cache, const std::string& file, int index, FaceData& d) {
    if (!cache.ft && FT_Init_FreeType(&cache.ft) != 0)
        cache.ft = nullptr;
    FT_Face face = nullptr;
    if (!cache.ft || FT_New_Face(cache.ft, file.c_str(), index, &face) != 0) {
        // Without a readable file, the metrics are plausible proportions of the default 2048-unit
        // em, and every character is half an em wide. The glyph indices stay 0.
        d.winAscent = d.hheaAscent = 0.8 * d.upem;
        d.winDescent = d.hheaDescent = 0.2 * d.upem;
        d.avgWidth = d.maxAdvance = 0.5 * d.upem;
        for (double& a : d.advance)
            a = 0.5 * d.upem;
        return;
    }
    d.upem = face->units_per_EM ? face->units_per_EM : 2048;
    d.hheaAscent = face->ascender;
    // FreeType gives the descender as a negative number below the baseline; the sign is turned to
    // match winDescent.
    d.hheaDescent = -face->descender;
    // FreeType's height is the full line distance, so the gap is what remains after ascent and
    // descent: 2355 - (1854 + 434) = 67 units.
    d.lineGap = std::max(0, face->height - (face->ascender - face->descender));
    d.maxAdvance = face->max_advance_width;
    // FreeType measures the underline upwards from the baseline, while RealFont wants the distance
    // below it.
    d.underlinePos = -face->underline_position;
    d.underlineSize = face->underline_thickness;
    d.fixedPitch = FT_IS_FIXED_WIDTH(face);
    // FreeType marks a missing OS/2 table with version 0xFFFF. The win metrics then stay 0 and the
    // fallbacks below fill them.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        d.winAscent = os2->usWinAscent;
        d.winDescent = os2->usWinDescent;
        d.avgWidth = os2->xAvgCharWidth;
        d.strikePos = os2->yStrikeoutPosition;
        d.strikeSize = os2->yStrikeoutSize;
    }
    // Falls back first to the hhea heights, then to fixed shares of the em.
    if (d.winAscent + d.winDescent <= 0) {
        d.winAscent = d.hheaAscent;
        d.winDescent = d.hheaDescent;
    }
    if (d.winAscent + d.winDescent <= 0) {
        d.winAscent = 0.8 * d.upem;
        d.winDescent = 0.2 * d.upem;
    }
    // Comes after the ascent fallbacks because the position is derived from winAscent.
    if (d.strikeSize <= 0) {
        d.strikePos = d.winAscent * 0.3;
        d.strikeSize = d.underlineSize > 0 ? d.underlineSize : d.upem / 20;
    }
    if (d.underlineSize <= 0)
        d.underlineSize = d.upem / 20;
    for (unsigned c = 0; c < 256; ++c) {
        // Arrays are indexed by the ANSI byte, so each byte is converted to its Unicode code point
        // before the lookup. Index 0 means the face has no such glyph.
        d.glyph[c] = FT_Get_Char_Index(face, tq::AnsiCodePoint(static_cast<unsigned char>(c)));
        FT_Fixed adv = 0;
        // With FT_LOAD_NO_SCALE the advance comes back in font units, so one reading serves every
        // size.
        if (d.glyph[c] != 0 && FT_Get_Advance(face, d.glyph[c], FT_LOAD_NO_SCALE, &adv) == 0)
            d.advance[c] = adv;
    }
    // A character the face lacks takes the default glyph's width, as Windows draws it.
    FT_Fixed missing = 0;
    FT_Get_Advance(face, 0, FT_LOAD_NO_SCALE, &missing);
    for (unsigned c = 0; c < 256; ++c) {
        if (d.glyph[c] == 0)
            d.advance[c] = static_cast<double>(missing);
    }
    // Must follow both loops, since it borrows the finished advance of 'x'.
    if (d.avgWidth <= 0)
        d.avgWidth = d.advance['x'];
    FT_Done_Face(face);
}

// Returns the cached face for a family and style, or matches and reads it once. The key holds the
// requested name, not the matched one, so a repeated request skips fontconfig altogether. The
// fallback for a failed match is cached in the same way.
std::shared_ptr<FaceData> LoadFace(FontCache& cache, const std::string& family, bool bold, bool italic) {
    const std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    if (auto it = cache.faces.find(key); it != cache.faces.end())
        return it->second;

    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Fontconfig requires both substitutions, the configured rules and then the defaults, before
    // FcFontMatch.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);

    auto data = std::make_shared<FaceData>();
    if (match) {
        data->family = PatternString(match, FC_FAMILY);
        ReadFaceFile(cache, PatternString(match, FC_FILE), PatternInt(match, FC_INDEX, 0), *data);
        data->face = cairo_ft_font_face_create_for_pattern(match);
        unsigned synth = 0;
        // The nearest match may lack the requested style. Cairo then emboldens or slants the
        // outlines, but only where the matched file isn't already heavy or slanted enough.
        if (bold && PatternInt(match, FC_WEIGHT, FC_WEIGHT_REGULAR) < FC_WEIGHT_DEMIBOLD)
            synth |= CAIRO_FT_SYNTHESIZE_BOLD;
        if (italic && PatternInt(match, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN)
            synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
        if (synth)
            cairo_ft_font_face_set_synthesize(data->face, synth);
        FcPatternDestroy(match);
    } else {
        ReadFaceFile(cache, "", 0, *data);
        data->face =
            cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }
    const std::string lower = tq::AsciiLower(data->family);
    // Judged by the family name alone: "Liberation Serif" counts, while a name that also contains
    // "sans" doesn't.
    data->serif = lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos;
    cache.faces.emplace(key, data);
    return data;
}

LONG Up(double v) {
    return static_cast<LONG>(std::ceil(v - 0.01));
}

LONG Near(double v) {
    return static_cast<LONG>(std::lround(v));
}

}  // namespace

RealFont::~RealFont() {
    if (face)
        cairo_font_face_destroy(face);
}

// A known Windows name wins, and any other non-empty name passes through for fontconfig to match.
// The pitch and family bits count only when the name is empty.
std::string MapFaceName(const char* face, BYTE pitchAndFamily) {
    // The length is bounded because a full lfFaceName array may have no terminator.
    std::string name(face ? face : "", face ? strnlen(face, LF_FACESIZE) : 0);
    for (const Alias& a : kAliases) {
        if (tq::EqualsNoCase(name, a.windows))
            return a.local;
    }
    if (!name.empty())
        return name;
    if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return "Liberation Mono";
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return "Liberation Serif";
    return "Liberation Sans";
}

// Holds the cache lock throughout, so it must not be called with that lock already held. The
// result is shared between callers with equal keys. Underline, strikeout and rotation aren't part
// of the key and don't affect the result.
std::shared_ptr<const RealFont> RealizeFont(const LOGFONT& lf, double scaleX, double scaleY, int dpiY) {
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const std::shared_ptr<FaceData> fd =
        LoadFace(cache, MapFaceName(lf.lfFaceName, lf.lfPitchAndFamily), bold, italic);

    const double cellUnits = fd->winAscent + fd->winDescent;
    double em;
    // A negative height asks for the em size, a positive one for the whole cell. With 2048 units
    // per em and a cell of 2288, height -16 gives an em of 16 pixels, but height 16 gives 16 *
    // 2048 / 2288 = 14.3, rounded to 14.
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight) * scaleY;
    } else if (lf.lfHeight > 0) {
        em = lf.lfHeight * scaleY * fd->upem / cellUnits;
    } else {
        em = 16.0 * dpiY / 96.0 * fd->upem / cellUnits;  // the default: a 16-pixel cell on the screen
    }
    em = std::clamp(std::round(em), 1.0, 16384.0);
    double xScale = 1;
    if (lf.lfWidth > 0 && fd->avgWidth > 0) {
        // Divides the requested average width by the natural one. With an average of 1024 units in
        // a 2048-unit em at 16 pixels, the natural width is 8, so a request for 12 stretches by
        // 1.5.
        xScale = std::clamp(lf.lfWidth * scaleX / (fd->avgWidth * em / fd->upem), 0.01, 100.0);
    }
    // Built from the rounded em, so nearby heights share one font. The resolution belongs in the
    // key because the metrics record it as the digitized aspect.
    const std::string key = fd->family + (bold ? "|b" : "|") + (italic ? "i|" : "|") + std::to_string(em) +
                            "|" + std::to_string(std::lround(xScale * 1000)) + "|" + std::to_string(dpiY);
    if (auto it = cache.fonts.find(key); it != cache.fonts.end())
        return it->second;

    auto rf = std::make_shared<RealFont>();
    rf->face = cairo_font_face_reference(fd->face);
    rf->family = fd->family;
    rf->em = em;
    rf->xScale = xScale;
    const double k = em / fd->upem;
    for (int c = 0; c < 256; ++c) {
        rf->glyph[c] = fd->glyph[c];
        // Each advance is rounded to whole pixels separately, so a text's width is a sum of
        // integers.
        rf->advance[c] = static_cast<int>(std::lround(fd->advance[c] * k * xScale));
    }
    TEXTMETRIC& tm = rf->tm;
    // Ascent and descent are rounded up separately and then added, so the height can exceed the
    // requested cell. At em 14, 1854 and 434 units of 2048 give 12.7 and 2.97, hence 13 + 3 = 16,
    // with an internal leading of 2.
    tm.tmAscent = Up(fd->winAscent * k);
    tm.tmDescent = Up(fd->winDescent * k);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(em));
    // The part of the line gap that the cell already covers beyond the hhea heights is subtracted,
    // so it isn't counted twice.
    tm.tmExternalLeading =
        std::max<LONG>(0, Near((fd->lineGap - (cellUnits - (fd->hheaAscent + fd->hheaDescent))) * k));
    tm.tmAveCharWidth = std::max<LONG>(1, Near(fd->avgWidth * k * xScale));
    tm.tmMaxCharWidth = std::max<LONG>(tm.tmAveCharWidth, Near(fd->maxAdvance * k * xScale));
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmDigitizedAspectX = dpiY;
    tm.tmDigitizedAspectY = dpiY;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    const BYTE family = fd->fixedPitch ? FF_MODERN : fd->serif ? FF_ROMAN : FF_SWISS;
    // TMPF_FIXED_PITCH works in reverse in Windows: the bit is set for variable-pitch fonts.
    tm.tmPitchAndFamily =
        static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (fd->fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = ANSI_CHARSET;
    // Line positions and thicknesses become whole pixels, and a thickness never drops below 1, so
    // thin lines stay visible at small sizes.
    rf->underlinePos = std::max(1.0, std::round(fd->underlinePos * k));
    rf->underlineSize = std::max(1.0, std::round(fd->underlineSize * k));
    rf->strikePos = std::round(fd->strikePos * k);
    rf->strikeSize = std::max(1.0, std::round(fd->strikeSize * k));
    cache.fonts.emplace(key, rf);
    return rf;
}

namespace {

struct Style {
    std::string name;
    bool bold;
    bool italic;
};

// Describes one style by realising it at a 16-pixel cell. The LOGFONT keeps the name it was given,
// such as "Arial", although the metrics come from the mapped face.
void FillEnum(const std::string& face, const Style& style, int dpiY, ENUMLOGFONT& elf, NEWTEXTMETRIC& ntm) {
    elf = ENUMLOGFONT{};
    ntm = NEWTEXTMETRIC{};
    LOGFONT& lf = elf.elfLogFont;
    // Copying one byte less than the array holds leaves the terminator from the zeroed structure
    // in place.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.italic;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfHeight = 16;
    const auto rf = RealizeFont(lf, 1, 1, dpiY);
    const TEXTMETRIC& tm = rf->tm;
    static_cast<TEXTMETRIC&>(ntm) = tm;
    // Set on this copy because RealizeFont leaves tmItalic at 0.
    ntm.tmItalic = style.italic;
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    // Keeps the family bits and translates the reversed TMPF_FIXED_PITCH bit into the pitch values
    // a LOGFONT uses.
    lf.lfPitchAndFamily =
        static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) |
                          ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH));
    ntm.ntmSizeEM = 2048;
    ntm.ntmCellHeight = static_cast<UINT>(tm.tmHeight);
    ntm.ntmAvgWidth = static_cast<UINT>(tm.tmAveCharWidth);
    const std::string full = style.name == "Regular" ? face : face + " " + style.name;
    std::strncpy(reinterpret_cast<char*>(elf.elfFullName), full.c_str(), LF_FULLFACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf.elfStyle), style.name.c_str(), LF_FACESIZE - 1);
}

// The set sorts the names and drops duplicates, since fontconfig can report a family more than
// once.
std::vector<std::string> ListFamilies() {
    std::set<std::string> names;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pat, os)) {
        for (int i = 0; i < set->nfont; ++i) {
            const std::string name = PatternString(set->fonts[i], FC_FAMILY);
            // Names that don't fit lfFaceName with its terminator are left out; a shortened name
            // could not be matched again.
            if (!name.empty() && name.size() < LF_FACESIZE)
                names.insert(name);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // The faces models name most stand beside the local ones.
    for (const char* w : {"Arial", "Courier New", "Times New Roman"})
        names.insert(w);
    return {names.begin(), names.end()};
}

// Returns the callback's last value, and a 0 from it stops the listing. An unknown family returns
// 1 without any call; a bad DC or null callback returns 0.
int Enumerate(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lparam) {
    Dc* dc = FindDc(hdc);
    if (!dc || !proc)
        return 0;
    // Copied before the first callback, so the loops don't touch the DC again.
    const int dpiY = dc->dpiY;
    int last = 1;
    ENUMLOGFONT elf;
    NEWTEXTMETRIC ntm;
    if (!family || !*family) {
        for (const std::string& name : ListFamilies()) {
            FillEnum(name, Style{"Regular", false, false}, dpiY, elf, ntm);
            // The cache lock is free during the call, so the callback may itself realise fonts.
            // The structures are locals refilled for each call, so it must copy what it wants to
            // keep.
            last = proc(&elf.elfLogFont, &ntm, TRUETYPE_FONTTYPE, lparam);
            if (last == 0)
                break;
        }
        return last;
    }
    const std::vector<std::string> known = ListFamilies();
    const bool exists = std::any_of(known.begin(), known.end(),
                                    [&](const std::string& n) { return tq::EqualsNoCase(n, family); });
    if (!exists)
        return 1;
    for (const Style& style : {Style{"Regular", false, false}, Style{"Bold", true, false},
                               Style{"Italic", false, true}, Style{"Bold Italic", true, true}}) {
        FillEnum(family, style, dpiY, elf, ntm);
        last = proc(&elf.elfLogFont, &ntm, TRUETYPE_FONTTYPE, lparam);
        if (last == 0)
            break;
    }
    return last;
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

// Stores a copy of the caller's structure and forces a terminator on the face name. A null pointer
// gives a null handle.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return nullptr;
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Font;
    obj->font = *lf;
    obj->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return AddObject(std::move(obj));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Tests against zero before narrowing: a plain cast to BYTE would turn 0x100 into 0 and lose
    // the flag.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A null face leaves the name empty, so MapFaceName later chooses by pitch and family.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lparam) {
    return Enumerate(hdc, family, proc, lparam);
}

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM lparam) {
    return Enumerate(hdc, face, proc, lparam);
}

/*
 * Converts between logical and device coordinates and keeps the origins, extents and mode that
 * define the conversion in each DC's DcState. A point has the source origin subtracted, is scaled
 * by the ratio of the extents and has the target origin added; MM_TEXT skips the scaling. The
 * public setters first check for a metafile DC, for which they record the call instead of changing
 * any state. Otherwise they go through shared helpers that take a pointer to the DcState member to
 * change. Whatever alters the extents or mode must finish with FixIsotropic, which keeps both
 * scales equal in isotropic mode.
 */
#include "platform/gdi/mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"

namespace tq::gdi {

namespace {

LONG Round(double v) {
    // Halves go towards positive infinity on both sides of zero (2.5 gives 3, -2.5 gives -2), so
    // pixel spacing stays even across the origin.
    return static_cast<LONG>(std::floor(v + 0.5));
}

// Logical units per inch of the metric and English modes.
int UnitsPerInch(int mode) {
    // An inch is 25.4 mm, so tenths of a millimetre give 254. Zero means the mode has no fixed
    // scale, and SetMapMode branches on that.
    switch (mode) {
        case MM_LOMETRIC:
            return 254;
        case MM_HIMETRIC:
            return 2540;
        case MM_LOENGLISH:
            return 100;
        case MM_HIENGLISH:
            return 1000;
        case MM_TWIPS:
            return 1440;
        default:
            return 0;
    }
}

LONG MulDivAbs(LONG a, LONG b, LONG c) {
    if (c == 0)
        return a;
    // The product is formed in 64 bits, since two large extents can overflow a LONG before the
    // division brings the result back into range.
    return static_cast<LONG>(std::llabs(static_cast<long long>(a) * b / c));
}

// Isotropic mode keeps one logical unit the same size both ways by shrinking the larger scale.
void FixIsotropic(DcState& s) {
    // Leaving early on a zero window extent also protects the divisions below.
    if (s.mapMode != MM_ISOTROPIC || s.winExt.x == 0 || s.winExt.y == 0)
        return;
    const double sx = std::fabs(static_cast<double>(s.vpExt.x) / s.winExt.x);
    const double sy = std::fabs(static_cast<double>(s.vpExt.y) / s.winExt.y);
    // Only the viewport is adjusted, and its sign is kept so the axis direction survives. With
    // window 100 by 100 and viewport 400 by 200, sy is smaller, so x becomes 200 * 100 / 100 =
    // 200. A result of 0 is raised to 1 so the viewport extent never collapses.
    if (sx < sy) {
        const LONG v = MulDivAbs(s.vpExt.x, s.winExt.y, s.winExt.x);
        s.vpExt.y = (s.vpExt.y < 0 ? -1 : 1) * (v == 0 ? 1 : v);
    } else if (sy < sx) {
        const LONG v = MulDivAbs(s.vpExt.y, s.winExt.x, s.winExt.y);
        s.vpExt.x = (s.vpExt.x < 0 ? -1 : 1) * (v == 0 ? 1 : v);
    }
}

}  // namespace

POINT ToDevice(const Dc& dc, int x, int y) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT)
        return POINT{x - s.winOrg.x + s.vpOrg.x, y - s.winOrg.y + s.vpOrg.y};
    // Multiplying before dividing, in double, keeps the fraction until Round. In MM_TWIPS at 96
    // dpi, x = 720 with zero origins gives 720 * 96 / 1440 = 48. A zero extent divides by 1
    // instead.
    const double dx =
        (static_cast<double>(x) - s.winOrg.x) * s.vpExt.x / (s.winExt.x ? s.winExt.x : 1) + s.vpOrg.x;
    const double dy =
        (static_cast<double>(y) - s.winOrg.y) * s.vpExt.y / (s.winExt.y ? s.winExt.y : 1) + s.vpOrg.y;
    return POINT{Round(dx), Round(dy)};
}

// Swaps the roles of window and viewport in ToDevice. Rounding makes the trip lossy: at 96 dpi one
// twip maps to pixel 0 and comes back as 0.
POINT ToLogical(const Dc& dc, int x, int y) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT)
        return POINT{x - s.vpOrg.x + s.winOrg.x, y - s.vpOrg.y + s.winOrg.y};
    const double lx =
        (static_cast<double>(x) - s.vpOrg.x) * s.winExt.x / (s.vpExt.x ? s.vpExt.x : 1) + s.winOrg.x;
    const double ly =
        (static_cast<double>(y) - s.vpOrg.y) * s.winExt.y / (s.vpExt.y ? s.vpExt.y : 1) + s.winOrg.y;
    return POINT{Round(lx), Round(ly)};
}

// Size of one logical unit in pixels, without direction; FlipsX carries the sign. A zero extent
// gives 1.0, so callers never see a zero scale.
double ScaleX(const Dc& dc) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT || s.winExt.x == 0 || s.vpExt.x == 0)
        return 1.0;
    return std::fabs(static_cast<double>(s.vpExt.x) / s.winExt.x);
}

double ScaleY(const Dc& dc) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT || s.winExt.y == 0 || s.vpExt.y == 0)
        return 1.0;
    return std::fabs(static_cast<double>(s.vpExt.y) / s.winExt.y);
}

// The axis is mirrored when exactly one of the two extents is negative. The metric and English
// modes have a negative viewport y, so FlipsY is true for them.
bool FlipsX(const Dc& dc) {
    const DcState& s = dc.s;
    return s.mapMode != MM_TEXT && (s.vpExt.x < 0) != (s.winExt.x < 0);
}

bool FlipsY(const Dc& dc) {
    const DcState& s = dc.s;
    return s.mapMode != MM_TEXT && (s.vpExt.y < 0) != (s.winExt.y < 0);
}

// Corners are sorted after mapping because a mirrored axis swaps them: in MM_LOMETRIC at 96 dpi, y
// from 0 to 254 maps to 0 and -96, giving top -96 and bottom 0.
RECT RectToDevice(const Dc& dc, int l, int t, int r, int b) {
    const POINT a = ToDevice(dc, l, t);
    const POINT c = ToDevice(dc, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

}  // namespace tq::gdi

using namespace tq::gdi;

int SetMapMode(HDC hdc, int mode) {
    // Recording has no earlier mode to report, so success returns MM_TEXT, which is nonzero.
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETMAPMODE, {mode}) ? MM_TEXT : 0;
    Dc* dc = FindDc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DcState& s = dc->s;
    const int old = s.mapMode;
    if (mode == MM_TEXT) {
        s.winExt = POINT{1, 1};
        s.vpExt = POINT{1, 1};
    } else if (const int upi = UnitsPerInch(mode); upi != 0) {
        s.winExt = POINT{upi, upi};
        // Negative y makes logical y grow upwards. The origins are left alone by a mode change.
        s.vpExt = POINT{dc->dpiX, -dc->dpiY};
    } else if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
        // Isotropic starts from the low-metric extents, as in Windows.
        s.winExt = POINT{254, 254};
        s.vpExt = POINT{dc->dpiX, -dc->dpiY};
    }
    // The mode must be stored first, as FixIsotropic reads it. Entering MM_ANISOTROPIC, or
    // MM_ISOTROPIC from it, matches no branch above and so keeps the current extents.
    s.mapMode = mode;
    FixIsotropic(s);
    return old;
}

int GetMapMode(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->s.mapMode : 0;
}

namespace {

BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->s.*field;
    // Saved before the assignment below, because p refers to the live state.
    if (old)
        *old = p;
    p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT out) {
    Dc* dc = FindDc(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->s.*field;
    return TRUE;
}

BOOL SetExtent(HDC hdc, POINT DcState::*field, int x, int y, LPSIZE old) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->s.*field;
    // Filled in before the checks, so the caller gets the current extent even when the mode
    // ignores the change or a zero makes the call fail.
    if (old)
        *old = SIZE{p.x, p.y};
    // Fixed-scale modes report success but change nothing.
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    p = POINT{x, y};
    FixIsotropic(dc->s);
    return TRUE;
}

BOOL GetExtent(HDC hdc, POINT DcState::*field, LPSIZE out) {
    Dc* dc = FindDc(hdc);
    if (!dc || !out)
        return FALSE;
    const POINT& p = dc->s.*field;
    *out = SIZE{p.x, p.y};
    return TRUE;
}

BOOL ScaleExtent(HDC hdc, POINT DcState::*field, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old) {
    Dc* dc = FindDc(hdc);
    if (!dc || xDenom == 0 || yDenom == 0)
        return FALSE;
    // A copy, since SetExtent rewrites the field. Division truncates, so 3 * 1 / 4 becomes 0,
    // which SetExtent refuses in the modes where extents can change.
    const POINT p = dc->s.*field;
    const long long x = static_cast<long long>(p.x) * xNum / xDenom;
    const long long y = static_cast<long long>(p.y) * yNum / yDenom;
    return SetExtent(hdc, field, static_cast<int>(x), static_cast<int>(y), old);
}

}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    // Metafile records store parameters last to first, hence y before x here and in the other
    // setters. Nothing is written to old while recording.
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETWINDOWORG, {y, x});
    return SetPoint(hdc, &DcState::winOrg, x, y, old, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) {
    return GetPoint(hdc, &DcState::winOrg, org);
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_OFFSETWINDOWORG, {dy, dx});
    return SetPoint(hdc, &DcState::winOrg, dx, dy, old, true);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETVIEWPORTORG, {y, x});
    return SetPoint(hdc, &DcState::vpOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) {
    return GetPoint(hdc, &DcState::vpOrg, org);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_OFFSETVIEWPORTORG, {dy, dx});
    return SetPoint(hdc, &DcState::vpOrg, dx, dy, old, true);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETWINDOWEXT, {y, x});
    return SetExtent(hdc, &DcState::winExt, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext) {
    return GetExtent(hdc, &DcState::winExt, ext);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETVIEWPORTEXT, {y, x});
    return SetExtent(hdc, &DcState::vpExt, x, y, old);
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext) {
    return GetExtent(hdc, &DcState::vpExt, ext);
}
BOOL ScaleWindowExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SCALEWINDOWEXT, {yDenom, yNum, xDenom, xNum});
    return ScaleExtent(hdc, &DcState::winExt, xNum, xDenom, yNum, yDenom, old);
}
BOOL ScaleViewportExtEx(HDC hdc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE old) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SCALEVIEWPORTEXT, {yDenom, yNum, xDenom, xNum});
    return ScaleExtent(hdc, &DcState::vpExt, xNum, xDenom, yNum, yDenom, old);
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
    Dc* dc = FindDc(hdc);
    // A null array is accepted only with a count of zero; points are converted in place.
    if (!dc || count < 0 || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = ToDevice(*dc, points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
    Dc* dc = FindDc(hdc);
    if (!dc || count < 0 || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = ToLogical(*dc, points[i].x, points[i].y);
    return TRUE;
}

// Device contexts: memory, information, display, printer (PDF) and surface contexts, their
// saved states, capabilities, selected objects and attributes. A DC holds shared references to
// what is selected into it, so deleting a selected object never leaves it dangling; the
// attribute functions at the end share one swap-and-return shape.

#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/metafile_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/gdi/region.h"
#include "platform/gdi/screen.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/ascii_case.h"
#include "platform/kernel/handles.h"

namespace tq::gdi {

namespace {

// AddDc, FindDc and RemoveDc all go through this one table, so an HDC made by AddDc is a table
// handle and not a pointer to a Dc.
const kernel::HandleTable<Dc>& Dcs() {
    static constexpr kernel::HandleTable<Dc> table(kernel::HandleKind::Dc);
    return table;
}

// The 1x1 monochrome bitmap every memory DC starts with.
HGDIOBJ DefaultBitmap() {
    // Built once, on the first call. Its stock mark lets SelectObject put it into several memory
    // DCs at the same time.
    static HGDIOBJ h = [] {
        auto obj = std::make_shared<GdiObject>();
        obj->kind = ObjKind::Bitmap;
        obj->stock = true;
        obj->bitmap = std::make_shared<Bitmap>(1, 1, 1);
        return AddObject(std::move(obj));
    }();
    return h;
}

bool SameName(LPCSTR a, const char* b) {
    return a && tq::EqualsNoCase(a, b);
}

void SetDisplay(Dc& dc) {
    dc.horzRes = tq::ScreenWidth();
    dc.vertRes = tq::ScreenHeight();
    dc.dpiX = dc.dpiY = tq::ScreenDpi();
}

// Counts the objects of a state that has just become current, the reverse of ReleaseState.
// RestoreDC needs it because a state on the saved stack holds references but no selectCount.
void AcquireState(DcState& s) {
    for (ObjPtr* p : {&s.pen, &s.brush, &s.font, &s.bitmap}) {
        if (*p)
            ++(*p)->selectCount;
    }
}

}  // namespace

Dc::Dc() = default;

// Releases the printer side first, then gives back the surface reference that CreateSurfaceDC
// took.
Dc::~Dc() {
    pdf.reset();
    if (surface)
        cairo_surface_destroy(surface);
}

// Lowers the counts but keeps the references, so the state must be overwritten or destroyed
// straight afterwards; a second call on it would count its objects down twice.
void ReleaseState(DcState& s) {
    for (ObjPtr* p : {&s.pen, &s.brush, &s.font, &s.bitmap}) {
        if (*p)
            --(*p)->selectCount;
    }
}

// Keeps selectCount in step with the current selections. Passing the object that is already in the
// slot lowers and raises the same count, which leaves it unchanged; a null obj empties the slot.
void Reselect(ObjPtr& slot, HGDIOBJ& hslot, const ObjPtr& obj, HGDIOBJ h) {
    if (slot)
        --slot->selectCount;
    // The assignment may drop the last reference to the old object, so its count has to be lowered
    // before this.
    slot = obj;
    hslot = h;
    if (slot)
        ++slot->selectCount;
}

// The kind must be set before this call, since memory DCs alone are given a bitmap here.
void InitDcState(Dc& dc) {
    DcState& s = dc.s;
    auto pick = [](ObjPtr& slot, HGDIOBJ& hslot, HGDIOBJ h) { Reselect(slot, hslot, FindObject(h), h); };
    pick(s.pen, s.hPen, GetStockObject(BLACK_PEN));
    pick(s.brush, s.hBrush, GetStockObject(WHITE_BRUSH));
    pick(s.font, s.hFont, GetStockObject(SYSTEM_FONT));
    if (dc.kind == DcKind::Memory)
        pick(s.bitmap, s.hBitmap, DefaultBitmap());
}

HDC AddDc(std::unique_ptr<Dc> dc) {
    return reinterpret_cast<HDC>(Dcs().Add(std::shared_ptr<Dc>(std::move(dc))));
}

Dc* FindDc(HDC h) {
    // The table keeps the DC alive until DeleteDC; callers use it within one call.
    return Dcs().Get(reinterpret_cast<std::uintptr_t>(h));
}

// Taking the DC out of the table first makes the handle unknown to later lookups, while the local
// pointer keeps the object alive for ReleaseState. Saved states need no release, because SaveDC
// does not count them.
bool RemoveDc(HDC h) {
    std::shared_ptr<Dc> dc = Dcs().Remove(reinterpret_cast<std::uintptr_t>(h));
    if (!dc)
        return false;
    ReleaseState(dc->s);
    return true;
}

// Works out where drawing on this DC goes: the surface, its offset and scale, and the bounds in DC
// coordinates. False means there is nothing to draw on.
bool GetTarget(Dc& dc, Target& t) {
    t = Target{};
    switch (dc.kind) {
        case DcKind::Memory: {
            if (!dc.s.bitmap || !dc.s.bitmap->bitmap)
                return false;
            Bitmap& b = *dc.s.bitmap->bitmap;
            t.surface = b.surface;
            t.mono = b.Mono();
            t.bounds = RECT{0, 0, b.width, b.height};
            return b.width > 0 && b.height > 0;
        }
        case DcKind::Surface: {
            if (!dc.surface)
                return false;
            t.surface = dc.surface;
            t.origin = dc.origin;
            // The surface's extent seen from the DC, whose point (0,0) lies at origin. With origin
            // (10,20) on a 200x100 surface this is (-10,-20) to (190,80); cutting it with visible
            // gives the bounds, and an empty cut means no target.
            const RECT whole{-dc.origin.x, -dc.origin.y,
                             cairo_image_surface_get_width(dc.surface) - dc.origin.x,
                             cairo_image_surface_get_height(dc.surface) - dc.origin.y};
            return IntersectRect(&t.bounds, &whole, &dc.visible) != FALSE;
        }
        case DcKind::Printer:
            if (!dc.pdf || !dc.pdf->surface || !dc.pdf->pageOpen)
                return false;
            t.surface = dc.pdf->surface;
            t.vector = true;
            // PDF surfaces measure in points of 1/72 inch, so dots are scaled down: at 300 dpi the
            // scale is 0.24, and 300 dots come out as 72 points.
            t.scale = 72.0 / dc.dpiX;
            t.bounds = RECT{0, 0, dc.horzRes, dc.vertRes};
            return true;
        case DcKind::Info:
            return false;
    }
    return false;
}

// Having no clip gives the whole bounds as one rectangle, while an empty result means that
// everything is clipped away, so callers must not treat the two alike.
std::vector<RECT> EffectiveClip(Dc& dc, const Target& t) {
    std::vector<RECT> out;
    if (!dc.s.hasClip) {
        out.push_back(t.bounds);
        return out;
    }
    for (const RECT& r : dc.s.clip) {
        RECT c;
        if (IntersectRect(&c, &r, &t.bounds))
            out.push_back(c);
    }
    return out;
}

}  // namespace tq::gdi

using namespace tq::gdi;

// Refuses surfaces that are not image surfaces, because GetTarget asks for the width and height
// with cairo's image calls.
HDC tq::gdi::CreateSurfaceDC(cairo_surface_t* surface, POINT origin, RECT visible, HWND hwnd) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Surface;
    // The DC holds a reference of its own, so the caller may drop its reference while the DC lives
    // on.
    dc->surface = cairo_surface_reference(surface);
    dc->origin = origin;
    dc->visible = visible;
    dc->hwnd = hwnd;
    SetDisplay(*dc);
    InitDcState(*dc);
    return AddDc(std::move(dc));
}

BOOL tq::gdi::ReleaseSurfaceDC(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Surface)
        return FALSE;
    return RemoveDc(hdc) ? TRUE : FALSE;
}

HWND tq::gdi::SurfaceDCWindow(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Surface ? dc->hwnd : nullptr;
}

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !FindDc(hdc))
        return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Memory;
    SetDisplay(*dc);
    // From a printer just the resolution is taken. The extent stays that of the screen, and since
    // physWidth is not copied, GetDeviceCaps does not take the new DC for a printer.
    if (Dc* ref = hdc ? FindDc(hdc) : nullptr; ref && ref->kind == DcKind::Printer) {
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
    }
    InitDcState(*dc);
    return AddDc(std::move(dc));
}

namespace {

// The device name decides the kind just when driver is null. So driver "PDF" with device "Office"
// is a printer set up under the name Office, while an unknown driver gives null even beside a
// known device.
HDC MakeDc(LPCSTR driver, LPCSTR device, LPCSTR output, bool info) {
    auto dc = std::make_unique<Dc>();
    if (SameName(driver, TQ_PDF_DRIVER) || (!driver && SameName(device, TQ_PDF_DRIVER))) {
        // Information contexts of a printer measure like the printer but draw nowhere.
        dc->kind = info ? DcKind::Info : DcKind::Printer;
        dc->device = device && *device ? device : TQ_PDF_DRIVER;
        const tq::pdf::PrinterSetup setup = tq::pdf::LoadPrinterSetup(dc->device);
        const SIZE page = tq::pdf::PageSizeDots(setup);
        dc->dpiX = dc->dpiY = tq::pdf::kDotsPerInch;
        // The whole page counts as printable, so resolution and physical size are equal. The
        // nonzero physWidth also marks printer metrics for GetDeviceCaps, even on an information
        // context.
        dc->horzRes = dc->physWidth = page.cx;
        dc->vertRes = dc->physHeight = page.cy;
        dc->folder = setup.folder;
        dc->queue = setup.queue;
        dc->banding = setup.banding;
        dc->driverCopies = setup.driverCopies;
        // A port name ("PDF:") is no file; the document's own output names one at StartDoc.
        if (output && *output && output[std::strlen(output) - 1] != ':')
            dc->output = output;
    } else if (SameName(driver, "DISPLAY") || (!driver && SameName(device, "DISPLAY"))) {
        // GetTarget gives no target for Info, so a DISPLAY context can be measured but not drawn
        // on, whether it comes from CreateDC or CreateIC.
        dc->kind = DcKind::Info;
        SetDisplay(*dc);
    } else {
        return nullptr;
    }
    InitDcState(*dc);
    return AddDc(std::move(dc));
}

}  // namespace

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
    return MakeDc(driver, device, output, false);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
    return MakeDc(driver, device, output, true);
}

BOOL DeleteDC(HDC hdc) {
    if (IsMetaFileDC(hdc))
        return MetaFileFromRecorder(hdc, false), TRUE;
    return RemoveDc(hdc) ? TRUE : FALSE;
}

// Pushes a copy of the state and returns the new depth, which RestoreDC accepts as a level; 0
// means failure. The copy shares ownership of the objects without raising their selectCount.
int SaveDC(HDC hdc) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SAVEDC, {});
    Dc* dc = FindDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

// A positive number is a level from SaveDC, a negative one counts back from the newest. With three
// states saved, 1 gives index 0, -1 gives index 2, and -4 gives -1, which is refused, as are 0 and
// 4.
BOOL RestoreDC(HDC hdc, int saved) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_RESTOREDC, {saved});
    Dc* dc = FindDc(hdc);
    if (!dc || saved == 0)
        return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    const int index = saved < 0 ? depth + saved : saved - 1;
    if (index < 0 || index >= depth)
        return FALSE;
    // The current objects are counted down while the state still names them; after the move below
    // they could not be reached.
    ReleaseState(dc->s);
    dc->s = std::move(dc->saved[index]);
    // Drops the restored entry together with those saved after it, so a level can be restored
    // once.
    dc->saved.resize(index);
    AcquireState(dc->s);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return 0;
    // Goes by metrics and not by kind, so a printer's information context answers like the
    // printer.
    const bool printer = dc->physWidth > 0;
    // Converts pixels to millimetres, rounded: 1024 pixels at 96 dpi are 270.9 mm, reported as
    // 271. Both dpi values must be nonzero.
    const int mmX = static_cast<int>(std::lround(dc->horzRes * 25.4 / dc->dpiX));
    const int mmY = static_cast<int>(std::lround(dc->vertRes * 25.4 / dc->dpiY));
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case HORZSIZE:
            return mmX;
        case VERTSIZE:
            return mmY;
        case HORZRES:
            return dc->horzRes;
        case VERTRES:
            return dc->vertRes;
        case BITSPIXEL: {
            if (dc->kind == DcKind::Memory && dc->s.bitmap && dc->s.bitmap->bitmap)
                return dc->s.bitmap->bitmap->bitsPixel;
            return printer ? 24 : 32;
        }
        case PLANES:
            return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS:
            return -1;
        case NUMMARKERS:
        case NUMFONTS:
            return 0;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
            return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
                   CC_INTERIORS | CC_ROUNDRECT;
        case LINECAPS:
            return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
        case POLYGONALCAPS:
            return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
                   PC_INTERIORS;
        case TEXTCAPS:
            return TC_OP_CHARACTER | TC_CR_ANY | TC_SA_CONTIN | TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
        case CLIPCAPS:
            return CP_RECTANGLE;
        case RASTERCAPS: {
            int caps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                       RC_STRETCHBLT | RC_STRETCHDIB;
            if (!printer)
                caps |= RC_FLOODFILL;
            if (printer && dc->banding)
                caps |= RC_BANDING;
            return caps;
        }
        case ASPECTX:
            return dc->dpiX;
        case ASPECTY:
            return dc->dpiY;
        case ASPECTXY:
            // The diagonal of the two resolutions: 96 and 96 give 135.8, reported as 136.
            return static_cast<int>(std::lround(std::hypot(dc->dpiX, dc->dpiY)));
        case LOGPIXELSX:
            return dc->dpiX;
        case LOGPIXELSY:
            return dc->dpiY;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case PHYSICALWIDTH:
            return printer ? dc->physWidth : 0;
        case PHYSICALHEIGHT:
            return printer ? dc->physHeight : 0;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
        case SCALINGFACTORX:
        case SCALINGFACTORY:
            return 0;
        default:
            return 0;
    }
}

// The object's kind picks the slot, and the handle that slot held is returned so that the caller
// can select it back. An unknown DC or object gives null and changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    if (IsMetaFileDC(hdc))
        return MetaSelectObject(hdc, h);
    Dc* dc = FindDc(hdc);
    ObjPtr obj = FindObject(h);
    if (!dc || !obj)
        return nullptr;
    DcState& s = dc->s;
    HGDIOBJ old = nullptr;
    switch (obj->kind) {
        case ObjKind::Pen:
            old = s.hPen;
            Reselect(s.pen, s.hPen, obj, h);
            return old;
        case ObjKind::Brush:
            old = s.hBrush;
            Reselect(s.brush, s.hBrush, obj, h);
            return old;
        case ObjKind::Font:
            old = s.hFont;
            Reselect(s.font, s.hFont, obj, h);
            return old;
        case ObjKind::Bitmap:
            // Memory DCs alone draw on a bitmap. The test after this one exempts the stock bitmap,
            // which fresh memory DCs share, and the bitmap this DC already holds, whose count is
            // its own.
            if (dc->kind != DcKind::Memory)
                return nullptr;
            // A bitmap lives in one memory DC at a time.
            if (!obj->stock && obj->selectCount > 0 && s.bitmap != obj)
                return nullptr;
            old = s.hBitmap;
            Reselect(s.bitmap, s.hBitmap, obj, h);
            return old;
        case ObjKind::Region:
            // A region becomes the clip, and the result is SelectClipRgn's code in the shape of a
            // handle, so it must not be selected back.
            return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(SelectClipRgn(hdc, h)));
        case ObjKind::Palette:
            return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->s.hPen;
        case OBJ_BRUSH:
            return dc->s.hBrush;
        case OBJ_FONT:
            return dc->s.hFont;
        case OBJ_BITMAP:
            return dc->s.hBitmap;
        default:
            return nullptr;
    }
}

namespace {

// Stores a value in the field that the functor names and returns the old one, or fail for an
// unknown DC. Nothing is checked here, so callers test ranges first, and object slots must go
// through Reselect to keep selectCount right.
template <class T, class F>
T Swap(HDC hdc, T fail, F field, T value) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return fail;
    T& slot = field(dc->s);
    T old = slot;
    slot = value;
    return old;
}

template <class T, class F>
T Read(HDC hdc, T fail, F field) {
    Dc* dc = FindDc(hdc);
    return dc ? field(dc->s) : fail;
}

}  // namespace

// The mask clears the top byte, so 0x02112233 is stored as 0x00112233, and a colour stored here
// cannot be mistaken for CLR_INVALID.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
    if (IsMetaFileDC(hdc))
        return MetaRecordColor(hdc, META_SETTEXTCOLOR, c);
    return Swap<COLORREF>(
        hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.textColor; }, c & 0xFFFFFFu);
}
COLORREF GetTextColor(HDC hdc) {
    return Read<COLORREF>(hdc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    if (IsMetaFileDC(hdc))
        return MetaRecordColor(hdc, META_SETBKCOLOR, c);
    return Swap<COLORREF>(
        hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.bkColor; }, c & 0xFFFFFFu);
}
COLORREF GetBkColor(HDC hdc) {
    return Read<COLORREF>(hdc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}
// On a recorder the old mode is not looked up, so a recorded call answers OPAQUE, which is nonzero
// and reads as success.
int SetBkMode(HDC hdc, int mode) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETBKMODE, {mode}) ? OPAQUE : 0;
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return Swap<int>(
        hdc, 0, [](DcState& s) -> int& { return s.bkMode; }, mode);
}
int GetBkMode(HDC hdc) {
    return Read<int>(hdc, 0, [](DcState& s) { return s.bkMode; });
}
// The raster operations run without gaps from R2_BLACK, 1, to R2_WHITE, 16, so a range test is
// enough and 0 stays free for failure.
int SetROP2(HDC hdc, int rop2) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETROP2, {rop2}) ? R2_COPYPEN : 0;
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    return Swap<int>(
        hdc, 0, [](DcState& s) -> int& { return s.rop2; }, rop2);
}
int GetROP2(HDC hdc) {
    return Read<int>(hdc, 0, [](DcState& s) { return s.rop2; });
}
// An alignment of 0 is valid, so failure is GDI_ERROR here, and a recorder answers 0 for success.
UINT SetTextAlign(HDC hdc, UINT align) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETTEXTALIGN, {static_cast<int>(align)}) ? 0 : GDI_ERROR;
    return Swap<UINT>(
        hdc, GDI_ERROR, [](DcState& s) -> UINT& { return s.textAlign; }, align);
}
UINT GetTextAlign(HDC hdc) {
    return Read<UINT>(hdc, GDI_ERROR, [](DcState& s) { return s.textAlign; });
}
int SetPolyFillMode(HDC hdc, int mode) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETPOLYFILLMODE, {mode}) ? ALTERNATE : 0;
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Swap<int>(
        hdc, 0, [](DcState& s) -> int& { return s.polyFillMode; }, mode);
}
int GetPolyFillMode(HDC hdc) {
    return Read<int>(hdc, 0, [](DcState& s) { return s.polyFillMode; });
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETSTRETCHBLTMODE, {mode}) ? BLACKONWHITE : 0;
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Swap<int>(
        hdc, 0, [](DcState& s) -> int& { return s.stretchMode; }, mode);
}
int GetStretchBltMode(HDC hdc) {
    return Read<int>(hdc, 0, [](DcState& s) { return s.stretchMode; });
}
// Zero and negative spacing can be stored, so failure is reported as 0x80000000, the lowest int,
// instead of 0.
int SetTextCharacterExtra(HDC hdc, int extra) {
    if (IsMetaFileDC(hdc))
        return MetaRecord(hdc, META_SETTEXTCHAREXTRA, {extra}) ? 0 : 0x80000000;
    return Swap<int>(
        hdc, static_cast<int>(0x80000000u), [](DcState& s) -> int& { return s.charExtra; }, extra);
}
int GetTextCharacterExtra(HDC hdc) {
    return Read<int>(hdc, static_cast<int>(0x80000000u), [](DcState& s) { return s.charExtra; });
}

// The old origin is copied out before it is overwritten; old may be null.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->s.brushOrg;
    dc->s.brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT org) {
    Dc* dc = FindDc(hdc);
    if (!dc || !org)
        return FALSE;
    *org = dc->s.brushOrg;
    return TRUE;
}

DWORD SetMapperFlags(HDC hdc, DWORD) {
    // Every face is scalable and matched by aspect already; the flag changes nothing here.
    return FindDc(hdc) ? 0 : GDI_ERROR;
}

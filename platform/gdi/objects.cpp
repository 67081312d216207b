/*
 * Backs the GDI calls that create pens and brushes, hand out stock objects, and query or delete an
 * object of whatever kind. The creating calls fill a GdiObject, tag it with its kind and enter it
 * in one handle table through AddObject; callers hold only the handle. Queries and deletion go
 * back through FindObject, so an unknown handle ends as null, 0 or FALSE. Stock objects are built
 * together on first use and carry a flag that keeps DeleteObject from removing them.
 */
#include "platform/gdi/objects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/kernel/handles.h"

namespace tq::gdi {

namespace {

// Pens, brushes, fonts, bitmaps, palettes and regions share this one table, so a handle alone does
// not tell the kind; it has to be checked after the lookup.
const kernel::HandleTable<GdiObject>& Objects() {
    static constexpr kernel::HandleTable<GdiObject> table(kernel::HandleKind::GdiObject);
    return table;
}

}  // namespace

// Both depths use the same 32-bit-per-pixel cairo surface, and bitsPixel only records which one
// the bitmap reports: a bpp of 8 or 24 becomes 32. Width and height keep the requested values
// while the surface is at least 1 by 1, so a 0 by 5 bitmap has a 1 by 5 surface.
Bitmap::Bitmap(int w, int h, int bpp) : width(w), height(h), bitsPixel(bpp == 1 ? 1 : 32) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1));
    // New bitmaps are black, as a fresh device-dependent bitmap reads in Windows.
    cairo_surface_flush(surface);
    // A failed surface has no pixels to clear. The size is stride times height because rows may be
    // padded, and cairo has to be told about pixels written without it.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        std::memset(cairo_image_surface_get_data(surface), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * std::max(h, 1));
        cairo_surface_mark_dirty(surface);
    }
}

Bitmap::~Bitmap() {
    cairo_surface_destroy(surface);
}

HGDIOBJ AddObject(ObjPtr obj) {
    return reinterpret_cast<HGDIOBJ>(Objects().Add(std::move(obj)));
}

ObjPtr FindObject(HGDIOBJ h) {
    return Objects().Find(reinterpret_cast<std::uintptr_t>(h));
}

// A live handle of another kind gives null as well, so callers may go straight to the fields of
// the kind they asked for.
ObjPtr FindObject(HGDIOBJ h, ObjKind kind) {
    ObjPtr obj = FindObject(h);
    return obj && obj->kind == kind ? obj : nullptr;
}

bool RemoveObject(HGDIOBJ h) {
    return Objects().Remove(reinterpret_cast<std::uintptr_t>(h)) != nullptr;
}

namespace {

HGDIOBJ NewPen(const LOGPEN& lp, bool stock = false) {
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Pen;
    obj->stock = stock;
    obj->pen = lp;
    return AddObject(std::move(obj));
}

HGDIOBJ NewBrush(const LOGBRUSH& lb, std::shared_ptr<Bitmap> pattern = nullptr, bool stock = false) {
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Brush;
    obj->stock = stock;
    obj->brush = lb;
    obj->pattern = std::move(pattern);
    return AddObject(std::move(obj));
}

LOGFONT StockFont(LONG height, LONG weight, BYTE pitchFamily, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchFamily;
    // The struct starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a longer face
    // name is cut but still ends in a 0.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Brushes, pens and the palette return from the first switch; the remaining indexes reach the
// second, which picks a font for the shared code at the end. An index without a case in either
// gives null, and GetStockObject then answers null for it.
HGDIOBJ NewStock(int index) {
    switch (index) {
        case WHITE_BRUSH:
            return NewBrush(LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0}, nullptr, true);
        case LTGRAY_BRUSH:
            return NewBrush(LOGBRUSH{BS_SOLID, RGB(192, 192, 192), 0}, nullptr, true);
        case GRAY_BRUSH:
            return NewBrush(LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0}, nullptr, true);
        case DKGRAY_BRUSH:
            return NewBrush(LOGBRUSH{BS_SOLID, RGB(64, 64, 64), 0}, nullptr, true);
        case BLACK_BRUSH:
            return NewBrush(LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0}, nullptr, true);
        case NULL_BRUSH:
            return NewBrush(LOGBRUSH{BS_NULL, 0, 0}, nullptr, true);
        case WHITE_PEN:
            return NewPen(LOGPEN{PS_SOLID, {0, 0}, RGB(255, 255, 255)}, true);
        case BLACK_PEN:
            return NewPen(LOGPEN{PS_SOLID, {0, 0}, RGB(0, 0, 0)}, true);
        case NULL_PEN:
            return NewPen(LOGPEN{PS_NULL, {0, 0}, 0}, true);
        case DEFAULT_PALETTE: {
            auto pal = std::make_shared<GdiObject>();
            pal->kind = ObjKind::Palette;
            pal->stock = true;
            return AddObject(std::move(pal));
        }
        default:
            break;
    }
    LOGFONT lf{};
    switch (index) {
        case OEM_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            lf = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
            break;
        case ANSI_FIXED_FONT:
            lf = StockFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
            break;
        case ANSI_VAR_FONT:
            lf = StockFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
            break;
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            lf = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
            break;
        case DEFAULT_GUI_FONT:
            // A negative height asks for the height of the characters themselves, while the
            // positive heights above ask for the whole cell, internal leading included.
            lf = StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
            break;
        default:
            return nullptr;
    }
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Font;
    obj->stock = true;
    obj->font = lf;
    return AddObject(std::move(obj));
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen)
        return nullptr;
    LOGPEN lp = *pen;
    // The whole style word is replaced, so bits outside the mask are dropped along with the
    // unknown style.
    if ((lp.lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME)
        lp.lopnStyle = PS_SOLID;
    // A pen's width is in x alone, so y is cleared and GetObject reports 0 for it. A negative
    // width such as -3 becomes 0.
    lp.lopnWidth.y = 0;
    if (lp.lopnWidth.x < 0)
        lp.lopnWidth.x = 0;
    return NewPen(lp);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN lp{static_cast<UINT>(style), {width, 0}, color};
    return CreatePenIndirect(&lp);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return NewBrush(LOGBRUSH{BS_SOLID, color, 0});
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return NewBrush(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    ObjPtr src = FindObject(bitmap, ObjKind::Bitmap);
    if (!src || !src->bitmap)
        return nullptr;
    // The brush keeps its own copy: the bitmap may be drawn on or deleted afterwards.
    const Bitmap& b = *src->bitmap;
    auto copy = std::make_shared<Bitmap>(b.width, b.height, b.bitsPixel);
    // Pending drawing must reach the source's memory before it is read. Each row is width times 4
    // bytes even for a 1-bit bitmap, since its pixels take 32 bits too.
    cairo_surface_flush(b.surface);
    for (int y = 0; y < b.height; ++y) {
        std::memcpy(copy->Row(y), const_cast<Bitmap&>(b).Row(y), static_cast<std::size_t>(b.width) * 4);
    }
    cairo_surface_mark_dirty(copy->surface);
    // lbHatch keeps the source handle as it was given, for GetObject to report; the pixels come
    // from the copy, so the brush outlives that handle.
    return NewBrush(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)}, std::move(copy));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush)
        return nullptr;
    // The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle
    // for BS_PATTERN. The creators called here check it.
    switch (brush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(brush->lbColor);
        case BS_NULL:
            return NewBrush(LOGBRUSH{BS_NULL, 0, 0});
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
        case BS_PATTERN:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
        default:
            return nullptr;
    }
}

HGDIOBJ GetStockObject(int index) {
    static std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> stock{};
    static std::once_flag once;
    // The first call builds the whole table, even when its own index is out of range, and other
    // threads wait until it is full. NewStock must not call GetStockObject, because entering the
    // same once flag again would deadlock.
    std::call_once(once, [] {
        for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
            stock[i] = NewStock(i);
    });
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return stock[index];
}

BOOL DeleteObject(HGDIOBJ h) {
    MetaForgetObject(h);
    ObjPtr obj = FindObject(h);
    if (!obj)
        return FALSE;
    // Deleting a stock object reports success but leaves it in the table, so its handle stays good
    // for everyone else.
    if (obj->stock)
        return TRUE;
    if (obj->selectCount > 0)
        return FALSE;
    return RemoveObject(h) ? TRUE : FALSE;
}

int GetObject(HGDIOBJ h, int size, LPVOID buffer) {
    ObjPtr obj = FindObject(h);
    if (!obj || size < 0)
        return 0;
    // A short buffer receives the front of the structure: with size 4, 4 bytes are written and 4
    // is returned. A null buffer makes size irrelevant and gives the full length.
    auto copyOut = [&](const void* data, int full) {
        if (!buffer)
            return full;
        const int n = std::min(size, full);
        std::memcpy(buffer, data, static_cast<std::size_t>(n));
        return n;
    };
    switch (obj->kind) {
        case ObjKind::Pen:
            return copyOut(&obj->pen, sizeof(LOGPEN));
        case ObjKind::Brush:
            return copyOut(&obj->brush, sizeof(LOGBRUSH));
        case ObjKind::Font:
            return copyOut(&obj->font, sizeof(LOGFONT));
        case ObjKind::Bitmap: {
            const Bitmap& b = *obj->bitmap;
            BITMAP bm{};
            bm.bmWidth = b.width;
            bm.bmHeight = b.height;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = static_cast<WORD>(b.bitsPixel);
            // Reports the row length of a Windows bitmap, not the surface's stride. One-bit rows
            // are padded to 16 bits: width 17 gives (17 + 15) / 16 = 2 words, so 4 bytes.
            bm.bmWidthBytes = b.Mono() ? ((b.width + 15) / 16) * 2 : b.width * 4;
            return copyOut(&bm, sizeof(BITMAP));
        }
        case ObjKind::Palette: {
            const WORD count = static_cast<WORD>(obj->palette.size());
            return copyOut(&count, sizeof(WORD));
        }
        case ObjKind::Region:
            return 0;
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
    ObjPtr obj = FindObject(h);
    if (!obj)
        return 0;
    switch (obj->kind) {
        case ObjKind::Pen:
            return OBJ_PEN;
        case ObjKind::Brush:
            return OBJ_BRUSH;
        case ObjKind::Font:
            return OBJ_FONT;
        case ObjKind::Bitmap:
            return OBJ_BITMAP;
        case ObjKind::Region:
            return OBJ_REGION;
        case ObjKind::Palette:
            return OBJ_PAL;
    }
    return 0;
}

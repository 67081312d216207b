/*
 * Stores logical palettes as GDI objects and hands their entries back, while selecting one only
 * records its handle in the device context and realizing one maps no colours.
 */
#include "platform/gdi/palette.h"

#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

using namespace tq::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300)
        return nullptr;
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Palette;
    obj->palette.resize(palette->palNumEntries);
    for (WORD i = 0; i < palette->palNumEntries; ++i) {
        // Entries are copied as raw bytes here and back in GetPaletteEntries, so the four fields
        // keep their order.
        DWORD v;
        std::memcpy(&v, &palette->palPalEntry[i], sizeof v);
        obj->palette[i] = v;
    }
    return AddObject(std::move(obj));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    ObjPtr obj = FindObject(palette, ObjKind::Palette);
    if (!obj)
        return 0;
    const UINT size = static_cast<UINT>(obj->palette.size());
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    // Since start is below size, the subtraction cannot wrap: 20 entries, start 16 and count 10
    // give 4.
    const UINT n = std::min(count, size - start);
    for (UINT i = 0; i < n; ++i)
        std::memcpy(&entries[i], &obj->palette[start + i], sizeof(PALETTEENTRY));
    return n;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    Dc* dc = FindDc(hdc);
    if (!dc || !FindObject(palette, ObjKind::Palette))
        return nullptr;
    // A context that never had a palette selected answers the stock one, so callers can always
    // select the old handle back.
    HPALETTE old = dc->s.hPalette ? dc->s.hPalette : GetStockObject(DEFAULT_PALETTE);
    dc->s.hPalette = palette;
    return old;
}

UINT RealizePalette(HDC hdc) {
    return FindDc(hdc) ? 0 : GDI_ERROR;
}

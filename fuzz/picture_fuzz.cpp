// Decodes any bytes as the pictures model files carry: a BMP file, a packed DIB, a
// metafile (played onto a small bitmap) and a placeable metafile.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace {

void DecodeBmp(const uint8_t* data, size_t size) {
    const uint8_t* dib = nullptr;
    size_t dibSize = 0;
    if (tq::gdi::SplitBmpFile(data, size, &dib, &dibSize))
        if (HBITMAP bmp = tq::gdi::BitmapFromPackedDib(dib, dibSize, false))
            DeleteObject(bmp);
    if (HBITMAP bmp = tq::gdi::BitmapFromPackedDib(data, size, true))
        DeleteObject(bmp);
}

void PlayMetafile(const uint8_t* data, size_t size) {
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(size), data);
    if (!mf)
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(48, 48, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    PlayMetaFile(dc, mf);
    // Played into a recorder as well: what it records must be well formed again.
    HDC rec = CreateMetaFile(nullptr);
    PlayMetaFile(rec, mf);
    if (HMETAFILE copy = CloseMetaFile(rec))
        DeleteMetaFile(copy);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DeleteMetaFile(mf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeBmp(data, size);
    tq::gdi::PlaceableHeader header;
    if (tq::gdi::ParsePlaceableHeader(data, size, header))
        PlayMetafile(data + tq::gdi::kPlaceableHeaderSize, size - tq::gdi::kPlaceableHeaderSize);
    else
        PlayMetafile(data, size);
    return 0;
}

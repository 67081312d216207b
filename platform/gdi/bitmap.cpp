/*
 * Creates bitmap objects backed by cairo surfaces and optionally fills them from packed Windows
 * rows. The three public calls settle on a size and depth and end in NewBitmap, which registers
 * the object and returns its handle. Initial bits are then unpacked into the surface by LoadBits,
 * one 32-bit word per pixel even for monochrome.
 */
#include "platform/gdi/bitmap.h"

#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace tq::gdi {

namespace {

// Upper limit on the pixel count, about 268 million; a larger request gets a null handle.
constexpr long long kMaxPixels = 1LL << 28;

HBITMAP NewBitmap(int width, int height, int bpp) {
    if (width <= 0 || height <= 0) {
        width = height = 1;
        bpp = 1;
    }
    // Widened before multiplying, since 65536 x 65536 would overflow an int.
    if (static_cast<long long>(width) * height > kMaxPixels)
        return nullptr;
    auto bitmap = std::make_shared<Bitmap>(width, height, bpp);
    if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    auto obj = std::make_shared<GdiObject>();
    obj->kind = ObjKind::Bitmap;
    obj->bitmap = std::move(bitmap);
    return AddObject(std::move(obj));
}

void LoadBits(Bitmap& b, UINT bpp, const BYTE* bits) {
    // Rows are rounded up to whole 16-bit words: 3 pixels at 24 bits are 72 bits, (72 + 15) / 16 =
    // 5 words, so 10 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(b.width) * bpp + 15) / 16) * 2;
    cairo_surface_flush(b.surface);
    for (int y = 0; y < b.height; ++y) {
        const BYTE* src = bits + stride * y;
        std::uint32_t* row = b.Row(y);
        for (int x = 0; x < b.width; ++x) {
            switch (bpp) {
                case 1:
                    // The leftmost pixel is the highest bit of its byte.
                    row[x] = (src[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFu : 0u;
                    break;
                case 24:
                    row[x] = src[x * 3] | (src[x * 3 + 1] << 8) |
                             (static_cast<std::uint32_t>(src[x * 3 + 2]) << 16);
                    break;
                case 32: {
                    std::uint32_t v;
                    std::memcpy(&v, src + x * 4, 4);
                    row[x] = v & 0xFFFFFFu;
                    break;
                }
                default:
                    break;
            }
        }
    }
    // Pixels were written behind cairo's back, so it must be told to drop what it cached.
    cairo_surface_mark_dirty(b.surface);
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    if (planes != 1 || bitsPixel == 0 || bitsPixel > 32)
        return nullptr;
    // Every depth but 1 is stored as 32 bits.
    const int bpp = bitsPixel == 1 ? 1 : 32;
    HBITMAP h = NewBitmap(width, height, bpp);
    // The caller's own sizes are tested because NewBitmap turns an empty size into 1x1, and
    // LoadBits would then read a pixel the caller never supplied.
    if (h && bits && width > 0 && height > 0 && (bitsPixel == 1 || bitsPixel == 24 || bitsPixel == 32)) {
        LoadBits(*FindObject(h, ObjKind::Bitmap)->bitmap, bitsPixel, static_cast<const BYTE*>(bits));
    }
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    Dc* dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    int bpp = 32;
    if (dc->kind == DcKind::Memory && dc->s.bitmap && dc->s.bitmap->bitmap)
        bpp = dc->s.bitmap->bitmap->bitsPixel;
    return NewBitmap(width, height, bpp);
}

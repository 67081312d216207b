/*
 * Moves pictures between GDI bitmaps, packed DIBs in global memory, BMP files and hexadecimal
 * text, shares resource bitmaps by name, and draws a bitmap through a palette. Shared bitmaps sit
 * in one counted list, so an acquire needs its matching release; bitmaps made from DIBs or copied
 * stay outside it and belong to the caller. Reading a file copies its DIB into a global block and
 * makes palette and bitmap from that. Writing goes the other way, through a DIB and a file header
 * computed from it.
 */
#include "foundation/bitmaps.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "foundation/string_utils.h"

namespace {

struct CacheEntry {
    std::string name;
    HBITMAP bitmap;
    unsigned references;
};
// Null whenever nothing is cached: the list is made for the first loaded bitmap and dropped with
// the last one released.
std::vector<CacheEntry>* g_cache = nullptr;

// Rounds up to the next depth listed; anything above 8, such as 16 or 32, becomes 24, which needs
// no colour table.
int RoundBitCount(int bits) {
    return bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
}

// DIB rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, rounded to 256, so
// 32 bytes a row. The long long keeps a wide row from overflowing before the rounding.
DWORD ImageSize(LONG width, LONG height, int bitCount) {
    return static_cast<DWORD>(((static_cast<long long>(width) * bitCount + 31) & ~31LL) / 8 * height);
}

}  // namespace

// A hit only raises the count. The handle is shared, so callers give it back with ReleaseBitmap
// and must not delete it. A failed load isn't recorded, so the next call tries again.
HBITMAP AcquireBitmapByName(const char* name) {
    if (!name)
        return nullptr;
    if (g_cache) {
        for (CacheEntry& e : *g_cache) {
            if (e.name == name) {
                ++e.references;
                return e.bitmap;
            }
        }
    }
    const char* resource = name;
    // The first character alone decides: "120" means integer resource 120, cut to 16 bits for
    // MAKEINTRESOURCE, and "3abc" would load number 3.
    if (name[0] >= '0' && name[0] <= '9')
        resource = MAKEINTRESOURCE(static_cast<WORD>(std::strtoul(name, nullptr, 10)));
    HBITMAP bitmap = LoadBitmap(nullptr, resource);
    if (!bitmap)
        return nullptr;
    if (!g_cache)
        g_cache = new std::vector<CacheEntry>();
    g_cache->push_back(CacheEntry{name, bitmap, 1});
    return bitmap;
}

// Goes by the decimal text, so id 12 and the name "12" share one entry.
HBITMAP AcquireBitmapById(int id) {
    return AcquireBitmapByName(std::to_string(id).c_str());
}

// After two acquires the first release leaves a count of 1 and the second deletes the bitmap. A
// handle the cache doesn't hold is left alone, yet the result is still 1.
int ReleaseBitmap(HBITMAP bitmap) {
    if (!bitmap)
        return 0;
    if (!g_cache)
        return 1;
    for (auto it = g_cache->begin(); it != g_cache->end(); ++it) {
        if (it->bitmap != bitmap)
            continue;
        if (--it->references == 0) {
            DeleteObject(bitmap);
            // Erasing invalidates the iterator, and FreeBitmapCache may delete the list itself, so
            // the loop must end at the break below.
            g_cache->erase(it);
            if (g_cache->empty())
                FreeBitmapCache();
        }
        break;
    }
    return 1;
}

// Deletes the bitmaps whatever their counts, so handles still held elsewhere are dead afterwards.
int FreeBitmapCache() {
    if (g_cache) {
        for (CacheEntry& e : *g_cache)
            DeleteObject(e.bitmap);
        delete g_cache;
        g_cache = nullptr;
    }
    return 1;
}

// Both header kinds begin with their size, which tells them apart. A count stored in the header
// wins; otherwise the depth decides, and depths other than 1, 4 and 8 have no table.
int GetDibColorCount(const void* dib) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    int bits;
    if (h->biSize == sizeof(BITMAPINFOHEADER)) {
        if (h->biClrUsed)
            return static_cast<int>(h->biClrUsed);
        bits = h->biBitCount;
    } else {
        bits = static_cast<const BITMAPCOREHEADER*>(dib)->bcBitCount;
    }
    return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

// An entry takes 4 bytes after a BITMAPINFOHEADER and 3 after a core header, so 256 colours make
// 1024 or 768 bytes.
int GetDibColorTableSize(const void* dib) {
    const bool info = static_cast<const BITMAPINFOHEADER*>(dib)->biSize == sizeof(BITMAPINFOHEADER);
    // A damaged file may give any colour count; its table's size must still be a number.
    const long long bytes = std::max(0LL, static_cast<long long>(GetDibColorCount(dib))) * (info ? 4 : 3);
    return static_cast<int>(std::min<long long>(bytes, INT_MAX));
}

LONG GetDibWidth(const void* dib) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    return h->biSize == sizeof(BITMAPINFOHEADER) ? h->biWidth
                                                 : static_cast<const BITMAPCOREHEADER*>(dib)->bcWidth;
}

LONG GetDibHeight(const void* dib) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    return h->biSize == sizeof(BITMAPINFOHEADER) ? h->biHeight
                                                 : static_cast<const BITMAPCOREHEADER*>(dib)->bcHeight;
}

// Null also means a DIB without colours, so it isn't a failure by itself. The caller owns the
// palette and deletes it.
HPALETTE CreateDibPalette(HGLOBAL dib) {
    const void* p = dib ? GlobalLock(dib) : nullptr;
    if (!p)
        return nullptr;
    tq::gdi::DibLayout l;
    HPALETTE pal = nullptr;
    if (tq::gdi::ParseDib(p, GlobalSize(dib), false, l) && !l.colors.empty()) {
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + l.colors.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(l.colors.size());
        // Colours are read as 0xRRGGBB: 0x102030 gives red 0x10, green 0x20, blue 0x30.
        for (std::size_t i = 0; i < l.colors.size(); ++i)
            lp->palPalEntry[i] =
                PALETTEENTRY{static_cast<BYTE>(l.colors[i] >> 16), static_cast<BYTE>(l.colors[i] >> 8),
                             static_cast<BYTE>(l.colors[i]), 0};
        pal = CreatePalette(lp);
    }
    GlobalUnlock(dib);
    return pal;
}

// The palette argument is ignored, and the block stays the caller's.
HBITMAP CreateBitmapFromDib(HGLOBAL dib, HPALETTE) {
    const void* p = dib ? GlobalLock(dib) : nullptr;
    if (!p)
        return nullptr;
    // Checked against the block's length: DIBs come from other users' model files.
    HBITMAP bitmap = tq::gdi::BitmapFromPackedDib(p, GlobalSize(dib), false);
    GlobalUnlock(dib);
    return bitmap;
}

// The block holds header, colour table and bits, and the caller frees it. A 32-bit bitmap comes
// out as 24-bit. GetDIBits demands that the bitmap isn't selected into a device context meanwhile.
HGLOBAL CreateDibFromBitmap(HBITMAP bitmap, HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return nullptr;
    BITMAPINFOHEADER header;
    DWORD image = InitDibInfoHeader(&header, bm.bmWidth, bm.bmHeight, bm.bmPlanes * bm.bmBitsPixel);
    const int table = header.biBitCount <= 8 ? (1 << header.biBitCount) * 4 : 0;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette)
        RealizePalette(dc);
    HGLOBAL block = AllocGlobalHandle(sizeof header + table + image);
    auto* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    int lines = 0;
    if (p) {
        // GetDIBits reads the wanted format from this header, so it must be in place first.
        std::memcpy(p, &header, sizeof header);
        lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), p + sizeof header + table,
                          reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
        GlobalUnlock(block);
    }
    if (palette)
        SelectPalette(dc, old, FALSE);
    DeleteDC(dc);
    // Without a block or lock, lines is still 0, so this one test catches those failures as well
    // as a partial copy.
    if (lines != bm.bmHeight) {
        if (block)
            FreeGlobalHandle(block);
        return nullptr;
    }
    return block;
}

// The zeroed fields mean uncompressed pixels and a full colour table. The image size is returned,
// not stored, since biSizeImage may be 0 for such DIBs.
DWORD InitDibInfoHeader(BITMAPINFOHEADER* header, LONG width, LONG height, int bitsPerPixel) {
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(RoundBitCount(bitsPerPixel));
    return ImageSize(width, height, header->biBitCount);
}

// The palette passes to the caller, who then deletes it, only along with a bitmap and if a pointer
// was given; otherwise it is deleted here.
HBITMAP ReadBmpFile(HWND owner, const char* path, HPALETTE* palette) {
    if (palette)
        *palette = nullptr;
    if (!path || !*path)
        return nullptr;
    DWORD size = 0;
    auto* bytes = static_cast<BYTE*>(ReadWholeFile(owner, path, &size));
    if (!bytes)
        return nullptr;
    const std::uint8_t* dibBytes = nullptr;
    std::size_t dibSize = 0;
    HBITMAP bitmap = nullptr;
    if (tq::gdi::SplitBmpFile(bytes, size, &dibBytes, &dibSize)) {
        HGLOBAL dib = AllocGlobalHandle(dibSize);
        if (void* p = dib ? GlobalLock(dib) : nullptr) {
            std::memcpy(p, dibBytes, dibSize);
            GlobalUnlock(dib);
            HPALETTE pal = CreateDibPalette(dib);
            bitmap = CreateBitmapFromDib(dib, pal);
            if (palette && bitmap)
                *palette = pal;
            else if (pal)
                DeleteObject(pal);
        }
        if (dib)
            FreeGlobalHandle(dib);
    }
    FreeBlock(bytes);
    return bitmap;
}

int FillBmpFileHeader(BITMAPFILEHEADER* header, HGLOBAL dib) {
    const void* p = header && dib ? GlobalLock(dib) : nullptr;
    if (!p)
        return 0;
    // Too short to say what its header is: no DIB.
    if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) {
        GlobalUnlock(dib);
        return 0;
    }
    const DWORD headerSize = static_cast<const BITMAPINFOHEADER*>(p)->biSize;
    header->bfType = TQ_BMP_TYPE;
    header->bfSize = static_cast<DWORD>(GlobalSize(dib) + sizeof *header);
    header->bfReserved1 = header->bfReserved2 = 0;
    // The bits follow both headers and the table: 14 + 40 + 1024 = 1078 for an 8-bit DIB with 256
    // colours, 54 for a 24-bit one without any.
    header->bfOffBits = static_cast<DWORD>(sizeof *header + headerSize + GetDibColorTableSize(p));
    GlobalUnlock(dib);
    return 1;
}

int WriteBmpFile(HWND owner, const char* path, HBITMAP bitmap, HPALETTE palette) {
    if (!path || !*path)
        return 0;
    HGLOBAL dib = CreateDibFromBitmap(bitmap, palette);
    if (!dib)
        return 0;
    BITMAPFILEHEADER header;
    int ok = 0;
    if (FillBmpFileHeader(&header, dib)) {
        std::vector<BYTE> file(sizeof header + GlobalSize(dib));
        std::memcpy(file.data(), &header, sizeof header);
        std::memcpy(file.data() + sizeof header, GlobalLock(dib), GlobalSize(dib));
        GlobalUnlock(dib);
        ok = WriteWholeFile(owner, path, file.data(), static_cast<DWORD>(file.size())) ? 1 : 0;
    }
    FreeGlobalHandle(dib);
    return ok;
}

// Writes the file header, a lone backslash as the mark that bits follow, then the whole block. The
// chain stops at the first failure, but lines already written stay in the stream.
int WriteBitmapHex(FileStream* stream, HGLOBAL dib) {
    BITMAPFILEHEADER header;
    if (!stream || !FillBmpFileHeader(&header, dib))
        return 0;
    const void* p = GlobalLock(dib);
    if (!p)
        return 0;
    const int ok = WriteHexLines(stream, &header, sizeof header, 0) && WriteTextLine("\\", stream, 0, 1) &&
                   WriteHexLines(stream, p, static_cast<DWORD>(GlobalSize(dib)), 1);
    GlobalUnlock(dib);
    return ok ? 1 : 0;
}

HGLOBAL ReadBitmapHex(FileStream* stream) {
    if (!stream)
        return nullptr;
    char line[256];
    bool continued = false;
    const int n = tq::ReadHexHeaderLine(stream, line, 255, &continued);
    if (n <= 0 && !continued)
        return nullptr;
    // Two digits make a byte: "424D" gives 0x42 and 0x4D, the letters B and M. The length is
    // tested first so a short line isn't indexed.
    if (n < 4 || (tq::HexDigitValue(line[0], 0) << 4 | tq::HexDigitValue(line[1], 0)) != 'B' ||
        (tq::HexDigitValue(line[2], 0) << 4 | tq::HexDigitValue(line[3], 0)) != 'M') {
        // The refused value's bits must not be taken for the values after it.
        if (continued)
            tq::SkipHexContinuation(stream);
        return nullptr;
    }
    // Without its mark the header line has no bits after it; the next line is another value.
    return continued ? ReadHexBlock(stream) : nullptr;
}

// The window is ignored. The copy isn't cached, so it is freed with DeleteObject; ReleaseBitmap
// would leave it alone.
HBITMAP CopyBitmap(HWND, HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return nullptr;
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HBITMAP copy = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, bm.bmBitsPixel, nullptr);
    if (src && dst && copy) {
        HGDIOBJ oldSrc = SelectObject(src, bitmap), oldDst = SelectObject(dst, copy);
        BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    return copy;
}

void BlitBitmapWithPalette(HWND owner, HDC dest, HBITMAP bitmap, HPALETTE palette, const RECT* destRect,
                           const RECT* clip, int stretch, int windowDc) {
    if (!dest || !bitmap || !destRect)
        return;
    HDC mem = nullptr;
    if (windowDc) {
        HDC window = GetDC(owner);
        mem = CreateCompatibleDC(window);
        ReleaseDC(owner, window);
    } else {
        mem = CreateCompatibleDC(dest);
    }
    if (!mem)
        return;
    HPALETTE oldDestPalette = nullptr, oldMemPalette = nullptr;
    if (palette) {
        oldDestPalette = SelectPalette(dest, palette, FALSE);
        RealizePalette(dest);
        oldMemPalette = SelectPalette(mem, palette, FALSE);
        RealizePalette(mem);
    }
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    const RECT& d = *destRect;
    const RECT& c = clip ? *clip : *destRect;
    if (stretch) {
        // One plane plus one bit is 2, which picks out monochrome bitmaps. When shrinking,
        // BLACKONWHITE keeps black lines that COLORONCOLOR may drop.
        SetStretchBltMode(dest, bm.bmPlanes + bm.bmBitsPixel <= 2 ? BLACKONWHITE : COLORONCOLOR);
        StretchBlt(dest, d.left, d.top, d.right - d.left, d.bottom - d.top, mem, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
    } else {
        // Halves toward zero, as the centre of an odd-sized rectangle is taken.
        const LONG cx = (d.left + d.right) / 2, cy = (d.top + d.bottom) / 2;
        // In a destination of 100 by 40 at the origin, a 32 by 16 bitmap is centred on 50, 20 and
        // covers 34 to 66 across and 12 to 28 down.
        const RECT image{cx - bm.bmWidth / 2, cy - bm.bmHeight / 2, cx - bm.bmWidth / 2 + bm.bmWidth,
                         cy - bm.bmHeight / 2 + bm.bmHeight};
        RECT part;
        // If the clip starts at 40 in that example, part spans 40 to 66: 26 columns, read from
        // source column 6.
        if (IntersectRect(&part, &image, &c)) {
            // The mapping is reset so device units hold for the copy; RestoreDC gives the caller's
            // mapping back.
            const int saved = SaveDC(dest);
            SetWindowOrgEx(dest, 0, 0, nullptr);
            SetViewportOrgEx(dest, 0, 0, nullptr);
            SetWindowExtEx(dest, 1, 1, nullptr);
            SetViewportExtEx(dest, 1, 1, nullptr);
            const int width = std::min<LONG>(bm.bmWidth, part.right - part.left);
            const int height = std::min<LONG>(bm.bmHeight, part.bottom - part.top);
            BitBlt(dest, part.left, part.top, width, height, mem, std::max<LONG>(0, part.left - image.left),
                   std::max<LONG>(0, part.top - image.top), SRCCOPY);
            RestoreDC(dest, saved);
        }
    }
    // Takes the bitmap out before the context goes, so the caller can select or delete it again.
    SelectObject(mem, oldBitmap);
    if (palette) {
        SelectPalette(mem, oldMemPalette, FALSE);
        SelectPalette(dest, oldDestPalette, FALSE);
    }
    DeleteDC(mem);
}

// Device-independent bitmaps: parsing and checking DIB headers, decoding rows of every depth,
// and the conversions to and from device bitmaps, drawing and resource bitmaps. Bytes from
// outside pass ParseDib, which checks every size against the data before any pixel memory
// is taken.

#include "platform/gdi/dib.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/resources.h"

namespace tq::gdi {

namespace {

// Larger pictures than this are refused before any pixel memory is taken.
constexpr long long kMaxDibPixels = 1LL << 26;

// Assembles little-endian bytes one at a time, so p needs no alignment. The top byte is made
// unsigned before the shift, as it may reach the sign bit of an int.
std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Colours are 0x00RRGGBB. The table for depths other than 1 and 4 holds the 16 VGA colours, a
// 6x6x6 cube of 216 in steps of 51, and greys to fill it up: 16 + 216 leaves 24, running from 8 to
// 238 in steps of 10.
const std::vector<std::uint32_t>& DefaultTable(int bitCount) {
    static const std::vector<std::uint32_t> mono{0x000000, 0xFFFFFF};
    static const std::vector<std::uint32_t> vga{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const std::vector<std::uint32_t> full = [] {
        std::vector<std::uint32_t> t = vga;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(static_cast<std::uint32_t>(r * 51) << 16 |
                                static_cast<std::uint32_t>(g * 51) << 8 | static_cast<std::uint32_t>(b * 51));
        for (int i = 0; t.size() < 256; ++i) {
            const std::uint32_t v = static_cast<std::uint32_t>(8 + i * 10);
            t.push_back(v << 16 | v << 8 | v);
        }
        return t;
    }();
    return bitCount == 1 ? mono : bitCount == 4 ? vga : full;
}

// The colours a 1, 4 or 8-bit DIB taken from this DC gets: its selected palette, else the default.
std::vector<std::uint32_t> TableFor(HDC hdc, int bitCount) {
    // The result has exactly 2^bitCount entries: a longer palette is cut, a shorter one filled up
    // with black. One-bit tables ignore the palette and stay black and white.
    const std::size_t n = std::size_t{1} << bitCount;
    std::vector<std::uint32_t> table;
    Dc* dc = FindDc(hdc);
    ObjPtr pal = dc && dc->s.hPalette ? FindObject(dc->s.hPalette, ObjKind::Palette) : nullptr;
    if (bitCount > 1 && pal && !pal->palette.empty()) {
        for (std::size_t i = 0; i < n && i < pal->palette.size(); ++i) {
            const DWORD e = pal->palette[i];  // red in the low byte
            // Turns the palette's byte order round: 0x00332211, with red 0x11, becomes 0x00112233.
            table.push_back((e & 0xFF) << 16 | (e & 0xFF00) | ((e >> 16) & 0xFF));
        }
    } else {
        table = DefaultTable(bitCount);
    }
    table.resize(n, 0);
    return table;
}

// Nearest entry of a colour table, exact matches first; remembers what it found.
class Quantizer {
public:
    // Keeps a reference, so the table must outlive the quantizer.
    explicit Quantizer(const std::vector<std::uint32_t>& table) : table_(table) {}
    // On a cache miss, searches for the smallest squared distance over red, green and blue; on a
    // tie the lower index stays. With the black and white table, 0x808080 is 49152 from black and
    // 48387 from white, so it gives 1. An empty table gives 0.
    unsigned Index(std::uint32_t px) {
        auto it = cache_.find(px);
        if (it != cache_.end())
            return it->second;
        unsigned best = 0;
        long bestDist = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const long dr =
                static_cast<long>((px >> 16) & 0xFF) - static_cast<long>((table_[i] >> 16) & 0xFF);
            const long dg = static_cast<long>((px >> 8) & 0xFF) - static_cast<long>((table_[i] >> 8) & 0xFF);
            const long db = static_cast<long>(px & 0xFF) - static_cast<long>(table_[i] & 0xFF);
            const long d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = static_cast<unsigned>(i);
                if (d == 0)
                    break;
            }
        }
        cache_.emplace(px, best);
        return best;
    }

private:
    const std::vector<std::uint32_t>& table_;
    std::unordered_map<std::uint32_t, unsigned> cache_;
};

// Expands one DIB row of l.width pixels to 0x00RRGGBB words. src must hold a whole row, since its
// length is not checked here.
void DecodeRow(const DibLayout& l, const std::uint8_t* src, std::uint32_t* out) {
    const std::size_t n = l.colors.size();
    // A table may be shorter than the depth allows, so pixel values past its end come out black.
    auto color = [&](unsigned i) { return i < n ? l.colors[i] : 0u; };
    for (int x = 0; x < l.width; ++x) {
        switch (l.bitCount) {
            case 1:
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by
                // 5.
                out[x] = color((src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                out[x] = color((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                out[x] = color(src[x]);
                break;
            case 16: {
                const unsigned v = Read16(src + x * 2);
                // Five bits a channel are widened by repeating the top bits at the bottom, so 31
                // becomes 248 | 7 = 255 and 0 stays 0.
                const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                out[x] = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
                break;
            }
            case 24:
                out[x] =
                    src[x * 3] | (src[x * 3 + 1] << 8) | (static_cast<std::uint32_t>(src[x * 3 + 2]) << 16);
                break;
            default:
                out[x] = Read32(src + x * 4) & 0xFFFFFF;
                break;
        }
    }
}

void EncodeRow(int bitCount, int width, const std::uint32_t* px, Quantizer* q, std::uint8_t* dst,
               std::size_t stride) {
    // Pixels smaller than a byte are merged in with |=, so the row must start at zero; this also
    // clears the padding.
    std::memset(dst, 0, stride);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = px[x] & 0xFFFFFF;
        switch (bitCount) {
            case 1:
                dst[x >> 3] |= static_cast<std::uint8_t>((q->Index(p) & 1) << (7 - (x & 7)));
                break;
            case 4:
                dst[x >> 1] |= static_cast<std::uint8_t>((q->Index(p) & 0xF) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                dst[x] = static_cast<std::uint8_t>(q->Index(p));
                break;
            case 16: {
                // Keeps the top five bits of each channel: 0xFF8040 gives 31, 16 and 8, packed as
                // 0x7E08.
                const unsigned v = ((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31);
                dst[x * 2] = static_cast<std::uint8_t>(v);
                dst[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                dst[x * 3] = static_cast<std::uint8_t>(p);
                dst[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
                dst[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
                break;
            default:
                std::memcpy(dst + x * 4, &p, 4);
                break;
        }
    }
}

// DIB rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, rounded up to 8 words or
// 32 bytes. Working in size_t keeps the product of a large width from overflowing int.
std::size_t StrideOf(int width, int bitCount) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

// Header size of a caller's BITMAPINFO, which Windows trusts to be complete.
constexpr std::size_t kTrustedInfo = std::size_t{1} << 20;

std::shared_ptr<Bitmap> BitmapOf(HBITMAP h) {
    ObjPtr obj = FindObject(h, ObjKind::Bitmap);
    return obj ? obj->bitmap : nullptr;
}

// Writes DIB rows [start, start+lines) of `bits` into the bitmap.
int StoreRows(Bitmap& b, const DibLayout& l, UINT start, UINT lines, const std::uint8_t* bits) {
    // bits points at row start, not at row 0 of the DIB, so the loop reads from r and places by
    // start + r.
    if (start >= static_cast<UINT>(l.height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(l.height) - start);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(l.width));
    // Cairo must finish pending drawing before the pixels are touched directly, and be told
    // afterwards that they changed, or it may work from stale content.
    cairo_surface_flush(b.surface);
    int copied = 0;
    for (UINT r = 0; r < lines; ++r) {
        const UINT dibRow = start + r;
        // Bottom-up rows count from the last line: in a DIB of height 10, row 0 lands on y 9. Rows
        // outside the bitmap are skipped and not counted in the result.
        const int y = l.topDown ? static_cast<int>(dibRow) : l.height - 1 - static_cast<int>(dibRow);
        if (y < 0 || y >= b.height)
            continue;
        DecodeRow(l, bits + static_cast<std::size_t>(r) * l.stride, row.data());
        std::uint32_t* dst = b.Row(y);
        const int w = std::min(l.width, b.width);
        for (int x = 0; x < w; ++x)
            dst[x] =
                b.Mono() ? MonoPixel(row[static_cast<std::size_t>(x)]) : row[static_cast<std::size_t>(x)];
        ++copied;
    }
    cairo_surface_mark_dirty(b.surface);
    return copied;
}

// Makes a bitmap 1 or 32 bits deep and fills it from bits, which must hold l.height rows. The
// caller owns the handle.
HBITMAP MakeBitmap(const DibLayout& l, const std::uint8_t* bits, bool mono) {
    HBITMAP h = CreateBitmap(l.width, l.height, 1, mono ? 1 : 32, nullptr);
    auto b = BitmapOf(h);
    if (!b) {
        if (h)
            DeleteObject(h);
        return nullptr;
    }
    StoreRows(*b, l, 0, static_cast<UINT>(l.height), bits);
    return h;
}

// The palette colours of a DIB_PAL_COLORS table (16-bit indexes into the DC's palette).
void ResolvePaletteIndexes(HDC hdc, DibLayout& l) {
    const std::vector<std::uint32_t> pal = TableFor(hdc, 8);
    for (auto& c : l.colors) {
        const std::uint32_t index = c & 0xFFFF;
        c = index < pal.size() ? pal[index] : 0;
    }
}

}  // namespace

// With withBits false the pixel bytes are not required, which suits callers whose bits come
// through a separate pointer. On false, out may be partly filled and must not be used.
bool ParseDib(const void* data, std::size_t size, bool withBits, DibLayout& out) {
    out = DibLayout{};
    if (!data || size < 12)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    const std::uint32_t headerSize = Read32(p);
    long long width = 0, height = 0;
    unsigned planes = 0, bitCount = 0;
    std::uint32_t compression = BI_RGB, clrUsed = 0;
    // The core header has unsigned 16-bit sizes and no colour count, so such a DIB comes out
    // bottom-up, with a full table at 8 bits or less.
    if (headerSize == 12) {
        out.core = true;
        width = Read16(p + 4);
        height = Read16(p + 6);
        planes = Read16(p + 8);
        bitCount = Read16(p + 10);
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (size < headerSize)
            return false;
        width = static_cast<std::int32_t>(Read32(p + 4));
        height = static_cast<std::int32_t>(Read32(p + 8));
        planes = Read16(p + 12);
        bitCount = Read16(p + 14);
        compression = Read32(p + 16);
        clrUsed = Read32(p + 32);
    } else {
        return false;
    }
    if (planes != 1 || compression != BI_RGB)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if (height < 0) {
        out.topDown = true;
        // In long long even the lowest 32-bit height can be negated, and the product below cannot
        // overflow.
        height = -height;
    }
    if (width <= 0 || height <= 0 || width * height > kMaxDibPixels)
        return false;
    std::size_t colors = clrUsed;
    // A count of 0 means the full table: 2, 16 or 256 entries. Above 8 bits a table is optional,
    // but its size still counts, as the bits follow it.
    if (colors == 0 && bitCount <= 8)
        colors = std::size_t{1} << bitCount;
    if (colors > 256 || (bitCount <= 8 && colors > (std::size_t{1} << bitCount) && !out.core))
        return false;
    const std::size_t entry = out.core ? 3 : 4;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.bitCount = static_cast<int>(bitCount);
    out.headerSize = headerSize;
    out.colorCount = colors;
    out.tableSize = colors * entry;
    // The header is already known to fit, so size - headerSize cannot wrap; the test of the bits
    // below takes the table off in the same way. An 8-bit DIB with a 40-byte header and 256
    // entries has its bits at 40 + 1024 = 1064.
    if (size - headerSize < out.tableSize)
        return false;
    out.stride = StrideOf(out.width, out.bitCount);
    out.imageSize = out.stride * static_cast<std::size_t>(out.height);
    if (withBits && size - headerSize - out.tableSize < out.imageSize)
        return false;
    out.colors.resize(colors);
    const std::uint8_t* t = p + headerSize;
    for (std::size_t i = 0; i < colors; ++i, t += entry)
        out.colors[i] = static_cast<std::uint32_t>(t[2]) << 16 | static_cast<std::uint32_t>(t[1]) << 8 | t[0];
    return true;
}

// Returns the rows top first whatever the DIB's own order. bits must hold imageSize bytes, which
// ParseDib checks when withBits is true.
std::vector<std::uint32_t> DecodeDibPixels(const DibLayout& l, const std::uint8_t* bits) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height));
    for (int r = 0; r < l.height; ++r) {
        const int y = l.topDown ? r : l.height - 1 - r;
        DecodeRow(l, bits + static_cast<std::size_t>(r) * l.stride,
                  px.data() + static_cast<std::size_t>(y) * l.width);
    }
    return px;
}

// Gives pointers into data without copying, so data must outlive their use. On false both outputs
// are left as they were.
bool SplitBmpFile(const void* data, std::size_t size, const std::uint8_t** dib, std::size_t* dibSize) {
    if (!data || size < sizeof(BITMAPFILEHEADER))
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (Read16(p) != TQ_BMP_TYPE)
        return false;
    // The DIB follows the header; the bits follow its colour table, whatever the offset field says.
    *dib = p + sizeof(BITMAPFILEHEADER);
    *dibSize = size - sizeof(BITMAPFILEHEADER);
    return true;
}

HBITMAP BitmapFromPackedDib(const void* dib, std::size_t size, bool mono) {
    DibLayout l;
    if (!ParseDib(dib, size, true, l))
        return nullptr;
    return MakeBitmap(l, static_cast<const std::uint8_t*>(dib) + l.headerSize + l.tableSize, mono);
}

}  // namespace tq::gdi

using namespace tq::gdi;

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header)
        return nullptr;
    DibLayout l;
    if (!ParseDib(header, kTrustedInfo, false, l))
        return nullptr;
    HBITMAP h =
        hdc ? CreateCompatibleBitmap(hdc, l.width, l.height) : CreateBitmap(l.width, l.height, 1, 1, nullptr);
    // SetDIBits reads the pixel layout from info and not from header. Its result is ignored, so
    // the bitmap is returned even when no row was stored.
    if (h && (init & CBM_INIT) && bits && info)
        SetDIBits(hdc, h, 0, static_cast<UINT>(l.height), bits, info, usage);
    return h;
}

// What the caller passes decides how far this goes: a zero bit count without bits fills in a full
// header alone, null bits with a valid depth fills header and colour table, and otherwise the rows
// follow. The first two return 1, the last the number of rows.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    auto b = BitmapOf(hbm);
    if (!b || !info)
        return 0;
    // Both header forms begin with their size, so it can be read through info for either;
    // coreHeader below is the same memory under the other type.
    const bool core = info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER);
    if (!core && info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    auto* coreHeader = reinterpret_cast<BITMAPCOREHEADER*>(info);
    int bitCount = core ? coreHeader->bcBitCount : info->bmiHeader.biBitCount;
    if (bitCount == 0 && !bits && !core) {
        BITMAPINFOHEADER& h = info->bmiHeader;
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(StrideOf(b->width, b->bitsPixel) * b->height);
        return 1;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
    int width = b->width, height = b->height;
    bool topDown = false;
    if (core) {
        coreHeader->bcWidth = static_cast<WORD>(width);
        coreHeader->bcHeight = static_cast<WORD>(height);
        coreHeader->bcPlanes = 1;
    } else {
        BITMAPINFOHEADER& h = info->bmiHeader;
        // The sign of the caller's height chooses the row order, so it is read before the height
        // is overwritten.
        topDown = h.biHeight < 0;
        h.biWidth = width;
        h.biHeight = topDown ? -height : height;
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(StrideOf(width, bitCount) * height);
    }
    std::vector<std::uint32_t> table;
    if (bitCount <= 8) {
        table = TableFor(hdc, bitCount);
        // The table goes right behind the header, and info must have room for it: at 8 bits, 256
        // entries of 4 bytes, or of 3 bytes with a core header.
        auto* base = reinterpret_cast<std::uint8_t*>(info) +
                     (core ? sizeof(BITMAPCOREHEADER) : info->bmiHeader.biSize);
        for (std::size_t i = 0; i < table.size(); ++i) {
            std::uint8_t* e = base + i * (core ? 3 : 4);
            if (usage == DIB_PAL_COLORS) {
                if (!core) {
                    e[0] = static_cast<std::uint8_t>(i);
                    e[1] = static_cast<std::uint8_t>(i >> 8);
                    e[2] = e[3] = 0;
                }
                continue;
            }
            e[0] = static_cast<std::uint8_t>(table[i]);
            e[1] = static_cast<std::uint8_t>(table[i] >> 8);
            e[2] = static_cast<std::uint8_t>(table[i] >> 16);
            if (!core)
                e[3] = 0;
        }
    }
    if (!bits)
        return 1;
    if (start >= static_cast<UINT>(height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    const std::size_t stride = StrideOf(width, bitCount);
    // Above 8 bits the table is empty, and EncodeRow does not ask for an index.
    Quantizer q(table);
    cairo_surface_flush(b->surface);
    auto* out = static_cast<std::uint8_t*>(bits);
    for (UINT r = 0; r < lines; ++r) {
        const UINT dibRow = start + r;
        // start counts in the DIB's own order: bottom-up with height 10, start 2 begins at y 7,
        // and that row is the first one written to bits.
        const int y = topDown ? static_cast<int>(dibRow) : height - 1 - static_cast<int>(dibRow);
        EncodeRow(bitCount, width, b->Row(y), &q, out + static_cast<std::size_t>(r) * stride, stride);
    }
    return static_cast<int>(lines);
}

// hdc matters for palette indexes alone. The amount of data behind bits is not known here, so it
// must cover the rows asked for.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    auto b = BitmapOf(hbm);
    DibLayout l;
    if (!b || !bits || !info || !ParseDib(info, kTrustedInfo, false, l))
        return 0;
    if (usage == DIB_PAL_COLORS)
        ResolvePaletteIndexes(hdc, l);
    return StoreRows(*b, l, start, lines, static_cast<const std::uint8_t*>(bits));
}

// Builds a temporary 32-bit bitmap and leaves scaling and raster operation to StretchBlt. Success
// returns the DIB's full height, whatever part was drawn.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    DibLayout l;
    if (!bits || !info || !ParseDib(info, kTrustedInfo, false, l))
        return 0;
    if (IsMetaFileDC(hdc))
        return tq::gdi::RecordStretchDib(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                                         srcHeight, bits, info, usage, rop)
                   ? l.height
                   : 0;
    if (usage == DIB_PAL_COLORS)
        ResolvePaletteIndexes(hdc, l);
    HBITMAP bmp = MakeBitmap(l, static_cast<const std::uint8_t*>(bits), false);
    if (!bmp)
        return 0;
    HDC mem = CreateCompatibleDC(hdc);
    int result = 0;
    if (mem) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // ySrc counts from the bottom of a bottom-up DIB, but the bitmap counts from its top:
        // height 100, ySrc 10 and srcHeight 30 give 60.
        const int top = l.topDown ? ySrc : l.height - ySrc - srcHeight;
        if (StretchBlt(hdc, xDest, yDest, destWidth, destHeight, mem, xSrc, top, srcWidth, srcHeight, rop))
            result = l.height;
        // The bitmap is taken out of the DC before both are deleted, so its selection count is
        // back down when DeleteObject gets it.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    DeleteObject(bmp);
    return result;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DibLayout l;
    if (!bits || !info || !ParseDib(info, kTrustedInfo, false, l))
        return 0;
    if (startScan >= static_cast<UINT>(l.height))
        return 0;
    lines = std::min<UINT>(lines, static_cast<UINT>(l.height) - startScan);
    if (usage == DIB_PAL_COLORS)
        ResolvePaletteIndexes(hdc, l);
    // The given scan lines alone, as a DIB of their own.
    DibLayout band = l;
    // bits holds the given lines alone, so the height must shrink with them, or MakeBitmap would
    // read past their end.
    band.height = static_cast<int>(lines);
    HBITMAP bmp = MakeBitmap(band, static_cast<const std::uint8_t*>(bits), false);
    if (!bmp)
        return 0;
    // Source rows from the top of the whole picture, then of the band.
    const int bandTop =
        l.topDown ? static_cast<int>(startScan) : l.height - static_cast<int>(startScan + lines);
    // Take a bottom-up DIB of height 100 with startScan 20 and 30 lines: the band covers y 50 to
    // 79, so bandTop is 50. With ySrc 25 and height 10 the source starts at 65 in the picture and
    // at 15 in the band.
    const int srcTop = (l.topDown ? ySrc : l.height - ySrc - static_cast<int>(height)) - bandTop;
    HDC mem = CreateCompatibleDC(hdc);
    int result = 0;
    if (mem) {
        HGDIOBJ old = SelectObject(mem, bmp);
        if (BitBlt(hdc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), mem, xSrc, srcTop,
                   SRCCOPY))
            result = static_cast<int>(lines);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    DeleteObject(bmp);
    return result;
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    HRSRC res = FindResource(nullptr, name, RT_BITMAP);
    if (!res)
        return nullptr;
    const void* bytes = LockResource(LoadResource(nullptr, res));
    const std::uint8_t* dib = nullptr;
    std::size_t dibSize = 0;
    // Bitmap resources are expected to carry a BMP file header, which is split off first. The DIB
    // pointer stays inside the resource, and the pixels are copied out when the bitmap is made.
    if (!SplitBmpFile(bytes, SizeofResource(nullptr, res), &dib, &dibSize))
        return nullptr;
    return BitmapFromPackedDib(dib, dibSize, false);
}

/*
 * Checks how BMP files and packed DIBs become GDI bitmaps and come back out. MakeBmp builds a
 * small file in memory from the colour formula in PixelAt, Decode turns it into a bitmap, and
 * Encode reads that bitmap back through GetDIBits. The tests compare the result with the original
 * bytes or with PixelAt itself. Other cases damage a valid file and expect a null bitmap, or hand
 * the DIB straight to StretchDIBits and CreateDIBitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian whatever the host order, and usable at odd offsets. Indexing is unchecked, so at +
// 1 must lie inside the buffer.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Colours are 0xRRGGBB. The entries must stay distinct, because MakeBmp finds a pixel's table
// index by searching for its colour.
const std::vector<std::uint32_t> kColors{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                         0xFF00FF, 0xFFFFFF, 0x808080, 0x800000, 0x008000, 0x000080,
                                         0xC0C0C0, 0x808000, 0x008080, 0x800080};

// The colour of pixel (x, y) counted from the top in the test pictures.
std::uint32_t PixelAt(int bitCount, int x, int y) {
    const unsigned i = static_cast<unsigned>(x * 3 + y * 5);
    if (bitCount == 1)
        return (i & 1) ? 0xFFFFFF : 0;
    // From x = 7 red passes 255 and spills above bit 23, but byte casts drop the excess when
    // writing and when comparing: 7 * 40 = 280 becomes 24. Keep y below 9, since 9 * 30 = 270
    // would spill into red.
    if (bitCount == 24)
        return (static_cast<std::uint32_t>(x * 40) << 16) | static_cast<std::uint32_t>(y * 30) << 8 | 0x35;
    return kColors[i % 16];
}

// A BMP file as a careful writer makes it: bits after the table, sizes filled in.
Bytes MakeBmp(int bitCount, int width, int height, bool topDown = false, bool core = false) {
    const std::size_t colors = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    const std::size_t header = core ? 12 : 40, entry = core ? 3 : 4;
    // Rows are padded to whole 32-bit words: 13 pixels of 24 bits are 312 bits, (312 + 31) / 32 =
    // 10 words, so 40 bytes for 39 used.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    const std::size_t offset = 14 + header + colors * entry;
    // The zero fill matters: unset header fields, row padding and the bits OR-ed in below all rely
    // on it.
    Bytes b(offset + stride * height, 0);
    Put16(b, 0, 0x4D42);
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, static_cast<std::uint32_t>(header));
    // Do not combine topDown with core: only the 40-byte header records the direction, as a
    // negative height, while the row loop below would still change the order.
    if (core) {
        Put16(b, 18, width);
        Put16(b, 20, height);
        Put16(b, 22, 1);
        Put16(b, 24, bitCount);
    } else {
        Put32(b, 18, width);
        Put32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
        Put16(b, 26, 1);
        Put16(b, 28, bitCount);
        Put32(b, 34, static_cast<std::uint32_t>(stride * height));
    }
    std::vector<std::uint32_t> table;
    if (bitCount == 1)
        table = {0, 0xFFFFFF};
    if (bitCount == 4)
        table = kColors;
    // Pixels use just the first 16 colours; the other 240 fill the table so that the round trip
    // covers it whole.
    if (bitCount == 8) {
        table = kColors;
        for (std::uint32_t i = 16; i < 256; ++i)
            table.push_back(i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint8_t* e = b.data() + 14 + header + i * entry;
        e[0] = static_cast<std::uint8_t>(table[i]);
        e[1] = static_cast<std::uint8_t>(table[i] >> 8);
        e[2] = static_cast<std::uint8_t>(table[i] >> 16);
    }
    for (int row = 0; row < height; ++row) {
        // Bottom-up files store the lowest line first: with height 7, row 0 holds y = 6.
        const int y = topDown ? row : height - 1 - row;
        std::uint8_t* dst = b.data() + offset + stride * row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = PixelAt(bitCount, x, y);
            // At 24 bits the table is empty, so the index is 0 and goes unused.
            const unsigned index =
                static_cast<unsigned>(std::find(table.begin(), table.end(), p) - table.begin());
            switch (bitCount) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 lands in byte 1, shifted by 5.
                    dst[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
                    break;
                case 4:
                    dst[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    dst[x] = static_cast<std::uint8_t>(index);
                    break;
                default:
                    // Blue comes first in the file, as in the colour table.
                    dst[x * 3] = static_cast<std::uint8_t>(p);
                    dst[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
                    dst[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
            }
        }
    }
    return b;
}

// The packed DIB of a file, 4-byte aligned as a BITMAPINFO must be.
std::vector<std::uint32_t> AlignedDib(const Bytes& file) {
    // Rounds up to whole words. Used in place, the DIB would start at byte 14 of the file, which
    // is not a multiple of 4.
    std::vector<std::uint32_t> dib((file.size() - 14 + 3) / 4);
    std::memcpy(dib.data(), file.data() + 14, file.size() - 14);
    return dib;
}

// Null when either the file split or the DIB decoding refuses the input; otherwise the caller
// deletes the bitmap.
HBITMAP Decode(const Bytes& file) {
    const std::uint8_t* dib = nullptr;
    std::size_t size = 0;
    if (!tq::gdi::SplitBmpFile(file.data(), file.size(), &dib, &size))
        return nullptr;
    return tq::gdi::BitmapFromPackedDib(dib, size, false);
}

// The file again, through GetDIBits with the original colour table as the DC's palette.
Bytes Encode(HBITMAP bitmap, const Bytes& original) {
    tq::gdi::DibLayout l;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(tq::gdi::ParseDib(original.data() + 14, original.size() - 14, true, l));
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE pal = nullptr, oldPal = nullptr;
    if (!l.colors.empty()) {
        std::vector<std::uint8_t> buf(sizeof(LOGPALETTE) + l.colors.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(l.colors.size());
        // Table colours are 0xRRGGBB, whereas PALETTEENTRY starts with red, hence the shifts by
        // 16, 8 and 0.
        for (std::size_t i = 0; i < l.colors.size(); ++i)
            lp->palPalEntry[i] =
                PALETTEENTRY{static_cast<BYTE>(l.colors[i] >> 16), static_cast<BYTE>(l.colors[i] >> 8),
                             static_cast<BYTE>(l.colors[i]), 0};
        pal = CreatePalette(lp);
        oldPal = SelectPalette(dc, pal, FALSE);
    }
    std::vector<std::uint32_t> dib((original.size() - 14 + 3) / 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    // Apart from size and depth the header stays zero here, so the other fields and the colour
    // table must come from GetDIBits for the round trip to match.
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biBitCount = static_cast<WORD>(l.bitCount);
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(l.height),
                                reinterpret_cast<std::uint8_t*>(dib.data()) + l.headerSize + l.tableSize,
                                info, DIB_RGB_COLORS);
    EXPECT_EQ(lines, l.height);
    Bytes out(original.size());
    // The 14-byte file header is copied, not rebuilt, so the comparison says nothing about it.
    std::memcpy(out.data(), original.data(), 14);
    std::memcpy(out.data() + 14, dib.data(), original.size() - 14);
    if (pal) {
        // The palette has to leave the DC before it can be deleted.
        SelectPalette(dc, oldPal, FALSE);
        DeleteObject(pal);
    }
    DeleteDC(dc);
    return out;
}

class BmpDepth : public ::testing::TestWithParam<int> {};

// Width 13 leaves padding in the rows at each tested depth, and a partly used last byte at 1 and 4
// bits.
TEST_P(BmpDepth, RoundTripsByteForByte) {
    const Bytes file = MakeBmp(GetParam(), 13, 7);
    HBITMAP bmp = Decode(file);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(Encode(bmp, file), file);
    DeleteObject(bmp);
}

TEST_P(BmpDepth, TopDownAndCoreHeadersGiveTheSamePixels) {
    const int depth = GetParam();
    for (const Bytes& file : {MakeBmp(depth, 11, 5, true), MakeBmp(depth, 11, 5, false, true)}) {
        HBITMAP bmp = Decode(file);
        ASSERT_NE(bmp, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) {
                const std::uint32_t p = PixelAt(depth, x, y);
                // COLORREF keeps red in the low byte, the reverse of PixelAt, so the channels are
                // taken apart and passed through RGB.
                ASSERT_EQ(GetPixel(dc, x, y), RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF)) << x << "," << y;
            }
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepth, ::testing::Values(1, 4, 8, 24));

TEST(Dib, RefusesMalformedBlocksWithoutReadingPastThem) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Offsets are 14 for the file header plus the field's place in the DIB header. The 9x6 picture
    // has 4 bits per pixel, so 17 colours is one more than the depth allows, and 0x80000001 is a
    // negative height of -2147483647.
    const std::vector<Case> cases{
        {"truncated bits", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"truncated colour table", [](Bytes& b) { b.resize(14 + 40 + 10); }},
        {"truncated header", [](Bytes& b) { b.resize(14 + 20); }},
        {"colours used beyond 256", [](Bytes& b) { Put32(b, 14 + 32, 300); }},
        {"colours used beyond the depth", [](Bytes& b) { Put32(b, 14 + 32, 17); }},
        {"huge width", [](Bytes& b) { Put32(b, 14 + 4, 0x7FFFFFFF); }},
        {"huge height", [](Bytes& b) { Put32(b, 14 + 8, 0x80000001u); }},
        {"zero width", [](Bytes& b) { Put32(b, 14 + 4, 0); }},
        {"unknown header size", [](Bytes& b) { Put32(b, 14, 11); }},
        {"header larger than the block", [](Bytes& b) { Put32(b, 14, 1000); }},
        {"two planes", [](Bytes& b) { Put16(b, 14 + 12, 2); }},
        {"odd bit count", [](Bytes& b) { Put16(b, 14 + 14, 3); }},
        {"compressed", [](Bytes& b) { Put32(b, 14 + 16, BI_RLE4); }},
        {"not BM", [](Bytes& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        // A fresh file for each case keeps one kind of damage from hiding another.
        Bytes file = MakeBmp(4, 9, 6);
        c.damage(file);
        // An exact-size copy, so that ASan sees any read past the end.
        std::vector<std::uint8_t> exact(file);
        EXPECT_EQ(Decode(exact), nullptr) << c.what;
    }
}

TEST(Dib, StretchDIBitsCountsSourceRowsFromTheBottomOfABottomUpDib) {
    const Bytes file = MakeBmp(24, 8, 8);
    tq::test::Canvas canvas(8, 8);
    const auto dib = AlignedDib(file);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The lower-left 4x4 quarter, drawn twice as large.
    EXPECT_EQ(
        StretchDIBits(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 4, dib.data() + 10, info, DIB_RGB_COLORS, SRCCOPY), 8);
    const std::uint32_t p = PixelAt(24, 0, 4);
    EXPECT_EQ(canvas.At(0, 0), RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    const std::uint32_t q = PixelAt(24, 3, 7);
    EXPECT_EQ(canvas.At(7, 7), RGB(q >> 16, (q >> 8) & 0xFF, q & 0xFF));
}

// With no DC to match, the 24-bit source does not decide the depth of the new bitmap.
TEST(Dib, WithoutADcTheBitmapIsMonochrome) {
    const Bytes file = MakeBmp(24, 4, 4);
    const auto dib = AlignedDib(file);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    HBITMAP bmp = CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, dib.data() + 10, info, DIB_RGB_COLORS);
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(bmp);
}

}  // namespace

// Device-independent bitmaps: the DIB and BMP file structures, conversion between DIBs
// and device-dependent bitmaps, drawing DIBs, and bitmaps from the resources.
//
// DIBs are uncompressed (BI_RGB) with 1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up
// or top-down (negative height), after a 40-byte (or larger) information header or a
// 12-byte core header. Bytes that come from outside go through tq::gdi::ParseDib first,
// which checks every size against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
};

using LPBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// "BM"
#define TQ_BMP_TYPE 0x4D42

// Without hdc the bitmap is monochrome, as in Windows; else compatible with hdc.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// With bits null: completes the header (biBitCount 0 asks for the bitmap's own format) and
// the colour table. With bits: copies scan lines start .. start+lines-1 (counted from the
// bottom for a bottom-up DIB). Colours of 1, 4 and 8-bit DIBs come from the palette
// selected in hdc, else from the default table of that depth. Returns the lines copied
// (nonzero when only the header was asked for), 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
// The source rectangle is in DIB pixels counted from the bottom-left corner for a
// bottom-up DIB, from the top-left for a top-down one. Returns the lines drawn, 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// A BITMAP resource (the whole .bmp file) as a bitmap compatible with the screen.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

namespace tq::gdi {

// A packed DIB (header, colour table, bits) checked against its length.
struct DibLayout {
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    bool core = false;
    int bitCount = 0;
    std::size_t headerSize = 0;
    std::size_t colorCount = 0;
    std::size_t tableSize = 0;          // bytes
    std::size_t stride = 0;             // bytes of one row, padded to 32 bits
    std::size_t imageSize = 0;          // stride x height
    std::vector<std::uint32_t> colors;  // 0x00RRGGBB
};

// Checks the header and colour table in the first `size` bytes and, when `withBits`, that
// the bits follow within them too. False for anything malformed or unsupported.
bool ParseDib(const void* data, std::size_t size, bool withBits, DibLayout& out);
// The pixels of a checked DIB, top row first, as 0x00RRGGBB.
std::vector<std::uint32_t> DecodeDibPixels(const DibLayout& layout, const std::uint8_t* bits);
// A BMP file's packed DIB (the bytes after the 14-byte header); false when the bytes are
// not a BMP file.
bool SplitBmpFile(const void* data, std::size_t size, const std::uint8_t** dib, std::size_t* dibSize);
// A bitmap from a checked packed DIB; monochrome when `mono`.
HBITMAP BitmapFromPackedDib(const void* dib, std::size_t size, bool mono);

}  // namespace tq::gdi

// Bitmaps: the cache of resource bitmaps, packed DIBs and their palettes, BMP files and
// the hexadecimal text of BMP cells. A DIB handle is a global block holding the header,
// the colour table and the bits.
#pragma once

#include "foundation/files/file_io.h"
#include "platform/windows.h"

HBITMAP AcquireBitmapByName(const char* name);
HBITMAP AcquireBitmapById(int id);
int ReleaseBitmap(HBITMAP bitmap);
int FreeBitmapCache();

int GetDibColorCount(const void* dib);
int GetDibColorTableSize(const void* dib);
LONG GetDibWidth(const void* dib);
LONG GetDibHeight(const void* dib);

HPALETTE CreateDibPalette(HGLOBAL dib);
HBITMAP CreateBitmapFromDib(HGLOBAL dib, HPALETTE palette);
HGLOBAL CreateDibFromBitmap(HBITMAP bitmap, HPALETTE palette);
DWORD InitDibInfoHeader(BITMAPINFOHEADER* header, LONG width, LONG height, int bitsPerPixel);
HBITMAP ReadBmpFile(HWND owner, const char* path, HPALETTE* palette);
int WriteBmpFile(HWND owner, const char* path, HBITMAP bitmap, HPALETTE palette);
int FillBmpFileHeader(BITMAPFILEHEADER* header, HGLOBAL dib);
int WriteBitmapHex(FileStream* stream, HGLOBAL dib);
HGLOBAL ReadBitmapHex(FileStream* stream);
HBITMAP CopyBitmap(HWND window, HBITMAP bitmap);
// Rectangles in the destination's device units; a null clip is the destination rectangle.
// Unstretched, the bitmap keeps its size, centred in the destination and clipped.
void BlitBitmapWithPalette(HWND owner, HDC dest, HBITMAP bitmap, HPALETTE palette, const RECT* destRect,
                           const RECT* clip, int stretch, int windowDc);

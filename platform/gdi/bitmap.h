// Device-dependent bitmaps: 1-bit masks and 32-bit colour pictures.
#pragma once

#include "platform/gdi/gdi_types.h"

// `bits` rows are padded to 16 bits, as in Windows; 1, 24 and 32 bits per pixel are read.
// A 1-bit bitmap paints its 1 bits white. Zero sizes give a 1x1 monochrome bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// Compatible with the bitmap selected in a memory DC (so monochrome when that one is).
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

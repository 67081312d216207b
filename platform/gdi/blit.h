// Pixel transfers and raster operations on rectangles, and single pixels.
#pragma once

#include "platform/gdi/gdi_types.h"

// Monochrome sources paint 0 bits in the destination's text colour and 1 bits in its
// background colour; colour sources reaching a monochrome destination become 1 where they
// match the source's background colour.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Inverting twice restores every pixel.
BOOL InvertRect(HDC hdc, const RECT* rc);
BOOL InvertRgn(HDC hdc, HRGN rgn);
// A dotted frame drawn by inversion: drawing it again removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);

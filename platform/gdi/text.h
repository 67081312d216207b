// Text: drawing Windows-1252 strings with the selected font, and measuring them.
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// ETO_OPAQUE fills `rect` with the background colour (also with no text); ETO_CLIPPED keeps the
// text inside it. `dx` gives each character's advance in logical units.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const INT* dx);
// Returns the height of the text drawn (or measured, with DT_CALCRECT); 0 on failure.
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
// Width in the low word, height in the high word.
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const INT* tabStops);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops,
                   int tabOrigin);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths);
int GetTextFace(HDC hdc, int size, LPSTR face);

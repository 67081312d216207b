// Pens, brushes, stock objects and the calls every GDI object shares.
#pragma once

#include "platform/gdi/gdi_types.h"

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A 1-bit pattern paints its 0 bits in the DC's text colour and its 1 bits in the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

HGDIOBJ GetStockObject(int index);
// Fails (FALSE) for a stale handle and for an object selected in a device context.
BOOL DeleteObject(HGDIOBJ obj);
// With a null buffer answers the size the object's structure needs.
int GetObject(HGDIOBJ obj, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ obj);

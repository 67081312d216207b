// Fonts: logical fonts matched through fontconfig to scalable faces; the Windows faces the
// program names map to metric-compatible ones ("Arial" to Liberation Sans ...).
#pragma once

#include "platform/gdi/gdi_types.h"

HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// A null family lists one face per family; a family name lists its styles.
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lparam);
int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM lparam);

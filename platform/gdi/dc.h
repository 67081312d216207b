// Device contexts: memory, information, display and printer contexts, their saved states,
// capabilities, selected objects and drawing attributes.
#pragma once

#include "platform/gdi/gdi_types.h"

// The printer driver name that prints to PDF; the output argument names the file.
#define TQ_PDF_DRIVER "PDF"

HDC CreateCompatibleDC(HDC hdc);
// "DISPLAY" gives a display context; TQ_PDF_DRIVER a PDF printer context writing to `output`.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
DWORD SetMapperFlags(HDC hdc, DWORD flags);

// The drawing context: a device context of a window, a printer or a metafile with the pen,
// brush and font the caller chose, the display settings (colour, black and white,
// silhouette), the zoom of its fonts, the drawing primitives, inverted selection marks and
// the measures of its device. Text in a context is in foundation/context_text.h.
#pragma once

#include "foundation/font_table.h"
#include "platform/gdi/gdi_types.h"

// Keeps what a bare HDC does not carry: the chosen handles, the colours, the zoom and the display
// flags, all in one plain record. Apart from the two Create functions, which return a context, the
// functions declared here take that record as their first parameter and so share its state. The
// current device context sits in dc with its ownership flag, and a second pair of the same shape
// holds a saved one. Drawing, invalidation and device measures therefore go through the same
// record, whatever the device behind it.
struct DrawingContext {
    HWND window;
    HDC dc;
    // A device context from GetDC goes back with ReleaseDC and one from CreateDC with DeleteDC,
    // while a borrowed one stays with its owner. Code that changes dc has to keep this flag in
    // step.
    DWORD ownsDc;
    // Forms a pair with savedOwnsDc, as dc does with ownsDc. Move handle and flag together, or one
    // device context gets the ownership of the other.
    HDC savedDc;
    DWORD savedOwnsDc;
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    // HGDIOBJ is the type SelectObject returns. GDI wants a font selected out of a device context
    // before it is deleted.
    HGDIOBJ previousFont;
    float zoom;
    ZoomedFontList* zoomedFonts;
    HBRUSH backBrush;
    // The byte order is the reverse of a GDI COLORREF, which is 0x00BBGGRR: pure red is 0x00FF0000
    // here and 0x000000FF there.
    DWORD textColor;  // 0x00RRGGBB
    DWORD backColor;  // 0x00RRGGBB
    DWORD color;
    DWORD screen;
    DWORD metafile;
    DWORD printer;
    DWORD silhouette;
    DWORD downward;
};

DrawingContext* CreateDrawingContext(HWND window, HDC dc);
void InitDrawingContext(DrawingContext* ctx, HWND window);
int AttachDrawingContext(DrawingContext* ctx, HWND window, HDC dc);
void EnsureContextDC(DrawingContext* ctx);
void DetachDrawingContext(DrawingContext* ctx);
void FreeDrawingContext(DrawingContext* ctx);
void ResetDrawingContext(DrawingContext* ctx);

void SelectContextPen(DrawingContext* ctx, HPEN pen);
void SelectContextBrush(DrawingContext* ctx, HBRUSH brush);
void SelectContextBlackBrush(DrawingContext* ctx);
void SetContextBackBrush(DrawingContext* ctx, HBRUSH brush);
void SetContextTextColor(DrawingContext* ctx, DWORD color);
void SetContextBackColor(DrawingContext* ctx, DWORD color);
void SetContextBackMode(DrawingContext* ctx, int mode);
void SetContextDrawMode(DrawingContext* ctx, int rop2);
void SetContextZoom(DrawingContext* ctx, float zoom);
void BeginContextInvertedDrawing(DrawingContext* ctx);
void EndContextInvertedDrawing(DrawingContext* ctx);

void FillContextRect(DrawingContext* ctx, RECT* rect, HBRUSH brush);
void FillContextBackground(DrawingContext* ctx, const RECT* rect);
void MoveContextPenTo(DrawingContext* ctx, const POINT* pt);
void DrawContextLine(DrawingContext* ctx, const POINT* from, const POINT* to);
void DrawContextRectangle(DrawingContext* ctx, RECT* rect);
void DrawContextEllipse(DrawingContext* ctx, RECT* rect);
void DrawContextRoundRect(DrawingContext* ctx, RECT* rect, int cornerWidth, int cornerHeight);
// Only start is const here, while DrawContextChord takes both points as const. A caller that still
// needs rect or end afterwards should pass copies.
void DrawContextArc(DrawingContext* ctx, RECT* rect, const POINT* start, POINT* end);
void DrawContextChord(DrawingContext* ctx, RECT* rect, const POINT* start, const POINT* end);
void DrawContextPolyline(DrawingContext* ctx, const POINT* points, int count);
void DrawContextPolygon(DrawingContext* ctx, const POINT* points, int count);
void DrawContextBitmap(DrawingContext* ctx, HBITMAP bitmap, HPALETTE palette, const RECT* dest,
                       const RECT* clip, int stretch);
// Inverting the same pixels twice restores them, so a mark is erased by drawing it again at the
// same coordinates.
void DrawContextInvertedLine(DrawingContext* ctx, const POINT* from, const POINT* to);
void DrawInvertedRectangle(DrawingContext* ctx, RECT* rect);
void DrawInvertedRectangleOutline(DrawingContext* ctx, RECT* rect);
void DrawInvertedEllipseOutline(DrawingContext* ctx, RECT* rect);
void DrawInvertedRoundRectOutline(DrawingContext* ctx, RECT* rect);
void DrawInvertedPolyline(DrawingContext* ctx, const POINT* points, int count);
void GetContextHandleMarkRect(DrawingContext* ctx, RECT* out, const POINT* centre);
void DrawContextHandleMark(DrawingContext* ctx, const POINT* centre, int invert);
void DrawContextSegmentEndMarks(DrawingContext* ctx, const POINT* a, const POINT* b);
void DrawContextRectHandleMarks(DrawingContext* ctx, RECT* rect);
void DrawContextPointMarks(DrawingContext* ctx, const POINT* points, int count);
int IsPointInContextPolygon(DrawingContext* ctx, const POINT* points, int count, const POINT* pt);

int GetContextBounds(DrawingContext* ctx, RECT* out);
void InvalidateContextWindow(DrawingContext* ctx);
void InvalidateContextRect(DrawingContext* ctx, const RECT* rect);
void GetContextClipBox(DrawingContext* ctx, RECT* out);
void ClearContextClip(DrawingContext* ctx);

int GetContextWidthMm(DrawingContext* ctx);
int GetContextHeightMm(DrawingContext* ctx);
int GetContextWidthDots(DrawingContext* ctx);
int GetContextHeightDots(DrawingContext* ctx);
// Resolution is dots per inch of 25.4 mm: 2540 dots across 254 mm make 254 dpi.
float GetContextDpiX(DrawingContext* ctx);
float GetContextDpiY(DrawingContext* ctx);
int IsContextColorDisplay(DrawingContext* ctx);
int GetContextPlanes(DrawingContext* ctx);
int GetContextBitsPerPixel(DrawingContext* ctx);
// The two axes of a device may differ in resolution. At 300 by 600 dpi, 300 dots across and 600
// dots down are both one inch.
int ConvertContextYToX(DrawingContext* ctx, int value);
int ConvertContextXToY(DrawingContext* ctx, int value);

namespace tq {

// A context on a printer's device context (the PDF printer until the printing subsystem
// makes its own): no window, white back colour, printer measures.
DrawingContext* CreatePrinterDrawingContext(HDC printerDc);

}  // namespace tq

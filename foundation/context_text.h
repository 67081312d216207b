// Text in a drawing context: font-table fonts selected at the context's zoom and device,
// text measured (with a 10 % widening of screen widths, so that text measured on the screen
// still fits when printed), laid out with word wrap, and drawn into rectangles.
#pragma once

#include "foundation/drawing_context.h"

// Text flags of DrawContextText and DrawContextTextLines.
#define CTX_TEXT_CENTER 0x2    // low four bits
#define CTX_TEXT_RIGHT 0x4     // low four bits
#define CTX_TEXT_VCENTER 0x20  // bits 4 to 7
#define CTX_TEXT_BOTTOM 0x40   // bits 4 to 7
#define CTX_TEXT_ONELINE 0x100
#define CTX_TEXT_NOCLIP 0x400  // from a zoom of 0.25 up
#define CTX_TEXT_OPAQUE 0x800
#define CTX_TEXT_WORDWRAP 0x1000

HGDIOBJ SelectContextFont(DrawingContext* ctx, HFONT font);
HGDIOBJ RestoreContextFont(DrawingContext* ctx);
HFONT GetContextZoomedFont(DrawingContext* ctx, HFONT font);
void DeleteMetafileFont();

// A null font measures with the font selected in the context.
int GetContextTextMetrics(DrawingContext* ctx, HFONT font, int* avgCharWidth, int* lineHeight, int* ascent,
                          int* descent, int* externalLeading);
int GetContextTextExtent(DrawingContext* ctx, HFONT font, LPCSTR text, int* width, int* height);
int GetContextUnzoomedTextExtent(DrawingContext* ctx, HFONT font, LPCSTR text, int* width, int* height);
int GetContextTextBlockHeight(DrawingContext* ctx, HFONT font, LPCSTR text);
int GetContextUnzoomedTextBlockHeight(DrawingContext* ctx, HFONT font, LPCSTR text);
int LayoutContextText(DrawingContext* ctx, HFONT font, LPCSTR text, int widthLimit, int* width, int* height);
int LayoutContextUnzoomedText(DrawingContext* ctx, HFONT font, LPCSTR text, int widthLimit, int* width,
                              int* height);
// Both leave the text colour black: callers set the colour before each text.
void DrawContextText(DrawingContext* ctx, RECT* rect, LPCSTR text, int length, UINT flags);
void DrawContextTextLines(DrawingContext* ctx, RECT* rect, LPCSTR text, int length, UINT flags);
int GetTextWidthAllowance();
void SetTextWidthAllowance(int flag);

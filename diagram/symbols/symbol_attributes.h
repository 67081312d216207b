// Pens, brushes, fonts and text colours of symbols, changed through their class, and the
// copying of a symbol: all its attributes, or the whole symbol through its class. An
// unchanged value is no change: no reference is touched and nothing is marked modified.
#pragma once

#include "diagram/symbol.h"

// What a pen change gives: a program pen style, a colour, a width, or else a pen handle.
#define PEN_CHANGE_STYLE 1
#define PEN_CHANGE_COLOR 2
#define PEN_CHANGE_WIDTH 3

int SetSymbolPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw);
int SetSymbolBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw);
int SetSymbolFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw);
void SetSymbolTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw);
void ApplySymbolClassSettings(ViewPort* view, SymbolInstance* symbol, int redraw);
HFONT GetSymbolFont(SymbolInstance* symbol);

int SymbolDefaultSetPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw);
int SymbolDefaultSetBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw);
int SymbolDefaultSetFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw);
int SymbolDefaultSetTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw);
HFONT SymbolDefaultGetFont(SymbolInstance* symbol);

// The copy is never a secondary symbol of its object, and keeps its own chain bits.
int CopySymbolAttributes(SymbolInstance* target, SymbolInstance* source);
// The copy of a line, rectangle, ellipse, oval or text; none for a point list.
SymbolInstance* ShapeCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol,
                                   SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
SymbolInstance* CopySymbol(GraphWindowDocument* document, SymbolInstance* symbol, SymbolInstance* newSource,
                           SymbolInstance* newTarget, int flag);
int IsSymbolCopyable(const SymbolInstance* symbol);

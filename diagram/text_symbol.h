// The text block that text symbols and the shapes built on them (rectangle, ellipse, oval)
// carry after the common symbol fields, and the few text operations the shapes need: the
// text's storage, its drawing inside the symbol, and freeing it with the symbol.
#pragma once

#include "diagram/symbol.h"

struct TextBlock {
    DWORD storageKind;  // 1: small-block heap; 0: ordinary storage
    HANDLE heap;
    LPSTR text;       // none when the symbol has no text
    HFONT font;       // one reference held
    DWORD textFlags;  // those of DrawContextText
};

struct TextSymbol {
    SymbolInstance head;
    TextBlock text;
};

// Centred both ways: new rectangles, ellipses and ovals.
#define TEXT_FLAGS_CENTERED 34

// The text block of a symbol with the text kind, or none.
TextBlock* GetSymbolTextBlock(SymbolInstance* symbol);
const TextBlock* GetSymbolTextBlock(const SymbolInstance* symbol);
// An empty or missing text removes the text (0 when there was none).
int SetTextSymbolText(SymbolInstance* symbol, LPCSTR text);
void TextFreeData(SymbolInstance* symbol);
// The text inside the symbol's rect, in its font and text colour; nothing in a shadow pass.
void DrawTextSymbol(ViewPort* view, SymbolInstance* symbol);

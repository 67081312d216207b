// Text symbols and the text block that they and the shapes built on them (rectangle,
// ellipse, oval) carry after the common symbol fields: creation, the text's storage, font,
// style and alignment, sizing to the text, drawing, and the text-extent helpers that size a
// rectangle to a text. A text symbol holds exactly one font reference from creation until
// its data is freed, whatever the font changes in between.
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
// Left and top: texts the editor and the clipboard make from memory blocks.
#define TEXT_FLAGS_FROM_BLOCK 529
// Text flag bits beyond the two alignment nibbles.
#define TEXT_FLAG_SINGLE_LINE 0x100
#define TEXT_FLAG_NO_CLIP 0x400
#define TEXT_FLAG_OPAQUE 0x800
#define TEXT_FLAG_WORD_WRAP 0x1000
// Inset of a shape's text from its outline, and the margins sizing adds round a text.
#define SHAPE_TEXT_INSET_X 400
#define SHAPE_TEXT_INSET_Y 300

// The storage kind (1: small-block heap) of the next created text symbol only.
void SetNextTextStorageKind(int flag);
// Adds the text kind; the font (none: the default text font) gains one reference. None
// without a rect.
SymbolInstance* CreateTextSymbol(const LogRect* rect, LPCSTR text, HFONT font, DWORD textFlags);
// The symbol takes the block over, keeps it locked as its text and frees it with itself.
SymbolInstance* CreateTextSymbolFromBlock(const LogRect* rect, HGLOBAL block, HFONT font, DWORD textFlags);

// The text block of a symbol with the text kind, or none.
TextBlock* GetSymbolTextBlock(SymbolInstance* symbol);
const TextBlock* GetSymbolTextBlock(const SymbolInstance* symbol);
// An empty or missing text removes the text (0 when there was none). When the storage cannot
// grow the old text stays and the result is 0.
int SetTextSymbolText(SymbolInstance* symbol, LPCSTR text);
// The text, or none.
LPCSTR GetTextSymbolText(const SymbolInstance* symbol);
int SetTextSymbolFont(SymbolInstance* symbol, HFONT font);
// Style bits: 1 regular, 2 bold, 4 italic, 8 underline, 16 strike-out.
int SetTextSymbolFontStyle(ViewPort* view, SymbolInstance* symbol, DWORD style, int redraw);
// A non-zero low nibble replaces the horizontal alignment, non-zero bits 0xF0 the vertical.
int SetTextSymbolAlignment(ViewPort* view, SymbolInstance* symbol, DWORD alignment, int redraw);
// The text's size plus 300/150 units a side for texts, 800/600 for shapes, about the
// rectangle's centre; the symbol's own rect without a text or a device context.
int TextSizeToFit(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
int TextNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect);
void TextFreeData(SymbolInstance* symbol);
// The text inside the symbol's rect, in its font and text colour; nothing in a shadow pass.
void DrawTextSymbol(ViewPort* view, SymbolInstance* symbol);

// A rectangle given a text's size about its own centre, then normalised: the layout size
// (at 100 % except on printers) or the zoomed extent taken back to logical units.
int FitRectToTextLayout(ViewPort* view, LPCSTR text, HFONT font, LogRect* rect);
int FitRectToTextExtent(ViewPort* view, LPCSTR text, HFONT font, LogRect* rect);
int FitRectToTextBlockLayout(ViewPort* view, HGLOBAL block, HFONT font, LogRect* rect);
int FitRectToTextBlockExtent(ViewPort* view, HGLOBAL block, HFONT font, LogRect* rect);

namespace tq {
// Forgets a storage kind set for a next text symbol that never came.
void ResetTextSymbolState();
}  // namespace tq

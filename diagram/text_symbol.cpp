/*
 * Creates text symbols and manages the text block that text-bearing symbols carry: its storage,
 * font, alignment, measured size and drawing. Nearly every operation goes through
 * GetSymbolTextBlock, which gives nothing for a symbol without the text kind bit, so such symbols
 * are left untouched. Text storage comes from the small-block heap functions, and the kind and
 * heap they report must stay beside the pointer, because growing and freeing need all three. A
 * file-wide storage kind is set ahead of a creation and used up by it. The fitting helpers share
 * one routine and differ only in the measuring function passed in.
 */
#include "diagram/text_symbol.h"

#include <cstdlib>
#include <cstring>

#include "diagram/views/view_drawing.h"
#include "diagram/views/view_text.h"
#include "foundation/font_table.h"
#include "foundation/small_block_heap.h"
#include "platform/kernel/memory.h"

namespace {

// One-shot request set by SetNextTextStorageKind; 0 when nothing is pending.
int g_nextStorageKind = 0;

// Reading clears the request, so it cannot leak into a second symbol.
int TakeNextStorageKind() {
    const int kind = g_nextStorageKind;
    g_nextStorageKind = 0;
    return kind;
}

// The font or the default text font, with the one reference the symbol keeps.
HFONT HoldFont(HFONT font) {
    if (font == nullptr)
        font = GetDefaultTextFont();
    if (font != nullptr)
        AddFontReference(font);
    return font;
}

SymbolInstance* NewTextSymbol(const LogRect* rect, HFONT font, DWORD textFlags, int storageKind) {
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_TEXT, rect);
    if (symbol == nullptr)
        return nullptr;
    // The block is emptied before it is filled: with a null text pointer the first
    // SetTextSymbolText allocates instead of reallocating. The text kind bit is left to the
    // callers.
    TextBlock* block = &reinterpret_cast<TextSymbol*>(symbol)->text;
    *block = TextBlock{};
    block->storageKind = static_cast<DWORD>(storageKind);
    block->font = HoldFont(font);
    block->textFlags = textFlags;
    return symbol;
}

using MeasureFn = int (*)(ViewPort*, HFONT, LPCSTR, LONG*, LONG*);

// The rect is both input and output: only its centre matters on entry. It is left as it was when
// an argument is missing or the measuring fails.
int FitRect(ViewPort* view, LPCSTR text, HFONT font, LogRect* rect, MeasureFn measure) {
    if (view == nullptr || text == nullptr || rect == nullptr)
        return 0;
    LONG width = 0, height = 0;
    if (!measure(view, font, text, &width, &height))
        return 0;
    SetLogRectWidthAboutCentre(rect, std::abs(width));
    SetLogRectHeightAboutCentre(rect, std::abs(height));
    NormalizeLogRect(rect);
    return 1;
}

int FitRectToBlock(ViewPort* view, HGLOBAL block, HFONT font, LogRect* rect, MeasureFn measure) {
    if (view == nullptr || block == nullptr || rect == nullptr)
        return 0;
    // The text is readable only while the block is locked, so the lock spans the whole measurement
    // and is dropped whether or not that succeeds.
    auto* text = static_cast<LPCSTR>(GlobalLock(block));
    if (text == nullptr)
        return 0;
    const int result = FitRect(view, text, font, rect, measure);
    GlobalUnlock(block);
    return result;
}

}  // namespace

TextBlock* GetSymbolTextBlock(SymbolInstance* symbol) {
    // The cast below holds only for symbols laid out with a text block after the head; the kind
    // bit is the sole test for that.
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_TEXT))
        return nullptr;
    return &reinterpret_cast<TextSymbol*>(symbol)->text;
}

const TextBlock* GetSymbolTextBlock(const SymbolInstance* symbol) {
    return GetSymbolTextBlock(const_cast<SymbolInstance*>(symbol));
}

void SetNextTextStorageKind(int flag) {
    g_nextStorageKind = flag;
}

SymbolInstance* CreateTextSymbol(const LogRect* rect, LPCSTR text, HFONT font, DWORD textFlags) {
    // Taken before the rect is checked, so a creation that fails also uses up the pending kind.
    const int storageKind = TakeNextStorageKind();
    if (rect == nullptr)
        return nullptr;
    SymbolInstance* symbol = NewTextSymbol(rect, font, textFlags, storageKind);
    if (symbol == nullptr)
        return nullptr;
    // The bit must be set before the text is: SetTextSymbolText finds no text block without it and
    // would store nothing.
    symbol->kind |= SYMBOL_KIND_TEXT;
    if (text != nullptr)
        SetTextSymbolText(symbol, text);
    return symbol;
}

SymbolInstance* CreateTextSymbolFromBlock(const LogRect* rect, HGLOBAL block, HFONT font, DWORD textFlags) {
    // The result is dropped on purpose of the one-shot rule: this symbol uses kind 0, and a
    // pending request must not reach the next one.
    TakeNextStorageKind();
    if (rect == nullptr)
        return nullptr;
    SymbolInstance* symbol = NewTextSymbol(rect, font, textFlags, 0);
    if (symbol == nullptr)
        return nullptr;
    symbol->kind = SYMBOL_KIND_TEXT;
    // The block stays locked for the symbol's life: it is the text's storage from now on.
    if (block != nullptr)
        reinterpret_cast<TextSymbol*>(symbol)->text.text = static_cast<LPSTR>(GlobalLock(block));
    return symbol;
}

int SetTextSymbolText(SymbolInstance* symbol, LPCSTR text) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return 0;
    // Removal clears the heap with the pointer but leaves the storage kind, so a later text is
    // requested with the same kind.
    if (text == nullptr || text[0] == '\0') {
        if (block->text == nullptr)
            return 0;
        FreeSmallBlock(block->text, static_cast<int>(block->storageKind), block->heap);
        block->text = nullptr;
        block->heap = nullptr;
        return 1;
    }
    const SIZE_T size = std::strlen(text) + 1;
    // Kind and heap are passed as local copies because the allocator may change them. They go back
    // into the block only after success; until then the block still describes the old storage.
    int kind = static_cast<int>(block->storageKind);
    HANDLE heap = block->heap;
    void* storage = block->text != nullptr ? ReallocSmallBlock(block->text, size, &kind, &heap)
                                           : AllocSmallBlock(size, &kind, &heap);
    // A storage that cannot grow still holds the old text, which the symbol keeps.
    if (storage == nullptr)
        return 0;
    std::memcpy(storage, text, size);
    block->text = static_cast<LPSTR>(storage);
    block->storageKind = static_cast<DWORD>(kind);
    block->heap = heap;
    MarkSymbolModified(symbol);
    return 1;
}

LPCSTR GetTextSymbolText(const SymbolInstance* symbol) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    return block != nullptr ? block->text : nullptr;
}

int SetTextSymbolFont(SymbolInstance* symbol, HFONT font) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr || font == nullptr)
        return 0;
    // Replacing a font by itself is skipped, so the symbol's single reference stays as it is.
    if (font != block->font)
        block->font = ReplaceFontReference(block->font, font);
    return 1;
}

int SetTextSymbolFontStyle(ViewPort* view, SymbolInstance* symbol, DWORD style, int redraw) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return 0;
    FontDescriptor desc{};
    // A result of 0 means only that the symbol has no text block. A style already in place, or a
    // font that cannot be described or acquired, gives 1 with nothing changed.
    if (!DescribeFont(block->font, &desc) || desc.style == style)
        return 1;
    desc.style = style;
    HFONT font = AcquireFont(&desc);
    if (font == nullptr || font == block->font)
        return 1;
    block->font = ReplaceFontReference(block->font, font);
    MarkSymbolModified(symbol);
    if (redraw && view != nullptr)
        DrawSymbolIfVisible(view, symbol);
    return 1;
}

int SetTextSymbolAlignment(ViewPort* view, SymbolInstance* symbol, DWORD alignment, int redraw) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return 0;
    // Each nibble is replaced on its own and a zero nibble means keep. With flags 0x22, an
    // alignment of 0x01 gives 0x21 and one of 0x10 gives 0x12; the bits above 0xFF are not
    // touched.
    if (alignment & 0x0F)
        block->textFlags = (block->textFlags & ~0x0Fu) | (alignment & 0x0F);
    if (alignment & 0xF0)
        block->textFlags = (block->textFlags & ~0xF0u) | (alignment & 0xF0);
    if (redraw && view != nullptr)
        DrawSymbolIfVisible(view, symbol);
    return 1;
}

int TextSizeToFit(ViewPort* view, SymbolInstance* symbol, LogRect* rect) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    if (view == nullptr || block == nullptr || rect == nullptr)
        return 0;
    // All three failures fall back to the symbol's own rect and still return 1, so the caller gets
    // a usable rect whenever its arguments are valid.
    if (block->text == nullptr || view->context.dc == nullptr ||
        !FitRectToTextLayout(view, block->text, block->font != nullptr ? block->font : GetDefaultTextFont(),
                             rect)) {
        *rect = symbol->rect;
        return 1;
    }
    // The margins go on each side: a measured width of 2000 becomes 2600 for a text symbol and
    // 3600 for a shape.
    if (symbol->classId == SYMBOL_CLASS_TEXT)
        InflateLogRect(rect, 300, 150);
    else
        InflateLogRect(rect, 800, 600);
    return 1;
}

int TextNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect) {
    return TextSizeToFit(view, symbol, rect);
}

void TextFreeData(SymbolInstance* symbol) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return;
    if (block->text != nullptr)
        FreeSmallBlock(block->text, static_cast<int>(block->storageKind), block->heap);
    // Pointers are cleared after freeing, so a second call finds nothing to free or release.
    block->text = nullptr;
    block->heap = nullptr;
    if (block->font != nullptr)
        ReleaseFont(block->font);
    block->font = nullptr;
}

void DrawTextSymbol(ViewPort* view, SymbolInstance* symbol) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    if (view == nullptr || block == nullptr || block->text == nullptr || IsViewShadowPass(view))
        return;
    SelectViewPen(view, symbol->pen);
    SetViewTextColor(view, symbol->textColor);
    HGDIOBJ previous = SelectViewFont(view, block->font != nullptr ? block->font : GetDefaultTextFont());
    SetViewBackMode(view, TRANSPARENT);
    LogRect area;
    GetSymbolBounds(symbol, &area);
    if (symbol->classId != SYMBOL_CLASS_TEXT) {
        // Normalising comes first, since a negative inflation shrinks a rect only when its edges
        // are in order.
        NormalizeLogRect(&area);
        InflateLogRect(&area, -SHAPE_TEXT_INSET_X, -SHAPE_TEXT_INSET_Y);
    }
    DrawViewText(view, &area, block->text, -1, block->textFlags);
    // The view's font is restored only if the selection above reported a previous one.
    if (previous != nullptr)
        RestoreViewFont(view);
}

int FitRectToTextLayout(ViewPort* view, LPCSTR text, HFONT font, LogRect* rect) {
    return FitRect(view, text, font, rect, LayoutViewText);
}

int FitRectToTextExtent(ViewPort* view, LPCSTR text, HFONT font, LogRect* rect) {
    return FitRect(view, text, font, rect, GetViewTextExtent);
}

int FitRectToTextBlockLayout(ViewPort* view, HGLOBAL block, HFONT font, LogRect* rect) {
    return FitRectToBlock(view, block, font, rect, LayoutViewText);
}

int FitRectToTextBlockExtent(ViewPort* view, HGLOBAL block, HFONT font, LogRect* rect) {
    return FitRectToBlock(view, block, font, rect, GetViewTextExtent);
}

namespace tq {

void ResetTextSymbolState() {
    g_nextStorageKind = 0;
}

}  // namespace tq

#include "diagram/text_symbol.h"

#include <cstring>

#include "diagram/view_drawing.h"
#include "foundation/font_table.h"
#include "foundation/small_block_heap.h"

TextBlock* GetSymbolTextBlock(SymbolInstance* symbol) {
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_TEXT))
        return nullptr;
    return &reinterpret_cast<TextSymbol*>(symbol)->text;
}

const TextBlock* GetSymbolTextBlock(const SymbolInstance* symbol) {
    return GetSymbolTextBlock(const_cast<SymbolInstance*>(symbol));
}

int SetTextSymbolText(SymbolInstance* symbol, LPCSTR text) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return 0;
    if (text == nullptr || text[0] == '\0') {
        if (block->text == nullptr)
            return 0;
        FreeSmallBlock(block->text, static_cast<int>(block->storageKind), block->heap);
        block->text = nullptr;
        block->heap = nullptr;
        return 1;
    }
    const SIZE_T size = std::strlen(text) + 1;
    int kind = static_cast<int>(block->storageKind);
    HANDLE heap = block->heap;
    void* storage = block->text != nullptr ? ReallocSmallBlock(block->text, size, &kind, &heap)
                                           : AllocSmallBlock(size, &kind, &heap);
    if (storage == nullptr)
        return 0;
    std::memcpy(storage, text, size);
    block->text = static_cast<LPSTR>(storage);
    block->storageKind = static_cast<DWORD>(kind);
    block->heap = heap;
    return 1;
}

void TextFreeData(SymbolInstance* symbol) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return;
    if (block->text != nullptr)
        FreeSmallBlock(block->text, static_cast<int>(block->storageKind), block->heap);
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
    HGDIOBJ previous = SelectViewFont(view, block->font != nullptr ? block->font : GetDefaultTextFont());
    SetViewTextColor(view, symbol->textColor);
    SetViewBackMode(view, TRANSPARENT);
    DrawViewText(view, &symbol->rect, block->text, -1, block->textFlags);
    if (previous != nullptr)
        RestoreViewFont(view);
}

void SetNextTextStorageKind(int) {}
SymbolInstance* CreateTextSymbol(const LogRect*, LPCSTR, HFONT, DWORD) {
    return nullptr;
}
SymbolInstance* CreateTextSymbolFromBlock(const LogRect*, HGLOBAL, HFONT, DWORD) {
    return nullptr;
}
LPCSTR GetTextSymbolText(const SymbolInstance* symbol) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    return block != nullptr ? block->text : nullptr;
}
int SetTextSymbolFont(SymbolInstance*, HFONT) {
    return 0;
}
int SetTextSymbolFontStyle(ViewPort*, SymbolInstance*, DWORD, int) {
    return 0;
}
int SetTextSymbolAlignment(ViewPort*, SymbolInstance*, DWORD, int) {
    return 0;
}
int TextSizeToFit(ViewPort*, SymbolInstance*, LogRect*) {
    return 0;
}
int TextNaturalSize(ViewPort*, SymbolInstance*, LogRect*) {
    return 0;
}
int FitRectToTextLayout(ViewPort*, LPCSTR, HFONT, LogRect*) {
    return 0;
}
int FitRectToTextExtent(ViewPort*, LPCSTR, HFONT, LogRect*) {
    return 0;
}
int FitRectToTextBlockLayout(ViewPort*, HGLOBAL, HFONT, LogRect*) {
    return 0;
}
int FitRectToTextBlockExtent(ViewPort*, HGLOBAL, HFONT, LogRect*) {
    return 0;
}

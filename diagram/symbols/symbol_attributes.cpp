/*
 * Changes a symbol's pen, brush, font and text colour, and copies symbols. The SetSymbol functions
 * find the operation in the symbol's class record, call it and mark the symbol modified; the
 * SymbolDefault functions are the implementations a class record can point to, and they handle
 * references and drawing but never mark. Copying runs through the same setters with no view and no
 * redraw, so the copy takes its own references to pen, brush and font.
 */
#include "diagram/symbols/symbol_attributes.h"

#include "diagram/point_list_symbol.h"
#include "diagram/shape_symbols.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/small_block_heap.h"
#include "foundation/string_utils.h"

namespace {

// Gives nullptr for a null symbol or one without a registered class, so callers need only this
// check and one on the single operation they use.
const SymbolClassOps* OpsOf(SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr ? &cls->ops : nullptr;
}

// Draws the symbol in its new state without erasing the old one. A hidden symbol keeps the new
// attribute and shows it once it is visible again.
void DrawIfAsked(ViewPort* view, SymbolInstance* symbol, int redraw) {
    if (redraw && view != nullptr && !(symbol->display & SYMBOL_HIDDEN))
        DrawSymbolIfVisible(view, symbol);
}

// A pen like the current one with one property replaced; none when it already has it.
HPEN PenWithChange(HPEN current, ULONG_PTR value, int what) {
    PenRecord pen{};
    // A pen that can't be described starts from style 1, colour 0x0000FF and width 0, so that one
    // changed property still gives a complete pen.
    if (!DescribePen(current, &pen)) {
        pen.style = 1;
        pen.color = 0x0000FF;
        pen.width = 0;
    }
    const auto v = static_cast<DWORD>(value);
    switch (what) {
        case PEN_CHANGE_STYLE:
            // The test on current matters when the symbol has no pen: asking for style 1 then
            // equals the fallback above, yet a real pen must still be acquired.
            if (pen.style == v && current != nullptr)
                return nullptr;
            pen.style = v;
            break;
        case PEN_CHANGE_COLOR:
            if (pen.color == v && current != nullptr)
                return nullptr;
            pen.color = v;
            break;
        default:
            if (pen.width == static_cast<LONG>(v) && current != nullptr)
                return nullptr;
            pen.width = static_cast<LONG>(v);
            break;
    }
    // The result carries a reference that the caller has to release once the symbol has taken its
    // own.
    return AcquirePen(static_cast<int>(pen.style), pen.color, pen.width);
}

}  // namespace

// The meaning of value depends on what: a style, colour or width for 1 to 3, otherwise a pen
// handle cast to an integer. A class without the operation gives 0 and the symbol stays unmarked.
int SetSymbolPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->SetPen == nullptr)
        return 0;
    const int changed = ops->SetPen(view, symbol, value, what, redraw);
    if (changed)
        MarkSymbolModified(symbol);
    return changed;
}

int SetSymbolBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->SetBrush == nullptr)
        return 0;
    const int changed = ops->SetBrush(view, symbol, brush, redraw);
    if (changed)
        MarkSymbolModified(symbol);
    return changed;
}

int SetSymbolFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->SetFont == nullptr)
        return 0;
    const int changed = ops->SetFont(view, symbol, font, redraw);
    if (changed)
        MarkSymbolModified(symbol);
    return changed;
}

void SetSymbolTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->SetTextColor == nullptr)
        return;
    ops->SetTextColor(view, symbol, color, redraw);
    MarkSymbolModified(symbol);
}

// The class operation takes no redraw argument, so drawing is done here, and only after it reports
// a change.
void ApplySymbolClassSettings(ViewPort* view, SymbolInstance* symbol, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->ApplyClassSettings == nullptr)
        return;
    if (!ops->ApplyClassSettings(view, symbol))
        return;
    MarkSymbolModified(symbol);
    DrawIfAsked(view, symbol, redraw);
}

HFONT GetSymbolFont(SymbolInstance* symbol) {
    const SymbolClassOps* ops = OpsOf(symbol);
    return ops != nullptr && ops->GetFont != nullptr ? ops->GetFont(symbol) : nullptr;
}

// Reduces the ways to name a pen to one handle in next, then swaps it in. A null handle gives 0
// and leaves the present pen, so a pen can't be removed this way, unlike a brush or font.
int SymbolDefaultSetPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw) {
    if (symbol == nullptr)
        return 0;
    HPEN next = nullptr;
    // Only these three cases go through PenWithChange and so own an extra reference; a handle
    // passed in by the caller remains the caller's to release.
    const bool acquired = what == PEN_CHANGE_STYLE || what == PEN_CHANGE_COLOR || what == PEN_CHANGE_WIDTH;
    if (acquired) {
        next = PenWithChange(symbol->pen, value, what);
    } else if (reinterpret_cast<HPEN>(value) != symbol->pen) {
        next = reinterpret_cast<HPEN>(value);
    }
    if (next == nullptr)
        return 0;
    symbol->pen = ReplacePenReference(symbol->pen, next);
    // The symbol holds its own reference now; the one taken to find the pen goes.
    if (acquired)
        ReleasePen(next);
    DrawIfAsked(view, symbol, redraw);
    return 1;
}

// The symbol holds one reference to its brush. Null is a valid value: it releases the old brush
// and leaves the symbol without one.
int SymbolDefaultSetBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw) {
    if (symbol == nullptr || brush == symbol->brush)
        return 0;
    if (brush != nullptr)
        AddBrushReference(brush);
    if (symbol->brush != nullptr)
        ReleaseBrush(symbol->brush);
    symbol->brush = brush;
    DrawIfAsked(view, symbol, redraw);
    return 1;
}

// The font belongs to the text block, not to the symbol itself, so a symbol without a text block
// gives 0.
int SymbolDefaultSetFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return 0;
    if (font == block->font)
        return 1;
    // The new reference is taken before the old one goes, and the block's pointer is replaced only
    // after both.
    if (font != nullptr)
        AddFontReference(font);
    if (block->font != nullptr)
        ReleaseFont(block->font);
    block->font = font;
    DrawIfAsked(view, symbol, redraw);
    return 1;
}

int SymbolDefaultSetTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw) {
    if (symbol == nullptr)
        return 0;
    symbol->textColor = color;
    DrawIfAsked(view, symbol, redraw);
    return 1;
}

HFONT SymbolDefaultGetFont(SymbolInstance* symbol) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    return block != nullptr ? block->font : nullptr;
}

int CopySymbolAttributes(SymbolInstance* target, SymbolInstance* source) {
    if (target == nullptr || source == nullptr)
        return 0;
    // Only the low 16 bits of kind are taken over; the high ones stay the target's. With target
    // 0xABCD0001 and source 0x12340002 the result is 0xABCD0002.
    target->kind = (target->kind & ~0xFFFFu) | (source->kind & 0xFFFFu);
    const DWORD chainBits = SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD;
    // Chain bits describe the target's own place in a chain, so they are kept from the target,
    // while the remaining bits come from the source with the secondary bit cleared.
    target->display = (source->display & ~chainBits & ~static_cast<DWORD>(SYMBOL_SECONDARY)) |
                      (target->display & chainBits);
    target->rect = source->rect;
    target->object = source->object;
    target->objectId = source->objectId;
    // Stored directly as well, so the colour is copied even when the target's class has no
    // SetTextColor operation.
    target->textColor = source->textColor;
    SetSymbolTextColor(nullptr, target, source->textColor, 0);
    SetSymbolBrush(nullptr, target, source->brush, 0);
    // A what of 0 is none of the PEN_CHANGE values, so the pen is passed as a handle and shared by
    // reference.
    SetSymbolPen(nullptr, target, reinterpret_cast<ULONG_PTR>(source->pen), 0, 0);
    if (const TextBlock* from = GetSymbolTextBlock(source)) {
        TextBlock* to = GetSymbolTextBlock(target);
        // The old text must be freed with the storage kind and heap it was allocated with, so this
        // comes before those two fields are reset for the new copy.
        if (to->text != nullptr)
            FreeSmallBlock(to->text, static_cast<int>(to->storageKind), to->heap);
        to->text = from->text != nullptr ? CopyTextToGlobal(from->text) : nullptr;
        to->storageKind = 0;
        to->heap = nullptr;
        to->textFlags = from->textFlags;
        SetSymbolFont(nullptr, target, from->font, 0);
    }
    const PointListSymbol* list = AsPointListSymbol(source);
    PointListSymbol* targetList = AsPointListSymbol(target);
    // The line style is copied for links and for open point lists; a closed list that is no link
    // keeps the target's own style.
    if (list != nullptr && targetList != nullptr &&
        ((source->kind & SYMBOL_KIND_LINK) || !(source->kind & SYMBOL_KIND_CLOSED)))
        targetList->lineStyle = list->lineStyle;
    if (const LineSymbol* line = AsLineSymbol(source)) {
        if (LineSymbol* targetLine = AsLineSymbol(target))
            targetLine->lineEnds = line->lineEnds;
    }
    return 1;
}

SymbolInstance* ShapeCopyConstruct(GraphWindowDocument*, SymbolInstance* symbol, SymbolInstance*,
                                   SymbolInstance*, int) {
    if (symbol == nullptr || (symbol->kind & SYMBOL_KIND_POINT_LIST))
        return nullptr;
    // Creating by class id gives the copy the same class as the source, which is why the oval cast
    // on the copy below can be used without a test.
    SymbolInstance* copy = CreateSymbol(symbol->classId, &symbol->rect);
    if (copy == nullptr)
        return nullptr;
    CopySymbolAttributes(copy, symbol);
    // The oval's corners are part of its shape: a copy without them would look different.
    if (const OvalSymbol* oval = AsOvalSymbol(symbol)) {
        OvalSymbol* to = AsOvalSymbol(copy);
        to->cornerWidth = oval->cornerWidth;
        to->cornerHeight = oval->cornerHeight;
    }
    return copy;
}

// The meaning of newSource, newTarget and flag is left to the class operation. The canCopy setting
// isn't consulted here; IsSymbolCopyable is the call that tests it.
SymbolInstance* CopySymbol(GraphWindowDocument* document, SymbolInstance* symbol, SymbolInstance* newSource,
                           SymbolInstance* newTarget, int flag) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops == nullptr || ops->CopyConstruct == nullptr)
        return nullptr;
    return ops->CopyConstruct(document, symbol, newSource, newTarget, flag);
}

int IsSymbolCopyable(const SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr && cls->canCopy && cls->ops.CopyConstruct != nullptr ? 1 : 0;
}

/*
 * Treats an arrow as a rectangle: bounds, moving, transforming and copying all work on its rect,
 * and a symbol without the arrow bit in its kind is left alone. The view and redraw arguments are
 * not used, so repainting is up to the caller.
 */
#include "diagram/line_decorations.h"

#include "diagram/symbol_attributes.h"

namespace {

bool IsArrow(const SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->kind & SYMBOL_KIND_ARROW) != 0;
}

}  // namespace

int PlaceArrowOnLine(SymbolInstance* line, SymbolInstance* arrow) {
    return line != nullptr && IsArrow(arrow) ? 1 : 0;
}

void DrawArrowSymbol(ViewPort*, SymbolInstance*) {}

void GetArrowSymbolBounds(SymbolInstance* arrow, LogRect* out) {
    if (IsArrow(arrow) && out != nullptr)
        *out = arrow->rect;
}

void MoveArrowSymbolBy(ViewPort*, SymbolInstance* arrow, LONG dx, LONG dy, int) {
    if (IsArrow(arrow))
        OffsetLogRect(&arrow->rect, dx, dy);
}

void TransformArrowSymbol(ViewPort*, SymbolInstance* arrow, const Matrix2x3* matrix, int) {
    // The rect is both source and result, so the transform happens in place.
    if (IsArrow(arrow) && matrix != nullptr)
        TransformRectToDevice(&arrow->rect, &arrow->rect, matrix);
}

SymbolInstance* CopyArrowSymbol(GraphWindowDocument*, SymbolInstance* arrow, SymbolInstance* line, int) {
    if (!IsArrow(arrow) || line == nullptr)
        return nullptr;
    // The copy starts from the same rect and gets the attributes afterwards; without a line to go
    // with, none is created.
    SymbolInstance* copy = CreateSymbol(SYMBOL_CLASS_ARROW, &arrow->rect);
    if (copy == nullptr)
        return nullptr;
    CopySymbolAttributes(copy, arrow);
    PlaceArrowOnLine(line, copy);
    return copy;
}

int PlaceLineStartLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}

int PlaceLineEndLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}

int PlaceLineMiddleLabel(SymbolInstance*, SymbolInstance*) {
    return 1;
}

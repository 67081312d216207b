#include "diagram/arrow_symbols.h"

#include "diagram/symbol_attributes.h"

ArrowSymbol* AsArrowSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_ARROW || !(symbol->kind & SYMBOL_KIND_ARROW))
        return nullptr;
    return reinterpret_cast<ArrowSymbol*>(symbol);
}

int BuildArrowShapes() {
    return 0;
}
const ArrowShapeEntry* GetArrowShapeEntry(int) {
    return nullptr;
}
SymbolInstance* CreateArrowSymbol(SymbolInstance*, int, int) {
    return nullptr;
}
SymbolInstance* CopyArrowSymbol(GraphWindowDocument*, SymbolInstance*, SymbolInstance*, int) {
    return nullptr;
}
int SetLinkStartArrow(SymbolInstance*, int) {
    return 0;
}
int SetLinkEndArrow(SymbolInstance*, int) {
    return 0;
}
int SetLinkMiddleArrow(SymbolInstance*, int) {
    return 0;
}
int GetLineStartArrowShape(SymbolInstance*) {
    return 0;
}
int GetLineEndArrowShape(SymbolInstance*) {
    return 0;
}
int GetLineMiddleArrowShape(SymbolInstance*) {
    return 0;
}
int RemoveLineStartArrow(SymbolInstance*) {
    return 0;
}
int RemoveLineEndArrow(SymbolInstance*) {
    return 0;
}
int RemoveLineMiddleArrow(SymbolInstance*) {
    return 0;
}
int PlaceArrowOnLine(SymbolInstance* line, SymbolInstance* arrow) {
    return line != nullptr && AsArrowSymbol(arrow) != nullptr ? 1 : 0;
}
int OrientArrowSymbol(SymbolInstance*, const POINT*, const POINT*) {
    return 0;
}
int LayArrowShape(SymbolInstance*, const POINT*, const POINT*) {
    return 0;
}
void UpdateArrowBounds(SymbolInstance*) {}
int DeleteArrowSymbol(SymbolInstance*) {
    return 0;
}
void DrawArrowSymbol(ViewPort*, SymbolInstance*) {}
void GetArrowSymbolBounds(SymbolInstance* arrow, LogRect* out) {
    if (AsArrowSymbol(arrow) != nullptr && out != nullptr)
        *out = arrow->rect;
}
int ArrowSetPen(ViewPort*, SymbolInstance*, ULONG_PTR, int, int) {
    return 0;
}
void MoveArrowSymbolBy(ViewPort*, SymbolInstance* arrow, LONG dx, LONG dy, int) {
    if (AsArrowSymbol(arrow) != nullptr)
        OffsetLogRect(&arrow->rect, dx, dy);
}
void TransformArrowSymbol(ViewPort*, SymbolInstance* arrow, const Matrix2x3* matrix, int) {
    if (AsArrowSymbol(arrow) != nullptr && matrix != nullptr)
        TransformRectToDevice(&arrow->rect, &arrow->rect, matrix);
}

namespace tq {
void ResetArrowShapeState() {}
}  // namespace tq

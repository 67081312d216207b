/*
 * Gives checked access to the point data behind a common symbol pointer, and uses it to free the
 * arrays, record a link's two ends and append points. Each of these goes through AsPointListSymbol
 * first and does nothing for a null symbol or one without the point-list kind.
 */
#include "diagram/point_list_symbol.h"

PointListSymbol* AsPointListSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_POINT_LIST))
        return nullptr;
    // The common symbol is the first member of PointListSymbol, so both share one address.
    return reinterpret_cast<PointListSymbol*>(symbol);
}

const PointListSymbol* AsPointListSymbol(const SymbolInstance* symbol) {
    return AsPointListSymbol(const_cast<SymbolInstance*>(symbol));
}

void PointListFreeData(SymbolInstance* symbol) {
    if (PointListSymbol* list = AsPointListSymbol(symbol)) {
        ClearArray(&list->points);
        ClearArray(&list->savedPoints);
    }
}

int AttachLinkEnds(SymbolInstance* link, SymbolInstance* source, SymbolInstance* target) {
    PointListSymbol* list = AsPointListSymbol(link);
    if (list == nullptr || source == nullptr || target == nullptr)
        return 0;
    list->startHandle = source->handle;
    list->endHandle = target->handle;
    return 1;
}

int AddSymbolPoints(SymbolInstance* symbol, const POINT* points, int count) {
    PointListSymbol* list = AsPointListSymbol(symbol);
    if (list == nullptr || points == nullptr || count <= 0)
        return 0;
    // Room for the whole batch is reserved first, so a failure returns before any point is
    // appended: 3 points and 2 new ones ask for 5.
    if (!ReserveArray(&list->points, list->points.count + count))
        return 0;
    for (int i = 0; i < count; ++i)
        AppendArrayElement(&list->points, &points[i]);
    return 1;
}

// Links are attached through lists that no symbol carries yet: nothing follows.
void ShowAttachedLinks(ViewPort*, SymbolInstance*) {}
void EraseAttachedLinks(ViewPort*, SymbolInstance*) {}
void DeleteAttachedLinks(SymbolInstance*) {}
int DeleteAttachedLinksWithUndo(ViewPort*, SymbolInstance*, int) {
    return 0;
}
void FollowSymbolMove(ViewPort*, SymbolInstance*, LONG, LONG, int) {}
void FollowSymbolTransform(ViewPort*, SymbolInstance*, const Matrix2x3*, int) {}

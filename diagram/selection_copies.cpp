#include "diagram/selection_copies.h"

int DuplicateSelection(HWND, GraphWindowDocument*) {
    return 1;
}

int AddSymbolsForSelectedObjects(HWND, GraphWindowDocument*) {
    return 1;
}

void OffsetLinkPoints(SymbolInstance*, LONG, LONG, int, int) {}

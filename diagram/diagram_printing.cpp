#include "diagram/diagram_printing.h"

int PrintDiagram(HWND, const char*, SymbolInstance*, float, int) {
    return 0;
}

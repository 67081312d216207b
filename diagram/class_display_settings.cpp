#include "diagram/class_display_settings.h"

int ApplyClassDisplaySettings(GraphWindowDocument*, DynArray*) {
    return 0;
}

int ApplyClassDefaultsToGraph(GraphWindowDocument*, SymbolInstance*) {
    return 1;
}

int ApplyClassColoursToSymbols(GraphWindowDocument*, SymbolInstance*, DynArray*, int) {
    return 1;
}

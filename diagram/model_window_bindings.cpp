#include "diagram/model_window_bindings.h"

int AskSaveModelChanges(HWND, GraphWindowDocument*) {
    return 7;
}
DiagramModel* FindSubModelByName(DiagramModel* model, const char*) {
    return model;
}
void UnbindSymbolObject(SymbolInstance*) {}
int DeleteObjectSymbol(SymbolInstance*) {
    return 0;
}
int DeleteObjectLinkSymbol(SymbolInstance*) {
    return 0;
}
int DetachObjectFromSubModel(DiagramModel*, int, GraphicObject*, int) {
    return 0;
}

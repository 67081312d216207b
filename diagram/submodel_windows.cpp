#include "diagram/submodel_windows.h"

int RefreshObjectSymbol(SymbolInstance*) {
    return 0;
}
int RefreshObjectSymbols(GraphicObject*) {
    return 0;
}
int ShowObjectSymbolInModel(GraphicObject*, DiagramModel*) {
    return 0;
}
int HideObjectSymbolInModel(GraphicObject*, DiagramModel*) {
    return 0;
}
int RevealObjectSymbolInModel(GraphicObject*, DiagramModel*) {
    return 0;
}
void AttachSubModelWindow(HWND, HWND) {}
HWND ShowSubModelWindow(HWND, HWND, DiagramModel*, DiagramModel*, GraphWindowCreator) {
    return nullptr;
}
HWND OpenSubModelByChoice(HWND, HWND, DiagramModel*, GraphWindowCreator) {
    return nullptr;
}
int DeleteSubModelByChoice(HWND, DiagramModel*) {
    return 0;
}
int ShowSubModelSymbols(HWND, DiagramModel*) {
    return 0;
}
int HideSubModelSymbols(HWND, DiagramModel*) {
    return 0;
}
int SelectSubModelSymbols(HWND, DiagramModel*) {
    return 0;
}
HWND CopySelectionToModelWindow(HWND, HWND, DiagramModel*, GraphWindowCreator, int) {
    return nullptr;
}
HWND CreateSubModelWindowFromSelection(HWND, HWND, GraphWindowCreator) {
    return nullptr;
}
int CopySelectionToWindow(HWND, HWND, int) {
    return 0;
}
SymbolInstance* CopySymbolToModel(SymbolInstance*, GraphWindowDocument*, DiagramModel*, SymbolInstance*,
                                  SymbolInstance*) {
    return nullptr;
}
SymbolInstance* CopyLinkToModel(SymbolInstance*, GraphWindowDocument*, ViewPort*, DiagramModel*,
                                SymbolInstance*, SymbolInstance*) {
    return nullptr;
}
void CopyGroupLinksToModel(SymbolInstance*, GraphWindowDocument*, ViewPort*, DiagramModel*, SymbolInstance*,
                           SymbolInstance*) {}
SymbolInstance* FindCopiedSymbol(DiagramModel*, SymbolInstance*) {
    return nullptr;
}
int EditSubModelObjects(HWND, GraphWindowDocument*, const char*, DWORD, SubModelRefreshCallback) {
    return 0;
}

#include "diagram/submodel_commands.h"

HWND OpenSubModelFromSelection(HWND, GraphWindowDocument*, GraphWindowCreator) {
    return nullptr;
}

DiagramModel* CreateSubModel(HWND, GraphWindowDocument*, SubModelCreator) {
    return nullptr;
}

HWND OpenSubModelWindow(HWND, GraphWindowDocument*, DiagramModel*, DiagramModel*, GraphWindowCreator) {
    return nullptr;
}

HWND OpenSubModelByList(HWND, GraphWindowDocument*, DiagramModel*, GraphWindowCreator) {
    return nullptr;
}

BOOL ListSubModels(HWND, GraphWindowDocument*, DiagramModel*) {
    return FALSE;
}

HWND CopySelectionToModel(HWND, GraphWindowDocument*, DiagramModel*, GraphWindowCreator, BOOL) {
    return nullptr;
}

BOOL ShowOrHideSubModelSymbols(HWND, GraphWindowDocument*, DiagramModel*, BOOL) {
    return FALSE;
}

BOOL SelectSubModelSymbolsCommand(HWND, GraphWindowDocument*, DiagramModel*) {
    return FALSE;
}

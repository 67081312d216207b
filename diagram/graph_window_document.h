// The data of a graph editor window: the graph and model it shows, its view, its tools and
// options, and the undo record of its last command. The window itself is the editor's.
#pragma once

#include "diagram/undo.h"
#include "diagram/views/view_data.h"

struct DiagramModel;

struct GraphWindowDocument {
    WindowDataHeader header;
    GraphWindowDocument* owningDocument;  // the document that owns this one; itself after set-up
    HWND window;
    HWND viewWindow;
    ViewData* viewData;
    HWND toolBoxWindow;
    LONG currentTool;
    LONG classTool;
    LONG toolParameter;
    HCURSOR toolCursor;
    SymbolInstance* graph;
    SHORT gestureCode;
    SymbolInstance* currentSymbol;
    LONG temporaryGroupFlag;
    LONG centredOption;
    LONG constrainOption;
    LONG shadowNewShapes;
    LONG autoAdjust;
    LONG adjustScale1;
    LONG lineStyle;
    LONG reserved;
    UndoRecord undo;  // its owner is this document
    DiagramModel* model;
    DWORD modelCaptionId;
    DWORD untitledModelCaptionId;
    DWORD subModelCaptionId;
    DWORD untitledSubModelCaptionId;
    HWND (*windowCreator)(HWND frame);
    DiagramModel* (*subModelCreator)(int unused);
    LONG applicationWords[8];
    LONG lastWord;
};

// The owning document, or the document itself when it has none.
GraphWindowDocument* GetOwningDocument(GraphWindowDocument* document);
// The view port of the document's view, or none.
ViewPort* GetDocumentViewPort(GraphWindowDocument* document);
namespace tq {
// The group tool's temporary group while it stands, selected, for the selection (its members
// are then unselected); none otherwise.
SymbolInstance* SelectedTemporaryGroup(GraphWindowDocument* document);
}  // namespace tq

// The view port of the window showing the graph a symbol lies in, or none: where a symbol
// is repainted outside a window operation.
ViewPort* GetSymbolGraphViewPort(SymbolInstance* symbol);

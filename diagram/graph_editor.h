// The graph editor window, class QelGraphEdt: a document window whose client area is one
// QelView showing one graph of one diagram model. The program that embeds the editor
// registers the class with InitGraphEdtHandlerTable as its class initialiser, allocates a
// GraphWindowDocument as each window's data in its own creation slot, calls
// InitGraphWindowDocument, fills the caption ids and the hooks it wants, and attaches a model
// and a graph. Tools and gestures are in graph_editor_tools.h, the context menu, keys and
// status text in graph_editor_popup.h.
#pragma once

#include "diagram/graph_window_document.h"

#define GRAPH_EDITOR_CLASS "QelGraphEdt"

// The application's hooks, kept in the state words of the class's handler table; each is
// called only when set.
struct EditorHookTable {
    SymbolInstance* (*pointToolCreator)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                                        DynArray* points, LONG toolParameter);
    int (*linkStartCheck)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                          SymbolInstance* symbol, LONG toolParameter);
    int (*linkCheck)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                     SymbolInstance* source, SymbolInstance* target, LONG toolParameter);
    int (*relinkCheck)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                       SymbolInstance* link, SymbolInstance* newEnd, const POINT* point, int firstEnd);
    SymbolInstance* (*linkCreator)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                                   SymbolInstance* source, SymbolInstance* target, const POINT* points,
                                   int count, LONG toolParameter);
    void (*customTool)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                       SymbolInstance* symbol);
    void (*doubleClick)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                        SymbolInstance* symbol);
    int (*popupTrimming)(GraphWindowDocument* document, HMENU popup, SymbolInstance* symbol);
    void (*afterMove)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                      SymbolInstance* group, LONG dx, LONG dy);
    void (*afterResize)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                        SymbolInstance* symbol, const Matrix2x3* matrix);
    void (*afterColumnResize)(GraphWindowDocument* document, ViewPort* view, SymbolInstance* graph,
                              SymbolInstance* table, LONG column, LONG applied, int rightEdge);
};

// The hooks of the window's class, or none for a window of another class.
EditorHookTable* GetEditorHooks(HWND window);

void InitGraphEdtHandlerTable(HWND window);
// An MDI child of the frame's MDI client, or a top-level window for frame 0.
HWND CreateGraphWindow(HWND frame);
GraphWindowDocument* GetGraphEdtData(HWND window);

// A menu or accelerator table that does not load is simply not attached; with noOwnMenu
// neither is attached, but both are recorded in the document.
int SetUpDiagramEditorMenus(int noOwnMenu, GraphWindowDocument* document, HWND window, int menuId,
                            int acceleratorId);
int InitGraphWindowDocument(int noOwnMenu, GraphWindowDocument* document, HWND window, int menuId,
                            int acceleratorId);

// Captions from the document's templates, with "@MODLNAME" set to the model's name.
void SetModelWindowCaption(DiagramModel* model);
void UpdateModelWindowCaption(HWND window);
void AppendSubModelCaption(HWND window, DiagramModel* subModel);

// Empties the window's root model and graph, its sub-models and their windows included; a
// sub-model window only ends its pending undo. 0 without view, graph or model.
int ClearModelWindowContents(GraphWindowDocument* document, int eraseFlag);

void CopyEditorOptions(GraphWindowDocument* target, GraphWindowDocument* source);
void ShareEditorOptions(GraphWindowDocument* document);
int GetConfirmDelete();
int SetConfirmDelete(int flag);

void InitUndoRecord(UndoRecord* record);
void ClearUndoRecord(UndoRecord* record);

// Binding the window to its model and its graph; 0 when there is nothing to change.
int AttachModelToWindow(GraphWindowDocument* document, DiagramModel* model);
int AttachGraphToWindow(GraphWindowDocument* document, SymbolInstance* graph);

namespace tq {
// Back to ConfirmDelete on (between tests).
void ResetGraphEditorState();
}  // namespace tq

// Work across the windows of a root model and its sub-models: refreshing, showing, hiding
// and revealing an object's symbol in a model's window, making a new window's model a
// sub-model, opening, deleting and showing, hiding or selecting sub-models chosen in a
// list, copying or moving the selection into another model's window, and choosing the
// objects of a sub-model. An operation that needs a window does nothing when the model has
// no graph or the graph no window.
#pragma once

#include "diagram/graph_editor.h"

namespace tq {
class LinkInsertion;
}

struct GraphicObject;

// The application's window creator: (frame) -> new graph editor window, or 0.
typedef HWND (*GraphWindowCreator)(HWND frame);
// Called after a sub-model's objects changed; non-zero asks for a zoom to the whole graph.
typedef int (*SubModelRefreshCallback)(HWND owner, GraphWindowDocument* document, DiagramModel* subModel,
                                       SymbolInstance* graph, int changed);

int RefreshObjectSymbol(SymbolInstance* symbol);
int RefreshObjectSymbols(GraphicObject* object);
int ShowObjectSymbolInModel(GraphicObject* object, DiagramModel* model);
int HideObjectSymbolInModel(GraphicObject* object, DiagramModel* model);
// Selects the symbol with its chain; with Ctrl held the view zooms to it, else it scrolls.
int RevealObjectSymbolInModel(GraphicObject* object, DiagramModel* model);

void AttachSubModelWindow(HWND newWindow, HWND currentWindow);
// An existing window of the sub-model is brought forward instead of a second one.
HWND ShowSubModelWindow(HWND frame, HWND owner, DiagramModel* model, DiagramModel* subModel,
                        GraphWindowCreator creator);
HWND OpenSubModelByChoice(HWND frame, HWND owner, DiagramModel* model, GraphWindowCreator creator);
int DeleteSubModelByChoice(HWND owner, DiagramModel* model);
int ShowSubModelSymbols(HWND owner, DiagramModel* model);
int HideSubModelSymbols(HWND owner, DiagramModel* model);
int SelectSubModelSymbols(HWND owner, DiagramModel* model);

// The target is chosen in a list; move: the source symbols go once copied.
HWND CopySelectionToModelWindow(HWND frame, HWND owner, DiagramModel* model, GraphWindowCreator creator,
                                int move);
HWND CreateSubModelWindowFromSelection(HWND frame, HWND current, GraphWindowCreator creator);
int CopySelectionToWindow(HWND target, HWND source, int move);
// Steps of CopySelectionToWindow; an object is shown once per model, so a symbol whose
// object the target already shows is not copied (a chain member joins the chain there).
SymbolInstance* CopySymbolToModel(SymbolInstance* source, GraphWindowDocument* targetDocument,
                                  DiagramModel* targetModel, SymbolInstance* targetGraph,
                                  SymbolInstance* collectingGroup);
// insertion: for many links copied into one graph, where the copy joins the target graph.
SymbolInstance* CopyLinkToModel(SymbolInstance* sourceLink, GraphWindowDocument* targetDocument,
                                ViewPort* port, DiagramModel* targetModel, SymbolInstance* targetGraph,
                                SymbolInstance* collectingGroup, tq::LinkInsertion* insertion = nullptr);
void CopyGroupLinksToModel(SymbolInstance* sourceGroup, GraphWindowDocument* targetDocument, ViewPort* port,
                           DiagramModel* targetModel, SymbolInstance* targetGraph,
                           SymbolInstance* collectingGroup);
SymbolInstance* FindCopiedSymbol(DiagramModel* targetModel, SymbolInstance* source);

int EditSubModelObjects(HWND owner, GraphWindowDocument* document, const char* familyName, DWORD classId,
                        SubModelRefreshCallback refresh);

// What models and objects ask of graphs, merged chains, the undo record and graph editor
// windows, in the terms the object model uses. A plain group standing for a graph has no
// model or window and is a root; a symbol outside a chain is its own head.
#pragma once

#include <vector>

#include "diagram/symbol.h"

struct DiagramModel;

namespace tq {

// Until graph editor windows carry their documents, a view port is tied here to the model
// and graph it shows, with the window's options.
struct GraphViewBinding {
    GraphWindowDocument* document;  // may be none
    ViewPort* view;
    DiagramModel* model;
    SymbolInstance* graph;
    int newShapes;   // new symbols get a shadow
    int autoAdjust;  // symbols fit their contents after a change
};
// A view bound again replaces its binding.
int BindGraphView(const GraphViewBinding& binding);
void UnbindGraphView(const ViewPort* view);
const GraphViewBinding* FindGraphViewOfView(const ViewPort* view);
const GraphViewBinding* FindGraphViewOfDocument(const GraphWindowDocument* document);
std::vector<GraphViewBinding> GraphViewsOfModel(const DiagramModel* model);
void ResetGraphViewBindings();

DiagramModel* GraphModelOf(SymbolInstance* graph);
int IsSubGraph(SymbolInstance* graph);
// The graph is new or modified.
int GraphHasChanges(SymbolInstance* graph);
// The view port of the graph's window, or none.
ViewPort* GraphViewPort(SymbolInstance* graph);
HWND GraphWindow(SymbolInstance* graph);
void LeaveRootGraphFamily(SymbolInstance* graph);
// Every symbol of the graph (through groups) and the graph itself.
void FreeGraphWithSymbols(SymbolInstance* graph);
void DeleteGraphChild(ViewPort* view, SymbolInstance* group, SymbolInstance* child);

int IsInMergedChain(SymbolInstance* symbol);
SymbolInstance* MergedChainHead(SymbolInstance* symbol);
void LeaveMergedChain(SymbolInstance* symbol);
void DeleteMergedChainMembers(ViewPort* view, SymbolInstance* symbol);
int HasVisibleMergedMember(SymbolInstance* symbol);
void RecordSymbolForUndo(SymbolInstance* graph, SymbolInstance* symbol);

}  // namespace tq

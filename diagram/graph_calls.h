// What models and objects ask of graphs, merged chains, the undo record and graph editor
// windows, in the terms the object model uses. A plain group standing for a graph has no
// model or window and is a root; a symbol outside a chain is its own head.
#pragma once

#include "diagram/symbol.h"

struct DiagramModel;

namespace tq {

DiagramModel* GraphModelOf(SymbolInstance* graph);
int IsSubGraph(SymbolInstance* graph);
// The graph is new or modified.
int GraphHasChanges(SymbolInstance* graph);
// The view port of the graph's window, or none.
ViewPort* GraphViewPort(SymbolInstance* graph);
HWND GraphWindow(SymbolInstance* graph);
// Closes the window showing the graph, if any, after taking the graph and its model out of
// the window, so that a window releasing its model and graph when it closes leaves both to
// the caller.
void CloseGraphWindowKeepingGraph(SymbolInstance* graph);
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

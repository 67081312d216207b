// What models and objects ask of graphs, merged chains and the undo record, which belong to
// the groups and graphs of the diagram. Until graphs carry their model, window and family,
// a graph has no model or window, is a root, and a chain member is its own head.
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

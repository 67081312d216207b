/*
 * Answers questions about graphs and merged symbols for callers holding a plain SymbolInstance
 * pointer, and carries out the steps for closing, unlinking and deleting them. The graph getters
 * convert with AsGraphSymbol and give null for a symbol that is not a graph. A graph and its
 * window document point at each other, so closing the window while keeping the graph must cut both
 * directions. Chain membership is read from two bits of the symbol's display field.
 */
#include "diagram/graph_calls.h"
#include "diagram/diagram_model.h"
#include "diagram/groups.h"

#include "diagram/graph_window_document.h"
#include "diagram/group_symbol.h"
#include "diagram/merged_chains.h"
#include "diagram/undo.h"

namespace tq {

DiagramModel* GraphModelOf(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    return g != nullptr ? g->model : nullptr;
}

int IsSubGraph(SymbolInstance* graph) {
    return AsGraphSymbol(graph) != nullptr && HasRootGraph(graph) ? 1 : 0;
}

// A new graph counts as changed even when it was never modified.
int GraphHasChanges(SymbolInstance* graph) {
    return graph != nullptr && (graph->state & (SYMBOL_STATE_NEW | SYMBOL_STATE_MODIFIED)) ? 1 : 0;
}

ViewPort* GraphViewPort(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    return g != nullptr ? GetDocumentViewPort(g->windowDocument) : nullptr;
}

HWND GraphWindow(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    return g != nullptr && g->windowDocument != nullptr ? g->windowDocument->window : nullptr;
}

void CloseGraphWindowKeepingGraph(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    GraphWindowDocument* document = g != nullptr ? g->windowDocument : nullptr;
    if (document == nullptr)
        return;
    const HWND window = document->window;
    // Its undo record may still list symbols of the graph.
    CommitUndoRecords(&document->undo);
    // Only links to this very graph are cleared; a document that shows another graph keeps it.
    if (document->graph == graph) {
        document->graph = nullptr;
        if (document->viewData != nullptr && document->viewData->graph == graph)
            document->viewData->graph = nullptr;
        if (document->model != nullptr && document->model->graph == graph)
            document->model = nullptr;
    }
    // Every link is cut before WM_CLOSE is sent, so the closing window no longer finds the graph
    // through its document.
    g->windowDocument = nullptr;
    if (window != nullptr)
        SendMessage(window, WM_CLOSE, 0, 0);
}

void LeaveRootGraphFamily(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    if (g == nullptr || g->root == nullptr)
        return;
    // The list hangs on the root, so the graph leaves it before its root pointer is cleared. A
    // second call then does nothing.
    RemoveRelatedGraph(&g->root->head, graph);
    g->root = nullptr;
}

void FreeGraphWithSymbols(SymbolInstance* graph) {
    if (graph == nullptr)
        return;
    if (AsGraphSymbol(graph) != nullptr) {
        // The contents go before the graph itself, as in the group branch below.
        FreeGraphTree(graph);
        FreeGraph(graph);
        return;
    }
    // A plain group standing for a graph.
    FreeGroupTree(graph);
    FreeSymbolRecord(graph);
}

void DeleteGraphChild(ViewPort* view, SymbolInstance* group, SymbolInstance* child) {
    if (child == nullptr)
        return;
    if (DeleteGroupChild(view, group, child))
        return;
    // Not in a group any more: it only leaves the screen.
    HideSymbol(view, child);
    if (AsGroupSymbol(child) != nullptr)
        DeleteGroupChildren(child);
    DeleteSymbol(child);
}

int IsInMergedChain(SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->display & (SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD)) ? 1 : 0;
}

// A symbol without a chain head stands as its own head.
SymbolInstance* MergedChainHead(SymbolInstance* symbol) {
    SymbolInstance* head = ChainHead(symbol);
    return head != nullptr ? head : symbol;
}

void LeaveMergedChain(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    UnjoinMergedSymbol(symbol);
    // With both bits cleared, IsInMergedChain answers 0 for the symbol.
    symbol->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD);
}

// Acts on a head only; a plain member or null is left alone.
void DeleteMergedChainMembers(ViewPort* view, SymbolInstance* symbol) {
    if (symbol != nullptr && (symbol->display & SYMBOL_CHAIN_HEAD))
        DeleteChainMembers(view, symbol->parent, symbol);
}

int HasVisibleMergedMember(SymbolInstance* symbol) {
    return HasVisibleChainMember(symbol);
}

void RecordSymbolForUndo(SymbolInstance* graph, SymbolInstance* symbol) {
    GraphSymbol* g = AsGraphSymbol(graph);
    if (g == nullptr || g->windowDocument == nullptr)
        return;
    // The record belongs to the owning document, which need not be the graph's own window
    // document.
    AddSymbolToUndoRecord(&GetOwningDocument(g->windowDocument)->undo, symbol);
}

}  // namespace tq

#include "diagram/graph_calls.h"

#include "diagram/group_symbol.h"

namespace tq {

DiagramModel* GraphModelOf(SymbolInstance*) {
    return nullptr;
}

int IsSubGraph(SymbolInstance*) {
    return 0;
}

int GraphHasChanges(SymbolInstance* graph) {
    return graph != nullptr && (graph->state & (SYMBOL_STATE_NEW | SYMBOL_STATE_MODIFIED)) ? 1 : 0;
}

ViewPort* GraphViewPort(SymbolInstance*) {
    return nullptr;
}

HWND GraphWindow(SymbolInstance*) {
    return nullptr;
}

void LeaveRootGraphFamily(SymbolInstance*) {}

void FreeGraphWithSymbols(SymbolInstance* graph) {
    if (graph == nullptr)
        return;
    if (GroupSymbol* group = AsGroupSymbol(graph)) {
        while (group->children.count > 0) {
            auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, 0));
            RemoveArrayElement(&group->children, 0);
            if (AsGroupSymbol(child) != nullptr)
                FreeGraphWithSymbols(child);
            else
                FreeSymbolRecord(child);
        }
    }
    FreeSymbolRecord(graph);
}

void DeleteGraphChild(ViewPort* view, SymbolInstance* group, SymbolInstance* child) {
    if (child == nullptr)
        return;
    HideSymbol(view, child);
    if (group != nullptr)
        RemoveGroupChild(group, child);
    if (GroupSymbol* children = AsGroupSymbol(child)) {
        while (children->children.count > 0) {
            auto* grandChild = static_cast<SymbolInstance*>(GetPointerAt(&children->children, 0));
            DeleteGraphChild(view, child, grandChild);
        }
    }
    DeleteSymbol(child);
}

int IsInMergedChain(SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->display & (SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD)) ? 1 : 0;
}

SymbolInstance* MergedChainHead(SymbolInstance* symbol) {
    return symbol;
}

void LeaveMergedChain(SymbolInstance* symbol) {
    if (symbol != nullptr)
        symbol->display &= ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD);
}

void DeleteMergedChainMembers(ViewPort*, SymbolInstance*) {}

int HasVisibleMergedMember(SymbolInstance*) {
    return 0;
}

void RecordSymbolForUndo(SymbolInstance*, SymbolInstance*) {}

}  // namespace tq

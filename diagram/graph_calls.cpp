#include "diagram/graph_calls.h"
#include "diagram/groups.h"

#include "diagram/group_symbol.h"

namespace {

struct GraphViewState {
    std::vector<tq::GraphViewBinding> bindings;
};
GraphViewState gGraphViews;

}  // namespace

namespace tq {

int BindGraphView(const GraphViewBinding& binding) {
    if (binding.view == nullptr)
        return 0;
    UnbindGraphView(binding.view);
    gGraphViews.bindings.push_back(binding);
    return 1;
}

void UnbindGraphView(const ViewPort* view) {
    std::erase_if(gGraphViews.bindings, [view](const GraphViewBinding& b) { return b.view == view; });
}

const GraphViewBinding* FindGraphViewOfView(const ViewPort* view) {
    for (const GraphViewBinding& b : gGraphViews.bindings) {
        if (view != nullptr && b.view == view)
            return &b;
    }
    return nullptr;
}

const GraphViewBinding* FindGraphViewOfDocument(const GraphWindowDocument* document) {
    for (const GraphViewBinding& b : gGraphViews.bindings) {
        if (document != nullptr && b.document == document)
            return &b;
    }
    return nullptr;
}

std::vector<GraphViewBinding> GraphViewsOfModel(const DiagramModel* model) {
    std::vector<GraphViewBinding> views;
    for (const GraphViewBinding& b : gGraphViews.bindings) {
        if (model != nullptr && b.model == model)
            views.push_back(b);
    }
    return views;
}

void ResetGraphViewBindings() {
    gGraphViews = GraphViewState{};
}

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

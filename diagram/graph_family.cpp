// A graph's modified state and its family: the graphs of sub-models share the root graph's
// objects and are listed on the root.
#include "diagram/groups.h"

namespace {

// Callers must test for null, which comes back when the symbol passed in is not a graph.
GraphSymbol* RootOf(SymbolInstance* graph) {
    return AsGraphSymbol(GetRootGraph(graph));
}

bool IsDeleted(const SymbolInstance* symbol) {
    return (symbol->state & SYMBOL_STATE_DELETED) != 0;
}

}  // namespace

// Returns the state bits that are set, not 0 or 1, and a new graph counts as modified. Test the
// result for nonzero.
DWORD IsGraphModified(SymbolInstance* graph) {
    return graph != nullptr ? graph->state & (SYMBOL_STATE_NEW | SYMBOL_STATE_MODIFIED) : 0;
}

void SetGraphModified(SymbolInstance* graph, int modified) {
    if (graph == nullptr)
        return;
    if (modified) {
        graph->state |= SYMBOL_STATE_MODIFIED;
    } else {
        // Clears the whole state word: dropping only the modified bit would leave a new graph
        // reporting itself as modified.
        graph->state = 0;
    }
}

// Any member of the family may be passed, since the work starts from the root. Deleted members are
// skipped because clearing the state would also wipe their deleted bit.
void SetGraphTreeModified(SymbolInstance* graph, int modified) {
    GraphSymbol* root = RootOf(graph);
    if (root == nullptr)
        return;
    SetGraphModified(&root->head, modified);
    for (LONG i = 0; i < root->related.count; ++i) {
        auto* other = static_cast<SymbolInstance*>(GetPointerAt(&root->related, i));
        if (other != nullptr && !IsDeleted(other))
            SetGraphModified(other, modified);
    }
}

// A sub-model whose root is R takes one step and yields R. A graph whose root is null or itself
// takes none and yields itself.
SymbolInstance* GetRootGraph(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    if (g == nullptr)
        return nullptr;
    // A family is one level deep, but a cycle must not hang the editor.
    for (int depth = 0; g->root != nullptr && g->root != g && depth < 64; ++depth)
        g = g->root;
    return &g->head;
}

// Gives 1 for a symbol that is not a graph, so HasRootGraph tests for a graph first.
int IsRootGraph(SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    return g == nullptr || g->root == nullptr || g->root == g ? 1 : 0;
}

int HasRootGraph(SymbolInstance* graph) {
    return AsGraphSymbol(graph) != nullptr && !IsRootGraph(graph) ? 1 : 0;
}

// Lists the graph on the root of the family, not on the graph passed in, which keeps the family
// flat. Adding a listed graph again succeeds without a second entry.
int AddRelatedGraph(SymbolInstance* graph, SymbolInstance* other) {
    GraphSymbol* root = RootOf(graph);
    GraphSymbol* o = AsGraphSymbol(other);
    if (root == nullptr || o == nullptr || o == root)
        return 0;
    o->root = root;
    if (IndexOfPointer(&root->related, o) < 0 && !AppendPointer(&root->related, o))
        return 0;
    return 1;
}

// Detaches without freeing, so the removed graph becomes its own root. The family's root is found
// before the back pointer is cleared, so both arguments may be the same sub-model.
void RemoveRelatedGraph(SymbolInstance* graph, SymbolInstance* other) {
    GraphSymbol* root = RootOf(graph);
    GraphSymbol* o = AsGraphSymbol(other);
    if (root == nullptr || o == nullptr)
        return;
    o->root = nullptr;
    RemovePointer(&root->related, o);
}

void RemoveCurrentRelatedGraph(SymbolInstance* graph) {
    GraphSymbol* root = RootOf(graph);
    if (root == nullptr)
        return;
    auto* current = static_cast<GraphSymbol*>(GetCurrentPointer(&root->related));
    if (current == nullptr)
        return;
    current->root = nullptr;
    RemoveCurrentArrayElement(&root->related);
}

void ResetRelatedGraphCursor(SymbolInstance* graph) {
    if (GraphSymbol* root = RootOf(graph))
        RewindArray(&root->related);
}

// Call ResetRelatedGraphCursor before a walk. The cursor lives in the root's list and is shared by
// the whole family, so a second walk started inside a first one disturbs it.
SymbolInstance* NextRelatedGraph(SymbolInstance* graph) {
    GraphSymbol* root = RootOf(graph);
    if (root == nullptr)
        return nullptr;
    while (auto* other = static_cast<SymbolInstance*>(NextPointer(&root->related))) {
        if (!IsDeleted(other))
            return other;
    }
    return nullptr;
}

int HasRelatedGraphs(SymbolInstance* graph) {
    GraphSymbol* root = RootOf(graph);
    // Deleted graphs count here, although NextRelatedGraph passes over them.
    return root != nullptr && root->related.count > 0 ? 1 : 0;
}

void FreeRelatedGraphs(SymbolInstance* graph) {
    // Works on the list of the graph itself, not of its root, so freeing a sub-model leaves its
    // siblings alone.
    GraphSymbol* g = AsGraphSymbol(graph);
    if (g == nullptr)
        return;
    for (LONG i = 0; i < g->related.count; ++i) {
        auto* other = static_cast<GraphSymbol*>(GetPointerAt(&g->related, i));
        if (other == nullptr)
            continue;
        // Cut before FreeGraph, so that looking up the root of the dying graph no longer leads
        // back to the list being walked.
        other->root = nullptr;
        FreeGraph(&other->head);
    }
    ClearArray(&g->related);
}

/*
 * Tells symbols with a children list apart by a bit in their kind, so that a plain symbol is never
 * read as a group.
 */
#include "diagram/group_symbol.h"

GroupSymbol* AsGroupSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || !(symbol->kind & SYMBOL_KIND_CHILDREN))
        return nullptr;
    return reinterpret_cast<GroupSymbol*>(symbol);
}

const GroupSymbol* AsGroupSymbol(const SymbolInstance* symbol) {
    return AsGroupSymbol(const_cast<SymbolInstance*>(symbol));
}

int RemoveGroupChild(SymbolInstance* group, SymbolInstance* child) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr || child == nullptr)
        return 0;
    const int removed = RemovePointer(&g->children, child);
    // A child that by now has another parent keeps it; only a reference to this group is cleared.
    if (child->parent == group)
        child->parent = nullptr;
    return removed;
}

void SetGraphModified(SymbolInstance* graph, int modified) {
    if (graph == nullptr)
        return;
    if (modified) {
        graph->state |= SYMBOL_STATE_MODIFIED;
    } else {
        graph->state = 0;
    }
}

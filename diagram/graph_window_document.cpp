/*
 * Lookups that accept null and lead from a document or symbol to the owning document, view port or
 * temporary group.
 */
#include "diagram/graph_window_document.h"

#include "diagram/group_symbol.h"

GraphWindowDocument* GetOwningDocument(GraphWindowDocument* document) {
    if (document == nullptr)
        return nullptr;
    return document->owningDocument != nullptr ? document->owningDocument : document;
}

ViewPort* GetDocumentViewPort(GraphWindowDocument* document) {
    return document != nullptr && document->viewData != nullptr ? &document->viewData->viewPort : nullptr;
}

ViewPort* GetSymbolGraphViewPort(SymbolInstance* symbol) {
    // Groups nest only a few levels; the bound keeps a broken parent chain from hanging.
    SymbolInstance* at = symbol != nullptr ? symbol->parent : nullptr;
    // The climb starts at the parent, so a graph never yields its own view port. The first graph
    // met decides, even if its document has no view.
    for (int depth = 0; at != nullptr && depth < 256; ++depth) {
        if (GraphSymbol* graph = AsGraphSymbol(at))
            return GetDocumentViewPort(graph->windowDocument);
        at = at->parent;
    }
    return nullptr;
}

SymbolInstance* tq::SelectedTemporaryGroup(GraphWindowDocument* document) {
    SymbolInstance* group =
        document != nullptr && document->temporaryGroupFlag ? document->currentSymbol : nullptr;
    // A graph also passes as a group, so the document's own graph must be ruled out separately.
    return group != nullptr && group != document->graph && AsGroupSymbol(group) != nullptr &&
                   (group->display & SYMBOL_SELECTED) != 0
               ? group
               : nullptr;
}

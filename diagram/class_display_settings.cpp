/*
 * Carries class settings into graphs that already exist, in two passes over a graph and its
 * related graphs. ApplyClassDisplaySettings first applies the class defaults to each of them;
 * then, if an entry has a changed colour, it asks for a scope and recolours the direct children
 * whose class matches an entry. Related graphs are handled through their own window's document
 * where there is one, so that each works with its own view port.
 */
#include "diagram/class_display_settings.h"

#include <vector>

#include "diagram/class_settings.h"
#include "diagram/diagram_option_dialogs.h"
#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_attributes.h"
#include "foundation/brush_pen_tables.h"

namespace {

constexpr int kSolidBrush = 1;  // the program's brush style, not Windows'

// Decides whether the scope question is put at all. A null list counts as unchanged.
bool AnyColourChanged(DynArray* entries) {
    for (LONG i = 0; entries != nullptr && i < entries->count; ++i) {
        auto* e = static_cast<ClassSettingsEntry*>(GetArrayElement(entries, i));
        if (e != nullptr && (e->penChanged || e->backChanged || e->textChanged))
            return true;
    }
    return false;
}

// Each graph is worked on through the window that shows it, when it has one.
GraphWindowDocument* DocumentFor(SymbolInstance* graph, GraphWindowDocument* fallback) {
    GraphSymbol* g = AsGraphSymbol(graph);
    return g != nullptr && g->windowDocument != nullptr ? g->windowDocument : fallback;
}

// The pointers are copied out first, so the loop that recolours them does not depend on the
// group's list staying as it is. Anything that is not a group gives an empty result.
std::vector<SymbolInstance*> ChildrenOf(SymbolInstance* graph) {
    std::vector<SymbolInstance*> out;
    GroupSymbol* g = AsGroupSymbol(graph);
    for (LONG i = 0; g != nullptr && i < g->children.count; ++i)
        out.push_back(static_cast<SymbolInstance*>(GetPointerAt(&g->children, i)));
    return out;
}

}  // namespace

// The view's DC is held only while the settings are applied. Without a document or view the graph
// is still updated, with a null view port.
int ApplyClassDefaultsToGraph(GraphWindowDocument* document, SymbolInstance* graph) {
    ViewData* view = document != nullptr ? document->viewData : nullptr;
    if (view != nullptr)
        AcquireViewDC(view);
    GraphApplyClassSettings(view != nullptr ? &view->viewPort : nullptr, graph);
    if (view != nullptr)
        ReleaseViewDC(view);
    return 1;
}

int ApplyClassColoursToSymbols(GraphWindowDocument* document, SymbolInstance* graph, DynArray* entries,
                               int scope) {
    ViewPort* port = GetDocumentViewPort(document);
    for (LONG i = 0; entries != nullptr && i < entries->count; ++i) {
        auto* e = static_cast<ClassSettingsEntry*>(GetArrayElement(entries, i));
        if (e == nullptr)
            continue;
        // One brush serves all matching symbols of this entry; it is taken only when the back
        // colour changed, so the other entries have nothing to release.
        HBRUSH brush = e->backChanged ? AcquireBrush(kSolidBrush, e->backColour, 0) : nullptr;
        for (SymbolInstance* child : ChildrenOf(graph)) {
            if (child == nullptr || child->classId != e->classId)
                continue;
            // Only the selected scope filters here; with any other value every child of the class
            // is recoloured.
            if (scope == COLOUR_SCOPE_SELECTED && (child->display & SYMBOL_SELECTED) == 0)
                continue;
            if (e->backChanged)
                SetSymbolBrush(port, child, brush, 0);
            if (e->penChanged)
                SetSymbolPen(port, child, e->penColour, 2, 0);
            if (e->textChanged)
                SetSymbolTextColor(port, child, e->textColour, 0);
        }
        // Each symbol took its own reference; the one taken here goes.
        if (brush != nullptr)
            ReleaseBrush(brush);
    }
    return 1;
}

int ApplyClassDisplaySettings(GraphWindowDocument* document, DynArray* entries) {
    GraphWindowDocument* owner = document != nullptr ? document->owningDocument : nullptr;
    if (owner == nullptr || owner->graph == nullptr)
        return 0;
    SymbolInstance* graph = owner->graph;
    // Fetched once, so both passes go over the same graphs.
    const std::vector<SymbolInstance*> related = tq::RelatedGraphs(graph);
    ApplyClassDefaultsToGraph(owner, graph);
    for (SymbolInstance* other : related)
        ApplyClassDefaultsToGraph(DocumentFor(other, document), other);
    // Stays at none when no colour changed; the colour pass below then finds no change flag set
    // and leaves the symbols alone.
    int scope = COLOUR_SCOPE_NONE;
    if (AnyColourChanged(entries)) {
        scope = static_cast<int>(AskColourChangeScope(document->window));
        // Declining the colours still counts as success, and the class defaults applied above stay
        // in place.
        if (scope == COLOUR_SCOPE_NONE)
            return 1;
    }
    ApplyClassColoursToSymbols(owner, graph, entries, scope);
    for (SymbolInstance* other : related)
        ApplyClassColoursToSymbols(DocumentFor(other, document), other, entries, scope);
    return 1;
}

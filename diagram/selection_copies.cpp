/*
 * Adds copies of the selected symbols to the same graph and leaves the copies selected in place of
 * the originals. Both commands start with TakeSelection, which gathers the members into a
 * temporary group and unselects them, then copy, shift, insert, draw and select member by member,
 * and finally delete the group. DuplicateSelection makes two passes, symbols before links, and the
 * load-id map carries each original's id to its copy from the first pass to the second. The view's
 * device context is held from before the unselecting until the last copy is drawn, so every way
 * out after acquiring it must release it.
 */
#include "diagram/selection_copies.h"

#include <vector>

#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/merged_chains.h"
#include "diagram/object_symbols.h"
#include "diagram/point_lists.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/hash_table.h"

namespace {

// A snapshot of the child pointers; empty when the symbol is not a group.
std::vector<SymbolInstance*> MembersOf(SymbolInstance* group) {
    std::vector<SymbolInstance*> out;
    GroupSymbol* g = AsGroupSymbol(group);
    for (LONG i = 0; g != nullptr && i < g->children.count; ++i)
        out.push_back(static_cast<SymbolInstance*>(GetPointerAt(&g->children, i)));
    return out;
}

bool IsLink(const SymbolInstance* s) {
    return (s->kind & SYMBOL_KIND_LINK) != 0;
}

// The selection as a temporary group, its members unselected; none without a selection.
SymbolInstance* TakeSelection(GraphWindowDocument* document, std::vector<SymbolInstance*>* members) {
    // Pending undo records are committed even if it turns out that nothing is selected.
    CommitUndoRecords(&document->undo);
    if (document->graph == nullptr || !HasSelectedChild(document->graph))
        return nullptr;
    // The caller has to delete this group when it is done with the members.
    SymbolInstance* group = MakeSelectionGroup(document->graph);
    if (group == nullptr)
        return nullptr;
    *members = MembersOf(group);
    ViewPort* port = GetDocumentViewPort(document);
    for (SymbolInstance* m : *members)
        UnselectSymbol(port, m);
    return group;
}

// Relies on the map filled by the symbol pass. If A and B are linked and only A was duplicated,
// the new link runs from A's copy to B: its first point moves by (1000, -1000) and its last point
// stays on B.
void DuplicateLink(GraphWindowDocument* document, ViewPort* port, tq::LinkInsertion* insertion,
                   SymbolInstance* link) {
    SymbolInstance* source = SymbolFromHandle(GetLinkStartHandle(link));
    SymbolInstance* target = SymbolFromHandle(GetLinkEndHandle(link));
    if (source == nullptr || target == nullptr)
        return;
    // An end follows its duplicated symbol unless it is fixed where it is.
    bool moveFirst = false, moveLast = false;
    // No entry means that this end was not duplicated, and the new link keeps the original symbol
    // there. A fixed end is attached to the copy, but its point does not move.
    if (auto* copy = static_cast<SymbolInstance*>(GetLoadIdObject3(source->symbolId))) {
        source = copy;
        moveFirst = (link->kind & SYMBOL_KIND_START_FIXED) == 0;
    }
    if (auto* copy = static_cast<SymbolInstance*>(GetLoadIdObject3(target->symbolId))) {
        target = copy;
        moveLast = (link->kind & SYMBOL_KIND_END_FIXED) == 0;
    }
    SymbolInstance* copy = CopySymbol(document, link, source, target, 1);
    if (copy == nullptr)
        return;
    OffsetLinkPoints(copy, DUPLICATE_OFFSET_X, DUPLICATE_OFFSET_Y, moveFirst, moveLast);
    insertion->Add(copy);
    DrawSymbolIfVisible(port, copy);
    SelectSymbol(port, copy);
}

}  // namespace

int DuplicateSelection(HWND, GraphWindowDocument* document) {
    if (document == nullptr)
        return 1;
    std::vector<SymbolInstance*> members;
    AcquireViewDC(document->viewData);
    SymbolInstance* group = TakeSelection(document, &members);
    if (group == nullptr) {
        ReleaseViewDC(document->viewData);
        return 1;
    }
    ViewPort* port = GetDocumentViewPort(document);
    CreateLoadIdMaps();
    for (SymbolInstance* m : members) {
        // Links wait for the second pass, when the copies of their ends can be looked up.
        if (IsLink(m) || !IsSymbolCopyable(m))
            continue;
        SymbolInstance* copy = CopySymbol(document, m, nullptr, nullptr, 1);
        if (copy == nullptr)
            continue;
        // Starts the copy exactly on the original, so that the offset counts from there: a corner
        // at (5000, 2000) goes to (6000, 1000).
        copy->rect = m->rect;
        MoveSymbolBy(port, copy, DUPLICATE_OFFSET_X, DUPLICATE_OFFSET_Y, 0);
        AddNewGroupChild(document->graph, copy);
        DrawSymbolIfVisible(port, copy);
        SelectSymbol(port, copy);
        // Keyed by the original's id, which is what DuplicateLink asks for.
        PutLoadIdObject3(m->symbolId, copy);
    }
    {
        // The enclosing block ends the insertion's lifetime before the device context is released
        // and the maps are freed.
        tq::LinkInsertion insertion(document->graph);
        for (SymbolInstance* m : members) {
            if (IsLink(m) && IsSymbolCopyable(m))
                DuplicateLink(document, port, &insertion, m);
        }
    }
    ReleaseViewDC(document->viewData);
    FreeLoadIdMaps();
    DeleteGroupSymbol(group);
    return 1;
}

int AddSymbolsForSelectedObjects(HWND, GraphWindowDocument* document) {
    if (document == nullptr)
        return 1;
    std::vector<SymbolInstance*> members;
    AcquireViewDC(document->viewData);
    SymbolInstance* group = TakeSelection(document, &members);
    if (group == nullptr) {
        ReleaseViewDC(document->viewData);
        return 1;
    }
    ViewPort* port = GetDocumentViewPort(document);
    for (SymbolInstance* m : members) {
        if (!IsMergeableSymbol(m))
            continue;
        SymbolInstance* extra = CreateMergedCopy(document, m, &m->rect);
        if (extra == nullptr)
            continue;
        extra->rect = m->rect;
        MoveSymbolBy(port, extra, EXTRA_SYMBOL_OFFSET_X, EXTRA_SYMBOL_OFFSET_Y, 0);
        AddNewGroupChild(document->graph, extra);
        // Attaches the new symbol to the object m already stands for, after it has become a child
        // of the graph.
        MoveSymbolToObject(m->object, extra, document->graph);
        // The original is drawn again too, since it now shares its object with the extra symbol.
        DrawSymbolIfVisible(port, m);
        DrawSymbolIfVisible(port, extra);
        SelectSymbol(port, extra);
    }
    ReleaseViewDC(document->viewData);
    DeleteGroupSymbol(group);
    return 1;
}

void OffsetLinkPoints(SymbolInstance* link, LONG dx, LONG dy, int moveFirst, int moveLast) {
    PointListSymbol* list = AsPointListSymbol(link);
    if (list == nullptr)
        return;
    LogPoint* points = PointArrayPoints(&list->points);
    const LONG n = list->points.count;
    for (LONG i = 0; points != nullptr && i < n; ++i) {
        // With four points, moveFirst 0 and moveLast 1, points 1 to 3 move. A single point is both
        // first and last and moves only if both flags are set.
        if ((i == 0 && !moveFirst) || (i == n - 1 && !moveLast))
            continue;
        points[i].x += dx;
        points[i].y += dy;
    }
    UpdateLinePath(link);
}

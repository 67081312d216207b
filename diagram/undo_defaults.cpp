// What every class saves, restores and makes final for an undo, unless it has its own forms.
#include <vector>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/link_bindings.h"
#include "diagram/merged_chains.h"
#include "diagram/model_object_calls.h"
#include "diagram/model_objects.h"
#include "diagram/point_lists.h"
#include "diagram/undo.h"

namespace {

// Saving and dropping a deletion with objects both ask this, and must choose the same branch for a
// symbol.
bool InChain(const SymbolInstance* symbol) {
    return (symbol->display & (SYMBOL_CHAIN_HEAD | SYMBOL_CHAIN_MEMBER)) != 0;
}

// A two-point line keeps its end points, not only its extent: a flip must come back.
void SaveBounds(SymbolInstance* symbol, int code) {
    // The raw rect keeps which end is which. RestoreLineEnds writes it straight back, so both
    // sides must agree on this form.
    if (code == UNDO_POINTS && (symbol->kind & SYMBOL_KIND_LINE))
        symbol->savedBounds = symbol->rect;
    else
        GetSymbolBounds(symbol, &symbol->savedBounds);
}

// The first redraw call runs while rect still holds the changed ends, the second after the saved
// ones are back.
void RestoreLineEnds(ViewPort* view, SymbolInstance* symbol, int redraw) {
    if (redraw)
        RedrawSymbol(view, symbol);
    symbol->rect = symbol->savedBounds;
    if (redraw)
        DrawSymbolIfVisible(view, symbol);
    MarkSymbolModified(symbol);
}

// Puts the saved points back and empties the saved array. Restoring twice would copy that empty
// array over the points, which UndoLastChange prevents by clearing the code.
void RestorePoints(ViewPort* view, SymbolInstance* symbol, PointListSymbol* list, int redraw) {
    if (redraw)
        RedrawSymbol(view, symbol);
    AssignPointArray(&list->points, &list->savedPoints);
    ClearArray(&list->savedPoints);
    // The path is derived from the points and must be rebuilt before the symbol is drawn.
    UpdateLinePath(symbol);
    if (redraw)
        DrawSymbolIfVisible(view, symbol);
    MarkSymbolModified(symbol);
}

// A copy, since making a child's deletion final can take it out of the group during the loop.
std::vector<SymbolInstance*> Children(GroupSymbol* group) {
    std::vector<SymbolInstance*> children;
    for (LONG i = 0; i < group->children.count; ++i)
        children.push_back(static_cast<SymbolInstance*>(GetPointerAt(&group->children, i)));
    return children;
}

}  // namespace

// Returns 1 when the symbol belongs in the record and 0 when it is to be left out, as for a null
// symbol, an unknown code or a failed copy of the points. For the two delete codes this call
// already carries out the deletion.
int SymbolDefaultSaveUndoState(SymbolInstance* symbol, int code) {
    if (symbol == nullptr)
        return 0;
    switch (code) {
        case UNDO_MOVE:
        case UNDO_SCALE:
            SaveBounds(symbol, code);
            return 1;
        case UNDO_POINTS:
            if (PointListSymbol* list = AsPointListSymbol(symbol)) {
                // A list made without its second array gets one before it is written.
                if (list->savedPoints.elementSize == 0 && !InitPointArray(&list->savedPoints, 0, 2))
                    return 0;
                return AssignPointArray(&list->savedPoints, &list->points);
            }
            SaveBounds(symbol, code);
            return 1;
        case UNDO_DISPLAY:
        case UNDO_HIDE:
        case UNDO_SHOW:
        case UNDO_ADD_SHADOW:
        case UNDO_REMOVE_SHADOW:
            // Only UNDO_DISPLAY reads this back below. Hiding, showing and the shadow codes are
            // undone by the opposite operation.
            symbol->savedDisplay = symbol->display;
            return 1;
        case UNDO_DELETE_WITH_OBJECTS:
            // A symbol that shows an object is removed through that object. Chain symbols and
            // symbols without an object are deleted directly.
            if (!InChain(symbol) && symbol->object != nullptr)
                RemoveObjectWithUndo(symbol);
            else
                DeleteSymbolWithUndo(GetSymbolGraphViewPort(symbol), symbol, 1);
            return 1;
        case UNDO_DELETE:
            DeleteSymbolWithUndo(GetSymbolGraphViewPort(symbol), symbol, 0);
            return 1;
        default:
            return 0;
    }
}

// Each case relies on what the save stored for the same code, so a new code needs a matching case
// in all three functions.
int SymbolDefaultUndoChange(ViewPort* view, SymbolInstance* symbol, int code, int redraw) {
    if (symbol == nullptr)
        return 0;
    switch (code) {
        case UNDO_MOVE: {
            POINT saved, now;
            LogRect bounds;
            GetSymbolBounds(symbol, &bounds);
            // The move is the difference of the two centres, so the size is left alone. With the
            // saved centre at (100, 50) and the present one at (130, 40), the symbol moves by
            // (-30, 10).
            GetLogRectCentre(&saved, &symbol->savedBounds);
            GetLogRectCentre(&now, &bounds);
            MoveSymbolBy(view, symbol, saved.x - now.x, saved.y - now.y, redraw);
            return 1;
        }
        case UNDO_SCALE:
            ScaleSymbolToRect(view, symbol, &symbol->savedBounds, redraw);
            return 1;
        case UNDO_POINTS:
            // The three branches mirror the save: point lists from their second array, lines from
            // their raw ends, anything else by scaling to the saved bounds.
            if (PointListSymbol* list = AsPointListSymbol(symbol))
                RestorePoints(view, symbol, list, redraw);
            else if (symbol->kind & SYMBOL_KIND_LINE)
                RestoreLineEnds(view, symbol, redraw);
            else
                ScaleSymbolToRect(view, symbol, &symbol->savedBounds, redraw);
            return 1;
        case UNDO_DISPLAY:
            if (redraw)
                RedrawSymbol(view, symbol);
            symbol->display = symbol->savedDisplay;
            if (redraw)
                DrawSymbolIfVisible(view, symbol);
            return 1;
        // Here the code names what the command did, so hiding is undone by showing, and adding a
        // shadow by removing it.
        case UNDO_HIDE:
            ShowSymbol(view, symbol);
            return 1;
        case UNDO_SHOW:
            HideSymbol(view, symbol);
            return 1;
        case UNDO_ADD_SHADOW:
            RemoveSymbolShadow(view, symbol, redraw);
            return 1;
        case UNDO_REMOVE_SHADOW:
            AddSymbolShadow(view, symbol, redraw);
            return 1;
        case UNDO_DELETE_WITH_OBJECTS:
        case UNDO_DELETE:
            return RestoreDeletedSymbol(symbol, 1);
        default:
            return 0;
    }
}

// Codes without a case keep their saved state in plain fields of the symbol and have nothing to
// release. Code 0, left by an undo, also falls through to the default, so a restored symbol
// survives the end of its record.
void SymbolDefaultDropUndoState(SymbolInstance* parent, SymbolInstance* symbol, int code) {
    if (symbol == nullptr)
        return;
    switch (code) {
        case UNDO_POINTS:
            if (PointListSymbol* list = AsPointListSymbol(symbol))
                ClearArray(&list->savedPoints);
            return;
        case UNDO_DELETE_WITH_OBJECTS:
            // The same test as when the deletion was recorded: what was removed through its object
            // is finished through its object.
            if (!InChain(symbol) && symbol->object != nullptr) {
                FreeModelObject(symbol->object);
                return;
            }
            // The children's objects were removed with the group: they go for good too.
            if (GroupSymbol* group = AsGroupSymbol(symbol)) {
                // Children go before the group, while it still exists. Each is checked for
                // liveness because dropping one may free another, and a child without the undoable
                // state was not part of this deletion.
                for (SymbolInstance* child : Children(group)) {
                    if (IsLiveSymbol(child) && (child->state & SYMBOL_STATE_UNDOABLE))
                        DropSymbolUndoState(symbol, child, code);
                }
            }
            // The symbol leaves its merged chain while it still exists; the next call deletes it.
            UnjoinMergedSymbol(symbol);
            DeleteGroupChild(nullptr, parent, symbol);
            return;
        case UNDO_DELETE:
            // Only a deletion still pending is made final: an undone one stays.
            if (!(symbol->state & SYMBOL_STATE_DELETED))
                return;
            // As above, unjoining has to precede the deletion.
            UnjoinMergedSymbol(symbol);
            DeleteSymbolWithBindings(symbol);
            return;
        default:
            return;
    }
}

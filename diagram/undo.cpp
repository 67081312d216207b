// The undo record: beginning, recording, undoing, ending and committing it.
#include "diagram/undo.h"

#include <vector>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "foundation/application.h"

namespace {

// Links get their own pass in both undoing and ending a record, because their order relative to
// other symbols matters there.
bool IsLink(const SymbolInstance* symbol) {
    return (symbol->kind & SYMBOL_KIND_LINK) != 0;
}

// The codes whose undo is done once: a second undo of the record does nothing.
bool IsUndoneOnce(int code) {
    // The range test covers codes 4 to 9 and so leans on the numbering in undo.h. A new code
    // placed between them becomes undoable once without any change here.
    return code == UNDO_MOVE || code == UNDO_SCALE || (code >= UNDO_POINTS && code <= UNDO_REMOVE_SHADOW) ||
           code == UNDO_DELETE_WITH_OBJECTS || code == UNDO_DELETE;
}

// Copies the list so that a caller can go on looping while entries are removed from the list
// itself.
std::vector<SymbolInstance*> Entries(const PointerList* list) {
    std::vector<SymbolInstance*> entries;
    for (LONG i = 0; i < list->count; ++i)
        entries.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, i)));
    return entries;
}

// The group is what the record remembers, while the parent supplies the children to save. The
// parent is checked before the record begins, so a parent that is no group returns 0 and leaves
// the pending change as it was. The children are copied first, so the loop holds even if saving
// one alters the group's list.
template <typename Take>
int RecordChildren(UndoRecord* record, SymbolInstance* group, SymbolInstance* parent, int code, Take take) {
    GroupSymbol* g = AsGroupSymbol(parent);
    if (record == nullptr || g == nullptr)
        return 0;
    BeginUndoRecord(record, group, code);
    for (SymbolInstance* child : Entries(&g->children)) {
        if (take(child))
            AddSymbolToUndoRecord(record, child);
    }
    return 1;
}

// Null when the symbol has no class record. The three dispatchers below then treat the operation
// as missing.
const SymbolClassOps* OpsOf(const SymbolInstance* symbol) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    return cls != nullptr ? &cls->ops : nullptr;
}

}  // namespace

int BeginUndoRecord(UndoRecord* record, SymbolInstance* group, int code) {
    if (record == nullptr)
        return 0;
    // This must come before the fields are set, since ending the old record clears active and
    // code, and still needs the old code to make its change final.
    CommitUndoRecords(record);
    record->active = 1;
    record->code = code;
    record->group = group;
    return 1;
}

int AddSymbolToUndoRecord(UndoRecord* record, SymbolInstance* symbol) {
    if (record == nullptr || !record->active || symbol == nullptr)
        return 0;
    // The list is missing after every EndUndoRecord, so the first symbol of each command creates
    // it. If that fails nothing has been saved and the result is 0.
    if (record->symbols == nullptr) {
        record->symbols = CreatePointerList(0, 50);
        if (record->symbols == nullptr)
            return 0;
    }
    // Saving a second time would overwrite the state from before the command with one already
    // changed by it.
    if (IndexOfPointer(record->symbols, symbol) >= 0)
        return 1;
    // Saving may record the symbol itself, through the object it shows.
    if (SaveSymbolUndoState(symbol, record->code) && IndexOfPointer(record->symbols, symbol) < 0)
        AppendPointer(record->symbols, symbol);
    // Also 1 when the class refused the code, so the result does not tell whether the symbol can
    // be undone.
    return 1;
}

int RecordGroupChildren(UndoRecord* record, SymbolInstance* group, SymbolInstance* parent, int code) {
    return RecordChildren(record, group, parent, code, [](SymbolInstance*) { return true; });
}

int RecordSelectedChildren(UndoRecord* record, SymbolInstance* group, SymbolInstance* parent, int code) {
    return RecordChildren(record, group, parent, code,
                          [](SymbolInstance* child) { return (child->display & SYMBOL_SELECTED) != 0; });
}

int RecordSelectionForScale(UndoRecord* record, SymbolInstance* group) {
    return RecordSelectedChildren(record, group, group, UNDO_SCALE);
}

int RecordSelectionPoints(UndoRecord* record, SymbolInstance* group) {
    return RecordSelectedChildren(record, group, group, UNDO_POINTS);
}

int RecordSelectionDisplay(UndoRecord* record, SymbolInstance* group) {
    return RecordSelectedChildren(record, group, group, UNDO_DISPLAY);
}

// Restores every recorded symbol and returns 1, even if single symbols could not be restored. The
// record stays active with its list until it is ended. With nothing recorded or no view it commits
// instead and returns 0, which makes any pending change final.
int UndoLastChange(UndoRecord* record, ViewPort* view, int redraw) {
    if (record == nullptr || !record->active || record->symbols == nullptr || view == nullptr) {
        if (record != nullptr)
            CommitUndoRecords(record);
        return 0;
    }
    tq::WaitCursor wait;
    // Symbols freed since they were recorded must leave the list before their pointers are
    // followed.
    PurgeDeadSymbols(record->symbols);
    const int code = record->code;
    const std::vector<SymbolInstance*> entries = Entries(record->symbols);
    // Points of links after those of their end symbols, so the links end where the symbols are.
    for (int pass = 0; pass < 2; ++pass) {
        for (SymbolInstance* symbol : entries) {
            // For any code but UNDO_POINTS this is false, so the first pass handles all symbols in
            // recorded order and the second finds none.
            const bool second = code == UNDO_POINTS && IsLink(symbol);
            if ((pass == 1) == second)
                UndoSymbolChange(view, symbol, code, redraw);
        }
    }
    // Besides blocking a second undo, code 0 reaches the classes when the record ends, so a
    // deletion just undone is not then made final.
    if (IsUndoneOnce(code))
        record->code = 0;
    return 1;
}

// Makes the change final for each recorded symbol and leaves the record inactive and without a
// list. Ending an empty or already ended record only clears the two fields again.
void EndUndoRecord(UndoRecord* record) {
    if (record == nullptr)
        return;
    if (record->symbols != nullptr) {
        PurgeDeadSymbols(record->symbols);
        const int code = record->code;
        // Links first: making a symbol's deletion final deletes the links attached to it.
        for (bool links : {true, false}) {
            for (SymbolInstance* symbol : Entries(record->symbols)) {
                // Liveness is tested first, and again for each entry, because dropping an earlier
                // symbol may have freed this one; its kind may be read only after that.
                if (!IsLiveSymbol(symbol) || IsLink(symbol) != links) {
                    if (!IsLiveSymbol(symbol))
                        RemovePointer(record->symbols, symbol);
                    continue;
                }
                // The entry goes before the drop, which may free the symbol.
                RemovePointer(record->symbols, symbol);
                DropSymbolUndoState(symbol->parent, symbol, code);
            }
        }
        DestroyArray(record->symbols);
        record->symbols = nullptr;
    }
    record->active = 0;
    record->code = 0;
}

// Ends the given record and those of the related graph windows: first the owning document's, then
// those of the graphs related to the owning one. The given record comes last and is ended even
// when it has no owner.
void CommitUndoRecords(UndoRecord* record) {
    if (record == nullptr)
        return;
    tq::WaitCursor wait;
    GraphWindowDocument* owner = record->owner;
    if (owner != nullptr) {
        GraphWindowDocument* owning = GetOwningDocument(owner);
        if (owning != owner)
            EndUndoRecord(&owning->undo);
        if (SymbolInstance* graph = owning->graph) {
            // The walk keeps its position in the graph, so it has to be rewound before the first
            // NextRelatedGraph.
            ResetRelatedGraphCursor(graph);
            while (SymbolInstance* related = NextRelatedGraph(graph)) {
                GraphWindowDocument* shown = AsGraphSymbol(related)->windowDocument;
                if (shown != nullptr && shown != owner)
                    EndUndoRecord(&shown->undo);
            }
        }
    }
    EndUndoRecord(record);
}

// Returns 0 when the class has no such operation, and AddSymbolToUndoRecord then leaves the symbol
// out.
int SaveSymbolUndoState(SymbolInstance* symbol, int code) {
    const SymbolClassOps* ops = OpsOf(symbol);
    return ops != nullptr && ops->SaveUndoState != nullptr ? ops->SaveUndoState(symbol, code) : 0;
}

int UndoSymbolChange(ViewPort* view, SymbolInstance* symbol, int code, int redraw) {
    const SymbolClassOps* ops = OpsOf(symbol);
    return ops != nullptr && ops->UndoChange != nullptr ? ops->UndoChange(view, symbol, code, redraw) : 0;
}

void DropSymbolUndoState(SymbolInstance* parent, SymbolInstance* symbol, int code) {
    const SymbolClassOps* ops = OpsOf(symbol);
    if (ops != nullptr && ops->DropUndoState != nullptr)
        ops->DropUndoState(parent, symbol, code);
}

/*
 * Keeps both directions of the link between objects and symbols in step: the symbol's object
 * pointer and id, and the object's main symbol or list of extra symbols. The SYMBOL_SECONDARY bit
 * decides which of the two places a symbol belongs to, and moving a symbol into a sub-graph sets
 * it. Lookups go from an object and a graph to the symbol there, answering with the chain head for
 * merged symbols. Deletion takes the symbol out of the object first and out of the graph
 * afterwards.
 */
#include "diagram/object_symbols.h"

#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"

int AddExtraSymbol(GraphicObject* object, SymbolInstance* symbol) {
    if (object == nullptr || symbol == nullptr)
        return 0;
    symbol->object = object;
    symbol->objectId = static_cast<DWORD>(object->fileNumber);
    if (object->extraSymbols == nullptr) {
        object->extraSymbols = CreatePointerList(0, 2);
        if (object->extraSymbols == nullptr)
            return 0;
    }
    // Adding a symbol that is already listed succeeds without a second entry.
    if (IndexOfPointer(object->extraSymbols, symbol) >= 0)
        return 1;
    return AppendPointer(object->extraSymbols, symbol);
}

int DetachSymbolFromObject(GraphicObject* object, SymbolInstance* symbol) {
    if (object == nullptr || symbol == nullptr)
        return 0;
    // The bit must still describe where the symbol is listed; if it were changed before detaching,
    // the wrong place would be searched.
    if (symbol->display & SYMBOL_SECONDARY) {
        if (object->extraSymbols != nullptr)
            RemovePointer(object->extraSymbols, symbol);
    } else if (object->mainSymbol == symbol) {
        object->mainSymbol = nullptr;
    }
    // Cleared even when the object did not list the symbol; objectId keeps its last value.
    symbol->object = nullptr;
    return 1;
}

int ClearExtraSymbols(GraphicObject* object) {
    if (object == nullptr)
        return 0;
    if (object->extraSymbols != nullptr)
        DestroyArray(object->extraSymbols);
    // Null makes AddExtraSymbol create a new list when it is next needed.
    object->extraSymbols = nullptr;
    return 1;
}

int MoveSymbolToObject(GraphicObject* object, SymbolInstance* symbol, SymbolInstance* graph) {
    if (object == nullptr || symbol == nullptr)
        return 0;
    if (symbol->object != nullptr)
        DetachSymbolFromObject(symbol->object, symbol);
    // The target may refer to the symbol although the symbol pointed elsewhere, so that link is
    // dropped too before binding anew.
    DetachSymbolFromObject(object, symbol);
    symbol->object = object;
    symbol->objectId = static_cast<DWORD>(object->fileNumber);
    // A symbol that is already secondary stays so, whatever graph it is moved to.
    const bool extra = (graph != nullptr && tq::IsSubGraph(graph)) || (symbol->display & SYMBOL_SECONDARY);
    if (extra) {
        symbol->display |= SYMBOL_SECONDARY;
        AddExtraSymbol(object, symbol);
        // Showing an object in a sub-graph also makes it a member of that sub-model.
        if (DiagramModel* model = tq::GraphModelOf(graph))
            AddObjectToSubModel(model, object);
        if (object->mainSymbol == symbol)
            object->mainSymbol = nullptr;
    } else if (object->mainSymbol == nullptr) {
        // If the object already has a main symbol, the moved one merely points back to it and is
        // listed nowhere in the object.
        object->mainSymbol = symbol;
    }
    return 1;
}

// A null graph yields the main symbol even if it is marked deleted; with a graph given, deleted
// symbols and those of other graphs are passed over.
SymbolInstance* GetObjectSymbolInGraph(GraphicObject* object, SymbolInstance* graph) {
    if (object == nullptr)
        return nullptr;
    SymbolInstance* found = nullptr;
    if (graph == nullptr) {
        found = object->mainSymbol;
    } else if (!tq::IsSubGraph(graph)) {
        SymbolInstance* main = object->mainSymbol;
        if (main != nullptr && !(main->state & SYMBOL_STATE_DELETED) && main->parent == graph)
            found = main;
    } else if (object->extraSymbols != nullptr) {
        for (LONG i = 0; i < object->extraSymbols->count && found == nullptr; ++i) {
            auto* extra = static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i));
            if (!(extra->state & SYMBOL_STATE_DELETED) && extra->parent == graph)
                found = extra;
        }
    }
    // The head stands for its whole chain, so the result may be a symbol that the object itself
    // doesn't list.
    if (found != nullptr && (found->display & SYMBOL_CHAIN_MEMBER))
        found = tq::MergedChainHead(found);
    return found;
}

SymbolInstance* GetObjectSymbolInModel(GraphicObject* object, DiagramModel* model) {
    if (object == nullptr || model == nullptr)
        return nullptr;
    return GetObjectSymbolInGraph(object, model->graph);
}

int IsObjectVisibleInModel(GraphicObject* object, DiagramModel* model) {
    SymbolInstance* symbol = GetObjectSymbolInModel(object, model);
    if (symbol == nullptr)
        return 0;
    if (!(symbol->display & SYMBOL_HIDDEN))
        return 1;
    // A hidden chain head still counts as visible while one of its merged members shows.
    return (symbol->display & SYMBOL_CHAIN_HEAD) && tq::HasVisibleMergedMember(symbol) ? 1 : 0;
}

int ReleaseSymbolObject(GraphicObject* object, SymbolInstance* symbol) {
    if (object == nullptr || symbol == nullptr)
        return 0;
    // Chain membership is tested first, so a merged symbol just leaves its chain and never causes
    // its object to be freed or taken out of a sub-model.
    if (tq::IsInMergedChain(symbol)) {
        DetachSymbolFromObject(object, symbol);
        tq::LeaveMergedChain(symbol);
    } else if (symbol->display & SYMBOL_SECONDARY) {
        DetachSymbolFromObject(object, symbol);
        if (DiagramModel* model = tq::GraphModelOf(symbol->parent))
            RemoveObjectFromDiagram(model, object, 1);
    } else if (object->mainSymbol == symbol) {
        // Both pointers are cut before the object is freed, so neither side is left referring to
        // the other.
        object->mainSymbol = nullptr;
        symbol->object = nullptr;
        FreeModelObject(object);
    } else {
        // A second symbol in the root graph: the object stays with its main symbol.
        DetachSymbolFromObject(object, symbol);
    }
    symbol->object = nullptr;
    return 1;
}

void RemoveSymbolFromGraph(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    symbol->object = nullptr;
    ViewPort* view = tq::GraphViewPort(symbol->parent);
    // The chain members go while the symbol that leads to them still exists.
    tq::DeleteMergedChainMembers(view, symbol);
    tq::DeleteGraphChild(view, symbol->parent, symbol);
}

void RemoveObjectSymbolsFromSubModel(GraphicObject* object, DiagramModel* subModel) {
    if (object == nullptr || subModel == nullptr || subModel->graph == nullptr ||
        object->extraSymbols == nullptr)
        return;
    // Runs backwards because a removal shifts the later entries down. Each entry leaves the list
    // before its symbol is deleted, so the list never holds a dead pointer.
    for (LONG i = object->extraSymbols->count - 1; i >= 0; --i) {
        auto* extra = static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i));
        if (extra->parent == subModel->graph) {
            RemoveArrayElement(object->extraSymbols, i);
            RemoveSymbolFromGraph(extra);
        }
    }
}

void DeleteObjectSymbols(GraphicObject* object) {
    if (object == nullptr)
        return;
    if (SymbolInstance* main = object->mainSymbol) {
        object->mainSymbol = nullptr;
        RemoveSymbolFromGraph(main);
    }
    // List and count are read again on each turn, so the loop stays valid if deleting a symbol
    // alters them.
    while (object->extraSymbols != nullptr && object->extraSymbols->count > 0) {
        auto* extra = static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, 0));
        RemoveArrayElement(object->extraSymbols, 0);
        RemoveSymbolFromGraph(extra);
    }
    ClearExtraSymbols(object);
}

int DeleteSymbolForUndo(SymbolInstance* symbol) {
    if (symbol == nullptr || (symbol->state & SYMBOL_STATE_DELETED) || symbol->parent == nullptr)
        return 0;
    DeleteSymbolWithUndo(tq::GraphViewPort(symbol->parent), symbol, 1);
    // The undo record is made only for a graph that has a window.
    if (tq::GraphWindow(symbol->parent) != nullptr)
        tq::RecordSymbolForUndo(symbol->parent, symbol);
    return 1;
}

/*
 * Ties graph symbols to the model objects they stand for and undoes that tie when a symbol goes or
 * an object leaves a diagram. The two delete functions release the object first and then run the
 * general symbol deletion, while DetachObjectFromSubModel starts from the object and works towards
 * its symbols. The save question and the name lookup stand apart and change no symbol.
 */
#include "diagram/model_window_bindings.h"

#include <cstring>

#include "diagram/diagram_model.h"
#include "diagram/group_symbol.h"
#include "diagram/link_bindings.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "resources/graph_editor_commands_ids.h"

int AskSaveModelChanges(HWND window, GraphWindowDocument* document) {
    DiagramModel* model = document != nullptr ? document->model : nullptr;
    if (model == nullptr || IsSubModelDiagram(model) || !IsDiagramTreeModified(model))
        return IDNO;
    // Set before the box opens, so that its text can refer to the model by name.
    SetVariable("@MODLNAME", VAR_TEXT, model->name);
    return ShowConfirmBox(window, IDS_SAVE_MODEL_CHANGES, MB_YESNOCANCEL);
}

DiagramModel* FindSubModelByName(DiagramModel* model, const char* name) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr || name == nullptr || !HasSubModels(root))
        return model;
    BeginSubModelScan(root);
    while (DiagramModel* sub = NextSubModel(root)) {
        if (std::strcmp(sub->name, name) == 0)
            return sub;
    }
    return model;
}

void UnbindSymbolObject(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->object == nullptr)
        return;
    // The object lets go of the symbol before the pointer is cleared, since that pointer is the
    // way to the object.
    DetachSymbolFromObject(symbol->object, symbol);
    symbol->object = nullptr;
}

int DeleteObjectSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return 0;
    // Releasing comes first because it still needs the symbol that the next call deletes.
    ReleaseSymbolObject(symbol->object, symbol);
    return DeleteSymbolDefault(symbol);
}

int DeleteObjectLinkSymbol(SymbolInstance* link) {
    if (link == nullptr || (link->kind & SYMBOL_KIND_LINK) == 0)
        return 0;
    ReleaseSymbolObject(link->object, link);
    return DeleteLinkSymbol(link);
}

int DetachObjectFromSubModel(DiagramModel* model, int subModelFlag, GraphicObject* object, int deleteFlag) {
    if (model == nullptr || object == nullptr)
        return 0;
    if (subModelFlag && IsSubModelDiagram(model)) {
        // An object that this sub-model does not list is left alone and reported as 0.
        if (!IsObjectInOwnList(model, object))
            return 0;
        if (deleteFlag)
            RemoveObjectFromDiagram(model, object, 1);
        RemoveObjectSymbolsFromSubModel(object, model);
        return 1;
    }
    if (deleteFlag) {
        FreeModelObject(object);
        return 1;
    }
    SymbolInstance* symbol = object->mainSymbol;
    GraphSymbol* graph = symbol != nullptr ? AsGraphSymbol(symbol->parent) : nullptr;
    // Without a main symbol inside a graph there is nothing to delete, and the result is still 1.
    if (graph != nullptr) {
        ViewPort* port = GetDocumentViewPort(graph->windowDocument);
        // The chain members go first, as they are found through the symbol.
        DeleteChainMembers(port, &graph->head, symbol);
        DeleteSymbolWithBindings(symbol);
    }
    return 1;
}

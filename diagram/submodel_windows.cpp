/*
 * Works on a diagram's sub-models through the windows that show them: redraws, hides or reveals an
 * object's symbols, opens and deletes sub-models, copies a selection into another model's window
 * and edits which objects a sub-model lists. A window is reached from a model through its graph's
 * windowDocument, so a model shown nowhere has nothing to draw in. Copying runs in passes, symbols
 * before links, tied together by load id map 3, which leads from a source symbol's id to its copy.
 * The choice dialogs leave their result in shared state, which is read right after they close.
 */
#include "diagram/submodel_windows.h"

#include <cstring>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/diagram_sections.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/link_bindings.h"
#include "diagram/merged_chains.h"
#include "diagram/model_window_bindings.h"
#include "diagram/object_choice_dialog.h"
#include "diagram/object_classes.h"
#include "diagram/object_list_dialogs.h"
#include "diagram/object_symbols.h"
#include "diagram/point_list_symbol.h"
#include "diagram/qel_view.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/application.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/hash_table.h"
#include "foundation/input_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "resources/diagram_dialogs_ids.h"
#include "resources/graph_editor_commands_ids.h"

namespace {

// Whether a symbol is in a chain, or heads it, is settled for each symbol on its own, so these
// bits are not carried over to a merged copy.
constexpr DWORD kChainBits = SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD;

// The graph a symbol lies in, through its groups.
GraphSymbol* GraphOf(SymbolInstance* symbol) {
    // The limit of 64 steps ends the climb even if the parents form a loop; the result is then
    // null, as for a symbol outside a graph.
    for (int depth = 0; symbol != nullptr && depth < 64; ++depth) {
        if (GraphSymbol* g = AsGraphSymbol(symbol))
            return g;
        symbol = symbol->parent;
    }
    return nullptr;
}

// The document of the window showing the model's graph, or none.
GraphWindowDocument* ModelWindowDocument(DiagramModel* model) {
    GraphSymbol* g = model != nullptr ? AsGraphSymbol(model->graph) : nullptr;
    return g != nullptr && g->windowDocument != nullptr && g->windowDocument->window != nullptr
               ? g->windowDocument
               : nullptr;
}

// Holds the view's device context, when there is a view, for a scope.
class DCHold {
public:
    // A null document or a document without a view makes the hold do nothing, so callers need no
    // test of their own.
    explicit DCHold(GraphWindowDocument* document)
        : view_(document != nullptr ? document->viewData : nullptr) {
        if (view_ != nullptr)
            AcquireViewDC(view_);
    }
    ~DCHold() {
        if (view_ != nullptr)
            ReleaseViewDC(view_);
    }
    // A copy would release the same view's context a second time.
    DCHold(const DCHold&) = delete;
    DCHold& operator=(const DCHold&) = delete;

private:
    ViewData* view_;
};

// A snapshot of the child pointers: callers may add to or remove from the group while they walk
// it. It does not keep the symbols alive, and anything that is not a group gives an empty list.
std::vector<SymbolInstance*> ChildrenOf(SymbolInstance* group) {
    std::vector<SymbolInstance*> out;
    GroupSymbol* g = AsGroupSymbol(group);
    for (LONG i = 0; g != nullptr && i < g->children.count; ++i)
        out.push_back(static_cast<SymbolInstance*>(GetPointerAt(&g->children, i)));
    return out;
}

bool IsLink(const SymbolInstance* s) {
    return (s->kind & SYMBOL_KIND_LINK) != 0;
}

bool IsGroup(const SymbolInstance* s) {
    return (s->kind & SYMBOL_KIND_CHILDREN) != 0;
}

// A minimized window would stay an icon when raised, so it is restored first.
void BringForward(HWND window) {
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
}

// The sub-models chosen in a multiple choice of the root's sub-models, or none.
std::vector<DiagramModel*> ChooseSubModels(HWND owner, DiagramModel* root, UINT titleId) {
    std::vector<DiagramModel*> chosen;
    if (!RunObjectListDialog(owner, root, titleId, 1, nullptr, nullptr))
        return chosen;
    if (PointerList* list = GetSelectedObjectList()) {
        for (LONG i = 0; i < list->count; ++i)
            chosen.push_back(static_cast<DiagramModel*>(GetPointerAt(list, i)));
    }
    // The list belongs to the dialog's shared state, so its pointers are copied out before it is
    // given up here.
    FreeSelectedObjectList();
    return chosen;
}

// The object symbol, and its window, for the show, hide and reveal operations.
struct ObjectSymbolInWindow {
    SymbolInstance* symbol = nullptr;
    GraphWindowDocument* document = nullptr;
};

// Each half can be null without the other: a model may hold the symbol while no window shows it.
// Callers test both.
ObjectSymbolInWindow FindObjectSymbol(GraphicObject* object, DiagramModel* model) {
    ObjectSymbolInWindow found;
    found.symbol = GetObjectSymbolInModel(object, model);
    found.document = ModelWindowDocument(model);
    return found;
}

enum class SymbolsAction { kShow, kHide, kSelect };

// Acts in the root's window even when called from a sub-model: the chosen sub-models only say
// which objects are meant. The window is looked up before the dialog, so without one the user is
// not asked at all. The result is 1 once something was chosen, even if no symbol changed.
int ActOnSubModelSymbols(HWND owner, DiagramModel* model, UINT titleId, SymbolsAction action) {
    DiagramModel* root = GetRootDiagramModel(model);
    GraphWindowDocument* document = ModelWindowDocument(root);
    if (document == nullptr)
        return 0;
    const std::vector<DiagramModel*> chosen = ChooseSubModels(owner, root, titleId);
    if (chosen.empty())
        return 0;
    DCHold dc(document);
    ViewPort* port = GetDocumentViewPort(document);
    // Cleared once before the loop, so the symbols of several chosen sub-models add up to one
    // selection.
    if (action == SymbolsAction::kSelect)
        ClearSelection(document, document->viewData, port, root->graph);
    for (DiagramModel* sub : chosen) {
        // The position of the walk is kept outside this function, so each sub-model is rewound
        // before its objects are fetched.
        RewindModelObjects(sub, 1);
        while (GraphicObject* object = NextModelObject(sub, 1)) {
            // Only the main symbol is acted on, not those in extraSymbols. Objects marked deleted
            // or without a symbol are passed over, and selecting also leaves out hidden symbols.
            SymbolInstance* symbol = object->mainSymbol;
            if ((object->status & MODEL_OBJECT_DELETED) != 0 || symbol == nullptr)
                continue;
            if (action == SymbolsAction::kShow)
                ShowSymbol(port, symbol);
            else if (action == SymbolsAction::kHide)
                HideSymbol(port, symbol);
            else if ((symbol->display & SYMBOL_HIDDEN) == 0)
                SelectSymbol(port, symbol);
        }
    }
    return 1;
}

// Binds a copy to its object in the target model: an object is shown once per model, and a
// sub-model lists the objects it shows.
void BindCopy(SymbolInstance* copy, DiagramModel* targetModel, SymbolInstance* targetGraph) {
    // A symbol without an object has nothing to be bound to and stays a plain drawing element of
    // the target.
    GraphicObject* object = copy->object;
    if (object == nullptr)
        return;
    const bool sub = IsSubModelDiagram(targetModel) != 0;
    if (sub)
        copy->display |= SYMBOL_SECONDARY;
    MoveSymbolToObject(object, copy, targetGraph);
    if (sub)
        AddObjectToSubModel(targetModel, object);
}

}  // namespace

// ---- one object's symbol in a model's window ------------------------------------------------

int RefreshObjectSymbol(SymbolInstance* symbol) {
    // The search begins at the parent, so the symbol itself is never taken for its graph. No graph
    // gives 0; a graph without a view port gives 1, since there is nothing to redraw.
    GraphSymbol* graph = GraphOf(symbol != nullptr ? symbol->parent : nullptr);
    if (symbol == nullptr || graph == nullptr)
        return 0;
    GraphWindowDocument* document = graph->windowDocument;
    ViewPort* port = GetDocumentViewPort(document);
    if (port == nullptr)
        return 1;
    // Fitting comes before drawing, so the symbol and its chain are drawn at their new size. The
    // device context is held for the fitting only.
    if (document->autoAdjust) {
        DCHold dc(document);
        FitSymbol(port, symbol, 0);
        FitChainMembers(port, symbol, 0);
    }
    DrawSymbolIfVisible(port, symbol);
    RepaintChain(port, symbol, 0);
    return 1;
}

int RefreshObjectSymbols(GraphicObject* object) {
    if (object == nullptr)
        return 0;
    // Results are ignored on purpose of the loop's reach: a symbol that cannot be redrawn must not
    // keep the object's others, perhaps in other windows, from their turn.
    RefreshObjectSymbol(object->mainSymbol);
    if (PointerList* extras = object->extraSymbols) {
        for (LONG i = 0; i < extras->count; ++i)
            RefreshObjectSymbol(static_cast<SymbolInstance*>(GetPointerAt(extras, i)));
    }
    return 1;
}

int ShowObjectSymbolInModel(GraphicObject* object, DiagramModel* model) {
    if (object == nullptr || model == nullptr || model->graph == nullptr)
        return 0;
    // Having no symbol in the model, or no window for it, counts as done and gives 1; 0 is kept
    // for missing arguments and a model without a graph.
    const ObjectSymbolInWindow found = FindObjectSymbol(object, model);
    if (found.symbol == nullptr || found.document == nullptr)
        return 1;
    ViewPort* port = GetDocumentViewPort(found.document);
    // A visible symbol is just drawn again; only a hidden one has its state changed. The chain
    // members follow in either case.
    if ((found.symbol->display & SYMBOL_HIDDEN) != 0)
        ShowSymbol(port, found.symbol);
    else
        DrawSymbolIfVisible(port, found.symbol);
    ShowChainMembers(port, found.symbol);
    return 1;
}

int HideObjectSymbolInModel(GraphicObject* object, DiagramModel* model) {
    if (object == nullptr || model == nullptr || model->graph == nullptr)
        return 0;
    const ObjectSymbolInWindow found = FindObjectSymbol(object, model);
    if (found.symbol == nullptr || found.document == nullptr)
        return 1;
    ViewPort* port = GetDocumentViewPort(found.document);
    HideSymbol(port, found.symbol);
    HideChainMembers(port, found.symbol);
    return 1;
}

int RevealObjectSymbolInModel(GraphicObject* object, DiagramModel* model) {
    if (object == nullptr || model == nullptr || model->graph == nullptr)
        return 0;
    // Here a missing symbol or window gives 0, unlike showing and hiding, so the caller learns
    // that nothing was revealed.
    const ObjectSymbolInWindow found = FindObjectSymbol(object, model);
    if (found.symbol == nullptr || found.document == nullptr)
        return 0;
    GraphWindowDocument* document = found.document;
    ViewData* view = document->viewData;
    DCHold dc(document);
    ViewPort* port = &view->viewPort;
    // With the old selection gone, the bounds taken below cover just this symbol and its chain
    // members, and the view moves to them and not to whatever was selected before.
    ClearSelection(document, view, port, document->graph);
    SelectSymbol(port, found.symbol);
    SelectChainMembers(port, found.symbol);
    LogRect bounds{};
    GetSelectionBounds(document->graph, &bounds);
    if (IsCtrlKeyDown()) {
        ZoomViewToRect(view, &bounds, 1, 1);
    } else {
        POINT centre;
        GetLogRectCentre(&centre, &bounds);
        ScrollViewTo(view, &centre);
    }
    return 1;
}

// ---- sub-model windows ----------------------------------------------------------------------

void AttachSubModelWindow(HWND newWindow, HWND currentWindow) {
    GraphWindowDocument* added = GetGraphEdtData(newWindow);
    GraphWindowDocument* current = GetGraphEdtData(currentWindow);
    if (added == nullptr || current == nullptr)
        return;
    // The new window joins the document family of the current one. Its graph carries the same
    // pointer, so both are set together.
    added->owningDocument = current->owningDocument;
    if (GraphSymbol* g = AsGraphSymbol(added->graph))
        g->document = current->owningDocument;
    DiagramModel* model = added->model;
    DiagramModel* root = GetRootDiagramModel(current->model);
    // The root itself can be opened from a sub-model's window, as a copy target; it must not be
    // listed as its own sub-model.
    if (model != nullptr && root != nullptr && model != root) {
        AddSubModelToRoot(root, model);
        model->projectId = current->model->projectId;
        std::memcpy(model->projectName, current->model->projectName, sizeof model->projectName);
        std::memcpy(model->projectCode, current->model->projectCode, sizeof model->projectCode);
        // The project fields above are overwritten at each attachment, but an author already
        // entered is kept.
        if (model->author[0] == '\0')
            std::memcpy(model->author, current->model->author, sizeof model->author);
    }
    if (added->graph != nullptr && current->graph != nullptr)
        AddRelatedGraph(current->graph, added->graph);
}

HWND ShowSubModelWindow(HWND frame, HWND owner, DiagramModel* model, DiagramModel* subModel,
                        GraphWindowCreator creator) {
    if (owner == nullptr || model == nullptr || subModel == nullptr || creator == nullptr)
        return nullptr;
    // A sub-model already on screen is brought forward instead of getting a second window; nothing
    // is attached again.
    if (GraphWindowDocument* shown = ModelWindowDocument(subModel)) {
        BringForward(shown->window);
        return shown->window;
    }
    HWND window = creator(frame);
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr)
        return nullptr;
    // Read before the model is attached, so the graph attached next is the sub-model's own
    // whatever the attaching does to this field.
    SymbolInstance* graph = subModel->graph;
    AttachModelToWindow(document, subModel);
    if (graph != nullptr)
        AttachGraphToWindow(document, graph);
    // Comes last because it takes the model and the graph from the new window's document.
    AttachSubModelWindow(window, owner);
    return window;
}

HWND OpenSubModelByChoice(HWND frame, HWND owner, DiagramModel* model, GraphWindowCreator creator) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr)
        return nullptr;
    // Stays null when nothing is chosen or no window opens; after several, the last one that
    // opened is returned.
    HWND last = nullptr;
    for (DiagramModel* sub : ChooseSubModels(owner, root, IDS_OPEN_SUBMODEL_TITLE)) {
        if (HWND window = ShowSubModelWindow(frame, owner, model, sub, creator)) {
            UpdateModelWindowCaption(window);
            last = window;
        }
    }
    return last;
}

int DeleteSubModelByChoice(HWND owner, DiagramModel* model) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr || !RunObjectListDialog(owner, root, IDS_DELETE_SUBMODEL_TITLE, 0, nullptr, nullptr))
        return 0;
    // The single choice comes back as a pointer in the dialog parameter, not through the selected
    // object list that the multiple choice fills.
    auto* chosen = reinterpret_cast<DiagramModel*>(GetDialogParam());
    if (chosen == nullptr)
        return 0;
    // Set before the box opens, so that a text using the variable names the chosen sub-model.
    SetVariable("@MODLNAME", VAR_TEXT, chosen->name);
    if (ShowConfirmBox(owner, IDS_ASK_DELETE_SUBMODEL, MB_YESNO) == IDYES) {
        tq::WaitCursor wait;
        DeleteDiagramSubModel(chosen);
    }
    // 1 says that a sub-model was chosen, not that it was deleted: answering No gives 1 as well.
    return 1;
}

int ShowSubModelSymbols(HWND owner, DiagramModel* model) {
    return ActOnSubModelSymbols(owner, model, IDS_SHOW_SUBMODEL_SYMBOLS_TITLE, SymbolsAction::kShow);
}

int HideSubModelSymbols(HWND owner, DiagramModel* model) {
    return ActOnSubModelSymbols(owner, model, IDS_HIDE_SUBMODEL_SYMBOLS_TITLE, SymbolsAction::kHide);
}

int SelectSubModelSymbols(HWND owner, DiagramModel* model) {
    return ActOnSubModelSymbols(owner, model, IDS_SELECT_SUBMODEL_SYMBOLS_TITLE, SymbolsAction::kSelect);
}

// ---- copying between models -------------------------------------------------------------------

HWND CopySelectionToModelWindow(HWND frame, HWND owner, DiagramModel* model, GraphWindowCreator creator,
                                int move) {
    DiagramModel* root = GetRootDiagramModel(model);
    if (root == nullptr || !HasSubModels(root) || model->graph == nullptr || !HasSelectedChild(model->graph))
        return nullptr;
    // From a sub-model the root is offered with the other sub-models, never the sub-model itself.
    PointerList* offered = nullptr;
    PointerList* excluded = nullptr;
    if (model != root) {
        offered = CreatePointerList(1, 1);
        excluded = CreatePointerList(1, 1);
        AppendPointer(offered, root);
        AppendPointer(excluded, model);
    }
    // The 0 asks for a single choice. Both lists are needed only while the dialog runs and hold
    // pointers to models, so destroying them leaves the chosen model untouched. From the root they
    // are null and only the sub-models are offered.
    const int chose = RunObjectListDialog(owner, root, IDS_SELECT_TARGET_MODEL_TITLE, 0, offered, excluded);
    if (offered != nullptr)
        DestroyArray(offered);
    if (excluded != nullptr)
        DestroyArray(excluded);
    auto* target = chose ? reinterpret_cast<DiagramModel*>(GetDialogParam()) : nullptr;
    if (target == nullptr || target == model)
        return nullptr;
    HWND window = nullptr;
    // A target already shown is used as it is. Otherwise a window is made, but only for a target
    // that has a graph to put in it; without one the result is null and nothing is copied.
    if (GraphWindowDocument* shown = ModelWindowDocument(target)) {
        window = shown->window;
        BringForward(window);
    } else if (target->graph != nullptr && creator != nullptr) {
        // Taken before the window is created and the model attached, so neither step can change
        // which graph is shown.
        SymbolInstance* graph = target->graph;
        window = creator(frame);
        GraphWindowDocument* document = GetGraphEdtData(window);
        if (document == nullptr)
            return nullptr;
        AttachModelToWindow(document, target);
        AttachGraphToWindow(document, graph);
        AttachSubModelWindow(window, owner);
    }
    if (window == nullptr)
        return nullptr;
    // The result is not looked at: the target's window is returned even when no symbol was copied
    // into it.
    CopySelectionToWindow(window, owner, move);
    return window;
}

HWND CreateSubModelWindowFromSelection(HWND frame, HWND current, GraphWindowCreator creator) {
    if (creator == nullptr)
        return nullptr;
    HWND window = creator(frame);
    if (GetGraphEdtData(window) == nullptr)
        return nullptr;
    // BindCopy asks whether the target model is a sub-model, so the new model is joined to the
    // root before anything is copied into it.
    AttachSubModelWindow(window, current);
    // An empty selection still returns the window, because copying reports 1 for it.
    return CopySelectionToWindow(window, current, 0) ? window : nullptr;
}

int CopySelectionToWindow(HWND target, HWND source, int move) {
    GraphWindowDocument* to = GetGraphEdtData(target);
    GraphWindowDocument* from = GetGraphEdtData(source);
    if (to == nullptr || from == nullptr || to->graph == nullptr || from->graph == nullptr)
        return 0;
    // Two temporary groups are at work: this one holds the selected originals, the collecting one
    // gathers the top-level copies so that they can be placed and selected together.
    SymbolInstance* selection = MakeSelectionGroup(from->graph);
    if (selection == nullptr)
        return 1;
    SymbolInstance* collecting = CreateTemporaryGroup();
    if (collecting == nullptr) {
        DeleteGroupSymbol(selection);
        return 0;
    }
    const std::vector<SymbolInstance*> members = ChildrenOf(selection);
    ReserveArray(&AsGroupSymbol(collecting)->children, static_cast<LONG>(members.size()));
    // Fresh maps, so that an id left from an earlier load or copy cannot lead to a wrong symbol.
    // They are needed until the last link has looked up its ends and are freed right after that.
    CreateLoadIdMaps();
    LogRect before{};
    // Measured before any copy is added: the copies are placed beside what the target held until
    // now, not beside themselves.
    GetGroupBounds(to->graph, &before);
    ViewPort* toPort = GetDocumentViewPort(to);
    {
        DCHold toDC(to);
        DCHold fromDC(from);
        ClearSelection(from, from->viewData, GetDocumentViewPort(from), from->graph);
        // Links come last because they need the copies of both ends. With boxes A and B and a link
        // from A to B selected, this pass makes A' and B' and enters them in map 3; the link pass
        // then finds them there and builds the new link between them.
        for (SymbolInstance* s : members)
            if (!IsLink(s))
                CopySymbolToModel(s, to, to->model, to->graph, collecting);
        // Links inside groups wait until the whole first pass is done, since an end may lie in
        // another group.
        for (SymbolInstance* s : members)
            if (IsGroup(s))
                CopyGroupLinksToModel(s, to, toPort, to->model, to->graph, collecting);
        {
            // Gathers the free links of this pass; its scope closes before the copies are placed.
            tq::LinkInsertion insertion(to->graph);
            for (SymbolInstance* s : members)
                if (IsLink(s))
                    CopyLinkToModel(s, to, toPort, to->model, to->graph, collecting, &insertion);
        }
        FreeLoadIdMaps();
        ClearSelection(to, to->viewData, toPort, to->graph);
        PlaceSymbolsBesideRect(toPort, to, to->graph, &before, collecting);
        if (to->viewData != nullptr)
            ZoomViewToGroup(to->viewData, to->graph);
        // The target ends up with exactly the top-level copies selected, its earlier selection
        // having been cleared above.
        for (SymbolInstance* copy : ChildrenOf(collecting))
            SelectSymbol(toPort, copy);
    }
    DeleteGroupSymbol(collecting);
    if (move) {
        // Deleting a symbol takes its links along: a member already gone is skipped.
        for (SymbolInstance* s : members)
            if (IsLiveSymbol(s) && (s->state & SYMBOL_STATE_DELETED) == 0)
                DeleteSymbolWithBindings(s);
    }
    DeleteGroupSymbol(selection);
    return 1;
}

SymbolInstance* CopySymbolToModel(SymbolInstance* source, GraphWindowDocument* targetDocument,
                                  DiagramModel* targetModel, SymbolInstance* targetGraph,
                                  SymbolInstance* collectingGroup) {
    if (source == nullptr || targetGraph == nullptr)
        return nullptr;
    SymbolInstance* existing =
        source->object != nullptr ? GetObjectSymbolInModel(source->object, targetModel) : nullptr;
    // An object already shown in the target is not copied again. Only a symbol with a chain bit
    // goes on, to become a further symbol of the object joined to the one already there.
    if (existing != nullptr && (source->display & kChainBits) == 0)
        return nullptr;
    SymbolInstance* copy = nullptr;
    // A group is built anew from its attributes and bounds; its children are copied at the end,
    // once the group's own copy is registered.
    if (IsGroup(source)) {
        copy = CreateGroupSymbol();
        if (copy != nullptr) {
            CopySymbolAttributes(copy, source);
            GetSymbolBounds(source, &copy->rect);
        }
    } else {
        const SymbolClassRecord* cls = GetSymbolClassOfSymbol(source);
        if (cls == nullptr || cls->ops.CopyConstruct == nullptr)
            return nullptr;
        if (existing != nullptr) {
            copy = CreateMergedCopy(targetDocument, existing, &source->rect);
            if (copy != nullptr) {
                // The merged copy starts from the symbol already in the target, so the source's
                // look is carried over by hand. If the source heads its chain and the copy was
                // made a mere member, the copy stays a member and takes the source's other display
                // bits.
                copy->display = (source->display & ~kChainBits) | (copy->display & kChainBits);
                copy->textColor = source->textColor;
                SetSymbolTextColor(nullptr, copy, source->textColor, 0);
                SetSymbolBrush(nullptr, copy, source->brush, 0);
                SetSymbolPen(nullptr, copy, reinterpret_cast<ULONG_PTR>(source->pen), 0, 0);
            }
        } else {
            copy = cls->ops.CopyConstruct(targetDocument, source, nullptr, nullptr, 0);
        }
    }
    if (copy == nullptr)
        return nullptr;
    copy->display &= ~static_cast<DWORD>(SYMBOL_SELECTED);
    BindCopy(copy, targetModel, targetGraph);
    // Entered for groups too: CopyGroupLinksToModel finds through this entry the group copy into
    // which it puts the links.
    PutLoadIdObject3(source->symbolId, copy);
    // A collecting group marks a top-level copy, which goes into the graph and is collected.
    // Without one the copy is a group's child: the graph is its parent only until the caller below
    // adds it to the group's copy.
    if (collectingGroup != nullptr) {
        AddNewGroupChild(targetGraph, copy);
        InsertSymbolChildAt(collectingGroup, CountSymbolChildren(collectingGroup), copy);
    } else {
        copy->parent = targetGraph;
    }
    if (IsGroup(source)) {
        // The inner copies pass null for the collecting group, so they move and are selected with
        // their group, not one by one. Links are left to the later pass.
        for (SymbolInstance* child : ChildrenOf(source)) {
            if (IsLink(child))
                continue;
            if (SymbolInstance* inner =
                    CopySymbolToModel(child, targetDocument, targetModel, targetGraph, nullptr))
                AddGroupChild(copy, inner);
        }
    }
    return copy;
}

SymbolInstance* FindCopiedSymbol(DiagramModel* targetModel, SymbolInstance* source) {
    if (source == nullptr)
        return nullptr;
    // The map goes first because an object may have several symbols in a chain, and only the map
    // tells which copy came from this one. The object lookup serves symbols that were not copied
    // because the target already had them.
    if (auto* copy = static_cast<SymbolInstance*>(GetLoadIdObject3(source->symbolId)))
        return copy;
    return source->object != nullptr ? GetObjectSymbolInModel(source->object, targetModel) : nullptr;
}

SymbolInstance* CopyLinkToModel(SymbolInstance* sourceLink, GraphWindowDocument* targetDocument,
                                ViewPort* port, DiagramModel* targetModel, SymbolInstance* targetGraph,
                                SymbolInstance* collectingGroup, tq::LinkInsertion* insertion) {
    if (sourceLink == nullptr || targetGraph == nullptr)
        return nullptr;
    // Holds for links that stand for an object; a link without one is copied each time.
    if (sourceLink->object != nullptr && GetObjectSymbolInModel(sourceLink->object, targetModel) != nullptr)
        return nullptr;
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(sourceLink);
    PointListSymbol* list = AsLinkSymbol(sourceLink);
    if (cls == nullptr || cls->ops.CopyConstruct == nullptr || list == nullptr)
        return nullptr;
    // Each end may be a new copy or a symbol the target already showed. If either end is in
    // neither state, the link is left out, as it would have nothing to join.
    SymbolInstance* start = FindCopiedSymbol(targetModel, SymbolFromHandle(list->startHandle));
    SymbolInstance* end = FindCopiedSymbol(targetModel, SymbolFromHandle(list->endHandle));
    if (start == nullptr || end == nullptr)
        return nullptr;
    SymbolInstance* copy = cls->ops.CopyConstruct(targetDocument, sourceLink, start, end, 0);
    if (copy == nullptr)
        return nullptr;
    copy->display &= ~static_cast<DWORD>(SYMBOL_SELECTED);
    BindCopy(copy, targetModel, targetGraph);
    if (collectingGroup != nullptr) {
        // With many links the caller passes an insertion to add them through; without one the link
        // is put into the graph directly.
        if (insertion != nullptr)
            insertion->Add(copy);
        else
            InsertLinkIntoGroup(targetGraph, copy);
        InsertSymbolChildAt(collectingGroup, CountSymbolChildren(collectingGroup), copy);
    } else {
        // The graph is a provisional parent here: CopyGroupLinksToModel puts the link into the
        // copy of its group.
        copy->parent = targetGraph;
    }
    UpdateLinkEnds(targetDocument, port, copy, 0, 0);
    return copy;
}

void CopyGroupLinksToModel(SymbolInstance* sourceGroup, GraphWindowDocument* targetDocument, ViewPort* port,
                           DiagramModel* targetModel, SymbolInstance* targetGraph,
                           SymbolInstance* collectingGroup) {
    for (SymbolInstance* child : ChildrenOf(sourceGroup)) {
        // The recursion makes the inner group the source group, so its links end up in the inner
        // group's copy and not in the outer one.
        if (IsGroup(child)) {
            CopyGroupLinksToModel(child, targetDocument, port, targetModel, targetGraph, collectingGroup);
        } else if (IsLink(child)) {
            SymbolInstance* copy =
                CopyLinkToModel(child, targetDocument, port, targetModel, targetGraph, nullptr);
            SymbolInstance* groupCopy = FindCopiedSymbol(targetModel, sourceGroup);
            if (copy != nullptr && groupCopy != nullptr)
                InsertLinkChild(groupCopy, copy);
        }
    }
}

int EditSubModelObjects(HWND owner, GraphWindowDocument* document, const char* familyName, DWORD classId,
                        SubModelRefreshCallback refresh) {
    DiagramModel* sub = document != nullptr ? document->model : nullptr;
    if (familyName == nullptr || sub == nullptr || !IsSubModelDiagram(sub))
        return 0;
    // The class flag read as "may be in a sub-model".
    std::vector<DWORD> classes;
    ObjectClassRecord* table = GetObjectClassTable();
    for (int i = 0; table != nullptr && i < GetObjectClassCount(); ++i) {
        const ObjectClassRecord& cls = table[i];
        if (!cls.startsWithVowel || std::strncmp(cls.familyName, familyName, sizeof cls.familyName) != 0)
            continue;
        // A 0 on either side lets the class through. With classId 12, classes owned by 12 or by 0
        // are kept and one owned by 15 is dropped.
        if (classId != 0 && cls.ownerClassId != 0 && cls.ownerClassId != classId)
            continue;
        classes.push_back(cls.classId);
    }
    if (classes.empty())
        return 0;
    // The root is taken from the owning document, the one shared by the windows attached to each
    // other.
    DiagramModel* root = GetRootDiagramModel(GetOwningDocument(document)->model);
    if (root == nullptr)
        return 0;
    // Goes in as the sub-model's own list and, on a nonzero result, is taken as a separate list to
    // be destroyed below, or null for an empty choice. After a Cancel the function leaves before
    // touching it.
    PointerList* chosen = &sub->objects;
    const INT_PTR result = OpenSelectObjectsDialog(owner, &chosen, 0, static_cast<int>(classes.size()),
                                                   classes.data(), FALSE, FALSE, &root->objects, nullptr);
    if (result == 0)
        return 0;
    // The objects to let go are listed first: each detachment changes the own list.
    std::vector<GraphicObject*> leaving;
    for (LONG i = 0; i < sub->objects.count; ++i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(&sub->objects, i));
        if (chosen == nullptr || IndexOfPointer(chosen, object) < 0)
            leaving.push_back(object);
    }
    for (GraphicObject* object : leaving)
        DetachObjectFromSubModel(sub, 1, object, 1);
    // Only differences are applied. With A and B listed and B and C chosen, A is detached, C is
    // added and B is not touched; choosing the same objects again leaves this false and skips the
    // refresh.
    bool changed = !leaving.empty();
    for (LONG i = 0; chosen != nullptr && i < chosen->count; ++i) {
        auto* object = static_cast<GraphicObject*>(GetPointerAt(chosen, i));
        if (!IsObjectInOwnList(sub, object)) {
            AddObjectToSubModel(sub, object);
            changed = true;
        }
    }
    if (chosen != nullptr)
        DestroyArray(chosen);
    // The order of the tests matters: the callback runs only after a change, and the zoom only
    // when the callback returns nonzero and there is a view.
    if (changed && refresh != nullptr && refresh(owner, document, sub, document->graph, 1) &&
        document->viewData != nullptr) {
        DCHold dc(document);
        ZoomViewToGroup(document->viewData, document->graph);
    }
    return static_cast<int>(result);
}

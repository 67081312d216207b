/*
 * Runs the window that shows one graph of one diagram model, from its message slots to its
 * teardown. A window is found by its class name, its document comes from the window data, and the
 * model, graph, view and captions hang off that document. Set-up has to run first: it creates the
 * inner view, resets the document and points its undo record back at it, after which a model and a
 * graph can be attached in either order. Attaching and emptying commit pending undo before symbols
 * go away. The delete confirmation setting is shared by the windows, while the drawing options sit
 * in each document and are copied between related ones.
 */
#include "diagram/graph_editor.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "diagram/diagram_model.h"
#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/group_symbol.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/application.h"
#include "foundation/drawing_context.h"
#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"
#include "foundation/menu_cache.h"
#include "foundation/object_lists.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"

// GetEditorHooks reads the state words as an EditorHookTable, so a hook added to the struct needs
// the word count raised with it; otherwise the build stops here.
static_assert(sizeof(EditorHookTable) == WINDOW_CLASS_STATE_WORDS * sizeof(LONG_PTR),
              "the hooks fill the class's state words");

namespace {

constexpr size_t kCaptionLimit = 127;  // the caption buffer of 128 characters
constexpr int kCurrentTextLimit = 80;

// One copy serves the whole program. Setting up any window reads the value again from the profile.
struct GraphEditorState {
    int confirmDelete = 1;
};
GraphEditorState gEditor;

bool IsGraphEditor(HWND window) {
    // The name is 11 characters and sizeof counts its terminator, so the buffer has 13. The spare
    // place matters because GetClassName cuts long names: a class whose name merely starts with
    // these 11 characters still arrives with a twelfth one and fails the comparison.
    char name[sizeof GRAPH_EDITOR_CLASS + 1] = {};
    return window != nullptr && GetClassName(window, name, sizeof name) > 0 &&
           std::strcmp(name, GRAPH_EDITOR_CLASS) == 0;
}

void* GraphEdtDataSlot(HWND window) {
    return GetGraphEdtData(window);
}

LRESULT ReturnZero(HWND, HandlerEvent*) {
    return 0;
}
LRESULT ReturnOne(HWND, HandlerEvent*) {
    return 1;
}

// Returns 1 even without a context, which tells Windows that no further erasing is needed.
LRESULT GraphEdtOnEraseBackground(HWND, HandlerEvent* event) {
    DrawingContext* ctx = event->paint.context;
    if (ctx != nullptr) {
        SetContextBackColor(ctx, 0x00FFFFFF);
        FillContextBackground(ctx, event->paint.rect);
    }
    return 1;
}

// Keeps the view as large as the client area. Set-up creates the view with zero size, so this is
// where it gets its extent.
LRESULT GraphEdtOnSize(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || document->viewWindow == nullptr || event->size.clientRect == nullptr)
        return 0;
    const RECT& r = *event->size.clientRect;
    // Both edges are counted: left 0 and right 99 give a width of 100. SWP_NOMOVE makes the two
    // zero coordinates irrelevant.
    SetWindowPos(document->viewWindow, nullptr, 0, 0, std::abs(r.right - r.left) + 1,
                 std::abs(r.bottom - r.top) + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// Goes from the model to its graph and on to the document of the window showing that graph; none
// if any link is missing.
GraphWindowDocument* DocumentOfModel(DiagramModel* model) {
    GraphSymbol* graph = model != nullptr ? AsGraphSymbol(model->graph) : nullptr;
    return graph != nullptr ? graph->windowDocument : nullptr;
}

// Sets the variable that the caption templates expand, so it has to run before the caption is
// loaded. A null model sets an empty name, which keeps the name of an earlier model out of the
// caption.
void SetModelName(const DiagramModel* model) {
    const char* name = model != nullptr ? model->name : "";
    SetVariable("@MODLNAME", VAR_TEXT, name);
}

void CopyOptions(GraphWindowDocument* target, const GraphWindowDocument* source) {
    target->centredOption = source->centredOption;
    target->constrainOption = source->constrainOption;
    target->shadowNewShapes = source->shadowNewShapes;
    target->autoAdjust = source->autoAdjust;
    target->adjustScale1 = source->adjustScale1;
    target->lineStyle = source->lineStyle;
}

}  // namespace

// ---- the class ----------------------------------------------------------------------------

EditorHookTable* GetEditorHooks(HWND window) {
    if (!IsGraphEditor(window))
        return nullptr;
    WindowHandlerTable* table = GetClassHandlerTable(window);
    return table != nullptr ? reinterpret_cast<EditorHookTable*>(table->classState) : nullptr;
}

// Fills the slots shared by all windows of the class. Of the hooks, just the popup trimming gets a
// default here; the embedding program can set others through GetEditorHooks once the table exists.
void InitGraphEdtHandlerTable(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr)
        return;
    table->destroy = ReturnZero;
    table->close = ReturnZero;
    table->getData = GraphEdtDataSlot;
    table->eraseBackground = GraphEdtOnEraseBackground;
    table->paint = ReturnOne;
    table->size = GraphEdtOnSize;
    table->lButtonDown = GraphEdtOnLeftButtonDown;
    table->rButtonDown = GraphEdtOnRightButtonDown;
    table->lButtonUp = GraphEdtOnLeftButtonUp;
    table->lButtonDblClk = GraphEdtOnLeftDoubleClick;
    table->rButtonDblClk = GraphEdtOnRightDoubleClick;
    table->rButtonUp = GraphEdtOnRightButtonUp;
    table->mouseMove = GraphEdtOnMouseMove;
    table->mouseDrag = ReturnOne;
    table->initMenuPopup = GraphEdtOnInitMenuPopup;
    table->command = GraphEdtOnCommand;
    table->keyDown = GraphEdtOnKeyDown;
    table->keyUp = ReturnOne;
    table->character = ReturnOne;
    table->toolSelected = GraphEdtOnToolSelected;
    table->toolDoubleClicked = GraphEdtOnToolDoubleClicked;
    table->other = ReturnZero;
    // The hooks live in the class's state words; copied in so that no word is read as a hook.
    const auto trimming = &TrimGraphPopupMenu;
    std::memcpy(reinterpret_cast<char*>(table->classState) + offsetof(EditorHookTable, popupTrimming),
                &trimming, sizeof trimming);
}

HWND CreateGraphWindow(HWND frame) {
    return CreateDocumentWindow(reinterpret_cast<LPARAM>(frame), GRAPH_EDITOR_CLASS, "Graph (sans-nom)");
}

GraphWindowDocument* GetGraphEdtData(HWND window) {
    return IsGraphEditor(window) ? static_cast<GraphWindowDocument*>(GetWindowData(window)) : nullptr;
}

// ---- set-up -------------------------------------------------------------------------------

int SetUpDiagramEditorMenus(int noOwnMenu, GraphWindowDocument* document, HWND window, int menuId,
                            int acceleratorId) {
    if (document == nullptr || window == nullptr)
        return 0;
    HMENU menu = LoadMenuByNumber(menuId);
    if (!noOwnMenu && menu != nullptr) {
        SetMenu(window, menu);
        DrawMenuBar(window);
    }
    HACCEL accelerators =
        LoadAccelerators(GetAppInstance(), MAKEINTRESOURCE(static_cast<WORD>(acceleratorId)));
    if (!noOwnMenu && accelerators != nullptr)
        SetMainWindowAndAccelerators(window, accelerators);
    HWND viewWindow = CreateViewWindow(window, 0, 0, 0, 0, VIEW_HSCROLL | VIEW_VSCROLL);
    ViewData* view = GetViewData(viewWindow);
    document->header.menu = menu;
    document->header.windowMenu = nullptr;
    document->header.accelerators = accelerators;
    // A new document is its own owner until someone links it to another one.
    document->owningDocument = document;
    document->window = window;
    document->viewWindow = viewWindow;
    document->viewData = view;
    document->toolBoxWindow = nullptr;
    if (view != nullptr) {
        // The view and its port both refer back to the editor window, and the graph stays empty
        // until AttachGraphToWindow.
        SetViewOwner(view, window);
        view->viewPort.ownerWindow = window;
        view->graph = nullptr;
    }
    document->header.toolBar = document->header.statusBar = GetFrameToolBar(nullptr);
    document->graph = nullptr;
    document->header.flags = 0;
    document->currentTool = document->classTool = document->toolParameter = 0;
    document->toolCursor = nullptr;
    document->gestureCode = 0;
    document->centredOption = document->constrainOption = document->shadowNewShapes = 0;
    document->autoAdjust = GetAppIniBool("AutoAdjust", 1);
    document->adjustScale1 = GetAppIniBool("AdjustScale1", 1);
    document->lineStyle = GetAppIniInt("LineStyle", 0);
    document->currentSymbol = nullptr;
    document->temporaryGroupFlag = 0;
    document->reserved = 1;
    // Initialising overwrites the whole record, owner included, so the owner is set afterwards.
    InitUndoRecord(&document->undo);
    document->undo.owner = document;
    // The value in force is the default, so a missing profile entry leaves an earlier choice
    // standing.
    gEditor.confirmDelete = GetAppIniBool("ConfirmDelete", gEditor.confirmDelete);
    return 1;
}

int InitGraphWindowDocument(int noOwnMenu, GraphWindowDocument* document, HWND window, int menuId,
                            int acceleratorId) {
    if (!SetUpDiagramEditorMenus(noOwnMenu, document, window, menuId, acceleratorId))
        return 0;
    document->model = nullptr;
    document->modelCaptionId = document->untitledModelCaptionId = 0;
    document->subModelCaptionId = document->untitledSubModelCaptionId = 0;
    document->windowCreator = nullptr;
    document->subModelCreator = nullptr;
    std::memset(document->applicationWords, 0, sizeof document->applicationWords);
    document->lastWord = 1;
    return 1;
}

// ---- captions -------------------------------------------------------------------------------

void SetModelWindowCaption(DiagramModel* model) {
    GraphWindowDocument* document = DocumentOfModel(model);
    if (model == nullptr || document == nullptr || document->window == nullptr)
        return;
    const bool named = model->name[0] != '\0';
    const bool sub = IsSubModelDiagram(model) != 0;
    SetModelName(named ? model : nullptr);
    const DWORD id = named ? (sub ? document->subModelCaptionId : document->modelCaptionId)
                           : (sub ? document->untitledSubModelCaptionId : document->untitledModelCaptionId);
    SetWindowTextById(document->window, id);
}

void UpdateModelWindowCaption(HWND window) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document != nullptr)
        SetModelWindowCaption(document->model);
}

// Adds the sub-model's caption in brackets to the text the window already has: "Plan" and "Part"
// give "Plan (Part)". Calling it twice adds a second pair of brackets.
void AppendSubModelCaption(HWND window, DiagramModel* subModel) {
    if (window == nullptr || subModel == nullptr || !IsSubModelDiagram(subModel))
        return;
    // The templates come from the root model's window, since the given window need not be a graph
    // editor.
    GraphWindowDocument* document = DocumentOfModel(GetRootDiagramModel(subModel));
    if (document == nullptr)
        return;
    const bool named = subModel->name[0] != '\0';
    SetModelName(named ? subModel : nullptr);
    LPSTR text =
        LoadExpandedString(named ? document->subModelCaptionId : document->untitledSubModelCaptionId);
    if (text == nullptr)
        return;
    char current[kCurrentTextLimit + 1] = {};
    // The limit includes the terminator, so at most 79 characters of the old text are kept.
    GetWindowText(window, current, kCurrentTextLimit);
    std::string caption = std::string(current) + " (" + text + ")";
    FreeBlock(text);
    // A long window text or name must not overflow the caption: it is cut, not spilled.
    if (caption.size() > kCaptionLimit)
        caption.resize(kCaptionLimit);
    SetWindowText(window, caption.c_str());
}

// ---- options ------------------------------------------------------------------------------

int ClearModelWindowContents(GraphWindowDocument* document, int eraseFlag) {
    if (document == nullptr || document->viewData == nullptr || document->graph == nullptr ||
        document->model == nullptr)
        return 0;
    tq::WaitCursor wait;
    ViewData* view = document->viewData;
    SymbolInstance* graph = document->graph;
    DiagramModel* model = document->model;
    // Undo ends before anything is freed, and this applies to sub-model windows too, which return
    // just below.
    CommitUndoRecords(&document->undo);
    if (eraseFlag)
        ClearTemporarySelection(document, view, &view->viewPort, graph);
    if (!IsRootDiagramModel(model))
        return 1;
    // A temporary group lists symbols about to be freed: it goes first, without drawing.
    if (document->temporaryGroupFlag && document->currentSymbol != nullptr)
        DeleteGroupSymbol(document->currentSymbol);
    document->currentSymbol = nullptr;
    document->temporaryGroupFlag = 0;
    view->trackedSymbol = nullptr;
    // The status bit and the inclusion of deleted objects bracket the emptying and are both taken
    // back at the end. An early return placed between them would leave both switched on.
    model->status |= DIAGRAM_MODEL_EMPTYING;
    SetIncludeDeletedObjects(1);
    ApplyOperationToObjects(graph, eraseFlag ? &view->viewPort : nullptr, FILTER_ALL, OPERATION_HIDE, 0,
                            nullptr);
    // Sub-models go while the root model is still loaded. The graph and model objects themselves
    // survive, as they are used again below.
    DeleteAllSubModels(model);
    FreeGraphTree(graph);
    UnloadDiagramModel(model);
    // The modified marks are cleared last, so that marks set during the emptying do not remain on
    // an empty model.
    SetDiagramModified(model, 0);
    SetGraphModified(graph, 0);
    model->status &= ~DIAGRAM_MODEL_EMPTYING;
    SetIncludeDeletedObjects(0);
    return 1;
}

void CopyEditorOptions(GraphWindowDocument* target, GraphWindowDocument* source) {
    if (target == nullptr || source == nullptr || target == source)
        return;
    CopyOptions(target, source);
}

// Spreads one window's options to its owning document, the root graph's document and those of the
// root's related graphs. CopyEditorOptions ignores null and the source itself, so the loop may
// meet this document again without harm.
void ShareEditorOptions(GraphWindowDocument* document) {
    if (document == nullptr)
        return;
    GraphWindowDocument* owning = GetOwningDocument(document);
    CopyEditorOptions(owning, document);
    GraphSymbol* graph = AsGraphSymbol(document->graph);
    if (graph == nullptr)
        return;
    // A graph with no root is itself the root.
    GraphSymbol* root = graph->root != nullptr ? graph->root : graph;
    CopyEditorOptions(root->document, document);
    for (LONG i = 0; i < root->related.count; ++i) {
        GraphSymbol* related = AsGraphSymbol(static_cast<SymbolInstance*>(GetPointerAt(&root->related, i)));
        if (related != nullptr)
            CopyEditorOptions(related->document, document);
    }
}

int GetConfirmDelete() {
    return gEditor.confirmDelete;
}

// Any nonzero flag is stored as 1, and the choice is written to the profile at once.
int SetConfirmDelete(int flag) {
    gEditor.confirmDelete = flag ? 1 : 0;
    WriteAppIniBool("ConfirmDelete", gEditor.confirmDelete);
    return 1;
}

// Overwrites the record without destroying its symbol array, so it suits a fresh record; one that
// holds an array goes through ClearUndoRecord.
void InitUndoRecord(UndoRecord* record) {
    if (record != nullptr)
        *record = UndoRecord{};
}

// Leaves the record without an owner, which has to be set again before reuse. The array pointer is
// nulled, so a second call does nothing more.
void ClearUndoRecord(UndoRecord* record) {
    if (record == nullptr)
        return;
    record->owner = nullptr;
    record->active = 0;
    record->code = 0;
    if (record->symbols != nullptr)
        DestroyArray(record->symbols);
    record->symbols = nullptr;
}

// ---- model and graph --------------------------------------------------------------------------

int AttachModelToWindow(GraphWindowDocument* document, DiagramModel* model) {
    if (document == nullptr || model == nullptr || model == document->model)
        return 0;
    CommitUndoRecords(&document->undo);
    // The old model's symbols are deleted before the model itself, while the graph stays and is
    // tied to the new model below.
    if (document->graph != nullptr)
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_DELETE, 0, nullptr);
    if (document->model != nullptr) {
        UnloadDiagramModel(document->model);
        FreeDiagramModel(document->model);
    }
    document->model = model;
    if (GraphSymbol* graph = AsGraphSymbol(document->graph)) {
        model->graph = document->graph;
        graph->model = model;
    }
    return 1;
}

// Frees the old graph and puts the new one in its place in the document, the view and the model.
// Without a model, the graph keeps whatever model pointer it had.
int AttachGraphToWindow(GraphWindowDocument* document, SymbolInstance* graph) {
    GraphSymbol* g = AsGraphSymbol(graph);
    if (document == nullptr || g == nullptr || graph == document->graph)
        return 0;
    CommitUndoRecords(&document->undo);
    GraphWindowDocument* previousOwner = nullptr;
    if (GraphSymbol* old = AsGraphSymbol(document->graph)) {
        // Read before FreeGraph, because the old graph cannot be asked afterwards.
        previousOwner = old->document;
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_DELETE, 0, nullptr);
        FreeGraph(document->graph);
    }
    document->graph = graph;
    if (document->viewData != nullptr)
        document->viewData->graph = graph;
    if (document->model != nullptr) {
        document->model->graph = graph;
        g->model = document->model;
    }
    // The new graph inherits the old one's document, which may differ from this window's;
    // windowDocument always names the window that shows it.
    g->document = previousOwner != nullptr ? previousOwner : document;
    g->windowDocument = document;
    return 1;
}

void tq::ResetGraphEditorState() {
    gEditor = GraphEditorState{};
}

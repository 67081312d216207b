// The sub-model commands end the window's pending undo record first: what they do to models
// and windows is not undoable, and a record left open would span it.
#include "diagram/submodel_commands.h"

#include <cstring>

#include "diagram/graph_editor.h"
#include "diagram/submodel_list_dialog.h"
#include "diagram/submodel_windows.h"
#include "foundation/mdi_frame.h"

namespace {

// Without a document there is no undo record to end, and the command goes on to its own checks.
void CommitPending(GraphWindowDocument* document) {
    if (document != nullptr)
        CommitUndoRecords(&document->undo);
}

// A creator passed in wins over the document's. The result is still null when neither has one, so
// callers test it after this call.
GraphWindowCreator WindowCreatorOf(GraphWindowDocument* document, GraphWindowCreator creator) {
    return creator == nullptr && document != nullptr ? document->windowCreator : creator;
}

// A null window passes straight through, so a failed open or copy reaches the caller as null
// without a caption update.
HWND WithCaption(HWND window) {
    if (window != nullptr)
        UpdateModelWindowCaption(window);
    return window;
}

}  // namespace

// Makes a window from the selection in the given one. The command is posted, not sent, so the new
// window handles it from the message loop after this function has returned its handle.
HWND OpenSubModelFromSelection(HWND window, GraphWindowDocument* document, GraphWindowCreator creator) {
    CommitPending(document);
    creator = WindowCreatorOf(document, creator);
    if (creator == nullptr)
        return nullptr;
    HWND created = WithCaption(CreateSubModelWindowFromSelection(GetMdiFrameWindow(), window, creator));
    const GraphWindowDocument* made = created != nullptr ? GetGraphEdtData(created) : nullptr;
    // An empty sub-model is the application's to fill: it is told so once the window is up.
    if (made != nullptr && made->model != nullptr && made->model->objects.count == 0)
        PostMessage(created, WM_COMMAND, IDM_NEW_EMPTY_SUBMODEL, 0);
    return created;
}

// The document's model may itself be a sub-model, so the new one is attached to its root. Creator
// and root are both checked before anything is created, which leaves no unattached model behind
// when one is missing.
DiagramModel* CreateSubModel(HWND, GraphWindowDocument* document, SubModelCreator creator) {
    CommitPending(document);
    if (creator == nullptr && document != nullptr)
        creator = document->subModelCreator;
    DiagramModel* root = document != nullptr ? GetRootDiagramModel(document->model) : nullptr;
    if (creator == nullptr || root == nullptr)
        return nullptr;
    DiagramModel* subModel = creator(0);
    if (subModel == nullptr)
        return nullptr;
    AddSubModelToRoot(root, subModel);
    // The identity is copied from the root after the creator has run, replacing what the creator
    // set. A caller with its own author must write it after this call, as ReadSubModelFields does.
    subModel->projectId = root->projectId;
    std::memcpy(subModel->projectName, root->projectName, sizeof subModel->projectName);
    std::memcpy(subModel->projectCode, root->projectCode, sizeof subModel->projectCode);
    std::memcpy(subModel->author, root->author, sizeof subModel->author);
    return subModel;
}

HWND OpenSubModelWindow(HWND window, GraphWindowDocument* document, DiagramModel* model,
                        DiagramModel* subModel, GraphWindowCreator creator) {
    CommitPending(document);
    creator = WindowCreatorOf(document, creator);
    if (model == nullptr || subModel == nullptr || creator == nullptr)
        return nullptr;
    return WithCaption(ShowSubModelWindow(GetMdiFrameWindow(), window, model, subModel, creator));
}

HWND OpenSubModelByList(HWND window, GraphWindowDocument* document, DiagramModel* model,
                        GraphWindowCreator creator) {
    CommitPending(document);
    creator = WindowCreatorOf(document, creator);
    if (model == nullptr || creator == nullptr)
        return nullptr;
    return OpenSubModelByChoice(GetMdiFrameWindow(), window, model, creator);
}

// TRUE says only that there was a model to list; whether the user confirmed or cancelled the
// dialog is not passed on.
BOOL ListSubModels(HWND window, GraphWindowDocument* document, DiagramModel* model) {
    CommitPending(document);
    if (model == nullptr)
        return FALSE;
    RunSubModelListDialog(window, model);
    return TRUE;
}

// One path serves both copy and move: the flag goes unchanged to CopySelectionToModelWindow, and
// the caption is refreshed on the window that comes back.
HWND CopySelectionToModel(HWND window, GraphWindowDocument* document, DiagramModel* model,
                          GraphWindowCreator creator, BOOL move) {
    CommitPending(document);
    creator = WindowCreatorOf(document, creator);
    if (model == nullptr || creator == nullptr)
        return nullptr;
    return WithCaption(CopySelectionToModelWindow(GetMdiFrameWindow(), window, model, creator, move));
}

// The result tells only whether a model was given, not whether some symbol changed its visibility.
BOOL ShowOrHideSubModelSymbols(HWND window, GraphWindowDocument* document, DiagramModel* model, BOOL show) {
    CommitPending(document);
    if (model == nullptr)
        return FALSE;
    if (show)
        ShowSubModelSymbols(window, model);
    else
        HideSubModelSymbols(window, model);
    return TRUE;
}

BOOL SelectSubModelSymbolsCommand(HWND window, GraphWindowDocument* document, DiagramModel* model) {
    CommitPending(document);
    if (model == nullptr)
        return FALSE;
    SelectSubModelSymbols(window, model);
    return TRUE;
}

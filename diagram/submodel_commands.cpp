// The sub-model commands end the window's pending undo record first: what they do to models
// and windows is not undoable, and a record left open would span it.
#include "diagram/submodel_commands.h"

#include <cstring>

#include "diagram/submodel_list_dialog.h"

namespace {

void CommitPending(GraphWindowDocument* document) {
    if (document != nullptr)
        CommitUndoRecords(&document->undo);
}

}  // namespace

HWND OpenSubModelFromSelection(HWND, GraphWindowDocument* document, GraphWindowCreator) {
    CommitPending(document);
    return nullptr;
}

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
    subModel->projectId = root->projectId;
    std::memcpy(subModel->projectName, root->projectName, sizeof subModel->projectName);
    std::memcpy(subModel->projectCode, root->projectCode, sizeof subModel->projectCode);
    std::memcpy(subModel->author, root->author, sizeof subModel->author);
    return subModel;
}

HWND OpenSubModelWindow(HWND, GraphWindowDocument* document, DiagramModel*, DiagramModel*,
                        GraphWindowCreator) {
    CommitPending(document);
    return nullptr;
}

HWND OpenSubModelByList(HWND, GraphWindowDocument* document, DiagramModel*, GraphWindowCreator) {
    CommitPending(document);
    return nullptr;
}

BOOL ListSubModels(HWND window, GraphWindowDocument* document, DiagramModel* model) {
    CommitPending(document);
    if (model == nullptr)
        return FALSE;
    RunSubModelListDialog(window, model);
    return TRUE;
}

HWND CopySelectionToModel(HWND, GraphWindowDocument* document, DiagramModel*, GraphWindowCreator, BOOL) {
    CommitPending(document);
    return nullptr;
}

BOOL ShowOrHideSubModelSymbols(HWND, GraphWindowDocument* document, DiagramModel*, BOOL) {
    CommitPending(document);
    return FALSE;
}

BOOL SelectSubModelSymbolsCommand(HWND, GraphWindowDocument* document, DiagramModel*) {
    CommitPending(document);
    return FALSE;
}

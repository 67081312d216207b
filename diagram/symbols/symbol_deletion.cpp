/*
 * Settles whether the selected symbols of a graph go and whether the model objects behind them go
 * too, then hands the outcome to the undo record. DeleteSelectedSymbols widens the selection to
 * the temporary group's members, then uses HasObjectSymbolsToDelete to see whether a question is
 * needed. The question passes through ConfirmSymbolDeletion and AskDeletionChoice to the dialog
 * procedure, whose answer comes back as the id of the checked radio button. A cancel travels back
 * up as 0 before anything is recorded. Once the choice is known, the temporary group is dissolved
 * before the recording starts.
 */
#include "diagram/symbols/symbol_deletion.h"

#include <vector>

#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/input_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "resources/graph_editor_commands_ids.h"

namespace {

// Either flag is enough, so the head of a chain is treated like its other members.
bool InMergedChain(const SymbolInstance* s) {
    return (s->display & (SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD)) != 0;
}

// Without the question: in a root graph the objects go unless Shift is held; in a
// sub-model's graph they go only with Shift.
int DeleteObjectsByShift(SymbolInstance* graph) {
    const bool shift = IsShiftKeyDown() != 0;
    return HasRootGraph(graph) ? (shift ? 1 : 0) : (shift ? 0 : 1);
}

}  // namespace

// A chained symbol on its own gives 0, even if it has an object. Among a group's children the
// chained ones are counted instead, and two are needed: one chained child beside a plain child
// without an object gives 0, two chained children give 1 whatever their object pointers hold.
int HasObjectSymbolsToDelete(SymbolInstance* symbol, int selectedOnly) {
    if (symbol == nullptr)
        return 0;
    GroupSymbol* group = AsGroupSymbol(symbol);
    if (group == nullptr) {
        if ((selectedOnly && (symbol->display & SYMBOL_SELECTED) == 0) || InMergedChain(symbol))
            return 0;
        return symbol->object != nullptr ? 1 : 0;
    }
    int chained = 0;
    for (LONG i = 0; i < group->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, i));
        if (child == nullptr)
            continue;
        if (AsGroupSymbol(child) != nullptr && HasObjectSymbolsToDelete(child, 0))
            return 1;
        if (selectedOnly && (child->display & SYMBOL_SELECTED) == 0)
            continue;
        if (InMergedChain(child))
            ++chained;
        else if (child->object != nullptr)
            return 1;
    }
    return chained >= 2 ? 1 : 0;
}

int ConfirmSymbolDeletion(HWND window, GraphWindowDocument* document, int selectionFlag, int* deleteObjects) {
    // Preset to 1, which is what a plain yes reports when there is no graph to offer the choice
    // for.
    int choice = 1;
    SymbolInstance* graph = document != nullptr ? document->graph : nullptr;
    if (GetConfirmDelete()) {
        if (graph != nullptr) {
            if (!AskDeletionChoice(window, graph, selectionFlag, &choice))
                return 0;
        } else if (ShowConfirmBox(window,
                                  selectionFlag ? IDS_DELETE_SELECTION_QUESTION : IDS_DELETE_SYMBOL_QUESTION,
                                  MB_YESNO) != IDYES) {
            return 0;
        }
    } else if (graph != nullptr) {
        choice = DeleteObjectsByShift(graph);
    }
    if (deleteObjects != nullptr)
        *deleteObjects = choice;
    return 1;
}

int AskDeletionChoice(HWND window, SymbolInstance* graph, int selectionFlag, int* deleteObjects) {
    // The graph reaches the dialog procedure as the dialog parameter, so it has to be set before
    // the dialog runs; WM_INITDIALOG reads it back to preset the radio buttons.
    SetDialogParam(reinterpret_cast<LONG_PTR>(graph));
    const bool root = IsRootGraph(graph) != 0;
    const WORD templateId = selectionFlag ? (root ? IDD_DELETE_SELECTION_ROOT : IDD_DELETE_SELECTION_SUBMODEL)
                                          : (root ? IDD_DELETE_SYMBOL_ROOT : IDD_DELETE_SYMBOL_SUBMODEL);
    const INT_PTR result = RunModalDialog(window, DeleteChoiceDialogProc, templateId);
    // Only the two radio button ids count as an answer. Any other result, such as the 0 sent by
    // Cancel or by OK with no button checked, is a cancel and leaves deleteObjects untouched.
    if (result != IDC_DELETE_WITH_OBJECTS && result != IDC_DELETE_SYMBOLS_ONLY)
        return 0;
    if (deleteObjects != nullptr)
        *deleteObjects = result == IDC_DELETE_WITH_OBJECTS ? 1 : 0;
    return 1;
}

INT_PTR CALLBACK DeleteChoiceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, message, wParam, lParam, &filtered))
        return filtered;
    switch (message) {
        case WM_INITDIALOG: {
            // The parameters attached here are detached in both the OK and the Cancel branch, each
            // time before EndDialog.
            AttachDialogParams(dialog);
            auto* graph = reinterpret_cast<SymbolInstance*>(GetDialogParam());
            const bool objects =
                graph == nullptr || IsRootGraph(graph) ? IsShiftKeyDown() == 0 : IsShiftKeyDown() != 0;
            CheckRadioButton(dialog, IDC_DELETE_WITH_OBJECTS, IDC_DELETE_SYMBOLS_ONLY,
                             objects ? IDC_DELETE_WITH_OBJECTS : IDC_DELETE_SYMBOLS_ONLY);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                DetachWindowParams(dialog);
                const int checked =
                    IsDlgButtonChecked(dialog, IDC_DELETE_WITH_OBJECTS)   ? IDC_DELETE_WITH_OBJECTS
                    : IsDlgButtonChecked(dialog, IDC_DELETE_SYMBOLS_ONLY) ? IDC_DELETE_SYMBOLS_ONLY
                                                                          : 0;
                EndDialog(dialog, checked);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                DetachWindowParams(dialog);
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int DeleteSelectedSymbols(HWND window, GraphWindowDocument* document, int confirm, int record, int withDC) {
    SymbolInstance* graph = document != nullptr ? document->graph : nullptr;
    if (graph == nullptr)
        return 0;
    // The group tool's temporary group stands for its unselected members: they are what goes.
    std::vector<SymbolInstance*> grabbed;
    if (SymbolInstance* group = tq::SelectedTemporaryGroup(document)) {
        for (LONG i = 0; i < CountSymbolChildren(group); ++i) {
            auto* member = static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(group)->children, i));
            // Only members that were not yet selected are remembered, so a cancel clears just the
            // flags set here and keeps the rest of the selection.
            if ((member->display & SYMBOL_SELECTED) == 0) {
                member->display |= SYMBOL_SELECTED;
                grabbed.push_back(member);
            }
        }
    }
    int deleteObjects = 1;
    // With confirm set but no model objects involved, no question appears and deleteObjects keeps
    // its 1.
    if (confirm) {
        if (HasObjectSymbolsToDelete(graph, 1) &&
            !ConfirmSymbolDeletion(window, document, 1, &deleteObjects)) {
            for (SymbolInstance* member : grabbed)
                member->display &= ~static_cast<DWORD>(SYMBOL_SELECTED);
            return 0;
        }
    } else {
        deleteObjects = DeleteObjectsByShift(graph);
    }
    ViewData* view = withDC ? document->viewData : nullptr;
    if (view != nullptr)
        AcquireViewDC(view);
    // A temporary group only lists the selection: it would outlive the symbols it lists and
    // nothing would free it once forgotten.
    SymbolInstance* current = document->currentSymbol;
    // The group is unselected while it still exists and the device context is held, so that its
    // marks can be toggled off; without a view only the flag is cleared. The comparison with graph
    // keeps the graph itself from being deleted as if it were a temporary group.
    if (document->temporaryGroupFlag && current != nullptr && current != graph) {
        if ((current->display & SYMBOL_SELECTED) != 0)
            UnselectSymbol(view != nullptr ? &view->viewPort : nullptr, current);
        DeleteGroupSymbol(current);
    }
    document->temporaryGroupFlag = 0;
    if (record)
        RecordSelectedChildren(&document->undo, graph, graph,
                               deleteObjects ? UNDO_DELETE_WITH_OBJECTS : UNDO_DELETE);
    if (view != nullptr)
        ReleaseViewDC(view);
    // Both pointers may still name a symbol that has just gone, so they are cleared whether or not
    // the caller asked for a device context.
    document->currentSymbol = nullptr;
    if (document->viewData != nullptr)
        document->viewData->trackedSymbol = nullptr;
    return 1;
}

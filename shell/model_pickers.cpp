/*
 * Runs two modal list dialogs and hands the chosen row's name, code and id back to the caller.
 * PickProject and PickModel reset the shared static PickerState, run their dialog and copy the
 * answer out only when it ended with 1. The dialog procedures fill the list with the pick cache
 * kept, because the list box holds only names and the id and code have to be found again by name.
 * Each way this code ends a dialog also clears that cache. Both pickers share the one state, so
 * they must not be open at the same time.
 */
#include "shell/model_pickers.h"

#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/list_controls.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "resources/run_dialogs_ids.h"
#include "shell/model_lists.h"

namespace {

// The open picker's inputs and its answer.
struct PickerState {
    // Only PickModel sets projectName and typeText, and the model picker reads them when it opens;
    // the project picker uses neither.
    std::string projectName;
    std::string typeText;
    std::string name;
    std::string code;
    LONG id = 0;
};
PickerState& State() {
    static PickerState state;
    return state;
}

// Leaves projectName and typeText alone: they are inputs, not part of the answer.
void ClearChoice() {
    State().name.clear();
    State().code.clear();
    State().id = 0;
}

// The selected item becomes the choice, with the id and code the fill kept for its name.
bool TakeSelection(HWND dialog, int listId, tq::PickCache cache) {
    const int index = static_cast<int>(SendDlgItemMessage(dialog, listId, LB_GETCURSEL, 0, 0));
    // LB_ERR means no item is selected, as in an empty list; the earlier choice then stays as it
    // was and the dialog stays open.
    if (index == LB_ERR) {
        return false;
    }
    char text[64] = "";
    ListBoxGetItemText(dialog, listId, index, text, 30);
    ClearChoice();
    State().name = text;
    // A name without a cache entry still counts as chosen, with id 0 and an empty code. Of several
    // equal names the first cached one supplies both.
    if (const tq::PickCacheEntry* e = tq::FindPickCacheEntry(cache, text)) {
        State().id = e->id;
        State().code = e->CODE;
    }
    return true;
}

INT_PTR HandlePickerCommand(HWND dialog, WPARAM wParam, int listId, tq::PickCache cache) {
    const int id = LOWORD(wParam);
    // Either the OK button or a double-click on the list chooses. The high word of wParam is the
    // notification code, so other list notifications, such as a mere change of selection, end as
    // unhandled.
    const bool chosen = id == IDOK || (id == listId && HIWORD(wParam) == LBN_DBLCLK);
    if (chosen) {
        if (TakeSelection(dialog, listId, cache)) {
            // The cache may go only after TakeSelection, which reads the id and code through a
            // pointer to a cache entry.
            tq::ClearPickCache(cache);
            EndDialog(dialog, 1);
        }
        return TRUE;
    }
    if (id == IDCANCEL) {
        ClearChoice();
        tq::ClearPickCache(cache);
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

// Ending with 0 makes the picker report no choice, so the caller's buffers stay untouched.
void EndUnfilled(HWND dialog, tq::PickCache cache) {
    ClearChoice();
    tq::ClearPickCache(cache);
    EndDialog(dialog, 0);
}

// Reads the state after the dialog has closed, which works because the state is static and not
// tied to the window. The limit of 30 characters fits the 31-byte buffers the callers supply.
void Answer(LPSTR name, LPSTR code, LONG* id) {
    if (name != nullptr) {
        CopyStringN(name, State().name.c_str(), 30);
    }
    if (code != nullptr) {
        CopyStringN(code, State().code.c_str(), 30);
    }
    if (id != nullptr) {
        *id = State().id;
    }
}

}  // namespace

INT_PTR CALLBACK ProjectPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            // When the list cannot be filled, EndDialog during WM_INITDIALOG closes the dialog
            // before it is ever shown.
            if (!FillProjectList(dialog, IDC_PICK_PROJECTS, FALSE, TRUE)) {
                EndUnfilled(dialog, tq::PickCache::Projects);
            }
            return TRUE;
        case WM_COMMAND:
            return HandlePickerCommand(dialog, wParam, IDC_PICK_PROJECTS, tq::PickCache::Projects);
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ModelPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            // The variable has to be set before SetExpandedText runs, so that a caption using it
            // shows the type of this call and not that of an earlier one.
            SetVariable("@MODLTYPE", VAR_TEXT, State().typeText.c_str());
            SetExpandedText(dialog, 0, IDS_MODELS_LIST_CAPTION);
            SetDlgItemText(dialog, IDC_PICK_MODEL_PROJECT, State().projectName.c_str());
            if (!FillModelList(dialog, IDC_PICK_MODELS, State().projectName.c_str(), State().typeText.c_str(),
                               FALSE, TRUE)) {
                EndUnfilled(dialog, tq::PickCache::Models);
            }
            return TRUE;
        case WM_COMMAND:
            return HandlePickerCommand(dialog, wParam, IDC_PICK_MODELS, tq::PickCache::Models);
        default:
            return FALSE;
    }
}

int PickProject(HWND window, LPSTR name, LPSTR code, LONG* id) {
    ClearChoice();
    // Any result other than 1 counts as no choice, and the out arguments are then not written.
    const int chosen = RunModalDialog(window, ProjectPickerDialogProc, IDD_PICK_PROJECT) == 1 ? 1 : 0;
    if (chosen) {
        Answer(name, code, id);
    }
    return chosen;
}

int PickModel(HWND window, LPCSTR projectName, LPCSTR typeText, LPSTR name, LPSTR code, LONG* id) {
    if (projectName == nullptr || projectName[0] == '\0' || typeText == nullptr || typeText[0] == '\0') {
        return 0;
    }
    ClearChoice();
    State().projectName = projectName;
    State().typeText = typeText;
    const int chosen = RunModalDialog(window, ModelPickerDialogProc, IDD_PICK_MODEL) == 1 ? 1 : 0;
    if (chosen) {
        Answer(name, code, id);
    }
    return chosen;
}

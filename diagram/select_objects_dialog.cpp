/*
 * Lets the user sort the objects of one class into an Available and a Selected list box, and turns
 * the Selected codes back into an object list on OK. RunSelectObjectsDialog puts the class and the
 * current list into a shared state and the model into the dialog parameter, and only then starts
 * the modal dialog. While it is open the choice exists only as text rows in the two boxes; the
 * shared list changes on OK alone. That state holds one request at a time, so calls must not be
 * nested.
 */
#include "diagram/select_objects_dialog.h"

#include <vector>

#include "diagram/model_names.h"
#include "diagram/object_list_state.h"
#include "diagram/object_names.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/list_controls.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_ids.h"

namespace {

// Text limit for reading a row; buffers have one more char for the terminator.
constexpr int kCodeChars = 30;

ObjectListDialogState& S() {
    return tq::ObjectListState();
}

// A sub-model offers its own members only when the class may enter sub-models at all.
int ReadsOwnList(DiagramModel* model) {
    // A class without a record counts as one that may not enter sub-models, which gives 0.
    const ObjectClassRecord* record = FindObjectClassRecord(S().classId);
    return IsSubModelDiagram(model) && record != nullptr && record->subModelMember ? 1 : 0;
}

void EnableButton(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// Must run after each move or change of highlighting. Add and Remove need a highlighted row, the
// two All buttons only a non-empty box: with three available rows and none highlighted, Add is off
// and Add All is on.
void UpdateSelectButtons(HWND dialog) {
    EnableButton(dialog, IDC_ADD_OBJECTS, ListBoxGetSelCount(dialog, IDC_AVAILABLE_OBJECTS) > 0);
    EnableButton(dialog, IDC_ADD_ALL_OBJECTS, ListBoxGetCount(dialog, IDC_AVAILABLE_OBJECTS) > 0);
    EnableButton(dialog, IDC_REMOVE_OBJECTS, ListBoxGetSelCount(dialog, IDC_SELECTED_OBJECTS) > 0);
    EnableButton(dialog, IDC_REMOVE_ALL_OBJECTS, ListBoxGetCount(dialog, IDC_SELECTED_OBJECTS) > 0);
}

void MoveItem(HWND dialog, int from, int to, int index) {
    char code[kCodeChars + 1] = "";
    // A row that cannot be read stays where it is, and nothing is added to the other box.
    if (ListBoxGetItemText(dialog, from, index, code, kCodeChars) < 0)
        return;
    ListBoxAddString(dialog, to, code);
    SendDlgItemMessage(dialog, from, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// From the last index to the first, so that the indexes still to move stay valid.
void MoveItems(HWND dialog, int from, int to, bool all) {
    // The indexes are gathered before the first move, because each deletion changes the counts and
    // the highlighting they come from.
    std::vector<int> indexes;
    if (all) {
        for (int i = 0; i < ListBoxGetCount(dialog, from); ++i)
            indexes.push_back(i);
    } else if (const int count = ListBoxGetSelCount(dialog, from); count > 0) {
        // The returned block belongs to this function and is freed once copied; null leaves
        // nothing to move.
        if (LONG* items = ListBoxGetSelItems(dialog, from)) {
            indexes.assign(items, items + count);
            FreeBlock(items);
        }
    }
    // With rows 1 and 3, row 3 goes first and row 1 keeps its index; the other way round, old row
    // 3 would have become row 2.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        MoveItem(dialog, from, to, *it);
    UpdateSelectButtons(dialog);
}

BOOL OnSelectInit(HWND dialog, DiagramModel* model) {
    SetClassMessageVariables(S().classId);
    SetPluralMessageVariable(S().classId);
    SetExpandedText(dialog, 0, IDS_LIST_OF_PLURAL);
    AttachDialogParams(dialog);
    const int own = ReadsOwnList(model);
    // The rewind and the steps that follow get the same flag, so that the walk starts and
    // continues in the same list.
    RewindModelObjects(model, own);
    while (GraphicObject* object = NextModelObjectOfClass(model, S().classId, own)) {
        // Objects are matched by pointer here, but by code when they are collected. Without a
        // given list every object starts as Available.
        const bool chosen = S().selection != nullptr && IndexOfPointer(S().selection, object) >= 0;
        char code[kCodeChars + 1];
        GetObjectCode(object, code);
        ListBoxAddString(dialog, chosen ? IDC_SELECTED_OBJECTS : IDC_AVAILABLE_OBJECTS, code);
    }
    UpdateSelectButtons(dialog);
    return TRUE;
}

// The chosen objects by their codes, in list order; null when Selected is empty.
PointerList* CollectChosenObjects(HWND dialog, DiagramModel* model) {
    const int count = ListBoxGetCount(dialog, IDC_SELECTED_OBJECTS);
    if (count <= 0)
        return nullptr;
    PointerList* list = CreatePointerList(count, 0);
    for (int i = 0; list != nullptr && i < count; ++i) {
        // Emptied for each row, so that a failed read cannot look up the previous row's code
        // again.
        char code[kCodeChars + 1] = "";
        ListBoxGetItemText(dialog, IDC_SELECTED_OBJECTS, i, code, kCodeChars);
        // A code that finds no object is left out, so the list can be shorter than the box.
        if (GraphicObject* object = FindDiagramObjectByCode(model, S().classId, nullptr, code))
            AppendPointer(list, object);
    }
    return list;
}

// Replaces the list in the shared state and destroys the old one, so pointers to the given list
// are dead after OK. An empty choice ends with 0 just as Cancel does, which is why the result is
// read from the state and not from the dialog's return value.
BOOL OnSelectOk(HWND dialog, DiagramModel* model) {
    PointerList* chosen = CollectChosenObjects(dialog, model);
    DestroyArray(S().selection);
    S().selection = chosen;
    DetachWindowParams(dialog);
    EndDialog(dialog, chosen != nullptr ? 1 : 0);
    return TRUE;
}

BOOL OnSelectCommand(HWND dialog, DiagramModel* model, WORD id, WORD code) {
    switch (id) {
        case IDC_AVAILABLE_OBJECTS:
        case IDC_SELECTED_OBJECTS: {
            const int other = id == IDC_AVAILABLE_OBJECTS ? IDC_SELECTED_OBJECTS : IDC_AVAILABLE_OBJECTS;
            if (code == LBN_DBLCLK) {
                const int current = ListBoxGetCurSel(dialog, id);
                // A negative index means no current row. The double click moves this one row,
                // however many are highlighted.
                if (current >= 0)
                    MoveItem(dialog, id, other, current);
                UpdateSelectButtons(dialog);
            } else if (code == LBN_SELCHANGE) {
                UpdateSelectButtons(dialog);
            }
            return TRUE;
        }
        case IDC_ADD_OBJECTS:
        case IDC_ADD_ALL_OBJECTS:
            MoveItems(dialog, IDC_AVAILABLE_OBJECTS, IDC_SELECTED_OBJECTS, id == IDC_ADD_ALL_OBJECTS);
            return TRUE;
        case IDC_REMOVE_OBJECTS:
        case IDC_REMOVE_ALL_OBJECTS:
            MoveItems(dialog, IDC_SELECTED_OBJECTS, IDC_AVAILABLE_OBJECTS, id == IDC_REMOVE_ALL_OBJECTS);
            return TRUE;
        case IDOK:
            return OnSelectOk(dialog, model);
        // The shared selection is left untouched, so the caller gets its own list back.
        case IDCANCEL:
            DetachWindowParams(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK SelectObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    auto* model =
        reinterpret_cast<DiagramModel*>(msg == WM_INITDIALOG ? GetDialogParam() : GetWindowParam(dialog));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no model is attached to
    // the window yet.
    if (model == nullptr)
        return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnSelectInit(dialog, model);
        case WM_COMMAND:
            return OnSelectCommand(dialog, model, LOWORD(wParam), HIWORD(wParam));
        // Covers a dialog destroyed without OK or Cancel, which detach the parameters themselves.
        case WM_DESTROY:
            DetachWindowParams(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

PointerList* RunSelectObjectsDialog(HWND parent, DiagramModel* model, DWORD classId, PointerList* selected) {
    if (model == nullptr || classId == 0)
        return selected;
    ObjectListDialogState& s = S();
    s.classId = classId;
    s.selection = selected;
    SetDialogParam(reinterpret_cast<LONG_PTR>(model));
    RunModalDialog(parent, SelectObjectsDialogProc, IDD_SELECT_OBJECTS);
    // Taken out of the state before the request is cleared, so that the state no longer refers to
    // the list the caller now owns.
    PointerList* result = s.selection;
    s.selection = nullptr;
    tq::ClearObjectListRequest();
    return result;
}

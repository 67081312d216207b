// Select Objects keeps the choice in the request's list and shows it in list 103; the
// available objects of the chosen class are rebuilt from the source list whenever the choice
// changes, so the two lists never hold the same object.
#include "diagram/object_choice_dialog.h"

#include <string>

#include "diagram/link_closure.h"
#include "diagram/object_names.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/object_lists.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_dialogs_ids.h"

namespace {

constexpr int kAvailable = IDC_CHOICE_AVAILABLE;
constexpr int kChosen = IDC_CHOICE_SELECTED;
constexpr int kObjectColumn = 0;  // of list 102
constexpr int kClassColumn = 0;   // of list 103
constexpr int kChosenObjectColumn = 1;
constexpr int kListGrowth = 64;

// Null until OnSelectObjectsInit has attached the parameters, so the dialog procedure tests it for
// each message.
SelectObjectsRequest* RequestOf(HWND dialog) {
    return reinterpret_cast<SelectObjectsRequest*>(GetWindowParam(dialog));
}

RecordTable* TableOf(HWND dialog, int listId) {
    return tq::GetListControlTable(dialog, listId);
}

// Takes a list box index as a table row index. The two agree only while the box shows the table's
// current order, so sorting or moving rows must be followed by ShowRows.
GraphicObject* RowObject(HWND dialog, int listId, int index) {
    const TableRecord* row = GetTableRow(TableOf(dialog, listId), index);
    return row != nullptr ? static_cast<GraphicObject*>(row->object) : nullptr;
}

// A missing list holds nothing, so callers may pass request->selected or request->excluded while
// they are null.
bool IsIn(const PointerList* list, const void* object) {
    return list != nullptr && object != nullptr && IndexOfPointer(list, object) >= 0;
}

bool IsLink(const GraphicObject* object) {
    return object != nullptr && (object->kind & MODEL_OBJECT_KIND_LINK) != 0;
}

const char* CodeOrName(const ModelObjectHead* object) {
    return object->code[0] != '\0' ? object->code : object->name;
}

int ItemCount(HWND dialog, int listId) {
    return static_cast<int>(SendDlgItemMessage(dialog, listId, LB_GETCOUNT, 0, 0));
}

int SelectedCount(HWND dialog, int listId) {
    const LRESULT n = SendDlgItemMessage(dialog, listId, LB_GETSELCOUNT, 0, 0);
    // LB_GETSELCOUNT answers LB_ERR, which is -1, for a single-selection list box; that counts as
    // no selection here.
    return n < 0 ? 0 : static_cast<int>(n);
}

bool IsItemSelected(HWND dialog, int listId, int index) {
    // LB_ERR is negative, so an index outside the list reads as not selected.
    return SendDlgItemMessage(dialog, listId, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

// The list box shows the table's rows again, drawn from their records.
void ShowRows(HWND dialog, int listId) {
    // Redrawing is off while the rows are replaced, to avoid flicker. Turning it on again does not
    // repaint what was missed, hence the InvalidateRect.
    SendDlgItemMessage(dialog, listId, WM_SETREDRAW, FALSE, 0);
    FillListBoxFromTable(dialog, listId, TableOf(dialog, listId));
    SendDlgItemMessage(dialog, listId, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(GetDlgItem(dialog, listId), nullptr, TRUE);
}

void ResortAvailable(HWND dialog) {
    SortTableRows(TableOf(dialog, kAvailable));
    ShowRows(dialog, kAvailable);
}

RecordTable* MakeTable(bool chosen) {
    ColumnDef defs[2];
    if (chosen) {
        InitColumnDefEntry(defs, kClassColumn, "CLASS", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kChosenObjectColumn, "OBJECT", CELL_TEXT, 30);
        defs[kClassColumn].listWidth = 72;
        defs[kChosenObjectColumn].listWidth = 108;
    } else {
        // Only the first of the two entries is filled, which is why the column count passed below
        // is 1 in this case.
        InitColumnDefEntry(defs, kObjectColumn, "OBJECT", CELL_TEXT, 61);
        defs[kObjectColumn].listWidth = 100;
    }
    RecordTable* table = CreateRecordTable(defs, chosen ? 2 : 1);
    // The chosen table has no sort column because its row order is part of the result: Up and Down
    // change it, and OK collects the objects in it.
    if (table != nullptr)
        table->sortColumn = chosen ? -1 : kObjectColumn;
    return table;
}

// The list is created only when something is first added. It can still be null when creation
// fails, which SelectAvailableObjectAt checks before it adds.
PointerList* EnsureChosenList(SelectObjectsRequest* request) {
    if (request->selected == nullptr)
        request->selected = CreatePointerList(kListGrowth, kListGrowth);
    return request->selected;
}

// The test against request->selected keeps duplicates out, so an end shared by several added links
// is appended once.
void AppendWhenSelectable(HWND dialog, SelectObjectsRequest* request, GraphicObject* object) {
    if (object != nullptr && IsSelectableObject(dialog, object, request))
        AppendPointer(EnsureChosenList(request), object);
}

bool IsChosenOrExcluded(const SelectObjectsRequest* request, const GraphicObject* object) {
    return IsIn(request->selected, object) || IsIn(request->excluded, object);
}

void AfterAdd(HWND dialog, SelectObjectsRequest* request) {
    // Selection and focus come before the name, because ShowFocusedObjectName reads the focused
    // list and its caret.
    SelectListItem(dialog, kAvailable, 0);
    SetFocus(GetDlgItem(dialog, kAvailable));
    ShowFocusedObjectName(dialog, request);
    UpdateSelectObjectsButtons(dialog);
}

void AfterRemove(HWND dialog, SelectObjectsRequest* request) {
    // Must run first: it may refill both lists, which would undo a selection made before it.
    DropDanglingLinks(dialog, request);
    SelectListItem(dialog, kChosen, 0);
    SetFocus(GetDlgItem(dialog, kChosen));
    ShowFocusedObjectName(dialog, request);
    UpdateSelectObjectsButtons(dialog);
}

// Answers -1 for no selection and for several alike, so that Up and Down act only on a single
// object.
int OnlySelectedItem(HWND dialog, int listId) {
    if (SelectedCount(dialog, listId) != 1)
        return -1;
    for (int i = 0; i < ItemCount(dialog, listId); ++i)
        if (IsItemSelected(dialog, listId, i))
            return i;
    return -1;
}

void MoveChosen(HWND dialog, bool up) {
    const int former = OnlySelectedItem(dialog, kChosen);
    const int target = former + (up ? -1 : 1);
    // Testing target alone is not enough: with no single selection former is -1, and Down gives
    // target 0, which looks like a valid row.
    if (former < 0 || target < 0 || target >= ItemCount(dialog, kChosen))
        return;
    MoveTableRow(TableOf(dialog, kChosen), former, target);
    ShowRows(dialog, kChosen);
    SelectListItem(dialog, kChosen, target);
    UpdateSelectObjectsButtons(dialog);
}

BOOL OnSelectObjectsInit(HWND dialog) {
    // Binds the request that OpenSelectObjectsDialog passed through SetDialogParam; RequestOf
    // works only after this.
    AttachDialogParams(dialog);
    SelectObjectsRequest* request = RequestOf(dialog);
    if (request == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    // Title id 0 keeps the caption of the dialog template.
    if (request->titleId != 0) {
        if (LPSTR caption = LoadExpandedString(request->titleId)) {
            SetWindowText(dialog, caption);
            // The loaded string belongs to this function, and the window has taken its own copy of
            // the text.
            FreeBlock(caption);
        }
    }
    for (bool chosen : {false, true}) {
        RecordTable* table = MakeTable(chosen);
        // A table that was not attached has no owner yet and is destroyed here. One attached in
        // the earlier pass is destroyed at WM_DESTROY.
        if (table == nullptr || !AttachTableToListControl(dialog, chosen ? kChosen : kAvailable, table)) {
            DestroyRecordTable(table);
            EndDialog(dialog, 0);
            return TRUE;
        }
    }
    // Each item carries its class id: a class left out for want of a name shifts nothing.
    for (int i = 0; i < request->classCount; ++i) {
        char name[32] = "";
        if (!GetClassNameById(request->classIds[i], name) || name[0] == '\0')
            continue;
        const LRESULT item =
            SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The answer is the place where the item landed, which in a sorted combo box need not be
        // i. CB_ERR and CB_ERRSPACE are negative, and then there is no item to carry the id.
        if (item >= 0)
            SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_SETITEMDATA, static_cast<WPARAM>(item),
                               static_cast<LPARAM>(request->classIds[i]));
    }
    // The class must be chosen before FillAvailableObjects runs, since that reads it from the
    // combo box.
    SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_SETCURSEL, 0, 0);
    FillAvailableObjects(dialog, request);
    FillSelectedObjects(dialog, request);
    if (request->classCount == 1)
        EnableWindow(GetDlgItem(dialog, IDC_CHOICE_CLASS), FALSE);
    // Grouping fixes the order by class and name, which leaves nothing for Up and Down to do.
    if (request->groupByClass) {
        ShowWindow(GetDlgItem(dialog, IDC_CHOICE_UP), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_CHOICE_DOWN), SW_HIDE);
    }
    SelectListItem(dialog, kChosen, 0);
    UpdateSelectObjectsButtons(dialog);
    SetFocus(GetDlgItem(dialog, kAvailable));
    ShowFocusedObjectName(dialog, request);
    // FALSE keeps the dialog manager from moving the focus that was just set.
    return FALSE;
}

// The tables go here, so whatever is needed from their rows must be read before this call.
void CloseSelectObjects(HWND dialog, int result) {
    DestroyControlRecordTable(dialog, kAvailable);
    DestroyControlRecordTable(dialog, kChosen);
    DetachWindowParams(dialog);
    EndDialog(dialog, result);
}

BOOL OnSelectObjectsCommand(HWND dialog, SelectObjectsRequest* request, WORD id, WORD code) {
    switch (id) {
        case IDC_CHOICE_CLASS:
            if (code == CBN_SELCHANGE) {
                FillAvailableObjects(dialog, request);
                ShowFocusedObjectName(dialog, request);
                UpdateSelectObjectsButtons(dialog);
            }
            return TRUE;
        case kAvailable:
        case kChosen:
            // A double click works as the Add or Remove button of its list, by calling this
            // function again with that button's id.
            if (code == LBN_DBLCLK)
                return OnSelectObjectsCommand(
                    dialog, request, id == kAvailable ? IDC_CHOICE_ADD : IDC_CHOICE_REMOVE, BN_CLICKED);
            if (code == LBN_SELCHANGE && id == kChosen)
                LoadDetailFieldsFromCurrentRow(dialog, kChosen);
            // Losing the focus counts too: the name shown belongs to the focused list and is
            // cleared when neither has it.
            if (code == LBN_SELCHANGE || code == LBN_SETFOCUS || code == LBN_KILLFOCUS)
                ShowFocusedObjectName(dialog, request);
            if (code == LBN_SELCHANGE)
                UpdateSelectObjectsButtons(dialog);
            return TRUE;
        case IDC_CHOICE_ADD:
            SelectChosenAvailable(dialog, request);
            AfterAdd(dialog, request);
            return TRUE;
        case IDC_CHOICE_ADD_ALL:
            SelectAllAvailable(dialog, request);
            AfterAdd(dialog, request);
            return TRUE;
        case IDC_CHOICE_REMOVE:
            UnselectChosen(dialog, request);
            AfterRemove(dialog, request);
            return TRUE;
        case IDC_CHOICE_REMOVE_ALL:
            UnselectAll(dialog, request);
            AfterRemove(dialog, request);
            return TRUE;
        case IDC_CHOICE_UP:
        case IDC_CHOICE_DOWN:
            MoveChosen(dialog, id == IDC_CHOICE_UP);
            return TRUE;
        case IDOK:
            // Reads the rows of the chosen table, which CloseSelectObjects destroys, so the order
            // of these two calls matters.
            CollectSelectedObjects(dialog, request);
            CloseSelectObjects(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // The request's list stays as it is; OpenSelectObjectsDialog destroys it when the
            // result is not 1.
            CloseSelectObjects(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR OpenSelectObjectsDialog(HWND owner, PointerList** objects, UINT titleId, int classCount,
                                const DWORD* classIds, BOOL groupByClass, BOOL withLinkEnds,
                                PointerList* source, PointerList* excluded) {
    // This early return leaves *objects untouched, unlike the later ones.
    if (classCount < 1 || classIds == nullptr || source == nullptr || objects == nullptr)
        return 0;
    SelectObjectsRequest request{};
    // The dialog edits a copy, so the caller's own list is not changed while the user is choosing.
    request.selected = *objects != nullptr ? CopyLiveObjectList(*objects) : nullptr;
    request.titleId = titleId;
    request.classCount = classCount;
    request.classIds = classIds;
    request.groupByClass = groupByClass;
    request.withLinkEnds = withLinkEnds;
    request.source = source;
    request.excluded = excluded;
    // The request lives on this stack frame. That works because the modal call returns only after
    // the dialog has ended.
    SetDialogParam(reinterpret_cast<LONG_PTR>(&request));
    const INT_PTR result = RunModalDialog(owner, SelectClassObjectsDialogProc, IDD_SELECT_CLASS_OBJECTS);
    // The caller takes over the list. It is null when OK was pressed with nothing chosen, so a
    // result of 1 does not promise an object.
    if (result == 1) {
        *objects = request.selected;
        return 1;
    }
    DestroyArray(request.selected);
    *objects = nullptr;
    return 0;
}

INT_PTR CALLBACK SelectClassObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    // Drawing needs no request, and WM_MEASUREITEM for a fixed-height owner-drawn list arrives
    // before WM_INITDIALOG, so this stands ahead of both.
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam))
        return TRUE;
    if (msg == WM_INITDIALOG)
        return OnSelectObjectsInit(dialog);
    SelectObjectsRequest* request = RequestOf(dialog);
    if (request == nullptr)
        return FALSE;
    switch (msg) {
        case WM_COMMAND:
            return OnSelectObjectsCommand(dialog, request, LOWORD(wParam), HIWORD(wParam));
        case WM_DESTROY:
            // Closed some other way than OK or Cancel: the tables still go.
            DestroyControlRecordTable(dialog, kAvailable);
            DestroyControlRecordTable(dialog, kChosen);
            return FALSE;
        default:
            return FALSE;
    }
}

// Rebuilds the rows from the source list: live objects of the class in the combo box, less those
// chosen or excluded. With no class chosen the list ends up empty.
void FillAvailableObjects(HWND dialog, SelectObjectsRequest* request) {
    RecordTable* table = TableOf(dialog, kAvailable);
    if (table == nullptr)
        return;
    ClearTableRows(table);
    const DWORD classId = GetChosenClassId(dialog, request);
    if (classId != 0) {
        // The source list belongs to the caller and has one scan position. Saving and restoring it
        // lets a scan the caller may have under way continue.
        PushArrayCursor(request->source);
        RewindArray(request->source);
        while (ObjectHeader* header = NextLiveObjectOfClass(request->source, static_cast<LONG>(classId))) {
            auto* object = static_cast<GraphicObject*>(header);
            if (!IsChosenOrExcluded(request, object))
                AddAvailableRow(dialog, table, object);
        }
        PopArrayCursor(request->source);
    }
    SortTableRows(table);
    ShowRows(dialog, kAvailable);
    SelectListItem(dialog, kAvailable, 0);
}

// Rebuilds the rows from request->selected. Objects marked deleted and excluded ones stay in that
// list but get no row, so they drop out when CollectSelectedObjects rebuilds it from the rows.
void FillSelectedObjects(HWND dialog, SelectObjectsRequest* request) {
    RecordTable* table = TableOf(dialog, kChosen);
    if (table == nullptr)
        return;
    ClearTableRows(table);
    PointerList* chosen = request->selected;
    // Class id 0 takes objects of every class; another id takes only that class.
    auto addLive = [&](LONG classId) {
        for (LONG i = 0; chosen != nullptr && i < chosen->count; ++i) {
            auto* object = static_cast<GraphicObject*>(GetPointerAt(chosen, i));
            if (object == nullptr || (object->status & MODEL_OBJECT_DELETED) != 0 ||
                IsIn(request->excluded, object))
                continue;
            if (classId == 0 || object->classId == classId)
                AddSelectedRow(dialog, table, object);
        }
    };
    if (request->groupByClass && chosen != nullptr) {
        // Sorts request->selected itself. The passes below keep that order within each class: with
        // class ids 5 and 3, all objects of class 5 come first, then those of class 3, and an
        // object of a class not offered gets no row.
        SortObjectsByNameOrCode(chosen, 0);
        for (int i = 0; i < request->classCount; ++i)
            addLive(static_cast<LONG>(request->classIds[i]));
    } else {
        addLive(0);
    }
    ShowRows(dialog, kChosen);
    SelectListItem(dialog, kChosen, 0);
    UpdateSelectObjectsButtons(dialog);
}

void SelectAvailableObjectAt(HWND dialog, int index, SelectObjectsRequest* request) {
    GraphicObject* object = RowObject(dialog, kAvailable, index);
    if (object == nullptr || EnsureChosenList(request) == nullptr)
        return;
    // A link brings its two ends, and they are appended ahead of it. Ends that are missing,
    // already chosen or of a class not offered are skipped.
    if (request->withLinkEnds && IsLink(object)) {
        AppendWhenSelectable(dialog, request, GraphicObjectFromHandle(object->endA));
        AppendWhenSelectable(dialog, request, GraphicObjectFromHandle(object->endB));
    }
    AppendWhenSelectable(dialog, request, object);
    // The other way round, an object that is not a link brings its links, limited to the classes
    // offered.
    if (request->withLinkEnds && !IsLink(object))
        AddLinksToObjectList(object, request->selected, request->classCount, request->classIds);
    FillSelectedObjects(dialog, request);
    // Removes only this row and leaves lower indexes valid, which the loops that call this
    // function rely on.
    DeleteListRowAt(dialog, kAvailable, index);
}

void UnselectObjectAt(HWND dialog, int index, SelectObjectsRequest* request) {
    GraphicObject* object = RowObject(dialog, kChosen, index);
    if (object == nullptr)
        return;
    // The object returns to the available list only when its class is the one shown. Otherwise
    // FillAvailableObjects finds it once that class is picked.
    if (static_cast<DWORD>(object->classId) == GetChosenClassId(dialog, request)) {
        AddAvailableRow(dialog, TableOf(dialog, kAvailable), object);
        ResortAvailable(dialog);
    }
    DeleteListRowAt(dialog, kChosen, index);
    // The object was read from the row before the row was deleted. Links that lose an end here are
    // left to DropDanglingLinks, which runs once after the whole removal.
    RemovePointer(request->selected, object);
}

void SelectChosenAvailable(HWND dialog, SelectObjectsRequest* request) {
    // Runs from the bottom up because each call deletes its row: with rows 1 and 3 selected,
    // deleting 3 leaves 1 in place, whereas deleting 1 first would move 3 to 2.
    for (int i = ItemCount(dialog, kAvailable) - 1; i >= 0; --i)
        if (IsItemSelected(dialog, kAvailable, i))
            SelectAvailableObjectAt(dialog, i, request);
}

void SelectAllAvailable(HWND dialog, SelectObjectsRequest* request) {
    for (int i = ItemCount(dialog, kAvailable) - 1; i >= 0; --i)
        SelectAvailableObjectAt(dialog, i, request);
}

void UnselectChosen(HWND dialog, SelectObjectsRequest* request) {
    // From the bottom up for the same reason as in SelectChosenAvailable. Returning objects to the
    // available list does not disturb the indexes here.
    for (int i = ItemCount(dialog, kChosen) - 1; i >= 0; --i)
        if (IsItemSelected(dialog, kChosen, i))
            UnselectObjectAt(dialog, i, request);
}

void UnselectAll(HWND dialog, SelectObjectsRequest* request) {
    for (int i = ItemCount(dialog, kChosen) - 1; i >= 0; --i)
        UnselectObjectAt(dialog, i, request);
}

// With link ends wanted, takes out each chosen link that has an existing end neither chosen nor
// excluded. If a link joins A and B and B is removed, the link goes too; if B is on the excluded
// list, it stays.
void DropDanglingLinks(HWND dialog, SelectObjectsRequest* request) {
    if (!request->withLinkEnds || request->selected == nullptr)
        return;
    bool dropped = false;
    for (int i = CountTableRows(TableOf(dialog, kChosen)) - 1; i >= 0; --i) {
        GraphicObject* link = RowObject(dialog, kChosen, i);
        if (!IsLink(link))
            continue;
        GraphicObject* first = GraphicObjectFromHandle(link->endA);
        GraphicObject* second = GraphicObjectFromHandle(link->endB);
        // An end that is missing, whether its handle is 0 or its object has been freed, does not
        // count against the link.
        if ((first != nullptr && !IsChosenOrExcluded(request, first)) ||
            (second != nullptr && !IsChosenOrExcluded(request, second))) {
            RemovePointer(request->selected, link);
            dropped = true;
        }
    }
    // The loop changes only request->selected, so row indexes hold throughout. Both lists are then
    // rebuilt once, and the dropped links can show up as available again.
    if (dropped) {
        FillAvailableObjects(dialog, request);
        FillSelectedObjects(dialog, request);
    }
}

void ShowFocusedObjectName(HWND dialog, SelectObjectsRequest*) {
    HWND focus = GetFocus();
    std::string text;
    for (int listId : {kAvailable, kChosen}) {
        if (focus != GetDlgItem(dialog, listId))
            continue;
        // The caret, not the selection, picks the object, since several rows may be selected at
        // once.
        const LRESULT caret = SendDlgItemMessage(dialog, listId, LB_GETCARETINDEX, 0, 0);
        if (GraphicObject* object = caret >= 0 ? RowObject(dialog, listId, static_cast<int>(caret)) : nullptr)
            FormatObjectDisplayName(object, &text, 1);
    }
    // Also runs with empty text, which clears the name when the focus is on neither list or the
    // list is empty.
    SetDlgItemText(dialog, IDC_CHOICE_NAME, text.c_str());
}

// Rebuilds request->selected from the rows, so the result has the order on the screen, moves by Up
// and Down included. An empty result leaves a null list rather than an empty one.
BOOL CollectSelectedObjects(HWND dialog, SelectObjectsRequest* request) {
    if (request->selected != nullptr)
        ClearArray(request->selected);
    const RecordTable* table = TableOf(dialog, kChosen);
    int collected = 0;
    for (int i = 0; i < CountTableRows(table); ++i) {
        if (GraphicObject* object = RowObject(dialog, kChosen, i)) {
            AppendPointer(EnsureChosenList(request), object);
            ++collected;
        }
    }
    if (collected == 0 && request->selected != nullptr) {
        DestroyArray(request->selected);
        request->selected = nullptr;
    }
    return collected > 0 ? TRUE : FALSE;
}

// Accepts an object not yet chosen whose class is offered. An excluded object passes as well, but
// FillSelectedObjects gives it no row, so it is gone from the result at OK.
BOOL IsSelectableObject(HWND, GraphicObject* object, SelectObjectsRequest* request) {
    if (object == nullptr || IsIn(request->selected, object))
        return FALSE;
    for (int i = 0; i < request->classCount; ++i)
        if (static_cast<DWORD>(object->classId) == request->classIds[i])
            return TRUE;
    return FALSE;
}

GraphicObject* GetAvailableObjectAt(HWND dialog, int index, SelectObjectsRequest*) {
    return RowObject(dialog, kAvailable, index);
}

// The id comes from the item's data, not from its position in request->classIds, because classes
// without a name have no item. 0 stands for no class chosen.
DWORD GetChosenClassId(HWND dialog, SelectObjectsRequest*) {
    const LRESULT item = SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_GETCURSEL, 0, 0);
    if (item < 0)
        return 0;
    const LRESULT classId =
        SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    return classId == CB_ERR ? 0 : static_cast<DWORD>(classId);
}

BOOL AddAvailableRow(HWND, RecordTable* table, GraphicObject* object) {
    TableRecord* row = table != nullptr && object != nullptr ? NewTableRecord(table) : nullptr;
    if (row == nullptr)
        return FALSE;
    FormatObjectChoiceText(row, object, kObjectColumn);
    // The row only points to the model object, and RowObject leads back to it from a list index.
    row->object = object;
    return AppendTableRow(table, row) ? TRUE : FALSE;
}

BOOL AddSelectedRow(HWND, RecordTable* table, GraphicObject* object) {
    TableRecord* row = table != nullptr && object != nullptr ? NewTableRecord(table) : nullptr;
    if (row == nullptr)
        return FALSE;
    // Starts empty, so the cell stays blank if no class name is filled in.
    char className[32] = "";
    GetObjectClassName(object, className);
    SetRecordCellFromText(row, kClassColumn, className);
    FormatObjectChoiceText(row, object, kChosenObjectColumn);
    row->object = object;
    return AppendTableRow(table, row) ? TRUE : FALSE;
}

void FormatObjectChoiceText(TableRecord* row, GraphicObject* object, int column) {
    if (row == nullptr || object == nullptr)
        return;
    std::string text;
    // A link with only its first end is shown behind that end's code or name: end "CUST" and link
    // "ID" give "CUST.ID". With both ends set, or with the first end freed, the text is just "ID".
    if (IsLink(object) && object->endA != 0 && object->endB == 0) {
        if (const GraphicObject* end = GraphicObjectFromHandle(object->endA))
            text = std::string(CodeOrName(end)) + ".";
    }
    text += CodeOrName(object);
    SetRecordCellFromText(row, column, text.c_str());
}

// Makes one row the only selected one and puts the caret on it. An index outside the list, as with
// 0 on an empty list, changes nothing.
void SelectListItem(HWND dialog, int listId, int index) {
    if (index < 0 || index >= ItemCount(dialog, listId))
        return;
    // Index -1 addresses all rows, so this clears the former selection. Selecting by message sends
    // no LBN_SELCHANGE, so callers refresh the name and the buttons themselves.
    SendDlgItemMessage(dialog, listId, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
    SendDlgItemMessage(dialog, listId, LB_SETSEL, TRUE, static_cast<LPARAM>(index));
    SendDlgItemMessage(dialog, listId, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
}

void UpdateSelectObjectsButtons(HWND dialog) {
    const int available = ItemCount(dialog, kAvailable), chosen = ItemCount(dialog, kChosen);
    const int availableSelected = SelectedCount(dialog, kAvailable),
              chosenSelected = SelectedCount(dialog, kChosen);
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_ADD), available > 0 && availableSelected > 0);
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_ADD_ALL), available > 0);
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_REMOVE), chosen > 0 && chosenSelected > 0);
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_REMOVE_ALL), chosen > 0);
    // Up and down move one chosen object: at the top only down, at the bottom only up.
    const int index = OnlySelectedItem(dialog, kChosen);
    // Without a single selection index is -1 and both buttons are off. Of three rows, 0 allows
    // only Down, 1 both and 2 only Up; a lone row allows neither, as 0 < 1 - 1 is false.
    const bool up = index > 0;
    const bool down = index >= 0 && index < chosen - 1;
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_UP), up);
    EnableWindow(GetDlgItem(dialog, IDC_CHOICE_DOWN), down);
}

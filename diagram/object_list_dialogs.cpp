// The List of Objects dialogs share one procedure body; they differ in the rows they list,
// their caption and what OK hands back.
#include "diagram/object_list_dialogs.h"

#include "diagram/object_list_state.h"
#include "diagram/object_names.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/list_controls.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/object_lists.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_ids.h"

namespace {

// Each public dialog procedure passes its own kind to ListDialogProc; only AddRows and SetCaption
// branch on it.
enum class ListKind { ClassObjects, SubModels, ChildObjects };

// These index the column definitions, the cells of a row and the sort column alike. A further
// column also needs the array size and the count of 3 in MakeObjectTable raised.
constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kCodeColumn = 2;
constexpr int kTextChars = 30;

// The Run functions write the request here before the dialog opens, the dialog steps read it, and
// CollectListSelection leaves a multiple choice in it.
ObjectListDialogState& S() {
    return tq::ObjectListState();
}

RecordTable* MakeObjectTable() {
    ColumnDef defs[3];
    InitColumnDefEntry(defs, kNumberColumn, "N", CELL_ROWNUMBER, 0);
    InitColumnDefEntry(defs, kNameColumn, "NAME", CELL_TEXT, kTextChars);
    InitColumnDefEntry(defs, kCodeColumn, "CODE", CELL_TEXT, kTextChars);
    defs[kNumberColumn].listWidth = 16;
    defs[kNameColumn].listWidth = 120;
    defs[kCodeColumn].listWidth = 120;
    return CreateRecordTable(defs, 3);
}

bool IsExcluded(const void* object) {
    return S().excluded != nullptr && IndexOfPointer(S().excluded, object) >= 0;
}

// Rows are numbered in the order they are added; sorting numbers them by their place again.
void AddObjectRow(RecordTable* table, ModelObjectHead* object) {
    if (object == nullptr || IsExcluded(object))
        return;
    TableRecord* row = NewTableRecord(table);
    if (row == nullptr)
        return;
    // Counted before the row is appended, hence + 1: the first row gets 1, and excluded objects
    // leave no gap.
    SetRecordCellLong(row, kNumberColumn, CountTableRows(table) + 1);
    SetRecordCellFromText(row, kNameColumn, object->name);
    SetRecordCellFromText(row, kCodeColumn, object->code);
    // Ties the row to its object; CollectListSelection and PickMoreObjectsForList read it back
    // from here.
    row->object = object;
    AppendTableRow(table, row);
}

void AddLiveObjects(RecordTable* table, PointerList* list) {
    if (list == nullptr)
        return;
    // The list carries its own scan position, so a scan left halfway elsewhere would otherwise
    // make this one miss the first objects.
    RewindArray(list);
    while (ObjectHeader* object = NextLiveObject(list))
        AddObjectRow(table, static_cast<ModelObjectHead*>(object));
}

// A link object hanging on the parent whose end is the parent itself.
bool LinksTo(const GraphicObject* object, const GraphicObject* parent) {
    if ((object->kind & MODEL_OBJECT_KIND_LINK) == 0)
        return false;
    // A parent with handle 7 matches a link with 7 at either end. A parent handle of 0 matches
    // nothing, or links with 0 as an end would count as its own.
    return parent->handle != 0 && (object->endA == parent->handle || object->endB == parent->handle);
}

void AddRows(RecordTable* table, DiagramModel* model, ListKind kind) {
    const LONG classId = static_cast<LONG>(S().classId);
    switch (kind) {
        case ListKind::ClassObjects:
            // A list given by the caller replaces the scan of the model and is not filtered by
            // class: its live objects are listed whatever class they have.
            if (S().objects != nullptr) {
                AddLiveObjects(table, S().objects);
            } else {
                BeginDiagramObjectScan(model);
                while (GraphicObject* object = NextDiagramObjectOfClass(model, S().classId))
                    AddObjectRow(table, object);
            }
            break;
        case ListKind::SubModels:
            // Here the caller's list is added to the model's sub-models instead of replacing them.
            AddLiveObjects(table, S().objects);
            BeginSubModelScan(model);
            while (DiagramModel* sub = NextSubModel(model))
                AddObjectRow(table, sub);
            break;
        case ListKind::ChildObjects: {
            GraphicObject* parent = S().parentObject;
            if (parent == nullptr || parent->links == nullptr)
                break;
            RewindArray(parent->links);
            while (ObjectHeader* object = NextLiveObjectOfClass(parent->links, classId)) {
                auto* child = static_cast<GraphicObject*>(object);
                // Being in the parent's links and of the right class is not enough; the link must
                // also have the parent as an end.
                if (LinksTo(child, parent))
                    AddObjectRow(table, child);
            }
            break;
        }
    }
}

// The message variables must be set before SetExpandedText, which builds the caption from them.
void SetCaption(HWND dialog, ListKind kind) {
    UINT caption = S().captionId;
    switch (kind) {
        case ListKind::ClassObjects:
            SetClassMessageVariables(S().classId);
            SetPluralMessageVariable(S().classId);
            break;
        case ListKind::SubModels:
            break;
        case ListKind::ChildObjects:
            SetPluralMessageVariable(S().classId);
            SetObjectNameVariables(S().parentObject, nullptr);
            // Takes the place of any captionId in the state, so a child list always has this
            // caption.
            caption = IDS_LIST_OF_PLURAL_OF_OBJECT;
            break;
    }
    if (caption == 0)
        caption = kind == ListKind::SubModels ? IDS_LIST_OF_SUBMODELS : IDS_LIST_OF_PLURAL;
    SetExpandedText(dialog, 0, caption);
}

BOOL OnListInit(HWND dialog, DiagramModel* model, ListKind kind) {
    SetCaption(dialog, kind);
    // Later messages find the model through the window, so this has to happen during
    // WM_INITDIALOG.
    AttachDialogParams(dialog);
    RecordTable* table = MakeObjectTable();
    if (table == nullptr)
        return TRUE;
    AddRows(table, model, kind);
    const bool byName = GetSortByNameOption() != 0;
    table->sortColumn = byName ? kNameColumn : kCodeColumn;
    SortTableRows(table);
    CheckRadioButton(dialog, IDC_SORT_BY_NAME, IDC_SORT_BY_CODE,
                     byName ? IDC_SORT_BY_NAME : IDC_SORT_BY_CODE);
    // Until it is attached the table belongs to this function, which must free it on failure.
    // Afterwards it goes with the control, through DestroyControlRecordTable.
    if (!AttachTableToListControl(dialog, IDC_OBJECT_LIST, table)) {
        DestroyRecordTable(table);
        return TRUE;
    }
    LoadDetailFieldsFromRow(dialog, IDC_OBJECT_LIST, 0);
    // A list of several choices ignores the single selection: its first row is chosen apart.
    if (S().multiple && CountTableRows(table) > 0)
        SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_SETSEL, TRUE, 0);
    return TRUE;
}

void OnSortBy(HWND dialog, int buttonId) {
    const bool byName = buttonId == IDC_SORT_BY_NAME;
    CheckRadioButton(dialog, IDC_SORT_BY_NAME, IDC_SORT_BY_CODE, buttonId);
    SortListByColumn(dialog, IDC_OBJECT_LIST, byName ? kNameColumn : kCodeColumn);
    // Remembered for the next list, as OnListInit reads this option to choose its first order.
    SetSortByNameOption(byName ? 1 : 0);
}

BOOL OnListCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case IDOK:
            // Must come before EndDialog, since the choice is read from the list control and its
            // table.
            CollectListSelection(dialog, IDC_OBJECT_LIST);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            DestroyControlRecordTable(dialog, IDC_OBJECT_LIST);
            // Leaves nothing behind that a caller could take for a picked object.
            SetDialogParam(0);
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_OBJECT_LIST:
            // A double click acts as OK; other notifications of the list are left unhandled.
            if (code != LBN_DBLCLK)
                return FALSE;
            CollectListSelection(dialog, IDC_OBJECT_LIST);
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_SORT_BY_NAME:
        case IDC_SORT_BY_CODE:
            OnSortBy(dialog, id);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR ListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, ListKind kind) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    // Has to stand before the model test: Windows sends WM_MEASUREITEM for fixed-height
    // owner-drawn lists before WM_INITDIALOG, when no model is attached yet.
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam))
        return TRUE;
    // The global dialog parameter holds the model only while the dialog opens;
    // CollectListSelection later reuses it for the picked object, so other messages ask the
    // window.
    auto* model =
        reinterpret_cast<DiagramModel*>(msg == WM_INITDIALOG ? GetDialogParam() : GetWindowParam(dialog));
    if (model == nullptr)
        return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnListInit(dialog, model, kind);
        case WM_COMMAND:
            return OnListCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        case WM_DESTROY:
            // Closed some other way than OK or Cancel: the table still goes.
            DestroyControlRecordTable(dialog, IDC_OBJECT_LIST);
            return FALSE;
        default:
            return FALSE;
    }
}

// Expects the request to be in the shared state already. The previous choice is freed first, so
// GetSelectedObjectList afterwards speaks for this dialog only. On 1 the dialog parameter holds
// the current object instead of the model; on 0 it is cleared.
int RunListDialog(HWND parent, DiagramModel* model, DLGPROC proc) {
    FreeSelectedObjectList();
    SetDialogParam(reinterpret_cast<LONG_PTR>(model));
    const INT_PTR result = RunModalDialog(
        parent, proc, static_cast<WORD>(S().multiple ? IDD_OBJECT_LIST_MULTI : IDD_OBJECT_LIST));
    // Runs after OK and Cancel alike, once the dialog has finished reading the request.
    tq::ClearObjectListRequest();
    // Anything but 1 counts as cancelled.
    if (result != 1) {
        SetDialogParam(0);
        return 0;
    }
    return 1;
}

}  // namespace

INT_PTR CALLBACK ClassObjectListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ListDialogProc(dialog, msg, wParam, lParam, ListKind::ClassObjects);
}

INT_PTR CALLBACK SubModelListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ListDialogProc(dialog, msg, wParam, lParam, ListKind::SubModels);
}

INT_PTR CALLBACK ChildObjectListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ListDialogProc(dialog, msg, wParam, lParam, ListKind::ChildObjects);
}

// Hands the choice out in two ways: the current object through the dialog parameter and, when
// several may be chosen, all of them as a list in the shared state. The table is gone afterwards,
// so the caller has to close the dialog.
void CollectListSelection(HWND dialog, int listId) {
    void* current = GetCurrentListObject(dialog, listId);
    FreeSelectedObjectList();
    const RecordTable* table = tq::GetListControlTable(dialog, listId);
    // For a single choice, or with nothing selected, no list is made and GetSelectedObjectList
    // gives null.
    if (S().multiple && table != nullptr && ListBoxGetSelCount(dialog, listId) > 0) {
        const int count = ListBoxGetSelCount(dialog, listId);
        LONG* items = ListBoxGetSelItems(dialog, listId);
        if (items != nullptr) {
            PointerList* list = CreatePointerList(4, 4);
            // The items are row positions: with rows 0 and 3 selected, count is 2 and the objects
            // of those two rows are appended. Testing the list in the loop condition lets a failed
            // allocation still reach the FreeBlock below.
            for (int i = 0; list != nullptr && i < count; ++i)
                if (const TableRecord* row = GetTableRow(table, static_cast<int>(items[i])))
                    AppendPointer(list, row->object);
            FreeBlock(items);
            S().selected = list;
        }
    }
    // Only now, because the current object and the selected rows were looked up through this
    // table.
    DestroyControlRecordTable(dialog, listId);
    SetDialogParam(reinterpret_cast<LONG_PTR>(current));
}

int RunClassObjectListDialog(HWND parent, DiagramModel* model, DWORD classId, UINT captionId, int multiple,
                             PointerList* objects, PointerList* excluded) {
    // A refused call returns before the shared state is touched, so an earlier choice is still
    // there.
    if (model == nullptr || classId == 0)
        return 0;
    ObjectListDialogState& s = S();
    s.classId = classId;
    s.captionId = captionId;
    s.multiple = multiple != 0;
    s.objects = objects;
    s.excluded = excluded;
    return RunListDialog(parent, model, ClassObjectListDialogProc);
}

int ShowClassObjectList(HWND parent, DiagramModel* model, DWORD classId) {
    return RunClassObjectListDialog(parent, model, classId, 0, 0, nullptr, nullptr);
}

// Offers the model's objects of the class that the given list does not hold yet, several at a
// time. Adding the picked ones to that list is left to the caller.
int PickMoreObjectsForList(HWND dialog, DiagramModel* model, DWORD classId, UINT captionId, int listId) {
    const RecordTable* table = tq::GetListControlTable(dialog, listId);
    if (table == nullptr || model == nullptr)
        return 0;
    // The + 1 keeps the size above zero for an empty list: 5 rows ask for 6, none for 1.
    PointerList* excluded = CreatePointerList(CountTableRows(table) + 1, 4);
    if (excluded == nullptr)
        return 0;
    for (int i = 0; i < CountTableRows(table); ++i)
        if (void* object = GetTableRow(table, i)->object)
            AppendPointer(excluded, object);
    const int result = RunClassObjectListDialog(dialog, model, classId, captionId, 1, nullptr, excluded);
    // Freed only after the modal dialog has returned, since AddObjectRow searches it while the
    // rows are added.
    DestroyArray(excluded);
    return result;
}

// Sets only the class and the parent: for this kind SetCaption ignores captionId and AddRows
// ignores objects.
int RunChildObjectListDialog(HWND parent, DiagramModel* model, DWORD classId, GraphicObject* parentObject) {
    if (model == nullptr || classId == 0 || parentObject == nullptr)
        return 0;
    ObjectListDialogState& s = S();
    s.classId = classId;
    s.parentObject = parentObject;
    return RunListDialog(parent, model, ChildObjectListDialogProc);
}

// Takes no class id, as the rows and caption of sub-models do not depend on one.
int RunObjectListDialog(HWND parent, DiagramModel* model, UINT captionId, int multiple, PointerList* objects,
                        PointerList* excluded) {
    if (model == nullptr)
        return 0;
    ObjectListDialogState& s = S();
    s.captionId = captionId;
    s.multiple = multiple != 0;
    s.objects = objects;
    s.excluded = excluded;
    return RunListDialog(parent, model, SubModelListDialogProc);
}

int ShowObjectListDialog(HWND parent, DiagramModel* model, UINT captionId, int multiple) {
    return RunObjectListDialog(parent, model, captionId, multiple, nullptr, nullptr);
}

// The list stays owned here and is destroyed when the next list dialog starts, so callers must not
// free it and should copy what they keep.
PointerList* GetSelectedObjectList() {
    return S().selected;
}

void FreeSelectedObjectList() {
    DestroyArray(S().selected);
    // RunListDialog and CollectListSelection both call this for one dialog; the null keeps the
    // second call from destroying the same list again.
    S().selected = nullptr;
}

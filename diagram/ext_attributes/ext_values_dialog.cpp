/*
 * Edits the attribute values of one model object, a row per definition of its type, and in a
 * second dialog lists the objects that hold a value of one definition. FillValueGrid creates a
 * value where the object has none; ApplyValueRows, on OK or a change of object, and
 * DiscardDefaultValueRows, on Cancel, remove those that merely repeat the default. The chosen type
 * and object sit in the shared dialog state, which the nested definitions dialog also writes, so
 * OnDefinitions restores its part. Rows can outlive their values, so pointers are checked against
 * the set before use.
 */
#include "diagram/ext_attributes/ext_values_dialog.h"

#include <cstring>

#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "diagram/ext_attributes/ext_definitions_dialog.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/grid_dialog.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "foundation/window_framework.h"
#include "resources/extended_attributes_ids.h"

namespace {

// kLoaded keeps the text a row had when the grid was filled, which DiscardDefaultValueRows needs
// after kValue has been edited. The order has to match the columns in MakeValueTable.
enum Column { kNumber, kName, kType, kLabel, kValue, kLoaded, kMarker };
static_assert(kName == tq::kExaNameColumn && kType == tq::kExaTypeColumn);
enum Control {
    kObjectType = 102,
    kObject = 103,
    kShowByName = 104,
    kShowByCode = 105,
    kSortByName = 106,
    kSortByType = 107,
    kTypeField = 109,
    kNote = 110,
    kValueEdit = 111,
    kValueCombo = 112,
    kDefaultButton = 113,
    kChooser = 114,
    kConstants = 115,
    kDefinitions = 116,
};
constexpr DWORD kHelpContext = 20203;

// Value is tied to the edit field while Loaded has no field of its own, so typing changes the
// first and leaves the second. Their size of 80 fits the 81 byte buffers that read them.
RecordTable* MakeValueTable() {
    const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 18, 0},
        {"Name", CELL_TEXT, 30, 84, 0},
        {"Type", CELL_TEXT, 20, 50, kTypeField},
        {"Label", CELL_TEXT, 80, 130, 0},
        {"Value", CELL_TEXT, 80, 0, kValueEdit},
        {"Loaded", CELL_TEXT, 80, 0, 0},
        {"M", CELL_BOOL, 0, 8, 0},
    };
    return tq::CreateGridTable(columns);
}

constexpr tq::ExaValueFields kValueFields{kValueEdit, kValueCombo, kTypeField};

AttributeValue* ValueOfRow(const TableRecord* row) {
    return row != nullptr ? static_cast<AttributeValue*>(row->object) : nullptr;
}

int ValueField(HWND dialog) {
    return tq::ExaValueField(dialog, kValueFields);
}

// The controls are filled from the outside in: the object type first, then the objects of that
// type, and last the grid for the chosen object. The sort column is set before FillValueGrid,
// which sorts by it. FALSE at the end says that the focus is already set.
BOOL OnInit(HWND dialog) {
    AttachDialogParams(dialog);
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    const ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    CenterWindow(dialog);
    SendDlgItemMessage(dialog, kNote, EM_LIMITTEXT, 80, 0);
    SendDlgItemMessage(dialog, kValueEdit, EM_LIMITTEXT, 80, 0);
    SendDlgItemMessage(dialog, kValueCombo, CB_LIMITTEXT, 80, 0);
    FillObjectTypeCombo(dialog, kObjectType, set, s.classFilter);
    LoadExaOptions();
    FillObjectCombo(dialog, kObject, set, s.fixedObject, 0);
    RecordTable* table = MakeValueTable();
    if (table == nullptr)
        return TRUE;
    SetGridFontAndBoolChars(dialog, kExaGridId, table);
    const bool byName = GetExaSortNameOption() != 0;
    table->sortColumn = byName ? kName : kType;
    if (!tq::AttachGridDialogTable(dialog, kExaGridId, table))
        return TRUE;
    FillValueGrid(dialog, set);
    CheckRadioButton(dialog, kShowByName, kShowByCode, GetExaDispNameOption() ? kShowByName : kShowByCode);
    CheckRadioButton(dialog, kSortByName, kSortByType, byName ? kSortByName : kSortByType);
    SetFocus(GetDlgItem(dialog, kExaGridId));
    return FALSE;
}

// Both OK and Cancel leave through here, so the object choice list is freed on either path.
void Close(HWND dialog, int result) {
    FreeObjectChoiceList();
    tq::CloseGridDialog(dialog, kExaGridId, result);
}

void ClearNoteAndCombo(HWND dialog) {
    SetDlgItemText(dialog, kNote, "");
    SendDlgItemMessage(dialog, kValueCombo, CB_RESETCONTENT, 0, 0);
}

// The rows are settled while they still show the old object, and a failure puts the combo back on
// the old type. Otherwise the type is read first, because the object combo depends on it and
// FillValueGrid needs both type and object.
void OnObjectType(HWND dialog, WORD code) {
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    if (code != CBN_SELCHANGE || ComboGetCurSel(dialog, kObjectType) == s.currentObjectTypeIndex)
        return;
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    if (!CommitGridCurrentRow(dialog, kExaGridId) || !ApplyValueRows(dialog, set)) {
        ComboSetCurSel(dialog, kObjectType, s.currentObjectTypeIndex);
        return;
    }
    ClearNoteAndCombo(dialog);
    GetSelectedObjectType(dialog, kObjectType, set);
    FillObjectCombo(dialog, kObject, set, s.fixedObject, 0);
    FillValueGrid(dialog, set);
}

void OnObject(HWND dialog, WORD code) {
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    // The row is committed before the notification code is looked at, so merely opening the object
    // combo already settles the row under edit.
    if (!CommitGridCurrentRow(dialog, kExaGridId))
        return;
    if (code != CBN_SELCHANGE || ComboGetCurSel(dialog, kObject) == s.currentObjectIndex)
        return;
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    if (!ApplyValueRows(dialog, set)) {
        ComboSetCurSel(dialog, kObject, s.currentObjectIndex);
        return;
    }
    ClearNoteAndCombo(dialog);
    SelectChosenObject(dialog, kObject);
    FillValueGrid(dialog, set);
}

void OnShowBy(HWND dialog, int id) {
    CheckRadioButton(dialog, kShowByName, kShowByCode, id);
    SetExaDispNameOption(id == kShowByName ? 1 : 0);
    FillObjectCombo(dialog, kObject, tq::ExaSetOf(dialog), tq::ExtAttributeDialogState().fixedObject, 1);
}

// Fills the field, not the row; the text reaches the row when the field is stored. ApplyValueRows
// then finds it equal to the default and deletes the value, so the object keeps no value of its
// own.
void OnDefault(HWND dialog) {
    const AttributeValue* value = ValueOfRow(GetCurrentListRecord(dialog, kExaGridId));
    if (value == nullptr || value->definition == nullptr)
        return;
    SetDlgItemText(dialog, ValueField(dialog), value->definition->defaultValue);
}

// The filter is saved because RunAttributeDefinitionsDialog overwrites it, and type, index and
// filter are put back after Cancel as well. After OK the rows are applied before the refill, since
// FillValueGrid clears them; they are then compared with the defaults as just edited.
void OnDefinitions(HWND dialog) {
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    const DWORD savedFilter = s.classFilter;
    const DWORD classId = GetSelectedObjectType(dialog, kObjectType, set);
    // The definitions dialog's own combo, filtered to one type, moves the shared index: ours
    // comes back with the type, or a later choice of the type at that index would be ignored.
    const int savedIndex = s.currentObjectTypeIndex;
    const bool changed =
        CommitGridCurrentRow(dialog, kExaGridId) && RunAttributeDefinitionsDialog(dialog, set, classId);
    s.currentObjectType = classId;
    s.currentObjectTypeIndex = savedIndex;
    s.classFilter = savedFilter;
    if (changed && ApplyValueRows(dialog, set))
        FillValueGrid(dialog, set);
}

void OnOk(HWND dialog) {
    if (!CommitGridCurrentRow(dialog, kExaGridId) || !ApplyValueRows(dialog, tq::ExaSetOf(dialog)))
        return;
    Close(dialog, 1);
}

void OnCancel(HWND dialog) {
    if (!tq::ConfirmGridDialogCancel(dialog, kExaGridId))
        return;
    DiscardDefaultValueRows(dialog, tq::ExaSetOf(dialog));
    Close(dialog, 0);
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case kObjectType:
            OnObjectType(dialog, code);
            return TRUE;
        case kObject:
            OnObject(dialog, code);
            return TRUE;
        case kShowByName:
        case kShowByCode:
            OnShowBy(dialog, id);
            return TRUE;
        case kValueEdit:
        case kValueCombo:
            // Leaving either value field stores it in the current row at once, so a button pressed
            // next finds the row up to date. A negative row index means that there is no current
            // row.
            if ((id == kValueEdit && code == EN_KILLFOCUS) || (id == kValueCombo && code == CBN_KILLFOCUS)) {
                if (const int row = GetGridCurrentRow(dialog, kExaGridId); row >= 0)
                    StoreDetailFieldsToRow(dialog, kExaGridId, row);
            }
            return TRUE;
        case kDefaultButton:
            OnDefault(dialog);
            return TRUE;
        case kChooser:
            tq::ChooseExaGridValue(dialog, kType, ValueField(dialog), 1);
            return TRUE;
        case kConstants:
            if (tq::RunExaConstantsDialog(dialog))
                SyncValueFields(dialog);
            return TRUE;
        case kDefinitions:
            OnDefinitions(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

// There are no new and delete ids here: the rows follow the definitions of the type, which are
// added and removed in the definitions dialog.
constexpr tq::GridDialog kValuesDialog = tq::ExaGridDialog(
    {
        .init = OnInit,
        .command = OnCommand,
        .updateButtons = [](HWND dialog) { UpdateValueButtons(dialog, 1); },
        .validateRow = ValidateValueRow,
        .rowLoaded = OnValueRowLoaded,
        .rowStored = StoreValueToRow,
        .chooseValue = [](HWND dialog) { tq::ChooseExaGridValue(dialog, kType, kValue, 1); },
        .ok = OnOk,
        .cancel = OnCancel,
    },
    kHelpContext, kSortByName, kSortByType);

}  // namespace

// The filter and the fixed object go through the shared state because the dialog parameter already
// carries the set. Both are in place before RunModalDialog, since OnInit reads them while that
// call is running.
int RunAttributeValuesDialog(HWND owner, ExtendedAttributeSet* set, DWORD classFilter,
                             ModelObjectHead* fixedObject) {
    if (set == nullptr)
        return 0;
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    s.classFilter = classFilter;
    s.fixedObject = fixedObject;
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    return RunModalDialog(owner, AttributeValuesDialogProc, IDD_EXA_VALUES) == 1 ? 1 : 0;
}

INT_PTR CALLBACK AttributeValuesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleGridDialogMessage(kValuesDialog, dialog, msg, wParam, lParam);
}

// Builds a row for each definition of the current type as it applies to the current object.
// Without a type or an object the grid stays empty. Earlier rows are dropped unread, so callers
// apply them first.
int FillValueGrid(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    ClearTableRows(table);
    ClearDeletedRows(table);
    const ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    if (s.currentObjectType != 0 && s.currentObject != nullptr) {
        PushAttributeDefinitionCursor(set);
        RewindAttributeDefinitions(set);
        while (AttributeDefinition* definition = NextAttributeDefinitionOfClass(set, s.currentObjectType)) {
            // A missing value is created in the set right away, before anything is typed.
            // ApplyValueRows or DiscardDefaultValueRows deletes it again if it merely repeats the
            // default, so a fill has to be followed by one of them.
            AttributeValue* value = FindAttributeValueOfObject(definition, s.currentObject);
            if (value == nullptr)
                value = CreateAttributeValue(set, definition, s.currentObject);
            TableRecord* row = value != nullptr ? NewTableRecord(table) : nullptr;
            if (row == nullptr)
                break;
            SetRecordCellLong(row, kNumber, CountTableRows(table) + 1);
            SetRecordCellFromText(row, kName, definition->name);
            SetRecordCellFromText(row, kType, definition->type);
            SetRecordCellFromText(row, kLabel, definition->label);
            SetRecordCellFromText(row, kValue, value->text);
            SetRecordCellFromText(row, kLoaded, value->text);
            SetRecordCellBool(row, kMarker, std::strcmp(value->text, definition->defaultValue) != 0);
            row->object = value;
            AppendTableRow(table, row);
        }
        PopAttributeDefinitionCursor(set);
    }
    SortTableRows(table);
    NewListEditRecord(dialog, kExaGridId);
    LoadGridFromTable(dialog, kExaGridId);
    SortGridByColumn(dialog, kExaGridId, GRID_KEEP_SORT_COLUMN);
    UpdateValueButtons(dialog, 1);
    return 1;
}

void OnValueRowLoaded(HWND dialog, int, int) {
    RefillValueCombo(dialog);
}

// Takes the text from whichever of edit and combo is in use, since the column itself is tied to
// the edit. Returns 1 when the text differs from the loaded one and was written to the row.
int StoreValueToRow(HWND dialog, int gridId, int rowIndex) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    TableRecord* row = table != nullptr ? GetTableRow(table, rowIndex) : nullptr;
    if (row == nullptr)
        return 0;
    char text[81];
    GetDlgItemText(dialog, ValueField(dialog), text, sizeof text);
    char loaded[81];
    tq::ExaCell(row, kLoaded, loaded);
    if (std::strcmp(text, loaded) == 0) {
        SetRecordCellBool(row, kMarker, 0);
        return 0;
    }
    SetRecordCellBool(row, kMarker, 1);
    SetRecordCellFromText(row, kValue, text);
    SetGridRowTextAt(dialog, gridId, rowIndex);
    return 1;
}

// The second parameter is not used. ShowValueControl comes last because the loop treats edit and
// combo alike, and it settles which of them is enabled.
void UpdateValueButtons(HWND dialog, int) {
    const RecordTable* table = tq::ExaGridTable(dialog);
    const bool rows = table != nullptr && CountTableRows(table) > 0;
    for (int id : {int{IDC_EXA_HAS_ROWS}, int{kTypeField}, int{kValueEdit}, int{kValueCombo}})
        EnableWindow(GetDlgItem(dialog, id), rows);
    UpdateMoveButtons(dialog, kExaGridId);
    EnableChooserButton(dialog, kType, kChooser);
    ShowValueControl(dialog);
}

// Exactly one of the two fields ends up enabled, the combo when it has items. ValidateValueRow
// depends on this: it takes a disabled edit to mean that the combo holds the text.
void ShowValueControl(HWND dialog) {
    const bool constants = SendDlgItemMessage(dialog, kValueCombo, CB_GETCOUNT, 0, 0) > 0;
    ShowWindow(GetDlgItem(dialog, kValueEdit), constants ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(dialog, kValueEdit), !constants);
    ShowWindow(GetDlgItem(dialog, kValueCombo), constants ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, kValueCombo), constants);
}

void RefillValueCombo(HWND dialog) {
    tq::RefillExaValueCombo(dialog, kValueFields);
    ShowValueControl(dialog);
}

void SyncValueFields(HWND dialog) {
    tq::SyncExaValueFields(dialog, kValueFields);
    ShowValueControl(dialog);
}

int ValidateValueRow(HWND dialog, int gridId, int rowIndex) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr)
        return kTypeField;
    TableRecord* row = GetTableRow(table, rowIndex);
    if (row == nullptr)
        return GRID_ROW_VALID;
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    char text[81];
    // The edit is the field tied to the column, so the combo's text is copied into it and both
    // fields agree from here on.
    if (!tq::IsExaControlEnabled(dialog, kValueEdit)) {
        GetDlgItemText(dialog, kValueCombo, text, sizeof text);
        SetDlgItemText(dialog, kValueEdit, text);
    } else {
        GetDlgItemText(dialog, kValueEdit, text, sizeof text);
    }
    char type[21];
    tq::ExaCell(row, kType, type);
    char constantName[31];
    // Asks whether to replace a literal by a constant: with a constant MAXLEN worth 30, the text
    // 30 brings up the question, while an empty text does not. The picker works on the field, so
    // its result lands there and is not written to the row here.
    if (text[0] != '\0' && FindConstantNameByValue(set, constantName, type, text) &&
        std::strcmp(constantName, text) != 0) {
        SetVariable("VALE", VAR_TEXT, text);
        if (ShowConfirmBox(dialog, IDS_EXA_ASK_PICK_CONSTANT, MB_YESNO) == IDYES)
            PickConstantForField(dialog, kTypeField, ValueField(dialog), set, 1);
    }
    if (row->object != nullptr && !IsAttributeValueInSet(set, ValueOfRow(row)))
        return kTypeField;
    return GRID_ROW_VALID;
}

// Writes the cells into the values and keeps a value only where it differs from the default. With
// a default of 10, a row of 12 is kept and a row of 10 has its value deleted, which also clears
// away what FillValueGrid created. Unedited rows go through this too.
int ApplyValueRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    bool changed = false;
    for (int i = 0; i < CountTableRows(table); ++i) {
        TableRecord* row = GetTableRow(table, i);
        AttributeValue* value = ValueOfRow(row);
        // The membership test comes before the first use of the value, as a definition deleted in
        // the nested dialog may have taken its values along.
        if (value == nullptr || !IsAttributeValueInSet(set, value))
            continue;
        tq::ExaCell(row, kValue, value->text);
        if (std::strcmp(value->text, value->definition->defaultValue) != 0) {
            changed = true;
            if (row->flags == RECORD_CHANGED)
                SetAttributeValueChanged(value, 1);
        } else {
            DeleteAttributeValue(value);
            row->object = nullptr;
        }
    }
    if (changed)
        MarkAttributeSetModified(set);
    return 1;
}

// Takes back the values that FillValueGrid created. Values that stay still have their old text,
// because edits live in the cells until ApplyValueRows, so nothing else needs restoring.
int DiscardDefaultValueRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    for (int i = 0; i < CountTableRows(table); ++i) {
        TableRecord* row = GetTableRow(table, i);
        AttributeValue* value = ValueOfRow(row);
        if (value == nullptr || !IsAttributeValueInSet(set, value))
            continue;
        char loaded[81];
        tq::ExaCell(row, kLoaded, loaded);
        // The loaded text is compared, not the edited one: loaded 10, default 10 and typed 12
        // still deletes the value, while a value loaded as 12 stays.
        if (std::strcmp(loaded, value->definition->defaultValue) == 0) {
            DeleteAttributeValue(value);
            row->object = nullptr;
        }
    }
    return 1;
}

// ---- objects holding a value ----

namespace {

enum AttachedControl {
    kShownType = 101,
    kShownName = 102,
    kShownValueType = 103,
    kShownDefault = 104,
    kObjectList = 105,
    kListByName = 106,
    kListByCode = 107,
};
enum AttachedColumn { kRowNumber, kObjectColumn, kValueColumn };

RecordTable* MakeAttachedTable() {
    ColumnDef defs[3]{};
    InitColumnDefEntry(defs, kRowNumber, "N", CELL_ROWNUMBER, 0);
    InitColumnDefEntry(defs, kObjectColumn, "Object", CELL_TEXT, 61);
    InitColumnDefEntry(defs, kValueColumn, "Value", CELL_TEXT, 80);
    defs[kRowNumber].listWidth = 18;
    defs[kObjectColumn].listWidth = 124;
    defs[kValueColumn].listWidth = 144;
    return CreateRecordTable(defs, 3);
}

// Reads the definition from shownDefinition, as the dialog parameter holds the set. It returns
// TRUE on each path, leaving the focus to the dialog manager.
BOOL OnAttachedInit(HWND dialog) {
    AttachDialogParams(dialog);
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    AttributeDefinition* definition = tq::ExtAttributeDialogState().shownDefinition;
    if (definition == nullptr)
        return TRUE;
    char typeName[31];
    if (GetObjectTypeName(set, typeName, definition->classId))
        SetDlgItemText(dialog, kShownType, typeName);
    SetDlgItemText(dialog, kShownName, definition->name);
    SetDlgItemText(dialog, kShownValueType, definition->type);
    SetDlgItemText(dialog, kShownDefault, definition->defaultValue);
    RecordTable* table = MakeAttachedTable();
    if (table == nullptr)
        return TRUE;
    table->sortColumn = kObjectColumn;
    LoadExaOptions();
    if (!AttachTableToListControl(dialog, kObjectList, table)) {
        // Until the table is attached it belongs to this function and is freed here on failure;
        // once attached, it is destroyed when the dialog closes.
        DestroyRecordTable(table);
        return TRUE;
    }
    FillAttachedObjectList(dialog, set, definition);
    CheckRadioButton(dialog, kListByName, kListByCode, GetExaDispNameOption() ? kListByName : kListByCode);
    return TRUE;
}

}  // namespace

// shownDefinition stays overwritten after the return, so a caller that still needs the old one has
// to save it. The result is 1 however the dialog was closed, and 0 without a set or definition.
int RunAttachedObjectsDialog(HWND owner, ExtendedAttributeSet* set, AttributeDefinition* definition) {
    if (set == nullptr || definition == nullptr)
        return 0;
    tq::ExtAttributeDialogState().shownDefinition = definition;
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    RunModalDialog(owner, AttachedObjectsDialogProc, IDD_EXA_ATTACHED_OBJECTS);
    return 1;
}

INT_PTR CALLBACK AttachedObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnAttachedInit(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:
                    // The dialog only shows data, so OK and Cancel do the same. The table is found
                    // through the list control and therefore destroyed before the dialog ends.
                    DestroyControlRecordTable(dialog, kObjectList);
                    EndDialog(dialog, 1);
                    return TRUE;
                case kListByName:
                case kListByCode:
                    CheckRadioButton(dialog, kListByName, kListByCode, LOWORD(wParam));
                    SetExaDispNameOption(LOWORD(wParam) == kListByName ? 1 : 0);
                    // The object texts are formatted during the fill, so changing the option has
                    // to be followed by a new fill.
                    FillAttachedObjectList(dialog, tq::ExaSetOf(dialog),
                                           tq::ExtAttributeDialogState().shownDefinition);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

// Lists the objects holding a value of the definition. An unknown object type skips the walk, but
// the list is still refreshed and so shows up empty.
int FillAttachedObjectList(HWND dialog, ExtendedAttributeSet* set, AttributeDefinition* definition) {
    RecordTable* table = tq::GetListControlTable(dialog, kObjectList);
    if (table == nullptr || set == nullptr || definition == nullptr)
        return 0;
    ClearTableRows(table);
    const AttributeObjectType* objectType = FindObjectType(set, definition->classId);
    if (objectType != nullptr) {
        // True when the definition is for the class of the model itself. Its values then skip the
        // handle and deletion tests below, which treat the object as a GraphicObject.
        const bool modelClass =
            set->model != nullptr && static_cast<DWORD>(set->model->classId) == definition->classId;
        PushAttributeValueCursor(definition);
        RewindAttributeValues(definition);
        while (AttributeValue* value = NextAttributeValue(definition)) {
            if (value->object == nullptr)
                continue;
            // Deleted objects keep their values as marks; they are no longer listed.
            if (!modelClass && (!IsModelObjectHandleValid(static_cast<GraphicObject*>(value->object)) ||
                                (value->object->status & MODEL_OBJECT_DELETED)))
                continue;
            TableRecord* row = NewTableRecord(table);
            if (row == nullptr)
                break;
            char text[64];
            FormatAttributeObjectName(text, objectType, value->object);
            // Skipped values do not count: of three values whose second object is deleted, the
            // rows get 1 and 2.
            SetRecordCellLong(row, kRowNumber, CountTableRows(table) + 1);
            SetRecordCellFromText(row, kObjectColumn, text);
            SetRecordCellFromText(row, kValueColumn, value->text);
            row->object = value;
            AppendTableRow(table, row);
        }
        PopAttributeValueCursor(definition);
    }
    SortTableRows(table);
    FillListBoxFromTable(dialog, kObjectList, table);
    RefreshListBoxRows(dialog, kObjectList, 0, -1);
    LoadDetailFieldsFromRow(dialog, kObjectList, 0);
    return 1;
}

/*
 * Runs two modal dialogs over the constants of an ExtendedAttributeSet: a grid for editing them
 * and a list for picking one for a field of another dialog. The grid works on table rows whose
 * object points at the ExtConstant. Row validation creates the constant for a new row, OK copies
 * changed cells into the records, and Cancel removes the constants made meanwhile. Definitions and
 * values refer to a constant by its name as plain text, so renaming or deleting one also rewrites
 * the matching texts. The picker takes its type, filter and result through the shared
 * ExtAttributeDialogState, which is filled before it opens.
 */
#include "diagram/ext_attributes/ext_constants_dialog.h"

#include <cstring>

#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/grid_dialog.h"
#include "foundation/input_queries.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "resources/extended_attributes_ids.h"
#include "resources/lists_ids.h"

namespace {

// These values index the table's cells, so they must follow the order of the array in
// MakeConstantTable. Validation also returns them to tell which cell was refused.
enum Column { kNumber, kName, kType, kValue, kReserved };
static_assert(kName == tq::kExaNameColumn && kType == tq::kExaTypeColumn);
enum Control {
    kFocusField = 104,
    kSortByName = 102,
    kSortByType = 103,
    kTypeField = 105,
    kChooser = 107,
};
constexpr DWORD kHelpContext = 20201;

// The columns of the grid; the reserved flag shows only to the initiated.
RecordTable* MakeConstantTable(bool showReserved) {
    // The text limits 30, 20 and 80 are one less than the name, type and value buffers of
    // ExtConstant, leaving room for the terminator. The reserved column is hidden by a width of 0
    // instead of being left out, so kReserved stays a valid index and ApplyConstantRows can still
    // read the flag back.
    const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 18, 0},
        {"Name", CELL_TEXT, 30, 90, 0},
        {"Type", CELL_TEXT, 20, 60, kTypeField},
        {"Value", CELL_TEXT, 80, 118, 0},
        {"R", CELL_BOOL, 0, showReserved ? 8 : 0, 0},
    };
    return tq::CreateGridTable(columns);
}

// Null both for a missing row and for a row that has no constant yet, so callers need one test for
// the two cases.
ExtConstant* ConstantOf(const TableRecord* row) {
    return row != nullptr ? static_cast<ExtConstant*>(row->object) : nullptr;
}

bool SameType(const char* a, const char* b) {
    return CompareStringsNoCase(a, b) == 0;
}

void AddConstantRow(RecordTable* table, ExtConstant* constant) {
    TableRecord* row = NewTableRecord(table);
    if (row == nullptr)
        return;
    // The row is counted before it is appended, hence the + 1: the first row of an empty table
    // gets number 1.
    SetRecordCellLong(row, kNumber, CountTableRows(table) + 1);
    SetRecordCellFromText(row, kName, constant->name);
    SetRecordCellFromText(row, kType, constant->type);
    SetRecordCellFromText(row, kValue, constant->value);
    SetRecordCellBool(row, kReserved, constant->reserved != 0);
    // The row only borrows the constant, which stays owned by the set. The pointer lets OK and the
    // delete step find the record even after the name in the cell has changed.
    row->object = constant;
    AppendTableRow(table, row);
}

// Ctrl is sampled once here for the column layout, so it must be held while the dialog opens to
// show the reserved column. Returning FALSE tells Windows that the focus has already been set; the
// early exits return TRUE and leave it to the default.
BOOL OnInit(HWND dialog) {
    AttachDialogParams(dialog);
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    const bool initiated = IsCtrlKeyDown() != 0;
    SendDlgItemMessage(dialog, kTypeField, CB_LIMITTEXT, 20, 0);
    FillAttributeTypeCombo(dialog, kTypeField, set);
    LoadExaOptions();
    if (initiated)
        SetWindowText(GetDlgItem(dialog, kExaGridId), "ExaConstantsR");
    RecordTable* table = MakeConstantTable(initiated);
    if (table == nullptr)
        return TRUE;
    SetGridFontAndBoolChars(dialog, kExaGridId, table);
    RewindConstants(set);
    while (ExtConstant* constant = NextConstant(set))
        AddConstantRow(table, constant);
    // The saved sort option picks the column before the rows reach the grid, and the radio button
    // is set from the same flag, so the button and the order agree at the start.
    const bool byName = GetExaSortNameOption() != 0;
    table->sortColumn = byName ? kName : kType;
    SortTableRows(table);
    if (!tq::AttachGridDialogTable(dialog, kExaGridId, table))
        return TRUE;
    LoadGridFromTable(dialog, kExaGridId);
    SortGridByColumn(dialog, kExaGridId, GRID_KEEP_SORT_COLUMN);
    UpdateConstantButtons(dialog, 1);
    CheckRadioButton(dialog, kSortByName, kSortByType, byName ? kSortByName : kSortByType);
    SetFocus(GetDlgItem(dialog, kExaGridId));
    return FALSE;
}

void OnTypeField(HWND dialog, WORD code) {
    if (tq::StoreExaTypeField(dialog, kTypeField, code))
        EnableChooserButton(dialog, kTypeField, kChooser);
}

// The row being edited must be committed first: that stores its text in the table and validates
// it, and validation is what gives a new row its constant. If either step fails, the dialog stays
// open.
void OnOk(HWND dialog) {
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    if (!CommitGridCurrentRow(dialog, kExaGridId) || !ApplyConstantRows(dialog, set))
        return;
    tq::CloseGridDialog(dialog, kExaGridId, 1);
}

void OnCancel(HWND dialog) {
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    if (!tq::ConfirmGridDialogCancel(dialog, kExaGridId))
        return;
    // This has to come before the close, because the new constants are found through the rows of
    // the grid's table.
    DiscardNewConstantRows(dialog, set);
    tq::CloseGridDialog(dialog, kExaGridId, 0);
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case kTypeField:
            OnTypeField(dialog, code);
            return TRUE;
        case kChooser:
            tq::ChooseExaGridValue(dialog, kTypeField, kValue, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

void UpdateButtons(HWND dialog) {
    UpdateConstantButtons(dialog, 1);
}

// The grid callbacks of this dialog; ConstantsDialogProc hands each message to the shared handler
// together with this table. Both ways of choosing a value, the chooser button in OnCommand and
// chooseValue here, lead to the same call.
constexpr tq::GridDialog kConstantsDialog = tq::ExaGridDialog(
    {
        .init = OnInit,
        .command = OnCommand,
        .updateButtons = UpdateButtons,
        .validateRow = ValidateConstantRow,
        .rowStored =
            [](HWND dialog, int, int) {
                UpdateButtons(dialog);
                return 0;
            },
        .chooseValue = [](HWND dialog) { tq::ChooseExaGridValue(dialog, kTypeField, kValue, 0); },
        .ok = OnOk,
        .cancel = OnCancel,
        .newId = IDC_EXA_NEW,
        .deleteId = IDC_EXA_DELETE,
    },
    kHelpContext, kSortByName, kSortByType);

// Without Ctrl, a reserved constant keeps its name and type.
int CheckReservedConstant(HWND dialog, const ExtConstant* constant, const char* name, const char* type) {
    if (constant == nullptr || !constant->reserved || IsCtrlKeyDown())
        return GRID_ROW_VALID;
    if (std::strcmp(constant->name, name) != 0) {
        // ValidateConstantRow has put the edited name into NAME; this replaces it with the stored
        // one, the name that has to be kept.
        SetVariable("NAME", VAR_TEXT, constant->name);
        ShowFieldError(dialog, kFocusField, IDS_EXA_RESERVED_CONSTANT_NAME);
        return kName;
    }
    if (!SameType(constant->type, type)) {
        ShowFieldError(dialog, kFocusField, IDS_EXA_RESERVED_CONSTANT_TYPE);
        return kType;
    }
    return GRID_ROW_VALID;
}

// Replaces the text only if the whole of it equals the constant's name; a name inside a longer
// text stays. The flag is set but never cleared, so one flag can collect the outcome of many
// calls. If both strings are equal, nothing counts as changed. The limit of 80 fits the 81
// character buffers of defaultValue and text.
void ReplaceIn(char* text, const char* from, const char* to, bool& changed) {
    if (std::strcmp(text, from) == 0 && std::strcmp(text, to) != 0) {
        CopyStringN(text, to, 80);
        changed = true;
    }
}

}  // namespace

int RunConstantsDialog(HWND owner, ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    // The set travels to the dialog as its parameter and is picked up by AttachDialogParams in
    // OnInit, so it must be set before the modal call.
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    return RunModalDialog(owner, ConstantsDialogProc, IDD_EXA_CONSTANTS) == 1 ? 1 : 0;
}

INT_PTR CALLBACK ConstantsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleGridDialogMessage(kConstantsDialog, dialog, msg, wParam, lParam);
}

// Checks run from the cell outwards: name present, type acceptable, pair unique, reserved constant
// untouched. The first failure ends the check, and the constant for a new row is created only
// after all have passed.
int ValidateConstantRow(HWND dialog, int gridId, int rowIndex) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr)
        return kTypeField;
    TableRecord* row = GetTableRow(table, rowIndex);
    if (row == nullptr)
        return GRID_ROW_VALID;
    char name[31];
    char type[21];
    tq::ExaCell(row, kName, name);
    if (IsBlankText(name)) {
        ShowErrorBox(dialog, IDS_NAME_REQUIRED);
        return kName;
    }
    tq::ExaCell(row, kType, type);
    // The type takes a round trip through the combo field, since the type checks work on that
    // control. It is read back afterwards and stored in the cell, so the row holds the text as the
    // field has it after the check.
    SetDlgItemText(dialog, kTypeField, type);
    if (!CheckAttributeTypeField(dialog, kTypeField, 1))
        return kTypeField;
    GetDlgItemText(dialog, kTypeField, type, sizeof type);
    if (!ConfirmNewAttributeType(dialog, kTypeField, type))
        return kTypeField;
    SetRecordCellFromText(row, kType, type);
    SetVariable("NAME", VAR_TEXT, name);
    SetVariable("TYPE", VAR_TEXT, type);
    if (IsConstantDuplicated(dialog, row, name, type)) {
        ShowFieldError(dialog, kFocusField, IDS_EXA_SAME_CONSTANT);
        return kName;
    }
    if (const int reserved = CheckReservedConstant(dialog, ConstantOf(row), name, type);
        reserved != GRID_ROW_VALID)
        return reserved;
    // The constant exists in the set from here on, before OK is pressed and with its texts still
    // only in the row. Cancel therefore has to remove it again through DiscardNewConstantRows.
    if (row->object == nullptr) {
        row->object = CreateConstant(tq::ExaSetOf(dialog));
        SetCurrentRowFlagByKeys(dialog, gridId, kReserved);
    }
    return GRID_ROW_VALID;
}

int IsConstantDuplicated(HWND dialog, const void* ownRecord, const char* name, const char* type) {
    const RecordTable* table = tq::ExaGridTable(dialog);
    const auto* own = static_cast<const TableRecord*>(ownRecord);
    for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
        const TableRecord* other = GetTableRow(table, i);
        // Skips the row being checked, also when it turns up as another row with the same
        // constant. Two rows without a constant must not match on their null objects, hence the
        // null tests.
        if (other == own || (own != nullptr && other->object != nullptr && other->object == own->object))
            continue;
        char otherName[31];
        char otherType[21];
        tq::ExaCell(other, kName, otherName);
        tq::ExaCell(other, kType, otherType);
        if (std::strcmp(otherName, name) == 0 && std::strcmp(otherType, type) == 0)
            return 1;
    }
    return 0;
}

// The on argument affects only the IDC_EXA_HAS_ROWS control; Delete and the type field depend on
// whether there are rows.
void UpdateConstantButtons(HWND dialog, int on) {
    const RecordTable* table = tq::ExaGridTable(dialog);
    const bool rows = table != nullptr && CountTableRows(table) > 0;
    EnableWindow(GetDlgItem(dialog, IDC_EXA_HAS_ROWS), on && rows);
    EnableWindow(GetDlgItem(dialog, IDC_EXA_DELETE), rows);
    EnableWindow(GetDlgItem(dialog, kTypeField), rows);
    UpdateMoveButtons(dialog, kExaGridId);
    EnableChooserButton(dialog, kType, kChooser);
}

int ApplyConstantRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    bool changed = false;
    for (int i = 0; i < CountTableRows(table); ++i) {
        TableRecord* row = GetTableRow(table, i);
        ExtConstant* constant = ConstantOf(row);
        // Rows without flags were not touched, so pressing OK without edits leaves the set
        // unmodified.
        if (constant == nullptr || row->flags == 0)
            continue;
        changed = true;
        char name[31];
        char type[21];
        char value[81];
        tq::ExaCell(row, kName, name);
        tq::ExaCell(row, kType, type);
        tq::ExaCell(row, kValue, value);
        if (row->flags & RECORD_CHANGED) {
            // References must be renamed before the copies below, because RenameConstantReferences
            // looks for the old name and type and may insert the old value, all read from the
            // record.
            if (std::strcmp(constant->name, name) != 0 || std::strcmp(constant->type, type) != 0)
                RenameConstantReferences(set, constant, name, type, value);
            SetConstantChanged(constant, 1);
        }
        // The local buffers have the same sizes as the record's fields, so the copies fit.
        // Changing a field's size means changing the local buffer and the column limit as well.
        std::strcpy(constant->name, name);
        std::strcpy(constant->type, type);
        std::strcpy(constant->value, value);
        int reserved = 0;
        TestRecordCellBool(row, kReserved, &reserved);
        constant->reserved = reserved ? 1 : 0;
    }
    if (CountDeletedRows(table) > 0) {
        changed = true;
        ApplyDeletedConstantRows(table, set);
    }
    if (changed)
        MarkAttributeSetModified(set);
    return 1;
}

int ApplyDeletedConstantRows(RecordTable* table, ExtendedAttributeSet* set) {
    if (table == nullptr || CountDeletedRows(table) == 0)
        return 0;
    bool handled = false;
    for (int i = 0; i < CountDeletedRows(table); ++i) {
        TableRecord* row = GetDeletedRow(table, i);
        if (ExtConstant* constant = ConstantOf(row)) {
            // The references need the constant's name and value, and DeleteExtConstant frees a new
            // constant at once, so the order matters. Clearing the row's object afterwards leaves
            // no pointer to a freed record and makes a second pass skip the row.
            ReplaceConstantReferences(set, constant);
            DeleteExtConstant(set, constant);
            row->object = nullptr;
            handled = true;
        }
    }
    if (handled)
        MarkAttributeSetModified(set);
    return 1;
}

int DiscardNewConstantRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr)
        return 0;
    // Only new rows are visited; edits to existing constants need no undoing, since they live in
    // the cells until OK.
    tq::VisitNewExaRows(table, [set](TableRecord* row) {
        ExtConstant* constant = ConstantOf(row);
        ReplaceConstantReferences(set, constant);
        DeleteExtConstant(set, constant);
        row->object = nullptr;
    });
    return 1;
}

// Puts the constant's value where its name was used, in defaults and values of definitions with
// the same type. With a constant HIGH of value 9, a default HIGH becomes 9. Returns 1 only if some
// text changed.
int ReplaceConstantReferences(ExtendedAttributeSet* set, ExtConstant* constant) {
    if (set == nullptr || constant == nullptr)
        return 0;
    bool changed = false;
    // The set has one shared definition cursor, so it is saved and restored around the loop for a
    // caller that may be iterating itself.
    PushAttributeDefinitionCursor(set);
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (!SameType(definition->type, constant->type))
            continue;
        ReplaceIn(definition->defaultValue, constant->name, constant->value, changed);
        RewindAttributeValues(definition);
        while (AttributeValue* value = NextAttributeValue(definition))
            ReplaceIn(value->text, constant->name, constant->value, changed);
    }
    PopAttributeDefinitionCursor(set);
    return changed ? 1 : 0;
}

int RenameConstantReferences(ExtendedAttributeSet* set, ExtConstant* constant, const char* newName,
                             const char* newType, const char* /*newValue*/) {
    if (set == nullptr || constant == nullptr || newName == nullptr || newType == nullptr)
        return 0;
    bool changed = false;
    PushAttributeDefinitionCursor(set);
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (!SameType(definition->type, constant->type))
            continue;
        // Definitions keep their own type. If the constant stays in that type, its new name is
        // used; if it moves to another, the name would no longer be found there and the value
        // takes its place. With HIGH of type Level and value 9, renaming to TOP turns HIGH into
        // TOP, while a move to type Rank turns it into 9.
        const char* replacement = SameType(newType, definition->type) ? newName : constant->value;
        bool here = false;
        ReplaceIn(definition->defaultValue, constant->name, replacement, here);
        // At this point the flag reflects the default alone, so a definition is not marked changed
        // merely because its values were. Values are marked one by one below.
        if (here)
            SetAttributeDefinitionChanged(definition, 1);
        RewindAttributeValues(definition);
        while (AttributeValue* value = NextAttributeValue(definition)) {
            bool valueChanged = false;
            ReplaceIn(value->text, constant->name, replacement, valueChanged);
            if (valueChanged)
                SetAttributeValueChanged(value, 1);
            here = here || valueChanged;
        }
        changed = changed || here;
    }
    PopAttributeDefinitionCursor(set);
    if (changed)
        MarkAttributeSetModified(set);
    return 1;
}

// ---- the picker ----

namespace {

enum PickControl { kPickType = 101, kPickList = 102, kPickConstants = 103 };
enum PickColumn { kPickNumber, kPickName, kPickValue };

RecordTable* MakePickTable() {
    ColumnDef defs[3]{};
    InitColumnDefEntry(defs, kPickNumber, "N", CELL_ROWNUMBER, 0);
    InitColumnDefEntry(defs, kPickName, "Name", CELL_TEXT, 30);
    InitColumnDefEntry(defs, kPickValue, "Value", CELL_TEXT, 80);
    defs[kPickNumber].listWidth = 18;
    defs[kPickName].listWidth = 96;
    defs[kPickValue].listWidth = 124;
    return CreateRecordTable(defs, 3);
}

// The name is copied out before the table is destroyed, since the selected row goes with it. OK
// without a selected row leaves pickedName empty and ends with 0, the same as Cancel.
void EndPick(HWND dialog, bool take) {
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    if (take) {
        if (const ExtConstant* constant = ConstantOf(GetCurrentListRecord(dialog, kPickList)))
            CopyStringN(s.pickedName, constant->name, 30);
    }
    DestroyControlRecordTable(dialog, kPickList);
    EndDialog(dialog, take && s.pickedName[0] != '\0' ? 1 : 0);
}

BOOL OnPickInit(HWND dialog) {
    AttachDialogParams(dialog);
    SetDlgItemText(dialog, kPickType, tq::ExtAttributeDialogState().pickerType);
    RecordTable* table = MakePickTable();
    if (table == nullptr)
        return TRUE;
    // FillConstantPickList sorts by this column, so it must be set before the list is filled.
    table->sortColumn = kPickName;
    LoadExaOptions();
    if (!AttachTableToListControl(dialog, kPickList, table)) {
        // Until it is attached, the table belongs to this function; afterwards EndPick destroys it
        // through the control.
        DestroyRecordTable(table);
        return TRUE;
    }
    FillConstantPickList(dialog, tq::ExaSetOf(dialog));
    SetFocus(GetDlgItem(dialog, kPickList));
    return FALSE;
}

}  // namespace

// Writes the name, not the value, of the chosen constant into the value field. Without a type
// there is nothing to list, so an empty type field returns 0 without opening the dialog.
INT_PTR PickConstantForField(HWND dialog, int typeFieldId, int valueFieldId, ExtendedAttributeSet* set,
                             int filterByValue) {
    if (set == nullptr || GetDlgItem(dialog, typeFieldId) == nullptr ||
        GetDlgItem(dialog, valueFieldId) == nullptr)
        return 0;
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    GetDlgItemText(dialog, typeFieldId, s.pickerType, sizeof s.pickerType);
    if (s.pickerType[0] == '\0')
        return 0;
    // Both texts outlive a single run, so they are cleared here: an old pick would otherwise count
    // as a new one, and an old value would filter the list.
    s.pickedName[0] = '\0';
    s.pickerValue[0] = '\0';
    if (filterByValue)
        GetDlgItemText(dialog, valueFieldId, s.pickerValue, sizeof s.pickerValue);
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    const INT_PTR result = RunModalDialog(dialog, ConstantPickDialogProc, IDD_EXA_PICK_CONSTANT);
    if (result != 0 && s.pickedName[0] != '\0')
        SetDlgItemText(dialog, valueFieldId, s.pickedName);
    return result;
}

INT_PTR CALLBACK ConstantPickDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    if (HandleListBoxOwnerDraw(dialog, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnPickInit(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    EndPick(dialog, true);
                    return TRUE;
                case kPickList:
                    if (HIWORD(wParam) == LBN_DBLCLK)
                        EndPick(dialog, true);
                    return TRUE;
                case IDCANCEL:
                    EndPick(dialog, false);
                    return TRUE;
                case kPickConstants:
                    // After OK the constants may have been renamed or freed while the rows still
                    // point at them, so the list is rebuilt. After Cancel it is kept.
                    if (RunConstantsDialog(dialog, tq::ExaSetOf(dialog)))
                        FillConstantPickList(dialog, tq::ExaSetOf(dialog));
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

int FillConstantPickList(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::GetListControlTable(dialog, kPickList);
    if (table == nullptr || set == nullptr)
        return 0;
    ClearTableRows(table);
    const ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    PushConstantCursor(set);
    RewindConstants(set);
    while (ExtConstant* constant = NextConstantOfType(set, s.pickerType)) {
        // An empty filter value admits every constant of the type; otherwise the value must match
        // exactly, case included.
        if (s.pickerValue[0] != '\0' && std::strcmp(constant->value, s.pickerValue) != 0)
            continue;
        TableRecord* row = NewTableRecord(table);
        // Leaves the loop instead of returning, so that the cursor is still restored and the rows
        // made so far are shown.
        if (row == nullptr)
            break;
        SetRecordCellLong(row, kPickNumber, CountTableRows(table) + 1);
        SetRecordCellFromText(row, kPickName, constant->name);
        SetRecordCellFromText(row, kPickValue, constant->value);
        row->object = constant;
        AppendTableRow(table, row);
    }
    PopConstantCursor(set);
    SortTableRows(table);
    FillListBoxFromTable(dialog, kPickList, table);
    RefreshListBoxRows(dialog, kPickList, 0, -1);
    LoadDetailFieldsFromRow(dialog, kPickList, 0);
    return 1;
}

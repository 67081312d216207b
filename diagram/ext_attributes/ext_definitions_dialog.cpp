/*
 * Edits the attribute definitions of one object type at a time, in a grid whose rows point at
 * definitions of an ExtendedAttributeSet. FillDefinitionGrid copies definitions into rows,
 * ValidateDefinitionRow checks a row and gives a new one its definition, and ApplyDefinitionRows
 * writes the rows back, on OK or before another type is shown. The object type, its combo index
 * and the class filter live in a state shared with the values dialog, so rows must be applied
 * before that state moves on. The shared grid dialog handler drives all this through the callbacks
 * in kDefinitionsDialog.
 */
#include "diagram/ext_attributes/ext_definitions_dialog.h"

#include <cstring>

#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "diagram/ext_attributes/ext_values_dialog.h"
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
#include "foundation/window_framework.h"
#include "resources/extended_attributes_ids.h"
#include "resources/lists_ids.h"

namespace {

enum Column { kNumber, kName, kType, kLabel, kDefault, kHasValues, kReserved };
static_assert(kName == tq::kExaNameColumn && kType == tq::kExaTypeColumn);
enum Control {
    kObjectType = 102,
    kSortByName = 103,
    kSortByType = 104,
    kFocusField = 105,
    kTypeField = 106,
    kClassNote = 107,
    kDefaultEdit = 108,
    kDefaultCombo = 109,
    kChooser = 110,
    kConstants = 112,
};
constexpr DWORD kHelpContext = 20202;
// The physical model's column and domain classes, whose definitions go in pairs.
constexpr DWORD kColumnClass = 35;
constexpr DWORD kDomainClass = 41;

// The text sizes of 30, 20 and 80 match the 31, 21 and 81 byte buffers that read these cells
// below, so both change together. kReserved exists either way and merely gets width 0 without
// Ctrl, so CopyRowInto can still read it.
RecordTable* MakeDefinitionTable(bool showReserved) {
    const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 18, 0},
        {"Name", CELL_TEXT, 30, 84, 0},
        {"Type", CELL_TEXT, 20, 50, kTypeField},
        {"Label", CELL_TEXT, 80, 128, 0},
        {"Default", CELL_TEXT, 80, 0, kDefaultEdit},
        {"V", CELL_BOOL, 0, 6, 0},
        {"R", CELL_BOOL, 0, showReserved ? 8 : 0, 0},
    };
    return tq::CreateGridTable(columns);
}

constexpr tq::ExaValueFields kDefaultFields{kDefaultEdit, kDefaultCombo, kTypeField};

AttributeDefinition* DefinitionOf(const TableRecord* row) {
    return row != nullptr ? static_cast<AttributeDefinition*>(row->object) : nullptr;
}

DWORD TwinClass(DWORD classId) {
    return classId == kColumnClass ? kDomainClass : classId == kDomainClass ? kColumnClass : 0;
}

// The shown default field: the edit, or the combo of constant names when it has items.
int DefaultField(HWND dialog) {
    return tq::ExaValueField(dialog, kDefaultFields);
}

// The dialog parameter is attached first because the set is fetched through it. Returning FALSE
// tells Windows that the focus was set here; the early exits return TRUE and leave the focus to
// the dialog manager.
BOOL OnInit(HWND dialog) {
    AttachDialogParams(dialog);
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    const bool initiated = IsCtrlKeyDown() != 0;
    CenterWindow(dialog);
    SendDlgItemMessage(dialog, kTypeField, CB_LIMITTEXT, 20, 0);
    SendDlgItemMessage(dialog, kDefaultEdit, EM_LIMITTEXT, 80, 0);
    SendDlgItemMessage(dialog, kDefaultCombo, CB_LIMITTEXT, 80, 0);
    FillObjectTypeCombo(dialog, kObjectType, set, tq::ExtAttributeDialogState().classFilter);
    FillAttributeTypeCombo(dialog, kTypeField, set);
    if (initiated)
        SetWindowText(GetDlgItem(dialog, kExaGridId), "ExaDefinitionsR");
    RecordTable* table = MakeDefinitionTable(initiated);
    if (table == nullptr)
        return TRUE;
    SetGridFontAndBoolChars(dialog, kExaGridId, table);
    LoadExaOptions();
    const bool byName = GetExaSortNameOption() != 0;
    table->sortColumn = byName ? kName : kType;
    if (!tq::AttachGridDialogTable(dialog, kExaGridId, table))
        return TRUE;
    FillDefinitionGrid(dialog, set);
    CheckRadioButton(dialog, kSortByName, kSortByType, byName ? kSortByName : kSortByType);
    SetFocus(GetDlgItem(dialog, kExaGridId));
    return FALSE;
}

// The rows on screen still belong to the old type, so they are committed and applied before
// GetSelectedObjectType moves the shared state; ApplyDefinitionRows stamps the rows it writes with
// the class found there. If either step fails, the combo goes back to the old index and the grid
// stays.
void OnObjectType(HWND dialog, WORD code) {
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    const int selected = ComboGetCurSel(dialog, kObjectType);
    if (code != CBN_SELCHANGE || selected == s.currentObjectTypeIndex)
        return;
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    if (!CommitGridCurrentRow(dialog, kExaGridId) || !ApplyDefinitionRows(dialog, set)) {
        ComboSetCurSel(dialog, kObjectType, s.currentObjectTypeIndex);
        return;
    }
    SetDlgItemText(dialog, kClassNote, "");
    SendDlgItemMessage(dialog, kDefaultCombo, CB_RESETCONTENT, 0, 0);
    GetSelectedObjectType(dialog, kObjectType, set);
    FillDefinitionGrid(dialog, set);
}

void OnTypeField(HWND dialog, WORD code) {
    if (!tq::StoreExaTypeField(dialog, kTypeField, code))
        return;
    SyncDefaultValueFields(dialog);
    EnableChooserButton(dialog, kTypeField, kChooser);
}

void OnObjects(HWND dialog) {
    if (!CommitGridCurrentRow(dialog, kExaGridId))
        return;
    AttributeDefinition* definition = DefinitionOf(GetCurrentListRecord(dialog, kExaGridId));
    if (definition == nullptr)
        return;
    ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
    // RunAttachedObjectsDialog passes its definition through shownDefinition and does not put the
    // old one back, so it is saved and restored around the call.
    AttributeDefinition* shown = s.shownDefinition;
    RunAttachedObjectsDialog(dialog, tq::ExaSetOf(dialog), definition);
    s.shownDefinition = shown;
}

void OnOk(HWND dialog) {
    if (!CommitGridCurrentRow(dialog, kExaGridId) || !ApplyDefinitionRows(dialog, tq::ExaSetOf(dialog)))
        return;
    tq::CloseGridDialog(dialog, kExaGridId, 1);
}

// Discarding reads the grid's table, so it comes before closing. It reaches the type on screen;
// edits to a type left earlier were already applied by OnObjectType and stay in the set.
void OnCancel(HWND dialog) {
    if (!tq::ConfirmGridDialogCancel(dialog, kExaGridId))
        return;
    DiscardNewDefinitionRows(dialog, tq::ExaSetOf(dialog));
    tq::CloseGridDialog(dialog, kExaGridId, 0);
}

BOOL OnCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case kObjectType:
            OnObjectType(dialog, code);
            return TRUE;
        case kTypeField:
            OnTypeField(dialog, code);
            return TRUE;
        case kChooser:
            tq::ChooseExaGridValue(dialog, kTypeField, DefaultField(dialog), 1);
            return TRUE;
        case kConstants:
            if (tq::RunExaConstantsDialog(dialog))
                SyncDefaultValueFields(dialog);
            return TRUE;
        case IDC_EXA_OBJECTS:
            OnObjects(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

constexpr tq::GridDialog kDefinitionsDialog = tq::ExaGridDialog(
    {
        .init = OnInit,
        .command = OnCommand,
        .updateButtons = [](HWND dialog) { UpdateDefinitionButtons(dialog, 1); },
        .validateRow = ValidateDefinitionRow,
        .rowLoaded = OnDefinitionRowLoaded,
        .rowStored = StoreDefaultValueToRow,
        .chooseValue = [](HWND dialog) { tq::ChooseExaGridValue(dialog, kType, kDefault, 1); },
        .ok = OnOk,
        .cancel = OnCancel,
        .newId = IDC_EXA_NEW,
        .deleteId = IDC_EXA_DELETE,
    },
    kHelpContext, kSortByName, kSortByType);

// Without Ctrl, a reserved definition keeps its name and type.
int CheckReservedDefinition(HWND dialog, const AttributeDefinition* definition, const char* name,
                            const char* type) {
    // The definition still holds its stored name and type here, since cells are copied back only
    // in ApplyDefinitionRows; that is what makes the comparison possible. Names are compared with
    // case, types without, so changing text to TEXT passes.
    if (definition == nullptr || !definition->reserved || IsCtrlKeyDown())
        return GRID_ROW_VALID;
    if (std::strcmp(definition->name, name) != 0) {
        SetVariable("NAME", VAR_TEXT, definition->name);
        ShowFieldError(dialog, kFocusField, IDS_EXA_RESERVED_DEFINITION_NAME);
        return kName;
    }
    if (CompareStringsNoCase(definition->type, type) != 0) {
        ShowFieldError(dialog, kFocusField, IDS_EXA_RESERVED_DEFINITION_TYPE);
        return kType;
    }
    return GRID_ROW_VALID;
}

// The name is not copied: ApplyDefinitionRows still needs the old one to find the twin and writes
// the new name itself.
void CopyRowInto(AttributeDefinition* definition, const TableRecord* row) {
    tq::ExaCell(row, kType, definition->type);
    tq::ExaCell(row, kLabel, definition->label);
    tq::ExaCell(row, kDefault, definition->defaultValue);
    int reserved = 0;
    TestRecordCellBool(row, kReserved, &reserved);
    definition->reserved = reserved ? 1 : 0;
}

}  // namespace

// The set travels as the dialog parameter and the filter through the shared state, so both are set
// before the modal dialog runs OnInit. A dialog result other than 1 comes back as 0.
int RunAttributeDefinitionsDialog(HWND owner, ExtendedAttributeSet* set, DWORD classFilter) {
    if (set == nullptr)
        return 0;
    tq::ExtAttributeDialogState().classFilter = classFilter;
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    return RunModalDialog(owner, AttributeDefinitionsDialogProc, IDD_EXA_DEFINITIONS) == 1 ? 1 : 0;
}

INT_PTR CALLBACK AttributeDefinitionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleGridDialogMessage(kDefinitionsDialog, dialog, msg, wParam, lParam);
}

// Rebuilds the grid from the definitions of the current class. Pending edits and deleted rows are
// dropped, so callers apply them first. Class 0 skips the walk and gives an empty grid whose
// buttons are still updated.
int FillDefinitionGrid(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    ClearTableRows(table);
    ClearDeletedRows(table);
    const DWORD classId = tq::ExtAttributeDialogState().currentObjectType;
    // The walk uses the set's own cursor, so it is pushed here and popped after the loop; leaving
    // by break still reaches the pop.
    PushAttributeDefinitionCursor(set);
    RewindAttributeDefinitions(set);
    while (classId != 0) {
        AttributeDefinition* definition = NextAttributeDefinitionOfClass(set, classId);
        if (definition == nullptr)
            break;
        TableRecord* row = NewTableRecord(table);
        if (row == nullptr)
            break;
        SetRecordCellLong(row, kNumber, CountTableRows(table) + 1);
        SetRecordCellFromText(row, kName, definition->name);
        SetRecordCellFromText(row, kType, definition->type);
        SetRecordCellFromText(row, kLabel, definition->label);
        SetRecordCellFromText(row, kDefault, definition->defaultValue);
        SetRecordCellBool(row, kHasValues, HasAttributeValues(definition));
        SetRecordCellBool(row, kReserved, definition->reserved != 0);
        row->object = definition;
        AppendTableRow(table, row);
    }
    PopAttributeDefinitionCursor(set);
    SortTableRows(table);
    NewListEditRecord(dialog, kExaGridId);
    LoadGridFromTable(dialog, kExaGridId);
    SortGridByColumn(dialog, kExaGridId, GRID_KEEP_SORT_COLUMN);
    UpdateDefinitionButtons(dialog, 1);
    return 1;
}

void OnDefinitionRowLoaded(HWND dialog, int, int) {
    RefillDefaultValueCombo(dialog);
}

// The Default column is bound to the edit alone, so a default chosen in the combo gets into the
// row through here. Returns 1 when the cell changed, and 0 when it already held the text or there
// is no row.
int StoreDefaultValueToRow(HWND dialog, int gridId, int rowIndex) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    TableRecord* row = table != nullptr ? GetTableRow(table, rowIndex) : nullptr;
    if (row == nullptr)
        return 0;
    char text[81];
    GetDlgItemText(dialog, DefaultField(dialog), text, sizeof text);
    char stored[81];
    tq::ExaCell(row, kDefault, stored);
    if (std::strcmp(text, stored) == 0)
        return 0;
    SetRecordCellFromText(row, kDefault, text);
    SetGridRowTextAt(dialog, gridId, rowIndex);
    return 1;
}

// The flag holds back just two of the buttons, while the fields depend on there being rows. The
// loop treats both default fields alike, so ShowDefaultValueControl has to run after it to leave
// one usable.
void UpdateDefinitionButtons(HWND dialog, int on) {
    const RecordTable* table = tq::ExaGridTable(dialog);
    const bool rows = table != nullptr && CountTableRows(table) > 0;
    EnableWindow(GetDlgItem(dialog, IDC_EXA_HAS_ROWS), on && rows);
    for (int id : {int{IDC_EXA_DELETE}, int{kTypeField}, int{kDefaultEdit}, int{kDefaultCombo}})
        EnableWindow(GetDlgItem(dialog, id), rows);
    EnableWindow(GetDlgItem(dialog, IDC_EXA_OBJECTS),
                 on && rows && GetCurrentRowFlag(dialog, kExaGridId, kHasValues));
    UpdateMoveButtons(dialog, kExaGridId);
    EnableChooserButton(dialog, kTypeField, kChooser);
    ShowDefaultValueControl(dialog);
}

// The number of combo items decides. With 3 constants and no rows the combo is shown but disabled;
// with 0 constants and one row the edit is shown and enabled.
void ShowDefaultValueControl(HWND dialog) {
    const bool constants = SendDlgItemMessage(dialog, kDefaultCombo, CB_GETCOUNT, 0, 0) > 0;
    const bool rows = tq::ExaGridTable(dialog) != nullptr && CountTableRows(tq::ExaGridTable(dialog)) > 0;
    ShowWindow(GetDlgItem(dialog, kDefaultEdit), constants ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(dialog, kDefaultEdit), !constants && rows);
    ShowWindow(GetDlgItem(dialog, kDefaultCombo), constants ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, kDefaultCombo), constants && rows);
}

void RefillDefaultValueCombo(HWND dialog) {
    tq::RefillExaValueCombo(dialog, kDefaultFields);
    ShowDefaultValueControl(dialog);
}

void SyncDefaultValueFields(HWND dialog) {
    tq::SyncExaValueFields(dialog, kDefaultFields);
    ShowDefaultValueControl(dialog);
}

// Returns GRID_ROW_VALID or the place to correct: the name or type column, or the id of the type
// field. The definition is created last, after all the checks, so a refused new row leaves no
// definition behind.
int ValidateDefinitionRow(HWND dialog, int gridId, int rowIndex) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr)
        return kTypeField;
    TableRecord* row = GetTableRow(table, rowIndex);
    if (row == nullptr)
        return GRID_ROW_VALID;
    ExtendedAttributeSet* set = tq::ExaSetOf(dialog);
    char name[31];
    char type[21];
    tq::ExaCell(row, kName, name);
    if (IsBlankText(name)) {
        ShowErrorBox(dialog, IDS_NAME_REQUIRED);
        return kName;
    }
    tq::ExaCell(row, kType, type);
    // The check works on the control, not on the cell, so the type goes into the field first. It
    // is read back afterwards and stored in the cell, which keeps the row in step if the check
    // altered the text.
    SetDlgItemText(dialog, kTypeField, type);
    if (!CheckAttributeTypeField(dialog, kTypeField, 1))
        return kTypeField;
    GetDlgItemText(dialog, kTypeField, type, sizeof type);
    if (!ConfirmNewAttributeType(dialog, kTypeField, type))
        return kTypeField;
    SetRecordCellFromText(row, kType, type);
    SetVariable("NAME", VAR_TEXT, name);
    SetVariable("TYPE", VAR_TEXT, type);
    if (IsNameUsedInList(dialog, gridId, kName, row->object, name)) {
        ShowFieldError(dialog, kFocusField, IDS_EXA_SAME_DEFINITION);
        return kName;
    }
    if (const int reserved = CheckReservedDefinition(dialog, DefinitionOf(row), name, type);
        reserved != GRID_ROW_VALID)
        return reserved;
    char value[81];
    tq::ExaCell(row, kDefault, value);
    char constantName[31];
    // Offers a constant when the default equals the value of one but not its name. With a constant
    // LIMIT worth 100, the text 100 finds LIMIT, the two differ and the question is asked; a
    // constant named 100 and worth 100 asks nothing. An empty default is not looked up.
    if (value[0] != '\0' && FindConstantNameByValue(set, constantName, type, value) &&
        std::strcmp(constantName, value) != 0) {
        SetVariable("VALE", VAR_TEXT, value);
        if (ShowConfirmBox(dialog, IDS_EXA_ASK_PICK_CONSTANT, MB_YESNO) == IDYES) {
            const int field = DefaultField(dialog);
            // The filtering picker takes the value from this field, so it must hold the cell's
            // text before the call; the chosen name comes back in the same field.
            SetDlgItemText(dialog, field, value);
            if (PickConstantForField(dialog, kTypeField, field, set, 1)) {
                GetDlgItemText(dialog, field, value, sizeof value);
                SetRecordCellFromText(row, kDefault, value);
                // ApplyDefinitionRows passes over rows whose flags are 0, so the replaced default
                // is flagged here.
                row->flags |= RECORD_CHANGED;
            }
        }
    }
    // From here on the new definition is in the set although OK is still to come;
    // DiscardNewDefinitionRows takes it out again on Cancel.
    if (row->object == nullptr) {
        row->object = CreateAttributeDefinition(set);
        SetCurrentRowFlagByKeys(dialog, gridId, kReserved);
    }
    return GRID_ROW_VALID;
}

int ApplyDefinitionRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr || set == nullptr)
        return 0;
    const DWORD classId = tq::ExtAttributeDialogState().currentObjectType;
    bool changed = false;
    for (int i = 0; i < CountTableRows(table); ++i) {
        TableRecord* row = GetTableRow(table, i);
        AttributeDefinition* definition = DefinitionOf(row);
        if (definition == nullptr || row->flags == 0)
            continue;
        changed = true;
        definition->classId = classId;
        CopyRowInto(definition, row);
        char name[31];
        tq::ExaCell(row, kName, name);
        if (row->flags & RECORD_CHANGED) {
            if (const DWORD twinClass = TwinClass(classId)) {
                // The twin is looked up by the name the definition still carries, so this must
                // come before the new name is written. Renaming Owner to Keeper in class 35 finds
                // Owner in class 41 and renames it too; where there is no twin, none is created.
                if (AttributeDefinition* twin = FindAttributeDefinition(set, twinClass, definition->name)) {
                    std::strcpy(twin->name, name);
                    CopyRowInto(twin, row);
                    SetAttributeDefinitionChanged(twin, 1);
                }
            }
            SetAttributeDefinitionChanged(definition, 1);
        }
        std::strcpy(definition->name, name);
    }
    if (CountDeletedRows(table) > 0) {
        changed = true;
        ApplyDeletedDefinitionRows(table, set);
    }
    if (changed)
        MarkAttributeSetModified(set);
    return 1;
}

int ApplyDeletedDefinitionRows(RecordTable* table, ExtendedAttributeSet* set) {
    if (table == nullptr)
        return 0;
    bool handled = false;
    for (int i = 0; i < CountDeletedRows(table); ++i) {
        TableRecord* row = GetDeletedRow(table, i);
        AttributeDefinition* definition = DefinitionOf(row);
        if (definition == nullptr)
            continue;
        // The twin goes first because finding it needs the class and name of the definition that
        // is about to be deleted.
        if (const DWORD twinClass = TwinClass(definition->classId)) {
            if (AttributeDefinition* twin = FindAttributeDefinition(set, twinClass, definition->name))
                DeleteAttributeDefinition(set, twin);
        }
        DeleteAttributeDefinition(set, definition);
        row->object = nullptr;
        handled = true;
    }
    ClearDeletedRows(table);
    if (handled)
        MarkAttributeSetModified(set);
    return 1;
}

// Undoes the creation done by ValidateDefinitionRow for rows new in the grid. Changes to existing
// definitions need no undoing here, since they are still only in the cells.
int DiscardNewDefinitionRows(HWND dialog, ExtendedAttributeSet* set) {
    RecordTable* table = tq::ExaGridTable(dialog);
    if (table == nullptr)
        return 0;
    tq::VisitNewExaRows(table, [set](TableRecord* row) {
        DeleteAttributeDefinition(set, DefinitionOf(row));
        row->object = nullptr;
    });
    return 1;
}

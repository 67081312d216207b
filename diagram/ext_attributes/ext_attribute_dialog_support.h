// What the extended-attribute dialogs share: the combo fillers of types, constants, object
// types and objects, the check of a type typed by the user, the display name of an object,
// and the value choosers of the standard chooser types.
//
// A field argument is either a dialog control id or, below kFirstFieldControlId, a column
// of the current row of the grid (control 101).
#pragma once

#include <cstddef>

#include "diagram/ext_attributes/ext_attributes.h"
#include "foundation/font_table.h"
#include "foundation/grid_dialog.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"
#include "resources/extended_attributes_ids.h"

inline constexpr int kExaGridId = 101;
inline constexpr int kFirstFieldControlId = 11;

// One state for all the extended-attribute dialogs (one runs at a time, on the user-
// interface thread); a dialog that opens another saves and restores what the other sets.
struct ExtendedAttributeDialogState {
    DWORD classFilter = 0;
    ModelObjectHead* fixedObject = nullptr;
    DWORD currentObjectType = 0;
    int currentObjectTypeIndex = -1;
    PointerList* objectChoices = nullptr;  // owned
    ModelObjectHead* currentObject = nullptr;
    int currentObjectIndex = -1;
    AttributeDefinition* shownDefinition = nullptr;
    char pickerType[21] = "";
    char pickerValue[81] = "";
    char pickedName[31] = "";
};

int FillStandardTypeCombo(HWND dialog, int comboId);
int FillAttributeTypeCombo(HWND dialog, int comboId, ExtendedAttributeSet* set);
int FillConstantNameCombo(HWND dialog, int comboId, int typeFieldId, ExtendedAttributeSet* set);
UINT GetStandardTypeIdOfField(HWND dialog, int field);
// Errors 26755, 26756, 26757 when showing; a standard type takes its canonical spelling.
int CheckAttributeTypeField(HWND dialog, int fieldId, int showErrors);
// Question 26720 before a type no item has is added to the combo.
int ConfirmNewAttributeType(HWND dialog, int comboId, const char* type);

DWORD GetSelectedObjectType(HWND dialog, int comboId, ExtendedAttributeSet* set);
int FillObjectTypeCombo(HWND dialog, int comboId, ExtendedAttributeSet* set, DWORD classFilter);
void FreeObjectChoiceList();
// text holds 64 characters: [first end "."] name or code.
int FormatAttributeObjectName(char* text, const AttributeObjectType* objectType,
                              const ModelObjectHead* object);
int SortObjectsByDisplayName(PointerList* list, const AttributeObjectType* objectType);
int BuildObjectChoiceList(ExtendedAttributeSet* set, const AttributeObjectType* objectType,
                          ModelObjectHead* fixedObject);
ModelObjectHead* SelectChosenObject(HWND dialog, int comboId);
void FillObjectCombo(HWND dialog, int comboId, ExtendedAttributeSet* set, ModelObjectHead* fixedObject,
                     int keepCurrent);

int GetCurrentRowFlag(HWND dialog, int listId, int column);
void SetCurrentRowFlagByKeys(HWND dialog, int listId, int column);
void EnableChooserButton(HWND dialog, int typeField, int buttonId);
int HasAttributeValues(AttributeDefinition* definition);
int IsAttributeValueInSet(ExtendedAttributeSet* set, const AttributeValue* value);
// 1 for the chooser types (also when the chooser was cancelled); 0 with Shift held.
int ChooseValueForType(HWND dialog, int typeField, int valueField, ExtendedAttributeSet* set, int translate);

namespace tq {

// What the grid dialogs share: the set a dialog was opened on (its window parameter), the
// grid's table, a cell's text cut to the buffer, and whether a control takes input.
ExtendedAttributeSet* ExaSetOf(HWND dialog);
RecordTable* ExaGridTable(HWND dialog);
template <std::size_t N>
void ExaCell(const TableRecord* row, int column, char (&out)[N]) {
    out[0] = '\0';
    FormatRecordCell(row, column, out, static_cast<int>(N - 1));
}
bool IsExaControlEnabled(HWND dialog, int id);

// A value typed into an edit, or picked in a combo of the constant names of the type in
// typeField: the combo takes the edit's place while it has items. The caller shows the one
// that fits after a refill.
struct ExaValueFields {
    int edit;
    int combo;
    int typeField;
};
// The field that holds the value: the edit when enabled, else the combo.
int ExaValueField(HWND dialog, const ExaValueFields& fields);
// The row just loaded: the combo takes the constants of its type and the edit's text.
void RefillExaValueCombo(HWND dialog, const ExaValueFields& fields);
// The constants changed: both fields keep the value shown.
void SyncExaValueFields(HWND dialog, const ExaValueFields& fields);
// A choice or leaving the type combo (CBN_SELCHANGE, CBN_KILLFOCUS) stores the type in the
// current row; false for other codes.
bool StoreExaTypeField(HWND dialog, int typeField, WORD code);

// The grid dialogs sort by name (column 1) or type (column 2), and keep the choice as an
// option.
inline constexpr int kExaNameColumn = 1;
inline constexpr int kExaTypeColumn = 2;
void KeepExaSortChoice(HWND dialog, int column);
// The constants dialog over the set, the current row committed first; 1 after OK.
int RunExaConstantsDialog(HWND dialog);
// The chooser of a grid dialog: the current row committed first.
void ChooseExaGridValue(HWND dialog, int typeField, int valueField, int translate);
// Visits the rows, kept or deleted, whose object the dialog made.
template <class Visit>
void VisitNewExaRows(RecordTable* table, Visit visit) {
    auto visitNew = [&visit](TableRecord* row) {
        if (row != nullptr && row->object != nullptr && (row->flags & RECORD_NEW) != 0)
            visit(row);
    };
    for (int i = 0; i < CountTableRows(table); ++i)
        visitNew(GetTableRow(table, i));
    for (int i = 0; i < CountDeletedRows(table); ++i)
        visitNew(GetDeletedRow(table, i));
}

ExtendedAttributeDialogState& ExtAttributeDialogState();
// The object choice list freed and every field back to its start.
void ResetExtAttributeDialogState();
// The text of a field (a control, or a cell of the grid's current row), at most max
// characters; text holds max + 1.
void GetExaFieldText(HWND dialog, int field, char* text, int max);
// A control takes it as its text; a grid cell as the user's edit of the current row.
void SetExaFieldText(HWND dialog, int field, const char* text);
// The library's help for a dialog, through the application's handler.
void ShowExaHelp(HWND dialog, DWORD context);
// The font chooser of the choosers; a hook so that tests can stand in for the dialog.
using ExaFontChooser = INT_PTR (*)(HWND owner, const FontDescriptor* font);
void SetExaFontChooser(ExaFontChooser chooser);

// What the grid dialogs' descriptions share, added to a dialog's own: the grid, OK, Cancel,
// the help button and the sort radios.
constexpr GridDialog ExaGridDialog(GridDialog kind, DWORD helpContext, int sortByNameRadio,
                                   int sortByTypeRadio) {
    kind.gridId = kExaGridId;
    kind.helpId = IDC_EXA_HELP;
    kind.helpContext = helpContext;
    kind.help = ShowExaHelp;
    kind.sortRadios[0] = {sortByNameRadio, kExaNameColumn};
    kind.sortRadios[1] = {sortByTypeRadio, kExaTypeColumn};
    kind.sorted = KeepExaSortChoice;
    return kind;
}

}  // namespace tq

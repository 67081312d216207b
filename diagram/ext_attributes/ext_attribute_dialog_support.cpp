/*
 * Serves the dialogs that edit extended attributes in a grid with detail fields. A field number
 * stands for a dialog control or a grid column, and the field text functions hide the difference
 * from the type checks, combos and value choosers built on them. The object functions share
 * g_state and need an order: GetSelectedObjectType sets the current type, BuildObjectChoiceList
 * lists its objects, and SelectChosenObject turns the combo's selection into the current object.
 * Loops over a set push its cursor and pop it afterwards, so a caller's own loop over the same set
 * is not disturbed.
 */
#include "diagram/ext_attributes/ext_attribute_dialog_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "diagram/font_choice_dialog.h"
#include "diagram/object_list_state.h"
#include "foundation/color_chooser.h"
#include "foundation/colors.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/input_queries.h"
#include "foundation/list_controls.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/object_lists.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "resources/extended_attributes_ids.h"

namespace {

// One state for every dialog that uses these functions. It owns objectChoices, which has to be
// released through FreeObjectChoiceList before the pointer is overwritten.
ExtendedAttributeDialogState g_state;
tq::ExaFontChooser g_fontChooser = nullptr;

// Numbers from kFirstFieldControlId up are control ids; smaller ones are columns of the grid's
// table.
bool IsControl(int field) {
    return field >= kFirstFieldControlId;
}

bool IsComboBox(HWND dialog, int id) {
    char name[32] = "";
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr && GetClassName(control, name, sizeof name) > 0 &&
           CompareStringsNoCase(name, "ComboBox") == 0;
}

}  // namespace

namespace tq {

ExtendedAttributeSet* ExaSetOf(HWND dialog) {
    return reinterpret_cast<ExtendedAttributeSet*>(GetWindowParam(dialog));
}

RecordTable* ExaGridTable(HWND dialog) {
    return GetListControlTable(dialog, kExaGridId);
}

bool IsExaControlEnabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

// The edit field and the combo stand for the same value, and the enabled one holds it. The combo
// is the answer when both are disabled.
int ExaValueField(HWND dialog, const ExaValueFields& fields) {
    return IsExaControlEnabled(dialog, fields.edit) ? fields.edit : fields.combo;
}

void RefillExaValueCombo(HWND dialog, const ExaValueFields& fields) {
    char text[81];
    GetDlgItemText(dialog, fields.edit, text, sizeof text);
    FillConstantNameCombo(dialog, fields.combo, fields.typeField, ExaSetOf(dialog));
    // Clearing the list also clears the combo's own text, so the edit field's text is put back.
    SetDlgItemText(dialog, fields.combo, text);
}

void SyncExaValueFields(HWND dialog, const ExaValueFields& fields) {
    char text[81];
    // Read before the refill, which would wipe the text if the combo is the field in use.
    // Afterwards both fields show the same text.
    GetDlgItemText(dialog, ExaValueField(dialog, fields), text, sizeof text);
    FillConstantNameCombo(dialog, fields.combo, fields.typeField, ExaSetOf(dialog));
    SetDlgItemText(dialog, fields.edit, text);
    SetDlgItemText(dialog, fields.combo, text);
}

bool StoreExaTypeField(HWND dialog, int typeField, WORD code) {
    // At CBN_SELCHANGE the combo's text is still the old one. Selecting the same entry again
    // brings the text up to date before the detail fields are stored into the row.
    if (code == CBN_SELCHANGE)
        ComboSetCurSel(dialog, typeField, ComboGetCurSel(dialog, typeField));
    if (code != CBN_SELCHANGE && code != CBN_KILLFOCUS)
        return false;
    const int row = GetGridCurrentRow(dialog, kExaGridId);
    if (row >= 0) {
        StoreDetailFieldsToRow(dialog, kExaGridId, row);
        SetGridRowText(dialog, kExaGridId);
    }
    // The notification counts as handled even when the grid has no current row to store into.
    return true;
}

void KeepExaSortChoice(HWND, int column) {
    SetExaSortNameOption(column == kExaNameColumn ? 1 : 0);
}

int RunExaConstantsDialog(HWND dialog) {
    // The constants dialog opens only when the current row could be committed; a refused row
    // leaves the user in the grid.
    return CommitGridCurrentRow(dialog, kExaGridId) && RunConstantsDialog(dialog, ExaSetOf(dialog)) ? 1 : 0;
}

void ChooseExaGridValue(HWND dialog, int typeField, int valueField, int translate) {
    if (CommitGridCurrentRow(dialog, kExaGridId))
        ChooseValueForType(dialog, typeField, valueField, ExaSetOf(dialog), translate);
}

ExtendedAttributeDialogState& ExtAttributeDialogState() {
    return g_state;
}

void ResetExtAttributeDialogState() {
    // Must come first: overwriting the state would lose the only pointer to the list.
    FreeObjectChoiceList();
    g_state = ExtendedAttributeDialogState{};
    g_fontChooser = nullptr;
}

// The buffer needs max + 1 bytes. It is emptied first, so a column read without a current row
// gives an empty text.
void GetExaFieldText(HWND dialog, int field, char* text, int max) {
    text[0] = '\0';
    if (IsControl(field)) {
        GetDlgItemText(dialog, field, text, max + 1);
        return;
    }
    if (const TableRecord* row = GetCurrentListRecord(dialog, kExaGridId)) {
        char cell[256] = "";
        FormatRecordCell(row, field, cell, sizeof cell - 1);
        CopyStringN(text, cell, max);
    }
}

void SetExaFieldText(HWND dialog, int field, const char* text) {
    if (IsControl(field)) {
        SetDlgItemText(dialog, field, text);
        return;
    }
    const RecordTable* table = GetListControlTable(dialog, kExaGridId);
    // A missing table or an unknown column makes the call do nothing.
    const ColumnDef* column = table != nullptr ? GetTableColumn(table, field) : nullptr;
    if (column == nullptr)
        return;
    char cell[256] = "";
    // One byte of the column is kept for the closing null: a byteSize of 31 lets 30 characters
    // through.
    CopyStringN(cell, text, static_cast<int>(column->byteSize) - 1);
    // The table's column number is translated because the grid counts its columns separately.
    UpdateGridCell(dialog, kExaGridId, TableToGridColumn(table, field), cell);
    ResumeGridRedraw(dialog, kExaGridId);
}

void ShowExaHelp(HWND dialog, DWORD context) {
    if (HelpTopicHandler help = ObjectListState().help)
        help(dialog, context);
}

void SetExaFontChooser(ExaFontChooser chooser) {
    // A null chooser brings back the standard font dialog, see ChooseFontValue.
    g_fontChooser = chooser;
}

}  // namespace tq

// ---- types ----

int FillStandardTypeCombo(HWND dialog, int comboId) {
    if (GetDlgItem(dialog, comboId) == nullptr)
        return 0;
    SendDlgItemMessage(dialog, comboId, CB_RESETCONTENT, 0, 0);
    // Depends on the type names having consecutive resource ids; an unrelated string placed
    // between the first and the last would show up as a type.
    for (UINT id = IDS_EXA_TYPE_FIRST; id <= IDS_EXA_TYPE_LAST; ++id) {
        LPSTR text = LoadStringCopy(id);
        if (text != nullptr)
            ComboAddString(dialog, comboId, text);
        FreeBlock(text);
    }
    return 1;
}

int FillAttributeTypeCombo(HWND dialog, int comboId, ExtendedAttributeSet* set) {
    FillStandardTypeCombo(dialog, comboId);
    // Adds a type once only, compared over its first 20 characters. The standard types are already
    // in the list, so constants and definitions contribute just the types that are new.
    auto add = [&](const char* type) {
        if (type[0] != '\0' && !ComboContainsText(dialog, comboId, type, 20))
            ComboAddString(dialog, comboId, type);
    };
    PushConstantCursor(set);
    RewindConstants(set);
    while (ExtConstant* constant = NextConstant(set))
        add(constant->type);
    PopConstantCursor(set);
    PushAttributeDefinitionCursor(set);
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set))
        add(definition->type);
    PopAttributeDefinitionCursor(set);
    return 1;
}

int FillConstantNameCombo(HWND dialog, int comboId, int typeFieldId, ExtendedAttributeSet* set) {
    // The list is cleared before the type is looked at, so an empty type leaves an empty combo
    // rather than names belonging to the previous type. The result is 1 only when at least one
    // name was added.
    SendDlgItemMessage(dialog, comboId, CB_RESETCONTENT, 0, 0);
    char type[21];
    tq::GetExaFieldText(dialog, typeFieldId, type, 20);
    if (set == nullptr || type[0] == '\0')
        return 0;
    int added = 0;
    PushConstantCursor(set);
    RewindConstants(set);
    while (ExtConstant* constant = NextConstantOfType(set, type)) {
        ComboAddString(dialog, comboId, constant->name);
        added = 1;
    }
    PopConstantCursor(set);
    return added;
}

UINT GetStandardTypeIdOfField(HWND dialog, int field) {
    char type[21];
    tq::GetExaFieldText(dialog, field, type, 20);
    return StandardTypeIdOfText(type);
}

// Accepts a type written without parentheses as the user's own. One in parentheses must be a
// standard type or, in a combo box, one of its entries. So "Note" passes and "(Note" is refused as
// unbalanced. showErrors also decides whether anything is reported or written back to the field.
int CheckAttributeTypeField(HWND dialog, int fieldId, int showErrors) {
    if (GetDlgItem(dialog, fieldId) == nullptr)
        return 0;
    char type[21];
    GetDlgItemText(dialog, fieldId, type, sizeof type);
    NormalizeBlanks(type);
    if (type[0] == '\0') {
        if (showErrors)
            ShowFieldError(dialog, fieldId, IDS_EXA_TYPE_REQUIRED);
        return 0;
    }
    // The empty text was refused above, so there is a last character to look at.
    const std::size_t length = std::strlen(type);
    const bool opens = type[0] == '(';
    const bool closes = type[length - 1] == ')';
    if (!opens && !closes)
        return 1;
    if (opens != closes || length < 2) {
        if (showErrors)
            ShowFieldError(dialog, fieldId, IDS_EXA_TYPE_UNBALANCED);
        return 0;
    }
    if (StandardTypeIdOfText(type) != 0) {
        // Writes back the text with its blanks normalized, so the field holds the spelling that
        // was recognized.
        if (showErrors)
            SetDlgItemText(dialog, fieldId, type);
        return 1;
    }
    // A plain edit field has no list to compare with, so the type passes. In a combo the matching
    // entry is also selected, and holding Ctrl lets an unlisted type through.
    if (!IsComboBox(dialog, fieldId) || ComboSelectExact(dialog, fieldId, type, 20) >= 0 || IsCtrlKeyDown())
        return 1;
    if (showErrors)
        ShowFieldError(dialog, fieldId, IDS_EXA_TYPE_NOT_STANDARD);
    return 0;
}

// A type already in the combo, or a null one, passes without a question. After Yes the type joins
// the list, so the same type is not asked about again while the list stands.
int ConfirmNewAttributeType(HWND dialog, int comboId, const char* type) {
    if (type == nullptr || ComboContainsText(dialog, comboId, type, 20))
        return 1;
    SetVariable("TYPE", VAR_TEXT, type);
    if (ShowConfirmBox(dialog, IDS_EXA_ASK_NEW_TYPE, MB_YESNO) != IDYES)
        return 0;
    ComboAddString(dialog, comboId, type);
    ComboSelectExact(dialog, comboId, type, 20);
    return 1;
}

// ---- object types and objects ----

DWORD GetSelectedObjectType(HWND dialog, int comboId, ExtendedAttributeSet* set) {
    // Cleared first, so with no selection or an unreadable name the current type is 0, which
    // BuildObjectChoiceList refuses.
    g_state.currentObjectType = 0;
    g_state.currentObjectTypeIndex = ComboGetCurSel(dialog, comboId);
    char name[31] = "";
    if (g_state.currentObjectTypeIndex >= 0 && ComboGetSelText(dialog, comboId, name, 30))
        g_state.currentObjectType = FindObjectTypeIdByName(set, name);
    return g_state.currentObjectType;
}

int FillObjectTypeCombo(HWND dialog, int comboId, ExtendedAttributeSet* set, DWORD classFilter) {
    if (set == nullptr || GetDlgItem(dialog, comboId) == nullptr)
        return 0;
    SendDlgItemMessage(dialog, comboId, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    int count = 0;
    for (LONG i = 0; i < set->objectTypes.count; ++i) {
        auto* type = static_cast<AttributeObjectType*>(GetArrayElement(&set->objectTypes, i));
        if (classFilter != 0 && type->classId != classFilter)
            continue;
        ComboAddString(dialog, comboId, type->name);
        // With a class filter the last matching type ends up selected; without one, selected stays
        // -1 and the first entry is taken below.
        if (classFilter != 0)
            selected = count;
        ++count;
    }
    ComboSetCurSel(dialog, comboId, selected >= 0 ? selected : 0);
    // With fewer than two entries there is nothing to choose, so the combo is disabled.
    EnableWindow(GetDlgItem(dialog, comboId), count >= 2);
    // Filling must end with this call, so that the current type in g_state matches the entry just
    // selected.
    GetSelectedObjectType(dialog, comboId, set);
    return 1;
}

void FreeObjectChoiceList() {
    if (g_state.objectChoices != nullptr)
        DestroyArray(g_state.objectChoices);
    // Cleared so that a repeated call, or a failed rebuild, does not find the freed list.
    g_state.objectChoices = nullptr;
}

// Writes the name or code shown for an object. For a link of a type with qualifyLinks the object
// at end A comes first: end "ORDER" and link "HAS" give "ORDER.HAS". The buffer must hold 30
// characters of the end, the dot and the link's own text; the callers here pass 64 bytes.
int FormatAttributeObjectName(char* text, const AttributeObjectType* objectType,
                              const ModelObjectHead* object) {
    if (text == nullptr)
        return 0;
    text[0] = '\0';
    if (object == nullptr)
        return 0;
    const bool byName = GetExaDispNameOption() != 0;
    auto shown = [byName](const ModelObjectHead* o) {
        // The code stands in for an empty name, even when names are to be shown.
        return byName && o->name[0] != '\0' ? o->name : o->code;
    };
    if (objectType != nullptr && objectType->qualifyLinks && (object->kind & MODEL_OBJECT_KIND_LINK)) {
        const auto* link = static_cast<const GraphicObject*>(object);
        if (const GraphicObject* end = link->endA != 0 ? GraphicObjectFromHandle(link->endA) : nullptr) {
            CopyStringN(text, shown(end), 30);
            AppendStringSafe(text, ".");
        }
    }
    AppendStringSafe(text, shown(object));
    return 1;
}

int SortObjectsByDisplayName(PointerList* list, const AttributeObjectType* objectType) {
    if (list == nullptr)
        return 0;
    const LONG count = list->count;
    char a[64];
    char b[64];
    // A Shell sort in place: for 10 objects the gaps are 5, 2 and 1. The last pass with gap 1 is
    // what guarantees the order.
    for (LONG gap = count / 2; gap > 0; gap /= 2) {
        for (LONG i = gap; i < count; ++i) {
            for (LONG j = i - gap; j >= 0; j -= gap) {
                auto* first = static_cast<ModelObjectHead*>(GetPointerAt(list, j));
                auto* second = static_cast<ModelObjectHead*>(GetPointerAt(list, j + gap));
                // A null entry stops the sort and may leave the list partly ordered.
                if (first == nullptr || second == nullptr)
                    return 0;
                // The display names are built afresh for each comparison and folded to upper case
                // in these copies, so case does not affect the order and the objects stay
                // unchanged.
                FormatAttributeObjectName(a, objectType, first);
                FormatAttributeObjectName(b, objectType, second);
                UpperCaseFolded(a);
                UpperCaseFolded(b);
                if (std::strcmp(a, b) <= 0)
                    break;
                SwapPointers(list, j, j + gap);
            }
        }
    }
    return 1;
}

int BuildObjectChoiceList(ExtendedAttributeSet* set, const AttributeObjectType* objectType,
                          ModelObjectHead* fixedObject) {
    // The old list goes first, so a refused request leaves no choices instead of those of the
    // previous type.
    FreeObjectChoiceList();
    if (set == nullptr || set->model == nullptr || objectType == nullptr || g_state.currentObjectType == 0)
        return 0;
    // Both cases give a list of one. A type that attaches to the model takes the model itself,
    // even when a fixed object was passed.
    if (objectType->attachesToModel || fixedObject != nullptr) {
        g_state.objectChoices = CreatePointerList(1, 4);
        if (g_state.objectChoices == nullptr)
            return 0;
        AppendPointer(g_state.objectChoices, objectType->attachesToModel ? set->model : fixedObject);
        return 1;
    }
    g_state.objectChoices = ListDiagramObjectsOfClass(set->model, g_state.currentObjectType);
    if (g_state.objectChoices == nullptr)
        return 0;
    return SortObjectsByDisplayName(g_state.objectChoices, objectType);
}

ModelObjectHead* SelectChosenObject(HWND dialog, int comboId) {
    g_state.currentObjectIndex = ComboGetCurSel(dialog, comboId);
    // The combo's index is used as the position in the list, so FillObjectCombo must add its
    // entries in list order and the combo must not sort them. No selection or no list gives a null
    // object.
    g_state.currentObject =
        g_state.objectChoices != nullptr && g_state.currentObjectIndex >= 0
            ? static_cast<ModelObjectHead*>(GetNthObject(g_state.objectChoices, g_state.currentObjectIndex))
            : nullptr;
    return g_state.currentObject;
}

void FillObjectCombo(HWND dialog, int comboId, ExtendedAttributeSet* set, ModelObjectHead* fixedObject,
                     int keepCurrent) {
    SendDlgItemMessage(dialog, comboId, CB_RESETCONTENT, 0, 0);
    const AttributeObjectType* objectType = FindObjectType(set, g_state.currentObjectType);
    BuildObjectChoiceList(set, objectType, fixedObject);
    // Taken before SelectChosenObject replaces the current object at the end. It is only compared
    // by address; if it is not in the new list, the first entry is selected.
    const ModelObjectHead* wanted = keepCurrent ? g_state.currentObject : fixedObject;
    int selected = 0;
    int count = 0;
    if (g_state.objectChoices != nullptr) {
        RewindArray(g_state.objectChoices);
        while (ObjectHeader* object = NextLiveObject(g_state.objectChoices)) {
            char text[64];
            FormatAttributeObjectName(text, objectType, static_cast<ModelObjectHead*>(object));
            ComboAddString(dialog, comboId, text);
            if (object == wanted)
                selected = count;
            ++count;
        }
    }
    // An empty list selects nothing, so the current object becomes null in the call below.
    ComboSetCurSel(dialog, comboId, count > 0 ? selected : -1);
    // When the current choice is kept, the combo's enabled state is left as the dialog had it.
    if (!keepCurrent)
        EnableWindow(GetDlgItem(dialog, comboId), count > 1);
    SelectChosenObject(dialog, comboId);
}

// ---- rows and buttons ----

int GetCurrentRowFlag(HWND dialog, int listId, int column) {
    const TableRecord* row = GetCurrentListRecord(dialog, listId);
    // Without a current row the flag reads as 0.
    int flag = 0;
    if (row != nullptr)
        TestRecordCellBool(row, column, &flag);
    return flag;
}

void SetCurrentRowFlagByKeys(HWND dialog, int listId, int column) {
    // Ctrl alone sets the flag, Ctrl with Shift clears it, and without Ctrl the row is not
    // touched.
    if (!IsCtrlKeyDown())
        return;
    TableRecord* row = GetCurrentListRecord(dialog, listId);
    if (row == nullptr)
        return;
    SetRecordCellBool(row, column, IsShiftKeyDown() ? 0 : 1);
    SetGridRowText(dialog, listId);
}

void EnableChooserButton(HWND dialog, int typeField, int buttonId) {
    const UINT id = GetStandardTypeIdOfField(dialog, typeField);
    // Depends on the types with a chooser having neighbouring ids from colour to folder. A type of
    // the user's own has id 0 and disables the button.
    EnableWindow(GetDlgItem(dialog, buttonId), id >= IDS_EXA_TYPE_COLOR && id <= IDS_EXA_TYPE_FOLDER);
}

int HasAttributeValues(AttributeDefinition* definition) {
    if (definition == nullptr)
        return 0;
    // The caller may be stepping through the same values, so its position is put aside while the
    // first value is looked for.
    PushAttributeValueCursor(definition);
    RewindAttributeValues(definition);
    const int has = NextAttributeValue(definition) != nullptr ? 1 : 0;
    PopAttributeValueCursor(definition);
    return has;
}

int IsAttributeValueInSet(ExtendedAttributeSet* set, const AttributeValue* value) {
    if (set == nullptr || value == nullptr)
        return 0;
    for (LONG i = 0; i < set->definitions.count; ++i) {
        auto* definition = static_cast<AttributeDefinition*>(GetPointerAt(&set->definitions, i));
        // Deleted definitions stay in the list and are passed over here. The value is looked up by
        // address, so an equal copy of it is not found.
        if ((definition->state & EXT_ATTRIBUTE_DELETED) == 0 &&
            IndexOfPointer(&definition->values, value) >= 0)
            return 1;
    }
    return 0;
}

// ---- choosers ----

namespace {

// The font chooser's answer: the value for the type asked, or false on Cancel.
bool ChooseFontValue(HWND dialog, UINT typeId, char* value) {
    // These defaults fill whatever the value does not say: a size field holding "12" opens the
    // chooser with Arial 12.
    FontDescriptor font{};
    std::strcpy(font.face, "Arial");
    font.size = 8;
    font.style = 0;
    switch (typeId) {
        case IDS_EXA_TYPE_FONT: {
            char face[36] = "";
            LONG size = 0;
            DWORD style = 0;
            if (ParseFontDescriptor(face, &size, &style, value, 0)) {
                if (face[0] != '\0')
                    std::strcpy(font.face, face);
                if (size > 0)
                    font.size = size;
                font.style = style;
            }
            break;
        }
        case IDS_EXA_TYPE_FONT_NAME:
            if (value[0] != '\0')
                CopyStringN(font.face, value, 35);
            break;
        case IDS_EXA_TYPE_FONT_SIZE:
            // Text that is no number gives 0 from atol, so the default size of 8 stays.
            if (const LONG size = std::atol(value); size > 0)
                font.size = size;
            break;
        default: {
            char letters[81];
            std::strcpy(letters, value);
            font.style = ParseFontStyleLetters(letters);
            break;
        }
    }
    // The flag is off while the font is chosen and must be put back on both ways out; a new early
    // return would have to restore it too.
    const int wysiwyg = GetWysiwygFlag();
    SetWysiwygFlag(0);
    const INT_PTR chosen =
        g_fontChooser != nullptr ? g_fontChooser(dialog, &font) : OpenFontChoiceDialog(dialog, &font);
    if (chosen == 0) {
        SetWysiwygFlag(wysiwyg);
        return false;
    }
    // The answer is read from the last chosen font, not from the descriptor handed to the chooser,
    // so a replacement chooser must record its choice there.
    FontDescriptor last{};
    GetLastChosenFont(&last);
    char letters[16] = "";
    FormatFontStyleLetters(letters, last.style);
    char description[81];
    // Face Arial and size 10 give "Arial,10"; the style letters follow after another comma only
    // when there are some.
    std::snprintf(description, sizeof description, "%s,%ld", last.face, static_cast<long>(last.size));
    if (letters[0] != '\0') {
        AppendStringSafe(description, ",");
        AppendStringSafe(description, letters);
    }
    switch (typeId) {
        case IDS_EXA_TYPE_FONT:
            CopyStringN(value, description, 80);
            break;
        case IDS_EXA_TYPE_FONT_NAME:
            CopyStringN(value, last.face, 80);
            break;
        case IDS_EXA_TYPE_FONT_SIZE:
            std::snprintf(value, 81, "%ld", static_cast<long>(last.size));
            break;
        default:
            CopyStringN(value, letters, 80);
            break;
    }
    SetWysiwygFlag(wysiwyg);
    return true;
}

}  // namespace

// Opens the chooser that fits the field's type and stores the answer in the value field. It
// returns 0 when the type has no chooser, Shift is held or the font choice was cancelled. A
// cancelled colour, file or folder choice returns 1 but leaves the field alone.
int ChooseValueForType(HWND dialog, int typeField, int valueField, ExtendedAttributeSet* set, int translate) {
    const UINT typeId = GetStandardTypeIdOfField(dialog, typeField);
    if (typeId == 0 || IsShiftKeyDown())
        return 0;
    char type[21];
    char value[81];
    tq::GetExaFieldText(dialog, typeField, type, 20);
    tq::GetExaFieldText(dialog, valueField, value, 80);
    char constantValue[81];
    // The field may hold a constant's name instead of a value. Texts of up to 30 characters are
    // looked up, and a hit lets the chooser start from the constant's value.
    if (translate && std::strlen(value) < 31 && FindConstantValueByName(set, constantValue, value, type))
        std::strcpy(value, constantValue);
    bool changed = false;
    switch (typeId) {
        case IDS_EXA_TYPE_COLOR: {
            DWORD color = ParseColorText(value);
            if (ChooseColorDialog(dialog, &color)) {
                FormatColorText(value, color);
                changed = true;
            }
            break;
        }
        case IDS_EXA_TYPE_FONT:
        case IDS_EXA_TYPE_FONT_NAME:
        case IDS_EXA_TYPE_FONT_SIZE:
        case IDS_EXA_TYPE_FONT_STYLE:
            if (!ChooseFontValue(dialog, typeId, value))
                return 0;
            changed = true;
            break;
        case IDS_EXA_TYPE_FILE: {
            char path[tq::kPathChars];
            CopyStringN(path, value, tq::kPathChars - 1);
            if (RunFileDialog(dialog, 0, "*.*|*.*|", path) && path[0] != '\0') {
                CopyStringN(value, path, 80);
                changed = true;
            }
            break;
        }
        case IDS_EXA_TYPE_FOLDER: {
            char folder[tq::kPathChars];
            CopyStringN(folder, value, tq::kPathChars - 1);
            if (ChooseDirectory(dialog, 0, folder) && folder[0] != '\0') {
                CopyStringN(value, folder, 80);
                changed = true;
            }
            break;
        }
        default:
            return 0;
    }
    if (changed) {
        char name[31];
        // The way back: when a constant of this type has the chosen value, its name is stored in
        // place of the value, so the field goes on referring to a constant.
        if (translate && FindConstantNameByValue(set, name, type, value))
            tq::SetExaFieldText(dialog, valueField, name);
        else
            tq::SetExaFieldText(dialog, valueField, value);
    }
    return 1;
}

/*
 * Reads name and code fields of a dialog, puts them through the name and code rules, and writes
 * the resulting text back. A check refuses a text that breaks the rules, while deriving one field
 * from the other repairs the offending characters. Whether a name or code is already taken is a
 * separate question, which the checks do not ask; it is answered from the record table bound to a
 * list control.
 */
#include "foundation/name_code_fields.h"

#include <cstring>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/message_boxes.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "resources/lists_ids.h"

namespace {

constexpr int kFieldChars = 30;

// The check callback may shorten the text, fold its accents and change its case even though it
// repairs no characters, so the changed copy is what goes back to the field and to out. On failure
// out is not written.
int CheckField(HWND dialog, int fieldId, LPSTR out, int (*check)(LPSTR), UINT emptyId, UINT invalidId) {
    char text[256];
    GetDlgText(dialog, fieldId, text, kFieldChars + 1);
    for (char* p = text; *p; ++p)
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
    NormalizeBlanks(text);
    if (!*text) {
        ShowFieldError(dialog, fieldId, emptyId);
        return 0;
    }
    if (!check(text)) {
        ShowFieldError(dialog, fieldId, invalidId);
        return 0;
    }
    SetDlgText(dialog, fieldId, text);
    if (out)
        CopyStringN(out, text, kFieldChars);
    return 1;
}

bool FieldIsEmpty(HWND dialog, int fieldId) {
    char text[kFieldChars + 1];
    GetDlgText(dialog, fieldId, text, kFieldChars);
    return IsBlankText(text) != 0;
}

// The result 0 means not found, but also no table, no value or a column out of range.
int IsUsedInList(HWND dialog, int listId, int column, const void* ownObject, LPCSTR value, bool folded) {
    const RecordTable* table = tq::GetListControlTable(dialog, listId);
    if (!table || !value || column < 0 || column >= CountTableColumns(table))
        return 0;
    char wanted[256];
    CopyStringN(wanted, value, sizeof wanted - 1);
    if (folded)
        UpperCaseFolded(wanted);
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i) {
        const TableRecord* row = GetTableRow(table, i);
        // The object being edited may keep its own name or code; without this its own row would
        // count as a clash.
        if (row->object == ownObject)
            continue;
        char cell[4096];
        if (!FormatRecordCell(row, column, cell, sizeof cell - 1))
            continue;
        // With folded set, both sides are folded, so Client and CLIENT clash; codes are compared
        // exactly.
        if (folded)
            UpperCaseFolded(cell);
        if (std::strcmp(cell, wanted) == 0)
            return 1;
    }
    return 0;
}

}  // namespace

int CheckNameField(HWND dialog, int fieldId, LPSTR out) {
    return CheckField(dialog, fieldId, out, CheckName, IDS_NAME_REQUIRED, IDS_INVALID_NAME);
}

int CheckCodeField(HWND dialog, int fieldId, LPSTR out) {
    return CheckField(dialog, fieldId, out, CheckCode, IDS_CODE_REQUIRED, IDS_INVALID_CODE);
}

// Under the built-in name rules CUST_NO gives cust_no; those rules leave case alone, so it is
// lowered here first.
void DeriveNameFieldFromCode(HWND dialog, int nameId, int codeId) {
    char code[kFieldChars + 1];
    char name[256];
    GetDlgText(dialog, codeId, code, kFieldChars);
    LowerCaseText(code);
    MakeNameFrom(name, code);
    SetDlgText(dialog, nameId, name);
}

// Under the built-in code rules "Order no." gives ORDER_NO_: upper case first, then the blank and
// the dot become underscores.
void DeriveCodeFieldFromName(HWND dialog, int codeId, int nameId) {
    char name[kFieldChars + 1];
    char code[256];
    GetDlgText(dialog, nameId, name, kFieldChars);
    MakeCodeFrom(code, name);
    SetDlgText(dialog, codeId, code);
}

void FillEmptyNameOrCodeField(HWND dialog, int nameId, int codeId) {
    if (FieldIsEmpty(dialog, nameId))
        DeriveNameFieldFromCode(dialog, nameId, codeId);
    if (FieldIsEmpty(dialog, codeId))
        DeriveCodeFieldFromName(dialog, codeId, nameId);
}

int IsNameUsedInList(HWND dialog, int listId, int column, const void* ownObject, LPCSTR name) {
    return IsUsedInList(dialog, listId, column, ownObject, name, true) ? 1 : 0;
}

int IsCodeUsedInList(HWND dialog, int listId, int column, const void* ownObject, LPCSTR code) {
    return IsUsedInList(dialog, listId, column, ownObject, code, false) ? 1 : 0;
}

// Returns 1 when the caller may go on cancelling: nothing was changed, or the answer was not No.
int ConfirmCancelListChanges(HWND dialog, int listId) {
    if (!ListHasChanges(dialog, listId))
        return 1;
    return ShowConfirmBox(dialog, IDS_CONFIRM_CANCEL_LIST, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

int DestroyControlRecordTable(HWND dialog, int listId) {
    if (RecordTable* table = tq::GetListControlTable(dialog, listId))
        DestroyRecordTable(table);
    if (HWND list = GetDlgItem(dialog, listId))
        DetachWindowParams(list);
    DetachWindowParams(dialog);
    return 1;
}

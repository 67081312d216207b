// The name and code cells of a grid: derived from each other, checked by the rules, unique
// among the rows.
#include "foundation/records/record_grid.h"

#include <cstring>

#include "foundation/message_boxes.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "listview/datatbl.h"
#include "platform/windows.h"
#include "resources/lists_ids.h"

namespace {

// Derives, checks and compares the name and code cells of grid rows. Derivation works on the
// grid's current cell and writes through UpdateGridCell, while the row check works on a
// TableRecord: it cleans the texts, fills an empty one from the other, tests both against the
// rules and only then stores them and refreshes the row. The uniqueness checks are separate calls
// that read the table attached to the grid, so a caller wanting both must make both.
constexpr int kNameChars = 30;
constexpr int kCellTextChars = 1024;

// Answers 0 when the dialog or the grid is missing, which a caller can't tell from a real answer
// of 0.
LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND grid = dialog ? GetDlgItem(dialog, id) : nullptr;
    return grid ? SendMessage(grid, msg, wParam, lParam) : 0;
}

// The text of a cell (cleaned of tabs, line breaks and blank runs) for the name and code checks.
void CleanCellText(const TableRecord* record, int column, char* out) {
    char text[kCellTextChars + 1];
    FormatRecordCell(record, column, text, kCellTextChars);
    // Breaks become blanks before NormalizeBlanks runs, so "Order\r\nLine" reaches it as two words
    // with a run of two blanks between them.
    for (char* p = text; *p; ++p)
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
    NormalizeBlanks(text);
    // The out buffer needs 256 characters: up to 255 of text and the terminator.
    CopyStringN(out, text, 255);
}

// Stores an accepted name or code; a different text marks the row changed.
void StoreCheckedText(TableRecord* record, int column, const char* text) {
    // Both texts are read back from the record, so the comparison is between what the column held
    // and what it now holds, not what was passed in. The flag is only ever set here; an equal text
    // leaves an earlier mark alone.
    char before[kCellTextChars + 1];
    FormatRecordCell(record, column, before, kCellTextChars);
    SetRecordCellFromText(record, column, text);
    char after[kCellTextChars + 1];
    FormatRecordCell(record, column, after, kCellTextChars);
    if (std::strcmp(before, after) != 0)
        record->flags |= RECORD_CHANGED;
}

// Returns 1, as for a unique text, when there is no table, no record or no such column. Two empty
// cells count as equal.
int CheckUnique(HWND dialog, int id, int column, TableRecord* record, bool name) {
    const RecordTable* table = tq::GetListControlTable(dialog, id);
    if (!table || !record || column < 0 || column >= CountTableColumns(table))
        return 1;
    char wanted[kCellTextChars + 1];
    FormatRecordCell(record, column, wanted, kCellTextChars);
    if (name)
        UpperCaseFolded(wanted);
    const int rows = CountTableRows(table);
    for (int i = 0; i < rows; ++i) {
        const TableRecord* row = GetTableRow(table, i);
        // The row itself is recognised by address, so the record must be the table's own; a copy
        // would clash with its original.
        if (row == record)
            continue;
        char cell[kCellTextChars + 1];
        FormatRecordCell(row, column, cell, kCellTextChars);
        if (name)
            UpperCaseFolded(cell);
        if (std::strcmp(cell, wanted) != 0)
            continue;
        // Formatted again because a name in wanted is already folded to upper case; the message
        // shows it as the user wrote it.
        FormatRecordCell(record, column, cell, kCellTextChars);
        cell[TEMPLATE_TEXT_MAX] = '\0';
        SetVariable(name ? "@OBJTNAME" : "@OBJTCODE", VAR_TEXT, cell);
        ShowErrorBox(dialog, name ? IDS_SAME_NAME_EXISTS : IDS_SAME_CODE_EXISTS);
        return 0;
    }
    return 1;
}

}  // namespace

void DeriveNameOrCodeCell(HWND dialog, int controlId, int codeColumn, int nameColumn) {
    const RecordTable* table = tq::GetListControlTable(dialog, controlId);
    const TableRecord* record = GetTableRow(table, GetGridCurrentRow(dialog, controlId));
    if (!record)
        return;
    // Every path from here must reach the DT_STATE_ON below, which is why the missing record is
    // handled earlier.
    Send(dialog, controlId, DTM_STATE, DT_STATE_OFF);
    const int column = GridToTableColumn(table, LOWORD(Send(dialog, controlId, DTM_GETCURCOL)));
    char from[kCellTextChars + 1];
    char made[256];
    // The current cell is the target and the other column the source. With the cursor in a third
    // column nothing is written.
    if (column == codeColumn) {
        FormatRecordCell(record, nameColumn, from, kNameChars);
        MakeCodeFrom(made, from);
        UpdateGridCell(dialog, controlId, codeColumn, made);
    } else if (column == nameColumn) {
        FormatRecordCell(record, codeColumn, from, kNameChars);
        LowerCaseText(from);
        MakeNameFrom(made, from);
        UpdateGridCell(dialog, controlId, nameColumn, made);
    }
    Send(dialog, controlId, DTM_STATE, DT_STATE_ON);
}

int CheckNameCodeCells(HWND dialog, int controlId, TableRecord* record, int codeColumn, int nameColumn,
                       LPSTR codeText, LPSTR nameText) {
    if (!record)
        return GRID_ROW_VALID;
    char code[256] = "";
    char name[256] = "";
    // A null codeText or nameText leaves that column out entirely: it is neither read, checked nor
    // stored.
    if (codeText) {
        CleanCellText(record, codeColumn, code);
        // An empty cell may be about to receive a derived text, so the notice goes out while the
        // record still holds the old value.
        if (!*code)
            HandleGridNotification(dialog, controlId, GRID_NOTIFY_RESORT);
    }
    if (nameText) {
        CleanCellText(record, nameColumn, name);
        if (!*name)
            HandleGridNotification(dialog, controlId, GRID_NOTIFY_RESORT);
    }
    if (codeText && nameText) {
        if (!*code && !*name) {
            ShowErrorBox(dialog, IDS_CODE_REQUIRED);
            return codeColumn;
        }
        char made[256];
        if (!*name) {
            // Only the first 30 characters of the code feed the name; a 40-character code loses
            // its last 10 here, though the code itself stays whole.
            CopyStringN(made, code, kNameChars);
            LowerCaseText(made);
            MakeNameFrom(name, made);
        }
        if (!*code)
            MakeCodeFrom(code, name);
    } else if (nameText && !*name) {
        ShowErrorBox(dialog, IDS_NAME_REQUIRED);
        return nameColumn;
    }
    if (codeText) {
        // Reached with an empty code when no name was asked for, or when the name yielded none.
        if (!*code) {
            ShowErrorBox(dialog, IDS_CODE_REQUIRED);
            return codeColumn;
        }
        if (!CheckCode(code)) {
            ShowErrorBox(dialog, IDS_INVALID_CODE);
            return codeColumn;
        }
    }
    if (nameText && !CheckName(name)) {
        ShowErrorBox(dialog, IDS_INVALID_NAME);
        return nameColumn;
    }
    // Storing starts only after both texts have passed, so a rejected row keeps its cells
    // unchanged.
    if (codeText) {
        StoreCheckedText(record, codeColumn, code);
        // The caller gets at most 30 characters, while the record was given the full cleaned text.
        CopyStringN(codeText, code, kNameChars);
    }
    if (nameText) {
        StoreCheckedText(record, nameColumn, name);
        CopyStringN(nameText, name, kNameChars);
    }
    SetGridRowTextAt(dialog, controlId, FindRecordRow(record));
    return GRID_ROW_VALID;
}

int tq::CheckGridRowNameUnique(HWND dialog, int controlId, int column, TableRecord* record) {
    return CheckUnique(dialog, controlId, column, record, true);
}

int tq::CheckGridRowCodeUnique(HWND dialog, int controlId, int column, TableRecord* record) {
    return CheckUnique(dialog, controlId, column, record, false);
}

// The List of Sub-Models edits the root's sub-models in place: rows carry the sub-models
// themselves, new ones are created as their rows are validated, and Cancel deletes only what
// the dialog created. The window's own sub-model is deleted only after the dialog closed,
// since the window still shows it while the dialog runs.
#include "diagram/submodel_list_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "diagram/graph_window_document.h"
#include "diagram/object_list_state.h"
#include "diagram/submodel_commands.h"
#include "foundation/date_time.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "foundation/template_variables.h"
#include "foundation/text_edit_dialogs.h"
#include "foundation/three_d_look.h"
#include "foundation/window_framework.h"
#include "resources/diagram_dialogs_ids.h"

namespace {

constexpr int kGrid = IDC_SUBM_LIST;
// Counts characters without the terminating zero, so buffers are one larger: 30 characters need 31
// bytes. The edit fields, the grid columns and the copies into the sub-model must share this
// limit, or text would be cut on the way.
constexpr int kTextChars = 30;

// Cell positions in a record. The column table in MakeSubModelTable must keep this order, because
// cells are read and written by these numbers. kColumnCount stays last, since it sizes the arrays.
enum Column {
    kNumberColumn,
    kNameColumn,
    kCodeColumn,
    kLabelColumn,
    kAuthorColumn,
    kVersionColumn,
    kPrivateColumn,
    kAnnotatedColumn,
    kColumnCount
};

// Set while the dialog runs when the row of the window's own model was deleted.
bool gOwnModelDeleted = false;

// RunSubModelListDialog stores the root as the first dialog parameter. It can be read from
// AttachDialogParams until CloseSubModelList detaches the parameters, so code that closes the
// dialog fetches it first.
DiagramModel* RootOf(HWND dialog) {
    return reinterpret_cast<DiagramModel*>(GetWindowParam(dialog));
}

// The model the dialog was started with, kept as the second parameter. ApplySubModelRows compares
// deleted rows against it.
DiagramModel* OwnModelOf(HWND dialog) {
    return reinterpret_cast<DiagramModel*>(GetWindowParam2(dialog));
}

RecordTable* Table(HWND dialog) {
    return tq::GetListControlTable(dialog, kGrid);
}

// Null when the list has no table, as after CloseSubModelList. Handlers take null as nothing to
// act on.
TableRecord* CurrentRecord(HWND dialog) {
    RecordTable* table = Table(dialog);
    return table != nullptr ? GetTableRow(table, GetGridCurrentRow(dialog, kGrid)) : nullptr;
}

// Accepts a null record, so it can be chained directly onto CurrentRecord or GetTableRow. A new
// row has no sub-model until it has been validated.
DiagramModel* SubModelOf(const TableRecord* record) {
    return record != nullptr ? static_cast<DiagramModel*>(record->object) : nullptr;
}

// The buffer is emptied first, so it holds a valid string even if formatting writes nothing. The
// limit passed in leaves out the terminating zero.
void CellText(const TableRecord* record, int column, char* out, int max) {
    out[0] = '\0';
    FormatRecordCell(record, column, out, max);
}

void SetTextVariable(const char* name, const char* text) {
    SetVariable(name, VAR_TEXT, text);
}

// A missing block and a block holding an empty string both count as no text, so the annotated mark
// is not set by an annotation that was opened and left empty.
bool HasText(HGLOBAL text) {
    if (text == nullptr)
        return false;
    const char* chars = static_cast<const char*>(GlobalLock(text));
    const bool any = chars != nullptr && chars[0] != '\0';
    GlobalUnlock(text);
    return any;
}

// Returns a copy, because the text editors receive the address of the handle and may change or
// replace the block. A pointer into it would be useless for comparing afterwards.
std::string TextOf(HGLOBAL text) {
    if (text == nullptr)
        return {};
    const char* chars = static_cast<const char*>(GlobalLock(text));
    std::string copy = chars != nullptr ? chars : "";
    GlobalUnlock(text);
    return copy;
}

RecordTable* MakeSubModelTable() {
    struct {
        const char* name;
        int type;
        int width;
        int listWidth;
        int field;
    } const columns[kColumnCount] = {
        {"N", CELL_ROWNUMBER, 0, 18, 0},
        {"NAME", CELL_TEXT, kTextChars, 90, 0},
        {"CODE", CELL_TEXT, kTextChars, 100, 0},
        {"LABL", CELL_TEXT, 80, 0, IDC_SUBM_LABEL},
        {"AUTHOR", CELL_TEXT, kTextChars, 58, 0},
        {"VERSION", CELL_TEXT, 8, 0, IDC_SUBM_VERSION},
        {"PRIVATE", CELL_BOOL, 0, 8, IDC_SUBM_PRIVATE},
        {"ANNOTATED", CELL_BOOL, 0, 8, 0},
    };
    ColumnDef defs[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i) {
        if (!InitColumnDefEntry(defs, i, columns[i].name, columns[i].type, columns[i].width))
            return nullptr;
        defs[i].listWidth = columns[i].listWidth;
        defs[i].controlId = columns[i].field;
    }
    return CreateRecordTable(defs, kColumnCount);
}

// "name  (code)"; the parts that are empty are left out with their blanks.
void FormatNameAndCode(char* out, size_t size, const char* name, const char* code) {
    if (code[0] == '\0')
        std::snprintf(out, size, "%s", name);
    else if (name[0] == '\0')
        std::snprintf(out, size, "(%s)", code);
    else
        std::snprintf(out, size, "%s  (%s)", name, code);
}

void ShowHeadings(HWND dialog, DiagramModel* root) {
    char text[80];
    FormatNameAndCode(text, sizeof text, root->projectName, root->projectCode);
    SetDlgItemText(dialog, IDC_SUBM_PROJECT, text);
    std::snprintf(text, sizeof text, "%s  (%s)", root->name, root->code);
    SetDlgItemText(dialog, IDC_SUBM_MODEL, text);
}

void SortBy(HWND dialog, int column) {
    // CheckRadioButton clears every button from the first id to the second before checking one, so
    // the two sort ids must stay next to each other.
    CheckRadioButton(dialog, IDC_SORT_SUBM_NAME, IDC_SORT_SUBM_CODE,
                     column == kNameColumn ? IDC_SORT_SUBM_NAME : IDC_SORT_SUBM_CODE);
    SortGridByColumn(dialog, kGrid, column);
}

}  // namespace

void FillSubModelRow(HWND, DiagramModel* subModel, TableRecord* row) {
    if (subModel == nullptr || row == nullptr)
        return;
    row->object = subModel;
    // The number comes from the rows already in the table, so a row must be filled before it is
    // appended: with two rows present, the third gets 3.
    SetRecordCellLong(row, kNumberColumn, CountTableRows(row->table) + 1);
    SetRecordCellFromText(row, kNameColumn, subModel->name);
    SetRecordCellFromText(row, kCodeColumn, subModel->code);
    SetRecordCellFromText(row, kLabelColumn, subModel->label);
    SetRecordCellFromText(row, kAuthorColumn, subModel->author);
    SetRecordCellFromText(row, kVersionColumn, subModel->version);
    // Any non-zero access shows as ticked. An access of 3, for example, is stored as 1 once
    // ApplySubModelRows writes the changed row back.
    SetRecordCellBool(row, kPrivateColumn, subModel->access != 0 ? 1 : 0);
    SetRecordCellBool(row, kAnnotatedColumn, HasText(subModel->annotation) ? 1 : 0);
}

// Three states result. With rows and on set, everything is enabled. With rows but on clear, only
// the first four controls are disabled and the others keep their state. With no rows all are
// disabled, whatever on says. The callers in this dialog pass TRUE, so there the row count
// decides.
void UpdateSubModelButtons(HWND dialog, BOOL on) {
    RecordTable* table = Table(dialog);
    const bool rows = table != nullptr && CountTableRows(table) > 0;
    auto enable = [dialog](std::initializer_list<int> ids, bool flag) {
        for (int id : ids)
            EnableWindow(GetDlgItem(dialog, id), flag ? TRUE : FALSE);
    };
    if (on && rows) {
        enable({IDC_SUBM_MODIFIABLE, IDC_SUBM_DELETE, IDC_SUBM_DESCRIBE, IDC_SUBM_ANNOTATE, IDC_SUBM_OPEN,
                IDC_SUBM_LABEL, IDC_SUBM_VERSION, IDC_SUBM_PRIVATE},
               true);
    } else {
        enable({IDC_SUBM_MODIFIABLE, IDC_SUBM_DESCRIBE, IDC_SUBM_ANNOTATE, IDC_SUBM_OPEN}, false);
        if (!rows)
            enable({IDC_SUBM_DELETE, IDC_SUBM_LABEL, IDC_SUBM_VERSION, IDC_SUBM_PRIVATE}, false);
    }
    UpdateMoveButtons(dialog, kGrid);
}

void ShowSubModelDates(HWND dialog, int listId) {
    ShowCurrentSubModelDates(dialog, listId);
}

// Both dates come from the sub-model, not from cells. A row that has no sub-model yet, or a date
// of 0, clears the field, so the dates of the row shown before do not linger.
void ShowCurrentSubModelDates(HWND dialog, int listId) {
    const TableRecord* record =
        tq::GetListControlTable(dialog, listId) != nullptr
            ? GetTableRow(tq::GetListControlTable(dialog, listId), GetGridCurrentRow(dialog, listId))
            : nullptr;
    const DiagramModel* subModel = SubModelOf(record);
    const TimeValue dates[] = {subModel != nullptr ? subModel->created : 0,
                               subModel != nullptr ? subModel->modified : 0};
    const int fields[] = {IDC_SUBM_CREATED, IDC_SUBM_MODIFIED};
    for (int i = 0; i < 2; ++i) {
        char text[kDateTimeTextSize] = "";
        if (dates[i] != 0)
            FormatDateTimeText(text, dates[i], DATETIME_DATE | DATETIME_HHMM);
        SetDlgItemText(dialog, fields[i], text);
    }
}

void OnSubModelRowLoaded(HWND dialog, int gridId, int, DiagramModel*) {
    ShowCurrentSubModelDates(dialog, gridId);
}

// The answer is GRID_ROW_VALID, or the number of a column when the row is refused. The checks run
// in order: both cells for themselves, then the name against the list, then the code, and the
// first failure ends them with its message.
int ValidateSubModelRow(HWND dialog, int gridId, int row, DiagramModel* root) {
    RecordTable* table = tq::GetListControlTable(dialog, gridId);
    if (table == nullptr)
        return kCodeColumn;
    TableRecord* record = GetTableRow(table, row);
    if (record == nullptr)
        return GRID_ROW_VALID;
    char code[kTextChars + 1] = "";
    char name[kTextChars + 1] = "";
    const int checked = CheckNameCodeCells(dialog, gridId, record, kCodeColumn, kNameColumn, code, name);
    if (checked != GRID_ROW_VALID)
        return checked;
    // The row's own object is passed along so that a row already in the list is not reported as a
    // duplicate of itself.
    if (IsNameUsedInList(dialog, gridId, kNameColumn, record->object, name)) {
        SetTextVariable("@OBJTNAME", name);
        ShowFieldError(dialog, IDC_SUBM_NAME, IDS_SUBMODEL_NAME_TAKEN);
        return kNameColumn;
    }
    if (IsCodeUsedInList(dialog, gridId, kCodeColumn, record->object, code)) {
        SetTextVariable("@OBJTCODE", code);
        ShowFieldError(dialog, IDC_SUBM_CODE, IDS_SUBMODEL_CODE_TAKEN);
        return kCodeColumn;
    }
    // The sub-model is created only after every check has passed, so a refused row leaves none in
    // the root. The root's applicationData holds its window handle, which leads to the document,
    // and the null creator makes CreateSubModel use that document's own.
    if (record->object == nullptr && root != nullptr) {
        auto window = reinterpret_cast<HWND>(root->applicationData);
        auto* document = static_cast<GraphWindowDocument*>(GetWindowData(window));
        record->object = CreateSubModel(window, document, nullptr);
    }
    return GRID_ROW_VALID;
}

// Writes the list back in two passes, first the edited rows and then the deleted ones. It is the
// step OK and Open share before they close the dialog.
BOOL ApplySubModelRows(HWND dialog, DiagramModel*) {
    RecordTable* table = Table(dialog);
    if (table == nullptr)
        return FALSE;
    for (int i = 0; i < CountTableRows(table); ++i) {
        TableRecord* record = GetTableRow(table, i);
        DiagramModel* subModel = SubModelOf(record);
        // Rows with no flags were not touched and are skipped, so their sub-models keep their
        // exact values, including an access other than 0 or 1.
        if (subModel == nullptr || record->flags == 0)
            continue;
        CellText(record, kNameColumn, subModel->name, kTextChars);
        CellText(record, kCodeColumn, subModel->code, kTextChars);
        CellText(record, kLabelColumn, subModel->label, sizeof subModel->label - 1);
        CellText(record, kAuthorColumn, subModel->author, kTextChars);
        CellText(record, kVersionColumn, subModel->version, sizeof subModel->version - 1);
        // Starts at 0, so the sub-model counts as not private if the call leaves the flag
        // unwritten.
        int flag = 0;
        TestRecordCellBool(record, kPrivateColumn, &flag);
        subModel->access = flag != 0 ? 1 : 0;
    }
    gOwnModelDeleted = false;
    for (int i = 0; i < CountDeletedRows(table); ++i) {
        TableRecord* record = GetDeletedRow(table, i);
        DiagramModel* subModel = SubModelOf(record);
        if (subModel == nullptr)
            continue;
        // The window still shows its own model here, so this row only raises the flag.
        // RunSubModelListDialog acts on it after the modal loop has ended.
        if (subModel == OwnModelOf(dialog))
            gOwnModelDeleted = true;
        else
            DeleteDiagramSubModel(subModel);
        // The row gives up its pointer, so nothing that walks the table later can reach a deleted
        // sub-model or delete it twice.
        record->object = nullptr;
    }
    return TRUE;
}

// Undoes the creations made by ValidateSubModelRow. Sub-models that were there before the dialog
// opened have no RECORD_NEW on their rows and stay.
BOOL DiscardNewSubModels(HWND dialog, DiagramModel*) {
    RecordTable* table = Table(dialog);
    if (table == nullptr)
        return FALSE;
    auto discard = [](TableRecord* record) {
        if (record != nullptr && (record->flags & RECORD_NEW) != 0 && record->object != nullptr) {
            DeleteDiagramSubModel(SubModelOf(record));
            record->object = nullptr;
        }
    };
    for (int i = 0; i < CountTableRows(table); ++i)
        discard(GetTableRow(table, i));
    // A row can be added, validated and then deleted in the same session. Its sub-model already
    // hangs on the root by then, so the deleted rows must be searched as well.
    for (int i = 0; i < CountDeletedRows(table); ++i)
        discard(GetDeletedRow(table, i));
    return TRUE;
}

// The field form of the list: name 303, code 304 and the other fields beside list 302.
BOOL CheckSubModelFields(HWND dialog, DiagramModel*, BOOL isNew) {
    // For a new entry there is no row to leave out, so every row counts as a possible duplicate.
    // For an update the current row's object is left out, or keeping the old name would be
    // refused.
    const void* own = isNew ? nullptr : GetCurrentListObject(dialog, kGrid);
    // Runs before both checks, so that a name or code the user left empty has its chance to be
    // filled before it is judged.
    FillEmptyNameOrCodeField(dialog, IDC_SUBM_NAME, IDC_SUBM_CODE);
    char name[kTextChars + 1] = "";
    char code[kTextChars + 1] = "";
    if (!CheckNameField(dialog, IDC_SUBM_NAME, name)) {
        SetFocus(GetDlgItem(dialog, IDC_SUBM_NAME));
        return FALSE;
    }
    if (IsNameUsedInList(dialog, kGrid, kNameColumn, own, name)) {
        SetTextVariable("@OBJTNAME", name);
        ShowFieldError(dialog, IDC_SUBM_NAME, IDS_SUBMODEL_NAME_TAKEN);
        return FALSE;
    }
    if (!CheckCodeField(dialog, IDC_SUBM_CODE, code)) {
        SetFocus(GetDlgItem(dialog, IDC_SUBM_CODE));
        return FALSE;
    }
    if (IsCodeUsedInList(dialog, kGrid, kCodeColumn, own, code)) {
        SetTextVariable("@OBJTCODE", code);
        ShowFieldError(dialog, IDC_SUBM_CODE, IDS_SUBMODEL_CODE_TAKEN);
        return FALSE;
    }
    return TRUE;
}

// Sets the creation date along with the modification date, so it suits a sub-model that has just
// been made. UpdateSubModelFromFields does not use it and keeps the creation date.
void ReadSubModelFields(HWND dialog, DiagramModel* subModel) {
    if (subModel == nullptr)
        return;
    GetDlgItemText(dialog, IDC_SUBM_NAME, subModel->name, sizeof subModel->name);
    GetDlgItemText(dialog, IDC_SUBM_CODE, subModel->code, sizeof subModel->code);
    GetDlgItemText(dialog, IDC_SUBM_LABEL, subModel->label, sizeof subModel->label);
    GetDlgItemText(dialog, IDC_SUBM_AUTHOR, subModel->author, sizeof subModel->author);
    GetDlgItemText(dialog, IDC_SUBM_VERSION, subModel->version, sizeof subModel->version);
    subModel->access = IsDlgButtonChecked(dialog, IDC_SUBM_PRIVATE) == BST_CHECKED ? 1 : 0;
    subModel->created = subModel->modified = GetCurrentTimeValue();
}

// The fields are checked before CreateSubModel runs, so refused input creates nothing. The fields
// are read after it, because CreateSubModel fills in the root's author and the author field has to
// win.
BOOL AddSubModelFromFields(HWND dialog, DiagramModel* root) {
    if (root == nullptr || !CheckSubModelFields(dialog, root, TRUE))
        return FALSE;
    auto window = reinterpret_cast<HWND>(root->applicationData);
    DiagramModel* subModel =
        CreateSubModel(window, static_cast<GraphWindowDocument*>(GetWindowData(window)), nullptr);
    if (subModel == nullptr)
        return FALSE;
    ReadSubModelFields(dialog, subModel);
    AddListRowFromFields(dialog, kGrid);
    SetListRowObject(dialog, kGrid, subModel);
    subModel->status |= MODEL_OBJECT_NEW;
    subModel->classId = root->classId;
    subModel->projectId = root->projectId;
    ShowCurrentSubModelDates(dialog, kGrid);
    return TRUE;
}

// The new values go into the list row; on the sub-model itself only the date and the status change
// here. Its name, code and other texts are written when ApplySubModelRows copies the row.
BOOL UpdateSubModelFromFields(HWND dialog, DiagramModel* root) {
    if (!CheckSubModelFields(dialog, root, FALSE))
        return FALSE;
    UpdateCurrentListRow(dialog, kGrid);
    if (auto* subModel = static_cast<DiagramModel*>(GetCurrentListObject(dialog, kGrid))) {
        subModel->modified = GetCurrentTimeValue();
        subModel->status |= MODEL_OBJECT_MODIFIED;
    }
    ShowCurrentSubModelDates(dialog, kGrid);
    return TRUE;
}

BOOL DeleteSubModelRow(HWND dialog) {
    auto* subModel = static_cast<DiagramModel*>(GetCurrentListObject(dialog, kGrid));
    // Only a sub-model with a non-zero id is worth a question. A row without one, or with id 0,
    // goes at once. FALSE means the user kept the row.
    if (subModel != nullptr && subModel->id != 0) {
        SetTextVariable("@MODLNAME", subModel->name);
        if (ShowConfirmBox(dialog, IDS_ASK_DELETE_SUBMODEL, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    DeleteCurrentListRow(dialog, kGrid);
    return TRUE;
}

namespace {

BOOL OnSubModelListInit(HWND dialog) {
    AttachDialogParams(dialog);
    DiagramModel* root = RootOf(dialog);
    // The limits match the column widths in MakeSubModelTable: 30 for name, code and author, 80
    // for the label and 8 for the version. A longer entry would not fit its cell.
    for (int field : {IDC_SUBM_NAME, IDC_SUBM_CODE, IDC_SUBM_AUTHOR})
        SendDlgItemMessage(dialog, field, EM_LIMITTEXT, kTextChars, 0);
    SendDlgItemMessage(dialog, IDC_SUBM_LABEL, EM_LIMITTEXT, 80, 0);
    SendDlgItemMessage(dialog, IDC_SUBM_VERSION, EM_LIMITTEXT, 8, 0);
    RecordTable* table = root != nullptr ? MakeSubModelTable() : nullptr;
    if (table == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    ShowHeadings(dialog, root);
    SetGridFontAndBoolChars(dialog, kGrid, table);
    // The scan keeps its position between calls, so it is restarted before the loop. If a record
    // cannot be made, the list opens with the rows gathered so far.
    BeginSubModelScan(root);
    while (DiagramModel* subModel = NextSubModel(root)) {
        TableRecord* row = NewTableRecord(table);
        if (row == nullptr)
            break;
        FillSubModelRow(dialog, subModel, row);
        AppendTableRow(table, row);
    }
    const int sortColumn = GetSortByNameOption() ? kNameColumn : kCodeColumn;
    table->sortColumn = sortColumn;
    SortTableRows(table);
    CheckRadioButton(dialog, IDC_SORT_SUBM_NAME, IDC_SORT_SUBM_CODE,
                     sortColumn == kNameColumn ? IDC_SORT_SUBM_NAME : IDC_SORT_SUBM_CODE);
    if (!AttachTableToListControl(dialog, kGrid, table)) {
        // The table was not attached to the list, so it still belongs to this function and must be
        // destroyed here; the clean-up in WM_DESTROY looks only at the list's table.
        DestroyRecordTable(table);
        EndDialog(dialog, 0);
        return TRUE;
    }
    SetGridFirstLoad(dialog, kGrid, 0);
    LoadGridFromTable(dialog, kGrid);
    SortGridByColumn(dialog, kGrid, GRID_KEEP_SORT_COLUMN);
    UpdateSubModelButtons(dialog, TRUE);
    SetFocus(GetDlgItem(dialog, kGrid));
    // FALSE tells Windows that the focus has already been set; TRUE would move it to the default
    // control instead of the grid.
    return FALSE;
}

// Common end for OK, Open and Cancel. The table and the parameters are gone afterwards, so callers
// take the root and the sub-model pointer out beforehand. A non-zero result lets
// RunSubModelListDialog carry out the pending deletion.
void CloseSubModelList(HWND dialog, int result) {
    DestroyControlRecordTable(dialog, kGrid);
    DetachWindowParams(dialog);
    EndDialog(dialog, result);
}

void OnEditSubModelText(HWND dialog, bool annotation) {
    // A new row gets its sub-model only when ValidateSubModelRow accepts it, so the row is
    // committed before its sub-model is looked up.
    CommitGridCurrentRow(dialog, kGrid);
    TableRecord* record = CurrentRecord(dialog);
    DiagramModel* subModel = SubModelOf(record);
    if (subModel == nullptr)
        return;
    char name[kTextChars + 1];
    CellText(record, kNameColumn, name, kTextChars);
    SetTextVariable("@OBJTNAME", name);
    // These texts are not cells. The editor works on the sub-model's own handle, so
    // ApplySubModelRows has nothing to copy for them.
    HGLOBAL* text = annotation ? &subModel->annotation : &subModel->description;
    const std::string before = TextOf(*text);
    const bool hadAnnotation = HasText(subModel->annotation);
    if (annotation)
        EditAnnotation(dialog, text, IDS_SUBMODEL_ANNOTATION_CAPTION);
    else
        EditDescription(dialog, text, IDS_SUBMODEL_DESCRIPTION_CAPTION);
    // A changed text marks its row, so that Cancel asks before dropping the other edits.
    if (!annotation) {
        if (TextOf(*text) != before)
            record->flags |= RECORD_CHANGED;
        return;
    }
    // The grid shows only whether an annotation exists, so the cell needs updating when the text
    // appears or disappears, not when its wording changes.
    if (hadAnnotation != HasText(subModel->annotation)) {
        record->flags |= RECORD_CHANGED;
        const int marker = HasText(subModel->annotation) ? 1 : 0;
        UpdateGridCell(dialog, kGrid, kAnnotatedColumn, &marker);
        RedrawCurrentListRow(dialog, kGrid);
    }
}

void OnPrivateBox(HWND dialog, WORD code) {
    // The grid's edit of the bound cell arrives as 0xFFFF: the box follows it.
    if (code == 0xFFFF)
        CheckDlgButton(
            dialog, IDC_SUBM_PRIVATE,
            IsDlgButtonChecked(dialog, IDC_SUBM_PRIVATE) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    if (CurrentRecord(dialog) == nullptr)
        return;
    // The box is read after the toggle above, so a click on the box and an edit in the grid end
    // alike: the cell takes the state the box now shows.
    const int flag = IsDlgButtonChecked(dialog, IDC_SUBM_PRIVATE) == BST_CHECKED ? 1 : 0;
    UpdateGridCell(dialog, kGrid, kPrivateColumn, &flag);
    ResumeGridRedraw(dialog, kGrid);
}

// Acts like OK and then opens the chosen sub-model, so the new window starts from the edited
// values.
void OnOpenSubModel(HWND dialog) {
    CommitGridCurrentRow(dialog, kGrid);
    DiagramModel* subModel = SubModelOf(CurrentRecord(dialog));
    DiagramModel* root = RootOf(dialog);
    if (subModel == nullptr || !ApplySubModelRows(dialog, root))
        return;
    CloseSubModelList(dialog, 1);
    // Only local pointers are used from here on, since the table and the dialog parameters no
    // longer exist. EndDialog merely marks the dialog to finish, so the window opens before
    // RunSubModelListDialog regains control.
    auto window = reinterpret_cast<HWND>(root->applicationData);
    OpenSubModelWindow(window, static_cast<GraphWindowDocument*>(GetWindowData(window)), root, subModel,
                       nullptr);
}

void OnSubModelListOk(HWND dialog) {
    // A row that cannot be committed keeps the dialog open with nothing applied, so the user can
    // correct it.
    if (!CommitGridCurrentRow(dialog, kGrid))
        return;
    ApplySubModelRows(dialog, RootOf(dialog));
    CloseSubModelList(dialog, 1);
}

void OnSubModelListCancel(HWND dialog) {
    SuspendGridRedraw(dialog, kGrid);
    // Refusing to drop the changes leads back to the list, and the redraw has to be resumed there.
    // When the dialog closes there is nothing left to redraw.
    if (!ConfirmCancelListChanges(dialog, kGrid)) {
        ResumeGridRedraw(dialog, kGrid);
        return;
    }
    DiscardNewSubModels(dialog, RootOf(dialog));
    CloseSubModelList(dialog, 0);
}

void OnSubModelHelp(HWND dialog) {
    // The help handler is optional; without one the button does nothing.
    if (tq::HelpTopicHandler help = tq::ObjectListState().help)
        help(dialog, HELP_SUBMODEL_LIST);
}

BOOL OnSubModelListCommand(HWND dialog, WORD id, WORD code) {
    switch (id) {
        case kGrid:
            HandleGridNotification(dialog, kGrid, code);
            return TRUE;
        case IDC_SUBM_NEW:
            AppendGridRow(dialog, kGrid);
            // Rows have just been added here, and deleted in the next case, so the buttons are
            // worked out again: the first row enables them and removing the last one disables
            // them.
            UpdateSubModelButtons(dialog, TRUE);
            return TRUE;
        case IDC_SUBM_DELETE:
            DeleteSelectedGridRows(dialog, kGrid);
            UpdateSubModelButtons(dialog, TRUE);
            return TRUE;
        case IDC_SUBM_FIRST:
        case IDC_SUBM_PREV:
        case IDC_SUBM_NEXT:
        case IDC_SUBM_LAST:
            // The four button ids are passed on unchanged and tell MoveGridRow which way to go.
            MoveGridRow(dialog, kGrid, id);
            UpdateSubModelButtons(dialog, TRUE);
            return TRUE;
        case IDC_SORT_SUBM_NAME:
        case IDC_SORT_SUBM_CODE:
            SortBy(dialog, id == IDC_SORT_SUBM_NAME ? kNameColumn : kCodeColumn);
            // The choice is stored as well as applied, and OnSubModelListInit reads it back to
            // pick the sort column the next time the list opens.
            SetSortByNameOption(id == IDC_SORT_SUBM_NAME ? 1 : 0);
            return TRUE;
        case IDC_SUBM_DESCRIBE:
        case IDC_SUBM_ANNOTATE:
            OnEditSubModelText(dialog, id == IDC_SUBM_ANNOTATE);
            return TRUE;
        case IDC_SUBM_PRIVATE:
            OnPrivateBox(dialog, code);
            return TRUE;
        case IDC_SUBM_OPEN:
            OnOpenSubModel(dialog);
            return TRUE;
        case IDC_SUBM_HELP:
            OnSubModelHelp(dialog);
            return TRUE;
        case IDOK:
            OnSubModelListOk(dialog);
            return TRUE;
        case IDCANCEL:
            OnSubModelListCancel(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

// The return value matters for row validation, where it is the verdict of ValidateSubModelRow. The
// other messages are notifications and answer 0.
LRESULT OnSubModelGridMessage(HWND dialog, UINT msg, LPARAM lParam) {
    const int row = static_cast<int>(lParam);
    switch (msg) {
        case GDM_VALIDATEROW:
            return ValidateSubModelRow(dialog, kGrid, row, RootOf(dialog));
        case GDM_ROWLOADED:
            OnSubModelRowLoaded(dialog, kGrid, row, RootOf(dialog));
            return 0;
        case GDM_ROWSCHANGED:
            UpdateSubModelButtons(dialog, TRUE);
            return 0;
        case GDM_DERIVE:
            DeriveNameOrCodeCell(dialog, kGrid, kCodeColumn, kNameColumn);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

INT_PTR CALLBACK SubModelGridDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // Both filters see the message first. One that is answered there never reaches the switch, not
    // even WM_INITDIALOG or WM_DESTROY.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    if (AnswerGridRowTextRequest(dialog, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            return OnSubModelListInit(dialog);
        case WM_COMMAND:
            // Commands can arrive before the table is attached or after CloseSubModelList has
            // destroyed it. The handlers need the table, so those are reported as not handled.
            return Table(dialog) != nullptr ? OnSubModelListCommand(dialog, LOWORD(wParam), HIWORD(wParam))
                                            : FALSE;
        case WM_DESTROY:
            // Closed some other way than its buttons: the table still goes.
            DestroyControlRecordTable(dialog, kGrid);
            return FALSE;
        default:
            break;
    }
    // Grid messages form one continuous range and carry the grid's id in wParam, so a message
    // number added outside that range would not be noticed here.
    if (msg >= GDM_VALIDATEROW && msg <= GDM_CHOOSEVALUE && static_cast<int>(wParam) == kGrid &&
        Table(dialog) != nullptr) {
        // A dialog procedure's own return value says only whether the message was handled. The
        // answer for the grid, such as the column at fault, must travel through DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, OnSubModelGridMessage(dialog, msg, lParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR RunSubModelListDialog(HWND owner, DiagramModel* model) {
    if (model == nullptr)
        return 0;
    // The list covers the sub-models of the root even when it is opened from a sub-model's window.
    // Both parameters must be set before the dialog starts, because AttachDialogParams collects
    // them during WM_INITDIALOG.
    SetDialogParam(reinterpret_cast<LONG_PTR>(GetRootDiagramModel(model)));
    SetDialogParam2(reinterpret_cast<LONG_PTR>(model));
    gOwnModelDeleted = false;
    const INT_PTR result = RunModalDialog(owner, SubModelGridDialogProc, IDD_SUBMODEL_LIST);
    // Cancel returns 0 and so never deletes the window's own model. After this deletion the
    // caller's model pointer must not be used again.
    if (result != 0 && gOwnModelDeleted)
        DeleteDiagramSubModel(model);
    gOwnModelDeleted = false;
    // Anything but 1 becomes 0, so a dialog that could not be started, for which Windows reports
    // -1, looks like a cancelled one.
    return result == 1 ? 1 : 0;
}

namespace tq {

// Gives the flag the same value that RunSubModelListDialog sets before and after each run, for
// callers that need a clean start without opening the dialog.
void ResetSubModelListState() {
    gOwnModelDeleted = false;
}

}  // namespace tq

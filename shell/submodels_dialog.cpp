/*
 * Shows the sub-models of one model in a grid and writes the edits back to the repository.
 * ShowSubModelsDialog checks the connection and the user, then hands a state and the
 * kSubModelsKind table to the shared list dialog, which calls back into the functions here. Each
 * row owns a SubmodelRecord through its object pointer, filled either from the cursor or from the
 * dialog's fields. WriteSubModelRow brings that record up to date from the cells before storing
 * it, and FreeSubModelObject releases it.
 */
#include "shell/submodels_dialog.h"

#include <iterator>

#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "repository/run_context.h"
#include "repository/submodels.h"
#include "resources/shell_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/list_dialog.h"
#include "shell/list_selection.h"

namespace {

using tq::ListDialogState;

// These are positions in the columns array of CreateSubModelsTable, counted from 0: N is 0, NAME
// to USER are 1 to 4, so VERS is 5. A column moved there has to be moved here as well.
constexpr int kVersionColumn = 5;
constexpr int kPrivateColumn = 6;
constexpr int kAnnotationColumn = 7;

SubmodelRecord* Submodel(ObjectHeader* object) {
    return static_cast<SubmodelRecord*>(object);
}
// Takes the author from the row's object, not from its grid cell, so retyping the cell does not
// shift the rights on the row until WriteSubModelRow copies the new name over. A row without an
// object yields an empty name.
const char* StoredAuthor(const TableRecord* record) {
    return record && record->object ? static_cast<const SubmodelRecord*>(record->object)->author : "";
}

RecordTable* CreateSubModelsTable() {
    static const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 0, 0},
        {"NAME", CELL_TEXT, 30, 90, 0},
        {"CODE", CELL_TEXT, 30, 100, 0},
        {"LABL", CELL_TEXT, 80, 0, IDC_SUBM_LABEL},
        {"USER", CELL_TEXT, 30, 58, 0},
        {"VERS", CELL_TEXT, 8, 0, IDC_SUBM_VERSION},
        {"PRIV", CELL_BOOL, 0, 10, IDC_SUBM_PRIVATE},
        {"ANNOTATED", CELL_BOOL, 0, 8, 0},
    };
    return tq::CreateGridTable(columns);
}

// False when the table could not take the row (the sub-model is freed).
bool FillSubModelRow(RecordTable* table, SubmodelRecord* submodel) {
    TableRecord* record = NewTableRecord(table);
    if (record == nullptr) {
        tq::FreeSubmodelRecord(submodel);
        return false;
    }
    SetRecordCellFromText(record, tq::kListNameColumn, submodel->name);
    SetRecordCellFromText(record, tq::kListCodeColumn, submodel->code);
    SetRecordCellFromText(record, tq::kListLabelColumn, submodel->label);
    SetRecordCellFromText(record, tq::kListAuthorColumn, submodel->author);
    SetRecordCellFromText(record, kVersionColumn, submodel->version);
    // Just the value 1 counts as private; any other number leaves the cell unticked.
    SetRecordCellBool(record, kPrivateColumn, submodel->priv == 1 ? 1 : 0);
    // The grid tells whether there is an annotation; the text itself stays with the object.
    SetRecordCellBool(record, kAnnotationColumn, tq::HasText(submodel->annotation) ? 1 : 0);
    record->object = submodel;
    if (!AppendTableRow(table, record)) {
        // The table did not take the record, so the record and its sub-model are released here,
        // each by its own function.
        FreeTableRecord(record);
        tq::FreeSubmodelRecord(submodel);
        return false;
    }
    return true;
}

void InitSubModelsSelection(HWND dialog, ListDialogState& state) {
    tq::InitListSelection(dialog, state, IDC_SUBM_PROJECT, IDC_SUBM_TYPE, IDC_SUBM_MODEL);
}

void ReadSubModelsSelection(HWND dialog, ListDialogState& state, int changedId) {
    tq::ReadListSelection(dialog, state, IDC_SUBM_PROJECT, IDC_SUBM_TYPE, IDC_SUBM_MODEL, changedId);
}

void FillSubModelsTable(HWND dialog, ListDialogState& state) {
    // With no model chosen there is nothing to read, and the table is left as it is.
    if (state.modelId == 0) {
        return;
    }
    tq::WaitCursor wait;
    SetStatusBarTextById(GetStatusBarWindow(), IDS_ENUM_SUBMODELS, FALSE);
    DbCursor cursor = OpenModelSubmodelsCursor(dialog, state.modelId);
    SubmodelRecord row{};
    while (cursor != 0 && FetchModelSubmodel(dialog, cursor, &row, 1)) {
        SubmodelRecord* submodel = tq::NewSubmodelRecord();
        if (submodel != nullptr) {
            *submodel = row;
            row.description = row.annotation = nullptr;  // the row's object owns them now
        }
        if (submodel == nullptr || !FillSubModelRow(state.table, submodel)) {
            // The rows left unread would hold the read open.
            CloseModelSubmodelsCursor(dialog, cursor);
            break;
        }
    }
    // If NewSubmodelRecord fails, the fetched row still holds its two handles and they are
    // released here. After a hand-over to an object both are already null, so nothing is freed
    // twice.
    FreeGlobalHandle(row.description);
    FreeGlobalHandle(row.annotation);
    RenumberTableRows(state.table, 0);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
}

// Builds a row's object from two places: name, code and author come from the grid's cells, label,
// version and privacy from the dialog's own controls. The result belongs to the caller; null means
// that no record could be made.
ObjectHeader* ReadSubModelFields(HWND dialog, ListDialogState& state, TableRecord* record) {
    SubmodelRecord* submodel = tq::NewSubmodelRecord();
    if (submodel == nullptr) {
        return nullptr;
    }
    tq::ReadListCell(record, tq::kListNameColumn, submodel->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, submodel->code, 30);
    tq::ReadListCell(record, tq::kListAuthorColumn, submodel->author, 30);
    GetDlgItemText(dialog, IDC_SUBM_LABEL, submodel->label, sizeof submodel->label);
    GetDlgItemText(dialog, IDC_SUBM_VERSION, submodel->version, sizeof submodel->version);
    submodel->priv = IsDlgButtonChecked(dialog, IDC_SUBM_PRIVATE) ? 1 : 0;
    // A sub-model takes over the class of the model it belongs to.
    submodel->classId = state.modelClass;
    submodel->projectId = state.projectId;
    submodel->creationDate = submodel->modificationDate = GetCurrentTimeValue();
    return submodel;
}

void FreeSubModelObject(ObjectHeader* object) {
    tq::FreeSubmodelRecord(Submodel(object));
}

const char* SubModelAuthor(const ObjectHeader* object) {
    return static_cast<const SubmodelRecord*>(object)->author;
}

void SubModelDates(const ObjectHeader* object, TimeValue* created, TimeValue* modified) {
    const auto* submodel = static_cast<const SubmodelRecord*>(object);
    *created = submodel->creationDate;
    *modified = submodel->modificationDate;
}

bool MayCreateSubModel(const ListDialogState& state) {
    return state.rights.update && state.projectId != 0 && state.modelClass != 0 && state.modelId != 0;
}

bool MayChangeSubModel(const ListDialogState& state, const TableRecord* record) {
    return tq::MayChangeRow(state.rights, tq::IsStoredRow(record),
                            {state.projectOwner, state.modelOwner, StoredAuthor(record)});
}

int AllowSubModelDeletion(HWND, ListDialogState&, ObjectHeader*) {
    return 1;
}

int DeleteStoredSubModel(HWND dialog, ListDialogState&, ObjectHeader* object) {
    return DeleteSubmodel(dialog, object->id);
}

// An author cell naming no dictionary user leaves the sub-model with the logged-in user.
int WriteSubModelRow(HWND dialog, ListDialogState& state, TableRecord* record) {
    SubmodelRecord* submodel = Submodel(static_cast<ObjectHeader*>(record->object));
    // The cells may have been edited since the object was made, so they overwrite its fields
    // before anything is written.
    tq::ReadListCell(record, tq::kListNameColumn, submodel->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, submodel->code, 30);
    tq::ReadListCell(record, tq::kListLabelColumn, submodel->label, 80);
    tq::ReadListCell(record, kVersionColumn, submodel->version, 8);
    int priv = 0;
    TestRecordCellBool(record, kPrivateColumn, &priv);
    submodel->priv = priv ? 1 : 0;
    char author[31];
    tq::ReadListCell(record, tq::kListAuthorColumn, author, 30);
    LONG authorId = tq::DictionaryUserIdOf(dialog, author);
    // Name and id are replaced together, so that the author text and the owner id passed on below
    // speak of the same user.
    if (authorId == 0) {
        const UserRecord* user = GetLoggedInDictionaryUser();
        CopyStringN(author, user ? user->NAME : "", 30);
        authorId = user ? user->id : 0;
    }
    CopyStringN(submodel->author, author, 30);
    // A new row is inserted under the model with everything its record holds. A stored row takes
    // two calls, and the second, for owner and privacy, runs only if the first succeeded.
    if (record->flags & RECORD_NEW) {
        return InsertSubmodel(dialog, state.modelId, submodel);
    }
    return UpdateSubmodel(dialog, submodel, 0) &&
           SetSubmodelOwnerAndPrivacy(dialog, submodel->id, authorId, submodel->priv);
}

// The entries are matched to ListDialogKind by position, so a member added or moved there must be
// followed here. MayChangeSubModel stands in two neighbouring places, which gives both questions
// the same answer.
const tq::ListDialogKind kSubModelsKind = {
    IDD_SUBMODELS_LIST,
    HELP_SUBMODELS_LIST,
    IDC_SUBM_GRID,
    {IDC_SUBM_PROJECT, IDC_SUBM_TYPE, IDC_SUBM_MODEL},
    IDC_SUBM_LABEL,
    0,
    0,
    IDC_SUBM_VERSION,
    IDC_SUBM_PRIVATE,
    IDC_SUBM_CREATED,
    IDC_SUBM_MODIFIED,
    0,
    kAnnotationColumn,
    kPrivateColumn,
    IDS_MODEL_NAME_TAKEN,
    IDS_MODEL_CODE_TAKEN,
    IDS_ASK_DELETE_SUBMODEL,
    IDS_MODEL_DESCRIPTION,
    IDS_MODEL_ANNOTATION,
    false,
    CreateSubModelsTable,
    InitSubModelsSelection,
    ReadSubModelsSelection,
    FillSubModelsTable,
    ReadSubModelFields,
    FreeSubModelObject,
    SubModelAuthor,
    SubModelDates,
    MayCreateSubModel,
    MayChangeSubModel,
    MayChangeSubModel,
    AllowSubModelDeletion,
    DeleteStoredSubModel,
    WriteSubModelRow,
    nullptr,
};

}  // namespace

INT_PTR ShowSubModelsDialog(HWND window, const char* projectName, const char* typeText,
                            const ModelFileHeader* model) {
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    const UserRecord* user = GetLoggedInDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    // The acting user and the name and code rules are set before the dialog runs, so they already
    // hold for the first row it handles.
    SetActingDictionaryUser(window, user);
    SetDefaultNameRules();
    SetDefaultCodeRules();
    ListDialogState state;
    state.kind = &kSubModelsKind;
    state.givenProject = projectName;
    state.givenType = typeText;
    state.givenModel = model ? model->name : nullptr;
    return tq::RunListDialog(window, state, SubModelsDialogProc);
}

INT_PTR CALLBACK SubModelsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleListDialogMessage(dialog, msg, wParam, lParam);
}

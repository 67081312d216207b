/*
 * Supplies the model-specific half of a list dialog whose message handling lives in
 * tq::HandleListDialogMessage. ShowModelsDialog checks the connection and the login, then runs the
 * dialog with kModelsKind, a table of control ids, texts and callbacks. Each grid row carries a
 * ModelFileHeader in record->object: FillModelsTable makes them from the dictionary,
 * NewModelRecord from the dialog's own fields, and WriteModelRow stores a row back. The callbacks
 * share the ListDialogState, whose project and model class decide which models are listed and
 * where a new one belongs.
 */
#include "shell/models_dialog.h"

#include <cstring>
#include <iterator>

#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "repository/class_objects.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/run_context.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/list_dialog.h"
#include "shell/list_selection.h"
#include "shell/submodels_dialog.h"

namespace {

using tq::ListDialogState;

// Positions in the column array of CreateModelsTable, counted from 0: N is 0, NAME 1, CODE 2, LABL
// 3, USER 4, VERS 5 and ANNOTATED 6. Moving a column there means changing these numbers, and the
// tq::kList constants have to fit the same order.
constexpr int kVersionColumn = 5;
constexpr int kAnnotationColumn = 6;

// An unchecked downcast: the object must really be a ModelFileHeader, as those made with the
// state's model class are here.
ModelFileHeader* Model(ObjectHeader* object) {
    return static_cast<ModelFileHeader*>(object);
}
// A row without an object gives an empty text instead of null. The author comes from the object
// and not from the grid cell, which the user may have edited since.
const char* StoredAuthor(const TableRecord* record) {
    return record && record->object ? static_cast<const ModelFileHeader*>(record->object)->author : "";
}

RecordTable* CreateModelsTable() {
    static const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 0, 0},
        {"NAME", CELL_TEXT, 30, 128, 0},
        {"CODE", CELL_TEXT, 30, 128, 0},
        {"LABL", CELL_TEXT, 80, 0, IDC_MODL_LABEL},
        {"USER", CELL_TEXT, 30, 0, IDC_MODL_AUTHOR},
        {"VERS", CELL_TEXT, 8, 0, IDC_MODL_VERSION},
        {"ANNOTATED", CELL_BOOL, 0, 8, 0},
    };
    return tq::CreateGridTable(columns);
}

// False when the table could not take the row (the model is freed).
bool FillModelRow(RecordTable* table, ModelFileHeader* model) {
    // Takes over the model in every case: on success the row's object points to it, on failure it
    // has been freed and the caller must not use it again.
    TableRecord* record = NewTableRecord(table);
    if (record == nullptr) {
        FreeModelRecord(model);
        return false;
    }
    SetRecordCellFromText(record, tq::kListNameColumn, model->name);
    SetRecordCellFromText(record, tq::kListCodeColumn, model->code);
    SetRecordCellFromText(record, tq::kListLabelColumn, model->label);
    SetRecordCellFromText(record, tq::kListAuthorColumn, model->author);
    SetRecordCellFromText(record, kVersionColumn, model->version);
    // The grid shows only whether there is an annotation; the text itself stays with the model.
    SetRecordCellBool(record, kAnnotationColumn, tq::HasText(model->annotation) ? 1 : 0);
    record->object = model;
    // A record that was not appended belongs to no table, so it is freed here together with its
    // model.
    if (!AppendTableRow(table, record)) {
        FreeTableRecord(record);
        FreeModelRecord(model);
        return false;
    }
    return true;
}

void InitModelsSelection(HWND dialog, ListDialogState& state) {
    tq::InitListSelection(dialog, state, IDC_MODL_PROJECT, IDC_MODL_TYPE, 0);
}

void ReadModelsSelection(HWND dialog, ListDialogState& state, int changedId) {
    tq::ReadListSelection(dialog, state, IDC_MODL_PROJECT, IDC_MODL_TYPE, 0, changedId);
}

void FillModelsTable(HWND dialog, ListDialogState& state) {
    // Without both a project and a model class there is nothing to list, so the table stays as it
    // is and no read is started.
    if (state.projectId == 0 || state.modelClass == 0) {
        return;
    }
    tq::WaitCursor wait;
    SetStatusBarTextById(GetStatusBarWindow(), IDS_ENUMERATING_MODELS, FALSE);
    DbCursor cursor = OpenProjectModelsCursor(dialog, state.projectName);
    // One buffer serves every fetch. It starts zeroed so that its two text handles are null for
    // the frees after the loop even when nothing was fetched.
    ModelFileHeader row{};
    while (cursor != 0 && FetchProjectModel(dialog, cursor, &row, 1)) {
        // The cursor is opened by project alone, so models of other classes arrive too and are
        // passed over here.
        if (row.classId != state.modelClass) {
            continue;
        }
        ObjectHeader* object = CreateClassObject(static_cast<std::uint32_t>(state.modelClass));
        ModelFileHeader* model = object != nullptr ? Model(object) : nullptr;
        if (model != nullptr) {
            *model = row;
            // The structure copy brought over every field of the fetched row. The project id is
            // then taken from the selection, and the submodels pointer is cleared so that the
            // model does not share a list with the buffer.
            model->projectId = state.projectId;
            model->submodels = nullptr;
            row.description = row.annotation = nullptr;  // the row's object owns them now
        }
        // A model that FillModelRow could not place is already freed, so only the read has to be
        // ended here. Rows added before the failure stay in the table.
        if (model == nullptr || !FillModelRow(state.table, model)) {
            // The rows left unread would hold the read open.
            CloseProjectModelsCursor(dialog, cursor);
            break;
        }
    }
    // After a row that was taken over, both handles are null. They can still be set when the last
    // row read was of another class or when no object could be created for it.
    FreeGlobalHandle(row.description);
    FreeGlobalHandle(row.annotation);
    // The row numbers are given once, after all rows are in.
    RenumberTableRows(state.table, 0);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
}

ObjectHeader* NewModelRecord(HWND dialog, ListDialogState& state, TableRecord* record) {
    ObjectHeader* object = CreateClassObject(static_cast<std::uint32_t>(state.modelClass));
    if (object == nullptr) {
        return nullptr;
    }
    ModelFileHeader* model = Model(object);
    // Name and code come from the row's grid cells, while label, author and version are read from
    // the dialog's own controls. GetDlgItemText cuts at the buffer size and leaves room for the
    // terminator.
    tq::ReadListCell(record, tq::kListNameColumn, model->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, model->code, 30);
    GetDlgItemText(dialog, IDC_MODL_LABEL, model->label, sizeof model->label);
    GetDlgItemText(dialog, IDC_MODL_AUTHOR, model->author, sizeof model->author);
    GetDlgItemText(dialog, IDC_MODL_VERSION, model->version, sizeof model->version);
    model->classId = state.modelClass;
    model->projectId = state.projectId;
    CopyStringN(model->projectName, state.projectName, 30);
    // Both dates take the same clock reading, so a new model does not look modified after its
    // creation.
    model->creationDate = model->modificationDate = GetCurrentTimeValue();
    return object;
}

void FreeModelObject(ObjectHeader* object) {
    FreeModelRecord(Model(object));
}

const char* ModelAuthor(const ObjectHeader* object) {
    return static_cast<const ModelFileHeader*>(object)->author;
}

void ModelDates(const ObjectHeader* object, TimeValue* created, TimeValue* modified) {
    const auto* model = static_cast<const ModelFileHeader*>(object);
    *created = model->creationDate;
    *modified = model->modificationDate;
}

bool MayCreateModel(const ListDialogState& state) {
    return state.rights.update && state.projectId != 0 && state.modelClass != 0;
}

bool MayChangeModel(const ListDialogState& state, const TableRecord* record) {
    // The two names passed are those whose holders may change the row: the project's owner and the
    // model's author. Because the author is the one held in the object, typing another name into
    // the author cell does not change who may edit the row before it is written.
    return tq::MayChangeRow(state.rights, tq::IsStoredRow(record),
                            {state.projectOwner, StoredAuthor(record)});
}

// Models add no condition of their own to a deletion.
int AllowModelDeletion(HWND, ListDialogState&, ObjectHeader*) {
    return 1;
}

int DeleteStoredModel(HWND dialog, ListDialogState&, ObjectHeader* object) {
    return DbDeleteClassObject(dialog, static_cast<std::uint32_t>(object->classId), object->id) ? 1 : 0;
}

// The model keeps its stored author through the update; the owner follows the author cell
// when it names another dictionary user.
int WriteModelRow(HWND dialog, ListDialogState& state, TableRecord* record) {
    ModelFileHeader* model = Model(static_cast<ObjectHeader*>(record->object));
    tq::ReadListCell(record, tq::kListNameColumn, model->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, model->code, 30);
    tq::ReadListCell(record, tq::kListLabelColumn, model->label, 80);
    tq::ReadListCell(record, kVersionColumn, model->version, 8);
    char author[31];
    tq::ReadListCell(record, tq::kListAuthorColumn, author, 30);
    // Looked up once for both branches. An id of 0 stands for a text that names no dictionary
    // user; the owner and the author in the object then stay as they are, though the rest of the
    // row is still written.
    const LONG authorId = tq::DictionaryUserIdOf(dialog, author);
    if (record->flags & RECORD_NEW) {
        model->classId = state.modelClass;
        model->projectId = state.projectId;
        // The creation has to come before the change of owner, which needs the id of a stored
        // model.
        if (!DbCreateClassObject(dialog, model->classId, model)) {
            return 0;
        }
        const UserRecord* acting = GetActingDictionaryUser();
        // For a new model the comparison is with the acting user, since there is no stored author
        // yet. With USER1 acting, a cell of "USER1" needs no further step, while "USER2" hands the
        // model over if that user exists. The comparison is case-sensitive.
        if (acting != nullptr && std::strcmp(acting->NAME, author) != 0 && authorId != 0 &&
            !SetModelOwner(dialog, model->id, authorId)) {
            return 0;
        }
    } else {
        if (!UpdateModel(dialog, model, 0)) {
            return 0;
        }
        // For a stored model the comparison is with the author it was read with, so model->author
        // must still hold the old name here. A model without a stored author is not handed over.
        if (model->author[0] != '\0' && std::strcmp(model->author, author) != 0 && authorId != 0 &&
            !SetModelOwner(dialog, model->id, authorId)) {
            return 0;
        }
    }
    // Reached only after every write above succeeded. From here on the object carries the new
    // author, so the rights check and a later write compare with that name.
    if (authorId != 0) {
        CopyStringN(model->author, author, 30);
    }
    return 1;
}

void OpenModelSubmodels(HWND dialog, ListDialogState& state, ObjectHeader* object) {
    ShowSubModelsDialog(dialog, state.projectName, state.typeText, Model(object));
}

// The entries are positional and must follow the field order of tq::ListDialogKind. A 0 fills a
// place that the models list does not use. MayChangeModel stands twice because one rule answers
// both of those permission questions.
const tq::ListDialogKind kModelsKind = {
    IDD_MODELS_LIST,
    HELP_MODELS_LIST,
    IDC_MODL_GRID,
    {IDC_MODL_PROJECT, IDC_MODL_TYPE, 0},
    IDC_MODL_LABEL,
    IDC_MODL_AUTHOR,
    IDC_MODL_PICK_AUTHOR,
    IDC_MODL_VERSION,
    0,
    IDC_MODL_CREATED,
    IDC_MODL_MODIFIED,
    IDC_MODL_SUBMODELS,
    kAnnotationColumn,
    0,
    IDS_MODEL_NAME_TAKEN,
    IDS_MODEL_CODE_TAKEN,
    IDS_ASK_DELETE_MODEL,
    IDS_MODEL_DESCRIPTION,
    IDS_MODEL_ANNOTATION,
    true,
    CreateModelsTable,
    InitModelsSelection,
    ReadModelsSelection,
    FillModelsTable,
    NewModelRecord,
    FreeModelObject,
    ModelAuthor,
    ModelDates,
    MayCreateModel,
    MayChangeModel,
    MayChangeModel,
    AllowModelDeletion,
    DeleteStoredModel,
    WriteModelRow,
    OpenModelSubmodels,
};

}  // namespace

INT_PTR ShowModelsDialog(HWND window, const ProjectRecord* project) {
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    const UserRecord* user = GetLoggedInDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    // The acting user is set before the dialog runs, because WriteModelRow compares a new model's
    // author with it.
    SetActingDictionaryUser(window, user);
    SetDefaultNameRules();
    SetDefaultCodeRules();
    // The state is a local that the dialog works on, so it has to outlive the RunListDialog call.
    ListDialogState state;
    state.kind = &kModelsKind;
    state.givenProject = project ? project->name : nullptr;
    return tq::RunListDialog(window, state, ModelsDialogProc);
}

INT_PTR CALLBACK ModelsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleListDialogMessage(dialog, msg, wParam, lParam);
}

void FreeModelRecord(ModelFileHeader* model) {
    if (model != nullptr) {
        FreeClassObject(model);
    }
}

/*
 * Fits the dictionary's projects into the shared list dialog, which calls back through the
 * function table kProjectsKind. Filling the list gives each row a heap-allocated project as its
 * object, while the row's cells hold the values being edited. Writing a row copies its cells into
 * that object and then stores it, with a change of owner as a separate step after the insert or
 * update. Permission checks go by the owner held in the object, not by the author cell, and a
 * project that still has models is not deleted.
 */
#include "shell/projects_dialog.h"

#include <cstring>
#include <iterator>

#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/name_code_rules.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/list_dialog.h"
#include "shell/models_dialog.h"

namespace {

using tq::ListDialogState;

// The zero-based place of ANNOTATED in the column array of CreateProjectsTable; the two must
// change together.
constexpr int kAnnotationColumn = 5;

ProjectRecord* Project(ObjectHeader* object) {
    return static_cast<ProjectRecord*>(object);
}
// Accepts a null record, unlike the overload above it in use: the result is then null, as it is
// for a row without an object.
const ProjectRecord* Project(const TableRecord* record) {
    return record ? static_cast<const ProjectRecord*>(record->object) : nullptr;
}
// The owner in the row's object, so typing another name in the author cell does not change who may
// edit or delete the row. A missing row or object gives an empty text, never null.
const char* StoredOwner(const TableRecord* record) {
    const ProjectRecord* project = Project(record);
    return project ? project->owner : "";
}

RecordTable* CreateProjectsTable() {
    // The order is fixed by the column constants used to fill and read the cells: a column
    // inserted or moved here would shift them all.
    static const tq::GridColumn columns[] = {
        {"N", CELL_ROWNUMBER, 0, 0, 0},
        {"NAME", CELL_TEXT, 30, 128, 0},
        {"CODE", CELL_TEXT, 30, 128, 0},
        {"LABL", CELL_TEXT, 80, 0, IDC_PROJ_LABEL},
        {"USER", CELL_TEXT, 30, 0, IDC_PROJ_AUTHOR},
        {"ANNOTATED", CELL_BOOL, 0, 8, 0},
    };
    return tq::CreateGridTable(columns);
}

// False when the table could not take the row (the project is freed).
bool FillProjectRow(RecordTable* table, ProjectRecord* project) {
    // Takes over the project in every case: on success the row holds it, on failure it is freed
    // here, so the caller must not touch it after a false result.
    TableRecord* record = NewTableRecord(table);
    if (record == nullptr) {
        FreeProjectRecord(project);
        return false;
    }
    SetRecordCellFromText(record, tq::kListNameColumn, project->name);
    SetRecordCellFromText(record, tq::kListCodeColumn, project->code);
    SetRecordCellFromText(record, tq::kListLabelColumn, project->label);
    SetRecordCellFromText(record, tq::kListAuthorColumn, project->owner);
    SetRecordCellBool(record, kAnnotationColumn, tq::HasText(project->annotation) ? 1 : 0);
    record->object = project;
    if (!AppendTableRow(table, record)) {
        // The row and its project are freed by separate calls, the row first.
        FreeTableRecord(record);
        FreeProjectRecord(project);
        return false;
    }
    return true;
}

void FillProjectsTable(HWND dialog, ListDialogState& state) {
    tq::WaitCursor wait;
    SetStatusBarTextById(GetStatusBarWindow(), IDS_ENUMERATING_PROJECTS, FALSE);
    DbCursor cursor = OpenProjectsCursor(dialog);
    ProjectRecord row{};
    // One local record is reused for every fetch. Its two text handles pass to the heap copy, and
    // clearing them in the local one keeps the cleanup after the loop from freeing texts that a
    // row now owns.
    while (cursor != 0 && FetchProject(dialog, cursor, &row, 1)) {
        auto* project = static_cast<ProjectRecord*>(AllocBlock(sizeof(ProjectRecord)));
        if (project != nullptr) {
            *project = row;
            row.description = row.annotation = nullptr;  // the row's object owns them now
        }
        // Running out of memory ends the list early; the rows already added stay. Only this exit
        // closes the cursor, not the one where the fetch finds no further row.
        if (project == nullptr || !FillProjectRow(state.table, project)) {
            // The rows left unread would hold the read open.
            CloseProjectsCursor(dialog, cursor);
            break;
        }
    }
    // Handles are still here when the last fetched record could not be copied, as no row took them
    // over.
    if (row.description || row.annotation) {
        FreeGlobalHandle(row.description);
        FreeGlobalHandle(row.annotation);
    }
    // Filling a row sets no number, so the whole table is numbered once at the end.
    RenumberTableRows(state.table, 0);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
}

// A new project from the row's cells and the detail fields.
ObjectHeader* NewProjectRecord(HWND dialog, ListDialogState&, TableRecord* record) {
    auto* project = static_cast<ProjectRecord*>(AllocBlock(sizeof(ProjectRecord)));
    if (project == nullptr) {
        return nullptr;
    }
    tq::ReadListCell(record, tq::kListNameColumn, project->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, project->code, 30);
    // The size given to GetDlgItemText includes the ending zero, so the full array size is right
    // here, whereas ReadListCell above is given the count 30.
    GetDlgItemText(dialog, IDC_PROJ_LABEL, project->label, sizeof project->label);
    GetDlgItemText(dialog, IDC_PROJ_AUTHOR, project->owner, sizeof project->owner);
    project->creationDate = project->modificationDate = GetCurrentTimeValue();
    return project;
}

void FreeProjectObject(ObjectHeader* object) {
    FreeProjectRecord(Project(object));
}

const char* ProjectAuthor(const ObjectHeader* object) {
    return static_cast<const ProjectRecord*>(object)->owner;
}

void ProjectDates(const ObjectHeader* object, TimeValue* created, TimeValue* modified) {
    const auto* project = static_cast<const ProjectRecord*>(object);
    *created = project->creationDate;
    *modified = project->modificationDate;
}

bool MayCreateProject(const ListDialogState& state) {
    return state.rights.administrator;
}

bool MayChangeProject(const ListDialogState& state, const TableRecord* record) {
    return tq::MayChangeRow(state.rights, tq::IsStoredRow(record), {StoredOwner(record)});
}

// An administrator may delete any row, even one not yet stored. Others need a stored row and the
// right to it through its stored owner.
bool MayDeleteProject(const ListDialogState& state, const TableRecord* record) {
    return state.rights.administrator ||
           (tq::IsStoredRow(record) && tq::MayChangeOwnedRow(state.rights, {StoredOwner(record)}));
}

// Returns 1 to let the deletion go on and 0 to stop it, with the reason already shown. A project
// not yet stored has id 0, counts as having no models and passes.
int CheckProjectDeletion(HWND dialog, ListDialogState&, ObjectHeader* object) {
    if (ProjectHasModels(dialog, Project(object))) {
        ShowErrorBox(dialog, IDS_PROJECT_HAS_MODELS);
        return 0;
    }
    return 1;
}

int DeleteStoredProject(HWND dialog, ListDialogState&, ObjectHeader* object) {
    SetVariable("@OBJTNAME", VAR_TEXT, object->name);
    // Asked again just before the delete, so a model added since CheckProjectDeletion still stops
    // it. The result 2 tells this refusal, already reported, from the result of DeleteProject.
    if (ProjectHasModels(dialog, Project(object))) {
        ShowErrorBox(dialog, IDS_PROJECT_HAS_MODELS);
        return 2;
    }
    SetStatusBarTextById(GetStatusBarWindow(), IDS_DELETING_PROJECT, FALSE);
    const int done = DeleteProject(dialog, object->id);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    return done;
}

// The owner follows the author cell when it names another dictionary user.
int WriteProjectRow(HWND dialog, ListDialogState&, TableRecord* record) {
    ProjectRecord* project = Project(static_cast<ObjectHeader*>(record->object));
    tq::ReadListCell(record, tq::kListNameColumn, project->name, 30);
    tq::ReadListCell(record, tq::kListCodeColumn, project->code, 30);
    tq::ReadListCell(record, tq::kListLabelColumn, project->label, 80);
    char author[31];
    tq::ReadListCell(record, tq::kListAuthorColumn, author, 30);
    // An id of 0 leaves the owner as it is, while the other values are still written.
    const LONG authorId = tq::DictionaryUserIdOf(dialog, author);
    if (record->flags & RECORD_NEW) {
        if (!InsertProject(dialog, project)) {
            return 0;
        }
        // The insert comes first because the owner is set by the project's id. A new project needs
        // the extra step only when the author cell names someone other than the acting user.
        const UserRecord* acting = GetActingDictionaryUser();
        if (acting != nullptr && std::strcmp(acting->NAME, author) != 0 && authorId != 0 &&
            !SetProjectOwner(dialog, project->id, authorId)) {
            return 0;
        }
    } else {
        if (!UpdateProject(dialog, project)) {
            return 0;
        }
        // The object still holds the former owner here. With USER1 as owner and USER2, id 7, in
        // the cell, the project is updated and then given owner 7; with USER1 in the cell the
        // second step is skipped.
        if (project->owner[0] != '\0' && std::strcmp(project->owner, author) != 0 && authorId != 0 &&
            !SetProjectOwner(dialog, project->id, authorId)) {
            return 0;
        }
    }
    // Copied last, since the comparison above needs the former name and a failed write must leave
    // it in place.
    if (authorId != 0) {
        CopyStringN(project->owner, author, 30);
    }
    return 1;
}

void OpenProjectModels(HWND dialog, ListDialogState&, ObjectHeader* object) {
    ShowModelsDialog(dialog, Project(object));
}

// The values are matched to the fields of ListDialogKind by position alone. Many are plain
// numbers, so two of them swapped would still compile.
const tq::ListDialogKind kProjectsKind = {
    IDD_PROJECTS_LIST,
    HELP_PROJECTS_LIST,
    IDC_PROJ_GRID,
    {0, 0, 0},
    IDC_PROJ_LABEL,
    IDC_PROJ_AUTHOR,
    IDC_PROJ_PICK_AUTHOR,
    0,
    0,
    IDC_PROJ_CREATED,
    IDC_PROJ_MODIFIED,
    IDC_PROJ_MODELS,
    kAnnotationColumn,
    0,
    IDS_PROJECT_NAME_TAKEN,
    IDS_PROJECT_CODE_TAKEN,
    IDS_ASK_DELETE_PROJECT,
    IDS_PROJECT_DESCRIPTION,
    IDS_PROJECT_ANNOTATION,
    true,
    CreateProjectsTable,
    nullptr,
    nullptr,
    FillProjectsTable,
    NewProjectRecord,
    FreeProjectObject,
    ProjectAuthor,
    ProjectDates,
    MayCreateProject,
    MayChangeProject,
    MayDeleteProject,
    CheckProjectDeletion,
    DeleteStoredProject,
    WriteProjectRow,
    OpenProjectModels,
};

}  // namespace

INT_PTR ShowProjectsDialog(HWND window) {
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    const UserRecord* user = GetLoggedInDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    // WriteProjectRow compares authors with the acting user, so this is set before the dialog can
    // store anything.
    SetActingDictionaryUser(window, user);
    SetDefaultNameRules();
    SetDefaultCodeRules();
    // A local that the dialog works on while it runs; nothing may keep a pointer to it after
    // RunListDialog returns.
    ListDialogState state;
    state.kind = &kProjectsKind;
    return tq::RunListDialog(window, state, ProjectsDialogProc);
}

INT_PTR CALLBACK ProjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return tq::HandleListDialogMessage(dialog, msg, wParam, lParam);
}

// By the stored name of the row: an unsaved rename has not reached the models' rows.
bool ProjectHasModels(HWND hwnd, const ProjectRecord* project) {
    // A project without an id has no stored row, so no model can belong to it yet.
    if (project == nullptr || project->id == 0) {
        return false;
    }
    char name[31] = "";
    char code[31] = "";
    LONG ownerId = 0;
    if (!ReadProjectSummary(hwnd, project->id, name, code, &ownerId) || name[0] == '\0') {
        return false;
    }
    DbCursor cursor = OpenProjectModelsCursor(hwnd, name);
    if (cursor == 0) {
        return false;
    }
    ModelFileHeader model{};
    // One fetched row settles the question, so the rest are not read and the cursor is closed
    // early.
    const bool has = FetchProjectModel(hwnd, cursor, &model, 0) != 0;
    if (has) {
        CloseProjectModelsCursor(hwnd, cursor);
    }
    return has;
}

void FreeProjectRecord(ProjectRecord* project) {
    if (project == nullptr) {
        return;
    }
    // The texts go first, as their handles are kept inside the block freed last.
    FreeGlobalHandle(project->description);
    FreeGlobalHandle(project->annotation);
    FreeBlock(project);
}

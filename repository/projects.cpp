/*
 * Keeps the dictionary's project rows: it finds, reads, lists and writes them, and settles at the
 * start of a run which row a model file's project stands for. Parameters are bound before a
 * statement runs and columns after it, so that a fetch fills local variables or a row structure.
 * Descriptions and annotations are long texts stored apart from the row, which holds their ids;
 * writes therefore store the texts first, and reads follow the ids. MatchProjectForConsolidation
 * drives the look-ups and may end in UpdateProject or InsertProject. The project list fetches into
 * one static row shared by its opening and its fetches.
 */
#include "repository/projects.h"

#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "platform/windows.h"
#include "repository/creation_locks.h"
#include "repository/db_statement.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace {

using tq::Statement;
using tq::Text30;

constexpr LONG kNoModel = 0;  // project texts belong to no model
// A user whose LEVL equals this may create a missing project and rename one that belongs to
// somebody else.
constexpr std::int16_t kAdministratorLevel = 3;

// The row the projects cursor fetches into.
struct ProjectRow {
    // The last two are ids of stored long texts, not the texts; 0 means the project has none.
    std::int32_t id = 0, owner = 0, description = 0, annotation = 0;
    char code[31] = {}, name[31] = {}, label[81] = {};
    DbTimestamp created{}, modified{};
};
// Static, because the addresses bound in OpenProjectsCursor must still be valid when FetchProject
// is called later.
struct ProjectsState {
    ProjectRow row;
};
ProjectsState& State() {
    static ProjectsState state;
    return state;
}

// Serves both the single read and the list, so the two statements must return these nine columns
// in this order. Later fetches write straight into the row, which therefore has to outlive them.
bool BindProjectRow(DbCursor c, ProjectRow* row) {
    return BindColumnLong(c, 1, &row->id) && BindColumnString(c, 2, row->code, sizeof row->code) &&
           BindColumnString(c, 3, row->name, sizeof row->name) &&
           BindColumnString(c, 4, row->label, sizeof row->label) &&
           BindColumnTimestamp(c, 5, &row->created) && BindColumnLong(c, 6, &row->owner) &&
           BindColumnTimestamp(c, 7, &row->modified) && BindColumnLong(c, 8, &row->description) &&
           BindColumnLong(c, 9, &row->annotation);
}

// Clears the handles after freeing them, so a second call does nothing. A record must arrive with
// its handles null or valid; one with uninitialized handles would have garbage freed.
void FreeTexts(ProjectRecord* project) {
    for (HGLOBAL* text : {&project->description, &project->annotation}) {
        if (*text != nullptr) {
            GlobalFree(*text);
            *text = nullptr;
        }
    }
}

// Leaves out the texts and the owner's name, which take further reads. The limits 30 and 80 leave
// room for the terminator in arrays of 31 and 81.
void CopyRow(ProjectRow* row, ProjectRecord* project) {
    project->id = row->id;
    CopyStringN(project->code, row->code, 30);
    CopyStringN(project->name, row->name, 30);
    CopyStringN(project->label, row->label, 80);
    project->creationDate = DbTimestampToTime(&row->created);
    project->modificationDate = DbTimestampToTime(&row->modified);
}

// With an id of 0 the handle is not touched and stays null, as FreeTexts left it.
void ReadTexts(HWND hwnd, const ProjectRow& row, ProjectRecord* project) {
    if (row.description != 0) {
        project->description = tq::ReadModelText(hwnd, row.description);
    }
    if (row.annotation != 0) {
        project->annotation = tq::ReadModelText(hwnd, row.annotation);
    }
}

// Shared by the look-ups by code and by name: the statement decides which column is the key and
// which one comes back in other. The result 1 with *id 0 means that no row matched; other and
// *ownerId then keep what they held, so callers must test the id first.
int FindProjectBy(HWND hwnd, UINT stringId, const char* key, LONG* id, char* other, LONG* ownerId) {
    if (key == nullptr || id == nullptr || other == nullptr) {
        return 0;
    }
    *id = 0;
    Statement find(hwnd, stringId);
    Text30 text(key);
    std::int32_t found = 0, owner = 0;
    char column[31] = {};
    DbCursor c = find.get();
    if (!(find && BindParamText(c, 1, text.value) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &found) &&
          BindColumnString(c, 2, column, sizeof column) && BindColumnLong(c, 3, &owner))) {
        return 0;
    }
    if (FetchCursor(hwnd, c)) {
        *id = found;
        CopyStringN(other, column, 30);
        if (ownerId != nullptr) {
            *ownerId = owner;
        }
        return 1;
    }
    // No row is an answer; anything else that ended the fetch is an error.
    return GetLastDbStatus() == 1 ? 1 : 0;
}

// What must be known of a stored row before it is rewritten or deleted, since the long texts are
// reachable through these ids.
struct ProjectTexts {
    std::int32_t annotation = 0, description = 0, owner = 0;
};

// False for a missing row as well as for a database error; both callers stop on either.
bool ReadProjectTexts(HWND hwnd, LONG projectId, ProjectTexts* texts) {
    Statement read(hwnd, IDS_SQL_PROJ_READ_TEXTS);
    std::int32_t id = projectId;
    DbCursor c = read.get();
    return read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) &&
           BindColumnLong(c, 1, &texts->annotation) && BindColumnLong(c, 2, &texts->description) &&
           BindColumnLong(c, 3, &texts->owner) && FetchCursor(hwnd, c);
}

// The user's name, or false when the user cannot be read.
void SetText(const char* variable, const char* value) {
    SetVariable(variable, VAR_TEXT, value);
}

// The record gives up the file's name and code for the dictionary's. Nothing is written to the
// database, hence the unchanged status.
void TakeDictionaryNames(ProjectRecord* project, LONG id, const char* name, const char* code) {
    project->id = id;
    project->status = kProjectUnchanged;
    CopyStringN(project->name, name, 30);
    CopyStringN(project->code, code, 30);
}

// A project of the dictionary under another name or code: rename it after the file, or
// the file's project after it. 1 go on, 0 stop.
int ReconcileFoundProject(HWND hwnd, const RunContext* run, ProjectRecord* project, bool mayRename,
                          LONG found, const char* dictName, const char* dictCode) {
    // Set before either box opens, beside the file's own names that the caller has put in
    // @PROJNAME and @PROJCODE.
    SetText("@PROJDNAME", dictName);
    SetText("@PROJDCODE", dictCode);
    // Simulations and comparisons must not write, so they can link to the project found but not
    // rename it.
    const bool dryRun = run->mode == kRunModeSimulate || run->mode == kRunModeCompare;
    if (mayRename && !dryRun) {
        switch (ShowConfirmBox(hwnd, IDS_ASK_UPDATE_PROJECT, MB_YESNOCANCEL)) {
            case IDYES:
                // UpdateProject picks the row by this id and refuses 0; the id the file brought
                // may be 0 or belong to another project.
                project->id = found;
                project->status = kProjectUpdated;
                return UpdateProject(hwnd, project);
            case IDNO:
                TakeDictionaryNames(project, found, dictName, dictCode);
                return 1;
            default:
                return 0;
        }
    }
    // Without the right to rename, or in a dry run, the dictionary's names are the ones that can
    // win: OK accepts them and anything else stops the run.
    if (ShowConfirmBox(hwnd, IDS_ASK_LINK_PROJECT, MB_OKCANCEL) != IDOK) {
        return 0;
    }
    TakeDictionaryNames(project, found, dictName, dictCode);
    return 1;
}

int CreateMissingProject(HWND hwnd, RunContext* run, ProjectRecord* project, bool administrator) {
    // A dry run may not insert, so it cannot go on without the project.
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
        ShowInfoBox(hwnd, IDS_PROJECT_MISSING);
        return 0;
    }
    if (!administrator) {
        ShowInfoBox(hwnd, IDS_PROJECT_NOT_ALLOWED);
        return 0;
    }
    // The insert runs after a Yes and not otherwise; a refusal and a failed insert both stop the
    // run.
    if (ShowConfirmBox(hwnd, IDS_ASK_CREATE_PROJECT, MB_YESNO) != IDYES || !InsertProject(hwnd, project)) {
        return 0;
    }
    project->status = kProjectCreated;
    // A project just made holds no models, so the whole run is switched to treating its objects as
    // new. ConsolidateRedoRow, for one, then skips its search for existing rows.
    run->subMode = kRunSubModeNewModel;
    return 1;
}

}  // namespace

// The code is the key and the name comes back, in a buffer that must hold 31 characters.
int FindProjectByCode(HWND hwnd, const char* code, LONG* id, char* name, LONG* ownerId) {
    return FindProjectBy(hwnd, IDS_SQL_PROJ_FIND_BY_CODE, code, id, name, ownerId);
}

// The reverse look-up: the name is the key and the code comes back, again in 31 characters.
int FindProjectByName(HWND hwnd, const char* name, LONG* id, char* code, LONG* ownerId) {
    return FindProjectBy(hwnd, IDS_SQL_PROJ_FIND_BY_NAME, name, id, code, ownerId);
}

int ReadProjectSummary(HWND hwnd, LONG projectId, char* name, char* code, LONG* ownerId) {
    if (name == nullptr && code == nullptr) {
        return 0;
    }
    // The results are cleared before the read, so a failure leaves empty strings and owner 0
    // instead of values from an earlier call.
    if (name != nullptr) {
        name[0] = '\0';
    }
    if (code != nullptr) {
        code[0] = '\0';
    }
    if (ownerId != nullptr) {
        *ownerId = 0;
    }
    Statement read(hwnd, IDS_SQL_PROJ_READ_SUMMARY);
    std::int32_t id = projectId, owner = 0;
    // Both columns are bound to local buffers because the caller may have passed null for one of
    // them.
    char rowName[31] = {}, rowCode[31] = {};
    DbCursor c = read.get();
    if (!(read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) &&
          BindColumnString(c, 1, rowName, sizeof rowName) &&
          BindColumnString(c, 2, rowCode, sizeof rowCode) && BindColumnLong(c, 3, &owner) &&
          FetchCursor(hwnd, c))) {
        return 0;
    }
    if (name != nullptr) {
        CopyStringN(name, rowName, 30);
    }
    if (code != nullptr) {
        CopyStringN(code, rowCode, 30);
    }
    if (ownerId != nullptr) {
        *ownerId = owner;
    }
    return 1;
}

int ReadProject(HWND hwnd, LONG projectId, ProjectRecord* project, int withTexts) {
    if (project == nullptr) {
        return 0;
    }
    // Freed before the read, so a failed read leaves the record without texts while its other
    // fields stay as they were.
    FreeTexts(project);
    Statement read(hwnd, IDS_SQL_PROJ_READ);
    std::int32_t id = projectId;
    ProjectRow row;
    DbCursor c = read.get();
    if (!(read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) && BindProjectRow(c, &row) &&
          FetchCursor(hwnd, c))) {
        return 0;
    }
    CopyRow(&row, project);
    if (withTexts) {
        ReadTexts(hwnd, row, project);
    }
    tq::ReadUserName(hwnd, row.owner, project->owner);
    return 1;
}

DbCursor OpenProjectsCursor(HWND hwnd) {
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_PROJ_LIST);
    // Emptied before it is bound again, so nothing of an earlier list remains in it.
    State().row = ProjectRow{};
    if (c != 0 && ExecuteCursor(hwnd, c) && BindProjectRow(c, &State().row)) {
        return c;
    }
    // The caller gets 0 and could not close this cursor, so it is closed here.
    if (c != 0) {
        CloseCursor(c);
    }
    return 0;
}

int FetchProject(HWND hwnd, DbCursor cursor, ProjectRecord* project, int withTexts) {
    if (cursor == 0 || project == nullptr) {
        return 0;
    }
    // Lets the caller reuse one record for the whole list without leaking. To keep a text past the
    // next fetch, take its handle out of the record and set the field to null.
    FreeTexts(project);
    // The end of the list and a failed fetch both come here and both give 0. CloseProjectsCursor
    // is therefore meant for a list given up early.
    if (!FetchCursor(hwnd, cursor)) {
        project->id = project->fileNumber = 0;
        project->code[0] = project->name[0] = '\0';
        CloseCursor(cursor);
        return 0;
    }
    CopyRow(&State().row, project);
    project->fileNumber = project->id;
    // Blanked on failure, unlike in ReadProject: a record reused along the list would otherwise
    // show the previous project's owner.
    if (!tq::ReadUserName(hwnd, State().row.owner, project->owner)) {
        project->owner[0] = '\0';
    }
    if (withTexts) {
        ReadTexts(hwnd, State().row, project);
    }
    return 1;
}

void CloseProjectsCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
}

// Fills in the record's owner and id on the way, before the row is written, so after a failure
// they may already be set.
int InsertProject(HWND hwnd, ProjectRecord* project) {
    const UserRecord* user = GetActingDictionaryUser();
    if (project == nullptr || user == nullptr) {
        return 0;
    }
    CopyStringN(project->owner, user->NAME, 30);
    // A sequence id of 0 means that none could be drawn.
    std::int32_t id = NextSequenceId(hwnd, "PROJ");
    if (id == 0) {
        return 0;
    }
    project->id = id;
    std::int32_t description = 0, annotation = 0;
    // Stored before the row, because the insert needs their ids. If the insert then fails, the
    // texts are left to the rollback of the caller's transaction.
    if (!tq::StoreModelText(hwnd, kNoModel, project->description, &description) ||
        !tq::StoreModelText(hwnd, kNoModel, project->annotation, &annotation)) {
        return 0;
    }
    Statement insert(hwnd, IDS_SQL_PROJ_INSERT);
    Text30 code(project->code), name(project->name);
    char label[81];
    CopyStringN(label, project->label, 80);
    std::int32_t userId = user->id;
    // One time and one user id are each bound twice below, so a new row starts with equal creation
    // and modification dates.
    DbTimestamp now{};
    TimeToDbTimestamp(&now, GetCurrentTimeValue());
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &id) && BindParamText(c, 2, code.value) &&
           BindParamText(c, 3, name.value) && BindParamText(c, 4, label) && BindParamTimestamp(c, 5, &now) &&
           BindParamLong(c, 6, &userId) && BindParamTimestamp(c, 7, &now) && BindParamLong(c, 8, &userId) &&
           BindParamLong(c, 9, &description) && BindParamLong(c, 10, &annotation) && ExecuteCursor(hwnd, c);
}

// Replaces the names, the label and both texts of the row with this id. The old texts are deleted
// whatever the record holds, so a caller who wants to keep them must load them into the record
// first.
int UpdateProject(HWND hwnd, ProjectRecord* project) {
    if (project == nullptr || project->id == 0) {
        return 0;
    }
    // Held before its texts are read, as a model's row is.
    ProjectTexts old;
    // Otherwise another transaction could change the text ids between this read and the update,
    // and the ids deleted below would be out of date.
    if (!tq::RunStatementsForId(hwnd, {IDS_SQL_PROJ_HOLD}, project->id) ||
        !ReadProjectTexts(hwnd, project->id, &old)) {
        return 0;
    }
    // The stored owner is shown, not the acting user, who may be an administrator renaming
    // somebody else's project.
    if (!tq::ReadUserName(hwnd, old.owner, project->owner)) {
        project->owner[0] = '\0';
    }
    if (old.description != 0) {
        DeleteBlob(hwnd, old.description);
    }
    if (old.annotation != 0) {
        DeleteBlob(hwnd, old.annotation);
    }
    std::int32_t description = 0, annotation = 0;
    if (!tq::StoreModelText(hwnd, kNoModel, project->description, &description) ||
        !tq::StoreModelText(hwnd, kNoModel, project->annotation, &annotation)) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_PROJ_UPDATE);
    Text30 code(project->code), name(project->name);
    char label[81];
    CopyStringN(label, project->label, 80);
    std::int32_t userId = user->id, id = project->id;
    DbTimestamp now{};
    TimeToDbTimestamp(&now, GetCurrentTimeValue());
    DbCursor c = update.get();
    // The id is bound last, after the new values. The row count is not looked at, since
    // ReadProjectTexts has just fetched this row.
    return update && BindParamText(c, 1, code.value) && BindParamText(c, 2, name.value) &&
           BindParamText(c, 3, label) && BindParamTimestamp(c, 4, &now) && BindParamLong(c, 5, &userId) &&
           BindParamLong(c, 6, &description) && BindParamLong(c, 7, &annotation) &&
           BindParamLong(c, 8, &id) && ExecuteCursor(hwnd, c);
}

// The result 1 says that the statement ran, not that a row with this id was there.
int SetProjectOwner(HWND hwnd, LONG projectId, LONG ownerId) {
    if (projectId == 0 || ownerId == 0) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_PROJ_SET_OWNER);
    std::int32_t owner = ownerId, id = projectId;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &owner) && BindParamLong(c, 2, &id) && ExecuteCursor(hwnd, c);
}

int DeleteProject(HWND hwnd, LONG projectId) {
    if (projectId == 0) {
        return 0;
    }
    // The text ids are read first because they go with the row.
    ProjectTexts texts;
    if (!ReadProjectTexts(hwnd, projectId, &texts)) {
        return 0;
    }
    {
        Statement remove(hwnd, IDS_SQL_PROJ_DELETE);
        std::int32_t id = projectId;
        DbCursor c = remove.get();
        // A count of 0 means that the row went between the read and this delete; stopping here
        // leaves its texts alone.
        if (!(remove && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) &&
              GetCursorRowCount(hwnd, c) == 1)) {
            return 0;
        }
    }
    if (texts.description != 0) {
        DeleteBlob(hwnd, texts.description);
    }
    if (texts.annotation != 0) {
        DeleteBlob(hwnd, texts.annotation);
    }
    return 1;
}

// Tries the file's id first, then its code, then its name, and reconciles or creates if need be.
// For example, the file has "Sales" with code "SALES" and the dictionary has row 7, "Sales EU"
// with code "SALES": the code finds 7, the names differ, and the user is asked. On success the
// record holds the dictionary's id and the owner's name.
int MatchProjectForConsolidation(HWND hwnd, RunContext* run, ProjectRecord* project) {
    const UserRecord* user = GetActingDictionaryUser();
    if (run == nullptr || project == nullptr || user == nullptr) {
        return 0;
    }
    const bool administrator = user->LEVL == kAdministratorLevel;
    LONG ownerId = 0;
    char dictName[31] = {}, dictCode[31] = {};
    // The id alone proves nothing, as another dictionary may have given it to a different project;
    // name and code must match exactly too. A failed read here is no error and merely leads to the
    // look-ups.
    const bool sameRow =
        project->id != 0 && ReadProjectSummary(hwnd, project->id, dictName, dictCode, &ownerId) &&
        std::strcmp(dictName, project->name) == 0 && std::strcmp(dictCode, project->code) == 0;
    if (sameRow) {
        project->status = kProjectUnchanged;
    } else {
        // The look-up by code and a later insert need a code, so the name stands in for an empty
        // one.
        if (project->code[0] == '\0') {
            CopyStringN(project->code, project->name, 30);
        }
        LONG found = 0;
        // A match by code wins, and the name is tried when there is none. The search returns just
        // the column that was not the key, so the other one is copied from the file's project. The
        // owner is reset so that a second pass does not keep an earlier one.
        auto lookUp = [&] {
            ownerId = 0;
            if (!FindProjectByCode(hwnd, project->code, &found, dictName, &ownerId)) {
                return false;
            }
            if (found != 0) {
                CopyStringN(dictCode, project->code, 30);
            } else if (!FindProjectByName(hwnd, project->name, &found, dictCode, &ownerId)) {
                return false;
            } else if (found != 0) {
                CopyStringN(dictName, project->name, 30);
            }
            return true;
        };
        if (!lookUp()) {
            return 0;
        }
        // Another user's run may be creating the same project: once it has ended, its
        // project is found here instead of being made twice.
        if (found == 0 && run->mode != kRunModeSimulate && run->mode != kRunModeCompare &&
            (!tq::LockNewObjectKeys(hwnd, tq::NewObjectKind::Project, 0, project->name, project->code) ||
             !lookUp())) {
            return 0;
        }
        SetText("@PROJNAME", project->name);
        SetText("@PROJCODE", project->code);
        if (found != 0) {
            // The names agree, so the file's id was merely missing or different: the dictionary's
            // is taken without asking.
            if (std::strcmp(dictName, project->name) == 0 && std::strcmp(dictCode, project->code) == 0) {
                project->id = found;
                project->status = kProjectUnchanged;
            } else if (!ReconcileFoundProject(hwnd, run, project, administrator || ownerId == user->id, found,
                                              dictName, dictCode)) {
                return 0;
            }
        } else {
            if (!CreateMissingProject(hwnd, run, project, administrator)) {
                return 0;
            }
            // The look-ups left the owner at 0; InsertProject has made the acting user the owner,
            // and the test below relies on it.
            ownerId = user->id;
        }
    }
    if (ownerId == user->id) {
        CopyStringN(project->owner, user->NAME, 30);
        return 1;
    }
    if (!tq::ReadUserName(hwnd, ownerId, project->owner)) {
        // Set here as well, because a project matched by its id has not passed through the
        // assignments above.
        SetText("@PROJNAME", project->name);
        SetText("@PROJCODE", project->code);
        ShowErrorBox(hwnd, IDS_PROJECT_WITHOUT_OWNER);
        return 0;
    }
    return 1;
}

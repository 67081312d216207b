/*
 * Runs the statements that find, read, list, insert, update and delete rows of the table MODL. A
 * read binds its columns to local buffers or to one static row, and the values are copied into the
 * caller's record after a row has been fetched. Descriptions and annotations are not in the row,
 * which holds their ids: they are loaded after the row is read and stored before it is written.
 * The project list spans several calls, opened by OpenProjectModelsCursor, advanced by
 * FetchProjectModel and closed at its end or by CloseProjectModelsCursor. Deleting a model is a
 * chain of steps that stops at the first failure.
 */
#include "repository/models.h"

#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "repository/db_statement.h"
#include "repository/extended_attributes.h"
#include "repository/graphic_resources.h"
#include "repository/redo_log.h"
#include "repository/run_memberships.h"
#include "repository/run_object_rows.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace {

using tq::Statement;
using tq::Text30;

// The row the project's model cursor fetches into.
struct ModelRow {
    // `description` and `annotation` are ids of stored texts, not texts; ReadTexts turns them into
    // the record's strings.
    std::int32_t id = 0, modelClass = 0, owner = 0, description = 0, annotation = 0;
    char name[31] = {}, code[31] = {}, version[9] = {}, label[81] = {};
    DbTimestamp created{}, modified{};
};
struct ModelsState {
    ModelRow row;
    char projectName[31] = {};  // bound while the list is read
};
// Static because the list cursor keeps the addresses bound when it was opened: later fetches write
// into this row long after OpenProjectModelsCursor has returned. A second list opened meanwhile
// would reset and share it.
ModelsState& State() {
    static ModelsState state;
    return state;
}

struct ModelTexts {
    std::int32_t annotation = 0, description = 0, diagram = 0, owner = 0;
};

// False for a missing row as well as for a database error, so UpdateModel and DeleteModel both
// stop when the model does not exist.
bool ReadModelTexts(HWND hwnd, LONG modelId, ModelTexts* texts) {
    Statement read(hwnd, IDS_SQL_MODL_READ_TEXTS);
    std::int32_t id = modelId;
    DbCursor c = read.get();
    return read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) &&
           BindColumnLong(c, 1, &texts->annotation) && BindColumnLong(c, 2, &texts->description) &&
           BindColumnLong(c, 3, &texts->diagram) && BindColumnLong(c, 4, &texts->owner) &&
           FetchCursor(hwnd, c);
}

// The statement decides which column the key is compared with and which one comes back in `other`.
// Whatever it matches, it must take key, class and project in that order and select id, other
// column and owner, since the positions below are fixed.
int FindModelBy(HWND hwnd, UINT stringId, LONG projectId, LONG modelClass, const char* key, LONG* id,
                char* other, LONG* ownerId) {
    if (key == nullptr || id == nullptr || other == nullptr) {
        return 0;
    }
    *id = 0;
    Statement find(hwnd, stringId);
    Text30 text(key);
    std::int32_t cls = modelClass, project = projectId, found = 0, owner = 0;
    char column[31] = {};
    DbCursor c = find.get();
    if (!(find && BindParamText(c, 1, text.value) && BindParamLong(c, 2, &cls) &&
          BindParamLong(c, 3, &project) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &found) &&
          BindColumnString(c, 2, column, sizeof column) && BindColumnLong(c, 3, &owner))) {
        return 0;
    }
    // Without a row only *id has been set, to 0: `other` and *ownerId keep what the caller had in
    // them. With a result of 1, the caller must therefore test the id before using either.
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

// Leaves projectId, author and the two texts alone, so the callers fill what they need of these.
// The dictionary id serves as the file number too.
void CopyRow(const ModelRow& row, ModelFileHeader* model) {
    model->id = row.id;
    model->fileNumber = row.id;
    model->classId = row.modelClass;
    CopyStringN(model->name, row.name, 30);
    CopyStringN(model->code, row.code, 30);
    CopyStringN(model->version, row.version, 8);
    CopyStringN(model->label, row.label, 80);
    DbTimestamp created = row.created, modified = row.modified;
    model->creationDate = DbTimestampToTime(&created);
    model->modificationDate = DbTimestampToTime(&modified);
}

// Overwrites the record's text pointers without freeing them: both callers run FreeRecordTexts
// first, and a new caller must do the same or the old texts leak.
void ReadTexts(HWND hwnd, const ModelRow& row, ModelFileHeader* model) {
    model->description = tq::ReadModelText(hwnd, row.description);
    model->annotation = tq::ReadModelText(hwnd, row.annotation);
}

// An unreadable owner is not reported as a failure, so a model whose owner is gone can still be
// read and listed.
void TakeOwnerName(HWND hwnd, LONG ownerId, ModelFileHeader* model) {
    if (!tq::ReadUserName(hwnd, ownerId, model->author)) {
        model->author[0] = '\0';
    }
}

// Clears the status bar when it goes out of scope, so the early returns of DeleteModel leave no
// message behind. Show works without an object, but the text would then stay.
class StatusText {
public:
    StatusText() = default;
    ~StatusText() { SetStatusBarText(GetStatusBarWindow(), "", FALSE); }
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;
    static void Show(UINT stringId) { SetStatusBarTextById(GetStatusBarWindow(), stringId, FALSE); }
};

}  // namespace

int FindModelByName(HWND hwnd, LONG projectId, LONG modelClass, const char* name, LONG* id, char* code,
                    LONG* ownerId) {
    return FindModelBy(hwnd, IDS_SQL_MODL_FIND_BY_NAME, projectId, modelClass, name, id, code, ownerId);
}

int FindModelByCode(HWND hwnd, LONG projectId, LONG modelClass, const char* code, LONG* id, char* name,
                    LONG* ownerId) {
    return FindModelBy(hwnd, IDS_SQL_MODL_FIND_BY_CODE, projectId, modelClass, code, id, name, ownerId);
}

int ReadModelSummary(HWND hwnd, LONG modelId, LONG* projectId, LONG* modelClass, char* name, char* code,
                     LONG* ownerId) {
    // Refused before anything is cleared: on this path the outputs keep their old values.
    if (modelClass == nullptr || (name == nullptr && code == nullptr)) {
        return 0;
    }
    for (LONG* out : {projectId, modelClass, ownerId}) {
        if (out != nullptr) {
            *out = 0;
        }
    }
    for (char* out : {name, code}) {
        if (out != nullptr) {
            out[0] = '\0';
        }
    }
    Statement read(hwnd, IDS_SQL_MODL_READ_SUMMARY);
    std::int32_t id = modelId, project = 0, cls = 0, owner = 0;
    char rowName[31] = {}, rowCode[31] = {};
    DbCursor c = read.get();
    if (!(read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &project) &&
          BindColumnLong(c, 2, &cls) && BindColumnString(c, 3, rowName, sizeof rowName) &&
          BindColumnString(c, 4, rowCode, sizeof rowCode) && BindColumnLong(c, 5, &owner))) {
        return 0;
    }
    // The row goes through locals, so a failed fetch leaves the outputs cleared. For an id with no
    // row the caller gets 1 with class 0 and empty strings, and a class of 0 is how it can tell.
    if (!FetchCursor(hwnd, c)) {
        return GetLastDbStatus() == 1 ? 1 : 0;
    }
    if (projectId != nullptr) {
        *projectId = project;
    }
    *modelClass = cls;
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

// Unlike ReadModelSummary, gives 0 for a missing row too, so the result alone does not tell that
// case from a database error.
int ReadModel(HWND hwnd, LONG modelId, ModelFileHeader* model, int withTexts) {
    if (model == nullptr) {
        return 0;
    }
    // Done before the statement runs: even when the read then fails, the record's former texts are
    // gone, while its other fields are still as they were.
    tq::FreeRecordTexts(&model->description, &model->annotation);
    Statement read(hwnd, IDS_SQL_MODL_READ);
    std::int32_t id = modelId, project = 0;
    ModelRow row;
    DbCursor c = read.get();
    // The positions follow this statement's own select list: project first, then code in 4 and
    // name in 5. The list statement in OpenProjectModelsCursor has no project and gives name
    // before code, so the two sets of bindings cannot be swapped.
    if (!(read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &project) &&
          BindColumnLong(c, 2, &row.id) && BindColumnLong(c, 3, &row.modelClass) &&
          BindColumnString(c, 4, row.code, sizeof row.code) &&
          BindColumnString(c, 5, row.name, sizeof row.name) &&
          BindColumnString(c, 6, row.version, sizeof row.version) && BindColumnLong(c, 7, &row.description) &&
          BindColumnLong(c, 8, &row.annotation) && BindColumnString(c, 9, row.label, sizeof row.label) &&
          BindColumnTimestamp(c, 10, &row.created) && BindColumnLong(c, 11, &row.owner) &&
          BindColumnTimestamp(c, 12, &row.modified) && FetchCursor(hwnd, c))) {
        return 0;
    }
    model->projectId = project;
    CopyRow(row, model);
    TakeOwnerName(hwnd, row.owner, model);
    if (withTexts) {
        ReadTexts(hwnd, row, model);
    }
    return 1;
}

DbCursor OpenProjectModelsCursor(HWND hwnd, const char* projectName) {
    if (projectName == nullptr) {
        return 0;
    }
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_MODL_LIST_PROJECT);
    State() = ModelsState{};
    char* name = State().projectName;
    // Copied because the parameter is bound by address: the static copy outlives this call, which
    // the caller's string may not.
    CopyStringN(name, projectName, 30);
    ModelRow& row = State().row;
    if (c != 0 && BindParamText(c, 1, name) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &row.id) &&
        BindColumnLong(c, 2, &row.modelClass) && BindColumnString(c, 3, row.name, sizeof row.name) &&
        BindColumnString(c, 4, row.code, sizeof row.code) &&
        BindColumnString(c, 5, row.version, sizeof row.version) && BindColumnTimestamp(c, 6, &row.created) &&
        BindColumnLong(c, 7, &row.owner) && BindColumnTimestamp(c, 8, &row.modified) &&
        BindColumnLong(c, 9, &row.description) && BindColumnLong(c, 10, &row.annotation) &&
        BindColumnString(c, 11, row.label, sizeof row.label)) {
        // Left open for the caller, who fetches until 0 or closes it early.
        return c;
    }
    // A cursor that could not be bound or executed is closed here, so a result of 0 leaves the
    // caller nothing to close.
    if (c != 0) {
        CloseCursor(c);
    }
    return 0;
}

int FetchProjectModel(HWND hwnd, DbCursor cursor, ModelFileHeader* model, int withTexts) {
    if (cursor == 0 || model == nullptr) {
        return 0;
    }
    tq::FreeRecordTexts(&model->description, &model->annotation);
    // The end of the list and a failed fetch end the same way. The cursor is closed after either,
    // so the caller must not fetch from it or close it again.
    if (!FetchCursor(hwnd, cursor)) {
        model->id = model->fileNumber = 0;
        model->name[0] = model->code[0] = model->author[0] = '\0';
        CloseCursor(cursor);
        return 0;
    }
    // The list does not select the project's id: the record's projectId stays as the caller set
    // it.
    CopyRow(State().row, model);
    TakeOwnerName(hwnd, State().row.owner, model);
    if (withTexts) {
        ReadTexts(hwnd, State().row, model);
    }
    return 1;
}

// For a list left before its end; FetchProjectModel has already closed one that was read through.
void CloseProjectModelsCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
}

int InsertModel(HWND hwnd, ModelFileHeader* model) {
    if (model == nullptr) {
        return 0;
    }
    // The id comes first because the texts are stored under it.
    std::int32_t id = NextSequenceId(hwnd, "MODL");
    if (id == 0) {
        return 0;
    }
    // Set before the remaining steps, so after a failure the record may carry an id that no row
    // has. A result of 0 means the id must not be used.
    model->id = id;
    std::int32_t description = 0, annotation = 0;
    // The texts precede the row because the insert binds the ids they are given here.
    if (!tq::StoreModelText(hwnd, id, model->description, &description) ||
        !tq::StoreModelText(hwnd, id, model->annotation, &annotation)) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (user == nullptr) {
        return 0;
    }
    CopyStringN(model->author, user->NAME, 30);
    Statement insert(hwnd, IDS_SQL_MODL_INSERT);
    Text30 name(model->name), code(model->code);
    char version[9], label[81];
    CopyStringN(version, model->version, 8);
    CopyStringN(label, model->label, 80);
    // A new row's creation and last change share one time and one user, which is why `now` and
    // `userId` are each bound twice below.
    std::int32_t project = model->projectId, cls = model->classId, userId = user->id;
    DbTimestamp now{};
    TimeToDbTimestamp(&now, GetCurrentTimeValue());
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &project) && BindParamLong(c, 3, &cls) &&
           BindParamText(c, 4, name.value) && BindParamText(c, 5, code.value) &&
           BindParamText(c, 6, version) && BindParamLong(c, 7, &description) &&
           BindParamLong(c, 8, &annotation) && BindParamText(c, 9, label) &&
           BindParamTimestamp(c, 10, &now) && BindParamLong(c, 11, &userId) &&
           BindParamTimestamp(c, 12, &now) && BindParamLong(c, 13, &userId) && ExecuteCursor(hwnd, c);
}

// Texts are replaced, not edited. If the row names description 120, blob 120 is deleted, the
// record's text is stored under a new id, say 345, and the row is updated to 345. The old texts go
// whatever the record holds, so a record read without its texts must be given them before it is
// passed here.
int UpdateModel(HWND hwnd, ModelFileHeader* model, int withAuthor) {
    if (model == nullptr || model->id == 0) {
        return 0;
    }
    // The row is held before its texts are read: a run that waits there for another user's
    // reads the texts that run left, and none of them stays behind, named by no row.
    ModelTexts old;
    if (!tq::RunStatementsForId(hwnd, {IDS_SQL_MODL_HOLD}, model->id) ||
        !ReadModelTexts(hwnd, model->id, &old)) {
        return 0;
    }
    // The owner comes from the row just read; the update itself binds the acting user, not this
    // owner.
    if (withAuthor) {
        TakeOwnerName(hwnd, old.owner, model);
    }
    // An id of 0 means the row has no such text.
    if (old.description != 0) {
        DeleteBlob(hwnd, old.description);
    }
    if (old.annotation != 0) {
        DeleteBlob(hwnd, old.annotation);
    }
    std::int32_t description = 0, annotation = 0;
    if (!tq::StoreModelText(hwnd, model->id, model->description, &description) ||
        !tq::StoreModelText(hwnd, model->id, model->annotation, &annotation)) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    Statement update(hwnd, IDS_SQL_MODL_UPDATE);
    Text30 name(model->name), code(model->code);
    char version[9], label[81];
    CopyStringN(version, model->version, 8);
    CopyStringN(label, model->label, 80);
    std::int32_t userId = user ? user->id : 0, id = model->id;
    DbTimestamp now{};
    TimeToDbTimestamp(&now, GetCurrentTimeValue());
    DbCursor c = update.get();
    return update && BindParamText(c, 1, name.value) && BindParamText(c, 2, code.value) &&
           BindParamText(c, 3, version) && BindParamLong(c, 4, &description) &&
           BindParamLong(c, 5, &annotation) && BindParamText(c, 6, label) && BindParamTimestamp(c, 7, &now) &&
           BindParamLong(c, 8, &userId) && BindParamLong(c, 9, &id) && ExecuteCursor(hwnd, c);
}

int SetModelOwner(HWND hwnd, LONG modelId, LONG ownerId) {
    if (modelId == 0 || ownerId == 0) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_MODL_SET_OWNER);
    std::int32_t owner = ownerId, id = modelId;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &owner) && BindParamLong(c, 2, &id) && ExecuteCursor(hwnd, c);
}

int DeleteModel(HWND hwnd, LONG modelId) {
    ModelTexts texts;
    // The read serves as a test that the row exists: an unknown model gives 0 before anything is
    // deleted. The text ids are not needed, as DeleteModelBlobs works by the model's id.
    if (modelId == 0 || !ReadModelTexts(hwnd, modelId, &texts)) {
        return 0;
    }
    StatusText status;
    // The conditions run left to right and stop at the first failure, so a 0 can leave the row
    // deleted and the rest in place until the caller rolls back.
    if (!tq::RunStatementsForId(hwnd, {IDS_SQL_MODL_DELETE}, modelId) ||
        !DeleteModelExtAttributes(hwnd, modelId) || !DeleteModelRedo(hwnd, modelId) ||
        !DeleteModelResources(hwnd, modelId)) {
        return 0;
    }
    StatusText::Show(IDS_STATUS_DELETING_SUBMODELS);
    // Comes before the deletes, so it has been done even if one of them fails.
    tq::ForgetRunMemberships(modelId);
    if (!tq::RunStatementsForId(hwnd, {IDS_SQL_SUBO_DELETE_MODEL, IDS_SQL_SUBM_DELETE_MODEL}, modelId) ||
        !DeleteModelBlobs(hwnd, modelId)) {
        return 0;
    }
    StatusText::Show(IDS_STATUS_DELETING_OBJECTS);
    // As with the memberships, dropped before the rows themselves are deleted. The objects go
    // last, and their delete gives the result of the whole.
    tq::ForgetRunObjectRows(modelId);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_OBJT_DELETE_MODEL}, modelId);
}

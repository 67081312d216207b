#include "repository/generic_objects.h"

#include <cstring>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "repository/db_statement.h"
#include "repository/model_lookups.h"
#include "repository/run_deletions.h"
#include "repository/run_memberships.h"
#include "repository/run_object_rows.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace {

struct GenericObjectState {
    tq::RunStamp stamp{0, 0};
    int logging = 1;
    LONG provisional = kFirstProvisionalId;
    long inserted = 0;
};

GenericObjectState g_objects;

using tq::Statement;
using tq::Text30;

DbTimestamp StampTime() {
    DbTimestamp when{};
    TimeToDbTimestamp(&when, g_objects.stamp.time);
    return when;
}

// The text ids of a row: 1, kObjectRowGone when there is no row, 0 on an error.
int ReadTexts(HWND hwnd, LONG objectId, std::int32_t* annotation, std::int32_t* description) {
    Statement read(hwnd, IDS_SQL_OBJT_READ_TEXTS);
    std::int32_t id = objectId;
    *annotation = *description = 0;
    if (!(read && BindParamLong(read.get(), 1, &id) && ExecuteCursor(hwnd, read.get()) &&
          BindColumnLong(read.get(), 1, annotation) && BindColumnLong(read.get(), 2, description))) {
        return 0;
    }
    if (!FetchCursor(hwnd, read.get())) {
        return GetLastDbStatus() == 1 ? tq::kObjectRowGone : 0;
    }
    return 1;
}

// The same; 0 when there is no row or on an error.
int ReadTextIds(HWND hwnd, LONG objectId, std::int32_t* annotation, std::int32_t* description) {
    return ReadTexts(hwnd, objectId, annotation, description) == 1 ? 1 : 0;
}

// What a row about to be updated holds: its text ids and its stamp.
struct RowBeforeUpdate {
    std::int32_t annotation = 0;
    std::int32_t description = 0;
    TimeValue modified = 0;
    std::int32_t modifiedBy = 0;
};

// 1 with the row, kObjectRowGone when there is none, 0 on an error. Where runs write side by
// side the read holds the row until the run ends, so that the stamp it gives is the one the
// update writes over: read alone, it gave the stamp from before another user's change not yet
// committed, and the update then waited for that change and wrote over it unasked.
int ReadRowBeforeUpdate(HWND hwnd, LONG objectId, RowBeforeUpdate* row) {
    Statement read(
        hwnd, tq::DbTakesConcurrentWriters() ? IDS_SQL_OBJT_HOLD_FOR_UPDATE : IDS_SQL_OBJT_READ_FOR_UPDATE);
    std::int32_t id = objectId;
    DbTimestamp when{};
    bool ok = read && BindParamLong(read.get(), 1, &id) && ExecuteCursor(hwnd, read.get()) &&
              BindColumnLong(read.get(), 1, &row->annotation) &&
              BindColumnLong(read.get(), 2, &row->description) && BindColumnTimestamp(read.get(), 3, &when) &&
              BindColumnLong(read.get(), 4, &row->modifiedBy);
    if (!ok) {
        return 0;
    }
    if (!FetchCursor(hwnd, read.get())) {
        return GetLastDbStatus() == 1 ? tq::kObjectRowGone : 0;
    }
    row->modified = DbTimestampToTime(&when);
    return 1;
}

tq::RunObjectRow WrittenRow(const ObjectHeader* object, std::int32_t annotation, std::int32_t description) {
    tq::RunObjectRow row;
    row.id = object->id;
    CopyStringN(row.name, object->name, 30);
    CopyStringN(row.code, object->code, 30);
    row.modified = g_objects.stamp.time;
    row.modifiedBy = g_objects.stamp.userId;
    row.annotation = annotation;
    row.description = description;
    row.numr = object->numr;
    return row;
}

// The row's new values with its new text ids; with `expected`, only while the row still holds
// those old text ids. The rows written (1 or 0: none, or no longer, holds the id), or -1 on an
// error.
int WriteUpdate(HWND hwnd, const ObjectHeader* object, std::int32_t annotation, std::int32_t description,
                const std::int32_t* expected) {
    Statement update(hwnd, expected != nullptr ? IDS_SQL_OBJT_UPDATE_IF_TEXTS : IDS_SQL_OBJT_UPDATE);
    Text30 name(object->name), code(object->code);
    std::int32_t id = object->id, numr = object->numr, user = g_objects.stamp.userId;
    std::int32_t oldAnnotation = expected != nullptr ? expected[0] : 0;
    std::int32_t oldDescription = expected != nullptr ? expected[1] : 0;
    DbTimestamp when = StampTime();
    DbCursor c = update.get();
    const bool executed = update && BindParamText(c, 1, name.value) && BindParamText(c, 2, code.value) &&
                          BindParamLong(c, 3, &description) && BindParamLong(c, 4, &annotation) &&
                          BindParamLong(c, 5, &numr) && BindParamTimestamp(c, 6, &when) &&
                          BindParamLong(c, 7, &user) && BindParamLong(c, 8, &id) &&
                          (expected == nullptr ||
                           (BindParamLong(c, 9, &oldAnnotation) && BindParamLong(c, 10, &oldDescription))) &&
                          ExecuteCursor(hwnd, c);
    if (!executed) {
        return -1;
    }
    return GetCursorRowCount(hwnd, c) == 1 ? 1 : 0;
}

// Texts stored for a row that turned out to be gone go too.
void DropStoredText(HWND hwnd, std::int32_t id, bool kept) {
    if (id != 0 && !kept) {
        DeleteBlob(hwnd, id);
    }
}

// An update over the row's old text ids: read just before, or read with its class by the run
// (`checked`: then the update writes only while the row still holds them, and reads them
// itself when someone changed them since). A text the row holds already is kept as it is.
// 1 written, 0 on an error, kObjectRowGone when someone deleted the row meanwhile: nothing
// is then written, and the run forgets the row.
int UpdateRow(HWND hwnd, LONG modelId, ObjectHeader* object, std::int32_t oldAnnotation,
              std::int32_t oldDescription, bool checked) {
    bool keepDescription =
        oldDescription != 0 && tq::StoredTextHolds(hwnd, modelId, oldDescription, object->description);
    bool keepAnnotation =
        oldAnnotation != 0 && tq::StoredTextHolds(hwnd, modelId, oldAnnotation, object->annotation);
    std::int32_t description = keepDescription ? oldDescription : 0;
    std::int32_t annotation = keepAnnotation ? oldAnnotation : 0;
    if ((!keepDescription && !tq::StoreModelText(hwnd, modelId, object->description, &description)) ||
        (!keepAnnotation && !tq::StoreModelText(hwnd, modelId, object->annotation, &annotation))) {
        return 0;
    }
    const std::int32_t expected[] = {oldAnnotation, oldDescription};
    int written = WriteUpdate(hwnd, object, annotation, description, checked ? expected : nullptr);
    if (written == 0 && checked) {
        const int read = ReadTexts(hwnd, object->id, &oldAnnotation, &oldDescription);
        if (read == 0) {
            return 0;
        }
        if (read == 1) {
            // The texts kept were the row's when the run read it, no longer: stored anew.
            if ((keepDescription && !tq::StoreModelText(hwnd, modelId, object->description, &description)) ||
                (keepAnnotation && !tq::StoreModelText(hwnd, modelId, object->annotation, &annotation))) {
                return 0;
            }
            keepDescription = keepAnnotation = false;
            written = WriteUpdate(hwnd, object, annotation, description, nullptr);
        }
    }
    if (written == 0) {
        DropStoredText(hwnd, description, keepDescription);
        DropStoredText(hwnd, annotation, keepAnnotation);
        tq::NoteRunObjectDeleted(object->id);
        return tq::kObjectRowGone;
    }
    if (written != 1) {
        return 0;
    }
    // The old texts go once the row no longer names them.
    if (oldDescription != 0 && !keepDescription) {
        DeleteBlob(hwnd, oldDescription);
    }
    if (oldAnnotation != 0 && !keepAnnotation) {
        DeleteBlob(hwnd, oldAnnotation);
    }
    tq::NoteRunObjectWritten(modelId, object->classId, WrittenRow(object, annotation, description));
    return 1;
}

// The statement's look-up itself: 1 with *id 0 for no row, 0 on an error.
int FindObjectInDictionary(HWND hwnd, UINT stringId, LONG modelId, LONG classId, const char* key, LONG* id,
                           char* other) {
    Statement find(hwnd, stringId);
    Text30 text(key);
    std::int16_t clss = static_cast<std::int16_t>(classId);
    std::int32_t model = modelId, found = 0;
    char column[31] = {};
    bool ok = find && BindParamText(find.get(), 1, text.value) && BindParamShort(find.get(), 2, &clss) &&
              BindParamLong(find.get(), 3, &model) && ExecuteCursor(hwnd, find.get()) &&
              BindColumnLong(find.get(), 1, &found) && BindColumnString(find.get(), 2, column, sizeof column);
    if (!ok) {
        return 0;
    }
    if (FetchCursor(hwnd, find.get())) {
        *id = found;
        CopyStringN(other, column, 30);
        return 1;
    }
    // No row is an answer; anything else that ended the fetch is an error.
    return GetLastDbStatus() == 1 ? 1 : 0;
}

int FindObjectBy(HWND hwnd, UINT stringId, LONG modelId, LONG classId, const char* key, LONG* id,
                 char* other) {
    if (key == nullptr || key[0] == '\0' || id == nullptr || other == nullptr) {
        return 0;
    }
    *id = 0;
    // A run that writes has the model's rows of the class in memory, kept up with its writes.
    tq::RunObjectRow row;
    const tq::RunRowAnswer answer = stringId == IDS_SQL_OBJT_FIND_BY_CODE
                                        ? tq::FindRunObjectRowByCode(hwnd, modelId, classId, key, &row)
                                        : tq::FindRunObjectRowByName(hwnd, modelId, classId, key, &row);
    if (answer != tq::RunRowAnswer::Unanswered) {
        if (answer == tq::RunRowAnswer::Found) {
            *id = row.id;
            CopyStringN(other, stringId == IDS_SQL_OBJT_FIND_BY_CODE ? row.name : row.code, 30);
        }
        return 1;
    }
    // A comparison has the model's keys of the class in memory.
    const char* columns = stringId == IDS_SQL_OBJT_FIND_BY_CODE ? "itc" : "ict";
    if (const auto* rows =
            tq::FindModelRows(hwnd, IDS_SQL_OBJT_LIST_CLASS_NAMES, {modelId, classId}, columns, {{0, key}})) {
        if (!rows->empty()) {
            *id = rows->front().id;
            CopyStringN(other, rows->front().text.c_str(), 30);
        }
        return 1;
    }
    return FindObjectInDictionary(hwnd, stringId, modelId, classId, key, id, other);
}

int DeleteRowsOf(HWND hwnd, UINT stringId, LONG objectId) {
    Statement remove(hwnd, stringId);
    std::int32_t id = objectId;
    return remove && BindParamLong(remove.get(), 1, &id) && ExecuteCursor(hwnd, remove.get());
}

// The rest of a delete, once the row's text ids are known.
int DeleteRow(HWND hwnd, LONG objectId, std::int32_t annotation, std::int32_t description) {
    if (!DeleteRowsOf(hwnd, IDS_SQL_OBJT_DELETE, objectId)) {
        return 0;
    }
    tq::NoteRunObjectDeleted(objectId);
    tq::NoteRunObjectDeletion(objectId);
    if (annotation != 0) {
        DeleteBlob(hwnd, annotation);
    }
    if (description != 0) {
        DeleteBlob(hwnd, description);
    }
    tq::NoteRunMembershipsOfObjectDeleted(objectId);
    tq::NoteRunRowsOfObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL, objectId);
    int memberships = DeleteRowsOf(hwnd, IDS_SQL_SUBO_DELETE_OBJECT, objectId);
    int values = DeleteRowsOf(hwnd, IDS_SQL_EXAV_DELETE_OBJECT, objectId);
    return memberships && values;
}

}  // namespace

int StartConsolidationRun(HWND, LONG) {
    const UserRecord* user = GetActingDictionaryUser();
    g_objects.stamp.userId = user ? user->id : 0;
    g_objects.stamp.time = GetCurrentTimeValue();
    g_objects.provisional = kFirstProvisionalId;
    return 1;
}

int SetObjectLogging(int flag) {
    int previous = g_objects.logging;
    g_objects.logging = flag;
    return previous;
}

int FindObjectByCode(HWND hwnd, LONG modelId, LONG classId, const char* code, LONG* id, char* name) {
    return FindObjectBy(hwnd, IDS_SQL_OBJT_FIND_BY_CODE, modelId, classId, code, id, name);
}

int FindObjectByName(HWND hwnd, LONG modelId, LONG classId, const char* name, LONG* id, char* code) {
    return FindObjectBy(hwnd, IDS_SQL_OBJT_FIND_BY_NAME, modelId, classId, name, id, code);
}

int ReadObjectStamp(HWND hwnd, LONG modelId, LONG classId, LONG objectId, char* name, char* code,
                    TimeValue* modified, LONG* modifiedBy) {
    if (name == nullptr || code == nullptr) {
        return 0;
    }
    tq::RunObjectRow row;
    const bool stamp = modified != nullptr || modifiedBy != nullptr;
    switch (stamp ? tq::FindRunObjectStamp(hwnd, modelId, classId, objectId, &row)
                  : tq::FindRunObjectRow(hwnd, modelId, classId, objectId, &row)) {
        case tq::RunRowAnswer::Found:
            CopyStringN(name, row.name, 30);
            CopyStringN(code, row.code, 30);
            if (modified != nullptr) {
                *modified = row.modified;
            }
            if (modifiedBy != nullptr) {
                *modifiedBy = row.modifiedBy;
            }
            return 1;
        case tq::RunRowAnswer::NotFound:
            return 0;
        default:
            break;
    }
    Statement read(hwnd, IDS_SQL_OBJT_READ_STAMP);
    std::int32_t id = objectId, model = modelId, user = 0;
    std::int16_t clss = static_cast<std::int16_t>(classId);
    char rowName[31] = {}, rowCode[31] = {};
    DbTimestamp when{};
    bool ok = read && BindParamLong(read.get(), 1, &id) && BindParamShort(read.get(), 2, &clss) &&
              BindParamLong(read.get(), 3, &model) && ExecuteCursor(hwnd, read.get()) &&
              BindColumnString(read.get(), 1, rowName, sizeof rowName) &&
              BindColumnString(read.get(), 2, rowCode, sizeof rowCode) &&
              BindColumnTimestamp(read.get(), 3, &when) && BindColumnLong(read.get(), 4, &user) &&
              FetchCursor(hwnd, read.get());
    if (!ok) {
        return 0;
    }
    CopyStringN(name, rowName, 30);
    CopyStringN(code, rowCode, 30);
    if (modified != nullptr) {
        *modified = DbTimestampToTime(&when);
    }
    if (modifiedBy != nullptr) {
        *modifiedBy = user;
    }
    return 1;
}

int InsertObject(HWND hwnd, LONG modelId, ObjectHeader* object) {
    if (object == nullptr) {
        return 0;
    }
    std::int32_t description = 0, annotation = 0;
    if (!tq::StoreModelText(hwnd, modelId, object->description, &description) ||
        !tq::StoreModelText(hwnd, modelId, object->annotation, &annotation)) {
        return 0;
    }
    std::int32_t id = NextSequenceId(hwnd, "OBJT");
    if (id == 0) {
        return 0;
    }
    object->id = id;
    Statement insert(hwnd, IDS_SQL_OBJT_INSERT);
    std::int16_t clss = static_cast<std::int16_t>(object->classId);
    Text30 name(object->name), code(object->code);
    std::int32_t model = modelId, numr = object->numr, user = g_objects.stamp.userId;
    DbTimestamp when = StampTime();
    DbCursor c = insert.get();
    const bool inserted =
        insert && BindParamLong(c, 1, &id) && BindParamShort(c, 2, &clss) &&
        BindParamText(c, 3, name.value) && BindParamText(c, 4, code.value) && BindParamLong(c, 5, &model) &&
        BindParamLong(c, 6, &description) && BindParamLong(c, 7, &annotation) && BindParamLong(c, 8, &numr) &&
        BindParamTimestamp(c, 9, &when) && BindParamLong(c, 10, &user) && BindParamTimestamp(c, 11, &when) &&
        BindParamLong(c, 12, &user) && ExecuteCursor(hwnd, c);
    if (inserted) {
        ++g_objects.inserted;
        tq::NoteRunObjectWritten(modelId, object->classId, WrittenRow(object, annotation, description));
    }
    return inserted ? 1 : 0;
}

long InsertedObjectCount() {
    return g_objects.inserted;
}

int UpdateObject(HWND hwnd, LONG modelId, ObjectHeader* object) {
    return tq::UpdateObjectIfPresent(hwnd, modelId, object) == 1 ? 1 : 0;
}

int DeleteObject(HWND hwnd, LONG objectId) {
    std::int32_t annotation = 0, description = 0;
    if (!ReadTextIds(hwnd, objectId, &annotation, &description)) {
        return 0;
    }
    return DeleteRow(hwnd, objectId, annotation, description);
}

int DeleteDictionaryObjectsBySelect(HWND hwnd, UINT stringId, LONG parameter, DeleteObjectCallback callback) {
    std::vector<std::int32_t> ids;
    bool listed;
    {
        Statement select(hwnd, stringId);
        std::int32_t value = parameter, id = 0;
        listed = select && BindParamLong(select.get(), 1, &value) && ExecuteCursor(hwnd, select.get()) &&
                 BindColumnLong(select.get(), 1, &id);
        while (listed && FetchCursor(hwnd, select.get())) {
            ids.push_back(id);
        }
        listed = listed && GetLastDbStatus() == 1;
    }
    // Within a run the dependants wait until it has read every row that may move them.
    if (!listed || tq::DeferDependants(stringId, parameter, callback, ids)) {
        return listed ? 1 : 0;
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < ids.size(); ++i) {
        // One the run deleted already, with another object it named, has nothing left to go.
        if (!tq::WasObjectDeletedByRun(ids[i])) {
            ok = DeleteObject(hwnd, ids[i]) && (callback == nullptr || callback(hwnd, ids[i]));
        }
    }
    return ok ? 1 : 0;
}

namespace tq {

int UpdateObjectIfPresent(HWND hwnd, LONG modelId, ObjectHeader* object) {
    if (object == nullptr) {
        return 0;
    }
    // A run reads the row with its class: its text ids are known, unless someone changed them
    // since, which the update itself tells.
    RunObjectRow known;
    if (FindRunObjectRow(hwnd, modelId, object->classId, object->id, &known) == RunRowAnswer::Found) {
        return UpdateRow(hwnd, modelId, object, known.annotation, known.description, true);
    }
    std::int32_t oldAnnotation = 0, oldDescription = 0;
    const int read = ReadTexts(hwnd, object->id, &oldAnnotation, &oldDescription);
    if (read == kObjectRowGone) {
        NoteRunObjectDeleted(object->id);
    }
    if (read != 1) {
        return read;
    }
    return UpdateRow(hwnd, modelId, object, oldAnnotation, oldDescription, false);
}

int UpdateObjectIfStamped(HWND hwnd, LONG modelId, ObjectHeader* object, TimeValue* modified,
                          LONG* modifiedBy) {
    if (object == nullptr || modified == nullptr || modifiedBy == nullptr) {
        return 0;
    }
    RowBeforeUpdate row;
    const int read = ReadRowBeforeUpdate(hwnd, object->id, &row);
    if (read == kObjectRowGone) {
        NoteRunObjectDeleted(object->id);
    }
    if (read != 1) {
        return read;
    }
    if (row.modified != *modified || row.modifiedBy != *modifiedBy) {
        *modified = row.modified;
        *modifiedBy = row.modifiedBy;
        return kObjectRowChanged;
    }
    return UpdateRow(hwnd, modelId, object, row.annotation, row.description, false);
}

int DeleteObjectIfPresent(HWND hwnd, LONG objectId) {
    std::int32_t annotation = 0, description = 0;
    const int read = ReadTexts(hwnd, objectId, &annotation, &description);
    return read == 1 ? DeleteRow(hwnd, objectId, annotation, description) : read;
}

RunStamp CurrentRunStamp() {
    return g_objects.stamp;
}

int IsObjectLoggingOn() {
    return g_objects.logging;
}

LONG NextProvisionalId() {
    return g_objects.provisional++;
}

void ResetGenericObjectState() {
    g_objects = GenericObjectState{};
}

}  // namespace tq

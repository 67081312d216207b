/*
 * Stores and reads a model's constants, extended attributes and attribute values in the dictionary
 * database. Look-ups try the model's rows already read for the run and fall back to a query when
 * those cannot answer; updates and deletes note what they touch before they run, so that such rows
 * are asked of the dictionary again. Inserts take their id from a sequence and leave it in the
 * caller's record. A list is opened, then fetched until 0; a failed open and the fetch that finds
 * no row close the cursor themselves. Fetched rows pass through one static state, so only one list
 * of each kind can be open at a time.
 */
#include "repository/extended_attributes.h"

#include <cstdio>
#include <memory>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/date_time.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "repository/db_statement.h"
#include "repository/model_lookups.h"
#include "resources/repository_ids.h"

namespace {

using tq::Statement;

// Fetch target for a value: the row's two ids stay beside the record because
// FetchExtAttributeValue hands them out through parameters of their own.
struct ValueRow {
    ExtAttributeValueRecord record;
    std::int32_t attribute;
    std::int32_t object;
};

// What each kind's cursor fetches into; the model id stays bound until the execute.
struct ExtAttributeRowState {
    // Each buffer is made by its kind's open and released by its close. The bound columns point
    // into it, so it must live as long as the cursor is fetched from; a null one tells the fetch
    // that no list is open.
    std::unique_ptr<ConstantRecord> constant;
    std::unique_ptr<ExtAttributeRecord> attribute;
    std::unique_ptr<ValueRow> value;
    std::int16_t attributeClass = 0;  // 16 bits in the dictionary, 32 in the record
    // One slot per kind (0 constants, 1 attributes, 2 values), so lists of different kinds can be
    // open together without overwriting each other's model.
    std::int32_t model[3] = {};
    // One flag for all three kinds: an open clears it and the fetch that finds no row sets it, so
    // it has to be read before another list is opened.
    bool endedInError = false;
};
ExtAttributeRowState& Rows() {
    static ExtAttributeRowState rows;
    return rows;
}

// The time and the acting user of a write.
struct Stamp {
    // Time and user are taken once per write, so the two time and two user parameters of an insert
    // get equal values. Without an acting user the id written is 0.
    Stamp() {
        TimeToDbTimestamp(&when, GetCurrentTimeValue());
        const UserRecord* acting = GetActingDictionaryUser();
        user = acting ? acting->id : 0;
    }
    DbTimestamp when{};
    std::int32_t user = 0;
};

// A file's id of another model's row reads as missing: the run would write over that model.
int RowExists(HWND hwnd, UINT stringId, LONG modelId, LONG id) {
    Statement find(hwnd, stringId);
    // LONG and int32_t are different types to the compiler though both have 32 bits on Windows, so
    // ids are copied before their addresses are bound.
    std::int32_t key = id, model = modelId, one = 0;
    DbCursor c = find.get();
    // The chain stops at the first step that fails. A failed query gives 0 just as a missing row
    // does, so a caller cannot tell the two apart here.
    return find && BindParamLong(c, 1, &key) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c) &&
                   BindColumnLong(c, 1, &one) && FetchCursor(hwnd, c)
               ? 1
               : 0;
}

// Runs a prepared lookup whose result is an id and an 80-character value.
int FetchIdAndValue(HWND hwnd, DbCursor c, LONG* id, char* value) {
    std::int32_t found = 0;
    // 80 characters and the terminator. The row is fetched into locals, so the caller's outputs
    // stay cleared unless a row really arrives.
    char text[81] = {};
    if (!(ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &found) &&
          BindColumnString(c, 2, text, sizeof text))) {
        return 0;
    }
    if (FetchCursor(hwnd, c)) {
        *id = found;
        CopyStringN(value, text, 80);
        return 1;
    }
    // Status 1 means the rows ran out, not an error: the answer is then 1 with the id still 0, "no
    // such key". Any other status gives 0, so a caller does not take a failed query for a missing
    // key.
    return GetLastDbStatus() == 1 ? 1 : 0;
}

// Runs before each look-up by key, so that a result of 1 with id 0 can be read as "not found".
void ClearKeyResult(LONG* id, char* value) {
    *id = 0;
    value[0] = '\0';
}

// Lists the model's rows, or a single one when rowId is not 0: column "CNST" with rowId 42 adds
// the clause "CNST=42". The cursor comes back executed but with no columns bound; the caller binds
// them before the first fetch. model points to storage of the caller that must outlast this call's
// execute.
DbCursor OpenFiltered(HWND hwnd, UINT stringId, const char* column, LONG rowId, std::int32_t* model) {
    // Only a number goes into the statement's text; everything else is a parameter.
    char clause[48] = {};
    if (rowId != 0) {
        // The longest clause, a four-letter column with -2147483648, takes 16 of the 48
        // characters.
        std::snprintf(clause, sizeof clause, "%s=%ld", column, static_cast<long>(rowId));
    }
    DbCursor c = AllocateCursor(hwnd);
    if (c != 0 && PrepareCursorWithClause(c, stringId, rowId != 0 ? clause : nullptr) &&
        BindParamLong(c, 1, model) && ExecuteCursor(hwnd, c)) {
        return c;
    }
    // The caller gets only 0 back and could not close a cursor that was allocated but failed
    // later.
    if (c != 0) {
        CloseCursor(c);
    }
    return 0;
}

// A run asks for its model's constants, attributes and values row by row, by id or by key.
// While a look-up scope lives, the model's rows of each table, read once, answer those
// asks; a row the run has since updated or deleted is asked of the dictionary again, as is
// a key the rows lack while the run writes (tq::FindUnwrittenModelRow).

// The answer of a look-up by key from the model's rows: 1 answered (found or not), 0 asked
// of the dictionary.
int AnswerFromModelRows(const tq::LookupRow* row, bool none, LONG* id, char* value) {
    if (row != nullptr) {
        *id = row->id;
        CopyStringN(value, row->text.c_str(), 80);
        return 1;
    }
    // With none set, the rows are known to lack the key, and the outputs stay as ClearKeyResult
    // left them: id 0 and an empty value.
    return none ? 1 : 0;
}

// The row of the id among the model's rows (a run's own id, so its model is the run's), or
// null when they do not hold it as the run left it.
const tq::LookupRow* FindInModelRows(HWND hwnd, UINT keys, LONG modelId, const char* columns, LONG id) {
    // The value of none is dropped: whether the rows lack the id or could not be used, null sends
    // the caller on to the query.
    bool none = false;
    // A row written in this run is ruled out first, as the rows read earlier would still show its
    // old state.
    return id != 0 && !tq::WasRunRowWritten(keys, id)
               ? tq::FindUnwrittenModelRow(hwnd, keys, modelId, columns, {{id}}, &none)
               : nullptr;
}

// False says only that the rows cannot answer, not that the dictionary lacks the id.
bool ExistsInModelRows(HWND hwnd, UINT keys, LONG modelId, const char* columns, LONG id) {
    return FindInModelRows(hwnd, keys, modelId, columns, id) != nullptr;
}

// Whether a list ended at its last row.
void EndList(DbCursor) {
    // Reads the status left by the fetch that found no row, so it has to run before the cursor is
    // closed.
    Rows().endedInError = GetLastDbStatus() != 1;
}

}  // namespace

int DeleteModelExtAttributes(HWND hwnd, LONG modelId) {
    SetStatusBarTextById(GetStatusBarWindow(), IDS_STATUS_DELETING_EXT_ATTRIBUTES, FALSE);
    // A model's rows are noted by the model's id negated: ids of rows are positive.
    for (UINT keys : {IDS_SQL_CNST_KEYS_MODEL, IDS_SQL_EXAT_KEYS_MODEL, IDS_SQL_EXAV_KEYS_MODEL}) {
        // Noted before the deletes, so the earlier rows are not relied on even if a statement
        // fails. Model 7 is noted as -7 and cannot be mistaken for row 7.
        tq::NoteRunRowWritten(keys, -modelId);
    }
    // The result is kept rather than returned at once, so the status bar is cleared after a
    // failure too.
    int ok = tq::RunStatementsForId(
        hwnd, {IDS_SQL_CNST_DELETE_MODEL, IDS_SQL_EXAT_DELETE_MODEL, IDS_SQL_EXAV_DELETE_MODEL}, modelId);
    SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    return ok;
}

// Goes straight to the dictionary; tq::ConstantOfModelExists tries the model's rows first. The
// same split holds for attributes and values.
int ConstantExists(HWND hwnd, LONG modelId, LONG id) {
    return RowExists(hwnd, IDS_SQL_CNST_EXISTS, modelId, id);
}

int ExtAttributeExists(HWND hwnd, LONG modelId, LONG id) {
    return RowExists(hwnd, IDS_SQL_EXAT_EXISTS, modelId, id);
}

int ExtAttributeValueExists(HWND hwnd, LONG modelId, LONG id) {
    return RowExists(hwnd, IDS_SQL_EXAV_EXISTS, modelId, id);
}

// Name and type together are the key, so the same name under another type is no match. Returns 1
// when the question was answered, with id 0 for "not found", and 0 when it could not be.
int FindConstantByKey(HWND hwnd, LONG modelId, const char* name, const char* type, LONG* id, char* value) {
    if (id == nullptr || value == nullptr) {
        return 0;
    }
    ClearKeyResult(id, value);
    bool none = false;
    if (AnswerFromModelRows(tq::FindUnwrittenModelRow(hwnd, IDS_SQL_CNST_KEYS_MODEL, modelId, "icct",
                                                      {{0, name}, {0, type}}, &none),
                            none, id, value)) {
        return 1;
    }
    Statement find(hwnd, IDS_SQL_CNST_FIND_BY_KEY);
    tq::Text30 n(name), t(type);
    std::int32_t model = modelId;
    DbCursor c = find.get();
    return find && BindParamText(c, 1, n.value) && BindParamText(c, 2, t.value) &&
           BindParamLong(c, 3, &model) && FetchIdAndValue(hwnd, c, id, value);
}

int FindExtAttributeByKey(HWND hwnd, LONG modelId, LONG classId, const char* name, LONG* id, char* value) {
    if (id == nullptr || value == nullptr) {
        return 0;
    }
    ClearKeyResult(id, value);
    bool none = false;
    // Keys are given in the order of the k and c letters of the column string, a number for k and
    // a text for c: "ikct" takes classId, then name. Changing one means changing the other.
    if (AnswerFromModelRows(tq::FindUnwrittenModelRow(hwnd, IDS_SQL_EXAT_KEYS_MODEL, modelId, "ikct",
                                                      {{classId}, {0, name}}, &none),
                            none, id, value)) {
        return 1;
    }
    Statement find(hwnd, IDS_SQL_EXAT_FIND_BY_KEY);
    tq::Text30 n(name);
    // The dictionary's class column has 16 bits, so classId must lie within -32768 to 32767.
    std::int16_t cls = static_cast<std::int16_t>(classId);
    std::int32_t model = modelId;
    DbCursor c = find.get();
    return find && BindParamShort(c, 1, &cls) && BindParamText(c, 2, n.value) &&
           BindParamLong(c, 3, &model) && FetchIdAndValue(hwnd, c, id, value);
}

int FindExtAttributeValueByKey(HWND hwnd, LONG modelId, LONG attributeId, LONG objectId, LONG* id,
                               char* value) {
    if (id == nullptr || value == nullptr) {
        return 0;
    }
    ClearKeyResult(id, value);
    bool none = false;
    // The values of an object the run deleted went with it.
    if (!tq::WereRunRowsOfObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL, objectId) &&
        AnswerFromModelRows(tq::FindUnwrittenModelRow(hwnd, IDS_SQL_EXAV_KEYS_MODEL, modelId, "ikkt",
                                                      {{attributeId}, {objectId}}, &none),
                            none, id, value)) {
        return 1;
    }
    // The query gets only the attribute and the object; modelId serves the model's rows above.
    Statement find(hwnd, IDS_SQL_EXAV_FIND_BY_KEY);
    std::int32_t attribute = attributeId, object = objectId;
    DbCursor c = find.get();
    return find && BindParamLong(c, 1, &attribute) && BindParamLong(c, 2, &object) &&
           FetchIdAndValue(hwnd, c, id, value);
}

// Notes nothing, unlike an update: the rows read earlier cannot hold a new id, and a key they lack
// is asked of the dictionary while the run writes.
int InsertConstant(HWND hwnd, LONG modelId, ConstantRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    // Constants and extended attributes draw from the same sequence, so the ids of either kind
    // have gaps.
    std::int32_t id = NextSequenceId(hwnd, "EXAT");
    if (id == 0) {
        return 0;
    }
    // Set before the insert runs: after a result of 0 the record may carry an id that no row has.
    record->id = id;
    Statement insert(hwnd, IDS_SQL_CNST_INSERT);
    Stamp stamp;
    std::int32_t model = modelId;
    std::int16_t reserved = record->reserved;
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &model) && BindParamLong(c, 2, &id) &&
           BindParamText(c, 3, record->name) && BindParamText(c, 4, record->type) &&
           BindParamText(c, 5, record->value) && BindParamShort(c, 6, &reserved) &&
           BindParamTimestamp(c, 7, &stamp.when) && BindParamLong(c, 8, &stamp.user) &&
           BindParamTimestamp(c, 9, &stamp.when) && BindParamLong(c, 10, &stamp.user) &&
           ExecuteCursor(hwnd, c);
}

int UpdateConstant(HWND hwnd, const ConstantRecord* record) {
    // Noted ahead of the statement, so a failed update also makes later look-ups of this id go to
    // the dictionary.
    tq::NoteRunRowWritten(IDS_SQL_CNST_KEYS_MODEL, record ? record->id : 0);
    if (record == nullptr) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_CNST_UPDATE);
    Stamp stamp;
    std::int32_t id = record->id;
    std::int16_t reserved = record->reserved;
    DbCursor c = update.get();
    // The id is the only key bound, with no model, so the caller must already know that the row
    // belongs to its model.
    return update && BindParamText(c, 1, record->name) && BindParamText(c, 2, record->type) &&
           BindParamText(c, 3, record->value) && BindParamShort(c, 4, &reserved) &&
           BindParamTimestamp(c, 5, &stamp.when) && BindParamLong(c, 6, &stamp.user) &&
           BindParamLong(c, 7, &id) && ExecuteCursor(hwnd, c);
}

int DeleteConstant(HWND hwnd, LONG id) {
    tq::NoteRunRowWritten(IDS_SQL_CNST_KEYS_MODEL, id);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_CNST_DELETE}, id);
}

int InsertExtAttribute(HWND hwnd, LONG modelId, ExtAttributeRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    std::int32_t id = NextSequenceId(hwnd, "EXAT");
    if (id == 0) {
        return 0;
    }
    record->id = id;
    Statement insert(hwnd, IDS_SQL_EXAT_INSERT);
    Stamp stamp;
    std::int32_t model = modelId;
    std::int16_t cls = static_cast<std::int16_t>(record->classId), reserved = record->reserved;
    DbCursor c = insert.get();
    // The label is parameter 8 here, behind the reserved number, and parameter 6 in
    // UpdateExtAttribute; the numbers follow each statement's own order.
    return insert && BindParamLong(c, 1, &model) && BindParamLong(c, 2, &id) && BindParamShort(c, 3, &cls) &&
           BindParamText(c, 4, record->name) && BindParamText(c, 5, record->type) &&
           BindParamText(c, 6, record->value) && BindParamShort(c, 7, &reserved) &&
           BindParamText(c, 8, record->label) && BindParamTimestamp(c, 9, &stamp.when) &&
           BindParamLong(c, 10, &stamp.user) && BindParamTimestamp(c, 11, &stamp.when) &&
           BindParamLong(c, 12, &stamp.user) && ExecuteCursor(hwnd, c);
}

int UpdateExtAttribute(HWND hwnd, const ExtAttributeRecord* record) {
    tq::NoteRunRowWritten(IDS_SQL_EXAT_KEYS_MODEL, record ? record->id : 0);
    if (record == nullptr) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_EXAT_UPDATE);
    Stamp stamp;
    std::int32_t id = record->id;
    std::int16_t cls = static_cast<std::int16_t>(record->classId), reserved = record->reserved;
    DbCursor c = update.get();
    return update && BindParamShort(c, 1, &cls) && BindParamText(c, 2, record->name) &&
           BindParamText(c, 3, record->type) && BindParamText(c, 4, record->value) &&
           BindParamShort(c, 5, &reserved) && BindParamText(c, 6, record->label) &&
           BindParamTimestamp(c, 7, &stamp.when) && BindParamLong(c, 8, &stamp.user) &&
           BindParamLong(c, 9, &id) && ExecuteCursor(hwnd, c);
}

int DeleteExtAttribute(HWND hwnd, LONG id) {
    tq::NoteRunRowWritten(IDS_SQL_EXAT_KEYS_MODEL, id);
    // The attribute's values are deleted with it, but their ids are not known here, so 0 is noted
    // in place of a row's id.
    tq::NoteRunRowWritten(IDS_SQL_EXAV_KEYS_MODEL, 0);
    // Both statements get the attribute's id: its own row goes first, then the values that refer
    // to it.
    return tq::RunStatementsForId(hwnd, {IDS_SQL_EXAT_DELETE, IDS_SQL_EXAV_DELETE_OF_EXAT}, id);
}

// Empties an attribute while keeping its row, hence only the values are noted as written.
int DeleteValuesOfExtAttribute(HWND hwnd, LONG attributeId) {
    tq::NoteRunRowWritten(IDS_SQL_EXAV_KEYS_MODEL, 0);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_EXAV_DELETE_OF_EXAT}, attributeId);
}

int InsertExtAttributeValue(HWND hwnd, LONG modelId, ExtAttributeValueRecord* record, LONG attributeId,
                            LONG objectId) {
    if (record == nullptr) {
        return 0;
    }
    // Values have a sequence of their own, so a value and an attribute may bear the same number.
    // That is why each note names the kind of row along with the id.
    std::int32_t id = NextSequenceId(hwnd, "VALE");
    if (id == 0) {
        return 0;
    }
    record->id = id;
    Statement insert(hwnd, IDS_SQL_EXAV_INSERT);
    Stamp stamp;
    std::int32_t model = modelId, attribute = attributeId, object = objectId;
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &model) && BindParamLong(c, 2, &id) &&
           BindParamLong(c, 3, &attribute) && BindParamLong(c, 4, &object) &&
           BindParamText(c, 5, record->value) && BindParamTimestamp(c, 6, &stamp.when) &&
           BindParamLong(c, 7, &stamp.user) && BindParamTimestamp(c, 8, &stamp.when) &&
           BindParamLong(c, 9, &stamp.user) && ExecuteCursor(hwnd, c);
}

// The attribute and the object are written as well as the text, so a row can be moved to another
// pair while it keeps its id.
int UpdateExtAttributeValue(HWND hwnd, const ExtAttributeValueRecord* record, LONG attributeId,
                            LONG objectId) {
    tq::NoteRunRowWritten(IDS_SQL_EXAV_KEYS_MODEL, record ? record->id : 0);
    if (record == nullptr) {
        return 0;
    }
    Statement update(hwnd, IDS_SQL_EXAV_UPDATE);
    Stamp stamp;
    std::int32_t id = record->id, attribute = attributeId, object = objectId;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &attribute) && BindParamLong(c, 2, &object) &&
           BindParamText(c, 3, record->value) && BindParamTimestamp(c, 4, &stamp.when) &&
           BindParamLong(c, 5, &stamp.user) && BindParamLong(c, 6, &id) && ExecuteCursor(hwnd, c);
}

int DeleteExtAttributeValue(HWND hwnd, LONG id) {
    tq::NoteRunRowWritten(IDS_SQL_EXAV_KEYS_MODEL, id);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_EXAV_DELETE}, id);
}

// Opens the model's constants, or just one when constantId is not 0. The new buffer replaces the
// previous one, so an earlier constant list must be finished or closed before this call.
DbCursor OpenConstantCursor(HWND hwnd, LONG modelId, LONG constantId) {
    Rows().constant = std::make_unique<ConstantRecord>();
    Rows().endedInError = false;
    ConstantRecord& r = *Rows().constant;
    Rows().model[0] = modelId;
    DbCursor c = OpenFiltered(hwnd, IDS_SQL_CNST_LIST_MODEL, "CNST", constantId, &Rows().model[0]);
    if (c != 0 && BindColumnLong(c, 1, &r.id) && BindColumnString(c, 2, r.name, sizeof r.name) &&
        BindColumnString(c, 3, r.type, sizeof r.type) && BindColumnString(c, 4, r.value, sizeof r.value) &&
        BindColumnShort(c, 5, &r.reserved)) {
        return c;
    }
    // Also right when c is 0: the close then only releases the buffer made above.
    CloseConstantCursor(hwnd, c);
    return 0;
}

// Returns 1 with a row and 0 when there is none. After 0 for want of a row the cursor is already
// closed and must not be used or closed again; a caller that stops earlier closes it itself.
int FetchConstant(HWND hwnd, DbCursor cursor, ConstantRecord* record) {
    if (cursor == 0 || record == nullptr || !Rows().constant) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        // Comes before the close, which could replace the status of the fetch.
        EndList(cursor);
        CloseConstantCursor(hwnd, cursor);
        return 0;
    }
    *record = *Rows().constant;
    // No column is bound to status, so it is set for each row handed out.
    record->status = 0;
    return 1;
}

// The cursor goes before the buffer, because its columns point into that buffer.
void CloseConstantCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    Rows().constant.reset();
}

DbCursor OpenExtAttributeCursor(HWND hwnd, LONG modelId, LONG attributeId) {
    Rows().attribute = std::make_unique<ExtAttributeRecord>();
    Rows().endedInError = false;
    ExtAttributeRecord& r = *Rows().attribute;
    Rows().model[1] = modelId;
    DbCursor c = OpenFiltered(hwnd, IDS_SQL_EXAT_LIST_MODEL, "EXAT", attributeId, &Rows().model[1]);
    // The class is bound to a 16-bit variable of the shared state, not to the record's 32-bit
    // field, which a short column would fill only in part.
    if (c != 0 && BindColumnLong(c, 1, &r.id) && BindColumnShort(c, 2, &Rows().attributeClass) &&
        BindColumnString(c, 3, r.name, sizeof r.name) && BindColumnString(c, 4, r.type, sizeof r.type) &&
        BindColumnString(c, 5, r.value, sizeof r.value) && BindColumnString(c, 6, r.label, sizeof r.label) &&
        BindColumnShort(c, 7, &r.reserved)) {
        return c;
    }
    CloseExtAttributeCursor(hwnd, c);
    return 0;
}

int FetchExtAttribute(HWND hwnd, DbCursor cursor, ExtAttributeRecord* record) {
    if (cursor == 0 || record == nullptr || !Rows().attribute) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        EndList(cursor);
        CloseExtAttributeCursor(hwnd, cursor);
        return 0;
    }
    *record = *Rows().attribute;
    // Has to follow the copy of the whole record, which would otherwise overwrite it with the
    // buffer's unbound classId.
    record->classId = Rows().attributeClass;
    record->status = 0;
    return 1;
}

void CloseExtAttributeCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    Rows().attribute.reset();
}

DbCursor OpenExtAttributeValueCursor(HWND hwnd, LONG modelId, LONG valueId) {
    Rows().value = std::make_unique<ValueRow>();
    Rows().endedInError = false;
    ValueRow& r = *Rows().value;
    Rows().model[2] = modelId;
    DbCursor c = OpenFiltered(hwnd, IDS_SQL_EXAV_LIST_MODEL, "EXAV", valueId, &Rows().model[2]);
    // The attribute and object ids are bound to the row around the record; the record itself
    // receives only its id and value.
    if (c != 0 && BindColumnLong(c, 1, &r.record.id) && BindColumnLong(c, 2, &r.attribute) &&
        BindColumnLong(c, 3, &r.object) && BindColumnString(c, 4, r.record.value, sizeof r.record.value)) {
        return c;
    }
    CloseExtAttributeValueCursor(hwnd, c);
    return 0;
}

int FetchExtAttributeValue(HWND hwnd, DbCursor cursor, ExtAttributeValueRecord* record, LONG* attributeId,
                           LONG* objectId) {
    // All three outputs are required; a null one gives 0 without fetching and leaves the cursor
    // open.
    if (cursor == 0 || record == nullptr || attributeId == nullptr || objectId == nullptr || !Rows().value) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        EndList(cursor);
        CloseExtAttributeValueCursor(hwnd, cursor);
        return 0;
    }
    *record = Rows().value->record;
    record->status = 0;
    *attributeId = Rows().value->attribute;
    *objectId = Rows().value->object;
    return 1;
}

void CloseExtAttributeValueCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    Rows().value.reset();
}

namespace tq {

// A hit in the model's rows saves a query. A miss proves nothing, since the row may have been
// inserted or updated in this run, so the dictionary decides.
int ConstantOfModelExists(HWND hwnd, LONG modelId, LONG id) {
    return ExistsInModelRows(hwnd, IDS_SQL_CNST_KEYS_MODEL, modelId, "kstt", id)
               ? 1
               : ConstantExists(hwnd, modelId, id);
}

// Works as for constants; the k now stands first in the column string because the row's id is the
// key looked for, not the name.
int ExtAttributeOfModelExists(HWND hwnd, LONG modelId, LONG id) {
    return ExistsInModelRows(hwnd, IDS_SQL_EXAT_KEYS_MODEL, modelId, "kott", id)
               ? 1
               : ExtAttributeExists(hwnd, modelId, id);
}

int ExtAttributeValueOfModelExists(HWND hwnd, LONG modelId, LONG id) {
    // The row's other id is its object's, whose values went with it if the run deleted it.
    const tq::LookupRow* row = FindInModelRows(hwnd, IDS_SQL_EXAV_KEYS_MODEL, modelId, "koot", id);
    return row != nullptr && !tq::WereRunRowsOfObjectDeleted(IDS_SQL_EXAV_KEYS_MODEL, row->other)
               ? 1
               : ExtAttributeValueExists(hwnd, modelId, id);
}

// Tells a list cut short by a database error from one read to its end, since the fetch returns 0
// for both. Ask after that 0 and before the next open of any kind, which clears the flag. A failed
// open does not show here: it returns cursor 0 and leaves this false.
bool ExtAttributeListEndedInError() {
    return Rows().endedInError;
}

}  // namespace tq

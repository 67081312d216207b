/*
 * Reads and writes the dictionary rows of edit-style lines, display formats and validation rules
 * through one set of helpers. A Table supplies the statements and the field order, and a Row
 * carries the values between the public records and the bound cursor variables. The public
 * functions pick the Table and convert the record. Look-ups try the model's rows held for the run
 * before they query the dictionary, so updates and deletes note what they touch. A list is opened,
 * fetched until false and closed, with one open list a table kept in static state.
 */
#include "pdm/four_gl_rows.h"

#include <cstring>
#include <initializer_list>
#include <set>
#include <span>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/date_time.h"
#include "foundation/string_utils.h"
#include "repository/db_statement.h"
#include "repository/model_lookups.h"
#include "repository/run_object_rows.h"
#include "resources/four_gl_ids.h"

using tq::Statement;

namespace {

// The three tables share one shape: an id, the model, a name, then fields of their own.
// A row in memory holds the union of them.
struct Row {
    std::int32_t id;
    char name[31];
    // ETXT, FRMT or VALD, depending on the table the row belongs to.
    char text[255];
    std::int16_t type;
    std::int32_t counter;
    // Set for edit styles alone, where name and line together make the key; it stays 0 in rows of
    // the other two tables.
    std::int16_t line;
    std::int32_t flag;
    char reserved[33];
    char message[255];
    // GENE of a display format or a validation rule; edit styles have no such field.
    std::int32_t object;
};

// Names a member of Row. A new value needs a case in both BindField and BindColumn: without one
// they return false, and the statement that uses the field fails.
enum class Field { Name, Line, Text, Type, Counter, Flag, Reserved, Object, Message };

// A table's statements and the fields between its key and its stamps, in the order its
// INSERT, its UPDATE and its list take them.
struct Table {
    UINT exists, find, insert, update, remove, list, removeModel;
    std::span<const Field> fields;
    // The model's rows while a run's look-ups live: the statement, and its columns read by
    // key (name, and line for an edit style) and by id.
    UINT keys;
    const char* byKey;
    const char* byId;
};

constexpr Field kEditFields[] = {Field::Name,    Field::Line, Field::Text,    Field::Type,
                                 Field::Counter, Field::Flag, Field::Reserved};
constexpr Field kFormatFields[] = {Field::Name, Field::Text, Field::Type, Field::Counter, Field::Object};
// Unlike the other two tables, a rule takes its texts last, after the object.
constexpr Field kRuleFields[] = {Field::Name,   Field::Type, Field::Counter,
                                 Field::Object, Field::Text, Field::Message};

// The helpers recognise a table by its address, so kEdit, kFormat and kRule must be passed on by
// reference: a copy of kEdit would no longer count as the edit-style table.
const Table kEdit{IDS_SQL_FOURGL_EDIT_EXISTS,
                  IDS_SQL_FOURGL_EDIT_FIND,
                  IDS_SQL_FOURGL_EDIT_INSERT,
                  IDS_SQL_FOURGL_EDIT_UPDATE,
                  IDS_SQL_FOURGL_EDIT_DELETE,
                  IDS_SQL_FOURGL_EDIT_LIST,
                  IDS_SQL_FOURGL_EDIT_DELETE_MODEL,
                  kEditFields,
                  IDS_SQL_FOURGL_EDIT_KEYS,
                  "ickt",
                  "ksot"};
const Table kFormat{IDS_SQL_FOURGL_FORMAT_EXISTS,
                    IDS_SQL_FOURGL_FORMAT_FIND,
                    IDS_SQL_FOURGL_FORMAT_INSERT,
                    IDS_SQL_FOURGL_FORMAT_UPDATE,
                    IDS_SQL_FOURGL_FORMAT_DELETE,
                    IDS_SQL_FOURGL_FORMAT_LIST,
                    IDS_SQL_FOURGL_FORMAT_DELETE_MODEL,
                    kFormatFields,
                    IDS_SQL_FOURGL_FORMAT_KEYS,
                    "ict",
                    "kst"};
const Table kRule{IDS_SQL_FOURGL_RULE_EXISTS,
                  IDS_SQL_FOURGL_RULE_FIND,
                  IDS_SQL_FOURGL_RULE_INSERT,
                  IDS_SQL_FOURGL_RULE_UPDATE,
                  IDS_SQL_FOURGL_RULE_DELETE,
                  IDS_SQL_FOURGL_RULE_LIST,
                  IDS_SQL_FOURGL_RULE_DELETE_MODEL,
                  kRuleFields,
                  IDS_SQL_FOURGL_RULE_KEYS,
                  "ict",
                  "kst"};

// One list per table: its cursor and the buffer its columns are bound to.
struct OpenList {
    // 0 while no list of the table is open.
    DbCursor cursor = 0;
    // The cursor's columns are bound to these members, so the row must stay at this address as
    // long as the cursor is open. It therefore lives in the static state and not in the function
    // that opens the list.
    Row row{};
};
struct FourGlRowState {
    OpenList edit, format, rule;
    // Shared by the three lists: it tells how the last fetch that found no row ended, and opening
    // a list of any table clears it.
    bool endedInError = false;
};
FourGlRowState& State() {
    static FourGlRowState state;
    return state;
}

// Compares addresses; whatever is neither kEdit nor kFormat gets the rule list.
OpenList& ListOf(const Table& t) {
    return &t == &kEdit ? State().edit : &t == &kFormat ? State().format : State().rule;
}

// The time and the acting user of a write.
struct Stamp {
    // Taken once a statement, so the two user and time pairs that an INSERT binds are equal. The
    // user is 0 when there is no acting user.
    Stamp() {
        TimeToDbTimestamp(&when, GetCurrentTimeValue());
        const UserRecord* acting = GetActingDictionaryUser();
        user = acting ? acting->id : 0;
    }
    DbTimestamp when{};
    std::int32_t user = 0;
};

// Binds one member of the row as parameter n. The lengths count characters without the terminator,
// 30 for name[31], whereas BindColumn passes the whole size of the array.
bool BindField(DbCursor c, int n, Field f, Row* r) {
    switch (f) {
        case Field::Name:
            return BindParamString(c, n, r->name, 30);
        case Field::Line:
            return BindParamShort(c, n, &r->line);
        case Field::Text:
            return BindParamString(c, n, r->text, 254);
        case Field::Type:
            return BindParamShort(c, n, &r->type);
        case Field::Counter:
            return BindParamLong(c, n, &r->counter);
        case Field::Flag:
            return BindParamLong(c, n, &r->flag);
        case Field::Reserved:
            return BindParamString(c, n, r->reserved, 32);
        case Field::Object:
            return BindParamLong(c, n, &r->object);
        case Field::Message:
            return BindParamString(c, n, r->message, 254);
    }
    return false;
}

// The reading counterpart of BindField: column n will be fetched into the member of r, so r has to
// outlive the fetches.
bool BindColumn(DbCursor c, int n, Field f, Row* r) {
    switch (f) {
        case Field::Name:
            return BindColumnString(c, n, r->name, sizeof r->name);
        case Field::Line:
            return BindColumnShort(c, n, &r->line);
        case Field::Text:
            return BindColumnString(c, n, r->text, sizeof r->text);
        case Field::Type:
            return BindColumnShort(c, n, &r->type);
        case Field::Counter:
            return BindColumnLong(c, n, &r->counter);
        case Field::Flag:
            return BindColumnLong(c, n, &r->flag);
        case Field::Reserved:
            return BindColumnString(c, n, r->reserved, sizeof r->reserved);
        case Field::Object:
            return BindColumnLong(c, n, &r->object);
        case Field::Message:
            return BindColumnString(c, n, r->message, sizeof r->message);
    }
    return false;
}

// Numbers the fields upwards from first and stops at the first bind that fails. Callers find the
// parameter after the fields as first plus the number of fields.
bool BindFields(DbCursor c, int first, const Table& t, Row* r) {
    for (Field f : t.fields) {
        if (!BindField(c, first++, f, r)) {
            return false;
        }
    }
    return true;
}

// A run asks for its model's 4GL rows one by one, by id or by key. While a look-up scope
// lives the model's rows, read once a table, answer for the rows the run has not written
// since. An edit style the run deleted (by its name, to write it again whole) has no rows
// left but the lines the run inserted since, which are asked of the dictionary.
struct RunDeletions {
    // Names cut to 30 characters, as the name column is bound, so that a longer spelling of the
    // same name still matches.
    std::set<std::string> editStyles;
    // May hold more lines than the dictionary does, since Insert adds a line before it is written.
    // That costs no more than a query, because Find asks the dictionary for any line listed here.
    std::set<std::pair<std::string, std::int16_t>> linesSince;  // inserted since, of those styles
};
RunDeletions& Deleted() {
    static RunDeletions deleted;
    return deleted;
}

// True for the edit-style table alone. The test for an empty set spares building a string on each
// look-up of a run that has deleted no style.
bool EditStyleDeleted(const Table& t, const char* name) {
    return &t == &kEdit && !Deleted().editStyles.empty() &&
           Deleted().editStyles.count(std::string(name, strnlen(name, 30))) != 0;
}

// The first of the model's rows with the name (and line), or null when they do not answer
// (*none: they answer that there is none): a style the run deleted is asked of the dictionary.
const tq::LookupRow* FindModelRow(HWND hwnd, const Table& t, LONG modelId, const char* name,
                                  std::initializer_list<tq::LookupKey> key, bool* none) {
    *none = false;
    return EditStyleDeleted(t, name) ? nullptr
                                     : tq::FindUnwrittenModelRow(hwnd, t.keys, modelId, t.byKey, key, none);
}

// Id 0 stands for no row. The model's held rows are used when neither this row nor the whole model
// was noted as written; if they are missing or lack the id, the dictionary decides. A failed query
// gives false, the same as a row that is not there.
bool Exists(HWND hwnd, const Table& t, LONG modelId, LONG id) {
    if (id == 0) {
        return false;
    }
    // A row of a style the run deleted is gone; one it inserted since is not among the rows.
    if (!tq::WasRunRowWritten(t.keys, id) && !tq::WasRunRowWritten(t.keys, -modelId)) {
        const tq::LookupRows* rows = tq::FindModelRows(hwnd, t.keys, {modelId}, t.byId, {{id}});
        if (rows != nullptr && !rows->empty()) {
            return !EditStyleDeleted(t, rows->front().second.c_str());
        }
    }
    Statement find(hwnd, t.exists);
    std::int32_t key = id, model = modelId, one = 0;
    DbCursor c = find.get();
    return find && BindParamLong(c, 1, &key) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c) &&
           BindColumnLong(c, 1, &one) && FetchCursor(hwnd, c);
}

// The name (and line) bound first, the model last.
int Find(HWND hwnd, const Table& t, LONG modelId, const char* name, const std::int16_t* line, LONG* id,
         char* text) {
    // Returns 1 when the question was answered, with *id left 0 if there is no such row, and 0
    // when it could not be answered. Callers must therefore test *id as well as the result. The
    // text buffer needs room for 255 characters, as Row::text has.
    if (id == nullptr || text == nullptr) {
        return 0;
    }
    *id = 0;
    text[0] = '\0';
    bool none = false;
    if (line != nullptr && name != nullptr && EditStyleDeleted(t, name) &&
        Deleted().linesSince.count({std::string(name, strnlen(name, 30)), *line}) == 0) {
        return 1;  // the run deleted the style and has not written this line again
    }
    const char* style = name ? name : "";
    const tq::LookupRow* row = line ? FindModelRow(hwnd, t, modelId, style, {{0, name}, {*line}}, &none)
                                    : FindModelRow(hwnd, t, modelId, style, {{0, name}}, &none);
    if (row != nullptr) {
        *id = row->id;
        CopyStringN(text, row->text.c_str(), 254);
        return 1;
    }
    // The held rows are certain that there is no such row, so *id stays 0 and the query is spared.
    // With neither a row nor this answer, the dictionary is asked.
    if (none) {
        return 1;
    }
    Statement find(hwnd, t.find);
    tq::Text30 key(name);
    std::int16_t lineValue = line ? *line : 0;
    std::int32_t model = modelId, found = 0;
    char value[255] = "";
    DbCursor c = find.get();
    int n = 1;
    if (!(find && BindParamString(c, n++, key.value, 30) && (!line || BindParamShort(c, n++, &lineValue)) &&
          BindParamLong(c, n, &model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &found) &&
          BindColumnString(c, 2, value, sizeof value))) {
        return 0;
    }
    // Status 1 is the plain end of the rows, so nothing was found and the answer stands. Any other
    // status is a failure and gives 0.
    if (!FetchCursor(hwnd, c)) {
        return GetLastDbStatus() == 1 ? 1 : 0;
    }
    *id = found;
    CopyStringN(text, value, 254);
    return 1;
}

bool Insert(HWND hwnd, const Table& t, LONG modelId, Row* r) {
    // Lets Find look for this line in the dictionary again, although its style is marked as
    // deleted.
    if (&t == &kEdit && EditStyleDeleted(t, r->name)) {
        Deleted().linesSince.emplace(std::string(r->name, strnlen(r->name, 30)), r->line);
    }
    // Each new row takes a fresh id from the sequence, whatever id the caller had in the record.
    // When none is given, r->id keeps its old value and nothing is written.
    std::int32_t id = NextSequenceId(hwnd, "GXNX");
    if (id == 0) {
        return false;
    }
    r->id = id;
    Statement insert(hwnd, t.insert);
    Stamp stamp;
    std::int32_t model = modelId;
    DbCursor c = insert.get();
    // First parameter after the fields. For an edit style with 7 fields it is 3 + 7 = 10: id and
    // model are 1 and 2, the fields 3 to 9, the two stamps 10 to 13.
    const int stamps = 3 + static_cast<int>(t.fields.size());
    return insert && BindParamLong(c, 1, &r->id) && BindParamLong(c, 2, &model) && BindFields(c, 3, t, r) &&
           BindParamLong(c, stamps, &stamp.user) && BindParamTimestamp(c, stamps + 1, &stamp.when) &&
           BindParamLong(c, stamps + 2, &stamp.user) && BindParamTimestamp(c, stamps + 3, &stamp.when) &&
           ExecuteCursor(hwnd, c);
}

bool Update(HWND hwnd, const Table& t, LONG modelId, Row* r) {
    // Noted before the write, so that from here on Exists asks the dictionary about this id and
    // not the rows read earlier.
    tq::NoteRunRowWritten(t.keys, r->id);
    bool changedOne = false;
    {
        // The block ends the life of the update's Statement before Insert makes its own.
        Statement update(hwnd, t.update);
        Stamp stamp;
        std::int32_t model = modelId, id = r->id;
        DbCursor c = update.get();
        // The UPDATE starts with the fields and binds one stamp, then id and model. For a display
        // format with 5 fields the stamp is 6 and 7, the id 8 and the model 9.
        const int stamps = 1 + static_cast<int>(t.fields.size());
        if (!(update && BindFields(c, 1, t, r) && BindParamLong(c, stamps, &stamp.user) &&
              BindParamTimestamp(c, stamps + 1, &stamp.when) && BindParamLong(c, stamps + 2, &id) &&
              BindParamLong(c, stamps + 3, &model) && ExecuteCursor(hwnd, c))) {
            return false;
        }
        // Must be asked while the cursor is alive. A count other than 1 leads to Insert, which
        // gives the row a new id; WriteThrough hands that id back to the caller's record.
        changedOne = GetCursorRowCount(hwnd, c) == 1;
    }
    // A row gone meanwhile comes back as a new one.
    return changedOne || Insert(hwnd, t, modelId, r);
}

// Reports whether the statement ran and does not ask the row count, so true is no proof that a row
// with this id was there.
bool Remove(HWND hwnd, const Table& t, LONG modelId, LONG id) {
    tq::NoteRunRowWritten(t.keys, id);
    Statement remove(hwnd, t.remove);
    std::int32_t key = id, model = modelId;
    DbCursor c = remove.get();
    return remove && BindParamLong(c, 1, &key) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c);
}

DbCursor OpenTableList(HWND hwnd, const Table& t, LONG modelId) {
    OpenList& list = ListOf(t);
    // A table has one row buffer and so one open list. Opening it again ends the earlier list, and
    // Fetch then refuses the cursor number of that list unless the new cursor has the same one.
    if (list.cursor != 0) {
        CloseCursor(list.cursor);
        list.cursor = 0;
    }
    State().endedInError = false;
    DbCursor c = AllocateCursor(hwnd);
    if (c == 0) {
        return 0;
    }
    std::int32_t model = modelId;
    // The id is column 1 and the fields follow from column 2 in the order of t.fields. After a
    // first failure the remaining binds are skipped.
    bool ok = PrepareCursorById(c, t.list) && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) &&
              BindColumnLong(c, 1, &list.row.id);
    int n = 2;
    for (Field f : t.fields) {
        ok = ok && BindColumn(c, n++, f, &list.row);
    }
    if (!ok) {
        CloseCursor(c);
        return 0;
    }
    // Stored only once all the binds have succeeded, so a failed opening leaves the table without
    // an open list.
    list.cursor = c;
    return c;
}

bool Fetch(HWND hwnd, const Table& t, DbCursor cursor, Row* out) {
    OpenList& list = ListOf(t);
    // A cursor that is not this table's open list is refused, and endedInError is left as it was.
    if (cursor == 0 || cursor != list.cursor || out == nullptr) {
        return false;
    }
    // Clears the values of the previous row, so that none remains in a member the fetch does not
    // fill. The assignment keeps the buffer at its address, so the column bindings still hold.
    list.row = Row{};
    if (!FetchCursor(hwnd, cursor)) {
        // Taken before CloseCursor, so that it is the status of the fetch that is judged. Status 1
        // is the normal end of the list. Either way the list is closed here.
        State().endedInError = GetLastDbStatus() != 1;
        CloseCursor(cursor);
        list.cursor = 0;
        return false;
    }
    *out = list.row;
    return true;
}

void Close(const Table& t, DbCursor cursor) {
    OpenList& list = ListOf(t);
    // Only the list this table opened: a number handed out again belongs to its new owner.
    if (cursor != 0 && cursor == list.cursor) {
        CloseCursor(cursor);
        list.cursor = 0;
    }
}

// Members that the record has no field for, here message and object, stay zero. The record's state
// is not carried, since Row has no place for it.
Row FromEdit(const EditStyleLineRecord& e) {
    Row r{};
    r.id = e.id;
    CopyStringN(r.name, e.NAME, 30);
    CopyStringN(r.text, e.ETXT, 254);
    r.type = e.ETYP;
    r.counter = e.CNTR;
    r.line = e.SEQN;
    r.flag = e.FLAG;
    CopyStringN(r.reserved, e.RSVD, 32);
    return r;
}
void ToEdit(const Row& r, EditStyleLineRecord* e) {
    e->id = r.id;
    CopyStringN(e->NAME, r.name, 30);
    CopyStringN(e->ETXT, r.text, 254);
    e->ETYP = r.type;
    e->CNTR = r.counter;
    e->SEQN = r.line;
    e->FLAG = r.flag;
    CopyStringN(e->RSVD, r.reserved, 32);
}
Row FromFormat(const DisplayFormatRecord& f) {
    Row r{};
    r.id = f.id;
    CopyStringN(r.name, f.NAME, 30);
    CopyStringN(r.text, f.FRMT, 254);
    r.type = f.FTYP;
    r.counter = f.CNTR;
    r.object = f.GENE;
    return r;
}
void ToFormat(const Row& r, DisplayFormatRecord* f) {
    f->id = r.id;
    CopyStringN(f->NAME, r.name, 30);
    CopyStringN(f->FRMT, r.text, 254);
    f->FTYP = r.type;
    f->CNTR = r.counter;
    f->GENE = r.object;
}
Row FromRule(const ValidationRuleRecord& v) {
    Row r{};
    r.id = v.id;
    CopyStringN(r.name, v.NAME, 30);
    CopyStringN(r.text, v.VALD, 254);
    r.type = v.VTYP;
    r.counter = v.CNTR;
    CopyStringN(r.message, v.VMSG, 254);
    r.object = v.GENE;
    return r;
}
// Writes all fields but state, which keeps the value the caller gave it.
void ToRule(const Row& r, ValidationRuleRecord* v) {
    v->id = r.id;
    CopyStringN(v->NAME, r.name, 30);
    CopyStringN(v->VALD, r.text, 254);
    v->VTYP = r.type;
    v->CNTR = r.counter;
    CopyStringN(v->VMSG, r.message, 254);
    v->GENE = r.object;
}

// A write through the shared row; the record takes the id it ends with.
template <typename Record, typename Write>
bool WriteThrough(Record* record, Row (*from)(const Record&), Write write) {
    // The id is copied back even when the write fails, so after false it may be one drawn for a
    // row that was not inserted. No other field of the record changes.
    if (record == nullptr) {
        return false;
    }
    Row r = from(*record);
    const bool done = write(&r);
    record->id = r.id;
    return done;
}

}  // namespace

bool EditStyleLineExists(HWND hwnd, LONG modelId, LONG id) {
    return Exists(hwnd, kEdit, modelId, id);
}
bool DisplayFormatExists(HWND hwnd, LONG modelId, LONG id) {
    return Exists(hwnd, kFormat, modelId, id);
}
bool ValidationRuleExists(HWND hwnd, LONG modelId, LONG id) {
    return Exists(hwnd, kRule, modelId, id);
}

int FindEditStyleLine(HWND hwnd, LONG modelId, const char* name, std::int16_t line, LONG* id, char* text) {
    return Find(hwnd, kEdit, modelId, name, &line, id, text);
}
int FindDisplayFormat(HWND hwnd, LONG modelId, const char* name, LONG* id, char* text) {
    return Find(hwnd, kFormat, modelId, name, nullptr, id, text);
}
int FindValidationRule(HWND hwnd, LONG modelId, const char* name, LONG* id, char* text) {
    return Find(hwnd, kRule, modelId, name, nullptr, id, text);
}

bool InsertEditStyleLine(HWND hwnd, LONG modelId, EditStyleLineRecord* record) {
    return WriteThrough(record, FromEdit, [&](Row* r) { return Insert(hwnd, kEdit, modelId, r); });
}
bool InsertDisplayFormat(HWND hwnd, LONG modelId, DisplayFormatRecord* record) {
    return WriteThrough(record, FromFormat, [&](Row* r) { return Insert(hwnd, kFormat, modelId, r); });
}
bool InsertValidationRule(HWND hwnd, LONG modelId, ValidationRuleRecord* record) {
    return WriteThrough(record, FromRule, [&](Row* r) { return Insert(hwnd, kRule, modelId, r); });
}

// Can end as an insert when the row is gone, so the caller must read the id from the record again
// afterwards.
bool UpdateEditStyleLine(HWND hwnd, LONG modelId, EditStyleLineRecord* record) {
    return WriteThrough(record, FromEdit, [&](Row* r) { return Update(hwnd, kEdit, modelId, r); });
}
bool UpdateDisplayFormat(HWND hwnd, LONG modelId, DisplayFormatRecord* record) {
    return WriteThrough(record, FromFormat, [&](Row* r) { return Update(hwnd, kFormat, modelId, r); });
}
bool UpdateValidationRule(HWND hwnd, LONG modelId, ValidationRuleRecord* record) {
    return WriteThrough(record, FromRule, [&](Row* r) { return Update(hwnd, kRule, modelId, r); });
}

bool DeleteEditStyleLine(HWND hwnd, LONG modelId, LONG id) {
    return Remove(hwnd, kEdit, modelId, id);
}
bool DeleteDisplayFormat(HWND hwnd, LONG modelId, LONG id) {
    return Remove(hwnd, kFormat, modelId, id);
}
bool DeleteValidationRule(HWND hwnd, LONG modelId, LONG id) {
    return Remove(hwnd, kRule, modelId, id);
}

bool DeleteEditStyle(HWND hwnd, LONG modelId, const char* name) {
    // Marks are kept only inside a run's scope. The listener drops them all when it is called with
    // model 0; without that they would go on hiding styles from later look-ups.
    if (tq::InRunObjectRowsScope()) {
        tq::AddRunObjectRowsListener([](LONG model) {
            if (model == 0) {
                Deleted() = RunDeletions{};
            }
        });
        Deleted().editStyles.insert(std::string(name ? name : "", name ? strnlen(name, 30) : 0));
    }
    // Removes all lines of the style in one statement. Their ids are not known here, so they are
    // not noted one by one; the mark by name does that work in Exists and Find.
    Statement remove(hwnd, IDS_SQL_FOURGL_EDIT_DELETE_STYLE);
    tq::Text30 key(name);
    std::int32_t model = modelId;
    DbCursor c = remove.get();
    return remove && BindParamString(c, 1, key.value, 30) && BindParamLong(c, 2, &model) &&
           ExecuteCursor(hwnd, c);
}

bool DeleteModelFourGlRows(HWND hwnd, LONG modelId) {
    DbCursor c = AllocateCursor(hwnd);
    if (c == 0) {
        return false;
    }
    std::int32_t model = modelId;
    bool ok = true;
    // One cursor is prepared afresh for each table, and the model is bound again each time. After
    // a failure the later deletes are skipped, but the later tables are still noted as written.
    // For model 12 the note is -12, which Exists tests beside the id.
    for (const Table* t : {&kEdit, &kFormat, &kRule}) {
        // The model's rows are noted by its id negated: ids of rows are positive.
        tq::NoteRunRowWritten(t->keys, -modelId);
        ok = ok && PrepareCursorById(c, t->removeModel) && BindParamLong(c, 1, &model) &&
             ExecuteCursor(hwnd, c);
    }
    CloseCursor(c);
    return ok;
}

// Returns 0 on failure. Otherwise the cursor is good for FetchEditStyleLine only, as the other two
// fetches compare it with the lists of their own tables.
DbCursor OpenEditStyleCursor(HWND hwnd, LONG modelId) {
    return OpenTableList(hwnd, kEdit, modelId);
}
DbCursor OpenDisplayFormatCursor(HWND hwnd, LONG modelId) {
    return OpenTableList(hwnd, kFormat, modelId);
}
DbCursor OpenValidationRuleCursor(HWND hwnd, LONG modelId) {
    return OpenTableList(hwnd, kRule, modelId);
}

bool FetchEditStyleLine(HWND hwnd, DbCursor cursor, EditStyleLineRecord* record) {
    Row r{};
    // False means the end of the list, a failed fetch or a wrong argument. The record is left
    // untouched then; FourGlListEndedInError tells the first two apart.
    if (record == nullptr || !Fetch(hwnd, kEdit, cursor, &r)) {
        return false;
    }
    *record = EditStyleLineRecord{};
    // ToEdit does not set state, so it is 0 from the clearing above.
    ToEdit(r, record);
    return true;
}
bool FetchDisplayFormat(HWND hwnd, DbCursor cursor, DisplayFormatRecord* record) {
    Row r{};
    if (record == nullptr || !Fetch(hwnd, kFormat, cursor, &r)) {
        return false;
    }
    *record = DisplayFormatRecord{};
    ToFormat(r, record);
    return true;
}
bool FetchValidationRule(HWND hwnd, DbCursor cursor, ValidationRuleRecord* record) {
    Row r{};
    if (record == nullptr || !Fetch(hwnd, kRule, cursor, &r)) {
        return false;
    }
    *record = ValidationRuleRecord{};
    ToRule(r, record);
    return true;
}

// Needed when a list is left before its end. After a fetch has returned false the list is already
// closed, and this call does nothing.
void CloseEditStyleCursor(HWND, DbCursor cursor) {
    Close(kEdit, cursor);
}
void CloseDisplayFormatCursor(HWND, DbCursor cursor) {
    Close(kFormat, cursor);
}
void CloseValidationRuleCursor(HWND, DbCursor cursor) {
    Close(kRule, cursor);
}

// To be asked right after the fetch that returned false, before a list of any of the three tables
// is opened or ends.
bool FourGlListEndedInError() {
    return State().endedInError;
}

namespace tq {
// Forgets the open lists without closing their cursors. A cursor number from before then matches
// no list, so fetching with it gives false and closing it does nothing. The marks of deleted
// styles are held elsewhere and stay.
void ResetFourGlRowState() {
    State() = FourGlRowState{};
}
}  // namespace tq

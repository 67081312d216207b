/*
 * Keeps the dictionary's sub-models and their memberships: lists, finds, inserts, updates and
 * deletes them, and applies a file's sub-model to them. ConsolidateSubmodel takes a record,
 * decides from its status and the run's sub-mode what to do, and leaves in it the final status and
 * the dictionary id, which the caller maps. While a run writes, the model's codes and names are
 * answered from memory, so code that changes a row here must also note the change there. The
 * model's list fetches into one static row, so two such lists cannot be open at once.
 */
#include "repository/submodels.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/windows.h"
#include "repository/db_statement.h"
#include "repository/id_maps.h"
#include "repository/redo_log.h"
#include "repository/row_keys.h"
#include "repository/run_keys.h"
#include "repository/run_memberships.h"
#include "repository/run_object_rows.h"
#include "repository/run_progress.h"
#include "repository/stored_texts.h"
#include "resources/repository_ids.h"

namespace {

// The dictionary user a file names as a sub-model's author, 0 for none. A run that creates
// many sub-models names the same few authors: each is looked up once for the run.
std::map<std::string, std::int32_t>& RunAuthors() {
    // Filled and read during a run that writes, and emptied by the listener that CreatorOf
    // registers.
    static std::map<std::string, std::int32_t> authors;
    return authors;
}

std::int32_t CreatorOf(HWND hwnd, const char* author) {
    std::int32_t creator = 0;
    // No author is no error: InsertSubmodel takes the acting user when it gets 0.
    if (author[0] == '\0') {
        return 0;
    }
    // Outside such a run nothing would empty the map, and an answer could outlive a change to the
    // users. The dictionary is then asked for each call.
    const bool inRun = tq::InRunObjectRowsScope();
    if (inRun) {
        if (const auto known = RunAuthors().find(author); known != RunAuthors().end()) {
            return known->second;
        }
    }
    // A failed lookup returns 0 without being remembered, so the next sub-model of that author
    // asks again.
    if (!FindDictionaryUserIdByName(hwnd, author, &creator)) {
        return 0;
    }
    if (inRun) {
        tq::AddRunObjectRowsListener([](LONG model) {
            // Authors do not belong to a model, so the map is kept when a single model is
            // forgotten and emptied when model 0, standing for the whole run, is.
            if (model == 0) {
                RunAuthors().clear();
            }
        });
        RunAuthors().emplace(author, creator);
    }
    return creator;
}

using tq::Statement;
using tq::Text30;

// The codes and names of a model's sub-models while a run writes the model. A run looks each
// sub-model it adds up by its code, then by its name; SUBM is indexed by model, not by key, so
// a statement each went through all of the model's sub-models, and a run adding many took time
// that grew with the square of their number. Read once for the run with the model's list, they
// answer from memory, the run's own inserts, updates and deletes applied. No other user's run
// adds to the model meanwhile: a run that writes holds its model (dictionary_write_lock.h).
class SubmodelKeys {
public:
    // The old keys are dropped first, so a change of code leaves no trace of the former one. If
    // sub-model 7 goes from "A" to "B", Delete takes 7 out of "A"; ByCode("A") then answers 0 and
    // ByCode("B") answers 7.
    void Write(std::int32_t id, const char* name, const char* code) {
        Delete(id);
        // Stored in the form Text30 gives, the same that Find applies to the key it is asked for;
        // otherwise equal keys could miss each other.
        const Text30 n(name), c(code);
        byId_[id] = {n.value, c.value};
        byName_[n.value].insert(id);
        byCode_[c.value].insert(id);
    }
    void Delete(std::int32_t id) {
        // The keys come from byId_ because the caller knows just the id. An id that is not held
        // changes nothing, which lets Write call this for new sub-models too.
        const auto at = byId_.find(id);
        if (at == byId_.end()) {
            return;
        }
        Drop(&byName_, at->second.first, id);
        Drop(&byCode_, at->second.second, id);
        byId_.erase(at);
    }
    // The first sub-model of the code (or the name), 0 for none; *other its name (or code).
    std::int32_t ByCode(const char* code, char* other) const { return Find(byCode_, code, false, other); }
    std::int32_t ByName(const char* name, char* other) const { return Find(byName_, name, true, other); }
    // On false the two buffers are left as they were; both need room for 30 characters and the
    // ending null.
    bool ById(std::int32_t id, char* name, char* code) const {
        const auto at = byId_.find(id);
        if (at == byId_.end()) {
            return false;
        }
        CopyStringN(name, at->second.first.c_str(), 30);
        CopyStringN(code, at->second.second.c_str(), 30);
        return true;
    }

private:
    using Index = std::map<std::string, std::set<std::int32_t>>;
    static void Drop(Index* index, const std::string& key, std::int32_t id) {
        const auto at = index->find(key);
        // An emptied set is removed with its key, since Find takes the first id of a set without
        // asking whether there is one.
        if (at != index->end() && at->second.erase(id) != 0 && at->second.empty()) {
            index->erase(at);
        }
    }
    std::int32_t Find(const Index& index, const char* key, bool byName, char* other) const {
        const auto at = index.find(Text30(key).value);
        if (at == index.end()) {
            return 0;
        }
        // Several sub-models may share a key; the set is ordered, so the lowest id answers: with
        // 12 and 5 under one code, 5.
        const std::int32_t id = *at->second.begin();
        // Cannot fail: Write and Delete change byId_ and both indexes together, so an indexed id
        // has its entry.
        const auto& [name, code] = byId_.at(id);
        CopyStringN(other, byName ? code.c_str() : name.c_str(), 30);
        return id;
    }
    // The authority for the other two: an id stands here exactly when it stands once in each
    // index, under the keys held here.
    std::map<std::int32_t, std::pair<std::string, std::string>> byId_;  // name, code
    Index byName_, byCode_;
};

// The keys read for the run, by model; gone with the run's rows.
std::map<LONG, SubmodelKeys>& RunKeys() {
    // Pointers to an entry are handed out by RunKeysOf. A map does not move its entries when
    // others are added, so they hold until the model is forgotten.
    static std::map<LONG, SubmodelKeys> keys;
    return keys;
}

void ForgetRunKeys(LONG model) {
    // Model 0 stands for the whole run, as for the other listener in this file.
    if (model == 0) {
        RunKeys().clear();
    } else {
        RunKeys().erase(model);
    }
}

// The five outcomes a record's status can have after consolidation. They are compared as whole
// values, not bit by bit, when the change is logged.
constexpr DWORD kKept = 0;
constexpr DWORD kCreated = OBJECT_STATUS_CREATED;
constexpr DWORD kUpdated = OBJECT_STATUS_MODIFIED;
constexpr DWORD kDeleted = OBJECT_STATUS_DELETED;
constexpr DWORD kSkipped = OBJECT_STATUS_SKIPPED;
// The marks a file may set. Masking with them drops the selection and skipped bits, so that the
// switch over the status sees nothing but combinations of these three.
constexpr DWORD kFileMarks = kCreated | kUpdated | kDeleted;

// The row the model's sub-model list fetches into.
struct SubmodelRow {
    // The buffers are one longer than the lengths used when copying (30, 8 and 80), for the ending
    // null.
    std::int32_t id = 0, owner = 0, description = 0, annotation = 0, model = 0;
    std::int16_t priv = 0;
    char name[31] = {}, code[31] = {}, version[9] = {}, label[81] = {};
    DbTimestamp created{}, modified{};
};
struct SubmodelsState {
    SubmodelRow row;
};
// Static because the cursor's columns stay bound to the row's addresses: each fetch writes there
// until the cursor is closed.
SubmodelsState& State() {
    static SubmodelsState state;
    return state;
}

// The model's keys for the run, read with its list the first time it is asked; null outside
// a run that writes, where the caller asks the dictionary, and when the read failed (said, and
// *failed set).
SubmodelKeys* RunKeysOf(HWND hwnd, LONG modelId, bool* failed) {
    *failed = false;
    // Outside such a run the keys would not be kept up to date by anyone, so null sends the caller
    // to the dictionary.
    if (!tq::InRunObjectRowsScope() || modelId == 0) {
        return nullptr;
    }
    if (const auto at = RunKeys().find(modelId); at != RunKeys().end()) {
        return &at->second;
    }
    DbCursor c = OpenModelSubmodelsCursor(hwnd, modelId);
    if (c == 0) {
        *failed = true;
        return nullptr;
    }
    SubmodelKeys keys;
    // The fetch fills this row through the bindings made by OpenModelSubmodelsCursor, so the
    // reference shows the current sub-model on each turn.
    const SubmodelRow& r = State().row;
    while (FetchCursor(hwnd, c)) {
        keys.Write(r.id, r.name, r.code);
    }
    // Anything but the end of the rows ended the fetch: an error.
    *failed = GetLastDbStatus() != 1;
    // Closed after the status is read, so that the status is certainly the fetch's own.
    CloseCursor(c);
    // An incomplete list is thrown away: kept, it would answer "none" for sub-models that exist,
    // and the run would insert them a second time.
    if (*failed) {
        return nullptr;
    }
    // Registered before the keys are stored, so that they go when the run's rows do.
    tq::AddRunObjectRowsListener(ForgetRunKeys);
    return &RunKeys().emplace(modelId, std::move(keys)).first->second;
}

// The run wrote or deleted one of the model's sub-models.
void NoteKeysWritten(LONG modelId, std::int32_t id, const char* name, const char* code) {
    // Does nothing while the model's keys have not been read: a later first read finds the row in
    // the dictionary as it then stands.
    if (const auto at = RunKeys().find(modelId); at != RunKeys().end()) {
        at->second.Write(id, name, code);
    }
}
void NoteKeysDeleted(LONG modelId, std::int32_t id) {
    // Must follow a successful delete; an id left behind would be found by code or name and then
    // updated although its row is gone.
    if (const auto at = RunKeys().find(modelId); at != RunKeys().end()) {
        at->second.Delete(id);
    }
}

// The ids of the sub-model's long texts and diagram, 0 for none, with the model that owns the row.
struct SubmodelTexts {
    std::int32_t model = 0, annotation = 0, description = 0, diagram = 0;
};

// False for a missing row as well as for an error, so updating or deleting a sub-model the
// dictionary does not have fails.
bool ReadSubmodelTexts(HWND hwnd, LONG submodelId, SubmodelTexts* texts) {
    Statement read(hwnd, IDS_SQL_SUBM_READ_TEXTS);
    std::int32_t id = submodelId;
    DbCursor c = read.get();
    return read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) &&
           BindColumnLong(c, 1, &texts->model) && BindColumnLong(c, 2, &texts->annotation) &&
           BindColumnLong(c, 3, &texts->description) && BindColumnLong(c, 4, &texts->diagram) &&
           FetchCursor(hwnd, c);
}

// Serves both the search by name and that by code. The statements have to take the key first and
// the model second, and give the id first and the other key second. *other is written only on a
// match, so the caller must look at *id before using it.
int FindSubmodelBy(HWND hwnd, UINT stringId, LONG modelId, const char* key, LONG* id, char* other) {
    if (key == nullptr || id == nullptr || other == nullptr) {
        return 0;
    }
    *id = 0;
    Statement find(hwnd, stringId);
    Text30 text(key);
    std::int32_t model = modelId, found = 0;
    char column[31] = {};
    DbCursor c = find.get();
    if (!(find && BindParamText(c, 1, text.value) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c) &&
          BindColumnLong(c, 1, &found) && BindColumnString(c, 2, column, sizeof column))) {
        return 0;
    }
    // One row is fetched: where several sub-models match, the first one the statement returns is
    // the answer.
    if (FetchCursor(hwnd, c)) {
        *id = found;
        CopyStringN(other, column, 30);
        return 1;
    }
    // No row is an answer; anything else that ended the fetch is an error.
    return GetLastDbStatus() == 1 ? 1 : 0;
}

// Binds the three numbers by position alone, so their meaning lies with the statement: the insert
// takes sub-model, object, NUMR, the update NUMR, sub-model, object.
int RunForPair(HWND hwnd, UINT stringId, std::int32_t first, std::int32_t second, std::int32_t third) {
    Statement run(hwnd, stringId);
    DbCursor c = run.get();
    return run && BindParamLong(c, 1, &first) && BindParamLong(c, 2, &second) &&
           BindParamLong(c, 3, &third) && ExecuteCursor(hwnd, c);
}

void SetText(const char* variable, const char* value) {
    SetVariable(variable, VAR_TEXT, value);
}

std::string ExpandedString(UINT id) {
    // The text comes as a block this function has to free, hence the copy. A string that cannot be
    // loaded gives an empty one.
    char* text = LoadExpandedString(id);
    std::string s = text ? text : "";
    if (text != nullptr) {
        FreeBlock(text);
    }
    return s;
}

// The acting user's name, empty without one.
void TakeActingUserName(char* author) {
    const UserRecord* user = GetActingDictionaryUser();
    CopyStringN(author, user ? user->NAME : "", 30);
}

// Runs the change the status asks for on a sub-model the dictionary holds.
int UpdateOrDelete(HWND hwnd, SubmodelRecord* record) {
    // The caller has already set the status to deleted or updated and the id to the dictionary's.
    if (record->status == kDeleted) {
        return DeleteSubmodel(hwnd, record->id);
    }
    return UpdateSubmodel(hwnd, record, 1);
}

int InsertNew(HWND hwnd, const RunContext* run, LONG modelId, SubmodelRecord* record) {
    // Privacy comes from the run's option and replaces what the file says; the row is inserted
    // with it.
    record->priv = run->options.PrivateNewSubmodel ? 1 : 0;
    record->status = kCreated;
    return InsertSubmodel(hwnd, modelId, record);
}

// The same sub-model found under its code (byCode) or its name: the acting user chooses
// to update it from the file or to link the file's sub-model to it. 1 go on, 0 stop.
int ReconcileFound(HWND hwnd, SubmodelRecord* record, LONG found, const char* other, bool byCode) {
    // Shows the sub-model as the dictionary has it: the key that matched is the same on both
    // sides, the other comes from the row. If the file's "C1", named "Sales", meets "C1" named
    // "Orders", the old name is "Orders" and the old code "C1".
    SetText("@OLDNAME", byCode ? other : record->name);
    SetText("@OLDCODE", byCode ? record->code : other);
    switch (ShowConfirmBox(hwnd, IDS_ASK_UPDATE_SUBMODEL, MB_YESNOCANCEL)) {
        case IDYES:
            record->id = found;
            record->status = kUpdated;
            return UpdateSubmodel(hwnd, record, 1);
        case IDNO:
            record->id = found;
            record->status = kKept;
            // The record takes the stored key in place of the file's, so what the caller maps
            // describes the dictionary's row. Nothing is written, and the kept status produces no
            // log line.
            CopyStringN(byCode ? record->name : record->code, other, 30);
            return 1;
        // Cancel, or the box closed in some other way, stops the run.
        default:
            return 0;
    }
}

// The model's sub-model of the record's code, else of its name (byCode tells which); 1 with
// *found 0 when neither matches, 0 on a database error. In a run that writes, the keys it read
// answer.
int FindByKey(HWND hwnd, LONG modelId, const SubmodelRecord* record, LONG* found, char* other, bool* byCode) {
    bool failed = false;
    SubmodelKeys* keys = RunKeysOf(hwnd, modelId, &failed);
    // A failed read of the keys must not pass for "not found", which would lead to an insert.
    if (failed) {
        return 0;
    }
    // The name is consulted just when the code gave 0. other then holds the name after a match by
    // code, the code after a match by name.
    if (keys != nullptr) {
        *found = keys->ByCode(record->code, other);
        *byCode = *found != 0;
        *found = *byCode ? *found : keys->ByName(record->name, other);
        return 1;
    }
    if (!FindSubmodelByCode(hwnd, modelId, record->code, found, other)) {
        return 0;
    }
    *byCode = *found != 0;
    if (!*byCode && !FindSubmodelByName(hwnd, modelId, record->name, found, other)) {
        return 0;
    }
    if (keys != nullptr && *found != 0) {
        keys->Write(*found, *byCode ? other : record->name, *byCode ? record->code : other);
    }
    return 1;
}

// Whether the sub-model may take the code and the name the file gives it, where its row stored
// others: not where another sub-model holds one of them once the file is applied whole
// (run_keys.h). 1 it may, 0 it may not (the verdict told), -1 on an error.
int MayTakeKeys(HWND hwnd, LONG modelId, const SubmodelRecord* record, const char* storedCode,
                const char* storedName) {
    tq::SectionRowKeys* keys = tq::CurrentSectionRowKeys();
    // Without a scope there is nowhere to leave a verdict, and the change is let through
    // unchecked.
    if (keys == nullptr) {
        return 1;
    }
    const auto classId = static_cast<std::int32_t>(record->classId);
    // The code is judged before the name, so when both are held the code is the one reported.
    for (const bool byName : {false, true}) {
        const char* key = byName ? record->name : record->code;
        // An empty key or an unchanged one cannot newly collide. Stored keys have at most 30
        // characters, so a longer key from the file that agrees that far counts as unchanged.
        if (key[0] == '\0' || std::strncmp(byName ? storedName : storedCode, key, 30) == 0) {
            continue;
        }
        LONG holder = 0;
        char other[31] = {};
        if (!(byName ? FindSubmodelByName(hwnd, modelId, key, &holder, other)
                     : FindSubmodelByCode(hwnd, modelId, key, &holder, other))) {
            return -1;
        }
        // The holder found now is not the last word: it may give the key up further on in the
        // file. The decision is therefore left to what the first pass over the rows noted.
        if (tq::DecideKeyChange(classId, record->fileNumber, record->id, key, byName, holder) ==
            tq::CodeVerdict::Held) {
            keys->verdict = byName ? tq::RowKeyVerdict::NameHeld : tq::RowKeyVerdict::CodeHeld;
            return 0;
        }
    }
    return 1;
}

// The sub-model found for a new one, as the file leaves keys once applied whole (run_keys.h):
// one whose key the file gives up is none, and a key the file gives another sub-model leaves
// the row aside (its status skipped, the verdict told). 1, 0 on an error.
int HolderOnceApplied(HWND hwnd, LONG modelId, SubmodelRecord* record, LONG* found, char* other,
                      bool* byCode) {
    // Without the run's keys the match found by FindByKey stands as it is.
    if (!tq::InRunKeysScope()) {
        return 1;
    }
    const auto classId = static_cast<std::int32_t>(record->classId);
    bool another = false;
    // A match made by name says nothing about the code, so 0 is passed as the code's present
    // holder in that case.
    LONG holder = tq::KeyHolderOnceApplied(classId, record->fileNumber, *byCode ? *found : 0, record->code,
                                           false, &another);
    // Example: the dictionary's 5 holds code "A", and the file gives it up. A new row with code
    // "A" gets holder 0 here and is then looked up by name. If nobody has the name either, *found
    // becomes 0 and the row is inserted instead of being matched to 5.
    if (holder == 0 && !another) {
        LONG byName = *byCode ? 0 : *found;
        // FindByKey stopped at the code, so the name has not been searched yet and has to be now.
        if (*byCode && !FindSubmodelByName(hwnd, modelId, record->name, &byName, other)) {
            return 0;
        }
        *byCode = false;
        holder = tq::KeyHolderOnceApplied(classId, record->fileNumber, byName, record->name, true, &another);
        // The holder is not the sub-model whose code is in other, so its own code is read for the
        // question that may follow.
        if (holder != 0 && holder != byName) {
            char name[31] = {};
            ReadSubmodelKeys(hwnd, modelId, holder, name, other);
        }
    } else {
        *byCode = true;
    }
    // The verdict makes the section reader warn and leave the row out of the id map; the skipped
    // status alone would not.
    if (another) {
        if (tq::SectionRowKeys* keys = tq::CurrentSectionRowKeys()) {
            keys->verdict = *byCode ? tq::RowKeyVerdict::CodeHeld : tq::RowKeyVerdict::NameHeld;
        }
        record->status = kSkipped;
        return 1;
    }
    *found = holder;
    return 1;
}

// A sub-model new to the dictionary, matched by code, then name, unless the model is new.
int InsertOrMatch(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* record) {
    // A model that is itself new has no sub-models to match, so the search and the question are
    // spared.
    if (run->subMode == kRunSubModeNewModel) {
        return InsertNew(hwnd, run, modelId, record);
    }
    // Set before the question that ReconcileFound may ask, which shows the file's sub-model beside
    // the old one.
    SetText("@SUBMNAME", record->name);
    SetText("@SUBMCODE", record->code);
    LONG found = 0;
    char other[31] = {};
    bool byCode = false;
    // The order is needed: the second call corrects the match that the first one left in found,
    // other and byCode.
    if (!FindByKey(hwnd, modelId, record, &found, other, &byCode) ||
        !HolderOnceApplied(hwnd, modelId, record, &found, other, &byCode)) {
        return 0;
    }
    // Another sub-model of the file has the key; the row is done without having been written, and
    // the run goes on.
    if (record->status == kSkipped) {
        return 1;
    }
    if (found != 0) {
        return ReconcileFound(hwnd, record, found, other, byCode);
    }
    return InsertNew(hwnd, run, modelId, record);
}

}  // namespace

DbCursor OpenModelSubmodelsCursor(HWND hwnd, LONG modelId) {
    // The shared row is cleared so that nothing from an earlier list shows. A second call also
    // takes the row away from a cursor still open, so one list has to be finished before another
    // is opened.
    State().row = SubmodelRow{};
    SubmodelRow& r = State().row;
    r.model = modelId;  // bound until the execute
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_SUBM_LIST_MODEL);
    // The columns are bound in the order the statement selects them, after the execute. A failure
    // at any step falls through to the close below.
    if (c != 0 && BindParamLong(c, 1, &r.model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &r.id) &&
        BindColumnString(c, 2, r.name, sizeof r.name) && BindColumnString(c, 3, r.code, sizeof r.code) &&
        BindColumnString(c, 4, r.version, sizeof r.version) && BindColumnTimestamp(c, 5, &r.created) &&
        BindColumnLong(c, 6, &r.owner) && BindColumnTimestamp(c, 7, &r.modified) &&
        BindColumnLong(c, 8, &r.description) && BindColumnLong(c, 9, &r.annotation) &&
        BindColumnString(c, 10, r.label, sizeof r.label) && BindColumnShort(c, 11, &r.priv)) {
        return c;
    }
    if (c != 0) {
        CloseCursor(c);
    }
    return 0;
}

// Gives one sub-model of the list on each call. At the end, or on an error, it clears the record's
// id and names, closes the cursor itself and returns 0, so the caller must not close it again
// after that.
int FetchModelSubmodel(HWND hwnd, DbCursor cursor, SubmodelRecord* record, int withTexts) {
    if (cursor == 0 || record == nullptr) {
        return 0;
    }
    // The texts of the previous call are freed first, which lets a loop reuse one record. The
    // record must therefore start out initialised, and a caller who wants to keep a text has to
    // copy it before the next call.
    tq::FreeRecordTexts(&record->description, &record->annotation);
    if (!FetchCursor(hwnd, cursor)) {
        record->id = record->fileNumber = 0;
        record->name[0] = record->code[0] = record->author[0] = '\0';
        CloseCursor(cursor);
        return 0;
    }
    SubmodelRow& r = State().row;
    record->id = r.id;
    // Copied out because the next fetch overwrites the shared row.
    CopyStringN(record->name, r.name, 30);
    CopyStringN(record->code, r.code, 30);
    CopyStringN(record->version, r.version, 8);
    CopyStringN(record->label, r.label, 80);
    record->creationDate = DbTimestampToTime(&r.created);
    record->modificationDate = DbTimestampToTime(&r.modified);
    record->priv = r.priv;
    // An owner whose name cannot be read leaves the author empty and does not end the list.
    if (!tq::ReadUserName(hwnd, r.owner, record->author)) {
        record->author[0] = '\0';
    }
    // Long texts are read separately for each sub-model, so callers who do not need them save
    // those reads.
    if (withTexts) {
        record->description = tq::ReadModelText(hwnd, r.description);
        record->annotation = tq::ReadModelText(hwnd, r.annotation);
    }
    return 1;
}

// For a list given up before its end; FetchModelSubmodel closes the cursor when it returns 0.
void CloseModelSubmodelsCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
}

// 1 with *id 0 means that no sub-model has the name; 0 is kept for errors. The code is filled on a
// match.
int FindSubmodelByName(HWND hwnd, LONG modelId, const char* name, LONG* id, char* code) {
    return FindSubmodelBy(hwnd, IDS_SQL_SUBM_FIND_BY_NAME, modelId, name, id, code);
}

int FindSubmodelByCode(HWND hwnd, LONG modelId, const char* code, LONG* id, char* name) {
    return FindSubmodelBy(hwnd, IDS_SQL_SUBM_FIND_BY_CODE, modelId, code, id, name);
}

// In a run that writes, the answer comes from the keys in memory, changes made by the run
// included; otherwise the row is read. 0 does not tell a missing sub-model from an error.
int ReadSubmodelKeys(HWND hwnd, LONG modelId, LONG submodelId, char* name, char* code) {
    bool failed = false;
    if (const SubmodelKeys* keys = RunKeysOf(hwnd, modelId, &failed)) {
        return keys->ById(submodelId, name, code) ? 1 : 0;
    }
    return failed ? 0 : ReadSubmodelById(hwnd, modelId, submodelId, name, code, nullptr, nullptr);
}

// The row has to match both the id and the model, so a number belonging to another model is not
// found. Each output may be null when it is not wanted, and none is written on 0.
int ReadSubmodelById(HWND hwnd, LONG modelId, LONG submodelId, char* name, char* code, LONG* priv,
                     LONG* ownerId) {
    Statement read(hwnd, IDS_SQL_SUBM_READ_SUMMARY);
    std::int32_t id = submodelId, model = modelId, owner = 0;
    std::int16_t rowPriv = 0;
    char rowName[31] = {}, rowCode[31] = {};
    DbCursor c = read.get();
    if (!(read && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c) &&
          BindColumnString(c, 1, rowName, sizeof rowName) &&
          BindColumnString(c, 2, rowCode, sizeof rowCode) && BindColumnShort(c, 3, &rowPriv) &&
          BindColumnLong(c, 4, &owner) && FetchCursor(hwnd, c))) {
        return 0;
    }
    if (name != nullptr) {
        CopyStringN(name, rowName, 30);
    }
    if (code != nullptr) {
        CopyStringN(code, rowCode, 30);
    }
    if (priv != nullptr) {
        *priv = rowPriv;
    }
    if (ownerId != nullptr) {
        *ownerId = owner;
    }
    return 1;
}

// Stores the texts, draws an id, inserts the row and notes its keys. The record gets its new id,
// which the caller needs for the id map.
int InsertSubmodel(HWND hwnd, LONG modelId, SubmodelRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    std::int32_t description = 0, annotation = 0;
    // The texts go in first because the row holds their ids.
    if (!tq::StoreModelText(hwnd, modelId, record->description, &description) ||
        !tq::StoreModelText(hwnd, modelId, record->annotation, &annotation)) {
        return 0;
    }
    std::int32_t id = NextSequenceId(hwnd, "MODL");
    if (id == 0) {
        return 0;
    }
    // Set before the insert runs, so after a 0 the record may carry an id that has no row.
    record->id = id;
    std::int32_t creator = CreatorOf(hwnd, record->author);
    // An author who is empty or not a dictionary user is replaced by the acting user; without one
    // the creator is 0.
    if (creator == 0) {
        const UserRecord* user = GetActingDictionaryUser();
        creator = user ? user->id : 0;
    }
    Statement insert(hwnd, IDS_SQL_SUBM_INSERT);
    Text30 name(record->name), code(record->code);
    char version[9], label[81];
    CopyStringN(version, record->version, 8);
    CopyStringN(label, record->label, 80);
    std::int32_t model = modelId, smid = record->smid, noDiagram = 0;
    std::int16_t priv = record->priv;
    // The moment of the insert serves as both creation and modification date; the dates in the
    // record are not stored.
    DbTimestamp now{};
    TimeToDbTimestamp(&now, GetCurrentTimeValue());
    DbCursor c = insert.get();
    if (!(insert && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &model) &&
          BindParamText(c, 3, name.value) && BindParamText(c, 4, code.value) && BindParamLong(c, 5, &smid) &&
          BindParamText(c, 6, version) && BindParamLong(c, 7, &description) &&
          BindParamLong(c, 8, &annotation) && BindParamText(c, 9, label) && BindParamTimestamp(c, 10, &now) &&
          BindParamLong(c, 11, &creator) && BindParamTimestamp(c, 12, &now) &&
          BindParamLong(c, 13, &creator) && BindParamLong(c, 14, &noDiagram) &&
          BindParamShort(c, 15, &priv) && ExecuteCursor(hwnd, c))) {
        return 0;
    }
    // Without this, a later row of the same file with this code or name would not find the
    // sub-model.
    NoteKeysWritten(modelId, id, record->name, record->code);
    return 1;
}

// Writes the record over the row of its id, replacing both long texts. With replace set, the
// diagram goes as well and the memberships are given up, to be stored again from the file; without
// it both stay.
int UpdateSubmodel(HWND hwnd, SubmodelRecord* record, int replace) {
    if (record == nullptr) {
        return 0;
    }
    // Held before its texts are read, as a model's row is.
    SubmodelTexts old;
    // The old text ids and the model have to be known before the row is overwritten, since the
    // update puts new ids in their place.
    if (!tq::RunStatementsForId(hwnd, {IDS_SQL_SUBM_HOLD}, record->id) ||
        !ReadSubmodelTexts(hwnd, record->id, &old)) {
        return 0;
    }
    if (old.description != 0) {
        DeleteBlob(hwnd, old.description);
    }
    if (old.annotation != 0) {
        DeleteBlob(hwnd, old.annotation);
    }
    // The update writes this column in either case, so an unreplaced diagram has to be passed
    // through with its old id.
    std::int32_t diagram = old.diagram;
    if (replace && diagram != 0) {
        DeleteBlob(hwnd, diagram);
        diagram = 0;
    }
    std::int32_t description = 0, annotation = 0;
    if (!tq::StoreModelText(hwnd, old.model, record->description, &description) ||
        !tq::StoreModelText(hwnd, old.model, record->annotation, &annotation)) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    {
        // The inner block ends the statement and its bound values before the memberships are dealt
        // with.
        Statement update(hwnd, IDS_SQL_SUBM_UPDATE);
        Text30 name(record->name), code(record->code);
        char version[9], label[81];
        CopyStringN(version, record->version, 8);
        CopyStringN(label, record->label, 80);
        // The acting user is recorded with the date of the change; the record's author and privacy
        // are not written by an update.
        std::int32_t userId = user ? user->id : 0, smid = record->smid, id = record->id;
        DbTimestamp now{};
        TimeToDbTimestamp(&now, GetCurrentTimeValue());
        DbCursor c = update.get();
        if (!(update && BindParamText(c, 1, name.value) && BindParamText(c, 2, code.value) &&
              BindParamText(c, 3, version) && BindParamLong(c, 4, &description) &&
              BindParamLong(c, 5, &annotation) && BindParamText(c, 6, label) &&
              BindParamTimestamp(c, 7, &now) && BindParamLong(c, 8, &userId) && BindParamLong(c, 9, &smid) &&
              BindParamLong(c, 10, &diagram) && BindParamLong(c, 11, &id) && ExecuteCursor(hwnd, c))) {
            return 0;
        }
    }
    // Uses the model read from the row, as the caller passes none. After this, a search by the old
    // code or name no longer finds the sub-model.
    NoteKeysWritten(old.model, record->id, record->name, record->code);
    if (!replace) {
        return 1;
    }
    // A run stores the memberships again from its file: those it leaves out go at its end.
    if (tq::DeferRunMembershipsOfSubmodel(hwnd, old.model, record->id)) {
        return 1;
    }
    // Nobody deferred the deletion, so the memberships go at once, from the run's memory and from
    // the dictionary alike.
    tq::NoteRunMembershipsOfSubmodelDeleted(record->id);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_SUBO_DELETE_SUBMODEL}, record->id);
}

// Changes these two columns alone; the keys held for the run do not depend on them.
int SetSubmodelOwnerAndPrivacy(HWND hwnd, LONG submodelId, LONG ownerId, std::int16_t priv) {
    Statement update(hwnd, IDS_SQL_SUBM_SET_OWNER);
    std::int32_t owner = ownerId, id = submodelId;
    std::int16_t value = priv;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &owner) && BindParamShort(c, 2, &value) &&
           BindParamLong(c, 3, &id) && ExecuteCursor(hwnd, c);
}

// Removes the row, its long texts and diagram, and its memberships. Deleting a sub-model that does
// not exist gives 0, so ConsolidateSubmodel checks for the row first.
int DeleteSubmodel(HWND hwnd, LONG submodelId) {
    SubmodelTexts texts;
    // The ids of the texts and the model stand in the row, so they are read before it is deleted.
    if (!ReadSubmodelTexts(hwnd, submodelId, &texts) ||
        !tq::RunStatementsForId(hwnd, {IDS_SQL_SUBM_DELETE}, submodelId)) {
        return 0;
    }
    NoteKeysDeleted(texts.model, submodelId);
    for (std::int32_t blob : {texts.annotation, texts.description, texts.diagram}) {
        if (blob != 0) {
            DeleteBlob(hwnd, blob);
        }
    }
    // Needs the model as well as the id, which is why the value read from the row is kept this
    // long.
    if (!DeleteSubmodelRedo(hwnd, texts.model, submodelId)) {
        return 0;
    }
    tq::NoteRunMembershipsOfSubmodelDeleted(submodelId);
    return tq::RunStatementsForId(hwnd, {IDS_SQL_SUBO_DELETE_SUBMODEL}, submodelId);
}

// False for "no such row" and for an error alike; the caller then tries an insert.
bool SubmodelMembershipExists(HWND hwnd, LONG submodelId, LONG objectId) {
    Statement find(hwnd, IDS_SQL_SUBO_EXISTS);
    std::int32_t submodel = submodelId, object = objectId, one = 0;
    DbCursor c = find.get();
    return find && BindParamLong(c, 1, &submodel) && BindParamLong(c, 2, &object) && ExecuteCursor(hwnd, c) &&
           BindColumnLong(c, 1, &one) && FetchCursor(hwnd, c);
}

int InsertSubmodelMembership(HWND hwnd, LONG submodelId, LONG objectId, LONG numr) {
    if (!RunForPair(hwnd, IDS_SQL_SUBO_INSERT, submodelId, objectId, numr)) {
        return 0;
    }
    // Noted after the insert has worked, so the run's memory does not claim a row the dictionary
    // lacks.
    tq::NoteRunMembership(submodelId, objectId, numr);
    return 1;
}

int UpdateSubmodelMembership(HWND hwnd, LONG submodelId, LONG objectId, LONG numr) {
    // NUMR comes first here because the update statement sets it and then looks for the pair.
    if (!RunForPair(hwnd, IDS_SQL_SUBO_UPDATE, numr, submodelId, objectId)) {
        return 0;
    }
    tq::NoteRunMembership(submodelId, objectId, numr);
    return 1;
}

// Writes as little as it can: nothing where the stored NUMR is already the file's, an update where
// it differs, an insert where the pair is new. With 4 stored, a 4 from the file writes nothing and
// a 6 updates the row.
int StoreSubmodelMembership(HWND hwnd, RunContext* run, LONG modelId, LONG submodelId, LONG objectId,
                            LONG numr) {
    // A 0 number cannot name a row; the call fails, and the reader of the section stops on that.
    if (run == nullptr || modelId == 0 || submodelId == 0 || objectId == 0) {
        return 0;
    }
    const bool creating = run->subMode == kRunSubModeNewModel;
    LONG stored = 0;
    // A new model holds no memberships yet, so the search is spared and the insert tried directly.
    const tq::RunRowAnswer known = creating
                                       ? tq::RunRowAnswer::NotFound
                                       : tq::FindRunMembership(hwnd, modelId, submodelId, objectId, &stored);
    if (known == tq::RunRowAnswer::Found && stored == numr) {
        // Noted although nothing is written, so that the run knows the file still has this
        // membership and does not count it among those left out.
        tq::NoteRunMembership(submodelId, objectId, numr);
        return 1;  // stored as the file has it
    }
    // Unanswered means that the run's memory cannot tell, and the dictionary is asked; NotFound is
    // trusted and goes straight to the insert.
    if (known == tq::RunRowAnswer::Found ||
        (known == tq::RunRowAnswer::Unanswered && SubmodelMembershipExists(hwnd, submodelId, objectId))) {
        return UpdateSubmodelMembership(hwnd, submodelId, objectId, numr);
    }
    if (InsertSubmodelMembership(hwnd, submodelId, objectId, numr)) {
        return 1;
    }
    if (!creating) {
        return 0;
    }
    // A file that lists a member twice: the first row stands, the run goes on.
    char line[96];
    // Three numbers of up to 11 characters and 41 characters of fixed text make 74, which fits the
    // 96 with the ending null.
    std::snprintf(line, sizeof line, "Internal error 805 on subm:%ld, objt:%ld, numr:%ld",
                  static_cast<long>(submodelId), static_cast<long>(objectId), static_cast<long>(numr));
    AppendToMessagesWindow(hwnd, line);
    return 1;
}

// Applies a file's sub-model to the dictionary. 1 lets the run go on, also for a sub-model that
// was skipped; 0 stops it, on an error or when the user cancels. The status goes in as the file's
// marks and comes out as what was done.
int ConsolidateSubmodel(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* record, int replace) {
    if (run == nullptr || record == nullptr || IsOperationCancelled()) {
        return 0;
    }
    if (!IsSubmodelSelected(hwnd, run, record->fileNumber)) {
        record->status = kSkipped;
        return 1;
    }
    record->status &= kFileMarks;
    // This sub-mode does not trust the file's numbers or marks of creation: the sub-model is
    // looked for by its code and name alone.
    if (run->subMode == kRunSubModeMatchedByKey) {
        return ConsolidateSubmodelByKey(hwnd, run, modelId, record, replace);
    }
    // In a new model the created mark is added to what the file says. Unmarked or modified
    // sub-models are thus inserted, while one marked deleted becomes created and deleted together,
    // reaches the default case and is skipped.
    const DWORD working = record->status | (run->subMode == kRunSubModeNewModel ? kCreated : 0);
    // Unless the run is to keep the file's authors, the acting user becomes the author of what may
    // be inserted below.
    if (!run->options.UseSubmodelAuthor) {
        TakeActingUserName(record->author);
    }
    int ok = 1;
    switch (working) {
        case kKept:
        case kUpdated: {
            char storedCode[31] = {}, storedName[31] = {};
            // Unmarked and modified sub-models should exist under the file's id. The stored keys
            // read here let MayTakeKeys see which of the two really change.
            if (ReadSubmodelById(hwnd, modelId, record->id, storedName, storedCode, nullptr, nullptr)) {
                record->status = working;
                // An unmarked sub-model writes no keys, so there is nothing to check for it.
                const int take =
                    working == kUpdated ? MayTakeKeys(hwnd, modelId, record, storedCode, storedName) : 1;
                // 0 is a key held by another sub-model: the row is left aside and the run goes on.
                // -1 is an error and stops it.
                if (take <= 0) {
                    record->status = kSkipped;
                    return take == 0 ? 1 : 0;
                }
                ok = working == kUpdated ? UpdateSubmodel(hwnd, record, 1) : 1;
                break;
            }
            SetText("@SUBMNAME", record->name);
            SetText("@SUBMCODE", record->code);
            // The dictionary no longer has the sub-model, so the user decides: yes treats it as
            // new, matching by code and name included; no skips it; cancel stops the run.
            switch (ShowConfirmBox(hwnd, IDS_ASK_RECREATE_SUBMODEL, MB_YESNOCANCEL)) {
                case IDYES:
                    ok = InsertOrMatch(hwnd, run, modelId, record);
                    break;
                case IDNO:
                    record->status = kSkipped;
                    return 1;
                default:
                    return 0;
            }
            break;
        }
        case kCreated:
        case kCreated | kUpdated:
            ok = InsertOrMatch(hwnd, run, modelId, record);
            break;
        case kDeleted:
        case kDeleted | kUpdated:
            // Already gone from the dictionary, so there is nothing to delete. Calling
            // DeleteSubmodel regardless would return 0 and stop the run.
            if (!ReadSubmodelById(hwnd, modelId, record->id, nullptr, nullptr, nullptr, nullptr)) {
                record->status = kSkipped;
                return 1;
            }
            record->status = kDeleted;
            ok = DeleteSubmodel(hwnd, record->id);
            break;
        default:  // new and deleted in the file
            record->status = kSkipped;
            return 1;
    }
    // Logged from the final status, so a sub-model that InsertOrMatch skipped or merely linked
    // leaves no line.
    return ok ? LogSubmodelChange(hwnd, run, record) : 0;
}

// Takes the code, then the name, as the identity of a sub-model and asks the user nothing. One
// that is found is updated or deleted, one that is not is inserted.
int ConsolidateSubmodelByKey(HWND hwnd, RunContext* run, LONG modelId, SubmodelRecord* record, int) {
    if (run == nullptr || record == nullptr) {
        return 0;
    }
    const bool deleted = (record->status & kDeleted) != 0;
    // Created and deleted within the file: a match by code or name would be some other sub-model,
    // which must not be deleted.
    if (deleted && (record->status & kCreated) != 0) {
        record->status = kSkipped;
        return 1;
    }
    LONG found = 0;
    char other[31] = {};
    bool byCode = false;
    if (!FindByKey(hwnd, modelId, record, &found, other, &byCode)) {
        return 0;
    }
    int ok = 1;
    if (found != 0) {
        // The file's id is replaced by the matched row's, as the update and the delete both go by
        // it.
        record->id = found;
        // A created mark makes no difference here: a sub-model the dictionary already has under
        // that key is updated.
        record->status = deleted ? kDeleted : kUpdated;
        ok = UpdateOrDelete(hwnd, record);
    } else if (deleted) {
        record->status = kSkipped;
    } else {
        // Needed for an insert alone, since an update does not store the author.
        if (!run->options.UseSubmodelAuthor) {
            TakeActingUserName(record->author);
        }
        ok = InsertNew(hwnd, run, modelId, record);
    }
    return ok ? LogSubmodelChange(hwnd, run, record) : 0;
}

int LogSubmodelChange(HWND hwnd, RunContext* run, SubmodelRecord* record) {
    // A new model is filled without a line for each sub-model.
    if (run == nullptr || record == nullptr || run->subMode == kRunSubModeNewModel) {
        return 1;
    }
    // Compares the whole status, so one with further bits set, or kept or skipped, gets no line.
    const UINT line = record->status == kCreated   ? IDS_LOG_CREATING_OBJECT
                      : record->status == kUpdated ? IDS_LOG_UPDATING_OBJECT
                      : record->status == kDeleted ? IDS_LOG_DELETING_OBJECT
                                                   : 0;
    if (line == 0) {
        return 1;
    }
    SetText("@SUBMNAME", record->name);
    SetText("@SUBMCODE", record->code);
    // The order matters: the designation is expanded with the name and code set just before, and
    // the log line then takes it from @OBJECT.
    SetText("@OBJECT", ExpandedString(IDS_THE_SUBMODEL).c_str());
    AppendToMessagesWindow(hwnd, ExpandedString(line).c_str());
    return 1;
}

// Changes the selection bit and leaves the file's marks in the same status alone.
int SetSubmodelSelected(HWND, SubmodelRecord* record, int flag) {
    if (record != nullptr) {
        record->status = flag ? (record->status | kSubmodelSelected) : (record->status & ~kSubmodelSelected);
    }
    return 1;
}

// The one test of a run's restriction, by the number the file gives the sub-model. Say the list
// has 3 selected and 5 not: 3 is taken, while 5 and a number not listed, such as 8, are not.
bool IsSubmodelSelected(HWND, const RunContext* run, LONG number) {
    if (run == nullptr) {
        return false;
    }
    const PointerList* list = run->submodels;
    // No list, an empty one or a new model means no restriction.
    if (list == nullptr || GetArrayCount(list) == 0 || run->subMode == kRunSubModeNewModel) {
        return true;
    }
    for (LONG i = 0; i < GetArrayCount(list); ++i) {
        const auto* entry = static_cast<const SubmodelRecord*>(GetPointerAt(list, i));
        if (entry != nullptr && entry->fileNumber == number) {
            // The first entry with the number decides; later ones are not looked at.
            return (entry->status & kSubmodelSelected) != 0;
        }
    }
    return false;
}

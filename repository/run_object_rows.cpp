#include "repository/run_object_rows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/string_utils.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// A key as the column holds it and the statement compares it.
std::string_view Key(const char* text) {
    return std::string_view(text, strnlen(text, 30));
}

// Where the rows of a key (a code or a name) are, by the hash of the key as Key gives it: a
// look-up compares the rows' own keys, so a hash two keys share finds the right row too. One
// flat table of the hashes, probed in order from the hash, each with the chain of the places
// given with it (many rows may share a key, an empty name), so that a look-up in a large model
// reads a slot or a few neighbours instead of chasing nodes.
class KeyIndex {
public:
    void Add(std::size_t hash, std::size_t at) {
        if ((hashes_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        Slot& slot = slots_[Place(hash)];
        if (slot.head == kNone) {
            slot.hash = hash;
            ++hashes_;
        }
        places_.push_back(Link{at, slot.head});
        slot.head = places_.size() - 1;
    }

    // Each place given with the hash.
    template <typename Take>
    void ForEach(std::size_t hash, Take take) const {
        if (slots_.empty()) {
            return;
        }
        for (std::size_t link = slots_[Place(hash)].head; link != kNone; link = places_[link].next) {
            take(places_[link].at);
        }
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Slot {
        std::size_t hash = 0;
        std::size_t head = kNone;  // the last place given, kNone for a free slot
    };
    struct Link {
        std::size_t at;
        std::size_t next;
    };

    // The slot of the hash, else the free slot where it would go.
    std::size_t Place(std::size_t hash) const {
        std::size_t slot = (hash ^ (hash >> 32)) & (slots_.size() - 1);
        while (slots_[slot].head != kNone && slots_[slot].hash != hash) {
            slot = (slot + 1) & (slots_.size() - 1);
        }
        return slot;
    }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.head != kNone) {
                slots_[Place(slot.hash)] = slot;
            }
        }
    }

    std::vector<Slot> slots_;
    std::vector<Link> places_;
    std::size_t hashes_ = 0;
};

std::size_t KeyHash(const char* text) {
    return std::hash<std::string_view>{}(Key(text));
}

// The rows of one class of one model. A row the run deleted stays, marked gone; a key a row
// no longer has stays in its index and is passed over, so that the indexes only ever grow.
struct ClassRows {
    std::vector<RunObjectRow> rows;
    std::vector<bool> alive;
    KeyIndex byCode;
    KeyIndex byName;

    void Add(const RunObjectRow& row, std::size_t at) {
        const bool added = at == rows.size();
        const bool newCode = added || Key(rows[at].code) != Key(row.code);
        const bool newName = added || Key(rows[at].name) != Key(row.name);
        if (added) {
            rows.push_back(row);
            alive.push_back(true);
        } else {
            rows[at] = row;
            alive[at] = true;
        }
        if (newCode) {
            byCode.Add(KeyHash(row.code), at);
        }
        if (newName) {
            byName.Add(KeyHash(row.name), at);
        }
    }

    // The first live row that still has the key, in the order the rows were read or added.
    template <std::size_t N>
    const RunObjectRow* First(const KeyIndex& index, const char* text,
                              char (RunObjectRow::*column)[N]) const {
        const std::string_view key = Key(text);
        const RunObjectRow* first = nullptr;
        std::size_t firstAt = 0;
        index.ForEach(KeyHash(text), [&](std::size_t at) {
            if (alive[at] && Key(rows[at].*column) == key && (first == nullptr || at < firstAt)) {
                first = &rows[at];
                firstAt = at;
            }
        });
        return first;
    }
};

using ClassKey = std::pair<LONG, LONG>;  // model, class

struct RowsState {
    int scopes = 0;
    // Null: the class could not be read, and its look-ups run their own statements.
    std::map<ClassKey, std::unique_ptr<ClassRows>> classes;
    struct Where {
        ClassRows* rows;
        std::size_t at;
    };
    std::unordered_map<std::int32_t, Where> byId;
    std::unordered_set<std::int32_t> touched;
    // The models whose rows were read: true when the read went through.
    std::map<LONG, bool> models;
    // Whether a model's rows are read without their stamps, which are then read at the first
    // ask for one; and the models whose stamps are not read yet.
    std::function<bool()> withoutStamps;
    std::set<LONG> unstamped;
};

RowsState& State() {
    static RowsState state;
    return state;
}

std::vector<void (*)(LONG)>& Listeners() {
    static std::vector<void (*)(LONG)> listeners;
    return listeners;
}

void Tell(LONG modelId) {
    for (auto forget : Listeners()) {
        forget(modelId);
    }
}

// The dictionary's stamps as times. The rows a run wrote share its stamp: the conversion, a
// look at the time zone each, is made once for consecutive rows of one stamp.
class StampTimes {
public:
    TimeValue operator()(const DbTimestamp& when) {
        const bool same = when.tsYear == last_.tsYear && when.tsMonth == last_.tsMonth &&
                          when.tsDay == last_.tsDay && when.tsHour == last_.tsHour &&
                          when.tsMinute == last_.tsMinute && when.tsSecond == last_.tsSecond &&
                          when.tsFraction == last_.tsFraction;
        if (!same || !converted_) {
            converted_ = true;
            last_ = when;
            lastTime_ = DbTimestampToTime(&last_);
        }
        return lastTime_;
    }

private:
    DbTimestamp last_{};
    TimeValue lastTime_ = 0;
    bool converted_ = false;
};

// Every row of the model, into the rows of its classes, with their stamps or without (left
// 0); false when they could not all be read.
bool ReadModel(HWND hwnd, LONG modelId, bool stamps) {
    RowsState& state = State();
    Statement read(hwnd, stamps ? IDS_SQL_OBJT_LIST_MODEL_STAMPS : IDS_SQL_OBJT_LIST_MODEL_ROWS);
    std::int32_t model = modelId;
    std::int16_t clss = 0;
    RunObjectRow row;
    DbTimestamp when{};
    // Without the stamps, the columns after them come two places earlier.
    const int after = stamps ? 6 : 4;
    bool ok =
        read && BindParamLong(read.get(), 1, &model) && ExecuteCursor(hwnd, read.get()) &&
        BindColumnLong(read.get(), 1, &row.id) &&
        BindColumnString(read.get(), 2, row.name, sizeof row.name) &&
        BindColumnString(read.get(), 3, row.code, sizeof row.code) &&
        (!stamps ||
         (BindColumnTimestamp(read.get(), 4, &when) && BindColumnLong(read.get(), 5, &row.modifiedBy))) &&
        BindColumnLong(read.get(), after, &row.annotation) &&
        BindColumnLong(read.get(), after + 1, &row.description) &&
        BindColumnLong(read.get(), after + 2, &row.numr) && BindColumnShort(read.get(), after + 3, &clss);
    std::map<LONG, std::unique_ptr<ClassRows>> classes;
    StampTimes times;
    while (ok && FetchCursor(hwnd, read.get())) {
        row.modified = stamps ? times(when) : 0;
        auto& rows = classes[clss];
        if (rows == nullptr) {
            rows = std::make_unique<ClassRows>();
        }
        rows->Add(row, rows->rows.size());
        row = RunObjectRow{};
        when = DbTimestamp{};
    }
    // Only the end of the rows completes the read; an error leaves the look-ups to the caller.
    if (!ok || GetLastDbStatus() != 1) {
        return false;
    }
    for (auto& [classId, rows] : classes) {
        for (std::size_t at = 0; at < rows->rows.size(); ++at) {
            state.byId[rows->rows[at].id] = {rows.get(), at};
        }
        state.classes[{modelId, classId}] = std::move(rows);
    }
    return true;
}

// The stamps of the model's rows read without them. A row the run wrote has the stamp it
// wrote already.
bool ReadStamps(HWND hwnd, LONG modelId) {
    RowsState& state = State();
    Statement read(hwnd, IDS_SQL_OBJT_LIST_MODEL_STAMPS_ONLY);
    std::int32_t model = modelId, id = 0, by = 0;
    DbTimestamp when{};
    bool ok = read && BindParamLong(read.get(), 1, &model) && ExecuteCursor(hwnd, read.get()) &&
              BindColumnLong(read.get(), 1, &id) && BindColumnTimestamp(read.get(), 2, &when) &&
              BindColumnLong(read.get(), 3, &by);
    StampTimes times;
    while (ok && FetchCursor(hwnd, read.get())) {
        const auto it = state.byId.find(id);
        if (it != state.byId.end() && state.touched.count(id) == 0) {
            RunObjectRow& row = it->second.rows->rows[it->second.at];
            row.modified = times(when);
            row.modifiedBy = by;
        }
        when = DbTimestamp{};
        by = 0;
    }
    return ok && GetLastDbStatus() == 1;
}

// The rows of the class, read with the whole model's now if need be; null outside a scope or
// when unreadable.
ClassRows* RowsOf(HWND hwnd, LONG modelId, LONG classId) {
    RowsState& state = State();
    if (state.scopes == 0) {
        return nullptr;
    }
    const ClassKey key{modelId, classId};
    auto it = state.classes.find(key);
    if (it != state.classes.end()) {
        return it->second.get();
    }
    auto model = state.models.find(modelId);
    if (model == state.models.end()) {
        const bool stamps = !state.withoutStamps || !state.withoutStamps();
        model = state.models.emplace(modelId, ReadModel(hwnd, modelId, stamps)).first;
        if (model->second && !stamps) {
            state.unstamped.insert(modelId);
        }
    }
    // A class of a model read whole and not found in it has no rows yet.
    it = state.classes.emplace(key, model->second ? std::make_unique<ClassRows>() : nullptr).first;
    return it->second.get();
}

RunRowAnswer Answer(const RunObjectRow* found, RunObjectRow* row) {
    if (found == nullptr) {
        return RunRowAnswer::NotFound;
    }
    if (row != nullptr) {
        *row = *found;
    }
    return RunRowAnswer::Found;
}

// The first live row with the key in the column `index` indexes.
template <std::size_t N>
RunRowAnswer FindByKey(HWND hwnd, LONG modelId, LONG classId, const char* key, KeyIndex ClassRows::*index,
                       char (RunObjectRow::*column)[N], RunObjectRow* row) {
    ClassRows* rows = key != nullptr ? RowsOf(hwnd, modelId, classId) : nullptr;
    if (rows == nullptr) {
        return RunRowAnswer::Unanswered;
    }
    return Answer(rows->First(rows->*index, key, column), row);
}

}  // namespace

RunObjectRowsScope::RunObjectRowsScope(std::function<bool()> withoutStamps) {
    if (State().scopes++ == 0) {
        State().withoutStamps = std::move(withoutStamps);
    }
}

RunObjectRowsScope::~RunObjectRowsScope() {
    if (--State().scopes == 0) {
        State() = RowsState{};
        Tell(0);
    }
}

RunRowAnswer FindRunObjectRow(HWND hwnd, LONG modelId, LONG classId, LONG objectId, RunObjectRow* row) {
    ClassRows* rows = RowsOf(hwnd, modelId, classId);
    if (rows == nullptr) {
        return RunRowAnswer::Unanswered;
    }
    const auto it = State().byId.find(objectId);
    const bool found = it != State().byId.end() && it->second.rows == rows && rows->alive[it->second.at];
    return Answer(found ? &rows->rows[it->second.at] : nullptr, row);
}

RunRowAnswer FindRunObjectStamp(HWND hwnd, LONG modelId, LONG classId, LONG objectId, RunObjectRow* row) {
    // The model's rows first, then their stamps if they were read without.
    if (RowsOf(hwnd, modelId, classId) == nullptr) {
        return RunRowAnswer::Unanswered;
    }
    RowsState& state = State();
    if (state.unstamped.count(modelId) != 0) {
        if (!ReadStamps(hwnd, modelId)) {
            return RunRowAnswer::Unanswered;
        }
        state.unstamped.erase(modelId);
    }
    return FindRunObjectRow(hwnd, modelId, classId, objectId, row);
}

RunRowAnswer FindRunObjectRowByCode(HWND hwnd, LONG modelId, LONG classId, const char* code,
                                    RunObjectRow* row) {
    return FindByKey(hwnd, modelId, classId, code, &ClassRows::byCode, &RunObjectRow::code, row);
}

RunRowAnswer FindRunObjectRowByName(HWND hwnd, LONG modelId, LONG classId, const char* name,
                                    RunObjectRow* row) {
    return FindByKey(hwnd, modelId, classId, name, &ClassRows::byName, &RunObjectRow::name, row);
}

bool FindRunObjectIdRange(HWND hwnd, LONG modelId, LONG classId, LONG* low, LONG* high) {
    const ClassRows* rows = RowsOf(hwnd, modelId, classId);
    bool any = false;
    for (std::size_t at = 0; rows != nullptr && at < rows->rows.size(); ++at) {
        if (!rows->alive[at]) {
            continue;
        }
        const LONG id = rows->rows[at].id;
        *low = any ? std::min(*low, id) : id;
        *high = any ? std::max(*high, id) : id;
        any = true;
    }
    return any;
}

void NoteRunObjectWritten(LONG modelId, LONG classId, const RunObjectRow& row) {
    RowsState& state = State();
    if (state.scopes == 0) {
        return;
    }
    state.touched.insert(row.id);
    const auto it = state.byId.find(row.id);
    if (it != state.byId.end()) {
        it->second.rows->Add(row, it->second.at);
        return;
    }
    // A model not read yet will find the row when it is read, in the run's own transaction.
    const auto model = state.models.find(modelId);
    if (model == state.models.end() || !model->second) {
        return;
    }
    auto& read = state.classes[{modelId, classId}];
    if (read == nullptr) {
        read = std::make_unique<ClassRows>();
    }
    {
        ClassRows* rows = read.get();
        state.byId[row.id] = {rows, rows->rows.size()};
        rows->Add(row, rows->rows.size());
    }
}

void NoteRunObjectDeleted(LONG objectId) {
    if (State().scopes > 0) {
        State().touched.insert(objectId);
    }
    const auto it = State().byId.find(objectId);
    if (it != State().byId.end()) {
        it->second.rows->alive[it->second.at] = false;
        State().byId.erase(it);
    }
}

bool InRunObjectRowsScope() {
    return State().scopes > 0;
}

bool WasRunObjectTouched(LONG objectId) {
    return State().touched.count(objectId) > 0;
}

void AddRunObjectRowsListener(void (*forget)(LONG modelId)) {
    auto& listeners = Listeners();
    if (std::find(listeners.begin(), listeners.end(), forget) == listeners.end()) {
        listeners.push_back(forget);
    }
}

void ForgetRunObjectRows(LONG modelId) {
    Tell(modelId);
    RowsState& state = State();
    for (auto it = state.classes.begin(); it != state.classes.end();) {
        if (it->first.first != modelId) {
            ++it;
            continue;
        }
        for (auto id = state.byId.begin(); id != state.byId.end();) {
            id = id->second.rows == it->second.get() ? state.byId.erase(id) : std::next(id);
        }
        it = state.classes.erase(it);
    }
    state.models.erase(modelId);
    state.unstamped.erase(modelId);
}

}  // namespace tq

#include "repository/model_lookups.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "dictionary_db/db_connection.h"
#include "repository/db_statement.h"
#include "repository/run_object_rows.h"

namespace tq {
namespace {

constexpr std::size_t kMaxColumns = 8;

// The rows of one look-up by their key. The rows lie in one array, a key's rows together in
// the statement's order, and refer to the read's texts instead of copying them; a key is
// found through an open-addressed table of 8-byte slots, each holding part of the key's hash
// beside its group, so that a probe reads one small slot and only a likely match reads on.
// A large model's look-ups then touch a few megabytes where a table of rows, keys and
// strings by slot spread over tens of megabytes and missed the cache on each find.
class RowsByKey {
public:
    // The rows in the statement's order; row r's key is in `keys` from keyEnds[r - 1] (0 for
    // the first) to keyEnds[r].
    RowsByKey(const std::vector<LookupRow>& rows, std::string keys, const std::vector<std::size_t>& keyEnds)
        : keys_(std::move(keys)) {
        std::size_t size = 16;
        while (size / 2 < rows.size()) {  // half full at most: a probe ends soon
            size *= 2;
        }
        slots_.assign(size, 0);
        std::vector<std::uint32_t> groupOf(rows.size());
        for (std::size_t r = 0, at = 0; r < rows.size(); at = keyEnds[r++]) {
            groupOf[r] = Group(at, keyEnds[r] - at);
            ++groups_[groupOf[r]].count;
        }
        std::uint32_t first = 0;
        for (KeyGroup& g : groups_) {
            g.first = first;
            first += g.count;
            g.count = 0;
        }
        rows_.resize(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            KeyGroup& g = groups_[groupOf[r]];
            rows_[g.first + g.count++] = rows[r];
        }
        for (KeyGroup& g : groups_) {
            g.rows = LookupRows(rows_.data() + g.first, g.count);
        }
    }

    // The rows of the key, null when it has none. A section asks for its objects in about the
    // order its class's statement gives them, so the key after the last one found is tried
    // first: it lies next to that one, where a slot of the table is anywhere.
    const LookupRows* Find(std::string_view key) {
        if (const std::size_t next = last_ + 1; next < groups_.size() && KeyOf(groups_[next]) == key) {
            last_ = next;
            return &groups_[next].rows;
        }
        const std::uint64_t hash = Hash(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) {
                return nullptr;
            }
            if ((slot >> 32) == (hash >> 32)) {
                const std::size_t group = (slot & 0xFFFFFFFFu) - 1;
                if (KeyOf(groups_[group]) == key) {
                    last_ = group;
                    return &groups_[group].rows;
                }
            }
        }
    }

private:
    struct KeyGroup {
        std::uint32_t keyAt = 0, keyLength = 0;  // in keys_
        std::uint32_t first = 0, count = 0;      // in rows_
        LookupRows rows;
    };

    static std::uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    std::string_view KeyOf(const KeyGroup& g) const {
        return std::string_view(keys_).substr(g.keyAt, g.keyLength);
    }

    // The group of the key at `at` in keys_, added when the key is new.
    std::uint32_t Group(std::size_t at, std::size_t length) {
        const std::string_view key = std::string_view(keys_).substr(at, length);
        const std::uint64_t hash = Hash(key);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask) {
            if ((slots_[i] >> 32) == (hash >> 32) && KeyOf(groups_[(slots_[i] & 0xFFFFFFFFu) - 1]) == key) {
                return static_cast<std::uint32_t>((slots_[i] & 0xFFFFFFFFu) - 1);
            }
        }
        const auto group = static_cast<std::uint32_t>(groups_.size());
        KeyGroup& g = groups_.emplace_back();
        g.keyAt = static_cast<std::uint32_t>(at);
        g.keyLength = static_cast<std::uint32_t>(length);
        slots_[i] = (hash & 0xFFFFFFFF00000000u) | (group + 1);
        return group;
    }

    std::vector<std::uint64_t> slots_;  // 0: free; else the hash's high half and the group + 1
    std::vector<KeyGroup> groups_;
    std::string keys_;  // each row's key, one after the other
    std::vector<LookupRow> rows_;
    std::size_t last_ = static_cast<std::size_t>(-1);  // the group found last
};

// The rows of one statement over a whole model, each column read as an id or as a text,
// and the same rows by each kind of key they have been asked by.
struct ModelRead {
    std::string kinds;  // per column: 'L' an id, 'S' a text
    ModelRows rows;
    std::map<std::string, std::unique_ptr<RowsByKey>> byColumns;
};
// Null rows: the read failed.
using ReadKey = std::tuple<UINT, std::string, std::vector<LONG>>;

// An index a look-up used lately: a section asks the same statement with the same
// parameters and columns for each of its objects.
struct RecentAsk {
    UINT sql = 0;
    const char* columns = nullptr;
    std::vector<LONG> params;
    RowsByKey* rows = nullptr;
};

struct LookupState {
    int scopes = 0;
    int writingScopes = 0;
    std::map<ReadKey, std::unique_ptr<ModelRead>> reads;
    ModelRowsSource source = nullptr;
    std::array<RecentAsk, 4> recent;
    std::size_t nextRecent = 0;
    std::string wanted;  // the key asked for, kept to spare an allocation a find
    std::set<std::pair<UINT, LONG>> written;
    std::set<std::pair<UINT, LONG>> objectsDeleted;
    std::uint64_t serial = 0;
};

LookupState& Lookups() {
    static LookupState lookups;
    return lookups;
}

bool IsTextColumn(char column) {
    return column == 't' || column == 's' || column == 'c';
}

// What a statement's columns are read as: look-ups that read a column alike share one read.
std::string ColumnKinds(const char* columns) {
    std::string kinds;
    for (const char* c = columns; *c != '\0'; ++c) {
        kinds.push_back(IsTextColumn(*c) ? 'S' : 'L');
    }
    return kinds;
}

void AppendId(std::string& key, LONG id) {
    const std::int32_t value = id;
    key.push_back('L');
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A text as the column would hold it and the statement compare it: cut to 30 characters.
void AppendText(std::string& key, const char* text) {
    key.push_back('S');
    key.append(text, strnlen(text, 30));
    key.push_back('\0');
}

std::unique_ptr<ModelRead> ReadRows(HWND hwnd, UINT sql, const std::vector<LONG>& params,
                                    const std::string& kinds) {
    if (kinds.size() > kMaxColumns) {
        return nullptr;
    }
    Statement read(hwnd, sql);
    if (!read) {
        return nullptr;
    }
    std::int32_t values[kMaxColumns] = {};
    std::vector<std::int32_t> bound(params.begin(), params.end());
    for (std::size_t i = 0; i < bound.size(); ++i) {
        if (!BindParamLong(read.get(), static_cast<int>(i + 1), &bound[i])) {
            return nullptr;
        }
    }
    if (!ExecuteCursor(hwnd, read.get())) {
        return nullptr;
    }
    // A row's own texts come whole up to 255 characters (a value beside its key); a key's
    // texts are cut to 30 where they are indexed.
    char texts[kMaxColumns][256] = {};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int column = static_cast<int>(i + 1);
        if (!(kinds[i] == 'S' ? BindColumnString(read.get(), column, texts[i], sizeof texts[i])
                              : BindColumnLong(read.get(), column, &values[i]))) {
            return nullptr;
        }
    }
    auto rows = std::make_unique<ModelRead>();
    rows->kinds = kinds;
    while (FetchCursor(hwnd, read.get())) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == 'S') {
                rows->rows.texts.emplace_back(texts[i]);
            } else {
                rows->rows.ids.push_back(values[i]);
            }
        }
        ++rows->rows.rows;
    }
    // Only the end of the rows completes the read; an error leaves the look-ups to the caller.
    return GetLastDbStatus() == 1 ? std::move(rows) : nullptr;
}

// The rows read by the key that `columns` gives them.
std::unique_ptr<RowsByKey> IndexRows(const ModelRead& read, const std::string& columns) {
    const std::size_t textColumns =
        static_cast<std::size_t>(std::count(read.kinds.begin(), read.kinds.end(), 'S'));
    const std::size_t idColumns = read.kinds.size() - textColumns;
    std::vector<LookupRow> rows(read.rows.rows);
    std::string keys;
    std::vector<std::size_t> keyEnds(read.rows.rows);
    for (std::size_t r = 0; r < read.rows.rows; ++r) {
        const std::int32_t* ids = read.rows.ids.data() + r * idColumns;
        const std::string* texts = read.rows.texts.data() + r * textColumns;
        LookupRow& row = rows[r];
        for (const char column : columns) {
            switch (column) {
                case 'i':
                    row.id = *ids++;
                    break;
                case 'o':
                    row.other = *ids++;
                    break;
                case 'k':
                    AppendId(keys, *ids++);
                    break;
                case 't':
                    row.text = LookupText{*texts++};
                    break;
                case 's':
                    row.second = LookupText{*texts++};
                    break;
                case 'c':
                    AppendText(keys, (texts++)->c_str());
                    break;
                default:
                    ++ids;
                    break;
            }
        }
        keyEnds[r] = keys.size();
    }
    return std::make_unique<RowsByKey>(rows, std::move(keys), keyEnds);
}

// The rows of the statement by the key `columns` gives them, read or indexed now if need be;
// null when the rows could not be read.
RowsByKey* IndexFor(HWND hwnd, UINT sql, std::initializer_list<LONG> params, const char* columns) {
    ReadKey which{sql, ColumnKinds(columns), std::vector<LONG>(params)};
    auto it = Lookups().reads.find(which);
    if (it == Lookups().reads.end() && Lookups().source != nullptr) {
        Lookups().source(hwnd, sql, std::get<2>(which));
        it = Lookups().reads.find(which);
    }
    if (it == Lookups().reads.end()) {
        auto rows = ReadRows(hwnd, sql, std::get<2>(which), std::get<1>(which));
        it = Lookups().reads.emplace(std::move(which), std::move(rows)).first;
    }
    if (it->second == nullptr) {
        return nullptr;
    }
    ModelRead& read = *it->second;
    auto indexed = read.byColumns.find(columns);
    if (indexed == read.byColumns.end()) {
        indexed = read.byColumns.emplace(columns, IndexRows(read, columns)).first;
    }
    return indexed->second.get();
}

const LookupRows& NoRows() {
    static const LookupRows none;
    return none;
}

}  // namespace

ModelLookupScope::ModelLookupScope(RunWrites writes) : writes_(writes) {
    static std::uint64_t lives = 0;
    if (Lookups().scopes == 0) {
        Lookups().serial = ++lives;
    }
    ++Lookups().scopes;
    if (writes_ == RunWrites::Yes) {
        ++Lookups().writingScopes;
    }
}

ModelLookupScope::~ModelLookupScope() {
    if (writes_ == RunWrites::Yes) {
        --Lookups().writingScopes;
    }
    if (--Lookups().scopes == 0) {
        Lookups() = LookupState{};
    }
}

namespace {

// The rows of the key as read, null when no scope lives or the rows could not be read.
const LookupRows* FindRead(HWND hwnd, UINT sql, std::initializer_list<LONG> params, const char* columns,
                           std::initializer_list<LookupKey> key) {
    if (Lookups().scopes == 0 || columns == nullptr) {
        return nullptr;
    }
    RowsByKey* byKey = nullptr;
    for (const RecentAsk& ask : Lookups().recent) {
        if (ask.rows != nullptr && ask.sql == sql && ask.columns == columns &&
            std::equal(params.begin(), params.end(), ask.params.begin(), ask.params.end())) {
            byKey = ask.rows;
            break;
        }
    }
    if (byKey == nullptr) {
        byKey = IndexFor(hwnd, sql, params, columns);
        if (byKey == nullptr) {
            return nullptr;
        }
        RecentAsk& ask = Lookups().recent[Lookups().nextRecent++ % Lookups().recent.size()];
        ask = RecentAsk{sql, columns, std::vector<LONG>(params), byKey};
    }
    std::string& wanted = Lookups().wanted;
    wanted.clear();
    for (const LookupKey& part : key) {
        if (part.text != nullptr) {
            AppendText(wanted, part.text);
        } else {
            AppendId(wanted, part.id);
        }
    }
    const LookupRows* found = byKey->Find(wanted);
    return found == nullptr ? &NoRows() : found;
}

}  // namespace

const LookupRows* FindModelRows(HWND hwnd, UINT sql, std::initializer_list<LONG> params, const char* columns,
                                std::initializer_list<LookupKey> key) {
    const LookupRows* found = FindRead(hwnd, sql, params, columns, key);
    if (found != nullptr && Lookups().writingScopes > 0) {
        // The run may have added the key since the read, or changed a row of it.
        if (found->empty()) {
            return nullptr;
        }
        for (const LookupRow& row : *found) {
            if (WasRunObjectTouched(row.id)) {
                return nullptr;
            }
        }
    }
    return found;
}

const LookupRows* FindModelRowsAsRead(HWND hwnd, UINT sql, std::initializer_list<LONG> params,
                                      const char* columns, std::initializer_list<LookupKey> key) {
    return FindRead(hwnd, sql, params, columns, key);
}

void ProvideModelRows(UINT sql, const std::vector<LONG>& params, const std::string& kinds, ModelRows rows) {
    if (Lookups().scopes == 0 || kinds.size() > kMaxColumns) {
        return;
    }
    const auto texts = static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), 'S'));
    if (rows.texts.size() != rows.rows * texts || rows.ids.size() != rows.rows * (kinds.size() - texts)) {
        return;
    }
    auto read = std::make_unique<ModelRead>();
    read->kinds = kinds;
    read->rows = std::move(rows);
    Lookups().reads.emplace(ReadKey{sql, kinds, params}, std::move(read));
}

std::uint64_t ReadOnlyModelLookupScope() {
    return Lookups().scopes > 0 && Lookups().writingScopes == 0 ? Lookups().serial : 0;
}

void NoteRunRowWritten(UINT sql, LONG id) {
    if (Lookups().writingScopes > 0) {
        Lookups().written.emplace(sql, id);
    }
}

bool WasRunRowWritten(UINT sql, LONG id) {
    const auto& written = Lookups().written;
    return !written.empty() && (written.count({sql, 0}) != 0 || written.count({sql, id}) != 0);
}

void NoteRunRowsOfObjectDeleted(UINT sql, LONG objectId) {
    if (Lookups().writingScopes > 0) {
        Lookups().objectsDeleted.emplace(sql, objectId);
    }
}

bool WereRunRowsOfObjectDeleted(UINT sql, LONG objectId) {
    const auto& deleted = Lookups().objectsDeleted;
    return !deleted.empty() && deleted.count({sql, objectId}) != 0;
}

bool WereRunRowsOfAnyObjectDeleted(UINT sql) {
    const auto& deleted = Lookups().objectsDeleted;
    const auto at = deleted.lower_bound({sql, std::numeric_limits<LONG>::min()});
    return at != deleted.end() && at->first == sql;
}

const LookupRow* FindUnwrittenModelRow(HWND hwnd, UINT sql, LONG modelId, const char* columns,
                                       std::initializer_list<LookupKey> key, bool* none) {
    *none = false;
    // A model's rows all deleted are noted by the model's id negated: ids of rows are positive.
    if (WasRunRowWritten(sql, -modelId)) {
        return nullptr;
    }
    const LookupRows* rows = FindModelRows(hwnd, sql, {modelId}, columns, key);
    if (rows == nullptr) {
        return nullptr;
    }
    if (rows->empty()) {
        *none = true;
        return nullptr;
    }
    return WasRunRowWritten(sql, rows->front().id) ? nullptr : &rows->front();
}

void SetModelRowsSource(ModelRowsSource source) {
    if (Lookups().scopes > 0) {
        Lookups().source = source;
    }
}

}  // namespace tq

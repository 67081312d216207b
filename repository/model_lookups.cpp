#include "repository/model_lookups.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include "dictionary_db/db_connection.h"
#include "repository/db_statement.h"
#include "repository/run_object_rows.h"

namespace tq {
namespace {

constexpr std::size_t kMaxColumns = 8;

// The rows of one look-up by their key, in an open-addressed table whose slot holds the key
// and its rows together: a find reads one slot (and the key's own memory when it is long),
// where a map of nodes reads a bucket, the node before and the node, each a miss in a large
// model. Sized once for the most keys it can get, so it never grows.
class RowsByKey {
public:
    explicit RowsByKey(std::size_t keys) {
        std::size_t size = 16;
        while (size - size / 4 <= keys) {  // three quarters full at most: a probe always ends
            size *= 2;
        }
        slots_.resize(size);
    }

    // The rows of the key, empty when the key is new.
    std::vector<LookupRow>& Rows(std::string_view key) {
        const std::size_t hash = Hash(key);
        Slot& slot = slots_[Probe(key, hash)];
        if (slot.hash == 0) {
            slot.hash = hash;
            slot.key = key;
        }
        return slot.rows;
    }

    // The rows of the key, null when it has none.
    const std::vector<LookupRow>* Find(std::string_view key) const {
        const Slot& slot = slots_[Probe(key, Hash(key))];
        return slot.hash == 0 ? nullptr : &slot.rows;
    }

private:
    struct alignas(64) Slot {
        std::size_t hash = 0;  // 0: free
        std::string key;
        std::vector<LookupRow> rows;
    };

    static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key) | 1; }

    // The slot of the key, or the free slot where it would go.
    std::size_t Probe(std::string_view key, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.hash == 0 || (slot.hash == hash && slot.key == key)) {
                return i;
            }
        }
    }

    std::vector<Slot> slots_;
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
    const RowsByKey* rows = nullptr;
};

struct LookupState {
    int scopes = 0;
    int writingScopes = 0;
    std::map<ReadKey, std::unique_ptr<ModelRead>> reads;
    ModelRowsSource source = nullptr;
    std::array<RecentAsk, 4> recent;
    std::size_t nextRecent = 0;
    std::string wanted;  // the key asked for, kept to spare an allocation a find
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
    char texts[kMaxColumns][31] = {};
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
    auto byKey = std::make_unique<RowsByKey>(read.rows.rows);
    std::string key;
    for (std::size_t r = 0; r < read.rows.rows; ++r) {
        const std::int32_t* ids = read.rows.ids.data() + r * idColumns;
        const std::string* texts = read.rows.texts.data() + r * textColumns;
        LookupRow row;
        key.clear();
        for (const char column : columns) {
            switch (column) {
                case 'i':
                    row.id = *ids++;
                    break;
                case 'o':
                    row.other = *ids++;
                    break;
                case 'k':
                    AppendId(key, *ids++);
                    break;
                case 't':
                    row.text = *texts++;
                    break;
                case 's':
                    row.second = *texts++;
                    break;
                case 'c':
                    AppendText(key, (texts++)->c_str());
                    break;
                default:
                    ++ids;
                    break;
            }
        }
        byKey->Rows(key).push_back(std::move(row));
    }
    return byKey;
}

// The rows of the statement by the key `columns` gives them, read or indexed now if need be;
// null when the rows could not be read.
const RowsByKey* IndexFor(HWND hwnd, UINT sql, std::initializer_list<LONG> params, const char* columns) {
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

const std::vector<LookupRow>& NoRows() {
    static const std::vector<LookupRow> none;
    return none;
}

}  // namespace

ModelLookupScope::ModelLookupScope(RunWrites writes) : writes_(writes) {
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

const std::vector<LookupRow>* FindModelRows(HWND hwnd, UINT sql, std::initializer_list<LONG> params,
                                            const char* columns, std::initializer_list<LookupKey> key) {
    if (Lookups().scopes == 0 || columns == nullptr) {
        return nullptr;
    }
    const RowsByKey* byKey = nullptr;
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
    const std::vector<LookupRow>* found = byKey->Find(wanted);
    if (Lookups().writingScopes > 0) {
        // The run may have added the key since the read, or changed a row of it.
        if (found == nullptr || found->empty()) {
            return nullptr;
        }
        for (const LookupRow& row : *found) {
            if (WasRunObjectTouched(row.id)) {
                return nullptr;
            }
        }
    }
    return found == nullptr ? &NoRows() : found;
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

void SetModelRowsSource(ModelRowsSource source) {
    if (Lookups().scopes > 0) {
        Lookups().source = source;
    }
}

}  // namespace tq

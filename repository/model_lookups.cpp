#include "repository/model_lookups.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "dictionary_db/db_connection.h"
#include "repository/db_statement.h"

namespace tq {
namespace {

constexpr std::size_t kMaxColumns = 8;

// The rows of one statement over a whole model, by their key. Null rows: the read failed.
using RowsByKey = std::unordered_map<std::string, std::vector<LookupRow>>;
using ReadKey = std::tuple<UINT, std::string, std::vector<LONG>>;

struct LookupState {
    int scopes = 0;
    std::map<ReadKey, std::unique_ptr<RowsByKey>> reads;
};

LookupState& Lookups() {
    static LookupState lookups;
    return lookups;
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

std::unique_ptr<RowsByKey> ReadRows(HWND hwnd, UINT sql, const std::vector<LONG>& params,
                                    const std::string& columns) {
    if (columns.size() > kMaxColumns) {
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
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i + 1);
        const bool isText = columns[i] == 't' || columns[i] == 'c';
        if (!(isText ? BindColumnString(read.get(), column, texts[i], sizeof texts[i])
                     : BindColumnLong(read.get(), column, &values[i]))) {
            return nullptr;
        }
    }
    auto rows = std::make_unique<RowsByKey>();
    std::string key;
    while (FetchCursor(hwnd, read.get())) {
        LookupRow row;
        key.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            switch (columns[i]) {
                case 'i':
                    row.id = values[i];
                    break;
                case 'o':
                    row.other = values[i];
                    break;
                case 't':
                    row.text = texts[i];
                    break;
                case 'k':
                    AppendId(key, values[i]);
                    break;
                case 'c':
                    AppendText(key, texts[i]);
                    break;
                default:
                    break;
            }
        }
        (*rows)[key].push_back(std::move(row));
    }
    // Only the end of the rows completes the read; an error leaves the look-ups to the caller.
    return GetLastDbStatus() == 1 ? std::move(rows) : nullptr;
}

const std::vector<LookupRow>& NoRows() {
    static const std::vector<LookupRow> none;
    return none;
}

}  // namespace

ModelLookupScope::ModelLookupScope() {
    ++Lookups().scopes;
}

ModelLookupScope::~ModelLookupScope() {
    if (--Lookups().scopes == 0) {
        Lookups() = LookupState{};
    }
}

const std::vector<LookupRow>* FindModelRows(HWND hwnd, UINT sql, std::initializer_list<LONG> params,
                                            const char* columns, std::initializer_list<LookupKey> key) {
    if (Lookups().scopes == 0 || columns == nullptr) {
        return nullptr;
    }
    ReadKey which{sql, columns, std::vector<LONG>(params)};
    auto it = Lookups().reads.find(which);
    if (it == Lookups().reads.end()) {
        auto rows = ReadRows(hwnd, sql, std::get<2>(which), std::get<1>(which));
        it = Lookups().reads.emplace(std::move(which), std::move(rows)).first;
    }
    if (it->second == nullptr) {
        return nullptr;
    }
    std::string wanted;
    for (const LookupKey& part : key) {
        if (part.text != nullptr) {
            AppendText(wanted, part.text);
        } else {
            AppendId(wanted, part.id);
        }
    }
    const auto found = it->second->find(wanted);
    return found == it->second->end() ? &NoRows() : &found->second;
}

}  // namespace tq

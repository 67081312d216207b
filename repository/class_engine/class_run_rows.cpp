#include "repository/class_engine/class_run_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "repository/model_lookups.h"
#include "repository/run_object_rows.h"

namespace tq {
namespace {

// The class rows of one class of one model, as the class's insert writes them: for each row,
// by its key, the values of the insert's parameters in their order (texts apart).
struct ClassRows {
    std::unordered_map<std::int32_t, std::size_t> byKey;
    std::vector<std::int32_t> values;  // parameters per row, a text's slot unused
    std::vector<std::string> texts;    // text parameters per row
    std::size_t width = 0, textWidth = 0;
};

struct RunRowsState {
    // Null: the class cannot be compared, or its rows could not be read.
    std::map<std::pair<LONG, std::uint32_t>, std::unique_ptr<ClassRows>> classes;
    bool deleted = false;
};

// The class whose object the run consolidates now (ClassLookupScope), whose look-ups its rows
// may answer.
const ClassDescription*& CurrentClass() {
    static const ClassDescription* current = nullptr;
    return current;
}

RunRowsState& State() {
    static RunRowsState state;
    return state;
}

void Forget(LONG modelId) {
    RunRowsState& state = State();
    if (modelId == 0) {
        state = RunRowsState{};
        return;
    }
    for (auto it = state.classes.begin(); it != state.classes.end();) {
        it = it->first.first == modelId ? state.classes.erase(it) : std::next(it);
    }
}

// The table and the columns of the class's insert, "INSERT INTO T(C1,...) VALUES(:1,...)", in
// the order of its parameters; false for an insert of another shape.
bool InsertColumns(const ClassDescription& d, std::string* table, std::vector<std::string>* columns) {
    const auto sql = LoadStatementWithClause(d.insertSql, nullptr);
    if (!sql) {
        return false;
    }
    const std::string& text = *sql;
    const std::size_t into = text.find("INTO ");
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')', open);
    const std::size_t values = text.find("VALUES", close);
    if (into == std::string::npos || open == std::string::npos || close == std::string::npos ||
        values == std::string::npos) {
        return false;
    }
    const auto trim = [](std::string t) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    };
    *table = trim(text.substr(into + 5, open - into - 5));
    columns->clear();
    std::size_t from = open + 1;
    for (std::size_t comma; (comma = text.find(',', from)) < close; from = comma + 1) {
        columns->push_back(trim(text.substr(from, comma - from)));
    }
    columns->push_back(trim(text.substr(from, close - from)));
    // Each column takes the parameter of its place: ":1" to ":n" in order.
    std::string markers;
    for (std::size_t i = 1; i <= columns->size(); ++i) {
        markers += (i > 1 ? "," : "") + std::string(":") + std::to_string(i);
    }
    std::string given = text.substr(text.find('(', values) + 1);
    given = given.substr(0, given.find(')'));
    given.erase(std::remove(given.begin(), given.end(), ' '), given.end());
    return !table->empty() && given == markers && columns->size() == d.insertParams.size();
}

bool IsComparable(const ClassDescription& d) {
    if (d.insertParams.empty() || d.insertParams[0].source != ParamSource::Field ||
        d.insertParams[0].field.offset != kHeaderId.offset) {
        return false;
    }
    for (const RowParam& p : d.insertParams) {
        const bool text = p.kind == DbKindText;
        if (text != (p.source == ParamSource::Field && p.field.kind == FieldKind::Text) ||
            (p.source == ParamSource::Parent && (p.index < 1 || p.index > kMaxParents)) ||
            (p.source == ParamSource::TextId &&
             (p.index < 0 || static_cast<std::size_t>(p.index) >= d.longTexts.size()))) {
            return false;
        }
    }
    return true;
}

// The class rows whose keys lie between the lowest and the highest id of the model's objects
// of the class, read by their keys alone: a join with OBJT would go through every row of the
// model for each class. Rows of another model in the range are read too, and never asked for.
std::unique_ptr<ClassRows> ReadClass(const ClassDescription& d, HWND hwnd, LONG modelId) {
    std::string table;
    std::vector<std::string> columns;
    LONG low = 0, high = 0;
    if (!IsComparable(d) || !InsertColumns(d, &table, &columns)) {
        return nullptr;
    }
    auto rows = std::make_unique<ClassRows>();
    rows->width = columns.size();
    if (!FindRunObjectIdRange(hwnd, modelId, static_cast<LONG>(d.classId), &low, &high)) {
        return rows;
    }
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? "," : "") + columns[i];
    }
    sql += " FROM " + table + " WHERE " + columns[0] + " BETWEEN :1 AND :2";
    DbCursor c = AllocateCursor(hwnd);
    if (c == 0) {
        return nullptr;
    }
    std::int32_t from = low, to = high;
    std::vector<std::int32_t> values(columns.size());
    std::vector<std::vector<char>> texts;
    std::vector<std::size_t> textAt(columns.size());
    bool ok = PrepareCursorText(c, sql.c_str()) && BindParamLong(c, 1, &from) && BindParamLong(c, 2, &to) &&
              ExecuteCursor(hwnd, c);
    for (std::size_t i = 0; ok && i < columns.size(); ++i) {
        const RowParam& p = d.insertParams[i];
        const int column = static_cast<int>(i + 1);
        if (p.kind == DbKindText) {
            textAt[i] = texts.size();
            texts.emplace_back(static_cast<std::size_t>(p.field.size) + 1, '\0');
            ok = BindColumnString(c, column, texts.back().data(), static_cast<long>(texts.back().size()));
        } else {
            ok = BindColumnLong(c, column, &values[i]);
        }
    }
    rows->textWidth = texts.size();
    while (ok && FetchCursor(hwnd, c)) {
        rows->byKey.emplace(values[0], rows->byKey.size());
        rows->values.insert(rows->values.end(), values.begin(), values.end());
        for (const auto& t : texts) {
            rows->texts.emplace_back(t.data());
        }
    }
    ok = ok && GetLastDbStatus() == 1;
    CloseCursor(c);
    return ok ? std::move(rows) : nullptr;
}

std::int32_t IntField(const ObjectHeader* object, const RecordField& f) {
    const BYTE* at = FieldAddress(object, f);
    if (f.kind == FieldKind::Short) {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

HGLOBAL TextHandle(const ObjectHeader* object, const RecordField& f) {
    HGLOBAL h;
    std::memcpy(&h, FieldAddress(object, f), sizeof h);
    return h;
}

// The value the insert binds for a number parameter, as its column holds it.
std::int32_t BoundValue(const RowParam& p, const ObjectHeader* object, const LONG* parents) {
    std::int32_t value = 0;
    switch (p.source) {
        case ParamSource::Field:
            value = IntField(object, p.field);
            break;
        case ParamSource::Flag:
            value = IntField(object, p.field) != 0 ? 1 : 0;
            break;
        case ParamSource::Parent:
            value = parents != nullptr ? parents[p.index - 1] : 0;
            break;
        case ParamSource::Constant:
            value = p.index;
            break;
        case ParamSource::TextId:
            break;
    }
    return p.kind == DbKindShort ? static_cast<std::int16_t>(value) : value;
}

// The class's rows of the model, read at the first ask; null when they cannot be told.
const ClassRows* RowsOf(const ClassDescription& d, HWND hwnd, LONG modelId) {
    RunRowsState& state = State();
    const auto key = std::make_pair(modelId, d.classId);
    auto it = state.classes.find(key);
    if (it == state.classes.end()) {
        AddRunObjectRowsListener(Forget);
        it = state.classes.emplace(key, ReadClass(d, hwnd, modelId)).first;
    }
    return it->second.get();
}

// What a look-up statement selects, when it is of the shape "SELECT C1,... FROM OBJT,T WHERE
// OBJT=K AND MODL=:1" (the tables and the equality either way round) over the class's table T
// and key K: for each column, the place of the insert's column it is, or -1 the object's name,
// -2 its code. Empty for any other statement.
std::vector<int> LookupColumns(const ClassDescription& d, UINT sql) {
    std::string table;
    std::vector<std::string> columns;
    const auto text = LoadStatementWithClause(sql, nullptr);
    if (!text || !IsComparable(d) || !InsertColumns(d, &table, &columns)) {
        return {};
    }
    const std::string& t = *text;
    const std::size_t from = t.find(" FROM "), where = t.find(" WHERE ", from);
    const std::string tail = " AND MODL=:1";
    if (t.rfind("SELECT ", 0) != 0 || from == std::string::npos || where == std::string::npos ||
        t.size() < tail.size() || t.compare(t.size() - tail.size(), tail.size(), tail) != 0) {
        return {};
    }
    const std::string tables = t.substr(from + 6, where - from - 6);
    const std::string join = t.substr(where + 7, t.size() - tail.size() - where - 7);
    if ((tables != "OBJT," + table && tables != table + ",OBJT") ||
        (join != "OBJT=" + columns[0] && join != columns[0] + "=OBJT")) {
        return {};
    }
    std::vector<int> selected;
    std::string list = t.substr(7, from - 7) + ",";
    for (std::size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        const std::string name = list.substr(at, comma - at);
        const auto found = std::find(columns.begin(), columns.end(), name);
        if (name == "NAME" || name == "CODE") {
            // The class's own column of that name would make the statement's ambiguous.
            if (found != columns.end()) {
                return {};
            }
            selected.push_back(name == "NAME" ? -1 : -2);
        } else if (name == "OBJT") {
            selected.push_back(0);
        } else if (found != columns.end()) {
            selected.push_back(static_cast<int>(found - columns.begin()));
        } else {
            return {};
        }
    }
    return selected;
}

// The model's rows of a look-up statement over the class whose object the run consolidates,
// given from the class's rows and the run's OBJT rows instead of a join of the two read again.
void ProvideClassLookup(HWND hwnd, UINT sql, const std::vector<LONG>& params) {
    const ClassDescription* d = CurrentClass();
    if (d == nullptr || params.size() != 1 || State().deleted || !InRunObjectRowsScope()) {
        return;
    }
    const std::vector<int> selected = LookupColumns(*d, sql);
    const ClassRows* rows = selected.empty() ? nullptr : RowsOf(*d, hwnd, params[0]);
    if (rows == nullptr || rows->width == 0) {
        return;
    }
    // Where each insert column's value lies in a row: its number, or its text.
    std::vector<std::size_t> textOf(d->insertParams.size());
    for (std::size_t i = 0, texts = 0; i < d->insertParams.size(); ++i) {
        textOf[i] = d->insertParams[i].kind == DbKindText ? texts++ : 0;
    }
    std::string kinds;
    for (int column : selected) {
        kinds.push_back(
            column < 0 || d->insertParams[static_cast<std::size_t>(column)].kind == DbKindText ? 'S' : 'L');
    }
    ModelRows found;
    const std::size_t count = rows->values.size() / rows->width;
    for (std::size_t r = 0; r < count; ++r) {
        const std::int32_t* values = rows->values.data() + r * rows->width;
        RunObjectRow object;
        switch (FindRunObjectRow(hwnd, params[0], static_cast<LONG>(d->classId), values[0], &object)) {
            case RunRowAnswer::Unanswered:
                return;
            case RunRowAnswer::NotFound:
                continue;  // another model's row in the range read
            case RunRowAnswer::Found:
                break;
        }
        for (std::size_t c = 0; c < selected.size(); ++c) {
            const int column = selected[c];
            if (column < 0) {
                found.texts.emplace_back(column == -1 ? object.name : object.code);
            } else if (kinds[c] == 'S') {
                found.texts.push_back(
                    rows->texts[r * rows->textWidth + textOf[static_cast<std::size_t>(column)]]);
            } else {
                found.ids.push_back(values[column]);
            }
        }
        ++found.rows;
    }
    ProvideModelRows(sql, params, kinds, std::move(found));
}

}  // namespace

ClassLookupScope::ClassLookupScope(const ClassDescription& d) : previous_(CurrentClass()) {
    if (InRunObjectRowsScope()) {
        CurrentClass() = &d;
        SetModelRowsSource(ProvideClassLookup);
    }
}

ClassLookupScope::~ClassLookupScope() {
    CurrentClass() = previous_;
}

bool ClassRowHolds(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents, LONG foundId) {
    if (object == nullptr || State().deleted) {
        return false;
    }
    const ClassRows* rows = RowsOf(d, hwnd, modelId);
    if (rows == nullptr) {
        return false;
    }
    const auto found = rows->byKey.find(foundId);
    if (found == rows->byKey.end()) {
        return false;
    }
    const std::int32_t* stored = rows->values.data() + found->second * rows->width;
    const std::string* storedTexts = rows->texts.data() + found->second * rows->textWidth;
    std::size_t text = 0;
    for (std::size_t i = 1; i < d.insertParams.size(); ++i) {
        const RowParam& p = d.insertParams[i];
        bool same;
        if (p.kind == DbKindText) {
            const char* value = reinterpret_cast<const char*>(FieldAddress(object, p.field));
            same = std::strncmp(storedTexts[text++].c_str(), value, p.field.size) == 0;
        } else if (p.source == ParamSource::TextId) {
            const auto t = static_cast<std::size_t>(p.index);
            same = StoredTextHolds(hwnd, modelId, stored[i], TextHandle(object, d.longTexts[t]));
        } else {
            same = stored[i] == BoundValue(p, object, parents);
        }
        if (!same) {
            return false;
        }
    }
    return true;
}

void NoteRunClassRowDeleted() {
    if (InRunObjectRowsScope()) {
        AddRunObjectRowsListener(Forget);
        State().deleted = true;
    }
}

}  // namespace tq

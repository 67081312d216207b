// The dictionary's rows as text, for tests that compare them with what they expect: the
// rows of a table as "TABLE col=value ...", long texts by their content, and the ids of
// other rows shown by what names them.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/schema_text.h"
#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"
#include "tests/dictionary_db/db_test_env.h"

namespace tq::test {

// Bytes read of each cell: long enough for the longest values a dictionary holds.
constexpr int kDumpCellBytes = 4096;

// One table of the dump: its columns, and those among them that hold long-text ids (shown
// as their texts, whose ids change when a text is written again).
struct DumpedTable {
    const char* table;
    std::vector<std::string> columns;
    std::vector<std::string> texts;
};

// Every row of one table (that meets `where`) as the texts of the columns, in their order
// ("" for NULL); false in *ok when the query fails.
inline std::vector<std::vector<std::string>> ReadTableCells(const std::string& table,
                                                            const std::vector<std::string>& columns,
                                                            const std::string& where = "",
                                                            bool* ok = nullptr) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? "," : "") + columns[i];
    }
    sql += " FROM " + table + (where.empty() ? "" : " WHERE " + where);
    DbCursor c = AllocateCursor(nullptr);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<char>> values(columns.size(), std::vector<char>(kDumpCellBytes));
    bool read = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str());
    for (std::size_t i = 0; read && i < columns.size(); ++i) {
        read = BindColumnString(c, static_cast<int>(i + 1), values[i].data(), kDumpCellBytes);
    }
    while (read) {
        for (auto& v : values) {
            v[0] = '\0';
        }
        if (!FetchCursor(nullptr, c)) {
            break;
        }
        std::vector<std::string> row;
        row.reserve(values.size());
        for (const auto& v : values) {
            row.emplace_back(v.data());
        }
        rows.push_back(std::move(row));
    }
    if (c) {
        CloseCursor(c);
    }
    if (ok != nullptr) {
        *ok = read;
    }
    return rows;
}

// Every row of one table (that meets `where`) as "TABLE col=value ...", sorted; long texts
// by their content.
inline std::vector<std::string> DumpTable(const DumpedTable& t, const std::string& where = "") {
    std::vector<std::string> all = t.columns;
    all.insert(all.end(), t.texts.begin(), t.texts.end());
    bool ok = false;
    std::vector<std::string> rows;
    for (const std::vector<std::string>& cells : ReadTableCells(t.table, all, where, &ok)) {
        std::string row = t.table;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::string value = cells[i];
            if (i >= t.columns.size()) {
                const long id = std::atol(value.c_str());
                HGLOBAL h = id > 0 ? ReadBlobText(nullptr, 1, static_cast<std::int32_t>(id)) : nullptr;
                value = id > 0 ? "<none>" : "";
                if (h) {
                    value = static_cast<const char*>(GlobalLock(h));
                    GlobalUnlock(h);
                    FreeGlobalHandle(h);
                }
            }
            row += " " + all[i] + "=" + value;
        }
        rows.push_back(row);
    }
    if (!ok) {
        rows.push_back(std::string(t.table) + " <query failed>");
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every row of every table of the dictionary, each table's columns as the schema names them,
// except the columns named in `setAside` ("TABLE.COLUMN", "*.COLUMN" in every table,
// "TABLE.*" the whole table); `texts` ("TABLE.COLUMN") are long-text ids, shown by their texts.
inline std::vector<std::string> DumpEveryTable(const std::set<std::string>& setAside = {},
                                               const std::set<std::string>& texts = {}) {
    std::vector<DumpedTable> tables;
    std::vector<std::string> names;
    if (!LoadSchemaText(kSchemaTables)) {
        return {"<no schema>"};
    }
    names.reserve(SchemaTables().size());
    for (const SchemaTable& t : SchemaTables()) {
        std::string name = t.name;
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        names.push_back(name);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        DumpedTable d{nullptr, {}, {}};
        for (const SchemaColumn& c : SchemaTables()[i].columns) {
            std::string key = names[i] + "." + c.name;
            std::transform(key.begin(), key.end(), key.begin(), ::toupper);
            const std::string column = key.substr(key.find('.'));
            if (setAside.count(key) == 0 && setAside.count("*" + column) == 0 &&
                setAside.count(names[i] + ".*") == 0) {
                (texts.count(key) ? d.texts : d.columns).push_back(SqlColumnName(c.name));
            }
        }
        if (!d.columns.empty() || !d.texts.empty()) {
            tables.push_back(std::move(d));
        } else {
            names[i].clear();
        }
    }
    FreeSchemaText();
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tables[i].table = names[i].c_str();
        const std::vector<std::string> some = DumpTable(tables[i]);
        rows.insert(rows.end(), some.begin(), some.end());
    }
    return rows;
}

// Every row a run killed before its commit must leave as it was: where id blocks are taken
// in transactions of their own (a database with more than one writer), a killed run's blocks
// stay taken (gaps).
inline std::vector<std::string> DumpUntouchedByKilledRun(DbBackend backend) {
    return DumpEveryTable(backend == DbBackend::PostgreSQL ? std::set<std::string>{"SEQN.*"}
                                                           : std::set<std::string>{});
}

// The ids (first column) the queries give, as text.
inline std::set<std::string> QueryIds(const std::vector<std::string>& queries) {
    std::set<std::string> ids;
    for (const std::string& sql : queries) {
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t id = 0;
        if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &id)) {
            while (FetchCursor(nullptr, c)) {
                ids.insert(std::to_string(id));
            }
        }
        if (c) {
            CloseCursor(c);
        }
    }
    return ids;
}

// The object rows of a dump (OBJT and the class tables, whose names begin with
// `classTables`) whose first column, the object's id, is one of the ids.
inline std::vector<std::string> ObjectRowsOf(const std::vector<std::string>& rows,
                                             const std::set<std::string>& ids,
                                             const std::string& classTables) {
    std::vector<std::string> of;
    for (const std::string& row : rows) {
        if (row.rfind("OBJT ", 0) != 0 && row.rfind(classTables, 0) != 0) {
            continue;
        }
        const std::size_t equals = row.find('=');
        const std::size_t end = row.find(' ', equals);
        if (equals != std::string::npos && ids.count(row.substr(equals + 1, end - equals - 1)) != 0) {
            of.push_back(row);
        }
    }
    return of;
}

// The first two columns of a query's rows: an id and what names it.
inline std::map<std::string, std::string> IdNames(const std::string& sql) {
    std::map<std::string, std::string> names;
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t id = 0;
    char name[256] = "";
    if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &id) &&
        BindColumnString(c, 2, name, sizeof name)) {
        while (FetchCursor(nullptr, c)) {
            names[std::to_string(id)] = name;
        }
    }
    if (c) {
        CloseCursor(c);
    }
    return names;
}

// The rows with each "COLUMN=id" of a column in `names` shown as "COLUMN=name" (ids it does
// not know stay), sorted again.
inline std::vector<std::string> WithNames(
    const std::vector<std::string>& rows,
    const std::map<std::string, std::map<std::string, std::string>>& names) {
    static const std::regex number("([A-Z0-9]+)=([0-9]+)(?= |$)");
    std::vector<std::string> out;
    for (const std::string& row : rows) {
        std::string named;
        auto last = row.cbegin();
        for (std::sregex_iterator m(row.begin(), row.end(), number), end; m != end; ++m) {
            named.append(last, (*m)[0].first);
            const std::string column = (*m)[1].str(), value = (*m)[2].str();
            std::string shown = value;
            if (const auto of = names.find(column); of != names.end()) {
                if (const auto found = of->second.find(value); found != of->second.end()) {
                    shown = found->second;
                }
            }
            named += column + "=" + shown;
            last = (*m)[0].second;
        }
        named.append(last, row.cend());
        out.push_back(named);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The object lists of the rules and views, one line each, "TABLE CODE: CODE CODE ...", sorted:
// the list's owner and each listed id by the code (else the name) of the object of the
// owner's own model that it names, or "#id?" when it names no object of that model. With a
// model, only its lists.
inline std::vector<std::string> ObjectListsByCode(long ofModel = 0) {
    struct Listed {
        std::string table, owner;
        long model;
        std::int32_t text;
    };
    std::vector<Listed> lists;
    for (const auto& [table, key] :
         {std::pair{"MCDRULE", "RULS"}, std::pair{"MPDRULE", "RULS"}, std::pair{"MPDVIWS", "VIWS"}}) {
        const std::string sql = std::string("SELECT o.MODL, t.LOBJ, o.CODE FROM ") + table +
                                " t, OBJT o WHERE o.OBJT=t." + key + " AND t.LOBJ IS NOT NULL" +
                                (ofModel != 0 ? " AND o.MODL=" + std::to_string(ofModel) : "");
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t model = 0, text = 0;
        char code[64] = "";
        if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &model) &&
            BindColumnLong(c, 2, &text) && BindColumnString(c, 3, code, sizeof code)) {
            while (FetchCursor(nullptr, c)) {
                lists.push_back({table, code, model, text});
            }
        } else {
            lists.push_back({table, "<query failed>", 0, 0});
        }
        if (c) {
            CloseCursor(c);
        }
    }
    std::map<long, std::map<std::string, std::string>> objects;
    std::vector<std::string> out;
    for (const Listed& l : lists) {
        if (objects.count(l.model) == 0) {
            objects[l.model] = IdNames(
                "SELECT OBJT, CASE WHEN CODE IS NULL OR CODE='' THEN NAME ELSE CODE END FROM OBJT WHERE "
                "MODL=" +
                std::to_string(l.model));
        }
        std::string line = l.table + " " + l.owner + ":";
        HGLOBAL h = l.text > 0 ? ReadBlobText(nullptr, 1, l.text) : nullptr;
        std::string text;
        if (h) {
            text = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
            FreeGlobalHandle(h);
        }
        std::string id;
        for (char ch : text + "\n") {
            if (std::isdigit(static_cast<unsigned char>(ch))) {
                id += ch;
                continue;
            }
            if (!id.empty()) {
                const auto named = objects[l.model].find(id);
                line += " " + (named != objects[l.model].end() ? named->second : "#" + id + "?");
                id.clear();
            }
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The ids the object list of a rule or view (`table`, keyed by `key`) lists, in their order:
// the object of the model's with the code.
inline std::vector<std::string> ListedIds(const std::string& table, const std::string& key, long model,
                                          const std::string& code) {
    const std::string sql = "SELECT t.LOBJ FROM " + table + " t, OBJT o WHERE o.OBJT=t." + key +
                            " AND o.CODE='" + code + "' AND o.MODL=" + std::to_string(model);
    std::int32_t text = 0;
    DbCursor c = AllocateCursor(nullptr);
    if (c && (!ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) || !BindColumnLong(c, 1, &text) ||
              !FetchCursor(nullptr, c))) {
        text = 0;
    }
    if (c) {
        CloseCursor(c);
    }
    std::vector<std::string> ids;
    HGLOBAL h = text > 0 ? ReadBlobText(nullptr, 1, text) : nullptr;
    if (h == nullptr) {
        return ids;
    }
    std::string id;
    for (const char* at = static_cast<const char*>(GlobalLock(h));; ++at) {
        if (std::isdigit(static_cast<unsigned char>(*at))) {
            id += *at;
            continue;
        }
        if (!id.empty()) {
            ids.push_back(id);
            id.clear();
        }
        if (*at == '\0') {
            break;
        }
    }
    GlobalUnlock(h);
    FreeGlobalHandle(h);
    return ids;
}

// The lines of ObjectListsByCode that name something other than an object of their model.
inline std::vector<std::string> ListsNamingNoObject(const std::vector<std::string>& lists) {
    std::vector<std::string> bad;
    std::copy_if(lists.begin(), lists.end(), std::back_inserter(bad),
                 [](const std::string& l) { return l.find('?') != std::string::npos; });
    return bad;
}

}  // namespace tq::test

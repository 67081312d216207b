// A generated conceptual model of every class consolidated into an empty dictionary and
// extracted back, then consolidated again over that earlier version, and last matched by key
// from another model's file, each beside its floor in the same run:
// - consolidation: the very rows it inserted (every table it wrote, the same values; not the
//   rows it only changed, such as the id counters that come with the dictionary) inserted
//   into a second empty dictionary with one plain prepared statement per table in one
//   transaction, and the model file read by a plain line loop;
// - extraction: those rows read back with one plain statement per table, and the extracted
//   file's bytes written durably;
// - a run over an earlier version (the extracted file with every entity relabelled and marked
//   modified) and a run matched by key (the generated file under another model's number,
//   taken for the dictionary's model of that name): the rows the run changed (every table,
//   the same values) updated, inserted or deleted by key with one prepared statement per
//   table and kind in one transaction, from the dictionary as it was before the run, the
//   model's rows read once with one plain statement per table, and the file's line loop; and
//   a strict floor that reads only the tables that hold the changed rows. Each run and its
//   floors are timed on the wall clock and in processor time, this process's and, on
//   PostgreSQL, the server's, and the end of the run prints the medians of each repetition's
//   ratios.
// The ratios are the runs' costs over their floors: each within 2x, holding from 10,000 objects
// to 100,000. Each size is measured several times; the end of the run prints the medians'
// ratios against those goals, how each run and floor grows between the two sizes, and the
// statements each run over the model sent for each row it changed, which should not grow with
// the objects it leaves as they are. With TQ_BENCH_MEMORY set it also prints the most memory the
// fresh consolidation and the extraction each held over what the process held as they began.
// On SQLite and, when the test services started one, on PostgreSQL.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_data_sources.h"
#include "bench/measure.h"
#include "bench/once.h"
#include "bench/server_processor.h"
#include "cdm/cdm_classes.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/selection_set.h"
#include "tests/cdm/cdm_file_builder.h"

namespace {

using tq::bench::Backend;
using Clock = std::chrono::steady_clock;
constexpr const char* kAdminPassword = "bench Sesame 42";

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

bool NewDictionary(Backend backend) {
    tq::bench::Source source = tq::bench::NewSource(backend);
    if (source.name.empty() || !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                                         source.password.c_str())) {
        return false;
    }
    WriteAppIniInt("DictPasswordCost", 10);
    return InstallDictionary(nullptr, FALSE, kAdminPassword) && CommitTransaction(nullptr) &&
           CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE) == 0;
}

// The objects of a generated model of `entities` entities, as GenerateCdmModelFile makes
// them (the model and its sub-model not counted).
long GeneratedObjects(long entities) {
    const long associations = entities / 2;
    return entities / 5 + 1 + 2 * entities + entities + associations + 2 * associations + entities / 2 +
           2 * entities + associations + 3 * (entities / 3) + entities / 4 + 1;
}

// The entities that make a model of about `objects` objects.
int EntitiesFor(long objects) {
    int entities = 1;
    while (GeneratedObjects(entities) < objects) {
        ++entities;
    }
    return entities;
}

// One column of a table, read and written with the binding its kind takes.
struct Column {
    std::string name;
    int kind = DbKindText;
    long size = 0;  // text buffer bytes
};

// The rows of one table, one vector of values per column.
struct TableRows {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<std::int32_t>> longs;
    std::vector<std::vector<std::int16_t>> shorts;
    std::vector<std::vector<DbTimestamp>> stamps;
    std::vector<std::vector<std::string>> texts;
    long rows = 0;
};

// Bound fetch buffers of one result, by column.
struct RowBuffer {
    std::vector<std::int32_t> longs;
    std::vector<std::int16_t> shorts;
    std::vector<DbTimestamp> stamps;
    std::vector<std::vector<char>> texts;

    explicit RowBuffer(const std::vector<Column>& columns)
        : longs(columns.size()), shorts(columns.size()), stamps(columns.size()), texts(columns.size()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].kind == DbKindText) {
                texts[i].assign(static_cast<std::size_t>(columns[i].size), '\0');
            }
        }
    }
    bool Bind(DbCursor c, const std::vector<Column>& columns) {
        bool ok = true;
        for (std::size_t i = 0; ok && i < columns.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            switch (columns[i].kind) {
                case DbKindLong:
                    ok = BindColumnLong(c, n, &longs[i]);
                    break;
                case DbKindShort:
                    ok = BindColumnShort(c, n, &shorts[i]);
                    break;
                case DbKindTimestamp:
                    ok = BindColumnTimestamp(c, n, &stamps[i]);
                    break;
                default:
                    ok = BindColumnString(c, n, texts[i].data(), columns[i].size);
            }
        }
        return ok;
    }
    // Binds column `i`'s buffer to the statement's parameter `number`.
    bool BindParam(DbCursor c, int number, const Column& column, std::size_t i) {
        switch (column.kind) {
            case DbKindLong:
                return BindParamLong(c, number, &longs[i]);
            case DbKindShort:
                return BindParamShort(c, number, &shorts[i]);
            case DbKindTimestamp:
                return BindParamTimestamp(c, number, &stamps[i]);
            default:
                return BindParamString(c, number, texts[i].data(), column.size);
        }
    }
    // Puts row `r` of `t`'s column `i` in its buffer.
    void Load(const TableRows& t, long r, std::size_t i) {
        switch (t.columns[i].kind) {
            case DbKindLong:
                longs[i] = t.longs[i][r];
                break;
            case DbKindShort:
                shorts[i] = t.shorts[i][r];
                break;
            case DbKindTimestamp:
                stamps[i] = t.stamps[i][r];
                break;
            default:
                std::memcpy(texts[i].data(), t.texts[i][r].c_str(), t.texts[i][r].size() + 1);
        }
    }
    // The values of the columns `which` as one string: with every column, the row itself,
    // to tell the rows a run added from those it found.
    std::string Key(const std::vector<Column>& columns, const std::vector<std::size_t>& which) const {
        std::string key;
        for (std::size_t i : which) {
            switch (columns[i].kind) {
                case DbKindLong:
                    key += std::to_string(longs[i]);
                    break;
                case DbKindShort:
                    key += std::to_string(shorts[i]);
                    break;
                case DbKindTimestamp:
                    key.append(reinterpret_cast<const char*>(&stamps[i]), sizeof(DbTimestamp));
                    break;
                default:
                    key += texts[i].data();
            }
            key += '\x1f';
        }
        return key;
    }
};

std::vector<std::string> TableNames(Backend backend) {
    const char* sql =
        backend == Backend::SQLite
            ? "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"
            : "SELECT table_name FROM information_schema.tables WHERE table_schema=current_schema() "
              "AND table_type='BASE TABLE' ORDER BY table_name";
    std::vector<std::string> names;
    DbCursor c = AllocateCursor(nullptr);
    char name[129] = "";
    bool ok = ExecuteSqlTextOnCursor(nullptr, c, sql) && BindColumnString(c, 1, name, sizeof name);
    while (ok && FetchCursor(nullptr, c)) {
        names.emplace_back(name);
    }
    FreeCursor(c);
    return names;
}

std::vector<Column> DescribeColumns(DbCursor c) {
    std::vector<Column> columns(static_cast<std::size_t>(GetResultColumnCount(c)));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        char name[129] = "";
        long length = 0;
        DescribeResultColumn(c, static_cast<int>(i) + 1, &columns[i].kind, &length, nullptr, nullptr, name,
                             sizeof name);
        columns[i].name = name;
        // Text arrives as UTF-8 and is handed over in the ANSI code page: room for either.
        columns[i].size = (length > 0 && length < 32768 ? length : 32768) * 2 + 1;
    }
    return columns;
}

// A name as the catalogue gave it: a column may carry a name the server keeps for itself.
std::string Quoted(const std::string& name) {
    return '"' + name + '"';
}

// The column names of each unique index of `table`.
std::vector<std::vector<std::string>> UniqueIndexes(Backend backend, const std::string& table) {
    const char* sql =
        backend == Backend::SQLite
            ? "SELECT il.name, ii.name FROM pragma_index_list(:1) il, pragma_index_info(il.name) ii "
              "WHERE il.\"unique\"=1 ORDER BY il.name"
            : "SELECT i.relname, a.attname FROM pg_index x JOIN pg_class t ON t.oid=x.indrelid "
              "JOIN pg_class i ON i.oid=x.indexrelid "
              "JOIN pg_attribute a ON a.attrelid=t.oid AND a.attnum=ANY(x.indkey) "
              "WHERE x.indisunique AND t.relname=:1 "
              "AND t.relnamespace=(SELECT oid FROM pg_namespace WHERE nspname=current_schema()) "
              "ORDER BY i.relname";
    std::vector<std::vector<std::string>> indexes;
    char index[129] = "", column[129] = "";
    std::string last;
    DbCursor c = AllocateCursor(nullptr);
    bool ok = PrepareCursorText(c, sql) && BindParamString(c, 1, table.c_str(), 128) &&
              ExecuteCursor(nullptr, c) && BindColumnString(c, 1, index, sizeof index) &&
              BindColumnString(c, 2, column, sizeof column);
    while (ok && FetchCursor(nullptr, c)) {
        if (indexes.empty() || last != index) {
            indexes.emplace_back();
            last = index;
        }
        indexes.back().emplace_back(column);
    }
    FreeCursor(c);
    return indexes;
}

// The positions in `columns` of the columns named.
std::vector<std::size_t> Positions(const std::vector<Column>& columns,
                                   const std::vector<std::string>& names) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (const std::string& name : names) {
            if (strcasecmp(columns[i].name.c_str(), name.c_str()) == 0) {
                positions.push_back(i);
            }
        }
    }
    return positions;
}

// What an empty dictionary holds of one table: its rows as strings, sorted, and the values of
// each of its unique indexes.
struct TableSnapshot {
    std::vector<std::string> rows;
    std::vector<std::unordered_set<std::string>> keys;
};
using Snapshot = std::unordered_map<std::string, TableSnapshot>;

// The rows of `table` that the run inserted: neither among `before` (each row of `before`
// matches once) nor holding a unique key that `before` holds, as the id counters the run
// moved on do. With `snapshot`, every row goes there instead.
bool ReadAddedRows(Backend backend, const std::string& table, const TableSnapshot& before, TableRows* out,
                   TableSnapshot* snapshot) {
    const auto indexNames = UniqueIndexes(backend, table);
    DbCursor c = AllocateCursor(nullptr);
    bool ok = ExecuteSqlTextOnCursor(nullptr, c, ("SELECT * FROM " + table).c_str());
    out->name = table;
    out->columns = ok ? DescribeColumns(c) : std::vector<Column>{};
    const std::size_t n = out->columns.size();
    out->longs.assign(n, {});
    out->shorts.assign(n, {});
    out->stamps.assign(n, {});
    out->texts.assign(n, {});
    std::vector<std::size_t> every(n);
    for (std::size_t i = 0; i < n; ++i) {
        every[i] = i;
    }
    std::vector<std::vector<std::size_t>> indexes;
    for (const auto& names : indexNames) {
        indexes.push_back(Positions(out->columns, names));
    }
    if (snapshot != nullptr) {
        snapshot->keys.assign(indexes.size(), {});
    }
    RowBuffer row(out->columns);
    ok = ok && row.Bind(c, out->columns);
    std::vector<bool> matched(before.rows.size());
    while (ok && FetchCursor(nullptr, c)) {
        std::string key = row.Key(out->columns, every);
        if (snapshot != nullptr) {
            snapshot->rows.push_back(std::move(key));
            for (std::size_t k = 0; k < indexes.size(); ++k) {
                snapshot->keys[k].insert(row.Key(out->columns, indexes[k]));
            }
            continue;
        }
        auto [first, last] = std::equal_range(before.rows.begin(), before.rows.end(), key);
        auto it = std::find_if(first, last, [&](const std::string& k) {
            return !matched[static_cast<std::size_t>(&k - before.rows.data())];
        });
        if (it != last) {
            matched[static_cast<std::size_t>(it - before.rows.begin())] = true;
            continue;
        }
        bool updated = false;
        for (std::size_t k = 0; !updated && k < indexes.size() && k < before.keys.size(); ++k) {
            updated = before.keys[k].count(row.Key(out->columns, indexes[k])) > 0;
        }
        if (updated) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            out->longs[i].push_back(row.longs[i]);
            out->shorts[i].push_back(row.shorts[i]);
            out->stamps[i].push_back(row.stamps[i]);
            out->texts[i].emplace_back(row.texts[i].empty() ? "" : row.texts[i].data());
        }
        ++out->rows;
    }
    FreeCursor(c);
    if (snapshot != nullptr) {
        std::sort(snapshot->rows.begin(), snapshot->rows.end());
    }
    return ok;
}

Snapshot TakeSnapshot(Backend backend, const std::vector<std::string>& tables) {
    Snapshot snapshot;
    for (const std::string& t : tables) {
        TableRows ignored;
        ReadAddedRows(backend, t, {}, &ignored, &snapshot[t]);
    }
    return snapshot;
}

// The floor of consolidation: the rows inserted with one prepared statement per table, in
// one transaction.
bool InsertRows(const std::vector<TableRows>& tables) {
    bool ok = true;
    for (const TableRows& t : tables) {
        std::string names, markers;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            names += (i ? "," : "") + Quoted(t.columns[i].name);
            markers += (i ? ",:" : ":") + std::to_string(i + 1);
        }
        DbCursor c = AllocateCursor(nullptr);
        ok = ok &&
             PrepareCursorText(
                 c, ("INSERT INTO " + Quoted(t.name) + "(" + names + ") VALUES (" + markers + ")").c_str());
        RowBuffer row(t.columns);
        for (std::size_t i = 0; ok && i < t.columns.size(); ++i) {
            ok = row.BindParam(c, static_cast<int>(i) + 1, t.columns[i], i);
        }
        for (long r = 0; ok && r < t.rows; ++r) {
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                row.Load(t, r, i);
            }
            ok = ExecuteCursor(nullptr, c);
        }
        FreeCursor(c);
    }
    return ok && CommitTransaction(nullptr);
}

// The floor of extraction's reads: each table's columns fetched with one statement.
long ReadRows(const std::vector<TableRows>& tables) {
    long seen = 0;
    for (const TableRows& t : tables) {
        std::string names;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            names += (i ? "," : "") + Quoted(t.columns[i].name);
        }
        DbCursor c = AllocateCursor(nullptr);
        RowBuffer row(t.columns);
        bool ok = PrepareCursorText(c, ("SELECT " + names + " FROM " + Quoted(t.name)).c_str()) &&
                  ExecuteCursor(nullptr, c) && row.Bind(c, t.columns);
        while (ok && FetchCursor(nullptr, c)) {
            ++seen;
        }
        FreeCursor(c);
    }
    RollbackTransaction(nullptr);
    return seen;
}

// The floor of extraction's file: the same bytes written to a new file beside the target,
// flushed to the disk and renamed over it, as any file the program replaces is.
bool WriteBytes(const std::string& bytes, const std::string& path) {
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    ok = fd >= 0 && ::close(fd) == 0 && ok && std::rename(temp.c_str(), path.c_str()) == 0;
    return ok;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plain line loop of a file: every line read into a buffer, nothing else.
bool LineLoop(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char* line = nullptr;
    size_t capacity = 0;
    long lines = 0;
    while (::getline(&line, &capacity, f) > 0) {
        ++lines;
    }
    std::free(line);
    std::fclose(f);
    return lines > 0;
}

// The extracted file with every entity marked modified and relabelled, the rest as it was.
bool RelabelEntities(const std::string& from, const std::string& to) {
    char in[tq::kPathChars], out[tq::kPathChars];
    CopyStringN(in, from.c_str(), tq::kPathChars - 1);
    CopyStringN(out, to.c_str(), tq::kPathChars - 1);
    FileStream* source = OpenFileStream(nullptr, in, kFileRead);
    FileStream* target = OpenFileStream(nullptr, out, kFileCreate);
    bool ok = source != nullptr && target != nullptr;
    char name[TABLE_NAME_CHARS + 1];
    while (ok && NextTableName(source, name)) {
        RecordTable* layout = CreateRecordTable(nullptr, 0);
        ok = ReadTableColumns(source, name, layout) && WriteBeginTable(target, name) &&
             WriteTableColumns(target, layout) && WriteBeginData(target, name);
        int mark = -1, label = -1;
        for (int i = 0; ok && std::strcmp(name, "QELENTT") == 0 && i < CountTableColumns(layout); ++i) {
            mark = std::strcmp(GetTableColumn(layout, i)->name, "@") == 0 ? i : mark;
            label = std::strcmp(GetTableColumn(layout, i)->name, "LABL") == 0 ? i : label;
        }
        TableRecord* row = ok ? NewTableRecord(layout) : nullptr;
        while (ok && row != nullptr && ReadTableRow(source, name, row)) {
            if (mark >= 0 && label >= 0) {
                SetRecordCellFromText(row, mark, "2");
                SetRecordCellFromText(row, label, "Relabelled");
            }
            ok = WriteTableRow(target, row) != 0;
            FreeTableRowBlocks(row);
        }
        ok = ok && row != nullptr && WriteEndTable(target, name);
        FreeTableRecord(row);
        DestroyRecordTable(layout);
    }
    if (source != nullptr) {
        CloseFileStream(source);
    }
    if (target != nullptr) {
        ok = ok ? CloseFileStream(target) != 0 : (tq::AbandonFileStream(target), false);
    }
    return ok;
}

// Every row of every table, with the columns of each table's key (its primary key's index).
struct TableState {
    TableRows rows;
    std::vector<std::size_t> key;
};
using DictionaryState = std::vector<TableState>;

std::string Cells(const TableRows& t, long r, const std::vector<std::size_t>& which) {
    std::string cells;
    for (std::size_t i : which) {
        switch (t.columns[i].kind) {
            case DbKindLong:
                cells += std::to_string(t.longs[i][r]);
                break;
            case DbKindShort:
                cells += std::to_string(t.shorts[i][r]);
                break;
            case DbKindTimestamp:
                cells.append(reinterpret_cast<const char*>(&t.stamps[i][r]), sizeof(DbTimestamp));
                break;
            default:
                cells += t.texts[i][r];
        }
        cells += '\x1f';
    }
    return cells;
}

DictionaryState ReadState(Backend backend, const std::vector<std::string>& tables) {
    DictionaryState state;
    const TableSnapshot none;
    for (const std::string& t : tables) {
        TableState table;
        ReadAddedRows(backend, t, none, &table.rows, nullptr);
        std::vector<std::string> names;
        for (const auto& index : UniqueIndexes(backend, t)) {
            if (names.empty()) {
                names = index;
            }
        }
        table.key = Positions(table.rows.columns, names);
        state.push_back(std::move(table));
    }
    RollbackTransaction(nullptr);
    return state;
}

// What a run changed in one table: rows of `to` updated and inserted, rows of `from` deleted.
struct TableChanges {
    std::vector<long> updated, inserted, deleted;
};

std::vector<TableChanges> Changes(const DictionaryState& from, const DictionaryState& to) {
    std::vector<TableChanges> changes(to.size());
    for (std::size_t t = 0; t < to.size() && t < from.size(); ++t) {
        const TableRows& a = from[t].rows;
        const TableRows& b = to[t].rows;
        std::vector<std::size_t> every(b.columns.size());
        for (std::size_t i = 0; i < every.size(); ++i) {
            every[i] = i;
        }
        std::unordered_map<std::string, long> before;
        for (long r = 0; r < a.rows; ++r) {
            before.emplace(Cells(a, r, from[t].key), r);
        }
        std::vector<bool> kept(static_cast<std::size_t>(a.rows));
        for (long r = 0; r < b.rows; ++r) {
            const auto found = before.find(Cells(b, r, to[t].key));
            if (found == before.end()) {
                changes[t].inserted.push_back(r);
                continue;
            }
            kept[static_cast<std::size_t>(found->second)] = true;
            if (Cells(a, found->second, every) != Cells(b, r, every)) {
                changes[t].updated.push_back(r);
            }
        }
        for (long r = 0; r < a.rows; ++r) {
            if (!kept[static_cast<std::size_t>(r)]) {
                changes[t].deleted.push_back(r);
            }
        }
    }
    return changes;
}

long Count(const std::vector<TableChanges>& changes) {
    long rows = 0;
    for (const TableChanges& c : changes) {
        rows += static_cast<long>(c.updated.size() + c.inserted.size() + c.deleted.size());
    }
    return rows;
}

// One prepared statement over the columns `set` and then `where` of a table, each bound to
// the row buffer, run for each of `rows`.
bool RunByRows(const std::string& sql, const TableRows& t, const std::vector<std::size_t>& bound,
               const std::vector<long>& rows) {
    if (rows.empty()) {
        return true;
    }
    DbCursor c = AllocateCursor(nullptr);
    RowBuffer row(t.columns);
    bool ok = PrepareCursorText(c, sql.c_str());
    for (std::size_t n = 0; ok && n < bound.size(); ++n) {
        ok = row.BindParam(c, static_cast<int>(n) + 1, t.columns[bound[n]], bound[n]);
    }
    for (long r : rows) {
        if (!ok) {
            break;
        }
        for (std::size_t i : bound) {
            row.Load(t, r, i);
        }
        ok = ExecuteCursor(nullptr, c);
    }
    FreeCursor(c);
    return ok;
}

// The floor of a run over a model: what it changed, written by key with one prepared statement
// per table and kind in one transaction, over the dictionary as it was before the run.
bool WriteChanges(const DictionaryState& from, const DictionaryState& to,
                  const std::vector<TableChanges>& changes) {
    bool ok = true;
    for (std::size_t t = 0; ok && t < changes.size(); ++t) {
        const TableRows& rows = to[t].rows;
        const std::vector<std::size_t>& key = to[t].key;
        std::string table = Quoted(rows.name), names, markers, sets, where;
        std::vector<std::size_t> every, setThenKey;
        for (std::size_t i = 0; i < rows.columns.size(); ++i) {
            every.push_back(i);
            names += (i ? "," : "") + Quoted(rows.columns[i].name);
            markers += (i ? ",:" : ":") + std::to_string(i + 1);
            if (std::find(key.begin(), key.end(), i) == key.end()) {
                setThenKey.push_back(i);
                sets += (sets.empty() ? "" : ",") + Quoted(rows.columns[i].name) +
                        "=:" + std::to_string(setThenKey.size());
            }
        }
        for (std::size_t n = 0; n < key.size(); ++n) {
            setThenKey.push_back(key[n]);
            where += (n ? " AND " : "") + Quoted(rows.columns[key[n]].name) +
                     "=:" + std::to_string(setThenKey.size());
        }
        std::string keyOnly;
        for (std::size_t n = 0; n < key.size(); ++n) {
            keyOnly += (n ? " AND " : "") + Quoted(rows.columns[key[n]].name) + "=:" + std::to_string(n + 1);
        }
        ok = RunByRows("DELETE FROM " + table + " WHERE " + keyOnly, from[t].rows, key, changes[t].deleted) &&
             (sets.empty() || RunByRows("UPDATE " + table + " SET " + sets + " WHERE " + where, rows,
                                        setThenKey, changes[t].updated)) &&
             RunByRows("INSERT INTO " + table + "(" + names + ") VALUES (" + markers + ")", rows, every,
                       changes[t].inserted);
    }
    return ok && CommitTransaction(nullptr);
}

// A run over the model in the dictionary, timed with the statements it sent, and its floor: the
// dictionary is put back as it was before the run, then the run's changes are written again
// by key, the model's rows read and the file's lines looped over.
struct RunCost {
    double run = 0, floor = 0;
    long statements = 0, rows = 0;
    // The strict floor: the changes written, then only the tables that hold them read, and the
    // file's lines; and the run and both floors in processor time (this process and, on
    // PostgreSQL, the server).
    double strictFloor = 0, runProcessor = 0, floorProcessor = 0, strictFloorProcessor = 0;
};

// TQ_BENCH_MEMORY asks for the memory figures. Each part of the runs and of their floors then
// starts with the memory freed before it given back to the system, or a part would fill that
// memory unseen; every part then pays for touching fresh memory, which brings the ratios
// nearer 1, so the ratios are read from runs without it.
bool MeasuresMemory() {
    const char* value = std::getenv("TQ_BENCH_MEMORY");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Where a part starts: what the process holds, after giving back what it freed when memory
// is measured.
long StartPart() {
    if (!MeasuresMemory()) {
        return 0;
    }
    tq::bench::ResetPeakMemory();
    return tq::bench::ResidentBytes();
}

// The most memory held since StartPart returned `held`, over it.
long PartPeak(long held) {
    return MeasuresMemory() ? tq::bench::PeakMemoryBytes() - held : 0;
}

// The dictionary's dates are whole seconds: a run within the second of the writes before it
// leaves the dates it writes as they were, and the rows it changed by their date alone would
// be counted, and written by the floor, only in some runs.
void WaitForTheNextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool RunOverModel(Backend backend, const std::vector<std::string>& tables,
                  const std::vector<TableRows>& modelRows, const std::string& file, RunContext run,
                  RunCost* cost) {
    const DictionaryState before = ReadState(backend, tables);
    WaitForTheNextSecond();
    const long server = tq::bench::ServerProcess(backend);
    const auto processorNow = [server] {
        return tq::bench::ProcessorSeconds() + tq::bench::ProcessSeconds(server);
    };
    const long executed = tq::odbc::ExecutionCount();
    double processor = processorNow();
    auto start = Clock::now();
    bool ok = ConsolidateCdmModelFile(nullptr, &run) == 1;
    cost->run = Seconds(start, Clock::now());
    cost->runProcessor = processorNow() - processor;
    cost->statements = tq::odbc::ExecutionCount() - executed;
    tq::automation::ClearAnswers();
    FreeConsolidationSelection();
    ClearMessagesWindow();
    const DictionaryState after = ok ? ReadState(backend, tables) : DictionaryState{};
    const std::vector<TableChanges> changes = Changes(before, after);
    cost->rows = Count(changes);
    // The tables that hold what the run changed.
    std::vector<TableRows> changedRows;
    for (std::size_t t = 0; t < changes.size() && t < after.size(); ++t) {
        const TableChanges& c = changes[t];
        if (!c.updated.empty() || !c.inserted.empty() || !c.deleted.empty()) {
            changedRows.push_back(after[t].rows);
        }
    }
    const std::vector<TableRows>& changedTables = changedRows;
    // Back as it was, then forward again, measured: with every table of the model read, then
    // with only those that hold the changes.
    const std::vector<TableChanges> undo = Changes(after, before);
    for (const std::vector<TableRows>* read : {&modelRows, &changedTables}) {
        ok = ok && WriteChanges(after, before, undo);
        processor = processorNow();
        start = Clock::now();
        ok = ok && WriteChanges(before, after, changes) && ReadRows(*read) > 0 && LineLoop(file);
        const double wall = Seconds(start, Clock::now()), used = processorNow() - processor;
        (read == &modelRows ? cost->floor : cost->strictFloor) = wall;
        (read == &modelRows ? cost->floorProcessor : cost->strictFloorProcessor) = used;
    }
    return ok && cost->rows > 0;
}

// Each size's figures, by backend, for the growth lines at the end. The consolidation and its
// floor are also taken in this process's processor time, which other work on the machine moves
// less (on PostgreSQL the server's own work is not in it).
struct Figures {
    double consolidation = 0, consolidationFloor = 0, extraction = 0, extractionFloor = 0;
    double consolidationProcessor = 0, consolidationFloorProcessor = 0;
    double extractionProcessor = 0, extractionFloorProcessor = 0;
    // The most memory each held over what the process held as it began, in bytes.
    long consolidationPeak = 0, extractionPeak = 0;
    RunCost over, byKey;
    long objects = 0;
};
// Every repetition's figures, by backend and size.
std::map<std::pair<Backend, long>, std::vector<Figures>> g_figures;

// The median of each figure over the repetitions: a repetition slowed by other work on the
// machine moves it less than it moves a mean.
Figures Medians(const std::vector<Figures>& runs) {
    auto median = [&](auto pick) { return tq::bench::MedianOf(runs, pick); };
    Figures m;
    m.consolidation = median([](const Figures& f) { return f.consolidation; });
    m.consolidationFloor = median([](const Figures& f) { return f.consolidationFloor; });
    m.consolidationProcessor = median([](const Figures& f) { return f.consolidationProcessor; });
    m.consolidationFloorProcessor = median([](const Figures& f) { return f.consolidationFloorProcessor; });
    m.extraction = median([](const Figures& f) { return f.extraction; });
    m.extractionFloor = median([](const Figures& f) { return f.extractionFloor; });
    m.extractionProcessor = median([](const Figures& f) { return f.extractionProcessor; });
    m.extractionFloorProcessor = median([](const Figures& f) { return f.extractionFloorProcessor; });
    m.consolidationPeak = static_cast<long>(median([](const Figures& f) { return f.consolidationPeak; }));
    m.extractionPeak = static_cast<long>(median([](const Figures& f) { return f.extractionPeak; }));
    m.over.run = median([](const Figures& f) { return f.over.run; });
    m.over.floor = median([](const Figures& f) { return f.over.floor; });
    m.byKey.run = median([](const Figures& f) { return f.byKey.run; });
    m.byKey.floor = median([](const Figures& f) { return f.byKey.floor; });
    // Counts are the same in every repetition.
    m.over.statements = runs.front().over.statements;
    m.over.rows = runs.front().over.rows;
    m.byKey.statements = runs.front().byKey.statements;
    m.byKey.rows = runs.front().byKey.rows;
    m.objects = runs.front().objects;
    return m;
}

// A consolidation of the file into the model Orders (ORD) of the project Sales.
RunContext Request(const std::string& path, LONG modelId) {
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, "CDM", 3);
    CopyStringN(run.projectName, "Sales", 30);
    CopyStringN(run.projectCode, "SAL", 30);
    CopyStringN(run.modelName, "Orders", 30);
    CopyStringN(run.modelCode, "ORD", 30);
    CopyStringN(run.filePath, path.c_str(), tq::kPathChars - 1);
    run.modelId = modelId;
    return run;
}

void ConsolidateAndExtract(benchmark::State& state, Backend backend) {
    const int entities = EntitiesFor(state.range(0));
    const tq::bench::ScratchDir dir;
    const std::string source = dir.File("model.cdm"), extracted = dir.File("extracted.cdm"),
                      floorFile = dir.File("floor.cdm"), relabelled = dir.File("relabelled.cdm"),
                      another = dir.File("another.cdm");
    InitDatabaseDrivers(nullptr);
    RegisterCdmClasses(nullptr);
    for (auto _ : state) {
        if (!tq::test::GenerateCdmModelFile(source, entities) ||
            !tq::test::GenerateCdmModelFile(another, entities, "Orders", "ORD", 50000000) ||
            !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        const std::vector<std::string> tables = TableNames(backend);
        const Snapshot empty = TakeSnapshot(backend, tables);
        RollbackTransaction(nullptr);
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext run = Request(source, 0);
        const long held = StartPart();
        const double processor = tq::bench::ProcessorSeconds();
        const auto start = Clock::now();
        bool ok = ConsolidateCdmModelFile(nullptr, &run) == 1;
        const auto consolidated = Clock::now();
        const double consolidationProcessor = tq::bench::ProcessorSeconds() - processor;
        const long consolidationPeak = PartPeak(held);
        RunContext out{};
        InitExtractionContext(&out);
        CopyStringN(out.modelType, "CDM", 3);
        out.modelId = run.modelId;
        CopyStringN(out.filePath, extracted.c_str(), tq::kPathChars - 1);
        const long heldAfterConsolidation = StartPart();
        const double extractionProcessorStart = tq::bench::ProcessorSeconds();
        const auto extractionStart = Clock::now();
        ok = ok && ExtractCdmModelFile(nullptr, &out, 1) == 1;
        const auto end = Clock::now();
        const double extractionProcessor = tq::bench::ProcessorSeconds() - extractionProcessorStart;
        const long extractionPeak = PartPeak(heldAfterConsolidation);
        FreeConsolidationSelection();
        ClearMessagesWindow();

        // What the run left, table by table.
        std::vector<TableRows> added;
        long rows = 0, objects = 0;
        const TableSnapshot none;
        for (const std::string& t : tables) {
            TableRows rowsOf;
            const auto found = empty.find(t);
            ok = ok &&
                 ReadAddedRows(backend, t, found != empty.end() ? found->second : none, &rowsOf, nullptr);
            if (rowsOf.rows > 0) {
                rows += rowsOf.rows;
                if (t == "OBJT" || t == "objt") {
                    objects = rowsOf.rows;
                }
                added.push_back(std::move(rowsOf));
            }
        }
        RollbackTransaction(nullptr);

        // The runs over the model: its extraction with every entity changed, then another
        // model's file of the same name, matched by key.
        RunCost over, byKey;
        ok = ok && RelabelEntities(extracted, relabelled) &&
             RunOverModel(backend, tables, added, relabelled, Request(relabelled, run.modelId), &over);
        tq::automation::AnswerMessageBox("The consolidation conditions are unusual", IDYES);
        ok = ok && RunOverModel(backend, tables, added, another, Request(another, 0), &byKey);
        tq::automation::ClearAnswers();
        tq::DiscardDictionaryConnection(nullptr);

        // The floor, in a second empty dictionary, each part starting as its run did.
        ok = ok && NewDictionary(backend);
        StartPart();
        const double floorProcessor = tq::bench::ProcessorSeconds();
        const auto floorStart = Clock::now();
        ok = ok && InsertRows(added) && LineLoop(source);
        const auto inserted = Clock::now();
        const double insertedProcessor = tq::bench::ProcessorSeconds() - floorProcessor;
        StartPart();
        const double readProcessorStart = tq::bench::ProcessorSeconds();
        const auto readStart = Clock::now();
        const long read = ok ? ReadRows(added) : 0;
        const auto readDone = Clock::now();
        const double readProcessor = tq::bench::ProcessorSeconds() - readProcessorStart;
        const std::string bytes = FileBytes(extracted);
        const double writeProcessorStart = tq::bench::ProcessorSeconds();
        const auto writeStart = Clock::now();
        ok = ok && !bytes.empty() && WriteBytes(bytes, floorFile);
        const auto floorEnd = Clock::now();
        const double writeProcessor = tq::bench::ProcessorSeconds() - writeProcessorStart;
        tq::DiscardDictionaryConnection(nullptr);
        // TQ_BENCH_TABLES shows what the floor holds.
        if (std::getenv("TQ_BENCH_TABLES") != nullptr) {
            std::fprintf(stderr, "floor %s: read %ld of %ld rows\n", ok ? "done" : "failed", read, rows);
            for (const TableRows& t : added) {
                std::fprintf(stderr, "%-10s %8ld rows\n", t.name.c_str(), t.rows);
            }
        }
        if (!ok || read < rows || objects == 0) {
            state.SkipWithError("the run or its floor failed");
            break;
        }
        Figures f;
        f.objects = objects;
        f.consolidation = Seconds(start, consolidated);
        f.consolidationFloor = Seconds(floorStart, inserted);
        f.consolidationProcessor = consolidationProcessor;
        f.consolidationFloorProcessor = insertedProcessor;
        f.extraction = Seconds(extractionStart, end);
        f.extractionFloor = Seconds(readStart, readDone) + Seconds(writeStart, floorEnd);
        f.extractionProcessor = extractionProcessor;
        f.extractionFloorProcessor = readProcessor + writeProcessor;
        f.consolidationPeak = consolidationPeak;
        f.extractionPeak = extractionPeak;
        f.over = over;
        f.byKey = byKey;
        g_figures[{backend, state.range(0)}].push_back(f);
        state.SetIterationTime(Seconds(start, end));
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["consolidation_us_per_object"] = f.consolidation * 1e6 / objects;
        state.counters["extraction_us_per_object"] = f.extraction * 1e6 / objects;
        state.counters["consolidation_over_floor"] = f.consolidation / f.consolidationFloor;
        state.counters["extraction_over_floor"] = f.extraction / f.extractionFloor;
        if (MeasuresMemory()) {
            state.counters["consolidation_peak_mb"] =
                static_cast<double>(consolidationPeak) / (1024.0 * 1024.0);
            state.counters["extraction_peak_mb"] = static_cast<double>(extractionPeak) / (1024.0 * 1024.0);
        }
        state.counters["over_version_us_per_object"] = over.run * 1e6 / objects;
        state.counters["over_version_over_floor"] = over.run / over.floor;
        state.counters["over_version_statements_per_row_changed"] =
            static_cast<double>(over.statements) / static_cast<double>(over.rows);
        state.counters["by_key_us_per_object"] = byKey.run * 1e6 / objects;
        state.counters["by_key_over_floor"] = byKey.run / byKey.floor;
        state.counters["by_key_statements_per_row_changed"] =
            static_cast<double>(byKey.statements) / static_cast<double>(byKey.rows);
    }
    TermDatabaseDrivers(nullptr);
}

// 100,000 objects against 10,000, for each backend measured at both sizes: the medians of the
// repetitions. Each run keeps within 2x its floor at both sizes and grows like it: its ratio to
// the floor at 100,000 objects at most 1.15 times the ratio at 10,000.
void ReportGrowth() {
    constexpr double kOverFloor = 2.0, kGrowth = 1.15;
    // Each size's runs over the model against their floors: the medians of the repetitions'
    // ratios, each run beside its floors in the same repetition.
    for (const auto& [key, runs] : g_figures) {
        for (const auto& [name, pick] : {std::pair{"over the earlier version", &Figures::over},
                                         std::pair{"matched by key", &Figures::byKey}}) {
            const auto ratio = [&](auto of) {
                return tq::bench::MedianOf(runs, [&](const Figures& f) { return of(f.*pick); });
            };
            std::printf(
                "%s, %ld objects, %s, median of %zu repetitions: over the floor that reads every table %.2f "
                "(processor time %.2f), over the floor that reads the tables it changed %.2f (processor time "
                "%.2f)\n",
                tq::bench::BackendName(key.first), key.second, name, runs.size(),
                ratio([](const RunCost& c) { return c.run / c.floor; }),
                ratio([](const RunCost& c) { return c.runProcessor / c.floorProcessor; }),
                ratio([](const RunCost& c) { return c.run / c.strictFloor; }),
                ratio([](const RunCost& c) { return c.runProcessor / c.strictFloorProcessor; }));
        }
    }
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
        const auto small = g_figures.find({backend, 10000}), large = g_figures.find({backend, 100000});
        if (small == g_figures.end() || large == g_figures.end()) {
            continue;
        }
        const Figures a = Medians(small->second);
        const Figures b = Medians(large->second);
        const double objects = static_cast<double>(b.objects) / static_cast<double>(a.objects);
        const double ratios[][2] = {
            {a.consolidation / a.consolidationFloor, b.consolidation / b.consolidationFloor},
            {a.consolidationProcessor / a.consolidationFloorProcessor,
             b.consolidationProcessor / b.consolidationFloorProcessor},
            {a.extraction / a.extractionFloor, b.extraction / b.extractionFloor},
            {a.extractionProcessor / a.extractionFloorProcessor,
             b.extractionProcessor / b.extractionFloorProcessor},
            {a.over.run / a.over.floor, b.over.run / b.over.floor},
            {a.byKey.run / a.byKey.floor, b.byKey.run / b.byKey.floor}};
        bool within = true;
        for (const auto& r : ratios) {
            within = within && r[0] <= kOverFloor && r[1] <= kOverFloor && r[1] <= kGrowth * r[0];
        }
        std::printf(
            "%s: over the floor at 10,000 and 100,000 objects, medians of %zu and %zu runs: consolidation "
            "%.2f %.2f (processor time %.2f %.2f), extraction %.2f %.2f (processor time %.2f %.2f), over the "
            "earlier version %.2f %.2f, "
            "matched by key %.2f %.2f; goal at most %.1f and at 100,000 at most %.2fx the figure at 10,000: "
            "%s\n",
            tq::bench::BackendName(backend), small->second.size(), large->second.size(), ratios[0][0],
            ratios[0][1], ratios[1][0], ratios[1][1], ratios[2][0], ratios[2][1], ratios[3][0], ratios[3][1],
            ratios[4][0], ratios[4][1], ratios[5][0], ratios[5][1], kOverFloor, kGrowth,
            within ? "within the goals" : "OUTSIDE THE GOALS");
        std::printf(
            "%s: 100,000 over 10,000 (%.1fx the objects): consolidation %.1fx (floor %.1fx; processor time "
            "%.1fx, floor %.1fx), extraction %.1fx (floor %.1fx; processor time %.1fx, floor %.1fx), over "
            "the earlier version %.1fx (floor %.1fx), matched by key %.1fx (floor %.1fx)\n",
            tq::bench::BackendName(backend), objects, b.consolidation / a.consolidation,
            b.consolidationFloor / a.consolidationFloor, b.consolidationProcessor / a.consolidationProcessor,
            b.consolidationFloorProcessor / a.consolidationFloorProcessor, b.extraction / a.extraction,
            b.extractionFloor / a.extractionFloor, b.extractionProcessor / a.extractionProcessor,
            b.extractionFloorProcessor / a.extractionFloorProcessor, b.over.run / a.over.run,
            b.over.floor / a.over.floor, b.byKey.run / a.byKey.run, b.byKey.floor / a.byKey.floor);
        const auto perRow = [](const RunCost& c) {
            return static_cast<double>(c.statements) / static_cast<double>(c.rows);
        };
        std::printf(
            "%s: statements a row changed: over the earlier version %.2f and %.2f (%ld and %ld statements), "
            "matched by key %.2f and %.2f (%ld and %ld)\n",
            tq::bench::BackendName(backend), perRow(a.over), perRow(b.over), a.over.statements,
            b.over.statements, perRow(a.byKey), perRow(b.byKey), a.byKey.statements, b.byKey.statements);
        if (MeasuresMemory()) {
            constexpr double kMegabyte = 1024.0 * 1024.0;
            std::printf(
                "%s: the most memory held over the start, at 10,000 and 100,000 objects: consolidation %.0f "
                "and "
                "%.0f MB, extraction %.0f and %.0f MB\n",
                tq::bench::BackendName(backend), a.consolidationPeak / kMegabyte,
                b.consolidationPeak / kMegabyte, a.extractionPeak / kMegabyte, b.extractionPeak / kMegabyte);
        }
    }
}

// Sizes are objects of the model.
#define TQ_CDM_RUN_BENCH(backend)                                       \
    BENCHMARK_CAPTURE(ConsolidateAndExtract, backend, Backend::backend) \
        ->Arg(10000)                                                    \
        ->Arg(100000)                                                   \
        ->Iterations(1)                                                 \
        ->Repetitions(tq::bench::Times(3))                              \
        ->DisplayAggregatesOnly(true)                                   \
        ->UseManualTime()                                               \
        ->Unit(benchmark::kMillisecond)

TQ_CDM_RUN_BENCH(SQLite);

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_CDM_RUN_BENCH(PostgreSQL);
    }
    std::vector<char*> args = tq::bench::InterleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}

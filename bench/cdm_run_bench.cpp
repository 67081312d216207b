// A generated conceptual model of every class consolidated into an empty dictionary and
// extracted back, beside its floor in the same run: the very rows the consolidation inserted
// (every table it wrote, the same values; not the rows it only changed, such as the id
// counters that come with the dictionary) inserted into a second empty dictionary with one
// plain prepared statement per table in one transaction, then read back with one plain
// statement per table, and the extracted file's bytes written durably. The ratios are the
// run's cost over that floor; they should hold from 10,000 objects to 100,000. On SQLite
// and, when the test services started one, on PostgreSQL.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/bench_data_sources.h"
#include "cdm/cdm_classes.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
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
            const int n = static_cast<int>(i) + 1;
            switch (t.columns[i].kind) {
                case DbKindLong:
                    ok = BindParamLong(c, n, &row.longs[i]);
                    break;
                case DbKindShort:
                    ok = BindParamShort(c, n, &row.shorts[i]);
                    break;
                case DbKindTimestamp:
                    ok = BindParamTimestamp(c, n, &row.stamps[i]);
                    break;
                default:
                    ok = BindParamString(c, n, row.texts[i].data(), t.columns[i].size);
            }
        }
        for (long r = 0; ok && r < t.rows; ++r) {
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                switch (t.columns[i].kind) {
                    case DbKindLong:
                        row.longs[i] = t.longs[i][r];
                        break;
                    case DbKindShort:
                        row.shorts[i] = t.shorts[i][r];
                        break;
                    case DbKindTimestamp:
                        row.stamps[i] = t.stamps[i][r];
                        break;
                    default:
                        std::memcpy(row.texts[i].data(), t.texts[i][r].c_str(), t.texts[i][r].size() + 1);
                }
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

void ConsolidateAndExtract(benchmark::State& state, Backend backend) {
    const int entities = EntitiesFor(state.range(0));
    const tq::bench::ScratchDir dir;
    const std::string source = dir.File("model.cdm"), extracted = dir.File("extracted.cdm"),
                      floorFile = dir.File("floor.cdm");
    InitDatabaseDrivers(nullptr);
    RegisterCdmClasses(nullptr);
    for (auto _ : state) {
        if (!tq::test::GenerateCdmModelFile(source, entities) || !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        const std::vector<std::string> tables = TableNames(backend);
        const Snapshot empty = TakeSnapshot(backend, tables);
        RollbackTransaction(nullptr);
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext run{};
        InitRunContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.projectName, "Sales", 30);
        CopyStringN(run.projectCode, "SAL", 30);
        CopyStringN(run.modelName, "Orders", 30);
        CopyStringN(run.modelCode, "ORD", 30);
        CopyStringN(run.filePath, source.c_str(), tq::kPathChars - 1);
        const auto start = Clock::now();
        bool ok = ConsolidateCdmModelFile(nullptr, &run) == 1;
        const auto consolidated = Clock::now();
        RunContext out{};
        InitExtractionContext(&out);
        CopyStringN(out.modelType, "CDM", 3);
        out.modelId = run.modelId;
        CopyStringN(out.filePath, extracted.c_str(), tq::kPathChars - 1);
        ok = ok && ExtractCdmModelFile(nullptr, &out, 1) == 1;
        const auto end = Clock::now();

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
        tq::DiscardDictionaryConnection(nullptr);
        FreeConsolidationSelection();

        // The floor, in a second empty dictionary.
        ok = ok && NewDictionary(backend);
        const auto floorStart = Clock::now();
        ok = ok && InsertRows(added);
        const auto inserted = Clock::now();
        const long read = ok ? ReadRows(added) : 0;
        const auto readDone = Clock::now();
        const std::string bytes = FileBytes(extracted);
        const auto writeStart = Clock::now();
        ok = ok && !bytes.empty() && WriteBytes(bytes, floorFile);
        const auto floorEnd = Clock::now();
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
        const double plainWrite = Seconds(floorStart, inserted);
        const double plainRead = Seconds(inserted, readDone) + Seconds(writeStart, floorEnd);
        state.SetIterationTime(Seconds(start, end));
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["consolidation_us_per_object"] = Seconds(start, consolidated) * 1e6 / objects;
        state.counters["extraction_us_per_object"] = Seconds(consolidated, end) * 1e6 / objects;
        state.counters["consolidation_over_plain_inserts"] = Seconds(start, consolidated) / plainWrite;
        state.counters["extraction_over_plain_reads"] = Seconds(consolidated, end) / plainRead;
    }
    TermDatabaseDrivers(nullptr);
}

// Sizes are objects of the model.
#define TQ_CDM_RUN_BENCH(backend)                                       \
    BENCHMARK_CAPTURE(ConsolidateAndExtract, backend, Backend::backend) \
        ->Arg(10000)                                                    \
        ->Arg(100000)                                                   \
        ->Iterations(1)                                                 \
        ->UseManualTime()                                               \
        ->Unit(benchmark::kMillisecond)

TQ_CDM_RUN_BENCH(SQLite);
TQ_CDM_RUN_BENCH(PostgreSQL);

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}

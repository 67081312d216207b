// The cost of writing object rows as a consolidation does: rows of the object table inserted
// in one transaction with ids from the "OBJT" counter and the program's cursors, beside plain
// ODBC with ids from a counter in memory, on 10,000 and 100,000 rows, on SQLite and, when the
// test services started one, on PostgreSQL. At the end it prints the ratio of the two ways
// and how the cost per row holds up from 10,000 to 100,000 rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_data_sources.h"
#include "bench/once.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/sequences.h"
#include "foundation/ini_profile.h"

namespace {

using tq::bench::Backend;

const char* kInsert =
    "INSERT INTO OBJT(OBJT,CLSS,NAME,CODE,MODL,DSCR,ANNT,NUMR,CDAT,CUSR,MDAT,MUSR) VALUES "
    "(:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12)";
const char* kInsertPlain =
    "INSERT INTO OBJT(OBJT,CLSS,NAME,CODE,MODL,DSCR,ANNT,NUMR,CDAT,CUSR,MDAT,MUSR) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?)";

// Microseconds per row, by "way/backend/rows": the best of the repetitions, since other work
// on the machine only ever adds time.
std::map<std::string, double> g_perRow;

struct ObjectRow {
    std::int32_t id = 0;
    std::int16_t clss = 3;
    char name[31] = "";
    char code[31] = "";
    std::int32_t modl = 100, dscr = 0, annt = 0, numr = 0;
    DbTimestamp cdat{};
    std::int32_t cusr = 100;
    DbTimestamp mdat{};
    std::int32_t musr = 100;

    ObjectRow() {
        cdat.tsYear = 2026;
        cdat.tsMonth = 12;
        cdat.tsDay = 14;
        cdat.tsHour = 16;
        mdat = cdat;
    }
    void Number(int i) {
        std::snprintf(name, sizeof name, "Customer order line %d", i);
        std::snprintf(code, sizeof code, "CUSTOMER_ORDER_LINE_%d", i);
        numr = i;
    }
};

// A fresh dictionary on the backend, left connected; false when none could be had.
bool NewDictionary(Backend backend) {
    tq::bench::Source source = tq::bench::NewSource(backend);
    if (source.name.empty() || !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                                         source.password.c_str())) {
        return false;
    }
    WriteAppIniInt("DictPasswordCost", 10);
    return InstallDictionary(nullptr, FALSE, "bench Sesame 42") && CommitTransaction(nullptr);
}

void Record(const char* way, Backend backend, int rows, double perRow) {
    auto [it, added] = g_perRow.emplace(
        std::string(way) + "/" + tq::bench::BackendName(backend) + "/" + std::to_string(rows), perRow);
    if (!added && perRow < it->second) {
        it->second = perRow;
    }
}

// The rows written with the program's cursors and counter: the seconds taken, or a negative
// value when the dictionary or a row failed.
double ProgramIds(Backend backend, int rows) {
    if (!NewDictionary(backend)) {
        return -1;
    }
    auto start = std::chrono::steady_clock::now();
    ObjectRow r;
    DbCursor c = AllocateCursor(nullptr);
    bool ok = PrepareCursorText(c, kInsert) && BindParamLong(c, 1, &r.id) && BindParamShort(c, 2, &r.clss) &&
              BindParamString(c, 3, r.name, 30) && BindParamString(c, 4, r.code, 30) &&
              BindParamLong(c, 5, &r.modl) && BindParamLong(c, 6, &r.dscr) && BindParamLong(c, 7, &r.annt) &&
              BindParamLong(c, 8, &r.numr) && BindParamTimestamp(c, 9, &r.cdat) &&
              BindParamLong(c, 10, &r.cusr) && BindParamTimestamp(c, 11, &r.mdat) &&
              BindParamLong(c, 12, &r.musr);
    for (int i = 0; ok && i < rows; ++i) {
        r.id = NextSequenceId(nullptr, "OBJT");
        r.Number(i);
        ok = r.id != 0 && ExecuteCursor(nullptr, c);
    }
    FreeCursor(c);
    ok = CommitTransaction(nullptr) && ok;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tq::DiscardDictionaryConnection(nullptr);
    return ok ? seconds : -1;
}

// The same rows written with plain ODBC calls and ids from a counter in memory, into a
// dictionary the program installed: the seconds taken, or a negative value on failure.
double PlainOdbc(Backend backend, int rows) {
    InitDatabaseDrivers(nullptr);
    bool made = NewDictionary(backend);
    std::string dsn = GetDataSourceName();
    tq::DiscardDictionaryConnection(nullptr);
    TermDatabaseDrivers(nullptr);
    if (!made) {
        return -1;
    }
    std::string user = tq::bench::Env("TQ_PG_USER"), password = tq::bench::Env("TQ_PG_PASSWORD");
    if (backend == Backend::SQLite) {
        user.clear();
        password.clear();
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocEnv(&env);
    SQLAllocConnect(env, &dbc);
    bool ok = SQL_SUCCEEDED(SQLConnect(dbc, tq::bench::Sql(dsn), SQL_NTS, tq::bench::Sql(user), SQL_NTS,
                                       tq::bench::Sql(password), SQL_NTS));
    if (ok) {
        SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
        SQLAllocStmt(dbc, &stmt);
    }
    auto start = std::chrono::steady_clock::now();
    ObjectRow r;
    SQLLEN nts = SQL_NTS, none = 0;
    auto bind = [&](SQLUSMALLINT n, SQLSMALLINT c, SQLSMALLINT t, SQLULEN size, void* v, SQLLEN* ind) {
        return SQL_SUCCEEDED(SQLBindParameter(stmt, n, SQL_PARAM_INPUT, c, t, size, 0, v, 0, ind));
    };
    ok = ok && SQL_SUCCEEDED(SQLPrepare(stmt, tq::bench::Sql(kInsertPlain), SQL_NTS)) &&
         bind(1, SQL_C_LONG, SQL_INTEGER, 0, &r.id, &none) &&
         bind(2, SQL_C_SHORT, SQL_SMALLINT, 0, &r.clss, &none) &&
         bind(3, SQL_C_CHAR, SQL_VARCHAR, 30, r.name, &nts) &&
         bind(4, SQL_C_CHAR, SQL_VARCHAR, 30, r.code, &nts) &&
         bind(5, SQL_C_LONG, SQL_INTEGER, 0, &r.modl, &none) &&
         bind(6, SQL_C_LONG, SQL_INTEGER, 0, &r.dscr, &none) &&
         bind(7, SQL_C_LONG, SQL_INTEGER, 0, &r.annt, &none) &&
         bind(8, SQL_C_LONG, SQL_INTEGER, 0, &r.numr, &none) &&
         bind(9, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, &r.cdat, &none) &&
         bind(10, SQL_C_LONG, SQL_INTEGER, 0, &r.cusr, &none) &&
         bind(11, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, &r.mdat, &none) &&
         bind(12, SQL_C_LONG, SQL_INTEGER, 0, &r.musr, &none);
    std::int32_t counter = 100;
    for (int i = 0; ok && i < rows; ++i) {
        r.id = counter++;
        r.Number(i);
        ok = SQL_SUCCEEDED(SQLExecute(stmt));
    }
    ok = ok && SQL_SUCCEEDED(SQLTransact(env, dbc, SQL_COMMIT));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stmt != SQL_NULL_HSTMT) {
        SQLFreeStmt(stmt, SQL_DROP);
    }
    SQLDisconnect(dbc);
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
    return ok ? seconds : -1;
}

// Both ways in turn, each on a dictionary of its own, so that whatever else the machine does
// weighs on both alike.
void ProgramAndPlain(benchmark::State& state, Backend backend) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        InitDatabaseDrivers(nullptr);
        const double program = ProgramIds(backend, rows);
        TermDatabaseDrivers(nullptr);
        const double plain = program < 0 ? -1 : PlainOdbc(backend, rows);
        if (program < 0 || plain < 0) {
            state.SkipWithError(program < 0 ? "no dictionary, or the program's inserts failed"
                                            : "no dictionary, or the plain inserts failed");
            break;
        }
        Record("program", backend, rows, program * 1e6 / rows);
        Record("plain", backend, rows, plain * 1e6 / rows);
        state.SetIterationTime(program);
        state.counters["program_us/row"] = program * 1e6 / rows;
        state.counters["plain_us/row"] = plain * 1e6 / rows;
    }
}

#define TQ_OBJECT_BENCH(backend)                                  \
    BENCHMARK_CAPTURE(ProgramAndPlain, backend, Backend::backend) \
        ->Arg(10000)                                              \
        ->Arg(100000)                                             \
        ->Iterations(1)                                           \
        ->Repetitions(tq::bench::Times(3))                        \
        ->UseManualTime()                                         \
        ->Unit(benchmark::kMillisecond)

TQ_OBJECT_BENCH(SQLite);

void PrintSummary() {
    for (const char* backend : {"SQLite", "PostgreSQL"}) {
        auto cost = [&](const char* way, int rows) {
            auto it = g_perRow.find(std::string(way) + "/" + backend + "/" + std::to_string(rows));
            return it == g_perRow.end() ? 0.0 : it->second;
        };
        for (int rows : {10000, 100000}) {
            if (cost("program", rows) > 0 && cost("plain", rows) > 0) {
                std::printf("%s, %d rows: program %.2f us/row, plain %.2f us/row, ratio %.2f\n", backend,
                            rows, cost("program", rows), cost("plain", rows),
                            cost("program", rows) / cost("plain", rows));
            }
        }
        if (cost("program", 10000) > 0 && cost("program", 100000) > 0) {
            std::printf("%s: program cost per row at 100,000 rows is %.2f times that at 10,000\n", backend,
                        cost("program", 100000) / cost("program", 10000));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_OBJECT_BENCH(PostgreSQL);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    tq::bench::DropDatabases();
    return 0;
}

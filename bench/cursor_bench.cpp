// Rows per second through the cursor API, beside the same work done with plain ODBC calls:
// 100,000 rows inserted in one transaction, then read back, on SQLite and, when the test
// services started one, on PostgreSQL.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_data_sources.h"
#include "bench/once.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"

namespace {

// One iteration inserts this many rows and reads them back, so 3 iterations count as 2 x 100,000 x
// 3 = 600,000 rows.
constexpr int kRows = 100000;

const char* kCreate = "CREATE TABLE BENCH (ID INTEGER NOT NULL, NAME VARCHAR(30), CODE VARCHAR(30))";
// The cursor API takes numbered placeholders and plain ODBC takes question marks, hence two texts
// of one insert; change their columns together or the two benchmarks no longer do the same work.
const char* kInsert = "INSERT INTO BENCH (ID, NAME, CODE) VALUES (:1, :2, :3)";
const char* kInsertPlain = "INSERT INTO BENCH (ID, NAME, CODE) VALUES (?, ?, ?)";
const char* kSelect = "SELECT ID, NAME, CODE FROM BENCH ORDER BY ID";

using tq::bench::Backend;

// Writes at most 30 characters and a terminator, so out must have room for 31 bytes and the text
// fits the VARCHAR(30) columns.
void Name(char* out, const char* prefix, int i) {
    std::snprintf(out, 31, "%s %d", prefix, i);
}

// Each iteration gets a source of its own and creates the table with the timer stopped. The timed
// part runs from allocating the insert cursor to freeing the select cursor, the commit included.
void CursorApiRoundTrip(benchmark::State& state, Backend backend) {
    InitDatabaseDrivers(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        tq::bench::Source source = tq::bench::NewSource(backend);
        if (source.name.empty() ||
            !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                      source.password.c_str()) ||
            !ExecuteSqlText(nullptr, kCreate) || !CommitTransaction(nullptr)) {
            state.SkipWithError("no data source");
            break;
        }
        state.ResumeTiming();

        DbCursor c = AllocateCursor(nullptr);
        std::int32_t id = 0;
        char name[31], code[31];
        PrepareCursorText(c, kInsert);
        BindParamLong(c, 1, &id);
        BindParamString(c, 2, name, sizeof name);
        BindParamString(c, 3, code, sizeof code);
        // The loop variable is itself the first bound parameter, and name and code were bound by
        // address too, so refilling the three variables is all that changes between executions.
        for (id = 1; id <= kRows; ++id) {
            Name(name, "Name", id);
            Name(code, "CODE", id);
            ExecuteCursor(nullptr, c);
        }
        FreeCursor(c);
        CommitTransaction(nullptr);

        c = AllocateCursor(nullptr);
        PrepareCursorText(c, kSelect);
        ExecuteCursor(nullptr, c);
        BindColumnLong(c, 1, &id);
        BindColumnString(c, 2, name, sizeof name);
        BindColumnString(c, 3, code, sizeof code);
        int rows = 0;
        while (FetchCursor(nullptr, c)) {
            ++rows;
        }
        FreeCursor(c);
        if (rows != kRows) {
            state.SkipWithError("rows lost");
        }
        state.PauseTiming();
        tq::DiscardDictionaryConnection(nullptr);
        // The next iteration begins with PauseTiming, which needs a running timer, so the body has
        // to end with the timer on.
        state.ResumeTiming();
    }
    TermDatabaseDrivers(nullptr);
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// Mirrors CursorApiRoundTrip step by step, with one statement handle for the create, the insert
// and the select, so a step changed in one belongs in the other too.
void PlainOdbcRoundTrip(benchmark::State& state, Backend backend) {
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocEnv(&env);
    for (auto _ : state) {
        state.PauseTiming();
        tq::bench::Source source = tq::bench::NewSource(backend);
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLAllocConnect(env, &dbc);
        if (source.name.empty() ||
            !SQL_SUCCEEDED(SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(source.name.data()), SQL_NTS,
                                      reinterpret_cast<SQLCHAR*>(source.user.data()), SQL_NTS,
                                      reinterpret_cast<SQLCHAR*>(source.password.data()), SQL_NTS))) {
            // The handle was allocated before the test, so it has to be released here: SQLFreeEnv
            // below fails while a connection handle still exists.
            SQLFreeConnect(dbc);
            state.SkipWithError("no data source");
            break;
        }
        // ODBC connections start in autocommit mode, where each of the 100,000 inserts would be a
        // transaction of its own.
        SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocStmt(dbc, &stmt);
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kCreate)), SQL_NTS);
        SQLTransact(env, dbc, SQL_COMMIT);
        state.ResumeTiming();

        SQLINTEGER id = 0;
        char name[31], code[31];
        // SQL_NTS tells the driver to find a string's length by its terminator. ODBC reads nts
        // through its address at SQLExecute, so it must stay alive and unchanged throughout the
        // insert loop.
        SQLLEN nts = SQL_NTS, idLength = 0, nameLength = 0, codeLength = 0;
        SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kInsertPlain)), SQL_NTS);
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 0, name, 0, &nts);
        SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 0, code, 0, &nts);
        for (id = 1; id <= kRows; ++id) {
            Name(name, "Name", id);
            Name(code, "CODE", id);
            SQLExecute(stmt);
        }
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        SQLTransact(env, dbc, SQL_COMMIT);

        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS);
        SQLBindCol(stmt, 1, SQL_C_LONG, &id, sizeof id, &idLength);
        SQLBindCol(stmt, 2, SQL_C_CHAR, name, sizeof name, &nameLength);
        SQLBindCol(stmt, 3, SQL_C_CHAR, code, sizeof code, &codeLength);
        int rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            ++rows;
        }
        if (rows != kRows) {
            state.SkipWithError("rows lost");
        }
        state.PauseTiming();
        // With autocommit off the select has opened a transaction, and SQLDisconnect fails while
        // one is open, so the rollback comes first; the connection handle can be freed after
        // disconnecting.
        SQLFreeStmt(stmt, SQL_DROP);
        SQLTransact(env, dbc, SQL_ROLLBACK);
        SQLDisconnect(dbc);
        SQLFreeConnect(dbc);
        state.ResumeTiming();
    }
    SQLFreeEnv(env);
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(CursorApiRoundTrip, SQLite, Backend::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tq::bench::Times(3));
BENCHMARK_CAPTURE(PlainOdbcRoundTrip, SQLite, Backend::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tq::bench::Times(3));

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    // Whether these cases can run is known only at run time, so they are registered here, before
    // RunSpecifiedBenchmarks.
    if (tq::bench::WithPostgreSQLCases()) {
        BENCHMARK_CAPTURE(CursorApiRoundTrip, PostgreSQL, Backend::PostgreSQL)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        BENCHMARK_CAPTURE(PlainOdbcRoundTrip, PostgreSQL, Backend::PostgreSQL)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}

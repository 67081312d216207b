// Rows per second through the cursor API on an SQLite dictionary, beside the same work done
// with plain ODBC calls: 100,000 rows inserted in one transaction, then read back.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/scratch_dir.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"

// The driver manager's headers bring Windows types of their own; theirs are renamed here.
#define _WINDOWS_
#define WCHAR TQ_SQL_WCHAR
#define LPWSTR TQ_SQL_LPWSTR
#define LPCWSTR TQ_SQL_LPCWSTR
#define ULONG TQ_SQL_ULONG
#include <sql.h>
#include <sqlext.h>
#undef WCHAR
#undef LPWSTR
#undef LPCWSTR
#undef ULONG
#undef BOOL

namespace {

constexpr int kRows = 100000;

const char* kCreate = "CREATE TABLE BENCH (ID INTEGER NOT NULL, NAME VARCHAR(30), CODE VARCHAR(30))";
const char* kInsert = "INSERT INTO BENCH (ID, NAME, CODE) VALUES (:1, :2, :3)";
const char* kInsertPlain = "INSERT INTO BENCH (ID, NAME, CODE) VALUES (?, ?, ?)";
const char* kSelect = "SELECT ID, NAME, CODE FROM BENCH ORDER BY ID";

std::string g_dir;
int g_sources = 0;

std::string SqliteDriver() {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        std::string path = std::string(dir) + "/libsqlite3odbc.so";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return "libsqlite3odbc.so";
}

// A fresh database file and its data source for one run.
std::string NewDataSource() {
    if (g_dir.empty()) {
        g_dir = tq::bench::Scratch().Path();
        setenv("TQ_HOME", g_dir.c_str(), 1);
        setenv("ODBCSYSINI", g_dir.c_str(), 1);
        setenv("ODBCINI", (g_dir + "/odbc.ini").c_str(), 1);
        // The driver stays loaded after its last connection, as in the tests.
        std::ofstream(g_dir + "/odbcinst.ini")
            << "[TQSQLite3]\nDriver = " << SqliteDriver() << "\nDontDLClose = 1\n";
    }
    std::string name = "tqbench" + std::to_string(++g_sources);
    std::ofstream ini(g_dir + "/odbc.ini", std::ios::app);
    ini << "[" << name << "]\nDriver = TQSQLite3\nDatabase = " << g_dir << "/" << name << ".db\n\n";
    return name;
}

void Name(char* out, const char* prefix, int i) {
    std::snprintf(out, 31, "%s %d", prefix, i);
}

void CursorApiRoundTrip(benchmark::State& state) {
    InitDatabaseDrivers(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        std::string dsn = NewDataSource();
        if (!OpenDictionaryConnection(nullptr, dsn.c_str(), "", "") || !ExecuteSqlText(nullptr, kCreate) ||
            !CommitTransaction(nullptr)) {
            state.SkipWithError("no SQLite data source");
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
        state.ResumeTiming();
    }
    TermDatabaseDrivers(nullptr);
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void PlainOdbcRoundTrip(benchmark::State& state) {
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocEnv(&env);
    for (auto _ : state) {
        state.PauseTiming();
        std::string dsn = NewDataSource();
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLAllocConnect(env, &dbc);
        if (!SQL_SUCCEEDED(
                SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(dsn.data()), SQL_NTS, nullptr, 0, nullptr, 0))) {
            state.SkipWithError("no SQLite data source");
            break;
        }
        SQLSetConnectOption(dbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocStmt(dbc, &stmt);
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kCreate)), SQL_NTS);
        SQLTransact(env, dbc, SQL_COMMIT);
        state.ResumeTiming();

        SQLINTEGER id = 0;
        char name[31], code[31];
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

BENCHMARK(CursorApiRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainOdbcRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// Data sources for the database benchmarks: a private ODBC setup made before any benchmark
// runs, so that each one can run alone; a fresh SQLite file, or a fresh database on the
// PostgreSQL server that tools/test-services.sh started (TQ_PG_*), per measured run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scratch_dir.h"
#include "platform/win_types.h"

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

namespace tq::bench {

enum class Backend { SQLite, PostgreSQL };

struct Source {
    std::string name, user, password;
};

inline SQLCHAR* Sql(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

inline bool PostgresAvailable() {
    return !Env("TQ_PG_HOST").empty() && !Env("TQ_PG_PORT").empty();
}

// Whether to register the PostgreSQL cases: only with a server to run them on. Without one
// they are left out, and the program says so on standard error, once.
inline bool WithPostgreSQLCases() {
    if (PostgresAvailable()) {
        return true;
    }
    static const bool said = [] {
        std::fprintf(
            stderr,
            "PostgreSQL cases skipped: no PostgreSQL server (TQ_PG_HOST and TQ_PG_PORT are not set); "
            "run under tools/test-services.sh to measure them\n");
        return true;
    }();
    return !said;
}

inline const char* BackendName(Backend b) {
    return b == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

struct OdbcSetup {
    std::string dir;
    int sources = 0;
    std::vector<std::string> databases;  // PostgreSQL databases to drop at the end
};

inline OdbcSetup& Setup() {
    static OdbcSetup setup;
    return setup;
}

inline std::string FindDriver(const std::string& file) {
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        std::string path = std::string(dir) + "/" + file;
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return file;
}

inline void AppendSection(const std::string& name, const std::string& body) {
    std::ofstream(Setup().dir + "/odbc.ini", std::ios::app) << "[" << name << "]\n" << body << "\n";
}

// Called once from main, before the driver manager is first used.
inline void InitOdbcSetup() {
    OdbcSetup& s = Setup();
    if (!s.dir.empty()) {
        return;
    }
    s.dir = Scratch().Path();
    setenv("TQ_HOME", s.dir.c_str(), 1);
    setenv("ODBCSYSINI", s.dir.c_str(), 1);
    setenv("ODBCINI", (s.dir + "/odbc.ini").c_str(), 1);
    // Drivers stay loaded after their last connection, as in the tests.
    std::ofstream(s.dir + "/odbcinst.ini")
        << "[TQSQLite3]\nDriver = " << FindDriver("libsqlite3odbc.so")
        << "\nDontDLClose = 1\n\n[TQPostgreSQL]\nDriver = " << FindDriver("psqlodbcw.so")
        << "\nDontDLClose = 1\n\n";
    std::ofstream(s.dir + "/odbc.ini", std::ios::trunc);
}

inline std::string PgSection(const std::string& database) {
    return "Driver = TQPostgreSQL\nServername = " + Env("TQ_PG_HOST") + "\nPort = " + Env("TQ_PG_PORT") +
           "\nDatabase = " + database + "\nSSLMode = disable\nProtocol = 7.4-2\n";
}

// One statement with autocommit on, on the server's maintenance database.
inline bool RunPgAdmin(const std::string& sql) {
    static const std::string admin = [] {
        AppendSection("tqbenchpgadmin", PgSection("postgres"));
        return std::string("tqbenchpgadmin");
    }();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocEnv(&env);
    SQLAllocConnect(env, &dbc);
    std::string user = Env("TQ_PG_USER"), password = Env("TQ_PG_PASSWORD");
    bool ok = SQL_SUCCEEDED(SQLConnect(dbc, Sql(admin), SQL_NTS, Sql(user), SQL_NTS, Sql(password), SQL_NTS));
    if (ok) {
        SQLAllocStmt(dbc, &stmt);
        ok = SQL_SUCCEEDED(SQLExecDirect(stmt, Sql(sql), SQL_NTS));
        SQLFreeStmt(stmt, SQL_DROP);
        SQLDisconnect(dbc);
    }
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
    return ok;
}

// A new, empty database and its data source; an empty name when it cannot be had.
inline Source NewSource(Backend backend) {
    OdbcSetup& s = Setup();
    std::string name = "tqbench" + std::to_string(++s.sources);
    if (backend == Backend::SQLite) {
        AppendSection(name,
                      "Driver = TQSQLite3\nDatabase = " + s.dir + "/" + name + ".db\nTimeout = 10000\n");
        return {name, "", ""};
    }
    if (!PostgresAvailable()) {
        return {};
    }
    // Made here from the process id and a counter: nothing from outside reaches the SQL.
    std::string database = "tqbench_" + std::to_string(getpid()) + "_" + std::to_string(s.sources);
    if (!RunPgAdmin("CREATE DATABASE " + database + " ENCODING 'UTF8' TEMPLATE template0")) {
        return {};
    }
    s.databases.push_back(database);
    AppendSection(name, PgSection(database));
    return {name, Env("TQ_PG_USER"), Env("TQ_PG_PASSWORD")};
}

// Called once from main after the benchmarks.
inline void DropDatabases() {
    OdbcSetup& s = Setup();
    for (const std::string& database : s.databases) {
        RunPgAdmin("DROP DATABASE IF EXISTS " + database);
    }
    s.databases.clear();
}

}  // namespace tq::bench

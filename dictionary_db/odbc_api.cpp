// The calls the driver makes of the driver manager, with text converted between Windows-1252
// and UTF-8 on the way. Bound columns and parameters keep their own conversion buffers, so
// callers bind their program text once and each execute or fetch moves the current values.

#include "dictionary_db/odbc_api.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "dictionary_db/db_text.h"

namespace tq::odbc {

namespace {

enum class Kind { None, Text, Long, Short, Timestamp };

struct ColumnBinding {
    Kind kind = Kind::None;
    void* target = nullptr;
    long size = 0;     // text: the caller's buffer size
    std::string raw;   // text: what the driver writes, in UTF-8
    std::string ansi;  // text: conversion scratch, kept for its capacity
    SQLLEN indicator = 0;
};

struct ParamBinding {
    Kind kind = Kind::None;
    const void* source = nullptr;
    long columnSize = 0;
    std::string utf8;
    SQLLEN indicator = 0;
    const void* boundBuffer = nullptr;  // what the driver was last given
    SQLULEN boundSize = 0;
    SQLSMALLINT boundSqlType = 0;
};

// Used on the one UI thread only; tests start over with tq::odbc::ResetOdbcApiState().
struct OdbcApiState {
    long parameterBinds = 0;
    long executions = 0;
    long reads = 0;
};

OdbcApiState& State() {
    static OdbcApiState state;
    return state;
}

SQLRETURN BindParameter(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT cType, SQLSMALLINT sqlType,
                        SQLULEN size, SQLPOINTER value, SQLLEN* indicator) {
    ++State().parameterBinds;
    return SQLBindParameter(handle, number, SQL_PARAM_INPUT, cType, sqlType, size, 0, value, 0, indicator);
}

constexpr int kDiagnosticBuffer = 1024;

const SQLCHAR* Sql(const std::string& s) {
    return reinterpret_cast<const SQLCHAR*>(s.c_str());
}

template <class T>
T& Slot(std::vector<std::unique_ptr<T>>& v, int number) {
    auto index = static_cast<std::size_t>(number - 1);
    if (v.size() <= index) {
        v.resize(index + 1);
    }
    if (!v[index]) {
        v[index] = std::make_unique<T>();
    }
    return *v[index];
}

}  // namespace

struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    // Bindings are kept after an unbind so that a reopened statement reuses their buffers.
    std::vector<std::unique_ptr<ColumnBinding>> columns;
    std::vector<std::unique_ptr<ParamBinding>> params;
    std::string sql;  // UTF-8 text of the last prepare or direct execution
};

namespace {

// The embedded database's library, loaded by its driver, serializes every call of a connection on
// a lock of its own and counts every block it allocates under another. This program reaches each
// connection from one thread at a time and reads none of those counts. Once the process holds a
// second thread each lock is an atomic operation, and a run over a large model takes millions of
// them (several for every value it reads). Both go, set before the library opens its first
// connection; the library stays loaded from then on so that they hold. A library opened already
// refuses them, and anything else leaves them unset: it only runs slower.
void LightenEmbeddedDatabaseLocks() {
    static const bool done = [] {
        void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        using Config = int (*)(int, ...);
        if (const auto config = reinterpret_cast<Config>(::dlsym(library, "sqlite3_config"))) {
            constexpr int kMultiThread = 2, kMemoryStatistics = 9;  // the library's own codes
            config(kMultiThread);
            config(kMemoryStatistics, 0);
        }
        return true;
    }();
    static_cast<void>(done);
}

}  // namespace

short AllocEnv(Handle* env) {
    LightenEmbeddedDatabaseLocks();
    SQLHENV h = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocEnv(&h);
    if (Succeeded(rc)) {
        // Date-time codes and "no data" answers are those of ODBC 2.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    }
    *env = h;
    return rc;
}

short FreeEnv(Handle env) {
    return SQLFreeEnv(static_cast<SQLHENV>(env));
}

short AllocConnect(Handle env, Handle* dbc) {
    SQLHDBC h = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocConnect(static_cast<SQLHENV>(env), &h);
    *dbc = h;
    return rc;
}

short FreeConnect(Handle dbc) {
    return SQLFreeConnect(static_cast<SQLHDBC>(dbc));
}

short Connect(Handle dbc, std::string_view dataSource, std::string_view user, std::string_view password) {
    std::string dsn, uid, pwd;
    DbTextToUtf8(dataSource, dsn);
    DbTextToUtf8(user, uid);
    DbTextToUtf8(password, pwd);
    SQLRETURN rc =
        SQLConnect(static_cast<SQLHDBC>(dbc), const_cast<SQLCHAR*>(Sql(dsn)), SQL_NTS,
                   const_cast<SQLCHAR*>(Sql(uid)), SQL_NTS, const_cast<SQLCHAR*>(Sql(pwd)), SQL_NTS);
    std::fill(pwd.begin(), pwd.end(), '\0');
    return rc;
}

namespace {

short ConnectByString(Handle dbc, const std::string& text) {
    SQLSMALLINT length = 0;
    return SQLDriverConnect(static_cast<SQLHDBC>(dbc), nullptr, const_cast<SQLCHAR*>(Sql(text)), SQL_NTS,
                            nullptr, 0, &length, SQL_DRIVER_NOPROMPT);
}

bool MakesKeywords(std::string_view value) {
    return value.empty() || value.find_first_of(";{}") != std::string_view::npos;
}

}  // namespace

short DriverConnect(Handle dbc, std::string_view driver, std::string_view database,
                    std::string_view attributes) {
    if (MakesKeywords(driver) || MakesKeywords(database)) {
        return kError;
    }
    std::string text = "DRIVER=";
    text.append(driver).append(";DATABASE=").append(database);
    if (!attributes.empty()) {
        text.append(";").append(attributes);
    }
    return ConnectByString(dbc, text);
}

short DataSourceConnect(Handle dbc, std::string_view dataSource, std::string_view attributes) {
    std::string dsn;
    DbTextToUtf8(dataSource, dsn);
    if (MakesKeywords(dsn)) {
        return kError;
    }
    return ConnectByString(dbc, "DSN=" + dsn + ";" + std::string(attributes));
}

short Disconnect(Handle dbc) {
    return SQLDisconnect(static_cast<SQLHDBC>(dbc));
}

short SetAutoCommit(Handle dbc, bool on) {
    return SQLSetConnectOption(static_cast<SQLHDBC>(dbc), SQL_AUTOCOMMIT,
                               on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
}

short Transact(Handle env, Handle dbc, bool commit) {
    return SQLTransact(static_cast<SQLHENV>(env), static_cast<SQLHDBC>(dbc),
                       commit ? SQL_COMMIT : SQL_ROLLBACK);
}

short GetDbmsName(Handle dbc, std::string& name, int bufferSize) {
    std::string raw(static_cast<std::size_t>(std::max(bufferSize, 1)), '\0');
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(static_cast<SQLHDBC>(dbc), SQL_DBMS_NAME, raw.data(),
                              static_cast<SQLSMALLINT>(raw.size()), &length);
    raw.resize(std::strlen(raw.c_str()));
    DbTextFromUtf8(raw, name);
    return rc;
}

short GetActiveStatements(Handle dbc, std::uint16_t& count) {
    SQLUSMALLINT value = 0;
    SQLRETURN rc =
        SQLGetInfo(static_cast<SQLHDBC>(dbc), SQL_ACTIVE_STATEMENTS, &value, sizeof value, nullptr);
    count = value;
    return rc;
}

short DataSources(Handle env, bool first, std::string& name, std::string& description) {
    SQLCHAR rawName[256] = {}, rawDescription[256] = {};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = SQLDataSources(static_cast<SQLHENV>(env), first ? SQL_FETCH_FIRST : SQL_FETCH_NEXT,
                                  rawName, 255, &nameLength, rawDescription, 255, &descriptionLength);
    DbTextFromUtf8(reinterpret_cast<const char*>(rawName), name);
    DbTextFromUtf8(reinterpret_cast<const char*>(rawDescription), description);
    return rc;
}

bool GetDiagnostic(Handle env, Handle dbc, Statement* stmt, Diagnostic& out, int messageSize) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[kDiagnosticBuffer] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLError(static_cast<SQLHENV>(env), static_cast<SQLHDBC>(dbc), stmt ? stmt->handle : SQL_NULL_HSTMT,
                 state, &native, message, sizeof message, &length);
    out = Diagnostic{};
    if (!Succeeded(rc)) {
        return false;
    }
    out.state = reinterpret_cast<const char*>(state);
    out.native = native;
    DbTextFromUtf8(reinterpret_cast<const char*>(message), out.message);
    if (messageSize > 0 && out.message.size() > static_cast<std::size_t>(messageSize - 1)) {
        out.message.resize(static_cast<std::size_t>(messageSize - 1));
    }
    return true;
}

bool IsTableNotFound(const Diagnostic& d) {
    // SQLite names it only in its message; PostgreSQL's SQLSTATE is undefined_table.
    return d.state == "S0002" || d.state == "42S02" || d.state == "42P01" ||
           d.message.find("no such table") != std::string::npos;
}

bool IsConnectionLost(const Diagnostic& d) {
    // Class 08 is the link's; PostgreSQL ends a session it shuts down or is told to end with
    // admin_shutdown, crash_shutdown or cannot_connect_now.
    return d.state.rfind("08", 0) == 0 || d.state == "57P01" || d.state == "57P02" || d.state == "57P03";
}

namespace {

bool DiagnosedLockWait(SQLSMALLINT type, SQLHANDLE handle, bool busy) {
    SQLCHAR state[6] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagField(type, handle, 1, SQL_DIAG_SQLSTATE, state, sizeof state, &length))) {
        return false;
    }
    // PostgreSQL's lock_not_available.
    if (std::strcmp(reinterpret_cast<const char*>(state), "55P03") == 0) {
        return true;
    }
    // SQLite's driver gives the engine's own code, SQLITE_BUSY, under a general SQLSTATE.
    SQLINTEGER native = 0;
    return busy && Succeeded(SQLGetDiagField(type, handle, 1, SQL_DIAG_NATIVE, &native, 0, &length)) &&
           native == 5;
}

}  // namespace

bool WaitedOutLockTimeout(Statement* stmt, bool busy) {
    return stmt != nullptr && DiagnosedLockWait(SQL_HANDLE_STMT, stmt->handle, busy);
}

bool ConnectionWaitedOutLock(Handle dbc, bool busy) {
    return dbc != nullptr && DiagnosedLockWait(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc), busy);
}

short AllocStmt(Handle dbc, Statement** stmt) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocStmt(static_cast<SQLHDBC>(dbc), &h);
    *stmt = nullptr;
    if (Succeeded(rc)) {
        auto s = std::make_unique<Statement>();
        s->handle = h;
        *stmt = s.release();
    }
    return rc;
}

short DropStmt(Statement* stmt) {
    if (!stmt) {
        return kInvalidHandle;
    }
    SQLRETURN rc = SQLFreeStmt(stmt->handle, SQL_DROP);
    delete stmt;
    return rc;
}

short CloseCursor(Statement* stmt) {
    return SQLFreeStmt(stmt->handle, SQL_CLOSE);
}

short Unbind(Statement* stmt) {
    for (auto& c : stmt->columns) {
        if (c) {
            c->kind = Kind::None;
        }
    }
    return SQLFreeStmt(stmt->handle, SQL_UNBIND);
}

short ResetParams(Statement* stmt) {
    for (auto& p : stmt->params) {
        if (p) {
            p->kind = Kind::None;
            p->boundBuffer = nullptr;
        }
    }
    return SQLFreeStmt(stmt->handle, SQL_RESET_PARAMS);
}

short Prepare(Statement* stmt, std::string_view sql) {
    DbTextToUtf8(sql, stmt->sql);
    return SQLPrepare(stmt->handle, const_cast<SQLCHAR*>(Sql(stmt->sql)), SQL_NTS);
}

namespace {

bool IsZeroTimestamp(const void* p) {
    static const unsigned char zero[sizeof(TIMESTAMP_STRUCT)] = {};
    return std::memcmp(p, zero, sizeof zero) == 0;
}

// Text parameters are converted as they stand now, so a caller may change a bound value
// between executions; a date-time's NULL-ness is likewise decided here.
SQLRETURN MarshalParams(Statement* stmt) {
    SQLUSMALLINT number = 0;
    for (auto& p : stmt->params) {
        ++number;
        if (!p) {
            continue;
        }
        if (p->kind == Kind::Text) {
            const char* text = static_cast<const char*>(p->source);
            if (text == nullptr) {
                p->utf8.clear();
                p->indicator = SQL_NULL_DATA;
            } else {
                DbTextToUtf8(text, p->utf8);
                p->indicator = static_cast<SQLLEN>(p->utf8.size());
            }
            // The driver keeps reading the same buffer while it stays where it was.
            if (p->boundBuffer == p->utf8.data() && p->boundSize >= p->utf8.size()) {
                continue;
            }
            SQLULEN size = std::max<SQLULEN>(
                {static_cast<SQLULEN>(p->columnSize), static_cast<SQLULEN>(p->utf8.size()), 1});
            SQLRETURN rc = BindParameter(stmt->handle, number, SQL_C_CHAR, SQL_VARCHAR, size, p->utf8.data(),
                                         &p->indicator);
            if (!Succeeded(rc)) {
                p->boundBuffer = nullptr;
                return rc;
            }
            p->boundBuffer = p->utf8.data();
            p->boundSize = size;
        } else if (p->kind == Kind::Timestamp) {
            p->indicator = IsZeroTimestamp(p->source) ? SQL_NULL_DATA : 0;
        }
    }
    return SQL_SUCCESS;
}

void DeliverColumns(Statement* stmt) {
    for (auto& c : stmt->columns) {
        if (!c || c->kind == Kind::None) {
            continue;
        }
        bool null = c->indicator == SQL_NULL_DATA;
        switch (c->kind) {
            case Kind::Text: {
                char* out = static_cast<char*>(c->target);
                if (null) {
                    out[0] = '\0';
                    break;
                }
                std::size_t n = std::strlen(c->raw.c_str());
                DbTextFromUtf8(std::string_view(c->raw.data(), n), c->ansi);
                std::size_t keep = std::min(c->ansi.size(), static_cast<std::size_t>(c->size - 1));
                std::memcpy(out, c->ansi.data(), keep);
                out[keep] = '\0';
                break;
            }
            case Kind::Long:
                if (null) {
                    *static_cast<std::int32_t*>(c->target) = 0;
                }
                break;
            case Kind::Short:
                if (null) {
                    *static_cast<std::int16_t*>(c->target) = 0;
                }
                break;
            case Kind::Timestamp:
                if (null) {
                    std::memset(c->target, 0, sizeof(TIMESTAMP_STRUCT));
                }
                break;
            case Kind::None:
                break;
        }
    }
}

// A statement that reads: its text begins with SELECT.
void CountRead(const std::string& sql) {
    if (sql.size() >= 6 && strncasecmp(sql.c_str(), "SELECT", 6) == 0) {
        ++State().reads;
    }
}

}  // namespace

short ExecDirect(Statement* stmt, std::string_view sql) {
    SQLRETURN rc = MarshalParams(stmt);
    if (!Succeeded(rc)) {
        return rc;
    }
    DbTextToUtf8(sql, stmt->sql);
    ++State().executions;
    CountRead(stmt->sql);
    return SQLExecDirect(stmt->handle, const_cast<SQLCHAR*>(Sql(stmt->sql)), SQL_NTS);
}

short Execute(Statement* stmt) {
    SQLRETURN rc = MarshalParams(stmt);
    if (!Succeeded(rc)) {
        return rc;
    }
    ++State().executions;
    CountRead(stmt->sql);
    return SQLExecute(stmt->handle);
}

short Fetch(Statement* stmt) {
    SQLRETURN rc = SQLFetch(stmt->handle);
    if (Succeeded(rc)) {
        DeliverColumns(stmt);
    }
    return rc;
}

short NumResultCols(Statement* stmt, short& count) {
    SQLSMALLINT n = 0;
    SQLRETURN rc = SQLNumResultCols(stmt->handle, &n);
    count = n;
    return rc;
}

short NumParams(Statement* stmt, short& count) {
    SQLSMALLINT n = 0;
    SQLRETURN rc = SQLNumParams(stmt->handle, &n);
    count = n;
    return rc;
}

short RowCount(Statement* stmt, std::int32_t& count) {
    SQLLEN n = 0;
    SQLRETURN rc = SQLRowCount(stmt->handle, &n);
    count = static_cast<std::int32_t>(n);
    return rc;
}

short DescribeCol(Statement* stmt, int column, char* name, int nameSize, short& sqlType,
                  std::uint32_t& precision, short& scale) {
    SQLCHAR raw[512] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(stmt->handle, static_cast<SQLUSMALLINT>(column), raw, sizeof raw,
                                  &nameLength, &type, &size, &digits, &nullable);
    if (name != nullptr && nameSize > 0) {
        std::string ansi;
        DbTextFromUtf8(reinterpret_cast<const char*>(raw), ansi);
        std::size_t keep = std::min(ansi.size(), static_cast<std::size_t>(nameSize - 1));
        std::memcpy(name, ansi.data(), keep);
        name[keep] = '\0';
    }
    sqlType = type;
    precision = static_cast<std::uint32_t>(size);
    scale = digits;
    return rc;
}

short GetTypeInfoAll(Statement* stmt) {
    return SQLGetTypeInfo(stmt->handle, SQL_ALL_TYPES);
}

short BindColText(Statement* stmt, int column, char* buffer, long size) {
    if (buffer == nullptr || size <= 0 || column < 1) {
        return kError;
    }
    ColumnBinding& c = Slot(stmt->columns, column);
    c.kind = Kind::Text;
    c.target = buffer;
    c.size = size;
    // A Windows-1252 character takes at most three bytes in UTF-8.
    c.raw.assign(static_cast<std::size_t>(size) * 3 + 1, '\0');
    return SQLBindCol(stmt->handle, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, c.raw.data(),
                      static_cast<SQLLEN>(c.raw.size()), &c.indicator);
}

namespace {

short BindColFixed(Statement* stmt, int column, Kind kind, SQLSMALLINT cType, void* target, SQLLEN length) {
    if (column < 1 || target == nullptr) {
        return kError;
    }
    ColumnBinding& c = Slot(stmt->columns, column);
    c.kind = kind;
    c.target = target;
    return SQLBindCol(stmt->handle, static_cast<SQLUSMALLINT>(column), cType, target, length, &c.indicator);
}

short BindParamFixed(Statement* stmt, int number, Kind kind, SQLSMALLINT cType, SQLSMALLINT sqlType,
                     SQLULEN size, void* value) {
    if (number < 1 || value == nullptr) {
        return kError;
    }
    ParamBinding& p = Slot(stmt->params, number);
    p.indicator = 0;
    // Binding the same variable again between executions costs a driver call and changes nothing.
    if (p.kind == kind && p.boundBuffer == value && p.boundSize == size && p.boundSqlType == sqlType) {
        return SQL_SUCCESS;
    }
    p.kind = kind;
    p.source = value;
    p.boundBuffer = nullptr;
    SQLRETURN rc = BindParameter(stmt->handle, static_cast<SQLUSMALLINT>(number), cType, sqlType, size, value,
                                 &p.indicator);
    if (Succeeded(rc)) {
        p.boundBuffer = value;
        p.boundSize = size;
        p.boundSqlType = sqlType;
    }
    return rc;
}

}  // namespace

short BindColLong(Statement* stmt, int column, std::int32_t* value) {
    return BindColFixed(stmt, column, Kind::Long, SQL_C_LONG, value, sizeof *value);
}

short BindColShort(Statement* stmt, int column, std::int16_t* value) {
    return BindColFixed(stmt, column, Kind::Short, SQL_C_SHORT, value, sizeof *value);
}

short BindColTimestamp(Statement* stmt, int column, void* timestamp) {
    return BindColFixed(stmt, column, Kind::Timestamp, SQL_C_TIMESTAMP, timestamp, sizeof(TIMESTAMP_STRUCT));
}

short BindParamText(Statement* stmt, int number, const char* text, long columnSize) {
    if (number < 1) {
        return kError;
    }
    ParamBinding& p = Slot(stmt->params, number);
    // The value is bound at execution, when it is converted; the driver keeps the buffer of an
    // earlier binding of the same size as long as the converted value still fits in it.
    if (p.kind != Kind::Text || p.columnSize != columnSize) {
        p.boundBuffer = nullptr;
    }
    p.kind = Kind::Text;
    p.source = text;
    p.columnSize = columnSize;
    if (columnSize > 0) {
        // Room for any value of the declared length, so the buffer does not move under the driver.
        p.utf8.reserve(static_cast<std::size_t>(columnSize) * 3);
    }
    return SQL_SUCCESS;
}

short BindParamLong(Statement* stmt, int number, std::int32_t* value, int numericSize) {
    return BindParamFixed(stmt, number, Kind::Long, SQL_C_LONG, numericSize ? SQL_NUMERIC : SQL_INTEGER,
                          static_cast<SQLULEN>(numericSize), value);
}

short BindParamShort(Statement* stmt, int number, std::int16_t* value, int numericSize) {
    return BindParamFixed(stmt, number, Kind::Short, SQL_C_SHORT, numericSize ? SQL_NUMERIC : SQL_SMALLINT,
                          static_cast<SQLULEN>(numericSize), value);
}

long ParameterBindCount() {
    return State().parameterBinds;
}

long ExecutionCount() {
    return State().executions;
}

long ReadExecutionCount() {
    return State().reads;
}

void ResetOdbcApiState() {
    State() = {};
}

short BindParamTimestamp(Statement* stmt, int number, void* timestamp) {
    // Room for the fraction to the millisecond: "yyyy-mm-dd hh:mm:ss.fff".
    return BindParamFixed(stmt, number, Kind::Timestamp, SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, timestamp);
}

}  // namespace tq::odbc

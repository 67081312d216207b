// The calls the ODBC driver makes of the driver manager, in the program's own text.
// Text crosses here between Windows-1252 and UTF-8; every length and indicator is an SQLLEN
// inside. Kept apart from the platform headers because the ODBC headers define Windows
// types of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tq::odbc {

using Handle = void*;  // an ODBC environment or connection handle
struct Statement;      // a statement handle with the program's bindings

// ODBC return codes, as the driver manager gives them.
constexpr short kSuccess = 0;
constexpr short kSuccessWithInfo = 1;
constexpr short kNoDataFound = 100;
constexpr short kError = -1;
constexpr short kInvalidHandle = -2;

inline bool Succeeded(short rc) {
    return rc == kSuccess || rc == kSuccessWithInfo;
}

// The type codes the program reads from the type information.
constexpr short kTypeChar = 1, kTypeNumeric = 2, kTypeDecimal = 3, kTypeInteger = 4, kTypeSmallint = 5,
                kTypeFloat = 6, kTypeReal = 7, kTypeDouble = 8, kTypeDate = 9, kTypeTimestamp = 11,
                kTypeVarchar = 12;

short AllocEnv(Handle* env);  // ODBC 2 behaviour
short FreeEnv(Handle env);
short AllocConnect(Handle env, Handle* dbc);
short FreeConnect(Handle dbc);
short Connect(Handle dbc, std::string_view dataSource, std::string_view user, std::string_view password);
// Connects to a driver and database named directly, without a data source entry. The names
// are file-system bytes, passed unconverted; one holding ';', '{' or '}' (which would make
// keywords of its own) is refused with kError before the driver is called.
// `attributes` ("KEY=value;...", the program's own) go to the driver after them.
short DriverConnect(Handle dbc, std::string_view driver, std::string_view database,
                    std::string_view attributes = {});
// Connects to a data source through the driver's connection string, with driver attributes
// of the program's own ("KEY=value;..."). A name holding ';', '{' or '}' is refused with kError.
short DataSourceConnect(Handle dbc, std::string_view dataSource, std::string_view attributes);
short Disconnect(Handle dbc);
short SetAutoCommit(Handle dbc, bool on);
short Transact(Handle env, Handle dbc, bool commit);
short GetDbmsName(Handle dbc, std::string& name, int bufferSize);
short GetActiveStatements(Handle dbc, std::uint16_t& count);
// One data source per call: the first when `first`, else the next; kNoDataFound at the end.
short DataSources(Handle env, bool first, std::string& name, std::string& description);

struct Diagnostic {
    std::string state;  // five characters, or empty when none was given
    std::int32_t native = 0;
    std::string message;  // at most `messageSize` - 1 characters, Windows-1252
};
// The first diagnostic of the innermost handle given (SQLError).
bool GetDiagnostic(Handle env, Handle dbc, Statement* stmt, Diagnostic& out, int messageSize);
// The drivers name a missing table in their own words; S0002 is what the program expects.
bool IsTableNotFound(const Diagnostic& diagnostic);
// Whether the session is gone: the link failed, or the server ended it (a restart, a session
// ended by an administrator).
bool IsConnectionLost(const Diagnostic& diagnostic);
// Whether the statement's last call failed as its wait on another session's lock reached the
// session's lock timeout (PostgreSQL's lock_not_available; with `busy`, also SQLite's
// SQLITE_BUSY, "database is locked", which another connection's lock on the file gives). Reads
// the diagnostic without taking it: GetDiagnostic still gives it.
bool WaitedOutLockTimeout(Statement* stmt, bool busy = false);
// The same for the connection's last call (a commit).
bool ConnectionWaitedOutLock(Handle dbc, bool busy);

short AllocStmt(Handle dbc, Statement** stmt);
short DropStmt(Statement* stmt);  // frees the handle and the bindings
short CloseCursor(Statement* stmt);
short Unbind(Statement* stmt);
short ResetParams(Statement* stmt);
short Prepare(Statement* stmt, std::string_view sql);
short ExecDirect(Statement* stmt, std::string_view sql);
short Execute(Statement* stmt);
short Fetch(Statement* stmt);
short NumResultCols(Statement* stmt, short& count);
short NumParams(Statement* stmt, short& count);
short RowCount(Statement* stmt, std::int32_t& count);
short DescribeCol(Statement* stmt, int column, char* name, int nameSize, short& sqlType,
                  std::uint32_t& precision, short& scale);
short GetTypeInfoAll(Statement* stmt);

// Columns: NULL stores 0, an empty text or a zero date-time; text is cut to size - 1.
short BindColText(Statement* stmt, int column, char* buffer, long size);
short BindColLong(Statement* stmt, int column, std::int32_t* value);
short BindColShort(Statement* stmt, int column, std::int16_t* value);
short BindColTimestamp(Statement* stmt, int column, void* timestamp);  // 16-byte TIMESTAMP_STRUCT

// Parameters are read when the statement executes: a text as it then stands (null pointer:
// NULL), a date-time whose fields are all zero as NULL.
short BindParamText(Statement* stmt, int number, const char* text, long columnSize);
// Integers bind as INTEGER/SMALLINT, or NUMERIC(size) when `numericSize` is not 0.
short BindParamLong(Statement* stmt, int number, std::int32_t* value, int numericSize);
short BindParamShort(Statement* stmt, int number, std::int16_t* value, int numericSize);
short BindParamTimestamp(Statement* stmt, int number, void* timestamp);

// Parameters handed to the driver so far in this process, for tests: a statement executed
// again with values of the same sizes costs no new binding.
long ParameterBindCount();
// Statements sent to the driver to run so far in this process (round trips), for tests.
long ExecutionCount();
// Those of them that read (SELECT statements).
long ReadExecutionCount();

// Sets the counts above back to zero.
void ResetOdbcApiState();

}  // namespace tq::odbc

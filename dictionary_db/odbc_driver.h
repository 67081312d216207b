// The ODBC driver: the one database interface, filling the driver table's slots.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary_db/db_types.h"

// The ODBC driver's table, as registered in the driver list.
DbDriverTable MakeOdbcDriverTable();

BOOL LoadOdbcLibraries(HWND hwnd);
BOOL UnloadOdbcLibraries(HWND hwnd);

namespace tq {
// The driver manager's environment, loaded when needed; null when it cannot be.
void* OdbcEnvironment(HWND hwnd);
// Connections to the data source `name` (compared without case) go to `driver` with the
// database `database`, whatever the data source's entry says; an empty name forgets the
// route. A database whose name would change the connection's keywords (a ';', a brace) is
// refused when connecting.
void RouteDataSource(const std::string& name, const std::string& driver, const std::string& database);
// Frees the environment as UnloadOdbcLibraries does, and forgets the route; the next use
// loads the environment again.
void ResetOdbcDriverState();
}  // namespace tq

// Keeps the connection's last status, return code and message after an ODBC call, and shows
// errors by the connection's display flags. True for success (and success with info).
BOOL ReportSqlResult(HWND hwnd, DbConnection* connection, DbCursorSlot* slot, std::int16_t rc);

namespace tq {
// A failure found before any ODBC call (a cursor that is not open, a binding to no variable),
// kept and shown as an SQL error is: status -1, the code and the message, by the display
// flags. Always false.
BOOL ReportDbFailure(HWND hwnd, DbConnection* connection, std::int16_t code, const std::string& message);

namespace test_hooks {
// Keeps a rollback that SQLite's own ended transaction made fail from beginning the driver's
// transaction again, until called with false: the connection is then closed as unusable.
void FailTransactionRecovery(bool fail);
}  // namespace test_hooks
}  // namespace tq

// Splits a data-source list entry "name (description)" into its parts.
void SplitDataSourceEntry(const char* entry, char* name, int nameSize, char* description,
                          int descriptionSize);

// The rewrite of statement markers: each ':' becomes '?' and the digits after it blanks,
// except inside '...' literals and "..." names and in "::".
void RewriteStatementMarkers(char* text);

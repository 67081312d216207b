// The ODBC driver: the one database interface, filling the driver table's slots.
#pragma once

#include <cstdint>

#include "dictionary_db/db_types.h"

// The ODBC driver's table, as registered in the driver list.
DbDriverTable MakeOdbcDriverTable();

BOOL LoadOdbcLibraries(HWND hwnd);
BOOL UnloadOdbcLibraries(HWND hwnd);

namespace tq {
// The driver manager's environment, loaded when needed; null when it cannot be.
void* OdbcEnvironment(HWND hwnd);
}  // namespace tq

// Keeps the connection's last status, return code and message after an ODBC call, and shows
// errors by the connection's display flags. True for success (and success with info).
BOOL ReportSqlResult(HWND hwnd, DbConnection* connection, DbCursorSlot* slot, std::int16_t rc);

// Splits a data-source list entry "name (description)" into its parts.
void SplitDataSourceEntry(const char* entry, char* name, int nameSize, char* description,
                          int descriptionSize);

// The rewrite of statement markers: each ':' becomes '?' and the digits after it blanks.
void RewriteStatementMarkers(char* text);

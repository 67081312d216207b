// Prepared statements kept per connection after their callers have closed them, so that a
// statement is prepared once per string id and transaction.
#pragma once

#include <cstdint>

#include "dictionary_db/db_types.h"

constexpr int kStatementCacheSize = 20;

constexpr std::uint32_t kCacheEntryInUse = 1;
constexpr std::uint32_t kCacheEntryValid = 2;

struct StatementCacheEntry {
    std::uint32_t flags;  // 0 empty; kCacheEntryInUse, kCacheEntryValid
    DbConnection* connection;
    DbCursor cursor;
    std::uint32_t stringId;
    char* text;  // the statement of an entry kept by its text (stringId 0), owned by the entry
};

BOOL InitStatementCache();
StatementCacheEntry* FindCachedStatement(DbConnection* connection, std::uint32_t stringId);
StatementCacheEntry* FindCachedStatementByCursor(DbCursor cursor);
StatementCacheEntry* FindCachedStatementByText(DbConnection* connection, const char* text);
// A cleared entry at index 0, evicting the oldest entry not in use when the cache is full;
// null when every entry is in use.
StatementCacheEntry* NewStatementCacheEntry();
void DropCachedStatement(int index);
// Lets go of the entries of a cursor its holder freed, which keep no claim on its slot.
void ForgetCachedCursor(DbCursor cursor);
void FlushStatementCache(HWND hwnd, DbConnection* connection);
void DestroyStatementCache(HWND hwnd);
BOOL GetStatementCacheStats(int* total, int* occupied, int* inUse);
// The entry at an index, for inspection; null outside 0..19 or before the first use.
const StatementCacheEntry* GetStatementCacheEntry(int index);

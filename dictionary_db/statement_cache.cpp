#include "dictionary_db/statement_cache.h"

#include <cstring>
#include <memory>

#include "dictionary_db/cursor.h"

namespace {

std::unique_ptr<StatementCacheEntry[]> g_cache;

}  // namespace

BOOL InitStatementCache() {
    if (!g_cache) {
        g_cache.reset(new (std::nothrow) StatementCacheEntry[kStatementCacheSize]());
    }
    return g_cache != nullptr;
}

StatementCacheEntry* FindCachedStatement(DbConnection* connection, std::uint32_t stringId) {
    if (!InitStatementCache()) {
        return nullptr;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        StatementCacheEntry& e = g_cache[i];
        if (e.flags && e.connection == connection && e.text == nullptr && e.stringId == stringId) {
            return &e;
        }
    }
    return nullptr;
}

StatementCacheEntry* FindCachedStatementByCursor(DbCursor cursor) {
    if (!InitStatementCache()) {
        return nullptr;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        if (g_cache[i].flags && g_cache[i].cursor == cursor) {
            return &g_cache[i];
        }
    }
    return nullptr;
}

StatementCacheEntry* FindCachedStatementByText(DbConnection* connection, const char* text) {
    if (!InitStatementCache() || text == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        StatementCacheEntry& e = g_cache[i];
        if (e.flags && e.text && e.connection == connection && std::strcmp(e.text, text) == 0) {
            return &e;
        }
    }
    return nullptr;
}

StatementCacheEntry* NewStatementCacheEntry() {
    if (!InitStatementCache()) {
        return nullptr;
    }
    int k = -1;
    for (int i = 0; i < kStatementCacheSize && k < 0; ++i) {
        if (g_cache[i].flags == 0) {
            k = i;
        }
    }
    if (k < 0) {
        // The oldest entry that no caller holds makes room.
        for (int i = kStatementCacheSize - 1; i >= 0 && k < 0; --i) {
            if ((g_cache[i].flags & kCacheEntryInUse) == 0) {
                k = i;
            }
        }
        if (k < 0) {
            return nullptr;
        }
        DropCachedStatement(k);
    }
    for (int i = k; i > 0; --i) {
        g_cache[i] = g_cache[i - 1];
    }
    g_cache[0] = StatementCacheEntry{};
    return &g_cache[0];
}

void DropCachedStatement(int index) {
    if (!g_cache || index < 0 || index >= kStatementCacheSize) {
        return;
    }
    StatementCacheEntry& e = g_cache[index];
    DbCursor cursor = e.flags ? e.cursor : 0;
    delete[] e.text;
    e = StatementCacheEntry{};
    // Freed once out of the cache, since a parked cursor is refused to anyone else; one
    // that its holder freed already is not the cache's to report.
    DbCursorSlot* slot = GetCursorSlot(cursor);
    if (slot && slot->inUse) {
        FreeCursor(cursor);
    }
}

void FlushStatementCache(HWND, DbConnection* connection) {
    if (!InitStatementCache()) {
        return;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        if (connection == nullptr || (g_cache[i].flags && g_cache[i].connection == connection)) {
            DropCachedStatement(i);
        }
    }
}

void DestroyStatementCache(HWND) {
    if (!g_cache) {
        return;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        DropCachedStatement(i);
    }
    g_cache.reset();
}

BOOL GetStatementCacheStats(int* total, int* occupied, int* inUse) {
    if (!InitStatementCache()) {
        return FALSE;
    }
    int o = 0, u = 0;
    for (int i = 0; i < kStatementCacheSize; ++i) {
        o += g_cache[i].flags != 0;
        u += (g_cache[i].flags & kCacheEntryInUse) != 0;
    }
    if (total)
        *total = kStatementCacheSize;
    if (occupied)
        *occupied = o;
    if (inUse)
        *inUse = u;
    return TRUE;
}

const StatementCacheEntry* GetStatementCacheEntry(int index) {
    if (!g_cache || index < 0 || index >= kStatementCacheSize) {
        return nullptr;
    }
    return &g_cache[index];
}

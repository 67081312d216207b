/*
 * Keeps up to twenty prepared cursors in a fixed array, found by string id, by statement text or
 * by cursor, each lookup matching only slots whose flags are set. New entries enter at index 0 and
 * push the others back, so the array runs from newest to oldest, and eviction searches from its
 * end. The lookups create the array on first use. Dropping an entry releases its text and cursor,
 * while forgetting one clears it without touching the cursor.
 */
#include "dictionary_db/statement_cache.h"

#include <cstring>
#include <memory>

#include "dictionary_db/cursor.h"

namespace {

std::unique_ptr<StatementCacheEntry[]>& Cache() {
    static std::unique_ptr<StatementCacheEntry[]> cache;
    return cache;
}

}  // namespace

BOOL InitStatementCache() {
    // The trailing parentheses zero the slots, so all of them start with flags 0, which means
    // empty. A failed allocation leaves the pointer null, and the next call tries again.
    if (!Cache()) {
        Cache().reset(new (std::nothrow) StatementCacheEntry[kStatementCacheSize]());
    }
    return Cache() != nullptr;
}

StatementCacheEntry* FindCachedStatement(DbConnection* connection, std::uint32_t stringId) {
    if (!InitStatementCache()) {
        return nullptr;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        StatementCacheEntry& e = Cache()[i];
        // The null text test keeps out entries stored by their text, whose string id is 0 and
        // would otherwise match a search for id 0.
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
        if (Cache()[i].flags && Cache()[i].cursor == cursor) {
            return &Cache()[i];
        }
    }
    return nullptr;
}

StatementCacheEntry* FindCachedStatementByText(DbConnection* connection, const char* text) {
    if (!InitStatementCache() || text == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        StatementCacheEntry& e = Cache()[i];
        if (e.flags && e.text && e.connection == connection && std::strcmp(e.text, text) == 0) {
            return &e;
        }
    }
    return nullptr;
}

// Entries move when a new one is made, so a pointer or index obtained earlier may afterwards refer
// to a different statement.
StatementCacheEntry* NewStatementCacheEntry() {
    if (!InitStatementCache()) {
        return nullptr;
    }
    int k = -1;
    for (int i = 0; i < kStatementCacheSize && k < 0; ++i) {
        if (Cache()[i].flags == 0) {
            k = i;
        }
    }
    if (k < 0) {
        // The oldest entry that no caller holds makes room.
        for (int i = kStatementCacheSize - 1; i >= 0 && k < 0; --i) {
            if ((Cache()[i].flags & kCacheEntryInUse) == 0) {
                k = i;
            }
        }
        if (k < 0) {
            return nullptr;
        }
        DropCachedStatement(k);
    }
    // With the free slot at 3, entries 2, 1 and 0 move to 3, 2 and 1. The text pointers move along
    // with them, so index 0 is cleared without deleting its text, which now belongs to index 1.
    for (int i = k; i > 0; --i) {
        Cache()[i] = Cache()[i - 1];
    }
    Cache()[0] = StatementCacheEntry{};
    return &Cache()[0];
}

void DropCachedStatement(int index) {
    if (!Cache() || index < 0 || index >= kStatementCacheSize) {
        return;
    }
    StatementCacheEntry& e = Cache()[index];
    DbCursor cursor = e.flags ? e.cursor : 0;
    delete[] e.text;
    e = StatementCacheEntry{};
    // Freed once out of the cache, since a parked cursor is refused to anyone else; one
    // that its holder freed already is not the cache's to report. The slot stays parked only
    // for an entry left that parks it: its holder may have freed it, and a newer statement
    // taken its slot.
    DbCursorSlot* slot = GetCursorSlot(cursor);
    if (slot) {
        // This entry is already cleared, so the search can only find another one holding the same
        // cursor.
        const StatementCacheEntry* other = FindCachedStatementByCursor(cursor);
        slot->parked = other != nullptr && (other->flags & kCacheEntryInUse) == 0 ? 1 : 0;
    }
    if (slot && slot->inUse) {
        FreeCursor(cursor);
    }
}

// The cursor is not freed here because its holder has done so; only the text is still the entry's
// to release.
void ForgetCachedCursor(DbCursor cursor) {
    if (!Cache() || cursor == 0) {
        return;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        StatementCacheEntry& e = Cache()[i];
        if (e.flags && e.cursor == cursor) {
            delete[] e.text;
            e = StatementCacheEntry{};
        }
    }
}

// A null connection empties the whole cache, and entries in use are dropped as well.
void FlushStatementCache(HWND, DbConnection* connection) {
    if (!InitStatementCache()) {
        return;
    }
    for (int i = 0; i < kStatementCacheSize; ++i) {
        if (connection == nullptr || (Cache()[i].flags && Cache()[i].connection == connection)) {
            DropCachedStatement(i);
        }
    }
}

void DestroyStatementCache(HWND) {
    if (!Cache()) {
        return;
    }
    // The entries go first, since releasing the array alone would free neither their cursors nor
    // their texts.
    for (int i = 0; i < kStatementCacheSize; ++i) {
        DropCachedStatement(i);
    }
    Cache().reset();
}

BOOL GetStatementCacheStats(int* total, int* occupied, int* inUse) {
    if (!InitStatementCache()) {
        return FALSE;
    }
    int o = 0, u = 0;
    for (int i = 0; i < kStatementCacheSize; ++i) {
        o += Cache()[i].flags != 0;
        u += (Cache()[i].flags & kCacheEntryInUse) != 0;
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
    if (!Cache() || index < 0 || index >= kStatementCacheSize) {
        return nullptr;
    }
    return &Cache()[index];
}

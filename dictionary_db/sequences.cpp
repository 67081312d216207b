#include "dictionary_db/sequences.h"

#include <algorithm>
#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "resources/schema_ids.h"

namespace {

constexpr int kMaxEntries = 20;
constexpr std::int32_t kFirstBlockSize = 30;
// Each reservation updates the counter row, and on some databases every update of a row
// inside one transaction leaves a version that later ones step over; doubling blocks keep
// a large run down to a hundred or so updates. Unused ids still go back at commit.
constexpr std::int32_t kMaxBlockSize = 960;
constexpr std::int32_t kFirstId = 100;
constexpr long kNameSize = 8;

// Used on the one UI thread only; tests start over with tq::ResetSequenceState().
struct SequenceState {
    SequenceCacheEntry cache[kMaxEntries];
    int count = 0;
};

SequenceState g_state;

// The size of the block after the one an entry has just used up: 30 for a new entry.
std::int32_t NextBlockSize(const SequenceCacheEntry& entry) {
    std::int32_t used = entry.nextId - entry.blockStart;
    return used < kFirstBlockSize ? kFirstBlockSize : std::min(used * 2, kMaxBlockSize);
}

// Runs one cached statement with the counter name as its last parameter.
bool RunOnName(HWND hwnd, UINT statement, std::int32_t* value, const char* name, std::int32_t* rowCount) {
    DbCursor cursor = OpenStatementCursor(hwnd, statement);
    if (cursor == 0) {
        return false;
    }
    bool ok = (value == nullptr || BindParamLong(cursor, 1, value)) &&
              BindParamString(cursor, value ? 2 : 1, name, kNameSize) && ExecuteCursor(hwnd, cursor);
    if (ok && rowCount) {
        *rowCount = GetCursorRowCount(hwnd, cursor);
    }
    CloseCursor(cursor);
    return ok;
}

bool ReserveBlock(HWND hwnd, const char* name, std::int32_t size) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t increment = size, rows = 0;
        if (!RunOnName(hwnd, IDS_SQL_SEQN_RESERVE, &increment, name, &rows)) {
            return false;
        }
        if (rows == 1) {
            return true;
        }
        if (attempt == 0 && !InsertSequenceRow(hwnd, name)) {
            return false;
        }
    }
    return false;
}

bool ReadCounter(HWND hwnd, const char* name, std::int32_t& value) {
    DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_SEQN_READ);
    if (cursor == 0) {
        return false;
    }
    value = 0;
    bool ok = BindParamString(cursor, 1, name, kNameSize) && ExecuteCursor(hwnd, cursor) &&
              BindColumnLong(cursor, 1, &value) && FetchCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

}  // namespace

std::int32_t NextSequenceId(HWND hwnd, const char* name) {
    if (name == nullptr || !IsDictionaryConnected()) {
        return 0;
    }
    SequenceCacheEntry* entry = nullptr;
    for (int i = 0; i < g_state.count; ++i) {
        if (std::strcmp(g_state.cache[i].name, name) == 0) {
            entry = &g_state.cache[i];
            break;
        }
    }
    if (entry && entry->idsLeft > 0) {
        --entry->idsLeft;
        return entry->nextId++;
    }
    if (entry == nullptr) {
        if (g_state.count >= kMaxEntries) {
            return 0;
        }
        entry = &g_state.cache[g_state.count++];
        *entry = SequenceCacheEntry{};
        std::strncpy(entry->name, name, sizeof entry->name - 1);
        // Without the callback the cache would outlive a rollback and hand its ids out again.
        if (g_state.count == 1 && !RegisterTransactionEndCallback(WriteBackSequences)) {
            g_state.count = 0;
            return 0;
        }
    }
    std::int32_t size = NextBlockSize(*entry), counter = 0;
    if (!ReserveBlock(hwnd, entry->name, size) || !ReadCounter(hwnd, entry->name, counter)) {
        WriteBackSequences(hwnd, 0);
        return 0;
    }
    entry->idsLeft = size - 1;
    entry->blockStart = counter - size;
    entry->nextId = entry->blockStart;
    return entry->nextId++;
}

BOOL WriteBackSequences(HWND hwnd, int code) {
    BOOL result = TRUE;
    if (g_state.count > 0 && code == 1) {
        DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_SEQN_WRITE_BACK);
        std::int32_t next = 0;
        char name[sizeof g_state.cache[0].name] = {};
        result = cursor && BindParamLong(cursor, 1, &next) && BindParamString(cursor, 2, name, kNameSize);
        for (int i = 0; result && i < g_state.count; ++i) {
            next = g_state.cache[i].nextId;
            std::memcpy(name, g_state.cache[i].name, sizeof name);
            result = ExecuteCursor(hwnd, cursor);
        }
        if (cursor) {
            CloseCursor(cursor);
        }
    }
    g_state.count = 0;
    return result;
}

BOOL InsertSequenceRow(HWND hwnd, const char* name) {
    std::int32_t first = kFirstId;
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return FALSE;
    }
    bool ok = PrepareCursorById(cursor, IDS_SQL_SEQN_INSERT) && BindParamString(cursor, 1, name, kNameSize) &&
              BindParamLong(cursor, 2, &first) && ExecuteCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

namespace tq {

int SequenceCacheCount() {
    return g_state.count;
}

void ResetSequenceState() {
    g_state = {};
}

}  // namespace tq

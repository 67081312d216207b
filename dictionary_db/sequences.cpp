#include "dictionary_db/sequences.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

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
// Every counter the dictionary uses, created with the dictionary so that no two programs
// ever race to insert a counter's first row.
constexpr const char* kCounterNames[] = {"OBJT", "MODL", "PROJ", "EXAT", "VALE", "RSRC", "BLOB", "USER"};

// Used on the one UI thread only.
struct SequenceState {
    SequenceCacheEntry cache[kMaxEntries];
    int count = 0;
    int inRunTransaction = 0;  // nested scopes that keep blocks in the run's transaction
};

SequenceState& State() {
    static SequenceState state;
    return state;
}

// The size of the block after the one an entry has just used up: 30 for a new entry.
std::int32_t NextBlockSize(const SequenceCacheEntry& entry) {
    std::int32_t used = entry.nextId - entry.blockStart;
    return used < kFirstBlockSize ? kFirstBlockSize : std::min(used * 2, kMaxBlockSize);
}

// A statement on the run's connection comes from the statement cache; one on the id
// session is prepared for the occasion, as it runs once per block.
DbCursor OpenOn(HWND hwnd, DbConnection* apart, UINT statement) {
    if (apart == nullptr) {
        return OpenStatementCursor(hwnd, statement);
    }
    DbCursor cursor = NewCursor(hwnd, apart);
    if (cursor != 0 && !PrepareCursorById(cursor, statement)) {
        FreeCursor(cursor);
        return 0;
    }
    return cursor;
}

void CloseOn(DbConnection* apart, DbCursor cursor) {
    if (apart == nullptr) {
        CloseCursor(cursor);
    } else {
        FreeCursor(cursor);
    }
}

// Runs one statement with the values given first and the counter name after them.
bool RunOnName(HWND hwnd, DbConnection* apart, UINT statement, std::initializer_list<std::int32_t*> values,
               const char* name, std::int32_t* rowCount) {
    DbCursor cursor = OpenOn(hwnd, apart, statement);
    if (cursor == 0) {
        return false;
    }
    int number = 1;
    bool ok = true;
    for (std::int32_t* value : values) {
        ok = ok && BindParamLong(cursor, number++, value);
    }
    ok = ok && BindParamString(cursor, number, name, kNameSize) && ExecuteCursor(hwnd, cursor);
    if (ok && rowCount) {
        *rowCount = GetCursorRowCount(hwnd, cursor);
    }
    CloseOn(apart, cursor);
    return ok;
}

bool InsertRow(HWND hwnd, DbConnection* apart, const char* name) {
    std::int32_t first = kFirstId;
    DbCursor cursor = OpenOn(hwnd, apart, IDS_SQL_SEQN_INSERT);
    if (cursor == 0) {
        return false;
    }
    bool ok = BindParamString(cursor, 1, name, kNameSize) && BindParamLong(cursor, 2, &first) &&
              ExecuteCursor(hwnd, cursor);
    CloseOn(apart, cursor);
    return ok;
}

// A counter row missing on the id session is inserted in a transaction of its own. Another
// program inserting the same row at the same moment makes this insert wait for it and then
// fail: that is no error, the reservation then finds that program's row.
void InsertRowApart(HWND hwnd, DbConnection* apart, const char* name) {
    const std::uint32_t display = apart->errorDisplayFlags;
    apart->errorDisplayFlags = 0;
    const bool inserted = InsertRow(hwnd, apart, name);
    apart->errorDisplayFlags = display;
    if (inserted) {
        CommitOnDriver(apart, nullptr);
    } else {
        RollbackOnDriver(apart, nullptr);
    }
}

bool ReserveBlock(HWND hwnd, DbConnection* apart, const char* name, std::int32_t size) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::int32_t increment = size, rows = 0;
        if (!RunOnName(hwnd, apart, IDS_SQL_SEQN_RESERVE, {&increment}, name, &rows)) {
            return false;
        }
        if (rows == 1) {
            return true;
        }
        if (attempt > 0) {
            break;
        }
        if (apart != nullptr) {
            InsertRowApart(hwnd, apart, name);
        } else if (!InsertSequenceRow(hwnd, name)) {
            return false;
        }
    }
    return false;
}

// 1 read, 0 no such counter, -1 a database error.
int FindCounter(HWND hwnd, DbConnection* apart, const char* name, std::int32_t& value) {
    DbCursor cursor = OpenOn(hwnd, apart, IDS_SQL_SEQN_READ);
    if (cursor == 0) {
        return -1;
    }
    value = 0;
    const bool read = BindParamString(cursor, 1, name, kNameSize) && ExecuteCursor(hwnd, cursor) &&
                      BindColumnLong(cursor, 1, &value) && FetchCursor(hwnd, cursor);
    // The close sets a status of its own.
    const std::int32_t status = (apart ? apart : GetCurrentDbConnection())->lastStatus;
    CloseOn(apart, cursor);
    return read ? 1 : status == 1 ? 0 : -1;
}

bool ReadCounter(HWND hwnd, DbConnection* apart, const char* name, std::int32_t& value) {
    return FindCounter(hwnd, apart, name, value) == 1;
}

// Reserves a block and reads where it ends: inside the run's transaction, or on the id
// session in a transaction committed at once.
bool ReserveAndRead(HWND hwnd, DbConnection* apart, const char* name, std::int32_t size,
                    std::int32_t& counter) {
    if (apart != nullptr) {
        apart->errorDisplayFlags = GetCurrentDbConnection()->errorDisplayFlags;
    }
    bool ok = ReserveBlock(hwnd, apart, name, size) && ReadCounter(hwnd, apart, name, counter);
    if (apart != nullptr) {
        ok = ok ? CommitOnDriver(apart, nullptr) != 0 : (RollbackOnDriver(apart, nullptr), false);
    }
    return ok;
}

// The id session in force: none while the run's own transaction must keep its blocks (the
// installation and the upgrade create SEQN itself inside their transaction).
DbConnection* IdSession() {
    return State().inRunTransaction > 0 ? nullptr : tq::GetIdBlockConnection();
}

// Blocks reserved apart are committed already; at the transaction's end what this
// transaction did not use goes back, but only while no other program has reserved after
// it, so the counter never steps back over ids someone else holds. On a commit the ids not
// handed out go back, on a rollback also those handed out since the transaction's first
// block that is still at the counter's top.
void GiveBackApart(HWND hwnd, DbConnection* apart, int code) {
    DbCursor cursor = OpenOn(hwnd, apart, IDS_SQL_SEQN_GIVE_BACK);
    if (cursor == 0) {
        RollbackOnDriver(apart, nullptr);
        return;
    }
    std::int32_t target = 0, reservedEnd = 0;
    char name[sizeof State().cache[0].name] = {};
    bool ok = BindParamLong(cursor, 1, &target) && BindParamString(cursor, 2, name, kNameSize) &&
              BindParamLong(cursor, 3, &reservedEnd);
    for (int i = 0; ok && i < State().count; ++i) {
        const SequenceCacheEntry& entry = State().cache[i];
        if (entry.reservedEnd == 0) {
            continue;
        }
        target = code == 1 ? entry.nextId : entry.firstId;
        reservedEnd = entry.reservedEnd;
        std::memcpy(name, entry.name, sizeof name);
        ok = ExecuteCursor(hwnd, cursor);
    }
    FreeCursor(cursor);
    if (ok) {
        CommitOnDriver(apart, nullptr);
    } else {
        RollbackOnDriver(apart, nullptr);
    }
}

}  // namespace

std::int32_t NextSequenceId(HWND hwnd, const char* name) {
    if (name == nullptr || !IsDictionaryConnected()) {
        return 0;
    }
    SequenceCacheEntry* entry = nullptr;
    for (int i = 0; i < State().count; ++i) {
        if (std::strcmp(State().cache[i].name, name) == 0) {
            entry = &State().cache[i];
            break;
        }
    }
    if (entry && entry->idsLeft > 0) {
        --entry->idsLeft;
        return entry->nextId++;
    }
    if (entry == nullptr) {
        if (State().count >= kMaxEntries) {
            return 0;
        }
        entry = &State().cache[State().count++];
        *entry = SequenceCacheEntry{};
        std::strncpy(entry->name, name, sizeof entry->name - 1);
        // Without the callback the cache would outlive a rollback and hand its ids out again.
        if (State().count == 1 && !RegisterTransactionEndCallback(WriteBackSequences)) {
            State().count = 0;
            return 0;
        }
    }
    std::int32_t size = NextBlockSize(*entry), counter = 0;
    DbConnection* apart = IdSession();
    if (!ReserveAndRead(hwnd, apart, entry->name, size, counter)) {
        WriteBackSequences(hwnd, 0);
        return 0;
    }
    entry->idsLeft = size - 1;
    entry->blockStart = counter - size;
    entry->nextId = entry->blockStart;
    if (apart != nullptr) {
        // Another program's block between two of ours ends what a rollback can give back.
        if (entry->reservedEnd != entry->blockStart) {
            entry->firstId = entry->blockStart;
        }
        entry->reservedEnd = counter;
    }
    return entry->nextId++;
}

BOOL WriteBackSequences(HWND hwnd, int code) {
    BOOL result = TRUE;
    DbConnection* apart = IdSession();
    if (apart != nullptr) {
        if (State().count > 0 && code != 0) {
            GiveBackApart(hwnd, apart, code);
        }
    } else if (State().count > 0 && code == 1) {
        DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_SEQN_WRITE_BACK);
        std::int32_t next = 0;
        char name[sizeof State().cache[0].name] = {};
        result = cursor && BindParamLong(cursor, 1, &next) && BindParamString(cursor, 2, name, kNameSize);
        for (int i = 0; result && i < State().count; ++i) {
            next = State().cache[i].nextId;
            std::memcpy(name, State().cache[i].name, sizeof name);
            result = ExecuteCursor(hwnd, cursor);
        }
        if (cursor) {
            CloseCursor(cursor);
        }
    }
    State().count = 0;
    return result;
}

BOOL InsertSequenceRow(HWND hwnd, const char* name) {
    return InsertRow(hwnd, nullptr, name);
}

namespace tq {

int SequenceCacheCount() {
    return State().count;
}

IdBlocksInRunTransaction::IdBlocksInRunTransaction() {
    ++State().inRunTransaction;
}

IdBlocksInRunTransaction::~IdBlocksInRunTransaction() {
    --State().inRunTransaction;
}

BOOL CreateSequenceRows(HWND hwnd) {
    for (const char* name : kCounterNames) {
        std::int32_t counter = 0;
        const int found = FindCounter(hwnd, nullptr, name, counter);
        if (found < 0 || (found == 0 && !InsertRow(hwnd, nullptr, name))) {
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace tq

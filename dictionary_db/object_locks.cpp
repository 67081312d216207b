/*
 * Keeps the lock rows of dictionary objects through cursors: a scan over all of them, and a read,
 * an insert and a delete for one object and class. A scan starts with OpenObjectLockList, which
 * binds the columns to a row buffer held in shared state under the cursor; each FetchObjectLock
 * copies that buffer into the caller's lock, and a fetch that gives no row ends the scan. The
 * single-lock calls take the ids from the caller's lock and hold no state between calls.
 * AcquireObjectLock reads first and inserts only when the read finds nothing.
 */
#include "dictionary_db/object_locks.h"

#include <map>
#include <memory>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/users_login.h"
#include "foundation/date_time.h"
#include "resources/schema_ids.h"

namespace {

// The bound columns of one open list; they must stay where they are until its last fetch.
struct LockRow {
    std::int32_t objectId = 0;
    std::int16_t classId = 0;
    DbTimestamp lockTime{};
    std::int32_t lockUserId = 0;
};

// Used on the one UI thread only.
struct ObjectLocksState {
    // The buffers are on the heap, so adding or removing other lists never moves an address that
    // is bound to a cursor.
    std::map<DbCursor, std::unique_ptr<LockRow>> rows;
};

ObjectLocksState& State() {
    static ObjectLocksState state;
    return state;
}

void ClearHolder(ObjectLock* lock) {
    lock->lockTime = 0;
    lock->lockUserId = 0;
}

void EndList(DbCursor cursor) {
    State().rows.erase(cursor);
    CloseCursor(cursor);
}

}  // namespace

DbCursor OpenObjectLockList(HWND hwnd) {
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return 0;
    }
    // Declared before the binds and moved into the map only on success; the move passes the
    // pointer on, so the bound addresses stay valid.
    auto row = std::make_unique<LockRow>();
    bool ok = PrepareCursorById(cursor, IDS_SQL_LCKO_LIST) && ExecuteCursor(hwnd, cursor) &&
              BindColumnLong(cursor, 1, &row->objectId) && BindColumnShort(cursor, 2, &row->classId) &&
              BindColumnTimestamp(cursor, 3, &row->lockTime) && BindColumnLong(cursor, 4, &row->lockUserId);
    if (!ok) {
        CloseCursor(cursor);
        return 0;
    }
    State().rows[cursor] = std::move(row);
    return cursor;
}

BOOL FetchObjectLock(HWND hwnd, DbCursor cursor, ObjectLock* lock) {
    if (lock == nullptr) {
        return FALSE;
    }
    // The buffer is looked up before fetching, so a cursor without one is never fetched.
    auto found = State().rows.find(cursor);
    if (found != State().rows.end() && FetchCursor(hwnd, cursor)) {
        LockRow& row = *found->second;
        lock->objectId = row.objectId;
        lock->classId = row.classId;
        lock->lockTime = DbTimestampToTime(&row.lockTime);
        lock->lockUserId = row.lockUserId;
        return TRUE;
    }
    lock->objectId = 0;
    lock->classId = 0;
    ClearHolder(lock);
    // The end of the rows and a failed fetch both come here and close the list, so the caller need
    // not close it after FALSE.
    if (cursor != 0) {
        EndList(cursor);
    }
    return FALSE;
}

void CloseObjectLockList(HWND, DbCursor cursor) {
    if (cursor != 0) {
        EndList(cursor);
    }
}

BOOL ReadObjectLock(HWND hwnd, ObjectLock* lock) {
    if (lock == nullptr) {
        return FALSE;
    }
    ClearHolder(lock);
    std::int32_t objectId = lock->objectId;
    std::int16_t classId = lock->classId;
    DbTimestamp time{};
    std::int32_t user = 0;
    DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_LCKO_READ);
    if (cursor == 0) {
        return FALSE;
    }
    // No row and a failed statement give the same FALSE, with the holder left at 0.
    bool found = BindParamLong(cursor, 1, &objectId) && BindParamShort(cursor, 2, &classId) &&
                 ExecuteCursor(hwnd, cursor) && BindColumnTimestamp(cursor, 1, &time) &&
                 BindColumnLong(cursor, 2, &user) && FetchCursor(hwnd, cursor);
    CloseCursor(cursor);
    if (!found) {
        return FALSE;
    }
    lock->lockTime = DbTimestampToTime(&time);
    lock->lockUserId = user;
    return TRUE;
}

BOOL AcquireObjectLock(HWND hwnd, ObjectLock* lock) {
    if (lock == nullptr) {
        return FALSE;
    }
    ClearHolder(lock);
    const UserRecord* user = GetLoggedInDictionaryUser();
    std::int32_t ownId = user ? user->id : 0;
    if (ReadObjectLock(hwnd, lock)) {
        // With own id 7, a row of user 7 gives TRUE and keeps its stored time; a row of user 9
        // gives FALSE with 9 in the lock.
        return lock->lockUserId == ownId;
    }
    std::int32_t objectId = lock->objectId, userId = ownId;
    std::int16_t classId = lock->classId;
    lock->lockUserId = ownId;
    lock->lockTime = GetCurrentTimeValue();
    DbTimestamp time{};
    TimeToDbTimestamp(&time, lock->lockTime);
    DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_LCKO_INSERT);
    bool ok = cursor != 0 && BindParamLong(cursor, 1, &objectId) && BindParamShort(cursor, 2, &classId) &&
              BindParamTimestamp(cursor, 3, &time) && BindParamLong(cursor, 4, &userId) &&
              ExecuteCursor(hwnd, cursor);
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    // A failed insert takes back the holder filled in above, so the lock doesn't name a user who
    // failed to get it.
    if (!ok) {
        ClearHolder(lock);
    }
    return ok;
}

BOOL ReleaseObjectLock(HWND hwnd, ObjectLock* lock) {
    if (lock == nullptr) {
        return FALSE;
    }
    // Cleared before the statement runs, so the holder reads 0 whatever the result.
    ClearHolder(lock);
    std::int32_t objectId = lock->objectId;
    std::int16_t classId = lock->classId;
    DbCursor cursor = OpenStatementCursor(hwnd, IDS_SQL_LCKO_DELETE);
    if (cursor == 0) {
        return FALSE;
    }
    bool ok = BindParamLong(cursor, 1, &objectId) && BindParamShort(cursor, 2, &classId) &&
              ExecuteCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

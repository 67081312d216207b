// Advisory locks on dictionary objects (table LCKO, keyed by object and class). A lock is
// written inside the caller's transaction, lasts until someone releases it, and any user
// may release it; between users the unique key of LCKO decides who holds an object.
#pragma once

#include <cstdint>

#include "dictionary_db/db_types.h"

struct ObjectLock {
    std::int32_t objectId;
    std::int16_t classId;
    std::uint32_t lockTime;   // 0 = none
    std::int32_t lockUserId;  // 0 = none
};

// The list of every lock, by class then object; each open list has its own row buffer.
DbCursor OpenObjectLockList(HWND hwnd);
// False at the end (the list is then closed) or on failure; the lock's ids are then 0.
BOOL FetchObjectLock(HWND hwnd, DbCursor cursor, ObjectLock* lock);
void CloseObjectLockList(HWND hwnd, DbCursor cursor);

// True when the object is locked; the lock then carries its user and time.
BOOL ReadObjectLock(HWND hwnd, ObjectLock* lock);
// True when the logged-in user holds the lock (already or now). Another user's lock gives
// false with that user and time in the lock. No commit: the caller ends the transaction.
BOOL AcquireObjectLock(HWND hwnd, ObjectLock* lock);
// Deletes the lock whoever holds it; the result is that of the statement.
BOOL ReleaseObjectLock(HWND hwnd, ObjectLock* lock);

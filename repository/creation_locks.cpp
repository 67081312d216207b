#include "repository/creation_locks.h"

#include <algorithm>
#include <array>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/template_variables.h"
#include "repository/db_statement.h"
#include "repository/run_progress.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// FNV-1a over the parent and the key, so that equal keys of two runs meet on one lock.
std::int32_t KeyHash(LONG parentId, char which, const char* text) {
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (int shift = 0; shift < 32; shift += 8) {
        mix(static_cast<unsigned char>(static_cast<std::uint32_t>(parentId) >> shift));
    }
    mix(static_cast<unsigned char>(which));
    for (const char* p = text; p && *p; ++p) {
        mix(static_cast<unsigned char>(*p));
    }
    return static_cast<std::int32_t>(hash);
}

// 1 taken, 0 held by another session, -1 a database error (reported).
int TryLock(HWND hwnd, std::int32_t space, std::int32_t key) {
    Statement lock(hwnd, IDS_SQL_TRY_NEW_OBJECT_LOCK);
    std::int32_t taken = 0;
    if (!(lock && BindParamLong(lock.get(), 1, &space) && BindParamLong(lock.get(), 2, &key) &&
          ExecuteCursor(hwnd, lock.get()) && BindColumnLong(lock.get(), 1, &taken) &&
          FetchCursor(hwnd, lock.get()))) {
        return -1;
    }
    return taken == 1 ? 1 : 0;
}

// The wait for one key, told in the status bar while it lasts.
int WaitForLock(HWND hwnd, std::int32_t space, std::int32_t key) {
    const int result = TryLock(hwnd, space, key);
    if (result != 0) {
        return result > 0 ? 1 : 0;
    }
    return WaitForOtherUsersRun(hwnd, IDS_WAITING_FOR_OTHER_USER, "CreationWaitSeconds",
                                IDS_OTHER_USER_STILL_CREATING, [&] { return TryLock(hwnd, space, key); });
}

}  // namespace

int LockNewObjectKeys(HWND hwnd, NewObjectKind kind, LONG parentId, const char* name, const char* code) {
    if (!DbTakesConcurrentWriters()) {
        return 1;
    }
    SetVariable("@NEWNAME", VAR_TEXT, name ? name : "");
    SetVariable("@NEWCODE", VAR_TEXT, code ? code : "");
    // Always in the same order, so that two runs each holding one key never wait in a ring.
    std::array<std::int32_t, 2> keys = {KeyHash(parentId, 'N', name), KeyHash(parentId, 'C', code)};
    std::sort(keys.begin(), keys.end());
    const std::int32_t space = kAdvisoryLockSpace + static_cast<std::int32_t>(kind);
    for (std::int32_t key : keys) {
        if (!WaitForLock(hwnd, space, key)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace tq

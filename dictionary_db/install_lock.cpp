#include "dictionary_db/install_lock.h"

#include <functional>
#include <string>
#include <utility>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/other_user_wait.h"
#include "resources/schema_ids.h"

namespace tq {
namespace {

// The advisory lock of the installation: the dictionary as a whole, ahead of the kinds that
// the creation of projects, models and sub-models uses.
constexpr std::int32_t kInstallLockKey = 0;

// Named apart from the dictionary's tables and the upgrade's "KVRTEMPOKVR".
constexpr const char* kScratchTable = "KVRINSTLCK";

InstallWaitControls& Controls() {
    static InstallWaitControls controls;
    return controls;
}

// Runs a lock statement; its answer 1 or 0, or -1 on a database error (reported).
int RunLockStatement(HWND hwnd, UINT statement) {
    std::int32_t space = kAdvisoryLockSpace, key = kInstallLockKey, answer = 0;
    DbCursor cursor = OpenStatementCursor(hwnd, statement);
    const bool ok = cursor != 0 && BindParamLong(cursor, 1, &space) && BindParamLong(cursor, 2, &key) &&
                    ExecuteCursor(hwnd, cursor) && BindColumnLong(cursor, 1, &answer) &&
                    FetchCursor(hwnd, cursor);
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    // The lock is the session's: nothing of the statement's transaction needs to stay open.
    RollbackTransaction(hwnd);
    return ok ? (answer == 1 ? 1 : 0) : -1;
}

// Tries `attempt` (1 taken, 0 held by another installation, -1 a database error, reported)
// and tries it again while the wait for the other installation lasts.
int TakeWaiting(HWND hwnd, const std::function<int()>& attempt) {
    const int first = attempt();
    if (first != 0) {
        return first;
    }
    OtherUserWait wait;
    wait.waiting = IDS_WAITING_FOR_INSTALLATION;
    wait.boundKey = "CreationWaitSeconds";
    wait.pump = Controls().pump;
    wait.stopped = Controls().stopped;
    int error = 0;
    const int taken = WaitForOtherUser(hwnd, wait, [&] {
        const int result = attempt();
        error = result < 0 ? -1 : 0;
        return result;
    });
    return taken == 1 ? 1 : error;
}

int TakeSessionLock(HWND hwnd) {
    return TakeWaiting(hwnd, [hwnd] { return RunLockStatement(hwnd, IDS_SQL_TRY_INSTALL_LOCK); });
}

// 1 taken, 0 held by another session (this one then holds nothing), -1 a database error
// (reported).
int TryWriteLock(HWND hwnd) {
    char type[64] = {};
    if (!ChooseNativeType(type, 2, 10, 0)) {
        return -1;
    }
    const std::string create = std::string("CREATE TABLE ") + kScratchTable + " (NVAL " + type + ")";
    return TryWithoutLockWait(hwnd, [&] { return ExecuteSqlText(hwnd, create.c_str()) != 0; });
}

// The write lock of a database that takes one writer at a time, held by the open transaction;
// another installation's is waited for as the advisory lock is.
int TakeWriteLock(HWND hwnd) {
    RollbackTransaction(hwnd);
    return TakeWaiting(hwnd, [hwnd] { return TryWriteLock(hwnd); });
}

}  // namespace

InstallLock::InstallLock(HWND hwnd, bool transactional) : hwnd_(hwnd) {
    if (DbTakesConcurrentWriters()) {
        state_ = TakeSessionLock(hwnd);
        kind_ = state_ == 1 ? Kind::Session : Kind::None;
    } else if (transactional) {
        state_ = TakeWriteLock(hwnd);
        kind_ = state_ == 1 ? Kind::Transaction : Kind::None;
    }
}

InstallLock::~InstallLock() {
    if (kind_ == Kind::Session) {
        RunLockStatement(hwnd_, IDS_SQL_INSTALL_UNLOCK);
    }
}

bool InstallLock::BeforeCommit() {
    if (kind_ != Kind::Transaction) {
        return true;
    }
    return ExecuteSqlText(hwnd_, (std::string("DROP TABLE ") + kScratchTable).c_str()) != 0;
}

InstallWaitControls SetInstallWaitControls(InstallWaitControls controls) {
    std::swap(Controls(), controls);
    return controls;
}

}  // namespace tq

#include "repository/dictionary_write_lock.h"

#include <functional>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "repository/db_statement.h"
#include "repository/run_progress.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// 1 taken; 0 another session holds it (this one holds nothing then); -1 a database error
// (reported). The statement changes no row: it only makes the session a writer.
int TryWriteLock(HWND hwnd) {
    return TryWithoutLockWait(hwnd, [hwnd] {
        Statement claim(hwnd, IDS_SQL_CLAIM_WRITE_LOCK);
        return claim && ExecuteCursor(hwnd, claim.get());
    });
}

}  // namespace

int TakeDictionaryWriteLock(HWND hwnd) {
    if (!IsDictionaryConnected() || DbTakesConcurrentWriters()) {
        return 1;
    }
    RollbackTransaction(hwnd);
    const int first = TryWriteLock(hwnd);
    if (first != 0) {
        return first > 0 ? 1 : 0;
    }
    return WaitForOtherUsersRun(hwnd, IDS_WAITING_FOR_DICTIONARY_WRITER, "RowWaitSeconds",
                                IDS_OTHER_USER_STILL_WRITING, [&] { return TryWriteLock(hwnd); });
}

}  // namespace tq

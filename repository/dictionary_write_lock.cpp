#include "repository/dictionary_write_lock.h"

#include <functional>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "repository/db_statement.h"
#include "repository/models.h"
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

// The kind of advisory lock that holds a model for a run, apart from the creation locks' kinds.
constexpr std::int32_t kModelRunLock = kAdvisoryLockSpace + 16;

// 1 held, 0 another session holds it, -1 a database error (reported). Tried without a wait, so
// that the wait is told, Cancel ends it and the transaction stays as it is meanwhile.
int TryModelHold(HWND hwnd, LONG modelId) {
    Statement lock(hwnd, IDS_SQL_TRY_MODEL_RUN_LOCK);
    std::int32_t space = kModelRunLock, key = modelId, taken = 0;
    DbCursor c = lock.get();
    if (!(lock && BindParamLong(c, 1, &space) && BindParamLong(c, 2, &key) && ExecuteCursor(hwnd, c) &&
          BindColumnLong(c, 1, &taken) && FetchCursor(hwnd, c))) {
        return -1;
    }
    return taken == 1 ? 1 : 0;
}

}  // namespace

int HoldModelForRun(HWND hwnd, LONG modelId, const char* modelName) {
    if (modelId == 0 || !IsDictionaryConnected() || !DbTakesConcurrentWriters()) {
        return 1;
    }
    const int first = TryModelHold(hwnd, modelId);
    if (first < 0) {
        return 0;
    }
    if (first == 0) {
        SetVariable("@MODLNAME", VAR_TEXT, modelName != nullptr ? modelName : "");
        if (WaitForOtherUsersRun(hwnd, IDS_WAITING_FOR_OTHER_USERS_MODEL_RUN, "RowWaitSeconds",
                                 IDS_OTHER_USER_STILL_WRITING_MODEL,
                                 [&] { return TryModelHold(hwnd, modelId); }) != 1) {
            return 0;
        }
    }
    // The run waited for may have deleted the model (a replacement makes it anew).
    LONG cls = 0;
    char code[31] = {};
    if (!ReadModelSummary(hwnd, modelId, nullptr, &cls, nullptr, code, nullptr)) {
        return 0;
    }
    if (cls == 0) {
        ShowErrorBox(hwnd, IDS_MODEL_MISSING);
        return 0;
    }
    return 1;
}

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

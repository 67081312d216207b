#include "repository/creation_locks.h"

#include <algorithm>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/template_variables.h"
#include "repository/db_statement.h"
#include "repository/run_progress.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// FNV-1a over the key's parts, so that equal keys of two runs meet on one lock.
class KeyHasher {
public:
    KeyHasher& Number(LONG value) {
        for (int shift = 0; shift < 32; shift += 8) {
            Byte(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> shift));
        }
        return *this;
    }
    KeyHasher& Text(const char* text) {
        for (const char* p = text; p && *p; ++p) {
            Byte(static_cast<unsigned char>(*p));
        }
        return *this;
    }
    KeyHasher& Byte(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 16777619u;
        return *this;
    }
    std::int32_t Value() const { return static_cast<std::int32_t>(hash_); }

private:
    std::uint32_t hash_ = 2166136261u;
};

// A project's key, or a model's within its project.
std::int32_t ParentKey(LONG parentId, char which, const char* text) {
    return KeyHasher().Number(parentId).Byte(static_cast<unsigned char>(which)).Text(text).Value();
}

// 1 both taken, 0 one of them held by another session, -1 a database error (reported). One
// statement takes the second only once it has the first.
int TryLocks(HWND hwnd, std::int32_t space, std::int32_t first, std::int32_t second) {
    Statement lock(hwnd, IDS_SQL_TRY_NEW_OBJECT_LOCK);
    std::int32_t taken = 0;
    DbCursor c = lock.get();
    if (!(lock && BindParamLong(c, 1, &space) && BindParamLong(c, 2, &first) && BindParamLong(c, 3, &space) &&
          BindParamLong(c, 4, &second) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &taken) &&
          FetchCursor(hwnd, c))) {
        return -1;
    }
    return taken == 1 ? 1 : 0;
}

// The words a wait and its end are told with.
struct WaitWords {
    UINT waiting;
    UINT givenUp;
};

// Two keys (the same twice for one), the lower taken first, so that two runs each holding one
// never wait for each other in a ring; a wait is told in the status bar while it lasts.
int LockKeys(HWND hwnd, NewObjectKind kind, std::int32_t a, std::int32_t b, WaitWords words) {
    const std::int32_t space = kAdvisoryLockSpace + static_cast<std::int32_t>(kind);
    const std::int32_t first = std::min(a, b), second = std::max(a, b);
    const int result = TryLocks(hwnd, space, first, second);
    if (result != 0) {
        return result > 0 ? 1 : 0;
    }
    return WaitForOtherUsersRun(hwnd, words.waiting, "CreationWaitSeconds", words.givenUp,
                                [&] { return TryLocks(hwnd, space, first, second); });
}

}  // namespace

int LockNewObjectKeys(HWND hwnd, NewObjectKind kind, LONG parentId, const char* name, const char* code) {
    if (!DbTakesConcurrentWriters()) {
        return 1;
    }
    SetVariable("@NEWNAME", VAR_TEXT, name ? name : "");
    SetVariable("@NEWCODE", VAR_TEXT, code ? code : "");
    return LockKeys(hwnd, kind, ParentKey(parentId, 'N', name), ParentKey(parentId, 'C', code),
                    {IDS_WAITING_FOR_OTHER_USER, IDS_OTHER_USER_STILL_CREATING});
}

}  // namespace tq

/*
 * Reads the dictionary's users one row at a time into UserRecord values. OpenUsersCursor runs the
 * list statement and binds its nine columns to a single static row; each FetchUserRow then fills
 * that row and copies it out. Because the row is shared, opening a second list while one is being
 * read would overwrite the first one's data.
 */
#include "shell/dictionary_users.h"

#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "resources/dictionary_users_ids.h"

namespace {

// The bound columns stay at these addresses from the open to the last fetch.
struct UsersCursorRow {
    std::int32_t id;
    char name[31];
    char password[31];
    std::int16_t level;
    char fullName[81];
    char comment[81];
    std::int16_t locked;
    DbTimestamp created;
    DbTimestamp modified;
};

struct DictionaryUsersState {
    UsersCursorRow row{};
};
DictionaryUsersState& State() {
    static DictionaryUsersState state;
    return state;
}

// The numbers are column positions in the statement's select list, so a change to its order must
// be made here too. The first binding that fails stops the rest.
bool BindRow(DbCursor c, UsersCursorRow* r) {
    return BindColumnLong(c, 1, &r->id) && BindColumnString(c, 2, r->name, sizeof r->name) &&
           BindColumnString(c, 3, r->password, sizeof r->password) && BindColumnShort(c, 4, &r->level) &&
           BindColumnString(c, 5, r->fullName, sizeof r->fullName) &&
           BindColumnString(c, 6, r->comment, sizeof r->comment) && BindColumnShort(c, 7, &r->locked) &&
           BindColumnTimestamp(c, 8, &r->created) && BindColumnTimestamp(c, 9, &r->modified);
}

}  // namespace

DbCursor OpenUsersCursor(HWND window) {
    // Cleared before binding, so that nothing of an earlier list remains in the row.
    State().row = UsersCursorRow{};
    DbCursor c = OpenNamedStatementCursor(window, IDS_SQL_QEUS_LIST, "QEUS");
    if (c == 0) {
        return 0;
    }
    if (ExecuteCursor(window, c) && BindRow(c, &State().row)) {
        return c;
    }
    // The caller receives 0 and has nothing to close, so the cursor is released here.
    CloseCursor(c);
    return 0;
}

bool FetchUserRow(HWND window, DbCursor cursor, UserRecord* user) {
    if (cursor == 0 || user == nullptr) {
        return false;
    }
    if (!FetchCursor(window, cursor)) {
        // After a false result the cursor is already closed. CloseUsersCursor is for a caller that
        // stops before the end.
        CloseCursor(cursor);
        return false;
    }
    const UsersCursorRow& r = State().row;
    *user = UserRecord{};
    user->id = r.id;
    // These copies take the size of the destination, so no row buffer may be shorter than its
    // field in UserRecord.
    std::memcpy(user->NAME, r.name, sizeof user->NAME);
    std::memcpy(user->PSWD, r.password, sizeof user->PSWD);
    NormalizeBlanks(user->PSWD);
    user->LEVL = r.level;
    std::memcpy(user->LNAM, r.fullName, sizeof user->LNAM);
    std::memcpy(user->LABL, r.comment, sizeof user->LABL);
    user->LCKD = r.locked;
    DbTimestamp created = r.created;
    DbTimestamp modified = r.modified;
    user->CDAT = DbTimestampToTime(&created);
    user->MDAT = DbTimestampToTime(&modified);
    return true;
}

void CloseUsersCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
}

void LoadLevelCode(std::int16_t level, char* buffer) {
    const UINT id = level == 3 ? IDS_PROFILE_ADMN : level == 1 ? IDS_PROFILE_UPDT : IDS_PROFILE_READ;
    if (LoadString(GetModuleHandle(nullptr), id, buffer, 5) <= 0) {
        buffer[0] = '\0';
    }
}

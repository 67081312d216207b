// Data moves of the upgrade. The options conversion runs before the long-text tables of
// release 4202 exist in a dictionary that old, so it writes its texts where that
// dictionary keeps them (BLOB and TEXT); the later move of those tables carries them over.

#include "dictionary_db/upgrade_migrations.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/upgrade_operations.h"
#include "dictionary_db/users_login.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

// The same id stands as a literal in the insert of the administrator row, so the two have to
// change together.
constexpr std::int32_t kAdministratorId = 100;
constexpr std::int32_t kLevelAdmin = 3;
constexpr long kOptionsLength = 250;
constexpr std::int16_t kTextType = 1;

// Sets the table's name, appends the message and runs the move when the old table exists.
BOOL MoveTable(HWND hwnd, const char* oldTable, UINT message, const char* sql, UINT statement) {
    // The variable is set before the message and the statement, neither of which receives the
    // table name as an argument. The message appears even when the old table is absent, and that
    // case counts as success so that the upgrade can go on.
    tq::DbSetTextVariable("@TABLNAME", oldTable);
    tq::AppendUpgradeMessage(hwnd, message);
    if (!DictionaryTableExists(hwnd, oldTable)) {
        return TRUE;
    }
    // A given SQL text takes precedence; the statement id counts only when the text is null.
    return sql ? ExecuteSqlText(hwnd, sql) : ExecuteSqlById(hwnd, statement);
}

// A long text kept the way a dictionary without BLBJ keeps it: a BLOB row and TEXT segments.
std::int32_t WriteOlderLongText(HWND hwnd, const std::string& text) {
    std::int32_t id = NextSequenceId(hwnd, "BLOB");
    if (id == 0) {
        return 0;
    }
    std::int32_t segmentSize = GetBlobSegmentSize();
    std::int32_t length = static_cast<std::int32_t>(text.size());
    // Rounds up, so a last partial segment is counted: 250 characters in segments of 100 give (250
    // + 99) / 100 = 3. An empty text gives 0 segments and no TEXT rows.
    std::int32_t segments = (length + segmentSize - 1) / segmentSize, model = 0;
    std::int16_t type = kTextType;
    DbCursor row = AllocateCursor(hwnd);
    bool ok =
        row &&
        PrepareCursorText(row, "INSERT INTO BLOB(BLOB,BTYP,MODL,TLEN,SLEN,NSEG) VALUES(:1,:2,:3,:4,:5,:6)") &&
        BindParamLong(row, 1, &id) && BindParamShort(row, 2, &type) && BindParamLong(row, 3, &model) &&
        BindParamLong(row, 4, &length) && BindParamLong(row, 5, &segmentSize) &&
        BindParamLong(row, 6, &segments) && ExecuteCursor(hwnd, row);
    if (row) {
        CloseCursor(row);
    }
    // One character more than a segment, for the terminator written after each chunk.
    std::vector<char> buffer(static_cast<std::size_t>(segmentSize) + 1, '\0');
    std::int32_t number = 0;
    DbCursor segment = ok ? AllocateCursor(hwnd) : 0;
    // The number and the buffer are bound once, and the loop below changes them in place before
    // each execution. The buffer must therefore not be resized after this point.
    ok = segment && PrepareCursorText(segment, "INSERT INTO TEXT(BLOB,TXNO,DATA) VALUES(:1,:2,:3)") &&
         BindParamLong(segment, 1, &id) && BindParamLong(segment, 2, &number) &&
         BindParamString(segment, 3, buffer.data(), segmentSize + 1);
    // For 250 characters in segments of 100, the rows get TXNO 1, 2 and 3 with 100, 100 and 50
    // characters.
    for (std::int32_t offset = 0; ok && offset < length; offset += segmentSize) {
        std::size_t chunk = static_cast<std::size_t>(std::min(segmentSize, length - offset));
        std::memcpy(buffer.data(), text.data() + offset, chunk);
        buffer[chunk] = '\0';
        ++number;
        ok = ExecuteCursor(hwnd, segment);
    }
    if (segment) {
        CloseCursor(segment);
    }
    // Rows inserted before a failure are not undone here; the caller learns of it only by the 0.
    return ok ? id : 0;
}

std::int32_t WriteLongText(HWND hwnd, const std::string& text, bool newerStore) {
    if (!newerStore) {
        return WriteOlderLongText(hwnd, text);
    }
    // The extra byte holds the terminator, while the length given to WriteBlob leaves it out.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (block == nullptr) {
        return 0;
    }
    if (char* bytes = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    std::int32_t id = WriteBlob(hwnd, 0, kTextType, block, static_cast<std::int32_t>(text.size()));
    // The block still belongs to this function after the write and is freed whether or not an id
    // came back.
    GlobalFree(block);
    return id;
}

}  // namespace

namespace {

// The administrator's stored password, asked before the upgrade changes anything.
std::optional<std::string>& AskedAdministrator() {
    static std::optional<std::string> askedAdministrator;
    return askedAdministrator;
}

// The characters are overwritten before the reset, which by itself would release the string
// without clearing it.
void Wipe(std::optional<std::string>& secret) {
    if (secret) {
        std::fill(secret->begin(), secret->end(), '\0');
        secret.reset();
    }
}

// The stored form of the password the prompt gives; none when it is refused.
std::optional<std::string> AskStoredAdministratorPassword(HWND hwnd, const std::string& name) {
    std::string password;
    std::optional<std::string> stored;
    // An empty password counts as a refusal, just like a prompt that fails, and both end in the
    // message below.
    if (tq::PromptAdminPassword(hwnd, password) && !tq::PasswordIsEmpty(password)) {
        stored = tq::HashUserPassword(password);
    } else {
        tq::DbSetTextVariable("@USERNAME", name);
        tq::AppendUpgradeMessage(hwnd, IDS_ADMIN_NO_PASSWORD);
    }
    // The typed password is blanked on both paths; only its stored form leaves the function.
    std::fill(password.begin(), password.end(), '\0');
    return stored;
}

}  // namespace

namespace tq {

// Any earlier answer is wiped first, so a refused prompt cannot leave an old password in force.
// The result is held until CreatePredefinedAdministrator takes it or ForgetAdministratorPassword
// wipes it.
bool AskAdministratorPasswordAhead(HWND hwnd) {
    Wipe(AskedAdministrator());
    auto name = DbLoadString(IDS_ADMIN_NAME);
    if (!name) {
        return false;
    }
    AskedAdministrator() = AskStoredAdministratorPassword(hwnd, *name);
    return AskedAdministrator().has_value();
}

void ForgetAdministratorPassword() {
    Wipe(AskedAdministrator());
}

}  // namespace tq

BOOL CreatePredefinedAdministrator(HWND hwnd) {
    auto name = tq::DbLoadString(IDS_ADMIN_NAME);
    auto longName = tq::DbLoadString(IDS_ADMIN_LONG_NAME);
    if (!name) {
        return FALSE;
    }
    std::optional<std::string> stored = std::move(AskedAdministrator());
    // Moving from an optional leaves it engaged with a moved-from string. Without this reset a
    // second call would find a value there and skip the prompt.
    AskedAdministrator().reset();
    // Nothing was asked ahead, or the answer has been used already, so the prompt comes now.
    if (!stored) {
        stored = AskStoredAdministratorPassword(hwnd, *name);
    }
    if (!stored) {
        return FALSE;
    }
    std::int32_t level = kLevelAdmin;
    DbCursor cursor = AllocateCursor(hwnd);
    // The binding and the execution stay in one expression because the temporary string made by
    // value_or lives only until its end. Split into separate statements, the bound pointer for the
    // long name would dangle when the cursor runs.
    bool ok =
        cursor &&
        PrepareCursorText(
            cursor, "INSERT INTO QEUS(QEUS,NAME,PSWD,LEVL,LNAM,LABL,LCKD) VALUES(100,:1,:2,:3,:4,:5,0)") &&
        BindParamString(cursor, 1, name->c_str(), 30) && BindParamString(cursor, 2, stored->c_str(), 30) &&
        BindParamLong(cursor, 3, &level) && BindParamString(cursor, 4, longName.value_or("").c_str(), 80) &&
        BindParamString(cursor, 5, "", 80) && ExecuteCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    // The stored form is blanked only after the insert has run, since the cursor was bound to its
    // characters.
    std::fill(stored->begin(), stored->end(), '\0');
    // The administrator took id 100, so the USER counter starts at 101, the next free one. Both
    // inserts must succeed before the step is committed.
    ok = ok && ExecuteSqlText(hwnd, "INSERT INTO SEQN(SEQN,CMPT) VALUES('USER',101)");
    if (!ok) {
        tq::RollbackUpgradeStep(hwnd);
        return FALSE;
    }
    return tq::CommitUpgradeStep(hwnd);
}

BOOL SetCreatorToAdministrator(HWND hwnd, const char* table) {
    // A table name cannot be a bound parameter, so it is joined into the text as given. There is
    // no WHERE clause, so every row of the table gets the administrator in both columns.
    std::string sql = std::string("UPDATE ") + table + " SET CUSR=" + std::to_string(kAdministratorId) +
                      ",MUSR=" + std::to_string(kAdministratorId);
    return ExecuteSqlText(hwnd, sql.c_str());
}

BOOL MigrateProcedureTable(HWND hwnd) {
    // The two column lists are matched by position: PROC goes into PRCD and TEXT into TXTS, while
    // LABL and FUNC keep their names.
    return MoveTable(hwnd, "MPDPROC", IDS_UPGRADE_RETRIEVING,
                     "INSERT INTO MPDPRCD(PRCD,LABL,TXTS,FUNC) SELECT PROC,LABL,TEXT,FUNC FROM MPDPROC", 0);
}

BOOL MigrateTextTable(HWND hwnd) {
    return MoveTable(hwnd, "TEXT", IDS_UPGRADE_RETRIEVING, nullptr, IDS_SQL_MIGRATE_TEXT);
}

BOOL MigrateViewTable(HWND hwnd) {
    return MoveTable(hwnd, "MPDVIEW", IDS_UPGRADE_RETRIEVING, nullptr, IDS_SQL_MIGRATE_VIEW);
}

BOOL MigrateBlobTable(HWND hwnd) {
    return MoveTable(hwnd, "BLOB", IDS_UPGRADE_RETRIEVING, nullptr, IDS_SQL_MIGRATE_BLOB);
}

BOOL MergeBinaryTable(HWND hwnd) {
    return MoveTable(hwnd, "BINR", IDS_UPGRADE_MERGING_BINARY, nullptr, IDS_SQL_MERGE_BINR);
}

BOOL CopyColumnValues(HWND hwnd, const char* table, const char* oldColumn, const char* newColumn) {
    // A missing old column means there is nothing to copy, which counts as success.
    if (!DictionaryColumnExists(hwnd, table, oldColumn)) {
        return TRUE;
    }
    tq::DbSetTextVariable("@TABLNAME", table);
    tq::DbSetTextVariable("@OLDCOLN", oldColumn);
    tq::DbSetTextVariable("@NEWCOLN", newColumn);
    return ExecuteSqlById(hwnd, IDS_SQL_COPY_COLUMN);
}

// Works in three passes: it collects the OPTS values that are not blank, writes each as a long
// text, then stores the new ids in OPTT of the matching rows. The first failure stops the
// remaining work and gives FALSE, without a rollback here.
BOOL ConvertOptionsToLongText(HWND hwnd, const char* table, const char* keyColumn) {
    tq::DbSetTextVariable("@TABLNAME", table);
    tq::AppendUpgradeMessage(hwnd, IDS_UPGRADE_RETRIEVING_OPTIONS);
    // Decided once for the whole table, so all its texts go to the same store.
    bool newerStore = DictionaryTableExists(hwnd, "BLBJ");
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;  // key, long text
    std::string select = std::string("SELECT ") + keyColumn + ",OPTS FROM " + table;
    // Serves first as the fetch target and later as the bound key of the update; the reading
    // cursor is closed before the second use.
    std::int32_t key = 0;
    char text[kOptionsLength + 1] = {};
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && ExecuteSqlTextOnCursor(hwnd, cursor, select.c_str()) &&
              BindColumnLong(cursor, 1, &key) && BindColumnString(cursor, 2, text, sizeof text);
    // Every row is read before any text is written: the long-text writes use the connection
    // too, and some drivers end an open result when another statement runs.
    std::vector<std::pair<std::int32_t, std::string>> rows;
    while (ok && FetchCursor(hwnd, cursor)) {
        std::string value(text);
        // Trailing blanks are cut, so "AB  " is kept as "AB". A value of blanks alone becomes
        // empty and is skipped, which leaves that row's OPTT as it was.
        while (!value.empty() && value.back() == ' ') {
            value.pop_back();
        }
        if (!value.empty()) {
            rows.emplace_back(key, std::move(value));
        }
        // Cleared so that nothing of this row's text can remain in the buffer for the next.
        std::memset(text, 0, sizeof text);
    }
    // The loop ends on an error as well as after the last row, and status 1 tells that the rows
    // simply ran out. It is read before the close, which sets a status of its own.
    ok = ok && GetLastDbStatus() == 1;
    if (cursor) {
        CloseCursor(cursor);
    }
    for (std::size_t i = 0; ok && i < rows.size(); ++i) {
        // An id of 0 means the text was not stored, so no pair is kept and the updates below do
        // not run.
        std::int32_t id = WriteLongText(hwnd, rows[i].second, newerStore);
        if (id != 0) {
            pairs.emplace_back(rows[i].first, id);
        } else {
            ok = false;
        }
    }
    std::string update = std::string("UPDATE ") + table + " SET OPTT=:1 WHERE " + keyColumn + "=:2";
    std::int32_t textId = 0;
    DbCursor writer = ok ? AllocateCursor(hwnd) : 0;
    ok = ok && writer && PrepareCursorText(writer, update.c_str()) && BindParamLong(writer, 1, &textId) &&
         BindParamLong(writer, 2, &key);
    // The update is prepared once; each round only changes the two bound variables and executes it
    // again.
    for (std::size_t i = 0; ok && i < pairs.size(); ++i) {
        key = pairs[i].first;
        textId = pairs[i].second;
        ok = ExecuteCursor(hwnd, writer);
    }
    if (writer) {
        CloseCursor(writer);
    }
    return ok;
}

// The cursor API over the current connection: cursor slots, the cache of closed statements,
// preparing string resources, executing, fetching, binding and ending transactions. Slots sit
// in a deque so their addresses stay put, and a closed cursor is parked with its prepared
// statement, so the next open of the same statement reuses it instead of preparing again.

#include "dictionary_db/cursor.h"

#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/statement_cache.h"
#include "platform/kernel/ascii_case.h"
#include "resources/database_ids.h"

namespace {

// What the driver manager answers for a handle it does not know.
constexpr std::int16_t kInvalidHandleCode = -2;

struct CallbackEntry {
    TransactionEndCallback callback;
    DbConnection* connection;
};
constexpr int kMaxCallbacks = 30;

// Used on the one UI thread only; tests start over with tq::ResetCursorState().
struct CursorState {
    // A deque keeps slot addresses stable while new slots are added.
    std::deque<DbCursorSlot>* slots = nullptr;
    CallbackEntry callbacks[kMaxCallbacks];
    int callbackCount = 0;
    int runs = 0;    // runs holding the transaction (RunHoldsTransaction)
    int inHand = 0;  // calls in the middle of a statement or of the end (TransactionInHand)
};

CursorState& State() {
    static CursorState state;
    return state;
}

// A cursor parked in the statement cache was closed by its caller: the next open of the
// same statement hands it out again, with its own bindings. The slot carries the mark, set and
// cleared with the cache entry's use, so that every fetch need not search the cache for it.
bool IsParked(const DbCursorSlot& slot) {
    return slot.parked != 0;
}

void ReportNotOpen(DbCursor cursor) {
    tq::DbSetTextVariable("@CURSOR", std::to_string(cursor));
    std::string text = tq::DbLoadExpandedString(IDS_CURSOR_NOT_OPEN).value_or("Cursor not open");
    // The slot's connection may be gone with the cursor; the error belongs to the current one.
    tq::ReportDbFailure(nullptr, GetCurrentDbConnection(), kInvalidHandleCode, text);
}

// The slot of a cursor its caller holds open. A freed or closed cursor is refused and
// reported, so that no operation reaches a dropped statement, or binds buffers into a cached
// statement that the next caller of the same text would fetch into. Cursor 0 is the result
// of an open that failed and reported already.
DbCursorSlot* OpenSlot(DbCursor cursor) {
    DbCursorSlot* slot = GetCursorSlot(cursor);
    if (slot && slot->inUse && slot->statement && slot->driver && !IsParked(*slot)) {
        return slot;
    }
    if (cursor != 0) {
        ReportNotOpen(cursor);
    }
    return nullptr;
}

DbDriverTable* DriverOf(DbCursorSlot* slot) {
    return slot ? slot->driver : nullptr;
}

void SetStatus(DbConnection* c, int status) {
    if (c) {
        c->lastStatus = status;
        c->lastReturnCode = 0;
        c->lastMessage[0] = '\0';
    }
}

DbConnection* ConnectionOf(DbCursor cursor) {
    DbCursorSlot* slot = GetCursorSlot(cursor);
    return slot && slot->connection ? slot->connection : GetCurrentDbConnection();
}

// Closes a cursor whose open failed, keeping the failure's status for the caller: the close
// reports success of its own, and callers test the status for a missing table.
void CloseAfterFailure(DbCursor cursor) {
    DbConnection* c = ConnectionOf(cursor);
    if (c == nullptr) {
        CloseCursor(cursor);
        return;
    }
    std::int32_t status = c->lastStatus, code = c->lastReturnCode;
    char message[kDbMessageSize];
    std::memcpy(message, c->lastMessage, sizeof message);
    CloseCursor(cursor);
    c->lastStatus = status;
    c->lastReturnCode = code;
    std::memcpy(c->lastMessage, message, sizeof message);
}

BOOL PrepareLoaded(DbCursor cursor, UINT stringId) {
    auto text = tq::DbLoadExpandedString(stringId);
    if (!text) {
        SetStatus(ConnectionOf(cursor), -1);
        return FALSE;
    }
    return PrepareCursorText(cursor, text->c_str());
}

// The cached statement's cursor, now in use; 0 when there is none or it is in use.
DbCursor TakeCachedStatement(StatementCacheEntry* cached) {
    if (cached == nullptr || (cached->flags & kCacheEntryInUse) != 0) {
        return 0;
    }
    cached->flags |= kCacheEntryInUse;
    if (DbCursorSlot* slot = GetCursorSlot(cached->cursor)) {
        slot->parked = 0;
    }
    return cached->cursor;
}

// Keeps a prepared cursor in the cache, in use, under its string id or its own text (which
// the entry then owns); false when no entry could be made.
bool KeepPreparedStatement(DbConnection* c, DbCursor cursor, UINT stringId, char* text) {
    StatementCacheEntry* entry = NewStatementCacheEntry();
    if (entry == nullptr) {
        return false;
    }
    entry->flags = kCacheEntryValid | kCacheEntryInUse;
    entry->cursor = cursor;
    entry->stringId = stringId;
    entry->connection = c;
    entry->text = text;
    return true;
}

// A statement about to run joins the open transaction (or opens one): a write makes it a
// transaction that only its owner may end.
void NoteTransactionUse(DbConnection* c, bool readsOnly) {
    if (c != nullptr && c->transactionUse != kTransactionWrites) {
        c->transactionUse = readsOnly ? kTransactionReads : kTransactionWrites;
    }
}

// A cursor of the connection that a caller holds open (its statement may still have rows).
// The connection's own cursor is not one: it is freed with every transaction's end.
bool HasOpenCursor(const DbConnection* c) {
    for (std::size_t i = 1; i < State().slots->size(); ++i) {
        const DbCursorSlot& slot = (*State().slots)[i];
        const auto cursor = static_cast<DbCursor>(i);
        if (slot.inUse && slot.connection == c && cursor != c->ownCursor && !IsParked(slot)) {
            return true;
        }
    }
    return false;
}

bool HasTransactionEndCallback(const DbConnection* c) {
    for (int i = 0; i < State().callbackCount; ++i) {
        if (State().callbacks[i].connection == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace tq {

bool StatementOnlyReads(const char* sql) {
    if (sql == nullptr) {
        return false;
    }
    const std::string text = AsciiLower(sql);
    const std::size_t start = text.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos || text.compare(start, 6, "select") != 0) {
        return false;
    }
    // A query may still lock rows (FOR UPDATE, FOR SHARE), take an advisory lock, draw from a
    // sequence or make a table; any such word, even in a name, counts it as a write.
    for (const char* word : {"update", "share", "lock", "into", "nextval", "setval"}) {
        if (text.find(word) != std::string::npos) {
            return false;
        }
    }
    return true;
}

bool EndReadTransaction(HWND hwnd) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr || !c->connected || c->transactionUse != kTransactionReads || State().runs > 0 ||
        State().inHand > 0 || State().slots == nullptr || HasOpenCursor(c) || HasTransactionEndCallback(c)) {
        return false;
    }
    return RollbackTransaction(hwnd) != FALSE;
}

bool DictionaryConnectionAlive(HWND hwnd) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr || !c->connected) {
        return false;
    }
    if (!c->lost && DbTakesConcurrentWriters() && c->transactionUse == kTransactionUnused &&
        State().runs == 0 && State().inHand == 0 && State().slots != nullptr && !HasOpenCursor(c) &&
        !HasTransactionEndCallback(c)) {
        const std::uint32_t flags = SetDbErrorDisplayMode(0);
        ExecuteSqlText(hwnd, "SELECT 1");
        RollbackTransaction(hwnd);
        SetDbErrorDisplayMode(flags);
    }
    return !c->lost;
}

RunHoldsTransaction::RunHoldsTransaction() {
    ++State().runs;
}

RunHoldsTransaction::~RunHoldsTransaction() {
    --State().runs;
}

TransactionInHand::TransactionInHand() {
    ++State().inHand;
}

TransactionInHand::~TransactionInHand() {
    --State().inHand;
}

bool CreateCursorSlots() {
    if (State().slots == nullptr) {
        State().slots = new std::deque<DbCursorSlot>(1, DbCursorSlot{});
    }
    return true;
}

void DestroyCursorSlots() {
    if (State().slots == nullptr) {
        return;
    }
    for (std::size_t i = 1; i < State().slots->size(); ++i) {
        DbCursorSlot& slot = (*State().slots)[i];
        if (slot.inUse && slot.driver && slot.driver->FreeStmt) {
            slot.driver->FreeStmt(&slot);
        }
        slot.inUse = 0;
    }
    delete State().slots;
    State().slots = nullptr;
}

void FreeCursorsOf(DbConnection* connection) {
    if (State().slots == nullptr || connection == nullptr) {
        return;
    }
    for (std::size_t i = 1; i < State().slots->size(); ++i) {
        DbCursorSlot& slot = (*State().slots)[i];
        if (slot.inUse && slot.connection == connection) {
            FreeCursor(static_cast<DbCursor>(i));
        }
    }
}

void ResetTransactionEndCallbacks() {
    State().callbackCount = 0;
}

void ResetCursorState() {
    DestroyCursorSlots();
    State() = {};
}

int TransactionEndCallbackCount() {
    return State().callbackCount;
}

}  // namespace tq

DbCursorSlot* GetCursorSlot(DbCursor cursor) {
    if (State().slots == nullptr || cursor <= 0 ||
        static_cast<std::size_t>(cursor) >= State().slots->size()) {
        return nullptr;
    }
    return &(*State().slots)[static_cast<std::size_t>(cursor)];
}

DbCursor NewCursor(HWND hwnd, DbConnection* c) {
    if (State().slots == nullptr || c == nullptr || c->driver == nullptr) {
        return 0;
    }
    std::size_t index = 1;
    while (index < State().slots->size() && (*State().slots)[index].inUse) {
        ++index;
    }
    if (index == State().slots->size()) {
        State().slots->push_back(DbCursorSlot{});
    }
    DbCursorSlot& slot = (*State().slots)[index];
    slot = DbCursorSlot{};
    if (!c->driver->AllocStmt(hwnd, c, &slot)) {
        return 0;
    }
    slot.driver = c->driver;
    slot.inUse = 1;
    return static_cast<DbCursor>(index);
}

DbCursor AllocateCursor(HWND hwnd) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return 0;
    }
    return c->singleStatement ? GetConnectionCursor(hwnd, c) : NewCursor(hwnd, c);
}

DbCursor GetConnectionCursor(HWND hwnd, DbConnection* c) {
    if (c->ownCursor == 0) {
        c->ownCursor = NewCursor(hwnd, c);
    }
    return c->ownCursor;
}

void FreeConnectionCursor(HWND, DbConnection* c) {
    if (c && c->ownCursor) {
        FreeCursor(c->ownCursor);
        c->ownCursor = 0;
    }
}

DbCursor GetNamedCursor(HWND hwnd, const char* name) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return 0;
    }
    if (!c->singleStatement) {
        return NewCursor(hwnd, c);
    }
    for (int i = 0; i < c->namedCursorCount; ++i) {
        if (std::strcmp(c->namedCursorNames[i], name) == 0) {
            return c->namedCursors[i];
        }
    }
    if (c->namedCursorCount >= kDbNamedCursorMax) {
        return 0;
    }
    DbCursor cursor = NewCursor(hwnd, c);
    if (cursor) {
        int i = c->namedCursorCount++;
        c->namedCursors[i] = cursor;
        std::strncpy(c->namedCursorNames[i], name, sizeof c->namedCursorNames[i] - 1);
        c->namedCursorNames[i][sizeof c->namedCursorNames[i] - 1] = '\0';
    }
    return cursor;
}

void FreeNamedCursors(HWND, DbConnection* c) {
    if (c == nullptr || !c->singleStatement) {
        return;
    }
    for (int i = 0; i < c->namedCursorCount; ++i) {
        FreeCursor(c->namedCursors[i]);
        c->namedCursors[i] = 0;
    }
    c->namedCursorCount = 0;
}

BOOL FreeCursor(DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    if (slot == nullptr) {
        return FALSE;
    }
    slot->inUse = 0;
    // The slot goes to the next cursor: a cache entry still naming it would hand that cursor
    // out, or free it, under its new holder.
    ForgetCachedCursor(cursor);
    return slot->driver->FreeStmt(slot);
}

BOOL CloseCursor(DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    if (slot == nullptr) {
        return FALSE;
    }
    DbConnection* c = slot->connection;
    bool single = c && c->singleStatement;
    StatementCacheEntry* entry = single ? nullptr : FindCachedStatementByCursor(cursor);
    if ((entry || single) && slot->driver->CloseStmt) {
        slot->driver->CloseStmt(slot);
    }
    if (single) {
        return TRUE;
    }
    if (entry) {
        entry->flags &= ~kCacheEntryInUse;
        slot->parked = 1;
        return TRUE;
    }
    return FreeCursor(cursor);
}

DbCursor OpenStatementCursor(HWND hwnd, UINT stringId) {
    return OpenNamedStatementCursor(hwnd, stringId, nullptr);
}

DbCursor OpenNamedStatementCursor(HWND hwnd, UINT stringId, const char* name) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return 0;
    }
    if (c->singleStatement) {
        DbCursor cursor = name ? GetNamedCursor(hwnd, name) : AllocateCursor(hwnd);
        if (cursor == 0) {
            return 0;
        }
        auto text = tq::DbLoadExpandedString(stringId);
        if (!text) {
            SetStatus(c, -1);
            return 0;
        }
        if (PrepareCursorText(cursor, text->c_str())) {
            return cursor;
        }
        CloseAfterFailure(cursor);
        return 0;
    }

    if (DbCursor cached = TakeCachedStatement(FindCachedStatement(c, stringId))) {
        return cached;
    }
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return 0;
    }
    if (!PrepareLoaded(cursor, stringId)) {
        CloseAfterFailure(cursor);
        return 0;
    }
    KeepPreparedStatement(c, cursor, stringId, nullptr);
    return cursor;
}

BOOL PrepareCursorById(DbCursor cursor, UINT stringId) {
    return PrepareLoaded(cursor, stringId);
}

namespace tq {

// The clause goes into the text after expansion, in place of two marks the variables hold:
// a template variable keeps at most 160 characters, and a list of ids is often longer.
std::optional<std::string> LoadStatementWithClause(UINT stringId, const char* clause) {
    constexpr char kClauseMark = '\x01', kAndClauseMark = '\x02';
    if (clause) {
        if (!DbSetTextVariable("@CLAUSE", std::string(1, kClauseMark)) ||
            !DbSetTextVariable("@ANDCLAUSE", std::string(1, kAndClauseMark))) {
            return std::nullopt;
        }
    } else {
        DbSetTextVariable("@CLAUSE", "");
        DbSetTextVariable("@ANDCLAUSE", "");
    }
    auto text = DbLoadExpandedString(stringId);
    DbSetTextVariable("@CLAUSE", "");
    DbSetTextVariable("@ANDCLAUSE", "");
    if (!text || clause == nullptr) {
        return text;
    }
    std::string sql;
    sql.reserve(text->size() + std::strlen(clause) + 4);
    for (char ch : *text) {
        if (ch == kClauseMark) {
            sql += clause;
        } else if (ch == kAndClauseMark) {
            sql += "AND ";
            sql += clause;
        } else {
            sql += ch;
        }
    }
    return sql;
}

}  // namespace tq

BOOL PrepareCursorWithClause(DbCursor cursor, UINT stringId, const char* clause) {
    auto sql = tq::LoadStatementWithClause(stringId, clause);
    if (!sql) {
        SetStatus(ConnectionOf(cursor), -1);
        return FALSE;
    }
    return PrepareCursorText(cursor, sql->c_str());
}

DbCursor OpenTextStatementCursor(HWND hwnd, const char* sql) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr || sql == nullptr) {
        return 0;
    }
    if (!c->singleStatement) {
        if (DbCursor cached = TakeCachedStatement(FindCachedStatementByText(c, sql))) {
            return cached;
        }
    }
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return 0;
    }
    if (!PrepareCursorText(cursor, sql)) {
        CloseAfterFailure(cursor);
        return 0;
    }
    if (c->singleStatement) {
        return cursor;
    }
    const std::size_t size = std::strlen(sql) + 1;
    char* text = new (std::nothrow) char[size];
    if (text != nullptr) {
        std::memcpy(text, sql, size);
    }
    if (text == nullptr || !KeepPreparedStatement(c, cursor, 0, text)) {
        delete[] text;  // not kept: the close frees the cursor
    }
    return cursor;
}

BOOL PrepareCursorText(DbCursor cursor, const char* sql) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    if (d == nullptr) {
        return FALSE;
    }
    slot->readsOnly = tq::StatementOnlyReads(sql) ? 1 : 0;
    return d->Prepare(slot, sql);
}

BOOL ExecuteCursor(HWND hwnd, DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    if (d == nullptr) {
        return FALSE;
    }
    NoteTransactionUse(slot->connection, slot->readsOnly != 0);
    return d->Execute(hwnd, slot);
}

BOOL ExecuteSqlTextOnCursor(HWND hwnd, DbCursor cursor, const char* sql) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    if (sql == nullptr || d == nullptr) {
        return FALSE;
    }
    NoteTransactionUse(slot->connection, tq::StatementOnlyReads(sql));
    if (d->ExecDirect) {
        return d->ExecDirect(hwnd, slot, sql);
    }
    return d->Prepare(slot, sql) && d->Execute(hwnd, slot);
}

BOOL ExecuteSqlByIdOnCursor(HWND hwnd, DbCursor cursor, UINT stringId) {
    auto text = tq::DbLoadString(stringId);
    if (!text) {
        SetStatus(ConnectionOf(cursor), -1);
        return FALSE;
    }
    return ExecuteSqlTextOnCursor(hwnd, cursor, text->c_str());
}

BOOL ExecuteSqlText(HWND hwnd, const char* sql) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return FALSE;
    }
    return ExecuteSqlTextOnCursor(hwnd, GetConnectionCursor(hwnd, c), sql);
}

BOOL ExecuteSqlById(HWND hwnd, UINT stringId) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return FALSE;
    }
    auto text = tq::DbLoadExpandedString(stringId);
    if (!text) {
        SetStatus(c, -1);
        return FALSE;
    }
    return ExecuteSqlText(hwnd, text->c_str());
}

BOOL FetchCursor(HWND hwnd, DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    return d && d->Fetch(hwnd, slot);
}

std::int32_t GetCursorRowCount(HWND hwnd, DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    return d ? d->RowCount(hwnd, slot) : 0;
}

int GetResultColumnCount(DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    return d ? d->NumResultCols(slot) : 0;
}

BOOL DescribeResultColumn(DbCursor cursor, int column, int* kind, long* length, long* length2, int* scale,
                          char* name, int nameSize) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    return d && d->DescribeCol(slot, column, kind, length, length2, scale, name, nameSize);
}

int GetParameterCount(DbCursor cursor) {
    DbCursorSlot* slot = OpenSlot(cursor);
    DbDriverTable* d = DriverOf(slot);
    return d ? d->NumParams(slot) : 0;
}

BOOL BindColumnString(DbCursor cursor, int column, char* buffer, long size) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindColString(slot, column, buffer, size);
}

BOOL BindColumnLong(DbCursor cursor, int column, std::int32_t* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindColLong(slot, column, value);
}

BOOL BindColumnShort(DbCursor cursor, int column, std::int16_t* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindColShort(slot, column, value);
}

BOOL BindColumnTimestamp(DbCursor cursor, int column, DbTimestamp* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindColTimestamp(slot, column, value);
}

BOOL BindParamString(DbCursor cursor, int number, const char* text, long length) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindParString(slot, number, text, length);
}

BOOL BindParamText(DbCursor cursor, int number, const char* text) {
    return BindParamString(cursor, number, text, 0);
}

BOOL BindParamLong(DbCursor cursor, int number, std::int32_t* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindParLong(slot, number, value);
}

BOOL BindParamShort(DbCursor cursor, int number, std::int16_t* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindParShort(slot, number, value);
}

BOOL BindParamTimestamp(DbCursor cursor, int number, DbTimestamp* value) {
    DbCursorSlot* slot = OpenSlot(cursor);
    return slot && slot->driver->BindParTimestamp(slot, number, value);
}

// ---- transactions ----

BOOL RegisterTransactionEndCallback(TransactionEndCallback callback) {
    DbConnection* c = GetCurrentDbConnection();
    for (int i = 0; i < State().callbackCount; ++i) {
        if (State().callbacks[i].callback == callback && State().callbacks[i].connection == c) {
            return TRUE;
        }
    }
    if (State().callbackCount >= kMaxCallbacks) {
        return FALSE;
    }
    State().callbacks[State().callbackCount++] = {callback, c};
    return TRUE;
}

BOOL RunTransactionEndCallbacks(HWND hwnd, DbConnection* connection, int code) {
    BOOL result = TRUE;
    // A callback may register another; only the entries present at the start are walked.
    int count = State().callbackCount;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        CallbackEntry e = State().callbacks[i];
        if (e.connection == connection) {
            if (!e.callback(hwnd, code)) {
                result = FALSE;
            }
        } else {
            State().callbacks[kept++] = e;
        }
    }
    for (int i = count; i < State().callbackCount; ++i) {
        State().callbacks[kept++] = State().callbacks[i];
    }
    State().callbackCount = kept;
    return result;
}

BOOL CommitOnDriver(DbConnection* c, DbCursorSlot* slot) {
    if (c == nullptr || (c->singleStatement && !c->manualCommit)) {
        return FALSE;
    }
    return c->driver->Commit(c, c->driver->perStatementTransactions ? slot : nullptr);
}

BOOL RollbackOnDriver(DbConnection* c, DbCursorSlot* slot) {
    if (c == nullptr || (c->singleStatement && !c->manualCommit)) {
        return FALSE;
    }
    return c->driver->Rollback(c, c->driver->perStatementTransactions ? slot : nullptr);
}

namespace {

BOOL EndNamedCursors(HWND hwnd, DbConnection* c, bool commit) {
    if (!c->singleStatement) {
        return TRUE;
    }
    BOOL result = TRUE;
    for (int i = 0; i < c->namedCursorCount; ++i) {
        DbCursorSlot* slot = GetCursorSlot(c->namedCursors[i]);
        BOOL ok = commit ? CommitOnDriver(c, slot) : RollbackOnDriver(c, slot);
        if (!ok) {
            result = FALSE;
        }
    }
    FreeNamedCursors(hwnd, c);
    return result;
}

BOOL EndOnDriver(HWND hwnd, DbConnection* c, bool commit) {
    RunTransactionEndCallbacks(hwnd, c, commit ? 1 : 2);
    if (!c->singleStatement) {
        FlushStatementCache(hwnd, c);
    }
    if (c->driver->perStatementTransactions) {
        DbCursor own = GetConnectionCursor(hwnd, c);
        BOOL result;
        if (own) {
            DbCursorSlot* slot = GetCursorSlot(own);
            result = commit ? CommitOnDriver(c, slot) : RollbackOnDriver(c, slot);
        } else {
            result = commit ? TRUE : FALSE;
        }
        if (c->singleStatement && !EndNamedCursors(hwnd, c, commit)) {
            result = FALSE;
        }
        FreeConnectionCursor(hwnd, c);
        return result;
    }
    FreeConnectionCursor(hwnd, c);
    if (c->singleStatement) {
        FreeNamedCursors(hwnd, c);
    }
    return commit ? CommitOnDriver(c, nullptr) : RollbackOnDriver(c, nullptr);
}

BOOL EndTransaction(HWND hwnd, bool commit) {
    DbConnection* c = GetCurrentDbConnection();
    if (c == nullptr) {
        return FALSE;
    }
    BOOL ended;
    {
        // A box shown on the way (an error, a wait) must not end the transaction being ended.
        const tq::TransactionInHand inHand;
        ended = EndOnDriver(hwnd, c, commit);
    }
    // A commit that failed (another session's lock waited out) leaves the transaction open.
    if (ended || !commit) {
        c->transactionUse = kTransactionUnused;
    }
    return ended;
}

}  // namespace

BOOL CommitNamedCursors(HWND hwnd, DbConnection* c) {
    return EndNamedCursors(hwnd, c, true);
}
BOOL RollbackNamedCursors(HWND hwnd, DbConnection* c) {
    return EndNamedCursors(hwnd, c, false);
}

BOOL CommitTransaction(HWND hwnd) {
    return EndTransaction(hwnd, true);
}
BOOL RollbackTransaction(HWND hwnd) {
    return EndTransaction(hwnd, false);
}

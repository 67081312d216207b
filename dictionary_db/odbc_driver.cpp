// The ODBC driver's slots: connections, transactions, statements, bindings and the native
// type information, each a thin step over the ODBC calls. Every call's status and message is
// kept on its connection and shown by the connection's display flags, so callers test one
// return value and the user sees the database's own message.

#include "dictionary_db/odbc_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/data_source_dialog.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/statement_cache.h"
#include "foundation/date_time.h"
#include "platform/kernel/ascii_case.h"
#include "platform/windows.h"
#include "resources/database_ids.h"

namespace odbc = tq::odbc;

namespace {

// A freed cursor's statement handle, closed and cleared, kept for the next cursor of its
// connection: allocating a handle costs the driver manager and the driver far more than a
// statement, and a run frees and allocates cursors by the hundred.
struct ParkedStatement {
    odbc::Handle dbc;
    odbc::Statement* stmt;
};
constexpr std::size_t kParkedStatementMax = 32;

// Used on the one UI thread only; tests start over with tq::ResetOdbcDriverState().
struct OdbcDriverState {
    odbc::Handle env = nullptr;
    bool loaded = false;
    struct {
        std::string name, driver, database;
    } route;
    bool failRecovery = false;  // tests: the transaction after a failed rollback is not begun
};

// On the heap and never destroyed, as the cursor slots are: a statement parked when the
// process ends is still reachable then, not a leak.
std::vector<ParkedStatement>& Parked() {
    static auto* parked = new std::vector<ParkedStatement>();
    return *parked;
}

OdbcDriverState& State() {
    static OdbcDriverState state;
    return state;
}

odbc::Statement* Stmt(DbCursorSlot* slot) {
    return static_cast<odbc::Statement*>(slot->statement);
}

void CopyCut(char* out, const char* in, std::size_t max) {
    std::size_t n = in ? std::min(std::strlen(in), max) : 0;
    std::memcpy(out, in ? in : "", n);
    out[n] = '\0';
}

bool IsSqlServerFamilyName(const std::string& name) {
    return tq::EndsWithNoCase(name, "SQL SERVER") || tq::EndsWithNoCase(name, "VORTAX");
}

bool IsSqlite(odbc::Handle dbc) {
    std::string name;
    return odbc::GetDbmsName(dbc, name, 64) == odbc::kSuccess && tq::EqualsNoCase(name, "SQLite");
}

// An embedded SQLite dictionary maps its file, so that what a run reads comes from the map
// rather than from pages copied in, and keeps up to 64 MB of pages: those a run writes stay
// until it commits, about 20 MB for a new model of 100,000 objects, where SQLite's own 2 MB
// spilt them to the file mid-run and read them back. Written pages stay after the run, up to
// the cache's size, so the size bounds what a session keeps: with 256 MB no run went faster.
// Set while the connection is still in autocommit, where SQLite accepts both; a driver that
// refuses them only runs slower.
void SizeSqliteCache(odbc::Handle dbc) {
    if (!IsSqlite(dbc)) {
        return;
    }
    odbc::Statement* stmt = nullptr;
    if (!odbc::Succeeded(odbc::AllocStmt(dbc, &stmt))) {
        return;
    }
    for (const char* sql : {"PRAGMA cache_size=-65536", "PRAGMA mmap_size=1073741824"}) {
        odbc::ExecDirect(stmt, sql);
        odbc::CloseCursor(stmt);
    }
    odbc::DropStmt(stmt);
}

// A PostgreSQL server sorts and hashes in 4 MB by default: a run's statements over a whole
// model (a class's rows joined to their objects, in their order) outgrew that from a few
// thousand tables on and went through temporary files, which cost more than the reading. The
// session may use 64 MB for each; a server that refuses the setting only runs slower.
void SizePostgresWorkMemory(odbc::Handle dbc) {
    std::string name;
    if (odbc::GetDbmsName(dbc, name, 64) != odbc::kSuccess || !tq::EqualsNoCase(name, "PostgreSQL")) {
        return;
    }
    odbc::Statement* stmt = nullptr;
    if (!odbc::Succeeded(odbc::AllocStmt(dbc, &stmt))) {
        return;
    }
    odbc::ExecDirect(stmt, "SET work_mem='64MB'");
    odbc::CloseCursor(stmt);
    odbc::DropStmt(stmt);
}

// SQLite's driver waits for another connection's lock on the file for as long as its data
// source's "Timeout" says (100 s unless set), the program frozen and silent meanwhile. Here it
// waits only a moment and fails "busy", and the program's own wait takes over: told, bounded
// and cancellable. Only the driver's connection string carries the setting, so the connection
// is made again with it; where that fails, the first one stays.
constexpr const char* kSqliteBriefBusyWait = "Timeout=200";

odbc::Handle ReconnectWaitingBriefly(odbc::Handle dbc, bool routed, const char* dataSource) {
    odbc::Handle brief = nullptr;
    if (!odbc::Succeeded(odbc::AllocConnect(State().env, &brief))) {
        return dbc;
    }
    const auto& route = State().route;
    const short rc = routed ? odbc::DriverConnect(brief, route.driver, route.database, kSqliteBriefBusyWait)
                            : odbc::DataSourceConnect(brief, dataSource, kSqliteBriefBusyWait);
    if (!odbc::Succeeded(rc)) {
        odbc::FreeConnect(brief);
        return dbc;
    }
    odbc::Disconnect(dbc);
    odbc::FreeConnect(dbc);
    return brief;
}

BOOL Report(DbConnection* c, DbCursorSlot* slot, short rc, HWND hwnd = nullptr) {
    return ReportSqlResult(hwnd, c, slot, static_cast<std::int16_t>(rc));
}

DbConnection* SlotConnection(DbCursorSlot* slot) {
    return slot ? slot->connection : nullptr;
}

void ShowLines(HWND hwnd, UINT headerId, const char* message) {
    if (auto header = tq::DbLoadString(headerId)) {
        tq::DbAppendToMessages(hwnd, *header);
    }
    tq::DbAppendToMessages(hwnd, message);
}

void ShowSqlError(HWND hwnd, DbConnection* c, const std::string& message) {
    if (c == nullptr || (c->errorDisplayFlags & kDbShowErrorBox)) {
        std::string caption = tq::DbLoadString(IDS_SQL_ERROR_CAPTION).value_or("SQL Error");
        // The box comes in the middle of the failed call, which still has its statement.
        const tq::TransactionInHand inHand;
        tq::DbShowMessageBox(hwnd, message, caption);
    }
    if (c == nullptr || (c->errorDisplayFlags & kDbShowInMessages)) {
        ShowLines(hwnd, IDS_SQL_ERROR_LINE, message.c_str());
    }
}

// ---- driver slots ----

BOOL OdbcChooseDsn(HWND hwnd, char* name) {
    return RunDataSourceDialog(hwnd, name);
}

DbConnection* OdbcNewConnection(DbDriverTable* driver) {
    auto* c = new DbConnection{};
    c->driver = driver;
    return c;
}

BOOL OdbcFreeConnection(DbConnection* c) {
    delete c->nativeTypes;
    delete c;
    return TRUE;
}

BOOL OdbcConnect(HWND hwnd, DbConnection* c, const char* dataSource, const char* user, const char* password) {
    if (c == nullptr) {
        return FALSE;
    }
    if (c->connected) {
        return TRUE;
    }
    if (!LoadOdbcLibraries(hwnd)) {
        return FALSE;
    }
    c->connectionHandle = nullptr;
    c->ownCursor = 0;
    c->manualCommit = 0;
    c->singleStatement = 0;
    c->namedCursorCount = 0;
    c->lastStatus = 0;
    c->transactionUse = kTransactionUnused;
    c->lost = c->lostTold = c->lockWaitGivenUp = 0;
    c->errorDisplayFlags = kDbShowErrorBox;
    CopyCut(c->dataSourceName, dataSource, 40);
    CopyCut(c->userName, user, 40);

    odbc::Handle dbc = nullptr;
    if (!Report(c, nullptr, odbc::AllocConnect(State().env, &dbc), hwnd)) {
        return FALSE;
    }
    c->connectionHandle = dbc;
    // The values go to the driver as they are: no connect string is built from them, so
    // a ';' in a password cannot add attributes. Tracing is left as the driver manager has it.
    const auto& route = State().route;
    const bool routed = !route.name.empty() && tq::EqualsNoCase(route.name, dataSource ? dataSource : "");
    short rc =
        routed ? odbc::DriverConnect(dbc, route.driver, route.database)
               : odbc::Connect(dbc, dataSource ? dataSource : "", user ? user : "", password ? password : "");
    if (!Report(c, nullptr, rc, hwnd)) {
        odbc::FreeConnect(dbc);
        c->connectionHandle = nullptr;
        return FALSE;
    }
    c->busyIsLockWait = IsSqlite(dbc) ? 1 : 0;
    c->endsTransactionsItself = c->busyIsLockWait;
    if (c->busyIsLockWait) {
        dbc = ReconnectWaitingBriefly(dbc, routed, dataSource ? dataSource : "");
        c->connectionHandle = dbc;
    }
    SizeSqliteCache(dbc);
    SizePostgresWorkMemory(dbc);
    if (!Report(c, nullptr, odbc::SetAutoCommit(dbc, false), hwnd)) {
        odbc::Disconnect(dbc);
        odbc::FreeConnect(dbc);
        c->connectionHandle = nullptr;
        return FALSE;
    }
    c->manualCommit = 1;

    std::uint16_t active = 0;
    if (Report(c, nullptr, odbc::GetActiveStatements(dbc, active), hwnd)) {
        c->singleStatement = active != 0;
    }
    if (!c->singleStatement) {
        std::string name;
        if (odbc::GetDbmsName(dbc, name, 512) == odbc::kSuccess) {
            c->singleStatement = IsSqlServerFamilyName(name);
        }
    }
    c->connected = 1;
    return TRUE;
}

// Before its connection goes: a driver may refuse to disconnect while statements live.
void DropParkedStatements(odbc::Handle dbc) {
    auto& parked = Parked();
    std::erase_if(parked, [dbc](const ParkedStatement& p) {
        if (dbc != nullptr && p.dbc != dbc) {
            return false;
        }
        odbc::DropStmt(p.stmt);
        return true;
    });
}

BOOL OdbcDisconnect(HWND hwnd, DbConnection* c) {
    DropParkedStatements(c->connectionHandle);
    // Work nobody committed is rolled back: some drivers refuse to disconnect inside a
    // transaction and would keep the connection open.
    if (c->manualCommit) {
        Report(c, nullptr, odbc::Transact(State().env, c->connectionHandle, false), hwnd);
    }
    Report(c, nullptr, odbc::Disconnect(c->connectionHandle), hwnd);
    Report(c, nullptr, odbc::FreeConnect(c->connectionHandle), hwnd);
    c->connectionHandle = nullptr;
    c->connected = 0;
    return TRUE;
}

BOOL OdbcHasDsn(DbConnection* c) {
    return c != nullptr;
}

BOOL OdbcDbmsName(DbConnection* c, char* name) {
    std::string text;
    if (odbc::GetDbmsName(c->connectionHandle, text, 30) != odbc::kSuccess) {
        return FALSE;
    }
    CopyCut(name, text.c_str(), 29);
    return TRUE;
}

const char* OdbcDsn(DbConnection* c) {
    return c->dataSourceName;
}
const char* OdbcUser(DbConnection* c) {
    return c->userName;
}

BOOL OdbcSqlServerFamily(DbConnection* c) {
    std::string name;
    if (c == nullptr || odbc::GetDbmsName(c->connectionHandle, name, 100) != odbc::kSuccess) {
        return TRUE;
    }
    return IsSqlServerFamilyName(name);
}

BOOL OdbcLongOpMode(DbConnection*, BOOL) {
    return 0;
}

BOOL OdbcManualCommit(HWND hwnd, DbConnection* c, BOOL flag) {
    if (c == nullptr) {
        return FALSE;
    }
    if ((flag != 0) == (c->manualCommit != 0)) {
        return TRUE;
    }
    return Report(c, nullptr, odbc::SetAutoCommit(c->connectionHandle, flag == 0), hwnd);
}

BOOL OdbcCanCompare(DbConnection* c) {
    return c != nullptr;
}

BOOL OdbcTimeToTs(DbTimestamp* ts, std::uint32_t time) {
    if (!TimeToTimestampFields(ts, time ? time : GetCurrentTimeValue())) {
        return FALSE;
    }
    ts->tsYear = static_cast<std::int16_t>(ts->year);
    ts->tsMonth = static_cast<std::uint16_t>(ts->month);
    ts->tsDay = static_cast<std::uint16_t>(ts->day);
    ts->tsHour = static_cast<std::uint16_t>(ts->hour);
    ts->tsMinute = static_cast<std::uint16_t>(ts->minute);
    ts->tsSecond = static_cast<std::uint16_t>(ts->second);
    ts->tsFraction = static_cast<std::uint32_t>(ts->milliseconds) * 1000000u;
    return TRUE;
}

std::uint32_t OdbcTsToTime(DbTimestamp* ts) {
    ts->year = ts->tsYear, ts->month = ts->tsMonth, ts->day = ts->tsDay;
    ts->hour = ts->tsHour, ts->minute = ts->tsMinute, ts->second = ts->tsSecond;
    ts->milliseconds = static_cast<std::int32_t>(ts->tsFraction / 1000000u);
    return TimestampFieldsToTime(ts);
}

// SQLite rolls a transaction back itself on some failures (a full disk). Its driver, still
// counting the transaction open, then fails the rollback ("no transaction is active") and
// begins no other: every later statement would be kept at once, outside any transaction.
// A transaction begun here is the one the driver counts, and the rollback that follows ends
// both, so that the next statement begins a new one.
short RollBackBegunAgain(DbConnection* c) {
    odbc::Statement* stmt = nullptr;
    if (!State().failRecovery && odbc::Succeeded(odbc::AllocStmt(c->connectionHandle, &stmt))) {
        // Refused where the driver did begin a transaction: the rollback then ends that one.
        odbc::ExecDirect(stmt, "BEGIN");
        odbc::DropStmt(stmt);
    }
    return odbc::Transact(State().env, c->connectionHandle, false);
}

// A connection left outside any transaction would keep every change of the next run at once,
// whatever that run ends with: it is closed, and the user told why.
void CloseOutsideTransactions(HWND hwnd, DbConnection* c) {
    std::string caption = tq::DbLoadString(IDS_SQL_ERROR_CAPTION).value_or("SQL Error");
    std::string text = tq::DbLoadString(IDS_TRANSACTIONS_LOST).value_or("");
    tq::DbShowMessageBox(hwnd, text, caption);
    if (c->errorDisplayFlags & kDbShowInMessages) {
        ShowLines(hwnd, IDS_SQL_ERROR_LINE, text.c_str());
    }
    DropParkedStatements(c->connectionHandle);
    odbc::Disconnect(c->connectionHandle);
    odbc::FreeConnect(c->connectionHandle);
    c->connectionHandle = nullptr;
    c->connected = 0;
}

// A commit on SQLite waits for other connections' reads of the file to end: that wait goes as
// any wait on another user's lock does, and one given up fails the commit without a second word.
BOOL EndTransaction(DbConnection* c, bool commit) {
    // A connection closed for want of transactions has none left to end, nor a box to show.
    if (c == nullptr || c->connectionHandle == nullptr || (c->singleStatement && !c->manualCommit)) {
        return FALSE;
    }
    if (commit) {
        c->lockWaitGivenUp = 0;
    }
    short rc = odbc::Transact(State().env, c->connectionHandle, commit);
    if (!commit && !odbc::Succeeded(rc) && c->endsTransactionsItself) {
        rc = RollBackBegunAgain(c);
        if (!odbc::Succeeded(rc)) {
            Report(c, nullptr, rc);
            CloseOutsideTransactions(nullptr, c);
            return FALSE;
        }
    }
    auto waited = [&] {
        return rc == odbc::kError &&
               odbc::ConnectionWaitedOutLock(c->connectionHandle, c->busyIsLockWait != 0);
    };
    if (!commit || !waited()) {
        return Report(c, nullptr, rc);
    }
    const bool ran = tq::WaitOutRowLocks(nullptr, [&] {
        rc = odbc::Transact(State().env, c->connectionHandle, true);
        return !waited();
    });
    if (ran) {
        return Report(c, nullptr, rc);
    }
    const std::uint32_t flags = c->errorDisplayFlags;
    c->errorDisplayFlags = 0;
    Report(c, nullptr, rc);
    c->errorDisplayFlags = flags;
    c->lockWaitGivenUp = 1;
    return FALSE;
}

BOOL OdbcCommit(DbConnection* c, DbCursorSlot*) {
    return EndTransaction(c, true);
}
BOOL OdbcRollback(DbConnection* c, DbCursorSlot*) {
    return EndTransaction(c, false);
}

BOOL OdbcAllocStmt(HWND hwnd, DbConnection* c, DbCursorSlot* slot) {
    auto& parked = Parked();
    for (auto it = parked.rbegin(); it != parked.rend(); ++it) {
        if (it->dbc == c->connectionHandle) {
            slot->statement = it->stmt;
            slot->connection = c;
            parked.erase(std::next(it).base());
            return TRUE;
        }
    }
    odbc::Statement* stmt = nullptr;
    if (!Report(c, nullptr, odbc::AllocStmt(c->connectionHandle, &stmt), hwnd)) {
        return FALSE;
    }
    slot->statement = stmt;
    slot->connection = c;
    return TRUE;
}

BOOL OdbcFreeStmt(DbCursorSlot* slot) {
    DbConnection* c = SlotConnection(slot);
    odbc::Statement* stmt = Stmt(slot);
    if (c != nullptr && c->connected && stmt != nullptr && Parked().size() < kParkedStatementMax &&
        odbc::Succeeded(odbc::CloseCursor(stmt)) && odbc::Succeeded(odbc::Unbind(stmt)) &&
        odbc::Succeeded(odbc::ResetParams(stmt))) {
        Parked().push_back({c->connectionHandle, stmt});
        slot->statement = nullptr;
        return TRUE;
    }
    // The handle is gone whatever the answer, so no diagnostic can be read from it.
    short rc = odbc::DropStmt(stmt);
    slot->statement = nullptr;
    return Report(SlotConnection(slot), nullptr, rc);
}

BOOL OdbcCloseStmt(DbCursorSlot* slot) {
    DbConnection* c = SlotConnection(slot);
    return Report(c, slot, odbc::CloseCursor(Stmt(slot))) && Report(c, slot, odbc::Unbind(Stmt(slot))) &&
           Report(c, slot, odbc::ResetParams(Stmt(slot)));
}

BOOL OdbcPrepare(DbCursorSlot* slot, const char* sql) {
    if (slot == nullptr || sql == nullptr) {
        return FALSE;
    }
    std::string copy(sql);
    RewriteStatementMarkers(copy.data());
    return Report(SlotConnection(slot), slot, odbc::Prepare(Stmt(slot), copy));
}

int OdbcNumResultCols(DbCursorSlot* slot) {
    short n = 0;
    return Report(SlotConnection(slot), slot, odbc::NumResultCols(Stmt(slot), n)) ? n : 0;
}

BOOL OdbcDescribeCol(DbCursorSlot* slot, int column, int* kind, long* length, long* length2, int* scale,
                     char* name, int nameSize) {
    short type = 0, digits = 0;
    std::uint32_t precision = 0;
    short rc = odbc::DescribeCol(Stmt(slot), column, name, nameSize, type, precision, digits);
    if (kind) {
        switch (type) {
            case odbc::kTypeInteger:
                *kind = DbKindLong;
                break;
            case odbc::kTypeSmallint:
                *kind = DbKindShort;
                break;
            case odbc::kTypeTimestamp:
                *kind = DbKindTimestamp;
                break;
            default:
                *kind = DbKindText;
                break;
        }
    }
    if (length) {
        *length = static_cast<long>(precision);
    }
    if (length2) {
        *length2 = static_cast<long>(precision);
    }
    if (scale) {
        *scale = digits;
    }
    return Report(SlotConnection(slot), slot, rc);
}

// A binding without a variable would have the driver write through a null pointer at the
// next fetch or read one at the next execute: it is refused before anything is touched.
BOOL RefuseBinding(DbCursorSlot* slot, int number) {
    tq::DbSetTextVariable("@COLUMN", std::to_string(number));
    std::string text = tq::DbLoadExpandedString(IDS_BIND_NO_VARIABLE).value_or("No variable bound");
    return tq::ReportDbFailure(nullptr, SlotConnection(slot), odbc::kError, text);
}

BOOL OdbcBindColString(DbCursorSlot* slot, int column, char* buffer, long size) {
    if (buffer == nullptr || size <= 0) {
        return RefuseBinding(slot, column);
    }
    buffer[0] = '\0';
    return Report(SlotConnection(slot), slot, odbc::BindColText(Stmt(slot), column, buffer, size));
}

BOOL OdbcBindColLong(DbCursorSlot* slot, int column, std::int32_t* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, column);
    }
    *value = 0;
    return Report(SlotConnection(slot), slot, odbc::BindColLong(Stmt(slot), column, value));
}

BOOL OdbcBindColShort(DbCursorSlot* slot, int column, std::int16_t* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, column);
    }
    *value = 0;
    return Report(SlotConnection(slot), slot, odbc::BindColShort(Stmt(slot), column, value));
}

BOOL OdbcBindColTimestamp(DbCursorSlot* slot, int column, DbTimestamp* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, column);
    }
    *value = DbTimestamp{};
    return Report(SlotConnection(slot), slot, odbc::BindColTimestamp(Stmt(slot), column, value));
}

int OdbcNumParams(DbCursorSlot* slot) {
    short n = 0;
    Report(SlotConnection(slot), slot, odbc::NumParams(Stmt(slot), n));
    return n;
}

BOOL OdbcBindParString(DbCursorSlot* slot, int number, const char* text, long length) {
    if (length == 0) {
        length = text ? static_cast<long>(std::strlen(text)) + 1 : 1;
    }
    return Report(SlotConnection(slot), slot, odbc::BindParamText(Stmt(slot), number, text, length));
}

// A driver that refuses the integer type still takes the value as NUMERIC.
BOOL OdbcBindParLong(DbCursorSlot* slot, int number, std::int32_t* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, number);
    }
    short rc = odbc::BindParamLong(Stmt(slot), number, value, 0);
    if (!odbc::Succeeded(rc)) {
        rc = odbc::BindParamLong(Stmt(slot), number, value, 10);
    }
    return Report(SlotConnection(slot), slot, rc);
}

BOOL OdbcBindParShort(DbCursorSlot* slot, int number, std::int16_t* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, number);
    }
    short rc = odbc::BindParamShort(Stmt(slot), number, value, 0);
    if (!odbc::Succeeded(rc)) {
        rc = odbc::BindParamShort(Stmt(slot), number, value, 5);
    }
    return Report(SlotConnection(slot), slot, rc);
}

BOOL OdbcBindParTimestamp(DbCursorSlot* slot, int number, DbTimestamp* value) {
    if (value == nullptr) {
        return RefuseBinding(slot, number);
    }
    return Report(SlotConnection(slot), slot, odbc::BindParamTimestamp(Stmt(slot), number, value));
}

// Runs a statement, again while it waits out the session's lock timeout on another user's
// rows, for as long as the lock-wait handler lets it. A wait given up (Cancel or the handler's
// bound, each told already) fails the statement without a second word.
BOOL ExecuteWaitingOutLocks(HWND hwnd, DbCursorSlot* slot, const std::function<short()>& execute) {
    DbConnection* c = SlotConnection(slot);
    if (c != nullptr) {
        c->lockWaitGivenUp = 0;
    }
    short rc = execute();
    auto waited = [&] {
        return rc == odbc::kError &&
               odbc::WaitedOutLockTimeout(Stmt(slot), c != nullptr && c->busyIsLockWait);
    };
    if (!waited()) {
        return Report(SlotConnection(slot), slot, rc, hwnd);
    }
    const bool ran = tq::WaitOutRowLocks(hwnd, [&] {
        rc = execute();
        return !waited();
    });
    if (ran || c == nullptr) {
        return Report(c, slot, rc, hwnd);
    }
    const std::uint32_t flags = c->errorDisplayFlags;
    c->errorDisplayFlags = 0;
    Report(c, slot, rc, hwnd);
    c->errorDisplayFlags = flags;
    c->lockWaitGivenUp = 1;
    return FALSE;
}

BOOL OdbcExecute(HWND hwnd, DbCursorSlot* slot) {
    return ExecuteWaitingOutLocks(hwnd, slot, [slot] { return odbc::Execute(Stmt(slot)); });
}

BOOL OdbcExecDirect(HWND hwnd, DbCursorSlot* slot, const char* sql) {
    return ExecuteWaitingOutLocks(hwnd, slot, [slot, sql] { return odbc::ExecDirect(Stmt(slot), sql); });
}

std::int32_t OdbcRowCount(HWND hwnd, DbCursorSlot* slot) {
    std::int32_t n = 0;
    return Report(SlotConnection(slot), slot, odbc::RowCount(Stmt(slot), n), hwnd) ? n : 0;
}

BOOL OdbcFetch(HWND hwnd, DbCursorSlot* slot) {
    return Report(SlotConnection(slot), slot, odbc::Fetch(Stmt(slot)), hwnd);
}

// ---- native types ----

bool IsPreferredName(const std::vector<std::string>& preferred, const char* name) {
    for (const std::string& p : preferred) {
        if (name != nullptr && tq::EqualsNoCase(p, name)) {
            return true;
        }
    }
    return false;
}

bool BuildNativeTypes(DbConnection* c) {
    auto preferred = tq::DbLoadNameList(IDR_PREFERRED_TYPE_NAMES);
    if (!preferred) {
        return false;
    }
    c->nativeTypes = new std::vector<NativeTypeEntry>();
    c->nativeTypes->reserve(10);
    DbCursorSlot slot{};
    if (!OdbcAllocStmt(nullptr, c, &slot)) {
        return false;
    }
    bool ok = Report(c, &slot, odbc::GetTypeInfoAll(Stmt(&slot)));
    if (ok) {
        char name[129], params[129];
        std::int32_t dataType = 0, money = 0, autoIncrement = 0;
        odbc::BindColText(Stmt(&slot), 1, name, sizeof name);
        odbc::BindColLong(Stmt(&slot), 2, &dataType);
        odbc::BindColText(Stmt(&slot), 6, params, sizeof params);
        odbc::BindColLong(Stmt(&slot), 11, &money);
        odbc::BindColLong(Stmt(&slot), 12, &autoIncrement);
        for (;;) {
            name[0] = params[0] = '\0';
            dataType = autoIncrement = money = 0;
            if (!odbc::Succeeded(odbc::Fetch(Stmt(&slot)))) {
                break;
            }
            if (autoIncrement || money || dataType < -7 || dataType > 12) {
                continue;
            }
            NativeTypeEntry e{};
            CopyCut(e.name, name, 128);
            e.dataType = dataType;
            e.takesParams = params[0] != '\0';
            e.preferred = IsPreferredName(*preferred, name);
            c->nativeTypes->push_back(e);
        }
    }
    odbc::DropStmt(Stmt(&slot));
    return ok;
}

struct TypeRule {
    int dataType;
    int bonus;
    bool needsParams;  // only a type that takes parameters qualifies
    int format;        // 0 "%s", 1 "%s(%d)", 2 "%s(%d)" when it takes parameters
};

BOOL OdbcNativeType(DbConnection* c, char* out, int kind, int length, int) {
    // A list that could not be read stays empty for the connection, so every choice fails.
    if (c->nativeTypes == nullptr && !BuildNativeTypes(c) && c->nativeTypes == nullptr) {
        return FALSE;
    }
    static const TypeRule kText[] = {{odbc::kTypeVarchar, 4, true, 1}, {odbc::kTypeChar, 2, true, 1}};
    static const TypeRule kLong[] = {{odbc::kTypeInteger, 6, false, 0}, {odbc::kTypeNumeric, 4, false, 2},
                                     {odbc::kTypeDecimal, 4, false, 2}, {odbc::kTypeDouble, 4, false, 2},
                                     {odbc::kTypeReal, 4, false, 2},    {odbc::kTypeSmallint, 2, false, 2},
                                     {odbc::kTypeFloat, 2, false, 2}};
    static const TypeRule kShort[] = {{odbc::kTypeSmallint, 6, false, 0}, {odbc::kTypeInteger, 4, false, 2},
                                      {odbc::kTypeNumeric, 4, false, 2},  {odbc::kTypeDecimal, 4, false, 2},
                                      {odbc::kTypeDouble, 4, false, 2},   {odbc::kTypeReal, 4, false, 2},
                                      {odbc::kTypeFloat, 2, false, 2}};
    static const TypeRule kDate[] = {{odbc::kTypeTimestamp, 4, false, 0}, {odbc::kTypeDate, 2, false, 0}};
    const TypeRule* rules = kText;
    std::size_t count = std::size(kText);
    if (kind == DbKindLong) {
        rules = kLong, count = std::size(kLong);
    } else if (kind == DbKindShort) {
        rules = kShort, count = std::size(kShort);
    } else if (kind == DbKindTimestamp) {
        rules = kDate, count = std::size(kDate);
    }

    const NativeTypeEntry* best = nullptr;
    const TypeRule* bestRule = nullptr;
    int bestScore = 0;
    for (const NativeTypeEntry& e : *c->nativeTypes) {
        for (std::size_t i = 0; i < count; ++i) {
            const TypeRule& r = rules[i];
            if (r.dataType != e.dataType || (r.needsParams && !e.takesParams)) {
                continue;
            }
            int score = r.bonus + (e.preferred ? 1 : 0);
            if (score > bestScore) {
                best = &e, bestRule = &r, bestScore = score;
            }
        }
    }
    if (best == nullptr) {
        if (c->errorDisplayFlags & kDbShowInMessages) {
            tq::DbSetTextVariable("@DATATYPE", std::to_string(kind));
            tq::DbSetTextVariable("@DATALENG", std::to_string(length));
            if (auto text = tq::DbLoadExpandedString(IDS_NO_NATIVE_TYPE)) {
                tq::DbAppendToMessages(nullptr, *text);
            }
        }
        return FALSE;
    }
    bool withLength = bestRule->format == 1 || (bestRule->format == 2 && best->takesParams);
    if (withLength) {
        std::snprintf(out, 140, "%s(%d)", best->name, length);
    } else {
        std::snprintf(out, 140, "%s", best->name);
    }
    return TRUE;
}

}  // namespace

DbDriverTable MakeOdbcDriverTable() {
    DbDriverTable t{};
    t.id = 2;
    std::strcpy(t.name, "ODBC");
    t.perStatementTransactions = 0;
    t.Init = LoadOdbcLibraries;
    t.Term = UnloadOdbcLibraries;
    t.hasDataSourceDialog = 1;
    t.ChooseDsn = OdbcChooseDsn;
    t.NewConnection = OdbcNewConnection;
    t.FreeConnection = OdbcFreeConnection;
    t.Connect = OdbcConnect;
    t.Disconnect = OdbcDisconnect;
    t.HasDsn = OdbcHasDsn;
    t.DbmsName = OdbcDbmsName;
    t.Dsn = OdbcDsn;
    t.User = OdbcUser;
    t.NativeType = OdbcNativeType;
    t.SqlServerFamily = OdbcSqlServerFamily;
    t.LongOpMode = OdbcLongOpMode;
    t.ManualCommit = OdbcManualCommit;
    t.CanCompare = OdbcCanCompare;
    t.TimeToTs = OdbcTimeToTs;
    t.TsToTime = OdbcTsToTime;
    t.Commit = OdbcCommit;
    t.Rollback = OdbcRollback;
    t.AllocStmt = OdbcAllocStmt;
    t.FreeStmt = OdbcFreeStmt;
    t.CloseStmt = OdbcCloseStmt;
    t.Prepare = OdbcPrepare;
    t.NumResultCols = OdbcNumResultCols;
    t.DescribeCol = OdbcDescribeCol;
    t.BindColString = OdbcBindColString;
    t.BindColLong = OdbcBindColLong;
    t.BindColShort = OdbcBindColShort;
    t.BindColTimestamp = OdbcBindColTimestamp;
    t.NumParams = OdbcNumParams;
    t.BindParString = OdbcBindParString;
    t.BindParLong = OdbcBindParLong;
    t.BindParShort = OdbcBindParShort;
    t.BindParTimestamp = OdbcBindParTimestamp;
    t.Execute = OdbcExecute;
    t.ExecDirect = OdbcExecDirect;
    t.RowCount = OdbcRowCount;
    t.Fetch = OdbcFetch;
    return t;
}

// The driver manager is linked in, so loading it can only fail at its environment.
BOOL LoadOdbcLibraries(HWND) {
    if (State().loaded) {
        return TRUE;
    }
    odbc::Handle env = nullptr;
    if (!odbc::Succeeded(odbc::AllocEnv(&env))) {
        return FALSE;
    }
    State().env = env;
    State().loaded = true;
    return TRUE;
}

namespace tq {

void* OdbcEnvironment(HWND hwnd) {
    return LoadOdbcLibraries(hwnd) ? State().env : nullptr;
}

void RouteDataSource(const std::string& name, const std::string& driver, const std::string& database) {
    State().route = {name, driver, database};
}

void ResetOdbcDriverState() {
    UnloadOdbcLibraries(nullptr);
    State() = {};
}

}  // namespace tq

BOOL UnloadOdbcLibraries(HWND hwnd) {
    if (!State().loaded) {
        return FALSE;
    }
    DestroyStatementCache(hwnd);
    DropParkedStatements(nullptr);
    odbc::FreeEnv(State().env);
    State().env = nullptr;
    State().loaded = false;
    return TRUE;
}

BOOL ReportSqlResult(HWND hwnd, DbConnection* c, DbCursorSlot* slot, std::int16_t rc) {
    if (rc == odbc::kSuccess) {
        if (c) {
            c->lastReturnCode = rc;
            c->lastStatus = 0;
            c->lastMessage[0] = '\0';
        }
        return TRUE;
    }
    if (rc == odbc::kNoDataFound) {
        if (c) {
            c->lastReturnCode = rc;
            c->lastStatus = 1;
            CopyCut(c->lastMessage, "No data found", kDbMessageSize - 1);
        }
        return FALSE;
    }
    odbc::Handle dbc = c ? c->connectionHandle : nullptr;
    odbc::Statement* stmt = slot ? static_cast<odbc::Statement*>(slot->statement) : nullptr;
    odbc::Diagnostic d;
    if (rc == odbc::kSuccessWithInfo) {
        if (c == nullptr) {
            return TRUE;
        }
        c->lastReturnCode = rc;
        c->lastStatus = 0;
        odbc::GetDiagnostic(State().env, dbc, stmt, d, kDbMessageSize);
        CopyCut(c->lastMessage, d.message.c_str(), kDbMessageSize - 1);
        if (c->errorDisplayFlags & kDbShowInMessages) {
            ShowLines(hwnd, IDS_SQL_WARNING_LINE, c->lastMessage);
        }
        return TRUE;
    }

    if (c) {
        c->lastReturnCode = rc;
        c->lastStatus = -1;
    }
    odbc::GetDiagnostic(State().env, dbc, stmt, d, kDbMessageSize);
    if (c && !d.state.empty() && odbc::IsTableNotFound(d)) {
        c->lastStatus = -2;
    }
    // Once the session is gone every call fails the same way: the user is told that in the
    // program's words, once, instead of each call's driver message.
    if (c != nullptr && c->connected && odbc::IsConnectionLost(d)) {
        const bool first = !c->lost;
        c->lost = 1;
        const std::string text = tq::DbLoadString(IDS_DICTIONARY_CONNECTION_LOST).value_or(d.message);
        CopyCut(c->lastMessage, text.c_str(), kDbMessageSize - 1);
        if (first && (c->errorDisplayFlags & (kDbShowErrorBox | kDbShowInMessages)) != 0) {
            c->lostTold = 1;
            ShowSqlError(hwnd, c, text);
        }
        return FALSE;
    }
    if (d.state == "00000" && (c == nullptr || c->singleStatement)) {
        if (c) {
            c->lastReturnCode = d.native;
            c->lastStatus = 0;
            c->lastMessage[0] = '\0';
        }
        return TRUE;
    }
    if (c) {
        CopyCut(c->lastMessage, d.message.c_str(), kDbMessageSize - 1);
    }
    ShowSqlError(hwnd, c, d.message);
    return FALSE;
}

namespace tq {

namespace test_hooks {
void FailTransactionRecovery(bool fail) {
    State().failRecovery = fail;
}
}  // namespace test_hooks

BOOL ReportDbFailure(HWND hwnd, DbConnection* c, std::int16_t code, const std::string& message) {
    if (c) {
        c->lastReturnCode = code;
        c->lastStatus = -1;
        CopyCut(c->lastMessage, message.c_str(), kDbMessageSize - 1);
    }
    ShowSqlError(hwnd, c, message);
    return FALSE;
}

}  // namespace tq

void SplitDataSourceEntry(const char* entry, char* name, int nameSize, char* description,
                          int descriptionSize) {
    std::string_view s(entry ? entry : "");
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    std::size_t open = s.find('(');
    std::string_view n = s.substr(0, open);
    std::string_view d;
    if (open != std::string_view::npos) {
        d = s.substr(open + 1);
        d = d.substr(0, d.find(')'));
    }
    auto trim = [](std::string_view v) {
        while (!v.empty() && v.back() == ' ') {
            v.remove_suffix(1);
        }
        return v;
    };
    n = trim(n);
    d = trim(d);
    std::string ns(n), ds(d);
    if (nameSize > 0) {
        CopyCut(name, ns.c_str(), static_cast<std::size_t>(nameSize - 1));
    }
    if (descriptionSize > 0) {
        CopyCut(description, ds.c_str(), static_cast<std::size_t>(descriptionSize - 1));
    }
}

void RewriteStatementMarkers(char* text) {
    // Text in quotes is data or a name, and "::" is a cast: a colon there is no marker, so a
    // time in a literal stays as written and a clause cannot add parameters through one.
    char quote = '\0';
    for (char* p = text; *p; ++p) {
        if (quote) {
            // A doubled quote inside the quotes stands for itself and does not end them.
            if (*p == quote) {
                if (p[1] == quote) {
                    ++p;
                } else {
                    quote = '\0';
                }
            }
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
        } else if (*p == ':' && p[1] == ':') {
            ++p;
        } else if (*p == ':') {
            *p = '?';
            while (p[1] >= '0' && p[1] <= '9') {
                *++p = ' ';
            }
        }
    }
}

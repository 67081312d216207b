#include "dictionary_db/db_connection.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/dbms_syntax.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/statement_cache.h"
#include "foundation/other_user_wait.h"
#include "platform/user/modal_loop.h"
#include "resources/database_ids.h"

namespace {

constexpr std::int32_t kCurrentDriverId = 2;

// Used on the one UI thread only; tests start over with tq::ResetDbConnectionState().
struct DbConnectionState {
    bool initialized = false;
    std::vector<DbDriverTable>* drivers = nullptr;
    std::size_t enumIndex = 0;
    DbDriverName enumCopy{};
    DbConnection* connection = nullptr;
    // A second session to the same database on a DBMS where writers run side by side: id
    // blocks are reserved and committed on it at once, so that no run's open transaction
    // (a user sitting at a question) keeps other users from drawing ids.
    DbConnection* idConnection = nullptr;
    bool concurrentWriters = false;  // of the DBMS connected
    std::uint32_t defaultDisplayFlags = kDbShowErrorBox | kDbShowInMessages;
};

DbConnectionState& State() {
    static DbConnectionState state;
    return state;
}

// Kept apart from the connection's state: it belongs to whoever runs statements, not to a session.
tq::LockWaitHandler& LockWait() {
    static tq::LockWaitHandler handler;
    return handler;
}

const DbDriverName* EnumAt(std::size_t index) {
    if (!State().initialized && !InitDatabaseDrivers(nullptr)) {
        return nullptr;
    }
    if (State().drivers == nullptr || index >= State().drivers->size()) {
        return nullptr;
    }
    const DbDriverTable& d = (*State().drivers)[index];
    State().enumCopy.id = d.id;
    std::memcpy(State().enumCopy.name, d.name, sizeof State().enumCopy.name);
    return &State().enumCopy;
}

void FreeConnection(DbConnection* c) {
    if (c->driver && c->driver->FreeConnection) {
        c->driver->FreeConnection(c);
    } else {
        delete c;
    }
}

// Bounds the session's waits on row locks. A session setting takes effect only once
// committed; where the DBMS refuses it, statements wait as they would without it.
void SetLockTimeout(HWND hwnd, DbConnection* c, const std::string& statement) {
    if (statement.empty()) {
        return;
    }
    const std::uint32_t flags = c->errorDisplayFlags;
    c->errorDisplayFlags = 0;
    if (!ExecuteSqlText(hwnd, statement.c_str()) || !CommitTransaction(hwnd)) {
        RollbackTransaction(hwnd);
    }
    c->errorDisplayFlags = flags;
}

void OpenIdConnection(HWND hwnd, DbDriverTable* driver, const char* dataSource, const char* user,
                      const char* password) {
    const SyntaxEntry* syntax = GetDbmsSyntax(hwnd);
    State().concurrentWriters = syntax != nullptr && syntax->ConcurrentWriters;
    if (syntax != nullptr && State().connection != nullptr) {
        SetLockTimeout(hwnd, State().connection, syntax->LockTimeout);
    }
    // The table is read again by whoever needs it next, with the INI as it is then.
    FreeDbmsSyntax(hwnd);
    if (!State().concurrentWriters) {
        return;
    }
    DbConnection* c = driver->NewConnection(driver);
    if (c == nullptr) {
        return;
    }
    c->driver = driver;
    // Without it ids are still drawn, inside the run's own transaction as before.
    if (!driver->Connect(hwnd, c, dataSource, user, password)) {
        FreeConnection(c);
        return;
    }
    State().idConnection = c;
}

void CloseIdConnection(HWND hwnd) {
    DbConnection* c = State().idConnection;
    if (c == nullptr) {
        return;
    }
    State().idConnection = nullptr;
    tq::FreeCursorsOf(c);
    if (c->connected) {
        c->driver->Disconnect(hwnd, c);
    }
    FreeConnection(c);
}

DbDriverTable* ConnectedDriver() {
    return State().connection ? State().connection->driver : nullptr;
}

}  // namespace

DbConnection* GetCurrentDbConnection() {
    return State().connection;
}

BOOL InitDatabaseDrivers(HWND) {
    if (State().initialized) {
        return TRUE;
    }
    tq::ResetTransactionEndCallbacks();
    tq::CreateCursorSlots();
    State().drivers = new std::vector<DbDriverTable>();
    State().drivers->reserve(10);
    State().drivers->push_back(MakeOdbcDriverTable());
    State().initialized = true;
    return TRUE;
}

BOOL TermDatabaseDrivers(HWND hwnd) {
    if (!State().initialized) {
        return TRUE;
    }
    // The connection points into the driver list and owns cursor slots: it is closed (its
    // uncommitted work rolled back) and freed while both still exist, so that no later open
    // or close reaches a freed table.
    tq::DiscardDictionaryConnection(hwnd);
    tq::DestroyCursorSlots();
    for (DbDriverTable& d : *State().drivers) {
        if (d.Term) {
            d.Term(hwnd);
        }
    }
    delete State().drivers;
    State().drivers = nullptr;
    State().initialized = false;
    return TRUE;
}

const DbDriverName* RewindDatabaseDrivers() {
    State().enumIndex = 0;
    return EnumAt(State().enumIndex);
}

const DbDriverName* NextDatabaseDriver() {
    return EnumAt(++State().enumIndex);
}

DbDriverTable* FindCurrentDatabaseDriver() {
    if (State().drivers == nullptr) {
        return nullptr;
    }
    for (DbDriverTable& d : *State().drivers) {
        if (d.id == kCurrentDriverId) {
            return &d;
        }
    }
    return nullptr;
}

BOOL DriverHasDataSourceDialog() {
    DbDriverTable* d = FindCurrentDatabaseDriver();
    return d && d->hasDataSourceDialog;
}

BOOL ChooseDataSource(HWND hwnd, char* name) {
    DbDriverTable* d = FindCurrentDatabaseDriver();
    return d && d->hasDataSourceDialog && d->ChooseDsn && d->ChooseDsn(hwnd, name);
}

BOOL OpenDictionaryConnection(HWND hwnd, const char* dataSource, const char* user, const char* password) {
    DbDriverTable* driver = FindCurrentDatabaseDriver();
    if (driver == nullptr) {
        return FALSE;
    }
    if (State().connection) {
        CloseDictionaryConnection(hwnd);
        FreeConnection(State().connection);
        State().connection = nullptr;
    }
    DbConnection* c = driver->NewConnection(driver);
    if (c == nullptr) {
        return FALSE;
    }
    c->driver = driver;
    State().connection = c;
    if (!driver->Connect(hwnd, c, dataSource, user, password)) {
        return FALSE;
    }
    OpenIdConnection(hwnd, driver, dataSource, user, password);
    // A box or dialog shown after a read would otherwise keep its lock until answered.
    tq::SetModalWaitHook([](HWND owner) { tq::EndReadTransaction(owner); });
    return TRUE;
}

BOOL CloseDictionaryConnection(HWND hwnd) {
    DbConnection* c = State().connection;
    if (c == nullptr || !c->connected) {
        return TRUE;
    }
    RunTransactionEndCallbacks(hwnd, c, 3);
    CloseIdConnection(hwnd);
    if (c->singleStatement) {
        FreeNamedCursors(hwnd, c);
    }
    FreeConnectionCursor(hwnd, c);
    if (!c->singleStatement) {
        FlushStatementCache(hwnd, c);
    }
    tq::FreeCursorsOf(c);
    return c->driver->Disconnect(hwnd, c);
}

BOOL IsDictionaryConnected() {
    return State().connection && State().connection->connected;
}

BOOL GetDbmsName(char* name) {
    DbDriverTable* d = ConnectedDriver();
    return IsDictionaryConnected() && d->DbmsName && d->DbmsName(State().connection, name);
}

const char* GetDataSourceName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->Dsn(State().connection) : nullptr;
}

const char* GetDatabaseUserName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->User(State().connection) : nullptr;
}

BOOL ChooseNativeType(char* name, int kind, int length, int unused) {
    DbDriverTable* d = ConnectedDriver();
    return d && d->NativeType(State().connection, name, kind, length, unused);
}

BOOL IsSqlServerFamily() {
    DbDriverTable* d = ConnectedDriver();
    return d && d->SqlServerFamily && d->SqlServerFamily(State().connection);
}

BOOL SetDriverLongOperationMode(BOOL flag) {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->LongOpMode(State().connection, flag) : 0;
}

std::uint32_t SetDbErrorDisplayMode(std::uint32_t flags) {
    std::uint32_t previous = State().defaultDisplayFlags;
    State().defaultDisplayFlags = flags;
    if (State().connection) {
        previous = State().connection->errorDisplayFlags;
        State().connection->errorDisplayFlags = flags;
    }
    return previous;
}

BOOL SetManualCommitMode(BOOL flag) {
    DbConnection* c = State().connection;
    if (c == nullptr) {
        return 0;
    }
    if (c->ownCursor && c->manualCommit) {
        CommitTransaction(nullptr);
    }
    if ((flag != 0) == (c->manualCommit != 0)) {
        return c->manualCommit;
    }
    BOOL previous = c->manualCommit;
    c->driver->ManualCommit(nullptr, c, flag);
    c->manualCommit = flag != 0;
    return previous;
}

BOOL DbSupportsComparison() {
    DbDriverTable* d = ConnectedDriver();
    return d && d->CanCompare(State().connection);
}

std::int32_t GetLastDbStatus() {
    return State().connection ? State().connection->lastStatus : 0;
}

const char* GetLastDbMessage() {
    return State().connection ? State().connection->lastMessage : nullptr;
}

int GetBlobSegmentSize() {
    return 240;
}

BOOL TimeToDbTimestamp(DbTimestamp* timestamp, std::uint32_t time) {
    DbDriverTable* d = ConnectedDriver();
    return d && d->TimeToTs(timestamp, time);
}

std::uint32_t DbTimestampToTime(DbTimestamp* timestamp) {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->TsToTime(timestamp) : 0;
}

namespace tq {

void DiscardDictionaryConnection(HWND hwnd) {
    DbConnection* c = State().connection;
    if (c == nullptr) {
        return;
    }
    CloseDictionaryConnection(hwnd);
    CloseIdConnection(hwnd);
    FreeConnection(c);
    State().connection = nullptr;
}

bool DbTakesConcurrentWriters() {
    return IsDictionaryConnected() && State().concurrentWriters;
}

DbConnection* GetIdBlockConnection() {
    return State().idConnection && State().idConnection->connected ? State().idConnection : nullptr;
}

LockWaitHandler SetLockWaitHandler(LockWaitHandler handler) {
    std::swap(LockWait(), handler);
    return handler;
}

bool WaitOutRowLocks(HWND hwnd, const std::function<bool()>& tryAgain) {
    if (LockWait()) {
        return LockWait()(hwnd, tryAgain);
    }
    // Outside a run (a list dialog's change) nothing else may run meanwhile, so the screen is
    // not pumped; the wait is still told, and bounded so that a user sitting at another
    // program's question cannot freeze this one for ever.
    tq::OtherUserWait wait;
    wait.waiting = IDS_WAITING_FOR_DICTIONARY_LOCK;
    wait.boundKey = "RowWaitSeconds";
    wait.givenUp = IDS_DICTIONARY_LOCK_STILL_HELD;
    return tq::WaitForOtherUser(hwnd, wait, [&] { return tryAgain() ? 1 : 0; }) == 1;
}

int TryWithoutLockWait(HWND hwnd, const std::function<bool()>& write) {
    bool held = false;
    LockWaitHandler previous = SetLockWaitHandler([&held](HWND, const std::function<bool()>&) {
        held = true;
        return false;
    });
    const bool done = write();
    SetLockWaitHandler(std::move(previous));
    if (done) {
        return 1;
    }
    if (held) {
        RollbackTransaction(hwnd);
        return 0;
    }
    return -1;
}

bool DictionaryConnectionLost() {
    return State().connection != nullptr && State().connection->lost != 0;
}

void TellDictionaryConnectionLost(HWND hwnd) {
    DbConnection* c = State().connection;
    if (c == nullptr || !c->lost || c->lostTold) {
        return;
    }
    c->lostTold = 1;
    const std::uint32_t flags = c->errorDisplayFlags;
    c->errorDisplayFlags = kDbShowErrorBox | (flags & kDbShowInMessages);
    tq::ReportDbFailure(hwnd, c, -1, tq::DbLoadString(IDS_DICTIONARY_CONNECTION_LOST).value_or(""));
    c->errorDisplayFlags = flags;
}

bool LastStatementGaveUpLockWait() {
    return State().connection != nullptr && State().connection->lockWaitGivenUp != 0;
}

void ResetDbConnectionState() {
    TermDatabaseDrivers(nullptr);
    State() = {};
}

}  // namespace tq

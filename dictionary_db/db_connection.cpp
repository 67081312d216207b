#include "dictionary_db/db_connection.h"

#include <cstring>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/dbms_syntax.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/statement_cache.h"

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

DbConnectionState g_state;

const DbDriverName* EnumAt(std::size_t index) {
    if (!g_state.initialized && !InitDatabaseDrivers(nullptr)) {
        return nullptr;
    }
    if (g_state.drivers == nullptr || index >= g_state.drivers->size()) {
        return nullptr;
    }
    const DbDriverTable& d = (*g_state.drivers)[index];
    g_state.enumCopy.id = d.id;
    std::memcpy(g_state.enumCopy.name, d.name, sizeof g_state.enumCopy.name);
    return &g_state.enumCopy;
}

void FreeConnection(DbConnection* c) {
    if (c->driver && c->driver->FreeConnection) {
        c->driver->FreeConnection(c);
    } else {
        delete c;
    }
}

void OpenIdConnection(HWND hwnd, DbDriverTable* driver, const char* dataSource, const char* user,
                      const char* password) {
    const SyntaxEntry* syntax = GetDbmsSyntax(hwnd);
    g_state.concurrentWriters = syntax != nullptr && syntax->ConcurrentWriters;
    // The table is read again by whoever needs it next, with the INI as it is then.
    FreeDbmsSyntax(hwnd);
    if (!g_state.concurrentWriters) {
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
    g_state.idConnection = c;
}

void CloseIdConnection(HWND hwnd) {
    DbConnection* c = g_state.idConnection;
    if (c == nullptr) {
        return;
    }
    g_state.idConnection = nullptr;
    tq::FreeCursorsOf(c);
    if (c->connected) {
        c->driver->Disconnect(hwnd, c);
    }
    FreeConnection(c);
}

DbDriverTable* ConnectedDriver() {
    return g_state.connection ? g_state.connection->driver : nullptr;
}

}  // namespace

DbConnection* GetCurrentDbConnection() {
    return g_state.connection;
}

BOOL InitDatabaseDrivers(HWND) {
    if (g_state.initialized) {
        return TRUE;
    }
    tq::ResetTransactionEndCallbacks();
    tq::CreateCursorSlots();
    g_state.drivers = new std::vector<DbDriverTable>();
    g_state.drivers->reserve(10);
    g_state.drivers->push_back(MakeOdbcDriverTable());
    g_state.initialized = true;
    return TRUE;
}

BOOL TermDatabaseDrivers(HWND hwnd) {
    if (!g_state.initialized) {
        return TRUE;
    }
    // The connection points into the driver list and owns cursor slots: it is closed (its
    // uncommitted work rolled back) and freed while both still exist, so that no later open
    // or close reaches a freed table.
    tq::DiscardDictionaryConnection(hwnd);
    tq::DestroyCursorSlots();
    for (DbDriverTable& d : *g_state.drivers) {
        if (d.Term) {
            d.Term(hwnd);
        }
    }
    delete g_state.drivers;
    g_state.drivers = nullptr;
    g_state.initialized = false;
    return TRUE;
}

const DbDriverName* RewindDatabaseDrivers() {
    g_state.enumIndex = 0;
    return EnumAt(g_state.enumIndex);
}

const DbDriverName* NextDatabaseDriver() {
    return EnumAt(++g_state.enumIndex);
}

DbDriverTable* FindCurrentDatabaseDriver() {
    if (g_state.drivers == nullptr) {
        return nullptr;
    }
    for (DbDriverTable& d : *g_state.drivers) {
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
    if (g_state.connection) {
        CloseDictionaryConnection(hwnd);
        FreeConnection(g_state.connection);
        g_state.connection = nullptr;
    }
    DbConnection* c = driver->NewConnection(driver);
    if (c == nullptr) {
        return FALSE;
    }
    c->driver = driver;
    g_state.connection = c;
    if (!driver->Connect(hwnd, c, dataSource, user, password)) {
        return FALSE;
    }
    OpenIdConnection(hwnd, driver, dataSource, user, password);
    return TRUE;
}

BOOL CloseDictionaryConnection(HWND hwnd) {
    DbConnection* c = g_state.connection;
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
    return g_state.connection && g_state.connection->connected;
}

BOOL GetDbmsName(char* name) {
    DbDriverTable* d = ConnectedDriver();
    return IsDictionaryConnected() && d->DbmsName && d->DbmsName(g_state.connection, name);
}

const char* GetDataSourceName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->Dsn(g_state.connection) : nullptr;
}

const char* GetDatabaseUserName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->User(g_state.connection) : nullptr;
}

BOOL ChooseNativeType(char* name, int kind, int length, int unused) {
    DbDriverTable* d = ConnectedDriver();
    return d && d->NativeType(g_state.connection, name, kind, length, unused);
}

BOOL IsSqlServerFamily() {
    DbDriverTable* d = ConnectedDriver();
    return d && d->SqlServerFamily && d->SqlServerFamily(g_state.connection);
}

BOOL SetDriverLongOperationMode(BOOL flag) {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->LongOpMode(g_state.connection, flag) : 0;
}

std::uint32_t SetDbErrorDisplayMode(std::uint32_t flags) {
    std::uint32_t previous = g_state.defaultDisplayFlags;
    g_state.defaultDisplayFlags = flags;
    if (g_state.connection) {
        previous = g_state.connection->errorDisplayFlags;
        g_state.connection->errorDisplayFlags = flags;
    }
    return previous;
}

BOOL SetManualCommitMode(BOOL flag) {
    DbConnection* c = g_state.connection;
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
    return d && d->CanCompare(g_state.connection);
}

std::int32_t GetLastDbStatus() {
    return g_state.connection ? g_state.connection->lastStatus : 0;
}

const char* GetLastDbMessage() {
    return g_state.connection ? g_state.connection->lastMessage : nullptr;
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
    DbConnection* c = g_state.connection;
    if (c == nullptr) {
        return;
    }
    CloseDictionaryConnection(hwnd);
    CloseIdConnection(hwnd);
    FreeConnection(c);
    g_state.connection = nullptr;
}

bool DbTakesConcurrentWriters() {
    return IsDictionaryConnected() && g_state.concurrentWriters;
}

DbConnection* GetIdBlockConnection() {
    return g_state.idConnection && g_state.idConnection->connected ? g_state.idConnection : nullptr;
}

void ResetDbConnectionState() {
    TermDatabaseDrivers(nullptr);
    g_state = {};
}

}  // namespace tq

#include "dictionary_db/db_connection.h"

#include <cstring>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/statement_cache.h"

namespace {

constexpr std::int32_t kCurrentDriverId = 2;

bool g_initialized = false;
std::vector<DbDriverTable>* g_drivers = nullptr;
std::size_t g_enumIndex = 0;
DbDriverName g_enumCopy{};
DbConnection* g_connection = nullptr;
std::uint32_t g_defaultDisplayFlags = kDbShowErrorBox | kDbShowInMessages;

const DbDriverName* EnumAt(std::size_t index) {
    if (!g_initialized && !InitDatabaseDrivers(nullptr)) {
        return nullptr;
    }
    if (g_drivers == nullptr || index >= g_drivers->size()) {
        return nullptr;
    }
    const DbDriverTable& d = (*g_drivers)[index];
    g_enumCopy.id = d.id;
    std::memcpy(g_enumCopy.name, d.name, sizeof g_enumCopy.name);
    return &g_enumCopy;
}

DbDriverTable* ConnectedDriver() {
    return g_connection ? g_connection->driver : nullptr;
}

}  // namespace

DbConnection* GetCurrentDbConnection() {
    return g_connection;
}

BOOL InitDatabaseDrivers(HWND) {
    if (g_initialized) {
        return TRUE;
    }
    tq::ResetTransactionEndCallbacks();
    tq::CreateCursorSlots();
    g_drivers = new std::vector<DbDriverTable>();
    g_drivers->reserve(10);
    g_drivers->push_back(MakeOdbcDriverTable());
    g_initialized = true;
    return TRUE;
}

BOOL TermDatabaseDrivers(HWND hwnd) {
    if (!g_initialized) {
        return TRUE;
    }
    // The connection points into the driver list and owns cursor slots: it is closed (its
    // uncommitted work rolled back) and freed while both still exist, so that no later open
    // or close reaches a freed table.
    tq::DiscardDictionaryConnection(hwnd);
    tq::DestroyCursorSlots();
    for (DbDriverTable& d : *g_drivers) {
        if (d.Term) {
            d.Term(hwnd);
        }
    }
    delete g_drivers;
    g_drivers = nullptr;
    g_initialized = false;
    return TRUE;
}

const DbDriverName* RewindDatabaseDrivers() {
    g_enumIndex = 0;
    return EnumAt(g_enumIndex);
}

const DbDriverName* NextDatabaseDriver() {
    return EnumAt(++g_enumIndex);
}

DbDriverTable* FindCurrentDatabaseDriver() {
    if (g_drivers == nullptr) {
        return nullptr;
    }
    for (DbDriverTable& d : *g_drivers) {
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
    if (g_connection) {
        CloseDictionaryConnection(hwnd);
        DbDriverTable* old = g_connection->driver;
        if (old && old->FreeConnection) {
            old->FreeConnection(g_connection);
        } else {
            delete g_connection;
        }
        g_connection = nullptr;
    }
    DbConnection* c = driver->NewConnection(driver);
    if (c == nullptr) {
        return FALSE;
    }
    c->driver = driver;
    g_connection = c;
    return driver->Connect(hwnd, c, dataSource, user, password);
}

BOOL CloseDictionaryConnection(HWND hwnd) {
    DbConnection* c = g_connection;
    if (c == nullptr || !c->connected) {
        return TRUE;
    }
    RunTransactionEndCallbacks(hwnd, c, 3);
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
    return g_connection && g_connection->connected;
}

BOOL GetDbmsName(char* name) {
    DbDriverTable* d = ConnectedDriver();
    return IsDictionaryConnected() && d->DbmsName && d->DbmsName(g_connection, name);
}

const char* GetDataSourceName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->Dsn(g_connection) : nullptr;
}

const char* GetDatabaseUserName() {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->User(g_connection) : nullptr;
}

BOOL ChooseNativeType(char* name, int kind, int length, int unused) {
    DbDriverTable* d = ConnectedDriver();
    return d && d->NativeType(g_connection, name, kind, length, unused);
}

BOOL IsSqlServerFamily() {
    DbDriverTable* d = ConnectedDriver();
    return d && d->SqlServerFamily && d->SqlServerFamily(g_connection);
}

BOOL SetDriverLongOperationMode(BOOL flag) {
    DbDriverTable* d = ConnectedDriver();
    return d ? d->LongOpMode(g_connection, flag) : 0;
}

std::uint32_t SetDbErrorDisplayMode(std::uint32_t flags) {
    std::uint32_t previous = g_defaultDisplayFlags;
    g_defaultDisplayFlags = flags;
    if (g_connection) {
        previous = g_connection->errorDisplayFlags;
        g_connection->errorDisplayFlags = flags;
    }
    return previous;
}

BOOL SetManualCommitMode(BOOL flag) {
    DbConnection* c = g_connection;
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
    return d && d->CanCompare(g_connection);
}

std::int32_t GetLastDbStatus() {
    return g_connection ? g_connection->lastStatus : 0;
}

const char* GetLastDbMessage() {
    return g_connection ? g_connection->lastMessage : nullptr;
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
    DbConnection* c = g_connection;
    if (c == nullptr) {
        return;
    }
    CloseDictionaryConnection(hwnd);
    if (c->driver && c->driver->FreeConnection) {
        c->driver->FreeConnection(c);
    } else {
        delete c;
    }
    g_connection = nullptr;
}

}  // namespace tq

// The database drivers and the one dictionary connection.
#pragma once

#include <cstdint>
#include <functional>

#include "dictionary_db/db_types.h"

struct DbDriverName {
    std::int32_t id;
    char name[32];
};

BOOL InitDatabaseDrivers(HWND hwnd);
BOOL TermDatabaseDrivers(HWND hwnd);
const DbDriverName* RewindDatabaseDrivers();
const DbDriverName* NextDatabaseDriver();
DbDriverTable* FindCurrentDatabaseDriver();
BOOL DriverHasDataSourceDialog();
BOOL ChooseDataSource(HWND hwnd, char* name);
BOOL OpenDictionaryConnection(HWND hwnd, const char* dataSource, const char* user, const char* password);
BOOL CloseDictionaryConnection(HWND hwnd);
BOOL IsDictionaryConnected();
BOOL GetDbmsName(char* name);
const char* GetDataSourceName();
const char* GetDatabaseUserName();
BOOL ChooseNativeType(char* name, int kind, int length, int unused);
BOOL IsSqlServerFamily();
BOOL SetDriverLongOperationMode(BOOL flag);
std::uint32_t SetDbErrorDisplayMode(std::uint32_t flags);
BOOL SetManualCommitMode(BOOL flag);
BOOL DbSupportsComparison();
std::int32_t GetLastDbStatus();
const char* GetLastDbMessage();
int GetBlobSegmentSize();
BOOL TimeToDbTimestamp(DbTimestamp* timestamp, std::uint32_t time);
std::uint32_t DbTimestampToTime(DbTimestamp* timestamp);

// The current connection, null before the first open.
DbConnection* GetCurrentDbConnection();

namespace tq {

// Closes the current connection when it is connected and frees it; for the program's end
// and for tests, which start each case without a connection.
void DiscardDictionaryConnection(HWND hwnd);

// The dictionary's second session where id blocks are reserved apart from the run's
// transaction; null on a DBMS that takes one writer at a time (or when it could not open).
DbConnection* GetIdBlockConnection();
// Whether the connected DBMS lets several sessions write at once (its syntax entry says so).
bool DbTakesConcurrentWriters();
// The first key of every advisory lock this program takes on such a DBMS, plus a kind of its
// own for each use, so that they keep apart from other applications' locks on the server.
inline constexpr std::int32_t kAdvisoryLockSpace = 0x54510000;

// How a statement goes on that waited the session's lock timeout on rows another user's
// open transaction holds: the handler tries it again through `tryAgain` (true once it waits
// on no lock) until it runs or the handler gives up (false: the statement then fails). With no
// handler the wait is told in the status bar and given up, with a box, after RowWaitSeconds.
using LockWaitHandler = std::function<bool(HWND hwnd, const std::function<bool()>& tryAgain)>;
// Installs a handler (empty: none) and returns the one it replaces.
LockWaitHandler SetLockWaitHandler(LockWaitHandler handler);
bool WaitOutRowLocks(HWND hwnd, const std::function<bool()>& tryAgain);
// Runs `write` with no wait on another session's lock: 1 it ran; 0 another session holds the
// lock (the transaction is rolled back, so this session then holds nothing); -1 a database
// error (reported).
int TryWithoutLockWait(HWND hwnd, const std::function<bool()>& write);

// Whether the current connection's session is gone (the server ended it); every call then
// fails until the connection is made again.
bool DictionaryConnectionLost();
// Tells the user that the connection's session is gone, unless a failure told it already.
void TellDictionaryConnectionLost(HWND hwnd);
// Whether the last statement (or commit) failed because its wait on another session's lock
// was given up (at Cancel or at its bound, each told by the wait's box).
bool LastStatementGaveUpLockWait();

// Ends the drivers as TermDatabaseDrivers does (the open connection rolled back and
// freed) and sets the error display back to its start.
void ResetDbConnectionState();

}  // namespace tq

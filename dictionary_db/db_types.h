// The records of the database layer: column kinds, date-times, cursors, the driver table and
// the one dictionary connection.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/db_timestamp.h"
#include "platform/win_types.h"

// Kind of every bound column and parameter; any other code is treated as text.
enum DbColumnKind : std::int32_t {
    DbKindText = 1,       // text with a buffer length
    DbKindLong = 2,       // 32-bit signed integer
    DbKindShort = 3,      // 16-bit signed integer
    DbKindTimestamp = 4,  // DbTimestamp
};

// A positive index into the cursor slots; 0 is no cursor.
using DbCursor = std::int32_t;

struct DbConnection;
struct DbDriverTable;

struct DbCursorSlot {
    std::int32_t inUse;
    DbDriverTable* driver;
    DbConnection* connection;
    void* statement;         // the driver's statement handle
    std::int32_t readsOnly;  // its statement only reads (a read transaction may end after it)
    std::int32_t parked;     // closed by its caller and kept in the statement cache
};

struct NativeTypeEntry {
    char name[129];
    std::int32_t dataType;
    std::int32_t takesParams;
    std::int32_t preferred;
};

constexpr int kDbNamedCursorMax = 10;
constexpr int kDbMessageSize = 250;

// Error display flags of a connection.
constexpr std::uint32_t kDbShowErrorBox = 1;
constexpr std::uint32_t kDbShowInMessages = 2;

struct DbConnection {
    DbDriverTable* driver;
    std::int32_t connected;
    std::int32_t manualCommit;
    DbCursor ownCursor;
    std::int32_t singleStatement;
    DbCursor namedCursors[kDbNamedCursorMax];
    char namedCursorNames[kDbNamedCursorMax][10];
    std::int32_t namedCursorCount;
    std::int32_t lastStatus;  // -2 table not found, -1 error, 0 ok, 1 no data
    std::int32_t lastReturnCode;
    char lastMessage[kDbMessageSize];
    std::uint32_t errorDisplayFlags;
    char dataSourceName[41];
    char userName[41];
    void* connectionHandle;
    std::vector<NativeTypeEntry>* nativeTypes;  // built on first use
    // The DBMS says "busy" where another session holds a lock on all of it (SQLite's file):
    // such a failure is a wait on that session, as a lock timeout is.
    std::int32_t busyIsLockWait;
    // The DBMS ends a transaction itself on some failures (SQLite's full disk) while its
    // driver still counts it open: a rollback that finds none begins one for the driver to end.
    std::int32_t endsTransactionsItself;
    // What the open transaction has run: kTransactionUnused, kTransactionReads (reads only)
    // or kTransactionWrites.
    std::int32_t transactionUse;
    // The server ended the session (a restart, a session ended by an administrator): every
    // later call fails until the connection is made again. Told once, where the display
    // flags let the first failure show.
    std::int32_t lost;
    std::int32_t lostTold;
    // The last statement (or commit) failed because its wait on another session's lock was
    // given up, told by the wait's own box; cleared when the next one starts.
    std::int32_t lockWaitGivenUp;
};

constexpr std::int32_t kTransactionUnused = 0;
constexpr std::int32_t kTransactionReads = 1;
constexpr std::int32_t kTransactionWrites = 2;

struct DbDriverTable {
    std::int32_t id;
    char name[32];
    std::int32_t perStatementTransactions;
    BOOL (*Init)(HWND hwnd);
    BOOL (*Term)(HWND hwnd);
    std::int32_t hasDataSourceDialog;

    BOOL (*ChooseDsn)(HWND hwnd, char* name);
    DbConnection* (*NewConnection)(DbDriverTable* driver);
    BOOL (*FreeConnection)(DbConnection* connection);
    BOOL(*Connect)
    (HWND hwnd, DbConnection* connection, const char* dataSource, const char* user, const char* password);
    BOOL (*Disconnect)(HWND hwnd, DbConnection* connection);
    BOOL (*HasDsn)(DbConnection* connection);
    BOOL (*DbmsName)(DbConnection* connection, char* name);
    const char* (*Dsn)(DbConnection* connection);
    const char* (*User)(DbConnection* connection);
    BOOL (*NativeType)(DbConnection* connection, char* name, int kind, int length, int unused);
    BOOL (*SqlServerFamily)(DbConnection* connection);
    BOOL (*LongOpMode)(DbConnection* connection, BOOL flag);
    BOOL (*ManualCommit)(HWND hwnd, DbConnection* connection, BOOL flag);
    BOOL (*CanCompare)(DbConnection* connection);
    BOOL (*TimeToTs)(DbTimestamp* timestamp, std::uint32_t time);
    std::uint32_t (*TsToTime)(DbTimestamp* timestamp);
    BOOL (*Commit)(DbConnection* connection, DbCursorSlot* slot);
    BOOL (*Rollback)(DbConnection* connection, DbCursorSlot* slot);
    BOOL (*AllocStmt)(HWND hwnd, DbConnection* connection, DbCursorSlot* slot);
    BOOL (*FreeStmt)(DbCursorSlot* slot);
    BOOL (*CloseStmt)(DbCursorSlot* slot);
    BOOL (*Prepare)(DbCursorSlot* slot, const char* sql);
    int (*NumResultCols)(DbCursorSlot* slot);
    BOOL(*DescribeCol)
    (DbCursorSlot* slot, int column, int* kind, long* length, long* length2, int* scale, char* name,
     int nameSize);
    BOOL (*BindColString)(DbCursorSlot* slot, int column, char* buffer, long size);
    BOOL (*BindColLong)(DbCursorSlot* slot, int column, std::int32_t* value);
    BOOL (*BindColShort)(DbCursorSlot* slot, int column, std::int16_t* value);
    BOOL (*BindColTimestamp)(DbCursorSlot* slot, int column, DbTimestamp* value);
    int (*NumParams)(DbCursorSlot* slot);
    BOOL (*BindParString)(DbCursorSlot* slot, int number, const char* text, long length);
    BOOL (*BindParLong)(DbCursorSlot* slot, int number, std::int32_t* value);
    BOOL (*BindParShort)(DbCursorSlot* slot, int number, std::int16_t* value);
    BOOL (*BindParTimestamp)(DbCursorSlot* slot, int number, DbTimestamp* value);
    BOOL (*Execute)(HWND hwnd, DbCursorSlot* slot);
    BOOL (*ExecDirect)(HWND hwnd, DbCursorSlot* slot, const char* sql);
    std::int32_t (*RowCount)(HWND hwnd, DbCursorSlot* slot);
    BOOL (*Fetch)(HWND hwnd, DbCursorSlot* slot);
};

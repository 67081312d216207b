// The cursor API: every SQL statement of the program runs through these operations on the
// current dictionary connection. Statements are string resources whose ":n" markers become
// positional parameters; connections run with autocommit off and callers end transactions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dictionary_db/db_types.h"

// Cursors and statements.
DbCursor AllocateCursor(HWND hwnd);
DbCursor NewCursor(HWND hwnd, DbConnection* connection);
DbCursor GetConnectionCursor(HWND hwnd, DbConnection* connection);
void FreeConnectionCursor(HWND hwnd, DbConnection* connection);
DbCursor GetNamedCursor(HWND hwnd, const char* name);
void FreeNamedCursors(HWND hwnd, DbConnection* connection);
DbCursorSlot* GetCursorSlot(DbCursor cursor);
BOOL FreeCursor(DbCursor cursor);
BOOL CloseCursor(DbCursor cursor);
DbCursor OpenStatementCursor(HWND hwnd, UINT stringId);
DbCursor OpenNamedStatementCursor(HWND hwnd, UINT stringId, const char* name);
BOOL PrepareCursorById(DbCursor cursor, UINT stringId);
BOOL PrepareCursorWithClause(DbCursor cursor, UINT stringId, const char* clause);
// A statement given by its text, kept prepared in the statement cache like those of the
// string resources: for a statement run again and again with other parameters.
DbCursor OpenTextStatementCursor(HWND hwnd, const char* sql);
BOOL PrepareCursorText(DbCursor cursor, const char* sql);
BOOL ExecuteCursor(HWND hwnd, DbCursor cursor);
BOOL ExecuteSqlTextOnCursor(HWND hwnd, DbCursor cursor, const char* sql);
BOOL ExecuteSqlByIdOnCursor(HWND hwnd, DbCursor cursor, UINT stringId);
BOOL ExecuteSqlText(HWND hwnd, const char* sql);
BOOL ExecuteSqlById(HWND hwnd, UINT stringId);
BOOL FetchCursor(HWND hwnd, DbCursor cursor);
std::int32_t GetCursorRowCount(HWND hwnd, DbCursor cursor);
int GetResultColumnCount(DbCursor cursor);
BOOL DescribeResultColumn(DbCursor cursor, int column, int* kind, long* length, long* length2, int* scale,
                          char* name, int nameSize);
int GetParameterCount(DbCursor cursor);

// Binding; a bound variable must stay at its address until the last execute or fetch.
BOOL BindColumnString(DbCursor cursor, int column, char* buffer, long size);
BOOL BindColumnLong(DbCursor cursor, int column, std::int32_t* value);
BOOL BindColumnShort(DbCursor cursor, int column, std::int16_t* value);
BOOL BindColumnTimestamp(DbCursor cursor, int column, DbTimestamp* value);
BOOL BindParamString(DbCursor cursor, int number, const char* text, long length);
BOOL BindParamText(DbCursor cursor, int number, const char* text);
BOOL BindParamLong(DbCursor cursor, int number, std::int32_t* value);
BOOL BindParamShort(DbCursor cursor, int number, std::int16_t* value);
BOOL BindParamTimestamp(DbCursor cursor, int number, DbTimestamp* value);

// Transactions. Codes of the transaction-end callbacks: 1 commit, 2 rollback, 3 close.
using TransactionEndCallback = BOOL (*)(HWND hwnd, int code);
BOOL CommitTransaction(HWND hwnd);
BOOL RollbackTransaction(HWND hwnd);
BOOL RegisterTransactionEndCallback(TransactionEndCallback callback);
BOOL RunTransactionEndCallbacks(HWND hwnd, DbConnection* connection, int code);
BOOL CommitOnDriver(DbConnection* connection, DbCursorSlot* slot);
BOOL RollbackOnDriver(DbConnection* connection, DbCursorSlot* slot);
BOOL CommitNamedCursors(HWND hwnd, DbConnection* connection);
BOOL RollbackNamedCursors(HWND hwnd, DbConnection* connection);

namespace tq {

// Ends the current transaction when it has only read and nothing still needs it: no cursor
// open, nothing to do at its end, no run holding it. A reader outside a run calls it once it
// has its rows, before the program waits on its user: on SQLite the open read transaction
// holds the file's read lock, and another program's commit waits on it until it gives up; on
// PostgreSQL an idle transaction holds its locks against changes of the tables. True when a
// transaction was ended.
bool EndReadTransaction(HWND hwnd);

// Whether the current connection still has its session. A server's session may have ended
// since the last command (a restart, an administrator ending it) without the program knowing:
// when no transaction is under way it is asked, with one quiet query rolled back at once; a
// file's connection cannot lose its session. False without a connection.
bool DictionaryConnectionAlive(HWND hwnd);

// For the life of a run: its transaction is its own, and EndReadTransaction leaves it open
// whatever it has run so far.
class RunHoldsTransaction {
public:
    RunHoldsTransaction();
    ~RunHoldsTransaction();
    RunHoldsTransaction(const RunHoldsTransaction&) = delete;
    RunHoldsTransaction& operator=(const RunHoldsTransaction&) = delete;
};

// For the life of a call in the middle of a statement or of the transaction's end (its SQL
// error box): EndReadTransaction leaves the transaction to it.
class TransactionInHand {
public:
    TransactionInHand();
    ~TransactionInHand();
    TransactionInHand(const TransactionInHand&) = delete;
    TransactionInHand& operator=(const TransactionInHand&) = delete;
};

// For a dialog procedure that reads the dictionary: as the message it handles returns, the
// reads it made end (EndReadTransaction), so the dialog waits on its user holding no lock.
class EndReadsOnReturn {
public:
    explicit EndReadsOnReturn(HWND hwnd) : hwnd_(hwnd) {}
    ~EndReadsOnReturn() { EndReadTransaction(hwnd_); }
    EndReadsOnReturn(const EndReadsOnReturn&) = delete;
    EndReadsOnReturn& operator=(const EndReadsOnReturn&) = delete;

private:
    HWND hwnd_;
};

// Whether a statement only reads: a query that takes no lock and makes nothing.
bool StatementOnlyReads(const char* sql);

// The statement of a string resource with "%@CLAUSE%" or "%@ANDCLAUSE%" replaced by the
// clause (null: by nothing); none when the string cannot be loaded.
std::optional<std::string> LoadStatementWithClause(UINT stringId, const char* clause);

// The cursor slots and the callback table, made and destroyed with the drivers.
bool CreateCursorSlots();
void DestroyCursorSlots();  // frees the statement of every slot in use
// Frees every cursor still open on a connection that is closing: its statements would not
// outlive the connection handle, and a later use of the cursor is then refused.
void FreeCursorsOf(DbConnection* connection);
void ResetTransactionEndCallbacks();
int TransactionEndCallbackCount();
// Frees the slots as DestroyCursorSlots does and forgets the end-of-transaction callbacks.
void ResetCursorState();

}  // namespace tq

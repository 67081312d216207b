// The structural operations of the dictionary upgrade: probes of what an older dictionary
// holds, adding tables and columns, widening columns, dropping indexes, re-creating views,
// and re-creating through a renamed copy the tables whose columns the DBMS cannot alter.
// They work for one upgrade run, which names the DBMS's syntax entry and whether the whole
// run is one transaction (then no operation commits or rolls back on its own).
#pragma once

#include "dictionary_db/dbms_syntax.h"
#include "platform/win_types.h"

// Probes, run quietly on a cursor of their own.
BOOL DictionaryTableExists(HWND hwnd, const char* table);
BOOL DictionaryColumnExists(HWND hwnd, const char* table, const char* column);
BOOL ColumnHasSchemaLength(HWND hwnd, const char* table, const char* column);

BOOL UpgradeAddTable(HWND hwnd, const char* table);
// Adds a column shaped like a schema column, always nullable; existing rows get 0 or an
// empty text (date-times stay null).
BOOL UpgradeAddColumnFrom(HWND hwnd, const char* table, const char* column, const char* schemaTable,
                          const char* schemaColumn);
BOOL UpgradeAddColumn(HWND hwnd, const char* table, const char* column);
BOOL UpgradeWidenTextColumn(HWND hwnd, const char* table, const char* column);
BOOL UpgradeWidenNumericColumn(HWND hwnd, const char* table, const char* column);
BOOL UpgradeSetColumnNullability(HWND hwnd, const char* table, const char* column);
BOOL UpgradeRecreateView(HWND hwnd, const char* view);
BOOL UpgradeDropIndex(HWND hwnd, const char* table, const char* index);
BOOL RememberTableToRecreate(HWND hwnd, const char* table);
BOOL RecreateRememberedTables(HWND hwnd);

namespace tq {

// Starts and ends one run of the operations above.
void BeginUpgradeRun(const SyntaxEntry* syntax, bool oneTransaction);
void EndUpgradeRun();
const SyntaxEntry* UpgradeSyntax();
// Ends a step's unit of work: nothing while the whole run is one transaction.
bool CommitUpgradeStep(HWND hwnd);
void RollbackUpgradeStep(HWND hwnd);
// Runs a statement on a cursor of its own; quiet keeps its errors from the error display.
bool RunUpgradeStatement(HWND hwnd, const std::string& sql, bool quiet = false);
// The declared length of a column as the driver describes it; false when it cannot.
bool DescribedColumnLength(HWND hwnd, const char* table, const char* column, long* length);
// Drops every view of the schema, quietly, when the DBMS has views: a view keeps a DBMS
// from altering the columns it reads, or follows its table when that is renamed.
void DropSchemaViews(HWND hwnd);
// Appends a message of the upgrade to the Messages window.
void AppendUpgradeMessage(HWND hwnd, UINT id);

// Forgets a run's syntax entry and remembered tables, as at start.
void ResetUpgradeOperationsState();

}  // namespace tq

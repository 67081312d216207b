// Structural operations of the upgrade. Every statement is built from the schema text, the
// DBMS syntax templates and names written in the program; nothing from a user reaches it.

#include "dictionary_db/upgrade_operations.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/schema_text.h"
#include "foundation/message_boxes.h"
#include "resources/schema_ids.h"

namespace {

// The column operations turn schema entries into text variables, expand the DBMS's syntax template
// with them and run the result, so the variables must be set before the expansion. BeginUpgradeRun
// has to come first, since the syntax entry is read from one shared state. Where the DBMS has no
// template for a column change, the table's name is remembered instead, and
// RecreateRememberedTables later renames the table, creates it anew from the schema and copies the
// rows back. A TRUE from such an operation can therefore mean postponed rather than done.
constexpr const char* kTempTable = "KVRTEMPOKVR";

// Used on the one UI thread only; tests start over with tq::ResetUpgradeOperationsState().
struct UpgradeOperationsState {
    // Null outside a run. It points at the entry given to BeginUpgradeRun and is not a copy, so
    // that entry must stay valid until EndUpgradeRun.
    const SyntaxEntry* syntax = nullptr;
    bool oneTransaction = false;
    // Names without duplicates, in the order they were remembered, which is also the order of
    // re-creation.
    std::vector<std::string> tablesToRecreate;
};

UpgradeOperationsState& State() {
    static UpgradeOperationsState state;
    return state;
}

// Switches the SQL error display off for its lifetime.
class Quiet {
public:
    // SetDbErrorDisplayMode gives back the mode it replaces, so nested objects restore the outer
    // mode in turn. A copy would restore the mode twice, hence the deleted copy operations.
    Quiet() : previous_(SetDbErrorDisplayMode(0)) {}
    ~Quiet() { SetDbErrorDisplayMode(previous_); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    std::uint32_t previous_;
};

void SetVariable(const char* name, const std::string& value) {
    tq::DbSetTextVariable(name, value);
}

// Cuts blanks at the end only; leading blanks and other white space stay.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The schema column and its native type text; false when either is missing.
bool SchemaColumnType(const char* table, const char* column, const SchemaColumn** found, std::string& type) {
    *found = FindSchemaColumn(table, column);
    char buffer[200] = {};
    if (*found == nullptr || !GetSchemaColumnTypeText(*found, buffer)) {
        return false;
    }
    type = buffer;
    return true;
}

// Table and column for a message, then the column as statements write it.
void SetColumnVariables(HWND hwnd, const char* table, const char* column, UINT message) {
    SetVariable("@TABLNAME", table);
    SetVariable("@COLNNAME", column);
    // The order matters: the message is expanded while @COLNNAME holds the plain name, and only
    // then does the variable take the form from SqlColumnName that the statement needs. A message
    // of 0 appends nothing.
    if (message != 0) {
        tq::AppendUpgradeMessage(hwnd, message);
    }
    SetVariable("@COLNNAME", tq::SqlColumnName(column));
}

}  // namespace

BOOL DictionaryTableExists(HWND hwnd, const char* table) {
    // Nothing is fetched, so an empty table counts as existing. FALSE means only that the select
    // did not run, which a lost connection causes as well as a missing table.
    return tq::RunUpgradeStatement(hwnd, std::string("SELECT 1 FROM ") + table, true);
}

BOOL DictionaryColumnExists(HWND hwnd, const char* table, const char* column) {
    return tq::RunUpgradeStatement(hwnd, "SELECT " + tq::SqlColumnName(column) + " FROM " + table, true);
}

BOOL ColumnHasSchemaLength(HWND hwnd, const char* table, const char* column) {
    const SchemaColumn* schema = FindSchemaColumn(table, column);
    long length = 0;
    // The described length is narrowed to 16 bits before the comparison: 80 stays 80, while 65535
    // compares as -1. A column missing from the schema, or one the driver cannot describe, gives
    // FALSE.
    return schema != nullptr && tq::DescribedColumnLength(hwnd, table, column, &length) &&
           static_cast<std::int16_t>(length) == schema->length;
}

BOOL UpgradeAddTable(HWND hwnd, const char* table) {
    SetVariable("@TABLNAME", table);
    tq::AppendUpgradeMessage(hwnd, IDS_ADDING_TABLE);
    return CreateSchemaTable(hwnd, table, FALSE);
}

// The first pair of names says where the column goes, the second which schema entry gives its
// type. So a column can be added under a name the schema does not hold.
BOOL UpgradeAddColumnFrom(HWND hwnd, const char* table, const char* column, const char* schemaTable,
                          const char* schemaColumn) {
    const SyntaxEntry* syntax = State().syntax;
    if (syntax == nullptr) {
        return FALSE;
    }
    if (syntax->AddColumn.empty() || syntax->ColumnElement.empty()) {
        return RememberTableToRecreate(hwnd, table);
    }
    const SchemaColumn* schema = nullptr;
    std::string type;
    if (!SchemaColumnType(schemaTable, schemaColumn, &schema, type)) {
        return FALSE;
    }
    SetColumnVariables(hwnd, table, column, IDS_UPGRADE_ADDING_COLUMN);
    // Rows already in the table have no value for the new column yet, so NOT NULL could be refused
    // here. UpgradeSetColumnNullability applies the schema's own rule separately.
    SetVariable("@COLNNULL", "NULL");
    SetVariable("@COLNNNUL", "");
    SetVariable("@COLNDTTP", type);
    // Two expansions build the statement: the column element takes up the name, type and null
    // variables set above, and its text becomes @COLNELMT for the AddColumn template expanded
    // next.
    SetVariable("@COLNELMT", Trimmed(tq::ExpandSyntaxTemplate(syntax->ColumnElement)));
    if (!tq::RunUpgradeStatement(hwnd, tq::ExpandSyntaxTemplate(syntax->AddColumn))) {
        tq::RollbackUpgradeStep(hwnd);
        return FALSE;
    }
    // Outside a single-transaction run the new column is committed before the rows are filled, so
    // a failing UPDATE below leaves the column in place.
    tq::CommitUpgradeStep(hwnd);
    if (schema->type == kSchemaTypeDateTime) {
        return TRUE;
    }
    std::string name = tq::SqlColumnName(column);
    // Touches only rows still without a value. The zero or text is bound as a parameter, chosen by
    // the schema type, and this function does not commit the update.
    std::string sql = std::string("UPDATE ") + table + " SET " + name + " = :1 WHERE " + name + " IS NULL";
    std::int32_t zero = 0;
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && PrepareCursorText(cursor, sql.c_str()) &&
              (schema->type == kSchemaTypeText ? BindParamString(cursor, 1, "", 1)
                                               : BindParamLong(cursor, 1, &zero)) &&
              ExecuteCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    return ok;
}

BOOL UpgradeAddColumn(HWND hwnd, const char* table, const char* column) {
    return UpgradeAddColumnFrom(hwnd, table, column, table, column);
}

BOOL UpgradeWidenTextColumn(HWND hwnd, const char* table, const char* column) {
    const SchemaColumn* schema = nullptr;
    std::string type;
    if (!SchemaColumnType(table, column, &schema, type)) {
        return FALSE;
    }
    // Without a template the change is left to the re-creation, where the new table gets its
    // lengths from the schema.
    if (State().syntax == nullptr || State().syntax->ModifyColumn.empty()) {
        return RememberTableToRecreate(hwnd, table);
    }
    char length[16];
    std::snprintf(length, sizeof length, "%ld", static_cast<long>(schema->length));
    // The template may want the length on its own or inside the native type text, so both
    // @COLNLENG and @COLNDTTP are set.
    SetVariable("@COLNLENG", length);
    SetColumnVariables(hwnd, table, column, IDS_UPGRADE_CHECKING_TEXT);
    SetVariable("@COLNDTTP", type);
    return tq::RunUpgradeStatement(hwnd, tq::ExpandSyntaxTemplate(State().syntax->ModifyColumn));
}

BOOL UpgradeWidenNumericColumn(HWND hwnd, const char* table, const char* column) {
    const SchemaColumn* schema = nullptr;
    std::string type;
    if (!SchemaColumnType(table, column, &schema, type)) {
        return FALSE;
    }
    // A DBMS may have a template for altering columns and still not change the length of a number;
    // ModifyNumLength tells the two apart, and without it the table is re-created.
    if (State().syntax == nullptr || State().syntax->ModifyColumn.empty() ||
        !State().syntax->ModifyNumLength) {
        return RememberTableToRecreate(hwnd, table);
    }
    char length[16];
    std::snprintf(length, sizeof length, "%ld", static_cast<long>(schema->length));
    SetVariable("@COLNLENG", length);
    SetColumnVariables(hwnd, table, column, IDS_UPGRADE_CHECKING_NUMBER);
    SetVariable("@COLNDTTP", type);
    return tq::RunUpgradeStatement(hwnd, tq::ExpandSyntaxTemplate(State().syntax->ModifyColumn));
}

BOOL UpgradeSetColumnNullability(HWND hwnd, const char* table, const char* column) {
    const SchemaColumn* schema = nullptr;
    std::string type;
    if (!SchemaColumnType(table, column, &schema, type)) {
        return FALSE;
    }
    if (State().syntax == nullptr || State().syntax->ModifyColNull.empty()) {
        return RememberTableToRecreate(hwnd, table);
    }
    SetColumnVariables(hwnd, table, column, IDS_UPGRADE_CHECKING_NULLS);
    // Two variables serve two styles of syntax: a nullable column gives "NULL" and an empty text,
    // a mandatory one gives "NOT NULL" in both.
    SetVariable("@COLNNULL", schema->nullable ? "NULL" : "NOT NULL");
    SetVariable("@COLNNNUL", schema->nullable ? "" : "NOT NULL");
    SetVariable("@COLNDTTP", type);
    return tq::RunUpgradeStatement(hwnd, tq::ExpandSyntaxTemplate(State().syntax->ModifyColNull));
}

BOOL UpgradeRecreateView(HWND hwnd, const char* view) {
    if (State().syntax == nullptr || !State().syntax->AllowViews) {
        return TRUE;
    }
    {
        // The drop may fail because the view does not exist yet, which is no error here. The scope
        // ends before the creation, so errors of the creation are displayed as usual.
        Quiet quiet;
        SetVariable("@VIEWNAME", view);
        ExecuteSqlById(hwnd, IDS_SQL_DROP_VIEW);
    }
    CreateSchemaView(hwnd, view, FALSE);
    return TRUE;
}

BOOL UpgradeDropIndex(HWND hwnd, const char* table, const char* index) {
    // A DBMS without a template for dropping indexes is no failure: the index stays and the
    // upgrade goes on.
    if (State().syntax == nullptr || State().syntax->DropIndex.empty()) {
        return TRUE;
    }
    SetVariable("@TABLNAME", table);
    SetVariable("@INDXNAME", index);
    return ExecuteSqlText(hwnd, tq::ExpandSyntaxTemplate(State().syntax->DropIndex).c_str());
}

BOOL RememberTableToRecreate(HWND, const char* table) {
    std::string name(table ? table : "");
    // The name is cut to 29 characters before the search, so duplicates are recognised in the cut
    // form. A null table becomes an empty name.
    name.resize(std::min<std::size_t>(name.size(), 29));
    auto& tables = State().tablesToRecreate;
    if (std::find(tables.begin(), tables.end(), name) == tables.end()) {
        tables.push_back(name);
    }
    return TRUE;
}

BOOL RecreateRememberedTables(HWND hwnd) {
    const SyntaxEntry* syntax = State().syntax;
    if (State().tablesToRecreate.empty()) {
        return TRUE;
    }
    // Checked before any table is touched, so a DBMS lacking either template fails here with its
    // views, indexes and tables unchanged.
    if (syntax == nullptr || syntax->DropIndex.empty() || syntax->RenameTable.empty()) {
        return FALSE;
    }
    // The views are not created again here; a caller that needs them has to follow with
    // UpgradeRecreateView.
    tq::DropSchemaViews(hwnd);
    for (const std::string& name : State().tablesToRecreate) {
        const SchemaTable* table = FindSchemaTable(name.c_str());
        if (table == nullptr) {
            continue;  // not a table of this release: nothing to re-create
        }
        {
            Quiet quiet;
            SetVariable("@TABLNAME", name);
            // Indexes go before the rename, because they would otherwise move with the old table
            // and could keep their names taken when the new table needs them. An index the older
            // dictionary lacks merely fails quietly.
            for (const SchemaIndex& index : table->indexes) {
                SetVariable("@INDXNAME", index.name);
                ExecuteSqlText(hwnd, tq::ExpandSyntaxTemplate(syntax->DropIndex).c_str());
            }
            ExecuteSqlText(hwnd, (std::string("DROP TABLE ") + kTempTable).c_str());
        }
        SetVariable("@OLDNAME", name);
        SetVariable("@NEWNAME", kTempTable);
        if (!ExecuteSqlText(hwnd, tq::ExpandSyntaxTemplate(syntax->RenameTable).c_str())) {
            return FALSE;
        }
        if (!CreateSchemaTable(hwnd, name.c_str(), FALSE)) {
            // The rename has already happened, so the rows now stand in the renamed table alone;
            // the message names both tables so that they can be found.
            SetVariable("@TABLNAME", name);
            SetVariable("@TEMPNAME", kTempTable);
            ShowErrorBox(hwnd, IDS_UPGRADE_RECREATE_FAILED);
            return FALSE;
        }
        std::string columns;
        // The same list names the target and the source columns, so values are matched by name and
        // not by position. Columns A and B give "INSERT INTO T(A,B) SELECT A,B FROM KVRTEMPOKVR".
        for (const SchemaColumn& column : table->columns) {
            columns += (columns.empty() ? "" : ",") + tq::SqlColumnName(column.name);
        }
        std::string copy =
            "INSERT INTO " + name + "(" + columns + ") SELECT " + columns + " FROM " + kTempTable;
        if (!ExecuteSqlText(hwnd, copy.c_str())) {
            return FALSE;
        }
        // Reached only after the copy succeeded; the earlier returns leave the renamed table with
        // its rows.
        Quiet quiet;
        ExecuteSqlText(hwnd, (std::string("DROP TABLE ") + kTempTable).c_str());
    }
    return TRUE;
}

namespace tq {

void BeginUpgradeRun(const SyntaxEntry* syntax, bool oneTransaction) {
    // Resetting first drops the names remembered by an earlier run, so they cannot be re-created
    // under this run's syntax.
    State() = {};
    State().syntax = syntax;
    State().oneTransaction = oneTransaction;
}

void EndUpgradeRun() {
    State() = {};
}

const SyntaxEntry* UpgradeSyntax() {
    return State().syntax;
}

bool CommitUpgradeStep(HWND hwnd) {
    // True inside a single-transaction run means only that nothing failed: the work is still
    // pending and its commit belongs to whoever started the run.
    return State().oneTransaction || CommitTransaction(hwnd);
}

void RollbackUpgradeStep(HWND hwnd) {
    if (!State().oneTransaction) {
        RollbackTransaction(hwnd);
    }
}

bool RunUpgradeStatement(HWND hwnd, const std::string& sql, bool quiet) {
    // The previous mode is kept only when this call changes it, so a caller's own Quiet stays in
    // force when quiet is false.
    std::uint32_t previous = quiet ? SetDbErrorDisplayMode(0) : 0;
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && ExecuteSqlTextOnCursor(hwnd, cursor, sql.c_str());
    if (cursor) {
        CloseCursor(cursor);
    }
    if (quiet) {
        SetDbErrorDisplayMode(previous);
    }
    return ok;
}

bool DescribedColumnLength(HWND hwnd, const char* table, const char* column, long* length) {
    Quiet quiet;
    std::string sql = "SELECT " + SqlColumnName(column) + " FROM " + table;
    DbCursor cursor = AllocateCursor(hwnd);
    int kind = 0, scale = 0;
    long length2 = 0;
    char name[64] = {};
    // The statement is executed but not fetched: the description belongs to the result column, so
    // a table without rows serves as well.
    bool ok = cursor && PrepareCursorText(cursor, sql.c_str()) && ExecuteCursor(hwnd, cursor) &&
              DescribeResultColumn(cursor, 1, &kind, length, &length2, &scale, name, sizeof name);
    if (cursor) {
        CloseCursor(cursor);
    }
    return ok;
}

void DropSchemaViews(HWND hwnd) {
    if (State().syntax == nullptr || !State().syntax->AllowViews) {
        return;
    }
    Quiet quiet;
    for (const SchemaView& view : SchemaViews()) {
        SetVariable("@VIEWNAME", view.name);
        // Each drop stands alone, so a view that does not exist does not keep the following ones
        // from being dropped.
        ExecuteSqlById(hwnd, IDS_SQL_DROP_VIEW);
    }
}

void AppendUpgradeMessage(HWND hwnd, UINT id) {
    // Variables in the text are expanded at this moment, so the caller sets them first. A text
    // that cannot be loaded appends nothing.
    if (auto line = DbLoadExpandedString(id)) {
        DbAppendToMessages(hwnd, *line);
    }
}

void ResetUpgradeOperationsState() {
    State() = {};
}

}  // namespace tq

// Installing and removing the dictionary from the schema text. Statement builders for
// tables, indexes, fixed rows and views come first as text functions, so that a listing in
// the Messages window and a real installation run the very same statements; the public
// functions then run or list them in order.

#include "dictionary_db/schema_install.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/dbms_syntax.h"
#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/install_lock.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/sequences.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

// Written to SYST by WriteRelease and printed by ListInstallation from this one constant, so that
// the two agree.
constexpr std::int32_t kRelease = 4202;
constexpr const char* kCrLf = "\r\n";
// Used when the DBMS has no column template of its own. For a nullable column the last variable is
// empty, which leaves a blank at the end for TrimmedRight to take off.
constexpr const char* kDefaultColumnElement = "%@COLNNAME% %@COLNDTTP% %@COLNNNUL%";

// Used on the one UI thread only.
struct InstallState {
    std::string terminator;  // ends each listed statement when set
    tq::InstallDialogRunner dialogRunner = nullptr;
    // A hook that is not set makes UninstallDictionary fall back on the plain connection
    // functions.
    tq::UninstallShellHooks shell;
    std::string installedAdminPassword;  // until the login after the installation takes it
    bool gaveWay = false;                // the last installation gave way to another user's
    bool foundOther = false;             // the last installation found another user's made
    std::function<void()> beforeCommit;  // tests hold an installation there
};

InstallState& State() {
    static InstallState state;
    return state;
}

// Null counts as an empty name. The helpers edit the zero-terminated text in place, so the string
// is cut to its new length afterwards; otherwise comparisons would see the old tail.
std::string NormalizedName(const char* name) {
    std::string s(name ? name : "");
    NormalizeBlanks(s.data());
    UpperCaseFolded(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Variables named in the message are expanded here, so callers set them with DbSetTextVariable
// first. A string that cannot be loaded gives no line.
void AppendMessageId(HWND hwnd, UINT id) {
    if (auto line = tq::DbLoadExpandedString(id)) {
        tq::DbAppendToMessages(hwnd, *line);
    }
}

// A listed statement, with the terminator line when one is set.
void List(HWND hwnd, std::string text) {
    if (!State().terminator.empty()) {
        text += kCrLf;
        text += State().terminator;
    }
    tq::DbAppendToMessages(hwnd, text);
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Runs one statement on a cursor of its own, with the SQL error display off when quiet.
bool Execute(HWND hwnd, const std::string& sql, bool quiet = false) {
    // The mode in force is put back after the statement, whether it worked or not, so that a quiet
    // probe does not silence the errors of later statements.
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

// Filled by position at its uses, as {showOnly, strict}; since both are bool, swapping the fields
// would still compile and turn a listing into a real run.
struct BuildOptions {
    bool showOnly = false;
    // A fresh installation: no index can be left over to drop, and a failed index fails.
    bool strict = false;
};

// Works out all columns first, then creates or lists the table, then its indexes. The result tells
// whether the table was made; a failed index changes it only when strict. That is why created is
// reported apart: a strict run can return false with the table in place, and CreateDictionary must
// know that to drop it. A listing leaves created untouched.
bool CreateTable(HWND hwnd, const char* tableName, const BuildOptions& options, bool* created = nullptr) {
    std::string name = NormalizedName(tableName);
    const SchemaTable* table = FindSchemaTable(name.c_str());
    if (table == nullptr) {
        return false;
    }
    const SyntaxEntry* syntax = GetDbmsSyntax(hwnd);
    // The two branches meet in a temporary string that the reference keeps alive, so this is a
    // copy of the template and not a pointer into the syntax entry.
    const std::string& elementTemplate =
        syntax && !syntax->ColumnElement.empty() ? syntax->ColumnElement : std::string(kDefaultColumnElement);
    std::vector<std::string> elements;
    elements.reserve(table->columns.size());
    for (const SchemaColumn& column : table->columns) {
        char type[200] = {};
        // A column type that cannot be expressed ends the work here, before a statement for this
        // table has run.
        if (!GetSchemaColumnTypeText(&column, type)) {
            return false;
        }
        tq::DbSetTextVariable("@COLNNAME", tq::SqlColumnName(column.name));
        tq::DbSetTextVariable("@COLNDTTP", type);
        // Two variables serve two kinds of template: @COLNNULL spells out NULL for a nullable
        // column, @COLNNNUL stays empty for it. Both say NOT NULL otherwise.
        tq::DbSetTextVariable("@COLNNULL", column.nullable ? "NULL" : "NOT NULL");
        tq::DbSetTextVariable("@COLNNNUL", column.nullable ? "" : "NOT NULL");
        elements.push_back(TrimmedRight(tq::ExpandSyntaxTemplate(elementTemplate)));
    }
    bool ok = true;
    if (options.showOnly) {
        std::string text = "CREATE TABLE " + table->name + " ( ";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            text += kCrLf;
            text += "    " + elements[i] + (i + 1 < elements.size() ? "," : "");
        }
        text += kCrLf;
        text += ")";
        List(hwnd, text);
    } else {
        std::string sql = "CREATE TABLE " + table->name + " ( ";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            sql += (i ? "," : "") + elements[i];
        }
        sql += ")";
        ok = Execute(hwnd, sql);
        if (created) {
            *created = ok;
        }
        if (!ok && options.strict) {
            return false;
        }
        // When not strict, a failed CREATE TABLE does not stop the work: on a table that was there
        // already, the indexes are dropped and made again. The drops are quiet because an index
        // may well not exist.
        if (!options.strict) {
            for (const SchemaIndex& index : table->indexes) {
                Execute(hwnd, "DROP INDEX " + index.name, true);
            }
        }
    }
    for (const SchemaIndex& index : table->indexes) {
        std::string sql = std::string("CREATE") + (index.unique ? " UNIQUE" : "") + " INDEX " + index.name +
                          " ON " + table->name + "(";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            sql += (i ? "," : "") + tq::SqlColumnName(index.columns[i]);
        }
        sql += ")";
        if (options.showOnly) {
            List(hwnd, sql);
        } else if (!Execute(hwnd, sql) && options.strict) {
            return false;
        }
    }
    return ok;
}

// Commas separate values and cannot be quoted, so a value never holds one. The test with <= lets a
// comma at the end yield a last empty value: "1,abc," gives 1, abc and an empty one, and an empty
// row gives one empty value.
std::vector<std::string> SplitRow(const std::string& row) {
    std::vector<std::string> values;
    std::size_t pos = 0;
    while (pos <= row.size()) {
        std::size_t end = row.find(',', pos);
        if (end == std::string::npos) {
            end = row.size();
        }
        std::string value = row.substr(pos, end - pos);
        TrimBlanks(value.data());
        value.resize(std::strlen(value.c_str()));
        values.push_back(std::move(value));
        pos = end + 1;
    }
    return values;
}

// Needs a data set and a table of the same name. A listing writes each row out with its values; a
// real run prepares one statement, binds it once to buffers and executes it again for each row.
// Nothing is committed here, so the rows stand or fall with the caller's transaction.
bool InsertData(HWND hwnd, const char* tableName, bool showOnly) {
    std::string name = NormalizedName(tableName);
    const SchemaDataSet* data = tq::FindSchemaDataSet(name.c_str());
    const SchemaTable* table = nullptr;
    for (const SchemaTable& t : tq::SchemaTables()) {
        if (CompareStringsNoCase(t.name.c_str(), name.c_str()) == 0) {
            table = &t;
        }
    }
    if (data == nullptr || table == nullptr || table->columns.empty()) {
        return false;
    }
    std::string columns;
    for (std::size_t i = 0; i < table->columns.size(); ++i) {
        columns += (i ? "," : "") + tq::SqlColumnName(table->columns[i].name);
    }
    if (showOnly) {
        for (const std::string& row : data->rows) {
            std::vector<std::string> values = SplitRow(row);
            std::string text = "INSERT INTO " + table->name + "(" + columns + ") VALUES (";
            for (std::size_t i = 0; i < table->columns.size(); ++i) {
                bool number = table->columns[i].type == kSchemaTypeInteger ||
                              table->columns[i].type == kSchemaTypeShort;
                text += i ? "," : "";
                // A row may have fewer values than the table has columns; the rest are listed as 0
                // for the two number types and as null for others.
                if (i < values.size()) {
                    text += number ? values[i] : "\"" + values[i] + "\"";
                } else {
                    text += number ? "0" : "null";
                }
            }
            List(hwnd, text + ")");
        }
        return true;
    }
    std::string sql = "INSERT INTO " + table->name + "(" + columns + ") VALUES (";
    for (std::size_t i = 0; i < table->columns.size(); ++i) {
        // Three columns give ":1,:2,:3"; the numbers follow the column order, as do the positions
        // bound below.
        sql += (i ? ",:" : ":") + std::to_string(i + 1);
    }
    sql += ")";
    struct Value {
        char text[256];
        std::int32_t number;
        DbTimestamp timestamp;
    };
    // The parameters are bound to the addresses inside these elements, so the vector gets its full
    // size before the first binding and must not grow or move until the cursor is closed.
    std::vector<Value> values(table->columns.size());
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && PrepareCursorText(cursor, sql.c_str());
    for (std::size_t i = 0; ok && i < table->columns.size(); ++i) {
        const SchemaColumn& column = table->columns[i];
        int n = static_cast<int>(i + 1);
        // Only one member of each Value is bound, chosen by the column's type; the others are
        // filled without being sent.
        switch (column.type) {
            case kSchemaTypeInteger:
            case kSchemaTypeShort:
                ok = BindParamLong(cursor, n, &values[i].number);
                break;
            case kSchemaTypeDateTime:
                ok = BindParamTimestamp(cursor, n, &values[i].timestamp);
                break;
            default:
                ok = BindParamString(cursor, n, values[i].text, column.length);
                break;
        }
    }
    for (std::size_t r = 0; ok && r < data->rows.size(); ++r) {
        std::vector<std::string> row = SplitRow(data->rows[r]);
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string value = i < row.size() ? row[i] : std::string();
            // Assigning in place clears what the previous row left while the bound addresses stay
            // valid.
            values[i] = Value{};
            // Text is cut to 255 characters, which leaves room for the terminating zero in the 256
            // of the buffer.
            value.resize(std::min<std::size_t>(value.size(), sizeof values[i].text - 1));
            std::memcpy(values[i].text, value.c_str(), value.size() + 1);
            values[i].number = tq::DecimalPrefixToLong(value.c_str());
        }
        // The first row that fails ends the loop, and rows already inserted are left for the
        // caller to roll back.
        ok = ExecuteCursor(hwnd, cursor);
    }
    if (cursor) {
        CloseCursor(cursor);
    }
    return ok;
}

// Listing and real run build the same statement and differ only in line breaks and indentation.
// The view's name must be known to the schema, or the result is false.
bool CreateView(HWND hwnd, const char* viewName, bool showOnly) {
    std::string name = NormalizedName(viewName);
    const SchemaView* view = tq::FindSchemaView(name.c_str());
    if (view == nullptr) {
        return false;
    }
    std::vector<std::string> aliases, expressions;
    for (const std::string& line : view->columnLines) {
        // A column line is an alias, a blank and an expression: "ID Q.ID" gives alias ID for Q.ID.
        // A line without a blank serves as both. The two lists stay in step, so that the nth alias
        // names the nth expression.
        std::size_t blank = line.find(' ');
        aliases.push_back(line.substr(0, blank));
        expressions.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    const char* separator = showOnly ? ",\r\n    " : ",";
    std::string text = "CREATE VIEW " + view->name + (showOnly ? " (\r\n    " : " (");
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        text += (i ? separator : "") + aliases[i];
    }
    text += showOnly ? "\r\n)\r\n AS SELECT \r\n    " : ") AS SELECT ";
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        text += (i ? separator : "") + expressions[i];
    }
    text += showOnly ? "\r\n" : " ";
    for (const std::string& line : view->expressionLines) {
        text += line + (showOnly ? "\r\n" : " ");
    }
    if (showOnly) {
        List(hwnd, text);
        return true;
    }
    return Execute(hwnd, text);
}

// An empty table exists too, since only the execution counts and no row is fetched. Any failure
// reads as absent. The rollback ends the current transaction, so this must not be called while
// uncommitted work or a lock in the transaction has to survive.
bool TableExists(HWND hwnd, const std::string& table) {
    bool exists = Execute(hwnd, "SELECT 1 FROM " + table, true);
    RollbackTransaction(hwnd);
    return exists;
}

// Reads the release row first, then updates it if there is one and inserts it if not. The caller
// commits.
bool WriteRelease(HWND hwnd) {
    std::int32_t release = 0, target = kRelease;
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return false;
    }
    std::uint32_t previous = SetDbErrorDisplayMode(0);
    bool found = ExecuteSqlByIdOnCursor(hwnd, cursor, IDS_SQL_SYST_READ_RELEASE) &&
                 BindColumnLong(cursor, 1, &release) && FetchCursor(hwnd, cursor);
    // Taken before the cursor is closed, since the connection keeps only its last status and a
    // later call may replace it.
    std::int32_t status = GetLastDbStatus();
    SetDbErrorDisplayMode(previous);
    CloseCursor(cursor);
    // Status 1 is treated as "no row yet" and leads to the insert; after another failure nothing
    // is written.
    if (!found && status != 1) {
        return false;
    }
    cursor = AllocateCursor(hwnd);
    bool ok = cursor &&
              PrepareCursorById(cursor, found ? IDS_SQL_SYST_UPDATE_RELEASE : IDS_SQL_SYST_INSERT_RELEASE) &&
              BindParamLong(cursor, 1, &target) && ExecuteCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    return ok;
}

bool IsRightPassword(tq::PasswordCheck check) {
    return check == tq::PasswordCheck::Right || check == tq::PasswordCheck::RightLegacy;
}

// The password must be neither null nor empty: an empty one would be stored as "no password", so
// InstallDictionary turns it away beforehand. A name that cannot be loaded fails the installation,
// while the long name may be left empty.
bool CreateAdministrator(HWND hwnd, const char* password) {
    auto name = tq::DbLoadString(IDS_ADMIN_NAME);
    auto longName = tq::DbLoadString(IDS_ADMIN_LONG_NAME);
    if (!name) {
        return false;
    }
    UserRecord admin{};
    std::snprintf(admin.NAME, sizeof admin.NAME, "%s", name->c_str());
    std::optional<std::string> stored = tq::HashUserPassword(password);
    if (!stored) {
        return false;
    }
    std::snprintf(admin.PSWD, sizeof admin.PSWD, "%s", stored->c_str());
    // Level 3 is what UninstallDictionary asks of a user before it removes the dictionary.
    admin.LEVL = 3;
    std::snprintf(admin.LNAM, sizeof admin.LNAM, "%s", longName.value_or("").c_str());
    std::snprintf(admin.LABL, sizeof admin.LABL, "%s", longName.value_or("").c_str());
    return InsertDictionaryUserRow(hwnd, &admin) != 0;
}

// Lines naming objects are built after expansion, since a template variable holds 160
// characters at most.
void AppendWithList(HWND hwnd, UINT id, const std::string& list) {
    // The byte 1 passes through the expansion as a placeholder and is then replaced by the whole
    // list, whatever its length. A message without the placeholder is shown as it is.
    tq::DbSetTextVariable("@TABLNAME", "\x01");
    auto text = tq::DbLoadExpandedString(id);
    if (!text) {
        return;
    }
    std::size_t mark = text->find('\x01');
    if (mark != std::string::npos) {
        text->replace(mark, 1, list);
    }
    tq::DbAppendToMessages(hwnd, *text);
}

// Follows the order of CreateDictionary: tables, fixed rows, views, release. The sequence rows and
// the administrator are not listed. Without a syntax entry, views are taken as allowed.
void ListInstallation(HWND hwnd, const SyntaxEntry* syntax) {
    BuildOptions show{true, false};
    for (const SchemaTable& table : tq::SchemaTables()) {
        CreateTable(hwnd, table.name.c_str(), show);
    }
    for (const SchemaDataSet& data : tq::SchemaDataSets()) {
        InsertData(hwnd, data.name.c_str(), true);
    }
    if (syntax == nullptr || syntax->AllowViews) {
        for (const SchemaView& view : tq::SchemaViews()) {
            CreateView(hwnd, view.name.c_str(), true);
        }
    }
    // Both statements are listed because a real run picks one of them only after reading SYST.
    char line[120];
    std::snprintf(line, sizeof line, "INSERT INTO SYST(NAME,NVAL) VALUES('METARELS',%ld)",
                  static_cast<long>(kRelease));
    List(hwnd, line);
    std::snprintf(line, sizeof line, "UPDATE SYST SET NVAL=%ld WHERE NAME='METARELS'",
                  static_cast<long>(kRelease));
    List(hwnd, line);
}

// InstallDictionary reports success for both Done values, but keeps the typed administrator
// password only for Done, when that password went into the database.
enum class Installation { Done, DoneByAnotherUser, NotDone };

// What the database holds of the dictionary's tables: none, all or some (the first named).
enum class Found { Nothing, Everything, Part };
Found FindDictionaryTables(HWND hwnd, bool keepTransaction, std::string& firstFound) {
    std::size_t found = 0;
    for (const SchemaTable& table : tq::SchemaTables()) {
        // When the install lock lives in the transaction, the probes must not roll back, as
        // TableExists does, or the lock would be lost between the check and the creation.
        const bool exists = keepTransaction ? Execute(hwnd, "SELECT 1 FROM " + table.name, true)
                                            : TableExists(hwnd, table.name);
        // The count goes up only for a table that exists, and the name is kept at the first one:
        // with the second and third of three present, the second is named and the result is Part.
        if (exists && found++ == 0) {
            firstFound = table.name;
        }
    }
    return found == 0 ? Found::Nothing : found == tq::SchemaTables().size() ? Found::Everything : Found::Part;
}

// Creates every object, with the fixed rows, the administrator and the release, under the
// install lock; a failure takes back what it made.
bool CreateDictionary(HWND hwnd, const SyntaxEntry* syntax, const char* adminPassword,
                      tq::InstallLock& lock) {
    // Without a syntax entry the DBMS counts as one that commits each DDL statement, so a failure
    // drops the objects one by one.
    const bool transactional = syntax && syntax->TransactionalDdl;
    std::vector<std::string> tables, views;
    BuildOptions create{false, true};
    bool ok = true;
    for (const SchemaTable& table : tq::SchemaTables()) {
        tq::DbSetTextVariable("@TABLNAME", table.name);
        AppendMessageId(hwnd, IDS_ADDING_TABLE);
        bool created = false;
        ok = CreateTable(hwnd, table.name.c_str(), create, &created);
        // Noted even when CreateTable failed, since an index may have failed after the table was
        // made; the clean-up below has to drop that table too.
        if (created) {
            tables.push_back(table.name);
        }
        if (!ok) {
            break;
        }
    }
    for (std::size_t i = 0; ok && i < tq::SchemaDataSets().size(); ++i) {
        const SchemaDataSet& data = tq::SchemaDataSets()[i];
        tq::DbSetTextVariable("@TABLNAME", data.name);
        AppendMessageId(hwnd, IDS_ADDING_DATA);
        ok = InsertData(hwnd, data.name.c_str(), false);
    }
    if (ok && (syntax == nullptr || syntax->AllowViews)) {
        for (const SchemaView& view : tq::SchemaViews()) {
            tq::DbSetTextVariable("@VIEWNAME", view.name);
            AppendMessageId(hwnd, IDS_ADDING_VIEW);
            if (!CreateView(hwnd, view.name.c_str(), false)) {
                ok = false;
                break;
            }
            views.push_back(view.name);
        }
    }
    // Each step runs only if those before it succeeded, and any false leads to the undo below.
    ok = ok && tq::CreateSequenceRows(hwnd) && CreateAdministrator(hwnd, adminPassword) && WriteRelease(hwnd);
    if (ok && State().beforeCommit) {
        State().beforeCommit();
    }
    // The lock is asked last, just before the commit; if it refuses, the finished work is taken
    // back like any other failure.
    ok = ok && lock.BeforeCommit() && CommitTransaction(hwnd);
    if (ok) {
        AppendMessageId(hwnd, IDS_INSTALL_DONE);
        return true;
    }
    // With transactional DDL this alone removes tables and views along with their rows.
    RollbackTransaction(hwnd);
    std::string leftOver;
    if (!transactional) {
        // Each statement was committed on its own: what this run made is dropped again.
        for (auto v = views.rbegin(); v != views.rend(); ++v) {
            if (!Execute(hwnd, "DROP VIEW " + *v, true)) {
                leftOver += (leftOver.empty() ? "" : ", ") + *v;
            }
        }
        // Tables go after the views that may depend on them, and newest first. If A and then B
        // were made and neither can be dropped, the message names "B, A".
        for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
            if (!Execute(hwnd, "DROP TABLE " + *t, true)) {
                leftOver += (leftOver.empty() ? "" : ", ") + *t;
            }
        }
        CommitTransaction(hwnd);
    }
    if (leftOver.empty()) {
        AppendMessageId(hwnd, IDS_INSTALL_FAILED);
    } else {
        AppendWithList(hwnd, IDS_INSTALL_LEFT_OVER, leftOver);
    }
    return false;
}

// The installation under its lock: what the database holds is looked at only once no other
// installation can be half way, so that two first starts on one database install it once.
Installation RunInstallation(HWND hwnd, const SyntaxEntry* syntax, const char* adminPassword) {
    tq::IdBlocksInRunTransaction keepIds;  // SEQN is made in this very transaction
    const bool transactional = syntax && syntax->TransactionalDdl;
    // Manual commit holds the whole installation in one transaction where DDL allows it; elsewhere
    // the statements commit one by one. The previous mode is put back only after the inner block
    // has destroyed the lock.
    const BOOL previousMode = SetManualCommitMode(transactional ? 1 : 0);
    Installation result = Installation::NotDone;
    {
        tq::InstallLock lock(hwnd, transactional);
        std::string firstFound;
        // Zero means another user is installing, a negative state that the lock could not be had;
        // only a positive state goes on to look at the tables and create them.
        if (lock.State() == 0) {
            State().gaveWay = true;
            ShowErrorBox(hwnd, IDS_OTHER_USER_INSTALLING);
        } else if (lock.State() < 0) {
            AppendMessageId(hwnd, IDS_INSTALL_FAILED);
        } else {
            switch (FindDictionaryTables(hwnd, lock.InTransaction(), firstFound)) {
                case Found::Nothing:
                    result = CreateDictionary(hwnd, syntax, adminPassword, lock) ? Installation::Done
                                                                                 : Installation::NotDone;
                    break;
                case Found::Everything:
                    AppendMessageId(hwnd, IDS_INSTALLED_BY_OTHER_USER);
                    result = Installation::DoneByAnotherUser;
                    break;
                // Some tables without the others are left alone: nothing is created or dropped,
                // and the message names the first one found.
                case Found::Part:
                    tq::DbSetTextVariable("@TABLNAME", firstFound);
                    AppendMessageId(hwnd, IDS_INSTALL_EXISTS);
                    break;
            }
        }
        // Ends the lock's transaction where nothing was made.
        if (result != Installation::Done) {
            RollbackTransaction(hwnd);
        }
    }
    SetManualCommitMode(previousMode);
    return result;
}

}  // namespace

BOOL GetSchemaColumnTypeText(const SchemaColumn* column, char* buffer) {
    if (column == nullptr || buffer == nullptr) {
        return FALSE;
    }
    switch (column->type) {
        case kSchemaTypeInteger:
            // A column without a length gets the digits its range needs: 10 for an integer
            // (2147483647), 5 for a short (32767).
            return ChooseNativeType(buffer, 2, column->length ? column->length : 10, 0);
        case kSchemaTypeShort:
            return ChooseNativeType(buffer, 3, column->length ? column->length : 5, 0);
        case kSchemaTypeText:
            return ChooseNativeType(buffer, 1, column->length, 0);
        case kSchemaTypeDateTime:
            return ChooseNativeType(buffer, 4, 0, 0);
        default:
            return FALSE;
    }
}

// Not strict, so on a table that exists already the indexes are renewed, while the result still
// reports the failed CREATE TABLE.
BOOL CreateSchemaTable(HWND hwnd, const char* tableName, BOOL showOnly) {
    return CreateTable(hwnd, tableName, BuildOptions{showOnly != 0, false});
}

void InsertSchemaData(HWND hwnd, const char* tableName, BOOL showOnly) {
    InsertData(hwnd, tableName, showOnly != 0);
}

BOOL CreateSchemaView(HWND hwnd, const char* viewName, BOOL showOnly) {
    return CreateView(hwnd, viewName, showOnly != 0);
}

// A listing needs the connection and the schema text as much as a real run does. Once the text is
// loaded, all paths run to the end, where the cursor is restored and the schema and syntax are
// freed.
BOOL InstallDictionary(HWND hwnd, BOOL showOnly, const char* adminPassword) {
    if (!IsDictionaryConnected()) {
        return FALSE;
    }
    if (!LoadSchemaText(kSchemaAll)) {
        AppendMessageId(hwnd, IDS_INSTALL_SCHEMA_FAILED);
        return FALSE;
    }
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const SyntaxEntry* syntax = GetDbmsSyntax(hwnd);
    bool ok;
    if (showOnly) {
        ListInstallation(hwnd, syntax);
        ok = true;
    } else if (tq::PasswordIsEmpty(adminPassword ? adminPassword : "")) {
        ok = false;
    } else {
        // RunInstallation only ever sets this flag, so it is cleared before each attempt.
        State().gaveWay = false;
        const Installation installation = RunInstallation(hwnd, syntax, adminPassword);
        ok = installation != Installation::NotDone;
        State().foundOther = installation == Installation::DoneByAnotherUser;
        if (installation == Installation::Done) {
            // Kept until TakeInstalledAdminPassword fetches it, and only when this run made the
            // administrator; a dictionary installed by another user has a different password.
            tq::WipeSecret(State().installedAdminPassword);
            State().installedAdminPassword = adminPassword;
        }
    }
    SetCursor(previousCursor);
    FreeSchemaText();
    FreeDbmsSyntax(hwnd);
    return ok;
}

// Both flags are cleared first, so that they speak of this dialog even if it is closed without
// installing. Without a runner the result is FALSE.
BOOL RunInstallDialog(HWND hwnd) {
    State().gaveWay = false;
    State().foundOther = false;
    return State().dialogRunner ? State().dialogRunner(hwnd) : FALSE;
}

// Connects, checks the right to uninstall, asks, drops views and tables, and disconnects. An early
// exit closes the connection only if this call opened it; a completed run closes it in either
// case. TRUE means that the drops were attempted: a failed one shows in the Messages window and
// does not change the result.
BOOL UninstallDictionary(HWND hwnd) {
    bool wasOpen = IsDictionaryConnected();
    bool connected =
        State().shell.connectCheckingTables ? State().shell.connectCheckingTables(hwnd) != 0 : wasOpen;
    if (!connected) {
        return FALSE;
    }
    auto disconnect = [&] {
        if (State().shell.disconnect) {
            State().shell.disconnect(hwnd, FALSE);
        } else {
            LogOutDictionaryUser(hwnd);
            CloseDictionaryConnection(hwnd);
        }
    };
    const UserRecord* user = GetLoggedInDictionaryUser();
    bool allowed;
    // A logged-in user is judged by level alone. With nobody logged in, the right depends on
    // whether QEUS can be read and, if so, on the credentials of the shell.
    if (user && user->id != 0) {
        allowed = user->LEVL == 3;
    } else if (!TableExists(hwnd, "QEUS")) {
        allowed = true;  // a missing or incomplete dictionary needs no administrator
    } else {
        std::string name, password;
        if (State().shell.dictionaryCredentials) {
            State().shell.dictionaryCredentials(name, password);
        }
        std::int32_t id = 0;
        UserRecord found{};
        // The checks run from left to right, so the row is read only for a known id. A locked
        // user, a level other than 3 or a password that does not match in either form refuses the
        // uninstall.
        allowed = FindDictionaryUserIdByName(hwnd, name.c_str(), &id) && id != 0 &&
                  ReadDictionaryUserById(hwnd, id, &found) && !found.LCKD && found.LEVL == 3 &&
                  IsRightPassword(tq::CheckUserPassword(password, found.PSWD));
        std::fill(password.begin(), password.end(), '\0');
        RollbackTransaction(hwnd);
    }
    if (!allowed) {
        ShowErrorBox(hwnd, IDS_UNINSTALL_NOT_ADMIN);
        if (!wasOpen) {
            disconnect();
        }
        return FALSE;
    }
    // The schema text is loaded only after a yes; refusing, or a text that cannot be loaded,
    // leaves the database as it was.
    if (ShowConfirmBox(hwnd, IDS_ASK_UNINSTALL, MB_YESNO) != IDYES ||
        !LoadSchemaText(kSchemaTables | kSchemaViews)) {
        if (!wasOpen) {
            disconnect();
        }
        return FALSE;
    }
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // With each drop committed on its own, one that fails, say for a table that is not there, does
    // not take back the others.
    BOOL previousMode = SetManualCommitMode(0);
    std::uint32_t previousDisplay = SetDbErrorDisplayMode(kDbShowInMessages);
    // Views first: a DBMS that keeps view dependencies refuses to drop their tables.
    for (const SchemaView& view : tq::SchemaViews()) {
        tq::DbSetTextVariable("@VIEWNAME", view.name);
        AppendMessageId(hwnd, IDS_DROPPING_VIEW);
        ExecuteSqlText(hwnd, ("DROP VIEW " + view.name).c_str());
    }
    for (const SchemaTable& table : tq::SchemaTables()) {
        tq::DbSetTextVariable("@TABLNAME", table.name);
        AppendMessageId(hwnd, IDS_DROPPING_TABLE);
        ExecuteSqlText(hwnd, ("DROP TABLE " + table.name).c_str());
    }
    SetDbErrorDisplayMode(previousDisplay);
    SetManualCommitMode(previousMode);
    FreeSchemaText();
    FreeDbmsSyntax(hwnd);
    disconnect();
    SetCursor(previousCursor);
    AppendMessageId(hwnd, IDS_UNINSTALL_DONE);
    return TRUE;
}

namespace tq {

// Null clears the terminator, and List then adds no line. Longer text is cut to 80 characters.
void SetInstallTerminator(const char* terminator) {
    State().terminator.assign(terminator ? terminator : "");
    if (State().terminator.size() > 80) {
        State().terminator.resize(80);
    }
}

// Returns 1 when done, 0 when the installation failed and -1 when a field must be typed again.
// Show gives 1 whatever the listing returned, and any other button installs.
int RunInstallDialogButton(HWND dialog, InstallButton button, const InstallDialogValues& values) {
    if (button == InstallButton::Show) {
        SetInstallTerminator(values.terminator.c_str());
        InstallDictionary(dialog, TRUE, nullptr);
        return 1;
    }
    // The field to type again has its text selected, so that what is typed replaces it.
    if (PasswordIsEmpty(values.password)) {
        ShowFieldError(dialog, IDC_INSTALL_PASSWORD, IDS_PASSWORD_EMPTY);
        return -1;
    }
    // The fields are compared as typed, so "abc" and "ABC" are a mismatch although both would be
    // stored as the same password.
    if (values.password != values.confirmation) {
        ShowFieldError(dialog, IDC_INSTALL_CONFIRM, IDS_PASSWORD_MISMATCH);
        return -1;
    }
    std::uint32_t previous = SetDbErrorDisplayMode(kDbShowInMessages);
    SetInstallTerminator("");
    BOOL result = InstallDictionary(dialog, FALSE, values.password.c_str());
    SetDbErrorDisplayMode(previous);
    return result ? 1 : 0;
}

// Returns the runner it replaces, so that a caller can put it back.
InstallDialogRunner SetInstallDialogRunner(InstallDialogRunner runner) {
    InstallDialogRunner previous = State().dialogRunner;
    State().dialogRunner = runner;
    return previous;
}

void SetUninstallShellHooks(const UninstallShellHooks& hooks) {
    State().shell = hooks;
}

bool InstallGaveWayToAnotherUser() {
    return State().gaveWay;
}

// Names the first table or column that cannot be read, in schema order. An empty result means that
// nothing was found missing, or that the schema text could not be loaded; undecided marks a search
// that broke off.
MissingDictionaryPart FindMissingDictionaryPart(HWND hwnd) {
    if (!LoadSchemaText(kSchemaTables)) {
        return {};
    }
    // One statement names every table and column; only when it fails is each asked on its
    // own, a table first and then its columns, each in a transaction of its own, since a
    // failed statement may end the one it ran in.
    const auto probe = [](const std::string& table, const std::string& columns) {
        // WHERE 1=0 reads no rows but still makes the DBMS resolve the names. The outer SELECT 1
        // reduces each table to one column, which UNION ALL needs, as the tables differ in their
        // number of columns.
        return "SELECT 1 FROM (SELECT " + columns + " FROM " + table + " WHERE 1=0) p";
    };
    const auto columnList = [](const SchemaTable& table) {
        std::string list;
        for (const SchemaColumn& column : table.columns) {
            list += (list.empty() ? "" : ",") + column.name;
        }
        return list.empty() ? std::string("1") : list;
    };
    MissingDictionaryPart missing;
    // A probe that waited on another session's lock until the wait was given up, or lost the
    // connection, tells nothing of the tables: the search stops there.
    const auto fails = [hwnd, &missing](const std::string& sql) {
        const bool ok = Execute(hwnd, sql, true);
        // Set anew by each probe, and asked before the rollback, while the failed statement is
        // still the last one.
        missing.undecided = !ok && (LastStatementGaveUpLockWait() || DictionaryConnectionLost());
        RollbackTransaction(hwnd);
        return !ok;
    };
    std::string all;
    for (const SchemaTable& table : SchemaTables()) {
        all += (all.empty() ? "" : " UNION ALL ") + probe(table.name, columnList(table));
    }
    if (fails(all) && !missing.undecided) {
        for (const SchemaTable& table : SchemaTables()) {
            // Selecting the constant 1 tests the table alone, so a failure here is not put down to
            // one of its columns.
            if (fails(probe(table.name, "1"))) {
                if (!missing.undecided) {
                    missing.table = NormalizedName(table.name.c_str());
                }
                break;
            }
            for (const SchemaColumn& column : table.columns) {
                if (fails(probe(table.name, column.name))) {
                    if (missing.undecided) {
                        break;
                    }
                    missing.table = NormalizedName(table.name.c_str());
                    missing.column = NormalizedName(column.name.c_str());
                    break;
                }
            }
            // The breaks above leave only the loop over the columns; this one ends the search
            // through the tables.
            if (!missing.table.empty() || missing.undecided) {
                break;
            }
        }
    }
    FreeSchemaText();
    return missing;
}

bool InstallFoundAnotherUsers() {
    return State().foundOther;
}

namespace test_hooks {
// An empty function takes the hook away again, as CreateDictionary tests it before calling.
void OnInstallBeforeCommit(std::function<void()> hook) {
    State().beforeCommit = std::move(hook);
}
}  // namespace test_hooks

// Hands the password out once: the kept copy is wiped, and the next call returns false and leaves
// its argument alone. Empty can stand for "none" because InstallDictionary refuses empty
// passwords.
bool TakeInstalledAdminPassword(std::string& password) {
    if (State().installedAdminPassword.empty()) {
        return false;
    }
    WipeSecret(password);
    password = State().installedAdminPassword;
    WipeSecret(State().installedAdminPassword);
    return true;
}

}  // namespace tq

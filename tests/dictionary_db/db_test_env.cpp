/*
 * Gives each database test a private SQLite file or PostgreSQL database, with an ODBC data source
 * that leads to it. Data-source sections pile up in one process-wide list, and odbc.ini is written
 * from the whole list when a section is added and again before administrative SQL is run. A
 * PostgreSQL database is listed for dropping once it has been created, and DropTestDatabases works
 * through that list. Installed dictionaries are copies of a template that one process builds under
 * a file lock. The fixture makes the data source first, then starts the drivers, then connects;
 * TearDown goes the other way.
 */
#include "tests/dictionary_db/db_test_env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/sequences.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"

namespace tq::test {

namespace {

// The name goes between the brackets of an odbc.ini section; the body is its "key = value" lines,
// each already ended by a newline.
struct Section {
    std::string name;
    std::string body;
};

// Grows only: the sections of earlier tests stay listed after their databases are gone, so a test
// must look for its own names and not count the entries.
std::vector<Section> g_sections;
// Databases created here and not yet dropped. Template databases are left out on purpose, since
// other processes of the run copy them.
std::vector<std::string> g_pgDatabases;
// Shared by every prefix, so no two section names of the process carry the same number.
int g_counter = 0;

// An unset variable reads as an empty string, so callers treat unset and empty alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Worked out at each use, because the settings folder changes from test to test.
std::string OdbcDir() {
    return SettingsDir() + "/odbc";
}

// The user and password are not written into the section; they travel in DataSource and are handed
// over at connect.
std::string PgSection(const std::string& database, const std::string& protocol) {
    std::ostringstream s;
    s << "Driver = TQPostgreSQL\n"
      << "Servername = " << Env("TQ_PG_HOST") << "\n"
      << "Port = " << Env("TQ_PG_PORT") << "\n"
      << "Database = " << database << "\n"
      << "SSLMode = disable\n"
      << "CommLog = 0\n"
      << "Debug = 0\n";
    if (!protocol.empty()) {
        s << "Protocol = " << protocol << "\n";
    }
    return s.str();
}

// unixODBC reads the files at every connect, so the whole set is written each time.
void WriteOdbcIni() {
    // The settings folder may be a new one without an odbc folder; when the folder is there
    // already, this does nothing.
    std::filesystem::create_directories(OdbcDir());
    std::ostringstream ini;
    for (const Section& s : g_sections) {
        ini << "[" << s.name << "]\n" << s.body << "\n";
    }
    WriteFile(OdbcDir() + "/odbc.ini", ini.str());
    // The drivers (TQSQLite3, TQPostgreSQL) are listed once for the process (test_env).
    setenv("ODBCINI", (OdbcDir() + "/odbc.ini").c_str(), 1);
}

// The file is written before the name is returned, so the caller can connect at once. With the
// counter at 2, the prefix "tqpg" gives "tqpg3".
std::string AddSection(const std::string& prefix, const std::string& body) {
    std::string name = prefix + std::to_string(++g_counter);
    g_sections.push_back({name, body});
    WriteOdbcIni();
    return name;
}

// Builds a whole environment, connection and statement for one SQL text and frees them in reverse
// order. A refused connection or statement is recorded as a test failure as well as returned as
// false; a handle that cannot be allocated gives false alone. Autocommit matters here, as
// PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block.
bool RunOnDsn(const std::string& dsn, const std::string& user, const std::string& password,
              const std::string& sql) {
    // A test may have pointed the driver manager at files of its own since the source was
    // added (and every test has a settings folder of its own).
    if (std::filesystem::is_directory(SettingsDir())) {
        // Skipped when the settings folder does not exist, because create_directories would
        // otherwise bring it into being.
        WriteOdbcIni();
    }
    odbc::Handle env = nullptr, dbc = nullptr;
    if (!odbc::Succeeded(odbc::AllocEnv(&env))) {
        return false;
    }
    bool ok = false;
    if (odbc::Succeeded(odbc::AllocConnect(env, &dbc))) {
        if (odbc::Succeeded(odbc::Connect(dbc, dsn, user, password))) {
            odbc::Statement* stmt = nullptr;
            if (odbc::Succeeded(odbc::AllocStmt(dbc, &stmt))) {
                ok = odbc::Succeeded(odbc::ExecDirect(stmt, sql));
                if (!ok) {
                    // The diagnostic belongs to the statement, so it is read before DropStmt.
                    odbc::Diagnostic d;
                    odbc::GetDiagnostic(env, dbc, stmt, d, 1024);
                    ADD_FAILURE() << "admin SQL failed: " << sql << ": " << d.state << " " << d.message;
                }
                odbc::DropStmt(stmt);
            }
            odbc::Disconnect(dbc);
        } else {
            odbc::Diagnostic d;
            odbc::GetDiagnostic(env, dbc, nullptr, d, 1024);
            ADD_FAILURE() << "admin connect to " << dsn << " failed: " << d.state << " " << d.message;
        }
        odbc::FreeConnect(dbc);
    }
    odbc::FreeEnv(env);
    return ok;
}

// Leads to the "postgres" database, since creating a database needs a connection to another one
// and a database cannot be dropped from a connection to itself. The section is added at the first
// call and its name kept for the process.
std::string PgAdminDsn() {
    static std::string name;
    if (name.empty()) {
        name = AddSection("tqpgadmin", PgSection("postgres", kStatementRollback));
    }
    return name;
}

struct DropAtExit {
    ~DropAtExit() { DropTestDatabases(); }
} g_dropAtExit;

}  // namespace

namespace {

// The sink is a plain function and finds its capture through this pointer. One capture may live at
// a time: a second would take the pointer over, and the end of either clears it.
DisplayCapture* g_capture = nullptr;

bool CaptureLine(HWND, const char* line) {
    if (g_capture) {
        g_capture->messages.push_back(line);
    }
    return true;
}

}  // namespace

// Clears the prompt log shared by the process, so that Boxes() starts empty, and only then queues
// its own answers. The empty caption part fits a box with any caption.
DisplayCapture::DisplayCapture(int expectedBoxes) {
    g_capture = this;
    SetDbMessagesSink(CaptureLine);
    automation::ClearPrompts();
    AnswerUpTo(expectedBoxes, "");
}

void DisplayCapture::AnswerUpTo(int boxes, const std::string& captionPart) {
    for (int i = 0; i < boxes; ++i) {
        automation::AnswerMessageBox("", IDOK, captionPart);
        // The answer just queued is the last one pending, so its description is copied from there;
        // the destructor needs it to tell these answers from the test's.
        ownAnswers_.push_back(automation::PendingAnswers().back());
    }
}

DisplayCapture::~DisplayCapture() {
    SetDbMessagesSink(nullptr);
    // Its own answers are room for the boxes a step may show, and the test checks the boxes
    // shown; any other answer still unused was scripted for a prompt that never came.
    if (!automation::UnusedAnswersAllowed()) {
        // Each pending answer strikes out one equal entry of this copy. With three own answers,
        // two of them unused, and one unused answer of the test's, the two are struck out and the
        // third pending one is reported.
        std::vector<std::string> own = ownAnswers_;
        for (const std::string& answer : automation::PendingAnswers()) {
            auto mine = std::find(own.begin(), own.end(), answer);
            if (mine != own.end()) {
                own.erase(mine);
            } else {
                ADD_FAILURE() << "scripted but never used while the display was captured: " << answer;
            }
        }
    }
    automation::AllowUnusedAnswers();
    automation::ClearAnswers();
    g_capture = nullptr;
}

// Reads the shared prompt log at the time of the call, so a ClearPrompts during the capture also
// empties this list.
std::vector<std::string> DisplayCapture::Boxes() const {
    std::vector<std::string> boxes;
    for (const automation::Prompt& p : automation::Prompts()) {
        if (p.kind == "MessageBox") {
            boxes.push_back(p.caption + ": " + p.text);
        }
    }
    return boxes;
}

// Becomes part of the generated test names, where GoogleTest accepts only letters, digits and
// underscores.
std::string BackendName(const ::testing::TestParamInfo<DbBackend>& info) {
    return info.param == DbBackend::SQLite ? "SQLite" : "PostgreSQL";
}

bool PostgresAvailable() {
    return !Env("TQ_PG_HOST").empty() && !Env("TQ_PG_PORT").empty();
}

// Exactly one of the two variables being set counts as a mistake: a host without a port gives
// misconfigured = true and a reason that names TQ_PG_HOST. The flag is written on every path, so a
// caller may read it whatever the result.
std::string PostgresMissingReason(bool& misconfigured) {
    bool host = !Env("TQ_PG_HOST").empty(), port = !Env("TQ_PG_PORT").empty();
    misconfigured = host != port;
    if (misconfigured) {
        return "TQ_PG_HOST and TQ_PG_PORT must be given together: only " +
               std::string(host ? "TQ_PG_HOST" : "TQ_PG_PORT") + " is set";
    }
    if (!host) {
        return "PostgreSQL is not available: run the tests through tools/test-services.sh (./dev test) "
               "to start a private server";
    }
    return {};
}

bool UnderCi() {
    std::string ci = Env("CI");
    for (char& ch : ci) {
        // tolower is undefined for negative values, which a plain char above 127 may be; hence the
        // cast to unsigned char first.
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return ci == "true" || ci == "1" || ci == "yes";
}

// For SQLite only the path is settled here and no database file is created. When a PostgreSQL
// database cannot be created the returned name is empty, which callers must check.
DataSource MakeTestDataSource(DbBackend backend, const std::string& protocol) {
    if (backend == DbBackend::SQLite) {
        std::string file = MakeScratchDir() + "/dictionary.db";
        std::string body = "Driver = TQSQLite3\nDatabase = " + file + "\nTimeout = 10000\n";
        return {AddSection("tqsqlite", body), "", ""};
    }
    // Names made here from the process id and a counter: nothing from outside reaches the SQL.
    std::string database = "tqtest_" + std::to_string(getpid()) + "_" + std::to_string(g_counter + 1);
    // The first call of PgAdminDsn takes a counter value itself, so the numbers of a database and
    // its data source may differ. Starting from 0, the database ends in _1, the admin source takes
    // 1 and the data source is tqpg2; the next pair is _3 and tqpg3.
    DataSource admin{PgAdminDsn(), Env("TQ_PG_USER"), Env("TQ_PG_PASSWORD")};
    // template0 is named because PostgreSQL accepts an encoding that differs from its default
    // template only when copying from template0.
    if (!RunAdminSql(admin, "CREATE DATABASE " + database + " ENCODING 'UTF8' TEMPLATE template0")) {
        return {};
    }
    // Listed only after the creation succeeded, so the later drop concerns databases that this
    // process made.
    g_pgDatabases.push_back(database);
    return {AddSection("tqpg", PgSection(database, protocol)), admin.user, admin.password};
}

// The early return keeps runs that made no PostgreSQL database from contacting a server. The list
// is emptied even when a drop fails, as RunOnDsn has reported that already; a second call then
// does nothing.
void DropTestDatabases() {
    if (g_pgDatabases.empty()) {
        return;
    }
    DataSource admin{PgAdminDsn(), Env("TQ_PG_USER"), Env("TQ_PG_PASSWORD")};
    for (const std::string& db : g_pgDatabases) {
        // FORCE ends sessions still connected to the database; without it one forgotten connection
        // would make the server refuse the drop.
        RunAdminSql(admin, "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    }
    g_pgDatabases.clear();
}

bool RunAdminSql(const DataSource& source, const std::string& sql) {
    return RunOnDsn(source.name, source.user, source.password, sql);
}

// Takes the part of the other user: opens a second connection, tries what that user would do and
// returns the first obstacle as text. The branches differ because SQLite locks the file while
// PostgreSQL can be asked about its sessions.
std::string WhatKeepsAnotherUserWaiting(const DataSource& source, DbBackend backend) {
    odbc::Handle env = nullptr, dbc = nullptr;
    if (!odbc::Succeeded(odbc::AllocEnv(&env))) {
        return "no ODBC environment";
    }
    std::string held;
    // Captures env and dbc by reference, so it sees the connection handle that is filled in after
    // this point.
    auto failure = [&](odbc::Statement* stmt, const std::string& what) {
        odbc::Diagnostic d;
        odbc::GetDiagnostic(env, dbc, stmt, d, 1024);
        return what + ": " + d.state + " " + d.message;
    };
    const bool sqlite = backend == DbBackend::SQLite;
    odbc::AllocConnect(env, &dbc);
    // The driver's own wait on the file is cut short: "at once" is what is asked.
    const short connected = sqlite ? odbc::DataSourceConnect(dbc, source.name, "Timeout=200")
                                   : odbc::Connect(dbc, source.name, source.user, source.password);
    if (!odbc::Succeeded(connected)) {
        held = failure(nullptr, "no second connection");
        odbc::FreeConnect(dbc);
        odbc::FreeEnv(env);
        return held;
    }
    odbc::Statement* stmt = nullptr;
    odbc::AllocStmt(dbc, &stmt);
    if (sqlite) {
        // The file's header rewritten with the value it holds: a change of no table, whose
        // commit still needs the file alone.
        std::int32_t version = 0;
        // With autocommit off, the change and its commit are separate steps, and the result can
        // say which of them was held up.
        odbc::SetAutoCommit(dbc, false);
        odbc::BindColLong(stmt, 1, &version);
        // The chain stops at the first failure. The cursor must be closed before the same
        // statement can execute again, and the value read is the one written back, so the file
        // keeps its user_version.
        const bool changed =
            odbc::Succeeded(odbc::ExecDirect(stmt, "PRAGMA user_version")) &&
            odbc::Succeeded(odbc::Fetch(stmt)) && odbc::Succeeded(odbc::CloseCursor(stmt)) &&
            odbc::Succeeded(odbc::Unbind(stmt)) &&
            odbc::Succeeded(odbc::ExecDirect(stmt, "PRAGMA user_version=" + std::to_string(version)));
        if (!changed) {
            held = failure(stmt, "the change was refused");
        } else if (!odbc::Succeeded(odbc::Transact(env, dbc, true))) {
            held = failure(nullptr, "the commit waited on another session");
        }
        // Ends the transaction when the change or the commit failed; after a successful commit
        // there is nothing left to undo.
        odbc::Transact(env, dbc, false);
    } else {
        // Starts at -1 so that a count that was never filled in cannot pass for "no sessions".
        std::int32_t idle = -1;
        odbc::BindColLong(stmt, 1, &idle);
        // The probe leaves out its own session by pid. The trailing % also takes in "idle in
        // transaction (aborted)", which keeps a transaction open just the same.
        if (!odbc::Succeeded(odbc::ExecDirect(stmt,
                                              "SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                              "datname=current_database() AND pid<>pg_backend_pid() "
                                              "AND state LIKE 'idle in transaction%'")) ||
            !odbc::Succeeded(odbc::Fetch(stmt))) {
            held = failure(stmt, "the sessions could not be read");
        } else if (idle != 0) {
            held = std::to_string(idle) + " session(s) idle in a transaction";
        }
    }
    odbc::DropStmt(stmt);
    odbc::Disconnect(dbc);
    odbc::FreeConnect(dbc);
    odbc::FreeEnv(env);
    return held;
}

// Reads the counter names, adds rows for those not made yet, then gives each counter its start
// through one prepared UPDATE. The result is true only when every step and both commits succeeded.
bool StartSequencesApart() {
    // The ids a block of this program holds go back at a commit, which would undo the move.
    bool ok = CommitTransaction(nullptr);
    std::vector<std::string> stored;
    // A cursor of 0 stands for none, which is why each later step tests it before use.
    DbCursor cursor = ok ? AllocateCursor(nullptr) : 0;
    char name[16] = {};
    ok = cursor && ExecuteSqlTextOnCursor(nullptr, cursor, "SELECT SEQN FROM SEQN") &&
         BindColumnString(cursor, 1, name, sizeof name);
    while (ok && FetchCursor(nullptr, cursor)) {
        stored.emplace_back(name, std::strlen(name));
        // Takes off the blanks that pad a fixed-width column: in "GXNX  " the last other character
        // is at 3, so the text is cut from 4. For an all-blank name npos + 1 wraps to 0 and the
        // name becomes empty.
        stored.back().erase(stored.back().find_last_not_of(' ') + 1);
    }
    if (cursor) {
        CloseCursor(cursor);
    }
    // Counters the dictionary makes on their first use, not at its installation.
    std::vector<std::string> names = stored;
    for (const char* firstUse : {"GXNX"}) {
        if (std::find(names.begin(), names.end(), firstUse) == names.end()) {
            ok = ok && InsertSequenceRow(nullptr, firstUse);
            names.emplace_back(firstUse);
        }
    }
    // Sorting makes the ranges depend on the set of names alone, not on the order in which the
    // rows were read.
    std::sort(names.begin(), names.end());
    // Only counters other than RSRC use up a million: GXNX, RSRC and a third name sorted after
    // them would get 1000000, 50000 and 2000000.
    std::int32_t start = 0, millions = 0;
    char counter[16] = {};
    // The parameters are bound by address, so the loop only changes start and counter before each
    // execution.
    cursor = ok ? OpenTextStatementCursor(nullptr, "UPDATE SEQN SET CMPT=:1 WHERE SEQN=:2") : 0;
    ok = cursor && BindParamLong(cursor, 1, &start) && BindParamString(cursor, 2, counter, sizeof counter);
    for (const std::string& each : names) {
        // A model file writes a font's, pen's or brush's id in five digits.
        start = each == "RSRC" ? 50000 : (millions += 1000000);
        std::snprintf(counter, sizeof counter, "%s", each.c_str());
        ok = ok && ExecuteCursor(nullptr, cursor);
    }
    if (cursor) {
        CloseCursor(cursor);
    }
    // The commit stands first so that it runs even after a failed step and leaves no transaction
    // open; the result is false all the same.
    return CommitTransaction(nullptr) && ok;
}

namespace {

// FNV-1a: the same key in every test program of the run.
std::uint64_t Fnv1a(std::uint64_t hash, const std::string& bytes) {
    // Read as unsigned char, so bytes above 127 do not spread their sign into the upper bits. The
    // product wraps at 64 bits, which is defined for unsigned types.
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// What decides an install's result besides the backend: the password and the settings
// files (never the data-source files, which name each test's own database).
std::string TemplateKey(DbBackend backend, const std::string& adminPassword) {
    // Each call takes the hash so far as its start, so the backend, the password and the files all
    // end up in one key.
    std::uint64_t hash = Fnv1a(14695981039346656037ull, backend == DbBackend::SQLite ? "sqlite" : "pg");
    hash = Fnv1a(hash, adminPassword);
    std::vector<std::filesystem::path> files;
    // Goes through the top level only, so the odbc folder with its per-test names stays out of the
    // key.
    for (const auto& entry : std::filesystem::directory_iterator(SettingsDir())) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // The order of a directory listing is unspecified; unsorted, equal settings could give
    // different keys and a second install.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        hash = Fnv1a(Fnv1a(hash, file.filename().string()), ReadFile(file.string()));
    }
    // Sixteen zero-padded hex digits for 64 bits, and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Installs the dictionary into `source` in a child process, so that nothing of the install
// (caches, Messages lines, prompts) stays in the test's own process.
bool InstallInChild(const DataSource& source, const std::string& adminPassword) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // A failure recorded by the test framework in the child would never reach the parent, so
        // the message goes to stderr and the exit status carries the result.
        automation::SetFailureHandler([](const std::string& message) {
            std::fprintf(stderr, "template install: %s\n", message.c_str());
            std::fflush(nullptr);
            _exit(4);
        });
        bool ok = InitDatabaseDrivers(nullptr) &&
                  OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                           source.password.c_str());
        ok = ok && InstallDictionary(nullptr, FALSE, adminPassword.c_str()) && CommitTransaction(nullptr) &&
             StartSequencesApart();
        if (!ok) {
            std::fprintf(stderr, "template install: %s\n", GetLastDbMessage());
        }
        // No session may stay open on the template: PostgreSQL refuses to copy a database that
        // others are connected to.
        DiscardDictionaryConnection(nullptr);
        TermDatabaseDrivers(nullptr);
        std::fflush(nullptr);
        // _exit skips the static destructors; the child inherited the parent's list of databases
        // and must not run DropTestDatabases on it.
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    // A child ended by a signal has no exit status and counts as failed, like any status other
    // than 0.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The template of `key` (a file for SQLite, a database for PostgreSQL), installed by the
// first process of the run that asks and then only copied. Empty when none can be had.
std::string DictionaryTemplate(DbBackend backend, const std::string& adminPassword) {
    const std::string shared = Env("TQ_TEST_SHARED");
    if (shared.empty() || !std::filesystem::is_directory(shared)) {
        return {};
    }
    const std::string key = TemplateKey(backend, adminPassword);
    const std::string base = shared + "/dictionary-" + key;
    // Database names: letters, digits and underscores from here and the run's folder only.
    std::string run = std::filesystem::path(shared).filename().string();
    // Lower case: the server folds the unquoted name that CREATE DATABASE is given.
    for (char& c : run) {
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    }
    // The run folder "Run-A7" becomes "run_a7" and the database "tqtpl_run_a7_" plus the key.
    // PostgreSQL cuts names at 63 bytes; the fixed parts and the key take 23, which leaves 40 for
    // the folder.
    const std::string name = backend == DbBackend::SQLite ? base + ".db" : "tqtpl_" + run + "_" + key;
    const std::string ready = base + ".ready";
    // The marker is written after the install has finished, so its presence alone means a complete
    // template and no lock is needed.
    if (std::filesystem::exists(ready)) {
        return name;
    }
    // The lock file belongs to one key: processes wanting the same template wait here, while
    // installs of other templates go on side by side.
    const int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) {
            close(lock);
        }
        return {};
    }
    // Looked at again under the lock, since the process waited for may have installed the template
    // meanwhile.
    if (!std::filesystem::exists(ready)) {
        DataSource source;
        if (backend == DbBackend::SQLite) {
            std::error_code ec;
            // A file without a marker is left from an install that did not finish, so the new one
            // starts from nothing. The error_code keeps a failed removal from throwing.
            std::filesystem::remove(name, ec);
            source = {
                AddSection("tqtplsqlite", "Driver = TQSQLite3\nDatabase = " + name + "\nTimeout = 10000\n"),
                "", ""};
        } else {
            DataSource admin{PgAdminDsn(), Env("TQ_PG_USER"), Env("TQ_PG_PASSWORD")};
            RunAdminSql(admin, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            if (RunAdminSql(admin, "CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0")) {
                source = {AddSection("tqtplpg", PgSection(name, kStatementRollback)), admin.user,
                          admin.password};
            }
        }
        if (!source.name.empty() && InstallInChild(source, adminPassword)) {
            // Only the existence of this file is ever tested. It must come last, or another
            // process could copy a half-installed dictionary.
            WriteFile(ready, name);
        }
    }
    flock(lock, LOCK_UN);
    close(lock);
    return std::filesystem::exists(ready) ? name : std::string();
}

}  // namespace

// Gives every test its own copy, so changes never reach the template. An empty result tells the
// caller to install the dictionary itself.
DataSource MakeInstalledTestDataSource(DbBackend backend, const std::string& adminPassword) {
    const std::string from = DictionaryTemplate(backend, adminPassword);
    if (from.empty()) {
        return {};
    }
    if (backend == DbBackend::SQLite) {
        std::string file = MakeScratchDir() + "/dictionary.db";
        std::error_code ec;
        if (!std::filesystem::copy_file(from, file, ec)) {
            return {};
        }
        std::string body = "Driver = TQSQLite3\nDatabase = " + file + "\nTimeout = 10000\n";
        return {AddSection("tqsqlite", body), "", ""};
    }
    std::string database = "tqtest_" + std::to_string(getpid()) + "_" + std::to_string(g_counter + 1);
    DataSource admin{PgAdminDsn(), Env("TQ_PG_USER"), Env("TQ_PG_PASSWORD")};
    // The copy takes its encoding from the template, so none is named here.
    if (!RunAdminSql(admin, "CREATE DATABASE " + database + " TEMPLATE " + from)) {
        return {};
    }
    g_pgDatabases.push_back(database);
    return {AddSection("tqpg", PgSection(database, kStatementRollback)), admin.user, admin.password};
}

// One line in "Dictionary Syntax" lists the entry, and the overridden key goes into a section of
// its own, such as "Syntax SQLite". Use one object for one backend: Drop looks for every key under
// the entry of the last call.
void SyntaxOverrides::Use(DbBackend backend, const char* key, const char* value) {
    entry_ = backend == DbBackend::PostgreSQL ? "PostgreSQL" : "SQLite";
    WriteIniString("TQBLV.INI", "Dictionary Syntax", entry_.c_str(), "1");
    WriteIniString("TQBLV.INI", ("Syntax " + entry_).c_str(), key, value);
    keys_.emplace_back(key);
}

// A null value takes a key out of the file. With no keys noted nothing is written, so a call from
// TearDown and the later one from the destructor do not disturb each other.
void SyntaxOverrides::Drop() {
    for (const std::string& key : keys_) {
        WriteIniString("TQBLV.INI", ("Syntax " + entry_).c_str(), key.c_str(), nullptr);
    }
    if (!keys_.empty()) {
        WriteIniString("TQBLV.INI", "Dictionary Syntax", entry_.c_str(), nullptr);
    }
    keys_.clear();
}

void DbTest::ConnectFreshDatabase(const char* adminPassword) {
    // A box nobody expected fails the test that showed it.
    automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    if (GetParam() == DbBackend::PostgreSQL) {
        // The macro returns from this function only. A derived SetUp carries on after it and must
        // test IsSkipped() and HasFatalFailure() itself.
        TQ_REQUIRE_POSTGRES();
    }
    if (adminPassword != nullptr) {
        source_ = MakeInstalledTestDataSource(GetParam(), adminPassword);
        installed_ = !source_.name.empty();
    }
    // Also reached when a password was given but no template could be had; the database is then
    // empty and installed_ stays false.
    if (!installed_) {
        source_ = MakeTestDataSource(GetParam());
    }
    ASSERT_FALSE(source_.name.empty());
    ASSERT_TRUE(InitDatabaseDrivers(nullptr));
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()))
        << GetLastDbMessage();
    // Set only once the connection is open, so TearDown does not discard one that was never made.
    connected_ = true;
}

// GoogleTest calls this even when SetUp skipped or failed, so each step must cope with a
// half-finished setup. The connection goes first, the drivers next and the databases last, when
// this program no longer uses them.
void DbTest::TearDown() {
    if (connected_) {
        tq::DiscardDictionaryConnection(nullptr);
    }
    TermDatabaseDrivers(nullptr);
    DropTestDatabases();
    automation::SetFailureHandler(nullptr);
}

}  // namespace tq::test

// Databases for tests: a fresh SQLite file or a fresh PostgreSQL database per test, reached
// through data sources in a private odbc.ini that unixODBC is pointed at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq::test {

enum class DbBackend { SQLite, PostgreSQL };

std::string BackendName(const ::testing::TestParamInfo<DbBackend>& info);

// What OpenDictionaryConnection needs for one data source.
struct DataSource {
    std::string name;
    std::string user;
    std::string password;
};

// Whether the tests can reach a PostgreSQL server (tools/test-services.sh exported one).
bool PostgresAvailable();
// Why a PostgreSQL test cannot run: empty when it can. A server address given by half
// (host without port or the reverse) is a mistake, never a reason to skip.
std::string PostgresMissingReason(bool& misconfigured);
// CI is set to true, 1 or yes (in any case).
bool UnderCi();

// Skips a PostgreSQL test without a server; fails it instead under CI, where the server
// must be there, and for a half-given address.
#define TQ_REQUIRE_POSTGRES()                                                 \
    do {                                                                      \
        bool misconfigured_ = false;                                          \
        std::string why_ = ::tq::test::PostgresMissingReason(misconfigured_); \
        if (!why_.empty()) {                                                  \
            if (misconfigured_ || ::tq::test::UnderCi()) {                    \
                GTEST_FAIL() << why_;                                         \
            }                                                                 \
            GTEST_SKIP() << why_;                                             \
        }                                                                     \
    } while (false)

// The driver's "Protocol" of the tests' PostgreSQL data sources: statement-level rollback,
// so that a failing statement leaves the transaction usable.
inline constexpr const char* kStatementRollback = "7.4-2";

// A new, empty database of the backend with a data source for it; the database is removed
// by DropTestDatabases (or at the end of the process). A PostgreSQL data source has the
// given "Protocol" (none when empty: the driver's default, as a user's data source may).
DataSource MakeTestDataSource(DbBackend backend, const std::string& protocol = kStatementRollback);
void DropTestDatabases();

// Runs one statement outside the program's connection (autocommit), for setup and checks.
bool RunAdminSql(const DataSource& source, const std::string& sql);

// What keeps another program on the same dictionary waiting now, in words for a failure;
// empty when nothing does. SQLite: a change made on another connection commits within a
// moment (a session holding the file's read lock keeps it waiting). PostgreSQL: no session
// sits idle inside a transaction (its locks hold off a change of the tables for as long).
std::string WhatKeepsAnotherUserWaiting(const DataSource& source, DbBackend backend);

// Records the error boxes ("caption: text", each answered with OK) and the Messages-window
// lines of the database layer while it lives; `expectedBoxes` boxes are answered. Its own
// answers may go unused; when it ends, any other answer still unused fails the test.
class DisplayCapture {
public:
    explicit DisplayCapture(int expectedBoxes = 0);
    ~DisplayCapture();
    // Answers with OK up to `boxes` boxes whose caption holds `captionPart`, for a step
    // that may show fewer.
    void AnswerUpTo(int boxes, const std::string& captionPart);
    std::vector<std::string> Boxes() const;
    std::vector<std::string> messages;  // lines in order

private:
    std::vector<std::string> ownAnswers_;  // as PendingAnswers describes them
};

// A new database of the backend that already holds the dictionary, installed with the
// administrator's `adminPassword`, copied from a template that the test run installs once
// per backend and settings (its settings files decide what an install makes). Empty when
// the run keeps no templates (no TQ_TEST_SHARED folder, which tools/test-services.sh
// makes): the caller then installs for itself.
DataSource MakeInstalledTestDataSource(DbBackend backend, const std::string& adminPassword);

// Commits what is open, then moves each id counter of the connected dictionary to a range of
// its own, a million ids long, and commits. A fresh dictionary starts every counter at one
// number, so the first rows of two tables share their id and a statement given one table's id
// for another's still finds its row; in the tests' dictionaries it finds none.
bool StartSequencesApart();

// Keys of the backend's syntax entry overridden through TQBLV.INI. Drop takes them back;
// fixtures call it from TearDown, so that a test that stops early leaves none behind.
class SyntaxOverrides {
public:
    void Use(DbBackend backend, const char* key, const char* value);
    void Drop();
    ~SyntaxOverrides() { Drop(); }

private:
    std::string entry_;
    std::vector<std::string> keys_;
};

// A test over both backends: connected to a fresh database before each test, with the
// drivers initialised; closed, terminated and removed afterwards.
class DbTest : public ::testing::TestWithParam<DbBackend> {
protected:
    void SetUp() override { ConnectFreshDatabase(nullptr); }
    void TearDown() override;

    // With `adminPassword`, the fresh database holds an installed dictionary when the run
    // has a template of it; `installed_` says whether it does.
    void ConnectFreshDatabase(const char* adminPassword);

    DataSource source_;
    bool connected_ = false;
    bool installed_ = false;
};

#define TQ_DB_BACKENDS                                                                   \
    ::testing::Values(::tq::test::DbBackend::SQLite, ::tq::test::DbBackend::PostgreSQL), \
        ::tq::test::BackendName

}  // namespace tq::test

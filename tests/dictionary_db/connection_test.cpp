/*
 * Checks how connections to the dictionary database are opened, refused, replaced and closed,
 * which settings they start with, and how two text helpers of the ODBC driver treat their input.
 * The parameterised tests begin with a connection already open and run once for each backend,
 * mostly reading the state of the current connection record. The login tests open their own
 * connections, so their fixture starts the drivers first and takes things down in the opposite
 * order. An expected message box is answered before the call that raises it, since the box comes
 * up inside that call. The last two tests work on text alone and need no database.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_driver.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/dictionary_db/db_test_env.h"

namespace tq::test {
namespace {

class ConnectionTest : public DbTest {};

TEST_P(ConnectionTest, ConnectsInManualCommitWithBoxOnlyErrors) {
    DbConnection* c = GetCurrentDbConnection();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsDictionaryConnected());
    EXPECT_EQ(c->manualCommit, 1);
    EXPECT_EQ(c->errorDisplayFlags, 1u);
    EXPECT_EQ(c->singleStatement, 0);
    EXPECT_STREQ(GetDataSourceName(), source_.name.c_str());
    EXPECT_STREQ(GetDatabaseUserName(), source_.user.c_str());
    char dbms[32] = "";
    EXPECT_TRUE(GetDbmsName(dbms));
    EXPECT_STREQ(dbms, GetParam() == DbBackend::SQLite ? "SQLite" : "PostgreSQL");
    EXPECT_FALSE(IsSqlServerFamily());
    EXPECT_TRUE(DbSupportsComparison());
}

TEST_P(ConnectionTest, DisplayModeDefaultDoesNotReachANewConnection) {
    // The first call returns the open connection's 1 and also leaves 3 as the default, which the
    // call without a connection then returns. That call makes the default 2, yet the new
    // connection starts with 1 again.
    EXPECT_EQ(SetDbErrorDisplayMode(3), 1u);
    tq::DiscardDictionaryConnection(nullptr);
    EXPECT_EQ(SetDbErrorDisplayMode(2), 3u) << "without a connection: the previous default";
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()));
    EXPECT_EQ(GetCurrentDbConnection()->errorDisplayFlags, 1u);
}

TEST_P(ConnectionTest, ReopeningReplacesTheConnectionAndClosingTwiceIsHarmless) {
    // The fixture's connection is still open here, so this open has to replace it.
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()));
    EXPECT_TRUE(IsDictionaryConnected());
    EXPECT_TRUE(CloseDictionaryConnection(nullptr));
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_TRUE(CloseDictionaryConnection(nullptr));
    EXPECT_NE(GetCurrentDbConnection(), nullptr) << "the record stays current";
}

TEST_P(ConnectionTest, ChoosesNativeTypesForTheSchema) {
    struct Case {
        int kind;
        int length;
        const char* sqlite;
        const char* postgres;
    };
    const Case cases[] = {
        {DbKindText, 30, "varchar(30)", "varchar(30)"},
        {DbKindLong, 10, "integer", "int4"},
        {DbKindShort, 5, "smallint", "int2"},
        // The PostgreSQL driver lists only the zoned type as a timestamp.
        {DbKindTimestamp, 0, "timestamp", "timestamptz"},
    };
    for (const Case& k : cases) {
        char name[140] = "";
        // Only the text kind carries its length into the name: 30 gives varchar(30), while the 10
        // and the 5 of the integer kinds leave no trace. Names are compared without regard to
        // case.
        ASSERT_TRUE(ChooseNativeType(name, k.kind, k.length, 0)) << k.kind;
        EXPECT_STRCASEEQ(name, GetParam() == DbBackend::SQLite ? k.sqlite : k.postgres) << k.kind;
    }
}

// A run over a large SQLite dictionary reads its pages through a map of the file and keeps the
// pages it writes, far more than SQLite's 2 MB, but not every page of every run of a session.
TEST_P(ConnectionTest, SqliteKeepsThePagesARunWritesAndMapsTheFile) {
    if (GetParam() != DbBackend::SQLite) {
        GTEST_SKIP() << "a setting of the embedded database";
    }
    // SQLite reads a negative cache_size as an amount in KiB: 65536 KiB are 64 MiB. The map size
    // is in bytes, and 1 << 30 is 1 GiB.
    for (const auto& [sql, expected] :
         {std::pair{"PRAGMA cache_size", -65536}, {"PRAGMA mmap_size", 1 << 30}}) {
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t value = 0;
        // The chain stops at the first step that fails, so nothing is fetched from a statement
        // that did not run.
        ASSERT_TRUE(c && ExecuteSqlTextOnCursor(nullptr, c, sql) && BindColumnLong(c, 1, &value) &&
                    FetchCursor(nullptr, c))
            << sql;
        CloseCursor(c);
        EXPECT_EQ(value, expected) << sql;
    }
}

// The embedded database's library counts no memory: counting takes a lock for every block it
// allocates, and this program reads no count. Set before the first connection, or not at all.
TEST_P(ConnectionTest, SqliteCountsNoMemory) {
    if (GetParam() != DbBackend::SQLite) {
        GTEST_SKIP() << "a setting of the embedded database";
    }
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t one = 0;
    ASSERT_TRUE(c && ExecuteSqlTextOnCursor(nullptr, c, "SELECT 1") && BindColumnLong(c, 1, &one) &&
                FetchCursor(nullptr, c));
    CloseCursor(c);
    EXPECT_EQ(one, 1);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the count below
    // comes from the very copy the driver uses, not from one loaded for the test.
    void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the driver's library is loaded";
    const auto used = reinterpret_cast<long long (*)()>(::dlsym(library, "sqlite3_memory_used"));
    ASSERT_NE(used, nullptr);
    // SQLite has just run a statement and must have allocated for it; a zero therefore means that
    // counting is off, not that nothing was used.
    EXPECT_EQ(used(), 0);
    ::dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(Db, ConnectionTest, TQ_DB_BACKENDS);

// Connecting with what a person typed: the values reach the driver as they are.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the drivers start, so that a failure reported while they start already
        // fails the test.
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        ASSERT_TRUE(InitDatabaseDrivers(nullptr));
    }
    void TearDown() override {
        // The connection goes before the drivers it runs on, and the databases are dropped once
        // nothing is connected to them. The handler is removed last, so failures during these
        // steps still count.
        tq::DiscardDictionaryConnection(nullptr);
        TermDatabaseDrivers(nullptr);
        DropTestDatabases();
        automation::SetFailureHandler(nullptr);
    }
};

TEST_F(LoginTest, WrongPasswordFailsWithTheDriversMessageInABox) {
    TQ_REQUIRE_POSTGRES();
    DataSource source = MakeTestDataSource(DbBackend::PostgreSQL);
    automation::ClearPrompts();
    automation::AnswerMessageBox("", IDOK, "SQL Error");
    EXPECT_FALSE(OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(), "wrong"));
    EXPECT_FALSE(IsDictionaryConnected());
    // A refused login still leaves a connection record current, though not a connected one.
    ASSERT_NE(GetCurrentDbConnection(), nullptr);
    EXPECT_EQ(GetLastDbStatus(), -1);
    EXPECT_NE(std::string(GetLastDbMessage()).find("password"), std::string::npos) << GetLastDbMessage();
    ASSERT_EQ(automation::Prompts().size(), 1u);
    EXPECT_EQ(automation::Prompts()[0].text, GetLastDbMessage());
}

TEST_F(LoginTest, PasswordWithSemicolonsAndBracesIsAPasswordNotAttributes) {
    TQ_REQUIRE_POSTGRES();
    DataSource source = MakeTestDataSource(DbBackend::PostgreSQL);
    // Pasted unquoted into a connection string, this text would fall apart at its semicolons into
    // the password a, another data source and a second password.
    const std::string password = "a;DSN=other;PWD={x}";
    // Roles belong to the whole server, which other runs share: the name is this run's own.
    const std::string role =
        "tqsemi_" + std::to_string(getpid()) + "_" + std::to_string(std::random_device{}());
    ASSERT_TRUE(RunAdminSql(source, "CREATE ROLE " + role + " LOGIN PASSWORD 'a;DSN=other;PWD={x}'"));
    // The destructor drops the role even when an assertion leaves the test early. It holds
    // references, so source and role must be declared before it and thus outlive it.
    struct DropRole {
        const DataSource& source;
        const std::string& role;
        ~DropRole() { RunAdminSql(source, "DROP ROLE " + role); }
    } dropRole{source, role};
    EXPECT_TRUE(OpenDictionaryConnection(nullptr, source.name.c_str(), role.c_str(), password.c_str()))
        << GetLastDbMessage();
    EXPECT_EQ(std::string(GetDatabaseUserName()), role);
    tq::DiscardDictionaryConnection(nullptr);
    automation::AnswerMessageBox("", IDOK, "SQL Error");
    // The beginning of the password alone must be refused. This shows that the server checks
    // passwords at all, and so that the login above succeeded because the whole text arrived.
    EXPECT_FALSE(OpenDictionaryConnection(nullptr, source.name.c_str(), role.c_str(), "a"));
}

TEST(OdbcDriverText, MarkersBecomePositionalParametersOfTheSameLength) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"UPDATE SEQN SET CMPT=:1 WHERE SEQN=:2", "UPDATE SEQN SET CMPT=?  WHERE SEQN=? "},
        {"X=:12 AND Y=:3", "X=?   AND Y=? "},
        {"VALUES (:1)", "VALUES (? )"},
        {"ENDS :7", "ENDS ? "},
        {"NO MARKERS", "NO MARKERS"},
        // Literals, quoted names and casts keep their colons.
        {"SELECT 'at 12:30' FROM T WHERE ID=:1", "SELECT 'at 12:30' FROM T WHERE ID=? "},
        {"WHERE A='it''s :1' AND B=:2", "WHERE A='it''s :1' AND B=? "},
        {"SELECT \"A:1\" FROM T WHERE B=:1", "SELECT \"A:1\" FROM T WHERE B=? "},
        {"SELECT X::INTEGER FROM T WHERE Y=:1", "SELECT X::INTEGER FROM T WHERE Y=? "},
        {"WHERE A= AND B=:1", "WHERE A= AND B=? "},
    };
    for (const Case& k : cases) {
        // The rewrite works in the given buffer, hence the writable copy. A marker keeps its
        // width: the three characters of :12 become a question mark and two blanks.
        std::string text = k.in;
        RewriteStatementMarkers(text.data());
        EXPECT_EQ(text, k.out) << k.in;
    }
}

TEST(OdbcDriverText, DataSourceEntrySplitsIntoNameAndDescription) {
    struct Case {
        const char* entry;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"Dictionary (SQLite3)", "Dictionary", "SQLite3"},
        {"  Shared dictionary    (PostgreSQL Unicode )", "Shared dictionary", "PostgreSQL Unicode"},
        {"NoDescription", "NoDescription", ""},
    };
    for (const Case& k : cases) {
        char name[64], description[64];
        // Blanks around the name and inside the parentheses are dropped; an entry without
        // parentheses is all name and gives an empty description.
        SplitDataSourceEntry(k.entry, name, sizeof name, description, sizeof description);
        EXPECT_STREQ(name, k.name) << k.entry;
        EXPECT_STREQ(description, k.description) << k.entry;
    }
}

}  // namespace
}  // namespace tq::test

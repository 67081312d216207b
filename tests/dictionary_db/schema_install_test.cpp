/*
 * Installs the dictionary into an empty database and removes it again, then compares the
 * database's own catalog with the schema text. The fixture connects through DbTest, and
 * ExpectComplete and ExpectNothingLeft load the schema text, look up its objects and free it
 * again. Further cases make an installation fail midway, with and without transactional DDL, list
 * the statements without running them, and go through the dialog's password check. The terminator,
 * syntax overrides and display mode outlive a case, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/schema_text.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/dictionary_db/db_test_env.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

std::string Lower(std::string s) {
    // The character passes as unsigned char because tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

class SchemaInstallTest : public DbTest {
protected:
    void SetUp() override {
        // The mode can only be read by setting another, so it is swapped out and back. This
        // happens before the base class sets up, to keep the mode from before the case.
        displayMode_ = SetDbErrorDisplayMode(0);
        SetDbErrorDisplayMode(displayMode_);
        DbTest::SetUp();
        // A skip or a fatal failure in the base class ends only its own SetUp, so it has to be
        // asked for here before going on.
        if (!IsSkipped() && !HasFatalFailure()) {
            WriteAppIniInt("DictPasswordCost", 10);
        }
    }
    // What a case changes goes back however it ends, so that the cases share one process.
    void TearDown() override {
        overrides_.Drop();
        SetInstallTerminator("");
        DbTest::TearDown();
        // The mode goes back last, after the base class has finished, in the reverse order of
        // SetUp.
        SetDbErrorDisplayMode(displayMode_);
    }

    bool Postgres() const { return GetParam() == DbBackend::PostgreSQL; }
    // Syntax settings that a case changes for its DBMS; they last until TearDown drops them.
    SyntaxOverrides overrides_;
    std::uint32_t displayMode_ = 0;

    // Counts the objects of a kind and name, 1 when it exists and 0 when not. PostgreSQL folds
    // unquoted names to lower case while SQLite keeps them as written, so both sides are compared
    // in lower case: QEUS is looked up as qeus. On PostgreSQL a kind other than table or index
    // counts as a view.
    long CountCatalog(const std::string& kind, const std::string& name) {
        std::string n = Lower(name);
        if (Postgres()) {
            if (kind == "table") {
                return QueryNumber(
                    "SELECT COUNT(*) FROM pg_tables WHERE schemaname='public' AND tablename='" + n + "'");
            }
            if (kind == "index") {
                return QueryNumber(
                    "SELECT COUNT(*) FROM pg_indexes WHERE schemaname='public' AND indexname='" + n + "'");
            }
            return QueryNumber("SELECT COUNT(*) FROM pg_views WHERE schemaname='public' AND viewname='" + n +
                               "'");
        }
        return QueryNumber("SELECT COUNT(*) FROM sqlite_master WHERE type='" + kind + "' AND lower(name)='" +
                           n + "'");
    }

    // Every table, index and view of the schema text, with the fixed rows and the release.
    void ExpectComplete() {
        ASSERT_TRUE(LoadSchemaText(kSchemaAll));
        // The sizes are pinned because the loops below take their expectations from the same text:
        // with a table lost from it they would check less and still pass.
        ASSERT_EQ(tq::SchemaTables().size(), 50u);
        ASSERT_EQ(tq::SchemaViews().size(), 30u);
        for (const SchemaTable& t : tq::SchemaTables()) {
            EXPECT_EQ(CountCatalog("table", t.name), 1) << t.name;
            for (const SchemaIndex& i : t.indexes) {
                EXPECT_EQ(CountCatalog("index", i.name), 1) << i.name;
            }
        }
        for (const SchemaView& v : tq::SchemaViews()) {
            EXPECT_EQ(CountCatalog("view", v.name), 1) << v.name;
            // Being in the catalog does not prove that a view works. Counting its rows makes the
            // database run its query, which may well find none.
            EXPECT_GE(QueryNumber("SELECT COUNT(*) FROM " + v.name), 0) << v.name;
        }
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OCLS"), 38);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OCLS WHERE LSBM=1"), 7);
        EXPECT_EQ(QueryNumber("SELECT OCLS FROM OCLS WHERE NAME='Alternate Key Column'"), 43);
        EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4202);
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE NAME='ADMIN' AND LEVL=3 AND LCKD=0"), 1);
        // Every counter comes with the dictionary, so that no two programs race for a first row.
        for (const char* name : {"OBJT", "MODL", "PROJ", "EXAT", "VALE", "RSRC", "BLOB"}) {
            EXPECT_EQ(QueryNumber(std::string("SELECT CMPT FROM SEQN WHERE SEQN='") + name + "'"), 100)
                << name;
        }
        EXPECT_EQ(QueryNumber("SELECT CMPT FROM SEQN WHERE SEQN='USER'"), 101);  // the administrator's id
        FreeSchemaText();
        // Ends the transaction of the many reads, so that the case goes on without one open.
        RollbackTransaction(nullptr);
    }

    // Checks tables and views only, since an index cannot outlast its table.
    void ExpectNothingLeft() {
        ASSERT_TRUE(LoadSchemaText(kSchemaAll));
        for (const SchemaTable& t : tq::SchemaTables()) {
            EXPECT_EQ(CountCatalog("table", t.name), 0) << t.name;
        }
        for (const SchemaView& v : tq::SchemaViews()) {
            EXPECT_EQ(CountCatalog("view", v.name), 0) << v.name;
        }
        FreeSchemaText();
        RollbackTransaction(nullptr);
    }

    // Needed after an uninstall, which closes the connection; the catalog can be read only over a
    // new one.
    void Reconnect() {
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                             source_.password.c_str()));
    }
};

TEST_P(SchemaInstallTest, InstallsEveryObjectThenUninstallRemovesThemAndInstallWorksAgain) {
    DisplayCapture capture;
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword)) << GetLastDbMessage();
    ExpectComplete();
    EXPECT_TRUE(capture.Boxes().empty());
    EXPECT_NE(std::find(capture.messages.begin(), capture.messages.end(), "Adding the table QEUS"),
              capture.messages.end());

    // The removal is for administrators, so someone with that level has to be logged in. The name
    // in lower case finds the stored ADMIN.
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "admin", kAdminPassword, FALSE, FALSE), 0);
    // The answer is queued before the call, as the question is asked inside it.
    automation::AnswerMessageBox("delete this dictionary", IDYES);
    ASSERT_TRUE(UninstallDictionary(nullptr));
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_EQ(capture.messages.back(), "Removal of the dictionary completed.");
    Reconnect();
    ExpectNothingLeft();

    // A second installation in the same database fails on anything the removal left behind, index
    // names included.
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword)) << GetLastDbMessage();
    ExpectComplete();
}

TEST_P(SchemaInstallTest, LinkColumnsThatCollideWithSystemColumnsAreUsable) {
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    // PostgreSQL gives each table hidden columns cmin and cmax. Unquoted, CMIN would be folded to
    // that name, so the statements must quote both columns to reach the dictionary's own.
    ASSERT_TRUE(
        RunAndCommit("INSERT INTO MCDLINK(LNKN,ENTT,ASSC,\"CMIN\",\"CMAX\",RELT) VALUES (1,2,3,'0','n',0)"));
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MCDLINK WHERE \"CMIN\"='0' AND \"CMAX\"='n'"), 1);
}

TEST_P(SchemaInstallTest, RefusesToInstallOverAnExistingDictionaryTable) {
    DisplayCapture capture;
    ASSERT_TRUE(RunAndCommit("CREATE TABLE SYST (NAME VARCHAR(10), NVAL INTEGER, SVAL VARCHAR(80))"));
    ASSERT_TRUE(RunAndCommit("INSERT INTO SYST(NAME,NVAL) VALUES ('METARELS',4106)"));
    EXPECT_FALSE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    // The refusal must come before the first change: the release found there stays 4106 and no
    // QEUS is made.
    EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4106);
    EXPECT_EQ(CountCatalog("table", "QEUS"), 0);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_NE(capture.messages.back().find("SYST already exists"), std::string::npos);
}

TEST_P(SchemaInstallTest, FailedStepUndoesTheWholeInstallation) {
    // A view of the same name as a dictionary table makes that table's creation fail midway.
    ASSERT_TRUE(RunAndCommit("CREATE TABLE TQOTHER (X INTEGER)"));
    // Index names are unique across the tables of a schema, so this index on a foreign table takes
    // the name the installation needs for its own. The failure comes partway, when there is
    // already something to undo.
    ASSERT_TRUE(RunAndCommit("CREATE INDEX PROJ_NAME ON TQOTHER(X)"));
    DisplayCapture capture;
    // Sends the expected database error to the captured messages and opens no box, which would
    // wait for an answer.
    SetDbErrorDisplayMode(kDbShowInMessages);
    EXPECT_FALSE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    EXPECT_EQ(capture.messages.back(), "Installation of the dictionary failed: nothing was kept.");
    EXPECT_EQ(CountCatalog("table", "QEUS"), 0);
    EXPECT_EQ(CountCatalog("table", "PROJ"), 0);
    // The undoing must stop at the installation's own work and leave the foreign table alone.
    EXPECT_EQ(CountCatalog("table", "TQOTHER"), 1);
    ASSERT_TRUE(RunAndCommit("DROP INDEX PROJ_NAME"));
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    ExpectComplete();
}

TEST_P(SchemaInstallTest, WithoutTransactionalDdlAFailedStepDropsWhatItMade) {
    // The DBMS's entry told that its DDL is not transactional: every statement commits alone.
    overrides_.Use(GetParam(), "TransactionalDdl", "<undef>");
    ASSERT_TRUE(RunAndCommit("CREATE TABLE TQOTHER (X INTEGER)"));
    ASSERT_TRUE(RunAndCommit("CREATE INDEX PROJ_NAME ON TQOTHER(X)"));
    DisplayCapture capture;
    SetDbErrorDisplayMode(kDbShowInMessages);
    EXPECT_FALSE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    EXPECT_EQ(capture.messages.back(), "Installation of the dictionary failed: nothing was kept.");
    EXPECT_EQ(CountCatalog("table", "QEUS"), 0);
    EXPECT_EQ(CountCatalog("table", "PROJ"), 0);
    ASSERT_TRUE(RunAndCommit("DROP INDEX PROJ_NAME"));
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    ExpectComplete();
    // The counter must not carry over from the failed try: the administrator of the second one
    // gets 101 again.
    EXPECT_EQ(QueryNumber("SELECT CMPT FROM SEQN WHERE SEQN='USER'"), 101);
}

TEST_P(SchemaInstallTest, WithoutViewsAllowedNoViewIsMadeAndTheReleaseIsStillWritten) {
    overrides_.Use(GetParam(), "AllowViews", "<undef>");
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    EXPECT_EQ(CountCatalog("view", "ALL_OBJT"), 0);
    EXPECT_EQ(CountCatalog("table", "OBJT"), 1);
    // The release is written even when the step for the views is left out, so the dictionary still
    // counts as installed.
    EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4202);
}

TEST_P(SchemaInstallTest, RowsShorterThanTheTableFillTheRestWithZeroOrEmptyText) {
    // A small schema of one table with three columns and two rows, where a line of two dots ends a
    // block. The first row has blanks around its text, which are trimmed to give Mixed; the second
    // gives only column A.
    ASSERT_TRUE(LoadSchemaTextFrom(
        ".rels\r\n4202\r\n..\r\n.tabl\r\ntqrows\r\n.coln\r\na in\r\nb a 10\r\nc s\r\n..\r\n"
        ".data\r\ntqrows\r\n.csv\r\n1, Mixed ,7\r\n2\r\n..\r\n",
        kSchemaAll));
    // Blanks around the name and its case do not matter: the table is found as " tqrows ", TQROWS
    // and tqrows.
    ASSERT_TRUE(CreateSchemaTable(nullptr, " tqrows ", FALSE));
    InsertSchemaData(nullptr, "TQROWS", FALSE);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(QueryNumber("SELECT C FROM TQROWS WHERE A=1 AND B='Mixed'"), 7);
    // The missing text must be stored as empty, since a null would not match B='' and the row
    // would not be found.
    EXPECT_EQ(QueryNumber("SELECT C FROM TQROWS WHERE A=2 AND B=''"), 0);
    DisplayCapture capture;
    SetInstallTerminator("");
    // With TRUE the statements are listed and not run. In the listing the text is in double quotes
    // and the missing one appears as null, unlike the empty text stored above.
    InsertSchemaData(nullptr, "tqrows", TRUE);
    EXPECT_EQ(capture.messages, (std::vector<std::string>{"INSERT INTO TQROWS(A,B,C) VALUES (1,\"Mixed\",7)",
                                                          "INSERT INTO TQROWS(A,B,C) VALUES (2,null,0)"}));
    FreeSchemaText();
}

TEST_P(SchemaInstallTest, NeverInstallsWithoutAnAdministratorPassword) {
    // A password of blanks alone counts as none, just like the null pointer below. Nothing may be
    // created before that check.
    for (const char* password : {"", "   "}) {
        EXPECT_FALSE(InstallDictionary(nullptr, FALSE, password));
    }
    EXPECT_FALSE(InstallDictionary(nullptr, FALSE, nullptr));
    EXPECT_EQ(CountCatalog("table", "QEUS"), 0);
}

TEST_P(SchemaInstallTest, ShowModeListsStatementsWithTheTerminatorAndCreatesNothing) {
    DisplayCapture capture;
    SetInstallTerminator(";");
    // Listing needs no administrator password, because no user is created.
    ASSERT_TRUE(InstallDictionary(nullptr, TRUE, nullptr));
    SetInstallTerminator("");
    ExpectNothingLeft();
    ASSERT_FALSE(capture.messages.empty());
    const std::string& first = capture.messages.front();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(first.rfind("CREATE TABLE QEUS ( \r\n    QEUS ", 0), 0u) << first;
    EXPECT_NE(first.find("NOT NULL,\r\n"), std::string::npos);
    // The terminator stands on a line of its own after the statement.
    EXPECT_EQ(first.substr(first.size() - 4), ")\r\n;");
    bool sawOcls = false, sawView = false;
    for (const std::string& m : capture.messages) {
        sawOcls |= m.rfind("INSERT INTO OCLS(OCLS,NAME,LSBM) VALUES (43,\"Alternate Key Column\",0)", 0) == 0;
        sawView |= m.rfind("CREATE VIEW ALL_OBJT (\r\n    OBJTIDTF,", 0) == 0;
        if (m.rfind("CREATE TABLE MCDLINK", 0) == 0) {
            // The listed statement must quote the column as well, or it would fail when run by
            // hand on PostgreSQL.
            EXPECT_NE(m.find("    \"CMIN\" "), std::string::npos) << m;
        }
    }
    EXPECT_TRUE(sawOcls);
    EXPECT_TRUE(sawView);
    // The release comes last, so a script that stops early leaves no dictionary marked as
    // complete.
    EXPECT_EQ(capture.messages.back(), "UPDATE SYST SET NVAL=4202 WHERE NAME='METARELS'\r\n;");
}

TEST_P(SchemaInstallTest, InstallDialogCreateChecksThePasswordsTypedTwice) {
    struct Case {
        const char* password;
        const char* confirmation;
        int result;
        const char* box;
    };
    // The refused entries come first because the last one really installs. The confirmation is
    // compared with regard to case, so secret and secreT differ.
    const Case cases[] = {
        {"", "", -1, "must not be empty"},
        {"secret", "secreT", -1, "differ"},
        {"secret", "secret", 1, nullptr},
    };
    for (const Case& c : cases) {
        // An answer is queued only where a box is expected. That none is pending at the end shows
        // that each refusal did open its box.
        if (c.box) {
            automation::AnswerMessageBox(c.box, IDOK);
        }
        EXPECT_EQ(RunInstallDialogButton(nullptr, InstallButton::Create, {";", c.password, c.confirmation}),
                  c.result)
            << c.password << "/" << c.confirmation;
    }
    EXPECT_TRUE(automation::PendingAnswers().empty());
    // The login takes SECRET for the secret typed in the dialog: unlike the confirmation, it does
    // not regard case.
    EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", "SECRET", FALSE, FALSE), 0);
}

TEST_P(SchemaInstallTest, UninstallIsRefusedToAUserWhoIsNotAnAdministrator) {
    ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword));
    // Zeroed, the record has an empty password, with which the login below works. Level 0 is below
    // the 3 that the installed administrator has.
    UserRecord reader{};
    std::snprintf(reader.NAME, sizeof reader.NAME, "READER");
    reader.LEVL = 0;
    ASSERT_TRUE(InsertDictionaryUserRow(nullptr, &reader));
    ASSERT_TRUE(CommitTransaction(nullptr));
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "reader", "", FALSE, FALSE), 0);
    automation::AnswerMessageBox("Only an adminstrator", IDOK);
    EXPECT_FALSE(UninstallDictionary(nullptr));
    // A refusal must leave both the connection and the tables as they were, whereas a removal that
    // is carried out ends the connection.
    EXPECT_TRUE(IsDictionaryConnected());
    EXPECT_EQ(CountCatalog("table", "QEUS"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaInstallTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

// The dictionary upgrade through the login, on every older release the upgrade's gates name
// and on both DBMSs: the data moved where release 4202 keeps them, and the failures
// (a key broken by an old row, a killed process, a column wider than the release keeps, a
// DBMS that cannot rename tables, a database that is no dictionary) that leave the old
// dictionary exactly as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dictionary_db/dictionary_upgrade.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/schema_text.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/dictionary_db/child_process.h"
#include "tests/dictionary_db/dictionary_fixture.h"
#include "tests/dictionary_db/legacy_dictionary.h"

namespace tq::test {
namespace {

// The password the prompt answer sets for the administrator. AdminPassword() hands the same text
// to logins below release 4101, so the two must stay in step.
constexpr const char* kNewAdminPassword = "Fresh Admin 7";

// Returning true accepts the password written to the reference. A prompt that returns false
// refuses, as the test of the refused password does.
bool AnswerAdminPrompt(HWND, std::string& password) {
    password = kNewAdminPassword;
    return true;
}

std::string Lower(std::string s) {
    // The character is taken as unsigned because std::tolower is undefined for a negative value,
    // which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A match anywhere in a line is enough, so callers pass only the telling part of a message. An
// empty list gives false.
bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// What a user would see of a dictionary: its release, its tables, views and rows.
struct Snapshot {
    // Stays -1 when the query for it fails, since QueryNumber() gives that for any failure. Two
    // snapshots of a dictionary without a readable release therefore still compare equal.
    long release = -1;
    std::map<std::string, long> rows;  // per table present
    // Names only: a view that was dropped and made again with another definition compares as the
    // same.
    std::set<std::string> views;
    // Per table present: its columns as the driver describes them, then every row, sorted.
    std::map<std::string, std::vector<std::string>> content;
    // Compares every member, so a column described with another length or one changed value makes
    // two snapshots differ even when all the row counts agree.
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to print both sides of
// a failed comparison. View names are not printed, only their number.
void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << "release " << s.release << ", " << s.views.size() << " views";
    for (const auto& [table, lines] : s.content) {
        *out << "\n" << table;
        for (const std::string& line : lines) {
            *out << "\n  " << line;
        }
    }
}

// The rows of an executed cursor of `count` columns, each value as the driver gives it as a
// string (a null as an empty one) followed by "|"; sorted, as the tables keep no order.
// False in `bound` when the columns could not be bound.
std::vector<std::string> RowsAsText(DbCursor c, int count, bool* bound) {
    // A negative count is taken as zero, as it would otherwise turn into a huge size. The buffers
    // are all made before the binding and never resized after it, because the cursor keeps writing
    // to these addresses on each fetch.
    std::vector<std::vector<char>> values(static_cast<std::size_t>(count > 0 ? count : 0),
                                          std::vector<char>(8192));
    *bound = true;
    // Columns are numbered from 1 while the buffers start at 0. After one failed bind the others
    // are not tried, and the loop below then reads no row.
    for (int i = 0; i < count; ++i) {
        *bound = *bound && BindColumnString(c, i + 1, values[i].data(), static_cast<long>(values[i].size()));
    }
    std::vector<std::string> rows;
    while (*bound) {
        // Emptied before every fetch, so that a value the driver does not write reads as empty and
        // not as the text of the row before.
        for (auto& v : values) {
            v[0] = '\0';
        }
        if (!FetchCursor(nullptr, c)) {
            break;
        }
        std::string row;
        // Every value gets its own bar, also the last, so an empty one stays visible: object 11
        // with a null note becomes "11||".
        for (const auto& v : values) {
            row += std::string(v.data()) + "|";
        }
        rows.push_back(row);
    }
    // The order is that of the text, not of the numbers, and the expected lists in the tests have
    // to be written in it.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows a query gives, as RowsAsText writes them.
std::vector<std::string> QueryRows(const std::string& sql) {
    DbCursor c = AllocateCursor(nullptr);
    // Stays false if the cursor or the statement fails, which leads to the failure marker at the
    // end. A query that runs but finds nothing gives an empty list instead, so the two cannot be
    // confused.
    bool bound = false;
    std::vector<std::string> rows;
    if (c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str())) {
        rows = RowsAsText(c, GetResultColumnCount(c), &bound);
    }
    if (c) {
        CloseCursor(c);
    }
    // Ends the transaction the read began. On PostgreSQL a failed statement can otherwise make
    // every later one in that transaction fail too. It also drops uncommitted changes, so tests
    // must commit their rows before they look at them.
    RollbackTransaction(nullptr);
    return bound ? rows : std::vector<std::string>{"<query failed>"};
}

// The columns of a table as the driver describes them, then its rows as text.
std::vector<std::string> TableContent(const std::string& table) {
    DbCursor c = AllocateCursor(nullptr);
    // A statement that fails gives one marker line in place of the content. The cursor is closed
    // and the transaction ended on this path as well.
    if (!c || !ExecuteSqlTextOnCursor(nullptr, c, ("SELECT * FROM " + table).c_str())) {
        if (c) {
            CloseCursor(c);
        }
        RollbackTransaction(nullptr);
        return {"<query failed>"};
    }
    const int count = GetResultColumnCount(c);
    std::string columns = "columns:";
    for (int i = 0; i < count; ++i) {
        int kind = 0, scale = 0;
        long length = 0, length2 = 0;
        char name[128] = "";
        DescribeResultColumn(c, i + 1, &kind, &length, &length2, &scale, name, sizeof name);
        // Each column is written as name(kind,length,length2,scale). A type or width changed by an
        // upgrade thus shows up in a snapshot even for a table without rows.
        columns += " " + std::string(name) + "(" + std::to_string(kind) + "," + std::to_string(length) + "," +
                   std::to_string(length2) + "," + std::to_string(scale) + ")";
    }
    bool bound = false;
    std::vector<std::string> rows = RowsAsText(c, count, &bound);
    CloseCursor(c);
    RollbackTransaction(nullptr);
    // The column line is put in front after RowsAsText() has sorted the rows, so it stays first
    // whatever the rows hold.
    std::vector<std::string> out{bound ? columns : columns + " <not bound>"};
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// Checks and helpers that need to know only which DBMS is in use. The class is no GoogleTest
// fixture itself: UpgradeDbTest joins it to DbTest, answers Postgres() and drops the syntax
// overrides at the end of a test.
class UpgradeTestBase {
protected:
    virtual bool Postgres() const = 0;
    virtual ~UpgradeTestBase() = default;

    // Gives 1 or 0 for an object that is there or not, and -1 if the catalog cannot be read. Names
    // are compared in small letters, as PostgreSQL folds unquoted names that way while SQLite
    // keeps them as they were written.
    long CountCatalog(const std::string& kind, const std::string& name) {
        std::string n = Lower(name);
        long count;
        if (Postgres()) {
            // Each piece ends inside an open quote that the name then closes. For the table OBJT
            // the query becomes SELECT COUNT(*) FROM pg_tables WHERE tablename='objt' AND
            // schemaname='public'. Any kind other than "table" and "index" is looked up as a view.
            const char* catalog = kind == "table"   ? "pg_tables WHERE tablename='"
                                  : kind == "index" ? "pg_indexes WHERE indexname='"
                                                    : "pg_views WHERE viewname='";
            count =
                QueryNumber(std::string("SELECT COUNT(*) FROM ") + catalog + n + "' AND schemaname='public'");
        } else {
            // SQLite lists all kinds in one table, whose type column uses the same words as
            // `kind`, so it goes into the query unchanged.
            count = QueryNumber("SELECT COUNT(*) FROM sqlite_master WHERE type='" + kind +
                                "' AND lower(name)='" + n + "'");
        }
        RollbackTransaction(nullptr);
        return count;
    }

    // Reads everything the failure tests compare before and after a login. The names come from the
    // current schema text and the list of older tables, so both old tables that vanish and new
    // ones that appear are noticed. An object on neither list is not seen.
    Snapshot Take() {
        Snapshot s;
        s.release = QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'");
        RollbackTransaction(nullptr);
        LoadSchemaText(kSchemaAll);
        std::vector<std::string> tables = kOlderTables;
        // Looked for as well, so that a run which leaves this table behind gives a different
        // snapshot.
        tables.push_back("KVRTEMPOKVR");
        for (const SchemaTable& t : tq::SchemaTables()) {
            // The names are copied out, as the schema text is freed before they are used.
            tables.push_back(t.name);
        }
        std::vector<std::string> views;
        for (const SchemaView& v : tq::SchemaViews()) {
            views.push_back(v.name);
        }
        FreeSchemaText();
        for (const std::string& t : tables) {
            // A missing table is left out of both maps rather than queried, so its absence is
            // itself part of the comparison.
            if (CountCatalog("table", t) == 1) {
                s.rows[t] = QueryNumber("SELECT COUNT(*) FROM " + t);
                RollbackTransaction(nullptr);
                s.content[t] = TableContent(t);
            }
        }
        for (const std::string& v : views) {
            if (CountCatalog("view", v) == 1) {
                s.views.insert(v);
            }
        }
        return s;
    }

    // The login of ADMIN with the upgrade accepted at both questions.
    int LoginAcceptingTheUpgrade(int release) {
        // Both answers have to be queued before the login, since the boxes come up inside that
        // call. An answer whose box never appears stays in PendingAnswers(), which is how a test
        // can prove that both questions were asked.
        automation::AnswerMessageBox("needs to be updated", IDYES);
        automation::AnswerMessageBox("cannot be cancelled", IDYES);
        return CheckDictionaryLogin(nullptr, "ADMIN", AdminPassword(release), TRUE, FALSE);
    }

    // Below 4101 the administrator logs in with the password given at the prompt; from there on
    // the old dictionary's own password holds. So 4100 gives "Fresh Admin 7" and 4101 gives
    // kLegacyAdminPassword.
    static const char* AdminPassword(int release) {
        return release < 4101 ? kNewAdminPassword : kLegacyAdminPassword;
    }

    // Overrides a key of the DBMS's syntax entry through TQBLV.INI until the test ends.
    void UseSyntaxOverride(const char* key, const char* value) {
        overrides_.Use(Postgres() ? DbBackend::PostgreSQL : DbBackend::SQLite, key, value);
    }
    // Has to outlive the login that reads the overrides. TearDown() drops them first, before it
    // closes the test's database.
    SyntaxOverrides overrides_;

    // Checks the structure against the schema text and then the fixed rows, whatever release the
    // dictionary came from. ExpectMovedData() checks the contents. An ASSERT failing here leaves
    // only this function, and the calling test goes on.
    void ExpectComplete() {
        ASSERT_TRUE(LoadSchemaText(kSchemaAll));
        for (const SchemaTable& t : tq::SchemaTables()) {
            std::string columns;
            for (const SchemaColumn& c : t.columns) {
                // The columns are named one by one instead of using an asterisk, so the query
                // below fails if any of them is missing.
                columns += (columns.empty() ? "" : ",") + SqlColumnName(c.name);
            }
            // QueryNumber() gives -1 for a failed query, so zero or more means that all the
            // columns exist; an empty table passes. The subquery has the name x because PostgreSQL
            // can demand one.
            EXPECT_GE(QueryNumber("SELECT COUNT(*) FROM (SELECT " + columns + " FROM " + t.name + ") x"), 0)
                << t.name;
            RollbackTransaction(nullptr);
            for (const SchemaIndex& i : t.indexes) {
                EXPECT_EQ(CountCatalog("index", i.name), 1) << i.name;
            }
        }
        for (const SchemaView& v : tq::SchemaViews()) {
            // The view is read and not just looked up in the catalog, because SQLite goes on
            // listing a view whose columns are gone.
            EXPECT_GE(QueryNumber("SELECT COUNT(*) FROM " + v.name), 0) << v.name;
            RollbackTransaction(nullptr);
        }
        // The loops above would pass without checking a thing if the schema text came back empty
        // or cut short. These fixed counts prevent that, and must be changed along with the
        // schema.
        EXPECT_EQ(tq::SchemaTables().size(), 50u);
        EXPECT_EQ(tq::SchemaViews().size(), 30u);
        FreeSchemaText();
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OCLS"), 38);
        EXPECT_GT(QueryNumber("SELECT COUNT(*) FROM ALL_OBJT"), 0);
        EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4202);
        // QueryNumber() reads only the first row, so a second METARELS row would go unnoticed
        // without this count.
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM SYST WHERE NAME='METARELS'"), 1);
        RollbackTransaction(nullptr);
    }

    // Reads a long text through the product's own reader, which puts the segments together: text
    // 503 is stored as "table " and "note" and comes back as "table note". The type must match the
    // stored one, 1 for most of the fixture's texts and 2 for text 507. The block belongs to the
    // caller and is freed here; no block gives an empty string.
    std::string LongText(long id, std::int16_t type = 1) {
        HGLOBAL block = ReadBlobText(nullptr, type, static_cast<std::int32_t>(id));
        std::string text;
        if (block) {
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
            GlobalFree(block);
        }
        RollbackTransaction(nullptr);
        return text;
    }

    // The data of the fixture, where release 4202 keeps them.
    void ExpectMovedData(int release) {
        EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM QEUS WHERE QEUS=100 AND LEVL=3"), 1);
        RollbackTransaction(nullptr);
        // Every column of every row that moved, to its new table or column.
        // Before 4106 the blobs had no model, and took 0.
        const std::string blobModel = release >= 4106 ? "2" : "0";
        // In the BLBJ rows TLEN is the length of the whole text, SLEN the segment length and NSEG
        // the number of segments. Text 503 has segments of 6, so its 10 characters take two rows
        // in TXTS, "table " and "note". The others fit into one segment of 240: "project note" is
        // 12 characters in a single row.
        const std::pair<const char*, std::vector<std::string>> moved[] = {
            {"SELECT PRCD,LABL,TXTS,FUNC FROM MPDPRCD", {"11|procedure|505|1|"}},
            {"SELECT VIWS,LABL,LOBJ,QURY,UPDT,GENE,CHCK FROM MPDVIWS", {"12|view|41|42|1|1|0|"}},
            {"SELECT BLBJ,BTYP,MODL,TLEN,SLEN,NSEG FROM BLBJ WHERE BLBJ BETWEEN 501 AND 507",
             {"501|1|0|12|240|1|", "502|1|" + blobModel + "|10|240|1|", "503|1|" + blobModel + "|10|6|2|",
              "504|1|" + blobModel + "|14|240|1|", "505|1|" + blobModel + "|14|240|1|",
              "506|1|" + blobModel + "|12|240|1|", "507|2|" + blobModel + "|11|240|1|"}},
            {"SELECT BLBJ,TXNO,TDAT FROM TXTS WHERE BLBJ BETWEEN 501 AND 507",
             {"501|1|project note|", "502|1|model note|", "503|1|table |", "503|2|note|",
              "504|1|sub-model note|", "505|1|procedure text|", "506|1|trigger text|", "507|1|binary text|"}},
            {"SELECT PROJ,ANNT FROM PROJ", {"1|501|"}},
            {"SELECT MODL,ANNT FROM MODL", {"2|502|"}},
            {"SELECT SUBM,ANNT FROM SUBM", {"3|504|"}},
            {"SELECT OBJT,ANNT FROM OBJT", {"10|503|", "11||", "12||", "13||"}},
            // CMIN and CMAX are quoted, as PostgreSQL has system columns of those names.
            {"SELECT LNKN,ENTT,ASSC,\"CMIN\",\"CMAX\" FROM MCDLINK WHERE LNKN IN (20,23)",
             {"20|21|22|0|n|", "23|24|22|1|1|"}},
        };
        for (const auto& [sql, rows] : moved) {
            // A query that fails gives the marker line, which equals none of the expected lists,
            // so a missing table or column fails here too.
            EXPECT_EQ(QueryRows(sql), rows) << sql;
        }
        // Only the dictionaries from 4104 on are checked for the trigger row and its text 506.
        if (release >= 4104) {
            EXPECT_EQ(QueryRows("SELECT TRGR,TABL,UNAM,TXTS FROM MPDTRGR"),
                      std::vector<std::string>{"13|10|before|506|"});
        }
        EXPECT_EQ(LongText(503), "table note");
        EXPECT_EQ(LongText(505), "procedure text");
        EXPECT_EQ(LongText(507, 2), "binary text");
        if (release < 4101) {
            // Each of the four objects, 10 to 13, must name user 100, the administrator, as both
            // CUSR and MUSR. The USER sequence stands at 101, just past that id.
            EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT WHERE CUSR=100 AND MUSR=100"), 4);
            EXPECT_EQ(QueryNumber("SELECT CMPT FROM SEQN WHERE SEQN='USER'"), 101);
        }
        // For these releases OPTT must lead to a long text holding the options. The ids are not
        // fixed, so they are read first and then followed; index 14 has no options and keeps 0.
        if (release < 4106) {
            long model = QueryNumber("SELECT OPTT FROM MPDMODL WHERE MODL=2");
            long table = QueryNumber("SELECT OPTT FROM MPDTABL WHERE TABL=10");
            EXPECT_EQ(QueryNumber("SELECT OPTT FROM MPDINDX WHERE INDX=14"), 0);
            RollbackTransaction(nullptr);
            EXPECT_EQ(LongText(model), "model options");
            EXPECT_EQ(LongText(table), "table options");
        }
        RollbackTransaction(nullptr);
    }
};

// Runs once for each DBMS: the parameter chooses the database in DbTest and answers Postgres() for
// the shared helpers.
class UpgradeDbTest : public DbTest, public UpgradeTestBase {
protected:
    bool Postgres() const override { return GetParam() == DbBackend::PostgreSQL; }
    void SetUp() override {
        DbTest::SetUp();
        // A skip or a fatal failure inside the base's SetUp() returns only from that function, so
        // it has to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        WriteAppIniInt("DictPasswordCost", 10);
        // Tests that call DbTest::SetUp() again for a second database set this mode again as well.
        SetDbErrorDisplayMode(kDbShowInMessages);
        // Both hooks are global to the process. The earlier ones are kept so that TearDown() can
        // put them back for the tests that follow.
        previousPrompt_ = SetAdminPasswordPrompt(AnswerAdminPrompt);
        previousUpgrader_ = SetDictionaryUpgrader(UpgradeDictionary);
    }
    void TearDown() override {
        overrides_.Drop();
        SetAdminPasswordPrompt(previousPrompt_);
        SetDictionaryUpgrader(previousUpgrader_);
        // The user is logged out while the connection is still there; the base's TearDown() comes
        // last.
        LogOutDictionaryUser(nullptr);
        DbTest::TearDown();
    }
    AdminPasswordPrompt previousPrompt_ = nullptr;
    DictionaryUpgrader previousUpgrader_ = nullptr;
};

using DictionaryUpgradeTest = UpgradeDbTest;

// Goes through all the releases in one test, so an ASSERT that fails for one of them leaves the
// later ones untried. The trace names the release in each failure.
TEST_P(DictionaryUpgradeTest, EveryOlderReleaseUpgradesThroughTheLoginKeepingItsData) {
    for (int release : kLegacyReleases) {
        SCOPED_TRACE("release " + std::to_string(release));
        // Each release in a database of its own.
        if (release != kLegacyReleases.front()) {
            // The base's functions are called and not this fixture's own, so the prompt and
            // upgrader hooks stay in place. The first release uses the database that SetUp() has
            // already made.
            LogOutDictionaryUser(nullptr);
            DbTest::TearDown();
            DbTest::SetUp();
            SetDbErrorDisplayMode(kDbShowInMessages);
        }
        ASSERT_TRUE(BuildLegacyDictionary(release));
        DisplayCapture capture;
        ASSERT_EQ(LoginAcceptingTheUpgrade(release), 0);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        EXPECT_TRUE(HasLine(capture.messages, "Dictionary upgrade completed.")) << capture.messages.back();
        ExpectComplete();
        ExpectMovedData(release);
        // The next login asks nothing.
        EXPECT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", AdminPassword(release), TRUE, FALSE), 0);
        // The login after the upgrade must find the administrator under id 100, the user
        // ExpectMovedData() also looks for.
        EXPECT_EQ(GetLoggedInDictionaryUser()->id, 100);
    }
}

TEST_P(DictionaryUpgradeTest, At4106OnlyTheLaterGatesRunAndColumnsAtTheirLengthAreLeftAlone) {
    ASSERT_TRUE(BuildLegacyDictionary(4106));
    DisplayCapture capture;
    ASSERT_EQ(LoginAcceptingTheUpgrade(4106), 0);
    std::vector<std::string> added, columns;
    for (const std::string& line : capture.messages) {
        // A search from position 0 that returns 0 means that the line starts with the words. They
        // are 17 characters long, so "Adding the table BLBJ" leaves "BLBJ"; the column message has
        // 18.
        if (line.rfind("Adding the table ", 0) == 0) {
            added.push_back(line.substr(17));
        }
        if (line.rfind("Adding the column ", 0) == 0) {
            columns.push_back(line.substr(18));
        }
        // Neither the length checks nor the work on OPTS may be reported when starting from 4106.
        EXPECT_EQ(line.find("Checking that"), std::string::npos) << line;
        EXPECT_EQ(line.find("OPTS"), std::string::npos) << line;
    }
    // Compared as lists, so the order in which the upgrade adds the tables counts and not just
    // which ones. The columns below are held to the same rule.
    const std::vector<std::string> expected = {"GXNEDIT", "GXNFRMT", "GXNVALD", "OCLS",    "MCDASSC",
                                               "MCDPASS", "BLBJ",    "TXTS",    "MPDVIWS", "LCKO"};
    EXPECT_EQ(added, expected);
    const std::vector<std::string> expectedColumns = {
        "SEQN.MODL", "MPDTRGR.TXTS", "MPDPRCD.TXTS", "MODL.ANNT",    "OBJT.ANNT", "PROJ.ANNT",
        "SUBM.ANNT", "MCDLINK.LNKN", "MPDMODL.TAGL", "MPDMODL.CTAG", "CNST.CTGR", "EXAT.CTGR"};
    EXPECT_EQ(columns, expectedColumns);
    ExpectComplete();
}

TEST_P(DictionaryUpgradeTest, AnOldRowBreakingANewKeyLeavesTheOldDictionaryUntilItIsMended) {
    ASSERT_TRUE(BuildLegacyDictionary(4201));
    // Two old links under one key, as a dictionary that lost its old key index may hold.
    ASSERT_TRUE(RunAndCommit("DROP INDEX MCDLINK_PK"));
    // The fixture already holds a link 20, from entity 21. With this second one the new key would
    // get the value 20 twice, and the key index had to go first or the insert would be refused.
    ASSERT_TRUE(RunAndCommit(
        "INSERT INTO MCDLINK(LINK,ENTT,ASSC,\"CMIN\",\"CMAX\",RELT) VALUES(20,25,22,'0','1',0)"));
    // Taken after the bad row is in, as that row is part of what the failed upgrade must leave in
    // place.
    Snapshot before = Take();
    {
        DisplayCapture capture;
        EXPECT_EQ(LoginAcceptingTheUpgrade(4201), 3);
        EXPECT_TRUE(HasLine(capture.messages, "Dictionary upgrade terminated with errors."));
        // It broke off after the long texts had moved.
        EXPECT_TRUE(HasLine(capture.messages, "Adding the table BLBJ"));
    }
    // The table BLBJ had been added by then, so equality here means that the rollback undid both
    // the new tables and the moved data.
    EXPECT_EQ(Take(), before);
    // Entity 25 picks out only the inserted row. Its new number 26 is free and lies outside the
    // links ExpectMovedData() reads, 20 and 23, so the expected data stay the same.
    ASSERT_TRUE(RunAndCommit("UPDATE MCDLINK SET LINK=26 WHERE ENTT=25"));
    DisplayCapture capture;
    ASSERT_EQ(LoginAcceptingTheUpgrade(4201), 0);
    ExpectComplete();
    ExpectMovedData(4201);
}

TEST_P(DictionaryUpgradeTest, WithoutTransactionalDdlTheStepsDoneStayAndTheNextRunGoesOnFromThem) {
    // "<undef>" takes the entry away, so the upgrade has to treat the DBMS as one that cannot roll
    // back changes to tables.
    UseSyntaxOverride("TransactionalDdl", "<undef>");
    ASSERT_TRUE(BuildLegacyDictionary(4201));
    ASSERT_TRUE(RunAndCommit("DROP INDEX MCDLINK_PK"));
    ASSERT_TRUE(RunAndCommit(
        "INSERT INTO MCDLINK(LINK,ENTT,ASSC,\"CMIN\",\"CMAX\",RELT) VALUES(20,25,22,'0','1',0)"));
    {
        DisplayCapture capture;
        EXPECT_EQ(LoginAcceptingTheUpgrade(4201), 3);
        EXPECT_EQ(capture.messages.back(), "Dictionary upgrade terminated with errors.");
    }
    // The release number is still the old one although steps were kept. That is what makes the
    // next login offer the upgrade again.
    EXPECT_EQ(QueryNumber("SELECT NVAL FROM SYST WHERE NAME='METARELS'"), 4201);
    // The seven long texts, 501 to 507, were moved and stay moved.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM BLBJ"), 7);
    RollbackTransaction(nullptr);
    // The failed run has already added LNKN and filled it from LINK. Mending LINK alone would
    // leave 20 twice in the new column, and the key would break again.
    ASSERT_TRUE(RunAndCommit("UPDATE MCDLINK SET LINK=26, LNKN=26 WHERE ENTT=25"));
    DisplayCapture capture;
    ASSERT_EQ(LoginAcceptingTheUpgrade(4201), 0);
    // The table is there from the first run, so the second must pass over that step; the moved
    // data are then checked in full.
    EXPECT_FALSE(HasLine(capture.messages, "Adding the table BLBJ"));
    ExpectComplete();
    ExpectMovedData(4201);
}

TEST_P(DictionaryUpgradeTest, WithoutTransactionalDdlAFailedRunMakesAgainTheViewsItDropped) {
    UseSyntaxOverride("TransactionalDdl", "<undef>");
    ASSERT_TRUE(BuildLegacyDictionary(4201));
    ASSERT_TRUE(RunAndCommit("DROP INDEX MCDLINK_PK"));
    ASSERT_TRUE(RunAndCommit(
        "INSERT INTO MCDLINK(LINK,ENTT,ASSC,\"CMIN\",\"CMAX\",RELT) VALUES(20,25,22,'0','1',0)"));
    // The views a user can read (SQLite keeps a view whose columns are missing).
    auto readable = [this] {
        // Views that cannot be read are expected here, so their errors are kept out of the
        // display. The earlier mode is put back before returning.
        std::uint32_t previous = SetDbErrorDisplayMode(0);
        std::set<std::string> views;
        // The loop holds on to a member of the temporary snapshot, which keeps the whole snapshot
        // alive until the loop ends.
        for (const std::string& view : Take().views) {
            if (QueryNumber("SELECT COUNT(*) FROM " + view) >= 0) {
                views.insert(view);
            }
            RollbackTransaction(nullptr);
        }
        SetDbErrorDisplayMode(previous);
        return views;
    };
    const std::set<std::string> views = readable();
    // With no readable view at the start, the comparison at the end would hold for any outcome.
    ASSERT_FALSE(views.empty());
    DisplayCapture capture;
    EXPECT_EQ(LoginAcceptingTheUpgrade(4201), 3);
    EXPECT_EQ(capture.messages.back(), "Dictionary upgrade terminated with errors.");
    EXPECT_EQ(readable(), views);
}

// Refused before anything changes: no table without the user every row then names.
TEST_P(DictionaryUpgradeTest, RefusingTheAdministratorsPasswordLeavesTheDictionaryAsItWas) {
    // Run both with and without transactional DDL: a refusal must leave no trace even where there
    // is no rollback to undo one.
    for (const char* ddl : {"1", "<undef>"}) {
        SCOPED_TRACE(std::string("TransactionalDdl ") + ddl);
        if (std::string(ddl) != "1") {
            LogOutDictionaryUser(nullptr);
            DbTest::TearDown();
            DbTest::SetUp();
            SetDbErrorDisplayMode(kDbShowInMessages);
            // Set only once the second database is up. The first pass keeps the DBMS's own
            // setting.
            UseSyntaxOverride("TransactionalDdl", ddl);
        }
        ASSERT_TRUE(BuildLegacyDictionary(4100));
        Snapshot before = Take();
        SetAdminPasswordPrompt([](HWND, std::string&) { return false; });
        {
            DisplayCapture capture;
            EXPECT_EQ(LoginAcceptingTheUpgrade(4100), 3);
            // The starting message must not appear, which shows that the refusal came before the
            // upgrade's steps.
            EXPECT_FALSE(HasLine(capture.messages, "Starting the upgrade"));
        }
        EXPECT_EQ(Take(), before);
        // The same database is then upgraded with the password given, so the refusal must not have
        // left anything that stands in the way of a later run.
        SetAdminPasswordPrompt(AnswerAdminPrompt);
        DisplayCapture capture;
        ASSERT_EQ(LoginAcceptingTheUpgrade(4100), 0);
        ExpectComplete();
        ExpectMovedData(4100);
    }
}

TEST_P(DictionaryUpgradeTest, AColumnWiderThanTheReleaseKeepsIsNeverNarrowed) {
    LegacyTweaks wider;
    // Replaces the type of the one column MODL.LABL in the old dictionary that is built.
    wider.columnTypes[{"MODL", "LABL"}] = "VARCHAR(120)";
    ASSERT_TRUE(BuildLegacyDictionary(4105, wider));
    // 100 characters fit the widened column of 120 but not the 80 that the release keeps, so
    // narrowing the column would lose text.
    const std::string label(100, 'L');
    ASSERT_TRUE(RunAndCommit("UPDATE MODL SET LABL='" + label + "'"));
    Snapshot before = Take();
    DisplayCapture capture;
    EXPECT_EQ(LoginAcceptingTheUpgrade(4105), 3);
    EXPECT_TRUE(HasLine(capture.messages, "MODL.LABL is wider than the 80 characters"));
    EXPECT_EQ(capture.messages.back(), "Dictionary upgrade terminated with errors.");
    EXPECT_EQ(Take(), before);
    // The whole label is searched for, so a text cut to 80 characters would not be counted.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM MODL WHERE LABL='" + label + "'"), 1);
    RollbackTransaction(nullptr);
}

TEST_P(DictionaryUpgradeTest, WithoutViewsAllowedNoViewIsTouched) {
    UseSyntaxOverride("AllowViews", "<undef>");
    ASSERT_TRUE(BuildLegacyDictionary(4106));
    std::set<std::string> views = Take().views;
    // Makes sure that there are views to leave alone, as two empty sets would be equal too.
    ASSERT_FALSE(views.empty());
    DisplayCapture capture;
    ASSERT_EQ(LoginAcceptingTheUpgrade(4106), 0);
    EXPECT_EQ(Take().views, views);
}

TEST_P(DictionaryUpgradeTest, WithoutRenameTableTheUpgradeEndsWithErrorsAndTheDictionaryStaysUsable) {
    // Nullability then cannot change in place either: the tables would need re-creating.
    UseSyntaxOverride("RenameTable", "<undef>");
    UseSyntaxOverride("ModifyColNull", "<undef>");
    // Comes to 4100, the same release that the login below is told to use.
    ASSERT_TRUE(BuildLegacyDictionary(4101 - 1));
    Snapshot before = Take();
    {
        DisplayCapture capture;
        EXPECT_EQ(LoginAcceptingTheUpgrade(4100), 3);
        EXPECT_EQ(capture.messages.back(), "Dictionary upgrade terminated with errors.");
    }
    EXPECT_EQ(Take(), before);
    // The snapshot is already equal; this shows in addition that the connection still answers
    // queries after the failed run. The four rows are objects 10 to 13.
    EXPECT_EQ(QueryNumber("SELECT COUNT(*) FROM OBJT"), 4);
    RollbackTransaction(nullptr);
}

TEST_P(DictionaryUpgradeTest, ADatabaseWithoutTheCoreTablesIsLeftAsItIs) {
    ASSERT_TRUE(BuildLegacyDictionary(4201));
    // The list is that of the current schema and may name views this older dictionary lacks. Those
    // drops fail, so errors are not shown and the results below are not looked at.
    std::uint32_t previous = SetDbErrorDisplayMode(0);
    ASSERT_TRUE(LoadSchemaText(kSchemaViews));
    for (const SchemaView& v : tq::SchemaViews()) {
        // The views go before the table, because PostgreSQL refuses to drop a table that a view
        // still uses.
        RunAndCommit("DROP VIEW " + v.name);
    }
    FreeSchemaText();
    SetDbErrorDisplayMode(previous);
    ASSERT_TRUE(RunAndCommit("DROP TABLE OBJT"));
    Snapshot before = Take();
    DisplayCapture capture;
    // The box that names the three tables needed. It is queued in addition to the two questions,
    // and the check that no answer is left shows that all three came up.
    automation::AnswerMessageBox("PROJ, MODL, OBJT", IDOK);
    EXPECT_EQ(LoginAcceptingTheUpgrade(4201), 3);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_FALSE(HasLine(capture.messages, "Starting the upgrade"));
    EXPECT_EQ(Take(), before);
}

// Child role: the login of ADMIN that accepts the upgrade; the administrator's password
// prompt reports and then waits to be killed, halfway through the upgrade.
bool ReportAndWait(HWND, std::string&) {
    ChildArgs args;
    // The prompt's signature has no room for the role's arguments, so the directory for reports is
    // taken from the environment.
    args.dir = std::getenv("TQ_CHILD_DIR");
    args.Report("asked", "1");
    // Holds the child inside the prompt until the parent kills it. The test writes no such file;
    // the limit of two minutes ends a child whose parent has gone.
    WaitForFile(args.dir + "/end", std::chrono::seconds(120));
    return false;
}

int UpgradeUntilAskedRole(const ChildArgs&) {
    // The role runs in a process of its own, where the fixture's SetUp() has not been called, so
    // the mode, both hooks and the queued answers are set here.
    SetDbErrorDisplayMode(kDbShowInMessages);
    SetAdminPasswordPrompt(ReportAndWait);
    SetDictionaryUpgrader(UpgradeDictionary);
    automation::AnswerMessageBox("needs to be updated", IDYES);
    automation::AnswerMessageBox("cannot be cancelled", IDYES);
    return CheckDictionaryLogin(nullptr, "ADMIN", "x", TRUE, FALSE);
}
// Registers the role while the program starts, under the name that the test below passes to
// ChildProcess. The two strings must match.
const ChildRoleRegistration kUpgradeUntilAsked("upgrade-until-asked", UpgradeUntilAskedRole);

TEST_P(DictionaryUpgradeTest, AnUpgradeKilledHalfwayLeavesTheOldDictionaryAsItWas) {
    ASSERT_TRUE(BuildLegacyDictionary(kNoSystTable));
    // Take() ends its reads with a rollback, so the parent's connection keeps no transaction open
    // that could block the child's upgrade.
    Snapshot before = Take();
    {
        ChildProcess child("upgrade-until-asked", source_, {});
        ASSERT_TRUE(child.Started());
        // Killing only after this report makes sure that the child has reached the password
        // prompt, and does not depend on timing.
        ASSERT_EQ(child.WaitForReport("asked"), "1");
        child.Kill();
    }
    EXPECT_EQ(Take(), before);
    DisplayCapture capture;
    // The parent then upgrades the same database, which also shows that the dead child left no
    // lock behind.
    ASSERT_EQ(LoginAcceptingTheUpgrade(kNoSystTable), 0);
    ExpectComplete();
    ExpectMovedData(kNoSystTable);
}

// A user's data source leaves the driver's rollback on errors at its default: the probes'
// failures must not spoil the upgrade's one transaction.
TEST_P(DictionaryUpgradeTest, APostgresDataSourceWithoutTheRollbackOptionUpgrades) {
    // The skip comes before the connection is touched, so on SQLite the fixture tears down its
    // usual database.
    if (!Postgres()) {
        GTEST_SKIP() << "a PostgreSQL data source option";
    }
    // The connection made by SetUp() is given up first, since the test goes on with another data
    // source. That source replaces source_, the fixture's own record of where to connect.
    DiscardDictionaryConnection(nullptr);
    source_ = MakeTestDataSource(DbBackend::PostgreSQL, "");
    // An empty name means that the data source could not be made, and there is nothing to connect
    // to.
    ASSERT_FALSE(source_.name.empty());
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()))
        << GetLastDbMessage();
    // The oldest dictionary runs every step, and so every probe that fails.
    ASSERT_TRUE(BuildLegacyDictionary(kNoSystTable));
    DisplayCapture capture;
    ASSERT_EQ(LoginAcceptingTheUpgrade(kNoSystTable), 0);
    ExpectComplete();
    ExpectMovedData(kNoSystTable);
}

// Runs every TEST_P above once for each DBMS in TQ_DB_BACKENDS; a new one joins without being
// listed here.
INSTANTIATE_TEST_SUITE_P(Backends, DictionaryUpgradeTest, TQ_DB_BACKENDS);

// A plain test without the fixture, as that would open a connection. The upgrader has to refuse by
// itself, with a box titled "Internal Error" and a false result, and the empty list of answers
// shows that the box did appear.
TEST(DictionaryUpgradeWithoutConnection, IsRefusedWithAnInternalError) {
    automation::AnswerMessageBox("Trying to update without being connected!", IDOK, "Internal Error");
    EXPECT_FALSE(UpgradeDictionary(nullptr));
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

}  // namespace
}  // namespace tq::test

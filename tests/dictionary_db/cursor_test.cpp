// The cursor API against a real database on every backend the build has: values of every
// kind through bound parameters and columns, the statement cache, transactions and their
// callbacks, errors and their display, and cursors used after they were closed. Each case
// starts from its own table in a fresh database.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/statement_cache.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/dictionary_db/db_test_env.h"
#include "tests/dictionary_db/test_statements.h"

namespace tq::test {
namespace {

// One row of the test table, with its fields in the column order of IDS_T_SELECT_ALL.
struct Row {
    std::int32_t id = 0;
    std::string name;
    std::int16_t n = 0;
    DbTimestamp when{};
};

class CursorTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip or a fatal failure in the base fixture only returns from its own SetUp, so it has
        // to be asked about here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(ExecuteSqlById(nullptr, IDS_T_CREATE)) << GetLastDbMessage();
        // Committed at once, so that a test that rolls back loses its rows but not the table.
        ASSERT_TRUE(CommitTransaction(nullptr));
    }

    // One row through a cached statement: open, bind, execute, close.
    bool Insert(std::int32_t id, const char* name, std::int16_t n = 0, DbTimestamp when = {}) {
        // Failures are returned rather than asserted, so that the caller decides what they mean
        // and can name its own case; a cursor of 0 means that none was opened.
        DbCursor c = OpenStatementCursor(nullptr, IDS_T_INSERT);
        if (c == 0) {
            return false;
        }
        // The bindings refer to this function's own parameters, which live until the cursor has
        // been executed and closed.
        bool ok = BindParamLong(c, 1, &id) && BindParamText(c, 2, name) && BindParamShort(c, 3, &n) &&
                  BindParamTimestamp(c, 4, &when) && ExecuteCursor(nullptr, c);
        // Closed whether or not a step failed; otherwise the statement would stay in use and the
        // next insert would need another one.
        CloseCursor(c);
        return ok;
    }

    std::vector<Row> ReadAll() {
        std::vector<Row> rows;
        DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
        EXPECT_NE(c, 0) << GetLastDbMessage();
        Row r;
        // The name column holds 60 characters, and one more byte is needed for the terminator.
        char name[61];
        EXPECT_TRUE(ExecuteCursor(nullptr, c));
        EXPECT_TRUE(BindColumnLong(c, 1, &r.id));
        EXPECT_TRUE(BindColumnString(c, 2, name, sizeof name));
        EXPECT_TRUE(BindColumnShort(c, 3, &r.n));
        EXPECT_TRUE(BindColumnTimestamp(c, 4, &r.when));
        // Each fetch overwrites the same bound variables, so a row has to be copied out before the
        // next fetch.
        while (FetchCursor(nullptr, c)) {
            r.name = name;
            rows.push_back(r);
        }
        // The loop ends at an error just as it does at the last row; only the status 1 with its
        // message shows that the rows really were read to their end.
        EXPECT_EQ(GetLastDbStatus(), 1);
        EXPECT_STREQ(GetLastDbMessage(), "No data found");
        EXPECT_TRUE(CloseCursor(c));
        return rows;
    }

    std::int32_t Count() {
        DbCursor c = OpenStatementCursor(nullptr, IDS_T_COUNT);
        // Starts at -1 so that a query that failed cannot be taken for an empty table.
        std::int32_t n = -1;
        EXPECT_TRUE(ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &n) && FetchCursor(nullptr, c))
            << GetLastDbMessage();
        CloseCursor(c);
        return n;
    }

    int CacheOccupied() {
        int total = 0, occupied = 0, inUse = 0;
        GetStatementCacheStats(&total, &occupied, &inUse);
        return occupied;
    }
};

DbTimestamp MakeTimestamp(int y, int mo, int d, int h, int mi, int s) {
    // Starting from zeros leaves the fields not set below, such as a fraction of a second, at zero
    // instead of at chance values.
    DbTimestamp t{};
    t.tsYear = static_cast<std::int16_t>(y);
    t.tsMonth = static_cast<std::uint16_t>(mo);
    t.tsDay = static_cast<std::uint16_t>(d);
    t.tsHour = static_cast<std::uint16_t>(h);
    t.tsMinute = static_cast<std::uint16_t>(mi);
    t.tsSecond = static_cast<std::uint16_t>(s);
    return t;
}

TEST_P(CursorTest, RoundTripsEveryColumnKindThroughBoundParametersAndColumns) {
    ASSERT_TRUE(Insert(2, "second", -7, MakeTimestamp(1999, 12, 31, 23, 59, 58)));
    // The higher id went in first, so the order checked below is the query's and not that of the
    // inserts. 32767 is the largest 16-bit value, the other row has a negative one, and 29
    // February exists only in a leap year.
    ASSERT_TRUE(Insert(1, "first", 32767, MakeTimestamp(2024, 2, 29, 0, 0, 1)));
    ASSERT_TRUE(CommitTransaction(nullptr));

    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].name, "first");
    EXPECT_EQ(rows[0].n, 32767);
    EXPECT_EQ(rows[0].when.tsYear, 2024);
    EXPECT_EQ(rows[0].when.tsMonth, 2);
    EXPECT_EQ(rows[0].when.tsDay, 29);
    EXPECT_EQ(rows[0].when.tsSecond, 1);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].name, "second");
    EXPECT_EQ(rows[1].n, -7);
    EXPECT_EQ(rows[1].when.tsHour, 23);
    EXPECT_EQ(rows[1].when.tsMinute, 59);
}

TEST_P(CursorTest, NullColumnsReadAsZeroOrEmptyNeverAsThePreviousRow) {
    // The first row fills each column with something other than zero, because ReadAll reads both
    // rows through the same variables: a column left untouched by a NULL would show the first
    // row's value again.
    ASSERT_TRUE(Insert(1, "full", 5, MakeTimestamp(2001, 1, 2, 3, 4, 5)));
    // A null text pointer and a zeroed date-time are stored as NULL.
    ASSERT_TRUE(Insert(2, nullptr, 0, DbTimestamp{}));
    // Insert binds a plain 16-bit variable, which stores 0 as a number, so the NULL for this
    // column is written by a statement of its own.
    ASSERT_TRUE(ExecuteSqlText(nullptr, "UPDATE TQT SET N = NULL WHERE ID = 2"));
    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "full");
    EXPECT_EQ(rows[1].name, "");
    EXPECT_EQ(rows[1].n, 0);
    EXPECT_EQ(rows[1].when.tsYear, 0);
    EXPECT_EQ(rows[1].when.tsDay, 0);
}

TEST_P(CursorTest, AccentedTextRoundTripsUnchangedAndIsStoredAsCharacters) {
    // Windows-1252: e-grave, u-circumflex, a-grave, c-cedilla, e-diaeresis, euro, OE ligature.
    const std::string text =
        "Cr\xE8me br\xFBl\xE9"
        "e \xE0 la fa\xE7on de Zo\xEB \x80 \x8C";
    ASSERT_TRUE(Insert(1, text.c_str()));
    // The literals are split before the letter e because a hex escape takes in each hex digit that
    // follows: \xE9e would be read as one oversized number.
    ASSERT_TRUE(Insert(2,
                       "Cr\xE8me br\xFBl\xE9"
                       "e \xE0 la fa\xE7on de Zo\xEB"));
    ASSERT_TRUE(CommitTransaction(nullptr));

    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, text);

    // The database counts characters, not bytes of some other code page.
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_NAME_LENGTH);
    std::int32_t id = 1, length = 0;
    ASSERT_TRUE(BindParamLong(c, 1, &id) && ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &length) &&
                FetchCursor(nullptr, c));
    // The text has 34 characters and, in Windows-1252, as many bytes. In UTF-8 it would take 43:
    // one more for each of six accented letters and the ligature, two more for the euro sign. A
    // length of 43 would thus mean that bytes were counted.
    EXPECT_EQ(length, static_cast<std::int32_t>(text.size()));
    CloseCursor(c);

    // An accented literal inside a statement text reaches the database as the same text.
    c = OpenStatementCursor(nullptr, IDS_T_COUNT_LITERAL);
    std::int32_t matches = 0;
    ASSERT_TRUE(ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &matches) && FetchCursor(nullptr, c));
    // Both rows begin alike and differ only in their last characters; the literal must match
    // exactly one of them.
    EXPECT_EQ(matches, 1);
    CloseCursor(c);
}

TEST_P(CursorTest, TextIsCutToTheBufferOfItsColumn) {
    ASSERT_TRUE(Insert(1, "abcdefghij"));
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_NAME);
    std::int32_t id = 1;
    // Room for four characters and the terminator, so abcdefghij arrives as abcd. The cut is no
    // error: the fetch still has to succeed.
    char small[5];
    ASSERT_TRUE(BindParamLong(c, 1, &id) && ExecuteCursor(nullptr, c) &&
                BindColumnString(c, 1, small, sizeof small));
    ASSERT_TRUE(FetchCursor(nullptr, c));
    EXPECT_STREQ(small, "abcd");
    CloseCursor(c);
}

TEST_P(CursorTest, ValuesWithQuotesAndSemicolonsAreStoredAsData) {
    // Joined into the statement text, the first value would end its literal and start a statement
    // of its own. The last one holds both forms of a parameter marker, which must not be taken for
    // parameters when they arrive as a value.
    const char* hostile[] = {"x'; DROP TABLE TQT; --", "O'Brien \"quoted\"", "a;b;c", ":1 ? :2"};
    std::int32_t id = 0;
    for (const char* value : hostile) {
        // Ids count up from 1 in the order of the array, so that row i can be compared with entry
        // i below.
        ASSERT_TRUE(Insert(++id, value)) << value;
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), std::size(hostile));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, hostile[i]);
    }
}

TEST_P(CursorTest, CommitKeepsAndRollbackDiscardsTheUnitOfWork) {
    ASSERT_TRUE(Insert(1, "kept"));
    ASSERT_TRUE(CommitTransaction(nullptr));
    ASSERT_TRUE(Insert(2, "discarded"));
    ASSERT_TRUE(Insert(3, "discarded too"));
    // A transaction sees its own uncommitted rows, so the count is 3 here; the rollback then takes
    // back both later inserts together and leaves the committed one.
    EXPECT_EQ(Count(), 3);
    ASSERT_TRUE(RollbackTransaction(nullptr));
    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "kept");
}

TEST_P(CursorTest, BoundVariablesAreReadAtEachExecution) {
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_INSERT);
    std::int32_t id = 0;
    char name[16] = "";
    std::int16_t n = 0;
    DbTimestamp when{};
    // Bound once, before the loop. The variables must stay where they are while the cursor is in
    // use, since each execution reads them anew.
    ASSERT_TRUE(BindParamLong(c, 1, &id) && BindParamString(c, 2, name, sizeof name) &&
                BindParamShort(c, 3, &n) && BindParamTimestamp(c, 4, &when));
    // The loop counter is itself the bound first parameter, so counting it up is all that is
    // needed to give the next row its id. The third pass stores 3, row 3 and 30.
    for (id = 1; id <= 3; ++id) {
        std::snprintf(name, sizeof name, "row %d", id);
        n = static_cast<std::int16_t>(id * 10);
        ASSERT_TRUE(ExecuteCursor(nullptr, c)) << GetLastDbMessage();
        EXPECT_EQ(GetCursorRowCount(nullptr, c), 1);
    }
    CloseCursor(c);
    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].name, "row 3");
    EXPECT_EQ(rows[2].n, 30);
}

// The driver is given each parameter once per statement: executing again with values that
// still fit where they were bound costs no new binding, while a value that outgrows its
// binding is bound again rather than cut.
TEST_P(CursorTest, ParametersAreBoundOncePerStatementWhileTheirValuesFit) {
    const std::string longName(50, 'L');
    struct Case {
        const char* what;
        long declared;      // length given to BindParamString; 0 binds as plain text
        bool rebindPerRow;  // the caller binds the same variables again before each row
        std::vector<std::string> names;
        long binds;  // driver bindings expected; -1: only the stored values are checked
    };
    // The insert has four parameters, hence four driver bindings however many rows follow. In the
    // second case bind() is called five times, once before the loop and once for each of four
    // rows, and the count must still be 4. The 15 characters of the longest value there fill the
    // declared 16 bytes together with the terminator.
    const Case cases[] = {
        {"values within the declared length", 16, false, {"a", "row two", "fifteen chars!!", ""}, 4},
        {"same variables bound again per row", 16, true, {"a", "row two", "fifteen chars!!", "b"}, 4},
        {"accented values", 30, false, {"Zo\xEB", "br\xFBl\xE9", "fa\xE7on"}, 4},
        {"a value outgrowing its binding", 0, false, {"x", longName, "y", longName + "z"}, -1},
    };
    // Runs on through the cases, since the table is not emptied between them and its ids must not
    // repeat.
    std::int32_t id = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DbCursor c = OpenStatementCursor(nullptr, IDS_T_INSERT);
        ASSERT_NE(c, 0);
        char name[61] = "";
        std::int16_t n = 0;
        DbTimestamp when{};
        auto bind = [&] {
            return BindParamLong(c, 1, &id) && BindParamString(c, 2, name, k.declared) &&
                   BindParamShort(c, 3, &n) && BindParamTimestamp(c, 4, &when);
        };
        // The driver's count is a running total, so only the difference from this point belongs to
        // the case.
        long before = odbc::ParameterBindCount();
        ASSERT_TRUE(bind());
        // The id of this case's first row. After the four rows of the first case it is 5, and the
        // rows to compare start at index 4.
        std::int32_t first = id + 1;
        for (const std::string& value : k.names) {
            ++id;
            std::snprintf(name, sizeof name, "%s", value.c_str());
            if (k.rebindPerRow) {
                ASSERT_TRUE(bind());
            }
            ASSERT_TRUE(ExecuteCursor(nullptr, c)) << GetLastDbMessage();
        }
        if (k.binds >= 0) {
            EXPECT_EQ(odbc::ParameterBindCount() - before, k.binds);
        }
        CloseCursor(c);
        std::vector<Row> rows = ReadAll();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(id));
        for (std::size_t i = 0; i < k.names.size(); ++i) {
            EXPECT_EQ(rows[static_cast<std::size_t>(first - 1) + i].name, k.names[i]);
        }
    }
}

TEST_P(CursorTest, UpdateOfNoRowsSucceedsWithARowCountOfZero) {
    ASSERT_TRUE(Insert(1, "one"));
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_UPDATE_NAME);
    // No row has this id. An update that matches nothing counts as a success with status 0, unlike
    // a fetch without a row, which sets status 1.
    std::int32_t id = 999;
    ASSERT_TRUE(BindParamText(c, 1, "none") && BindParamLong(c, 2, &id));
    EXPECT_TRUE(ExecuteCursor(nullptr, c));
    EXPECT_EQ(GetLastDbStatus(), 0);
    EXPECT_EQ(GetCursorRowCount(nullptr, c), 0);
    // Only the bound variable changes: the same cursor is executed again without new bindings and
    // now finds its row.
    id = 1;
    EXPECT_TRUE(ExecuteCursor(nullptr, c));
    EXPECT_EQ(GetCursorRowCount(nullptr, c), 1);
    CloseCursor(c);
}

TEST_P(CursorTest, ClosedStatementsAreReusedFromTheCacheUntilTheTransactionEnds) {
    DbCursor first = OpenStatementCursor(nullptr, IDS_T_COUNT);
    // Opened while the first is still in use, which forces a second entry for the same statement.
    DbCursor second = OpenStatementCursor(nullptr, IDS_T_COUNT);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second) << "a statement in use is not shared";
    EXPECT_EQ(CacheOccupied(), 2);
    EXPECT_TRUE(CloseCursor(first));
    EXPECT_TRUE(CloseCursor(second));

    // The newer entry comes first.
    EXPECT_EQ(OpenStatementCursor(nullptr, IDS_T_COUNT), second);
    std::int32_t n = -1;
    ASSERT_TRUE(ExecuteCursor(nullptr, second) && BindColumnLong(second, 1, &n) &&
                FetchCursor(nullptr, second));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(CloseCursor(second));
    // Closing parks a statement and opening it again takes the parked one, so the cache still
    // holds the two entries it began with.
    EXPECT_EQ(CacheOccupied(), 2);

    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(CacheOccupied(), 0);
    // The end of the transaction empties the cache and gives the cursor slots back as well. A
    // cursor number must therefore not be kept past a commit, as its slot may serve another
    // statement by then.
    EXPECT_EQ(GetCursorSlot(first)->inUse, 0);
    DbCursor again = OpenStatementCursor(nullptr, IDS_T_COUNT);
    EXPECT_NE(again, 0);
    EXPECT_EQ(CacheOccupied(), 1);
    CloseCursor(again);
}

// A holder may free a cursor the cache keeps as in use; a newer statement then takes its
// slot, parks there, and the end of the transaction frees it like any other, unreported.
TEST_P(CursorTest, ACachedCursorFreedByItsHolderLeavesItsSlotToTheNextStatement) {
    // Messages only: an error raised while the cache is emptied would become a line that the
    // capture below can see, with no box to answer.
    SetDbErrorDisplayMode(kDbShowInMessages);
    DbCursor first = OpenStatementCursor(nullptr, IDS_T_COUNT);
    ASSERT_NE(first, 0);
    // FreeCursor gives the slot back, where CloseCursor would park the statement in the cache for
    // its next caller.
    ASSERT_TRUE(FreeCursor(first));
    DbCursor next = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
    ASSERT_EQ(next, first) << "the freed slot is taken again";
    EXPECT_TRUE(CloseCursor(next));
    EXPECT_EQ(OpenStatementCursor(nullptr, IDS_T_SELECT_ALL), next);
    EXPECT_TRUE(ExecuteCursor(nullptr, next));
    EXPECT_TRUE(CloseCursor(next));

    // Created only now, so that what it collects comes from the end of the transaction and nothing
    // earlier.
    DisplayCapture capture;
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(CacheOccupied(), 0);
    EXPECT_EQ(GetCursorSlot(next)->inUse, 0);
}

// A cursor its holder freed while the cache kept it is the cache's no longer: the slot may go
// to a plain cursor, which the end of the transaction must leave to its own holder, and the
// statement is prepared afresh when next opened rather than handed the other's cursor.
TEST_P(CursorTest, ACachedCursorFreedByItsHolderIsForgottenByTheCache) {
    DbCursor first = OpenStatementCursor(nullptr, IDS_T_COUNT);
    ASSERT_NE(first, 0);
    ASSERT_TRUE(FreeCursor(first));
    // A plain cursor takes the very number that the cache had handed out for its statement. If the
    // cache still went by that number, it would give this cursor to the next caller or free it at
    // the commit.
    DbCursor plain = AllocateCursor(nullptr);
    ASSERT_EQ(plain, first) << "the freed slot is taken again";
    DbCursor again = OpenStatementCursor(nullptr, IDS_T_COUNT);
    ASSERT_NE(again, 0);
    EXPECT_NE(again, plain);
    EXPECT_TRUE(CloseCursor(again));

    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(CacheOccupied(), 0);
    ASSERT_EQ(GetCursorSlot(plain)->inUse, 1) << "the plain cursor stays its holder's";
    // Running a statement shows that the cursor still works after the commit, beyond its slot
    // being marked as in use.
    EXPECT_TRUE(ExecuteSqlTextOnCursor(nullptr, plain, "SELECT COUNT(*) FROM TQT"));
    EXPECT_TRUE(FreeCursor(plain));
    // The count above opened a new transaction, which is ended here.
    RollbackTransaction(nullptr);
}

TEST_P(CursorTest, StatementsGivenByTheirTextAreKeptByTheirTextApartFromStringIds) {
    const char* count = "SELECT COUNT(*) FROM TQT";  // the text of IDS_T_COUNT
    DbCursor first = OpenTextStatementCursor(nullptr, count);
    DbCursor second = OpenTextStatementCursor(nullptr, count);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second) << "a statement in use is not shared";
    EXPECT_TRUE(CloseCursor(first));
    EXPECT_TRUE(CloseCursor(second));
    DbCursor again = OpenTextStatementCursor(nullptr, count);
    EXPECT_EQ(again, second);
    std::int32_t n = -1;
    ASSERT_TRUE(ExecuteCursor(nullptr, again) && BindColumnLong(again, 1, &n) && FetchCursor(nullptr, again));
    EXPECT_EQ(n, 0);
    // Another text, or the same text asked for by its string id, is prepared on its own.
    DbCursor other = OpenTextStatementCursor(nullptr, "SELECT COUNT(*) FROM TQT WHERE 1=1");
    DbCursor byId = OpenStatementCursor(nullptr, IDS_T_COUNT);
    for (DbCursor c : {other, byId}) {
        EXPECT_NE(c, 0);
        EXPECT_NE(c, first);
        EXPECT_NE(c, second);
    }
    // Two entries for the first text, one for the other text and one for the string id. Although
    // the id stands for the same text, it is looked up apart from it.
    EXPECT_EQ(CacheOccupied(), 4);
    // The cursor called first was closed above and not opened again, so only these three are still
    // in use.
    for (DbCursor c : {again, other, byId}) {
        CloseCursor(c);
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(CacheOccupied(), 0);
    // No text means no statement: the call returns 0, as an open that failed does.
    EXPECT_EQ(OpenTextStatementCursor(nullptr, nullptr), 0);
}

TEST_P(CursorTest, ClauseIsExpandedIntoTheStatementAndClearedAfterwards) {
    for (std::int32_t id = 1; id <= 5; ++id) {
        ASSERT_TRUE(Insert(id, "x"));
    }
    DbCursor c = AllocateCursor(nullptr);
    ASSERT_TRUE(PrepareCursorWithClause(c, IDS_T_SELECT_CLAUSE, "ID < 4"));
    // The statement returns ids above its parameter. With 1 bound and the clause ID < 4, rows 2
    // and 3 of the five remain.
    std::int32_t low = 1, id = 0;
    ASSERT_TRUE(BindParamLong(c, 1, &low) && ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &id));
    std::vector<std::int32_t> ids;
    while (FetchCursor(nullptr, c)) {
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));
    CloseCursor(c);

    c = AllocateCursor(nullptr);
    // The same statement, now without a clause. Ids 2 to 5 come back; a clause left over from the
    // first use would cut them to 2 and 3 again.
    ASSERT_TRUE(PrepareCursorById(c, IDS_T_SELECT_CLAUSE));
    ASSERT_TRUE(BindParamLong(c, 1, &low) && ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &id));
    ids.clear();
    while (FetchCursor(nullptr, c)) {
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3, 4, 5}));
    CloseCursor(c);
}

TEST_P(CursorTest, ReportsTheStatusOfEveryOutcome) {
    // The failures below are expected, so nothing is shown for them; status and message are kept
    // all the same, and those are what the test reads.
    SetDbErrorDisplayMode(0);
    struct Case {
        const char* what;
        UINT id;
        std::int32_t status;
    };
    const Case cases[] = {
        {"success", IDS_T_COUNT, 0},
        {"missing table", IDS_T_SELECT_MISSING, -2},
        {"syntax error", IDS_T_SYNTAX_ERROR, -1},
    };
    for (const Case& k : cases) {
        DbCursor c = AllocateCursor(nullptr);
        // Either step may be the one that fails, depending on when the backend notices the error,
        // so the two are judged together.
        BOOL ok = PrepareCursorById(c, k.id) && ExecuteCursor(nullptr, c);
        EXPECT_EQ(ok, k.status == 0) << k.what;
        EXPECT_EQ(GetLastDbStatus(), k.status) << k.what << ": " << GetLastDbMessage();
        if (k.status != 0) {
            EXPECT_STRNE(GetLastDbMessage(), "") << k.what;
        }
        FreeCursor(c);
    }
    // No more rows: status 1.
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
    ASSERT_TRUE(ExecuteCursor(nullptr, c));
    EXPECT_FALSE(FetchCursor(nullptr, c));
    EXPECT_EQ(GetLastDbStatus(), 1);
    CloseCursor(c);
    // A statement id without a text: the missing string's box, then status -1.
    automation::AnswerMessageBox("String #59099 not found", IDOK);
    // Two answers because each of the two calls below looks for the missing string and raises a
    // box of its own.
    automation::AnswerMessageBox("String #59099 not found", IDOK);
    EXPECT_EQ(OpenStatementCursor(nullptr, IDS_T_MISSING_ID), 0);
    EXPECT_EQ(GetLastDbStatus(), -1);
    EXPECT_FALSE(ExecuteSqlById(nullptr, IDS_T_MISSING_ID));
    EXPECT_EQ(GetLastDbStatus(), -1);
}

TEST_P(CursorTest, ShowsErrorsByTheConnectionsDisplayFlags) {
    struct Case {
        std::uint32_t flags;
        std::size_t boxes;
        std::size_t lines;
    };
    // The flags are separate bits: 1 shows a box, 2 writes two lines, a heading and the message,
    // and 3 does both. With 0 the error is only kept.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 2}, {3, 1, 2}};
    for (const Case& k : cases) {
        // Made before the failing statement, and told how many boxes to expect from it.
        DisplayCapture capture(static_cast<int>(k.boxes));
        SetDbErrorDisplayMode(k.flags);
        DbCursor c = AllocateCursor(nullptr);
        EXPECT_FALSE(PrepareCursorById(c, IDS_T_SYNTAX_ERROR) && ExecuteCursor(nullptr, c));
        // Copied out before the cursor is freed, so that the comparisons below do not depend on
        // what later calls leave as the last message.
        std::string message = GetLastDbMessage();
        EXPECT_NE(message, "");
        FreeCursor(c);
        std::vector<std::string> boxes = capture.Boxes();
        ASSERT_EQ(boxes.size(), k.boxes) << "flags " << k.flags;
        ASSERT_EQ(capture.messages.size(), k.lines) << "flags " << k.flags;
        if (k.boxes) {
            EXPECT_EQ(boxes[0], "SQL Error: " + message);
        }
        if (k.lines) {
            EXPECT_EQ(capture.messages[0], "*** SQL Error ***");
            EXPECT_EQ(capture.messages[1], message);
        }
    }
}

TEST_P(CursorTest, FailedStatementLeavesTheRestOfTheTransactionIntact) {
    // PostgreSQL by itself refuses further statements in a transaction after an error until it is
    // rolled back. The rows before and after the failure both have to survive, so the failed
    // statement must be undone on its own.
    ASSERT_TRUE(Insert(1, "before"));
    SetDbErrorDisplayMode(0);
    // SQLite finds the missing table when preparing, PostgreSQL when executing.
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_INSERT_MISSING);
    if (c) {
        std::int32_t id = 9;
        EXPECT_FALSE(BindParamLong(c, 1, &id) && ExecuteCursor(nullptr, c));
        EXPECT_EQ(GetLastDbStatus(), -2);
        CloseCursor(c);
    } else {
        EXPECT_EQ(GetLastDbStatus(), -2);
    }
    SetDbErrorDisplayMode(1);
    ASSERT_TRUE(Insert(2, "after")) << GetLastDbMessage();
    ASSERT_TRUE(CommitTransaction(nullptr)) << GetLastDbMessage();
    EXPECT_EQ(Count(), 2);
}

// A statement that meets a row another session's open transaction has changed waits out the
// session's lock timeout and goes to the lock-wait handler, which has it tried again until
// the row is free, or gives up: the statement then fails without an error of its own shown,
// and the transaction goes on.
TEST_P(CursorTest, AStatementWaitingOnAnotherSessionsRowGoesThroughTheLockWaitHandler) {
    // The second session of this program. Where there is none, no row can be held by one session
    // while another writes, and the case has nothing to test.
    DbConnection* other = GetIdBlockConnection();
    if (other == nullptr) {
        GTEST_SKIP() << "a DBMS that takes one writer at a time";
    }
    ASSERT_TRUE(Insert(1, "first"));
    ASSERT_TRUE(CommitTransaction(nullptr));
    for (bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "given up" : "tried again");
        DbCursor held = NewCursor(nullptr, other);
        // Run on the other connection and not committed there, so its lock on row 1 stays until
        // the handler or the end of this round releases it.
        ASSERT_TRUE(ExecuteSqlTextOnCursor(nullptr, held, "UPDATE TQT SET NAME='other' WHERE ID=1"));
        std::vector<std::string> events;
        // The handler holds references to variables of this round, so it has to be taken out again
        // before they go.
        SetLockWaitHandler([&](HWND, const std::function<bool()>& tryAgain) {
            events.push_back("wait");
            if (giveUp) {
                return false;
            }
            // In the retry round the first try still meets the open transaction and records held.
            // The commit then frees the row, and the second try records free, which gives wait,
            // held, free.
            events.push_back(tryAgain() ? "free" : "held");
            CommitOnDriver(other, nullptr);
            events.push_back(tryAgain() ? "free" : "held");
            return true;
        });
        DisplayCapture capture;
        SetDbErrorDisplayMode(kDbShowErrorBox | kDbShowInMessages);
        const bool ran = ExecuteSqlText(nullptr, "UPDATE TQT SET NAME='mine' WHERE ID=1");
        SetLockWaitHandler(nullptr);
        // Neither outcome may show anything, although both ways of showing an error are switched
        // on: waiting is no error, and giving up is left to the handler to explain.
        EXPECT_TRUE(capture.Boxes().empty());
        EXPECT_TRUE(capture.messages.empty());
        if (giveUp) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(events, std::vector<std::string>({"wait"}));
            // Nothing was shown, but the caller still learns of the failure from the result and
            // the status.
            EXPECT_EQ(GetLastDbStatus(), -1);
            RollbackOnDriver(other, nullptr);
        } else {
            EXPECT_TRUE(ran) << GetLastDbMessage();
            EXPECT_EQ(events, std::vector<std::string>({"wait", "held", "free"}));
        }
        FreeCursor(held);
        // An insert that works after the wait shows that giving up ended only the one statement
        // and not the transaction around it.
        ASSERT_TRUE(Insert(2, "after")) << GetLastDbMessage();
        ASSERT_TRUE(CommitTransaction(nullptr));
        const std::vector<Row> rows = ReadAll();
        ASSERT_EQ(rows.size(), 2u);
        // After giving up, the other session's change was rolled back and the first name stands.
        // After the retry, this session's update ran last, on top of the committed one.
        EXPECT_EQ(rows[0].name, giveUp ? "first" : "mine");
        // Puts the table back as the round found it, since the next round starts from the same row
        // and inserts id 2 again.
        ASSERT_TRUE(ExecuteSqlText(nullptr, "UPDATE TQT SET NAME='first' WHERE ID=1") &&
                    ExecuteSqlText(nullptr, "DELETE FROM TQT WHERE ID=2") && CommitTransaction(nullptr));
    }
}

// Outside a run nobody installs a handler: a statement that meets another program's write
// lock still waits told and gives up at the INI's bound, saying why, instead of freezing the
// window for as long as the other user sits at a question.
TEST_P(CursorTest, AStatementOutsideARunGivesUpItsWaitAtTheBoundAndSaysWhy) {
    ASSERT_TRUE(Insert(1, "first"));
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Another program's session, holding the row in a transaction it does not end.
    odbc::Handle env = nullptr;
    // Built directly on the driver, apart from the program's own connections, so that the row is
    // held by a session the program knows nothing about.
    odbc::Handle dbc = nullptr;
    odbc::Statement* held = nullptr;
    ASSERT_TRUE(odbc::Succeeded(odbc::AllocEnv(&env)) && odbc::Succeeded(odbc::AllocConnect(env, &dbc)));
    ASSERT_TRUE(odbc::Succeeded(odbc::Connect(dbc, source_.name, source_.user, source_.password)));
    // Without automatic commit the update below stays in an open transaction, and that is what
    // holds the row.
    ASSERT_TRUE(odbc::Succeeded(odbc::SetAutoCommit(dbc, false)) &&
                odbc::Succeeded(odbc::AllocStmt(dbc, &held)));
    ASSERT_TRUE(odbc::Succeeded(odbc::ExecDirect(held, "UPDATE TQT SET NAME='other' WHERE ID=1")));
    // A bound of one second keeps the test short, and the same number has to appear in the message
    // checked below.
    WriteAppIniInt("RowWaitSeconds", 1);
    bool ran = true;
    DWORD waited = 0;
    std::vector<std::string> boxes;
    std::vector<std::string> lines;
    {
        DisplayCapture capture(1);
        SetDbErrorDisplayMode(kDbShowErrorBox | kDbShowInMessages);
        const DWORD start = GetTickCount();
        ran = ExecuteSqlText(nullptr, "UPDATE TQT SET NAME='mine' WHERE ID=1");
        waited = GetTickCount() - start;
        // Copied out because the capture ends with this block, while the checks come only after
        // the other session has been closed.
        boxes = capture.Boxes();
        lines = capture.messages;
    }
    WriteAppIniString("RowWaitSeconds", nullptr);
    // The other session is taken down before the first check, because a failed assertion leaves
    // the test and would leave the row locked behind it. The order is ODBC's: end the transaction,
    // drop the statement, disconnect, then free the connection and last its environment.
    odbc::Transact(env, dbc, false);
    odbc::DropStmt(held);
    odbc::Disconnect(dbc);
    odbc::FreeConnect(dbc);
    odbc::FreeEnv(env);
    EXPECT_FALSE(ran);
    // In milliseconds, and well above the one second allowed, so that a slow machine passes while
    // a wait without a bound does not.
    EXPECT_LT(waited, 10000u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("has not ended within 1 seconds"), std::string::npos) << boxes[0];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("locked"), std::string::npos) << line;
    }
    RollbackTransaction(nullptr);
    EXPECT_EQ(ReadAll()[0].name, "first");
}

TEST_P(CursorTest, DescribesResultColumnsAndCountsParameters) {
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
    ASSERT_TRUE(ExecuteCursor(nullptr, c));
    EXPECT_EQ(GetResultColumnCount(c), 4);
    char name[32];
    int kind = 0;
    long length = 0;
    // Columns count from 1, so 2 is the name; the null pointers stand for details that the caller
    // does not want.
    ASSERT_TRUE(DescribeResultColumn(c, 2, &kind, &length, nullptr, nullptr, name, sizeof name));
    // Compared without regard to case, as PostgreSQL folds unquoted names to lower case.
    EXPECT_STRCASEEQ(name, "NAME");
    EXPECT_EQ(length, 60);
    CloseCursor(c);
    c = OpenStatementCursor(nullptr, IDS_T_INSERT);
    EXPECT_EQ(GetParameterCount(c), 4);
    CloseCursor(c);
}

TEST_P(CursorTest, SingleStatementConnectionReusesItsOwnAndNamedCursors) {
    GetCurrentDbConnection()->singleStatement = 1;

    DbCursor a = OpenStatementCursor(nullptr, IDS_T_COUNT);
    ASSERT_NE(a, 0);
    CloseCursor(a);
    // On such a connection a different statement gets the same cursor again, so a caller must be
    // done with one statement before it opens the next.
    EXPECT_EQ(OpenStatementCursor(nullptr, IDS_T_SELECT_ALL), a);
    CloseCursor(a);
    int occupied = -1;
    GetStatementCacheStats(nullptr, &occupied, nullptr);
    EXPECT_EQ(occupied, 0) << "nothing is cached on a single-statement connection";

    // Named cursors live side by side: an insert in one while a query is open in the other.
    ASSERT_TRUE(Insert(1, "one"));
    DbCursor reader = OpenNamedStatementCursor(nullptr, IDS_T_SELECT_ALL, "BLBJ");
    DbCursor writer = OpenNamedStatementCursor(nullptr, IDS_T_INSERT, "TXTS");
    ASSERT_NE(reader, 0);
    ASSERT_NE(writer, 0);
    EXPECT_NE(reader, writer);
    EXPECT_NE(reader, a);
    // The name decides which cursor is returned: asking again for BLBJ gives the reader itself,
    // not a third cursor.
    EXPECT_EQ(OpenNamedStatementCursor(nullptr, IDS_T_SELECT_ALL, "BLBJ"), reader);

    std::int32_t id = 0, newId = 2;
    char name[61];
    std::int16_t n = 0;
    DbTimestamp when{};
    ASSERT_TRUE(ExecuteCursor(nullptr, reader) && BindColumnLong(reader, 1, &id) &&
                BindColumnString(reader, 2, name, sizeof name));
    ASSERT_TRUE(FetchCursor(nullptr, reader));
    EXPECT_EQ(id, 1);
    // Runs while the reader stands on its first row; with the connection's one shared cursor, the
    // insert would have replaced the open query.
    ASSERT_TRUE(BindParamLong(writer, 1, &newId) && BindParamText(writer, 2, "two") &&
                BindParamShort(writer, 3, &n) && BindParamTimestamp(writer, 4, &when) &&
                ExecuteCursor(nullptr, writer))
        << GetLastDbMessage();
    CloseCursor(reader);
    CloseCursor(writer);

    // Ten names at most.
    for (int i = 2; i < 10; ++i) {
        std::string cursorName = "N" + std::to_string(i);
        EXPECT_NE(GetNamedCursor(nullptr, cursorName.c_str()), 0) << cursorName;
    }
    EXPECT_EQ(GetNamedCursor(nullptr, "ELEVENTH"), 0);
    EXPECT_EQ(GetCurrentDbConnection()->namedCursorCount, 10);

    ASSERT_TRUE(CommitTransaction(nullptr)) << GetLastDbMessage();
    // The end of the transaction releases the named cursors and the connection's own one, so their
    // numbers must not be used after it.
    EXPECT_EQ(GetCurrentDbConnection()->namedCursorCount, 0);
    EXPECT_EQ(GetCurrentDbConnection()->ownCursor, 0);
    EXPECT_EQ(Count(), 2);
}

// The callbacks get only a window and a code, with no pointer to data of their own, so what they
// record has to be a global that each test clears first.
std::vector<int> g_calls;
BOOL RecordCommitEnd(HWND, int code) {
    g_calls.push_back(code);
    return TRUE;
}
BOOL RecordOtherEnd(HWND, int code) {
    // The added 10 tells this callback's entries from those of the other: a commit, code 1, is
    // recorded as 11.
    g_calls.push_back(10 + code);
    return FALSE;
}

TEST_P(CursorTest, TransactionEndCallbacksRunOnceBeforeTheTransactionEnds) {
    g_calls.clear();
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordCommitEnd));
    // Registering the same function twice keeps one entry, so these three calls leave two.
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordCommitEnd));
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordOtherEnd));
    EXPECT_EQ(tq::TransactionEndCallbackCount(), 2);
    // The commit succeeds although the second callback returns FALSE. Both have run by then, in
    // the order of their registration, with code 1.
    EXPECT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(g_calls, (std::vector<int>{1, 11}));
    EXPECT_EQ(tq::TransactionEndCallbackCount(), 0);

    // Only the ending connection's entries run.
    DbConnection other{};
    DbConnection* current = GetCurrentDbConnection();
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordCommitEnd));
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordOtherEnd));
    g_calls.clear();
    // Called directly, the run does pass on that one callback returned FALSE, but only after
    // running both: code 2 is recorded as 2 and 12.
    EXPECT_FALSE(RunTransactionEndCallbacks(nullptr, current, 2));
    EXPECT_EQ(g_calls, (std::vector<int>{2, 12}));
    // Nothing is registered for this other connection, which counts as success, and the entries of
    // the current one were used up by the run before.
    EXPECT_TRUE(RunTransactionEndCallbacks(nullptr, &other, 2));
    EXPECT_EQ(tq::TransactionEndCallbackCount(), 0);

    g_calls.clear();
    EXPECT_TRUE(RegisterTransactionEndCallback(RecordCommitEnd));
    CloseDictionaryConnection(nullptr);
    // Closing the connection ends its transaction too, and tells the callbacks so with the code 3.
    EXPECT_EQ(g_calls, (std::vector<int>{3}));
}

TEST_P(CursorTest, WorkNotCommittedIsRolledBackWhenTheConnectionCloses) {
    ASSERT_TRUE(Insert(1, "committed"));
    ASSERT_TRUE(CommitTransaction(nullptr));
    ASSERT_TRUE(Insert(2, "pending"));
    // The second row is still uncommitted here. Closing succeeds and drops it, so the new
    // connection counts only the committed one.
    ASSERT_TRUE(CloseDictionaryConnection(nullptr));
    EXPECT_FALSE(IsDictionaryConnected());
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()));
    EXPECT_EQ(Count(), 1);
}

TEST_P(CursorTest, DateTimesRoundTripAsTimeValues) {
    DbTimestamp stored{};
    const std::uint32_t time = 1700000000;  // 2023-11-14, a whole second
    ASSERT_TRUE(TimeToDbTimestamp(&stored, time));
    ASSERT_TRUE(Insert(1, "t", 0, stored));
    std::vector<Row> rows = ReadAll();
    ASSERT_EQ(rows.size(), 1u);
    // The number goes through a date-time, the database and back. A time zone applied on only one
    // of these ways would show as a difference of whole hours.
    EXPECT_EQ(DbTimestampToTime(&rows[0].when), time);
    EXPECT_EQ(rows[0].when.year, stored.year);
    EXPECT_EQ(rows[0].when.second, stored.second);
}

TEST_P(CursorTest, CursorsThatAreNoLongerOpenAreRefusedByEveryOperation) {
    ASSERT_TRUE(Insert(1, "one"));
    std::int32_t value = 0;
    char text[16];
    DbTimestamp when{};
    struct Operation {
        const char* name;
        // A plain function pointer, so that each operation fits into one table. The lambdas can
        // capture nothing for this reason and are handed the variables they bind as arguments.
        BOOL (*run)(DbCursor, std::int32_t*, char*, DbTimestamp*);
    };
    const Operation operations[] = {
        {"execute", [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return ExecuteCursor(nullptr, c); }},
        {"fetch", [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return FetchCursor(nullptr, c); }},
        {"prepare",
         [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return PrepareCursorById(c, IDS_T_COUNT); }},
        {"execute text", [](DbCursor c, std::int32_t*, char*,
                            DbTimestamp*) { return ExecuteSqlTextOnCursor(nullptr, c, "SELECT 1"); }},
        {"bind column",
         [](DbCursor c, std::int32_t* v, char*, DbTimestamp*) { return BindColumnLong(c, 1, v); }},
        {"bind text column",
         [](DbCursor c, std::int32_t*, char* t, DbTimestamp*) { return BindColumnString(c, 1, t, 16); }},
        {"bind date column",
         [](DbCursor c, std::int32_t*, char*, DbTimestamp* w) { return BindColumnTimestamp(c, 1, w); }},
        {"bind parameter",
         [](DbCursor c, std::int32_t* v, char*, DbTimestamp*) { return BindParamLong(c, 1, v); }},
        {"bind text parameter",
         [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return BindParamText(c, 1, "x"); }},
        {"row count", [](DbCursor c, std::int32_t*, char*,
                         DbTimestamp*) { return BOOL(GetCursorRowCount(nullptr, c) != 0); }},
        {"column count",
         [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return BOOL(GetResultColumnCount(c) != 0); }},
        {"parameter count",
         [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return BOOL(GetParameterCount(c) != 0); }},
        {"close", [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return CloseCursor(c); }},
        {"free", [](DbCursor c, std::int32_t*, char*, DbTimestamp*) { return FreeCursor(c); }},
    };
    // How a caller comes to hold a cursor that is not open any more.
    struct Way {
        const char* name;
        // Each way leaves the caller with a number that looks like a cursor but no longer, or
        // never did, stand for an open one.
        DbCursor (*make)();
    };
    const Way ways[] = {
        {"freed",
         [] {
             DbCursor c = AllocateCursor(nullptr);
             FreeCursor(c);
             return c;
         }},
        {"closed",
         [] {
             DbCursor c = AllocateCursor(nullptr);
             PrepareCursorById(c, IDS_T_COUNT);
             CloseCursor(c);
             return c;
         }},
        {"closed into the statement cache",
         [] {
             // Here the statement itself lives on in the cache, ready for its next caller. The old
             // number must be refused all the same, or a late bind or execute would reach into
             // that statement.
             DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
             CloseCursor(c);
             return c;
         }},
        {"never allocated", [] { return DbCursor(4000); }},
    };
    // Refusals become message lines instead of boxes, so that the many combinations below need no
    // answers.
    SetDbErrorDisplayMode(kDbShowInMessages);
    for (const Way& way : ways) {
        DbCursor stale = way.make();
        ASSERT_NE(stale, 0) << way.name;
        for (const Operation& op : operations) {
            // A fresh capture for each operation, so that the two lines compared below can only
            // come from this one call.
            DisplayCapture capture;
            EXPECT_FALSE(op.run(stale, &value, text, &when)) << way.name << ": " << op.name;
            EXPECT_EQ(GetLastDbStatus(), -1) << way.name << ": " << op.name;
            const std::string expected =
                "The cursor " + std::to_string(stale) + " is not open: it was freed or closed.";
            EXPECT_EQ(GetLastDbMessage(), expected) << way.name << ": " << op.name;
            EXPECT_EQ(capture.messages, (std::vector<std::string>{"*** SQL Error ***", expected}))
                << way.name << ": " << op.name;
        }
    }
    // The cached statement still serves its next caller, with that caller's bindings only.
    std::vector<Row> rows = ReadAll();
    // This opens the very statement that the stale number stood for. Had one of the refused binds
    // gone through, the row would have been read into the variables of this test.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "one");
}

TEST_P(CursorTest, BindingToNoVariableIsRefusedAndTheCursorStaysUsable) {
    ASSERT_TRUE(Insert(1, "one", 7));
    struct Case {
        const char* name;
        BOOL (*bind)(DbCursor);
    };
    // Each column number fits its kind in the four-column query, so the missing variable is the
    // reason for the refusal and not a wrong column.
    const Case cases[] = {
        {"long column", [](DbCursor c) { return BindColumnLong(c, 1, nullptr); }},
        {"short column", [](DbCursor c) { return BindColumnShort(c, 3, nullptr); }},
        {"date column", [](DbCursor c) { return BindColumnTimestamp(c, 4, nullptr); }},
        {"text column", [](DbCursor c) { return BindColumnString(c, 2, nullptr, 16); }},
        {"long parameter", [](DbCursor c) { return BindParamLong(c, 1, nullptr); }},
        {"short parameter", [](DbCursor c) { return BindParamShort(c, 1, nullptr); }},
        {"date parameter", [](DbCursor c) { return BindParamTimestamp(c, 1, nullptr); }},
    };
    SetDbErrorDisplayMode(kDbShowInMessages);
    DbCursor c = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
    ASSERT_NE(c, 0);
    for (const Case& k : cases) {
        DisplayCapture capture;
        EXPECT_FALSE(k.bind(c)) << k.name;
        EXPECT_EQ(GetLastDbStatus(), -1) << k.name;
        // The heading and the message: a refusal is reported like any other SQL error.
        EXPECT_EQ(capture.messages.size(), 2u) << k.name;
        EXPECT_NE(std::string(GetLastDbMessage()).find("bound to no variable"), std::string::npos) << k.name;
    }
    std::int32_t id = 0;
    std::int16_t n = 0;
    // The cursor has been through seven refused binds and must still execute, bind and fetch;
    // refusing must leave nothing behind in it.
    ASSERT_TRUE(ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &id) && BindColumnShort(c, 3, &n));
    ASSERT_TRUE(FetchCursor(nullptr, c)) << GetLastDbMessage();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(n, 7);
    CloseCursor(c);
}

TEST_P(CursorTest, ColonsInLiteralsAreDataNotParameters) {
    DbCursor c = AllocateCursor(nullptr);
    char text[32] = "";
    // The doubled quote does not end the second literal, so its :1 still lies inside the text, and
    // the statement has no parameters.
    ASSERT_TRUE(PrepareCursorText(c, "SELECT 'at 12:30', 'it''s :1'"));
    EXPECT_EQ(GetParameterCount(c), 0);
    ASSERT_TRUE(ExecuteCursor(nullptr, c) && BindColumnString(c, 1, text, sizeof text));
    ASSERT_TRUE(FetchCursor(nullptr, c)) << GetLastDbMessage();
    EXPECT_STREQ(text, "at 12:30");
    ASSERT_TRUE(BindColumnString(c, 2, text, sizeof text) && CloseCursor(c));

    // A clause's literal stays a literal: the statement keeps its one parameter.
    ASSERT_TRUE(Insert(2, "a:1"));
    ASSERT_TRUE(Insert(3, "b"));
    c = AllocateCursor(nullptr);
    ASSERT_TRUE(PrepareCursorWithClause(c, IDS_T_SELECT_CLAUSE, "NAME = 'a:1'"));
    // Only the statement's own marker counts. If the clause's a:1 were taken for one too, there
    // would be two, and the bind of one value below would not be enough.
    EXPECT_EQ(GetParameterCount(c), 1);
    std::int32_t low = 1, id = 0;
    ASSERT_TRUE(BindParamLong(c, 1, &low) && ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &id))
        << GetLastDbMessage();
    ASSERT_TRUE(FetchCursor(nullptr, c));
    // With 1 bound, rows 2 and 3 pass the id test, but only row 2 is named a:1, so the second
    // fetch finds nothing.
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(FetchCursor(nullptr, c));
    CloseCursor(c);
}

TEST_P(CursorTest, EndingTheDriversClosesTheOpenConnectionFirst) {
    ASSERT_TRUE(Insert(1, "committed"));
    ASSERT_TRUE(CommitTransaction(nullptr));
    ASSERT_TRUE(Insert(2, "pending"));
    // One cursor from the cache and one plain cursor are left open on purpose, together with the
    // uncommitted row, so that ending the drivers has each kind to clean up.
    DbCursor held = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
    DbCursor own = AllocateCursor(nullptr);
    ASSERT_NE(held, 0);
    ASSERT_NE(own, 0);

    ASSERT_TRUE(TermDatabaseDrivers(nullptr));
    EXPECT_FALSE(IsDictionaryConnected());
    EXPECT_EQ(GetCurrentDbConnection(), nullptr);
    {
        // Without drivers nothing opens; a cursor of the old connection is refused, in a box
        // since no connection is left to keep the error.
        DisplayCapture capture(1);
        EXPECT_FALSE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                              source_.password.c_str()));
        // With no connection there is nothing to close, which counts as success.
        EXPECT_TRUE(CloseDictionaryConnection(nullptr));
        EXPECT_FALSE(FetchCursor(nullptr, held));
        EXPECT_EQ(capture.Boxes().size(), 1u);
    }

    // The drivers can be started again after they were ended, and a new connection finds the
    // database as the last commit left it.
    ASSERT_TRUE(InitDatabaseDrivers(nullptr));
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()))
        << GetLastDbMessage();
    EXPECT_EQ(Count(), 1) << "the uncommitted row was rolled back";
}

TEST_P(CursorTest, CursorsStillHeldAtCloseAreFreedWithTheirConnection) {
    DbCursor held = AllocateCursor(nullptr);
    ASSERT_TRUE(PrepareCursorById(held, IDS_T_COUNT));
    ASSERT_TRUE(CloseDictionaryConnection(nullptr));
    // Closing the connection frees cursors that their holders never gave back, so the number they
    // still have is refused from then on.
    EXPECT_EQ(GetCursorSlot(held)->inUse, 0);
    SetDbErrorDisplayMode(0);
    EXPECT_FALSE(ExecuteCursor(nullptr, held));
    EXPECT_EQ(GetLastDbStatus(), -1);
}

// A freed cursor's statement serves a later cursor: nothing its last user bound may reach
// the new one, and the connection still closes and opens again with statements kept.
TEST_P(CursorTest, ACursorAfterAFreedOneKeepsNoneOfItsBindings) {
    ASSERT_TRUE(Insert(1, "one") && Insert(2, "two") && CommitTransaction(nullptr));
    // Declared outside the loop, so that the buffer of the freed cursor stays valid and can be
    // checked for stray writes in each round.
    char oldName[16] = "";
    std::int32_t oldId = 1;
    DbCursor first = AllocateCursor(nullptr);
    ASSERT_TRUE(PrepareCursorById(first, IDS_T_SELECT_NAME) && BindParamLong(first, 1, &oldId) &&
                BindColumnString(first, 1, oldName, sizeof oldName) && ExecuteCursor(nullptr, first) &&
                FetchCursor(nullptr, first))
        << GetLastDbMessage();
    EXPECT_STREQ(oldName, "one");
    ASSERT_TRUE(FreeCursor(first));
    for (int round = 0; round < 4; ++round) {
        std::int32_t id = 2;
        char name[16] = "";
        // Even rounds leave the column unbound. A binding surviving from the freed cursor would
        // then send the second row's name into oldName, which must go on reading one; odd rounds
        // show that a new binding works.
        const bool bindName = round % 2 == 1;
        DbCursor next = AllocateCursor(nullptr);
        ASSERT_TRUE(PrepareCursorById(next, IDS_T_SELECT_NAME) && BindParamLong(next, 1, &id) &&
                    (!bindName || BindColumnString(next, 1, name, sizeof name)) &&
                    ExecuteCursor(nullptr, next) && FetchCursor(nullptr, next))
            << GetLastDbMessage();
        EXPECT_STREQ(oldName, "one") << "a column bound by the freed cursor was written";
        EXPECT_STREQ(name, bindName ? "two" : "");
        oldId = 1;
        ASSERT_TRUE(FreeCursor(next));
    }
    // Closing after several freed cursors checks that statements kept for later use do not stand
    // in the way.
    ASSERT_TRUE(CloseDictionaryConnection(nullptr));
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                         source_.password.c_str()));
    EXPECT_EQ(Count(), 2);
}

// A reader that has its rows ends the transaction its reads opened, so that the program idles
// holding no lock on the dictionary; anything that still needs the transaction keeps it:
// a write, a cursor with rows to come, work due at its end, a run.
TEST_P(CursorTest, OnlyATransactionThatJustReadIsEndedForTheIdleProgram) {
    ASSERT_TRUE(Insert(1, "one") && Insert(2, "two") && CommitTransaction(nullptr));
    struct Case {
        const char* name;
        std::function<void()> work;  // leaves its transaction open
        bool ended;
        std::function<void()> then;  // the transaction afterwards
    };
    // Shared by the work of one case and its follow-up, which both use them by reference; they
    // have to outlive the table.
    DbCursor open = 0;
    std::int32_t id = 0;
    const Case cases[] = {
        {"rows read to their end", [&] { ReadAll(); }, true, nullptr},
        {"nothing run since the last end", [] {}, false, nullptr},
        {"a write not committed", [&] { Insert(3, "three"); }, false,
         [&] {
             // The refused end must have left the write alone: it can still be committed, and the
             // third row is there afterwards. The row is then deleted, so that the next case can
             // insert it again.
             EXPECT_TRUE(CommitTransaction(nullptr));
             EXPECT_EQ(Count(), 3);
             EXPECT_TRUE(ExecuteSqlText(nullptr, "DELETE FROM TQT WHERE ID=3") && CommitTransaction(nullptr));
         }},
        {"rows read after a write",
         [&] {
             // Reading after the write must not make the transaction count as one that only read,
             // or ending it would decide the fate of the new row.
             Insert(3, "three");
             ReadAll();
         },
         false,
         [&] {
             EXPECT_TRUE(RollbackTransaction(nullptr));
             EXPECT_EQ(Count(), 2);
             // The rollback ended the transaction with the write; the count after it opened a new
             // one that only read, and that one may be ended.
             EXPECT_TRUE(tq::EndReadTransaction(nullptr));
         }},
        {"a cursor with rows still to come",
         [&] {
             open = OpenStatementCursor(nullptr, IDS_T_SELECT_ALL);
             // One of the two rows is fetched, so the query is still open when the transaction is
             // asked to end.
             ASSERT_TRUE(ExecuteCursor(nullptr, open) && BindColumnLong(open, 1, &id) &&
                         FetchCursor(nullptr, open));
         },
         false,
         [&] {
             // The second row still arrives, which shows that the refusal left the open query
             // untouched.
             EXPECT_TRUE(FetchCursor(nullptr, open));
             EXPECT_EQ(id, 2);
             CloseCursor(open);
             EXPECT_TRUE(tq::EndReadTransaction(nullptr));
         }},
        {"work due at its end",
         [&] {
             // The reads alone would let the transaction be ended; the callback registered after
             // them is the one thing that keeps it.
             ReadAll();
             g_calls.clear();
             RegisterTransactionEndCallback(RecordCommitEnd);
         },
         false,
         [&] {
             // Still empty, so the refused end did not run the callback; the commit after it does,
             // with code 1.
             EXPECT_TRUE(g_calls.empty());
             EXPECT_TRUE(CommitTransaction(nullptr));
             EXPECT_EQ(g_calls, std::vector<int>{1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.work();
        // A SQLite reader holds a shared lock on the database file until its transaction ends, so
        // another user must be found waiting first; otherwise the check after the end would prove
        // nothing.
        if (c.ended && GetParam() == DbBackend::SQLite) {
            EXPECT_NE(WhatKeepsAnotherUserWaiting(source_, GetParam()), "") << "the read holds the file";
        }
        EXPECT_EQ(tq::EndReadTransaction(nullptr), c.ended);
        if (c.then) {
            c.then();
        }
        // By now each case, ended directly or through its follow-up, must have let go of the
        // database, which also gives the next case a clean start.
        EXPECT_EQ(WhatKeepsAnotherUserWaiting(source_, GetParam()), "");
    }
    // A run's reads are its own, whatever they were.
    {
        // While this object lives, the end of a read transaction is refused, even though the work
        // was nothing but reads.
        const tq::RunHoldsTransaction run;
        ReadAll();
        EXPECT_FALSE(tq::EndReadTransaction(nullptr));
    }
    // The same reads, still open, may be ended as soon as the object is gone.
    EXPECT_TRUE(tq::EndReadTransaction(nullptr));
}

TEST(StatementOnlyReadsTest, AQueryThatLocksDrawsOrMakesCountsAsAWrite) {
    // The answer comes from the text alone and leans to the side of a write: a WITH query is
    // refused even if it only reads. A false no keeps a transaction open a little longer, while a
    // false yes could end one that holds a lock or a change.
    const std::pair<const char*, bool> cases[] = {
        {"SELECT ID, NAME FROM TQT WHERE ID = ?", true},
        {"  (SELECT COUNT(*) FROM TQT)", true},
        {"select name from tqt", true},
        {"INSERT INTO TQT (ID) VALUES (?)", false},
        {"UPDATE SYST SET NVAL=NVAL WHERE NAME='KVRWRITELOCK'", false},
        {"DELETE FROM TQT", false},
        {"WITH X AS (SELECT 1) SELECT * FROM X", false},
        {"SELECT ID FROM TQT WHERE ID = ? FOR UPDATE", false},
        {"SELECT ID FROM TQT FOR SHARE", false},
        {"SELECT CASE WHEN pg_try_advisory_xact_lock(?,?) THEN 1 ELSE 0 END", false},
        {"SELECT nextval('S')", false},
        {"SELECT * INTO TQCOPY FROM TQT", false},
        {"", false},
    };
    for (const auto& [sql, reads] : cases) {
        EXPECT_EQ(tq::StatementOnlyReads(sql), reads) << sql;
    }
    // A null text is treated like the empty one above and does not count as a read.
    EXPECT_FALSE(tq::StatementOnlyReads(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Db, CursorTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

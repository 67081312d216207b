#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "dictionary_db/sequences.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

class SequencesTest : public DictionaryTest {
protected:
    std::int32_t Counter(const char* name) {
        return static_cast<std::int32_t>(
            QueryNumber(std::string("SELECT CMPT FROM SEQN WHERE SEQN='") + name + "'"));
    }
    std::vector<std::int32_t> Draw(const char* name, int n) {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(NextSequenceId(nullptr, name));
        }
        return ids;
    }
};

TEST_P(SequencesTest, FirstUseCreatesTheCounterAndCommitGivesBackWhatWasNotHandedOut) {
    EXPECT_EQ(Draw("NEWC", 3), (std::vector<std::int32_t>{100, 101, 102}));
    EXPECT_EQ(Counter("NEWC"), 130);  // the whole block is reserved
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(SequenceCacheCount(), 0);
    EXPECT_EQ(Counter("NEWC"), 103);
    EXPECT_EQ(NextSequenceId(nullptr, "NEWC"), 103);  // the next transaction goes on from there
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Counter("NEWC"), 104);
}

TEST_P(SequencesTest, ThirtyOneIdsReserveTwoBlocks) {
    const std::int32_t first = Counter("OBJT");
    std::vector<std::int32_t> ids = Draw("OBJT", 31);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], first + i);
    }
    EXPECT_EQ(Counter("OBJT"), first + 90);  // 30, then a block of 60
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Counter("OBJT"), first + 31);
}

// Blocks double within a transaction up to 960 ids; whatever was reserved, a commit leaves
// the counter at the first id not handed out and a rollback leaves it untouched.
TEST_P(SequencesTest, BlocksGrowWithinATransactionAndTheCounterStaysDense) {
    const std::int32_t first = Counter("OBJT");
    ASSERT_EQ(NextSequenceId(nullptr, "OBJT"), first);
    ASSERT_TRUE(CommitTransaction(nullptr));  // the counter row now stands one further
    struct Case {
        int ids;
        long reserved;  // counter inside the transaction, past the first id
    };
    const Case cases[] = {
        {30, 31}, {31, 91}, {91, 211}, {931, 1891}, {2000, 2851},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        std::vector<std::int32_t> ids = Draw("OBJT", c.ids);
        for (int i = 0; i < c.ids; ++i) {
            ASSERT_EQ(ids[static_cast<std::size_t>(i)], first + 1 + i);
        }
        EXPECT_EQ(Counter("OBJT"), first + c.reserved);
        ASSERT_TRUE(RollbackTransaction(nullptr));
        EXPECT_EQ(Counter("OBJT"), first + 1);
    }
    Draw("OBJT", 2000);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Counter("OBJT"), first + 2001);
    EXPECT_EQ(NextSequenceId(nullptr, "OBJT"), first + 2001);
    EXPECT_EQ(Counter("OBJT"), first + 2031);  // a new transaction starts again with 30
}

template <int N>
BOOL IgnoreTransactionEnd(HWND, int) {
    return TRUE;
}

template <int... N>
int FillCallbackTable(std::integer_sequence<int, N...>) {
    return (RegisterTransactionEndCallback(IgnoreTransactionEnd<N>) + ...);
}

// Without its write-back callback a cached block would survive a rollback and hand out ids
// that the database took back, so the request fails instead.
TEST_P(SequencesTest, AnIdWhoseTransactionEndCannotBeWatchedIsRefused) {
    const std::int32_t first = Counter("OBJT");
    ASSERT_EQ(NextSequenceId(nullptr, "OBJT"), first);
    ASSERT_TRUE(CommitTransaction(nullptr));
    ResetTransactionEndCallbacks();
    ASSERT_EQ(FillCallbackTable(std::make_integer_sequence<int, 30>()), 30);

    EXPECT_EQ(NextSequenceId(nullptr, "OBJT"), 0);
    EXPECT_EQ(SequenceCacheCount(), 0);
    ASSERT_TRUE(RollbackTransaction(nullptr));  // also empties the callback table
    EXPECT_EQ(Counter("OBJT"), first + 1);
    EXPECT_EQ(Draw("OBJT", 2), (std::vector<std::int32_t>{first + 1, first + 2}));
}

TEST_P(SequencesTest, RollbackHandsOutTheSameIdsAgain) {
    const std::int32_t first = Counter("MODL");
    ASSERT_EQ(Draw("MODL", 2), (std::vector<std::int32_t>{first, first + 1}));
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Draw("MODL", 3), (std::vector<std::int32_t>{first + 2, first + 3, first + 4}));
    ASSERT_TRUE(RollbackTransaction(nullptr));
    EXPECT_EQ(Counter("MODL"), first + 2);
    EXPECT_EQ(NextSequenceId(nullptr, "MODL"), first + 2);
}

TEST_P(SequencesTest, CountersAreIndependentAndTheTwentyFirstNameGetsNothing) {
    for (int i = 0; i < 20; ++i) {
        std::string name = "C" + std::to_string(i);
        EXPECT_EQ(NextSequenceId(nullptr, name.c_str()), 100) << name;
    }
    EXPECT_EQ(NextSequenceId(nullptr, "C20"), 0);
    EXPECT_EQ(NextSequenceId(nullptr, "C3"), 101);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(Counter("C3"), 102);
    EXPECT_EQ(Counter("C7"), 101);
}

// A second program drawing from the same counter through a connection of its own: the
// reservation of one waits for the other's transaction, and no id is handed out twice.
class RawConnection {
public:
    explicit RawConnection(const DataSource& s) {
        odbc::AllocEnv(&env_);
        odbc::AllocConnect(env_, &dbc_);
        ok_ = odbc::Succeeded(odbc::Connect(dbc_, s.name, s.user, s.password)) &&
              odbc::Succeeded(odbc::SetAutoCommit(dbc_, false));
    }
    ~RawConnection() {
        odbc::Disconnect(dbc_);
        odbc::FreeConnect(dbc_);
        odbc::FreeEnv(env_);
    }
    bool ok() const { return ok_; }
    // The first id of a block of 30 reserved as the program does, committed.
    std::int32_t ReserveBlock(const char* name) {
        odbc::Statement* stmt = nullptr;
        std::int32_t counter = 0;
        std::string where = std::string(" WHERE SEQN='") + name + "'";
        bool ok = odbc::Succeeded(odbc::AllocStmt(dbc_, &stmt)) &&
                  odbc::Succeeded(odbc::ExecDirect(stmt, "UPDATE SEQN SET CMPT=CMPT+30" + where)) &&
                  odbc::Succeeded(odbc::CloseCursor(stmt)) &&
                  odbc::Succeeded(odbc::ExecDirect(stmt, "SELECT CMPT FROM SEQN" + where)) &&
                  odbc::Succeeded(odbc::BindColLong(stmt, 1, &counter)) && odbc::Succeeded(odbc::Fetch(stmt));
        if (stmt) {
            odbc::DropStmt(stmt);
        }
        ok = ok && odbc::Succeeded(odbc::Transact(env_, dbc_, true));
        return ok ? counter - 30 : 0;
    }

private:
    odbc::Handle env_ = nullptr, dbc_ = nullptr;
    bool ok_ = false;
};

// True while the thread of this process sleeps in a system call that waits for time to
// pass; its /proc entry says "running" while it runs.
bool SleepsInASystemCall(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    if (!(in >> call)) {
        return false;
    }
    for (long sleeping :
         {SYS_nanosleep, SYS_clock_nanosleep, SYS_select, SYS_pselect6, SYS_poll, SYS_ppoll}) {
        if (call == sleeping) {
            return true;
        }
    }
    return false;
}

// On SQLite (one writer) the other reservation waits for this transaction; on PostgreSQL
// blocks are reserved on a session of their own and committed at once, so it does not.
TEST_P(SequencesTest, TwoConnectionsNeverGetTheSameId) {
    const bool apart = GetParam() == DbBackend::PostgreSQL;
    const std::int32_t first = Counter("OBJT");
    ASSERT_EQ(NextSequenceId(nullptr, "OBJT"), first);
    ASSERT_TRUE(CommitTransaction(nullptr));
    RawConnection other(source_);
    ASSERT_TRUE(other.ok());

    std::vector<std::int32_t> mine = Draw("OBJT", 5);
    std::atomic<bool> done{false};
    std::atomic<pid_t> drawerThread{0};
    std::int32_t theirs = 0;
    std::thread drawer([&] {
        drawerThread = static_cast<pid_t>(::gettid());
        theirs = other.ReserveBlock("OBJT");
        done = true;
    });
    if (apart) {
        drawer.join();  // it ends while this transaction is still open
    } else {
        // The driver waits out another writer asleep; a reservation that did not wait
        // ends (refused or through) before it is ever seen asleep.
        bool asleep = false;
        while (!done && !asleep) {
            asleep = drawerThread != 0 && SleepsInASystemCall(drawerThread);
            std::this_thread::yield();
        }
        EXPECT_TRUE(asleep) << "the second reservation did not wait for the first transaction";
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    if (!apart) {
        drawer.join();
    }

    ASSERT_NE(theirs, 0);
    std::set<std::int32_t> all(mine.begin(), mine.end());
    for (std::int32_t id = theirs; id < theirs + 30; ++id) {
        EXPECT_EQ(all.count(id), 0u) << id;
    }
    // In one transaction the unused ids go back before the other draws; apart they stay
    // with this program's block, which the other's block lies above.
    EXPECT_EQ(theirs, first + (apart ? 31 : 6));
    EXPECT_EQ(NextSequenceId(nullptr, "OBJT"), theirs + 30);
}

// Apart, what a transaction did not use goes back at its end only while nobody reserved
// above it; otherwise those ids stay unused, and no id is ever handed out twice.
TEST_P(SequencesTest, UnusedIdsGoBackOnlyWhileNobodyReservedAbove) {
    if (GetParam() != DbBackend::PostgreSQL) {
        GTEST_SKIP() << "SQLite keeps its blocks in the run's transaction";
    }
    RawConnection other(source_);
    ASSERT_TRUE(other.ok());
    const std::int32_t first = Counter("OBJT");
    ASSERT_EQ(Draw("OBJT", 3), (std::vector<std::int32_t>{first, first + 1, first + 2}));
    EXPECT_EQ(other.ReserveBlock("OBJT"), first + 30);
    ASSERT_TRUE(RollbackTransaction(nullptr));
    EXPECT_EQ(Counter("OBJT"), first + 60);
    EXPECT_EQ(NextSequenceId(nullptr, "OBJT"), first + 60);
    ASSERT_TRUE(RollbackTransaction(nullptr));
    EXPECT_EQ(Counter("OBJT"), first + 60);  // its block was at the top: all of it went back
}

INSTANTIATE_TEST_SUITE_P(Backends, SequencesTest, TQ_DB_BACKENDS);

}  // namespace
}  // namespace tq::test

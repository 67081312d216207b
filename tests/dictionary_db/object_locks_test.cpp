// Object locks: one user's view (taking a lock twice, another user's lock, the ordered
// list), then two users in two processes: a race for one object and a client killed with
// its lock committed or not.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary_db/object_locks.h"
#include "dictionary_db/password_encoding.h"
#include "tests/dictionary_db/child_process.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

// The class most cases lock under; 35 and 4 serve as other classes.
constexpr std::int16_t kTableClass = 34;

// Stores a user with the password encoded in place and returns the id that the insertion put into
// the record. The commit lets child processes, which have connections of their own, log in as that
// user.
std::int32_t AddUser(const char* name, const char* password) {
    UserRecord u{};
    std::snprintf(u.NAME, sizeof u.NAME, "%s", name);
    std::snprintf(u.PSWD, sizeof u.PSWD, "%s", password);
    EncodeUserPassword(u.PSWD);
    u.LEVL = 1;
    EXPECT_TRUE(InsertDictionaryUserRow(nullptr, &u));
    EXPECT_TRUE(CommitTransaction(nullptr));
    return u.id;
}

// The rollback ends the transaction that the count opened. It would also undo locks not yet
// committed, so a case commits before it calls this.
long LockRows() {
    long n = QueryNumber("SELECT COUNT(*) FROM LCKO");
    RollbackTransaction(nullptr);
    return n;
}

// A request names only the object and its class. Holder and time start at zero and are filled in
// by the lock functions.
ObjectLock Lock(std::int32_t object, std::int16_t cls) {
    return ObjectLock{object, cls, 0, 0};
}

// Reads a list to its end. The fetch that finds no further row must also clear the object and user
// in the buffer, so that the last lock is not taken for one more.
std::vector<std::pair<std::int32_t, std::int16_t>> ListedLocks() {
    std::vector<std::pair<std::int32_t, std::int16_t>> listed;
    DbCursor list = OpenObjectLockList(nullptr);
    EXPECT_NE(list, 0);
    ObjectLock lock{};
    while (FetchObjectLock(nullptr, list, &lock)) {
        listed.emplace_back(lock.objectId, lock.classId);
    }
    EXPECT_EQ(lock.objectId, 0);
    EXPECT_EQ(lock.lockUserId, 0);
    return listed;
}

using ObjectLocksTest = DictionaryTest;

TEST_P(ObjectLocksTest, ALockIsTakenOnceAndAnotherUserSeesItsHolder) {
    std::int32_t anna = AddUser("anna", "a");
    std::int32_t bert = AddUser("bert", "b");
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "anna", "a", FALSE, FALSE), 0);
    ObjectLock first = Lock(10, kTableClass);
    ASSERT_TRUE(AcquireObjectLock(nullptr, &first));
    EXPECT_EQ(first.lockUserId, anna);
    EXPECT_NE(first.lockTime, 0u);
    // Asking again for a lock one already holds succeeds and reports the time of the first taking.
    // No second row appears, as the count below shows.
    ObjectLock again = Lock(10, kTableClass);
    EXPECT_TRUE(AcquireObjectLock(nullptr, &again));
    EXPECT_EQ(again.lockUserId, anna);
    EXPECT_EQ(again.lockTime, first.lockTime);
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(LockRows(), 1);

    // A new login in the same process changes the current user, so one connection can play both
    // parts in turn.
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "bert", "b", FALSE, FALSE), 0);
    ObjectLock taken = Lock(10, kTableClass);
    // The refusal still fills the request with the holder and the time, which is how the program
    // can tell a user who has the object.
    EXPECT_FALSE(AcquireObjectLock(nullptr, &taken));
    EXPECT_EQ(taken.lockUserId, anna);
    EXPECT_EQ(taken.lockTime, first.lockTime);
    // Object and class together make the key: object 10 is held under class 34 and is still free
    // under 35.
    ObjectLock otherClass = Lock(10, 35);
    EXPECT_TRUE(AcquireObjectLock(nullptr, &otherClass));
    EXPECT_EQ(otherClass.lockUserId, bert);

    // Advisory: any user may release any lock, and releasing nothing is no error.
    ObjectLock release = Lock(10, kTableClass);
    EXPECT_TRUE(ReleaseObjectLock(nullptr, &release));
    EXPECT_EQ(release.lockUserId, 0);
    EXPECT_FALSE(ReadObjectLock(nullptr, &release));
    EXPECT_TRUE(ReleaseObjectLock(nullptr, &release));
    ObjectLock mine = Lock(10, kTableClass);
    EXPECT_TRUE(AcquireObjectLock(nullptr, &mine));
    EXPECT_EQ(mine.lockUserId, bert);
    ASSERT_TRUE(CommitTransaction(nullptr));
    // Both rows are Bert's now: object 10 under class 35 and, after the release, under class 34.
    EXPECT_EQ(LockRows(), 2);
}

TEST_P(ObjectLocksTest, TheListRunsByClassThenObjectAndClosesAfterItsLastRow) {
    AddUser("anna", "a");
    ASSERT_EQ(CheckDictionaryLogin(nullptr, "anna", "a", FALSE, FALSE), 0);
    // Taken in an order that is sorted neither by class nor by object. Object 20 must come first
    // in the list, for its class 4 is the lowest.
    const std::pair<std::int32_t, std::int16_t> taken[] = {{5, 35}, {20, 4}, {3, 34}, {10, 34}, {1, 35}};
    for (auto [object, cls] : taken) {
        ObjectLock lock = Lock(object, cls);
        ASSERT_TRUE(AcquireObjectLock(nullptr, &lock));
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    const std::vector<std::pair<std::int32_t, std::int16_t>> ordered = {
        {20, 4}, {3, 34}, {10, 34}, {1, 35}, {5, 35}};
    EXPECT_EQ(ListedLocks(), ordered);

    // Two lists open at once read into buffers of their own.
    DbCursor one = OpenObjectLockList(nullptr);
    DbCursor two = OpenObjectLockList(nullptr);
    ObjectLock a{}, b{};
    // Each list has a place of its own. After two fetches apiece both stand on the second row,
    // object 3; with one shared place the third fetch would give object 10 and the fourth object
    // 1.
    ASSERT_TRUE(FetchObjectLock(nullptr, one, &a));
    ASSERT_TRUE(FetchObjectLock(nullptr, two, &b));
    ASSERT_TRUE(FetchObjectLock(nullptr, two, &b));
    ASSERT_TRUE(FetchObjectLock(nullptr, one, &a));
    EXPECT_EQ(a.objectId, 3);
    EXPECT_EQ(b.objectId, 3);
    CloseObjectLockList(nullptr, one);
    CloseObjectLockList(nullptr, two);
    // A closed list yields no row, and asking it with no buffer is allowed.
    EXPECT_FALSE(FetchObjectLock(nullptr, one, nullptr));
    RollbackTransaction(nullptr);
}

// Child role: logs in as the user named, takes the lock, commits when told to, reports and
// then waits to be killed or to be told to go.
int TakeLockRole(const ChildArgs& args) {
    // Errors go to the messages without a box, for nobody could answer one in a child process.
    SetDbErrorDisplayMode(kDbShowInMessages);
    if (CheckDictionaryLogin(nullptr, args.Get("user").c_str(), args.Get("password").c_str(), FALSE, FALSE) !=
        0) {
        return 2;
    }
    // Only the race names a start file. The child is logged in before it waits, so the login's own
    // time does not spread the two attempts apart.
    if (!args.Get("start").empty() && !WaitForFile(args.dir + "/" + args.Get("start"))) {
        return 3;
    }
    ObjectLock lock = Lock(std::stoi(args.Get("object")), kTableClass);
    bool held = AcquireObjectLock(nullptr, &lock);
    if (args.Get("commit") == "yes") {
        // The commit stands first in the condition so that it runs even when the lock was refused.
        // A lock whose commit failed does not count as held.
        held = CommitTransaction(nullptr) && held;
    }
    // The report comes after the commit, so a parent that has read it knows which state the child
    // is in when it kills it.
    args.Report("taken", held ? "1" : "0");
    return WaitForFile(args.dir + "/end", std::chrono::seconds(120)) ? 0 : 4;
}
// Registered while the program's globals are built, so that a child started with this role name
// finds it.
const ChildRoleRegistration kTakeLock("take-lock", TakeLockRole);

TEST_P(ObjectLocksTest, AKilledClientsLockStaysOnlyWhenItWasCommitted) {
    AddUser("anna", "a");
    struct Case {
        const char* commit;
        std::int32_t object;
        long rowsAfterKill;
    };
    // The two rounds use different objects, so the lock that survives from the first cannot stand
    // in the way of the second. An uncommitted lock goes with the dead client's transaction.
    for (const Case& c : {Case{"yes", 7, 1}, Case{"no", 8, 0}}) {
        ChildProcess child("take-lock", source_,
                           {{"user", "anna"},
                            {"password", "a"},
                            {"object", std::to_string(c.object)},
                            {"commit", c.commit}});
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.WaitForReport("taken"), "1") << c.commit;
        child.Kill();
        ObjectLock lock = Lock(c.object, kTableClass);
        EXPECT_EQ(ReadObjectLock(nullptr, &lock) != 0, c.rowsAfterKill == 1) << c.commit;
        // Ends the parent's read, so that no open transaction of its own meets the next child's
        // writes.
        RollbackTransaction(nullptr);
    }
    EXPECT_EQ(LockRows(), 1);
    ObjectLock committed = Lock(7, kTableClass);
    EXPECT_TRUE(ReleaseObjectLock(nullptr, &committed));
    ASSERT_TRUE(CommitTransaction(nullptr));
    EXPECT_EQ(LockRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectLocksTest, TQ_DB_BACKENDS);

// Two users racing for one object on a server: the unique key lets exactly one win.
class ObjectLockRaceTest : public DictionaryTest {};

TEST_P(ObjectLockRaceTest, TwoUsersAtOnceExactlyOneHoldsTheObject) {
    AddUser("anna", "a");
    AddUser("bert", "b");
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (auto [user, password] : {std::pair{"anna", "a"}, std::pair{"bert", "b"}}) {
        children.push_back(
            std::make_unique<ChildProcess>("take-lock", source_,
                                           std::map<std::string, std::string>{{"user", user},
                                                                              {"password", password},
                                                                              {"object", "42"},
                                                                              {"commit", "yes"},
                                                                              {"start", "go"}}));
        ASSERT_TRUE(children.back()->Started());
    }
    // Both children are running before either is told to go, which brings their attempts close
    // together. The file name matches the start argument above.
    for (auto& child : children) {
        child->Tell("go", "");
    }
    int holders = 0;
    for (auto& child : children) {
        std::string taken = child->WaitForReport("taken");
        ASSERT_FALSE(taken.empty());
        // The loser reports 0 and still ends with exit code 0, because losing the race is a
        // regular outcome. An empty report would mean that no answer came.
        holders += taken == "1";
        child->Tell("end", "");
        EXPECT_EQ(child->Wait(), 0);
    }
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(LockRows(), 1);
}

// The race needs a server that takes writers from several processes at once, so it runs on
// PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Server, ObjectLockRaceTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test

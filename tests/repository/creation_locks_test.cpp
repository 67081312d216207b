// The locks a run takes on the name and on the code of a project or model it is about to
// create, and the hold of the model it writes to, seen from two programs on one PostgreSQL
// dictionary (SQLite takes one writer at a time and needs none). The first program holds its
// locks in an open transaction; the second must wait for it whenever the two share the name or
// the code, whichever of its two locks that is, or the model, and goes on at once otherwise.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "repository/creation_locks.h"
#include "repository/dictionary_write_lock.h"
#include "repository/run_progress.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {
namespace {

struct Keys {
    NewObjectKind kind;
    LONG parent;
    const char* name;
    const char* code;
};

class CreationLocksTest : public DictionaryTest {
protected:
    void TearDown() override {
        test_hooks::OnRunPump(nullptr);
        ResetRunProgressState();
        RollbackTransaction(nullptr);
        DictionaryTest::TearDown();
    }

    // Another program takes the locks `held` takes in a transaction it keeps open until this
    // one closes the pipe it returns; its pid in `child`.
    int HoldInAnotherProgram(const std::function<int()>& held, pid_t* child) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return -1;
        }
        DiscardDictionaryConnection(nullptr);
        std::fflush(nullptr);
        *child = ::fork();
        if (*child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            ConnectForkedChild();
            if (held() != 1) {
                _exit(5);
            }
            (void)!::write(ready[1], "h", 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            RollbackTransaction(nullptr);
            std::fflush(nullptr);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char byte = 0;
        const bool holding = *child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ReconnectAsAdmin();
        if (!holding) {
            ::close(release[1]);
            return -1;
        }
        return release[1];
    }

    // Whether the locks `wanted` takes wait for those `held` takes in another program.
    bool Waits(const std::function<int()>& held, const std::function<int()>& wanted) {
        pid_t child = -1;
        int release = HoldInAnotherProgram(held, &child);
        EXPECT_GE(release, 0) << "the other program never held its locks";
        if (release < 0) {
            return false;
        }
        // Only a wait pumps: the first pump shows this run waiting, and ends the other's
        // transaction, which lets the wait end.
        int pumps = 0;
        test_hooks::OnRunPump([&] {
            if (pumps++ == 0) {
                ::close(release);
                release = -1;
            }
        });
        EXPECT_EQ(wanted(), 1);
        test_hooks::OnRunPump(nullptr);
        if (release >= 0) {
            ::close(release);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(RollbackTransaction(nullptr));
        return pumps > 0;
    }
};

TEST_P(CreationLocksTest, ARunWaitsForAnotherCreatingTheSameNameOrCodeAndNoOtherwise) {
    struct Case {
        const char* what;
        Keys held, wanted;
        bool waits;
    };
    // In the first two the key the runs share is the one that the first program locks
    // second: a run that took only its first lock would not wait there.
    const Case cases[] = {
        {"the name alone",
         {NewObjectKind::Project, 0, "Shared", "ALPHA"},
         {NewObjectKind::Project, 0, "Shared", "BETA"},
         true},
        {"the code alone",
         {NewObjectKind::Project, 0, "Alpha", "SHR"},
         {NewObjectKind::Project, 0, "Beta", "SHR"},
         true},
        {"a model's name in one project",
         {NewObjectKind::Model, 7, "Orders", "ORD1"},
         {NewObjectKind::Model, 7, "Orders", "ORD2"},
         true},
        {"neither",
         {NewObjectKind::Project, 0, "Alpha", "ALPHA"},
         {NewObjectKind::Project, 0, "Beta", "BETA"},
         false},
        {"a name in another project",
         {NewObjectKind::Model, 7, "Orders", "ORD"},
         {NewObjectKind::Model, 8, "Orders", "ORD"},
         false},
        {"a name of another kind",
         {NewObjectKind::Project, 0, "Orders", "ORD"},
         {NewObjectKind::Model, 0, "Orders", "ORD"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lock = [](const Keys& k) {
            return [k] { return LockNewObjectKeys(nullptr, k.kind, k.parent, k.name, k.code); };
        };
        EXPECT_EQ(Waits(lock(c.held), lock(c.wanted)), c.waits);
    }
}

// A run that writes to a model holds it whole: another run on the model waits, one on another
// model goes on at once, however many objects or sub-models either adds.
TEST_P(CreationLocksTest, ARunWaitsForAnotherWritingToTheSameModelAndNoOtherwise) {
    for (const long id : {90001L, 90002L}) {
        ASSERT_TRUE(ExecuteSqlText(nullptr, ("INSERT INTO MODL(MODL,PROJ,MCLS,NAME,CODE,VERS,DSCR,ANNT,LABL,"
                                             "CDAT,CUSR,MDAT,MUSR,GRPH) VALUES (" +
                                             std::to_string(id) +
                                             ",1,1,'Orders','ORD','',0,0,'',CURRENT_TIMESTAMP,1,"
                                             "CURRENT_TIMESTAMP,1,0)")
                                                .c_str()));
    }
    ASSERT_TRUE(CommitTransaction(nullptr));
    const auto hold = [](LONG model) {
        return [model] { return HoldModelForRun(nullptr, model, "Orders"); };
    };
    EXPECT_TRUE(Waits(hold(90001), hold(90001)));
    EXPECT_FALSE(Waits(hold(90001), hold(90002)));
}

INSTANTIATE_TEST_SUITE_P(Backends, CreationLocksTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test

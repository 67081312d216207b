// The locks a run takes on the name and on the code of a project, model or sub-model it is
// about to create, seen from two programs on one PostgreSQL dictionary (SQLite takes one
// writer at a time and needs none). The first program holds its locks in an open
// transaction; the second must wait for it whenever the two share the name or the code,
// whichever of its two locks that is, and goes on at once when they share neither.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "repository/creation_locks.h"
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

    // Another program takes `held`'s locks in a transaction it keeps open until this one
    // closes the pipe it returns; its pid in `child`.
    int HoldInAnotherProgram(const Keys& held, pid_t* child) {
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
            if (LockNewObjectKeys(nullptr, held.kind, held.parent, held.name, held.code) != 1) {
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
        pid_t child = -1;
        int release = HoldInAnotherProgram(c.held, &child);
        ASSERT_GE(release, 0) << "the other program never held its locks";
        // Only a wait pumps: the first pump shows this run waiting, and ends the other's
        // transaction, which lets the wait end.
        int pumps = 0;
        test_hooks::OnRunPump([&] {
            if (pumps++ == 0) {
                ::close(release);
                release = -1;
            }
        });
        EXPECT_EQ(LockNewObjectKeys(nullptr, c.wanted.kind, c.wanted.parent, c.wanted.name, c.wanted.code),
                  1);
        test_hooks::OnRunPump(nullptr);
        EXPECT_EQ(pumps > 0, c.waits) << pumps << " pumps";
        if (release >= 0) {
            ::close(release);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_TRUE(RollbackTransaction(nullptr));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CreationLocksTest, ::testing::Values(DbBackend::PostgreSQL), BackendName);

}  // namespace
}  // namespace tq::test

// A database with the dictionary installed, for the tests of what lives in it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "tests/dictionary_db/db_test_env.h"

namespace tq::test {

inline constexpr const char* kAdminPassword = "Sesame Open 42";

// A text with a-z made capitals, to look for a word in whatever case it was shown.
inline std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// One number from a query run directly; -1 when it fails.
inline long QueryNumber(const std::string& sql) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t value = -1;
    bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &value) &&
              FetchCursor(nullptr, c);
    if (c) {
        CloseCursor(c);
    }
    return ok ? value : -1;
}

// Runs one statement and commits it.
inline bool RunAndCommit(const std::string& sql) {
    bool ok = ExecuteSqlText(nullptr, sql.c_str());
    return CommitTransaction(nullptr) && ok;
}

class DictionaryTest : public DbTest {
protected:
    void SetUp() override {
        // A cheap password cost keeps the tests fast; the default is a real slow one.
        WriteAppIniInt("DictPasswordCost", 10);
        // Most tests start from a copy of the run's one installed dictionary.
        ConnectFreshDatabase(kAdminPassword);
        if (IsSkipped() || HasFatalFailure() || installed_) {
            return;
        }
        ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword)) << GetLastDbMessage();
        ASSERT_TRUE(StartSequencesApart()) << GetLastDbMessage();
    }
    void TearDown() override {
        LogOutDictionaryUser(nullptr);
        DbTest::TearDown();
    }

    // The administrator's session in a new connection, in place of one the server cut or
    // the test gave up for a forked child.
    void ReconnectAsAdmin() {
        DiscardDictionaryConnection(nullptr);
        ASSERT_TRUE(OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                             source_.password.c_str()))
            << GetLastDbMessage();
        ASSERT_EQ(CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE), 0);
    }
    // A forked child's own connection and administrator's login. A failure there cannot
    // reach the parent's test, so it ends the child: status 3 for the login, 4 for a prompt
    // nobody answers.
    void ConnectForkedChild() {
        automation::SetFailureHandler([](const std::string& message) {
            std::fprintf(stderr, "child: %s\n", message.c_str());
            std::fflush(nullptr);
            _exit(4);
        });
        if (!OpenDictionaryConnection(nullptr, source_.name.c_str(), source_.user.c_str(),
                                      source_.password.c_str()) ||
            CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE) != 0) {
            _exit(3);
        }
    }
    // Runs `child` in a forked process, which must end itself, while this process's
    // connection is closed; then opens that again. `status` is the child's wait status.
    void RunInForkedChild(const std::function<void()>& child, int* status) {
        DiscardDictionaryConnection(nullptr);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            child();
            _exit(2);  // it did not end itself
        }
        ASSERT_EQ(waitpid(pid, status, 0), pid);
        ReconnectAsAdmin();
    }
};

}  // namespace tq::test

// Second users for the database tests: the test program started again as a child process
// that runs one named role on its own connection to the same data source, so that locks,
// races and killed clients are seen the way two real users see them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

#include "tests/dictionary_db/db_test_env.h"
#include "tests/support/test_env.h"  // WaitForFile, for roles that wait for the parent

namespace tq::test {

// What a role is given: the values the parent named, and a folder shared with the parent.
struct ChildArgs {
    std::map<std::string, std::string> values;
    std::string dir;
    std::string Get(const std::string& key) const;
    // Writes a file the parent waits for (written whole, then renamed into place).
    void Report(const std::string& name, const std::string& text) const;
};

// A role runs connected to the parent's data source; its result is the child's exit code.
using ChildRole = int (*)(const ChildArgs& args);

// Roles register themselves by name at static initialisation.
struct ChildRoleRegistration {
    ChildRoleRegistration(const char* name, ChildRole role);
};

class ChildProcess {
public:
    ChildProcess(const std::string& role, const DataSource& source,
                 std::map<std::string, std::string> values);
    ~ChildProcess();  // a child still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The text of a reported file once it is there; empty after the timeout or the child's end.
    std::string WaitForReport(const std::string& name,
                              std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Writes a file the child waits for.
    void Tell(const std::string& name, const std::string& text) const;
    void Kill();
    // The exit code, or -1 when the child died of a signal or could not be waited for.
    int Wait();

private:
    pid_t pid_ = -1;
    std::string dir_;
};

}  // namespace tq::test

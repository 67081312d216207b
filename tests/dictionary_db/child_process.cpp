// The child side runs as a test of its own that skips unless the parent named a role, so
// the child is the very program the parent is, with its sanitizers and its environment.

#include "tests/dictionary_db/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "foundation/ini_profile.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace tq::test {
namespace {

// A non-empty value of this variable is what turns the role test at the end from a skip into a
// run, so an ordinary run of the program must not have it set.
constexpr const char* kRoleVariable = "TQ_CHILD_ROLE";
// Each value travels as one environment entry: the key dsn becomes TQ_CHILD_VALUE_dsn=..., and the
// child cuts the same prefix off again.
constexpr const char* kPrefix = "TQ_CHILD_VALUE_";

// Registrations run during static initialisation, whose order between source files is not fixed. A
// map inside the function is built at the first call, so it exists whichever registration comes
// first.
std::map<std::string, ChildRole>& Roles() {
    static std::map<std::string, ChildRole> roles;
    return roles;
}

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

ChildRoleRegistration::ChildRoleRegistration(const char* name, ChildRole role) {
    // A second registration under the same name replaces the first without a word.
    Roles()[name] = role;
}

std::string ChildArgs::Get(const std::string& key) const {
    auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

void ChildArgs::Report(const std::string& name, const std::string& text) const {
    WriteFile(dir + "/" + name + ".part", text);
    std::filesystem::rename(dir + "/" + name + ".part", dir + "/" + name);
}

ChildProcess::ChildProcess(const std::string& role, const DataSource& source,
                           std::map<std::string, std::string> values)
    : dir_(MakeScratchDir()) {
    // These three are set after the caller's values and so win over entries of the same name; the
    // child opens its connection with them before its role runs.
    values["dsn"] = source.name;
    values["dbuser"] = source.user;
    values["dbpassword"] = source.password;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // Inherited entries of this protocol are dropped, so the child sees only what this call
        // gives it and no name appears twice.
        if (std::string(*e).rfind("TQ_CHILD_", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(std::string(kRoleVariable) + "=" + role);
    env.push_back("TQ_CHILD_DIR=" + dir_);
    for (const auto& [key, value] : values) {
        env.push_back(kPrefix + key + "=" + value);
    }
    std::vector<char*> envp;
    // The pointers lead into the strings of env, which must neither grow nor go away until the
    // spawn has returned; the null pointer ends the list.
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // The link names the running program itself, whatever the current folder or the name it was
    // started by.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Must match the suite and test name at the end of this file; if only one of them is renamed,
    // the child runs no role.
    std::string filter = "--gtest_filter=DbChildRole.RunsTheRoleItWasGiven";
    char* argv[] = {self.data(), filter.data(), nullptr};
    if (posix_spawn(&pid_, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        // The id is not to be relied on after a failed spawn; -1 makes Started() false and lets
        // Kill() and Wait() return at once.
        pid_ = -1;
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
    }
}

std::string ChildProcess::WaitForReport(const std::string& name, std::chrono::milliseconds timeout) {
    std::string path = dir_ + "/" + name;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        int status = 0;
        if (pid_ <= 0 || std::chrono::steady_clock::now() > end || waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child may have renamed its report into place and ended between the loop's test
            // and the waitpid, so the file is looked for once more before giving up.
            if (pid_ > 0 && std::filesystem::exists(path)) {
                break;
            }
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ReadFile(path);
}

void ChildProcess::Tell(const std::string& name, const std::string& text) const {
    WriteFile(dir_ + "/" + name + ".part", text);
    // The child looks for the final name only, and the rename makes it appear in one step, so it
    // cannot read half a text.
    std::filesystem::rename(dir_ + "/" + name + ".part", dir_ + "/" + name);
}

void ChildProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // A killed child stays in the process table until it is waited for.
        Wait();
    }
}

int ChildProcess::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    pid_t got = waitpid(pid_, &status, 0);
    // Once waited for, the id may be given to another process, so it is forgotten before the
    // status is looked at.
    pid_ = -1;
    if (got <= 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

namespace {

// The child's side: connected like the parent, then the role; its exit code is the role's.
TEST(DbChildRole, RunsTheRoleItWasGiven) {
    std::string role = Env(kRoleVariable);
    if (role.empty()) {
        GTEST_SKIP() << "runs only in a child process that a database test started";
    }
    auto found = Roles().find(role);
    ASSERT_NE(found, Roles().end()) << role;
    ChildArgs args;
    args.dir = Env("TQ_CHILD_DIR");
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (entry.rfind(kPrefix, 0) == 0) {
            // The first equals sign ends the key, so a value may hold more of them:
            // TQ_CHILD_VALUE_dsn=a=b gives the key dsn and the value a=b.
            std::size_t equals = entry.find('=');
            args.values[entry.substr(std::strlen(kPrefix), equals - std::strlen(kPrefix))] =
                entry.substr(equals + 1);
        }
    }
    WriteAppIniInt("DictPasswordCost", 10);
    ASSERT_TRUE(InitDatabaseDrivers(nullptr));
    ASSERT_TRUE(OpenDictionaryConnection(nullptr, args.Get("dsn").c_str(), args.Get("dbuser").c_str(),
                                         args.Get("dbpassword").c_str()))
        << GetLastDbMessage();
    int code = found->second(args);
    CloseDictionaryConnection(nullptr);
    TermDatabaseDrivers(nullptr);
    // _Exit leaves at once with the role's code, past gtest's own result and without flushing
    // streams, so buffered output has to be written out first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace
}  // namespace tq::test

// Real processes for the cross-process tests: each test gets a private runtime folder
// (XDG_RUNTIME_DIR) shared only with the parts of the peer program it starts, which are
// killed and reaped when the test ends.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace tq::test {

class PeerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeScratchDir();
        runtime_ = dir_ + "/run";
        ::mkdir(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    void TearDown() override {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    std::string Folder() const { return runtime_ + "/tquorvane"; }
    std::string LogPath(const std::string& name) const { return dir_ + "/" + name + ".log"; }
    std::string ErrPath(const std::string& name) const { return dir_ + "/" + name + ".err"; }

    // Starts the peer program with a part and its arguments; its log and standard error go
    // to files named after `name`.
    pid_t Start(const std::string& name, const std::string& part, std::vector<std::string> args = {}) {
        std::vector<std::string> all{TQ_PEER_PROGRAM, part, LogPath(name)};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath(name).c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, TQ_PEER_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        children_.push_back(pid);
        return pid;
    }

    // Waits for a line in a log (or any file) that starts with `prefix`.
    bool WaitForLine(const std::string& path, const std::string& prefix, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (HasLine(path, prefix)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static bool HasLine(const std::string& path, const std::string& prefix) {
        return CountLines(path, prefix) > 0;
    }

    static int CountLines(const std::string& path, const std::string& prefix) {
        const std::string text = "\n" + ReadFile(path);
        int n = 0;
        for (std::size_t at = text.find("\n" + prefix); at != std::string::npos;
             at = text.find("\n" + prefix, at + 1)) {
            ++n;
        }
        return n;
    }

    // The exit status of a child that ends within timeoutMs; -1 when it does not.
    int WaitExit(pid_t pid, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(children_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void Kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(children_, pid);
    }

    std::string dir_;
    std::string runtime_;
    std::vector<pid_t> children_;
};

}  // namespace tq::test

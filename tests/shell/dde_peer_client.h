// The modeller's stand-in as a DDE client in a process of its own, while this process runs
// the program and pumps its messages: each call starts one client, waits for its end and
// answers its log ("connected", then what the server answered).
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/user/automation.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace tq::test::dde_peer {

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char byte[3];
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        out += byte;
    }
    return out;
}

class Client {
public:
    explicit Client(std::string folder) : folder_(std::move(folder)) {}
    ~Client() {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    std::string Request(const std::string& item, const std::string& topic = "Dictionary") {
        return PumpUntilExit(Start("dde-client", {item, "15000", topic}));
    }
    std::string Poke(const std::string& item, const std::string& bytes) {
        return PumpUntilExit(Start("dde-poke", {item, Hex(bytes), "15000"}));
    }

    // Starts the client with a part and its arguments.
    pid_t Start(const std::string& part, std::vector<std::string> args) {
        log_ = folder_ + "/client" + std::to_string(++started_) + ".log";
        std::vector<std::string> all{TQ_PEER_PROGRAM, part, log_};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, TQ_PEER_PROGRAM, nullptr, nullptr, argv.data(), environ), 0);
        children_.push_back(pid);
        return pid;
    }

    // Pumps this program's messages until the client has ended; its log.
    std::string PumpUntilExit(pid_t pid, std::chrono::seconds patience = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            automation::PumpMessages();
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                std::erase(children_, pid);
                return ReadFile(log_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the client did not end";
        return ReadFile(log_);
    }

private:
    std::string folder_;
    std::string log_;
    std::vector<pid_t> children_;
    int started_ = 0;
};

}  // namespace tq::test::dde_peer

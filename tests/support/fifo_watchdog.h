// A named pipe for tests of code that must never wait on one: while the watchdog lives, an
// open of the pipe that waits for its other end past the deadline is released (the watchdog
// opens that end itself) and noted, so that the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tq::test {

class FifoWatchdog {
public:
    FifoWatchdog(std::string path, std::chrono::seconds deadline) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watcher_ = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (ended_.wait_for(lock, deadline, [this] { return done_; })) {
                return;
            }
            waited_ = true;
            // Either end held open for a moment lets a waiting open of the other return, and
            // its reads end once it is closed again; each later open is let go the same way.
            while (!done_) {
                const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                ended_.wait_for(lock, std::chrono::milliseconds(500), [this] { return done_; });
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        });
    }
    ~FifoWatchdog() {
        Done();
        watcher_.join();
        ::unlink(path_.c_str());
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Made() const { return made_; }
    // The code under test has returned.
    void Done() {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        ended_.notify_all();
    }
    // Whether something waited on the pipe past the deadline.
    bool Waited() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waited_;
    }

private:
    std::string path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool waited_ = false;
    std::thread watcher_;
};

}  // namespace tq::test

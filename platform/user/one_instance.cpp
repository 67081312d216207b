/*
 * Lets one process per name run by taking a non-blocking exclusive lock on a file in the peer
 * folder. The winner writes its process id and display into that file and keeps the descriptor in
 * a static, so the lock lasts as long as the process. A start that finds the lock taken reads
 * those lines back, polls for the other copy's window, and restores and raises it. When the folder
 * or the file cannot be had, the process runs without a lock.
 */
#include "platform/user/one_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/kernel/peer_socket.h"
#include "platform/user/window.h"

namespace tq::user {
namespace {

// Lock names become file names: nothing in one may leave the folder.
std::string FileNameOf(const char* name) {
    // Each other character becomes one underscore: "my.app/2" gives "my_app_2", and so would
    // "my_app.2", so those two names share a lock file.
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? std::string("_") : out;
}

// The holder's own lines: its process id, then its display.
void NameTheHolder(int fd) {
    const char* display = std::getenv("DISPLAY");
    const std::string text = std::to_string(::getpid()) + "\n" + (display != nullptr ? display : "") + "\n";
    // The file outlives its holder, so the old text goes first; a shorter new text would otherwise
    // keep the old one's tail.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    }
}

void ReadTheHolder(int fd, RunningCopy* running) {
    char buffer[512] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0) {
        return;
    }
    const std::string text(buffer, static_cast<std::size_t>(got));
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) {
        return;
    }
    running->pid = static_cast<pid_t>(std::strtol(text.substr(0, end).c_str(), nullptr, 10));
    // "4711\n:0\n" gives pid 4711 and display ":0"; without the second newline the display stays
    // empty.
    const std::size_t next = text.find('\n', end + 1);
    if (next != std::string::npos) {
        running->display = text.substr(end + 1, next - end - 1);
    }
}

}  // namespace

bool ClaimOneInstance(const char* name, const char* className, DWORD waitMs, RunningCopy* running) {
    static kernel::UniqueFd held;  // the copy's lock, held until the process ends
    // A second open of the file would conflict with this process's own lock and make it look like
    // another copy.
    if (held) {
        return true;
    }
    const std::string folder = kernel::PeerFolder();
    if (folder.empty() || name == nullptr) {
        return true;
    }
    const std::string path = kernel::PeerLockPath(folder, FileNameOf(name));
    kernel::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        std::fprintf(stderr, "[instance] cannot open %s; running anyway\n", path.c_str());
        return true;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
        NameTheHolder(fd.Get());
        held = std::move(fd);
        return true;
    }
    if (errno != EWOULDBLOCK) {
        return true;
    }
    RunningCopy found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // The copy names itself once it holds the lock: read it as late as possible.
        ReadTheHolder(fd.Get(), &found);
        if (HWND window = className != nullptr ? FindWindow(className, nullptr) : nullptr) {
            const bool minimised = IsIconic(window) != FALSE;
            found.restored = minimised && OpenIcon(window) != FALSE;
            // Only a window that shows is in front: one still minimised is not.
            found.broughtFront = BringWindowToTop(window) != FALSE && IsIconic(window) == FALSE;
            break;
        }
        // Tested after the search, so a waitMs of 0 still looks for the window once.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (running != nullptr) {
        *running = found;
    }
    return false;
}

}  // namespace tq::user

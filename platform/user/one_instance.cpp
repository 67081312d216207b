#include "platform/user/one_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/kernel/peer_socket.h"
#include "platform/user/window.h"

namespace tq::user {
namespace {

// Lock names become file names: nothing in one may leave the folder.
std::string FileNameOf(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? std::string("_") : out;
}

}  // namespace

bool ClaimOneInstance(const char* name, const char* className, DWORD waitMs) {
    static kernel::UniqueFd held;  // the copy's lock, held until the process ends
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
        held = std::move(fd);
        return true;
    }
    if (errno != EWOULDBLOCK) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (HWND running = className != nullptr ? FindWindow(className, nullptr) : nullptr) {
            if (IsIconic(running)) {
                OpenIcon(running);
            }
            BringWindowToTop(running);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace tq::user

// The private socket folder and the Unix-domain sockets in it. Every socket is made
// close-on-exec and non-blocking: no child inherits one, and no read or write can hang
// the one UI thread. Writes use MSG_NOSIGNAL, so a peer that died costs an error code,
// never the process.

#include "platform/kernel/peer_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace tq::kernel {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor and leave the object empty.
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

// Hands the descriptor over without closing it; the caller must now do that.
int UniqueFd::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks it as closed, so the destructor does not close a number the system may have given
        // out again.
        fd_ = -1;
    }
}

namespace {

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // A path as long as sun_path is refused as well, since the terminating zero needs the last
    // byte.
    if (path.size() >= sizeof addr->sun_path) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// PidOfName reads this form back, so the two must change together.
std::string SocketName(pid_t pid) {
    return std::to_string(pid) + ".sock";
}

// The pid a socket file's name gives, or 0 when the name is not one of ours.
pid_t PidOfName(const char* name) {
    const char* dot = std::strchr(name, '.');
    // The first dot must start exactly ".sock" and have something before it. This passes over lock
    // files and the temporary names of ListenInFolder, which begin with a dot.
    if (dot == nullptr || dot == name || std::strcmp(dot, ".sock") != 0) {
        return 0;
    }
    long pid = 0;
    for (const char* p = name; p < dot; ++p) {
        // The limit is tested before each multiplication, so the value stays at or below
        // 1,000,000,009 and fits the cast below.
        if (*p < '0' || *p > '9' || pid > 100000000) {
            return 0;
        }
        pid = pid * 10 + (*p - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

bool UsablePeerFolder(const std::string& path, bool create, std::string* why) {
    struct stat st {};
    // lstat, unlike stat, does not follow a link, which is what lets the S_ISLNK test below see
    // one.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) {
            *why = path + ": " + std::strerror(errno);
            return false;
        }
        // EEXIST is no failure: another process may have made the folder since the lstat. Whoever
        // made it, it is examined again and has to pass the same tests.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = path + ": cannot be made: " + std::strerror(errno);
            return false;
        }
        if (::lstat(path.c_str(), &st) != 0) {
            *why = path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        *why = path + " is a link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = path + " belongs to user " + std::to_string(st.st_uid);
        return false;
    }
    // Compares the special bits as well as the permissions, so 0755 and also 1700 are refused. An
    // existing folder's mode is reported, never changed.
    if ((st.st_mode & 07777) != 0700) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        *why = path + " has mode " + mode + " instead of 0700";
        return false;
    }
    return true;
}

// Tries the runtime folder first and the temporary one second, and looks again at each call. An
// empty result means that both failed, or that the first was not set to an absolute path and the
// second failed.
std::string PeerFolder() {
    std::string reasons;
    std::string why;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string path = std::string(runtime) + "/tquorvane";
        if (UsablePeerFolder(path, true, &why)) {
            return path;
        }
        reasons = why;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    std::string path = base + "/tquorvane-" + std::to_string(::geteuid());
    if (UsablePeerFolder(path, true, &why)) {
        static std::string told;
        // Tells of the fallback again only when the reason differs from the last one told, so
        // repeated calls do not fill standard error.
        if (!reasons.empty() && told != reasons) {
            told = reasons;
            std::fprintf(stderr, "[peers] not using %s; using %s\n", reasons.c_str(), path.c_str());
        }
        return path;
    }
    reasons += (reasons.empty() ? "" : "; ") + why;
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "[peers] no private socket folder (%s): running without DDE\n", reasons.c_str());
    }
    return {};
}

std::string PeerLockPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".lock";
}

UniqueFd ListenInFolder(const std::string& folder, std::string* socketPath) {
    std::random_device rd;
    // bind fails on a path that already exists, so the random part keeps a leftover file from an
    // earlier process with the same pid out of the way.
    const std::string temp = folder + "/." + std::to_string(::getpid()) + "." + std::to_string(rd()) + ".tmp";
    const std::string final = folder + "/" + SocketName(::getpid());
    sockaddr_un addr{};
    // The final path is measured too, though it is not bound here: peers have to fit it into the
    // same address structure to connect.
    if (!FillAddress(temp, &addr) || final.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "[peers] socket path too long in %s\n", folder.c_str());
        return {};
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return {};
    }
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "[peers] cannot bind %s: %s\n", temp.c_str(), std::strerror(errno));
        return {};
    }
    // The order matters: listening comes before the rename, because ConnectToPeer takes a refused
    // connection as proof of a dead process and removes the file. rename also replaces a socket
    // file left under this pid.
    if (::listen(fd.Get(), 64) != 0 || ::rename(temp.c_str(), final.c_str()) != 0) {
        std::fprintf(stderr, "[peers] cannot listen on %s: %s\n", final.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return {};
    }
    *socketPath = final;
    return fd;
}

bool PeerIsOurUser(int fd, uid_t* peerUid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // The credentials come from the kernel, not from anything the peer sends. When they cannot be
    // had, the answer is false and *peerUid stays unset.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
        return false;
    }
    // Filled in even when the answer is false, so that callers can report whose connection it was.
    if (peerUid != nullptr) {
        *peerUid = cred.uid;
    }
    return cred.uid == ::geteuid();
}

// Expects a non-blocking listening socket, as ListenInFolder makes it: accept4 then fails when no
// caller waits, and that ends the loop.
UniqueFd AcceptPeer(int listenFd) {
    for (;;) {
        UniqueFd fd(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            // An interrupted call, or a caller that gave up while queued, says nothing about the
            // next one in the queue, so the loop goes on.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return {};
        }
        uid_t uid = 0;
        if (PeerIsOurUser(fd.Get(), &uid)) {
            return fd;
        }
        // The refused descriptor closes at the end of this turn, and the next waiting caller is
        // tried.
        std::fprintf(stderr, "[peers] refused a connection from user %u\n", static_cast<unsigned>(uid));
    }
}

UniqueFd ConnectToPeer(const std::string& path) {
    sockaddr_un addr{};
    if (!FillAddress(path, &addr)) {
        return {};
    }
    struct stat before {};
    // Kept so that after a refusal the file can be compared with the one seen here by inode and
    // device. Anything but a socket is left alone.
    if (::lstat(path.c_str(), &before) != 0 || !S_ISSOCK(before.st_mode)) {
        return {};
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        return {};
    }
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Nobody listens on a socket that was renamed into place only once it listened:
        // its process is gone, and the file is cleared unless it was replaced meanwhile.
        struct stat now {};
        // Only a refusal counts as a sign of death. Other errors, such as EAGAIN from a full
        // queue, can come from a living process, so its file stays.
        if (errno == ECONNREFUSED && ::lstat(path.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
            now.st_dev == before.st_dev) {
            ::unlink(path.c_str());
        }
        return {};
    }
    uid_t uid = 0;
    if (!PeerIsOurUser(fd.Get(), &uid)) {
        std::fprintf(stderr, "[peers] %s answers as user %u: not used\n", path.c_str(),
                     static_cast<unsigned>(uid));
        return {};
    }
    return fd;
}

// Goes by file names alone, so a dead process's socket may be listed; ConnectToPeer finds that
// out. A folder that cannot be opened gives an empty list.
std::vector<PeerSocket> ListPeerSockets(const std::string& folder) {
    std::vector<PeerSocket> peers;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return peers;
    }
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(dir)) {
        const pid_t pid = PidOfName(entry->d_name);
        // 0 stands for names that are not ours, and our own socket is left out so that the process
        // does not call itself.
        if (pid > 0 && pid != self) {
            peers.push_back(PeerSocket{pid, folder + "/" + entry->d_name});
        }
    }
    ::closedir(dir);
    std::sort(peers.begin(), peers.end(),
              [](const PeerSocket& a, const PeerSocket& b) { return a.pid < b.pid; });
    return peers;
}

// After false, part of the data may already have gone out, so the stream can end inside a message
// and sending it again on the same connection would garble it.
bool SendAll(int fd, const void* data, std::size_t size, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call: a peer that reads a little at a time does not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        // send may take only a part: of 1000 bytes with 300 taken, the next turn starts at byte
        // 300 with 700 left.
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd pfd{fd, POLLOUT, 0};
            // left is tested first because poll takes a negative timeout as waiting without end.
            // With a timeoutMs of 0, data that fits at once is still sent.
            if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace tq::kernel

// The user's private folder of sockets, where every process of ours listens, and the
// sockets in it. The folder is $XDG_RUNTIME_DIR/tquorvane, else tquorvane-<uid> in the
// shared temporary folder; it is used only when it is a real folder (not a link) owned by
// this user with mode 0700, so no other user can place, replace or reach a socket there.
// A peer is also checked on its own: its uid (SO_PEERCRED) must be ours before one byte
// of it is read or written.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tq::kernel {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();
    void Reset();

private:
    int fd_ = -1;
};

// True when `path` is a folder of this user with mode 0700 and not a link; with `create`,
// a missing folder is made first. `why` says what is wrong otherwise.
bool UsablePeerFolder(const std::string& path, bool create, std::string* why);

// The folder for this user's sockets, made when missing; empty when none is usable, with
// the reason told once on standard error.
std::string PeerFolder();

// The folder's lock file of a name, for one-instance locks.
std::string PeerLockPath(const std::string& folder, const std::string& name);

// Listens on this process's socket in the folder. The socket is bound under a temporary
// name and renamed into place once it listens, so a socket file under a process's name
// that refuses connections belongs to a dead process.
UniqueFd ListenInFolder(const std::string& folder, std::string* socketPath);

// A listening socket's next caller, closed at once when it is not of our uid; an invalid
// descriptor when there is none (or it was refused).
UniqueFd AcceptPeer(int listenFd);

// Connects to a peer's socket and checks that its uid is ours. The socket of a dead
// process is removed on the way.
UniqueFd ConnectToPeer(const std::string& path);

// True when the process at the other end runs as our uid.
bool PeerIsOurUser(int fd, uid_t* peerUid = nullptr);

struct PeerSocket {
    pid_t pid;
    std::string path;
};
// The sockets in the folder of processes other than this one, in process id order.
std::vector<PeerSocket> ListPeerSockets(const std::string& folder);

// Writes all of `size` bytes, waiting at most timeoutMs for room; never raises SIGPIPE.
// False when the peer is gone or does not read.
bool SendAll(int fd, const void* data, std::size_t size, int timeoutMs);

}  // namespace tq::kernel

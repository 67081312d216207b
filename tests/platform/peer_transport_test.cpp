// The transport under DDE and the windows of other processes: the private folder, the
// peer's uid, and what a malformed message does (it closes its own connection only).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/peer_frame.h"
#include "platform/kernel/peer_socket.h"
#include "platform/user/automation.h"
#include "platform/user/dde/ddeml.h"
#include "platform/user/peer_link.h"
#include "platform/windows.h"
#include "tests/platform/peer_process.h"

namespace tq::test {
namespace {

using kernel::FrameType;
using kernel::FrameWriter;

// UsablePeerFolder makes the missing folder itself when its second argument is true. The mask
// 07777 takes in the setuid, setgid and sticky bits as well, so only a mode of exactly 0700
// passes.
TEST(PeerFolder, OnlyARealFolderOfOursWithMode0700IsUsed) {
    const std::string root = MakeScratchDir();
    std::string why;
    const std::string fresh = root + "/fresh";
    ASSERT_TRUE(kernel::UsablePeerFolder(fresh, true, &why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // The umask narrows the mode given to mkdir but not the one given to chmod, so the second call
    // is what fixes 0755 whatever the umask of the run.
    const std::string open = root + "/open";
    ::mkdir(open.c_str(), 0700);
    ::chmod(open.c_str(), 0755);
    // The link points at the folder that was accepted just above, so a refusal can only come from
    // the path being a link, not from what it leads to.
    const std::string link = root + "/link";
    ::symlink(fresh.c_str(), link.c_str());
    const std::string file = root + "/file";
    WriteFile(file, "x");
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases{{open, "mode 0755"}, {link, "is a link"}, {file, "not a folder"}};
    // Only root can give a folder away. Its mode stays 0700, so the owner is the one thing wrong
    // with it.
    if (::geteuid() == 0) {
        const std::string foreign = root + "/foreign";
        ::mkdir(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        cases.push_back({foreign, "belongs to user 65534"});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(kernel::UsablePeerFolder(c.path, true, &why)) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// The name in the runtime folder is taken by a link, so PeerFolder has to turn to TMPDIR. The uid
// becomes part of the name there, because a temporary folder may be shared: for uid 1000 the
// result ends in /tmp/tquorvane-1000.
TEST(PeerFolder, ABadRuntimeFolderGivesWayToOneOfOursInTheTemporaryFolder) {
    const std::string root = MakeScratchDir();
    ::mkdir((root + "/run").c_str(), 0700);
    ::mkdir((root + "/elsewhere").c_str(), 0700);
    ::symlink((root + "/elsewhere").c_str(), (root + "/run/tquorvane").c_str());
    ::mkdir((root + "/tmp").c_str(), 0700);
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    EXPECT_EQ(kernel::PeerFolder(), root + "/tmp/tquorvane-" + std::to_string(::geteuid()));
    unsetenv("TMPDIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// A listener in a child that runs as `uid` when it listens (the uid the other end sees),
// until the parent closes `hold`. False when the child could not get that far.
bool ListenAs(uid_t uid, const std::string& path, pid_t* child, int* hold) {
    // Two pipes keep parent and child in step: one byte on `ready` says that the child listens,
    // and the closing of `wait` tells it to end. Nothing is ever written to `wait`.
    int ready[2], wait[2];
    if (::pipe(ready) != 0 || ::pipe(wait) != 0) {
        return false;
    }
    *child = ::fork();
    // The child must close its own copy of wait[1]. While any write end is open, its read below
    // cannot see the end of the pipe, and it would outlive the parent's close of `hold`.
    if (*child == 0) {
        ::close(ready[0]);
        ::close(wait[1]);
        kernel::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The address is zeroed and at most size - 1 bytes are copied, so the path stays
        // terminated even when it is cut.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        // Bound as ourselves where only we may write; the credentials are taken at listen().
        if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ||
            ::listen(fd.Get(), 4) != 0) {
            ::_exit(10);
        }
        (void)!::write(ready[1], "r", 1);
        // Blocks until the parent closes `hold`; the read then returns 0 and the child leaves by
        // _exit, without running the test program's own exit handlers.
        char byte;
        (void)!::read(wait[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(wait[0]);
    char byte = 0;
    // A child that fails exits with 10 before it writes, which closes the last write end, so the
    // read returns 0 instead of hanging. That works only because the parent has closed its own
    // ready[1] first. A failed fork gives -1 and stops at the first condition.
    const bool listening = *child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    *hold = wait[1];
    return listening;
}

// The client's side of the same guard: a socket in our folder whose process runs as
// another user is never used, whatever it would answer.
TEST(PeerSocket, OnlyAServerOfOurOwnUserIsUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a server of another user needs the tests to run as root";
    }
    const std::string dir = MakeScratchDir();
    struct Case {
        uid_t uid;
        bool used;
    };
    const Case cases[] = {{::geteuid(), true}, {65534, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("server of user " + std::to_string(c.uid));
        // Each server gets a path of its own, since bind fails on a name that an earlier socket
        // file still holds.
        const std::string path = dir + "/" + std::to_string(c.uid) + ".sock";
        pid_t child = -1;
        int hold = -1;
        ASSERT_TRUE(ListenAs(c.uid, path, &child, &hold));
        kernel::UniqueFd fd = kernel::ConnectToPeer(path);
        EXPECT_EQ(static_cast<bool>(fd), c.used);
        ::close(hold);
        // With `hold` closed the child ends by itself, so this wait is short; status 0 shows that
        // it got through its whole course and was not killed.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST(PeerFrames, EachFieldIsCheckedAgainstTheBytesLeft) {
    struct Case {
        const char* name;
        std::string payload;
        bool ok;
    };
    // Bytes() starts with an 8-byte header, which substr(8) takes off to leave the payload. In the
    // second case below, ok.size() - 9 is the payload's length less one, so the last string lacks
    // its final byte.
    const std::string ok = FrameWriter(FrameType::DdeConnect).String("DOVIVA").String("Dictionary").Bytes();
    // The length field says 256 and 256 bytes do follow, so the bytes left are enough and only the
    // limit of 255 can fail this string.
    std::string longString =
        FrameWriter(FrameType::DdeConnect).U32(256).Bytes().substr(8) + std::string(256, 'x');
    const Case cases[] = {
        {"whole", ok.substr(8), true},
        {"one field short", ok.substr(8, ok.size() - 9), false},
        {"a byte left over", ok.substr(8) + "!", false},
        {"a string over 255", longString + FrameWriter(FrameType::DdeConnect).String("x").Bytes().substr(8),
         false},
        {"a length past the end", FrameWriter(FrameType::DdeConnect).U32(1000).Bytes().substr(8) + "ab",
         false},
    };
    for (const Case& c : cases) {
        // Both strings are read without a check in between: a failure in the first must still show
        // in Ok() at the end. Ok() also has to be false when bytes remain after the last field.
        kernel::FrameReader in(c.payload);
        in.String();
        in.String();
        EXPECT_EQ(in.Ok(), c.ok) << c.name;
    }
}

class BadMessageTest : public PeerProcessTest {};

// Sends bytes as a client of its own and tells whether the server closed the connection.
bool ClosedAfter(const std::string& socket, const std::string& bytes, bool thenStopWriting) {
    // A failed connect or send gives false, so a server that is gone or takes no bytes is not
    // mistaken for one that closed the connection over the message.
    kernel::UniqueFd fd = kernel::ConnectToPeer(socket);
    if (!fd || !kernel::SendAll(fd.Get(), bytes.data(), bytes.size(), 2000)) {
        return false;
    }
    // Only the sending side is shut, so the server meets the end of input in the middle of a
    // message while this side can still see it close. Without this the server would have reason to
    // wait for the rest.
    if (thenStopWriting) {
        ::shutdown(fd.Get(), SHUT_WR);
    }
    pollfd pfd{fd.Get(), POLLIN, 0};
    char buffer[64];
    // Bytes that arrive before the closing are dropped. Both 0 (an orderly close) and a negative
    // result (such as a reset) count as closed; 5 seconds without any event do not.
    while (::poll(&pfd, 1, 5000) > 0) {
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (n <= 0) {
            return true;
        }
    }
    return false;
}

TEST_F(BadMessageTest, EachBadMessageClosesOnlyItsOwnConnection) {
    const pid_t server = Start("server", "dde-server");
    ASSERT_TRUE(WaitForLine(LogPath("server"), "ready"));
    // The runtime folder belongs to this test alone, so the one socket in it must be the server's.
    // The list is read only after "ready" is in the log.
    const auto peers = kernel::ListPeerSockets(Folder());
    ASSERT_EQ(peers.size(), 1u);
    ASSERT_EQ(peers[0].pid, server);
    const std::string socket = peers[0].path;

    // Builds a header by hand so that type and length can be false: four bytes each, lowest byte
    // first. header(16, 300) gives 10 00 00 00 2C 01 00 00.
    auto header = [](std::uint32_t type, std::uint32_t length) {
        std::string h(8, '\0');
        for (int i = 0; i < 4; ++i) {
            h[i] = static_cast<char>((type >> (8 * i)) & 0xFF);
            h[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        }
        return h;
    };
    const std::string connect =
        FrameWriter(FrameType::DdeConnect).String("DOVIVA").String("Dictionary SECRET").Bytes();
    const std::string payload = connect.substr(8);
    std::string longService = FrameWriter(FrameType::DdeConnect).U32(300).Bytes().substr(8) +
                              std::string(300, 'S') +
                              FrameWriter(FrameType::DdeConnect).String("T").Bytes().substr(8);
    struct Case {
        const char* name;
        std::string bytes;
        bool cut;
    };
    // Apart from the first and the cut message, the bytes sent fill the length that the header
    // claims, so the server has a full frame to judge. The first claims more than is sent and the
    // writing side stays open: it has to be refused on its header alone, without waiting for the
    // payload.
    const Case cases[] = {
        {"over the cap", header(16, kernel::kMaxFramePayload + 1) + payload, false},
        {"an unknown type", header(77, static_cast<std::uint32_t>(payload.size())) + payload, false},
        {"a length longer than its fields",
         header(16, static_cast<std::uint32_t>(payload.size() + 4)) + payload + "SECR", false},
        {"a length shorter than its fields",
         header(16, static_cast<std::uint32_t>(payload.size() - 3)) + payload, false},
        {"a string over 255", header(16, static_cast<std::uint32_t>(longService.size())) + longService,
         false},
        {"a cut message", connect.substr(0, connect.size() - 5), true},
        {"an answer where a question belongs", FrameWriter(FrameType::DdeAnswer).U32(1).Bytes(), false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ClosedAfter(socket, c.bytes, c.cut)) << c.name;
    }
    // A good connect, then a transaction of a type nobody offers.
    {
        // The connect is valid, so the server may answer it first. The loop below therefore reads
        // past any answer and stops only at the closing.
        kernel::UniqueFd fd = kernel::ConnectToPeer(socket);
        ASSERT_TRUE(fd);
        const std::string good =
            FrameWriter(FrameType::DdeConnect).String("DOVIVA").String("Dictionary").Bytes();
        ASSERT_TRUE(kernel::SendAll(fd.Get(), good.data(), good.size(), 2000));
        // The item is named SECRET so that the search of standard error at the end covers this
        // message too.
        const std::string bad = FrameWriter(FrameType::DdeTransaction)
                                    .U32(1)
                                    .U32(XTYP_ADVSTART)
                                    .U32(CF_TEXT)
                                    .String("SECRET")
                                    .U32(0)
                                    .Block("")
                                    .Bytes();
        ASSERT_TRUE(kernel::SendAll(fd.Get(), bad.data(), bad.size(), 2000));
        pollfd pfd{fd.Get(), POLLIN, 0};
        char buffer[256];
        bool closed = false;
        while (!closed && ::poll(&pfd, 1, 5000) > 0) {
            closed = ::recv(fd.Get(), buffer, sizeof buffer, 0) <= 0;
        }
        EXPECT_TRUE(closed) << "an unknown transaction type";
    }

    // The server goes on: a proper client is served.
    DWORD inst = 0;
    ASSERT_EQ(DdeInitialize(
                  &inst,
                  [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
                      return static_cast<HDDEDATA>(nullptr);
                  },
                  APPCMD_CLIENTONLY, 0),
              static_cast<UINT>(DMLERR_NO_ERROR));
    HCONV conv = DdeConnect(inst, DdeCreateStringHandle(inst, "DOVIVA", 0),
                            DdeCreateStringHandle(inst, "Dictionary", 0), nullptr);
    ASSERT_NE(conv, nullptr);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, DdeCreateStringHandle(inst, "EXTRACT", 0), CF_TEXT,
                                         XTYP_REQUEST, 5000, nullptr);
    EXPECT_NE(data, nullptr);
    DdeFreeDataHandle(data);
    DdeUninitialize(inst);

    // No bad message reached the callback: two good connects, one good request.
    const std::string log = LogPath("server");
    // The two connects are the hand-made one before the bad transaction and the one from
    // DdeConnect. Connects from the table of bad messages would raise this count.
    EXPECT_EQ(CountLines(log, "cb 1062"), 2);
    EXPECT_EQ(CountLines(log, "cb 20b0"), 1);
    EXPECT_EQ(CountLines(log, "cb 4090"), 0);
    // Every closing was told on standard error, and never with the data.
    const std::string err = ReadFile(ErrPath("server"));
    // Seven messages in the table and the unknown transaction make 8. The lower bound leaves room
    // for other lines that start with a bracket.
    EXPECT_GE(CountLines(ErrPath("server"), "["), 8) << err;
    EXPECT_EQ(err.find("SECRET"), std::string::npos) << err;
}

// Whether the other end closed the connection (without waiting).
bool ClosedByPeer(int fd) {
    // Only an orderly close counts: waiting bytes are read and dropped, and an error leaves the
    // answer false, so the caller has to ask again.
    pollfd pfd{fd, POLLIN, 0};
    char buffer[64];
    return ::poll(&pfd, 1, 0) > 0 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) == 0;
}

// Connections that send nothing, or stop in the middle of a message, are closed after a while:
// more of them than the socket's backlog cannot keep a proper client from being served.
TEST(PeerStall, IdleAndHalfSentConnectionsAreClosedAndAProperClientIsServed) {
    // Server and clients live in this one process, so the test itself must keep the message loop
    // turning; otherwise connections are not taken in and stalled ones are not dropped.
    ASSERT_TRUE(user::ListenForPeers());
    const std::string socket = user::test_hooks::ListeningPath();
    user::test_hooks::SetPeerStallTimeout(std::chrono::milliseconds(300));
    const std::string connect =
        FrameWriter(FrameType::DdeConnect).String("NOSUCH").String("Dictionary").Bytes();
    std::vector<kernel::UniqueFd> stalled;
    for (int i = 0; i < 70; ++i) {
        kernel::UniqueFd fd = kernel::ConnectToPeer(socket);
        ASSERT_TRUE(fd) << "connection " << i;
        if (i % 2 == 1) {  // half a message, then nothing more
            ASSERT_TRUE(kernel::SendAll(fd.Get(), connect.data(), connect.size() / 2, 2000));
        }
        // Kept in the vector because a UniqueFd closes its descriptor when it goes out of scope,
        // and the closing has to come from the server.
        stalled.push_back(std::move(fd));
        automation::PumpMessages();  // the program's loop takes it in
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A closed socket reads 0 each time it is asked, so the flag keeps one connection from being
    // counted down twice.
    std::vector<bool> closed(stalled.size(), false);
    size_t open = stalled.size();
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        MSG msg{};
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the loop's look at its sockets
        for (size_t i = 0; i < stalled.size(); ++i) {
            if (!closed[i] && ClosedByPeer(stalled[i].Get())) {
                closed[i] = true;
                --open;
            }
        }
        ::poll(nullptr, 0, 10);
    }
    EXPECT_EQ(open, 0u) << "connections left open";

    kernel::UniqueFd client = kernel::ConnectToPeer(socket);
    ASSERT_TRUE(client);
    ASSERT_TRUE(kernel::SendAll(client.Get(), connect.data(), connect.size(), 2000));
    kernel::FrameAssembler in;
    kernel::Frame answer;
    const char* why = nullptr;
    const auto answerBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Next asks for more until a whole frame has been fed in. Each round lets the server work
    // first and then takes what it sent without blocking, since a blocking read would stop the
    // very loop that has to answer.
    while (in.Next(&answer, &why) == kernel::FrameAssembler::Result::NeedMore &&
           std::chrono::steady_clock::now() < answerBy) {
        automation::PumpMessages();
        char buffer[256];
        const ssize_t n = ::recv(client.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            in.Feed(buffer, static_cast<size_t>(n));
        }
        ::poll(nullptr, 0, 5);
    }
    EXPECT_EQ(answer.type, FrameType::DdeConnectDone) << "the proper client is answered";
    user::test_hooks::SetPeerStallTimeout(std::chrono::milliseconds(0));
}

TEST_F(BadMessageTest, APeerOfAnotherUserIsRefusedBeforeAnything) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a peer of another user needs the tests to run as root";
    }
    Start("server", "dde-server");
    ASSERT_TRUE(WaitForLine(LogPath("server"), "ready"));
    const std::string socket = kernel::ListPeerSockets(Folder()).at(0).path;
    // Only so that the other user can reach the socket at all; the uid check is the guard.
    std::vector<std::pair<std::string, mode_t>> opened;
    // Climbs from the folder towards /tmp or the root and adds search permission for others on the
    // way, so 0700 becomes 0711. The old modes are noted so that they can be put back.
    for (std::filesystem::path p = Folder(); p.has_relative_path() && p != "/tmp"; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            opened.emplace_back(p.string(), st.st_mode & 07777);
            ::chmod(p.c_str(), (st.st_mode & 07777) | 0711);
        }
    }
    ::chmod(socket.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid would no longer be allowed.
        // The child reports by exit code: 10 no change of user, 11 no connection, 12 an answer
        // came, 0 closed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(10);
        }
        // A plain socket is used because ConnectToPeer would itself turn down a server of another
        // user, and the server's own check would never be reached.
        kernel::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::_exit(11);
        }
        // The message is well formed, so the sender's uid is the only ground for refusal. The
        // server may close before it is sent, and MSG_NOSIGNAL then keeps SIGPIPE from killing the
        // child.
        const std::string hello =
            FrameWriter(FrameType::DdeConnect).String("DOVIVA").String("Dictionary").Bytes();
        (void)!::send(fd.Get(), hello.data(), hello.size(), MSG_NOSIGNAL);
        char buffer[64];
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        ::_exit(n == 0 || n < 0 ? 0 : 12);  // closed without an answer
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const auto& [path, mode] : opened) {
        ::chmod(path.c_str(), mode);
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitForLine(ErrPath("server"), "[peers] refused a connection from user 65534"));
    EXPECT_EQ(CountLines(LogPath("server"), "cb"), 0);
}

}  // namespace
}  // namespace tq::test

// Links to other processes of ours, read inside the message loop. See peer_link.h.

#include "platform/user/peer_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/user/message_queue.h"

namespace tq::user {

using kernel::Frame;
using kernel::FrameAssembler;

namespace {

// How long a peer may take to read what we write before it counts as gone.
constexpr int kSendTimeoutMs = 5000;
// Reads per wake-up, so that one busy peer cannot hold the loop.
constexpr int kReadsPerWake = 16;
// How long an arriving connection may owe a message: a peer of ours sends each one at once.
constexpr std::chrono::milliseconds kStallTimeout{15000};

// The process-wide state. `tried` stays set after a failed start, so listening is attempted once;
// `awake` is kept even before there is a listener; `links` holds the strong references that keep
// attached links alive.
struct PeerState {
    bool tried = false;
    bool listening = false;
    kernel::UniqueFd listener;
    std::string path;
    pid_t owner = 0;
    int source = 0;
    bool awake = false;
    std::map<kernel::FrameType, PeerService> services;
    std::vector<PeerLinkPtr> links;
    std::chrono::milliseconds stallTimeout = kStallTimeout;
};

PeerState& State() {
    // Never destroyed: links may still be closed by static objects at exit.
    static auto* state = new PeerState;
    return *state;
}

void RemoveOwnSocket() {
    PeerState& s = State();
    // A forked child that exits must not take its parent's socket with it.
    if (s.listening && s.owner == ::getpid()) {
        ::unlink(s.path.c_str());
    }
}

}  // namespace

// Carries a link through the loop: Attach registers its descriptor, a wake-up runs Read, Read
// feeds the assembler and calls Deliver for whole messages, and WatchStall judges the link once
// the socket is drained.
struct LinkAccess {
    static void Attach(const PeerLinkPtr& link, bool keepsLoopAwake, bool arrived = false) {
        // The callback holds the link weakly, so the wait source does not keep it alive; the
        // locked pointer then holds it through Read, even when Close drops it from the list.
        std::weak_ptr<PeerLink> weak = link;
        link->keepsLoopAwake_ = keepsLoopAwake;
        link->source_ = AddWaitSource(
            link->fd_.Get(),
            [weak] {
                if (PeerLinkPtr l = weak.lock()) {
                    Read(l);
                }
            },
            {}, keepsLoopAwake);
        State().links.push_back(link);
        if (arrived) {
            link->arrived_ = true;
            link->owesSince_ = std::chrono::steady_clock::now();
            WatchStall(link);
        }
    }

    // An arriving connection owes a whole message until a service has taken it over, and
    // the rest of any message it has begun; one that owes it too long is closed.
    static void WatchStall(const PeerLinkPtr& link) {
        if (!link->IsOpen() || !link->arrived_) {
            return;
        }
        // Taken over and between messages, the link owes nothing and may stay idle without limit.
        if (link->onFrame && !link->in_.HasPartial()) {
            SetWaitSourceDeadline(link->source_, std::chrono::steady_clock::time_point::max());
            return;
        }
        // Counted from owesSince_, which further pieces of the same message do not move. With the
        // default 15000 ms, a message begun at second 2 must be whole by second 17, however
        // steadily its bytes trickle in.
        const auto due = link->owesSince_ + State().stallTimeout;
        if (std::chrono::steady_clock::now() >= due) {
            std::fprintf(stderr, "[peers] closed a connection that sent %s for %lld ms\n",
                         link->in_.HasPartial() ? "half a message and nothing more" : "nothing",
                         static_cast<long long>(State().stallTimeout.count()));
            link->Close();
            return;
        }
        SetWaitSourceDeadline(link->source_, due);
    }

    static void Deliver(const PeerLinkPtr& link) {
        // A handler or service may close the link, so it is checked again before the next buffered
        // message.
        while (link->IsOpen()) {
            Frame frame;
            const char* why = nullptr;
            const FrameAssembler::Result r = link->in_.Next(&frame, &why);
            if (r == FrameAssembler::Result::NeedMore) {
                return;
            }
            if (r == FrameAssembler::Result::Bad) {
                std::fprintf(stderr, "[peers] closed a connection that sent %s\n", why);
                link->Close();
                return;
            }
            link->owesSince_ = std::chrono::steady_clock::now();
            if (link->onFrame) {
                // Called through a copy, because a handler that closes the link clears onFrame and
                // would destroy the function while it runs.
                auto handler = link->onFrame;
                handler(frame);
                continue;
            }
            // Reached as long as onFrame is empty: a service that takes the link over must set it,
            // or the next message is looked up here by type again.
            auto it = State().services.find(frame.type);
            if (it == State().services.end() && frame.type == kernel::FrameType::DdeConnect) {
                // A process without DDE refuses a conversation as one without the service does.
                link->Send(kernel::FrameWriter(kernel::FrameType::DdeConnectDone).U32(0));
                link->Close();
                return;
            }
            if (it == State().services.end()) {
                std::fprintf(stderr, "[peers] closed a connection that opened with an unexpected message\n");
                link->Close();
                return;
            }
            // A copy for the same reason: the service may register another one for its type while
            // it runs.
            auto service = it->second;
            service(link, frame);
        }
    }

    static void Read(const PeerLinkPtr& link) {
        char buffer[64 * 1024];
        // At most 16 reads of 64 KiB, so 1 MiB, are taken in one wake-up.
        for (int i = 0; i < kReadsPerWake && link->IsOpen(); ++i) {
            const ssize_t n = ::recv(link->fd_.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                // Must be asked before Feed, which would make the new bytes themselves count as a
                // partial message.
                if (!link->in_.HasPartial() && link->onFrame) {
                    link->owesSince_ = std::chrono::steady_clock::now();  // a new message begins
                }
                link->in_.Feed(buffer, static_cast<std::size_t>(n));
                Deliver(link);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                WatchStall(link);
                return;
            }
            // The peer's end or a read error leads here. Whole messages that came before were
            // already delivered, since Deliver follows each successful read.
            if (link->in_.HasPartial()) {
                std::fprintf(stderr, "[peers] a connection ended in the middle of a message\n");
            }
            link->Close();
            return;
        }
    }
};

// A failed send may have left half a message in the stream, so the link cannot be used again.
// Close runs onClosed before this returns false; callers must be ready for that.
bool PeerLink::Send(const kernel::FrameWriter& message) {
    if (!IsOpen()) {
        return false;
    }
    const std::string bytes = message.Bytes();
    if (!kernel::SendAll(fd_.Get(), bytes.data(), bytes.size(), kSendTimeoutMs)) {
        Close();
        return false;
    }
    return true;
}

void PeerLink::Close() {
    if (!IsOpen()) {
        return;
    }
    // The source goes before the descriptor is closed, as the system may give the same number to
    // the next file opened.
    RemoveWaitSource(source_);
    fd_.Reset();
    auto& links = State().links;
    PeerLinkPtr keep;  // this link lives to the end of the call
    auto it =
        std::find_if(links.begin(), links.end(), [this](const PeerLinkPtr& l) { return l.get() == this; });
    if (it != links.end()) {
        keep = std::move(*it);
        links.erase(it);
    }
    // Dropping the handler also frees what it captured, which may include a reference to this
    // link.
    onFrame = nullptr;
    // Moved to a local first, so the callback runs once and may itself touch onClosed; a Close
    // from inside it returns at once, the descriptor being gone already.
    if (auto closed = std::move(onClosed)) {
        onClosed = nullptr;
        closed();
    }
}

bool ListenForPeers() {
    PeerState& s = State();
    if (s.tried) {
        return s.listening;
    }
    // Set before anything can fail, so later calls return the first outcome instead of trying
    // again.
    s.tried = true;
    const std::string folder = kernel::PeerFolder();
    if (folder.empty()) {
        return false;
    }
    s.listener = kernel::ListenInFolder(folder, &s.path);
    if (!s.listener) {
        return false;
    }
    s.listening = true;
    s.owner = ::getpid();
    std::atexit(RemoveOwnSocket);
    s.source = AddWaitSource(
        s.listener.Get(),
        [] {
            // Takes up to 16 waiting connections per wake-up and stops early when AcceptPeer has
            // none to give.
            for (int i = 0; i < kReadsPerWake; ++i) {
                kernel::UniqueFd fd = kernel::AcceptPeer(State().listener.Get());
                if (!fd) {
                    return;
                }
                LinkAccess::Attach(std::make_shared<PeerLink>(std::move(fd)), true, true);
            }
        },
        {}, s.awake);
    return true;
}

void SetListenerKeepsLoopAwake(bool awake) {
    PeerState& s = State();
    // Kept even when not listening yet: ListenForPeers passes it on when it adds the listener's
    // source.
    s.awake = awake;
    if (s.listening) {
        SetWaitSourceKeepsLoopAwake(s.source, awake);
    }
}

void RegisterPeerService(kernel::FrameType type, PeerService service) {
    State().services[type] = std::move(service);
}

PeerLinkPtr OpenPeerLink(const std::string& path) {
    kernel::UniqueFd fd = kernel::ConnectToPeer(path);
    if (!fd) {
        return nullptr;
    }
    auto link = std::make_shared<PeerLink>(std::move(fd));
    // Not marked as arrived, so no stall limit applies. The caller should set onFrame before the
    // loop runs again, or an incoming message is looked up among the services.
    LinkAccess::Attach(link, true);
    return link;
}

AskResult AskPeer(const std::string& path, const kernel::FrameWriter& question, kernel::FrameType answerType,
                  int timeoutMs, kernel::Frame* answer) {
    using Clock = std::chrono::steady_clock;
    kernel::UniqueFd fd = kernel::ConnectToPeer(path);
    if (!fd) {
        return AskResult::Unreachable;
    }
    const std::string bytes = question.Bytes();
    if (!kernel::SendAll(fd.Get(), bytes.data(), bytes.size(), timeoutMs)) {
        return AskResult::Unreachable;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    FrameAssembler in;
    char buffer[4096];
    for (;;) {
        const char* why = nullptr;
        // Tried before waiting, so an answer that came in several pieces is taken as soon as its
        // last piece is fed.
        switch (in.Next(answer, &why)) {
            case FrameAssembler::Result::Ready:
                // A message of another type is still left in *answer, so only Answered makes its
                // content the reply.
                return answer->type == answerType ? AskResult::Answered : AskResult::NoAnswer;
            case FrameAssembler::Result::Bad:
                std::fprintf(stderr, "[peers] %s answered with %s\n", path.c_str(), why);
                return AskResult::NoAnswer;
            case FrameAssembler::Result::NeedMore:
                break;
        }
        // Worked out anew each round, so pieces do not extend the wait: with 1000 ms and a first
        // piece after 300, the next poll gets at most 700.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd.Get(), POLLIN, 0};
        if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) {
            return AskResult::NoAnswer;
        }
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {
            // A peer that closes without an answer has gone since we connected.
            return AskResult::Unreachable;
        }
        if (n > 0) {
            in.Feed(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR && errno != EAGAIN) {
            return AskResult::Unreachable;
        }
    }
}

namespace test_hooks {
std::string ListeningPath() {
    return State().listening ? State().path : std::string();
}
void SetPeerStallTimeout(std::chrono::milliseconds timeout) {
    // Zero or a negative value brings back the default of 15000 ms. Links already attached follow
    // the new value at their next WatchStall.
    State().stallTimeout = timeout.count() > 0 ? timeout : kStallTimeout;
}
}  // namespace test_hooks

}  // namespace tq::user

// Links to the user's other processes of ours. Each process listens on one socket in the
// private socket folder (from its first top-level window or DDE instance on); the
// connections that arrive there, and the ones it opens itself, are read inside the
// message loop. The first message of an arriving connection goes to the service
// registered for its type, which may take the link over for the rest of it. A link that
// sends anything malformed is closed with a line on standard error (never its data);
// every other link goes on. An arriving connection that sends nothing for a while, before a
// service has taken it over or in the middle of a message, is closed too, so that idle
// connections cannot pile up and block the others.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/kernel/peer_frame.h"
#include "platform/kernel/peer_socket.h"

namespace tq::user {

class PeerLink {
public:
    explicit PeerLink(kernel::UniqueFd fd) : fd_(std::move(fd)) {}
    // False (and the link closed) when the peer is gone or does not read.
    bool Send(const kernel::FrameWriter& message);
    void Close();
    bool IsOpen() const { return static_cast<bool>(fd_); }

    // What arrives: each whole message, then, once, the end of the link.
    std::function<void(const kernel::Frame&)> onFrame;
    std::function<void()> onClosed;

private:
    friend struct LinkAccess;
    kernel::UniqueFd fd_;
    int source_ = 0;
    bool keepsLoopAwake_ = true;
    bool arrived_ = false;  // accepted from our socket, not opened by us
    // From when an arrived connection owes its next whole message.
    std::chrono::steady_clock::time_point owesSince_{};
    kernel::FrameAssembler in_;
};
using PeerLinkPtr = std::shared_ptr<PeerLink>;

// Starts listening, once per process; false when this process cannot be reached (no
// usable folder: the reason was told on standard error).
bool ListenForPeers();

// Whether the listening socket keeps an idle message loop waiting: yes while this
// process offers a DDE service, else an idle headless loop is reported as idle.
void SetListenerKeepsLoopAwake(bool awake);

// Takes the first message of arriving connections of one type.
using PeerService = std::function<void(const PeerLinkPtr&, const kernel::Frame&)>;
void RegisterPeerService(kernel::FrameType type, PeerService service);

// A link to a peer's socket, read in the message loop; null when it cannot be reached.
PeerLinkPtr OpenPeerLink(const std::string& path);

// One question and its answer over a connection of its own, without running the loop:
// nothing is dispatched meanwhile. Empty when the peer cannot be reached, closes, answers
// anything else or not within timeoutMs.
enum class AskResult { Answered, Unreachable, NoAnswer };
AskResult AskPeer(const std::string& path, const kernel::FrameWriter& question, kernel::FrameType answerType,
                  int timeoutMs, kernel::Frame* answer);

namespace test_hooks {
// The socket this process listens on, empty when it does not.
std::string ListeningPath();
// How long an arriving connection may send nothing (the default when zero).
void SetPeerStallTimeout(std::chrono::milliseconds timeout);
}  // namespace test_hooks

}  // namespace tq::user

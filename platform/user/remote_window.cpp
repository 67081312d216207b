// Windows of other processes of ours: finding them, calling on them, and answering their
// calls on ours. See remote_window.h.

#include "platform/user/remote_window.h"

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <utility>

#include "platform/kernel/handles.h"
#include "platform/kernel/system.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/peer_link.h"
#include "platform/user/window_internal.h"

namespace tq::user {

using kernel::Frame;
using kernel::FrameReader;
using kernel::FrameType;
using kernel::FrameWriter;

namespace {

// What a remote handle stands for: enough to reach the owning process again. Nothing about the
// window's state is kept, so CallRemoteWindow asks afresh each time.
struct RemoteWindow {
    pid_t pid;
    std::string path;
    std::uint64_t remote;  // the handle in its own process
};

constexpr kernel::HandleTable<RemoteWindow> kRemoteWindows(kernel::HandleKind::RemoteWindow);

// Bits of a search's flags word, saying which filters the caller gave, so that a null class or
// title becomes null again on the answering side. A search by title alone sends 2, one by both
// sends 3.
constexpr std::uint32_t kHasClass = 1;
constexpr std::uint32_t kHasTitle = 2;

// One handle per window, so that finding a window twice gives the same value.
std::map<std::pair<pid_t, std::uint64_t>, std::uintptr_t>& Known() {
    // Never deleted, so the map stays usable while other statics are destroyed at exit.
    static auto* known = new std::map<std::pair<pid_t, std::uint64_t>, std::uintptr_t>;
    return *known;
}

// Reuses the handle recorded for this process and remote value as long as the table still knows
// it; a stale record is overwritten by the new handle. When the table gives 0, nothing is recorded
// and the caller gets null.
HWND HandleFor(const kernel::PeerSocket& peer, std::uint64_t remote) {
    auto& known = Known();
    auto it = known.find({peer.pid, remote});
    if (it != known.end() && kRemoteWindows.Get(it->second) != nullptr) {
        return reinterpret_cast<HWND>(it->second);
    }
    const std::uintptr_t h =
        kRemoteWindows.Add(std::make_shared<RemoteWindow>(RemoteWindow{peer.pid, peer.path, remote}));
    if (h != 0) {
        known[{peer.pid, remote}] = h;
    }
    return reinterpret_cast<HWND>(h);
}

// Drops the table entry and the map record together. The map key comes from the removed object, so
// a second call for the same handle changes nothing.
void Forget(HWND hwnd) {
    if (auto gone = kRemoteWindows.Remove(hwnd)) {
        Known().erase({gone->pid, gone->remote});
    }
}

// ---- the answering side ----

Window* OurTopLevel(std::uint64_t value) {
    // The number came from another process, so it is looked up as a handle before use. Child
    // windows, the desktop and windows being destroyed all count as absent.
    Window* w = Get(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)));
    return w != nullptr && IsTopLevel(w) && !w->destroying ? w : nullptr;
}

LONG_PTR Perform(HWND h, RemoteCall call, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    switch (call) {
        case RemoteCall::IsWindow:
            // AnswerWindowCall has already found the window, so getting here is the answer.
            return TRUE;
        case RemoteCall::IsIconic:
            return IsIconic(h);
        case RemoteCall::IsZoomed:
            return IsZoomed(h);
        case RemoteCall::IsVisible:
            return IsWindowVisible(h);
        case RemoteCall::OpenIcon:
            return OpenIcon(h);
        case RemoteCall::Show:
            // The value is unsigned, so the one comparison also turns away a negative command,
            // which arrives as a huge number.
            return a <= SW_FORCEMINIMIZE ? ShowWindow(h, static_cast<int>(a)) : FALSE;
        case RemoteCall::BringToTop:
            // Another process bringing a window forward means the user is to work in it.
            return SetForegroundWindow(h);
        case RemoteCall::Update:
            return UpdateWindow(h);
        case RemoteCall::Post:
            // Checked at the receiving end, whatever the sender let through.
            if (a != WM_COMMAND && a != WM_CLOSE) {
                return FALSE;
            }
            return PostMessage(h, static_cast<UINT>(a), static_cast<WPARAM>(b), static_cast<LPARAM>(c));
    }
    return FALSE;
}

// Reads the fields in the order FindRemoteWindow writes them and tests the reader once, after the
// last. It must search with FindWindowEx: FindWindow would ask the peers in turn, and a failed
// search could bounce between processes.
void AnswerFindWindow(const PeerLinkPtr& link, const Frame& frame) {
    FrameReader in(frame.payload);
    const std::uint32_t flags = in.U32();
    const std::string className = in.String();
    const std::string title = in.String();
    if (!in.Ok()) {
        std::fprintf(stderr, "[peers] closed a connection that sent a bad window search: %s\n", in.Error());
        link->Close();
        return;
    }
    HWND found = FindWindowEx(nullptr, nullptr, (flags & kHasClass) != 0 ? className.c_str() : nullptr,
                              (flags & kHasTitle) != 0 ? title.c_str() : nullptr);
    // No match travels as 0, which makes the asker go on to its next peer.
    link->Send(FrameWriter(FrameType::WindowFound).U64(reinterpret_cast<std::uintptr_t>(found)));
}

// The reply starts with 1 or 0 for whether the window exists. Without it a plain FALSE from a
// living window would look like a dead one, and the asker would throw its handle away.
void AnswerWindowCall(const PeerLinkPtr& link, const Frame& frame) {
    FrameReader in(frame.payload);
    const std::uint64_t handle = in.U64();
    const auto call = static_cast<RemoteCall>(in.U32());
    const std::uint64_t a = in.U64();
    const std::uint64_t b = in.U64();
    const std::uint64_t c = in.U64();
    if (!in.Ok()) {
        std::fprintf(stderr, "[peers] closed a connection that sent a bad window call: %s\n", in.Error());
        link->Close();
        return;
    }
    Window* w = OurTopLevel(handle);
    // Perform may end up destroying the window; afterwards w is only compared with null, never
    // followed.
    const LONG_PTR result = w != nullptr ? Perform(w->handle, call, a, b, c) : 0;
    link->Send(FrameWriter(FrameType::WindowCallDone)
                   .U32(w != nullptr ? 1 : 0)
                   .U64(static_cast<std::uint64_t>(result)));
}

}  // namespace

bool IsRemoteWindow(HWND hwnd) {
    return kRemoteWindows.Get(hwnd) != nullptr;
}

// Asks the peers one after another and stops at the first that reports a window. Each may use up
// the whole timeout, so three silent peers can hold the caller for about 6 seconds.
HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName) {
    if (className != nullptr && IS_INTRESOURCE(className)) {
        return nullptr;  // a class atom means nothing in another process
    }
    const std::string folder = kernel::PeerFolder();
    if (folder.empty()) {
        return nullptr;
    }
    FrameWriter question(FrameType::FindWindow);
    question.U32((className != nullptr ? kHasClass : 0) | (windowName != nullptr ? kHasTitle : 0))
        .String(className != nullptr ? className : "")
        .String(windowName != nullptr ? windowName : "");
    for (const kernel::PeerSocket& peer : kernel::ListPeerSockets(folder)) {
        Frame answer;
        if (AskPeer(peer.path, question, FrameType::WindowFound, kRemoteCallTimeoutMs, &answer) !=
            AskResult::Answered) {
            continue;
        }
        FrameReader in(answer.payload);
        const std::uint64_t remote = in.U64();
        if (in.Ok() && remote != 0) {
            return HandleFor(peer, remote);
        }
    }
    return nullptr;
}

// An unreachable process or a window reported missing drops the handle and sets error 1400.
// Silence and a malformed reply return 0 but keep the handle, so a busy process can still be asked
// later.
LONG_PTR CallRemoteWindow(HWND hwnd, RemoteCall call, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    auto target = kRemoteWindows.Find(hwnd);
    if (!target) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return 0;
    }
    FrameWriter question(FrameType::WindowCall);
    question.U64(target->remote).U32(static_cast<std::uint32_t>(call)).U64(a).U64(b).U64(c);
    Frame answer;
    switch (AskPeer(target->path, question, FrameType::WindowCallDone, kRemoteCallTimeoutMs, &answer)) {
        case AskResult::Unreachable:
            Forget(hwnd);
            SetLastError(1400);
            return 0;
        case AskResult::NoAnswer:
            return 0;
        case AskResult::Answered:
            break;
    }
    FrameReader in(answer.payload);
    const std::uint32_t exists = in.U32();
    const std::uint64_t result = in.U64();
    if (!in.Ok()) {
        return 0;
    }
    if (exists == 0) {
        Forget(hwnd);
        SetLastError(1400);
        return 0;
    }
    return static_cast<LONG_PTR>(result);
}

// CreateWindowEx calls this for each top-level window; only the first call acts. The handlers are
// registered before listening starts, so an early question finds them in place.
void ServeWindowsToPeers() {
    static bool serving = false;
    if (serving) {
        return;
    }
    serving = true;
    RegisterPeerService(FrameType::FindWindow, AnswerFindWindow);
    RegisterPeerService(FrameType::WindowCall, AnswerWindowCall);
    ListenForPeers();
}

}  // namespace tq::user

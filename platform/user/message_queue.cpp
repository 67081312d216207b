// The process's message queue: posted and input messages, sending, timers, message
// filter hooks and the wait sources the loop sleeps on. With nothing queued, GetMessage sleeps
// in poll until the next timer is due or a source is readable, so an idle program costs no
// processor time.

#include "platform/user/message_queue.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "platform/kernel/handles.h"
#include "platform/kernel/out_of_memory.h"
#include "platform/user/automation.h"
#include "platform/user/input.h"
#include "platform/user/remote_window.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

using namespace tq::user;
using Clock = std::chrono::steady_clock;

namespace {

// A timer is identified by hwnd and id together. No WM_TIMER waits in the queue: Fetch makes one
// when due has passed, so a late timer yields one message, not a backlog.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    Clock::time_point due;
    TIMERPROC proc;
    // Creation number that decides between timers due at the same instant.
    std::uint64_t order;
};

// A descriptor the loop polls. beforeWait runs ahead of every poll, even one that does not block;
// onReady runs when the descriptor is readable, closed or in error. The descriptor itself is never
// closed here.
struct WaitSource {
    int id;
    int fd;
    std::function<void()> onReady;
    std::function<void()> beforeWait;
    // Whether this source alone justifies waiting without a time limit. If no source says so and
    // no timer or deadline is set, GetMessage ends the loop.
    bool keepsLoopAwake;
    // onReady also runs once this time has come, readable or not (max: never).
    Clock::time_point deadline = Clock::time_point::max();
};

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
};

struct Queue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    // WM_QUIT is a flag, not a queue entry, so posted and input messages already waiting are
    // delivered first.
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    UINT_PTR nextThreadTimerId = 0x7FFE0000;
    std::vector<WaitSource> sources;
    int nextSourceId = 1;
    std::vector<Hook> hooks;  // newest first
    DWORD lastTime = 0;
    POINT lastPos{};
    // The message clock counts from the queue's first use.
    Clock::time_point start = Clock::now();
};

Queue& Q() {
    static Queue q;
    return q;
}

// Null accepts everything, -1 only messages without a window, and a window accepts its own
// messages and those of its children.
bool MatchesWindow(HWND filter, HWND target) {
    if (filter == nullptr) {
        return true;
    }
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        return target == nullptr;
    }
    return target == filter || IsChild(filter, target);
}

bool MatchesRange(UINT min, UINT max, UINT msg) {
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

// Time and cursor position are those of the moment of posting, or of retrieval for the quit, paint
// and timer messages that Fetch makes up.
MSG Stamp(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, msg, wParam, lParam, MessageClock(), {}};
    GetCursorPos(&m.pt);
    return m;
}

// Takes the oldest match and leaves the messages it skips in their order.
bool TakeFrom(std::deque<MSG>& q, LPMSG out, HWND hwnd, UINT min, UINT max, bool remove) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (MatchesWindow(hwnd, it->hwnd) && MatchesRange(min, max, it->message)) {
            *out = *it;
            if (remove) {
                q.erase(it);
            }
            return true;
        }
    }
    return false;
}

// Picks the timer overdue the longest, so a short interval cannot starve the others. The pointer
// is into the timer list and lasts only until that list changes.
Timer* DueTimer(HWND hwnd, Clock::time_point now) {
    Timer* best = nullptr;
    for (Timer& t : Q().timers) {
        if (t.due <= now && MatchesWindow(hwnd, t.hwnd) &&
            (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order))) {
            best = &t;
        }
    }
    return best;
}

// Runs the beforeWait callbacks, polls every source for up to timeoutMs (0: no wait, -1: no
// limit), then runs onReady of those that are ready or past their deadline. Callbacks may queue
// messages and change the source list, so nothing here holds a reference to a source across a
// callback.
void PollSources(int timeoutMs) {
    auto& q = Q();
    std::vector<std::function<void()>> settle;
    for (auto& s : q.sources) {
        if (s.beforeWait) {
            settle.push_back(s.beforeWait);  // a callback may add or remove sources
        }
    }
    if (!settle.empty()) {
        const size_t queued = q.posted.size() + q.input.size();
        // Only a paint request that appears during settling cuts the wait short. One already
        // pending was left by a Fetch whose filter did not want it; counting it would make every
        // wait return at once and spin.
        const bool paintBefore = timeoutMs != 0 && FindWindowToPaint(nullptr) != nullptr;
        for (auto& f : settle) {
            f();
        }
        // What the settling brought in (input read earlier, a resize to repaint) must not
        // wait for the next timer.
        if (timeoutMs != 0 && (q.posted.size() + q.input.size() != queued || q.quitPending ||
                               (!paintBefore && FindWindowToPaint(nullptr) != nullptr))) {
            // For example, a callback that moves one key press into the input queue turns a 5000
            // ms wait into 0, and the next Fetch delivers the key.
            timeoutMs = 0;
        }
    }
    if (q.sources.empty()) {
        if (timeoutMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        }
        return;
    }
    std::vector<pollfd> fds;
    fds.reserve(q.sources.size());
    for (auto& s : q.sources) {
        fds.push_back(pollfd{s.fd, POLLIN, 0});
    }
    // An interrupted or failed poll gives -1; the results are then ignored, deadlines are still
    // honoured, and the callers simply try again.
    int n = poll(fds.data(), fds.size(), timeoutMs);
    std::vector<int> ready;
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < fds.size(); ++i) {
        // The indexes of fds and sources still agree, because no callback has run since fds was
        // filled.
        WaitSource& s = q.sources[i];
        if ((n > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) || s.deadline <= now) {
            // A deadline fires once. It is also cleared when the descriptor became readable first,
            // so onReady has to set a new one if it needs it.
            s.deadline = Clock::time_point::max();
            ready.push_back(s.id);
        }
    }
    for (int id : ready) {
        // Looked up again by id, since an earlier callback in this round may have removed the
        // source.
        auto it = std::find_if(q.sources.begin(), q.sources.end(),
                               [id](const WaitSource& s) { return s.id == id; });
        if (it != q.sources.end()) {
            auto callback = it->onReady;  // the callback may remove its own source
            callback();
        }
    }
}

// Finds the next message in fixed order: posted, input, quit, paint, timer. The sources are polled
// first without waiting, so fresh input is seen even when the program never blocks.
bool Fetch(LPMSG out, HWND hwnd, UINT min, UINT max, bool remove) {
    auto& q = Q();
    PollSources(0);
    if (TakeFrom(q.posted, out, hwnd, min, max, remove) || TakeFrom(q.input, out, hwnd, min, max, remove)) {
        return true;
    }
    // Neither the window nor the range filter applies to WM_QUIT, so a loop that reads only some
    // messages still learns of it.
    if (q.quitPending) {
        *out = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove) {
            q.quitPending = false;
        }
        return true;
    }
    // Nothing is removed for WM_PAINT: it comes back as long as FindWindowToPaint still names a
    // window.
    if (MatchesRange(min, max, WM_PAINT)) {
        if (HWND target = FindWindowToPaint(hwnd)) {
            *out = Stamp(target, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (MatchesRange(min, max, WM_TIMER)) {
        auto now = Clock::now();
        if (Timer* t = DueTimer(hwnd, now)) {
            *out = Stamp(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
            if (remove) {
                // Counted from now, not from the missed time: a 100 ms timer due at 1000 but taken
                // at 1350 is next due at 1450. Merely peeking leaves it due.
                t->due = now + std::chrono::milliseconds(t->interval);
            }
            return true;
        }
    }
    return false;
}

// For messages taken off the queue only; a peek without PM_REMOVE must not change what
// GetMessageTime and GetMessagePos report.
void Retrieved(const MSG& m) {
    auto& q = Q();
    q.lastTime = m.time;
    q.lastPos = m.pt;
    NoteRetrievedInput(m);
}

// Blocks until a timer is due or a source is readable; false when nothing can ever come.
bool WaitForSomething(HWND hwnd) {
    auto& q = Q();
    const Clock::time_point* next = nullptr;
    for (const Timer& t : q.timers) {
        // Timers the caller's window filter rejects do not count. Fetch would not deliver them,
        // and a due one would make every wait zero long.
        if (MatchesWindow(hwnd, t.hwnd) && (next == nullptr || t.due < *next)) {
            next = &t.due;
        }
    }
    for (const WaitSource& s : q.sources) {
        if (s.deadline != Clock::time_point::max() && (next == nullptr || s.deadline < *next)) {
            next = &s.deadline;
        }
    }
    const bool awake =
        std::any_of(q.sources.begin(), q.sources.end(), [](const WaitSource& s) { return s.keepsLoopAwake; });
    if (next == nullptr && !awake) {
        return false;
    }
    int timeoutMs = -1;
    if (next != nullptr) {
        // Rounded up, so that 0.4 ms left becomes 1 and not a string of zero-length polls. The
        // one-minute cap only causes an extra pass through the caller's loop. next points into the
        // lists, so it is read before PollSources can change them.
        auto delta = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        timeoutMs = static_cast<int>(std::clamp<long long>(delta, 0, 60000));
    }
    PollSources(timeoutMs);
    return true;
}

}  // namespace

namespace tq::user {

// Wraps to 0 after 2^32 ms, about 49.7 days; compare times by unsigned subtraction.
DWORD MessageClock() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Q().start).count());
}

// Queued as it stands: the caller fills in the time and position, unlike posted messages, which
// Stamp fills.
void PostInputMessage(const MSG& msg) {
    Q().input.push_back(msg);
}

bool InputQueued() {
    return !Q().input.empty();
}

// Drops only what is addressed to this very window; messages for its children and those without a
// window stay.
void OnWindowDestroyedQueue(HWND hwnd) {
    auto& q = Q();
    auto dead = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), dead), q.posted.end());
    q.input.erase(std::remove_if(q.input.begin(), q.input.end(), dead), q.input.end());
}

void OnWindowDestroyedTimers(HWND hwnd) {
    auto& t = Q().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

}  // namespace tq::user

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) {
        return -1;
    }
    for (;;) {
        // WaitForSomething only says that waking is worthwhile, so every wake-up is followed by a
        // new search. It may well find nothing the filter accepts.
        if (Fetch(msg, hwnd, filterMin, filterMax, true)) {
            Retrieved(*msg);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (!WaitForSomething(hwnd)) {
            // Headless, with no timer and no input source: nothing can ever arrive, so the
            // loop ends rather than hang.
            tq::automation::ReportFailure(
                "GetMessage would wait forever: the queue is empty and no timer or input source is left");
            *msg = Stamp(nullptr, WM_QUIT, 0, 0);
            return FALSE;
        }
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    if (!Fetch(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        return FALSE;
    }
    if ((removeFlags & PM_REMOVE) != 0) {
        Retrieved(*msg);
    }
    return TRUE;
}

BOOL WaitMessage() {
    MSG m{};
    // Looks without removing, so the message that ended the wait is still there for the caller's
    // GetMessage.
    while (!Fetch(&m, nullptr, 0, 0, false)) {
        if (!WaitForSomething(nullptr)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        MSG m{nullptr, msg, wParam, lParam, 0, {}};
        // Each window gets its own posted copy through the normal path, and a failure for one does
        // not stop the rest.
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                auto* b = reinterpret_cast<const MSG*>(p);
                PostMessage(h, b->message, b->wParam, b->lParam);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&m));
        return TRUE;
    }
    if (IsRemoteWindow(hwnd)) {
        if (msg != WM_COMMAND && msg != WM_CLOSE) {
            SetLastErrorCode(5);  // ERROR_ACCESS_DENIED: nothing else means the same in another process
            return FALSE;
        }
        return CallRemoteWindow(hwnd, RemoteCall::Post, msg, wParam, static_cast<std::uint64_t>(lParam)) != 0
                   ? TRUE
                   : FALSE;
    }
    if (hwnd != nullptr && Get(hwnd) == nullptr) {
        SetLastErrorCode(1400);
        return FALSE;
    }
    Q().posted.push_back(Stamp(hwnd, msg, wParam, lParam));
    return TRUE;
}

// There is one queue, so the thread id is ignored. The message has no window and DispatchMessage
// drops it; the loop itself must act on it.
BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
    Q().posted.push_back(Stamp(nullptr, msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Handles are collected before anything is sent, because a window procedure may create or
        // destroy windows during the enumeration. One that is gone by its turn fails the lookup in
        // the nested call.
        std::vector<HWND> all;
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
        for (HWND h : all) {
            SendMessage(h, msg, wParam, lParam);
        }
        return 0;
    }
    Window* w = Get(hwnd);
    if (w == nullptr || w->proc == nullptr) {
        // A window of another process takes no sent message: its arguments may point here.
        SetLastErrorCode(IsRemoteWindow(hwnd) ? 5 : 1400);
        return 0;
    }
    // Copied so that w is not read once the procedure runs, as that may destroy the window.
    const WNDPROC proc = w->proc;
    return tq::CallOrOutOfMemory([&] { return proc(hwnd, msg, wParam, lParam); }, LRESULT{0});
}

void PostQuitMessage(int exitCode) {
    // A second call before the quit message is retrieved replaces the exit code.
    Q().quitPending = true;
    Q().quitCode = exitCode;
}

// True for any key press, whether or not it yields a character. The characters keep the key's
// lParam.
BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    // Posted, the character comes before any later input: posted messages outrank input.
    UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    std::string typed;
    if (TakeKeyChars(*msg, &typed)) {
        for (char c : typed) {
            // Through BYTE, a character above 127 stays in range: 0xE9 becomes 233, where a signed
            // char would be extended to a huge WPARAM.
            Q().posted.push_back(Stamp(msg->hwnd, charMsg, static_cast<BYTE>(c), msg->lParam));
        }
        return TRUE;
    }
    WPARAM ch = 0;
    if (!CharForKey(static_cast<UINT>(msg->wParam), &ch)) {
        return TRUE;
    }
    Q().posted.push_back(Stamp(msg->hwnd, charMsg, ch, msg->lParam));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a live timer's own procedure is called: a posted WM_TIMER cannot name code.
        for (const Timer& t : Q().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
                // Copied because the procedure may kill or set timers and so move the list. The
                // loop returns right after the call and never resumes over a changed list.
                TIMERPROC proc = t.proc;
                return tq::CallOrOutOfMemory(
                    [&] {
                        proc(msg->hwnd, WM_TIMER, msg->wParam, MessageClock());
                        return LRESULT{0};
                    },
                    LRESULT{0});
            }
        }
        // The timer was killed or given another procedure after its message was retrieved, so the
        // message is dropped.
        return 0;
    }
    if (msg->hwnd == nullptr) {
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetQueueStatus(UINT flags) {
    auto& q = Q();
    DWORD status = 0;
    // A pending quit counts as a posted message, so a loop that checks here before reading will
    // find it.
    if (!q.posted.empty() || q.quitPending) {
        status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    for (const MSG& m : q.input) {
        status |= m.message == WM_MOUSEMOVE                                   ? QS_MOUSEMOVE
                  : (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ? QS_MOUSEBUTTON
                                                                              : QS_KEY;
    }
    // Finding a window to paint walks every window, and a run asks between objects for
    // posted and input messages alone: only what is asked for is looked for.
    if ((flags & QS_PAINT) != 0 && FindWindowToPaint(nullptr) != nullptr) {
        status |= QS_PAINT;
    }
    if ((flags & QS_TIMER) != 0 && DueTimer(nullptr, Clock::now()) != nullptr) {
        status |= QS_TIMER;
    }
    status &= flags;
    // No record is kept of what an earlier call reported, so both halves are the same: what is in
    // the queue now, limited to flags.
    return MAKELONG(status, status);
}

DWORD GetMessageTime() {
    return Q().lastTime;
}
DWORD GetMessagePos() {
    return static_cast<DWORD>(MAKELONG(Q().lastPos.x, Q().lastPos.y));
}
// SendMessage calls the procedure directly, so no message ever comes in from another thread.
BOOL InSendMessage() {
    return FALSE;
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd != nullptr && Get(hwnd) == nullptr) {
        SetLastErrorCode(1400);
        return 0;
    }
    elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto& q = Q();
    // Only a timer with neither window nor id gets a generated id. The counter is not reset by
    // ResetMessageQueue, so an old id does not come to mean a new timer.
    if (hwnd == nullptr && id == 0) {
        id = q.nextThreadTimerId++;
    }
    auto due = Clock::now() + std::chrono::milliseconds(elapseMs);
    for (Timer& t : q.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer restarts its full interval and keeps its place among
            // timers due at the same instant.
            t.interval = elapseMs;
            t.due = due;
            t.proc = proc;
            return hwnd != nullptr && id == 0 ? 1 : id;
        }
    }
    q.timers.push_back(Timer{hwnd, id, elapseMs, due, proc, q.timerOrder++});
    // Returning 0 would mean failure, so a window timer with id 0 reports 1. It is still stored as
    // 0, and that is the id WM_TIMER carries and KillTimer compares.
    return hwnd != nullptr && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& t = Q().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end()) {
        return FALSE;
    }
    t.erase(it);
    return TRUE;
}

// ---- message filter hooks ----

namespace {
constexpr tq::kernel::HandleTable<int> kHooks(tq::kernel::HandleKind::Hook);
}  // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (proc == nullptr || idHook != WH_MSGFILTER) {
        return nullptr;  // only the modal loops' message filter exists here
    }
    // The slot holds nothing: the chain keeps the hooks, the handle only has to be unique.
    HHOOK handle = reinterpret_cast<HHOOK>(kHooks.Add(std::make_shared<int>(idHook)));
    if (handle == nullptr) {
        return nullptr;
    }
    auto& hooks = Q().hooks;
    // Newest first: after A, B and C the list is C, B, A. CallMsgFilter runs C, and CallNextHookEx
    // called with C's handle runs B.
    hooks.insert(hooks.begin(), Hook{handle, idHook, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = Q().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) {
        return FALSE;
    }
    hooks.erase(it);
    kHooks.Remove(hook);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    // A copy, since the procedure called may remove hooks, itself included. An unknown handle or
    // the end of the chain gives 0, meaning not handled.
    auto hooks = Q().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) {
        return 0;
    }
    for (++it; it != hooks.end(); ++it) {
        if (it->type == WH_MSGFILTER) {
            return it->proc(code, wParam, lParam);
        }
    }
    return 0;
}

BOOL CallMsgFilter(LPMSG msg, int code) {
    // Copied for the same reason. A nonzero result tells the modal loop that the hook has dealt
    // with the message.
    auto hooks = Q().hooks;
    if (msg == nullptr || hooks.empty()) {
        return FALSE;
    }
    // The newest hook runs and decides whether to pass the message down the chain.
    return hooks.front().proc(code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}

namespace tq {

int AddWaitSource(int fd, std::function<void()> onReady, std::function<void()> beforeWait,
                  bool keepsLoopAwake) {
    auto& q = Q();
    // Ids count up and are not reused, so a stale one cannot reach a later source.
    int id = q.nextSourceId++;
    q.sources.push_back(WaitSource{id, fd, std::move(onReady), std::move(beforeWait), keepsLoopAwake});
    return id;
}

void SetWaitSourceKeepsLoopAwake(int id, bool keepsLoopAwake) {
    for (WaitSource& s : Q().sources) {
        if (s.id == id) {
            s.keepsLoopAwake = keepsLoopAwake;
        }
    }
}

// Replaces any earlier deadline; time_point::max() cancels it. The deadline also counts as
// something to wait for, even if the source does not keep the loop awake.
void SetWaitSourceDeadline(int id, std::chrono::steady_clock::time_point when) {
    for (WaitSource& s : Q().sources) {
        if (s.id == id) {
            s.deadline = when;
        }
    }
}

void RemoveWaitSource(int id) {
    auto& s = Q().sources;
    s.erase(std::remove_if(s.begin(), s.end(), [id](const WaitSource& x) { return x.id == id; }), s.end());
}

// Clears messages, the quit flag and timers. Wait sources, hooks, the id counters and the message
// clock carry on, so whoever registered a source stays connected.
void ResetMessageQueue() {
    auto& q = Q();
    q.posted.clear();
    q.input.clear();
    q.quitPending = false;
    q.quitCode = 0;
    q.timers.clear();
}

}  // namespace tq

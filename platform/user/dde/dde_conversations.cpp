// DDEML instances, the name service, conversations and transactions. One conversation is
// one connection between two processes. Whatever arrives from a peer is queued and handed
// to the callbacks one at a time from the message loop: a callback that runs dialogs
// pumps the loop again, and transactions that arrive meanwhile wait for it to return
// instead of running inside it. A client waiting for its answer runs a modal loop, so its
// own windows keep painting and its timers keep ticking; an answer that comes after the
// client gave up carries an old transaction number and is dropped.

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/kernel/handles.h"
#include "platform/kernel/peer_frame.h"
#include "platform/kernel/text.h"
#include "platform/user/dde/dde_internal.h"
#include "platform/user/message_queue.h"
#include "platform/user/modal_loop.h"
#include "platform/user/peer_link.h"
#include "platform/user/timer.h"

namespace tq::user::dde {

using kernel::Frame;
using kernel::FrameReader;
using kernel::FrameType;
using kernel::FrameWriter;

namespace {

// How long a client waits for a server process to accept or refuse a conversation.
constexpr DWORD kConnectTimeoutMs = 10000;
constexpr int kMsgfDdeManager = 0x8001;  // MSGF_DDEMGR

// What one DdeInitialize call set up. It lives by value in DdeState::instances, so a pointer from
// FindInstance dies when DdeUninitialize erases the entry, which a callback or a modal loop may
// bring about.
struct Instance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    UINT lastError = DMLERR_NO_ERROR;
    std::vector<std::string> services;  // registered names, as given
    // Handles only, and some may already be stale: a conversation can end without being taken off
    // this list. Track drops the dead ones when it adds the next.
    std::vector<HCONV> conversations;
};

// A server's reply to one transaction. The low 16 bits of status carry the DDE_F* flags, and
// hasData tells an empty block of data from none at all.
struct Answer {
    std::uint32_t status = 0;
    bool hasData = false;
    std::string data;
};

// One end of a connection. The handle table and whoever looked it up share ownership, so the
// object outlives its handle while a callback or a wait still uses it; such code has to test
// closed afterwards.
struct Conversation {
    DWORD instance = 0;
    bool client = false;
    PeerLinkPtr link;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    bool closed = false;
    // Client side: the connect's outcome and the transaction waited for.
    int accepted = -1;
    std::uint32_t lastId = 0;
    // Number of the transaction being waited for, 0 when there is none. Since lastId is raised
    // before it is used, the first transaction is 1 and does not clash with that 0.
    std::uint32_t awaiting = 0;
    std::unique_ptr<Answer> answer;
};

constexpr kernel::HandleTable<Conversation> kConversations(kernel::HandleKind::DdeConversation);

// State shared by all instances of the process. Every callback to a program is reached from an
// item of pending, and inCallback marks that one such item is running.
struct DdeState {
    std::map<DWORD, Instance> instances;
    DWORD nextInstance = 1;
    std::deque<std::function<void()>> pending;
    bool inCallback = false;
    bool serving = false;
};

// The state is allocated once and never deleted, so no destructor takes it away while the process
// shuts down.
DdeState& State() {
    static auto* state = new DdeState;
    return *state;
}

// Look the instance up again after anything that can run program code; a pointer kept from before
// may refer to an erased entry.
Instance* FindInstance(DWORD id) {
    auto it = State().instances.find(id);
    return it != State().instances.end() ? &it->second : nullptr;
}

// Runs queued peer work one item at a time, never inside a callback already running.
void Drain() {
    DdeState& s = State();
    // A nested call leaves its item in the queue. The outer loop further up the stack picks it up
    // once the running item returns, which also keeps the order of arrival.
    if (s.inCallback) {
        return;
    }
    s.inCallback = true;
    while (!s.pending.empty()) {
        // The item is moved out and popped before it runs, because running it can add more items
        // to the same queue.
        auto work = std::move(s.pending.front());
        s.pending.pop_front();
        work();
    }
    s.inCallback = false;
}

// With nothing running, the work is finished before this returns; otherwise it waits. For example,
// a transaction that arrives while a callback shows a dialog is appended here, Drain returns at
// once, and the transaction runs after the dialog's callback has ended.
void Schedule(std::function<void()> work) {
    State().pending.push_back(std::move(work));
    Drain();
}

// A client blocked in a modal loop only looks again when a message arrives.
void WakeLoop() {
    PostThreadMessage(0, WM_NULL, 0, 0);
}

// A vanished instance gives null, which callers read as a refusal or as not processed. The
// callback may end its own instance or conversation, so callers check both again before they go
// on.
HDDEDATA Call(DWORD instance, UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
              ULONG_PTR data1 = 0, ULONG_PTR data2 = 0) {
    Instance* inst = FindInstance(instance);
    if (inst == nullptr || inst->callback == nullptr) {
        return nullptr;
    }
    return inst->callback(type, fmt, conv, hsz1, hsz2, data, data1, data2);
}

bool Offers(const Instance& inst, const std::string& service) {
    if ((inst.flags & APPCMD_CLIENTONLY) != 0 || (inst.flags & CBF_FAIL_CONNECTIONS) != 0) {
        return false;
    }
    // Without this flag the program wants to see connects for any service name and decides in its
    // callback. With it only registered names pass, regardless of case: "Calc" registered lets
    // "CALC" through.
    if ((inst.flags & APPCMD_FILTERINITS) == 0) {
        return true;
    }
    for (const std::string& name : inst.services) {
        if (lstrcmpi(name.c_str(), service.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Worked out anew over all instances, so that one instance dropping its last name does not switch
// the listener off for another that still has one. It has to run after each change to the names or
// removal of an instance.
void KeepListenerAwake() {
    bool any = false;
    for (const auto& [id, inst] : State().instances) {
        any = any || !inst.services.empty();
    }
    SetListenerKeepsLoopAwake(any);
}

// Gives back one use taken with UseString. The handle can be null, as for an execute, which has no
// item.
void FreeUse(HSZ hsz) {
    ReleaseString(hsz);
}

void Track(DWORD instance, HCONV hconv) {
    if (Instance* inst = FindInstance(instance)) {
        // Pruning here keeps the list from growing without end in a server whose clients come and
        // go.
        std::erase_if(inst->conversations, [](HCONV c) { return kConversations.Get(c) == nullptr; });
        inst->conversations.push_back(hconv);
    }
}

void EndConversation(HCONV hconv, bool tellOwner) {
    // The shared pointer keeps the conversation alive through the callback below, even if that
    // callback removes the handle.
    auto conv = kConversations.Find(hconv);
    if (!conv) {
        return;
    }
    if (tellOwner) {
        Instance* inst = FindInstance(conv->instance);
        if (inst != nullptr && (inst->flags & CBF_SKIP_DISCONNECTS) == 0) {
            Call(conv->instance, XTYP_DISCONNECT, 0, hconv, nullptr, nullptr, nullptr, 0, FALSE);
        }
    }
    // Only the server's handle goes away by itself. A client's stays until the program calls
    // DdeDisconnect, so a transaction tried in the meantime still finds the conversation and fails
    // with DMLERR_NO_CONV_ESTABLISHED.
    if (!conv->client) {
        kConversations.Remove(hconv);
        FreeUse(conv->service);
        FreeUse(conv->topic);
    }
}

// ---- server side ----

void AnswerTransaction(HCONV hconv, std::uint32_t id, UINT type, UINT fmt, const std::string& item,
                       bool hasData, const std::string& data) {
    // Looked up now and not when the transaction arrived, since the conversation may have ended
    // while the item stood in the queue.
    auto conv = kConversations.Find(hconv);
    if (!conv || conv->closed) {
        return;  // the client has gone; nobody waits for an answer
    }
    // An execute carries its command in the data and has no item name.
    HSZ hszItem = type == XTYP_EXECUTE ? nullptr : UseString(item);
    HDDEDATA hData = hasData ? MakeData(data, hszItem, fmt, false) : nullptr;
    Answer answer;
    if (type == XTYP_REQUEST) {
        HDDEDATA result = Call(conv->instance, XTYP_REQUEST, fmt, hconv, conv->topic, hszItem, nullptr);
        bool appOwned = false;
        if (result != nullptr && DataBytes(result, &answer.data, &appOwned)) {
            // A result over the size limit is not cut short: it goes out as status 0 with no data,
            // which the client sees as not processed.
            answer.hasData = answer.data.size() <= kMaxDdeData;
            answer.status = answer.hasData ? DDE_FACK : 0;
            if (!answer.hasData) {
                answer.data.clear();
            }
            // A handle the program created as its own stays with it to be used again; any other
            // result is used up by this answer.
            if (!appOwned) {
                DdeFreeDataHandle(result);
            }
        }
    } else {
        // For poke and execute the callback returns flags in the shape of a handle, not a data
        // handle, so the value is cut to 16 bits and never freed. A return of DDE_FACK, 0x8000, is
        // sent as status 0x8000.
        HDDEDATA result =
            Call(conv->instance, type, type == XTYP_EXECUTE ? 0 : fmt, hconv, conv->topic, hszItem, hData);
        answer.status = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(result) & 0xFFFF);
    }
    DdeFreeDataHandle(hData);
    FreeUse(hszItem);
    // The callback, or a loop it ran, may have ended the conversation; conv is still valid here
    // but its link is no longer to be used.
    if (!conv->closed) {
        conv->link->Send(FrameWriter(FrameType::DdeAnswer)
                             .U32(id)
                             .U32(answer.status)
                             .U32(answer.hasData ? 1 : 0)
                             .Block(answer.data));
    }
}

void OnServerFrame(HCONV hconv, const PeerLinkPtr& link, const Frame& frame) {
    if (frame.type != FrameType::DdeTransaction) {
        std::fprintf(stderr, "[dde] closed a conversation that sent an unexpected message\n");
        link->Close();
        return;
    }
    // The fields are read in the order DdeClientTransaction writes them: number, type, format,
    // item, data flag, data. Change both places together. One check of Ok() after the last read
    // covers them all.
    FrameReader in(frame.payload);
    const std::uint32_t id = in.U32();
    const UINT type = in.U32();
    const UINT fmt = in.U32();
    std::string item = in.String();
    const bool hasData = in.U32() != 0;
    std::string data = in.Block();
    if (!in.Ok() || (type != XTYP_POKE && type != XTYP_REQUEST && type != XTYP_EXECUTE)) {
        std::fprintf(stderr, "[dde] closed a conversation that sent a bad transaction: %s\n",
                     in.Ok() ? "an unknown transaction type" : in.Error());
        link->Close();
        return;
    }
    // Only the handle and copies of the fields are queued, not the conversation, so waiting work
    // does not keep an ended conversation alive.
    Schedule([hconv, id, type, fmt, item = std::move(item), hasData, data = std::move(data)] {
        AnswerTransaction(hconv, id, type, fmt, item, hasData, data);
    });
}

void Accept(const PeerLinkPtr& link, const std::string& service, const std::string& topic) {
    // The client may have given up while this stood in the queue.
    if (!link->IsOpen()) {
        return;
    }
    // A callback may start or end instances: the list is taken first.
    std::vector<DWORD> offering;
    for (const auto& [id, inst] : State().instances) {
        if (Offers(inst, service)) {
            offering.push_back(id);
        }
    }
    for (const DWORD instance : offering) {
        // The callback of an instance earlier in the list may have ended this one.
        if (FindInstance(instance) == nullptr) {
            continue;
        }
        HSZ hszService = UseString(service);
        HSZ hszTopic = UseString(topic);
        // A missing service or topic name, for which UseString gives null, turns the connect into
        // a wild-card one.
        const UINT type = hszService == nullptr || hszTopic == nullptr ? XTYP_WILDCONNECT : XTYP_CONNECT;
        HDDEDATA result = Call(instance, type, 0, nullptr, hszTopic, hszService, nullptr, 0, FALSE);
        if (type == XTYP_WILDCONNECT) {
            // Wild-card conversations are not offered: whatever the server lists is let go.
            DdeFreeDataHandle(result);
            result = nullptr;
        }
        // The callback may have run long enough for the client to leave or the instance to end, so
        // a yes counts only if both are still there. The names are given back before the next
        // instance is tried.
        if (result == nullptr || !link->IsOpen() || FindInstance(instance) == nullptr) {
            FreeUse(hszService);
            FreeUse(hszTopic);
            continue;
        }
        auto conv = std::make_shared<Conversation>();
        conv->instance = instance;
        conv->link = link;
        conv->service = hszService;
        conv->topic = hszTopic;
        HCONV hconv = reinterpret_cast<HCONV>(kConversations.Add(conv));
        Track(instance, hconv);
        // The link owns the function stored in onFrame. A strong pointer inside it would make the
        // link keep itself alive for good.
        std::weak_ptr<PeerLink> weak = link;
        link->onFrame = [hconv, weak](const Frame& f) {
            if (PeerLinkPtr l = weak.lock()) {
                OnServerFrame(hconv, l, f);
            }
        };
        // The closed flag is set at once, but the end is queued. A callback that is still running
        // therefore finds out before its answer is sent, while XTYP_DISCONNECT waits its turn.
        link->onClosed = [hconv] {
            if (auto c = kConversations.Find(hconv)) {
                c->closed = true;
            }
            Schedule([hconv] { EndConversation(hconv, true); });
        };
        // Sent only after the handlers are in place, because the client may start its first
        // transaction as soon as it reads this.
        link->Send(FrameWriter(FrameType::DdeConnectDone).U32(1));
        if ((FindInstance(instance)->flags & CBF_SKIP_CONNECT_CONFIRMS) == 0) {
            Call(instance, XTYP_CONNECT_CONFIRM, 0, hconv, hszTopic, hszService, nullptr, 0, FALSE);
        }
        // The first instance to say yes gets the conversation; the others are not asked.
        return;
    }
    // Reached when every instance refused or was gone. The client reads 0 as a refusal and goes on
    // to the next process without waiting for its time-out.
    link->Send(FrameWriter(FrameType::DdeConnectDone).U32(0));
    link->Close();
}

// Handles the opening frame of a new connection. It answers a hopeless connect directly and queues
// the rest for Accept, which asks the programs.
void OnConnectFrame(const PeerLinkPtr& link, const Frame& frame) {
    FrameReader in(frame.payload);
    std::string service = in.String();
    std::string topic = in.String();
    if (!in.Ok()) {
        std::fprintf(stderr, "[dde] closed a connection that sent a bad connect: %s\n", in.Error());
        link->Close();
        return;
    }
    // A process busy in a callback still refuses at once what none of its instances offers.
    bool offered = false;
    for (const auto& [id, inst] : State().instances) {
        offered = offered || Offers(inst, service);
    }
    if (!offered) {
        link->Send(FrameWriter(FrameType::DdeConnectDone).U32(0));
        link->Close();
        return;
    }
    // Nothing more may come before the answer.
    link->onFrame = [weak = std::weak_ptr<PeerLink>(link)](const Frame&) {
        std::fprintf(stderr, "[dde] closed a connection that did not wait for its connect's answer\n");
        if (PeerLinkPtr l = weak.lock()) {
            l->Close();
        }
    };
    // The strong pointer in the queued item holds the link until Accept has dealt with it.
    Schedule(
        [link, service = std::move(service), topic = std::move(topic)] { Accept(link, service, topic); });
}

// ---- client side ----

void OnClientFrame(HCONV hconv, const PeerLinkPtr& link, const Frame& frame) {
    // Client frames are handled at once and not through Schedule. A callback may itself be waiting
    // as a client, and an answer queued behind that callback would not be seen until the wait was
    // over.
    auto conv = kConversations.Find(hconv);
    if (!conv) {
        link->Close();
        return;
    }
    FrameReader in(frame.payload);
    // The outcome of a connect is taken once only. A second one, or one that cannot be read, falls
    // through to the end, where the link is closed.
    if (frame.type == FrameType::DdeConnectDone && conv->accepted < 0) {
        const std::uint32_t accepted = in.U32();
        if (in.Ok()) {
            conv->accepted = accepted != 0 ? 1 : 0;
            WakeLoop();
            return;
        }
    } else if (frame.type == FrameType::DdeAnswer && conv->accepted == 1) {
        const std::uint32_t id = in.U32();
        auto answer = std::make_unique<Answer>();
        answer->status = in.U32();
        answer->hasData = in.U32() != 0;
        answer->data = in.Block();
        if (in.Ok()) {
            // Say transaction 3 timed out: awaiting is then 0, or 4 if another has begun, so a
            // late answer numbered 3 matches neither and is dropped. The conversation itself goes
            // on.
            if (id == conv->awaiting && id != 0) {
                conv->answer = std::move(answer);
                WakeLoop();
            }
            return;  // an answer nobody waits for any more is dropped
        }
    }
    std::fprintf(stderr, "[dde] closed a conversation whose server sent %s\n",
                 in.Ok() ? "an unexpected message" : in.Error());
    link->Close();
}

void NoTick(HWND, UINT, UINT_PTR, DWORD) {}

// Runs the loop until done() holds or the time is up; false on time-out or WM_QUIT.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The steady clock does not jump when the system time is changed, so the wait keeps its
    // length.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The timer only wakes the loop when the time is up.
    const UINT_PTR timer = SetTimer(nullptr, 0, timeoutMs > 0 ? timeoutMs : 1, NoTick);
    RunModalLoop([&] { return done() || Clock::now() >= deadline; }, kMsgfDdeManager);
    KillTimer(nullptr, timer);
    // Asks again instead of going by why the loop ended, so an answer that came in just as the
    // time ran out still counts.
    return done();
}

// Tries one process. Null covers a link that cannot be opened, a refusal, a time-out and a server
// that closed the link, and in each case nothing is left behind in the handle table.
HCONV ConnectTo(DWORD instance, const std::string& path, const std::string& service,
                const std::string& topic) {
    PeerLinkPtr link = OpenPeerLink(path);
    if (!link) {
        return nullptr;
    }
    auto conv = std::make_shared<Conversation>();
    conv->instance = instance;
    conv->client = true;
    conv->link = link;
    // The conversation must be in the table before the connect is sent, since the handlers find it
    // by its handle.
    HCONV hconv = reinterpret_cast<HCONV>(kConversations.Add(conv));
    std::weak_ptr<PeerLink> weak = link;
    link->onFrame = [hconv, weak](const Frame& f) {
        if (PeerLinkPtr l = weak.lock()) {
            OnClientFrame(hconv, l, f);
        }
    };
    link->onClosed = [hconv] {
        if (auto c = kConversations.Find(hconv)) {
            // Only a conversation that was established ends with a disconnect callback. One that
            // fails while connecting is cleaned up below by the code that waits for it.
            const bool wasUp = c->accepted == 1;
            c->closed = true;
            WakeLoop();
            if (wasUp) {
                Schedule([hconv] { EndConversation(hconv, true); });
            }
        }
    };
    if (link->Send(FrameWriter(FrameType::DdeConnect).String(service).String(topic))) {
        WaitFor([&] { return conv->accepted >= 0 || conv->closed; }, kConnectTimeoutMs);
    }
    if (conv->accepted == 1 && !conv->closed) {
        // The names are taken only on success, so the failure path below has none to give back.
        conv->service = UseString(service);
        conv->topic = UseString(topic);
        Track(instance, hconv);
        return hconv;
    }
    // Cleared before the close, so that giving up here does not run the handler for a lost
    // partner.
    link->onClosed = nullptr;
    link->Close();
    kConversations.Remove(hconv);
    return nullptr;
}

UINT TimeoutError(UINT type) {
    switch (type) {
        case XTYP_POKE:
            return DMLERR_POKEACKTIMEOUT;
        case XTYP_EXECUTE:
            return DMLERR_EXECACKTIMEOUT;
        default:
            return DMLERR_DATAACKTIMEOUT;
    }
}

}  // namespace

// Takes the id and not a pointer because callers come here after a modal loop, when the instance
// may be gone; the error is then dropped.
void SetInstanceError(DWORD instance, UINT error) {
    if (Instance* inst = FindInstance(instance)) {
        inst->lastError = error;
    }
}

bool IsInstance(DWORD instance) {
    return FindInstance(instance) != nullptr;
}

}  // namespace tq::user::dde

using namespace tq::user;
using namespace tq::user::dde;

// The variable behind instance must hold 0 on entry, so passing the id of a live instance is
// refused and not overwritten.
UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD flags, DWORD) {
    if (instance == nullptr || callback == nullptr || *instance != 0) {
        return DMLERR_INVALIDPARAMETER;
    }
    // A client-only instance needs just a folder in which to look for peers. Any other must also
    // be reachable, so failing to listen fails the call.
    if ((flags & APPCMD_CLIENTONLY) != 0 ? tq::kernel::PeerFolder().empty() : !ListenForPeers()) {
        return DMLERR_SYS_ERROR;
    }
    DdeState& s = State();
    if (!s.serving) {
        s.serving = true;
        RegisterPeerService(FrameType::DdeConnect, OnConnectFrame);
    }
    // Ids start at 1, which leaves 0 to mean not initialized.
    const DWORD id = s.nextInstance++;
    s.instances[id] = Instance{callback, flags, DMLERR_NO_ERROR, {}, {}};
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
    if (FindInstance(instance) == nullptr) {
        return FALSE;
    }
    // Its conversations end without a word to its own callback; the partners are told.
    const std::vector<HCONV> ours = std::move(FindInstance(instance)->conversations);
    // The instance goes first, so Call finds no callback for it while its conversations are being
    // ended.
    State().instances.erase(instance);
    // The list may hold handles that are already gone; DdeDisconnect just returns FALSE for those.
    for (HCONV hconv : ours) {
        DdeDisconnect(hconv);
    }
    KeepListenerAwake();
    return TRUE;
}

// Reading the error also clears it: a second call in a row gives DMLERR_NO_ERROR.
UINT DdeGetLastError(DWORD instance) {
    Instance* inst = FindInstance(instance);
    if (inst == nullptr) {
        return DMLERR_DLL_NOT_INITIALIZED;
    }
    return std::exchange(inst->lastError, static_cast<UINT>(DMLERR_NO_ERROR));
}

HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ, UINT flags) {
    Instance* inst = FindInstance(instance);
    if (inst == nullptr) {
        return nullptr;
    }
    std::string name;
    if (service != nullptr && !StringText(service, &name)) {
        inst->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    auto& names = inst->services;
    if ((flags & DNS_REGISTER) != 0) {
        if (service == nullptr) {
            inst->lastError = DMLERR_INVALIDPARAMETER;
            return nullptr;
        }
        // Duplicates are kept, and unregistering removes every match: "Calc" registered twice is
        // gone after one call with "CALC".
        names.push_back(name);
    } else if ((flags & DNS_UNREGISTER) != 0) {
        std::erase_if(names, [&](const std::string& n) {
            // A null service unregisters all names of the instance.
            return service == nullptr || lstrcmpi(n.c_str(), name.c_str()) == 0;
        });
    }
    KeepListenerAwake();
    // Only a mark of success, not a data handle; it must not be read or freed.
    return reinterpret_cast<HDDEDATA>(1);
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT) {
    Instance* inst = FindInstance(instance);
    if (inst == nullptr) {
        return nullptr;
    }
    std::string serviceText;
    std::string topicText;
    // A null handle is a wild card and travels as an empty text, whereas a handle without a text
    // is an error.
    if ((service != nullptr && !StringText(service, &serviceText)) ||
        (topic != nullptr && !StringText(topic, &topicText))) {
        inst->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    const std::string folder = tq::kernel::PeerFolder();
    // Processes are asked one after another and the first to accept wins. Each may use the whole
    // kConnectTimeoutMs, so three that stay silent take 30 seconds.
    for (const tq::kernel::PeerSocket& peer : tq::kernel::ListPeerSockets(folder)) {
        if (HCONV conv = ConnectTo(instance, peer.path, serviceText, topicText)) {
            return conv;
        }
    }
    // Goes by id because the waits above ran the message loop, in which the program may have ended
    // the instance that inst points to.
    SetInstanceError(instance, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
}

BOOL DdeDisconnect(HCONV hconv) {
    // Removing the handle first makes a second call return FALSE, and queued work for this
    // conversation no longer finds it.
    auto conv = kConversations.Remove(hconv);
    if (!conv) {
        return FALSE;
    }
    // Code further up the stack may still hold the conversation, in a callback or a wait, and
    // learns from this flag that it is over.
    conv->closed = true;
    // The handlers go before the close, so ending a conversation oneself brings no
    // XTYP_DISCONNECT.
    conv->link->onClosed = nullptr;
    conv->link->onFrame = nullptr;
    conv->link->Close();
    FreeUse(conv->service);
    FreeUse(conv->topic);
    return TRUE;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV hconv, HSZ item, UINT format, UINT type,
                              DWORD timeoutMs, LPDWORD result) {
    auto conv = kConversations.Find(hconv);
    if (!conv || !conv->client) {
        return nullptr;
    }
    const DWORD instance = conv->instance;
    auto fail = [&](UINT error) {
        SetInstanceError(instance, error);
        return static_cast<HDDEDATA>(nullptr);
    };
    if (result != nullptr) {
        *result = 0;
    }
    std::string bytes;
    bool hasData = false;
    // This size says that data is not a pointer to bytes but a data handle, whose contents are
    // copied out.
    if (size == 0xFFFFFFFFu && data != nullptr) {
        HDDEDATA handle = reinterpret_cast<HDDEDATA>(data);
        bool appOwned = false;
        if (!DataBytes(handle, &bytes, &appOwned)) {
            return fail(DMLERR_INVALIDPARAMETER);
        }
        if (!appOwned) {
            DdeFreeDataHandle(handle);  // handed over with the transaction
        }
        hasData = true;
    } else if (data != nullptr) {
        bytes.assign(reinterpret_cast<const char*>(data), size);
        hasData = true;
    }
    std::string itemText;
    if (type != XTYP_POKE && type != XTYP_REQUEST && type != XTYP_EXECUTE) {
        return fail(DMLERR_INVALIDPARAMETER);  // advise loops are not offered
    }
    if (timeoutMs == TIMEOUT_ASYNC || (type != XTYP_EXECUTE && !StringText(item, &itemText)) ||
        (type != XTYP_REQUEST && !hasData) || bytes.size() > kMaxDdeData) {
        return fail(DMLERR_INVALIDPARAMETER);
    }
    // One transaction at a time for each conversation. The wait below keeps the program's windows
    // working, so one of them could try to start another here.
    if (conv->awaiting != 0) {
        return fail(DMLERR_REENTRANCY);
    }
    if (conv->closed) {
        return fail(DMLERR_NO_CONV_ESTABLISHED);
    }
    const std::uint32_t id = ++conv->lastId;
    conv->answer.reset();
    conv->awaiting = id;
    // OnServerFrame reads these fields in the same order.
    if (conv->link->Send(FrameWriter(FrameType::DdeTransaction)
                             .U32(id)
                             .U32(type)
                             .U32(format)
                             .String(itemText)
                             .U32(hasData ? 1 : 0)
                             .Block(bytes))) {
        WaitFor([&] { return conv->answer != nullptr || conv->closed; }, timeoutMs);
    }
    // Cleared before anything else so that an answer arriving from now on is dropped and the next
    // transaction is not refused as reentrant.
    conv->awaiting = 0;
    std::unique_ptr<Answer> answer = std::move(conv->answer);
    // No answer means that the partner is gone, or else that the time ran out, WM_QUIT ended the
    // loop or the send failed; the last three share the time-out error.
    if (answer == nullptr) {
        return fail(conv->closed ? DMLERR_SERVER_DIED : TimeoutError(type));
    }
    if (result != nullptr) {
        *result = answer->status & 0xFFFF;
    }
    // Without DDE_FACK the server did not do it. A status of 0x4000, DDE_FBUSY, gives DMLERR_BUSY,
    // and 0 gives DMLERR_NOTPROCESSED.
    if ((answer->status & DDE_FACK) == 0) {
        return fail((answer->status & DDE_FBUSY) != 0 ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
    }
    if (type == XTYP_REQUEST) {
        if (!answer->hasData) {
            return fail(DMLERR_NOTPROCESSED);
        }
        return MakeData(std::move(answer->data), item, format, false);
    }
    // Poke and execute have no data to return, so this only marks success and is not a handle to
    // free.
    return reinterpret_cast<HDDEDATA>(1);
}

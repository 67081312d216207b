/*
 * Keeps a single DDEML instance for the process and runs client conversations through it.
 * InitDdeClient has to succeed before DdeConnectTo can return a conversation, and DdeExecuteText
 * then sends commands over that conversation. ExitDdeClient resets the shared state, after which a
 * new instance can be started.
 */
#include "foundation/dde_client.h"

#include <cstring>

namespace {

// Used on the one UI thread only.
struct DdeClientState {
    DWORD instance = 0;
    PFNCALLBACK callback = nullptr;
};

DdeClientState& State() {
    static DdeClientState state;
    return state;
}

// A string handle of the instance, freed on every way out.
class StringHandle {
public:
    StringHandle(DWORD instance, LPCSTR text)
        : instance_(instance), handle_(DdeCreateStringHandle(instance, text, CP_WINANSI)) {}
    ~StringHandle() {
        if (handle_ != nullptr) {
            DdeFreeStringHandle(instance_, handle_);
        }
    }
    // Copying is barred because two owners would free the same handle twice.
    StringHandle(const StringHandle&) = delete;
    StringHandle& operator=(const StringHandle&) = delete;
    HSZ Get() const { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

}  // namespace

int InitDdeClient(HWND, PFNCALLBACK callback, DWORD flags) {
    DdeClientState& s = State();
    // A 1 from here does not prove that an instance exists, and a second call keeps the first
    // callback; GetDdeInstance tells whether there is one.
    if (callback == nullptr || s.instance != 0) {
        return 1;
    }
    // DdeInitialize needs 0 here to create a new instance; another value would ask it to change an
    // existing one.
    DWORD instance = 0;
    if (DdeInitialize(&instance, callback, flags, 0) != DMLERR_NO_ERROR) {
        s.callback = nullptr;
        return 0;
    }
    s.instance = instance;
    s.callback = callback;
    return 1;
}

int ExitDdeClient() {
    DdeClientState& s = State();
    if (s.instance != 0) {
        DdeUninitialize(s.instance);
    }
    s = DdeClientState{};
    return 1;
}

DWORD GetDdeInstance() {
    return State().instance;
}

HCONV DdeConnectTo(HWND, LPCSTR service, LPCSTR topic) {
    const DWORD instance = State().instance;
    if (instance == 0 || service == nullptr || topic == nullptr) {
        return nullptr;
    }
    StringHandle serviceName(instance, service);
    StringHandle topicName(instance, topic);
    // DdeConnect takes a null name as a wildcard, so going on after a failed creation could
    // connect to an arbitrary service or topic.
    if (serviceName.Get() == nullptr || topicName.Get() == nullptr) {
        return nullptr;
    }
    return DdeConnect(instance, serviceName.Get(), topicName.Get(), nullptr);
}

int DdeExecuteText(HWND, HCONV conversation, LPCSTR command, DWORD timeoutMs) {
    if (conversation == nullptr || command == nullptr) {
        return 0;
    }
    // The server sees the command with its NUL, as text handed over by any Windows client.
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(command));
    // strlen leaves out the NUL, hence the 1: "abc" is sent as 4 bytes.
    const auto size = static_cast<DWORD>(std::strlen(command) + 1);
    HDDEDATA result =
        DdeClientTransaction(bytes, size, conversation, nullptr, CF_TEXT, XTYP_EXECUTE, timeoutMs, nullptr);
    return result != nullptr ? 1 : 0;
}

HDDEDATA CALLBACK DefaultDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

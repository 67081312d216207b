#include "shell/dde_server.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "dictionary_db/cursor.h"
#include "foundation/application.h"
#include "foundation/dde_client.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_resources.h"
#include "resources/shell_ids.h"
#include "shell/dde_options.h"
#include "shell/running_command.h"

namespace {

constexpr const char* kService = "DOVIVA";
constexpr const char* kTopic = "Dictionary";
constexpr const char* kExtractItem = "EXTRACT";
constexpr const char* kConsolidateItem = "CONSOLIDATE";

// Used on the one UI thread only; each handle is 0 when not made.
struct DdeServerState {
    HSZ service = nullptr;
    HSZ topic = nullptr;
    HSZ extractItem = nullptr;
    HSZ consolidateItem = nullptr;
};

DdeServerState& State() {
    static DdeServerState state;
    return state;
}

HDDEDATA Result(std::uintptr_t value) {
    return reinterpret_cast<HDDEDATA>(value);
}

bool SameHandle(HSZ a, HSZ b) {
    return a != nullptr && b != nullptr && DdeCmpStringHandles(a, b) == 0;
}

HSZ MakeHandle(const char* text) {
    return DdeCreateStringHandle(GetDdeInstance(), text, CP_WINANSI);
}

void FreeHandle(HSZ& handle) {
    if (handle != nullptr) {
        DdeFreeStringHandle(GetDdeInstance(), handle);
        handle = nullptr;
    }
}

std::string ItemText(HSZ item) {
    char text[256] = {};  // a string handle holds at most 255 characters
    DdeQueryString(GetDdeInstance(), item, text, sizeof text, CP_WINANSI);
    return text;
}

// Why a transaction from another program did nothing, where the user looks for it.
void ReportRefusal(UINT stringId) {
    char text[256] = {};
    LoadString(GetAppInstance(), stringId, text, sizeof text);
    AppendToMessagesWindow(GetMainWindow(), text);
}

// A relative name would depend on this program's working folder, which the peer does not
// know: it is made absolute here, and refused when it no longer fits a path buffer.
bool MakeAbsolutePath(char* path, std::size_t size) {
    if (path[0] == '\0' || path[0] == '/') {
        return true;
    }
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error || absolute.size() >= size) {
        return false;
    }
    std::memcpy(path, absolute.c_str(), absolute.size() + 1);
    return true;
}

// The extraction's and consolidation's commands run as the menu's do, never inside another.
template <typename Request>
int RunDriver(int (*driver)(HWND, Request*), Request* request) {
    if (driver == nullptr) {
        return 0;
    }
    const tq::RunningCommand running;
    const tq::EndReadsOnReturn endReads(GetMainWindow());
    return driver(GetMainWindow(), request);
}

}  // namespace

int StartDdeServer(HWND window) {
    if (GetDdeInstance() != 0) {
        return 1;
    }
    if (!InitDdeClient(window, DdeServerCallback, APPCMD_FILTERINITS) || GetDdeInstance() == 0) {
        return 0;
    }
    return CreateDdeStringHandles();
}

int StopDdeServer(HWND) {
    DdeServerState& s = State();
    if (s.service != nullptr) {
        DdeNameService(GetDdeInstance(), s.service, nullptr, DNS_UNREGISTER);
    }
    FreeDdeStringHandles();
    ExitDdeClient();
    return 1;
}

int CreateDdeStringHandles() {
    DdeServerState& s = State();
    s.service = MakeHandle(kService);
    if (s.service == nullptr ||
        DdeNameService(GetDdeInstance(), s.service, nullptr, DNS_REGISTER) == nullptr) {
        return 0;
    }
    s.topic = MakeHandle(kTopic);
    s.extractItem = MakeHandle(kExtractItem);
    s.consolidateItem = MakeHandle(kConsolidateItem);
    return 1;
}

void FreeDdeStringHandles() {
    DdeServerState& s = State();
    FreeHandle(s.service);
    FreeHandle(s.topic);
    FreeHandle(s.extractItem);
    FreeHandle(s.consolidateItem);
}

HDDEDATA CALLBACK DdeServerCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    switch (type) {
        case XTYP_CONNECT:
            return Result(IsApplicationRunning() && SameHandle(hsz1, State().topic) ? 1 : 0);
        case XTYP_REQUEST:
            return OnDdeRequest(format, conversation, hsz1, hsz2);
        case XTYP_POKE:
            return OnDdePoke(format, conversation, hsz1, hsz2, data);
        default:  // XTYP_WILDCONNECT among them: the service is named, never found by search
            return nullptr;
    }
}

HDDEDATA OnDdeRequest(UINT format, HCONV, HSZ topic, HSZ item) {
    if (!SameHandle(topic, State().topic) || item == nullptr) {
        return nullptr;
    }
    const std::string itemText = ItemText(item);
    if (!MatchDdeItem(itemText, kExtractItem) || tq::IsCommandRunning()) {
        return nullptr;
    }
    ExtractionRequest request{};
    request.fromDde = 1;
    // Options read before a malformed one stay in effect; a name that does not fit is never cut.
    if (ParseExtractOptions(itemText, &request) == kExtractPathTooLong ||
        !MakeAbsolutePath(request.filePath, sizeof request.filePath)) {
        ReportRefusal(IDS_DDE_PATH_TOO_LONG);
        return nullptr;
    }
    if (!RunDriver(tq::DdeCommandTargets().extractModel, &request)) {
        return nullptr;
    }
    // Answered as ANSI bytes in the format asked, without conversion.
    return DdeCreateDataHandle(GetDdeInstance(), reinterpret_cast<LPBYTE>(request.filePath),
                               static_cast<DWORD>(std::strlen(request.filePath) + 1), 0, item, format, 0);
}

HDDEDATA OnDdePoke(UINT, HCONV, HSZ topic, HSZ item, HDDEDATA data) {
    if (!SameHandle(topic, State().topic) || !SameHandle(item, State().consolidateItem) || data == nullptr) {
        return nullptr;
    }
    if (tq::IsCommandRunning()) {
        return Result(DDE_FBUSY);
    }
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data, &size);
    if (bytes == nullptr) {
        return nullptr;
    }
    // The peer's bytes end at their length; a NUL inside them ends the name sooner.
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    ConsolidationRequest request{};
    request.fromDde = 1;
    const bool fits = text.size() < sizeof request.filePath;
    if (fits) {
        std::memcpy(request.filePath, text.data(), text.size());
    }
    DdeUnaccessData(data);
    if (!fits || !MakeAbsolutePath(request.filePath, sizeof request.filePath)) {
        ReportRefusal(IDS_DDE_PATH_TOO_LONG);
        return nullptr;
    }
    return Result(RunDriver(tq::DdeCommandTargets().consolidateModelFile, &request) != 0 ? DDE_FACK : 0);
}

namespace tq {

DdeRunDrivers& DdeCommandTargets() {
    static DdeRunDrivers drivers;
    return drivers;
}

}  // namespace tq

// One program, several parts for the cross-process tests, chosen by the first argument;
// each writes what happens to it, a line at a time, to the log file the second names:
//   window <log> <class> <delay ms> [iconic]   a top-level window of that class, opened late
//   dde-server <log> [refuse file]             service "DOVIVA", topic "Dictionary"; refuses
//                                              conversations while that file exists
//   dde-client <log> <item> <timeout ms> [topic]  one request to that service, its answer logged
//   dde-queued-client <log> <item> <timeout ms>  the same, and "waiting" logged once its connect
//                                              is out and it waits for the answer
//   dde-poke <log> <item> <hex data> <timeout ms>  one poke of those bytes to that service
//   one-instance <log> <lock> <class>          a program start that keeps to one copy

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/user/dde/ddeml.h"
#include "platform/user/one_instance.h"
#include "platform/user/peer_link.h"
#include "platform/windows.h"

// fontconfig keeps its parsed configuration unreachable for the life of the process, and a
// window's caption loads it: that is the library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

FILE* g_log = nullptr;
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

void Log(const std::string& line) {
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

long ElapsedMs() {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start)
            .count());
}

int RunLoop() {
    // No test waits for a minute: a part left behind ends itself.
    SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { std::exit(3); });
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// Waits ms while the loop runs, as a program busy with a dialog would.
void PumpFor(long ms) {
    const long until = ElapsedMs() + ms;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {});
    MSG msg{};
    while (ElapsedMs() < until && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, timer);
}

// Runs the loop, as a program busy with a dialog would, until the file exists.
void PumpUntilFileExists(const char* path) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {});
    MSG msg{};
    while (access(path, F_OK) != 0 && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, timer);
}

// ---- a top-level window that records what it is asked ----

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            Log("command " + std::to_string(wParam) + " " + std::to_string(lParam));
            return 0;
        case WM_SIZE:
            Log("size " + std::to_string(wParam));
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                Log("activate");
            }
            break;
        case WM_CLOSE:
            Log("close");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND OpenWindow(const char* className, bool iconic) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    HWND h = CreateWindow(className, "peer", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    ShowWindow(h, iconic ? SW_SHOWMINIMIZED : SW_SHOW);
    return h;
}

int WindowPart(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    tq::user::SetListenerKeepsLoopAwake(true);
    tq::user::ListenForPeers();
    PumpFor(std::atol(argv[4]));
    OpenWindow(argv[3], argc > 5 && std::strcmp(argv[5], "iconic") == 0);
    Log("window");
    return RunLoop();
}

// ---- the DDE server ----

DWORD g_instance = 0;
HSZ g_topic = nullptr;
const char* g_refuseWhile = nullptr;

std::string Text(HSZ hsz) {
    if (hsz == nullptr) {
        return "-";
    }
    char buffer[300];
    DdeQueryString(g_instance, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

std::string Hex(HDDEDATA data) {
    if (data == nullptr) {
        return "-";
    }
    DWORD size = 0;
    const BYTE* p = DdeAccessData(data, &size);
    std::string out;
    char byte[3];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", p[i]);
        out += byte;
    }
    DdeUnaccessData(data);
    return out;
}

HDDEDATA Answer(HSZ item, UINT fmt, const std::string& text) {
    std::string bytes = text;
    bytes.push_back('\0');
    return DdeCreateDataHandle(g_instance, reinterpret_cast<LPBYTE>(bytes.data()),
                               static_cast<DWORD>(bytes.size()), 0, item, fmt, 0);
}

HDDEDATA CALLBACK ServerCallback(UINT type, UINT fmt, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
    char line[1200];
    std::snprintf(line, sizeof line, "cb %04x fmt=%u hsz1=%s hsz2=%s data=%s", type, fmt, Text(hsz1).c_str(),
                  Text(hsz2).c_str(), Hex(data).c_str());
    Log(line);
    switch (type) {
        case XTYP_CONNECT:
            return reinterpret_cast<HDDEDATA>(
                static_cast<std::uintptr_t>((g_refuseWhile == nullptr || access(g_refuseWhile, F_OK) != 0) &&
                                            DdeCmpStringHandles(hsz1, g_topic) == 0));
        case XTYP_POKE:
            return reinterpret_cast<HDDEDATA>(
                static_cast<std::uintptr_t>(Hex(data) == "72656a656374" ? 0 : DDE_FACK));
        case XTYP_EXECUTE:
            return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK));
        case XTYP_REQUEST: {
            const std::string item = Text(hsz2);
            if (item.rfind("SILENT ", 0) == 0) {
                // Busy without pumping: the client hears nothing until this is over.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(item.c_str() + 7)));
                return Answer(hsz2, fmt, "late");
            }
            if (item.rfind("DIALOG ", 0) == 0) {
                // Open until the file the item names exists.
                PumpUntilFileExists(item.c_str() + 7);
                Log("dialog closed");
                return Answer(hsz2, fmt, "after dialog");
            }
            if (item == "NEGATIVE") {
                return nullptr;
            }
            return Answer(hsz2, fmt, "answer to " + item);
        }
        default:
            return nullptr;
    }
}

int DdeServerPart(int argc, char** argv) {
    g_refuseWhile = argc > 3 ? argv[3] : nullptr;
    if (DdeInitialize(&g_instance, ServerCallback, APPCMD_FILTERINITS, 0) != DMLERR_NO_ERROR) {
        Log("no dde");
        return 1;
    }
    HSZ service = DdeCreateStringHandle(g_instance, "DOVIVA", CP_WINANSI);
    g_topic = DdeCreateStringHandle(g_instance, "Dictionary", CP_WINANSI);
    DdeNameService(g_instance, service, nullptr, DNS_REGISTER);
    Log("ready");
    return RunLoop();
}

// ---- a DDE client ----

// The answer's bytes as text, a byte outside printable ASCII as \xNN.
std::string Printable(HDDEDATA data) {
    DWORD size = 0;
    const BYTE* p = DdeAccessData(data, &size);
    std::string out;
    char escaped[5];
    for (DWORD i = 0; i < size; ++i) {
        if (p[i] >= 32 && p[i] < 127 && p[i] != '\\') {
            out += static_cast<char>(p[i]);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", p[i]);
            out += escaped;
        }
    }
    DdeUnaccessData(data);
    return out;
}

std::string FromHex(const char* hex) {
    std::string bytes;
    for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return bytes;
}

// A conversation with "DOVIVA" on the topic (an empty one asks for any), or 0 (logged
// either way). With `tellWait`, "waiting" is logged once the connect is out: a timer ticks
// only in the loop that waits for the answer.
HCONV ConnectToDictionary(const char* topicName = "Dictionary", bool tellWait = false) {
    if (DdeInitialize(
            &g_instance,
            [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
                return static_cast<HDDEDATA>(nullptr);
            },
            APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        return nullptr;
    }
    HSZ service = DdeCreateStringHandle(g_instance, "DOVIVA", CP_WINANSI);
    HSZ topic = *topicName != '\0' ? DdeCreateStringHandle(g_instance, topicName, CP_WINANSI) : nullptr;
    const UINT_PTR told = !tellWait ? 0 : SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        Log("waiting");
    });
    HCONV conv = DdeConnect(g_instance, service, topic, nullptr);
    if (told != 0) {
        KillTimer(nullptr, told);
    }
    Log(conv != nullptr ? "connected" : "not connected");
    return conv;
}

int DdeClientPart(int argc, char** argv, bool tellWait = false) {
    HCONV conv = argc < 5 ? nullptr : ConnectToDictionary(argc > 5 ? argv[5] : "Dictionary", tellWait);
    if (conv == nullptr) {
        return 1;
    }
    HSZ item = DdeCreateStringHandle(g_instance, argv[3], CP_WINANSI);
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST,
                                         static_cast<DWORD>(std::atol(argv[4])), nullptr);
    Log(data != nullptr ? "answered " + Printable(data)
                        : "error " + std::to_string(DdeGetLastError(g_instance)));
    return 0;
}

int DdePokePart(int argc, char** argv) {
    HCONV conv = argc < 6 ? nullptr : ConnectToDictionary();
    if (conv == nullptr) {
        return 1;
    }
    HSZ item = DdeCreateStringHandle(g_instance, argv[3], CP_WINANSI);
    std::string bytes = FromHex(argv[4]);
    DWORD status = 0;
    HDDEDATA done =
        DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), conv,
                             item, CF_TEXT, XTYP_POKE, static_cast<DWORD>(std::atol(argv[5])), &status);
    Log(done != nullptr ? "acknowledged" : "error " + std::to_string(DdeGetLastError(g_instance)));
    return 0;
}

// ---- a program start that keeps to one copy ----

int OneInstancePart(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    if (!tq::user::ClaimOneInstance(argv[3], argv[4], 5000)) {
        Log("second");
        return 0;
    }
    tq::user::SetListenerKeepsLoopAwake(true);
    OpenWindow(argv[4], false);
    Log("first");
    return RunLoop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (g_log = std::fopen(argv[2], "a")) == nullptr) {
        return 2;
    }
    const std::string part = argv[1];
    if (part == "window") {
        return WindowPart(argc, argv);
    }
    if (part == "dde-server") {
        return DdeServerPart(argc, argv);
    }
    if (part == "dde-client") {
        return DdeClientPart(argc, argv);
    }
    if (part == "dde-queued-client") {
        return DdeClientPart(argc, argv, true);
    }
    if (part == "dde-poke") {
        return DdePokePart(argc, argv);
    }
    if (part == "one-instance") {
        return OneInstancePart(argc, argv);
    }
    return 2;
}

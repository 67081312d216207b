// Helpers of the window manager tests: a window class that records its messages, and a
// fixture that leaves no window, answer or queued message behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/automation.h"
#include "platform/user/user.h"

namespace tq::test {

// One message as it reached the window procedure. If lParam is a pointer, what it points to is not
// copied and may be gone when a test reads the log.
struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages a recording window writes down (the rest pass silently).
inline bool IsInteresting(UINT msg) {
    // A test that expects a message not listed here will not find it in the log, so add it here
    // first. The handler below is called for unlisted messages too.
    switch (msg) {
        case WM_GETMINMAXINFO:
        case WM_NCCREATE:
        case WM_NCCALCSIZE:
        case WM_CREATE:
        case WM_SIZE:
        case WM_MOVE:
        case WM_SHOWWINDOW:
        case WM_DESTROY:
        case WM_NCDESTROY:
        case WM_CLOSE:
        case WM_PARENTNOTIFY:
        case WM_ACTIVATE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_TIMER:
        case WM_PAINT:
        case WM_ERASEBKGND:
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_SETTEXT:
        case WM_USER:
            return true;
        default:
            return false;
    }
}

// A window procedure is a plain function with no object of its own, so the log and the handler
// live in one shared instance. UserTest clears both before each test.
class RecordingWindows {
public:
    static RecordingWindows& Get() {
        static RecordingWindows r;
        return r;
    }
    std::vector<Logged> log;
    // A handler returning true has answered the message with *result.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto& r = Get();
        // Logged before anything reacts to it, so messages sent while this one is being handled
        // come after it in the log.
        if (IsInteresting(msg)) {
            r.log.push_back(Logged{hwnd, msg, wParam, lParam});
        }
        LRESULT result = 0;
        // With no handler set, or one that returns false, the message goes on to DefWindowProc and
        // whatever was put in result is dropped.
        if (r.handler && r.handler(hwnd, msg, wParam, lParam, &result)) {
            return result;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }

    std::vector<UINT> MessagesOf(HWND hwnd) const {
        std::vector<UINT> out;
        for (const Logged& l : log) {
            if (l.hwnd == hwnd) {
                out.push_back(l.msg);
            }
        }
        return out;
    }
    // Searches from the newest entry back and answers null if the message was not logged. The
    // pointer goes into the log itself, so clearing it or recording another message can make it
    // invalid.
    const Logged* Last(UINT msg) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->msg == msg) {
                return &*it;
            }
        }
        return nullptr;
    }
    // Keeps the log's order across windows, so a test can check how the messages of several
    // windows interleave.
    std::vector<std::pair<HWND, UINT>> Only(std::initializer_list<UINT> msgs) const {
        std::vector<std::pair<HWND, UINT>> out;
        for (const Logged& l : log) {
            for (UINT m : msgs) {
                if (l.msg == m) {
                    out.emplace_back(l.hwnd, l.msg);
                }
            }
        }
        return out;
    }
};

inline constexpr const char* kRecordingClass = "TestRecording";

// What a window's client area shows, row after row.
inline std::vector<COLORREF> ClientPixels(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    std::vector<COLORREF> pixels;
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. The pixel
    // (x, y) ends up at index y * width + x.
    for (int y = 0; y < rc.bottom; ++y) {
        for (int x = 0; x < rc.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(hwnd, dc);
    return pixels;
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        tq::automation::Reset();
        // The new handler captures this fixture, so TearDown must put the saved one back before
        // the fixture goes away.
        savedHandler =
            tq::automation::SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        RecordingWindows::Get().log.clear();
        RecordingWindows::Get().handler = nullptr;
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingWindows::Proc;
        // Room for two four-byte slots, at offsets 0 and 4; the test of the extra bytes counts on
        // this size.
        wc.cbWndExtra = 8;
        wc.cbClsExtra = 8;
        wc.lpszClassName = kRecordingClass;
        // A system colour is given as its index plus 1, so that index 0 is not mistaken for no
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_APPWORKSPACE + 1));
        RegisterClass(&wc);
    }
    void TearDown() override {
        // Dropped before the windows are destroyed: that still sends messages, and a handler may
        // refer to local variables of the test that no longer exist.
        RecordingWindows::Get().handler = nullptr;
        // The handles are gathered first, so the list of windows does not change while it is being
        // walked. An owned window may already be gone with its owner when its turn comes;
        // DestroyWindow then just fails.
        std::vector<HWND> tops;
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&tops));
        for (HWND h : tops) {
            DestroyWindow(h);
        }
        // Has to follow the loop, as a class still in use cannot be unregistered.
        UnregisterClass(kRecordingClass, nullptr);
        tq::automation::SetFailureHandler(std::move(savedHandler));
        tq::automation::Reset();
    }

    // The place (10, 20) and the outer size 300 x 200 are counted on by the geometry tests.
    HWND MakeTop(const char* title = "Top", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                 HWND owner = nullptr) {
        return CreateWindow(kRecordingClass, title, style, 10, 20, 300, 200, owner, nullptr, nullptr,
                            nullptr);
    }
    // For a child window the menu argument carries the control id.
    HWND MakeChild(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE, int x = 0, int y = 0,
                   int cx = 50, int cy = 20) {
        return CreateWindow(kRecordingClass, "", style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    RecordingWindows& rec() { return RecordingWindows::Get(); }

    std::vector<std::string> failures;
    std::function<void(const std::string&)> savedHandler;
};

}  // namespace tq::test

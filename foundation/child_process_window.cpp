/*
 * Makes an invisible zero-sized popup window for a launched process and polls that process from a
 * timer, destroying the window once it has ended. The launch value travels in the window's
 * instance value, so the window procedure needs no table to find its process.
 * CreateChildProcessWindow registers the class on first use, then creates the window, then starts
 * the timer.
 */
#include "foundation/child_process_window.h"

#include "platform/kernel/module.h"

namespace {

constexpr char kClassName[] = "TQChildProcess";
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 100;

UINT LaunchOf(HWND window) {
    return static_cast<UINT>(GetWindowLong(window, GWL_HINSTANCE));
}

LRESULT OnPollTimer(HWND window) {
    if (!tq::IsLaunchedProcessAlive(LaunchOf(window))) {
        KillTimer(window, kPollTimer);
        DestroyWindow(window);
    }
    return 0;
}

LRESULT CALLBACK ChildProcessWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            return wParam == kPollTimer ? OnPollTimer(window) : 0;
        case WM_DESTROY:
            // Covers a window destroyed from elsewhere, where OnPollTimer has not stopped the
            // timer.
            KillTimer(window, kPollTimer);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

bool RegisterChildProcessClass() {
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, kClassName, &existing))
        return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = ChildProcessWindowProc;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

}  // namespace

namespace tq {

HWND CreateChildProcessWindow(UINT launch) {
    if (LaunchedProcessId(launch) == 0 || !RegisterChildProcessClass())
        return nullptr;
    // The instance value carries the launch value, as a started program's windows would.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(launch));
    HWND window = CreateWindow(kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return nullptr;
    // Without the timer the window would never notice the end of its process, so a window that
    // gets none is destroyed at once.
    if (SetTimer(window, kPollTimer, kPollMs, nullptr) == 0) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

bool IsChildProcessWindow(HWND window) {
    char name[32] = {};
    return IsWindow(window) && GetClassName(window, name, sizeof(name)) > 0 &&
           lstrcmpi(name, kClassName) == 0;
}

}  // namespace tq

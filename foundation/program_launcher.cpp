/*
 * Starts another program, or raises a running copy, and waits for it by pumping messages.
 * LaunchProgram looks for a window of the given class, otherwise spawns the program and polls for
 * its window one tick at a time; RunProgramModal builds on that and stays until the window is
 * gone. The timer callback and the loop in WaitTicks meet in one shared state record. A wait begun
 * inside another would therefore take over its count and end both.
 */
#include "foundation/program_launcher.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/child_process_window.h"
#include "foundation/input_queries.h"
#include "foundation/mdi_frame.h"
#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "platform/kernel/module.h"
#include "resources/launcher_ids.h"

namespace {

constexpr UINT kTickMs = 100;
// Each try waits one tick of 100 ms, so the search gives up after about 10.1 seconds.
constexpr int kWindowTries = 101;

// Used on the one UI thread only; tests start over with tq::ResetLaunchState().
struct LaunchState {
    HWND found = nullptr;
    int ticksLeft = 0;
    bool waitEnded = true;
};

LaunchState& State() {
    static LaunchState state;
    return state;
}

// Runs from DispatchMessage inside the loop in WaitTicks, which sees the flag as soon as the
// dispatch returns.
void CALLBACK OnWaitTick(HWND window, UINT, UINT_PTR id, DWORD) {
    LaunchState& s = State();
    if (--s.ticksLeft <= 0) {
        KillTimer(window, id);
        s.waitEnded = true;
    }
}

std::vector<std::string> ProgramArguments(const char* program, const char* arguments) {
    struct stat st {};
    std::string native = tq::AnsiPathToNative(program);
    // The whole text is tested as a file first, so a path containing spaces stays one argument.
    // Splitting is the fallback for a program text that carries its own switches.
    std::vector<std::string> args;
    if (::stat(native.c_str(), &st) == 0)
        args.push_back(native);
    else
        args = tq::SplitCommandLine(native);
    if (arguments != nullptr && *arguments != '\0')
        args.push_back(tq::AnsiPathToNative(arguments));
    return args;
}

HWND ActivateExisting(LPCSTR className) {
    if (className == nullptr || *className == '\0')
        return nullptr;
    HWND window = FindWindow(className, nullptr);
    if (window == nullptr)
        return nullptr;
    if (IsIconic(window))
        OpenIcon(window);
    BringWindowToTop(window);
    return window;
}

HWND WaitForProgramWindow(HWND owner, UINT launch, LPCSTR className) {
    // The launch number doubles as the instance value by which MatchInstance recognises the
    // program's windows.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(launch));
    for (int i = 0; i < kWindowTries; ++i) {
        WaitTicks(owner, 1);
        if (HWND window = FindProgramWindow(instance, className))
            return window;
        // A program that ended will never show its window.
        if (!tq::IsLaunchedProcessAlive(launch))
            return nullptr;
    }
    return nullptr;
}

struct TopLevelSearch {
    HINSTANCE instance;
    HWND found;
};

BOOL CALLBACK MatchInstance(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopLevelSearch*>(param);
    // Windows with a parent are passed over, so a dialog of the program is not taken for its main
    // window. Returning FALSE ends the enumeration at the first match.
    if (GetParent(window) == nullptr &&
        reinterpret_cast<HINSTANCE>(GetWindowLong(window, GWL_HINSTANCE)) == search->instance) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Empty on purpose: the timer message only has to make GetMessage return, so that the modal loop
// tests the window again.
void CALLBACK OnModalWake(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

namespace tq {

void ResetLaunchState() {
    State() = LaunchState{};
}

}  // namespace tq

HWND FindProgramWindow(HINSTANCE instance, LPCSTR className) {
    if (className != nullptr && *className != '\0') {
        if (HWND window = FindWindow(className, nullptr))
            return window;
    }
    TopLevelSearch search{instance, nullptr};
    EnumWindows(MatchInstance, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WaitTicks(HWND owner, int ticks) {
    if (ticks <= 0)
        return;
    LaunchState& s = State();
    tq::WaitCursor cursor;
    if (owner != nullptr)
        SetCapture(owner);
    s.ticksLeft = ticks;
    s.waitEnded = false;
    // Without a timer nothing would ever end the loop, so the wait is treated as over at once.
    if (SetTimer(owner, LAUNCH_WAIT_TIMER, kTickMs, OnWaitTick) == 0) {
        s.waitEnded = true;
    }
    MSG msg{};
    while (!s.waitEnded) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The quit request belongs to the loop that called us.
            PostQuitMessage(static_cast<int>(msg.wParam));
            KillTimer(owner, LAUNCH_WAIT_TIMER);
            s.waitEnded = true;
            break;
        }
        if (tq::IsUserInputDroppedWhileBusy(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (owner != nullptr)
        ReleaseCapture();
}

HWND LaunchProgram(HWND owner, LPCSTR className, LPCSTR program, LPCSTR arguments) {
    LaunchState& s = State();
    // Cleared first so that a failed launch does not leave the window of an earlier one behind.
    s.found = nullptr;
    if (program == nullptr || *program == '\0')
        return nullptr;
    tq::WaitCursor cursor;
    if (HWND running = ActivateExisting(className))
        return s.found = running;
    UINT launch = tq::SpawnProgram(ProgramArguments(program, arguments));
    // Launch results below 32 are error codes, following the Windows convention for starting
    // programs.
    if (launch < 32) {
        SetVariable("@FILENAME", VAR_TEXT, program);
        ShowErrorBox(owner, IDS_CANT_EXECUTE_PROGRAM);
        return nullptr;
    }
    // A program without a known class may never show a window: it is followed by its process.
    if (className == nullptr || *className == '\0')
        s.found = tq::CreateChildProcessWindow(launch);
    else
        s.found = WaitForProgramWindow(owner, launch, className);
    return s.found;
}

int RunProgramModal(HWND owner, LPCSTR className, LPCSTR program, LPCSTR arguments) {
    HWND programWindow = LaunchProgram(owner, className, program, arguments);
    if (programWindow == nullptr)
        return 0;
    HWND frame = GetMdiFrameWindow();
    // Both states are read before either window is disabled, because owner and frame may be the
    // same window. A window that was already disabled is not enabled at the end.
    const bool frameWasEnabled = frame != nullptr && IsWindowEnabled(frame);
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (frameWasEnabled)
        EnableWindow(frame, FALSE);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    // Another process's window ends without a message to us: look again now and then.
    UINT_PTR wake = SetTimer(nullptr, 0, kTickMs, OnModalWake);
    MSG msg{};
    while (IsWindow(programWindow)) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (wake != 0)
        KillTimer(nullptr, wake);
    // The windows are enabled again before one is raised and activated, since a disabled window
    // cannot take the user's input.
    if (frameWasEnabled)
        EnableWindow(frame, TRUE);
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    HWND top = frame != nullptr ? frame : owner;
    if (top != nullptr)
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (owner != nullptr)
        SetActiveWindow(owner);
    return 1;
}

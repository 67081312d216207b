#include "repository/run_progress.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "dictionary_db/db_connection.h"
#include "foundation/application.h"
#include "foundation/input_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/other_user_wait.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "resources/repository_ids.h"

namespace {

struct ProgressState {
    int cancelled = 0;
    HWND dialog = nullptr;
    std::optional<int> quit;  // a quit request the pump took, still owed
    // The log's activation in which the user pressed a key or a button there: the log was
    // chosen by the user, not handed the activation by a closing question or a window manager.
    std::optional<unsigned> logChosenIn;
    std::chrono::steady_clock::time_point lastPump{};
    std::function<void()> onPump;                                      // tests watch each pump
    std::function<std::chrono::steady_clock::time_point()> pumpClock;  // tests set the time
};

ProgressState& State() {
    static ProgressState state;
    return state;
}

void HandOverQuit() {
    if (State().quit) {
        PostQuitMessage(*std::exchange(State().quit, std::nullopt));
    }
}

void OnProgressInit(HWND dialog) {
    SetExpandedText(dialog, 0, IDS_PROGRESS_CAPTION);
    SetExpandedText(dialog, IDC_PROGRESS_TEXT, IDS_PROGRESS_HINT);
}

void OnCancelAsked(HWND dialog) {
    if (State().cancelled || ShowConfirmBox(dialog, IDS_ASK_STOP_RUN, MB_YESNO) != IDYES) {
        return;
    }
    State().cancelled = 1;
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (GetFocus() == cancel) {
        // Cancel is also the default button, so the dialog itself keeps the focus.
        SetFocus(dialog);
    }
    EnableWindow(cancel, FALSE);
    SetExpandedText(dialog, IDC_PROGRESS_TEXT, IDS_PROGRESS_STOPPING);
}

// The run's statements that wait on another user's rows: the wait is told and bounded as
// any other wait for another user's run, and a wait given up stops the run as Cancel does,
// so that nothing of it is committed, whichever statement met it.
bool WaitForRowsOfOtherUser(HWND hwnd, const std::function<bool()>& tryAgain) {
    if (IsOperationCancelled()) {
        return false;
    }
    UINT waiting = IDS_WAITING_FOR_OTHER_USERS_ROWS, givenUp = IDS_OTHER_USER_STILL_CHANGING;
    const DbConnection* c = GetCurrentDbConnection();
    if (!tq::DbTakesConcurrentWriters() && c != nullptr && c->transactionUse == kTransactionWrites) {
        // One writer at a time holds the whole file, and a run that has written has taken
        // that turn: what it waits on is another's reading of the file.
        waiting = IDS_WAITING_FOR_DICTIONARY_READER;
        givenUp = IDS_OTHER_USER_STILL_READING;
    }
    const int result =
        WaitForOtherUsersRun(hwnd, waiting, "RowWaitSeconds", givenUp, [&] { return tryAgain() ? 1 : 0; });
    if (result != 1) {
        State().cancelled = 1;
    }
    return result == 1;
}

bool IsPress(UINT msg) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_MOUSEWHEEL:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

// Notes a key or button the user pressed in the log while it is active.
void NoteChoiceOfLog(const MSG& msg) {
    HWND messages = GetMessagesDialog();
    if (messages != nullptr && IsPress(msg.message) && GetActiveWindow() == messages &&
        (msg.hwnd == messages || IsChild(messages, msg.hwnd))) {
        State().logChosenIn = tq::MessagesWindowActivations();
    }
}

// The progress box keeps its place above the log for the whole run, so that its Cancel stays
// in sight. A log the user clicked keeps the keyboard for reading, scrolling and copying; one
// that took the activation without the user (a window manager hands it the focus when a
// question closes) gives it back to the progress box, once a click there is let go.
void KeepProgressInSight() {
    HWND dialog = State().dialog;
    HWND messages = GetMessagesDialog();
    if (dialog == nullptr || messages == nullptr || !IsWindowVisible(dialog)) {
        return;
    }
    const bool chosen = State().logChosenIn == tq::MessagesWindowActivations();
    if (GetActiveWindow() == messages && !chosen && GetCapture() == nullptr && IsWindowEnabled(dialog)) {
        BringWindowToTop(dialog);
        SetActiveWindow(dialog);
        return;
    }
    tq::PutMessagesWindowUnderOthers();
}

}  // namespace

int WaitForOtherUsersRun(HWND hwnd, UINT waiting, const char* boundKey, UINT givenUp,
                         const std::function<int()>& attempt) {
    tq::OtherUserWait wait;
    wait.waiting = waiting;
    wait.boundKey = boundKey;
    wait.givenUp = givenUp;
    wait.pump = PumpRunMessages;
    wait.stopped = [] { return IsOperationCancelled() != 0; };
    // The progress box tells the wait too: the user looks there during a run, and the log
    // often covers the status bar.
    HWND dialog = State().dialog;
    char hint[256] = {};
    if (dialog != nullptr) {
        GetDlgItemText(dialog, IDC_PROGRESS_TEXT, hint, sizeof hint);
        SetExpandedText(dialog, IDC_PROGRESS_TEXT, waiting);
    }
    const int result = tq::WaitForOtherUser(hwnd, wait, attempt);
    if (dialog != nullptr && IsWindow(dialog) && !IsOperationCancelled()) {
        SetDlgItemText(dialog, IDC_PROGRESS_TEXT, hint);
    }
    return result;
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            OnProgressInit(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancelAsked(dialog);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int RunUnderProgressDialog(HWND window, RunContext* run, RunEngine engine) {
    if (run == nullptr || engine == nullptr) {
        return 0;
    }
    State().cancelled = 0;
    HWND dialog =
        CreateDialog(GetAppInstance(), MAKEINTRESOURCE(IDD_RUN_PROGRESS), window, ProgressDialogProc);
    if (dialog == nullptr) {
        return 0;
    }
    State().dialog = dialog;
    State().logChosenIn.reset();
    if (window != nullptr) {
        EnableWindow(window, FALSE);
    }
    // The window the run waits on, its question or else the progress box, lies above the log.
    const bool previousUnder = tq::KeepMessagesWindowUnderOthers(true);
    const BOOL previousMode = SetDriverLongOperationMode(TRUE);
    tq::LockWaitHandler previousWait = tq::SetLockWaitHandler(WaitForRowsOfOtherUser);
    const int result = engine(window, run);
    tq::SetLockWaitHandler(std::move(previousWait));
    SetDriverLongOperationMode(previousMode);
    tq::KeepMessagesWindowUnderOthers(previousUnder);
    if (window != nullptr && IsWindow(window)) {
        EnableWindow(window, TRUE);
    }
    State().dialog = nullptr;
    DestroyWindow(dialog);
    HandOverQuit();
    return result;
}

int IsOperationCancelled() {
    return State().cancelled;
}

HWND GetProgressDialog() {
    return State().dialog;
}

// Repainting the Messages window and asking the display for input cost more than most
// objects of a run, so between objects the queue is looked at at once only when something
// was posted or sent to it; painting and the display wait for the next interval. Ten turns a
// second keep the newest line in sight and Cancel at hand: a paint shows every line written
// since the last one, so painting more often only redraws the same lines again.
constexpr auto kPumpInterval = std::chrono::milliseconds(100);

void PumpRunMessages() {
    if (State().onPump) {
        State().onPump();
    }
    const auto now = State().pumpClock ? State().pumpClock() : std::chrono::steady_clock::now();
    if (now - State().lastPump < kPumpInterval &&
        GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE | QS_INPUT) == 0) {
        return;
    }
    State().lastPump = now;
    tq::PumpMessagesWhileBusy({GetMessagesDialog(), State().dialog}, &State().quit, NoteChoiceOfLog);
    KeepProgressInSight();
    if (State().dialog == nullptr) {
        HandOverQuit();
    }
}

namespace tq {

void ResetRunProgressState() {
    State() = ProgressState{};
}

namespace test_hooks {
void OnRunPump(std::function<void()> hook) {
    State().onPump = std::move(hook);
}
void SetRunPumpClock(std::function<std::chrono::steady_clock::time_point()> clock) {
    State().pumpClock = std::move(clock);
}
}  // namespace test_hooks

}  // namespace tq

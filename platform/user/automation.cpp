// Automation for tests and scripted runs: scripted answers to prompts, dialogs and pop-up
// menus, synthetic input, menu commands and the record of every prompt shown. Answers are
// consumed once and in order, and in strict mode a prompt without an answer fails the run
// rather than wait for a person.

#include "platform/user/automation.h"
#include "platform/user/automation_internal.h"
#include "platform/user/dialog_automation.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>

#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace tq::automation {
namespace {

// One scripted answer for a message box. A box must contain both parts, and an empty part matches
// anything because a search for an empty string succeeds at position 0. When decide is set, button
// is ignored except in that it is stored.
struct BoxAnswer {
    std::string textPart;
    std::string captionPart;
    int button;
    std::function<int()> decide;  // when set, gives the button as the box opens
};

struct DialogCallback {
    int templateId;
    std::function<void(HWND)> callback;
};

struct State {
    std::deque<BoxAnswer> boxAnswers;
    std::vector<DialogCallback> dialogCallbacks;
    std::deque<UINT> popupAnswers;
    std::vector<Prompt> prompts;
    std::vector<std::string> failures;
    std::vector<UINT> beeps;
    std::function<void(const std::string&)> failureHandler;
    // Empty until SetStrict is called; until then IsStrict asks the environment.
    std::optional<bool> strict;
    // Keeps the exit handler registered once, however many failures follow.
    bool exitStatusArmed = false;
    // Reset leaves this set, so clearing the failure list between tests cannot turn a failed run
    // into a successful exit.
    bool failedWithoutHandler = false;
    bool unusedAllowed = false;
    std::vector<std::string> setAside;  // unused answers that Reset forgot
};

// Built on first use, so it can be called during static initialisation. ReportFailure calls it
// before registering ExitWithFailureStatus, and since exit work runs in reverse order, the handler
// still finds the state alive.
State& S() {
    static State s;
    return s;
}

// Runs as an exit handler, where calling exit again is not allowed, so it uses _Exit to replace
// the status. _Exit need not flush streams, hence the fflush first, and it skips the exit handlers
// and static destructors still to come.
void ExitWithFailureStatus() {
    if (S().failedWithoutHandler) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

}  // namespace

void AnswerMessageBox(const std::string& textPart, int button, const std::string& captionPart) {
    S().boxAnswers.push_back(BoxAnswer{textPart, captionPart, button, {}});
}

void OnMessageBox(const std::string& textPart, std::function<int()> decide) {
    S().boxAnswers.push_back(BoxAnswer{textPart, {}, 0, std::move(decide)});
}

void AnswerNextMessageBox(int button) {
    AnswerMessageBox({}, button, {});
}

// Used by MessageBox: the first scripted answer that matches, consumed.
std::optional<int> TakeMessageBoxAnswer(const std::string& text, const std::string& caption) {
    // The search goes in scripted order, but an answer that does not match is passed over and
    // stays. With answers for "Save" and then for any text, a box saying "Quit?" takes the second
    // and leaves the first waiting.
    auto& answers = S().boxAnswers;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (text.find(it->textPart) != std::string::npos &&
            caption.find(it->captionPart) != std::string::npos) {
            // The answer leaves the queue before decide runs. decide may script more answers,
            // which would invalidate the iterator, or open another box, which must not find this
            // same answer.
            BoxAnswer answer = std::move(*it);
            answers.erase(it);
            return answer.decide ? answer.decide() : answer.button;
        }
    }
    return std::nullopt;
}

void OnDialogOpen(int templateId, std::function<void(HWND)> callback) {
    S().dialogCallbacks.push_back(DialogCallback{templateId, std::move(callback)});
}

bool RunDialogOpenHook(int templateId, HWND dialog) {
    auto& callbacks = S().dialogCallbacks;
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it) {
        if (it->templateId == templateId) {
            // Taken out of the list before it is called, since the callback may register others or
            // open a dialog with the same template, which must get the next registration.
            auto callback = std::move(it->callback);
            callbacks.erase(it);
            callback(dialog);
            return true;
        }
    }
    return false;
}

void AnswerNextPopupMenu(UINT id) {
    S().popupAnswers.push_back(id);
}

// The return value tells a scripted 0, which dismisses the menu, from no answer at all. A null id
// still consumes the answer.
bool TakePopupMenuAnswer(UINT* id) {
    auto& answers = S().popupAnswers;
    if (answers.empty()) {
        return false;
    }
    if (id != nullptr) {
        *id = answers.front();
    }
    answers.pop_front();
    return true;
}

// Only describes the answers; nothing is consumed, so it can be called at any moment.
std::vector<std::string> PendingAnswers() {
    std::vector<std::string> out;
    for (const auto& a : S().boxAnswers) {
        out.push_back((a.decide ? std::string("message box decision")
                                : "message box answer " + std::to_string(a.button)) +
                      " for text \"" + a.textPart + "\"");
    }
    for (const auto& d : S().dialogCallbacks) {
        out.push_back("dialog callback for template " + std::to_string(d.templateId));
    }
    for (UINT id : S().popupAnswers) {
        out.push_back("popup menu answer " + std::to_string(id));
    }
    for (std::string& answer : PendingCommonDialogAnswers()) {
        out.push_back(std::move(answer));
    }
    return out;
}

void AllowUnusedAnswers() {
    S().unusedAllowed = true;
}

bool UnusedAnswersAllowed() {
    return S().unusedAllowed;
}

namespace {

// The allowance goes with the answers it covered, so the next case starts without it.
void ForgetAnswers() {
    S().boxAnswers.clear();
    S().dialogCallbacks.clear();
    S().popupAnswers.clear();
    S().unusedAllowed = false;
    ClearCommonDialogAnswers();
}

}  // namespace

// A fixture that clears as its test ends must not hide what the test left unused.
void ClearAnswers() {
    // The descriptions must be collected before ForgetAnswers, which drops both the answers and
    // the allowance tested here.
    if (!S().unusedAllowed) {
        for (std::string& answer : PendingAnswers()) {
            S().setAside.push_back(std::move(answer));
        }
    }
    ForgetAnswers();
}

// Clearing first moves the answers still pending behind those set aside earlier, so a single
// exchange returns both and leaves the list empty.
std::vector<std::string> TakeUnusedAnswers() {
    ClearAnswers();
    return std::exchange(S().setAside, {});
}

void RecordPrompt(const Prompt& prompt) {
    S().prompts.push_back(prompt);
}
// The reference is to the live log: a later RecordPrompt or ClearPrompts changes it and may
// invalidate iterators into it.
const std::vector<Prompt>& Prompts() {
    return S().prompts;
}
void ClearPrompts() {
    S().prompts.clear();
}

// A value given to SetStrict wins, false included. Otherwise the variable is read at each call,
// and only its first character counts.
bool IsStrict() {
    if (S().strict.has_value()) {
        return *S().strict;
    }
    const char* env = std::getenv("TQ_TEST");
    return env != nullptr && env[0] == '1';
}

void SetStrict(bool strict) {
    S().strict = strict;
}

// The message is logged in every case for TakeFailures. A handler then takes over completely:
// nothing is printed and the exit status is left alone.
void ReportFailure(const std::string& message) {
    auto& s = S();
    s.failures.push_back(message);
    if (s.failureHandler) {
        s.failureHandler(message);
        return;
    }
    std::fprintf(stderr, "[automation] FAILURE: %s\n", message.c_str());
    if (IsStrict()) {
        s.failedWithoutHandler = true;
        if (!s.exitStatusArmed) {
            s.exitStatusArmed = true;
            std::atexit(ExitWithFailureStatus);
        }
    }
}

std::function<void(const std::string&)> SetFailureHandler(std::function<void(const std::string&)> handler) {
    return std::exchange(S().failureHandler, std::move(handler));
}

std::vector<std::string> TakeFailures() {
    return std::exchange(S().failures, {});
}

// ---- input ----

namespace {

// GetAsyncKeyState sets the top bit of its signed result while a key is down, so a negative value
// means pressed. The caller must note a button change before this runs, or the flags describe the
// state before it.
WPARAM MouseKeyFlags() {
    WPARAM mk = 0;
    if (GetAsyncKeyState(VK_LBUTTON) < 0)
        mk |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_RBUTTON) < 0)
        mk |= MK_RBUTTON;
    if (GetAsyncKeyState(VK_MBUTTON) < 0)
        mk |= MK_MBUTTON;
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        mk |= MK_SHIFT;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        mk |= MK_CONTROL;
    return mk;
}

// A capturing window gets the input wherever the point lies and without the checks below.
// Otherwise the deepest window under the point must accept input itself; there is no falling back
// to its parent.
HWND MouseTarget(HWND hwnd, POINT screen) {
    if (HWND capture = GetCapture()) {
        return capture;
    }
    Window* w = Get(hwnd);
    if (w == nullptr || !IsShown(w)) {
        return nullptr;
    }
    w = DeepestAt(w, screen);
    return AcceptsInput(w) ? w->handle : nullptr;
}

// A press on a disabled window is refused the way Windows refuses it: the outermost disabled
// window under the point hears WM_SETCURSOR with HTERROR, which the default answer turns into a
// beep and the dialog that disabled it coming forward.
void RefusePress(HWND hwnd, POINT screen, UINT message) {
    // Only presses are refused aloud. Moves and releases are dropped quietly, and with a capture
    // the point does not choose the window.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONUP ||
        message == WM_MBUTTONUP || GetCapture() != nullptr) {
        return;
    }
    Window* w = Get(hwnd);
    if (w == nullptr || !IsShown(w)) {
        return;
    }
    Window* refused = nullptr;
    // Walking upwards and overwriting the result leaves the outermost disabled window: for a
    // disabled button in a disabled dialog, that is the dialog.
    for (Window* a = DeepestAt(w, screen); a != nullptr && a != Desktop(); a = a->parent) {
        if ((a->style & WS_DISABLED) != 0) {
            refused = a;
        }
    }
    if (refused != nullptr) {
        // HTERROR is negative, so it is cut to a WORD to fit the low half of lParam beside the
        // message.
        SendMessage(refused->handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(refused->handle),
                    MAKELPARAM(static_cast<WORD>(HTERROR), message));
    }
}

// The message records the cursor position in screen coordinates, so mouse callers must move the
// cursor before they post.
void Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
    NoteInputGiven(msg, wParam);
    MSG m{target, msg, wParam, lParam, MessageClock(), {}};
    GetCursorPos(&m.pt);
    PostInputMessage(m);
}

}  // namespace

// Does what the system does before a mouse message is queued: finds the target, moves the cursor,
// sends WM_SETCURSOR and, for a press, settles activation. Those messages are sent at once, while
// the mouse message itself waits in the queue until it is pumped.
bool MouseButton(HWND hwnd, int x, int y, UINT message) {
    POINT screen{x, y};
    if (!ClientToScreen(hwnd, &screen)) {
        return false;
    }
    HWND target = MouseTarget(hwnd, screen);
    if (target == nullptr) {
        RefusePress(hwnd, screen, message);
        return false;
    }
    SetCursorPos(screen.x, screen.y);
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
    // The WM_SETCURSOR handler may have destroyed the target.
    if (Get(target) == nullptr) {
        return false;
    }
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                      message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                      message == WM_MBUTTONDBLCLK;
    if (down) {
        HWND top = GetAncestor(target, GA_ROOT);
        // A press in a window whose root is not active asks the target first. MA_ACTIVATE and
        // MA_ACTIVATEANDEAT activate the root; the two "eat" answers drop the press, yet true is
        // returned because the input did reach a window.
        if (top != GetActiveWindow()) {
            LRESULT how = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                      MAKELPARAM(HTCLIENT, message));
            if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) {
                SetActiveWindow(top);
            }
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
                return true;
            }
        }
        // A double-click message is noted as a plain press of the same button, so the key state
        // shows the button down. This comes before MouseKeyFlags, which puts MK_LBUTTON in a left
        // press and leaves it out of the release.
        NoteInputGiven(message == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                       : message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                       : message == WM_MBUTTONDBLCLK ? WM_MBUTTONDOWN
                                                     : message,
                       0);
    } else if (message != WM_MOUSEMOVE) {
        NoteInputGiven(message, 0);
    }
    // The target may be a child or the capturing window, so the point is converted again from the
    // screen. If a child's client area starts at (10, 20) in hwnd, a click at (15, 30) reaches the
    // child as (5, 10).
    POINT client = screen;
    ScreenToClient(target, &client);
    Post(target, message, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
    return true;
}

bool MouseMove(HWND hwnd, int x, int y) {
    return MouseButton(hwnd, x, y, WM_MOUSEMOVE);
}

// The release is not given when the press was refused. Both messages are queued, so the window
// handles them when the queue next runs.
bool Click(HWND hwnd, int x, int y) {
    return MouseButton(hwnd, x, y, WM_LBUTTONDOWN) && MouseButton(hwnd, x, y, WM_LBUTTONUP);
}

bool RightClick(HWND hwnd, int x, int y) {
    return MouseButton(hwnd, x, y, WM_RBUTTONDOWN) && MouseButton(hwnd, x, y, WM_RBUTTONUP);
}

// Gives press, release, second press, release. The second press is a double-click message only if
// the target's class has CS_DBLCLKS; other classes get two plain presses, as on Windows.
bool DoubleClick(HWND hwnd, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    HWND target = MouseTarget(hwnd, screen);
    bool dbl = target != nullptr && (GetClassLong(target, GCL_STYLE) & CS_DBLCLKS) != 0;
    return Click(hwnd, x, y) && MouseButton(hwnd, x, y, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) &&
           MouseButton(hwnd, x, y, WM_LBUTTONUP);
}

namespace {

// A focus window that does not accept input yields null; the active window is tried only when
// nothing has the focus.
HWND KeyTarget() {
    HWND target = GetFocus();
    if (target == nullptr) {
        target = GetActiveWindow();
    }
    Window* w = Get(target);
    return w != nullptr && AcceptsInput(w) ? target : nullptr;
}

bool Key(int vk, bool down) {
    HWND target = KeyTarget();
    if (target == nullptr) {
        return false;
    }
    // The key state changes only in Post, so the Alt press itself has to be counted here. For the
    // same reason wasDown still tells the state before this event.
    const bool alt = GetAsyncKeyState(VK_MENU) < 0 || (vk == VK_MENU && down);
    const bool wasDown = GetAsyncKeyState(vk) < 0;
    // Alt makes a system key unless Ctrl is held too; F10 is one even alone. A release of Alt is
    // WM_SYSKEYUP even when Ctrl is held.
    const bool sys = (alt && GetAsyncKeyState(VK_CONTROL) >= 0) || vk == VK_F10;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 0 is a repeat count of 1, bit 29 means Alt is down, bit 30 that the key was down before,
    // bit 31 a release. A first press gives 0x00000001, the same with Alt held 0x20000001, and a
    // release without Alt 0xC0000001.
    DWORD lParam = 1;
    if (alt)
        lParam |= 1u << 29;
    if (wasDown || !down)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    Post(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(lParam));
    return true;
}

}  // namespace

bool KeyDown(int vk) {
    return Key(vk, true);
}
bool KeyUp(int vk) {
    return Key(vk, false);
}

bool PressKey(int vk, UINT modifiers) {
    std::vector<int> mods;
    if ((modifiers & MK_CONTROL) != 0)
        mods.push_back(VK_CONTROL);
    if ((modifiers & MK_SHIFT) != 0)
        mods.push_back(VK_SHIFT);
    if ((modifiers & kAlt) != 0)
        mods.push_back(VK_MENU);
    bool ok = true;
    // The call stands left of "&& ok" so that it runs even after an earlier failure; the other way
    // round, one failure would leave the remaining keys untouched.
    for (int m : mods) {
        ok = KeyDown(m) && ok;
    }
    ok = KeyDown(vk) && KeyUp(vk) && ok;
    // Modifiers are released in reverse. Ctrl+Shift+A gives Ctrl down, Shift down, A down, A up,
    // Shift up, Ctrl up.
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
        ok = KeyUp(*it) && ok;
    }
    return ok;
}

bool TypeText(const std::string& text) {
    // Each character goes to the window that has the focus when it arrives, as typed keys
    // do: an editor opened by one character receives the next ones.
    if (text.empty()) {
        // Nothing to type: the result only says whether a window would have taken the keys.
        return KeyTarget() != nullptr;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        HWND target = KeyTarget();
        if (target == nullptr) {
            return false;
        }
        // Through BYTE, because a character above 0x7F could be negative as a char and would be
        // sign-extended into a huge WPARAM.
        Post(target, WM_CHAR, static_cast<BYTE>(text[i]), 1);
        // The last character stays queued for the caller to pump: "abc" runs the queue twice,
        // after "a" and after "b".
        if (i + 1 < text.size()) {
            PumpMessages();
        }
    }
    return true;
}

int PumpMessages(HWND dialog) {
    // A window that never validates its update area would repaint forever.
    constexpr int kLimit = 100000;
    int count = 0;
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again so that the loop around this one also sees the quit. It is not counted.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Checked for each message, since an earlier one may have closed the dialog; the rest are
        // then dispatched in the ordinary way.
        if (dialog == nullptr || !IsWindow(dialog) || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (++count == kLimit) {
            ReportFailure(
                "PumpMessages: the queue never ran empty (a window that does not validate its paint?)");
            break;
        }
    }
    return count;
}

// ---- menus and dialogs ----

bool ChooseMenuItem(HWND hwnd, UINT id) {
    Window* w = Get(hwnd);
    if (w == nullptr || !AcceptsInput(w)) {
        return false;
    }
    bool sys = false;
    std::vector<HMENU> path;
    int pos = -1;
    // path receives the menus from the top one down to the one holding the item, and pos the
    // item's index there. The menu bar is searched first, so an id present in both is taken from
    // the bar.
    if (!tq::FindMenuCommand(GetMenu(hwnd), id, &path, &pos)) {
        HMENU sysMenu = GetSystemMenu(hwnd, FALSE);
        if (!tq::FindMenuCommand(sysMenu, id, &path, &pos)) {
            return false;
        }
        sys = true;
    }
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(path.front()), 0);
    // Each popup on the way is announced from the outside in, as if it were being opened. A
    // handler may destroy the window, which ends the loop.
    for (size_t i = 1; i < path.size() && IsWindow(hwnd); ++i) {
        int index = 0;
        for (int n = GetMenuItemCount(path[i - 1]); index < n; ++index) {
            if (GetSubMenu(path[i - 1], index) == path[i]) {
                break;
            }
        }
        // For a popup item the higher bits hold its item count, so only the low byte is kept as
        // flags.
        UINT flags = GetMenuState(path[i - 1], static_cast<UINT>(index), MF_BYPOSITION) & 0xFF;
        SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(index, flags | MF_POPUP | (sys ? MF_SYSMENU : 0u)),
                    reinterpret_cast<LPARAM>(path[i - 1]));
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path[i]),
                    MAKELPARAM(index, sys ? TRUE : FALSE));
    }
    if (!IsWindow(hwnd)) {
        return false;
    }
    // Read only now, because the window may enable or gray the item while handling the init
    // messages above.
    UINT state = GetMenuState(path.back(), static_cast<UINT>(pos), MF_BYPOSITION);
    const bool usable = state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED)) == 0;
    if (usable) {
        SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(id, (state & 0xFF) | (sys ? MF_SYSMENU : 0u)),
                    reinterpret_cast<LPARAM>(path.back()));
    }
    // The closing messages go out for an unusable item too, so WM_ENTERMENULOOP always gets its
    // counterpart while the window exists. The flags 0xFFFF with a null menu say that the menu has
    // closed.
    SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (!usable || !IsWindow(hwnd)) {
        return false;
    }
    // Posted rather than sent, so the command runs after the menu loop has ended and only once the
    // queue is pumped.
    return PostMessage(hwnd, sys ? WM_SYSCOMMAND : WM_COMMAND, sys ? id : MAKEWPARAM(id, 0), 0) != FALSE;
}

bool SetField(HWND dialog, int controlId, const std::string& text) {
    HWND control = GetDlgItem(dialog, controlId);
    return control != nullptr && SetWindowText(control, text.c_str());
}

bool PressButton(HWND dialog, int controlId) {
    if (!IsWindow(dialog)) {
        return false;
    }
    // A missing control does not stop the press: the command is sent with a null control handle,
    // so a dialog can be given IDCANCEL without having such a button.
    HWND control = GetDlgItem(dialog, controlId);
    if (control != nullptr && !IsWindowEnabled(control)) {
        return false;  // a disabled button cannot be pressed
    }
    constexpr WORD kClicked = 0;
    // Sent, so the dialog has handled the command on return and may already be closing.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(controlId, kClicked), reinterpret_cast<LPARAM>(control));
    return true;
}

void NoteBeep(UINT type) {
    S().beeps.push_back(type);
}
const std::vector<UINT>& Beeps() {
    return S().beeps;
}

// The failure handler, the strict setting, the answers set aside and the mark for the exit status
// all survive.
void Reset() {
    ClearAnswers();
    ClearPrompts();
    S().failures.clear();
    S().beeps.clear();
    tq::ResetMessageQueue();
    ResetKeyboard();
}

}  // namespace tq::automation

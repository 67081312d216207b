// Automation for tests and scripted runs: answers for the prompts a person would answer,
// synthetic mouse and key input, menu commands, and the list of every prompt shown.
//
// Strict mode (on when TQ_TEST=1, as under the test harness) means nothing may wait for a
// person: a modal prompt without a scripted answer is reported as a failure and closed
// with its cancelling answer at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace tq::automation {

// ---- prompts ----

struct Prompt {
    std::string kind;  // "MessageBox", "Dialog", "PopupMenu" ...
    std::string text;
    std::string caption;
    UINT type = 0;   // MB_* flags of a message box, template id of a dialog
    int answer = 0;  // the button id or command chosen
    bool scripted = false;
};

// The next message box whose text contains textPart and whose caption contains
// captionPart (empty matches anything) is answered with button (IDOK, IDYES ...).
// Answers are used once, in the order given.
void AnswerMessageBox(const std::string& textPart, int button, const std::string& captionPart = {});
// As AnswerMessageBox, the button given by `decide` when the box opens (which may also
// act at that moment, as a test that kills its process there does).
void OnMessageBox(const std::string& textPart, std::function<int()> decide);
// The next message box, whatever it says, is answered with button.
void AnswerNextMessageBox(int button);

// Callbacks run when a dialog with this template id opens (after WM_INITDIALOG), once per
// registration, in the order given; the callback sets fields and presses buttons.
void OnDialogOpen(int templateId, std::function<void(HWND dialog)> callback);
// Called by the dialog manager when a dialog has opened; false when no callback was
// waiting (a modal dialog then calls ReportUnanswered in strict mode).
bool RunDialogOpenHook(int templateId, HWND dialog);

// The next TrackPopupMenu chooses command id (0 dismisses the menu).
void AnswerNextPopupMenu(UINT id);
// Consumes the popup answer; false when none was scripted.
bool TakePopupMenuAnswer(UINT* id);

// Scripted answers of any kind not used yet (the common dialogs' too), described for a
// test's failure message. The test harness fails a test that ends with any left, since a
// check inside a callback that never ran proves nothing.
std::vector<std::string> PendingAnswers();
// The answers scripted so far and from now on may go unused, until ClearAnswers: for a
// prompt that only some runs show.
void AllowUnusedAnswers();
bool UnusedAnswersAllowed();
// Forgets every scripted answer, the common dialogs' too, and the allowance. The answers
// left unused and not allowed to be are set aside for TakeUnusedAnswers: clearing as a
// test ends, or between its cases, never hides an answer nothing used.
void ClearAnswers();
// The answers left unused and not allowed to be, those set aside by Reset included; all
// are forgotten. The test harness calls it at the end of every test.
std::vector<std::string> TakeUnusedAnswers();

// ---- the prompt log ----

void RecordPrompt(const Prompt& prompt);
const std::vector<Prompt>& Prompts();
void ClearPrompts();

// ---- failures ----

bool IsStrict();
void SetStrict(bool strict);
// A failure of a headless run (an unanswered prompt, a loop that would wait forever). The
// handler (for tests: one that turns it into a test failure) gets the message; without a
// handler it is written to standard error and, in strict mode, the process exit status
// becomes 1 at exit.
void ReportFailure(const std::string& message);
// Returns the handler it replaces, so that a test can put it back.
std::function<void(const std::string&)> SetFailureHandler(std::function<void(const std::string&)> handler);
// Failures reported since the last call, cleared.
std::vector<std::string> TakeFailures();

// ---- input ----

// Mouse input at a point in the client coordinates of hwnd: the message goes to the
// capturing window if any, else to the deepest enabled visible window under the point.
// Input that reaches no enabled window is dropped (false).
bool MouseMove(HWND hwnd, int x, int y);
bool Click(HWND hwnd, int x, int y);
bool DoubleClick(HWND hwnd, int x, int y);
bool RightClick(HWND hwnd, int x, int y);
bool MouseButton(HWND hwnd, int x, int y, UINT downOrUpMessage);

// Key input to the focus window (or the active window when none has focus): a key press
// is WM_KEYDOWN then WM_KEYUP (WM_SYSKEYDOWN/UP with Alt); modifiers in MK_SHIFT,
// MK_CONTROL and kAlt are pressed around it. TranslateMessage makes the WM_CHAR.
constexpr UINT kAlt = 0x1000;
bool PressKey(int vk, UINT modifiers = 0);
bool KeyDown(int vk);
bool KeyUp(int vk);
// Types characters as WM_CHAR messages (Windows-1252 text), each to the window that has
// the focus when it arrives: the queue is run between characters.
bool TypeText(const std::string& text);
// Sets the key state at once, as if the key had been pressed or released earlier.
void SetKeyDown(int vk, bool down);
void ResetKeyboard();
// Internal: input given updates the asynchronous key state.
void NoteInputGiven(UINT msg, WPARAM wParam);

// Dispatches every queued message (posted, input, paint, due timers) and returns how many;
// a WM_QUIT found is put back and ends the pumping. Given a dialog, the queue runs as the
// dialog's own loop runs it: each key goes through the dialog manager first (Tab, Enter,
// Escape, mnemonics), as a person's does.
int PumpMessages(HWND dialog = nullptr);

// ---- menus and dialogs ----

// Chooses command id from the window's menu bar (or its system menu) like a click: the
// init messages are sent, then WM_COMMAND (WM_SYSCOMMAND for the system menu) is posted.
// False when the item does not exist, or is disabled or grayed after the init messages.
bool ChooseMenuItem(HWND hwnd, UINT id);

// Within a dialog callback: set a control's text, press a button (WM_COMMAND BN_CLICKED to
// the dialog, as a click does).
bool SetField(HWND dialog, int controlId, const std::string& text);
bool PressButton(HWND dialog, int controlId);

// Messages beeped so far (MessageBeep types), for tests.
const std::vector<UINT>& Beeps();

// Everything scripted, logged or failed is forgotten; the queue is emptied. Answers left
// unused are set aside for TakeUnusedAnswers, since a fixture resets as its test ends.
void Reset();

}  // namespace tq::automation

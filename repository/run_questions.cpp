/*
 * Asks the user yes/no questions during a run, two of them with answers that can hold for the rest
 * of it. An ask first looks for a standing answer in the run context and returns it without a
 * dialog. Otherwise it loads the text into state shared with the dialog procedures, runs the
 * dialog modally, and turns a "to all" result into a plain yes or no that it stores in the
 * context. The confirm and the update question keep separate standing answers. Callers therefore
 * see yes, no or cancel, not the "to all" codes.
 */
#include "repository/run_questions.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "resources/repository_ids.h"

namespace {

constexpr int kAnswerYes = IDYES;
constexpr int kAnswerNo = IDNO;
constexpr int kAnswerCancel = IDCANCEL;
// What the dialogs end with for the "to all" answers.
constexpr int kDialogNoToAll = 3;
// These two must differ from IDYES (6), IDNO (7) and IDCANCEL (2), since all five come back
// through the same dialog result.
constexpr int kDialogYesToAll = 4;
constexpr DWORD kUpdateHelpContext = 20000;

// The open question: only one of the two dialogs is open at a time.
struct QuestionState {
    LPSTR text = nullptr;
    UpdateDisplayProc display = nullptr;
    void* argument = nullptr;
    // Unlike the other fields, the handler outlives a question; it stays until it is replaced or
    // the state is reset.
    tq::HelpTopicHandler help = nullptr;
};
QuestionState& State() {
    static QuestionState state;
    return state;
}

// Holds the expanded text for the length of one dialog.
class HeldText {
public:
    // Overwrites the shared pointer without freeing what it held, so two of these must not
    // overlap.
    explicit HeldText(UINT messageId) { State().text = LoadExpandedString(messageId); }
    ~HeldText() {
        if (State().text != nullptr) {
            FreeBlock(State().text);
        }
        // Cleared so that neither a later HasText nor ResetRunQuestionState touches the freed
        // block.
        State().text = nullptr;
    }
    // A copy's destructor would free the shared text while the original's dialog may still be
    // reading it.
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;
    bool Loaded() const { return State().text != nullptr; }
};

// A string that loads but is empty also counts as no text; the init handlers then end the dialog
// as cancelled.
bool HasText() {
    return State().text != nullptr && State().text[0] != '\0';
}

// Takes a rectangle in dialog units, by value because MapDialogRect converts it to pixels in
// place.
void MoveToDialogRect(HWND dialog, int controlId, RECT units) {
    MapDialogRect(dialog, &units);
    MoveWindow(GetDlgItem(dialog, controlId), units.left, units.top, units.right - units.left,
               units.bottom - units.top, TRUE);
}

// Needs a loaded text, which OnConfirmInit checks first. The text height h drives the layout: the
// text spans 5 to h + 5, the buttons h + 10 to h + 24, all in dialog units.
void FitConfirmDialogToText(HWND dialog) {
    const int baseUnitY = HIWORD(GetDialogBaseUnits());
    const int h = tq::ConfirmTextHeight(static_cast<int>(std::strlen(State().text)), baseUnitY);
    MoveToDialogRect(dialog, IDC_CONFIRM_TEXT, RECT{5, 5, 265, h + 5});
    struct ButtonPlace {
        int id, left, right;
    };
    constexpr ButtonPlace kButtons[] = {
        {IDC_CONFIRM_NO_ALL, 49, 89}, {IDC_CONFIRM_YES_ALL, 93, 133}, {IDCANCEL, 137, 177},
        {IDC_CONFIRM_NO, 181, 221},   {IDC_CONFIRM_YES, 225, 265},
    };
    for (const ButtonPlace& b : kButtons) {
        MoveToDialogRect(dialog, b.id, RECT{b.left, h + 10, b.right, h + 24});
    }
    // Measured only after the buttons have moved. They share one bottom edge, so Cancel stands for
    // the row, and the box ends 10 pixels below it, both in screen coordinates.
    RECT box, cancel;
    GetWindowRect(dialog, &box);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    MoveWindow(dialog, box.left, box.top, box.right - box.left, cancel.bottom + 10 - box.top, TRUE);
}

INT_PTR OnConfirmInit(HWND dialog) {
    if (!HasText()) {
        EndDialog(dialog, kAnswerCancel);
        return TRUE;
    }
    SetDlgItemText(dialog, IDC_CONFIRM_TEXT, State().text);
    FitConfirmDialogToText(dialog);
    SetFocus(GetDlgItem(dialog, IDC_CONFIRM_YES));
    // FALSE tells the dialog manager to leave the focus where it was just set.
    return FALSE;
}

INT_PTR OnConfirmCommand(HWND dialog, int id) {
    switch (id) {
        case IDC_CONFIRM_YES:
            EndDialog(dialog, kAnswerYes);
            return TRUE;
        case IDC_CONFIRM_NO:
            EndDialog(dialog, kAnswerNo);
            return TRUE;
        case IDC_CONFIRM_YES_ALL:
            EndDialog(dialog, kDialogYesToAll);
            return TRUE;
        case IDC_CONFIRM_NO_ALL:
            EndDialog(dialog, kDialogNoToAll);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, kAnswerCancel);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR OnUpdateInit(HWND dialog) {
    if (!HasText()) {
        EndDialog(dialog, kAnswerCancel);
        return TRUE;
    }
    SetDlgItemText(dialog, IDC_UPDATE_TEXT, State().text);
    // "This one" is preselected, so pressing OK at once answers yes for a single object.
    CheckRadioButton(dialog, IDC_UPDATE_THIS, IDC_UPDATE_NONE, IDC_UPDATE_THIS);
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
}

int SelectedUpdateAnswer(HWND dialog) {
    struct Choice {
        int id, answer;
    };
    constexpr Choice kChoices[] = {
        {IDC_UPDATE_THIS, kAnswerYes},
        {IDC_UPDATE_EVERY, kDialogYesToAll},
        {IDC_UPDATE_NOT_THIS, kAnswerNo},
        {IDC_UPDATE_NONE, kDialogNoToAll},
    };
    for (const Choice& c : kChoices) {
        if (IsDlgButtonChecked(dialog, c.id) == BST_CHECKED) {
            return c.answer;
        }
    }
    // With no button checked the answer is a plain no, which leaves later questions open.
    return kAnswerNo;
}

INT_PTR OnUpdateCommand(HWND dialog, int id) {
    switch (id) {
        case IDOK:
            EndDialog(dialog, SelectedUpdateAnswer(dialog));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, kAnswerCancel);
            return TRUE;
        case IDC_UPDATE_DISPLAY:
            // Runs with the question still open: no EndDialog here, so the user can look and then
            // answer.
            if (State().display != nullptr) {
                State().display(dialog, State().argument);
            }
            return TRUE;
        case IDC_UPDATE_HELP:
            if (State().help != nullptr) {
                State().help(dialog, kUpdateHelpContext);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

bool AskYesNo(HWND window, UINT textId) {
    return ShowConfirmBox(window, textId, MB_YESNO) == IDYES;
}

}  // namespace

INT_PTR CALLBACK ConfirmWithAllDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return OnConfirmInit(dialog);
        case WM_COMMAND:
            return OnConfirmCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK UpdateWithAllDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return OnUpdateInit(dialog);
        case WM_COMMAND:
            return OnUpdateCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

int AskConfirmWithAll(HWND window, RunContext* run, UINT messageId) {
    if (messageId == 0 || run == nullptr) {
        return kAnswerCancel;
    }
    // Only yes or no counts as a standing answer; with any other value the question is asked.
    if (run->confirmAnswer == kAnswerYes || run->confirmAnswer == kAnswerNo) {
        return run->confirmAnswer;
    }
    INT_PTR result = kAnswerCancel;
    {
        // The inner block frees the text as soon as the dialog has closed, and on the early return
        // too.
        HeldText text(messageId);
        if (!text.Loaded()) {
            return kAnswerCancel;
        }
        result = RunModalDialog(window, ConfirmWithAllDialogProc, IDD_CONFIRM_WITH_ALL);
    }
    switch (result) {
        case kDialogYesToAll:
            run->confirmAnswer = kAnswerYes;
            return kAnswerYes;
        case kDialogNoToAll:
            run->confirmAnswer = kAnswerNo;
            return kAnswerNo;
        default:
            // A single yes, no or cancel passes through and is not remembered, so the next call
            // asks again.
            return static_cast<int>(result);
    }
}

int AskUpdateWithAll(HWND window, RunContext* run, UINT messageId, UpdateDisplayProc display,
                     void* argument) {
    if (messageId == 0 || run == nullptr) {
        return kAnswerCancel;
    }
    if (run->updateAnswer == kAnswerYes || run->updateAnswer == kAnswerNo) {
        return run->updateAnswer;
    }
    INT_PTR result = kAnswerCancel;
    {
        HeldText text(messageId);
        if (!text.Loaded()) {
            return kAnswerCancel;
        }
        State().display = display;
        State().argument = argument;
        result = RunModalDialog(window, UpdateWithAllDialogProc, IDD_UPDATE_WITH_ALL);
        // Cleared at once, so that the shared state does not keep a pointer to the caller's
        // argument after the call.
        State().display = nullptr;
        State().argument = nullptr;
    }
    switch (result) {
        case kDialogNoToAll:
            run->updateAnswer = kAnswerNo;
            return kAnswerNo;
        case kDialogYesToAll:
            run->updateAnswer = kAnswerYes;
            return kAnswerYes;
        default:
            return static_cast<int>(result);
    }
}

bool AskCommitConsolidation(HWND window) {
    return AskYesNo(window, IDS_ASK_COMMIT_CONSOLIDATION);
}

bool AskUpdateConsolidatedFile(HWND window) {
    return AskYesNo(window, IDS_ASK_UPDATE_CONSOLIDATED_FILE);
}

namespace tq {

// Estimates the height from the character count, rounds it up to whole steps of u and adds one
// step to spare. For length 100 and base unit 16: h0 = 260 / 11 = 23, u = 2, 12 steps plus 1 is
// 13, and 13 * 16 / 8 gives 26. The max keeps u at 1 for base units below 8, where the division
// would otherwise be by zero.
int ConfirmTextHeight(int length, int baseUnitY) {
    const int h0 = (2 * length + 60) / 11;
    const int u = std::max(1, baseUnitY / 8);
    return ((h0 + u - 1) / u + 1) * baseUnitY / 8;
}

void SetRunQuestionHelpHandler(HelpTopicHandler handler) {
    State().help = handler;
}

// Frees a held text before the assignment drops its pointer. The help handler goes too and must be
// set again afterwards.
void ResetRunQuestionState() {
    if (State().text != nullptr) {
        FreeBlock(State().text);
    }
    State() = QuestionState{};
}

}  // namespace tq

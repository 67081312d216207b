/*
 * Asks a yes or no question with answers that can apply to all, and runs a plain OK and Cancel
 * dialog for the about box. The caption and text ids reach the dialog procedure through the shared
 * dialog parameters. The extra answers come back through g_answers, because EndDialog carries a
 * single number. RunQuestionDialog clears and sets this shared state before the dialog runs and
 * copies the answers out afterwards, so one question must end before the next begins.
 */
#include "foundation/question_dialog.h"

#include <algorithm>

#include "foundation/dialogs/dialog_params.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "resources/dialogs_ids.h"

namespace {

constexpr UINT kConfirmCaptionId = 20008;

// Qualifies the plain result: yes to all still returns 1, while no to all and cancel return 0 like
// an ordinary no.
struct Answers {
    int yesToAll = 0;
    int noToAll = 0;
    int cancel = 0;
};
Answers g_answers;

// Centred on the parent, or on the screen without one; never above or left of the
// screen's origin.
void CenterOnParent(HWND dialog) {
    RECT box;
    GetWindowRect(dialog, &box);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND parent = GetWindow(dialog, GW_OWNER);
    if (parent != nullptr) {
        GetWindowRect(parent, &area);
    }
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // A parent from 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200. A dialog
    // wider than its parent can come out negative, and is then held at 0.
    int x = std::max(0, area.left + (area.right - area.left - width) / 2);
    int y = std::max(0, area.top + (area.bottom - area.top - height) / 2);
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

INT_PTR CALLBACK QuestionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // The filter sees each message first; what it handles ends here with its own result.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            SetExpandedText(dialog, 0, static_cast<UINT>(GetDialogParam()));
            SetExpandedText(dialog, IDC_QUESTION_TEXT, static_cast<UINT>(GetDialogParam2()));
            CenterOnParent(dialog);
            // FALSE tells Windows not to set the default focus itself.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_QUESTION_YES:
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDC_QUESTION_YES_ALL:
                    g_answers.yesToAll = 1;
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDC_QUESTION_NO:
                    EndDialog(dialog, 0);
                    return TRUE;
                case IDC_QUESTION_NO_ALL:
                    g_answers.noToAll = 1;
                    EndDialog(dialog, 0);
                    return TRUE;
                // Windows also sends IDCANCEL for the Escape key. The flag is all that separates a
                // cancel from a no, so callers that must stop a series of questions have to ask
                // for it.
                case IDC_QUESTION_CANCEL:
                case IDCANCEL:
                    g_answers.cancel = 1;
                    EndDialog(dialog, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

int RunQuestionDialog(HWND parent, UINT captionId, UINT textId, int* yesToAll, int* noToAll, int* cancel) {
    // Old answers must go first, or a yes to all from an earlier question would show up in this
    // one.
    g_answers = Answers{};
    SetDialogParam(captionId != 0 ? captionId : kConfirmCaptionId);
    SetDialogParam2(textId);
    INT_PTR result = RunModalDialog(parent, QuestionDialogProc, IDD_QUESTION);
    if (yesToAll != nullptr)
        *yesToAll = g_answers.yesToAll;
    if (noToAll != nullptr)
        *noToAll = g_answers.noToAll;
    if (cancel != nullptr)
        *cancel = g_answers.cancel;
    // Any result other than 1 counts as no. The three output pointers are optional.
    return result == 1 ? 1 : 0;
}

INT_PTR CALLBACK OkCancelDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            // TRUE lets Windows give the focus to the first control.
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR ShowAboutBox(HWND parent) {
    return RunModalDialog(parent, OkCancelDialogProc, IDD_ABOUT_BOX);
}

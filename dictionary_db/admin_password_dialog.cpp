/*
 * Asks for a password twice in a modal dialog and hands it back through one static state.
 * RunAdminPasswordDialog clears that state and starts the dialog, whose procedure passes OK to
 * Accept. Accept stores the password and ends the dialog only when the entry is non-empty and both
 * fields match; the runner then copies it out and wipes the state.
 */
#include "dictionary_db/admin_password_dialog.h"

#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/password_encoding.h"
#include "foundation/help_commands.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "platform/user/dialog.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

// Used on the one UI thread only.
struct AdminPasswordState {
    std::string password;  // handed from the dialog to its caller, wiped right after
};

AdminPasswordState& State() {
    static AdminPasswordState state;
    return state;
}

void Accept(HWND dialog) {
    std::string password = tq::ReadDialogField(dialog, IDC_ADMIN_PASSWORD);
    std::string confirmation = tq::ReadDialogField(dialog, IDC_ADMIN_CONFIRM);
    // Tested before the comparison, since two empty fields would match each other.
    if (tq::PasswordIsEmpty(password)) {
        ShowFieldError(dialog, IDC_ADMIN_PASSWORD, IDS_PASSWORD_EMPTY);
    } else if (password != confirmation) {
        ShowFieldError(dialog, IDC_ADMIN_CONFIRM, IDS_PASSWORD_MISMATCH);
    } else {
        State().password = password;
        EndDialog(dialog, IDOK);
    }
    // Reached on every branch: EndDialog only marks the dialog for closing and returns, and after
    // a field error the dialog stays open for another try.
    tq::WipeSecret(password);
    tq::WipeSecret(confirmation);
}

}  // namespace

INT_PTR CALLBACK AdminPasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            // TRUE lets the dialog manager set the initial focus.
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    Accept(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case kHelpCommandId:
                    ShowAppHelpTopic(dialog, HELP_INSTALL_DICTIONARY);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

namespace tq {

bool RunAdminPasswordDialog(HWND hwnd, std::string& password) {
    // Cleared first, so the non-empty test below can only see a password from this run.
    WipeSecret(State().password);
    bool ok = RunModalDialog(hwnd, AdminPasswordDialogProc, IDD_ADMIN_PASSWORD) == IDOK &&
              !State().password.empty();
    if (ok) {
        // On cancel the caller's string stays untouched.
        password = State().password;
    }
    WipeSecret(State().password);
    return ok;
}

}  // namespace tq

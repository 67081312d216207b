#include "dictionary_db/install_dialog.h"

#include <optional>
#include <utility>

#include "dictionary_db/admin_password_dialog.h"
#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/dictionary_upgrade.h"
#include "dictionary_db/install_lock.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/help_commands.h"
#include "foundation/input_queries.h"
#include "foundation/modal_dialogs.h"
#include "foundation/status_bar.h"
#include "foundation/three_d_look.h"
#include "platform/user/controls/edit.h"
#include "platform/user/dialog.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

constexpr int kTerminatorLength = 80;

// Used on the one UI thread only: the dialog is modal and its Create is not re-entered.
struct CreateState {
    bool running = false;  // Create runs, and may wait for another user's installation
    bool stopped = false;  // Cancel was pressed while it waited
    std::optional<int> quit;
};

CreateState& Create() {
    static CreateState state;
    return state;
}

// While Create waits for another user's installation, the dialog alone takes input, so that
// its Cancel stops the wait; a request to quit is kept for after it.
void PumpWhileWaiting(HWND dialog) {
    tq::PumpMessagesWhileBusy({dialog}, &Create().quit);
}

int RunCreate(HWND dialog, const tq::InstallDialogValues& values) {
    Create() = CreateState{};
    Create().running = true;
    for (int id : {IDOK, IDC_INSTALL_SHOW}) {
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    tq::InstallWaitControls previous =
        tq::SetInstallWaitControls({[dialog] { PumpWhileWaiting(dialog); }, [] { return Create().stopped; }});
    const int result = tq::RunInstallDialogButton(dialog, tq::InstallButton::Create, values);
    tq::SetInstallWaitControls(std::move(previous));
    for (int id : {IDOK, IDC_INSTALL_SHOW}) {
        EnableWindow(GetDlgItem(dialog, id), TRUE);
    }
    Create().running = false;
    if (Create().quit) {
        PostQuitMessage(*Create().quit);
    }
    return result;
}

std::string ReadTerminator(HWND dialog) {
    char terminator[kTerminatorLength + 1] = {};
    GetDlgItemText(dialog, IDC_INSTALL_TERMINATOR, terminator, sizeof terminator);
    return terminator;
}

void Press(HWND dialog, tq::InstallButton button) {
    tq::InstallDialogValues values;
    values.terminator = ReadTerminator(dialog);
    if (button == tq::InstallButton::Create) {
        values.password = tq::ReadDialogField(dialog, IDC_INSTALL_PASSWORD);
        values.confirmation = tq::ReadDialogField(dialog, IDC_INSTALL_CONFIRM);
    }
    int result = button == tq::InstallButton::Create ? RunCreate(dialog, values)
                                                     : tq::RunInstallDialogButton(dialog, button, values);
    tq::WipeSecret(values.password);
    tq::WipeSecret(values.confirmation);
    if (button == tq::InstallButton::Show) {
        return;
    }
    if (result < 0) {
        return;  // refused: the field to type again has the focus
    }
    EndDialog(dialog, result);
}

bool AskAdminPassword(HWND hwnd, std::string& password) {
    return tq::RunAdminPasswordDialog(hwnd, password);
}

}  // namespace

INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, IDC_INSTALL_TERMINATOR, EM_LIMITTEXT, kTerminatorLength, 0);
            SetDlgItemText(dialog, IDC_INSTALL_TERMINATOR, ";");
            return TRUE;
        case WM_COMMAND:
            if (Create().running) {
                // Only Cancel acts while Create runs: it stops a wait for another user.
                Create().stopped = Create().stopped || LOWORD(wParam) == IDCANCEL;
                return TRUE;
            }
            switch (LOWORD(wParam)) {
                case IDOK:
                    Press(dialog, tq::InstallButton::Create);
                    return TRUE;
                case IDC_INSTALL_SHOW:
                    Press(dialog, tq::InstallButton::Show);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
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

BOOL RunInstallDictionaryDialog(HWND hwnd) {
    // The status bar says what the program does: nothing while the person answers.
    HWND bar = GetStatusBarWindow();
    SetStatusBarText(bar, "", TRUE);
    const BOOL installed =
        RunModalDialog(hwnd, InstallDialogProc, IDD_INSTALL_DICTIONARY) == 1 ? TRUE : FALSE;
    RestoreStatusBarText(bar);
    return installed;
}

void UseDictionaryDialogs() {
    SetInstallDialogRunner(RunInstallDictionaryDialog);
    SetAdminPasswordPrompt(AskAdminPassword);
    UseDictionaryUpgrade();
}

}  // namespace tq

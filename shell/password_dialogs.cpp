/*
 * Runs two modal dialogs that take a password and turns the typed text into its stored form. Each
 * entry function connects first, clears one shared state, puts the user's name in it and runs its
 * dialog; the dialog procedure checks the confirmation and leaves the typed text in that state for
 * the caller to use once the result is 1. The procedures themselves write nothing to the
 * dictionary. Changing one's own password goes on to check the old one, write the row and commit,
 * while entering a user's password only hands the encoded form back.
 */
#include "shell/password_dialogs.h"

#include <cstring>

#include "dictionary_db/cursor.h"
#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"
#include "foundation/date_time.h"
#include "foundation/help_commands.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "platform/user/controls/edit.h"
#include "platform/windows.h"
#include "resources/shell_ids.h"
#include "shell/dictionary_connection.h"

namespace {

// Applied twice: as the typing limit of the edit fields and again as a cut when a field is read.
constexpr int kPasswordChars = 30;

// What the open dialog shows and what it took; wiped as soon as it is used.
struct PasswordDialogState {
    std::string userName;
    // Filled only by the change dialog; the enter dialog leaves it empty.
    std::string oldPassword;
    std::string newPassword;
};
// One instance serves both dialogs, since their procedures are given no state of their own. Only
// one of them can therefore be open at a time.
PasswordDialogState& Dialog() {
    static PasswordDialogState dialog;
    return dialog;
}

// Runs before a dialog opens and on each path after it closes. The name is no secret and is merely
// cleared, so it must be set after this call.
void WipeAll() {
    tq::WipeSecret(Dialog().oldPassword);
    tq::WipeSecret(Dialog().newPassword);
    Dialog().userName.clear();
}

std::string ReadPassword(HWND dialog, int id) {
    std::string text = tq::ReadDialogField(dialog, id);
    if (text.size() > static_cast<std::size_t>(kPasswordChars)) {
        // Shortening a string leaves the cut characters in its buffer, so they are zeroed first:
        // of 35 characters the last 5 are overwritten, then the length becomes 30.
        std::fill(text.begin() + kPasswordChars, text.end(), '\0');
        text.resize(kPasswordChars);
    }
    return text;
}

void InitFields(HWND dialog, std::initializer_list<int> ids) {
    SetDlgItemText(dialog, IDC_PSWD_USER, Dialog().userName.c_str());
    for (int id : ids) {
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, kPasswordChars, 0);
        SetDlgItemText(dialog, id, "");
    }
}

// The confirmation must be typed exactly as the password: no case or blanks forgiven.
bool ConfirmationMatches(HWND dialog, const std::string& password) {
    // Read the same way as the password, so both are cut at the same length before they are
    // compared.
    std::string confirmation = ReadPassword(dialog, IDC_PSWD_CONFIRM);
    const bool same = confirmation == password;
    // Wiped before the message box, which would otherwise keep the typed text in memory until the
    // user answers.
    tq::WipeSecret(confirmation);
    if (!same) {
        ShowErrorBox(dialog, IDS_CONFIRMATION_DIFFERS);
    }
    return same;
}

// The stored form of a typed password; false when none could be made (reported).
bool Encode(const std::string& typed, char (&stored)[tq::kStoredPasswordSize + 1]) {
    std::memset(stored, 0, sizeof stored);
    // At most one byte less than the buffer is copied, so the zero set above still ends the text.
    // The encoding then works in place: the buffer holds the typed text before the call and the
    // stored form after it.
    std::memcpy(stored, typed.data(), std::min(typed.size(), sizeof stored - 1));
    return EncodeUserPassword(stored) != 0;
}

}  // namespace

INT_PTR CALLBACK ChangePasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitFields(dialog, {IDC_PSWD_PASSWORD, IDC_PSWD_NEW, IDC_PSWD_CONFIRM});
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    // The new password is compared with its confirmation before the old one is
                    // read: a mismatch leaves the shared state untouched and the dialog open for
                    // another try. Whether the old password is right is decided by
                    // ChangeOwnPassword after the dialog has closed.
                    std::string typed = ReadPassword(dialog, IDC_PSWD_NEW);
                    if (!ConfirmationMatches(dialog, typed)) {
                        tq::WipeSecret(typed);
                        return TRUE;
                    }
                    Dialog().oldPassword = ReadPassword(dialog, IDC_PSWD_PASSWORD);
                    Dialog().newPassword = std::move(typed);
                    EndDialog(dialog, 1);
                    return TRUE;
                }
                case IDCANCEL:
                    WipeAll();
                    EndDialog(dialog, 0);
                    return TRUE;
                case kHelpCommandId:
                    ShowAppHelpTopic(dialog, HELP_CHANGE_PASSWORD);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK EnterPasswordDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitFields(dialog, {IDC_PSWD_PASSWORD});
            // InitFields was given only the password field, so the confirmation gets its limit
            // here.
            SendDlgItemMessage(dialog, IDC_PSWD_CONFIRM, EM_LIMITTEXT, kPasswordChars, 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    std::string typed = ReadPassword(dialog, IDC_PSWD_PASSWORD);
                    if (!ConfirmationMatches(dialog, typed)) {
                        tq::WipeSecret(typed);
                        return TRUE;
                    }
                    Dialog().newPassword = std::move(typed);
                    EndDialog(dialog, 1);
                    return TRUE;
                }
                case IDCANCEL:
                    // Nothing has been put in the shared state at this point; EnterUserPassword
                    // wipes it on any result but 1.
                    EndDialog(dialog, 0);
                    return TRUE;
                case kHelpCommandId:
                    ShowAppHelpTopic(dialog, HELP_ENTER_PASSWORD);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

int ChangeOwnPassword(HWND window) {
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    const UserRecord* user = GetLoggedInDictionaryUser();
    if (user == nullptr || user->id == 0) {
        return 0;
    }
    WipeAll();
    Dialog().userName = user->NAME;
    if (RunModalDialog(window, ChangePasswordDialogProc, IDD_CHANGE_PASSWORD) != 1) {
        WipeAll();
        return 0;
    }
    // A salted stored form cannot be made again from the typed text: it is checked instead.
    const tq::PasswordCheck check = tq::CheckUserPassword(Dialog().oldPassword, user->PSWD);
    // Either kind of match lets the change go on; every other result ends it before anything is
    // written.
    if (check != tq::PasswordCheck::Right && check != tq::PasswordCheck::RightLegacy) {
        WipeAll();
        SetVariable("@DICTUSER", VAR_TEXT, user->NAME);
        ShowErrorBox(window, IDS_WRONG_OLD_PASSWORD);
        return 0;
    }
    // The logged-in record changes only once the row is committed: a failed write leaves
    // both the row and the program's copy as they were.
    UserRecord changed = *user;
    char stored[tq::kStoredPasswordSize + 1];
    const bool encoded = Encode(Dialog().newPassword, stored);
    // Wiped before the result is looked at, so a failed encoding leaves no typed password behind
    // either.
    WipeAll();
    if (!encoded) {
        return 0;
    }
    std::memcpy(changed.PSWD, stored, sizeof changed.PSWD);
    std::memset(stored, 0, sizeof stored);
    changed.MDAT = static_cast<std::uint32_t>(GetCurrentTimeValue());
    if (!tq::UpdateUserPasswordRow(window, changed)) {
        // A failed update and a failed commit both roll back, so the transaction is not left open
        // for later work on this connection.
        RollbackTransaction(window);
        return 0;
    }
    if (!CommitTransaction(window)) {
        RollbackTransaction(window);
        return 0;
    }
    tq::ApplyLoggedInUserRecord(changed);
    return 1;
}

int EnterUserPassword(HWND window, LPCSTR userName, LPSTR encoded) {
    if (userName == nullptr || encoded == nullptr || userName[0] == '\0') {
        return 0;
    }
    if (!EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    WipeAll();
    Dialog().userName = userName;
    if (RunModalDialog(window, EnterPasswordDialogProc, IDD_ENTER_PASSWORD) != 1) {
        WipeAll();
        return 0;
    }
    char stored[tq::kStoredPasswordSize + 1];
    const bool ok = Encode(Dialog().newPassword, stored);
    WipeAll();
    if (!ok) {
        return 0;
    }
    // Copies the whole buffer with its ending zero, so the caller's buffer must hold
    // kStoredPasswordSize + 1 bytes. It is written only on success; on each earlier return it
    // keeps what it held.
    std::memcpy(encoded, stored, sizeof stored);
    std::memset(stored, 0, sizeof stored);
    return 1;
}

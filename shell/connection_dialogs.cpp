/*
 * Runs four dialogs over the shared settings of CurrentConnection: connect, confirm a disconnect,
 * show the connection's data, and edit the defaults. Each Run, Confirm, Show or Edit function
 * opens its dialog modally, and the dialog procedure fills the fields on WM_INITDIALOG and handles
 * the buttons. The connect dialog writes names and passwords into the settings on OK but does not
 * connect; that is left to the caller. The options dialog changes the defaults and the save flags,
 * and also writes them to the ini file. Cancel leaves the settings unchanged in both.
 */
#include "shell/connection_dialogs.h"

#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/users_login.h"
#include "foundation/help_commands.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_resources.h"
#include "foundation/three_d_look.h"
#include "foundation/window_classes.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/windows.h"
#include "resources/shell_ids.h"
#include "shell/connection_settings.h"
#include "shell/mru_lists.h"
#include "shell/saved_passwords.h"

namespace {

// The longest data source name taken from the driver's chooser; the buffer adds one for the null.
// The name is still cut to the connection name limit afterwards.
constexpr int kChosenSourceChars = 41;

// Set while the dialog reopens after a failed connection: it shows the names typed then.
bool g_showTypedNames = false;

// Passwords are read through here too, so they are cut to the same length as names.
std::string ReadName(HWND dialog, int id) {
    return tq::ConnectionName(tq::ReadDialogField(dialog, id));
}

// A combo box and an edit field take their text limit through different messages, so the window
// class decides which one is sent. The same field id can therefore be a combo box in one dialog
// and a plain edit in another.
void LimitFields(HWND dialog, std::initializer_list<int> ids) {
    for (int id : ids) {
        HWND field = GetDlgItem(dialog, id);
        SendMessage(field, tq::IsWindowOfClass(field, "COMBOBOX") ? CB_LIMITTEXT : EM_LIMITTEXT,
                    kConnectionNameChars, 0);
    }
}

// Handles the Cancel and Help buttons the dialogs share. False means the command was not one of
// these, and the dialog procedure then returns FALSE for it.
bool HandleDialogCommand(HWND dialog, WPARAM wParam, int helpContext) {
    switch (LOWORD(wParam)) {
        case IDCANCEL:
            EndDialog(dialog, 0);
            return true;
        case kHelpCommandId:
            ShowAppHelpTopic(dialog, helpContext);
            return true;
        default:
            return false;
    }
}

// ---- connect ----

void InitConnectDialog(HWND dialog) {
    // The fields are filled in layers, and the order matters: recent names first, then the
    // defaults from the options, then on a retry the names typed last time, which replace both.
    const ConnectionSettings& s = CurrentConnection();
    if (!DriverHasDataSourceDialog()) {
        ShowWindow(GetDlgItem(dialog, IDC_CONN_CHOOSE), SW_HIDE);
    }
    LimitFields(dialog, {IDC_CONN_DATA_SOURCE, IDC_CONN_USER, IDC_CONN_PASSWORD, IDC_CONN_DICT_USER,
                         IDC_CONN_DICT_PASSWORD});
    FillComboFromMru(dialog, IDC_CONN_DATA_SOURCE, "MRU Databases");
    FillComboFromMru(dialog, IDC_CONN_USER, "MRU Users");
    FillComboFromMru(dialog, IDC_CONN_DICT_USER, "MRU DictUsers");
    // An empty default is skipped so that it does not blank what the field already shows.
    if (!s.defaultDatabase.empty()) {
        SetDlgItemText(dialog, IDC_CONN_DATA_SOURCE, s.defaultDatabase.c_str());
    }
    if (!s.defaultUser.empty()) {
        SetDlgItemText(dialog, IDC_CONN_USER, s.defaultUser.c_str());
    }
    if (!s.defaultDictUser.empty()) {
        SetDlgItemText(dialog, IDC_CONN_DICT_USER, s.defaultDictUser.c_str());
    }
    // On a retry the names are set even when empty, so a field the user left blank does not fall
    // back to its default.
    if (g_showTypedNames) {
        // The passwords are typed again: one of them may be what failed.
        SetDlgItemText(dialog, IDC_CONN_DATA_SOURCE, s.database.c_str());
        SetDlgItemText(dialog, IDC_CONN_USER, s.user.c_str());
        SetDlgItemText(dialog, IDC_CONN_DICT_USER, s.dictUser.c_str());
    } else {
        // Only a mark goes into the field, never the saved password itself; TakePassword turns the
        // mark back into the password on OK.
        if (s.savePassword) {
            SetDlgItemText(dialog, IDC_CONN_PASSWORD, tq::kSavedPasswordMark);
        }
        if (s.saveDictPassword) {
            SetDlgItemText(dialog, IDC_CONN_DICT_PASSWORD, tq::kSavedPasswordMark);
        }
    }
    // The focus goes to the first thing still to be typed. With no data source it is that field;
    // with a source but no user it stays on the user; with both filled in it is the password.
    int focus = IDC_CONN_USER;
    if (GetWindowTextLength(GetDlgItem(dialog, IDC_CONN_DATA_SOURCE)) == 0) {
        focus = IDC_CONN_DATA_SOURCE;
    } else if (GetWindowTextLength(GetDlgItem(dialog, IDC_CONN_USER)) != 0) {
        focus = IDC_CONN_PASSWORD;
    }
    SetFocus(GetDlgItem(dialog, focus));
}

void ChooseSourceInto(HWND dialog, int fieldId, bool addToList) {
    char name[kChosenSourceChars + 1] = {};
    // A driver without a chooser, or a chooser that was cancelled, leaves the field as it was.
    if (!DriverHasDataSourceDialog() || !ChooseDataSource(dialog, name)) {
        return;
    }
    const std::string chosen = tq::ConnectionName(name);
    // Only the connect dialog asks for this, as its field has a drop-down list. CB_ADDSTRING means
    // something only to a combo box, so the options dialog passes false.
    if (addToList) {
        SendDlgItemMessage(dialog, fieldId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
    }
    SetDlgItemText(dialog, fieldId, chosen.c_str());
}

// The mark stands for the saved password only while saving is on; typed otherwise, it is
// the password itself.
void TakePassword(HWND dialog, int id, BOOL saved, LPCSTR key, std::string& password) {
    // The typed text is a second copy of a secret, so it is wiped at the end whichever branch was
    // taken.
    std::string typed = ReadName(dialog, id);
    if (saved && typed == tq::kSavedPasswordMark) {
        LoadSavedPassword(password, key);
    } else {
        // The old password is wiped before the new one is assigned, since a shorter text written
        // over a longer one can leave the tail of the old in the buffer.
        tq::WipeSecret(password);
        password = typed;
    }
    tq::WipeSecret(typed);
}

// The settings are changed before any connection is tried. That is what lets RunConnectDialogAgain
// show the typed names after a failure.
void AcceptConnectDialog(HWND dialog) {
    ConnectionSettings& s = CurrentConnection();
    s.database = ReadName(dialog, IDC_CONN_DATA_SOURCE);
    s.user = ReadName(dialog, IDC_CONN_USER);
    TakePassword(dialog, IDC_CONN_PASSWORD, s.savePassword, "Password", s.password);
    s.dictUser = ReadName(dialog, IDC_CONN_DICT_USER);
    TakePassword(dialog, IDC_CONN_DICT_PASSWORD, s.saveDictPassword, "DictPassword", s.dictPassword);
    EndDialog(dialog, 1);
}

// ---- the texts of a connection ----

void ShowConnectionNames(HWND dialog) {
    const ConnectionSettings& s = CurrentConnection();
    SetDlgItemText(dialog, IDC_CONN_DATA_SOURCE, s.database.c_str());
    SetDlgItemText(dialog, IDC_CONN_USER, s.user.c_str());
    SetDlgItemText(dialog, IDC_CONN_DICT_USER, s.dictUser.c_str());
}

// Level 3 is administration and 1 is data update. Any other value, such as 0 or 2, shows as
// consultation, so an unknown level is not presented as more than that.
UINT RightsText(std::int16_t level) {
    switch (level) {
        case 3:
            return IDS_RIGHTS_ADMINISTRATION;
        case 1:
            return IDS_RIGHTS_DATA_UPDATE;
        default:
            return IDS_RIGHTS_CONSULTATION;
    }
}

void InitConnectionDataDialog(HWND dialog) {
    const ConnectionSettings& s = CurrentConnection();
    SetDlgItemText(dialog, IDC_CONN_DATA_SOURCE, s.database.c_str());
    SetDlgItemText(dialog, IDC_CONN_USER, s.user.c_str());
    // The name shown is that of the user record logged in to the dictionary, not the one typed in
    // the connect dialog. Without a login the name is blank and the rights field is left alone.
    const UserRecord* user = GetLoggedInDictionaryUser();
    SetDlgItemText(dialog, IDC_CONN_DICT_USER, user != nullptr ? user->NAME : "");
    if (user != nullptr) {
        LPSTR rights = LoadStringCopy(RightsText(user->LEVL));
        SetDlgItemText(dialog, IDC_CONN_RIGHTS, rights != nullptr ? rights : "");
        // LoadStringCopy hands over a block that belongs to this function, so it is freed once the
        // field has its text.
        FreeBlock(rights);
    }
    SetDlgItemText(dialog, IDC_CONN_COMPUTER, s.computerName.c_str());
    SetDlgItemText(dialog, IDC_CONN_NETWORK_USER, s.networkUser.c_str());
}

// ---- options ----

void InitOptionsDialog(HWND dialog) {
    const ConnectionSettings& s = CurrentConnection();
    if (!DriverHasDataSourceDialog()) {
        ShowWindow(GetDlgItem(dialog, IDC_OPT_CHOOSE), SW_HIDE);
    }
    LimitFields(dialog, {IDC_CONN_DATA_SOURCE, IDC_CONN_USER, IDC_CONN_DICT_USER});
    SetDlgItemText(dialog, IDC_CONN_DATA_SOURCE, s.defaultDatabase.c_str());
    SetDlgItemText(dialog, IDC_CONN_USER, s.defaultUser.c_str());
    SetDlgItemText(dialog, IDC_CONN_DICT_USER, s.defaultDictUser.c_str());
    CheckDlgButton(dialog, IDC_OPT_SAVE_PASSWORD, s.savePassword ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_OPT_SAVE_DICT_PASSWORD, s.saveDictPassword ? BST_CHECKED : BST_UNCHECKED);
}

// OK replaces the defaults and both save flags, then stores them. Ticking a save box here stores
// no password, it only sets the flag; the names of the current connection stay as they are.
void AcceptOptionsDialog(HWND dialog) {
    ConnectionSettings& s = CurrentConnection();
    s.defaultDatabase = ReadName(dialog, IDC_CONN_DATA_SOURCE);
    s.defaultUser = ReadName(dialog, IDC_CONN_USER);
    s.defaultDictUser = ReadName(dialog, IDC_CONN_DICT_USER);
    s.savePassword = IsDlgButtonChecked(dialog, IDC_OPT_SAVE_PASSWORD) == BST_CHECKED ? TRUE : FALSE;
    s.saveDictPassword = IsDlgButtonChecked(dialog, IDC_OPT_SAVE_DICT_PASSWORD) == BST_CHECKED ? TRUE : FALSE;
    // A password the user no longer wants kept is not kept.
    if (!s.savePassword) {
        tq::DeleteSavedPassword("Password");
    }
    if (!s.saveDictPassword) {
        tq::DeleteSavedPassword("DictPassword");
    }
    WriteConnectionIniKeys();
    EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK ConnectDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitConnectDialog(dialog);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    AcceptConnectDialog(dialog);
                    return TRUE;
                case IDC_CONN_CHOOSE:
                    ChooseSourceInto(dialog, IDC_CONN_DATA_SOURCE, true);
                    return TRUE;
                default:
                    return HandleDialogCommand(dialog, wParam, HELP_CONNECT) ? TRUE : FALSE;
            }
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK DisconnectDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            ShowConnectionNames(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return HandleDialogCommand(dialog, wParam, HELP_DISCONNECT) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ConnectionDataDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Declared before anything can return, so its destructor runs on every way out of the
    // procedure.
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitConnectionDataDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            // Both buttons close the dialog with the same result, as there is nothing to accept or
            // refuse. Cancel is caught here, which leaves Help as the only command for the shared
            // handler.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return HandleDialogCommand(dialog, wParam, HELP_CONNECTION_DATA) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ConnectionOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            InitOptionsDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    AcceptOptionsDialog(dialog);
                    return TRUE;
                case IDC_OPT_CHOOSE:
                    ChooseSourceInto(dialog, IDC_CONN_DATA_SOURCE, false);
                    return TRUE;
                default:
                    return HandleDialogCommand(dialog, wParam, HELP_CONNECTION_OPTIONS) ? TRUE : FALSE;
            }
        default:
            return FALSE;
    }
}

int RunConnectDialog(HWND window) {
    // Any result other than 1 counts as Cancel, including a dialog that could not be opened.
    return RunModalDialog(window, ConnectDialogProc, IDD_CONNECT) == 1 ? 1 : 0;
}

int RunConnectDialogAgain(HWND window) {
    // The flag is set only while this dialog runs. Left on, it would make the next ordinary
    // connect dialog show the last typed names and leave out the saved password marks.
    g_showTypedNames = true;
    const int result = RunConnectDialog(window);
    g_showTypedNames = false;
    return result;
}

int ConfirmDisconnect(HWND window) {
    return RunModalDialog(window, DisconnectDialogProc, IDD_DISCONNECT) == 1 ? 1 : 0;
}

int ShowConnectionData(HWND window) {
    RunModalDialog(window, ConnectionDataDialogProc, IDD_CONNECTION_DATA);
    return 1;
}

int EditConnectionOptions(HWND window) {
    // The settings must be loaded before the dialog opens, because OK writes back the whole set of
    // keys, including the automatic connect and disconnect flags this dialog does not show. If
    // they are already loaded, this does nothing.
    LoadConnectionSettings(window);
    return RunModalDialog(window, ConnectionOptionsDialogProc, IDD_CONNECTION_OPTIONS) == 1 ? 1 : 0;
}

/*
 * Opens, checks and closes the dictionary connection, using the names and passwords held in
 * CurrentConnection(). ConnectDictionary and its two wrappers keep a connection that suits the
 * caller, replace one that does not, or repeat the connect dialog until ConnectWithCurrentNames
 * succeeds. Opening the database and logging in to the dictionary are separate steps, and a failed
 * login closes the database again. g_lenient records which kind of login the open connection
 * passed. AutoConnectAtStartup takes the same two steps from the saved settings, without a dialog
 * or error boxes of its own.
 */
#include "shell/dictionary_connection.h"

#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/status_bar.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "resources/shell_ids.h"
#include "shell/connection_dialogs.h"
#include "shell/connection_settings.h"
#include "shell/mru_lists.h"
#include "shell/saved_passwords.h"

namespace {

// Set only after a successful login and cleared by DisconnectDictionary. While it is true,
// HasVerifiedLogin refuses the connection, so a command that needs the full login makes a new one.
bool g_lenient = false;

void SetStatusText(UINT id) {
    if (id == 0) {
        SetStatusBarText(GetStatusBarWindow(), "", FALSE);
    } else {
        SetStatusBarTextById(GetStatusBarWindow(), id, FALSE);
    }
}

void SetNameVariables() {
    const ConnectionSettings& s = CurrentConnection();
    SetVariable("@DATABASE", VAR_TEXT, s.database.c_str());
    SetVariable("@USER", VAR_TEXT, s.user.c_str());
    SetVariable("@DICTUSER", VAR_TEXT, s.dictUser.c_str());
}

// Maps the non-zero results of CheckDictionaryLogin to a message. Result 3 has no case of its own
// and gets the general text, unless the caller finds that the user was already told.
UINT LoginErrorText(int result) {
    switch (result) {
        case 1:
            return IDS_UNKNOWN_DICT_USER;
        case 2:
            return IDS_DICT_USER_LOCKED;
        case 4:
            return IDS_WRONG_DICT_PASSWORD;
        default:
            return IDS_DICT_LOGIN_ERROR;
    }
}

// A connection counts only with a user the full login has verified.
bool HasVerifiedLogin() {
    // A user record alone is not enough: an id of 0 counts as nobody logged in.
    const UserRecord* user = GetLoggedInDictionaryUser();
    return !g_lenient && user != nullptr && user->id != 0;
}

void DictionaryCredentials(std::string& user, std::string& password) {
    user = CurrentConnection().dictUser;
    password = CurrentConnection().dictPassword;
}

// The connection and the login with the names and passwords of the connection state; a
// failure is shown and leaves the program disconnected.
int ConnectWithCurrentNames(HWND window, BOOL lenient) {
    ConnectionSettings& s = CurrentConnection();
    HCURSOR cursor = SetWaitCursor();
    SetStatusText(IDS_CONNECTING);
    // Set before the attempt, so the variables hold the names being tried when an error box
    // appears.
    SetNameVariables();
    if (!OpenDictionaryConnection(window, s.database.c_str(), s.user.c_str(), s.password.c_str())) {
        RestoreCursor(cursor);
        SetStatusText(0);
        ShowErrorBox(window, IDS_CANT_CONNECT);
        return 0;
    }
    const int login = CheckDictionaryLogin(window, s.dictUser.c_str(), s.dictPassword.c_str(), TRUE, lenient);
    // A dictionary installed on the way has its administrator's password: the one to keep.
    tq::TakeInstallationLoginPassword(s.dictPassword);
    // Only a completed login changes the lenient mark and enters the names in the recent lists; a
    // failed attempt leaves both as they were.
    if (login == 0) {
        g_lenient = lenient != FALSE;
        SaveConnectionMru();
        RestoreCursor(cursor);
        SetStatusText(IDS_CONNECTED);
        ShowConnectionCaption();
        return 1;
    }
    // The database did open, so it has to be closed here. Otherwise IsDictionaryConnected would
    // report a connection that nobody is logged in to.
    CloseDictionaryConnection(window);
    RestoreCursor(cursor);
    SetStatusText(0);
    // Result 3 is left unreported only when its cause was already shown, so the user does not get
    // two boxes for one failure.
    if (!(login == 3 && tq::LoginFailureWasTold())) {
        ShowErrorBox(window, LoginErrorText(login));
    }
    return 0;
}

// The session of a connection that counted was found gone: what is left of it is closed, and
// the command goes on only over a new connection made with the same names, if the user wants
// one; nothing of the command has run yet.
int ConnectAgainAfterLoss(HWND window, BOOL lenient) {
    // No confirmation here, as the session is already gone. The call still resets the caption, the
    // logged-in user and the lenient mark.
    DisconnectDictionary(window, FALSE);
    SetNameVariables();
    if (ShowConfirmBox(window, IDS_ASK_CONNECT_AGAIN, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 0;
    }
    return ConnectWithCurrentNames(window, lenient);
}

}  // namespace

void ShowConnectionCaption() {
    SetNameVariables();
    HWND main = GetMainWindow();
    if (main == nullptr) {
        return;
    }
    // The loaded text is a block owned by this function and must be freed after the window has
    // taken it.
    LPSTR caption = LoadExpandedString(IDS_CONNECTED_CAPTION);
    if (caption != nullptr) {
        SetWindowText(main, caption);
        FreeBlock(caption);
    }
}

int AutoConnectAtStartup(HWND window) {
    LoadConnectionSettings(window);
    ConnectionSettings& s = CurrentConnection();
    // All three settings are needed, because without both saved passwords the login could not run
    // unattended.
    if (!s.autoConnect || !s.savePassword || !s.saveDictPassword) {
        return 0;
    }
    if (IsDictionaryConnected() && HasVerifiedLogin()) {
        return 1;
    }
    s.database = s.defaultDatabase;
    s.user = s.defaultUser;
    s.dictUser = s.defaultDictUser;
    LoadSavedPassword(s.password, "Password");
    LoadSavedPassword(s.dictPassword, "DictPassword");
    if (s.database.empty() || s.user.empty() || s.dictUser.empty()) {
        return 0;
    }
    HCURSOR cursor = SetWaitCursor();
    SetStatusText(IDS_CONNECTING);
    // Database errors are kept off the screen during the unattended attempt. The old mode is put
    // back before the result is looked at, so success and failure both restore it.
    const std::uint32_t display = SetDbErrorDisplayMode(0);
    bool connected = false;
    if (OpenDictionaryConnection(window, s.database.c_str(), s.user.c_str(), s.password.c_str())) {
        const int login =
            CheckDictionaryLogin(window, s.dictUser.c_str(), s.dictPassword.c_str(), FALSE, FALSE);
        tq::TakeInstallationLoginPassword(s.dictPassword);
        if (login == 0) {
            connected = true;
        } else {
            // As in the interactive way, a refused login must not leave the database open.
            CloseDictionaryConnection(window);
        }
    }
    SetDbErrorDisplayMode(display);
    if (!connected) {
        RestoreCursor(cursor);
        SetStatusText(0);
        return 0;
    }
    g_lenient = false;
    SaveConnectionMru();
    SetStatusText(IDS_CONNECTED);
    RestoreCursor(cursor);
    ShowConnectionCaption();
    return 1;
}

int EnsureConnected(HWND window, BOOL reconnect, BOOL interactive) {
    return ConnectDictionary(window, reconnect, interactive, FALSE);
}

BOOL ConnectCheckingTables(HWND window) {
    return ConnectDictionary(window, FALSE, TRUE, TRUE) ? TRUE : FALSE;
}

int ConnectDictionary(HWND window, BOOL reconnect, BOOL interactive, BOOL lenient) {
    LoadConnectionSettings(window);
    if (IsDictionaryConnected()) {
        // A lenient caller accepts whatever connection is open, even a fully verified one. A
        // caller wanting the full login falls through when the connection is lenient, and it is
        // closed below and made anew.
        if (!reconnect && (lenient || HasVerifiedLogin())) {
            return tq::DictionaryConnectionAlive(window) ? 1 : ConnectAgainAfterLoss(window, lenient);
        }
        // A reconnection asks first; a connection without a verified user is simply closed.
        const BOOL confirm = reconnect && HasVerifiedLogin() ? interactive : FALSE;
        // FALSE means that the user kept the old connection or that it could not be closed; either
        // way no second one is opened.
        if (!DisconnectDictionary(window, confirm)) {
            return 0;
        }
    }
    // Without interaction there is one attempt with the names already in the connection state, and
    // no dialog follows a failure.
    if (!interactive) {
        return ConnectWithCurrentNames(window, lenient);
    }
    // A failure shows its message and gives the dialog back with what was typed, until the
    // connection is made or the user cancels.
    for (bool again = false;; again = true) {
        if (!(again ? RunConnectDialogAgain(window) : RunConnectDialog(window))) {
            return 0;
        }
        if (ConnectWithCurrentNames(window, lenient)) {
            return 1;
        }
    }
}

// TRUE means that no connection is left, which includes the case where there was none. FALSE comes
// from a refused confirmation, with nothing changed, or from a failed close.
BOOL DisconnectDictionary(HWND window, BOOL confirm) {
    if (!IsDictionaryConnected()) {
        return TRUE;
    }
    if (confirm && !ConfirmDisconnect(window)) {
        return FALSE;
    }
    if (HWND main = GetMainWindow()) {
        SetWindowTextById(main, IDS_MAIN_CAPTION);
    }
    // The logout comes before the close, while the connection it belongs to is still there.
    LogOutDictionaryUser(window);
    HCURSOR cursor = SetWaitCursor();
    SetStatusText(IDS_DISCONNECTING);
    const BOOL closed = CloseDictionaryConnection(window);
    g_lenient = false;
    RestoreCursor(cursor);
    SetStatusText(0);
    return closed;
}

namespace tq {

bool IsLenientConnection() {
    // Both conditions are tested because the mark alone does not show that a connection is still
    // open.
    return g_lenient && IsDictionaryConnected();
}

void InstallUninstallHooks() {
    UninstallShellHooks hooks;
    hooks.connectCheckingTables = ConnectCheckingTables;
    hooks.disconnect = DisconnectDictionary;
    hooks.dictionaryCredentials = DictionaryCredentials;
    SetUninstallShellHooks(hooks);
}

}  // namespace tq

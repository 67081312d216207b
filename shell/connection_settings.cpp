/*
 * Holds the program's single set of connection settings and moves it between memory and the ini
 * file. The first load empties the current names and passwords, then reads the defaults and flags,
 * the consolidation options and the network names. Callers edit the shared object directly through
 * CurrentConnection, and their changes reach the file only through WriteConnectionIniKeys.
 */
#include "shell/connection_settings.h"

#include <algorithm>

#include "foundation/ini_profile.h"
#include "platform/windows.h"
#include "repository/consolidation_options.h"
#include "shell/saved_passwords.h"

namespace {

ConnectionSettings& Settings() {
    static ConnectionSettings settings;
    return settings;
}

std::string ReadName(LPCSTR key) {
    char buffer[kConnectionNameChars + 1] = {};
    GetAppIniString(key, buffer, sizeof buffer, "");
    return buffer;
}

// Missing SYSTEM.INI values fall back to the machine's own names.
std::string ReadNetworkValue(LPCSTR key, BOOL (*machine)(LPSTR, LPDWORD)) {
    char buffer[kConnectionNameChars] = {};
    GetPrivateProfileString("network", key, "", buffer, sizeof buffer, "SYSTEM.INI");
    // A key that is present but blank falls back as well. If the machine's name cannot be read
    // either, the result is empty.
    if (buffer[0] == '\0') {
        char own[UNLEN + 1] = {};
        DWORD size = sizeof own;
        if (machine(own, &size)) {
            lstrcpyn(buffer, own, sizeof buffer);
        }
    }
    return buffer;
}

// Overwrites the characters first, because clear() alone need not touch the old contents.
void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

ConnectionSettings& CurrentConnection() {
    return Settings();
}

int LoadConnectionSettings(HWND) {
    // Later calls change nothing, so names and passwords already entered survive them.
    if (Settings().loaded) {
        return 1;
    }
    Settings().loaded = TRUE;
    Settings().database.clear();
    Settings().user.clear();
    Wipe(Settings().password);
    Settings().dictUser.clear();
    Wipe(Settings().dictPassword);
    ReadConnectionIniKeys();
    LoadConsolidationOptions();
    ReadNetworkUser();
    return 1;
}

void ReadConnectionIniKeys() {
    Settings().defaultDatabase = ReadName("DefaultDtbs");
    Settings().defaultUser = ReadName("DefaultUser");
    Settings().defaultDictUser = ReadName("DefaultDictUser");
    Settings().savePassword = GetAppIniBool("SavePswd", 0) ? TRUE : FALSE;
    Settings().saveDictPassword = GetAppIniBool("SaveDictPswd", 0) ? TRUE : FALSE;
    Settings().autoConnect = GetAppIniBool("AutoConnect", 0) ? TRUE : FALSE;
    Settings().autoDisconnect = GetAppIniBool("AutoDisconnect", 0) ? TRUE : FALSE;
    // Passwords never stay in the shared settings file.
    tq::MovePasswordsOutOfSettingsFile();
}

// Writes the same seven keys ReadConnectionIniKeys reads; a new setting needs a line in both.
// Passwords are not among them.
int WriteConnectionIniKeys() {
    WriteAppIniString("DefaultDtbs", Settings().defaultDatabase.c_str());
    WriteAppIniString("DefaultUser", Settings().defaultUser.c_str());
    WriteAppIniBool("SavePswd", Settings().savePassword);
    WriteAppIniString("DefaultDictUser", Settings().defaultDictUser.c_str());
    WriteAppIniBool("SaveDictPswd", Settings().saveDictPassword);
    WriteAppIniBool("AutoConnect", Settings().autoConnect);
    return WriteAppIniBool("AutoDisconnect", Settings().autoDisconnect);
}

void ReadNetworkUser() {
    Settings().computerName = ReadNetworkValue("ComputerName", GetComputerName);
    Settings().networkUser = ReadNetworkValue("UserName", GetUserName);
    // The network user becomes the current user, so this has to run after the load has cleared
    // that name.
    Settings().user = Settings().networkUser;
}

namespace tq {

std::string ConnectionName(std::string text) {
    if (text.size() > static_cast<std::size_t>(kConnectionNameChars)) {
        text.resize(kConnectionNameChars);
    }
    return text;
}

void ResetConnectionSettingsState() {
    // Wiped before the assignment below, which replaces the strings without clearing their old
    // characters.
    Wipe(Settings().password);
    Wipe(Settings().dictPassword);
    Settings() = ConnectionSettings{};
}

}  // namespace tq

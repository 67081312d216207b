#include "shell/connection_settings.h"

#include <algorithm>

#include "foundation/ini_profile.h"
#include "platform/windows.h"
#include "repository/consolidation_options.h"
#include "shell/saved_passwords.h"

namespace {

ConnectionSettings g_settings;

std::string ReadName(LPCSTR key) {
    char buffer[kConnectionNameChars + 1] = {};
    GetAppIniString(key, buffer, sizeof buffer, "");
    return buffer;
}

// Missing SYSTEM.INI values fall back to the machine's own names.
std::string ReadNetworkValue(LPCSTR key, BOOL (*machine)(LPSTR, LPDWORD)) {
    char buffer[kConnectionNameChars] = {};
    GetPrivateProfileString("network", key, "", buffer, sizeof buffer, "SYSTEM.INI");
    if (buffer[0] == '\0') {
        char own[UNLEN + 1] = {};
        DWORD size = sizeof own;
        if (machine(own, &size)) {
            lstrcpyn(buffer, own, sizeof buffer);
        }
    }
    return buffer;
}

void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

ConnectionSettings& CurrentConnection() {
    return g_settings;
}

int LoadConnectionSettings(HWND) {
    if (g_settings.loaded) {
        return 1;
    }
    g_settings.loaded = TRUE;
    g_settings.database.clear();
    g_settings.user.clear();
    Wipe(g_settings.password);
    g_settings.dictUser.clear();
    Wipe(g_settings.dictPassword);
    ReadConnectionIniKeys();
    LoadConsolidationOptions();
    ReadNetworkUser();
    return 1;
}

void ReadConnectionIniKeys() {
    g_settings.defaultDatabase = ReadName("DefaultDtbs");
    g_settings.defaultUser = ReadName("DefaultUser");
    g_settings.defaultDictUser = ReadName("DefaultDictUser");
    g_settings.savePassword = GetAppIniBool("SavePswd", 0) ? TRUE : FALSE;
    g_settings.saveDictPassword = GetAppIniBool("SaveDictPswd", 0) ? TRUE : FALSE;
    g_settings.autoConnect = GetAppIniBool("AutoConnect", 0) ? TRUE : FALSE;
    g_settings.autoDisconnect = GetAppIniBool("AutoDisconnect", 0) ? TRUE : FALSE;
    // Passwords never stay in the shared settings file.
    tq::MovePasswordsOutOfSettingsFile();
}

int WriteConnectionIniKeys() {
    WriteAppIniString("DefaultDtbs", g_settings.defaultDatabase.c_str());
    WriteAppIniString("DefaultUser", g_settings.defaultUser.c_str());
    WriteAppIniBool("SavePswd", g_settings.savePassword);
    WriteAppIniString("DefaultDictUser", g_settings.defaultDictUser.c_str());
    WriteAppIniBool("SaveDictPswd", g_settings.saveDictPassword);
    WriteAppIniBool("AutoConnect", g_settings.autoConnect);
    return WriteAppIniBool("AutoDisconnect", g_settings.autoDisconnect);
}

void ReadNetworkUser() {
    g_settings.computerName = ReadNetworkValue("ComputerName", GetComputerName);
    g_settings.networkUser = ReadNetworkValue("UserName", GetUserName);
    g_settings.user = g_settings.networkUser;
}

namespace tq {

std::string ConnectionName(std::string text) {
    if (text.size() > static_cast<std::size_t>(kConnectionNameChars)) {
        text.resize(kConnectionNameChars);
    }
    return text;
}

void ResetConnectionSettingsState() {
    Wipe(g_settings.password);
    Wipe(g_settings.dictPassword);
    g_settings = ConnectionSettings{};
}

}  // namespace tq

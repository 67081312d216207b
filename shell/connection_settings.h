// The program's connection settings and the names of the current or next connection: the
// option keys of the program's INI section, read once, and the computer and network user
// names of SYSTEM.INI.
#pragma once

#include <string>

#include "platform/win_types.h"

// Every name holds at most this many characters.
constexpr int kConnectionNameChars = 30;

struct ConnectionSettings {
    // The current (or next) connection.
    std::string database;
    std::string user;
    std::string password;
    std::string dictUser;
    std::string dictPassword;
    // SYSTEM.INI [network].
    std::string computerName;
    std::string networkUser;
    // The option keys.
    std::string defaultDatabase;
    std::string defaultUser;
    std::string defaultDictUser;
    BOOL savePassword = FALSE;
    BOOL saveDictPassword = FALSE;
    BOOL autoConnect = FALSE;
    BOOL autoDisconnect = FALSE;
    BOOL loaded = FALSE;
};

// The one process-wide set.
ConnectionSettings& CurrentConnection();

// Only the first call reads anything; 1.
int LoadConnectionSettings(HWND window);
void ReadConnectionIniKeys();
// DefaultDtbs, DefaultUser, SavePswd, DefaultDictUser, SaveDictPswd, AutoConnect,
// AutoDisconnect, in this order; the result of the last write.
int WriteConnectionIniKeys();
void ReadNetworkUser();

namespace tq {

// A name as the dialogs and the keys keep it: cut to kConnectionNameChars.
std::string ConnectionName(std::string text);

// The passwords are wiped, the settings are read again at the next load.
void ResetConnectionSettingsState();

}  // namespace tq

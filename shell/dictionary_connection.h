// The way to a logged-in dictionary: connecting (with the connect dialog or from the saved
// settings at start-up), the check that every database command makes first, disconnecting,
// and the window caption and status-bar texts that say where the program is connected.
#pragma once

#include "platform/win_types.h"

int AutoConnectAtStartup(HWND window);
// Every database command calls this first with (0, 1); the Connect command with (1, 1). A
// connection made without the full login check counts as none.
int EnsureConnected(HWND window, BOOL reconnect, BOOL interactive);
// The lenient login, for dropping a dictionary whose tables are missing or of another release.
BOOL ConnectCheckingTables(HWND window);
int ConnectDictionary(HWND window, BOOL reconnect, BOOL interactive, BOOL lenient);
BOOL DisconnectDictionary(HWND window, BOOL confirm);
void ShowConnectionCaption();

namespace tq {

// Whether the open connection was made with the lenient login.
bool IsLenientConnection();

// The database layer's removal reaches the shell's connection through these.
void InstallUninstallHooks();

}  // namespace tq

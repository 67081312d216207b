// The connection's dialogs: connect (601), disconnect (602), connection data (603) and the
// connection options (604).
#pragma once

#include "platform/win_types.h"

// The connect dialog fills the current names and passwords; 1 OK, 0 Cancel.
int RunConnectDialog(HWND window);
// The connect dialog again after a failed connection: the data source and the users as they
// were typed, the passwords empty.
int RunConnectDialogAgain(HWND window);
// 1 when the user agreed to close the connection.
int ConfirmDisconnect(HWND window);
int ShowConnectionData(HWND window);
int EditConnectionOptions(HWND window);

INT_PTR CALLBACK ConnectDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DisconnectDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ConnectionDataDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ConnectionOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// What the connect dialog shows in a password field that holds a saved password.
constexpr const char* kSavedPasswordMark = "************";

}  // namespace tq

// The program's one DDE instance, which the DDE server initialises and ends, and the two
// client operations the program needs of it: connecting to another program's service and
// sending it a command.
#pragma once

#include "platform/windows.h"

// Initialises DDEML once with `callback`; 1 also when no callback is given or an instance
// exists already, 0 when DDEML refuses (the callback is then forgotten).
int InitDdeClient(HWND unused, PFNCALLBACK callback, DWORD flags);
// Ends the instance, when there is one; 1.
int ExitDdeClient();
// The instance id, 0 when none.
DWORD GetDdeInstance();
// A conversation with `service` on `topic`, or 0.
HCONV DdeConnectTo(HWND unused, LPCSTR service, LPCSTR topic);
// Sends `command` (with its NUL, as CF_TEXT, no item) and waits up to `timeoutMs`; 1 when the
// server took it.
int DdeExecuteText(HWND unused, HCONV conversation, LPCSTR command, DWORD timeoutMs);
// A callback that answers nothing.
HDDEDATA CALLBACK DefaultDdeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                     HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

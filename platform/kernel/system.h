// Process and machine information: the settings folder ("Windows directory"), clocks,
// version, last error, computer and user names, the running executable.
#pragma once

#include <string>

#include "platform/win_types.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif

// Both answer the settings folder; the result is the length copied, or the size needed
// (NUL included) when the buffer is too small.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

DWORD GetTickCount();  // milliseconds since an arbitrary start, wrapping at 2^32
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

// Answers as Windows NT 4.0 (build 1381): major 4 in the low byte, minor 0 in the next.
DWORD GetVersion();

DWORD GetLastError();
void SetLastError(DWORD error);

// size: in, the buffer size; out, the length copied (or, when too small, the size needed).
BOOL GetComputerName(LPSTR buffer, LPDWORD size);
// size: in, the buffer size; out, the length copied including the NUL (or the size needed).
BOOL GetUserName(LPSTR buffer, LPDWORD size);

// The running executable; the module handle is ignored (one module per process here).
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

void Sleep(DWORD milliseconds);

namespace tq {

// The folder of TQBLV.INI, WIN.INI and SYSTEM.INI: $TQ_HOME, else
// $XDG_CONFIG_HOME/tquorvane, else ~/.config/tquorvane; created on first use.
std::string SettingsDir();

}  // namespace tq

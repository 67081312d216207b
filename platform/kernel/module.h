// Dynamic libraries and starting programs.
//
// A library name such as "TQDTBL32.DLL" means our shared library libtqdtbl32.so, looked for
// beside the executable, then in the system's library path (never the current folder).
// "odbc32.dll" and "odbccp32.dll" are the ODBC driver manager and installer of the system.
// Printer driver modules ("*.drv") are never loaded. A library built into the program can
// be registered under its Windows name, so that LoadLibrary finds it without a file.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win_types.h"

using FARPROC = INT_PTR (*)();

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif

// NULL on failure (GetLastError: ERROR_MOD_NOT_FOUND); a handle above 32 otherwise.
HMODULE LoadLibrary(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FALSE for a handle that LoadLibrary did not give (or that is already freed).
BOOL FreeLibrary(HMODULE module);
// NULL names the program itself; otherwise a library loaded under that name, or NULL.
HMODULE GetModuleHandle(LPCSTR name);

// Starts a program without a shell. The command line is split into arguments by Windows'
// rules (blanks separate, double quotes group, backslashes escape only before a quote).
// The program is a path, or a name looked up in PATH (never in the current folder).
// Returns a value above 31 on success (see tq::LaunchedProcessId), 2 when the program is
// not found, 3 when its folder does not exist, 11 when it cannot be run, 0 without memory.
UINT WinExec(LPCSTR commandLine, UINT show);

namespace tq {

// A library that lives inside the program: its Windows name and its entry points.
void RegisterBuiltinLibrary(const char* name, std::initializer_list<std::pair<const char*, FARPROC>> entries);

// The process started by a successful WinExec (its result), 0 for an unknown value.
pid_t LaunchedProcessId(UINT winExecResult);
// Whether that process still runs (a finished one is reaped here).
bool IsLaunchedProcessAlive(UINT winExecResult);
// Waits for it to end; its exit status, -1 when unknown.
int WaitForLaunchedProcess(UINT winExecResult);

// Starts a program from an argument list, exactly as WinExec does after splitting its line:
// the same program lookup, the same results. The child inherits no descriptor above 2 and is
// reaped when it ends.
UINT SpawnProgram(std::vector<std::string> args);

// Runs a program with exactly these arguments (the first names it, looked up as WinExec
// does) and waits for it; its exit status, or -1 when it could not start or was killed.
int RunProgramAndWait(const std::vector<std::string>& args);

// WinExec's splitting of a command line into arguments.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace tq

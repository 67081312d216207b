// The programs the dictionary starts: the suite's modelling program, which it also drives
// by posting it commands, and an SQL interpreter named in the settings.
#pragma once

#include "platform/win_types.h"

constexpr const char* kModellerClass = "QelDeskTop/TQBLV";
constexpr const char* kModellerSection = "T-Quorvane Belvanor";
constexpr const char* kModellerProgram = "TQBLV.EXE";
constexpr const char* kProcessModellerSection = "ProcessQuorvane Belvanor";

// A started program's window is looked for this many launcher ticks (100 ms each).
constexpr int kSiblingWaitTicks = 50;

int StartModellingProgram(HWND window, LPCSTR className, LPCSTR section, LPCSTR programFile, int command);
int LaunchProgramFromIni(HWND window, LPCSTR iniKey, LPCSTR className, LPCSTR defaultProgram);
bool IsProcessModellerInstalled();
// The desktop's New and Open hooks: nothing to do here.
int HandleAppNewCommand(HWND window, int commandId);
int HandleAppOpenCommand(HWND window, int commandId);

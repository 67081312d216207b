// The program's own start-up and exit, around the library's application entry.
#pragma once

#include "platform/win_types.h"

// The program's start-up and exit: the hooks of its run (ApplicationHooks).
int AppInitInstance(HINSTANCE instance, LPSTR commandLine);
int AppExitInstance(HWND window);

namespace tq {

// Every model's classes, in order; the conceptual model's join here too.
void RegisterModelClasses(HWND window);

// The name of the program's one-copy lock.
constexpr const char* kInstanceLockName = "tqdict";

// The list-view library is unloaded and the start-up may run again (for tests).
void ResetAppStartupState();

}  // namespace tq

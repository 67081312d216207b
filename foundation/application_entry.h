// The library's entry and instance start-up; the application start-up and exit, and the
// printer set-up, come from the application and the printing subsystem.
#pragma once

#include "platform/win_types.h"

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState);
int StartApplicationInstance(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState);

// Provided by the application and the printing subsystem.
int AppInitInstance(HINSTANCE instance, LPSTR commandLine);
int AppExitInstance(HWND window);
int InitPrinterSettings();

// The library's entry and instance start-up. The application brings its own start-up and
// exit to the run as hooks; the printer set-up is the library's own.
#pragma once

#include "platform/win_types.h"

// What the application adds to a run.
struct ApplicationHooks {
    // After the library's instance start-up; 0 ends the run, after `exit` with no window.
    int (*init)(HINSTANCE instance, LPSTR commandLine) = nullptr;
    // When the run ends: the library's desk top going, or a failed start-up.
    int (*exit)(HWND window) = nullptr;
};

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState,
                   const ApplicationHooks& hooks);
int StartApplicationInstance(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState);

namespace tq {

// The running application's exit, for the library's desk top; nothing outside a run.
int RunApplicationExit(HWND window);

}  // namespace tq

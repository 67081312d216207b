// The program's life as the library sees it: the process-wide application state, the
// message loop and the window utilities every part uses.
#pragma once

#include "platform/windows.h"

int RunMessageLoop();
HINSTANCE GetAppInstance();
HWND GetMainWindow();
void SetMainWindowAndAccelerators(HWND window, HACCEL accelerators);
int GetStartupShowFlag();
int IsApplicationRunning();

HMENU GetWindowMenuOrFrameMenu(HWND window);
int SetWindowTextChecked(HWND window, LPCSTR text);
int GetWindowTextChecked(HWND window, LPSTR buffer, int size);
int SetWindowTextById(HWND window, UINT stringId);
BOOL ShowBothScrollBars(HWND window, BOOL show);
BOOL ShowHorzScrollBar(HWND window, BOOL show);
BOOL ShowVertScrollBar(HWND window, BOOL show);
HCURSOR SetWaitCursor();
void RestoreCursor(HCURSOR cursor);

namespace tq {

// The hourglass for the life of a scope; the cursor it replaced comes back on every way out.
class WaitCursor {
public:
    WaitCursor() : previous_(SetWaitCursor()) {}
    ~WaitCursor() { RestoreCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// What the start-up stores before the application's own start-up runs.
void SetApplicationInstance(HINSTANCE instance, int showState);
void SetApplicationRunning(int running);

}  // namespace tq

// The library's own MDI desk-top frame, "QelDeskTop": a maximised frame with the standard
// tool bar, a status bar and an MDI client between them. Start-up looks for a window of this
// class to find a copy of the program already running.
#pragma once

#include "foundation/window_framework.h"
#include "platform/windows.h"

#define IDM_DESKTOP_MENU 32111
#define IDI_DESKTOP_ICON 20001

// "QelDeskTop", then "/" and the program's short name when it can be loaded; false only for
// a null buffer or one too small for the name.
BOOL BuildDesktopClassName(char* buffer, int size);
int RegisterDesktopClass();
HWND CreateDesktopWindow(HINSTANCE instance);
void DesktopClassInit(HWND window);
LRESULT DesktopOnCreate(HWND window, HandlerEvent* event);
LRESULT DesktopOnDestroy(HWND window, HandlerEvent* event);
LRESULT DesktopOnClose(HWND window, HandlerEvent* event);
LRESULT DesktopOnSize(HWND window, HandlerEvent* event);
LRESULT DesktopOnCommand(HWND window, HandlerEvent* event);

namespace tq {

// The application's answers to the desk-top's help, New and Open commands; unset, the
// command is left unhandled.
struct DesktopCommandHooks {
    int (*runHelpCommand)(HWND window, int commandId) = nullptr;
    int (*handleAppNewCommand)(HWND window, int commandId) = nullptr;
    int (*handleAppOpenCommand)(HWND window, int commandId) = nullptr;
};

DesktopCommandHooks& DesktopHooks();

}  // namespace tq

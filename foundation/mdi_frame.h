// The MDI frame of the window-class framework: document windows made as MDI children or
// top-level windows, the one MDI client, the frame's Window-menu commands, activation that
// swaps the frame's menu, accelerators and tool bar for the active document's, and menu
// help in the status bar.
#pragma once

#include "foundation/window_framework.h"
#include "platform/windows.h"

// The MDI frame commands.
#define IDM_MDI_CASCADE 21302
#define IDM_MDI_TILE 21303
#define IDM_MDI_ARRANGE_ICONS 21304
#define IDM_MDI_CLOSE_ALL 21305
#define IDM_MDI_EXIT 21306
#define MDI_FIRST_CHILD_ID 21310

HWND CreateDocumentWindow(LPARAM mdiParam, LPCSTR className, LPCSTR title);

HWND CreateMdiClient(HWND frame);
HWND GetMdiClient();
HWND GetMdiFrameWindow();
HMENU GetFrameMenu();
BOOL DrawFrameMenuBar();
int IsMdiFrameWindow(HWND window);
int IsMdiChildWindow(HWND window);
int HandleMdiFrameCommand(HWND window, HandlerEvent* event);
int CloseMdiFrame(HWND window);
int ActivateMdiWindow(HWND window, HandlerEvent* event);
int ShowMenuHelp(HWND window, HandlerEvent* event);

// The main window (class `DovIva`): the program's logo, its menu, accelerators, tool bar
// and status bar; destroying it ends the program.
#pragma once

#include "foundation/frame_bars.h"
#include "platform/windows.h"

constexpr const char* kMainWindowClass = "DovIva";
constexpr int kMainToolBarHeight = 38;
constexpr int kMainWindowWidth = 580;
constexpr int kMainWindowHeight = 320;

bool RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow();
void InitMainWindowHandlers(HWND window);
int InstallMainMenuAndAccelerators(FrameBarData* data, HWND window, int menuId, int acceleratorId);
int CreateMainToolBar(HWND window, FrameBarData* data);
int SaveMainWindowRect(HWND window);

LRESULT OnMainWindowCreate(HWND window, HandlerEvent* event);
LRESULT OnMainWindowDestroy(HWND window, HandlerEvent* event);
LRESULT OnMainWindowClose(HWND window, HandlerEvent* event);
LRESULT OnMainWindowEraseBackground(HWND window, HandlerEvent* event);
LRESULT OnMainWindowPaint(HWND window, HandlerEvent* event);
LRESULT OnMainWindowSize(HWND window, HandlerEvent* event);
LRESULT OnMainWindowOtherMessage(HWND window, HandlerEvent* event);

namespace tq {

// Where the window opens without a saved rectangle, on a desktop of that size.
RECT DefaultMainWindowRect(int desktopWidth, int desktopHeight);
// Where the title picture goes in a client area of that width.
RECT TitlePictureRect(int clientWidth, bool toolBarShown);

}  // namespace tq

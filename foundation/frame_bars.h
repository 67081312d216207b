// The bars of a frame window: one current tool bar at the top and one current status bar at
// the bottom, with the MDI client laid out between them. The frame may swap either bar for
// another and come back to it, and hides or shows them on the user's request.
#pragma once

#include "foundation/window_framework.h"
#include "platform/windows.h"

// The data block of a frame window with bars (the desk-top's, flagged WINDOW_DATA_MDI_FRAME,
// or the main window's); the header's toolBar / statusBar are the current bars.
struct FrameBarData {
    WindowDataHeader header;
    HWND ownToolBar;
    HWND ownStatusBar;
    HWND previousToolBar;
    HWND previousStatusBar;
    BOOL showToolBar;  // "ShowToolBar"
    BOOL showStatBar;  // "ShowStatBar"
};

// The frame's bar data, or null when the window's data block is not a frame's.
FrameBarData* GetFrameBarData(HWND frame);

HWND CreateFrameToolBar(HWND frame, FrameBarData* data);
HWND CreateFrameStatusBar(HWND frame, FrameBarData* data);
void SizeToolBarToFrame(HWND frame);
void SizeStatusBarToFrame(HWND frame);
void LayoutFrameClient(HWND frame);

// These act on the MDI frame window (GetMdiFrameWindow).
HWND GetFrameToolBar(BOOL* visible);
HWND GetFrameStatusBar(BOOL* visible);
BOOL IsFrameToolBarShown();
BOOL IsFrameStatusBarShown();
void HideFrameToolBar();
void HideFrameStatusBar();
void ShowFrameToolBar();
void ShowFrameStatusBar();
void SwapFrameToolBar(HWND bar, BOOL remember);
void SwapFrameStatusBar(HWND bar, BOOL remember);
void RestorePreviousToolBar();
void RestoreOwnToolBar();
void RestorePreviousStatusBar();
void RestoreOwnStatusBar();

// The status bar: the one-line bar at the bottom of a frame window showing the help text
// of the command under the pointer and the progress words of long operations. One bar is
// current at a time; every writer addresses that one.
#pragma once

#include "platform/windows.h"

struct StatusBarData {
    HWND parent;
    HFONT font;
    char text[161];
    char savedText[161];
};

BOOL RegisterStatusBarClass(HINSTANCE instance);
HWND CreateStatusBarWindow(HINSTANCE instance, HWND parent, DWORD style);
HWND GetStatusBarWindow();
HWND SetCurrentStatusBar(HWND bar);
StatusBarData* GetStatusBarData(HWND bar);
void SetStatusBarText(HWND bar, const char* text, BOOL save);
void SetStatusBarTextById(HWND bar, UINT stringId, BOOL save);
void SaveStatusBarText(HWND bar);
void RestoreStatusBarText(HWND bar);
void InvalidateStatusBar(HWND bar);
void SizeStatusBarToParent(HWND bar);
void DrawStatusText(HWND bar, StatusBarData* data, HDC dc);
void RedrawStatusText(HWND bar, StatusBarData* data);
LRESULT CALLBACK StatusBarWindowProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {
// How often any bar's text panel was drawn (a repeated text must not draw).
int StatusTextDrawCount();

// No bar is current and no text has been drawn.
void ResetStatusBarState();

}  // namespace tq

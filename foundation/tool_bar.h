// The tool bar: a strip of picture buttons along the top of a frame window that behave
// like the menu commands of the same ids: held, a button's help shows in the status bar
// (through WM_MENUSELECT); released over itself, the frame gets the command.
#pragma once

#include "platform/windows.h"

struct ToolBarData {
    HWND parent;
};

BOOL RegisterToolBarClass(HINSTANCE instance);
HWND CreateToolBarWindow(HINSTANCE instance, HWND parent, DWORD style);
HWND CreateStandardToolBar(HINSTANCE instance, HWND parent, DWORD style);
HWND GetCurrentToolBar();
HWND SetCurrentToolBar(HWND bar);  // the former current bar
ToolBarData* GetToolBarData(HWND bar);
void InvalidateToolBar(HWND bar);
void SizeToolBarToParent(HWND bar);
void SetToolBarHeight(HWND bar, int height);
void EnableToolBarButton(int commandId);
void DisableToolBarButton(int commandId);
void EnableDocumentButtons();
void DisableDocumentButtons();
void ToolBarOnCommand(HWND bar, int id, HWND button, UINT code);
LRESULT CALLBACK ToolBarWindowProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// No bar is current.
void ResetToolBarState();

}  // namespace tq

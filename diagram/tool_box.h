// The tool box, window class QelToolBox: a floating captioned palette of bitmap buttons, one
// per tool, laid out in a grid. It keeps one tool current (its button pressed) and the one
// before it, and reports every change to its owner through the owner's handler slots 28
// (tool chosen) and 29 (tool double-clicked). Its close box only hides it.
#pragma once

#include "platform/windows.h"

#define TOOL_BOX_CLASS "QelToolBox"
#define TOOL_BOX_BUTTON_WIDTH 27
// Layout value that fills columns first; any other fills rows.
#define TOOL_BOX_FILL_COLUMNS 2
// A ToolRecord cursor value on input naming a system cursor.
#define TOOL_CURSOR_SYSTEM 1

struct ToolRecord {
    LONG bitmapId;  // the button loads this numeric bitmap resource
    LONG commandId;
    LONG parameter;
    WORD cursorId;
    ULONG_PTR cursor;  // in: TOOL_CURSOR_SYSTEM or other; out: the loaded cursor
    HWND button;
};

struct ToolBoxCreateRecord {
    char caption[32];
    LONG x;
    LONG y;
    LONG toolCount;
    LONG layout;
    LONG rows;     // buttons per column (fill columns)
    LONG columns;  // buttons per row (fill rows)
    LONG margin;
    LONG spacing;  // 0: neighbours share their one-pixel border
    LONG initialCommand;
    LONG backgroundColour;  // 0x00RRGGBB
    LONG further[2];
    ToolRecord* tools;  // toolCount records; cursors and buttons are written back
};

int RegisterToolBoxClass(HINSTANCE instance);
void InitToolBoxHandlers(HWND window);
// Created shown; null when the window cannot be made.
HWND CreateToolBox(HWND parent, ToolBoxCreateRecord* record);
// The palette's outer size for the record (button height from the display's aspect ratio).
SIZE GetToolBoxWindowSize(const ToolBoxCreateRecord* record);
int ShowToolBox(HWND window, int show);
// 0 and no change for a command no tool has; otherwise the owner is told (flag 0).
int SelectToolByCommand(HWND window, LONG commandId);
// Back to the palette's initial tool.
void ReselectCurrentTool(HWND window);
int SwapCurrentAndPreviousTool(HWND window);
// -1 for a window without tool-box data.
LONG GetCurrentToolCommand(HWND window);
LONG GetCurrentToolFlag(HWND window);

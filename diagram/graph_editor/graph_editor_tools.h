// What the mouse does in a graph editor window: the tools chosen in a tool box, the
// gestures they start on a left press and finish on its release, double clicks, the right
// button while a point list is drawn, and the choice of a tool. Only events handed on by
// the inner view are handled; each handler returns 1.
#pragma once

#include "diagram/graph_editor.h"

// Tools without symbols to make.
#define TOOL_SELECT 1
#define TOOL_GROUP_SELECT 2
#define TOOL_ZOOM_RECT 3
#define TOOL_ZOOM_IN 4
#define TOOL_ZOOM_OUT 5
#define TOOL_WHOLE_GRAPH 6
#define TOOL_ERASER 7
// Tools that make symbols.
#define TOOL_LINE 32833
#define TOOL_RECTANGLE 32834
#define TOOL_ELLIPSE 32835
#define TOOL_ROUND_RECT 32836
#define TOOL_RECT_ONLY 32837
#define TOOL_TEXT 32838
#define TOOL_POLYLINE 32839
#define TOOL_POLYGON 32840
#define TOOL_LINK 32841
#define TOOL_APPLICATION 32842
#define TOOL_APPLICATION_POINT 32843
#define TOOL_APPLICATION_LINK 32844

// Gesture codes.
#define GESTURE_RUBBER_SELECT 1
#define GESTURE_AREA_GROUP 2
#define GESTURE_MOVE_SELECTION 3
#define GESTURE_RESIZE 4
#define GESTURE_MOVE_TARGET 5    // the temporary group or the graph
#define GESTURE_RESIZE_TARGET 6  // the temporary group or the graph, by a handle
#define GESTURE_POINT_LIST 8
#define GESTURE_MOVE_SEGMENT 9
#define GESTURE_MOVE_VERTEX 10
#define GESTURE_FRAME_VISIBLE 11
#define GESTURE_PAN 12
#define GESTURE_MOVE_SEPARATOR 13
#define GESTURE_MOVE_FIRST_END 14
#define GESTURE_MOVE_LAST_END 15
#define GESTURE_RIGHT_OTHER_TOOL 16
#define GESTURE_RIGHT_SELECT 17

// The cursor shown when the selection tool is chosen with Ctrl: area grouping.
#define AREA_GROUP_CURSOR 20001

LRESULT GraphEdtOnLeftButtonDown(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnLeftButtonUp(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnRightButtonDown(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnLeftDoubleClick(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnRightDoubleClick(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnToolSelected(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnToolDoubleClicked(HWND window, HandlerEvent* event);
void SelectToolButtonDown(HWND window, HandlerEvent* event, GraphWindowDocument* document, ViewData* view,
                          ViewPort* port, SymbolInstance* graph);

namespace tq {
// Forgets the link source and target of a link gesture (between tests).
void ResetGraphEditorToolState();
}  // namespace tq

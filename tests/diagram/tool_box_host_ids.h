// The tool bitmaps of the graph editor test host's tool box, loaded by number.
#pragma once

#define IDB_HOST_TOOL_SELECT 59501
#define IDB_HOST_TOOL_RECT 59502
#define IDB_HOST_TOOL_ELLIPSE 59503
#define IDB_HOST_TOOL_TEXT 59504
#define IDB_HOST_TOOL_LINK 59505

// The data of a view window (class QelView): its view port, the graph it shows, the mouse
// points it keeps in logical units, the rubber band it tracks, its page grid and the short
// history of earlier views. The editing code reaches it through a graph window document.
#pragma once

#include "diagram/views/view_port.h"
#include "foundation/dyn_array.h"
#include "foundation/window_framework.h"

struct SymbolInstance;

// Tracking modes.
#define TRACK_POINT 1
#define TRACK_LINE 2
#define TRACK_RECT 3
#define TRACK_ELLIPSE 4
#define TRACK_ROUND_RECT 5
#define TRACK_CROSS 7
#define TRACK_POINT_LIST 8

// Lines and segments stay horizontal or vertical.
#define TRACK_CONSTRAINT_ORTHOGONAL 3
// A line moved as a whole only sideways: a table's column separator.
#define TRACK_CONSTRAINT_HORIZONTAL 1

struct TrackingState {
    LONG active;  // the mouse is captured by the view meanwhile
    SHORT mode;
    SHORT constraint;
    LONG centred;
    LONG proportional;
    LONG ratioWidth;
    LONG ratioHeight;
    POINT firstStart;
    POINT secondStart;
    POINT first;
    POINT second;
    LONG handle;
    LONG part;
    LONG moves;  // feedback is on the screen only while moves > 1
    DynArray* points;
    LONG closed;
    LONG link;  // the list is the points of the view's trackedSymbol, a link
    LONG pointsAdded;
    LONG newList;
};

#define VIEW_HISTORY_SIZE 4

struct ViewHistory {
    SHORT count;
    LogRect windows[VIEW_HISTORY_SIZE];
    float zooms[VIEW_HISTORY_SIZE];
};

struct ViewData {
    WindowDataHeader header;  // its first word names the owner window (see ViewOwner)
    HWND window;
    ViewPort viewPort;  // drawing target of everything shown
    SymbolInstance* graph;
    SymbolInstance* trackedSymbol;  // stands for the selection while it is edited
    POINT devicePoint;
    POINT currentPoint;
    POINT previousPoint;
    POINT startPoint;
    TrackingState tracking;
    LogRect pageRect;  // one printed page, centred on the origin
    float pageScale;   // 1.0 = 100 %
    LogRect pageGridRect;
    LONG showGrid;
    ViewHistory history;
};

// What every mouse handler of the graph editor works on, gathered once per event, and the
// pieces the tools share: hit tests, the point list of a symbol, and the resize of a symbol
// or a temporary group by a handle. For the editor's own tool files only.
#pragma once

#include "diagram/graph_editor.h"

namespace tq::editor {

struct Gesture {
    GraphWindowDocument* document = nullptr;  // none: the event is not the editor's
    ViewData* view = nullptr;
    ViewPort* port = nullptr;
    SymbolInstance* graph = nullptr;
    EditorHookTable* hooks = nullptr;
    LONG tool = 0;
    POINT point{};
    bool shift = false, ctrl = false, escape = false;
    // The shape tracking's arguments.
    int centred = 0, proportional = 0;
    LONG ratio = 0;
};

// None (document null) for events the inner view did not hand on.
Gesture BeginGesture(HWND window, HandlerEvent* event);
// For a press handed over with its document, view and graph already known.
Gesture GestureOf(HWND window, HandlerEvent* event, GraphWindowDocument* document, ViewData* view,
                  ViewPort* port, SymbolInstance* graph);

SymbolInstance* HitAt(const Gesture& g, const POINT& point, int handles, SHORT* handle = nullptr,
                      SHORT* part = nullptr);
// The style word of a line or a point list; none for other symbols.
DWORD* StyleWord(SymbolInstance* symbol);
DynArray* PointsOf(SymbolInstance* symbol);

// A drag of a symbol's vertices works on a copy of its points, so that a cancelled drag
// leaves the symbol as it was and its old picture can still be erased when the new points
// are taken. The copy lives until DropTrackedCopy, which every end of such a drag calls.
void TrackCopyOfPoints(ViewData* view, SymbolInstance* symbol, SHORT handle, SHORT part, int closed,
                       int link);
void DropTrackedCopy(ViewData* view);

// From the tracked start rectangle onto the final one. A flat start has no scale to give: it
// is widened by 100 towards the drag first. byHandle: one symbol resized with the selection
// tool (recorded alone, a plain line redefined, the resize hook told); else a temporary group
// or the graph, recorded child by child.
void ResizeSymbol(const Gesture& g, SymbolInstance* symbol, bool byHandle);

// Tools 2 and 6: the press that grabs the selection or the graph, and its release.
void GrabButtonDown(const Gesture& g);
void FinishGrabGesture(const Gesture& g, bool valid);
// Step of choosing tools 1 and 2 by a click: the temporary group given back, or made.
void OnSelectionToolChosen(const Gesture& g, bool click);
void OnGroupToolChosen(const Gesture& g, bool click);

// The selection tool's release; 13, 14 and 15 included.
void FinishSelectGesture(const Gesture& g, bool valid);
// A double click with the selection tool: the text of a shape or a text edited, else hook 6.
void EditSymbolTextAt(HWND window, const Gesture& g);

// Frees what a drag left (between tests).
void ResetGestureState();

}  // namespace tq::editor

/*
 * Turns a mouse event into a Gesture that holds the document, view, graph, modifier keys and
 * effective tool, and supplies the hit test, point access and resize that work from it.
 * BeginGesture finds the document from the window and hands over to GestureOf, which fills the
 * fields. Vertex drags share one file-wide copy of a symbol's points, lent to the view's tracking;
 * the tracking must let go of it before it is freed. ResizeSymbol reads the start and end
 * rectangles from that same tracking state, so it has to run before they are overwritten.
 */
#include "diagram/graph_editor/graph_editor_gesture.h"

#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/point_array.h"
#include "diagram/point_list_symbol.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_tracking.h"

namespace {

struct GestureState {
    DynArray* trackedCopy = nullptr;
};
GestureState gGesture;

}  // namespace

namespace tq::editor {

void TrackCopyOfPoints(ViewData* view, SymbolInstance* symbol, SHORT handle, SHORT part, int closed,
                       int link) {
    // Only one copy exists at a time, so an earlier one is released before its pointer is
    // overwritten. If no copy can be made, no tracking is started.
    DropTrackedCopy(view);
    gGesture.trackedCopy = CopyPointArray(PointsOf(symbol));
    if (gGesture.trackedCopy != nullptr)
        BeginPointListTracking(view, gGesture.trackedCopy, handle, part, closed, link);
}

void DropTrackedCopy(ViewData* view) {
    if (gGesture.trackedCopy == nullptr)
        return;
    // Tracking is ended only if it runs on this very copy, so tracking of something else goes on.
    // It must end before the array is destroyed, or the view would keep a dangling pointer. With a
    // null view the copy is simply freed.
    if (view != nullptr && view->tracking.points == gGesture.trackedCopy) {
        EndTracking(view);
        view->tracking.points = nullptr;
    }
    DestroyArray(gGesture.trackedCopy);
    gGesture.trackedCopy = nullptr;
}

// No view is passed, so no tracking is ended here; none may still be using the copy.
void ResetGestureState() {
    DestroyArray(gGesture.trackedCopy);
    gGesture = GestureState{};
}

Gesture GestureOf(HWND window, HandlerEvent* event, GraphWindowDocument* document, ViewData* view,
                  ViewPort* port, SymbolInstance* graph) {
    Gesture g;
    if (document == nullptr || event == nullptr || view == nullptr)
        return g;
    g.document = document;
    g.view = view;
    g.port = port;
    g.graph = graph;
    g.hooks = GetEditorHooks(window);
    g.point = view->currentPoint;
    g.shift = event->button.shiftDown != 0;
    g.ctrl = event->button.controlDown != 0;
    g.escape = event->button.escapeDown != 0;
    // Ctrl makes the polyline tool act as the link tool for this event only; the document's
    // currentTool stays unchanged.
    g.tool = document->currentTool == TOOL_POLYLINE && g.ctrl ? TOOL_LINK : document->currentTool;
    g.centred = document->centredOption;
    // Ctrl or the document's option asks for proportional tracking, and Shift adds the ratio only
    // on top of that: Shift alone gives 0 and 0, Ctrl with Shift 1 and 1.
    g.proportional = g.ctrl || document->constrainOption ? 1 : 0;
    g.ratio = g.proportional && g.shift ? 1 : 0;
    return g;
}

Gesture BeginGesture(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr || !event->forwarded || document->viewData == nullptr)
        return Gesture{};
    ViewData* view = document->viewData;
    return GestureOf(window, event, document, view, &view->viewPort, document->graph);
}

SymbolInstance* HitAt(const Gesture& g, const POINT& point, int handles, SHORT* handle, SHORT* part) {
    SHORT h = -1, p = -1;
    return g.graph != nullptr
               ? HitTestGroup(g.port, g.graph, &point, handle ? handle : &h, part ? part : &p, handles)
               : nullptr;
}

// Points into the symbol itself, so writing through the result changes the symbol: lineEnds for a
// line, lineStyle for a point list.
DWORD* StyleWord(SymbolInstance* symbol) {
    if (LineSymbol* line = AsLineSymbol(symbol))
        return &line->lineEnds;
    if (symbol == nullptr || (symbol->kind & SYMBOL_KIND_POINT_LIST) == 0)
        return nullptr;
    return &reinterpret_cast<PointListSymbol*>(symbol)->lineStyle;
}

DynArray* PointsOf(SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->kind & SYMBOL_KIND_POINT_LIST) != 0
               ? &reinterpret_cast<PointListSymbol*>(symbol)->points
               : nullptr;
}

void ResizeSymbol(const Gesture& g, SymbolInstance* symbol, bool byHandle) {
    UndoRecord* undo = &g.document->undo;
    // Recorded before the flat start is widened, so that an undo gives the symbol back as it was.
    if (byHandle) {
        BeginUndoRecord(undo, g.graph, UNDO_SCALE);
        AddSymbolToUndoRecord(undo, symbol);
    } else {
        RecordGroupChildren(undo, g.graph, symbol, UNDO_SCALE);
    }
    const TrackingState& t = g.view->tracking;
    LogRect a{t.firstStart.x, t.firstStart.y, t.secondStart.x, t.secondStart.y};
    const LogRect b{t.first.x, t.first.y, t.second.x, t.second.y};
    // Say the start has x 50 to 50 and the drag ends at 50 to 80: dx is 100, the start becomes 50
    // to 150 and the matrix scales x by 0.3. Symbol and start rectangle move together, so the
    // matrix still fits the symbol. A side that stays flat gets no widening.
    LONG dx = 0, dy = 0;
    if (a.x1 == a.x2 && b.x1 != b.x2)
        dx = b.x2 > b.x1 ? 100 : -100;
    if (a.y1 == a.y2 && b.y1 != b.y2)
        dy = b.y1 < b.y2 ? 100 : -100;
    if (dx < 0)
        symbol->rect.x1 += dx, a.x1 += dx;
    else
        symbol->rect.x2 += dx, a.x2 += dx;
    if (dy < 0)
        symbol->rect.y1 += dy, a.y1 += dy;
    else
        symbol->rect.y2 += dy, a.y2 += dy;
    // A plain line takes the final rectangle directly, so its ends land exactly on the tracked
    // points. It returns before the matrix is built, and the resize hook is not called for it.
    if (byHandle && symbol->classId == SYMBOL_CLASS_LINE) {
        RedrawSymbol(g.port, symbol);
        symbol->rect = b;
        MarkSymbolModified(symbol);
        RedrawSymbol(g.port, symbol);
        return;
    }
    Matrix2x3 matrix;
    SetRectToRectMatrix(&matrix, &a, &b);
    TransformSymbol(g.port, symbol, &matrix, 1);
    if (byHandle && g.hooks != nullptr && g.hooks->afterResize != nullptr)
        g.hooks->afterResize(g.document, g.port, g.graph, symbol, &matrix);
}

}  // namespace tq::editor

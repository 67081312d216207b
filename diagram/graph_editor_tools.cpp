/*
 * Turns mouse events in a graph window into edits of the graph. A left press picks an action by
 * tool and usually starts a tracking in the view; the release ends it, reads the corners or points
 * left in view->tracking and makes, moves, resizes or links symbols. document->gestureCode carries
 * the kind of gesture from press to release, and gTools the ends of a link. Polylines and polygons
 * outlive the release: further presses add points until a double click or the right button ends
 * them. New symbols are made in a fixed order: commit the undo records, create, add to the graph,
 * draw.
 */
#include "diagram/graph_editor_tools.h"

#include <cstdlib>

#include "diagram/arrow_symbols.h"
#include "diagram/graph_editor_popup.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/point_array.h"
#include "diagram/point_lists.h"
#include "diagram/qel_view.h"
#include "diagram/selection_layout.h"
#include "diagram/symbol_class.h"
#include "diagram/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "diagram/tool_box.h"
#include "diagram/view_text.h"
#include "diagram/view_tracking.h"
#include "foundation/application.h"
#include "foundation/font_table.h"
#include "foundation/text_edit_dialogs.h"

namespace {

// Carries the two ends of a link gesture. The pointers are borrowed from the graph, not owned, and
// stay set after FinishLink, so they mean nothing outside a link gesture.
struct ToolState {
    SymbolInstance* linkSource = nullptr;
    SymbolInstance* linkTarget = nullptr;
};
ToolState gTools;

// What every mouse handler works on; none for events the view did not hand on.
struct Gesture {
    GraphWindowDocument* document = nullptr;
    ViewData* view = nullptr;
    ViewPort* port = nullptr;
    SymbolInstance* graph = nullptr;
    EditorHookTable* hooks = nullptr;
    // The tool in force for this event, which differs from document->currentTool when Ctrl turns a
    // polyline into a link.
    LONG tool = 0;
    POINT point{};
    bool shift = false, ctrl = false, escape = false;
    // The shape tracking's arguments.
    int centred = 0, proportional = 0;
    LONG ratio = 0;
};

// Gathers the state for one event. A caller must test g.document before it uses anything else: it
// stays null when the window has no document or view, or when the event was not forwarded.
Gesture Begin(HWND window, HandlerEvent* event) {
    Gesture g;
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr || !event->forwarded || document->viewData == nullptr)
        return g;
    g.document = document;
    g.view = document->viewData;
    g.port = &g.view->viewPort;
    g.graph = document->graph;
    g.hooks = GetEditorHooks(window);
    g.point = g.view->currentPoint;
    g.shift = event->button.shiftDown != 0;
    g.ctrl = event->button.controlDown != 0;
    g.escape = event->button.escapeDown != 0;
    // The stored currentTool is not changed by Ctrl, so the next event decides again from its own
    // Ctrl state.
    g.tool = document->currentTool == TOOL_POLYLINE && g.ctrl ? TOOL_LINK : document->currentTool;
    g.centred = document->centredOption;
    // Ctrl or the document's constrain option asks for proportions; Shift sets the ratio only on
    // top of that. Ctrl with Shift gives proportional 1 and ratio 1, while Shift alone with the
    // option off gives 0 and 0.
    g.proportional = g.ctrl || document->constrainOption ? 1 : 0;
    g.ratio = g.proportional && g.shift ? 1 : 0;
    return g;
}

// Callers that need only the symbol leave out handle and part, and locals take their place. A
// window without a graph gives null, as if nothing were hit.
SymbolInstance* HitAt(const Gesture& g, const POINT& point, int handles, SHORT* handle = nullptr,
                      SHORT* part = nullptr) {
    SHORT h = -1, p = -1;
    return g.graph != nullptr
               ? HitTestGroup(g.port, g.graph, &point, handle ? handle : &h, part ? part : &p, handles)
               : nullptr;
}

void AddAndDraw(const Gesture& g, SymbolInstance* symbol) {
    AddGroupChild(g.graph, symbol);
    DrawSymbolZoomed(g.port, symbol);
}

void UnselectAll(const Gesture& g) {
    ApplyOperationToObjects(g.graph, g.port, FILTER_SELECTED, OPERATION_UNSELECT, 0, nullptr);
}

// Gives the address of the line style inside the symbol, so a write through it changes the symbol
// at once. The kind bit has to be tested before the cast, since the layout is that of a point
// list; other symbols and null give nullptr.
DWORD* StyleWord(SymbolInstance* symbol) {
    if (symbol == nullptr || (symbol->kind & SYMBOL_KIND_POINT_LIST) == 0)
        return nullptr;
    return &reinterpret_cast<PointListSymbol*>(symbol)->lineStyle;
}

DynArray* PointsOf(SymbolInstance* symbol) {
    return symbol != nullptr && (symbol->kind & SYMBOL_KIND_POINT_LIST) != 0
               ? &reinterpret_cast<PointListSymbol*>(symbol)->points
               : nullptr;
}

// ---- selection tool -----------------------------------------------------------------------

// Ctrl on a point list: a vertex is deleted, or one is inserted on the segment hit.
bool EditVertex(const Gesture& g, SymbolInstance* symbol, SHORT& handle, SHORT& part) {
    // True tells the caller that the press is used up; false lets it go on to select and drag. A
    // press on a vertex is used up even when the vertex has to stay, while a successful insertion
    // rewrites handle and part so that the new vertex is dragged at once.
    DynArray* points = PointsOf(symbol);
    const LONG n = points != nullptr ? GetArrayCount(points) : 0;
    if (handle >= 0) {
        const bool closedOrSelf = (symbol->kind & SYMBOL_KIND_CLOSED) != 0;
        // A closed polygon stores its first point again at the end, so a triangle has 4 points and
        // 5 are the fewest from which one can go. An open list must keep 2, hence 3.
        const LONG minimum = closedOrSelf ? 5 : 3;
        // The two end points cannot be removed: with n = 5 only handles 1 to 3 qualify.
        if (n >= minimum && handle > 0 && handle < n - 1) {
            // The undo record takes the symbol before its points change, and the redraws on both
            // sides of the change cover the old and the new outline.
            BeginUndoRecord(&g.document->undo, g.graph, UNDO_POINTS);
            AddSymbolToUndoRecord(&g.document->undo, symbol);
            RedrawSymbol(g.port, symbol);
            RemoveSymbolPoint(symbol, handle);
            MarkSymbolModified(symbol);
            RedrawSymbol(g.port, symbol);
        }
        return true;
    }
    if (part <= 0)
        return false;
    POINT at = g.point;
    GetLastSegmentIntersection(&at);
    BeginUndoRecord(&g.document->undo, g.graph, UNDO_POINTS);
    AddSymbolToUndoRecord(&g.document->undo, symbol);
    RedrawSymbol(g.port, symbol);
    // Segments count from 1, so index part lies between the two ends of the segment hit: part 1
    // puts the new point between points 0 and 1.
    if (!InsertArrayElement(points, part, &at))
        return true;
    MarkSymbolModified(symbol);
    UpdateLinePath(symbol);
    RedrawSymbol(g.port, symbol);
    // The new vertex has the index that was the segment's number. Clearing part makes the caller
    // take the handle path and start GESTURE_MOVE_VERTEX.
    handle = part;
    part = -1;
    return false;
}

// The symbol must be a point list, as the results of StyleWord and PointsOf are used unchecked.
// currentSymbol tells FinishSelectGesture which symbol gets the tracked points.
void TrackPointList(const Gesture& g, SymbolInstance* symbol, SHORT handle, SHORT part) {
    g.document->currentSymbol = symbol;
    const int link = (symbol->kind & SYMBOL_KIND_LINK) != 0;
    if (link)
        g.view->trackedSymbol = symbol;
    // Shift constrains only open lists, and by the symbol's own line style rather than the
    // document's.
    if (g.shift && (symbol->kind & SYMBOL_KIND_CLOSED) == 0)
        SetTrackingConstraint(g.view, *StyleWord(symbol));
    BeginPointListTracking(g.view, PointsOf(symbol), handle, part, (symbol->kind & SYMBOL_KIND_CLOSED) != 0,
                           link);
}

}  // namespace

// Decides from the hit what a press means: empty ground starts a rubber band, a handle a resize or
// vertex drag, a segment of a point list a segment drag, and another hit a move of the selection.
// The selection is updated before the tracking starts, so the tracked bounds cover what is
// selected by then. It fills its own Gesture instead of calling Begin, so tool, escape and hooks
// keep their defaults here.
void SelectToolButtonDown(HWND, HandlerEvent* event, GraphWindowDocument* document, ViewData* view,
                          ViewPort* port, SymbolInstance* graph) {
    Gesture g;
    g.document = document;
    g.view = view;
    g.port = port;
    g.graph = graph;
    g.point = view->currentPoint;
    g.shift = event->button.shiftDown != 0;
    g.ctrl = event->button.controlDown != 0;
    g.centred = document->centredOption;
    g.proportional = g.ctrl || document->constrainOption ? 1 : 0;
    g.ratio = g.proportional && g.shift ? 1 : 0;
    SHORT handle = -1, part = -1;
    SymbolInstance* symbol = HitAt(g, g.point, 1, &handle, &part);
    if (symbol == nullptr) {
        ShowSymbolStatusText(document, nullptr);
        UnselectAll(g);
        document->gestureCode = GESTURE_RUBBER_SELECT;
        BeginNewRectTracking(view, 0, 0, 0, 0);
        return;
    }
    // Ctrl on the body of a plain line bends it: the line becomes a polyline whose only segment is
    // part 1, and EditVertex below then inserts the vertex that the drag moves.
    if (symbol->classId == SYMBOL_CLASS_LINE && handle < 0 && g.ctrl) {
        SymbolInstance* polyline = ConvertLineToPolyline(symbol, graph);
        if (polyline != nullptr && polyline->classId == SYMBOL_CLASS_POLYLINE) {
            symbol = polyline;
            part = 1;
        }
    }
    ShowSymbolStatusText(document, symbol);
    if ((symbol->kind & SYMBOL_KIND_POINT_LIST) != 0 && g.ctrl && EditVertex(g, symbol, handle, part))
        return;
    // With Shift an unselected symbol is added, and a selected one is taken out only when part is
    // 0 or more. A vertex just inserted by EditVertex leaves part at -1, so its symbol stays
    // selected.
    if (g.shift) {
        if ((symbol->display & SYMBOL_SELECTED) == 0)
            SelectSymbol(port, symbol);
        else if (part >= 0)
            UnselectSymbol(port, symbol);
    } else if ((symbol->display & SYMBOL_SELECTED) == 0) {
        // Reached only for a symbol not yet selected. Pressing one that already is keeps the
        // others selected, so that they can be dragged together.
        UnselectAll(g);
        SelectSymbol(port, symbol);
    }
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    POINT first{bounds.x1, bounds.y1}, second{bounds.x2, bounds.y2};
    const bool pointList = (symbol->kind & SYMBOL_KIND_POINT_LIST) != 0;
    if (handle < 0) {
        document->gestureCode = GESTURE_MOVE_SELECTION;
        if (pointList && part >= 1) {
            document->gestureCode = GESTURE_MOVE_SEGMENT;
            TrackPointList(g, symbol, -1, part);
            return;
        }
        LogRect selection;
        // Without selection bounds, as when Shift has just taken out the last selected symbol, the
        // hit symbol's own bounds are tracked.
        if (!GetSelectionBounds(graph, &selection))
            selection = bounds;
        const POINT a{selection.x1, selection.y1}, b{selection.x2, selection.y2};
        BeginRectTracking(view, &a, &b, handle, part < 0 ? 0 : part, g.centred, 0, 0, 0);
        return;
    }
    document->gestureCode = GESTURE_RESIZE;
    document->currentSymbol = symbol;
    if (pointList) {
        document->gestureCode = GESTURE_MOVE_VERTEX;
        TrackPointList(g, symbol, handle, -1);
        return;
    }
    int proportional = g.proportional;
    // The symbol's flag forces proportions without Ctrl or the option, but leaves ratio as worked
    // out above.
    if ((symbol->display & SYMBOL_KEEP_PROPORTIONS) != 0)
        proportional = 1;
    if (symbol->classId == SYMBOL_CLASS_LINE) {
        // A line is tracked from its two stored ends instead of its bounds, because ResizeSymbol
        // writes the tracked points back as those ends.
        first = {symbol->rect.x1, symbol->rect.y1};
        second = {symbol->rect.x2, symbol->rect.y2};
        BeginRectTracking(view, &first, &second, handle, part, g.centred, proportional, g.ratio, g.ratio);
    } else if (symbol->classId == SYMBOL_CLASS_ELLIPSE) {
        BeginEllipseTracking(view, &first, &second, handle, part, g.centred, proportional, g.ratio, g.ratio);
    } else if (symbol->classId == SYMBOL_CLASS_OVAL) {
        BeginRoundRectTracking(view, &first, &second, handle, part, g.centred, proportional, g.ratio,
                               g.ratio);
    } else {
        BeginRectTracking(view, &first, &second, handle, part, g.centred, proportional, g.ratio, g.ratio);
    }
}

namespace {

// A symbol resized by a handle: from the tracked start rectangle onto the final one. A flat
// start has no scale to give: it is widened by 100 towards the drag first.
void ResizeSymbol(const Gesture& g, SymbolInstance* symbol) {
    const TrackingState& t = g.view->tracking;
    LogRect a{t.firstStart.x, t.firstStart.y, t.secondStart.x, t.secondStart.y};
    const LogRect b{t.first.x, t.first.y, t.second.x, t.second.y};
    // A start from x 500 to 500 dragged to 500 to 800 gives dx = 100, so a runs from 500 to 600
    // and the matrix scales by 3 instead of dividing by a zero width. The symbol's rectangle is
    // widened alike, so it still agrees with a.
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
    BeginUndoRecord(&g.document->undo, g.graph, UNDO_SCALE);
    AddSymbolToUndoRecord(&g.document->undo, symbol);
    // A line takes the final rectangle as its ends without a matrix, and returns before the
    // afterResize hook.
    if (symbol->classId == SYMBOL_CLASS_LINE) {
        RedrawSymbol(g.port, symbol);
        symbol->rect = b;
        MarkSymbolModified(symbol);
        RedrawSymbol(g.port, symbol);
        return;
    }
    Matrix2x3 matrix;
    SetRectToRectMatrix(&matrix, &a, &b);
    TransformSymbol(g.port, symbol, &matrix, 1);
    if (g.hooks != nullptr && g.hooks->afterResize != nullptr)
        g.hooks->afterResize(g.document, g.port, g.graph, symbol, &matrix);
}

// Applies a finished selection gesture, using what the tracking left in the view. For the codes
// handled here, an invalid gesture changes nothing in the graph but still clears the current and
// tracked symbols.
void FinishSelectGesture(const Gesture& g, bool valid) {
    GraphWindowDocument* document = g.document;
    const TrackingState& t = g.view->tracking;
    switch (document->gestureCode) {
        case GESTURE_RUBBER_SELECT:
            if (valid) {
                // The operation gets the address of r as a number, so r has to live until the call
                // returns.
                LogRect r;
                MakeLogRectFromPoints(&r, &t.first, &t.second);
                ApplyOperationToObjects(g.graph, g.port, FILTER_VISIBLE_INSIDE, OPERATION_SELECT,
                                        reinterpret_cast<ULONG_PTR>(&r), nullptr);
            }
            break;
        case GESTURE_MOVE_SELECTION:
            if (valid) {
                // The distance comes from the view's start and current points, not from the
                // tracked rectangle.
                const LONG dx = g.view->currentPoint.x - g.view->startPoint.x;
                const LONG dy = g.view->currentPoint.y - g.view->startPoint.y;
                // The selection is put in a temporary group so that one move serves all of it. The
                // undo record comes before the move, and the group is deleted last because the
                // afterMove hook still receives it.
                SymbolInstance* group = MakeSelectionGroup(g.graph);
                if (group != nullptr) {
                    RecordGroupChildren(&document->undo, g.graph, group, UNDO_MOVE);
                    MoveSymbolBy(g.port, group, dx, dy, 1);
                    if (g.hooks != nullptr && g.hooks->afterMove != nullptr)
                        g.hooks->afterMove(document, g.port, g.graph, group, dx, dy);
                    DeleteGroupSymbol(group);
                }
            }
            break;
        case GESTURE_RESIZE:
            if (valid && document->currentSymbol != nullptr)
                ResizeSymbol(g, document->currentSymbol);
            break;
        case GESTURE_MOVE_SEGMENT:
        case GESTURE_MOVE_VERTEX:
            if (valid && document->currentSymbol != nullptr) {
                // Recorded before ReplaceSymbolPoints, so that the record is made while the symbol
                // still has its old points.
                BeginUndoRecord(&document->undo, g.graph, UNDO_POINTS);
                AddSymbolToUndoRecord(&document->undo, document->currentSymbol);
                ReplaceSymbolPoints(g.port, document->currentSymbol, PointArrayPoints(t.points), 1);
                MarkSymbolModified(document->currentSymbol);
            }
            break;
        default:
            // Other codes leave currentSymbol and trackedSymbol as they are.
            return;
    }
    document->currentSymbol = nullptr;
    g.view->trackedSymbol = nullptr;
}

// The link from the press's source to the symbol under the release; none over nothing.
void FinishLink(const Gesture& g, bool application) {
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    // Fetched before EndTracking, because the points are still needed after it to build the link.
    DynArray* list = view->tracking.points;
    if (g.escape || !IsViewTracking(view)) {
        EndTracking(view);
        document->gestureCode = 0;
        return;
    }
    gTools.linkTarget = HitAt(g, view->tracking.first, 0);
    EndTracking(view);
    document->gestureCode = 0;
    const LONG count = list != nullptr ? GetArrayCount(list) : 0;
    POINT* points = list != nullptr ? PointArrayPoints(list) : nullptr;
    SymbolInstance* source = gTools.linkSource;
    SymbolInstance* target = gTools.linkTarget;
    // A plain link without a source from the press looks for one under its first point. An
    // application link does not, as a source found here would not have passed linkStartCheck.
    if (!application && source == nullptr && count >= 2)
        source = HitAt(g, points[0], 0);
    SymbolInstance* link = nullptr;
    if (target != nullptr && source != nullptr) {
        if (application) {
            // The check comes before CommitUndoRecords, so a refused link leaves the undo records
            // alone and only the point list has to be destroyed.
            if (g.hooks != nullptr && g.hooks->linkCheck != nullptr &&
                !g.hooks->linkCheck(document, g.port, g.graph, source, target, document->toolParameter)) {
                DestroyArray(list);
                return;
            }
            CommitUndoRecords(&document->undo);
            if (g.hooks != nullptr && g.hooks->linkCreator != nullptr)
                link = g.hooks->linkCreator(document, g.port, g.graph, source, target, points,
                                            static_cast<int>(count), document->toolParameter);
        } else {
            CommitUndoRecords(&document->undo);
            link = CreateLinkSymbol(source, target, points, static_cast<int>(count));
            if (link != nullptr)
                SetLinkEndArrow(link, 0);
        }
    }
    if (link != nullptr) {
        // A link from a symbol to itself with just 2 points gets style 2 whatever the document
        // says; with 3 points, or between two symbols, it takes the document's line style.
        if (DWORD* style = StyleWord(link))
            *style = source == target && count == 2 ? 2 : static_cast<DWORD>(document->lineStyle);
        InsertLinkIntoGroup(g.graph, link);
        UpdateLinePath(link);
        DrawSymbolIfVisible(g.port, link);
    }
    // points looks into list, so the list can go only after the link is made. It is destroyed as
    // well when no link came of it.
    DestroyArray(list);
}

// The right button, or a double click, ends a list being drawn.
void FinishPointList(const Gesture& g) {
    // A symbol is made only from 2 or more points and without Escape; otherwise the drawing is
    // dropped. The list is fetched before EndTracking and destroyed at the end either way, so the
    // new symbol may not depend on its memory.
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    DynArray* list = view->tracking.points;
    EndTracking(view);
    document->gestureCode = 0;
    if (g.tool == TOOL_POLYLINE || g.tool == TOOL_POLYGON) {
        const LONG count = list != nullptr ? GetArrayCount(list) : 0;
        if (!g.escape && count >= 2) {
            CommitUndoRecords(&document->undo);
            SymbolInstance* symbol = nullptr;
            if (g.tool == TOOL_POLYLINE) {
                symbol = CreatePolylineSymbol(PointArrayPoints(list), static_cast<int>(count));
                if (DWORD* style = StyleWord(symbol))
                    *style = static_cast<DWORD>(document->lineStyle);
            } else {
                // The polygon is closed by repeating its first point: 3 points become 4, hence
                // count + 1. The point is copied out first and PointArrayPoints is asked again
                // afterwards, so no pointer into the array is held across the append.
                const POINT first = *PointArrayPoints(list);
                AppendArrayElement(list, &first);
                symbol = CreatePolygonSymbol(PointArrayPoints(list), static_cast<int>(count + 1));
                if (symbol != nullptr && document->shadowNewShapes)
                    AddSymbolShadow(g.port, symbol, 0);
            }
            if (symbol != nullptr) {
                AddGroupChild(g.graph, symbol);
                UpdateLinePath(symbol);
                DrawSymbolZoomed(g.port, symbol);
            }
        }
    }
    DestroyArray(list);
}

// These are the tools whose press sets GESTURE_POINT_LIST, so the test has to agree with the case
// labels in GraphEdtOnLeftButtonDown.
bool IsListTool(LONG tool) {
    return tool == TOOL_POLYLINE || tool == TOOL_POLYGON || tool == TOOL_LINK ||
           tool == TOOL_APPLICATION_LINK;
}

}  // namespace

// Starts a tracking for the drawing tools, while zooming in or out acts at once at the pressed
// point. Simple shapes set no gesture code, because the release recognises them by the tool.
LRESULT GraphEdtOnLeftButtonDown(HWND window, HandlerEvent* event) {
    Gesture g = Begin(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    switch (g.tool) {
        case TOOL_LINE:
            SetTrackingConstraint(view, static_cast<DWORD>(document->lineStyle));
            BeginLineTrackingHere(view, g.centred);
            break;
        case TOOL_SELECT:
            SelectToolButtonDown(window, event, document, view, g.port, g.graph);
            break;
        case TOOL_ZOOM_RECT:
            BeginNewRectTracking(view, 0, 0, 0, 0);
            break;
        case TOOL_ZOOM_IN:
            ZoomViewIn(view, &g.point);
            break;
        case TOOL_ZOOM_OUT:
            ZoomViewOut(view, &g.point);
            break;
        // The empty case keeps the eraser from reaching the customTool hook in the default branch.
        case TOOL_ERASER:
            break;
        case TOOL_RECTANGLE:
        case TOOL_RECT_ONLY:
        case TOOL_TEXT:
            BeginNewRectTracking(view, g.centred, g.proportional, g.ratio, g.ratio);
            break;
        case TOOL_ELLIPSE:
            BeginNewEllipseTracking(view, g.centred, g.proportional, g.ratio, g.ratio);
            break;
        case TOOL_ROUND_RECT:
            BeginNewRoundRectTracking(view, g.centred, g.proportional, g.ratio, g.ratio);
            break;
        case TOOL_POLYLINE:
        case TOOL_POLYGON:
        case TOOL_LINK:
        case TOOL_APPLICATION_LINK:
            // While a list is being drawn, a further press only adds a point; the link source and
            // the gesture code of the first press stay in force.
            if (IsViewTracking(view)) {
                AddTrackingPoint(view);
                break;
            }
            // Cleared for polylines and polygons too, so that no source from an earlier link is
            // left over.
            gTools.linkSource = nullptr;
            if (g.tool == TOOL_LINK || g.tool == TOOL_APPLICATION_LINK) {
                gTools.linkSource = HitAt(g, g.point, 0);
                // A link has to start on a symbol. Leaving here, or after a refused check below,
                // starts no tracking and sets no GESTURE_POINT_LIST, so the release has no link to
                // finish.
                if (gTools.linkSource == nullptr)
                    break;
                if (g.tool == TOOL_APPLICATION_LINK && g.hooks != nullptr &&
                    g.hooks->linkStartCheck != nullptr &&
                    !g.hooks->linkStartCheck(document, g.port, g.graph, gTools.linkSource,
                                             document->toolParameter))
                    break;
            }
            document->gestureCode = GESTURE_POINT_LIST;
            if (g.shift)
                SetTrackingConstraint(view, static_cast<DWORD>(document->lineStyle));
            BeginNewPolylineTracking(view, 0, 0);
            view->tracking.newList = 1;
            break;
        case TOOL_APPLICATION_POINT:
            document->gestureCode = GESTURE_MOVE_SELECTION;
            BeginPointTrackingHere(view);
            break;
        default:
            // Serves tools without a case above, such as TOOL_APPLICATION. The hook must accept a
            // null symbol, since the press may hit nothing.
            if (g.hooks != nullptr && g.hooks->customTool != nullptr)
                g.hooks->customTool(document, g.port, g.graph, HitAt(g, g.point, 1));
            break;
    }
    return 1;
}

namespace {

// The text is asked for; a drag too small for it gives a rectangle sized to the text.
void FinishTextTool(HWND window, const Gesture& g, LogRect rect, bool valid) {
    // The text block belongs to this function until CreateTextSymbolFromBlock succeeds; the early
    // return and a failed creation both free it.
    GlobalTextHandle text = nullptr;
    if (!EditShortText(window, &text) || text == nullptr) {
        if (text != nullptr)
            FreeGlobalHandle(text);
        return;
    }
    // A mere click arrives here with valid false. A drag keeps its own rectangle only if both
    // sides reach 720: one of 2000 by 700 is replaced by the size of the text.
    if (!valid || GetLogRectWidth(&rect) < 720 || GetLogRectHeight(&rect) < 720) {
        LONG width = 0, height = 0;
        if (const char* chars = static_cast<const char*>(GlobalLock(text))) {
            GetViewTextExtent(g.port, GetDefaultTextFont(), chars, &width, &height);
            GlobalUnlock(text);
        }
        width = std::labs(width);
        height = std::labs(height);
        // The corner x1, y1 stays and y grows upwards, so the height is subtracted, with both
        // edges counted. From 1000, 5000 a text of 800 by 300 ends at 1799, 4701.
        rect = LogRect{rect.x1, rect.y1, rect.x1 + width - 1, rect.y1 - height + 1};
    }
    CommitUndoRecords(&g.document->undo);
    SymbolInstance* symbol =
        CreateTextSymbolFromBlock(&rect, text, GetDefaultTextFont(), TEXT_FLAGS_FROM_BLOCK);
    if (symbol == nullptr) {
        FreeGlobalHandle(text);
        return;
    }
    AddAndDraw(g, symbol);
}

}  // namespace

// Finishes by tool what the press began. Simple shapes need a valid drag, whereas the text tool
// also takes a click and the application point uses just the current position.
LRESULT GraphEdtOnLeftButtonUp(HWND window, HandlerEvent* event) {
    Gesture g = Begin(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    // Noted before EndTracking, as the tests below need to know whether a tracking was running. A
    // point list is not ended here: polylines and polygons wait for the next press, and FinishLink
    // ends a link itself.
    const bool wasTracking = IsViewTracking(view) != 0;
    if (wasTracking && document->gestureCode != GESTURE_POINT_LIST)
        EndTracking(view);
    // t refers to the view's own tracking state and is read after EndTracking, so this code relies
    // on the corners and the move count outlasting that call.
    const TrackingState& t = view->tracking;
    // A drag counts only with more than one move and two differing points: (0,0) to (300,0) can
    // pass although it is flat, but equal points cannot.
    const bool valid =
        wasTracking && !g.escape && t.moves > 1 && (t.first.x != t.second.x || t.first.y != t.second.y);
    LogRect rect;
    MakeLogRectFromPoints(&rect, &t.first, &t.second);
    switch (g.tool) {
        case TOOL_LINE:
            if (valid) {
                CommitUndoRecords(&document->undo);
                if (SymbolInstance* line = CreateLineSymbol(&t.first, &t.second))
                    AddAndDraw(g, line);
            }
            break;
        case TOOL_RECTANGLE:
        case TOOL_ELLIPSE:
        case TOOL_ROUND_RECT:
            if (valid) {
                CommitUndoRecords(&document->undo);
                SymbolInstance* shape = g.tool == TOOL_RECTANGLE ? CreateRectangleSymbol(&rect)
                                        : g.tool == TOOL_ELLIPSE ? CreateEllipseSymbol(&rect)
                                                                 : CreateOvalSymbol(&rect, 0, 0);
                if (shape != nullptr) {
                    if (document->shadowNewShapes)
                        AddSymbolShadow(g.port, shape, 0);
                    AddAndDraw(g, shape);
                }
            }
            break;
        case TOOL_TEXT:
            if (wasTracking && !g.escape)
                FinishTextTool(window, g, rect, valid);
            break;
        case TOOL_LINK:
        case TOOL_APPLICATION_LINK:
            if (document->gestureCode == GESTURE_POINT_LIST)
                FinishLink(g, g.tool == TOOL_APPLICATION_LINK);
            break;
        case TOOL_APPLICATION_POINT:
            if (!g.escape && g.hooks != nullptr && g.hooks->pointToolCreator != nullptr) {
                // The hook gets the current point twice, as a list of 2. The list is destroyed
                // right afterwards, so the hook may not keep a pointer to it.
                DynArray* points = CreateArray(sizeof(POINT), 2, 2);
                if (points != nullptr) {
                    AppendArrayElement(points, &view->currentPoint);
                    AppendArrayElement(points, &view->currentPoint);
                    CommitUndoRecords(&document->undo);
                    if (SymbolInstance* made = g.hooks->pointToolCreator(document, g.port, g.graph, points,
                                                                         document->toolParameter))
                        AddAndDraw(g, made);
                    DestroyArray(points);
                }
            }
            break;
        case TOOL_ZOOM_RECT:
            if (valid)
                ZoomViewToRect(view, &rect, 0, 1);
            break;
        case TOOL_SELECT:
            FinishSelectGesture(g, valid);
            if (document->gestureCode == GESTURE_RESIZE)
                document->gestureCode = 0;
            break;
        default:
            break;
    }
    // A polyline or polygon still being tracked must keep GESTURE_POINT_LIST, or the next release
    // would end its tracking.
    if (!IsViewTracking(view))
        document->gestureCode = 0;
    return 1;
}

LRESULT GraphEdtOnRightButtonDown(HWND window, HandlerEvent* event) {
    Gesture g = Begin(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    if (IsViewTracking(g.view)) {
        // The right button is ignored while the left one is held, and for tools that draw no point
        // list; such a tracking simply goes on.
        if (!event->button.leftDown && IsListTool(g.tool)) {
            if (g.tool == TOOL_LINK || g.tool == TOOL_APPLICATION_LINK) {
                // A link is dropped here, unlike a polyline, which is finished with the points it
                // has. The pointer is saved before EndTracking so that the list can still be
                // destroyed.
                DynArray* list = g.view->tracking.points;
                EndTracking(g.view);
                document->gestureCode = 0;
                DestroyArray(list);
            } else {
                FinishPointList(g);
            }
        }
        return 1;
    }
    ClearSelection(document, g.view, g.port, g.graph);
    if (document->currentTool == TOOL_SELECT) {
        document->gestureCode = GESTURE_RIGHT_SELECT;
        ShowStatusTextAtPoint(document, &g.point);
    } else {
        document->gestureCode = GESTURE_RIGHT_OTHER_TOOL;
        // With another tool and no tracking under way, the tool box is asked to reselect the
        // current tool after the selection has been cleared.
        ReselectCurrentTool(document->toolBoxWindow);
    }
    return 1;
}

LRESULT GraphEdtOnLeftDoubleClick(HWND window, HandlerEvent* event) {
    Gesture g = Begin(window, event);
    if (g.document == nullptr)
        return 1;
    // Windows sends one more button release after a double click. By then the tracking is over and
    // gestureCode is 0, so GraphEdtOnLeftButtonUp makes nothing from it.
    if ((g.tool == TOOL_POLYLINE || g.tool == TOOL_POLYGON) && IsViewTracking(g.view)) {
        FinishPointList(g);
        return 1;
    }
    // The hook is called even when nothing is hit, and then gets a null symbol.
    if (g.tool == TOOL_SELECT && g.hooks != nullptr && g.hooks->doubleClick != nullptr)
        g.hooks->doubleClick(g.document, g.port, g.graph, HitAt(g, g.point, 1));
    return 1;
}

LRESULT GraphEdtOnRightDoubleClick(HWND window, HandlerEvent* event) {
    Gesture g = Begin(window, event);
    // Tools are not swapped during a tracking, because its release is interpreted by the tool then
    // in force.
    if (g.document != nullptr && !IsViewTracking(g.view))
        SwapCurrentAndPreviousTool(g.document->toolBoxWindow);
    return 1;
}

// Does not go through Begin: the choice is stored in the document even when there is no view, and
// the forwarded flag is not looked at. With a view, a running gesture is abandoned and the
// selection is cleared as far as the new tool asks.
LRESULT GraphEdtOnToolSelected(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr)
        return 1;
    const ToolEventTail& tool = event->tool;
    document->classTool = tool.commandFlag;
    document->toolParameter = tool.parameter;
    const bool ctrl = tool.ctrlDown != 0;
    if (tool.commandId == TOOL_SELECT && ctrl && tool.flag == 0) {
        document->currentTool = TOOL_GROUP_SELECT;
        document->toolCursor = LoadCursor(GetAppInstance(), MAKEINTRESOURCE(AREA_GROUP_CURSOR));
    } else if (tool.commandId == TOOL_POLYLINE && ctrl) {
        document->currentTool = TOOL_LINK;
        document->toolCursor = tool.cursor;
        // Replaces the parameter copied from the event above, which came with the polyline tool.
        document->toolParameter = SYMBOL_CLASS_LINK;
    } else {
        document->currentTool = tool.commandId;
        document->toolCursor = tool.cursor;
    }
    ViewData* view = document->viewData;
    if (view == nullptr)
        return 1;
    view->header.cursor = document->toolCursor;
    AcquireViewDC(view);
    if (IsViewTracking(view)) {
        // Only a newly drawn list is destroyed; while a vertex or segment is dragged the gesture
        // code differs and the list is left alone. The code has to be read before it is reset
        // below. In the other cases DestroyArray is handed null and must accept it.
        DynArray* list =
            view->tracking.mode == TRACK_POINT_LIST && document->gestureCode == GESTURE_POINT_LIST
                ? view->tracking.points
                : nullptr;
        EndTracking(view);
        document->gestureCode = 0;
        DestroyArray(list);
    }
    // With classTool 0, the selection tool and the eraser clear the temporary selection, the whole
    // graph tool clears the selection, and others such as the zoom tools leave it alone. A nonzero
    // classTool clears it whatever the tool.
    if (document->classTool == 0) {
        if (document->currentTool == TOOL_SELECT || document->currentTool == TOOL_ERASER)
            ClearTemporarySelection(document, view, &view->viewPort, document->graph);
        else if (document->currentTool == TOOL_WHOLE_GRAPH)
            ClearSelection(document, view, &view->viewPort, document->graph);
    } else {
        ClearSelection(document, view, &view->viewPort, document->graph);
    }
    ReleaseViewDC(view);
    return 1;
}

// Acts at once on the whole graph or window. The zoom tools use the centre of the visible area, as
// the double click was in the tool box and gives no point in the graph. The cases break rather
// than return, so that ReleaseViewDC matches AcquireViewDC.
LRESULT GraphEdtOnToolDoubleClicked(HWND window, HandlerEvent*) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || document->viewData == nullptr)
        return 1;
    ViewData* view = document->viewData;
    AcquireViewDC(view);
    POINT centre;
    GetLogRectCentre(&centre, &view->viewPort.logicalWindow);
    switch (document->currentTool) {
        case TOOL_SELECT:
            ApplyOperationToObjects(document->graph, &view->viewPort, FILTER_ALL, OPERATION_SELECT, 0,
                                    nullptr);
            break;
        case TOOL_ZOOM_IN:
            ZoomViewIn(view, &centre);
            break;
        case TOOL_ZOOM_OUT:
            ZoomViewOut(view, &centre);
            break;
        case TOOL_WHOLE_GRAPH:
            ZoomViewToGroup(view, document->graph);
            break;
        default:
            break;
    }
    ReleaseViewDC(view);
    return 1;
}

// Only the pointers are dropped; the symbols belong to the graph and are not freed.
void tq::ResetGraphEditorToolState() {
    gTools = ToolState{};
}

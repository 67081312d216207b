/*
 * Turns mouse and toolbox events into tool actions on the graph. A press starts tracking for the
 * current tool, and the release validates the drag and creates, zooms, erases or moves
 * accordingly. Polylines and polygons span several clicks: their tracking and gesture code outlive
 * each release until a double click or a right press ends them, while a link is finished on
 * release. Choosing another tool cancels any tracking. The gesture code in the document joins
 * these steps, and a link's source is kept in file-level state between press and release.
 * Application hooks can veto or supply links and handle custom tools.
 */
#include "diagram/graph_editor/graph_editor_tools.h"

#include <cstdlib>

#include "diagram/arrow_symbols.h"
#include "diagram/graph_editor/graph_editor_gesture.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/point_array.h"
#include "diagram/point_lists.h"
#include "diagram/qel_view.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_deletion.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "diagram/tool_box.h"
#include "diagram/views/view_text.h"
#include "diagram/views/view_tracking.h"
#include "foundation/application.h"
#include "foundation/font_table.h"
#include "foundation/text_edit_dialogs.h"

namespace {

// Remembers a link's ends from the press to the release. The pointers are borrowed from the graph
// and are never freed through here.
struct ToolState {
    SymbolInstance* linkSource = nullptr;
    SymbolInstance* linkTarget = nullptr;
};
// One instance serves all editor windows; each new list or link press resets the source before
// using it.
ToolState gTools;

using tq::editor::BeginGesture;
using tq::editor::Gesture;
using tq::editor::HitAt;
using tq::editor::StyleWord;

void AddAndDraw(const Gesture& g, SymbolInstance* symbol) {
    AddGroupChild(g.graph, symbol);
    DrawSymbolZoomed(g.port, symbol);
}

// The link from the press's source to the symbol under the release; none over nothing.
void FinishLink(const Gesture& g, bool application) {
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    // The list is fetched before tracking ends and is destroyed on each way out of this function.
    DynArray* list = view->tracking.points;
    if (g.escape || !IsViewTracking(view)) {
        EndTracking(view);
        document->gestureCode = 0;
        DestroyArray(list);
        return;
    }
    // The target is looked up while the tracking state still stands, at the tracked point and not
    // at the button event's own position.
    gTools.linkTarget = HitAt(g, view->tracking.first, 0);
    EndTracking(view);
    document->gestureCode = 0;
    const LONG count = list != nullptr ? GetArrayCount(list) : 0;
    POINT* points = list != nullptr ? PointArrayPoints(list) : nullptr;
    SymbolInstance* source = gTools.linkSource;
    SymbolInstance* target = gTools.linkTarget;
    // An ordinary link may find its source again from the first point drawn. An application link
    // may not: its source has to be the one found at the press, where linkStartCheck was asked.
    if (!application && source == nullptr && count >= 2)
        source = HitAt(g, points[0], 0);
    SymbolInstance* link = nullptr;
    if (target != nullptr && source != nullptr) {
        if (application) {
            // A refusal leaves before the undo records are committed, so it has no effect on them.
            if (g.hooks != nullptr && g.hooks->linkCheck != nullptr &&
                !g.hooks->linkCheck(document, g.port, g.graph, source, target, document->toolParameter)) {
                DestroyArray(list);
                return;
            }
            CommitUndoRecords(&document->undo);
            // Without a creator hook an application link produces nothing, and the points are
            // simply discarded.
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
        // A link from a symbol to itself drawn with just two points gets style 2; any other takes
        // the document's line style.
        if (DWORD* style = StyleWord(link))
            *style = source == target && count == 2 ? 2 : static_cast<DWORD>(document->lineStyle);
        // The path is worked out after the link has joined the graph and before it is drawn.
        InsertLinkIntoGroup(g.graph, link);
        UpdateLinePath(link);
        DrawSymbolIfVisible(g.port, link);
    }
    DestroyArray(list);
}

// The right button, or a double click, ends a list being drawn.
void FinishPointList(const Gesture& g) {
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    // Saved before tracking ends, because this function still needs the points and then destroys
    // the list.
    DynArray* list = view->tracking.points;
    EndTracking(view);
    document->gestureCode = 0;
    if (g.tool == TOOL_POLYLINE || g.tool == TOOL_POLYGON) {
        const LONG count = list != nullptr ? GetArrayCount(list) : 0;
        // Fewer than two points, or Escape, creates nothing; the list is destroyed all the same.
        if (!g.escape && count >= 2) {
            CommitUndoRecords(&document->undo);
            SymbolInstance* symbol = nullptr;
            if (g.tool == TOOL_POLYLINE) {
                symbol = CreatePolylineSymbol(PointArrayPoints(list), static_cast<int>(count));
                if (DWORD* style = StyleWord(symbol))
                    *style = static_cast<DWORD>(document->lineStyle);
            } else {
                // The first point is copied out before the append, which may move the array's
                // storage. Three clicks thus give a polygon of 4 points whose last equals its
                // first, the closed form that EditVertex counts on.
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

// The tools whose tracking gathers a list of points, so that a right press has something to finish
// or discard.
bool IsListTool(LONG tool) {
    return tool == TOOL_POLYLINE || tool == TOOL_POLYGON || tool == TOOL_LINK ||
           tool == TOOL_APPLICATION_LINK;
}

}  // namespace

// Starts the current tool's gesture. What it tracks is judged on release by
// GraphEdtOnLeftButtonUp, except for zooming in or out and custom tools, which act at once.
LRESULT GraphEdtOnLeftButtonDown(HWND window, HandlerEvent* event) {
    Gesture g = BeginGesture(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    switch (g.tool) {
        case TOOL_LINE:
            // The document's line style limits the drag as it will style the finished line.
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
        case TOOL_GROUP_SELECT:
        case TOOL_WHOLE_GRAPH:
            tq::editor::GrabButtonDown(g);
            break;
        // The eraser waits for the release, so Escape can still call it off.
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
            // A list is already being drawn, so this press adds a point and leaves the link source
            // and constraint alone.
            if (IsViewTracking(view)) {
                AddTrackingPoint(view);
                break;
            }
            gTools.linkSource = nullptr;
            if (g.tool == TOOL_LINK || g.tool == TOOL_APPLICATION_LINK) {
                gTools.linkSource = HitAt(g, g.point, 0);
                // A link cannot start over nothing. Leaving here sets no gesture code and starts
                // no tracking, so the release finds nothing to finish; a refusal by the hook below
                // works the same way.
                if (gTools.linkSource == nullptr)
                    break;
                if (g.tool == TOOL_APPLICATION_LINK && g.hooks != nullptr &&
                    g.hooks->linkStartCheck != nullptr &&
                    !g.hooks->linkStartCheck(document, g.port, g.graph, gTools.linkSource,
                                             document->toolParameter))
                    break;
            }
            document->gestureCode = GESTURE_POINT_LIST;
            // Shift applies the document's line style as the constraint, and only the press that
            // starts the list decides this.
            if (g.shift)
                SetTrackingConstraint(view, static_cast<DWORD>(document->lineStyle));
            BeginNewPolylineTracking(view, 0, 0);
            view->tracking.newList = 1;
            break;
        case TOOL_APPLICATION_POINT:
            // The release chooses by tool and not by this code, so nothing is moved:
            // TOOL_APPLICATION_POINT creates a symbol there.
            document->gestureCode = GESTURE_MOVE_SELECTION;
            BeginPointTrackingHere(view);
            break;
        default:
            // Tools not named above belong to the application, which is called on the press with
            // the symbol hit, or null over empty ground.
            if (g.hooks != nullptr && g.hooks->customTool != nullptr)
                g.hooks->customTool(document, g.port, g.graph, HitAt(g, g.point, 1));
            break;
    }
    return 1;
}

namespace {

// The text is asked for; a drag too small for it gives a rectangle sized to the text.
void FinishTextTool(HWND window, const Gesture& g, LogRect rect, bool valid) {
    GlobalTextHandle text = nullptr;
    // Cancelling, or confirming without a text, creates nothing; a handle that was left is freed.
    if (!EditShortText(window, &text) || text == nullptr) {
        if (text != nullptr)
            FreeGlobalHandle(text);
        return;
    }
    // Both sides must reach 720 logical units for the drawn rectangle to be kept. Otherwise only
    // its x1, y1 corner is used.
    if (!valid || GetLogRectWidth(&rect) < 720 || GetLogRectHeight(&rect) < 720) {
        LONG width = 0, height = 0;
        if (const char* chars = static_cast<const char*>(GlobalLock(text))) {
            GetViewTextExtent(g.port, GetDefaultTextFont(), chars, &width, &height);
            GlobalUnlock(text);
        }
        // Extents can be negative in a mapping whose axis is turned round, and the rectangle below
        // needs plain sizes.
        width = std::labs(width);
        height = std::labs(height);
        // Edges are inclusive and y falls towards the bottom. An extent of 1000 by 300 at (100,
        // 5000) gives x2 = 1099 and y2 = 4701.
        rect = LogRect{rect.x1, rect.y1, rect.x1 + width - 1, rect.y1 - height + 1};
    }
    CommitUndoRecords(&g.document->undo);
    SymbolInstance* symbol =
        CreateTextSymbolFromBlock(&rect, text, GetDefaultTextFont(), TEXT_FLAGS_FROM_BLOCK);
    // The text is freed here only if creation fails; after success the handle is left with the
    // symbol.
    if (symbol == nullptr) {
        FreeGlobalHandle(text);
        return;
    }
    AddAndDraw(g, symbol);
}

// The eraser deletes the symbol under the pointer through the undo record, asking first
// whether its model objects go too.
void EraseSymbolAt(HWND window, const Gesture& g) {
    GraphWindowDocument* document = g.document;
    CommitUndoRecords(&document->undo);
    SymbolInstance* symbol = HitAt(g, g.point, 1);
    if (symbol == nullptr)
        return;
    // Stays 1 when there is no question to ask. The confirmation can change it through the
    // pointer, and it then decides the kind of undo record.
    int deleteObjects = 1;
    if (HasObjectSymbolsToDelete(symbol, 0) && !ConfirmSymbolDeletion(window, document, 0, &deleteObjects))
        return;
    if (symbol == document->currentSymbol)
        ClearTemporarySelection(document, g.view, g.port, g.graph);
    BeginUndoRecord(&document->undo, g.graph, deleteObjects ? UNDO_DELETE_WITH_OBJECTS : UNDO_DELETE);
    // No separate deletion call follows: adding the symbol to a record of a delete kind is what
    // removes it.
    AddSymbolToUndoRecord(&document->undo, symbol);
}

}  // namespace

LRESULT GraphEdtOnLeftButtonUp(HWND window, HandlerEvent* event) {
    Gesture g = BeginGesture(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    // Noted before EndTracking, since the tests below need to know whether a drag was running.
    const bool wasTracking = IsViewTracking(view) != 0;
    // A point list is left running, because for polylines and polygons a release only ends one
    // click. FinishLink ends the tracking of links itself.
    if (wasTracking && document->gestureCode != GESTURE_POINT_LIST)
        EndTracking(view);
    const TrackingState& t = view->tracking;
    // A drag counts only after more than one move and with distinct end points, so a plain click
    // creates no line or shape.
    const bool valid =
        wasTracking && !g.escape && t.moves > 1 && (t.first.x != t.second.x || t.first.y != t.second.y);
    LogRect rect;
    MakeLogRectFromPoints(&rect, &t.first, &t.second);
    switch (g.tool) {
        case TOOL_LINE:
            if (valid) {
                CommitUndoRecords(&document->undo);
                if (SymbolInstance* line = CreateLineSymbol(&t.first, &t.second)) {
                    *StyleWord(line) = static_cast<DWORD>(document->lineStyle);
                    AddAndDraw(g, line);
                }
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
            // A mere click is enough for text: FinishTextTool then sizes the rectangle to what was
            // typed.
            if (wasTracking && !g.escape)
                FinishTextTool(window, g, rect, valid);
            break;
        case TOOL_LINK:
        case TOOL_APPLICATION_LINK:
            // The code is set only if the press found an acceptable source, so a refused press
            // ends here without effect.
            if (document->gestureCode == GESTURE_POINT_LIST)
                FinishLink(g, g.tool == TOOL_APPLICATION_LINK);
            break;
        case TOOL_APPLICATION_POINT:
            if (!g.escape && g.hooks != nullptr && g.hooks->pointToolCreator != nullptr) {
                DynArray* points = CreateArray(sizeof(POINT), 2, 2);
                if (points != nullptr) {
                    // The hook receives the point twice, in the form of a list of two points. The
                    // array is destroyed after the call, so a creator has to copy what it wants to
                    // keep.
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
            tq::editor::FinishSelectGesture(g, valid);
            if (document->gestureCode == GESTURE_RESIZE)
                document->gestureCode = 0;
            break;
        case TOOL_GROUP_SELECT:
        case TOOL_WHOLE_GRAPH:
            tq::editor::FinishGrabGesture(g, valid);
            break;
        case TOOL_ERASER:
            // Erasing needs no drag, so neither valid nor tracking is consulted.
            if (!g.escape)
                EraseSymbolAt(window, g);
            break;
        default:
            break;
    }
    // A polyline or polygon is still tracking at this point and keeps GESTURE_POINT_LIST; without
    // it the tracking would be ended by the next release.
    if (!IsViewTracking(view))
        document->gestureCode = 0;
    return 1;
}

LRESULT GraphEdtOnRightButtonDown(HWND window, HandlerEvent* event) {
    Gesture g = BeginGesture(window, event);
    if (g.document == nullptr)
        return 1;
    GraphWindowDocument* document = g.document;
    if (IsViewTracking(g.view)) {
        // With the left button still down the right press is ignored, as it is for tools that
        // gather no points.
        if (!event->button.leftDown && IsListTool(g.tool)) {
            // A link is discarded because it needs a target under a left release, whereas a
            // polyline or polygon is completed with the points it has.
            if (g.tool == TOOL_LINK || g.tool == TOOL_APPLICATION_LINK) {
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
    // The old selection goes on the press; for the selection tool, the release then selects what
    // lies under the pointer before its menu opens.
    ClearSelection(document, g.view, g.port, g.graph);
    if (document->currentTool == TOOL_SELECT) {
        // GraphEdtOnRightButtonUp opens the menu only if it finds this code, so a right click with
        // any other tool shows none.
        document->gestureCode = GESTURE_RIGHT_SELECT;
        ShowStatusTextAtPoint(document, &g.point);
    } else {
        document->gestureCode = GESTURE_RIGHT_OTHER_TOOL;
        ReselectCurrentTool(document->toolBoxWindow);
    }
    return 1;
}

LRESULT GraphEdtOnLeftDoubleClick(HWND window, HandlerEvent* event) {
    Gesture g = BeginGesture(window, event);
    if (g.document == nullptr)
        return 1;
    // Windows sends the second press of a double click as this message and not as a button press,
    // so the list ends with the point from the first press and gets no duplicate.
    if ((g.tool == TOOL_POLYLINE || g.tool == TOOL_POLYGON) && IsViewTracking(g.view)) {
        FinishPointList(g);
        return 1;
    }
    if (g.tool == TOOL_SELECT)
        tq::editor::EditSymbolTextAt(window, g);
    return 1;
}

LRESULT GraphEdtOnRightDoubleClick(HWND window, HandlerEvent* event) {
    Gesture g = BeginGesture(window, event);
    // Tools are not swapped in the middle of a drag, which would leave its tracking to the wrong
    // tool.
    if (g.document != nullptr && !IsViewTracking(g.view))
        SwapCurrentAndPreviousTool(g.document->toolBoxWindow);
    return 1;
}

LRESULT GraphEdtOnToolSelected(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr)
        return 1;
    const ToolEventTail& tool = event->tool;
    document->classTool = tool.commandFlag;
    document->toolParameter = tool.parameter;
    const bool ctrl = tool.ctrlDown != 0;
    // Ctrl turns two toolbox buttons into other tools: selection into group selection, if the
    // event's flag is 0, and polyline into link.
    if (tool.commandId == TOOL_SELECT && ctrl && tool.flag == 0) {
        document->currentTool = TOOL_GROUP_SELECT;
        document->toolCursor = LoadCursor(GetAppInstance(), MAKEINTRESOURCE(AREA_GROUP_CURSOR));
    } else if (tool.commandId == TOOL_POLYLINE && ctrl) {
        document->currentTool = TOOL_LINK;
        document->toolCursor = tool.cursor;
        // Overrides the parameter copied from the event, which belonged to the polyline button.
        document->toolParameter = SYMBOL_CLASS_LINK;
    } else {
        document->currentTool = tool.commandId;
        document->toolCursor = tool.cursor;
    }
    ViewData* view = document->viewData;
    // Without a view only the choice of tool is stored; there is no tracking to stop and no cursor
    // to set.
    if (view == nullptr)
        return 1;
    view->header.cursor = document->toolCursor;
    // The DC is needed by the selection changes below. It is released at the end, so no return may
    // be added in between.
    AcquireViewDC(view);
    if (IsViewTracking(view)) {
        // Only the list of a shape being drawn is destroyed here. The points tracked for an
        // existing symbol are a copy that DropTrackedCopy deals with.
        DynArray* list =
            view->tracking.mode == TRACK_POINT_LIST && document->gestureCode == GESTURE_POINT_LIST
                ? view->tracking.points
                : nullptr;
        EndTracking(view);
        document->gestureCode = 0;
        DestroyArray(list);
    }
    // A drag of a symbol's points cut short by the new tool.
    tq::editor::DropTrackedCopy(view);
    const Gesture g = tq::editor::GestureOf(window, event, document, view, &view->viewPort, document->graph);
    const bool click = tool.flag == 0;
    // Tested first, so a class tool clears the selection whatever its command id is.
    if (document->classTool != 0) {
        ClearSelection(document, view, g.port, g.graph);
    } else if (document->currentTool == TOOL_SELECT) {
        tq::editor::OnSelectionToolChosen(g, click);
    } else if (document->currentTool == TOOL_GROUP_SELECT) {
        tq::editor::OnGroupToolChosen(g, click);
    } else if (document->currentTool == TOOL_WHOLE_GRAPH) {
        if (click)
            ClearSelection(document, view, g.port, g.graph);
    } else if (document->currentTool == TOOL_ERASER) {
        // Symbols selected one by one stay selected, so that a double click on the eraser can
        // still delete them.
        ClearTemporarySelection(document, view, g.port, g.graph);
    }
    ReleaseViewDC(view);
    return 1;
}

// Double-clicking a toolbox button applies the tool at once to the whole graph, the selection or
// the view, without a press in the drawing.
LRESULT GraphEdtOnToolDoubleClicked(HWND window, HandlerEvent*) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || document->viewData == nullptr)
        return 1;
    ViewData* view = document->viewData;
    AcquireViewDC(view);
    POINT centre;
    // There is no pointer position in the drawing to zoom about, so the middle of the visible area
    // stands in.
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
        case TOOL_ZOOM_RECT: {
            LogRect bounds;
            // Zooms to the selection, and does nothing when none is selected.
            if (GetSelectionBounds(document->graph, &bounds))
                ZoomViewToRect(view, &bounds, 1, 1);
            break;
        }
        case TOOL_WHOLE_GRAPH:
            ZoomViewToGroup(view, document->graph);
            break;
        case TOOL_ERASER:
            CommitUndoRecords(&document->undo);
            DeleteSelectedSymbols(window, document, 1, 1, 1);
            break;
        default:
            // For a class tool the parameter is the class id, so this selects all symbols of that
            // class.
            if (document->classTool != 0)
                ApplyOperationToObjects(document->graph, &view->viewPort, FILTER_CLASS, OPERATION_SELECT,
                                        static_cast<ULONG_PTR>(document->toolParameter), nullptr);
            break;
    }
    ReleaseViewDC(view);
    return 1;
}

// Forgets the remembered link ends along with the gesture state; the symbols themselves are not
// touched.
void tq::ResetGraphEditorToolState() {
    gTools = ToolState{};
    tq::editor::ResetGestureState();
}

// The group selection tool (2) and the whole-graph tool (6): the selection, or the graph,
// grabbed as one temporary group to be moved or resized, area grouping, panning and framing
// the visible area; and what choosing tools 1 and 2 does to the temporary group.

#include "diagram/graph_editor/graph_editor_gesture.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_tracking.h"

namespace {

using tq::editor::Gesture;

// The temporary group stands for the selection: it is selected, its members are not.
void TakeAsTemporaryGroup(const Gesture& g, SymbolInstance* group) {
    // These fields are set together: GrabButtonDown and the tool-choosing functions treat
    // currentSymbol as a temporary group only while the flag is set.
    g.document->currentSymbol = group;
    g.document->temporaryGroupFlag = 1;
    g.view->trackedSymbol = group;
}

}  // namespace

namespace tq::editor {

void GrabButtonDown(const Gesture& g) {
    GraphWindowDocument* document = g.document;
    const bool wholeGraph = g.tool == TOOL_WHOLE_GRAPH;
    // Shift and Ctrl are tested before a target is looked for, so panning and framing neither
    // select the graph nor need a hit. With both keys down, panning wins.
    if (wholeGraph && g.shift) {
        document->gestureCode = GESTURE_PAN;
        BeginCrossTracking(g.view);
        return;
    }
    if (wholeGraph && g.ctrl) {
        document->gestureCode = GESTURE_FRAME_VISIBLE;
        LogRect visible;
        if (GetViewVisibleRect(&visible, g.view)) {
            const POINT a{visible.x1, visible.y1}, b{visible.x2, visible.y2};
            BeginRectTracking(g.view, &a, &b, -1, 8, 0, 0, 0, 0);
        }
        return;
    }
    SymbolInstance* target = nullptr;
    bool temporary = false;
    if (wholeGraph) {
        SelectSymbol(g.port, g.graph);
        target = g.graph;
    } else if (document->currentSymbol != nullptr) {
        // A current symbol is used again before a new group is made, so a second press grabs the
        // same group. Only when there is none are the selected symbols gathered; if that gives no
        // group, target stays null.
        target = document->currentSymbol;
        temporary = document->temporaryGroupFlag != 0;
    } else if ((target = MakeSelectionGroup(g.graph)) != nullptr) {
        TakeAsTemporaryGroup(g, target);
        temporary = true;
    }
    SHORT handle = -1, part = -1;
    if (target != nullptr && HitTestSymbol(g.port, target, &g.point, &handle, &part, 1)) {
        LogRect bounds;
        GetSymbolBounds(target, &bounds);
        const POINT a{bounds.x1, bounds.y1}, b{bounds.x2, bounds.y2};
        // The handle stays negative when the hit is on the target but not on a handle, which means
        // a move; otherwise the grabbed handle resizes. Only the resize passes the proportional
        // and ratio options.
        if (handle < 0) {
            document->gestureCode = GESTURE_MOVE_TARGET;
            BeginRectTracking(g.view, &a, &b, handle, part, g.centred, 0, 0, 0);
        } else {
            document->gestureCode = GESTURE_RESIZE_TARGET;
            BeginRectTracking(g.view, &a, &b, handle, part, g.centred, g.proportional, g.ratio, g.ratio);
        }
        // FinishGrabGesture finds its target here, for the whole graph as well as for a group.
        document->currentSymbol = target;
        return;
    }
    // A press that misses the temporary group gives it up, and the group tool goes straight on to
    // draw a new area. The whole-graph tool starts nothing when it misses.
    if (target != nullptr && temporary)
        ClearTemporarySelection(document, g.view, g.port, g.graph);
    if (g.tool == TOOL_GROUP_SELECT) {
        document->gestureCode = GESTURE_AREA_GROUP;
        BeginNewRectTracking(g.view, 0, 0, 0, 0);
    }
}

// Acts on the gesture code left by GrabButtonDown. When valid is false nothing is moved, resized,
// scrolled or grouped, but the clean-up at the end still runs.
void FinishGrabGesture(const Gesture& g, bool valid) {
    GraphWindowDocument* document = g.document;
    ViewData* view = g.view;
    const TrackingState& t = view->tracking;
    SymbolInstance* current = document->currentSymbol;
    switch (document->gestureCode) {
        case GESTURE_MOVE_TARGET:
            if (valid && current != nullptr) {
                // The move is the plain difference of the two points: from (100,100) to (130,90)
                // gives dx 30 and dy -10. The children are recorded before they move, so that the
                // undo record holds their old places.
                const LONG dx = view->currentPoint.x - view->startPoint.x;
                const LONG dy = view->currentPoint.y - view->startPoint.y;
                RecordGroupChildren(&document->undo, g.graph, current, UNDO_MOVE);
                MoveSymbolBy(g.port, current, dx, dy, 1);
            }
            break;
        case GESTURE_RESIZE_TARGET:
            if (valid && current != nullptr)
                ResizeSymbol(g, current, false);
            break;
        case GESTURE_FRAME_VISIBLE:
            if (valid) {
                LogRect r;
                // The view is scrolled to the centre of the drawn frame; the frame's size plays no
                // part.
                MakeLogRectFromPoints(&r, &t.first, &t.second);
                POINT centre;
                GetLogRectCentre(&centre, &r);
                ScrollViewTo(view, &centre);
            }
            break;
        case GESTURE_PAN:
            if (valid)
                ScrollViewBy(view, view->startPoint.x - view->currentPoint.x,
                             view->startPoint.y - view->currentPoint.y, 1);
            break;
        default:
            // Area grouping ends up here, as do gesture codes without a case of their own, hence
            // the test of the tool.
            if (g.tool == TOOL_GROUP_SELECT && valid) {
                LogRect r;
                MakeLogRectFromPoints(&r, &t.first, &t.second);
                SymbolInstance* group = CreateTemporaryGroup();
                if (group == nullptr)
                    break;
                // The rectangle is passed by address as a plain number, so it must outlive the
                // call; the gathered symbols go into the new group.
                ApplyOperationToObjects(g.graph, g.port, FILTER_VISIBLE_INSIDE, OPERATION_GATHER,
                                        reinterpret_cast<ULONG_PTR>(&r), group);
                // An area that caught nothing must not leave an empty group behind as the current
                // symbol.
                if (CountSymbolChildren(group) == 0) {
                    DeleteGroupSymbol(group);
                    break;
                }
                SelectSymbol(g.port, group);
                TakeAsTemporaryGroup(g, group);
            }
            break;
    }
    // The press made the graph the current symbol. Left there, it would be taken by the group
    // tool's next press as its target.
    if (g.tool == TOOL_WHOLE_GRAPH)
        document->currentSymbol = nullptr;
}

void OnSelectionToolChosen(const Gesture& g, bool click) {
    GraphWindowDocument* document = g.document;
    SymbolInstance* group = document->currentSymbol;
    // On a click the selection passes from the group back to its members. This has to happen
    // before ClearTemporarySelection, while the group and its child list can still be read.
    if (click && group != nullptr && document->temporaryGroupFlag) {
        UnselectSymbol(g.port, group);
        for (LONG i = 0; i < CountSymbolChildren(group); ++i)
            SelectSymbol(g.port,
                         static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(group)->children, i)));
    }
    ClearTemporarySelection(document, g.view, g.port, g.graph);
}

void OnGroupToolChosen(const Gesture& g, bool click) {
    GraphWindowDocument* document = g.document;
    // An existing temporary group is kept, so choosing the tool again doesn't build a second one.
    if (!click || (document->currentSymbol != nullptr && document->temporaryGroupFlag))
        return;
    UnselectSymbol(g.port, g.graph);
    SymbolInstance* group = MakeSelectionGroup(g.graph);
    if (group == nullptr)
        return;
    TakeAsTemporaryGroup(g, group);
    // The members are unselected only after the group is made, because MakeSelectionGroup works
    // from the selection; then the group is selected in their place.
    for (LONG i = 0; i < CountSymbolChildren(group); ++i)
        UnselectSymbol(g.port,
                       static_cast<SymbolInstance*>(GetPointerAt(&AsGroupSymbol(group)->children, i)));
    SelectSymbol(g.port, group);
}

}  // namespace tq::editor

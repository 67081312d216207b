// The selection tool: its press by what lies under the pointer, its release by the gesture
// the press began, and its double click that edits a symbol's text.

#include <cstring>

#include "diagram/graph_editor/graph_editor_gesture.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/link_bindings.h"
#include "diagram/links.h"
#include "diagram/point_array.h"
#include "diagram/point_lists.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_tracking.h"
#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/text_edit_dialogs.h"
#include "platform/kernel/memory.h"

using namespace tq::editor;

namespace {

// A link's ends that may be dragged onto another symbol.
constexpr DWORD kFirstEndMovable = 0x4000;
constexpr DWORD kLastEndMovable = 0x8000;

void UnselectAll(const Gesture& g) {
    ApplyOperationToObjects(g.graph, g.port, FILTER_SELECTED, OPERATION_UNSELECT, 0, nullptr);
}

// The test for a nonzero start handle keeps a link with neither end attached from passing as a
// self link.
bool IsSelfLink(SymbolInstance* symbol) {
    return (symbol->kind & SYMBOL_KIND_LINK) != 0 && GetLinkStartHandle(symbol) != 0 &&
           GetLinkStartHandle(symbol) == GetLinkEndHandle(symbol);
}

// Ctrl on a point list: a link end starts its move, a vertex is deleted, or one is inserted
// on the segment hit. True when the press is done with.
bool EditVertex(const Gesture& g, SymbolInstance* symbol, SHORT& handle, SHORT& part) {
    DynArray* points = PointsOf(symbol);
    const LONG n = points != nullptr ? GetArrayCount(points) : 0;
    // A handle of 0 or more is the index of the vertex that was hit; otherwise part may name a
    // segment.
    if (handle >= 0) {
        const bool link = (symbol->kind & SYMBOL_KIND_LINK) != 0;
        const bool firstEnd = link && handle == 0 && (symbol->kind & kFirstEndMovable) != 0;
        const bool lastEnd = link && handle == n - 1 && (symbol->kind & kLastEndMovable) != 0;
        if (firstEnd || lastEnd) {
            // Nothing changes yet: a copy of the points is tracked, and the release hands the
            // dropped end to FinishLinkEndMove according to this code.
            g.document->gestureCode = lastEnd ? GESTURE_MOVE_LAST_END : GESTURE_MOVE_FIRST_END;
            g.document->currentSymbol = symbol;
            TrackCopyOfPoints(g.view, symbol, handle, part, 0, 0);
            return true;
        }
        const bool closedOrSelf = (symbol->kind & SYMBOL_KIND_CLOSED) != 0 || IsSelfLink(symbol);
        // The limits leave a usable shape after one removal. A closed list repeats its first point
        // at the end, so a triangle has 4 points and 5 is the least that can lose one; an open
        // list may go from 3 to 2.
        const LONG minimum = closedOrSelf ? 5 : 3;
        // The first and last points are never removed, since they carry a link's ends or the
        // closing point of a closed shape. A press on them, or on a list that is too short, is
        // still used up.
        if (n >= minimum && handle > 0 && handle < n - 1) {
            // The undo record has to take the symbol before its points change. The symbol is
            // redrawn both before and after, once with each outline.
            BeginUndoRecord(&g.document->undo, g.graph, UNDO_POINTS);
            AddSymbolToUndoRecord(&g.document->undo, symbol);
            RedrawSymbol(g.port, symbol);
            RemoveSymbolPoint(symbol, handle);
            MarkSymbolModified(symbol);
            RedrawSymbol(g.port, symbol);
        }
        return true;
    }
    // No segment was hit, so the press goes on as an ordinary selection and drag.
    if (part <= 0)
        return false;
    // Starts as the pressed point, which is what gets inserted if the call below leaves it alone.
    POINT at = g.point;
    GetLastSegmentIntersection(&at);
    BeginUndoRecord(&g.document->undo, g.graph, UNDO_POINTS);
    AddSymbolToUndoRecord(&g.document->undo, symbol);
    RedrawSymbol(g.port, symbol);
    // Segments count from 1, so segment 2 joins points 1 and 2, and inserting at index 2 puts the
    // new point between them. If the insertion fails, the press ends here.
    if (!InsertArrayElement(points, part, &at))
        return true;
    MarkSymbolModified(symbol);
    UpdateLinePath(symbol);
    RedrawSymbol(g.port, symbol);
    // The caller's handle and part are changed to name the new vertex, and false lets the press
    // continue, so the same drag moves the vertex just made.
    handle = part;
    part = -1;
    return false;
}

void TrackPointList(const Gesture& g, SymbolInstance* symbol, SHORT handle, SHORT part) {
    g.document->currentSymbol = symbol;
    const int link = (symbol->kind & SYMBOL_KIND_LINK) != 0;
    // FinishSelectGesture clears this again when the drag ends.
    if (link)
        g.view->trackedSymbol = symbol;
    // Shift applies the symbol's own style word as the constraint, and only on open lists.
    if (g.shift && (symbol->kind & SYMBOL_KIND_CLOSED) == 0)
        SetTrackingConstraint(g.view, *StyleWord(symbol));
    TrackCopyOfPoints(g.view, symbol, handle, part, (symbol->kind & SYMBOL_KIND_CLOSED) != 0, link);
}

// The press on a body or a segment: the selection moves, or a segment, or a table's separator.
void BeginBodyDrag(const Gesture& g, SymbolInstance* symbol, SHORT handle, SHORT part) {
    GraphWindowDocument* document = g.document;
    // The default for a body press; the separator and segment branches below replace it.
    document->gestureCode = GESTURE_MOVE_SELECTION;
    // A line that is selected alone is tracked as a line instead of as its bounding box. The
    // gesture code stays the same, so the release moves it like any other selection.
    if ((symbol->kind & SYMBOL_KIND_LINE) != 0 && GetOnlySelectedChild(g.graph) == symbol) {
        const POINT a{symbol->rect.x1, symbol->rect.y1}, b{symbol->rect.x2, symbol->rect.y2};
        BeginLineTracking(g.view, &a, &b, handle, part, g.centred);
        return;
    }
    POINT a, b;
    // Separators are numbered from 1, so part 0 or less is a press on the table itself and moves
    // the selection.
    if ((symbol->kind & SYMBOL_KIND_TABLE) != 0 && part >= 1 &&
        GetTableSymbolSeparator(symbol, part, &a, &b)) {
        BeginLineTracking(g.view, &a, &b, handle, part, g.centred);
        document->gestureCode = GESTURE_MOVE_SEPARATOR;
        // Set after tracking has begun. A separator can only shift sideways, and
        // FinishSeparatorMove reads just the change in x.
        g.view->tracking.constraint = TRACK_CONSTRAINT_HORIZONTAL;
        document->currentSymbol = symbol;
        return;
    }
    if ((symbol->kind & SYMBOL_KIND_POINT_LIST) != 0 && part >= 1) {
        document->gestureCode = GESTURE_MOVE_SEGMENT;
        TrackPointList(g, symbol, -1, part);
        return;
    }
    // The whole selection is dragged as one box. The selection can be empty at this point, when a
    // Shift press has just unselected the only symbol; the pressed symbol's bounds then serve.
    LogRect selection;
    if (!GetSelectionBounds(g.graph, &selection))
        GetSymbolBounds(symbol, &selection);
    a = {selection.x1, selection.y1};
    b = {selection.x2, selection.y2};
    BeginRectTracking(g.view, &a, &b, handle, part < 0 ? 0 : part, g.centred, 0, 0, 0);
}

// The press on a handle: the symbol is resized, or a vertex moves.
void BeginHandleDrag(const Gesture& g, SymbolInstance* symbol, SHORT handle, SHORT part) {
    GraphWindowDocument* document = g.document;
    document->gestureCode = GESTURE_RESIZE;
    document->currentSymbol = symbol;
    // A vertex has its own gesture code, because the release replaces the list of points instead
    // of resizing a box.
    if ((symbol->kind & SYMBOL_KIND_POINT_LIST) != 0) {
        document->gestureCode = GESTURE_MOVE_VERTEX;
        TrackPointList(g, symbol, handle, -1);
        return;
    }
    if ((symbol->kind & SYMBOL_KIND_LINE) != 0) {
        const POINT a{symbol->rect.x1, symbol->rect.y1}, b{symbol->rect.x2, symbol->rect.y2};
        const DWORD* style = StyleWord(symbol);
        // A line's own style constrains the drag even without Shift, unlike the vertices of a
        // point list.
        SetTrackingConstraint(g.view, style != nullptr ? *style : 0);
        BeginLineTracking(g.view, &a, &b, handle, part, g.centred);
        return;
    }
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    const POINT a{bounds.x1, bounds.y1}, b{bounds.x2, bounds.y2};
    // A symbol marked SYMBOL_KEEP_PROPORTIONS overrides the setting of the gesture.
    int proportional = g.proportional;
    if ((symbol->display & SYMBOL_KEEP_PROPORTIONS) != 0)
        proportional = 1;
    if (symbol->classId == SYMBOL_CLASS_ELLIPSE)
        BeginEllipseTracking(g.view, &a, &b, handle, part, g.centred, proportional, g.ratio, g.ratio);
    else if (symbol->classId == SYMBOL_CLASS_OVAL)
        BeginRoundRectTracking(g.view, &a, &b, handle, part, g.centred, proportional, g.ratio, g.ratio);
    else
        BeginRectTracking(g.view, &a, &b, handle, part, g.centred, proportional, g.ratio, g.ratio);
}

// The separator's column and edge from the separator dragged: separator 1 is the first
// column's left edge; with Ctrl an inner separator moves the next column's left edge.
void FinishSeparatorMove(const Gesture& g, SymbolInstance* table) {
    const TrackingState& t = g.view->tracking;
    // With three columns, separator 3 moves the right edge of column 1; with Ctrl it moves the
    // left edge of column 2. Separator 4 has no column after it, so Ctrl makes no difference there
    // and it moves the right edge of column 2.
    const LONG s = t.part;
    const LONG dx = t.first.x - t.firstStart.x;
    LONG column = s - 2;
    int rightEdge = 1;
    if (s < 2) {
        column = 0;
        rightEdge = 0;
    } else if (g.ctrl && CountTableSymbolColumns(table) >= s) {
        column = s - 1;
        rightEdge = 0;
    }
    BeginUndoRecord(&g.document->undo, g.graph, UNDO_MOVE);
    AddSymbolToUndoRecord(&g.document->undo, table);
    // The hook gets the width change that the resize returned, not the dx asked for, and is not
    // called when nothing was changed.
    const LONG applied = ResizeTableSymbolColumn(g.port, table, column, dx, rightEdge, 1);
    if (applied != 0 && g.hooks != nullptr && g.hooks->afterColumnResize != nullptr)
        g.hooks->afterColumnResize(g.document, g.port, g.graph, table, column, applied, rightEdge);
}

// A link end dropped on a closed shape goes there, unless the application refuses.
void FinishLinkEndMove(const Gesture& g, SymbolInstance* link, int first) {
    const TrackingState& t = g.view->tracking;
    // Only the dragged end matters: it is read from the tracked copy at the handle that the press
    // recorded.
    POINT end{};
    if (t.points == nullptr || !GetPointArrayPoint(t.points, t.handle, &end))
        return;
    // Dropping the end over nothing, or over a shape that is not closed, leaves the link as it
    // was.
    SymbolInstance* target = HitAt(g, end, 0);
    if (target == nullptr || (target->kind & SYMBOL_KIND_CLOSED) == 0)
        return;
    // The hook is asked only about links that have an object; other links are reattached without a
    // question.
    if (link->object != nullptr && g.hooks != nullptr && g.hooks->relinkCheck != nullptr &&
        !g.hooks->relinkCheck(g.document, g.port, g.graph, link, target, &end, first))
        return;
    CommitUndoRecords(&g.document->undo);
    ReattachLinkEndSymbol(g.document, link, target, &end, first, 1);
}

}  // namespace

void SelectToolButtonDown(HWND window, HandlerEvent* event, GraphWindowDocument* document, ViewData* view,
                          ViewPort* port, SymbolInstance* graph) {
    const Gesture g = GestureOf(window, event, document, view, port, graph);
    if (g.document == nullptr)
        return;
    SHORT handle = -1, part = -1;
    SymbolInstance* symbol = HitAt(g, g.point, 1, &handle, &part);
    // A press on empty ground drops the selection, even with Shift, and starts a rubber band.
    if (symbol == nullptr) {
        ShowSymbolStatusText(document, nullptr);
        UnselectAll(g);
        document->gestureCode = GESTURE_RUBBER_SELECT;
        BeginNewRectTracking(view, 0, 0, 0, 0);
        return;
    }
    // A plain line cannot take an extra vertex, so Ctrl on its body first turns it into a
    // polyline. Part 1 is that polyline's only segment, and EditVertex below then inserts the
    // vertex there.
    if (symbol->classId == SYMBOL_CLASS_LINE && handle < 0 && g.ctrl) {
        SymbolInstance* polyline = ConvertLineToPolyline(symbol, graph);
        if (polyline != nullptr && polyline->classId == SYMBOL_CLASS_POLYLINE) {
            symbol = polyline;
            part = 1;
        }
    }
    ShowSymbolStatusText(document, symbol);
    // When EditVertex has used up the press, the selection stays as it is. Otherwise it may have
    // changed handle and part, and the drag below starts from the new values.
    if ((symbol->kind & SYMBOL_KIND_POINT_LIST) != 0 && g.ctrl && EditVertex(g, symbol, handle, part))
        return;
    // Shift adds a symbol or takes it out. A press that reports a handle but no part does not
    // unselect, so a selected symbol can be resized with Shift held.
    if (g.shift) {
        if ((symbol->display & SYMBOL_SELECTED) == 0)
            SelectSymbol(port, symbol);
        else if (part >= 0)
            UnselectSymbol(port, symbol);
    } else if ((symbol->display & SYMBOL_SELECTED) == 0) {
        // A symbol that is already selected skips this, so pressing one member of a selection
        // drags all of it.
        UnselectAll(g);
        SelectSymbol(port, symbol);
    }
    if (handle < 0)
        BeginBodyDrag(g, symbol, handle, part);
    else
        BeginHandleDrag(g, symbol, handle, part);
}

namespace tq::editor {

// Finishes what SelectToolButtonDown began. The gesture code picks the branch, and an invalid drag
// changes no symbol but still has its tracked copy and current symbol cleared.
void FinishSelectGesture(const Gesture& g, bool valid) {
    GraphWindowDocument* document = g.document;
    const TrackingState& t = g.view->tracking;
    SymbolInstance* current = document->currentSymbol;
    switch (document->gestureCode) {
        case GESTURE_RUBBER_SELECT:
            if (valid) {
                LogRect r;
                MakeLogRectFromPoints(&r, &t.first, &t.second);
                ApplyOperationToObjects(g.graph, g.port, FILTER_VISIBLE_INSIDE, OPERATION_SELECT,
                                        reinterpret_cast<ULONG_PTR>(&r), nullptr);
            }
            // Returns past the cleanup below, since a rubber band sets no current symbol and
            // tracks no copy of points.
            return;
        case GESTURE_MOVE_SELECTION:
            if (valid) {
                // The distance comes from the view's start and current points, so it is the same
                // whether a box or a single line was tracked.
                const LONG dx = g.view->currentPoint.x - g.view->startPoint.x;
                const LONG dy = g.view->currentPoint.y - g.view->startPoint.y;
                // The selected symbols are gathered in a group so that one call moves them and the
                // hook sees them as one. The group is deleted afterwards, and the undo record is
                // made before the move.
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
            if (valid && current != nullptr)
                ResizeSymbol(g, current, true);
            break;
        case GESTURE_MOVE_SEGMENT:
        case GESTURE_MOVE_VERTEX:
            // ReplaceSymbolPoints is given no count, so the tracked copy must have as many points
            // as the symbol.
            if (valid && current != nullptr && t.points != nullptr &&
                GetArrayCount(t.points) == GetArrayCount(PointsOf(current))) {
                BeginUndoRecord(&document->undo, g.graph, UNDO_POINTS);
                AddSymbolToUndoRecord(&document->undo, current);
                ReplaceSymbolPoints(g.port, current, PointArrayPoints(t.points), 1);
                MarkSymbolModified(current);
            }
            break;
        case GESTURE_MOVE_SEPARATOR:
            if (valid && current != nullptr)
                FinishSeparatorMove(g, current);
            break;
        case GESTURE_MOVE_FIRST_END:
        case GESTURE_MOVE_LAST_END:
            if (valid && current != nullptr)
                FinishLinkEndMove(g, current, document->gestureCode == GESTURE_MOVE_FIRST_END ? 1 : 0);
            break;
        // Codes that belong to other gestures leave the current symbol and the tracked copy alone.
        default:
            return;
    }
    // Must come after the branches, which still read the tracked points through t.
    DropTrackedCopy(g.view);
    document->currentSymbol = nullptr;
    g.view->trackedSymbol = nullptr;
}

void EditSymbolTextAt(HWND window, const Gesture& g) {
    SymbolInstance* symbol = HitAt(g, g.point, 1);
    TextBlock* block = GetSymbolTextBlock(symbol);
    const DWORD classId = symbol != nullptr ? symbol->classId : 0;
    const bool editable =
        block != nullptr && (classId == SYMBOL_CLASS_RECTANGLE || classId == SYMBOL_CLASS_ELLIPSE ||
                             classId == SYMBOL_CLASS_OVAL || classId == SYMBOL_CLASS_TEXT);
    // Other symbols, and empty ground, go to the application's hook; symbol may be null there.
    if (!editable) {
        if (g.hooks != nullptr && g.hooks->doubleClick != nullptr)
            g.hooks->doubleClick(g.document, g.port, g.graph, symbol);
        return;
    }
    const char* old = block->text != nullptr ? block->text : "";
    // An empty text is passed to the dialog as a null handle instead of a block holding just a
    // terminator.
    GlobalTextHandle text = nullptr;
    if (old[0] != '\0') {
        text = AllocGlobalHandle(std::strlen(old) + 1);
        if (text == nullptr)
            return;
        std::memcpy(GlobalLock(text), old, std::strlen(old) + 1);
        GlobalUnlock(text);
    }
    if (EditShortText(window, &text)) {
        // The dialog may leave a null handle, which is read as an empty text, so clearing the text
        // counts as an edit.
        const char* edited = text != nullptr ? static_cast<const char*>(GlobalLock(text)) : "";
        // Confirming without a change neither marks the symbol as modified nor redraws it.
        if (edited != nullptr && std::strcmp(edited, old) != 0) {
            RedrawSymbol(g.port, symbol);
            SetTextSymbolText(symbol, edited);
            MarkSymbolModified(symbol);
            // A text block may have had no font so far. It takes the default one and adds a
            // reference, because the block now holds that font too.
            if (block->font == nullptr) {
                block->font = GetDefaultTextFont();
                if (block->font != nullptr)
                    AddFontReference(block->font);
            }
            // Fitting comes after the font is settled, since the size of the text depends on it.
            if (g.document->autoAdjust)
                FitSymbol(g.port, symbol, 1);
            RedrawSymbol(g.port, symbol);
        }
        if (text != nullptr)
            GlobalUnlock(text);
    }
    // The handle belongs to this function and is freed whether the dialog was confirmed or
    // cancelled.
    if (text != nullptr)
        FreeGlobalHandle(text);
}

}  // namespace tq::editor

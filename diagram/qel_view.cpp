/*
 * Implements a child window that shows a symbol graph through a zoomable, scrollable view port and
 * passes input on to an owner window. InitViewHandlers fills the class's handler table, and the
 * handlers work on the ViewData made at creation. Mouse and key events reach the same slot of the
 * owner's table as a marked copy. Zooming and scrolling change the view port, bring the scroll
 * bars into line and invalidate the window; painting then draws grid, graph, tracking and owner
 * content in that order.
 */
#include "diagram/qel_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/symbol.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_page_grid.h"
#include "diagram/views/view_tracking.h"
#include "foundation/application.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/ini_profile.h"
#include "foundation/input_queries.h"

namespace {

constexpr char kViewClass[] = "QelView";

// Slots of WindowHandlerTable by number, as the view hands events on by number.
constexpr int kSlotLButtonDown = 10;
constexpr int kSlotRButtonDown = 12;
constexpr int kSlotMouseMove = 19;
constexpr int kSlotMouseDrag = 20;

// Reads the table as an array of equally sized function pointers, so slot 10 lies 10 *
// sizeof(WindowHandler) bytes from its start. The order of the table's members therefore matters,
// and an unset handler comes back null.
WindowHandler HandlerAt(WindowHandlerTable* table, int slot) {
    WindowHandler handler = nullptr;
    std::memcpy(&handler, reinterpret_cast<const char*>(table) + slot * sizeof(WindowHandler),
                sizeof handler);
    return handler;
}

ViewData* DataOf(HandlerEvent* event) {
    return event != nullptr ? static_cast<ViewData*>(event->data) : nullptr;
}

POINT CentreOf(const ViewData* view) {
    POINT centre;
    GetLogRectCentre(&centre, &view->viewPort.logicalWindow);
    return centre;
}

// The owner's table and data, or none when the owner cannot take events.
struct Owner {
    HWND window = nullptr;
    WindowHandlerTable* table = nullptr;
    void* data = nullptr;
};

// Looked up afresh for each event, since the owner's window may be gone while the view lives on.
// Callers need test only table: it is non-null just when window, table and data were all found.
Owner OwnerOf(const ViewData* view) {
    Owner owner;
    owner.window = GetViewOwner(view);
    if (owner.window == nullptr || !IsWindow(owner.window))
        return Owner{};
    owner.table = GetClassHandlerTable(owner.window);
    if (owner.table == nullptr)
        return Owner{};
    owner.data = owner.table->getData != nullptr ? owner.table->getData(owner.window) : nullptr;
    // The owner's handlers all work on its data: an owner without it takes nothing.
    return owner.data != nullptr ? owner : Owner{};
}

// The event as the owner's own, still saying where it happened and what it came from.
void HandOn(const Owner& owner, HWND view, HandlerEvent* event, int slot, bool release) {
    // The handler gets a copy, so fields it sets there do not change the view's event. Table and
    // data become the owner's, while window stays the view's. The copy lives on the stack and
    // sourceEvent points at the caller's event, so a handler must not keep either past the call.
    HandlerEvent copy = *event;
    copy.table = owner.table;
    copy.data = owner.data;
    copy.window = view;
    copy.forwarded = 1;
    copy.sourceEvent = event;
    if (WindowHandler handler = HandlerAt(owner.table, slot))
        handler(owner.window, &copy);
    if (release && owner.table->unused4 != nullptr)
        owner.table->unused4(owner.window, &copy);
}

// ---- handlers -------------------------------------------------------------------------

LRESULT OnViewCreate(HWND window, HandlerEvent* event) {
    if (event == nullptr)
        return 1;
    auto* view = static_cast<ViewData*>(AllocWindowData(window, sizeof(ViewData)));
    if (view == nullptr)
        return 0;
    view->window = window;
    ViewPort* port = &view->viewPort;
    InitViewPort(port, window, nullptr);
    port->backColor = port->context.backColor;
    port->backBrush = AcquireBrush(1, port->backColor, 0);
    // This reference is held as long as the view uses the brush: OnViewDestroy gives it back and
    // SetViewBackgroundColor exchanges it.
    AddBrushReference(port->backBrush);
    view->graph = nullptr;
    view->trackedSymbol = nullptr;
    view->tracking = TrackingState{};
    view->history.count = 0;
    view->showGrid = GetAppIniBool("ShowGrid", 1);
    const LONG style = GetWindowLong(window, GWL_STYLE);
    if ((style & WS_HSCROLL) != 0) {
        SetScrollRange(window, SB_HORZ, VIEW_SCROLL_MIN, VIEW_SCROLL_MAX, TRUE);
        SetScrollPos(window, SB_HORZ, 0, TRUE);
    }
    if ((style & WS_VSCROLL) != 0) {
        SetScrollRange(window, SB_VERT, VIEW_SCROLL_MIN, VIEW_SCROLL_MAX, TRUE);
        SetScrollPos(window, SB_VERT, 0, TRUE);
    }
    view->pageScale = 1.0f;
    ComputePageGrid(view);
    DetachViewDC(port);
    return 1;
}

LRESULT OnViewDestroy(HWND, HandlerEvent* event) {
    if (ViewData* view = DataOf(event)) {
        ViewPort* port = &view->viewPort;
        if (view->tracking.active)
            ReleaseMouse();
        // Detaching comes before the fonts are destroyed, since GDI does not allow a font to be
        // deleted while a device context has it selected.
        DetachDrawingContext(&port->context);
        if (port->context.zoomedFonts != nullptr)
            DestroyZoomedFontList(port->context.zoomedFonts);
        port->context.zoomedFonts = nullptr;
        if (port->backBrush != nullptr)
            ReleaseBrush(port->backBrush);
        port->backBrush = nullptr;
    }
    return 1;
}

void* GetViewDataSlot(HWND window) {
    return GetViewData(window);
}

LRESULT OnViewEraseBackground(HWND, HandlerEvent* event) {
    ViewData* view = DataOf(event);
    if (view == nullptr || event->paint.context == nullptr)
        return 1;
    ViewPort* port = &view->viewPort;
    AttachViewContext(port, event->paint.context);
    SetViewBackBrush(port, port->backBrush);
    FillContextBackground(&port->context, event->paint.rect);
    DetachViewDC(port);
    return 1;
}

// Draws the symbols first and the selection marks over them. A selected graph shows its own marks
// alone; failing that, a selected tracked symbol shows its own alone; failing that, each direct
// child is asked for its marks. The child walk moves the group's cursor, so it is pushed before
// and popped after, or a caller midway through the same children would lose its place.
void PaintGraph(ViewData* view, const LogRect* area) {
    SymbolInstance* graph = view->graph;
    ViewPort* port = &view->viewPort;
    PushGroupCursor(graph);
    DrawSymbolInArea(port, graph, area);
    if ((graph->display & SYMBOL_SELECTED) != 0) {
        DrawSymbolMarksInArea(port, graph, area);
    } else if (view->trackedSymbol != nullptr && (view->trackedSymbol->display & SYMBOL_SELECTED) != 0) {
        DrawSymbolMarksInArea(port, view->trackedSymbol, area);
    } else {
        RewindSymbolChildren(graph);
        while (SymbolInstance* child = NextSymbolChild(graph))
            DrawSymbolMarksInArea(port, child, area);
    }
    PopGroupCursor(graph);
}

LRESULT OnViewPaint(HWND window, HandlerEvent* event) {
    ViewData* view = DataOf(event);
    if (view == nullptr || event->paint.context == nullptr)
        return 1;
    ViewPort* port = &view->viewPort;
    AttachViewContext(port, event->paint.context);
    RECT update = event->paint.rect != nullptr ? *event->paint.rect : RECT{};
    LogRect area{update.left - 1, update.top - 1, update.right + 1, update.bottom + 1};
    // The matrix sets the direction, whatever the function's name says: toLogical turns device
    // units into logical ones. Logical y grows upwards, so top and bottom can come out swapped,
    // and the area is normalized before use.
    TransformRectToDevice(&area, &area, &port->toLogical);
    NormalizeLogRect(&area);
    if (view->showGrid)
        DrawPageGrid(view, &area);
    if (view->graph != nullptr)
        PaintGraph(view, &area);
    RedrawTrackingAfterPaint(view);
    const Owner owner = OwnerOf(view);
    if (owner.table != nullptr)
        HandOn(owner, window, event, 6, true);
    DetachViewDC(port);
    return 1;
}

LRESULT OnViewSize(HWND, HandlerEvent* event) {
    if (ViewData* view = DataOf(event)) {
        // The recorded windows were taken at the old size, and PopViewHistory would put them back
        // as they stand. The view is then set again around its present centre, so the middle of
        // the picture stays in place.
        view->history.count = 0;
        const POINT centre = CentreOf(view);
        SetViewOrigin(&view->viewPort, &centre);
    }
    return 1;
}

// Line and page steps stop at the ends of the range, the thumb position is taken as reported, and
// an unlisted code such as SB_ENDSCROLL leaves the position unchanged.
LONG ScrolledPosition(LONG p, LONG code, LONG thumb) {
    switch (code) {
        case SB_LINEUP:
            return std::max<LONG>(p - VIEW_SCROLL_LINE, VIEW_SCROLL_MIN);
        case SB_LINEDOWN:
            return std::min<LONG>(p + VIEW_SCROLL_LINE, VIEW_SCROLL_MAX);
        case SB_PAGEUP:
            return std::max<LONG>(p - VIEW_SCROLL_PAGE, VIEW_SCROLL_MIN);
        case SB_PAGEDOWN:
            return std::min<LONG>(p + VIEW_SCROLL_PAGE, VIEW_SCROLL_MAX);
        case SB_THUMBPOSITION:
            return thumb;
        case SB_TOP:
            return VIEW_SCROLL_MIN;
        case SB_BOTTOM:
            return VIEW_SCROLL_MAX;
        default:
            return p;
    }
}

LRESULT OnViewScroll(HWND window, HandlerEvent* event, bool vertical) {
    ViewData* view = DataOf(event);
    if (view == nullptr)
        return 1;
    POINT centre = CentreOf(view);
    // One bar unit is 100 logical units, and vertical positions change sign because the bar grows
    // downwards while logical y grows upwards. Without scroll bars the position comes from the
    // centre: a centre y of -1200 gives 12.
    const LONG p = HasScrollBars(window) ? event->scroll.position
                   : vertical            ? -centre.y / 100
                                         : centre.x / 100;
    const LONG code = event->scroll.code;
    // Thumb tracking is ignored, so dragging the thumb moves the view once, on release, and adds
    // one history entry instead of one per step.
    if (code == SB_THUMBTRACK || !event->scroll.final)
        return 1;
    const LONG next = ScrolledPosition(p, code, event->scroll.position);
    if (vertical)
        centre.y = -next * 100;
    else
        centre.x = next * 100;
    PushViewHistory(view);
    ScrollViewTo(view, &centre);
    // A rubber band must be repainted before the next move erases it at the new scroll.
    if (view->tracking.active)
        UpdateView(view);
    return 1;
}

LRESULT OnViewHScroll(HWND window, HandlerEvent* event) {
    return OnViewScroll(window, event, false);
}
LRESULT OnViewVScroll(HWND window, HandlerEvent* event) {
    return OnViewScroll(window, event, true);
}

LRESULT OnViewMouse(HWND window, HandlerEvent* event, int slot) {
    ViewData* view = DataOf(event);
    if (view == nullptr)
        return 1;
    const Owner owner = OwnerOf(view);
    if (owner.table == nullptr)
        return 1;
    const bool move = slot == kSlotMouseMove || slot == kSlotMouseDrag;
    // References into the event, so the signed coordinates set below also reach the owner's copy.
    LONG& x = move ? event->move.x : event->button.x;
    LONG& y = move ? event->move.y : event->button.y;
    // Signed: a captured mouse reports points left of and above the window.
    x = static_cast<SHORT>(LOWORD(event->lParam));
    y = static_cast<SHORT>(HIWORD(event->lParam));
    const POINT device{x, y};
    POINT logical;
    TransformPointToDevice(&logical, &device, &view->viewPort.toLogical);
    if (move) {
        event->move.logicalX = logical.x;
        event->move.logicalY = logical.y;
    } else {
        event->button.logicalX = logical.x;
        event->button.logicalY = logical.y;
    }
    view->devicePoint = device;
    view->currentPoint = logical;
    // Only the button-down slots, 10 to 12, set the start of a gesture; releases and double clicks
    // leave it alone.
    if (slot >= kSlotLButtonDown && slot <= kSlotRButtonDown)
        view->startPoint = logical;
    // Attached here so that both the tracking and the owner's handler can draw.
    AcquireViewDC(view);
    if (slot == kSlotMouseDrag)
        TrackViewMouseDrag(view);
    HandOn(owner, window, event, slot, false);
    // Updated after the owner has run, so its handler still finds the last position in
    // previousPoint beside the new one in currentPoint.
    if (move)
        view->previousPoint = view->currentPoint;
    ReleaseViewDC(view);
    if (owner.table->unused4 != nullptr)
        owner.table->unused4(owner.window, event);
    return 1;
}

template <int Slot>
LRESULT OnViewMouseSlot(HWND window, HandlerEvent* event) {
    return OnViewMouse(window, event, Slot);
}

LRESULT OnViewKey(HWND window, HandlerEvent* event, int slot) {
    ViewData* view = DataOf(event);
    if (view == nullptr)
        return 1;
    const Owner owner = OwnerOf(view);
    if (owner.table != nullptr)
        HandOn(owner, window, event, slot, false);
    return 1;
}

template <int Slot>
LRESULT OnViewKeySlot(HWND window, HandlerEvent* event) {
    return OnViewKey(window, event, Slot);
}

LRESULT OnViewOtherMessage(HWND, HandlerEvent*) {
    return 0;
}

}  // namespace

// ---- class and window ---------------------------------------------------------------------

int RegisterViewClass(HINSTANCE) {
    return RegisterWindowClass(kViewClass, nullptr, 0, InitViewHandlers);
}

void InitViewHandlers(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr)
        return;
    table->create = OnViewCreate;
    table->destroy = OnViewDestroy;
    table->getData = GetViewDataSlot;
    table->eraseBackground = OnViewEraseBackground;
    table->paint = OnViewPaint;
    table->size = OnViewSize;
    table->hScroll = OnViewHScroll;
    table->vScroll = OnViewVScroll;
    // The template number must equal the member's place in the table, because HandlerAt uses it to
    // pick the owner's handler: a left button press arrives in slot 10 and leaves through the
    // owner's slot 10.
    table->lButtonDown = OnViewMouseSlot<10>;
    table->mButtonDown = OnViewMouseSlot<11>;
    table->rButtonDown = OnViewMouseSlot<12>;
    table->lButtonUp = OnViewMouseSlot<13>;
    table->mButtonUp = OnViewMouseSlot<14>;
    table->rButtonUp = OnViewMouseSlot<15>;
    table->lButtonDblClk = OnViewMouseSlot<16>;
    table->mButtonDblClk = OnViewMouseSlot<17>;
    table->rButtonDblClk = OnViewMouseSlot<18>;
    table->mouseMove = OnViewMouseSlot<19>;
    table->mouseDrag = OnViewMouseSlot<20>;
    table->keyDown = OnViewKeySlot<25>;
    table->keyUp = OnViewKeySlot<26>;
    table->character = OnViewKeySlot<27>;
    table->other = OnViewOtherMessage;
}

HWND CreateViewWindow(HWND parent, int x, int y, int width, int height, int flags) {
    if (parent != nullptr && (width == 0 || height == 0)) {
        RECT client{};
        GetClientRect(parent, &client);
        // A zero width reaches from x to one unit past the parent's right edge: with a client area
        // 400 wide and x at 10 it is 400 + 1 - 10 = 391. Height works the same way from y.
        if (width == 0)
            width = std::abs(client.right - client.left) + 1 - x;
        if (height == 0)
            height = std::abs(client.bottom - client.top) + 1 - y;
    }
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if ((flags & VIEW_HSCROLL) != 0)
        style |= WS_HSCROLL;
    if ((flags & VIEW_VSCROLL) != 0)
        style |= WS_VSCROLL;
    return CreateWindow(kViewClass, "", style, x, y, width, height, parent, nullptr, GetAppInstance(),
                        nullptr);
}

ViewData* GetViewData(HWND window) {
    // One byte more than the class name and its terminator need, 9 in all. GetClassName cuts long
    // names to fit, so a class called QelViewer would read as QelView in 8 bytes and match; in 9
    // it reads as QelViewe and does not.
    char name[sizeof kViewClass + 1] = {};
    // Another class's data read as a view's would be garbage.
    if (window == nullptr || GetClassName(window, name, sizeof name) <= 0 ||
        std::strcmp(name, kViewClass) != 0)
        return nullptr;
    return static_cast<ViewData*>(GetWindowData(window));
}

HWND GetViewOwner(const ViewData* view) {
    return view != nullptr ? view->header.owner : nullptr;
}

void SetViewOwner(ViewData* view, HWND owner) {
    if (view != nullptr)
        view->header.owner = owner;
}

// ---- device context and repainting ----------------------------------------------------------

int AcquireViewDC(ViewData* view) {
    return view != nullptr ? EnsureViewDC(&view->viewPort) : 0;
}

int ReleaseViewDC(ViewData* view) {
    // The context is kept while tracking is active, so a rubber band can be drawn across several
    // mouse messages. The first release after tracking ends lets it go.
    if (view == nullptr || view->tracking.active)
        return 0;
    return DetachViewDC(&view->viewPort);
}

void InvalidateView(ViewData* view) {
    if (view != nullptr)
        InvalidateViewWindow(&view->viewPort);
}

void UpdateView(ViewData* view) {
    if (view != nullptr)
        UpdateWindow(view->window);
}

// ---- zoom and history -------------------------------------------------------------------

void SetViewZoom(ViewData* view, float zoom, const POINT* centre, int check) {
    if (view == nullptr)
        return;
    ViewPort* port = &view->viewPort;
    // Zero keeps the present zoom, which lets a caller change the centre alone.
    if (zoom == 0.0f)
        zoom = port->zoom;
    // An out-of-range zoom is refused, not clamped, and the centre is then ignored as well.
    if (check && (zoom < VIEW_ZOOM_MIN || zoom > VIEW_ZOOM_MAX))
        return;
    if (zoom != port->zoom) {
        port->zoom = zoom;
        ApplyViewZoomToContext(port);
    }
    if (centre != nullptr) {
        SetViewOrigin(port, centre);
        SyncViewScrollBars(view);
    } else {
        RebuildViewMatrices(port);
    }
    InvalidateView(view);
}

// A smaller value covers less of the drawing, so zooming in halves it: 3200 goes to 1600. Below
// 200 it is set to VIEW_ZOOM_MIN instead, so the last step ends exactly on the limit. At the limit
// nothing is added to the history.
void ZoomViewIn(ViewData* view, const POINT* centre) {
    if (view == nullptr || view->viewPort.zoom <= VIEW_ZOOM_MIN)
        return;
    const float zoom = view->viewPort.zoom;
    PushViewHistory(view);
    SetViewZoom(view, zoom < 200.0f ? VIEW_ZOOM_MIN : zoom / 2.0f, centre, 1);
}

// The mirror of ZoomViewIn: 3200 goes to 6400, and above 51200 the value is set to VIEW_ZOOM_MAX.
void ZoomViewOut(ViewData* view, const POINT* centre) {
    if (view == nullptr || view->viewPort.zoom >= VIEW_ZOOM_MAX)
        return;
    const float zoom = view->viewPort.zoom;
    PushViewHistory(view);
    SetViewZoom(view, zoom > 51200.0f ? VIEW_ZOOM_MAX : zoom * 2.0f, centre, 1);
}

void ZoomViewToRect(ViewData* view, const LogRect* rect, int noEnlargement, int limit) {
    if (view == nullptr || rect == nullptr)
        return;
    PushViewHistory(view);
    const LONG w = GetLogRectWidth(rect);
    const LONG h = GetLogRectHeight(rect);
    if (w < 2 || h < 2)
        return;
    const LogRect& window = view->viewPort.logicalWindow;
    // The smaller of the two ratios decides, so the whole rectangle fits, and 0.95 leaves a
    // margin. For a window of 1000 by 800 and a rectangle of 500 by 200 the ratios are 2 and 4,
    // and the zoom is 3200 / (2 * 0.95), about 1684.
    const float rw = static_cast<float>(GetLogRectWidth(&window)) / static_cast<float>(w);
    const float rh = static_cast<float>(GetLogRectHeight(&window)) / static_cast<float>(h);
    float zoom = 3200.0f / (std::min(rw, rh) * 0.95f);
    if (limit)
        zoom = std::clamp(zoom, VIEW_ZOOM_MIN, VIEW_ZOOM_MAX);
    // At 3200 the window is not scaled and smaller values enlarge, so the 1684 above would be
    // raised to 3200.
    if (noEnlargement && zoom < 3200.0f)
        zoom = 3200.0f;
    POINT centre;
    GetLogRectCentre(&centre, rect);
    SetViewZoom(view, zoom, &centre, limit);
}

void ZoomViewToGroup(ViewData* view, SymbolInstance* group) {
    if (view == nullptr || group == nullptr)
        return;
    LogRect bounds;
    GetGroupBounds(group, &bounds);
    ZoomViewToRect(view, &bounds, 1, 1);
}

// Saves the window and zoom as they are now, so it must run before the change it should undo. A
// full history drops its oldest entry: the others move down one place and the new one takes the
// last.
int PushViewHistory(ViewData* view) {
    if (view == nullptr)
        return 0;
    ViewHistory& h = view->history;
    if (h.count >= VIEW_HISTORY_SIZE) {
        for (int i = 1; i < VIEW_HISTORY_SIZE; ++i) {
            h.windows[i - 1] = h.windows[i];
            h.zooms[i - 1] = h.zooms[i];
        }
        h.count = VIEW_HISTORY_SIZE - 1;
    }
    h.windows[h.count] = view->viewPort.logicalWindow;
    h.zooms[h.count] = view->viewPort.zoom;
    ++h.count;
    return 1;
}

int PopViewHistory(ViewData* view) {
    if (view == nullptr || view->history.count < 1)
        return 0;
    ViewHistory& h = view->history;
    --h.count;
    ViewPort* port = &view->viewPort;
    // Set directly and not through SetViewZoom, so there is no range check. The context, scroll
    // bars and matrices depend on these two fields and are brought up to date before the repaint.
    port->logicalWindow = h.windows[h.count];
    port->zoom = h.zooms[h.count];
    ApplyViewZoomToContext(port);
    SyncViewScrollBars(view);
    RebuildViewMatrices(port);
    InvalidateView(view);
    return 1;
}

// ---- scrolling ------------------------------------------------------------------------------

void ScrollViewTo(ViewData* view, const POINT* centre) {
    if (view == nullptr || centre == nullptr)
        return;
    // Nothing is recorded here: a caller that wants the move to be undoable pushes the history
    // first, as OnViewScroll does.
    SetViewOrigin(&view->viewPort, centre);
    SyncViewScrollBars(view);
    InvalidateView(view);
}

void ScrollViewBy(ViewData* view, LONG dx, LONG dy, int redraw) {
    if (view == nullptr)
        return;
    PushViewHistory(view);
    POINT centre = CentreOf(view);
    centre.x += dx;
    centre.y += dy;
    SetViewOrigin(&view->viewPort, &centre);
    SyncViewScrollBars(view);
    // With redraw 0 the caller has to invalidate the view later, or the window keeps showing the
    // old picture.
    if (redraw)
        InvalidateView(view);
}

void SyncViewScrollBars(ViewData* view) {
    if (view == nullptr || view->window == nullptr)
        return;
    const POINT centre = CentreOf(view);
    // Centring a window of odd width moves its centre by a unit: rounded, so that such a
    // unit never shows as a whole step of the bar.
    const auto position = [](LONG v) { return static_cast<int>(v >= 0 ? (v + 50) / 100 : (v - 50) / 100); };
    const LONG style = GetWindowLong(view->window, GWL_STYLE);
    // A centre x of 149 gives 1 and 150 gives 2; -150 gives -2, as halves round away from zero.
    if ((style & WS_HSCROLL) != 0)
        SetScrollPos(view->window, SB_HORZ, position(centre.x), TRUE);
    if ((style & WS_VSCROLL) != 0)
        SetScrollPos(view->window, SB_VERT, position(-centre.y), TRUE);
}

int GetViewVisibleRect(LogRect* out, ViewData* view) {
    if (out == nullptr || view == nullptr)
        return 0;
    const ViewPort& port = view->viewPort;
    POINT centre = CentreOf(view);
    Matrix2x3 scale;
    // At zoom 3200 the factor is 1. At 6400 it is 2, so the result is the logical window stretched
    // to twice its width and height about its own centre.
    const float factor = port.zoom / 3200.0f;
    SetScaleAboutPointMatrix(&scale, &centre, factor, factor);
    TransformRectToDevice(out, &port.logicalWindow, &scale);
    return 1;
}

void SetViewBackgroundColor(ViewData* view, DWORD color, int redraw) {
    if (view == nullptr || color == view->viewPort.backColor)
        return;
    ViewPort* port = &view->viewPort;
    HBRUSH brush = AcquireBrush(1, color, 0);
    // The new brush takes the place of the one held since OnViewCreate. Both colour fields are set
    // with it, so that the context, the brush and the early test above agree on one colour.
    port->backBrush = ReplaceBrushReference(port->backBrush, brush);
    port->context.backColor = color;
    port->backColor = color;
    if (redraw)
        InvalidateView(view);
}

void SetViewShowGrid(ViewData* view, int flag) {
    if (view == nullptr)
        return;
    view->showGrid = flag;
    InvalidateView(view);
}

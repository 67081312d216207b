/*
 * Runs a child window that hosts a view of the graph and keeps one flag for each printed page.
 * SetUpSelPage supplies the graph, the page grid and fresh flags, and has to come before the
 * picture and the clicks mean anything. Painting draws the picture and then the marks of the
 * chosen pages. Outside painting a mark is drawn by inversion, so the same call shows or removes
 * it; whoever changes a flag must draw that page's mark exactly once. GetSelPageFlags reads the
 * outcome.
 */
#include "diagram/page_chooser.h"

#include <iterator>

#include "diagram/group_symbol.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/drawing_context.h"
#include "foundation/window_framework.h"
#include "platform/windows.h"

namespace {

constexpr char kSelPageClass[] = "QelSelPage";
// The folded corner of a page's mark: one inch.
constexpr LONG kMarkFold = 7200;

SelPageWindowData* DataOf(HandlerEvent* event) {
    return event != nullptr ? static_cast<SelPageWindowData*>(event->data) : nullptr;
}

ViewPort* ViewPortOf(SelPageWindowData* data) {
    return data != nullptr && data->viewData != nullptr ? &data->viewData->viewPort : nullptr;
}

// The view's device context for a mark drawn outside a paint.
class HeldViewDC {
public:
    // Remembers whether the acquire succeeded, so the destructor releases only what was really
    // obtained; a null view holds nothing.
    explicit HeldViewDC(ViewData* view) : view_(view), held_(view != nullptr && AcquireViewDC(view)) {}
    ~HeldViewDC() {
        if (held_)
            ReleaseViewDC(view_);
    }
    // A copy would release the same device context twice.
    HeldViewDC(const HeldViewDC&) = delete;
    HeldViewDC& operator=(const HeldViewDC&) = delete;

private:
    ViewData* view_;
    bool held_;
};

// Posted rather than sent, so the parent handles it after the click handler has returned and finds
// the flags already changed. The low word carries the chooser's control id, the notification code
// is 0.
void NotifyParent(HWND chooser) {
    PostMessage(GetParent(chooser), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(chooser), 0), 0);
}

bool IsForwardedToData(HandlerEvent* event) {
    SelPageWindowData* data = DataOf(event);
    return event != nullptr && event->forwarded && data != nullptr && data->viewData != nullptr;
}

LRESULT OnSelPageCreate(HWND window, HandlerEvent*) {
    // Created without a size.
    HWND viewWindow = CreateViewWindow(window, 0, 0, 0, 0, 0);
    auto* data = static_cast<SelPageWindowData*>(AllocWindowData(window, sizeof(SelPageWindowData)));
    if (data == nullptr)
        return 0;
    data->window = window;
    data->viewWindow = viewWindow;
    data->allPagesMode = 1;
    if (ViewData* view = viewWindow != nullptr ? GetViewData(viewWindow) : nullptr) {
        // Makes the chooser the owner of the view; the paint and click handlers below act only on
        // events marked as forwarded.
        SetViewOwner(view, window);
        data->viewData = view;
        ViewPort* port = &view->viewPort;
        HBRUSH white = AcquireBrush(1, 0xFFFFFF, 0);
        port->backBrush = ReplaceBrushReference(port->backBrush, white);
        ReleaseBrush(white);  // the view port took its own reference
        // The background colour is held by the view port and by its drawing context, and both have
        // to match the white brush.
        port->backColor = 0xFFFFFF;
        port->context.backColor = 0xFFFFFF;
    }
    return 1;
}

LRESULT OnSelPageDestroy(HWND, HandlerEvent* event) {
    if (SelPageWindowData* data = DataOf(event)) {
        // The flags are an allocation of their own. The two rectangles are not freed, as they
        // belong to the caller of SetUpSelPage.
        delete[] data->pageFlags;
        data->pageFlags = nullptr;
    }
    return 1;
}

void* GetSelPageDataSlot(HWND window) {
    return GetSelPageData(window);
}

LRESULT OnSelPagePaint(HWND, HandlerEvent* event) {
    if (!IsForwardedToData(event))
        return 1;
    SelPageWindowData* data = DataOf(event);
    if (data->graph == nullptr)
        return 1;
    ViewPort* port = ViewPortOf(data);
    port->context.color = static_cast<DWORD>(data->colourMode);
    if (data->selectedOnly)
        ApplyOperationToObjects(data->graph, port, FILTER_SELECTED, OPERATION_PAINT, 0, nullptr);
    else
        DrawSymbolZoomed(port, data->graph);
    // The marks come after the picture, because they invert what is already there.
    for (int n = 1; n <= data->pageCount; ++n) {
        if (data->pageFlags != nullptr && data->pageFlags[n - 1])
            DrawSelPageMark(data, port, n);
    }
    return 1;
}

POINT EventPoint(HandlerEvent* event) {
    return POINT{event->button.logicalX, event->button.logicalY};
}

LRESULT OnSelPageLeftClick(HWND window, HandlerEvent* event) {
    if (!IsForwardedToData(event))
        return 1;
    SelPageWindowData* data = DataOf(event);
    NotifyParent(window);
    const POINT point = EventPoint(event);
    // Neighbouring pages share a border line, so the search stops at the first hit and one click
    // changes one page. A click outside the grid changes nothing, though the parent is notified
    // all the same.
    for (int n = 1; n <= data->pageCount; ++n) {
        LogRect page;
        if (GetSelPagePageRect(&page, data, n) && LogRectContainsPoint(&page, &point)) {
            ToggleSelPageFlag(data, n);
            DrawSelPageMark(data, ViewPortOf(data), n);
            break;
        }
    }
    return 1;
}

LRESULT OnSelPageRightClick(HWND window, HandlerEvent* event) {
    if (!IsForwardedToData(event))
        return 1;
    SelPageWindowData* data = DataOf(event);
    NotifyParent(window);
    // Flag and mark change together for every page: a choice of 1, 0, 1 becomes 0, 1, 0.
    for (int n = 1; n <= data->pageCount; ++n) {
        ToggleSelPageFlag(data, n);
        DrawSelPageMark(data, ViewPortOf(data), n);
    }
    return 1;
}

void InitSelPageHandlers(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr)
        return;
    table->create = OnSelPageCreate;
    table->destroy = OnSelPageDestroy;
    table->getData = GetSelPageDataSlot;
    table->paint = OnSelPagePaint;
    table->lButtonDown = OnSelPageLeftClick;
    table->rButtonDown = OnSelPageRightClick;
}

}  // namespace

int RegisterSelPageClass(HINSTANCE instance) {
    // Each chooser creates a view window inside itself, so the view class has to be registered as
    // well.
    if (!RegisterViewClass(instance))
        return 0;
    return RegisterWindowClass(kSelPageClass, nullptr, 0, InitSelPageHandlers);
}

HWND CreateSelPage(HWND parent, int x, int y, int cx, int cy) {
    HWND window = CreateWindow(kSelPageClass, "", WS_CHILD, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

SelPageWindowData* GetSelPageData(HWND chooser) {
    auto* data = chooser != nullptr ? static_cast<SelPageWindowData*>(GetWindowData(chooser)) : nullptr;
    // The view data is fetched again from its window on each call, so callers don't work with a
    // pointer remembered from creation.
    if (data != nullptr && data->viewWindow != nullptr)
        data->viewData = GetViewData(data->viewWindow);
    return data;
}

// Keeps the pointers to both rectangles, not copies, so they must outlive the chooser's use of
// them. Rows and columns below 1 are refused, since they size the flag array and the column count
// is a divisor later. May be called again: the old flags are replaced and all pages start as
// chosen.
int SetUpSelPage(HWND chooser, HWND diagramWindow, SymbolInstance* graph, LogRect* pagesRect,
                 LogRect* pageRect, int rows, int columns, int selectedOnly) {
    SelPageWindowData* data = GetSelPageData(chooser);
    if (data == nullptr || graph == nullptr || pagesRect == nullptr || pageRect == nullptr || rows < 1 ||
        columns < 1)
        return 0;
    data->graph = graph;
    data->pagesRect = pagesRect;
    data->pageRect = pageRect;
    data->rows = rows;
    data->columns = columns;
    data->pageCount = rows * columns;
    data->selectedOnly = selectedOnly;
    data->colourMode = 0;
    data->allPagesMode = 1;
    delete[] data->pageFlags;
    data->pageFlags = new INT[static_cast<std::size_t>(data->pageCount)];
    for (int i = 0; i < data->pageCount; ++i)
        data->pageFlags[i] = 1;
    if (ViewData* view = data->viewData) {
        // The view takes copies of the rectangles and is then zoomed so that the whole page grid
        // is in sight.
        view->pageRect = *pageRect;
        view->pageGridRect = *pagesRect;
        view->viewPort.ownerWindow = diagramWindow;
        ZoomViewToRect(view, pagesRect, 1, 0);
    }
    return 1;
}

int SelectAllSelPages(HWND chooser) {
    SelPageWindowData* data = GetSelPageData(chooser);
    if (data == nullptr || data->viewData == nullptr)
        return 0;
    data->allPagesMode = 1;
    // This runs outside a paint, so the device context is held for as long as marks are drawn.
    HeldViewDC dc(data->viewData);
    for (int n = 1; n <= data->pageCount && data->pageFlags != nullptr; ++n) {
        // Pages already chosen are skipped, because inverting their mark again would erase it.
        if (!data->pageFlags[n - 1]) {
            DrawSelPageMark(data, ViewPortOf(data), n);
            data->pageFlags[n - 1] = 1;
        }
    }
    return 1;
}

int SetSelPageSelectedMode(HWND chooser) {
    SelPageWindowData* data = GetSelPageData(chooser);
    if (data == nullptr)
        return 0;
    // Only the mode changes; flags and marks stay, so a later return to all pages still knows
    // which marks are missing.
    data->allPagesMode = 0;
    return 1;
}

int SetSelPageColorMode(HWND chooser, int colour) {
    SelPageWindowData* data = GetSelPageData(chooser);
    if (data == nullptr || data->viewData == nullptr)
        return 0;
    // A repaint is requested only for a real change.
    if (colour != data->colourMode) {
        data->colourMode = colour;
        InvalidateView(data->viewData);
    }
    return 1;
}

int GetSelPageFlags(HWND chooser, INT* flags) {
    SelPageWindowData* data = GetSelPageData(chooser);
    if (data == nullptr || data->pageFlags == nullptr)
        return 0;
    int chosen = 0;
    for (int i = 0; i < data->pageCount; ++i) {
        // The array needs room for pageCount entries; with null the pages are only counted.
        if (flags != nullptr)
            flags[i] = data->pageFlags[i];
        chosen += data->pageFlags[i] != 0 ? 1 : 0;
    }
    return chosen;
}

// Pages are numbered from 1, left to right and then downwards, while logical y grows upwards. With
// 3 columns, page 5 is in row 1, column 1; for a page 101 wide and 201 high in a grid with left 0
// and top 400, the steps are 100 and 200 and the page spans x 100 to 200 and y 0 to 200.
int GetSelPagePageRect(LogRect* rect, SelPageWindowData* data, int n) {
    if (rect == nullptr || data == nullptr || data->pagesRect == nullptr || data->pageRect == nullptr ||
        n < 1 || n > data->pageCount)
        return 0;
    const LONG w = GetLogRectWidth(data->pageRect) - 1;
    const LONG h = GetLogRectHeight(data->pageRect) - 1;
    const LONG row = (n - 1) / data->columns;
    const LONG column = (n - 1) % data->columns;
    const LogRect& all = *data->pagesRect;
    const LONG left = GetLogRectLeft(&all) + column * w;
    const LONG top = GetLogRectTop(&all) - row * h;
    SetLogRect(rect, left, top - h, left + w, top);
    return 1;
}

// Changes the flag alone; the caller draws the mark to match. Numbers start at 1, array entries at
// 0.
int ToggleSelPageFlag(SelPageWindowData* data, int n) {
    if (data == nullptr || n < 1 || n > data->pageCount)
        return 0;
    if (data->pageFlags != nullptr)
        data->pageFlags[n - 1] = data->pageFlags[n - 1] ? 0 : 1;
    return 1;
}

int DrawSelPageMark(SelPageWindowData* data, ViewPort* viewPort, int n) {
    LogRect r;
    if (viewPort == nullptr || !GetSelPagePageRect(&r, data, n))
        return 0;
    // The inset is made in device units and converted back, so the mark stays two pixels inside
    // the page at any zoom. Each conversion may swap the edges when the axes run in opposite
    // directions, hence the normalizing after both.
    TransformRectToDevice(&r, &r, &viewPort->toDevice);
    NormalizeLogRect(&r);
    InflateLogRect(&r, -2, -2);
    TransformRectToDevice(&r, &r, &viewPort->toLogical);
    NormalizeLogRect(&r);
    const LONG x1 = GetLogRectLeft(&r), x2 = GetLogRectRight(&r);
    const LONG y1 = GetLogRectBottom(&r), y2 = GetLogRectTop(&r);
    // One continuous line: from the lower end of the fold around the page to the top, down the
    // diagonal, then along the two inner edges of the folded corner. No stretch is drawn twice, as
    // inversion would wipe it out.
    const POINT outline[] = {{x2, y2 - kMarkFold},
                             {x2, y1},
                             {x1, y1},
                             {x1, y2},
                             {x2 - kMarkFold, y2},
                             {x2, y2 - kMarkFold},
                             {x2 - kMarkFold, y2 - kMarkFold},
                             {x2 - kMarkFold, y2}};
    BeginViewInvertedDrawing(viewPort);
    DrawViewPolylinePoints(viewPort, outline, static_cast<int>(std::size(outline)));
    EndViewInvertedDrawing(viewPort);
    return 1;
}

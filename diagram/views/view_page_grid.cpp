/*
 * Builds a grid of printer pages in logical units and uses it to snap rectangles to whole pages
 * and to draw the page borders. ComputePageGrid must run first and again after a change of printer
 * or page scale, because the snapping and drawing code reads the pageRect and pageGridRect it
 * leaves in the view. The grid grows from the page in whole steps, so its outer edges are page
 * borders too. The border pen is shared by all views until ResetViewPageGridState.
 */
#include "diagram/views/view_page_grid.h"

#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/printer_state.h"

namespace {

constexpr LONG kGridReach = 360000;
constexpr double kUnitsPerMm = 7200.0 / 25.4;
constexpr LONG kA4WidthMm = 210;
constexpr LONG kA4HeightMm = 297;

struct PageGridState {
    HPEN borderPen = nullptr;  // kept for the process once made
};
PageGridState gPageGrid;

// Width and height must be above 0, or the loops never end. An A4 page at scale 1.0 is 59527 wide,
// so its left edge near -29763 takes six steps to about -386925.
void ExtendPageGrid(ViewData* view) {
    const LogRect& page = view->pageRect;
    const LONG w = GetLogRectWidth(&page);
    const LONG h = GetLogRectHeight(&page);
    LogRect grid = page;
    while (grid.x1 >= -kGridReach)
        grid.x1 -= w;
    while (grid.x2 <= kGridReach)
        grid.x2 += w;
    while (grid.y1 >= -kGridReach)
        grid.y1 -= h;
    while (grid.y2 <= kGridReach)
        grid.y2 += h;
    view->pageGridRect = grid;
}

HPEN BorderPen() {
    if (gPageGrid.borderPen == nullptr) {
        // The added reference keeps the pen alive between draws; a failed acquire is tried again
        // on the next call.
        gPageGrid.borderPen = AcquirePen(1, 0, 0);
        if (gPageGrid.borderPen != nullptr)
            AddPenReference(gPageGrid.borderPen);
    }
    return gPageGrid.borderPen;
}

}  // namespace

void ComputePageGrid(ViewData* view) {
    if (view == nullptr)
        return;
    RECT mm{};
    GetPrintableRectMm(&mm);
    LONG widthMm = mm.right - mm.left;
    LONG heightMm = mm.bottom - mm.top;
    // No printer measured yet, or a broken one: pages of nothing would never end the grid.
    if (widthMm < 2 || heightMm < 2) {
        widthMm = kA4WidthMm;
        heightMm = kA4HeightMm;
    }
    LONG w = static_cast<LONG>(widthMm * kUnitsPerMm);
    LONG h = static_cast<LONG>(heightMm * kUnitsPerMm);
    if (view->pageScale <= 0.0f)
        view->pageScale = 1.0f;
    // A larger scale leaves room for less of the drawing on a page: at 2.0 the A4 width of 59527
    // becomes 29763.
    if (view->pageScale != 1.0f) {
        w = static_cast<LONG>(static_cast<float>(w) / view->pageScale);
        h = static_cast<LONG>(static_cast<float>(h) / view->pageScale);
    }
    SetLogRect(&view->pageRect, 0, 0, w, h);
    const POINT origin{0, 0};
    MoveLogRectCentreTo(&view->pageRect, &origin);
    ExtendPageGrid(view);
}

int SnapRectToPageGrid(LogRect* out, ViewData* view, const LogRect* rect) {
    if (out == nullptr || view == nullptr || rect == nullptr)
        return 0;
    LogRect r = *rect;
    NormalizeLogRect(&r);
    const LogRect& grid = view->pageGridRect;
    if (!IntersectLogRects(&r, &r, &grid))
        return 0;
    const LONG w = GetLogRectWidth(&view->pageRect);
    const LONG h = GetLogRectHeight(&view->pageRect);
    LONG x1 = grid.x1, x2 = grid.x2, y1 = grid.y1, y2 = grid.y2;
    // Each edge moves inward while a whole page can be dropped. With pages 100 wide and a grid
    // from -350 to 350, a rectangle from 10 to 60 gives -50 to 150, two pages.
    while (x1 + w <= r.x1)
        x1 += w;
    while (x2 - w >= r.x2)
        x2 -= w;
    while (y1 + h <= r.y1)
        y1 += h;
    while (y2 - h >= r.y2)
        y2 -= h;
    SetLogRect(out, x1, y1, x2, y2);
    return x2 > x1 && y2 > y1 ? 1 : 0;
}

int SnapRectToPages(LogRect* out, ViewData* view, const POINT* point) {
    if (out == nullptr || view == nullptr)
        return 0;
    const POINT p = point != nullptr ? *point : view->startPoint;
    // A box without width lying on a border would collapse to no page at all, so the point is
    // widened by one unit each way.
    const LogRect around{p.x - 1, p.y - 1, p.x + 1, p.y + 1};
    return SnapRectToPageGrid(out, view, &around);
}

void DrawPageGrid(ViewData* view, const LogRect* area) {
    if (view == nullptr || area == nullptr || IsLogRectEmpty(area))
        return;
    LogRect clip;
    if (!IntersectLogRects(&clip, area, &view->pageGridRect))
        return;
    NormalizeLogRect(&clip);
    ViewPort* port = &view->viewPort;
    if (port->context.dc == nullptr)
        return;
    const HGDIOBJ previous = SelectObject(port->context.dc, BorderPen());
    const LogRect& page = view->pageRect;
    const LONG w = GetLogRectWidth(&page);
    const LONG h = GetLogRectHeight(&page);
    const auto vertical = [&](LONG x) {
        const POINT a{x, clip.y1}, b{x, clip.y2};
        DrawViewLine(port, &a, &b);
    };
    const auto horizontal = [&](LONG y) {
        const POINT a{clip.x1, y}, b{clip.x2, y};
        DrawViewLine(port, &a, &b);
    };
    // The loops start at the page's own edges and go outward, so no border is drawn twice. The
    // inner test skips borders that lie between the page and a clip further out.
    for (LONG x = page.x1; x >= clip.x1; x -= w) {
        if (x <= clip.x2)
            vertical(x);
    }
    for (LONG x = page.x2; x <= clip.x2; x += w) {
        if (x >= clip.x1)
            vertical(x);
    }
    for (LONG y = page.y1; y >= clip.y1; y -= h) {
        if (y <= clip.y2)
            horizontal(y);
    }
    for (LONG y = page.y2; y <= clip.y2; y += h) {
        if (y >= clip.y1)
            horizontal(y);
    }
    // The pen is shared, so it must not stay selected in the context.
    SelectObject(port->context.dc, previous);
}

void tq::ResetViewPageGridState() {
    if (gPageGrid.borderPen != nullptr)
        ReleasePen(gPageGrid.borderPen);
    gPageGrid = PageGridState{};
}

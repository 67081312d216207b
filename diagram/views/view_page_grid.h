// The printed pages over a view: one page of the printer's printable area at the view's
// page scale, centred on the origin and repeated outward past ±360000 units; its borders
// drawn on the view, and rectangles snapped to whole pages.
#pragma once

#include "diagram/views/view_data.h"

// pageRect and pageGridRect from the printer's page and pageScale. A pageScale of 0 or
// less counts as 1.0, and a printable area under 2 units either way as an A4 page.
void ComputePageGrid(ViewData* view);
// The smallest rectangle of whole pages of the grid that covers the rectangle.
int SnapRectToPageGrid(LogRect* out, ViewData* view, const LogRect* rect);
// The page holding the point (startPoint when none); on a page's edge, both pages.
int SnapRectToPages(LogRect* out, ViewData* view, const POINT* point);
void DrawPageGrid(ViewData* view, const LogRect* area);

namespace tq {
void ResetViewPageGridState();
}  // namespace tq

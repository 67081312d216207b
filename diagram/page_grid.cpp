#include "diagram/page_grid.h"

#include <algorithm>

#include "diagram/symbols/symbol_sets.h"

namespace {

// The page grid reaches past the scroll range of a view on both axes.
constexpr long long kGridReach = 360000;

// The page's steps; false for a page too small to step by.
bool PageSteps(const LogRect* page, LONG* pw, LONG* ph) {
    if (page == nullptr)
        return false;
    *pw = GetLogRectWidth(page) - 1;
    *ph = GetLogRectHeight(page) - 1;
    return *pw >= 1 && *ph >= 1;
}

// Edges of the page grid along one axis: the page extended by whole steps past the reach.
void GridEdges(LONG low, LONG high, LONG step, long long* gridLow, long long* gridHigh) {
    *gridLow = low;
    if (*gridLow > -kGridReach)
        *gridLow -= (*gridLow + kGridReach + step - 1) / step * step;
    *gridHigh = high;
    if (*gridHigh < kGridReach)
        *gridHigh += (kGridReach - *gridHigh + step - 1) / step * step;
}

// Grid edges brought in by whole steps to the last ones that still cover [low, high].
void Tighten(long long* gridLow, long long* gridHigh, LONG low, LONG high, LONG step) {
    if (low > *gridLow)
        *gridLow += (low - *gridLow) / step * step;
    if (*gridHigh > high)
        *gridHigh -= (*gridHigh - high) / step * step;
}

}  // namespace

int GetPagesBounds(LogRect* out, LONG* rows, LONG* columns, const LogRect* page, SymbolInstance* group,
                   int selectedOnly) {
    LONG pw = 0, ph = 0;
    if (out == nullptr || group == nullptr || !PageSteps(page, &pw, &ph))
        return 0;
    LogRect content{0, 0, 0, 0};
    if (selectedOnly) {
        if (!GetSelectionBounds(group, &content))
            return 0;
    } else {
        GetSymbolBounds(group, &content);
    }
    NormalizeLogRect(&content);
    long long x1, x2, y1, y2;
    GridEdges(std::min(page->x1, page->x2), std::max(page->x1, page->x2), pw, &x1, &x2);
    GridEdges(std::min(page->y1, page->y2), std::max(page->y1, page->y2), ph, &y1, &y2);
    Tighten(&x1, &x2, content.x1, content.x2, pw);
    Tighten(&y1, &y2, content.y1, content.y2, ph);
    *out =
        LogRect{static_cast<LONG>(x1), static_cast<LONG>(y1), static_cast<LONG>(x2), static_cast<LONG>(y2)};
    if (rows != nullptr)
        *rows = GetLogRectHeight(out) / ph;
    if (columns != nullptr)
        *columns = GetLogRectWidth(out) / pw;
    return 1;
}

int GetPageRect(LogRect* out, const LogRect* origin, const LogRect* page, LONG row, LONG column) {
    LONG pw = 0, ph = 0;
    if (out == nullptr || origin == nullptr || !PageSteps(page, &pw, &ph))
        return 0;
    const LONG left = std::min(origin->x1, origin->x2) + (column - 1) * pw;
    const LONG top = std::max(origin->y1, origin->y2) - (row - 1) * ph;
    *out = LogRect{left, top - ph, left + pw, top};
    return 1;
}

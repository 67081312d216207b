/*
 * Rearranges the selected symbols of a group: aligns or resizes them, centres them among their
 * neighbours, levels lines and brings link ends back to their symbols. Loops that change symbols
 * run over a vector taken beforehand, because a move can reorder the group's own child list. Most
 * edits follow one order: RedrawSymbol while the old shape is still in place, then the change,
 * then DrawSymbolIfVisible and the modified mark. Centring in AlignSelection ends in
 * StraightenSelectedLinks, which shares ReplaceWithTwoPoints with the levelling of lines. In the
 * rectangles y grows upwards, so y2 is the top edge.
 */
#include "diagram/selection_layout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_sets.h"

namespace {

bool Has(const SymbolInstance* symbol, DWORD flag) {
    return (symbol->display & flag) != 0;
}

bool IsLink(const SymbolInstance* symbol) {
    return (symbol->kind & SYMBOL_KIND_LINK) != 0;
}

// The selected children, taken first: moving one may change the list (links re-inserted).
std::vector<SymbolInstance*> SelectedChildren(SymbolInstance* group) {
    // Stays empty when the symbol is not a group, so callers simply do nothing.
    std::vector<SymbolInstance*> selected;
    GroupSymbol* g = AsGroupSymbol(group);
    for (LONG i = 0; g != nullptr && i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        if (Has(child, SYMBOL_SELECTED))
            selected.push_back(child);
    }
    return selected;
}

POINT BoundsCentre(SymbolInstance* symbol) {
    LogRect bounds;
    GetSymbolBounds(symbol, &bounds);
    POINT centre;
    GetLogRectCentre(&centre, &bounds);
    return centre;
}

// Both ends of a link, resolved; false when either is gone.
bool LinkEnds(SymbolInstance* link, SymbolInstance** source, SymbolInstance** target) {
    *source = SymbolFromHandle(GetLinkStartHandle(link));
    *target = SymbolFromHandle(GetLinkEndHandle(link));
    // Both outputs are written even on false, and either may then be null.
    return *source != nullptr && *target != nullptr;
}

// RedrawSymbol has to come first, while the symbol still has its old points, so that the place it
// leaves is repainted.
void ReplaceWithTwoPoints(ViewPort* view, SymbolInstance* symbol, const POINT& first, const POINT& last) {
    RedrawSymbol(view, symbol);
    const POINT points[] = {first, last};
    AddSymbolPoints(symbol, points, 2);
    DrawSymbolIfVisible(view, symbol);
    MarkSymbolModified(symbol);
}

// A symbol's anchor for one end of a link: its class's own, else the centre of its bounds.
bool Anchor(GraphWindowDocument* document, SymbolInstance* symbol, SymbolInstance* link, bool start,
            POINT* out) {
    const SymbolClassRecord* cls = GetSymbolClassOfSymbol(symbol);
    if (cls == nullptr)
        return false;
    // A class function that answers 0 means no anchor at all; the centre is used only when the
    // class has no function for this end.
    auto slot = start ? cls->ops.LinkStartPoint : cls->ops.LinkEndPoint;
    if (slot != nullptr)
        return slot(document, link, out) != 0;
    *out = BoundsCentre(symbol);
    return true;
}

// Lines made level along one axis; the axis is y for horizontal lines and x for vertical.
struct Axis {
    // Member pointers let LevelLines serve both directions: level is the coordinate both ends
    // shall share, first and second are the same coordinate at the two corners of a line's
    // rectangle.
    LONG POINT::*level;
    LONG LogRect::*first;
    LONG LogRect::*second;
};

void LevelLines(ViewPort* view, SymbolInstance* group, const Axis& axis) {
    for (SymbolInstance* child : SelectedChildren(group)) {
        // A plain line has its ends in the corners of its rectangle, not in a point list.
        if (child->kind & SYMBOL_KIND_LINE) {
            RedrawSymbol(view, child);
            LogRect& r = child->rect;
            // Both corners get the mean: 100 and 300 become 200. The shift rounds an odd sum down,
            // so 301 gives 150. The second side is set first because the mean still needs the old
            // first one.
            r.*axis.second = (r.*axis.first + r.*axis.second) >> 1;
            r.*axis.first = r.*axis.second;
            DrawSymbolIfVisible(view, child);
            MarkSymbolModified(child);
            continue;
        }
        PointListSymbol* list = AsPointListSymbol(child);
        // Closed shapes and empty point lists have no two ends to level.
        if (list == nullptr || !IsOpenPointList(child) || list->points.count == 0)
            continue;
        // Copies, not references: the original levels are needed again below if an end has to fall
        // back.
        const POINT p0 = PointArrayPoints(&list->points)[0];
        const POINT pn = PointArrayPoints(&list->points)[list->points.count - 1];
        const bool startFixed = (child->kind & SYMBOL_KIND_START_FIXED) != 0;
        const bool endFixed = (child->kind & SYMBOL_KIND_END_FIXED) != 0;
        POINT first = p0, last = pn;
        // A fixed end dictates the level: a fixed start at 100 pulls a free end from 300 to 100.
        // With two free ends both go to the mean, and with two fixed ends neither is changed.
        if (startFixed && !endFixed) {
            last.*axis.level = p0.*axis.level;
        } else if (!startFixed && endFixed) {
            first.*axis.level = pn.*axis.level;
        } else if (!startFixed && !endFixed) {
            first.*axis.level = last.*axis.level = (p0.*axis.level + pn.*axis.level) >> 1;
        }
        SymbolInstance *source = nullptr, *target = nullptr;
        // A link from a symbol to itself, or one with a missing end, skips this test.
        if (IsLink(child) && LinkEnds(child, &source, &target) && source != target) {
            // An end the level line would take off its symbol keeps its own level.
            if (!LinkPointOnSymbol(nullptr, source, child, &first))
                first.*axis.level = p0.*axis.level;
            // Each end falls back by itself, so the result can be slanted: for ends at 100 and 300
            // the level is 200, and if only the target rejects it, the line runs from 200 to 300.
            if (!LinkPointOnSymbol(nullptr, target, child, &last))
                last.*axis.level = pn.*axis.level;
        }
        ReplaceWithTwoPoints(view, child, first, last);
    }
}

}  // namespace

void AlignSelection(ViewPort* view, SymbolInstance* group, int mode) {
    LogRect all;
    if (view == nullptr || !HasSelectedChild(group) || !GetSelectionBounds(group, &all))
        return;
    // The low four bits choose the horizontal alignment and the next four the vertical one. A
    // value without a case leaves that axis at an offset of 0.
    const int horizontal = mode & 0x0F, vertical = mode & 0xF0;
    for (SymbolInstance* child : SelectedChildren(group)) {
        // Links still count in the common bounds if GetSelectionBounds includes them, but they are
        // not aligned themselves.
        if (IsLink(child))
            continue;
        LogRect b;
        GetSymbolBounds(child, &b);
        LONG dx = 0, dy = 0;
        switch (horizontal) {
            case ALIGN_LEFT:
                dx = all.x1 - b.x1;
                break;
            case ALIGN_RIGHT:
                dx = all.x2 - b.x2;
                break;
            case ALIGN_CENTRE:
            case ALIGN_CENTRE_AND_WIDTH:
                // Half the difference of the edge sums is the distance between the centres: in 0
                // to 1000, a symbol at 100 to 300 moves by (1000 - 400) / 2 = 300 and ends at 400
                // to 600.
                dx = (all.x1 + all.x2 - b.x1 - b.x2) / 2;
                break;
            default:
                break;
        }
        switch (vertical) {
            case ALIGN_TOP:
                dy = all.y2 - b.y2;
                break;
            case ALIGN_BOTTOM:
                dy = all.y1 - b.y1;
                break;
            case ALIGN_MIDDLE:
            case ALIGN_MIDDLE_AND_HEIGHT:
                dy = (all.y1 + all.y2 - b.y1 - b.y2) / 2;
                break;
            default:
                break;
        }
        if (horizontal == ALIGN_CENTRE_AND_WIDTH || vertical == ALIGN_MIDDLE_AND_HEIGHT) {
            // The target rectangle is the moved one, stretched about its new centre; the matrix
            // then maps the old bounds onto it. Moving and resizing are thus one transformation,
            // and an axis without resizing is only shifted.
            LogRect sized = b;
            OffsetLogRect(&sized, dx, dy);
            // The extent counts both edges: a range of 0 to 1000 asks for a width of 1001.
            if (horizontal == ALIGN_CENTRE_AND_WIDTH)
                SetLogRectWidthAboutCentre(&sized, std::labs(all.x2 - all.x1) + 1);
            if (vertical == ALIGN_MIDDLE_AND_HEIGHT)
                SetLogRectHeightAboutCentre(&sized, std::labs(all.y2 - all.y1) + 1);
            Matrix2x3 m;
            SetRectToRectMatrix(&m, &b, &sized);
            TransformSymbol(view, child, &m, 1);
        } else {
            MoveSymbolBy(view, child, dx, dy, 1);
        }
    }
    // Runs after all symbols have moved, since it reads their final centres. The modes that also
    // resize do not straighten links.
    if (horizontal == ALIGN_CENTRE || vertical == ALIGN_MIDDLE)
        StraightenSelectedLinks(view, group);
}

void CentreOnLinkedSymbols(ViewPort* view, SymbolInstance* group) {
    for (SymbolInstance* child : SelectedChildren(group)) {
        if (IsLink(child) || child->links == nullptr)
            continue;
        std::vector<SymbolInstance*> neighbours;
        for (LONG i = 0; i < child->links->count; ++i) {
            auto* link = static_cast<SymbolInstance*>(GetPointerAt(child->links, i));
            SymbolInstance* other = SymbolFromHandle(GetLinkOtherEnd(link, child));
            if (other == nullptr || other == child)
                continue;
            // A neighbour counts once, however many links lead to it, so that parallel links do
            // not pull the symbol towards it.
            if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
                neighbours.push_back(other);
        }
        // With a single neighbour the mean would be its own centre, and the symbol would land on
        // top of it.
        if (neighbours.size() < 2)
            continue;
        // 64-bit sums, so that many large coordinates do not overflow a LONG.
        long long sx = 0, sy = 0;
        for (SymbolInstance* other : neighbours) {
            const POINT c = BoundsCentre(other);
            sx += c.x;
            sy += c.y;
        }
        const auto n = static_cast<long long>(neighbours.size());
        const POINT here = BoundsCentre(child);
        // Neighbours centred at (0, 0) and (1000, 400) have the mean (500, 200), so a symbol at
        // (300, 300) moves by (200, -100). The move counts at once: a selected symbol handled
        // later sees this one at its new place.
        MoveSymbolBy(view, child, static_cast<LONG>(sx / n) - here.x, static_cast<LONG>(sy / n) - here.y, 1);
    }
}

void StraightenSelectedLinks(ViewPort* view, SymbolInstance* group) {
    for (SymbolInstance* link : SelectedChildren(group)) {
        SymbolInstance *source = nullptr, *target = nullptr;
        if (!IsLink(link) || !LinkEnds(link, &source, &target) || source == target)
            continue;
        // The link runs from centre to centre, except that a fixed end keeps the point it has now.
        POINT start = BoundsCentre(source), end = BoundsCentre(target);
        if (link->kind & SYMBOL_KIND_START_FIXED)
            GetLinkFirstPoint(link, &start);
        if (link->kind & SYMBOL_KIND_END_FIXED)
            GetLinkLastPoint(link, &end);
        ReplaceWithTwoPoints(view, link, start, end);
    }
}

int UpdateLinkEnds(GraphWindowDocument* document, ViewPort* view, SymbolInstance* link, int force,
                   int redraw) {
    SymbolInstance *source = nullptr, *target = nullptr;
    if (link == nullptr || !IsLink(link) || !LinkEnds(link, &source, &target))
        return 0;
    POINT first{}, last{}, start{}, end{};
    GetLinkFirstPoint(link, &first);
    GetLinkLastPoint(link, &last);
    LogRect sourceBounds, targetBounds;
    GetSymbolBounds(source, &sourceBounds);
    GetSymbolBounds(target, &targetBounds);
    // An end moves only if an anchor is found and it is fixed, forced or outside its symbol's
    // bounds. With bounds from 0 to 1000, a free start at x 1200 is brought back, while one inside
    // at x 400 stays where it was put.
    const bool moveStart =
        Anchor(document, source, link, true, &start) &&
        ((link->kind & SYMBOL_KIND_START_FIXED) || force || !LogRectContainsPoint(&sourceBounds, &first));
    const bool moveEnd =
        Anchor(document, target, link, false, &end) &&
        ((link->kind & SYMBOL_KIND_END_FIXED) || force || !LogRectContainsPoint(&targetBounds, &last));
    // 0 also tells the caller that the link was already in order, not only that it could not be
    // updated.
    if (!moveStart && !moveEnd)
        return 0;
    if (redraw)
        RedrawSymbol(view, link);
    if (moveStart)
        SetLinkFirstPoint(link, &start);
    if (moveEnd)
        SetLinkLastPoint(link, &end);
    // The path is rebuilt from the new ends even without redraw; that flag governs only the
    // drawing.
    UpdateLinePath(link);
    if (redraw)
        DrawSymbolIfVisible(view, link);
    MarkSymbolModified(link);
    return 1;
}

void UpdateAllLinkEnds(GraphWindowDocument* document, ViewPort* view, SymbolInstance* group, int selectedOnly,
                       int force, int redraw) {
    GroupSymbol* g = AsGroupSymbol(group);
    if (g == nullptr)
        return;
    // Links are collected before the first update, so the loop does not depend on the child list
    // staying unchanged.
    std::vector<SymbolInstance*> links;
    for (LONG i = 0; i < g->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&g->children, i));
        if (IsLink(child) && (!selectedOnly || Has(child, SYMBOL_SELECTED)))
            links.push_back(child);
    }
    for (SymbolInstance* link : links)
        UpdateLinkEnds(document, view, link, force, redraw);
}

void MakeLinesHorizontal(ViewPort* view, SymbolInstance* group) {
    LevelLines(view, group, Axis{&POINT::y, &LogRect::y1, &LogRect::y2});
}

void MakeLinesVertical(ViewPort* view, SymbolInstance* group) {
    LevelLines(view, group, Axis{&POINT::x, &LogRect::x1, &LogRect::x2});
}

// Returns the symbol that now stands in the group: the polyline, or the given one if it is no line
// or the polyline could not be created. After a conversion the old pointer is dead, so callers
// must go on with the result.
SymbolInstance* ConvertLineToPolyline(SymbolInstance* line, SymbolInstance* group) {
    if (line == nullptr || line->classId != SYMBOL_CLASS_LINE)
        return line;
    const POINT points[] = {{line->rect.x1, line->rect.y1}, {line->rect.x2, line->rect.y2}};
    SymbolInstance* polyline = CreatePolylineSymbol(points, 2);
    if (polyline == nullptr)
        return line;
    // Inserted next to the line while that is still a child, so that the polyline takes its place
    // in the order.
    InsertGroupChildBefore(group, line, polyline);
    if (Has(line, SYMBOL_SELECTED))
        SelectSymbol(nullptr, polyline);
    HideSymbol(nullptr, line);
    RemoveGroupChild(group, line);
    // The pen is read from the line, so this has to come before DeleteSymbol.
    SetSymbolPen(nullptr, polyline, reinterpret_cast<ULONG_PTR>(line->pen), 0, 0);
    DeleteSymbol(line);
    return polyline;
}

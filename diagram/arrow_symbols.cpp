/*
 * Builds, places and draws the heads at the start, middle or end of a line. Each shape is built
 * once with its tip at (0, 0) and its body along the x axis, and is shared by the arrows that use
 * it; an arrow keeps a shape index, a position, its tip and the point its body turns toward.
 * Placing an arrow takes tip and direction from the line's points and derives the rect from them.
 * Drawing restores the shared shape, moves and turns it, then lends it the arrow's pen. Shapes
 * must be built first, which creating an arrow sees to.
 */
#include "diagram/arrow_symbols.h"

#include <cmath>
#include <vector>

#include "diagram/groups.h"
#include "diagram/point_list_symbol.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/brush_pen_tables.h"

namespace {

constexpr DWORD kArrowKind = 0x40 | SYMBOL_KIND_ARROW;
// Second kind byte 0x04: a solid arrow head, filled with the arrow's brush.
constexpr DWORD kSolidFilledKind = 0x0400;
// Colour a filled shape is built with; DrawArrowSymbol puts the arrow's own brush in its place
// before drawing.
constexpr DWORD kSolidFill = 0x0000FF;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr int kPenSolid = 1;
constexpr int kPenNull = 7;
constexpr int kBrushSolid = 1;
constexpr int kBrushHollow = 4;

// The geometry of one shape symbol as built, to put back before each laying.
struct ShapePart {
    // Points into the shape kept in the entries table; the part does not own it, so parts must be
    // cleared when the shapes go.
    SymbolInstance* symbol;
    LogRect rect;
    std::vector<POINT> points;
};

// State shared by all arrows. built turns true after the last shape is done, so a half-filled
// table is not handed out by GetArrowShapeEntry.
struct ArrowShapeState {
    bool built = false;
    ArrowShapeEntry entries[ARROW_SHAPE_COUNT] = {};
    std::vector<ShapePart> parts[ARROW_SHAPE_COUNT];
};
ArrowShapeState& Arrows() {
    static ArrowShapeState arrows;
    return arrows;
}

// Records the symbol first and then, for a group, its children in turn. Shape 14 gives three
// parts: the group, its polyline and its ellipse. The group needs a part too, because its own rect
// changes when it is moved.
void Remember(std::vector<ShapePart>& parts, SymbolInstance* symbol) {
    ShapePart part{symbol, symbol->rect, {}};
    if (const PointListSymbol* list = AsPointListSymbol(symbol)) {
        const POINT* points = PointArrayPoints(&list->points);
        if (points != nullptr)
            part.points.assign(points, points + list->points.count);
    }
    parts.push_back(std::move(part));
    if (AsGroupSymbol(symbol) != nullptr) {
        // NextSymbolChild continues from a position kept with the group, so the walk must start by
        // rewinding it.
        RewindSymbolChildren(symbol);
        while (SymbolInstance* child = NextSymbolChild(symbol))
            Remember(parts, child);
    }
}

// Undoes the last move and turn by writing back the saved rects and points. Pens and brushes are
// not part of the saved geometry; DrawArrowSymbol sets them anew.
void RestoreShape(const std::vector<ShapePart>& parts) {
    for (const ShapePart& part : parts) {
        part.symbol->rect = part.rect;
        if (PointListSymbol* list = AsPointListSymbol(part.symbol)) {
            POINT* points = PointArrayPoints(&list->points);
            // The copy needs an array of the same length; with a different count the points are
            // left as they are, so nothing is written past the end.
            if (points != nullptr && static_cast<size_t>(list->points.count) == part.points.size())
                std::copy(part.points.begin(), part.points.end(), points);
        }
    }
}

SymbolInstance* Polygon(std::initializer_list<POINT> points, bool solid) {
    SymbolInstance* shape = CreatePolygonSymbol(points.begin(), static_cast<int>(points.size()));
    if (shape != nullptr && solid) {
        shape->kind |= kSolidFilledKind;
        HBRUSH brush = AcquireBrush(kBrushSolid, kSolidFill, 0);
        SymbolDefaultSetBrush(nullptr, shape, brush, 0);
        ReleaseBrush(brush);  // the shape holds its own reference
    }
    return shape;
}

SymbolInstance* Polyline(std::initializer_list<POINT> points) {
    return CreatePolylineSymbol(points.begin(), static_cast<int>(points.size()));
}

SymbolInstance* Ellipse(LONG x1, LONG y1, LONG x2, LONG y2) {
    const LogRect rect{x1, y1, x2, y2};
    return CreateEllipseSymbol(&rect);
}

SymbolInstance* Line(POINT a, POINT b) {
    return CreateLineSymbol(&a, &b);
}

// Takes over both parts. If either could not be built, no group is created and the other part is
// deleted, so BuildShape passes on a null instead of half a shape.
SymbolInstance* Group(SymbolInstance* first, SymbolInstance* second) {
    SymbolInstance* group = first != nullptr && second != nullptr ? CreateGroupSymbol() : nullptr;
    if (group == nullptr || !AppendSymbolChild(group, first) || !AppendSymbolChild(group, second)) {
        for (SymbolInstance* part : {group, first, second})
            if (part != nullptr)
                DeleteSymbol(part);
        return nullptr;
    }
    return group;
}

// The coordinates have the tip at (0, 0) and the body toward positive x. Indexes 0, 3 and 5 share
// one long triangle and 1 and 4 a short one; of these, 0 and 1 are filled. Shape 2 is filled too
// and has a notch: its back is drawn in to x = 800. An index without a case gives null.
SymbolInstance* BuildShape(int index) {
    switch (index) {
        case 0:
        case 3:
        case 5:
            return Polygon({{0, 0}, {1000, 225}, {1000, -225}}, index == 0);
        case 1:
        case 4:
            return Polygon({{0, 0}, {500, 225}, {500, -225}}, index == 1);
        case 2:
            return Polygon({{0, 0}, {1000, 225}, {800, 0}, {1000, -225}}, true);
        case 12:
            return Ellipse(538, -262, 1062, 262);
        case 13:
            return Line({1000, -412}, {1000, 412});
        case 14:
            return Group(Polyline({{-1000, 700}, {1000, 0}, {-1000, -700}, {-1000, 700}}),
                         Ellipse(1000, -262, 1525, 262));
        case 15:
            return Group(Polyline({{-1000, 700}, {1000, 0}, {-1000, -700}, {-1000, 700}}),
                         Line({1000, -412}, {1000, 412}));
        case 16:
            return Group(Polygon({{1000, 500}, {2000, 0}, {1000, -500}}, false),
                         Ellipse(2000, -262, 2525, 262));
        case 17:
            return Group(Polygon({{1000, 500}, {2000, 0}, {1000, -500}}, false),
                         Line({2000, -412}, {2000, 412}));
        default:
            return nullptr;
    }
}

// The corners go round the box, so 0 and 2 are opposite each other, as are 1 and 3. CornerBounds
// relies on this order.
struct Anchors {
    LONG axisX;
    LONG corners[4][2];
};

// Anchor B and the box corners of each shape as built; every tip is (0, 0).
constexpr Anchors kAnchors[ARROW_SHAPE_COUNT] = {
    {1000, {{0, 225}, {1000, 225}, {1000, -225}, {0, -225}}},
    {500, {{0, 225}, {500, 225}, {500, -225}, {0, -225}}},
    {1000, {{0, 225}, {1000, 225}, {1000, -225}, {0, -225}}},
    {1000, {{0, 225}, {1000, 225}, {1000, -225}, {0, -225}}},
    {500, {{0, 225}, {500, 225}, {500, -225}, {0, -225}}},
    {1000, {{0, 225}, {1000, 225}, {1000, -225}, {0, -225}}},
    {},
    {},
    {},
    {},
    {},
    {},
    {800, {{0, 262}, {1062, 262}, {1062, -262}, {0, -262}}},
    {800, {{700, 412}, {900, 412}, {900, -412}, {700, -412}}},
    {1262, {{-1000, 800}, {1525, 800}, {1525, -800}, {-1000, -800}}},
    {1000, {{-1000, 800}, {1100, 800}, {1100, -800}, {-1000, -800}}},
    {2525, {{1000, 500}, {2525, 500}, {2525, -500}, {1000, -500}}},
    {2000, {{1000, 500}, {2100, 500}, {2100, -500}, {1000, -500}}},
};

// BuildShape gives null for these indexes as well as on failure; this test lets BuildArrowShapes
// tell a shape that is meant to be empty from one that could not be built.
bool IsEmptyShapeIndex(int index) {
    return index >= 6 && index <= 11;
}

bool ValidIndex(int index) {
    return index >= 0 && index < ARROW_SHAPE_COUNT;
}

// Where a shape lands when its tip goes to T and its axis turns toward Q: moved by T, then
// turned about T. Always from the shape as built, so nothing accumulates.
struct Laying {
    Matrix2x3 rotation;
    POINT axis;
    POINT corners[4];
};

// Works on points alone and leaves the shared shape untouched. Just the direction of toward
// counts, not its distance: shape 0 with tip (100, 100) and toward (100, 600) has its axis moved
// to (1100, 100) and then turned to (100, 1100), still 1000 from the tip. The corner (1000, 225)
// goes to (1100, 325) and ends at (-125, 1100).
Laying LayEntry(const ArrowShapeEntry& entry, POINT tip, POINT toward) {
    Laying laying{};
    const POINT d{tip.x - entry.tip.x, tip.y - entry.tip.y};
    const POINT movedAxis{entry.axis.x + d.x, entry.axis.y + d.y};
    SetIdentityMatrix(&laying.rotation);
    SetRotationBetweenPointsMatrix(&laying.rotation, &tip, &movedAxis, &toward);
    TransformPointToDevice(&laying.axis, &movedAxis, &laying.rotation);
    for (int i = 0; i < 4; ++i) {
        const POINT moved{entry.corners[i].x + d.x, entry.corners[i].y + d.y};
        TransformPointToDevice(&laying.corners[i], &moved, &laying.rotation);
    }
    return laying;
}

// Once the box is turned, one diagonal no longer spans it, so the rects of both diagonals are
// joined. For corners (0, 0), (2, 2), (1, 3), (-1, 1) the first diagonal covers x 0 to 1 and the
// second x -1 to 2; together they give x -1 to 2 and y 0 to 3.
LogRect CornerBounds(const POINT* c) {
    LogRect a{c[0].x, c[0].y, c[2].x, c[2].y};
    LogRect b{c[1].x, c[1].y, c[3].x, c[3].y};
    NormalizeLogRect(&a);
    NormalizeLogRect(&b);
    LogRect out;
    UnionLogRects(&out, &a, &b);
    return out;
}

// The list must not be null. A position that is neither start nor end counts as the middle.
SymbolInstance** ArrowField(PointListSymbol* list, int position) {
    switch (position) {
        case ARROW_POSITION_START:
            return &list->startArrow;
        case ARROW_POSITION_END:
            return &list->endArrow;
        default:
            return &list->middleArrow;
    }
}

int SetLineArrow(SymbolInstance* line, int shapeIndex, int position) {
    if (!IsOpenPointList(line))
        return 0;
    // The new arrow is made before the old one is deleted, so a bad index or a failed creation
    // returns 0 with the line's present arrow still in place.
    SymbolInstance* arrow = CreateArrowSymbol(line, shapeIndex, position);
    if (arrow == nullptr)
        return 0;
    SymbolInstance** field = ArrowField(AsPointListSymbol(line), position);
    if (*field != nullptr)
        DeleteSymbol(*field);
    *field = arrow;
    SetSymbolPen(nullptr, arrow, reinterpret_cast<ULONG_PTR>(line->pen), 0, 0);
    MarkSymbolModified(line);
    return 1;
}

// Gives the shape index plus one, so that 0 can mean no arrow: shape 0 reads as 1. The setters
// take the plain index, so subtract one before passing this value back to them.
int GetLineArrowShape(SymbolInstance* line, int position) {
    if (!IsOpenPointList(line))
        return 0;
    const ArrowSymbol* arrow = AsArrowSymbol(*ArrowField(AsPointListSymbol(line), position));
    return arrow != nullptr ? arrow->shapeIndex + 1 : 0;
}

int RemoveLineArrow(SymbolInstance* line, int position) {
    if (line == nullptr)
        return 0;
    // A line that can't carry arrows has nothing to remove, which counts as success; so does an
    // empty position. The line is marked modified just when an arrow was really taken away.
    if (!IsOpenPointList(line))
        return 1;
    SymbolInstance** field = ArrowField(AsPointListSymbol(line), position);
    if (*field != nullptr) {
        DeleteSymbol(*field);
        *field = nullptr;
        MarkSymbolModified(line);
    }
    return 1;
}

// The point where the segment from a leaves the symbol's outline, when it does.
bool CrossEnd(DWORD handle, POINT a, POINT b, POINT* out) {
    // A handle that names no symbol gives false, and the caller then uses the line's own end
    // point.
    SymbolInstance* end = SymbolFromHandle(handle);
    const POINT segment[2] = {a, b};
    return end != nullptr && IntersectSymbolOutline(end, segment, out) != 0;
}

}  // namespace

// Both the class and the kind bit must match, so a new symbol is not accepted here until
// CreateArrowSymbol has set its kind.
ArrowSymbol* AsArrowSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_ARROW || !(symbol->kind & SYMBOL_KIND_ARROW))
        return nullptr;
    return reinterpret_cast<ArrowSymbol*>(symbol);
}

// Can be called again at any time: a complete set returns at once, and after a failure the shapes
// already made are kept and the next call goes on with those still lacking.
int BuildArrowShapes() {
    if (Arrows().built)
        return 1;
    for (int i = 0; i < ARROW_SHAPE_COUNT; ++i) {
        ArrowShapeEntry& entry = Arrows().entries[i];
        if (entry.shape != nullptr || IsEmptyShapeIndex(i))
            continue;
        SymbolInstance* shape = BuildShape(i);
        if (shape == nullptr)
            return 0;
        entry.shape = shape;
        entry.tip = {0, 0};
        entry.axis = {kAnchors[i].axisX, 0};
        for (int c = 0; c < 4; ++c)
            entry.corners[c] = {kAnchors[i].corners[c][0], kAnchors[i].corners[c][1]};
        Arrows().parts[i].clear();
        Remember(Arrows().parts[i], shape);
    }
    Arrows().built = true;
    return 1;
}

// Null until the whole set is built. For the empty indexes 6 to 11 it returns an entry whose shape
// is null, so callers test both.
const ArrowShapeEntry* GetArrowShapeEntry(int index) {
    if (!Arrows().built || !ValidIndex(index))
        return nullptr;
    return &Arrows().entries[index];
}

// The new arrow is placed on the line but not stored in it; SetLineArrow does that. With a null
// line the arrow keeps the built position, tip at (0, 0), and takes no pen or brush. The large
// starting rect is replaced when the arrow is placed.
SymbolInstance* CreateArrowSymbol(SymbolInstance* line, int shapeIndex, int position) {
    if (!ValidIndex(shapeIndex))
        return nullptr;
    // A failed build does not stop the creation: the entry lookup then gives null and the arrow is
    // handled like one with an empty shape.
    BuildArrowShapes();
    const LogRect rect{-2000, -2000, 2000, 2000};
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_ARROW, &rect);
    if (symbol == nullptr)
        return nullptr;
    // Must come before the placing below, which would refuse the symbol without its arrow kind.
    symbol->kind = kArrowKind;
    ArrowSymbol* arrow = reinterpret_cast<ArrowSymbol*>(symbol);
    const ArrowShapeEntry& entry = Arrows().entries[shapeIndex];
    arrow->line = nullptr;
    arrow->shapeIndex = static_cast<SHORT>(shapeIndex);
    arrow->position = static_cast<WORD>(position);
    arrow->tip = entry.tip;
    arrow->axis = entry.axis;
    arrow->toward = entry.axis;
    if (line != nullptr) {
        SymbolDefaultSetPen(nullptr, symbol, reinterpret_cast<ULONG_PTR>(line->pen), 0, 0);
        SymbolDefaultSetBrush(nullptr, symbol, line->brush, 0);
    }
    PlaceArrowOnLine(line, symbol);
    return symbol;
}

// The copy takes shape and position from the source but belongs to the given line. Storing it in
// that line's start, middle or end field is left to the caller.
SymbolInstance* CopyArrowSymbol(GraphWindowDocument*, SymbolInstance* arrow, SymbolInstance* line, int) {
    const ArrowSymbol* source = AsArrowSymbol(arrow);
    if (source == nullptr || line == nullptr)
        return nullptr;
    SymbolInstance* copy = CreateArrowSymbol(line, source->shapeIndex, source->position);
    if (copy == nullptr)
        return nullptr;
    CopySymbolAttributes(copy, arrow);
    // The attributes bring the source's rect along: the copy lies on its own line.
    PlaceArrowOnLine(line, copy);
    return copy;
}

int SetLinkStartArrow(SymbolInstance* line, int shapeIndex) {
    return SetLineArrow(line, shapeIndex, ARROW_POSITION_START);
}

int SetLinkEndArrow(SymbolInstance* line, int shapeIndex) {
    return SetLineArrow(line, shapeIndex, ARROW_POSITION_END);
}

int SetLinkMiddleArrow(SymbolInstance* line, int shapeIndex) {
    return SetLineArrow(line, shapeIndex, ARROW_POSITION_MIDDLE);
}

int GetLineStartArrowShape(SymbolInstance* line) {
    return GetLineArrowShape(line, ARROW_POSITION_START);
}

int GetLineEndArrowShape(SymbolInstance* line) {
    return GetLineArrowShape(line, ARROW_POSITION_END);
}

int GetLineMiddleArrowShape(SymbolInstance* line) {
    return GetLineArrowShape(line, ARROW_POSITION_MIDDLE);
}

int RemoveLineStartArrow(SymbolInstance* line) {
    return RemoveLineArrow(line, ARROW_POSITION_START);
}

int RemoveLineEndArrow(SymbolInstance* line) {
    return RemoveLineArrow(line, ARROW_POSITION_END);
}

int RemoveLineMiddleArrow(SymbolInstance* line) {
    return RemoveLineArrow(line, ARROW_POSITION_MIDDLE);
}

// Call it again when the line's points change. Tip and direction start from the arrow's present
// values, which stay in force for a null line or one of another kind, so such an arrow is laid
// again where it was. The local axis holds the point to turn toward, not the end of the shape's
// axis.
int PlaceArrowOnLine(SymbolInstance* line, SymbolInstance* symbol) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr)
        return 0;
    arrow->line = line;
    POINT tip = arrow->tip;
    POINT axis = arrow->toward;
    PointListSymbol* list = AsPointListSymbol(line);
    const POINT* p = list != nullptr ? PointArrayPoints(&list->points) : nullptr;
    const LONG n = list != nullptr ? list->points.count : 0;
    const bool link = list != nullptr && (line->kind & SYMBOL_KIND_LINK) != 0;
    if (IsOpenPointList(line) && p != nullptr && n >= 2) {
        if (arrow->position == ARROW_POSITION_START) {
            // The body lies along the first segment, so the head points out of the line. On a link
            // the tip goes to where that segment crosses the outline of the symbol at its start,
            // as p[0] may lie inside the symbol; without a crossing p[0] is used.
            axis = p[1];
            if (!link || !CrossEnd(list->startHandle, p[0], p[1], &tip))
                tip = p[0];
        } else if (arrow->position == ARROW_POSITION_END) {
            // Mirror image of the start: the last segment is followed backward from p[n - 1].
            axis = p[n - 2];
            if (!link || !CrossEnd(list->endHandle, p[n - 1], p[n - 2], &tip))
                tip = p[n - 1];
        } else {
            // An odd count puts the tip on the middle point, an even one halfway along the middle
            // segment. Five points give m = 2, tip p[2]; four give m = 2 too, but the tip is the
            // midpoint of p[1] and p[2]. In both cases the body turns toward p[1], so the head
            // points to the line's end.
            const LONG m = n / 2;
            tip = n % 2 != 0 ? p[m] : POINT{(p[m - 1].x + p[m].x) >> 1, (p[m - 1].y + p[m].y) >> 1};
            axis = p[m - 1];
        }
    } else if (line != nullptr && line->classId == SYMBOL_CLASS_LINE) {
        // A straight line has no point list: its rect holds the two ends, first and second in that
        // order. Normalizing this rect would therefore swap arrows between the ends.
        const POINT first{line->rect.x1, line->rect.y1};
        const POINT second{line->rect.x2, line->rect.y2};
        if (arrow->position == ARROW_POSITION_START) {
            tip = first;
            axis = second;
        } else if (arrow->position == ARROW_POSITION_END) {
            tip = second;
            axis = first;
        } else {
            tip = {(first.x + second.x) >> 1, (first.y + second.y) >> 1};
            axis = first;
        }
    }
    // Laying must come first, because the bounds are worked out from the tip and direction it
    // stores.
    LayArrowShape(symbol, &tip, &axis);
    UpdateArrowBounds(symbol);
    return 1;
}

// Sets tip and direction without a matrix: the axis end is the shape's axis length measured off
// toward the given point. Shape 0, 1000 long, with tip (0, 0) and toward (300, 400), at distance
// 500, gets its axis at (600, 800). The rect is not updated here.
int OrientArrowSymbol(SymbolInstance* symbol, const POINT* tip, const POINT* toward) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr || tip == nullptr || toward == nullptr)
        return 0;
    LONG length = 0;
    if (const ArrowShapeEntry* entry = GetArrowShapeEntry(arrow->shapeIndex))
        length = std::lround(std::hypot(static_cast<double>(entry->axis.x - entry->tip.x),
                                        static_cast<double>(entry->axis.y - entry->tip.y)));
    const double dx = static_cast<double>(toward->x) - tip->x;
    const double dy = static_cast<double>(toward->y) - tip->y;
    const double distance = std::hypot(dx, dy);
    arrow->tip = *tip;
    arrow->toward = *toward;
    arrow->axis = *tip;
    // With both points equal there is no direction and the division would be by zero; the axis
    // then stays on the tip.
    if (distance > 0) {
        arrow->axis.x += std::lround(dx * length / distance);
        arrow->axis.y += std::lround(dy * length / distance);
    }
    return 1;
}

int LayArrowShape(SymbolInstance* symbol, const POINT* tip, const POINT* axis) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr || tip == nullptr || axis == nullptr)
        return 0;
    // Copied before the tip is written, since the caller's pointer may lead into this same arrow.
    const POINT toward = *axis;
    arrow->tip = *tip;
    arrow->toward = toward;
    const ArrowShapeEntry* entry = GetArrowShapeEntry(arrow->shapeIndex);
    if (entry == nullptr || entry->shape == nullptr) {
        // An empty shape has all its anchors at 0: its axis stays on its tip.
        arrow->axis = *tip;
        return 1;
    }
    arrow->axis = LayEntry(*entry, *tip, toward).axis;
    return 1;
}

// Computes the rect from the stored tip and direction, the same values DrawArrowSymbol lays the
// shape with. A shape that is empty or not built yet gets the rect of four zero points, whatever
// its tip.
void UpdateArrowBounds(SymbolInstance* symbol) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr)
        return;
    const ArrowShapeEntry* entry = GetArrowShapeEntry(arrow->shapeIndex);
    if (entry == nullptr || entry->shape == nullptr) {
        const POINT none[4] = {};
        symbol->rect = CornerBounds(none);
        return;
    }
    symbol->rect = CornerBounds(LayEntry(*entry, arrow->tip, arrow->toward).corners);
}

// Deletes the arrow alone. The shared shape stays for other arrows, and a line field that points
// here must be cleared or overwritten by the caller, as RemoveLineArrow does.
int DeleteArrowSymbol(SymbolInstance* arrow) {
    return DeleteSymbolDefault(arrow);
}

void DrawArrowSymbol(ViewPort* view, SymbolInstance* symbol) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (view == nullptr || arrow == nullptr || !ValidIndex(arrow->shapeIndex))
        return;
    const ArrowShapeEntry* entry = GetArrowShapeEntry(arrow->shapeIndex);
    if (entry == nullptr || entry->shape == nullptr)
        return;
    const Laying laying = LayEntry(*entry, arrow->tip, arrow->toward);
    // The shape is still where the previous arrow left it, so it is restored before each use;
    // moving it on from there would pile up rounding errors.
    RestoreShape(Arrows().parts[arrow->shapeIndex]);
    SymbolInstance* shape = entry->shape;
    // The move comes before the turn because the rotation was made about the arrow's tip, not
    // about (0, 0).
    MoveSymbolBy(nullptr, shape, arrow->tip.x - entry->tip.x, arrow->tip.y - entry->tip.y, 0);
    TransformSymbol(nullptr, shape, &laying.rotation, 0);
    SetSymbolPen(nullptr, shape, reinterpret_cast<ULONG_PTR>(symbol->pen), 0, 0);
    // Outline shapes keep their own brush; the arrow's brush would otherwise fill them.
    if (shape->kind & kSolidFilledKind)
        SetSymbolBrush(nullptr, shape, symbol->brush, 0);
    DrawSymbolZoomed(view, shape);
}

void GetArrowSymbolBounds(SymbolInstance* arrow, LogRect* out) {
    if (AsArrowSymbol(arrow) != nullptr && out != nullptr)
        *out = arrow->rect;
}

// An arrow's pen is solid or null. A style change to anything else and a width change are refused
// with 0, and nothing is altered. The result tells whether the pen changed; the brush that follows
// it is not reported.
int ArrowSetPen(ViewPort*, SymbolInstance* symbol, ULONG_PTR value, int what, int) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr)
        return 0;
    int changed = 0;
    if (what == PEN_CHANGE_STYLE) {
        if (value != kPenSolid && value != kPenNull)
            return 0;
        changed = SymbolDefaultSetPen(nullptr, symbol, value, what, 0);
    } else if (what == PEN_CHANGE_COLOR) {
        changed = SymbolDefaultSetPen(nullptr, symbol, value, what, 0);
    } else if (what == PEN_CHANGE_WIDTH) {
        return 0;
    } else {
        HPEN pen = reinterpret_cast<HPEN>(value);
        PenRecord described{};
        if (pen != symbol->pen && DescribePen(pen, &described)) {
            // A whole pen of another style is not refused but replaced by a solid one of the same
            // colour and width: a dashed red pen of width 20 becomes a solid red pen of width 20.
            const bool acquired = described.style != kPenSolid && described.style != kPenNull;
            if (acquired)
                pen = AcquirePen(kPenSolid, described.color, described.width);
            if (pen != nullptr)
                changed = SymbolDefaultSetPen(nullptr, symbol, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
            // Setting took the arrow's own reference.
            if (acquired && pen != nullptr)
                ReleasePen(pen);
        }
    }
    // The brush follows the pen the arrow now has, even when the pen was already the same. A null
    // pen brings a hollow brush, so the head disappears with its outline; otherwise a filled shape
    // takes the pen's colour and the others white.
    PenRecord current{};
    if (DescribePen(symbol->pen, &current)) {
        HBRUSH brush = nullptr;
        if (current.style == kPenNull) {
            brush = AcquireBrush(kBrushHollow, current.color, 0);
        } else {
            const ArrowShapeEntry* entry = GetArrowShapeEntry(arrow->shapeIndex);
            const bool solid =
                entry != nullptr && entry->shape != nullptr && (entry->shape->kind & kSolidFilledKind);
            brush = AcquireBrush(kBrushSolid, solid ? current.color : kWhite, 0);
        }
        if (brush != nullptr) {
            SymbolDefaultSetBrush(nullptr, symbol, brush, 0);
            ReleaseBrush(brush);
        }
    }
    return changed;
}

// Shifts the stored points and the rect by the same amount, so no new laying is needed. The line
// itself is not consulted.
void MoveArrowSymbolBy(ViewPort*, SymbolInstance* symbol, LONG dx, LONG dy, int) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr)
        return;
    for (POINT* p : {&arrow->tip, &arrow->axis, &arrow->toward}) {
        p->x += dx;
        p->y += dy;
    }
    OffsetLogRect(&symbol->rect, dx, dy);
}

// Turning and shifting carry over to the drawing through tip and toward, but a scale does not: the
// shape is laid at its built size whatever the distance between the two. The rect is the old one
// transformed, not worked out anew.
void TransformArrowSymbol(ViewPort*, SymbolInstance* symbol, const Matrix2x3* matrix, int) {
    ArrowSymbol* arrow = AsArrowSymbol(symbol);
    if (arrow == nullptr || matrix == nullptr)
        return;
    for (POINT* p : {&arrow->tip, &arrow->axis, &arrow->toward})
        TransformPointToDevice(p, p, matrix);
    TransformRectToDevice(&symbol->rect, &symbol->rect, matrix);
}

// Deletes the shapes while the table still points to them and then empties it. A shape that has
// already been deleted elsewhere is passed over by the live check. The next arrow created builds
// the set again.
void FreeArrowShapes() {
    for (ArrowShapeEntry& entry : Arrows().entries) {
        if (entry.shape != nullptr && IsLiveSymbol(entry.shape))
            DeleteSymbol(entry.shape);
    }
    tq::ResetArrowShapeState();
}

namespace tq {

// Forgets the shapes without deleting them, so it suits the case where the symbols are already
// gone; otherwise use FreeArrowShapes. The parts go too, as they point to the same symbols.
void ResetArrowShapeState() {
    for (auto& parts : Arrows().parts)
        parts.clear();
    for (ArrowShapeEntry& entry : Arrows().entries)
        entry = ArrowShapeEntry{};
    Arrows().built = false;
}

}  // namespace tq

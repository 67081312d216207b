// Arrow symbols (class 19): the end marks an open line carries at its start, its end and its
// middle. An arrow holds no geometry of its own beyond two anchors: it names one of 18 shapes
// built once per process and lays that shape on its anchors whenever it is drawn. Each
// laying starts from the shape as built, so an arrow looks the same however often it is
// drawn, moved or turned.
#pragma once

#include "diagram/symbol.h"

struct ArrowShapeEntry {
    SymbolInstance* shape;  // none for the empty shapes 6-11
    POINT tip;              // anchor A: the point laid on the line's end
    POINT axis;             // anchor B: the axis point at the shape's length from the tip
    POINT corners[4];       // the shape's box; the arrow's bounds come from them
};

#define ARROW_SHAPE_COUNT 18

// Where on its line an arrow sits.
#define ARROW_POSITION_MIDDLE 0
#define ARROW_POSITION_START 1
#define ARROW_POSITION_END 2

struct ArrowSymbol {
    SymbolInstance head;
    SymbolInstance* line;  // the owning line, set when placed
    POINT tip;
    POINT axis;
    SHORT shapeIndex;
    WORD position;
    POINT toward;  // the point the shape was last turned toward
};

// Null for a symbol without the arrow kind.
ArrowSymbol* AsArrowSymbol(SymbolInstance* symbol);

// Built on first use; 0 when a shape cannot be made (the next call tries again).
int BuildArrowShapes();
// The shape table entry as built, or none for an index outside 0-17 or before the build.
const ArrowShapeEntry* GetArrowShapeEntry(int index);

// Takes the line's pen and brush and is placed on the line; none for an index outside 0-17.
SymbolInstance* CreateArrowSymbol(SymbolInstance* line, int shapeIndex, int position);
SymbolInstance* CopyArrowSymbol(GraphWindowDocument* document, SymbolInstance* arrow, SymbolInstance* line,
                                int flag);

// Open point lists only; the old arrow at that place is deleted once the new one exists.
int SetLinkStartArrow(SymbolInstance* line, int shapeIndex);
int SetLinkEndArrow(SymbolInstance* line, int shapeIndex);
int SetLinkMiddleArrow(SymbolInstance* line, int shapeIndex);
// The shape index + 1, or 0 without such an arrow.
int GetLineStartArrowShape(SymbolInstance* line);
int GetLineEndArrowShape(SymbolInstance* line);
int GetLineMiddleArrowShape(SymbolInstance* line);
// 1 (0 only for a missing symbol).
int RemoveLineStartArrow(SymbolInstance* line);
int RemoveLineEndArrow(SymbolInstance* line);
int RemoveLineMiddleArrow(SymbolInstance* line);

// At a link's end the tip sits where the line crosses the end symbol's outline. 1 for an
// arrow (0 for anything else).
int PlaceArrowOnLine(SymbolInstance* line, SymbolInstance* arrow);
// Tip at the point, axis at the shape's length from it toward the other point.
int OrientArrowSymbol(SymbolInstance* arrow, const POINT* tip, const POINT* toward);
// The arrow's anchors, axis and bounds from its shape laid on the two points.
int LayArrowShape(SymbolInstance* arrow, const POINT* tip, const POINT* axis);
void UpdateArrowBounds(SymbolInstance* arrow);

// Class operations.
int DeleteArrowSymbol(SymbolInstance* arrow);
void DrawArrowSymbol(ViewPort* view, SymbolInstance* arrow);
void GetArrowSymbolBounds(SymbolInstance* arrow, LogRect* out);
// Styles other than solid and null are refused, or made solid when given as a pen.
int ArrowSetPen(ViewPort* view, SymbolInstance* arrow, ULONG_PTR value, int what, int redraw);
void MoveArrowSymbolBy(ViewPort* view, SymbolInstance* arrow, LONG dx, LONG dy, int redraw);
void TransformArrowSymbol(ViewPort* view, SymbolInstance* arrow, const Matrix2x3* matrix, int redraw);

// Deletes the shared shapes while their classes still exist; the next arrow builds them again.
void FreeArrowShapes();

namespace tq {
// Forgets the shared shapes without freeing them (their pools are gone).
void ResetArrowShapeState();
}  // namespace tq

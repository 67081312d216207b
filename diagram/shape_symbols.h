// The simple shapes: the line (its rect holds its two end points), and the ellipse and oval
// (rounded rectangle), which carry a text block like the rectangle. Their class operations
// replace the rectangle defaults where the shape differs.
#pragma once

#include "diagram/text_symbol.h"

struct LineSymbol {
    SymbolInstance head;
    DWORD lineEnds;
};

struct OvalSymbol {
    SymbolInstance head;
    TextBlock text;
    LONG cornerWidth;  // logical units
    LONG cornerHeight;
};

// Null for a symbol of another class.
LineSymbol* AsLineSymbol(SymbolInstance* symbol);
OvalSymbol* AsOvalSymbol(SymbolInstance* symbol);

void LineDrawShape(ViewPort* view, SymbolInstance* symbol);
void LineDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol);
void LineDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
// Handles 0 and 1 are the two ends; part 1 is on the segment.
int LineHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                int handles);

void EllipseDrawShape(ViewPort* view, SymbolInstance* symbol);
int EllipseHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                   int handles);
int EllipseCrossOutline(SymbolInstance* symbol, const POINT* segment, POINT* out);

void OvalDrawShape(ViewPort* view, SymbolInstance* symbol);

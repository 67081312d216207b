// The class data of polylines, polygons and links, kept after the common symbol fields. The
// arrows and labels are symbols of their own owned by the line: no group lists them, and the
// line moves, draws and frees them.
#pragma once

#include "diagram/point_array.h"
#include "diagram/symbol.h"

struct PointListSymbol {
    SymbolInstance head;
    PointArray points;
    PointArray savedPoints;  // the points as they were before an undoable change
    DWORD lineStyle;         // polylines and links only
    SymbolInstance* startArrow;
    SymbolInstance* endArrow;
    SymbolInstance* middleArrow;
    SymbolInstance* startLabel;
    SymbolInstance* endLabel;
    SymbolInstance* middleLabel;
    DWORD startHandle;  // links only: the source's handle, 0 when detached
    DWORD endHandle;
};

#define LINE_STYLE_RIGHT_ANGLES 0x01
#define LINE_STYLE_ROUNDED 0x02
#define LINE_STYLE_DEFERRED 0x8000

// Null for a symbol without the point-list kind.
PointListSymbol* AsPointListSymbol(SymbolInstance* symbol);
const PointListSymbol* AsPointListSymbol(const SymbolInstance* symbol);
// Null for a point list that is not a link.
PointListSymbol* AsLinkSymbol(SymbolInstance* symbol);
// A polyline or link: the paths that carry arrows and labels and are routed.
bool IsOpenPointList(const SymbolInstance* symbol);

// The class data of polylines, polygons and links (kept after the common symbol fields),
// and the calls that symbols make into links attached to them. Routing, arrows, labels and
// the link lists belong to the links themselves; until they exist, symbols carry no link
// lists and these calls find nothing to do.
#pragma once

#include "diagram/point_array.h"
#include "diagram/symbol.h"

struct PointListSymbol {
    SymbolInstance head;
    PointArray points;
    PointArray savedPoints;
    DWORD lineStyle;  // 0x01 right angles, 0x02 rounded corners, 0x8000 updates deferred
    SymbolInstance* startArrow;
    SymbolInstance* endArrow;
    SymbolInstance* middleArrow;
    SymbolInstance* startLabel;
    SymbolInstance* endLabel;
    SymbolInstance* middleLabel;
    DWORD startHandle;  // links only: the source's handle, 0 when detached
    DWORD endHandle;
};

// Null for a symbol without the point-list kind.
PointListSymbol* AsPointListSymbol(SymbolInstance* symbol);
const PointListSymbol* AsPointListSymbol(const SymbolInstance* symbol);
void PointListFreeData(SymbolInstance* symbol);

int AttachLinkEnds(SymbolInstance* link, SymbolInstance* source, SymbolInstance* target);
int AddSymbolPoints(SymbolInstance* symbol, const POINT* points, int count);
void ShowAttachedLinks(ViewPort* view, SymbolInstance* symbol);
void EraseAttachedLinks(ViewPort* view, SymbolInstance* symbol);
void DeleteAttachedLinks(SymbolInstance* symbol);
int DeleteAttachedLinksWithUndo(ViewPort* view, SymbolInstance* symbol, int withObject);
void FollowSymbolMove(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
void FollowSymbolTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);

// Polylines, polygons and links as shapes: their creation, editing of their points, the
// path update that re-routes a line and re-places its arrows and labels after every change,
// and the class operations that replace the rectangle-based defaults.
#pragma once

#include "diagram/point_list_symbol.h"

SymbolInstance* CreatePolylineSymbol(const POINT* points, int count);
// Closed on its first point.
SymbolInstance* CreatePolygonSymbol(const POINT* points, int count);
SymbolInstance* CreateLinkSymbol(SymbolInstance* source, SymbolInstance* target, const POINT* points,
                                 int count);

// Replaces the points; a failed reservation keeps the old ones (the path is updated anyway).
int AddSymbolPoints(SymbolInstance* symbol, const POINT* points, int count);
// A closed path stays closed on its new first or last point.
int RemoveSymbolPoint(SymbolInstance* symbol, LONG index);
int ClosePolygonPoints(SymbolInstance* symbol);
// As many points as the symbol has are read from the buffer.
void ReplaceSymbolPoints(ViewPort* view, SymbolInstance* symbol, const POINT* points, int redraw);

// Re-routes an open path that is not deferred, then places its arrows and labels again.
void UpdateLinePath(SymbolInstance* symbol);
// Over a whole tree: while a group moves, its lines wait and are routed once at the end.
void DeferLineEnds(SymbolInstance* group);
void UpdateDeferredLineEnds(SymbolInstance* group);

// The class operations of polylines, polygons and links.
void PolylineFreeData(SymbolInstance* symbol);
void PolygonFreeData(SymbolInstance* symbol);
int DeleteLinkSymbol(SymbolInstance* link);
void PolylineDrawShape(ViewPort* view, SymbolInstance* symbol);
void PolygonDrawShape(ViewPort* view, SymbolInstance* symbol);
int PolylineSetPen(ViewPort* view, SymbolInstance* symbol, ULONG_PTR value, int what, int redraw);
int PolylineSetBrush(ViewPort* view, SymbolInstance* symbol, HBRUSH brush, int redraw);
int PolylineSetFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw);
int PolylineSetTextColor(ViewPort* view, SymbolInstance* symbol, DWORD color, int redraw);
void PointListDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void PointListDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol);
void PointListGetBounds(SymbolInstance* symbol, LogRect* out);
int PolylineHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                    int handles);
int PolygonHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                   int handles);
int PolylineAreaTest(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void PointListMoveBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
// The end points stay on their symbols.
void LinkMoveBy(ViewPort* view, SymbolInstance* link, LONG dx, LONG dy, int redraw);
void PointListTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
void LinkTransform(ViewPort* view, SymbolInstance* link, const Matrix2x3* matrix, int redraw);
// Arrows are copied onto the new line, labels are not.
SymbolInstance* PointListCopyConstruct(GraphWindowDocument* document, SymbolInstance* symbol,
                                       SymbolInstance* newSource, SymbolInstance* newTarget, int flag);
// Missing new ends default to the link's own.
SymbolInstance* LinkCopyConstruct(GraphWindowDocument* document, SymbolInstance* link,
                                  SymbolInstance* newSource, SymbolInstance* newTarget, int flag);

namespace tq {

// How many times a path was routed since the last reset: lets a caller check that a move
// of a whole group routes each line once.
LONG GetLinePathUpdateCount();
void ResetPointListState();

}  // namespace tq

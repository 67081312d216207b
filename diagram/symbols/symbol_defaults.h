// The operations every class starts with: they treat a symbol as its rectangle. Classes
// replace the ones their shape needs.
#pragma once

#include "diagram/symbol.h"

// Hit parts: inside the symbol, on a line's segment, on a selection handle.
#define HIT_PART_BODY 0
#define HIT_PART_SEGMENT 1
#define HIT_PART_HANDLE (-1)

// A click this far inside the border is no longer a body hit.
#define SYMBOL_BODY_MARGIN 75

int DeleteSymbolDefault(SymbolInstance* symbol);
void SymbolDefaultShow(ViewPort* view, SymbolInstance* symbol);
void SymbolDefaultHide(ViewPort* view, SymbolInstance* symbol);
void SymbolDefaultDrawShape(ViewPort* view, SymbolInstance* symbol);
void SymbolDefaultDrawInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void SymbolDefaultDrawMarksInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void SymbolDefaultRedraw(ViewPort* view, SymbolInstance* symbol);
// Ordered; a shadowed symbol's bounds take in the shadow.
void SymbolDefaultGetBounds(SymbolInstance* symbol, LogRect* out);
int SymbolDefaultHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle,
                         SHORT* part, int handles);
int SymbolDefaultAreaTest(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void SymbolDefaultDrawSelectionMarks(ViewPort* view, SymbolInstance* symbol);
void SymbolDefaultMoveBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw);
void SymbolDefaultTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
void SymbolDefaultRotate(ViewPort* view, SymbolInstance* symbol, const POINT* centre, float angle,
                         int redraw);
void SymbolDefaultFitToContents(ViewPort* view, SymbolInstance* symbol, int flag);
int SymbolDefaultCrossOutline(SymbolInstance* symbol, const POINT* segment, POINT* out);

// Forms a class may choose instead.
int HitTestWithoutHandles(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle,
                          SHORT* part, int handles);
int LineAreaTest(ViewPort* view, SymbolInstance* symbol, const LogRect* area);
void TransformSymbolCentreOnly(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw);
void SelectSymbolPenOnly(ViewPort* view, SymbolInstance* symbol);

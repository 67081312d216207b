// What lines ask of their arrows and labels. Arrows and labels are built elsewhere; until
// then an arrow keeps its rectangle where it was put and a label is not re-placed, while
// bounds, moves, transforms and copies already behave as the line expects of them.
#pragma once

#include "diagram/symbol.h"

// 1 for an arrow (0 for anything else).
int PlaceArrowOnLine(SymbolInstance* line, SymbolInstance* arrow);
void DrawArrowSymbol(ViewPort* view, SymbolInstance* arrow);
void GetArrowSymbolBounds(SymbolInstance* arrow, LogRect* out);
void MoveArrowSymbolBy(ViewPort* view, SymbolInstance* arrow, LONG dx, LONG dy, int redraw);
void TransformArrowSymbol(ViewPort* view, SymbolInstance* arrow, const Matrix2x3* matrix, int redraw);
SymbolInstance* CopyArrowSymbol(GraphWindowDocument* document, SymbolInstance* arrow, SymbolInstance* line,
                                int flag);
int PlaceLineStartLabel(SymbolInstance* line, SymbolInstance* label);
int PlaceLineEndLabel(SymbolInstance* line, SymbolInstance* label);
int PlaceLineMiddleLabel(SymbolInstance* line, SymbolInstance* label);

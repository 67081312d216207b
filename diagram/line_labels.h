// Line end labels: up to three short texts an open line carries beside its start, its end
// and its middle. Each is a text symbol owned by the line, placed again after every change of
// the line's path, and never copied with it.
#pragma once

#include "diagram/symbol.h"

// Centred both ways, not clipped, opaque.
#define LINE_LABEL_TEXT_FLAGS 3106

// The old label at that place goes; an empty text leaves none and gives 0.
int SetLineStartLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font);
int SetLineEndLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font);
int SetLineMiddleLabel(ViewPort* view, SymbolInstance* line, LPCSTR text, HFONT font);
// 1 (0 only for a missing symbol).
int RemoveLineStartLabel(SymbolInstance* line);
int RemoveLineEndLabel(SymbolInstance* line);
int RemoveLineMiddleLabel(SymbolInstance* line);
// A hidden label is neither drawn nor counted in its line's bounds.
int HideLineStartLabel(SymbolInstance* line);
int HideLineEndLabel(SymbolInstance* line);
int HideLineMiddleLabel(SymbolInstance* line);
int ShowLineStartLabel(SymbolInstance* line);
int ShowLineEndLabel(SymbolInstance* line);
int ShowLineMiddleLabel(SymbolInstance* line);
// Move the label, size unchanged, beside its place on the line. 1.
int PlaceLineStartLabel(SymbolInstance* line, SymbolInstance* label);
int PlaceLineEndLabel(SymbolInstance* line, SymbolInstance* label);
int PlaceLineMiddleLabel(SymbolInstance* line, SymbolInstance* label);

// Copies made inside one graph editor window: duplicating the selection (links between
// duplicated symbols follow their copies) and one more symbol for each selected object,
// joined to the object's chain of merged symbols.
#pragma once

#include "diagram/graph_editor.h"

// Offsets of the new symbols, in diagram units (y grows upwards).
#define DUPLICATE_OFFSET_X 1000
#define DUPLICATE_OFFSET_Y (-1000)
#define EXTRA_SYMBOL_OFFSET_X 1400
#define EXTRA_SYMBOL_OFFSET_Y (-1400)

int DuplicateSelection(HWND window, GraphWindowDocument* document);
int AddSymbolsForSelectedObjects(HWND window, GraphWindowDocument* document);
// Every point moves, except the first without moveFirst and the last without moveLast;
// the link is rerouted.
void OffsetLinkPoints(SymbolInstance* link, LONG dx, LONG dy, int moveFirst, int moveLast);

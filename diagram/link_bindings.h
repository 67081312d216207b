// What ties symbols of a graph window to model objects and links, as far as chains and the
// undo need it: moving one end of a link to another symbol, and deleting a symbol together
// with its bindings. Missing arguments give 0.
#pragma once

#include "diagram/symbol.h"

// point: where the end goes, or none for the centre of the new end's bounds. first: 1 for
// the start (source), 0 for the end (target). 0 when nothing changes.
int ReattachLinkEndSymbol(GraphWindowDocument* document, SymbolInstance* link, SymbolInstance* newEnd,
                          const POINT* point, int first, int redraw);
// Needs the symbol's parent graph; its links lose their objects, it leaves its chain and is
// deleted from the graph.
int DeleteSymbolWithBindings(SymbolInstance* symbol);

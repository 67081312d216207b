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

struct GraphicObject;

// Moves the end here, then in every related window that shows the link: there the end goes
// to the new end object's symbol, or the link goes when that window does not show it.
int ReattachLinkEnd(GraphWindowDocument* document, SymbolInstance* link, SymbolInstance* newEnd,
                    const POINT* point, int first);
// includeSelf: the document's own window too.
void ReattachLinkInRelatedWindows(GraphWindowDocument* document, int includeSelf, GraphicObject* linkObject,
                                  GraphicObject* endObjectA, GraphicObject* endObjectB,
                                  GraphicObject* newEndObject, int first);
void ReattachLinkInWindow(GraphWindowDocument* document, GraphWindowDocument* sourceDocument,
                          GraphicObject* linkObject, GraphicObject* endObjectA, GraphicObject* endObjectB,
                          GraphicObject* newEndObject, int first);
// Where a link meets its source (start) or target (end): the class's own anchor when it has
// one, else the centre of the end symbol's bounds. 0 when the end cannot be resolved.
int GetLinkStartAnchor(GraphWindowDocument* document, SymbolInstance* link, POINT* point);
int GetLinkEndAnchor(GraphWindowDocument* document, SymbolInstance* link, POINT* point);

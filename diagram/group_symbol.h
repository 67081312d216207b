// The records of groups and graphs. A group's class data is the ordered list of its children,
// painted first to last; a graph, the root of a diagram, is a group with a larger list, the
// family of related graphs (sub-models sharing its objects) and the window and model that
// own it. Graphs are not pooled: one memory block each.
#pragma once

#include "diagram/symbol.h"

struct DiagramModel;  // owned by the diagram model code

struct GroupSymbol {
    SymbolInstance head;
    PointerList children;
};

struct GraphSymbol {
    SymbolInstance head;
    PointerList children;
    GraphSymbol* root;                    // the graph whose family this one belongs to; none for a root
    PointerList related;                  // on a root: the graphs that have it as root
    GraphWindowDocument* document;        // owns the graph
    GraphWindowDocument* windowDocument;  // shows it; its view repaints outside window operations
    DiagramModel* model;
};

// Null for a symbol without a children list.
GroupSymbol* AsGroupSymbol(SymbolInstance* symbol);
const GroupSymbol* AsGroupSymbol(const SymbolInstance* symbol);
// Null for anything but a graph.
GraphSymbol* AsGraphSymbol(SymbolInstance* symbol);

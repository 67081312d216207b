// New class settings (sizes, fonts, colours) brought to every graph of a window's family
// after the class settings dialog. entries is the dialog's list of ClassSettingsEntry rows.
#pragma once

#include "diagram/graph_editor.h"

struct DynArray;

// Colour-change scopes, the answers of the scope question.
#define COLOUR_SCOPE_NONE 0
#define COLOUR_SCOPE_ALL 100
#define COLOUR_SCOPE_SELECTED 101

// 0 without an owning document. Class defaults go to every graph first; new colours only
// after the scope question, and only when some colour changed.
int ApplyClassDisplaySettings(GraphWindowDocument* document, DynArray* entries);
int ApplyClassDefaultsToGraph(GraphWindowDocument* document, SymbolInstance* graph);
// Direct children of the graph only; nothing is redrawn (the caller refreshes).
int ApplyClassColoursToSymbols(GraphWindowDocument* document, SymbolInstance* graph, DynArray* entries,
                               int scope);

// A diagram read back from the tables of a model file (or a stored model value): fonts,
// pens, brushes, display properties, symbols, and for sub-models their graphs and symbols.
// Model files come from other users: a row that does not hold together (a count beyond
// its block, a text without its end, a picture the decoders refuse, coordinates or ids
// out of range) is dropped and the rest of the table is still read.
#pragma once

#include "diagram/graph_window_document.h"
#include "foundation/files/file_io.h"
#include "foundation/log_rect.h"
#include "foundation/records/record_table.h"

struct GraphicObject;
struct SymbolInstance;
struct ViewPort;

// The application's maker of the symbol of one of its objects; the row is the record being
// read, so the creator can read further columns. 0 drops the row.
using ObjectSymbolCreator = SymbolInstance* (*)(HWND window, GraphWindowDocument* document, TableRecord* row,
                                                int symbolClass, const LogRect* rect, GraphicObject* object,
                                                SymbolInstance* start, SymbolInstance* end, POINT* points,
                                                int pointCount);
// The application's maker of an empty graph for a sub-model; given the root graph's document.
using SubGraphCreator = SymbolInstance* (*)(GraphWindowDocument* rootDocument);

// Reads the diagram tables from the reading position up to the first foreign table after
// QELSYMB, which is left to be read next. update re-reads into the objects' symbols,
// merge adds the file's symbols beside what the graph holds. 0 only when a working record
// could not be made (or an argument is missing).
int ReadDiagramSections(HWND window, FileStream* file, GraphWindowDocument* document, SymbolInstance* graph,
                        int update, int merge, ObjectSymbolCreator creator);
// Reads QELSUBG and QELSUBS into new sub-model graphs related to the root graph; a foreign
// table that ends the run is left to be read next.
int ReadSubGraphSections(HWND window, FileStream* file, GraphWindowDocument* document,
                         SymbolInstance* rootGraph, int update, int merge, ObjectSymbolCreator creator,
                         SubGraphCreator graphCreator);

int ReadFontTable(HWND window, FileStream* file, GraphWindowDocument* document);
int ReadPenTable(HWND window, FileStream* file, GraphWindowDocument* document);
int ReadBrushTable(HWND window, FileStream* file, GraphWindowDocument* document);
int ReadPropertyTable(HWND window, FileStream* file, GraphWindowDocument* document);
int ReadSymbolTable(HWND window, FileStream* file, GraphWindowDocument* document, SymbolInstance* graph,
                    int update, int merge, ObjectSymbolCreator creator);
int ReadSubGraphTable(HWND window, FileStream* file, SymbolInstance* rootGraph, SubGraphCreator graphCreator);
int ReadSubGraphSymbolTable(HWND window, FileStream* file, GraphWindowDocument* document,
                            SymbolInstance* rootGraph, int update, int merge, ObjectSymbolCreator creator);
// One QELSYMB/QELSUBS row: the new symbol, or 0 (dropped, or an existing symbol updated).
SymbolInstance* ReadSymbolRow(HWND window, FileStream* file, GraphWindowDocument* document,
                              SymbolInstance* graph, int update, int merge, ObjectSymbolCreator creator,
                              TableRecord* row, SymbolInstance* collectingGroup);
// Moves the group's symbols as one block next to the occupied rectangle, on its side that
// faces the origin; into an empty diagram they are centred on the origin.
int PlaceSymbolsBesideRect(ViewPort* viewPort, GraphWindowDocument* document, SymbolInstance* graph,
                           const LogRect* occupied, SymbolInstance* group);

// Merged chains named by rows are joined after the table, members in order of number.
int StartChainList();
int FreeChainList();
int AddChainEntry(LONG headSid, int memberNumber, SymbolInstance* symbol);
int JoinChainsOfGraph(SymbolInstance* graph);

// When on, QELSYMB rows are read into a sub-model graph whatever graph they name.
void SetAcceptAllGraphRows(int flag);

namespace tq {
int AcceptsAllGraphRows();
// Frees the blocks a symbol row holds and clears their cells.
void ReleaseSymbolRowBlocks(TableRecord* row);
void ResetDiagramSectionsState();
}  // namespace tq

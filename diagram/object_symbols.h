// Binding model objects to the symbols that show them: one main symbol in the root graph,
// extra symbols (display 0x200) in sub-model graphs. A symbol bound to an object points
// back to it; an object keeps its first main symbol.
#pragma once

#include "diagram/model_objects.h"
#include "diagram/symbol.h"

int AddExtraSymbol(GraphicObject* object, SymbolInstance* symbol);
int DetachSymbolFromObject(GraphicObject* object, SymbolInstance* symbol);
int ClearExtraSymbols(GraphicObject* object);
int MoveSymbolToObject(GraphicObject* object, SymbolInstance* symbol, SymbolInstance* graph);
SymbolInstance* GetObjectSymbolInGraph(GraphicObject* object, SymbolInstance* graph);
SymbolInstance* GetObjectSymbolInModel(GraphicObject* object, DiagramModel* model);
int IsObjectVisibleInModel(GraphicObject* object, DiagramModel* model);
// The object is freed only when the symbol is its main symbol; any other symbol is only
// unbound, so an object never outlives its record nor loses a symbol still drawn.
int ReleaseSymbolObject(GraphicObject* object, SymbolInstance* symbol);
void RemoveSymbolFromGraph(SymbolInstance* symbol);
void RemoveObjectSymbolsFromSubModel(GraphicObject* object, DiagramModel* subModel);
void DeleteObjectSymbols(GraphicObject* object);
int DeleteSymbolForUndo(SymbolInstance* symbol);

// What symbols ask of the model object they show. The model objects belong to the diagram
// model; until it exists a symbol's object has no class name or name, and removing or
// restoring it for an undo does nothing.
#pragma once

#include "diagram/symbol.h"

const char* GetObjectClassName(const GraphicObject* object);
// Null when the object has no name.
const char* GetObjectName(const GraphicObject* object);
int RemoveObjectWithUndo(SymbolInstance* symbol);
int RestoreRemovedObject(SymbolInstance* symbol);
// Releases an object removed for an undo, for good.
int FreeModelObject(GraphicObject* object);
void DetachSymbolFromObject(SymbolInstance* symbol);

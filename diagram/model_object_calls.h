// What symbols ask of the model object they show, in the forms the symbol code calls:
// thin forms of the object model's own operations (model_objects.h, object_symbols.h,
// object_names.h).
#pragma once

#include "diagram/symbol.h"

// The class name of the object; valid until the next call.
const char* GetObjectClassName(const GraphicObject* object);
// Null when the object has no name.
const char* GetObjectName(const GraphicObject* object);
int RemoveObjectWithUndo(SymbolInstance* symbol);
int RestoreRemovedObject(SymbolInstance* symbol);
// Unbinds the symbol from its object, which forgets the symbol too.
void DetachSymbolFromObject(SymbolInstance* symbol);

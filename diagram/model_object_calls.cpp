#include "diagram/model_object_calls.h"

#include "diagram/model_objects.h"
#include "diagram/object_names.h"
#include "diagram/object_symbols.h"
#include "foundation/object_pool.h"

const char* GetObjectClassName(const GraphicObject* object) {
    static char name[31];
    GetObjectClassName(object, name);
    return name;
}

const char* GetObjectName(const GraphicObject* object) {
    return object != nullptr ? object->name : nullptr;
}

int RemoveObjectWithUndo(SymbolInstance* symbol) {
    return symbol != nullptr ? RemoveObjectWithUndo(symbol->object) : 0;
}

int RestoreRemovedObject(SymbolInstance* symbol) {
    return symbol != nullptr ? RestoreRemovedObject(symbol->object) : 0;
}

void DetachSymbolFromObject(SymbolInstance* symbol) {
    if (symbol == nullptr)
        return;
    // An object freed with its whole model leaves its symbols' pointers behind.
    if (IsModelObjectHandleValid(symbol->object))
        DetachSymbolFromObject(symbol->object, symbol);
    symbol->object = nullptr;
    symbol->objectId = 0;
}

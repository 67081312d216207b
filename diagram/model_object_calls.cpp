/*
 * Gives fixed empty answers to the queries and the removal calls; only DetachSymbolFromObject has
 * an effect, clearing a symbol's object pointer and id together.
 */
#include "diagram/model_object_calls.h"

const char* GetObjectClassName(const GraphicObject*) {
    return "";
}

const char* GetObjectName(const GraphicObject*) {
    return nullptr;
}

int RemoveObjectWithUndo(SymbolInstance*) {
    return 0;
}

int RestoreRemovedObject(SymbolInstance*) {
    return 0;
}

int FreeModelObject(GraphicObject*) {
    return 0;
}

void DetachSymbolFromObject(SymbolInstance* symbol) {
    if (symbol != nullptr) {
        symbol->object = nullptr;
        symbol->objectId = 0;
    }
}

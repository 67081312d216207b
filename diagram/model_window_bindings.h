// Binding a graph editor window to its model beyond attaching it: the save question, finding
// a sub-model by name, and unbinding or deleting symbols together with their model objects.
#pragma once

#include "diagram/graph_editor.h"

struct GraphicObject;

// 6 Yes, 7 No, 2 Cancel. A sub-model window, or a model with nothing changed, answers 7
// without asking; saving on Yes is the caller's.
int AskSaveModelChanges(HWND window, GraphWindowDocument* document);
// The root's sub-model of exactly that name, else the model given.
DiagramModel* FindSubModelByName(DiagramModel* model, const char* name);
void UnbindSymbolObject(SymbolInstance* symbol);
// Delete slots for classes whose symbols stand for model objects.
int DeleteObjectSymbol(SymbolInstance* symbol);
int DeleteObjectLinkSymbol(SymbolInstance* link);
// subModelFlag on a sub-model: the object leaves that sub-model (deleteFlag: its list too)
// and its symbols there go. Otherwise deleteFlag frees the object, else its main symbol and
// its merged copies are deleted.
int DetachObjectFromSubModel(DiagramModel* model, int subModelFlag, GraphicObject* object, int deleteFlag);

// Sets of objects closed over links: a set keeps only links whose ends it holds, or gains
// the ends; and the links between its members join it. Sub-models take links whose ends
// they hold.
#pragma once

#include "diagram/diagram_model.h"

// A link whose end no longer exists is kept: only an end present elsewhere drops it.
int DropLinksWithMissingEnds(PointerList* list);
int AddLinkEndsToList(PointerList* list);
int AddLinksToObjectList(GraphicObject* object, PointerList* list, int classCount, const DWORD* classIds);
int CloseObjectListOverLinks(PointerList* list, int classCount, const DWORD* classIds, int addEnds);
int AddLinkToSubModelIfEndsIn(DiagramModel* subModel, GraphicObject* link);
int AddObjectLinksToSubModel(DiagramModel* subModel, GraphicObject* object);
int AddLinksToSubModel(DiagramModel* model);

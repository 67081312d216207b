// Names and codes of models and objects, their look-up within a model, and making them
// unique. Names compare with case and accents ignored; codes compare exactly.
#pragma once

#include "diagram/diagram_model.h"

int GetObjectName(const ModelObjectHead* object, char* buffer);
int GetObjectCode(const ModelObjectHead* object, char* buffer);
// At most 30 characters are kept.
int SetObjectName(ModelObjectHead* object, const char* text);
int SetObjectCode(ModelObjectHead* object, const char* text);
GraphicObject* FindDiagramObjectByName(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                       const char* name);
GraphicObject* FindDiagramObjectByCode(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                       const char* code);
GraphicObject* FindLinkObjectByCode(DiagramModel* model, DWORD classId, const GraphicObject* skip,
                                    const GraphicObject* endA, const GraphicObject* endB, const char* code);
// Appends 2, 3 ... in place of the text's end while another object of the class holds it:
// ENTITY_1 taken becomes ENTITY_12. 1 when something changed.
int MakeObjectNameAndCodeUnique(DiagramModel* model, GraphicObject* object, int nameToo);

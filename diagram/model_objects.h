// Model objects: the records behind symbols (an application's entities, relationships...),
// allocated from the pool of their class, numbered within their root model, linked to each
// other and deleted either at once or as deletion marks that tell the repository later.
//
// Both objects and diagram models begin with ModelObjectHead, itself the foundation's
// ObjectHeader, so the object lists' live scans and sorting work on them as they are:
// fileNumber is the object's id, id its second (dictionary) id, status its flags.
#pragma once

#include "diagram/object_classes.h"
#include "foundation/object_header.h"
#include "foundation/pointer_list.h"

struct DiagramModel;
struct SymbolInstance;

struct ModelObjectHead : ObjectHeader {
    DWORD kind;  // MODEL_OBJECT_KIND_*
    SHORT classIndex;
};

struct GraphicObject : ModelObjectHead {
    DWORD handle;         // in the class pool
    DiagramModel* model;  // the root model it was created in
    PointerList* links;   // link objects ending here; none before the first
    SymbolInstance* mainSymbol;
    PointerList* extraSymbols;  // its symbols in sub-model graphs
    DWORD endA;                 // link objects: pool handles of the ends, 0 for none, so that a freed
    DWORD endB;                 // end reads as missing
};

#define MODEL_OBJECT_KIND_PLAIN 1u
#define MODEL_OBJECT_KIND_LINK 2u
#define MODEL_OBJECT_KIND_MODEL 4u

#define MODEL_OBJECT_NEW 0x01u
#define MODEL_OBJECT_MODIFIED 0x02u
#define MODEL_OBJECT_DELETED 0x04u
#define MODEL_OBJECT_UNDOABLE 0x08u

// Ids of objects and models stay within 1..kMaxModelObjectId: a counter never wraps.
inline constexpr LONG kMaxModelObjectId = 2147483646;

GraphicObject* AllocModelObject(DWORD classId);
// 0 when the root model's last object id is used up.
int InitModelObject(DiagramModel* model, GraphicObject* object, DWORD classId);
int InitLinkObject(DiagramModel* model, GraphicObject* object, DWORD classId, GraphicObject* endA,
                   GraphicObject* endB);
GraphicObject* CreateModelObject(DiagramModel* model, DWORD classId);
GraphicObject* CreateLinkObject(DiagramModel* model, DWORD classId, GraphicObject* endA, GraphicObject* endB);
int CopyObjectNameAndTexts(ModelObjectHead* target, const ModelObjectHead* source);
GraphicObject* GraphicObjectFromHandle(DWORD handle);
int IsModelObjectHandleValid(const GraphicObject* object);
int FreeModelObject(GraphicObject* object);
int FreeModelObjectByHandle(DWORD handle);
// No unlinking: for freeing a whole model.
int FreePooledModelObject(GraphicObject* object);
void FreeObjectClassData(GraphicObject* object);
void FreeObjectLists(GraphicObject* object);
int DeleteModelObjectDefault(ModelObjectHead* object);
int CanFreeObjectAtOnce(const GraphicObject* object);
void MarkObjectNew(ModelObjectHead* object);
void MarkObjectModified(ModelObjectHead* object);
void MarkObjectDeleted(ModelObjectHead* object);
void ClearObjectNewFlag(ModelObjectHead* object);

// Links between objects.
int SetLinkEnds(GraphicObject* link, GraphicObject* endA, GraphicObject* endB);
int ClearLinkEnds(GraphicObject* link);
int AddLinkToObject(GraphicObject* object, GraphicObject* link);
int RemoveLinkFromObject(GraphicObject* object, GraphicObject* link);
int DeleteObjectLinks(GraphicObject* object);

// Removal that an undo can take back.
int RemoveObjectWithUndo(GraphicObject* object);
int RestoreRemovedObject(GraphicObject* object);

// Diagram models: the object model behind one diagram. A root model lists every object of
// its tree and its sub-models; a sub-model is a model whose parent is the root, with its own
// graph and its own list of member objects, which always also live in the root's list.
//
// Models and objects share their head (ModelObjectHead), so the name, code and class
// operations take either. Operations that take a this-level flag use the model's own list
// when it is set and the root's list otherwise.
#pragma once

#include "diagram/model_objects.h"
#include "foundation/date_time.h"

struct DiagramModel : ModelObjectHead {
    char title[41];  // first line of the title block
    char keptText1[11];
    DWORD projectId;
    char projectName[31];
    char projectCode[31];
    char label[81];
    char author[31];
    TimeValue created;
    TimeValue modified;
    DWORD keptWord1;
    char version[9];
    DiagramModel* parent;  // none for a root; the root for a sub-model
    SymbolInstance* graph;
    ULONG_PTR applicationData;
    LONG lastObjectId;
    PointerList objects;    // root: every object of the tree; sub-model: its members
    PointerList subModels;  // root only
    char keptText2[31];
    DWORD keptWords[4];
    DWORD access;
    DWORD subModelNumber;
    DWORD keptWord2;
};

// Model flags beyond those of objects.
#define DIAGRAM_MODEL_CHANGED 0x4000u   // since last saved
#define DIAGRAM_MODEL_EMPTYING 0x8000u  // deleted objects are freed at once, never marked

// Creation and release. 0 once the model counter is used up.
DiagramModel* CreateDiagramModel(ULONG_PTR applicationData, SIZE_T size, DWORD classId);
// An id outside 1..kMaxModelObjectId is refused: it could wrap the counter.
int SetDiagramModelId(DiagramModel* model, LONG id);
int AssignLoadedObjectId(DiagramModel* model, LONG* idField, LONG id);
void ClearDiagramModelContents(DiagramModel* model);
void ReleaseDiagramModel(DiagramModel* model);
int FreeDiagramModel(DiagramModel* model);
// A root frees every object of its list, deletion marks included.
int UnloadDiagramModel(DiagramModel* model);
void SetModelLoadingMode(int on);
int IsModelLoadingMode();

// Root and parent.
DiagramModel* GetRootDiagramModel(DiagramModel* model);
int IsRootDiagramModel(const DiagramModel* model);
int IsSubModelDiagram(const DiagramModel* model);
void SetParentDiagramModel(DiagramModel* model, DiagramModel* parent);
int HasSubModels(DiagramModel* model);

// The root list.
void BeginDiagramObjectScan(DiagramModel* model);
GraphicObject* NextDiagramObject(DiagramModel* model);
GraphicObject* PrevDiagramObject(DiagramModel* model);
GraphicObject* CurrentDiagramObject(DiagramModel* model);
GraphicObject* NextDiagramObjectOfClass(DiagramModel* model, DWORD classId);
GraphicObject* PrevDiagramObjectOfClass(DiagramModel* model, DWORD classId);
int PushDiagramObjectCursor(DiagramModel* model);
int PopDiagramObjectCursor(DiagramModel* model);
int SeekDiagramObject(DiagramModel* model, const GraphicObject* object);
LONG IndexOfDiagramObject(DiagramModel* model, const GraphicObject* object);
LONG CountDiagramObjects(DiagramModel* model);
int AddDiagramObject(DiagramModel* model, GraphicObject* object);
int InsertDiagramObjectAt(DiagramModel* model, LONG index, GraphicObject* object);
int InsertDiagramObjectBefore(DiagramModel* model, GraphicObject* reference, GraphicObject* object);
int InsertDiagramObjectAfter(DiagramModel* model, GraphicObject* reference, GraphicObject* object);
int RemoveDiagramObject(DiagramModel* model, GraphicObject* object);
int RemoveCurrentDiagramObject(DiagramModel* model);

// The own list or the root list.
void RewindModelObjects(DiagramModel* model, int thisLevel);
GraphicObject* NextModelObject(DiagramModel* model, int thisLevel);
GraphicObject* NextModelObjectOfClass(DiagramModel* model, DWORD classId, int thisLevel);
int PushModelObjectCursor(DiagramModel* model, int thisLevel);
int PopModelObjectCursor(DiagramModel* model, int thisLevel);
int RemoveObjectFromDiagram(DiagramModel* model, GraphicObject* object, int thisLevel);
int IsObjectInOwnList(DiagramModel* model, const GraphicObject* object);
int AddObjectToSubModel(DiagramModel* subModel, GraphicObject* object);
// New lists, which the caller destroys.
PointerList* ListModelObjectsOfClass(DiagramModel* model, DWORD classId, int thisLevel);
PointerList* ListModelObjectsOfClassSorted(DiagramModel* model, DWORD classId, int byName, int thisLevel);
PointerList* ListDiagramObjectsOfClass(DiagramModel* model, DWORD classId);
PointerList* ListDiagramObjectsOfClassSorted(DiagramModel* model, DWORD classId, int byName);
int KeepModelObjectsInList(DiagramModel* model, PointerList* list);
int DropDeletedObjectsFromList(DiagramModel* model, PointerList* list);

// The root's sub-models.
void BeginSubModelScan(DiagramModel* model);
DiagramModel* NextSubModel(DiagramModel* model);
int AddSubModelToRoot(DiagramModel* model, DiagramModel* subModel);
int RemoveSubModelFromRoot(DiagramModel* model, DiagramModel* subModel);
int RemoveCurrentSubModel(DiagramModel* model);
// Every sub-model, deletion marks included.
int FreeSubModels(DiagramModel* root);
// A stored sub-model stays as a deletion mark; a new one is freed.
int DeleteDiagramSubModel(DiagramModel* subModel);
int DeleteAllSubModels(DiagramModel* root);

// Modification.
void SetDiagramModified(DiagramModel* model, int on);
void SetDiagramTreeModified(DiagramModel* model, int on);
DWORD IsDiagramModified(const DiagramModel* model);
int IsDiagramTreeModified(DiagramModel* model);

namespace tq {

// The model counter back to 0 and loading mode off.
void ResetDiagramModelState();
LONG GetDiagramModelCounter();

}  // namespace tq

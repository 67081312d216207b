// The List of Objects dialogs: pick one object of a class of a model (200), several (204),
// a sub-model, or one of the objects linked to a parent object. The model goes in as the
// pending dialog parameter; the chosen object comes back there (GetDialogParam) and a
// multiple choice as the selected-object list, kept until the next list dialog.
#pragma once

#include "diagram/diagram_model.h"
#include "platform/windows.h"

INT_PTR CALLBACK ClassObjectListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SubModelListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChildObjectListDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
void CollectListSelection(HWND dialog, int listId);

// 1 OK, 0 Cancel (or nothing to show: no model, class 0). objects: shown instead of the
// model's objects; excluded: never shown. Both stay the caller's.
int RunClassObjectListDialog(HWND parent, DiagramModel* model, DWORD classId, UINT captionId, int multiple,
                             PointerList* objects, PointerList* excluded);
int ShowClassObjectList(HWND parent, DiagramModel* model, DWORD classId);
// More objects for a dialog's list: the objects of its rows are left out.
int PickMoreObjectsForList(HWND dialog, DiagramModel* model, DWORD classId, UINT captionId, int listId);
int RunChildObjectListDialog(HWND parent, DiagramModel* model, DWORD classId, GraphicObject* parentObject);
// The given objects, then the model's live sub-models.
int RunObjectListDialog(HWND parent, DiagramModel* model, UINT captionId, int multiple, PointerList* objects,
                        PointerList* excluded);
int ShowObjectListDialog(HWND parent, DiagramModel* model, UINT captionId, int multiple);

// The objects of the last multiple choice in list order, or null; the list stays ours.
PointerList* GetSelectedObjectList();
void FreeSelectedObjectList();

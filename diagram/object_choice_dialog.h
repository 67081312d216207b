// The Select Objects dialog (217): model objects of several classes moved between the
// available objects of one class and the chosen ones; optionally links keep their ends.
#pragma once

#include "diagram/model_objects.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

struct SelectObjectsRequest {
    PointerList* selected;  // the choice, in displayed order; none when empty
    UINT titleId;           // 0 keeps the template's caption
    int classCount;
    const DWORD* classIds;
    BOOL groupByClass;
    BOOL withLinkEnds;
    PointerList* source;
    PointerList* excluded;  // never offered nor returned; may be none
};

// *objects is read (its live objects are the first choice) and then replaced: after OK by a
// new list of the choice or none, after Cancel by none. The caller's old list is neither
// changed nor freed. 0 without classes or source, *objects untouched.
INT_PTR OpenSelectObjectsDialog(HWND owner, PointerList** objects, UINT titleId, int classCount,
                                const DWORD* classIds, BOOL groupByClass, BOOL withLinkEnds,
                                PointerList* source, PointerList* excluded);
INT_PTR CALLBACK SelectClassObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The steps of the dialog, on the request it runs for.
void FillAvailableObjects(HWND dialog, SelectObjectsRequest* request);
void FillSelectedObjects(HWND dialog, SelectObjectsRequest* request);
// With link ends, a link brings its ends and an object the links joining it to the choice.
void SelectAvailableObjectAt(HWND dialog, int index, SelectObjectsRequest* request);
// The object goes back to the available list only when its class is the one shown there.
void UnselectObjectAt(HWND dialog, int index, SelectObjectsRequest* request);
void SelectChosenAvailable(HWND dialog, SelectObjectsRequest* request);
void SelectAllAvailable(HWND dialog, SelectObjectsRequest* request);
void UnselectChosen(HWND dialog, SelectObjectsRequest* request);
void UnselectAll(HWND dialog, SelectObjectsRequest* request);
// With link ends: links an end of which left the choice leave it too.
void DropDanglingLinks(HWND dialog, SelectObjectsRequest* request);
void ShowFocusedObjectName(HWND dialog, SelectObjectsRequest* request);
BOOL CollectSelectedObjects(HWND dialog, SelectObjectsRequest* request);
BOOL IsSelectableObject(HWND dialog, GraphicObject* object, SelectObjectsRequest* request);
GraphicObject* GetAvailableObjectAt(HWND dialog, int index, SelectObjectsRequest* request);
// The class of the combo's selection; 0 when none.
DWORD GetChosenClassId(HWND dialog, SelectObjectsRequest* request);
BOOL AddAvailableRow(HWND dialog, RecordTable* table, GraphicObject* object);
BOOL AddSelectedRow(HWND dialog, RecordTable* table, GraphicObject* object);
// The code (or name); a link with only a first end is prefixed with that end's and ".".
void FormatObjectChoiceText(TableRecord* row, GraphicObject* object, int column);
void SelectListItem(HWND dialog, int listId, int index);
void UpdateSelectObjectsButtons(HWND dialog);

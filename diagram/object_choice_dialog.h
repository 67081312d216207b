// The Select Objects dialog (217): model objects of several classes moved between the
// available objects of one class and the chosen ones; optionally links keep their ends.
#pragma once

#include "diagram/model_objects.h"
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

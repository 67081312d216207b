// The Select Objects dialog (202): the objects of one class of a model, moved between an
// Available and a Selected list; the objects are told apart by their codes.
#pragma once

#include "diagram/diagram_model.h"
#include "platform/windows.h"

INT_PTR CALLBACK SelectObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// selected: the objects shown as Selected at first, a list this call takes over. The result
// is the selection afterwards: after OK a new list of the chosen objects in list order, or
// null when none was chosen (the given list is freed either way); after Cancel the given
// list. Nothing is shown for a null model or class 0: the given list comes back.
PointerList* RunSelectObjectsDialog(HWND parent, DiagramModel* model, DWORD classId, PointerList* selected);

// The project picker and the model picker: a list of the dictionary's projects, or of one
// project's models of a type, from which the run dialogs take a name, its code and its id.
#pragma once

#include "platform/win_types.h"

// Out arguments may be null; name and code hold 31 bytes. 1 when a project was chosen.
int PickProject(HWND window, LPSTR name, LPSTR code, LONG* id);
// 0 at once without a project name or type text; a type other than "CDM" or "PDM" lists
// the models of every class. 1 when a model was chosen.
int PickModel(HWND window, LPCSTR projectName, LPCSTR typeText, LPSTR name, LPSTR code, LONG* id);

INT_PTR CALLBACK ProjectPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModelPickerDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Parameters handed to dialogs: two pending values set just before a dialog opens, and a
// registry that keeps a window's two parameters while the dialog or control lives.
#pragma once

#include "platform/win_types.h"

// One registry entry; the parameters are pointer-sized, as they hold addresses.
struct WindowParamEntry {
    HWND window;
    LONG_PTR param1;
    LONG_PTR param2;
};

void SetDialogParam(LONG_PTR value);
void SetDialogParam2(LONG_PTR value);
LONG_PTR GetDialogParam();
LONG_PTR GetDialogParam2();

bool RegisterWindowParams(HWND window, LONG_PTR param1, LONG_PTR param2);
bool AttachDialogParams(HWND window);
bool AttachWindowParam(HWND window, LONG_PTR param1);
LONG_PTR FindWindowParam(HWND window, int which);
LONG_PTR GetWindowParam(HWND window);
LONG_PTR GetWindowParam2(HWND window);
int DetachWindowParams(HWND window);
void FreeWindowParams();

// The Define Text Editor dialog: whether descriptions and annotations are edited in this
// program or in an external editor, and the editors' names and command lines.
#pragma once

#include "platform/windows.h"

// 1 when the settings were stored, 0 when cancelled.
INT_PTR DefineTextEditor(HWND parent);
INT_PTR CALLBACK DefineTextEditorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The colour chooser: the standard colour dialog in the dialog look of the program, on
// library colours (0x00RRGGBB).
#pragma once

#include "platform/windows.h"

// 1 when a colour was chosen (stored in *color), 0 when cancelled or without a colour.
int ChooseColorDialog(HWND owner, DWORD* color);
UINT_PTR CALLBACK ChooseColorHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

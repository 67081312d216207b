// The three-dimensional dialog look: dialogs in the face colour with sunken frames around
// their fields, or flat, as the program INI option "Dlg3DLook" says.
#pragma once

#include "platform/windows.h"

int Start3DLook();
int Stop3DLook();
int Is3DLookOn();
int Set3DLook(int flag);

// Every dialog procedure of the program hands each message here first: true when the
// message was handled, the procedure then returning *result.
bool DialogPreFilter(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
int FrameDialogControls(HWND dialog, HDC dc);
BOOL FrameDialogControl(HWND child, LPARAM dc);

// Owner-drawn list items: the selection mark and the focus rectangle.
void DrawOwnerItemMark(const DRAWITEMSTRUCT* item, int inflate, int fill);
void DrawOwnerItemFocus(const DRAWITEMSTRUCT* item, int inflate);

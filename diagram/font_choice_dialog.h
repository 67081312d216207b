// The library's font chooser (dialog 20013): a face, a point size and a style picked with a
// sample drawn at once; the choice is left as the last chosen font (GetLastChosenFont).
#pragma once

#include "foundation/font_table.h"
#include "platform/windows.h"

// One chooser at a time: the descriptor is kept for the dialog's initialisation only. A null
// descriptor starts from the first face and size. 1 after OK (choice stored), 0 after Cancel
// or when the sample's window class cannot be registered.
INT_PTR OpenFontChoiceDialog(HWND owner, const FontDescriptor* descriptor);
INT_PTR CALLBACK FontChoiceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Offers *font in the chooser. 1 when a different font was chosen: it gets a reference, the
// old one is released when releaseOld is set, and *font is replaced. Otherwise 0 and *font and
// every reference stay as they were.
BOOL ChooseFontForHandle(HWND owner, HFONT* font, BOOL releaseOld);

// The faces of the active font list (printer's under WYSIWYG, else the screen's), in order.
void FillFontFaceList(HWND dialog, int listId);
// The face's sizes; a face unknown or without sizes leaves the list as it was.
void FillFontSizeList(HWND dialog, int listId, LPCSTR face);
void RefillFontSizeList(HWND dialog, int faceListId, int sizeListId);

// The sample: a text symbol in a graph of the dialog's view control.
void SetUpFontSample(HWND dialog, int viewId);
void UpdateFontSample(HWND dialog, int viewId);
void DeleteFontSample(HWND dialog, int viewId);

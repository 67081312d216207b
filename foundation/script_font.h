// The font of script texts, setting "ScriptFont" of the program's INI section (a face, the
// size doubled and style letters, "Courier New,20,N"), put on a dialog's edit.
#pragma once

#include "platform/windows.h"

// item 0 means the text edit 20022. The font comes from the font table with a reference for
// the control.
void SetScriptFontFromIni(HWND dialog, int item);
int ApplyScriptFont(HWND dialog, int item);
// Offers the item's font in the font chooser and keeps the choice in "ScriptFont"; 0 when
// cancelled or when no chooser is installed.
int ChooseScriptFont(HWND dialog, int item);

struct FontDescriptor;

namespace tq {

// The chooser lives with the diagram library, above this layer: it installs itself at start.
// 1 when a font was chosen (read with GetLastChosenFont).
using FontChooser = INT_PTR (*)(HWND owner, const FontDescriptor* start);
void SetFontChooser(FontChooser chooser);

}  // namespace tq

// Colours inside the library (0x00RRGGBB, converted to Windows' 0x00BBGGRR at each drawing
// call), their INI text form, and the display settings: colour or black and white, colour
// in exported pictures, and the back colour of new drawing contexts.
#pragma once

#include "platform/gdi/gdi_types.h"

DWORD ColorToColorRef(DWORD color);
DWORD ColorRefToColor(DWORD colorRef);
// "R G B", or a hexadecimal number after "0x" or "h", or one decimal number.
DWORD ParseColorText(LPCSTR text);
// "R G B"; `out` holds at least 12 characters.
int FormatColorText(LPSTR out, DWORD color);
int WriteColorSetting(LPCSTR key, DWORD color);
HPALETTE CopyPalette(HPALETTE palette);

void LoadDisplaySettings();
int GetDisplayColorMode();
void SetDisplayColorMode(int color);
int GetExportColorFlag();
int SetExportColorFlag(int flag);
void SetDisplayBackColor(DWORD color);

namespace tq {

// The back colour new drawing contexts start with.
DWORD DisplayBackColor();
// Back to the defaults, not loaded (tests).
void ResetDisplaySettings();

}  // namespace tq

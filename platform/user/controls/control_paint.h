// What the standard controls share when they paint: their font, the colours their parent
// chooses through WM_CTLCOLOR*, text with '&' mnemonics, and the classic 3-D edges.
#pragma once

#include "platform/win_types.h"

namespace tq {

// The control's WM_GETFONT font, else the system font.
HFONT ControlFont(HWND control);

// Asks the parent for the background brush (ctlColorMessage: WM_CTLCOLORBTN ...), with the
// DC in wParam. A parent answering 0 leaves the default colours, which are set on the DC
// and whose brush is returned: the face colour for buttons, statics and dialogs, the
// window colour for edits and list boxes.
HBRUSH PrepareControlColors(HWND control, HDC dc, UINT ctlColorMessage);

// Draws the control's text in rect (DrawText format flags); '&' underlines the next
// character unless noPrefix. Disabled text is drawn embossed in the grey of the face.
// Returns the rectangle the text took.
RECT DrawControlText(HWND control, HDC dc, const RECT& rect, UINT format, bool enabled, bool noPrefix);
// The rectangle the text would take (left and top kept).
void MeasureControlText(HWND control, HDC dc, RECT* rect, UINT format);

// Two-pixel classic edges: raised (buttons) and sunken (check boxes, fields).
void DrawRaisedEdge(HDC dc, const RECT& rect);
void DrawSunkenEdge(HDC dc, const RECT& rect);
// One-pixel etched line pair (group boxes, etched statics).
void DrawEtchedRect(HDC dc, const RECT& rect);

}  // namespace tq

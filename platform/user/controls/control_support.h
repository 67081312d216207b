// What the standard controls share: notifications to the parent, colours asked of the
// parent, the font and its character widths, the sunken frame and the window scroll bars
// drawn in the classic look.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace tq::controls {

// WM_COMMAND to `to` (the parent when null) with the control's id and the code.
void Notify(HWND control, WORD code, HWND to = nullptr);

// The brush the parent answers WM_CTLCOLOR* with, after the DC got the default colours;
// the default brush of the system colour `background` when the parent does not answer.
// `parent` stands in for the control's own parent (a combo box's list asks the combo's).
HBRUSH ControlColors(HWND control, HDC dc, UINT ctlColorMessage, int background, int text,
                     HWND parent = nullptr);

HFONT DefaultFont();

// Measures of a font, taken once per font and kept for the run.
struct FontMetrics {
    int height = 13;
    int ascent = 11;
    int averageWidth = 6;
    int widths[256] = {};
};
const FontMetrics& MetricsOf(HFONT font);

// A horizontal or vertical line of one pixel in a system colour.
void FillSys(HDC dc, int left, int top, int right, int bottom, int color);
// Two-pixel sunken (client edge) and raised (button) frames drawn inside rc.
void DrawSunkenEdge(HDC dc, const RECT& rc);
void DrawRaisedEdge(HDC dc, const RECT& rc);

// WM_PAINT of a control that paints its whole client area with `paint`.
LRESULT PaintWhole(HWND control, void (*paint)(HWND, HDC));
// WM_SETFONT and WM_GETFONT of a control that keeps its font in the window word at `slot`;
// a font set with the redraw flag repaints the control.
LRESULT FontMessage(HWND control, int slot, UINT msg, WPARAM wParam, LPARAM lParam);

// Draws the non-client part of a control at once (its border or client edge and its window
// scroll bars), for a change the frame shows outside painting; painting draws it anyway.
void PaintFrame(HWND hwnd);

// Where the window scroll bars of hwnd lie, in its window coordinates; false when absent.
bool WindowScrollBarRect(HWND hwnd, int bar, RECT* rc);
// A click on a window scroll bar (WM_NCLBUTTONDOWN with HTVSCROLL/HTHSCROLL): the window
// gets WM_VSCROLL/WM_HSCROLL as from a scroll bar; a thumb drag is followed by capture
// through HandleNcScrollDrag on the window's mouse messages.
bool HandleNcScrollClick(HWND hwnd, WPARAM hit, LPARAM screenPoint);
// True while a thumb drag of a window scroll bar runs; the mouse message is consumed.
bool HandleNcScrollDrag(HWND hwnd, UINT msg, LPARAM lParam);

}  // namespace tq::controls

namespace tq::controls {
// Mouse input reaches controls as client messages even over their frame: a button press
// outside the client area that lands on a window scroll bar is handled as a click on it.
bool HandleClickOutsideClient(HWND hwnd, LPARAM clientPoint);
}  // namespace tq::controls

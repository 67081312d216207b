// The non-client area of every window drawn in one place, in the classic look: the sizing
// or dialog frame or thin border, the caption bar with its close box, the menu bar, the
// client or static edge and the window scroll bars with the size box between them.
// DefWindowProc draws it on WM_NCPAINT, which BeginPaint sends before a window paints, so
// controls and dialogs draw only their client areas.
#pragma once

#include "platform/win_types.h"

namespace tq::user {

// Draws hwnd's non-client area through a window DC. `active` says which caption colour to
// use: 1 active, 0 inactive, -1 whether hwnd is the active window.
void PaintNonClient(HWND hwnd, int active = -1);

}  // namespace tq::user

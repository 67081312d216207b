// Moving what a window shows on the surface it paints into, for ScrollWindow: the pixels
// that stay on show are kept instead of painted again.
#pragma once

#include "platform/win_types.h"

namespace tq::gdi {

// Moves what `area` (client coordinates of `hwnd`) shows by (dx, dy), keeping inside the area.
// False, moving nothing, when part of the area is cut off by an ancestor's edge, so that what
// it shows is not all the window's own.
bool MoveClientPixels(HWND hwnd, const RECT& area, int dx, int dy);

}  // namespace tq::gdi

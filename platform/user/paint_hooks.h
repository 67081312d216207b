// The seam between the window manager and the drawing layer: platform/gdi fills this
// table at start-up so that painting gets real device contexts. Until then BeginPaint
// hands out a null HDC and the background is not drawn.
#pragma once

#include "platform/win_types.h"

namespace tq {

struct PaintHooks {
    // A DC on the client area of hwnd clipped to clip (client coordinates), or null.
    HDC (*beginPaintDC)(HWND hwnd, const RECT* clip) = nullptr;
    void (*endPaintDC)(HWND hwnd, HDC dc) = nullptr;
    // Fills rect with a class background brush (a brush handle, or a COLOR_* index + 1).
    void (*fillBackground)(HWND hwnd, HDC dc, HBRUSH brush, const RECT* rect) = nullptr;
    // Called when a window is destroyed, so its surface can go.
    void (*windowDestroyed)(HWND hwnd) = nullptr;
};

void SetPaintHooks(const PaintHooks& hooks);
const PaintHooks& GetPaintHooks();

}  // namespace tq

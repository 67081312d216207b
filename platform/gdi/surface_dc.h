// Device contexts over a surface someone else owns: the window manager hands out window
// and client DCs this way (the window's place in its top-level surface, clipped to what of
// it shows).
#pragma once

#include <cairo.h>

#include "platform/gdi/gdi_types.h"

namespace tq::gdi {

// `surface` must be a Cairo image surface; the DC keeps a reference to it. `origin` is where the
// DC's (0,0) lies in the surface, `visible` the drawable part in the DC's own coordinates.
HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, RECT visible, HWND hwnd);
// Releases a DC made by CreateSurfaceDC (DeleteDC does the same).
BOOL ReleaseSurfaceDC(HDC hdc);
// The window a surface DC was made for; null for any other DC.
HWND SurfaceDCWindow(HDC hdc);

}  // namespace tq::gdi

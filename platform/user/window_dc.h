// Window and client device contexts: every top-level window paints into a surface of its
// own; child windows draw into their part of it, clipped to their ancestors.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/gdi/gdi_types.h"

// A null window gives a display DC that measures like the screen and draws nowhere.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

namespace tq::gdi {

// Hands the window manager its painting DCs (BeginPaint/EndPaint, background erasing,
// surfaces dropped with their windows). Called once at start-up; GetDC calls it too.
void InstallPaintHooks();
// What a top-level window (or the window a child belongs to) shows, as a PNG file.
bool SaveWindowPng(HWND hwnd, const std::string& path);
// The surface a top-level window paints into, sized to its window rectangle (a new
// reference: the caller destroys it); null for anything but a live window.
cairo_surface_t* WindowSurface(HWND top);

}  // namespace tq::gdi

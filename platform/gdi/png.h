// Pictures of what was drawn, as PNG files: for tests and for looking at the program.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

namespace tq::gdi {

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path);
// The selected bitmap of a memory DC, or the visible part of a window's DC.
bool SaveDcPng(HDC hdc, const std::string& path);

}  // namespace tq::gdi

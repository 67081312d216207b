// A stand-in glyph for tests of buttons and bars whose bitmaps the resources do not have.
#pragma once

#include "platform/windows.h"

namespace tq::test {

// A 16 x 15 light grey bitmap with a block of `colour` in its middle; the caller deletes it.
inline HBITMAP MakeGlyph(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 15);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, 16, 15};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HBRUSH brush = CreateSolidBrush(colour);
    RECT mark{3, 3, 13, 12};
    FillRect(memory, &mark, brush);
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace tq::test

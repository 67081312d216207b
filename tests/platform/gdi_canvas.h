// A white 32-bit bitmap selected into a memory DC, for the drawing tests.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"

namespace tq::test {

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC was created with, kept so that the destructor can put it back.
    HGDIOBJ oldBitmap = nullptr;
    int width, height;

    // The bitmap is selected before painting, since a new memory DC holds only a 1x1 monochrome
    // one.
    Canvas(int w, int h, int bitsPixel = 32) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, bitsPixel, nullptr);
        oldBitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Canvas() {
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Copies would delete the same DC and bitmap twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Takes logical coordinates, so a mapping or origin set by the test shifts what is read,
    // unlike Pixels.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }

    // Every pixel, read through a fresh MM_TEXT view.
    std::vector<COLORREF> Pixels() const {
        // The caller's mapping and clipping come back at RestoreDC. The clip region is lifted
        // because GetPixel gives CLR_INVALID outside it. Pixel (x, y) ends up at index y * width +
        // x.
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SelectClipRgn(dc, nullptr);
        std::vector<COLORREF> out;
        out.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                out.push_back(GetPixel(dc, x, y));
        }
        RestoreDC(dc, saved);
        return out;
    }

    // The smallest rectangle holding every pixel that differs from `background`.
    RECT InkBox(COLORREF background) const {
        // Starts inside out so that the first differing pixel sets all four sides; right and
        // bottom are exclusive. A lone pixel at (2, 3) gives {2, 3, 3, 4}, and no difference
        // leaves {width, height, 0, 0}.
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (GetPixel(dc, x, y) == background)
                    continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        return box;
    }

    // A busy background so that every raster operation changes something.
    void Stripes() {
        const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(20, 40, 200), RGB(250, 250, 0),
                                   RGB(90, 90, 90)};
        // Stripes are 3 pixels wide and repeat every 15; the last may run past the edge, where the
        // bitmap cuts it off.
        for (int x = 0; x < width; x += 3) {
            HBRUSH b = CreateSolidBrush(colors[(x / 3) % 5]);
            RECT r{x, 0, x + 3, height};
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
    }
};

// A bitmap of one colour, the caller's to delete.
inline HBITMAP SolidBitmap(int w, int h, COLORREF color) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // Deselected before returning, as a bitmap can be in only one DC at a time and the caller may
    // want to select it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace tq::test

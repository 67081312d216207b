// Probes into what a window shows, for the tests that save its picture: the pixels of the
// top-level window's surface within a rectangle, so that a part that is not drawn fails.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/user/window_dc.h"
#include "platform/windows.h"

namespace tq::test {

class WindowPicture {
public:
    // What the window's top-level window shows now (paint it first).
    explicit WindowPicture(HWND window) {
        HWND root = GetAncestor(window, GA_ROOT);
        top_ = root != nullptr ? root : window;
        GetWindowRect(top_, &frame_);
        surface_ = gdi::WindowSurface(top_);
        if (surface_ != nullptr) {
            cairo_surface_flush(surface_);
        }
    }
    ~WindowPicture() {
        if (surface_ != nullptr) {
            cairo_surface_destroy(surface_);
        }
    }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    // The screen rectangle of a child (or of the window), `inset` pixels in from its edges:
    // inside a control's border, where its caption or content is drawn.
    static RECT Inside(HWND window, int inset = 0) {
        RECT r{};
        GetWindowRect(window, &r);
        InflateRect(&r, -inset, -inset);
        return r;
    }
    // The colour at a screen point; CLR_INVALID outside the picture.
    COLORREF At(int x, int y) const {
        x -= frame_.left;
        y -= frame_.top;
        if (surface_ == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_) ||
            y >= cairo_image_surface_get_height(surface_)) {
            return CLR_INVALID;
        }
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
        std::uint32_t argb = 0;
        std::memcpy(&argb, row + 4 * x, 4);
        return RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
    }
    // How many pixels of the screen rectangle have each colour.
    std::map<COLORREF, int> Colours(const RECT& screen) const {
        std::map<COLORREF, int> count;
        for (int y = screen.top; y < screen.bottom; ++y) {
            for (int x = screen.left; x < screen.right; ++x) {
                const COLORREF c = At(x, y);
                if (c != CLR_INVALID) {
                    ++count[c];
                }
            }
        }
        return count;
    }
    // The pixels of the rectangle that differ from its commonest colour, its background:
    // 0 when nothing but a background is drawn there.
    int Ink(const RECT& screen) const {
        int all = 0, most = 0;
        for (const auto& [colour, n] : Colours(screen)) {
            all += n;
            most = n > most ? n : most;
        }
        return all - most;
    }
    int Ink(HWND child, int inset = 2) const { return Ink(Inside(child, inset)); }
    // The dark pixels of the rectangle: text in the window colours, apart from light lines.
    int Dark(const RECT& screen) const {
        int dark = 0;
        for (const auto& [colour, n] : Colours(screen)) {
            if (GetRValue(colour) < 96 && GetGValue(colour) < 96 && GetBValue(colour) < 96) {
                dark += n;
            }
        }
        return dark;
    }
    // How many pixels of the rectangle have the colour.
    int Count(const RECT& screen, COLORREF colour) const {
        const auto count = Colours(screen);
        const auto found = count.find(colour);
        return found == count.end() ? 0 : found->second;
    }

    // The visible children of the dialog that have a caption and show no ink inside their
    // rectangle, as "id 'caption'": empty when every one is drawn.
    std::vector<std::string> Undrawn(HWND dialog) const {
        std::vector<std::string> undrawn;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char caption[256] = "";
            GetWindowText(child, caption, sizeof caption);
            if (IsWindowVisible(child) && caption[0] != '\0' && Ink(child, 4) == 0) {
                undrawn.push_back(std::to_string(GetDlgCtrlID(child)) + " '" + caption + "'");
            }
        }
        return undrawn;
    }
    // The lower half of a window's client area (inside its border and scroll bars): where a
    // list's rows go when it holds more than a few.
    static RECT LowerHalf(HWND window) {
        RECT r{};
        GetClientRect(window, &r);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        r.top = (r.top + r.bottom) / 2;
        return r;
    }

private:
    HWND top_ = nullptr;
    RECT frame_{};
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace tq::test

/*
 * Gives windows device contexts that draw into cairo image surfaces, one per top-level window,
 * created on demand and kept in a shared map until the window is destroyed. MakeWindowDc does the
 * central work: it finds the root window, computes the part of the window that shows, and opens a
 * context on the root's surface with that origin and clip. Getting a DC, painting and saving a PNG
 * all pass through it. Changed areas are reported to the presenter in surface coordinates.
 * SurfaceOf hands out a counted reference, which its user must drop.
 */
#include "platform/user/window_dc.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/drawing.h"
#include "platform/gdi/png.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface_dc.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"
#include "platform/user/window_pixels.h"

namespace tq::gdi {

namespace {

// The map owns one reference to each surface. The mutex guards the map and the swapping of its
// surfaces, not the drawing on them.
struct Surfaces {
    std::mutex mutex;
    std::map<HWND, cairo_surface_t*> byWindow;
    ~Surfaces() {
        for (auto& [hwnd, s] : byWindow)
            cairo_surface_destroy(s);
    }
};

Surfaces& All() {
    static Surfaces s;
    return s;
}

bool IsChildWindow(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD) != 0;
}

// The top-level window's surface, grown or shrunk with the window; what it showed is kept.
// Returns a new reference.
cairo_surface_t* SurfaceOf(HWND top) {
    RECT wr{};
    GetWindowRect(top, &wr);
    // At least 1 by 1, so a window with an empty rectangle still has a surface to draw on.
    const int w = std::max<int>(1, wr.right - wr.left), h = std::max<int>(1, wr.bottom - wr.top);
    Surfaces& all = All();
    std::lock_guard<std::mutex> lock(all.mutex);
    // A reference into the map: a new window gets a null entry here, and the assignment to slot
    // further down stores the surface.
    cairo_surface_t*& slot = all.byWindow[top];
    if (slot && cairo_image_surface_get_width(slot) == w && cairo_image_surface_get_height(slot) == h) {
        return cairo_surface_reference(slot);
    }
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(fresh);
    // White first, then the old picture at the top left. Growing from 100 to 120 pixels wide
    // leaves a white strip of 20 on the right; shrinking cuts the picture off.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (slot) {
        cairo_set_source_surface(cr, slot, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(slot);
    }
    cairo_destroy(cr);
    // The reference from creation goes to the map; the caller gets one of its own.
    slot = fresh;
    return cairo_surface_reference(slot);
}

// `area` in screen coordinates, cut down to the client areas of every ancestor.
void ClipToAncestors(HWND hwnd, RECT& area) {
    for (HWND w = hwnd; w && IsChildWindow(w);) {
        HWND parent = GetParent(w);
        if (!parent)
            break;
        RECT pc{};
        GetClientRect(parent, &pc);
        POINT o{0, 0};
        ClientToScreen(parent, &o);
        OffsetRect(&pc, o.x, o.y);
        // An empty intersection leaves the area empty, so there is nothing more to cut.
        if (!IntersectRect(&area, &area, &pc))
            return;
        w = parent;
    }
}

// A hidden child, or one inside a hidden child, shows nothing of its top-level window.
bool IsHiddenChild(HWND hwnd) {
    // Starts with the window itself and stops at the first one that is no child, so a hidden
    // top-level window does not count.
    for (HWND w = hwnd; w && IsChildWindow(w); w = GetParent(w)) {
        if ((static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_VISIBLE) == 0)
            return true;
    }
    return false;
}

// Works in screen coordinates and then shifts to the DC's own, whose origin is the client or the
// window corner. With the root at (100, 50) and a client origin at (130, 90), the DC starts at
// (30, 40) in the surface.
HDC MakeWindowDc(HWND hwnd, bool client) {
    if (!IsWindow(hwnd))
        return nullptr;
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top)
        top = hwnd;
    RECT topRect{};
    GetWindowRect(top, &topRect);
    RECT area{};
    POINT origin{0, 0};
    if (client) {
        GetClientRect(hwnd, &area);
        ClientToScreen(hwnd, &origin);
        OffsetRect(&area, origin.x, origin.y);
    } else {
        GetWindowRect(hwnd, &area);
        origin = POINT{area.left, area.top};
    }
    ClipToAncestors(hwnd, area);
    // Its drawing would land on what its parent shows there.
    if (IsHiddenChild(hwnd))
        area = RECT{origin.x, origin.y, origin.x, origin.y};
    OffsetRect(&area, -origin.x, -origin.y);
    cairo_surface_t* surface = SurfaceOf(top);
    const POINT inSurface{origin.x - topRect.left, origin.y - topRect.top};
    HDC dc = CreateSurfaceDC(surface, inSurface, area, hwnd);
    RECT drawn = area;
    OffsetRect(&drawn, inSurface.x, inSurface.y);
    // Damage is reported when the DC is made, before anything is drawn with it; ReleaseDC reports
    // it once more.
    tq::presenter::Damage(top, drawn);
    // Drops the reference SurfaceOf returned; the map still holds its own.
    cairo_surface_destroy(surface);
    return dc;
}

// The clip is in client coordinates; null leaves the whole visible client area open.
HDC BeginPaintDc(HWND hwnd, const RECT* clip) {
    HDC dc = MakeWindowDc(hwnd, true);
    if (dc && clip)
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    return dc;
}

void EndPaintDc(HWND, HDC dc) {
    ReleaseSurfaceDC(dc);
}

void FillBackground(HWND, HDC dc, HBRUSH brush, const RECT* rect) {
    FillRect(dc, rect, brush);
}

void WindowDestroyed(HWND hwnd) {
    Surfaces& all = All();
    std::lock_guard<std::mutex> lock(all.mutex);
    // A window that has no surface of its own, such as a child drawn into its root's, has no entry
    // and needs nothing.
    auto it = all.byWindow.find(hwnd);
    if (it == all.byWindow.end())
        return;
    cairo_surface_destroy(it->second);
    all.byWindow.erase(it);
}

}  // namespace

void InstallPaintHooks() {
    // GetDC and GetWindowDC call this each time, so the hooks must be set on the first call only.
    static std::once_flag once;
    std::call_once(once, [] {
        PaintHooks hooks;
        hooks.beginPaintDC = BeginPaintDc;
        hooks.endPaintDC = EndPaintDc;
        hooks.fillBackground = FillBackground;
        hooks.windowDestroyed = WindowDestroyed;
        SetPaintHooks(hooks);
    });
}

cairo_surface_t* WindowSurface(HWND top) {
    return IsWindow(top) ? SurfaceOf(top) : nullptr;
}

// Shifts the pixels of a client area by (dx, dy) within that area. Returns false, with nothing
// moved, if part of the area is cut off by an ancestor or lies outside the surface, since those
// pixels do not exist to be moved. The uncovered strip keeps its old pixels, so the caller has to
// repaint it.
bool MoveClientPixels(HWND hwnd, const RECT& area, int dx, int dy) {
    if (!IsWindow(hwnd))
        return false;
    HWND top = GetAncestor(hwnd, GA_ROOT) ? GetAncestor(hwnd, GA_ROOT) : hwnd;
    RECT topRect{};
    GetWindowRect(top, &topRect);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT from = area;
    OffsetRect(&from, origin.x, origin.y);
    RECT shown = from;
    ClipToAncestors(hwnd, shown);
    if (!EqualRect(&shown, &from))
        return false;
    OffsetRect(&from, -topRect.left, -topRect.top);
    cairo_surface_t* surface = SurfaceOf(top);
    const RECT bounds{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    RECT inside{};
    if (!IntersectRect(&inside, &from, &bounds) || !EqualRect(&inside, &from)) {
        cairo_surface_destroy(surface);
        return false;
    }
    RECT to = from, kept{};
    OffsetRect(&to, dx, dy);
    // Only what lands inside the area is copied. For rows 0 to 100 and dy = -10 the target is -10
    // to 90, so rows 0 to 89 are written, each from the row 10 below. A shift past the whole area
    // copies nothing and still succeeds.
    if (IntersectRect(&kept, &to, &from)) {
        // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // CAIRO_FORMAT_RGB24 uses 4 bytes per pixel.
        const size_t bytes = static_cast<size_t>(kept.right - kept.left) * 4;
        // Rows are taken in the order that never reads one already overwritten.
        const int first = dy > 0 ? kept.bottom - 1 : kept.top, last = dy > 0 ? kept.top - 1 : kept.bottom;
        for (int y = first; y != last; y += dy > 0 ? -1 : 1) {
            unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
            const unsigned char* source = data + static_cast<ptrdiff_t>(y - dy) * stride;
            // With dy = 0 source and target share a row and may overlap, which memcpy does not
            // allow.
            std::memmove(row + kept.left * 4, source + (kept.left - dx) * 4, bytes);
        }
        cairo_surface_mark_dirty(surface);
        tq::presenter::Damage(top, from);
    }
    cairo_surface_destroy(surface);
    return true;
}

// Saves the whole top-level window with its frame, even when given a child.
bool SaveWindowPng(HWND hwnd, const std::string& path) {
    if (!IsWindow(hwnd))
        return false;
    HDC dc = MakeWindowDc(GetAncestor(hwnd, GA_ROOT) ? GetAncestor(hwnd, GA_ROOT) : hwnd, false);
    if (!dc)
        return false;
    const bool ok = SaveDcPng(dc, path);
    ReleaseSurfaceDC(dc);
    return ok;
}

}  // namespace tq::gdi

using namespace tq::gdi;

HDC GetDC(HWND hwnd) {
    InstallPaintHooks();
    if (!hwnd) {
        // The screen: measuring works, drawing lands nowhere.
        static cairo_surface_t* nothing = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        // The empty clip rectangle keeps drawing out, and the one static surface serves every such
        // DC.
        return CreateSurfaceDC(nothing, POINT{0, 0}, RECT{0, 0, 0, 0}, nullptr);
    }
    HDC dc = MakeWindowDc(hwnd, true);
    if (dc != nullptr && (GetWindowLong(hwnd, GWL_STYLE) & WS_CLIPCHILDREN) != 0) {
        // Drawing of a window that clips its children never lands on them.
        for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsWindowVisible(child)) {
                RECT r{};
                GetWindowRect(child, &r);
                // The rectangle is treated as two points, and null as the source means screen
                // coordinates.
                MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
                ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
            }
        }
    }
    return dc;
}

HDC GetWindowDC(HWND hwnd) {
    InstallPaintHooks();
    if (!hwnd)
        return GetDC(nullptr);
    return MakeWindowDc(hwnd, false);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    // A context kept across messages (a rubber band's) draws after the display has taken
    // the damage of its creation: what it drew is damaged again now.
    if (hwnd != nullptr && IsWindow(hwnd)) {
        HWND top = GetAncestor(hwnd, GA_ROOT) ? GetAncestor(hwnd, GA_ROOT) : hwnd;
        RECT topRect{}, area{};
        GetWindowRect(top, &topRect);
        GetClientRect(hwnd, &area);
        // The whole client area is taken, in screen coordinates first and then relative to the
        // root's surface.
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
        OffsetRect(&area, -topRect.left, -topRect.top);
        tq::presenter::Damage(top, area);
    }
    return ReleaseSurfaceDC(hdc) ? 1 : 0;
}

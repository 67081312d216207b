#include "platform/gdi/color.h"

#include <array>
#include <mutex>

#include "platform/gdi/gdi_internal.h"

namespace tq::gdi {

namespace {

constexpr int kColorCount = COLOR_GRADIENTINACTIVECAPTION + 1;

constexpr std::array<COLORREF, kColorCount> kDefaults = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
};

struct SysColors {
    std::mutex mutex;
    std::array<COLORREF, kColorCount> colors = kDefaults;
    std::array<HGDIOBJ, kColorCount> brushes{};
};

SysColors& State() {
    static SysColors s;
    return s;
}

void Recolor(SysColors& s, int index) {
    if (!s.brushes[index])
        return;
    if (ObjPtr obj = FindObject(s.brushes[index], ObjKind::Brush))
        obj->brush.lbColor = s.colors[index];
}

}  // namespace

void ResetSysColors() {
    SysColors& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.colors = kDefaults;
    for (int i = 0; i < kColorCount; ++i)
        Recolor(s, i);
}

}  // namespace tq::gdi

using namespace tq::gdi;

DWORD GetSysColor(int index) {
    SysColors& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index < 0 || index >= kColorCount)
        return 0;
    return s.colors[index];
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indexes || !colors)))
        return FALSE;
    SysColors& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int i = 0; i < count; ++i) {
        if (indexes[i] < 0 || indexes[i] >= kColorCount)
            continue;
        s.colors[indexes[i]] = colors[i] & 0x00FFFFFFu;
        Recolor(s, indexes[i]);
    }
    return TRUE;
}

HBRUSH GetSysColorBrush(int index) {
    SysColors& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index < 0 || index >= kColorCount)
        return nullptr;
    if (!s.brushes[index]) {
        auto obj = std::make_shared<GdiObject>();
        obj->kind = ObjKind::Brush;
        obj->stock = true;
        obj->brush = LOGBRUSH{BS_SOLID, s.colors[index], 0};
        s.brushes[index] = AddObject(std::move(obj));
    }
    return s.brushes[index];
}

/*
 * Paints the parts that controls have in common, directly on a DC supplied by the caller. Fonts,
 * colours and text are fetched from the windows by message or API call at each use, so nothing is
 * cached between calls. Text drawing relies on the font and text colour already being in the DC,
 * so font selection and PrepareControlColors come before DrawControlText. The edge functions take
 * only a DC and a rectangle, and use system colours.
 */
#include "platform/user/controls/control_paint.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace tq {

HFONT ControlFont(HWND control) {
    // A control answers WM_GETFONT with null while it uses the system font, hence the fallback.
    auto font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HBRUSH PrepareControlColors(HWND control, HDC dc, UINT ctlColorMessage) {
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent != nullptr) {
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(control)));
    }
    // With a brush from the parent, the DC keeps whatever colours the parent set while handling
    // the message.
    if (brush != nullptr) {
        return brush;
    }
    const bool field = ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    // System colour brushes belong to the system, so callers must not delete the result.
    return GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

RECT DrawControlText(HWND control, HDC dc, const RECT& rect, UINT format, bool enabled, bool noPrefix) {
    int length = GetWindowTextLength(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // GetWindowText returns the count without the terminator, so the resize drops the extra byte
    // and any overestimate in length.
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), length + 1)));
    if (noPrefix) {
        format |= DT_NOPREFIX;
    }
    RECT measured = rect;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    // DT_CALCRECT keeps left/top; place the measured box as the alignment flags do.
    const int w = measured.right - measured.left;
    const int h = measured.bottom - measured.top;
    RECT taken = rect;
    if ((format & DT_CENTER) != 0) {
        // For rect 10..110 and w = 40, left is 10 + 60 / 2 = 40 and right becomes 80. Text wider
        // than rect gives a negative offset and overhangs both sides.
        taken.left = rect.left + (rect.right - rect.left - w) / 2;
    } else if ((format & DT_RIGHT) != 0) {
        taken.left = rect.right - w;
    }
    taken.right = taken.left + w;
    // DrawText honours DT_VCENTER and DT_BOTTOM only for single-line text, so other text stays at
    // the top.
    if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0) {
        taken.top = rect.top + (rect.bottom - rect.top - h) / 2;
    } else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) {
        taken.top = rect.bottom - h;
    }
    taken.bottom = taken.top + h;

    // An opaque background would let the grey pass below wipe out the highlight beneath it.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = rect;
    if (enabled) {
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    } else {
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        OffsetRect(&r, 1, 1);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        r = rect;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
    return taken;
}

void MeasureControlText(HWND control, HDC dc, RECT* rect, UINT format) {
    int length = GetWindowTextLength(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(control, text.data(), length + 1)));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), rect, format | DT_CALCRECT);
}

namespace {

void Lines(HDC dc, const RECT& r, int topLeftColor, int bottomRightColor) {
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(topLeftColor));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(bottomRightColor));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 2, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    // LineTo leaves out its end point, so the dark pen owns the bottom-left and top-right corners,
    // and the last line aims at top - 1 to reach the top row.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, r.top - 1);
    // A pen must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

}  // namespace

void DrawRaisedEdge(HDC dc, const RECT& rect) {
    Lines(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    Lines(dc, inner, COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

void DrawSunkenEdge(HDC dc, const RECT& rect) {
    Lines(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    Lines(dc, inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawEtchedRect(HDC dc, const RECT& rect) {
    RECT r = rect;
    // Leaves room for the shifted second frame: 0,0,100,50 gives frames 0,0,99,49 and 1,1,100,50,
    // both inside rect.
    r.right -= 1;
    r.bottom -= 1;
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    OffsetRect(&r, 1, 1);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

}  // namespace tq

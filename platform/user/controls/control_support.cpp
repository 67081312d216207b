/*
 * Gives controls their shared plumbing: notifications, colours asked of the parent, cached font
 * measures, two-pixel frames and mouse handling for scroll bars in a window's frame. Bar
 * rectangles are worked out in window coordinates and shifted to the screen for hit testing. A
 * press on the thumb starts a drag kept in one file-wide record, and the window must then pass its
 * mouse moves and button release to the drag handler, which turns them into scroll messages. A
 * press on another bar part sends its scroll message at once.
 */
#include "platform/user/controls/control_support.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/user/controls/scrollbar.h"
#include "platform/user/non_client_paint.h"
#include "platform/user/window_internal.h"

namespace tq::controls {

// With a null `to`, one call supplies both the receiver and the id, so they belong together.
// SendMessage returns only after the receiver has handled the command, and that handler may move
// or destroy the control.
void Notify(HWND control, WORD code, HWND to) {
    int id = 0;
    if (to == nullptr) {
        to = tq::user::NotifiedParent(control, &id);
    } else {
        id = GetDlgCtrlID(control);
    }
    if (to == nullptr)
        return;
    SendMessage(to, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(control));
}

// The defaults go into the DC before the parent is asked, so its handler can override either
// colour. They are set again after a null answer because the handler may have changed them first.
HBRUSH ControlColors(HWND control, HDC dc, UINT ctlColorMessage, int background, int text, HWND parent) {
    SetTextColor(dc, GetSysColor(text));
    SetBkColor(dc, GetSysColor(background));
    SetBkMode(dc, OPAQUE);
    if (parent == nullptr)
        parent = GetParent(control);
    if (parent != nullptr) {
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(
            parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        if (brush != nullptr)
            return brush;
        // A parent that does not answer leaves the defaults.
        SetTextColor(dc, GetSysColor(text));
        SetBkColor(dc, GetSysColor(background));
    }
    return GetSysColorBrush(background);
}

HFONT DefaultFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The key is the font's description, not its handle, so equal fonts share an entry and a reused
// handle cannot find old measures. Map nodes do not move and nothing is erased, so callers may
// keep the returned reference.
const FontMetrics& MetricsOf(HFONT font) {
    static std::map<std::string, FontMetrics> cache;
    if (font == nullptr)
        font = DefaultFont();
    // Zero-filled because the key covers every byte of the structure, including any that GetObject
    // leaves untouched.
    LOGFONT lf{};
    GetObject(font, sizeof lf, &lf);
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    FontMetrics m;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    // If this fails, the defaults in FontMetrics stand, and the width fallback below uses its
    // average of 6.
    if (GetTextMetrics(dc, &tm)) {
        m.height = tm.tmHeight > 0 ? tm.tmHeight : 13;
        m.ascent = tm.tmAscent;
        m.averageWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
    }
    if (!GetCharWidth32(dc, 0, 255, m.widths)) {
        for (int& w : m.widths)
            w = m.averageWidth;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return cache.emplace(std::move(key), m).first->second;
}

void FillSys(HDC dc, int left, int top, int right, int bottom, int color) {
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, GetSysColorBrush(color));
}

namespace {

// The top and left lines stop one pixel short, so the second colour owns the shared corners. In a
// 10 by 10 rectangle at 0,0 the top line covers x 0 to 8 and the bottom line x 0 to 9.
void Edge(HDC dc, const RECT& r, int topLeft, int bottomRight) {
    FillSys(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    FillSys(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    FillSys(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    FillSys(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

}  // namespace

void DrawSunkenEdge(HDC dc, const RECT& rc) {
    Edge(dc, rc, COLOR_3DSHADOW, COLOR_3DHILIGHT);
    RECT in = rc;
    InflateRect(&in, -1, -1);
    Edge(dc, in, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void DrawRaisedEdge(HDC dc, const RECT& rc) {
    Edge(dc, rc, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    RECT in = rc;
    InflateRect(&in, -1, -1);
    Edge(dc, in, COLOR_3DHILIGHT, COLOR_3DSHADOW);
}

bool WindowScrollBarRect(HWND hwnd, int bar, RECT* rc) {
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if ((style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) == 0)
        return false;
    RECT wr{}, client{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &client);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    // Moves the client rectangle into window coordinates. A window at 100,100 whose client origin
    // is at 102,102 shifts it by 2, so an 80 wide client ends at 82, where the vertical bar
    // starts.
    OffsetRect(&client, o.x - wr.left, o.y - wr.top);
    if (bar == SB_VERT) {
        *rc = RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    } else {
        *rc = RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    return true;
}

void PaintFrame(HWND hwnd) {
    tq::user::PaintNonClient(hwnd);
}

namespace {

struct NcDrag {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    int grab = 0;  // where on the thumb it was taken, along the bar
    int pos = 0;
};
// A null hwnd means no drag. One record serves all windows because only one can hold the mouse
// capture.
NcDrag g_drag;

// The bar's rectangle on the screen.
bool ScreenBarRect(HWND hwnd, int bar, RECT* rc) {
    if (!WindowScrollBarRect(hwnd, bar, rc))
        return false;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    OffsetRect(rc, wr.left, wr.top);
    return true;
}

void SendScroll(HWND hwnd, int bar, int code, int pos) {
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

}  // namespace

bool HandleNcScrollClick(HWND hwnd, WPARAM hit, LPARAM screenPoint) {
    const int bar = hit == HTVSCROLL ? SB_VERT : hit == HTHSCROLL ? SB_HORZ : -1;
    RECT rc{};
    if (bar < 0 || !ScreenBarRect(hwnd, bar, &rc) || !IsWindowEnabled(hwnd))
        return false;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    const POINT pt{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    const bool vertical = bar == SB_VERT;
    switch (ScrollHitTest(rc, vertical, si, pt)) {
        case ScrollPart::LineUp:
            SendScroll(hwnd, bar, SB_LINEUP, 0);
            break;
        case ScrollPart::LineDown:
            SendScroll(hwnd, bar, SB_LINEDOWN, 0);
            break;
        case ScrollPart::PageUp:
            SendScroll(hwnd, bar, SB_PAGEUP, 0);
            break;
        case ScrollPart::PageDown:
            SendScroll(hwnd, bar, SB_PAGEDOWN, 0);
            break;
        case ScrollPart::Thumb: {
            ScrollLayout l = LayoutScrollBar(rc, vertical, si);
            // The grab offset keeps the thumb from jumping to the pointer: a press 50 pixels along
            // the bar on a thumb starting at 40 stores 10.
            g_drag = NcDrag{hwnd, bar, (vertical ? pt.y - rc.top : pt.x - rc.left) - l.thumbStart, si.nPos};
            SetCapture(hwnd);
            return true;
        }
        case ScrollPart::None:
            return false;
    }
    // The scroll handler may have destroyed the window.
    if (IsWindow(hwnd))
        SendScroll(hwnd, bar, SB_ENDSCROLL, 0);
    return true;
}

bool HandleNcScrollDrag(HWND hwnd, UINT msg, LPARAM lParam) {
    if (g_drag.hwnd != hwnd || (msg != WM_MOUSEMOVE && msg != WM_LBUTTONUP))
        return false;
    // The capture went elsewhere before the release, so the drag ends here and the message goes on
    // to normal handling.
    if (GetCapture() != hwnd) {
        g_drag.hwnd = nullptr;
        return false;
    }
    RECT rc{};
    if (ScreenBarRect(hwnd, g_drag.bar, &rc)) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, g_drag.bar, &si);
        const bool vertical = g_drag.bar == SB_VERT;
        g_drag.pos =
            ScrollPosFromThumb(rc, vertical, si, (vertical ? pt.y - rc.top : pt.x - rc.left) - g_drag.grab);
    }
    // Copied because the messages sent below run window code that may change the shared record.
    const NcDrag drag = g_drag;
    if (msg == WM_MOUSEMOVE) {
        SendScroll(hwnd, drag.bar, SB_THUMBTRACK, drag.pos);
        return true;
    }
    g_drag.hwnd = nullptr;
    ReleaseCapture();
    SendScroll(hwnd, drag.bar, SB_THUMBPOSITION, drag.pos);
    if (IsWindow(hwnd))
        SendScroll(hwnd, drag.bar, SB_ENDSCROLL, 0);
    return true;
}

// True means the press is used up, even when it hits plain frame or the bar of a disabled window.
bool HandleClickOutsideClient(HWND hwnd, LPARAM clientPoint) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT pt{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    if (PtInRect(&client, pt))
        return false;
    ClientToScreen(hwnd, &pt);
    for (int bar : {SB_VERT, SB_HORZ}) {
        RECT rc{};
        if (ScreenBarRect(hwnd, bar, &rc) && PtInRect(&rc, pt)) {
            HandleNcScrollClick(hwnd, bar == SB_VERT ? HTVSCROLL : HTHSCROLL, MAKELPARAM(pt.x, pt.y));
            return true;
        }
    }
    return true;  // the frame itself: nothing to do
}

LRESULT PaintWhole(HWND control, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (dc != nullptr) {
        paint(control, dc);
    }
    EndPaint(control, &ps);
    return 0;
}

// Anything but WM_GETFONT is taken as WM_SETFONT, so callers must route only those two here. The
// handle is stored without taking ownership.
LRESULT FontMessage(HWND control, int slot, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETFONT) {
        return GetWindowLong(control, slot);
    }
    SetWindowLong(control, slot, static_cast<LONG_PTR>(wParam));
    if (LOWORD(lParam) != 0) {
        InvalidateRect(control, nullptr, TRUE);
    }
    return 0;
}

}  // namespace tq::controls

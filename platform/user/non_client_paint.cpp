// One painter for every window's frame, so that controls, dialogs and top-level windows
// look alike and a frame is never drawn by two pieces of code that could disagree.

#include "platform/user/non_client_paint.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/user/controls/control_paint.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/scrollbar.h"
#include "platform/user/menu_paint.h"
#include "platform/user/menu_tracking.h"
#include "platform/user/metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

namespace tq::user {
namespace {

// The width of the outer frame: the sizing frame, the dialog frame or the thin border.
int FrameWidth(DWORD style, DWORD exStyle) {
    // Only the border bits are passed on, so the caption and the client or static edge do not
    // count. The left inset stands for all four sides.
    return NonClientInsetsFor(style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER),
                              exStyle & WS_EX_DLGMODALFRAME, false)
        .left;
}

void PaintOuterFrame(HDC dc, int width, int height, int frame) {
    RECT outer{0, 0, width, height};
    if (frame == 1) {
        FrameRect(dc, &outer, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    }
    tq::DrawRaisedEdge(dc, outer);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // The raised edge takes the two outer pixels, and each ring fills one more: a frame of 4 gets
    // rings at 2 and 3, a frame of 2 gets none.
    for (int k = 2; k < frame; ++k) {
        RECT ring{k, k, width - k, height - k};
        FrameRect(dc, &ring, face);
    }
}

void PaintCloseBox(HDC dc, const RECT& bar) {
    const int barHeight = bar.bottom - bar.top;
    // For a bar 22 high the box is 20 wide and 18 high, and the cross is inset by 18 / 3 = 6.
    RECT box{bar.right - barHeight, bar.top + 2, bar.right - 2, bar.bottom - 2};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    tq::DrawRaisedEdge(dc, box);
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    const int inset = (box.bottom - box.top) / 3;
    MoveToEx(dc, box.left + inset, box.top + inset, nullptr);
    LineTo(dc, box.right - inset - 1, box.bottom - inset - 1);
    MoveToEx(dc, box.right - inset - 1, box.top + inset, nullptr);
    LineTo(dc, box.left + inset, box.bottom - inset - 1);
    // The pen has to be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintCaption(HWND hwnd, HDC dc, DWORD style, const RECT& bar, bool active) {
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The row just below bar, the last one of the caption height.
    RECT line{bar.left, bar.bottom, bar.right, bar.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    RECT text = bar;
    text.left += 4;
    // A bar of 6 pixels would leave a box only 2 high, so bars that low go without one.
    if ((style & WS_SYSMENU) != 0 && bar.bottom - bar.top > 6) {
        PaintCloseBox(dc, bar);
        // Ends the text 2 pixels short of the close box, so a long caption gets its ellipsis
        // there.
        text.right = bar.right - (bar.bottom - bar.top) - 2;
    }
    // 8 points in pixels, where the 36 rounds to nearest: at 96 dpi (768 + 36) / 72 = 11. The
    // minus sign asks for character height rather than cell height.
    HFONT font = CreateFont(-((8 * tq::ScreenDpi() + 36) / 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                            ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const int length = GetWindowTextLength(hwnd);
    // One byte extra for the terminator GetWindowText writes; the resize below drops it again.
    std::string caption(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(hwnd, caption.data(), length + 1);
    caption.resize(static_cast<size_t>(length));
    DrawText(dc, caption.c_str(), length, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void PaintScrollBars(HWND hwnd, HDC dc) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT v{}, h{};
    const bool hasV = tq::controls::WindowScrollBarRect(hwnd, SB_VERT, &v);
    const bool hasH = tq::controls::WindowScrollBarRect(hwnd, SB_HORZ, &h);
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (!(bar == SB_VERT ? hasV : hasH)) {
            continue;
        }
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &si);
        tq::DrawScrollBar(dc, bar == SB_VERT ? v : h, bar == SB_VERT, si, enabled, 0);
    }
    // With both bars present neither covers the corner below the vertical and right of the
    // horizontal one, so it is filled here.
    if (hasV && hasH) {
        tq::controls::FillSys(dc, v.left, h.top, v.right, h.bottom, COLOR_3DFACE);
    }
}

}  // namespace

void PaintNonClient(HWND hwnd, int active) {
    Window* w = Get(hwnd);
    if (w == nullptr || !IsWindowVisible(hwnd) || (w->style & WS_MINIMIZE) != 0) {
        return;
    }
    const DWORD style = w->style, exStyle = w->exStyle;
    // A window DC has its origin at the window's own corner, so only the size is needed, not the
    // screen position.
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const int frame = FrameWidth(style, exStyle);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; either alone is
    // just a frame.
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    const bool menu = IsTopLevel(w) && w->menu != nullptr;
    const bool edge = (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
    const bool scrolls = (style & (WS_VSCROLL | WS_HSCROLL)) != 0;
    // Leaves before a DC is taken when there is nothing to draw.
    if (frame == 0 && !caption && !menu && !edge && !scrolls) {
        return;
    }
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr) {
        return;
    }
    if (frame > 0) {
        PaintOuterFrame(dc, width, height, frame);
    }
    // top runs down past each band drawn. With a frame of 4, a caption of 23 and a menu of 20, the
    // bar covers rows 4 to 25, the line row 26, the menu starts at 27 and the inner area at 47.
    int top = frame;
    if (caption) {
        const int cy = GetSystemMetrics(SM_CYCAPTION);
        if (cy > 1) {
            const bool isActive = active < 0 ? GetActiveWindow() == hwnd : active != 0;
            PaintCaption(hwnd, dc, style, RECT{frame, frame, width - frame, frame + cy - 1}, isActive);
        }
        top += cy;
    }
    if (menu) {
        PaintMenuBar(hwnd, dc, MenuBarHotItem(hwnd));
        top += GetSystemMetrics(SM_CYMENU);
    }
    RECT inner{frame, top, width - frame, height - frame};
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) {
        tq::controls::DrawSunkenEdge(dc, inner);
        // Shrinks the area so that a static edge, if the window has both styles, is drawn inside
        // the client edge.
        InflateRect(&inner, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    }
    if ((exStyle & WS_EX_STATICEDGE) != 0) {
        // The dark top and left lines stop one pixel short, leaving the top right and bottom left
        // corners to the light lines.
        tq::controls::FillSys(dc, inner.left, inner.top, inner.right - 1, inner.top + 1, COLOR_3DSHADOW);
        tq::controls::FillSys(dc, inner.left, inner.top, inner.left + 1, inner.bottom - 1, COLOR_3DSHADOW);
        tq::controls::FillSys(dc, inner.left, inner.bottom - 1, inner.right, inner.bottom, COLOR_3DHILIGHT);
        tq::controls::FillSys(dc, inner.right - 1, inner.top, inner.right, inner.bottom, COLOR_3DHILIGHT);
    }
    if (scrolls) {
        PaintScrollBars(hwnd, dc);
    }
    ReleaseDC(hwnd, dc);
}

}  // namespace tq::user

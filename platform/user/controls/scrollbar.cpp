// Scroll bars: the drawing and hit testing every bar shares, window and control bars alike,
// then the scroll bar control itself. Geometry and hit testing are one set of functions over
// a rectangle, so a window's own bars and the control answer clicks the same way.

#include "platform/user/controls/scrollbar.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_state.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/edit.h"
#include "platform/user/user.h"

namespace tq {

namespace {

// The last position that still shows a full page: with nMin 0, nMax 99 and nPage 10 it is 99 - 9 =
// 90. Without a page it is nMax. The result is never below nMin, which std::clamp needs wherever
// this serves as its upper bound.
int MaxPos(const SCROLLINFO& si) {
    const int page = si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0;
    return std::max(si.nMin, si.nMax - page);
}

void Along(const RECT& rc, bool vertical, int* length, int* breadth) {
    *length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
    *breadth = vertical ? rc.right - rc.left : rc.bottom - rc.top;
}

// The 1-bit checker of the classic track, painted in highlight and face colours.
HBRUSH TrackBrush(HDC dc) {
    // Built on the first call and then shared by all bars, so no caller may delete it.
    static HBRUSH brush = [] {
        static const WORD bits[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH b = CreatePatternBrush(pattern);
        DeleteObject(pattern);
        return b;
    }();
    // A monochrome pattern takes its colours from the DC when it is painted, so they are set on
    // each call even though the brush is kept. They stay set in the DC afterwards.
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    return brush;
}

using Direction = ArrowDirection;

// A solid triangle of rows one pixel high, as the classic arrows are drawn.
void Arrow(HDC dc, const RECT& box, Direction d, int color, int offset) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    // A 16 by 16 box gives 4 rows, 1, 3, 5 and 7 pixels wide from the tip to the base; tiny boxes
    // still get 2 rows.
    const int size = std::max(2, std::min(w, h) / 4);  // rows of the triangle
    const int cx = box.left + w / 2 + offset, cy = box.top + h / 2 + offset;
    for (int i = 0; i < size; ++i) {
        switch (d) {
            case Direction::Up:
                controls::FillSys(dc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, color);
                break;
            case Direction::Down:
                // The tip is again row 0, but here it lies lowest and the wider rows are stacked
                // upwards from it.
                controls::FillSys(dc, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1, color);
                break;
            case Direction::Left:
                controls::FillSys(dc, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, color);
                break;
            case Direction::Right:
                controls::FillSys(dc, cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1, color);
                break;
        }
    }
}

// A pressed button loses its raised edge and its arrow moves one pixel right and down.
void Button(HDC dc, const RECT& box, Direction d, bool enabled, bool pressed) {
    FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
    if (pressed) {
        FrameRect(dc, &box, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
        controls::DrawRaisedEdge(dc, box);
    }
    const int shift = pressed ? 1 : 0;
    if (enabled) {
        Arrow(dc, box, d, COLOR_BTNTEXT, shift);
    } else {
        // The highlight copy goes first, one pixel off, and the shadow copy covers part of it;
        // this order gives the disabled arrow its engraved look.
        Arrow(dc, box, d, COLOR_3DHILIGHT, 1);
        Arrow(dc, box, d, COLOR_3DSHADOW, 0);
    }
}

}  // namespace

void DrawArrowButton(HDC dc, const RECT& rc, ArrowDirection direction, bool enabled, bool pressed) {
    Button(dc, rc, direction, enabled, pressed);
}

// Works in offsets along the bar, so one calculation serves both directions. Early returns leave
// thumbLength at 0, which the callers take as "nothing to drag". For example, a bar 200 long and
// 16 wide has arrows of 16 and a track from 16 to 184.
ScrollLayout LayoutScrollBar(const RECT& rc, bool vertical, const SCROLLINFO& info) {
    int length = 0, breadth = 0;
    Along(rc, vertical, &length, &breadth);
    ScrollLayout l;
    // A bar too short for two square arrows splits its length between them: length 20 and breadth
    // 16 give two arrows of 10 and no track.
    l.arrow = std::max(0, std::min(breadth, length / 2));
    l.trackStart = l.arrow;
    l.trackEnd = length - l.arrow;
    const int track = l.trackEnd - l.trackStart;
    // Computed in 64 bits, because a range spanning most of the int values would overflow an int.
    const long long range = static_cast<long long>(info.nMax) - info.nMin + 1;
    // A page that covers the whole range leaves nothing to scroll, while a page of 0 means that no
    // page size was given.
    const bool scrollable =
        info.nMax > info.nMin && (info.nPage == 0 || static_cast<long long>(info.nPage) < range);
    if (!scrollable || track <= 0)
        return l;
    int thumb = breadth;
    // The thumb takes the same share of the track as the page takes of the range, but at least 8
    // pixels to stay easy to grab. A track of 168 with page 10 of 100 gives 16.
    if (info.nPage > 0)
        thumb = static_cast<int>(std::max<long long>(8, track * static_cast<long long>(info.nPage) / range));
    // A thumb that fills the track could not move, so it is left out.
    if (thumb >= track)
        return l;
    const int maxPos = MaxPos(info);
    const int pos = std::clamp(info.nPos, info.nMin, maxPos);
    const long long span = static_cast<long long>(maxPos) - info.nMin;
    l.thumbLength = thumb;
    // Spreads the positions over the pixels the thumb can travel. With range 0 to 99, page 10 and
    // thumb 16, position 45 gives 16 + 152 * 45 / 90 = 92, and position 90 puts the thumb's end
    // exactly at 184.
    l.thumbStart =
        l.trackStart +
        (span > 0 ? static_cast<int>((track - thumb) * (pos - static_cast<long long>(info.nMin)) / span) : 0);
    return l;
}

// The checks run from the start of the bar to its end, and each relies on the earlier ones having
// failed, so their order matters.
ScrollPart ScrollHitTest(const RECT& rc, bool vertical, const SCROLLINFO& info, POINT pt) {
    if (!PtInRect(&rc, pt))
        return ScrollPart::None;
    const ScrollLayout l = LayoutScrollBar(rc, vertical, info);
    const int at = vertical ? pt.y - rc.top : pt.x - rc.left;
    if (at < l.trackStart)
        return ScrollPart::LineUp;
    if (at >= l.trackEnd)
        return ScrollPart::LineDown;
    // Without a thumb the track is dead, but the two arrow areas have already been answered above.
    if (l.thumbLength == 0)
        return ScrollPart::None;
    if (at < l.thumbStart)
        return ScrollPart::PageUp;
    if (at >= l.thumbStart + l.thumbLength)
        return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The inverse of the thumb placement in LayoutScrollBar, used while dragging.
int ScrollPosFromThumb(const RECT& rc, bool vertical, const SCROLLINFO& info, int thumbStart) {
    const ScrollLayout l = LayoutScrollBar(rc, vertical, info);
    const int free = l.trackEnd - l.trackStart - l.thumbLength;
    // Also keeps the division below from dividing by zero.
    if (l.thumbLength == 0 || free <= 0)
        return info.nMin;
    // A thumb dragged past either end counts as resting against that end.
    const int at = std::clamp(thumbStart, l.trackStart, l.trackStart + free) - l.trackStart;
    const long long span = static_cast<long long>(MaxPos(info)) - info.nMin;
    // Adding half the divisor rounds to the nearest position, so small steps are not lost. With
    // 152 free pixels and a span of 90, a thumb 76 pixels into the track gives (6840 + 76) / 152 =
    // 45, the position that placed it there.
    return info.nMin + static_cast<int>((at * span + free / 2) / free);
}

void DrawScrollBar(HDC dc, const RECT& rc, bool vertical, const SCROLLINFO& info, bool enabled,
                   UINT disabledArrows, ScrollPart pressed) {
    const ScrollLayout l = LayoutScrollBar(rc, vertical, info);
    // An enabled bar with nothing to scroll is drawn like a disabled one: both arrows grey and no
    // thumb.
    const bool active = enabled && l.thumbLength > 0;
    // Turns offsets along the bar into a rectangle, so the rest of the drawing need not care about
    // direction.
    auto span = [&](int from, int to) {
        return vertical ? RECT{rc.left, rc.top + from, rc.right, rc.top + to}
                        : RECT{rc.left + from, rc.top, rc.left + to, rc.bottom};
    };
    Button(dc, span(0, l.arrow), vertical ? Direction::Up : Direction::Left,
           active && (disabledArrows & ESB_DISABLE_LTUP) == 0, pressed == ScrollPart::LineUp);
    Button(dc, span(l.trackEnd, l.trackEnd + l.arrow), vertical ? Direction::Down : Direction::Right,
           active && (disabledArrows & ESB_DISABLE_RTDN) == 0, pressed == ScrollPart::LineDown);
    RECT track = span(l.trackStart, l.trackEnd);
    FillRect(dc, &track, TrackBrush(dc));
    // Darkens the part of the track being held, on top of the pattern just painted.
    if (pressed == ScrollPart::PageUp && l.thumbLength > 0) {
        RECT r = span(l.trackStart, l.thumbStart);
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    } else if (pressed == ScrollPart::PageDown && l.thumbLength > 0) {
        RECT r = span(l.thumbStart + l.thumbLength, l.trackEnd);
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (active) {
        RECT thumb = span(l.thumbStart, l.thumbStart + l.thumbLength);
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
        controls::DrawRaisedEdge(dc, thumb);
    }
}

// ---- the control ----

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
// A held part waits 400 ms before its first repeat and then repeats every 50 ms, so a short click
// scrolls just once.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

struct ScrollBarControl : controls::KeptState {
    // Minimum and maximum both start at 0, so a new control shows no thumb until it is given a
    // range.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    // The latest pointer position in client coordinates. The timer message carries none, so
    // OnTimer uses this to see whether the pointer is still on the held part.
    POINT lastMouse{0, 0};
    UINT disabledArrows = 0;
    // The part held by the mouse, or None; set on the press and cleared in OnLButtonUp.
    ScrollPart pressed = ScrollPart::None;
    // Distance from the thumb's leading edge to the pointer at the press; it has meaning only
    // while the thumb is held.
    int grab = 0;
};

using Hold = controls::StateHold<ScrollBarControl>;

bool IsVertical(HWND hwnd) {
    return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
}

RECT Bounds(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

// The message has room for only 16 bits of position, so 70000 arrives as 4464; a parent with
// larger ranges can read nTrackPos through SBM_GETSCROLLINFO. The call is synchronous, so the
// parent may change or even destroy the control before it returns.
void Send(HWND hwnd, int code, int pos) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    SendMessage(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

// The order is fixed: the page is limited by the new range, and the position by both.
void Apply(HWND hwnd, ScrollBarControl* s, const SCROLLINFO& in, BOOL redraw) {
    SCROLLINFO& si = s->info;
    if ((in.fMask & SIF_RANGE) != 0) {
        si.nMin = in.nMin;
        si.nMax = in.nMax;
    }
    if ((in.fMask & SIF_PAGE) != 0) {
        const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
        si.nPage = static_cast<UINT>(std::clamp<long long>(in.nPage, 0, std::max<long long>(range, 0)));
    }
    if ((in.fMask & SIF_POS) != 0)
        si.nPos = in.nPos;
    // Runs even when no position was passed, since a smaller range or larger page can strand the
    // old one: position 80 becomes 50 when the range shrinks to 0 to 50 without a page.
    si.nPos = std::clamp(si.nPos, si.nMin, MaxPos(si));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT OnPaint(ScrollBarControl* s, HWND hwnd) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr) {
        RECT rc = Bounds(hwnd);
        DrawScrollBar(dc, rc, IsVertical(hwnd), s->info, IsWindowEnabled(hwnd) != FALSE, s->disabledArrows,
                      s->pressed);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetPos(ScrollBarControl* s, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const int old = s->info.nPos;
    SCROLLINFO in{sizeof in, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
    Apply(hwnd, s, in, static_cast<BOOL>(lParam));
    return old;
}

LRESULT OnSetRange(ScrollBarControl* s, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Read before Apply, which may pull the position into the new range; the message answers with
    // the old one.
    const int old = s->info.nPos;
    SCROLLINFO in{sizeof in, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
    Apply(hwnd, s, in, msg == SBM_SETRANGEREDRAW);
    return old;
}

LRESULT OnGetRange(ScrollBarControl* s, WPARAM wParam, LPARAM lParam) {
    // Either pointer may be null when the caller wants only one of the limits.
    if (wParam != 0)
        *reinterpret_cast<LPINT>(wParam) = s->info.nMin;
    if (lParam != 0)
        *reinterpret_cast<LPINT>(lParam) = s->info.nMax;
    return 0;
}

LRESULT OnEnableArrows(ScrollBarControl* s, HWND hwnd, WPARAM wParam) {
    s->disabledArrows = static_cast<UINT>(wParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetScrollInfo(ScrollBarControl* s, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (lParam == 0)
        return s->info.nPos;
    Apply(hwnd, s, *reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    // This is the position after limiting, which can differ from the one asked for.
    return s->info.nPos;
}

LRESULT OnGetScrollInfo(ScrollBarControl* s, LPARAM lParam) {
    auto* out = reinterpret_cast<LPSCROLLINFO>(lParam);
    if (out == nullptr)
        return FALSE;
    // Only the fields named in the caller's mask are written; the others keep what the caller had
    // in them.
    if ((out->fMask & SIF_RANGE) != 0) {
        out->nMin = s->info.nMin;
        out->nMax = s->info.nMax;
    }
    if ((out->fMask & SIF_PAGE) != 0)
        out->nPage = s->info.nPage;
    if ((out->fMask & SIF_POS) != 0)
        out->nPos = s->info.nPos;
    if ((out->fMask & SIF_TRACKPOS) != 0)
        out->nTrackPos = s->info.nTrackPos;
    return TRUE;
}

LRESULT OnLButtonDown(ScrollBarControl* s, HWND hwnd, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT rc = Bounds(hwnd);
    const ScrollPart part = ScrollHitTest(rc, IsVertical(hwnd), s->info, pt);
    if (part == ScrollPart::None)
        return 0;
    if ((GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) != 0)
        SetFocus(hwnd);
    // SetFocus sends focus messages at once, and a handler may destroy this window, so the flag is
    // checked before going on.
    if (s->destroyed)
        return 0;
    // The press is recorded and the mouse captured before the parent hears of it, because its
    // handler runs inside Send and may send messages back.
    s->pressed = part;
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    s->lastMouse = pt;
    // The thumb follows mouse moves, so only arrows and page areas need the repeat timer.
    if (part != ScrollPart::Thumb)
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    switch (part) {
        case ScrollPart::LineUp:
            Send(hwnd, SB_LINEUP, 0);
            break;
        case ScrollPart::LineDown:
            Send(hwnd, SB_LINEDOWN, 0);
            break;
        case ScrollPart::PageUp:
            Send(hwnd, SB_PAGEUP, 0);
            break;
        case ScrollPart::PageDown:
            Send(hwnd, SB_PAGEDOWN, 0);
            break;
        case ScrollPart::Thumb: {
            const ScrollLayout l = LayoutScrollBar(rc, IsVertical(hwnd), s->info);
            // Client coordinates start at 0, so the pointer is already an offset along the bar. A
            // press at 100 on a thumb starting at 92 gives a grab of 8.
            s->grab = (IsVertical(hwnd) ? pt.y : pt.x) - l.thumbStart;
            // A thumb released without having moved then reports the position it already had.
            s->info.nTrackPos = s->info.nPos;
            break;
        }
        case ScrollPart::None:
            break;
    }
    return 0;
}

LRESULT OnTimer(ScrollBarControl* s, HWND hwnd, WPARAM wParam) {
    // A held arrow or page area repeats while the mouse stays on it.
    if (wParam != kRepeatTimer)
        return 0;
    // Stops the timer once the button is up or another window has taken the capture.
    if (s->pressed == ScrollPart::None || s->pressed == ScrollPart::Thumb || GetCapture() != hwnd) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
    }
    // Setting a timer under the same id replaces it, which switches from the long first delay to
    // the short one.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
    // Paging brings the thumb towards the pointer; once it gets there the hit is no longer the
    // held part and the scrolling pauses. The timer keeps running, so scrolling resumes if the
    // pointer returns to that part.
    if (ScrollHitTest(Bounds(hwnd), IsVertical(hwnd), s->info, s->lastMouse) != s->pressed)
        return 0;
    // Indexed by ScrollPart, so it must follow the order of that enum. The -1 entries stand for
    // None and Thumb, which were turned away above.
    static const int kCodes[] = {-1, SB_LINEUP, SB_PAGEUP, -1, SB_PAGEDOWN, SB_LINEDOWN};
    Send(hwnd, kCodes[static_cast<int>(s->pressed)], 0);
    return 0;
}

LRESULT OnMouseMove(ScrollBarControl* s, HWND hwnd, LPARAM lParam) {
    s->lastMouse = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (s->pressed == ScrollPart::Thumb && GetCapture() == hwnd) {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int start = (IsVertical(hwnd) ? pt.y : pt.x) - s->grab;
        // Only the tracking position changes. nPos, and with it the drawn thumb, stays put until
        // the parent answers SB_THUMBTRACK by setting a position.
        s->info.nTrackPos = ScrollPosFromThumb(Bounds(hwnd), IsVertical(hwnd), s->info, start);
        Send(hwnd, SB_THUMBTRACK, s->info.nTrackPos);
    }
    return 0;
}

LRESULT OnLButtonUp(ScrollBarControl* s, HWND hwnd, UINT msg) {
    if (s->pressed == ScrollPart::None)
        return 0;
    const ScrollPart was = s->pressed;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this function; that
    // nested call then finds None and returns, so the parent gets one set of final messages.
    s->pressed = ScrollPart::None;
    KillTimer(hwnd, kRepeatTimer);
    if (msg == WM_LBUTTONUP && GetCapture() == hwnd)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    if (was == ScrollPart::Thumb)
        Send(hwnd, SB_THUMBPOSITION, s->info.nTrackPos);
    // The parent may have destroyed the control while handling SB_THUMBPOSITION.
    if (IsWindow(hwnd))
        Send(hwnd, SB_ENDSCROLL, 0);
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM wParam) {
    // -1 means the key does not scroll; 0 will not do, because SB_LINEUP is 0.
    int code = -1;
    switch (wParam) {
        case VK_UP:
        case VK_LEFT:
            code = SB_LINEUP;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            code = SB_PAGEUP;
            break;
        case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
        case VK_HOME:
            code = SB_TOP;
            break;
        case VK_END:
            code = SB_BOTTOM;
            break;
        default:
            break;
    }
    if (code >= 0) {
        Send(hwnd, code, 0);
        if (IsWindow(hwnd))
            Send(hwnd, SB_ENDSCROLL, 0);
    }
    return 0;
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Hold hold(hwnd);
    ScrollBarControl* s = hold.get();
    // Messages can arrive before the state is attached or after it is detached, and those get
    // default handling. Past this point s is null only for WM_NCCREATE.
    if (s == nullptr && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            Hold::Attach(hwnd, new ScrollBarControl);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_NCDESTROY:
            Hold::Detach(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            // Claims the background as erased, since DrawScrollBar covers the whole client area
            // itself; erasing first would only flicker.
            return 1;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            return OnPaint(s, hwnd);
        case SBM_SETPOS:
            return OnSetPos(s, hwnd, wParam, lParam);
        case SBM_GETPOS:
            return s->info.nPos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW:
            return OnSetRange(s, hwnd, msg, wParam, lParam);
        case SBM_GETRANGE:
            return OnGetRange(s, wParam, lParam);
        case SBM_ENABLE_ARROWS:
            return OnEnableArrows(s, hwnd, wParam);
        case SBM_SETSCROLLINFO:
            return OnSetScrollInfo(s, hwnd, wParam, lParam);
        case SBM_GETSCROLLINFO:
            return OnGetScrollInfo(s, lParam);
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS, the second of two quick presses arrives as a double click. Treating it
        // as a press keeps fast clicking on an arrow from losing every other step.
        case WM_LBUTTONDBLCLK:
            return OnLButtonDown(s, hwnd, lParam);
        case WM_TIMER:
            return OnTimer(s, hwnd, wParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(s, hwnd, lParam);
        case WM_LBUTTONUP:
        // Losing the capture ends a press just as releasing the button does.
        case WM_CAPTURECHANGED:
            return OnLButtonUp(s, hwnd, msg);
        case WM_KEYDOWN:
            return OnKeyDown(hwnd, wParam);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBarClass() {
    WNDCLASS wc{};
    // The arrows, track and thumb all depend on the window's size, so a resize in either direction
    // repaints everything.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ScrollBarProc;
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kScrollBarClass;
    RegisterClass(&wc);
}

}  // namespace tq

/*
 * Keeps the range, page, position and arrow state of a window's two standard scroll bars, and
 * shows or hides the bars to match. SetScrollPos and SetScrollRange pack their values into a
 * SCROLLINFO and go through SetScrollInfo, where the position is held inside the range; the
 * getters read the stored state directly. For SB_CTL the handle is the control itself, and the
 * request goes to it as a message or, for visibility, through ShowWindow. Changing the frame or
 * repainting can run the window's own code, so the window must be looked up again by handle after
 * such a step.
 */
#include "platform/user/scroll.h"

#include <algorithm>

#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

// Anything but SB_HORZ counts as vertical, so SB_BOTH has to be dealt with before calling.
DWORD StyleBit(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// The highest position at which the last page still fits: range 0 to 99 with page 10 gives 99 - 9
// = 90. Page 0 gives max itself, and the result is never below min.
int MaxPos(const ScrollBarState& s) {
    int page = s.page > 0 ? static_cast<int>(s.page) - 1 : 0;
    return std::max(s.min, s.max - page);
}

// True when the frame changed, which the window hears of.
bool SetBarShown(Window* w, int bar, bool show) {
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(bar);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style) {
        return false;
    }
    w->style = style;
    FrameChanged(w);
    return true;
}

}  // namespace

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    SetBarShown(w, bar, show != FALSE);
    return TRUE;
}

// Applies range, page and position in that order, since each is limited by the ones before it.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    Window* w = Get(hwnd);
    if (w == nullptr || info == nullptr) {
        return 0;
    }
    if (bar == SB_CTL) {
        return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        return 0;
    }
    ScrollBarState& s = w->scroll[bar];
    if ((info->fMask & SIF_RANGE) != 0) {
        s.min = info->nMin;
        s.max = info->nMax;
    }
    if ((info->fMask & SIF_PAGE) != 0) {
        // A page cannot exceed the number of positions: in a range of 0 to 99, a page of 500
        // becomes 100, and the bar then counts as having nothing to scroll.
        s.page = std::min<UINT>(info->nPage, static_cast<UINT>(s.max - s.min + 1));
    }
    if ((info->fMask & SIF_POS) != 0) {
        s.pos = info->nPos;
    }
    // Done on every call, because a new range or page alone can strand the old position: with
    // range 0 to 99, position 95 drops to 90 once the page is 10.
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
    bool told = false;  // the window heard of a change and may be gone
    if ((info->fMask & (SIF_RANGE | SIF_PAGE)) != 0) {
        // An empty range hides the bar unless the caller asks to keep it, disabled.
        bool scrollable = s.max > s.min && (s.page == 0 || static_cast<int>(s.page) <= s.max - s.min);
        if ((info->fMask & SIF_DISABLENOSCROLL) != 0) {
            s.disabledArrows = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            told = SetBarShown(w, bar, true);
        } else {
            told = SetBarShown(w, bar, scrollable);
        }
    }
    if (redraw && (!told || (w = Get(hwnd)) != nullptr)) {
        // The bar is part of the frame, which every paint draws: the window paints again with
        // its client area left as it is.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INTERNALPAINT | RDW_NOCHILDREN);
        told = true;
    }
    // Read again after the window's code may have run, so the result includes a position it set
    // meanwhile.
    if (told) {
        w = Get(hwnd);
    }
    return w != nullptr ? w->scroll[bar].pos : 0;
}

// Fills just the fields fMask names; the others keep what the caller had in them.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    Window* w = Get(hwnd);
    if (w == nullptr || info == nullptr) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        return FALSE;
    }
    const ScrollBarState& s = w->scroll[bar];
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if ((info->fMask & SIF_PAGE) != 0) {
        info->nPage = s.page;
    }
    if ((info->fMask & SIF_POS) != 0) {
        info->nPos = s.pos;
    }
    if ((info->fMask & SIF_TRACKPOS) != 0) {
        info->nTrackPos = s.trackPos;
    }
    return TRUE;
}

// Returns the position from before the call, so it is read first. The new one is limited by
// SetScrollInfo: 200 is stored as 90 when 90 is the highest allowed.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (bar == SB_CTL) {
        return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        return 0;
    }
    int old = w->scroll[bar].pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (bar == SB_CTL) {
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    }
    return bar == SB_HORZ || bar == SB_VERT ? w->scroll[bar].pos : 0;
}

// The stored page size stays in force and the old position is pulled into the new range. Equal
// limits hide a standard bar.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    Window* w = Get(hwnd);
    if (w == nullptr || minPos == nullptr || maxPos == nullptr) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        return FALSE;
    }
    *minPos = w->scroll[bar].min;
    *maxPos = w->scroll[bar].max;
    return TRUE;
}

// For a standard bar this only records the flags; a later SetScrollInfo with SIF_DISABLENOSCROLL
// and a range or page overwrites them.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
        return TRUE;
    }
    if (bar == SB_BOTH) {
        w->scroll[SB_HORZ].disabledArrows = arrows;
        w->scroll[SB_VERT].disabledArrows = arrows;
    } else if (bar == SB_HORZ || bar == SB_VERT) {
        w->scroll[bar].disabledArrows = arrows;
    }
    return TRUE;
}

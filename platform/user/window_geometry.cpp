// Window geometry: frame insets, positions and sizes, z-order, showing, minimising and
// maximising, coordinate mapping and hit testing. Every move goes through SetWindowPos, so the
// position-changing messages and repainting follow from one place whatever the caller.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/presenter.h"
#include "platform/user/remote_window.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

namespace tq::user {

// Computes how far the client area lies inside the window on each side. The frame kinds exclude
// each other, with the thick frame first, while the client and static edges add to it. A
// thick-framed window with caption and menu thus has SM_CXFRAME on all sides and SM_CYCAPTION +
// SM_CYMENU more on top.
RECT NonClientInsetsFor(DWORD style, DWORD exStyle, bool hasMenu) {
    int frame = 0;
    if ((style & WS_THICKFRAME) != 0) {
        frame = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    } else if ((style & WS_BORDER) != 0) {
        frame = GetSystemMetrics(SM_CXBORDER);
    }
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) {
        frame += GetSystemMetrics(SM_CXEDGE);
    }
    if ((exStyle & WS_EX_STATICEDGE) != 0) {
        frame += GetSystemMetrics(SM_CXBORDER);
    }
    RECT in{frame, frame, frame, frame};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for
    // either would give a plain border a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        in.top += GetSystemMetrics(SM_CYCAPTION);
    }
    if (hasMenu && (style & WS_CHILD) == 0) {
        in.top += GetSystemMetrics(SM_CYMENU);
    }
    if ((style & WS_VSCROLL) != 0) {
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if ((style & WS_HSCROLL) != 0) {
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    }
    return in;
}

RECT NonClientInsets(const Window* w) {
    return NonClientInsetsFor(w->style, w->exStyle, w->menu != nullptr);
}

// The client area in the same coordinates as w->rect, that is, relative to the parent's client
// area. A minimised window has an empty one at its top left corner.
RECT ClientRectInParent(const Window* w) {
    if ((w->style & WS_MINIMIZE) != 0) {
        return RECT{w->rect.left, w->rect.top, w->rect.left, w->rect.top};
    }
    RECT in = NonClientInsets(w);
    RECT r{w->rect.left + in.left, w->rect.top + in.top, w->rect.right - in.right,
           w->rect.bottom - in.bottom};
    // Never inverted: a window 10 wide at 0 with insets of 8 on both sides has left 8 and right 2,
    // and right is raised to 8.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Adds up the client offsets from the window to the desktop, whose origin is (0, 0). With a
// parent's client area at (100, 50) and the window's own at (30, 40) inside it, the result is
// (130, 90).
POINT ClientOriginOnScreen(const Window* w) {
    if (w == nullptr || w == Desktop()) {
        return POINT{0, 0};
    }
    POINT base = ClientOriginOnScreen(w->parent);
    RECT c = ClientRectInParent(w);
    return POINT{base.x + c.left, base.y + c.top};
}

// Moves, sizes and restacks nothing; the call is made for the frame-changed flag, which has the
// whole window repainted when it is shown.
void FrameChanged(Window* w) {
    SetWindowPos(w->handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Stops at a hidden window, since nothing beneath it shows either.
void InvalidateSubtree(Window* w) {
    if ((w->style & WS_VISIBLE) == 0) {
        return;
    }
    InvalidateRect(w->handle, nullptr, TRUE);
    for (Window* c : w->children) {
        InvalidateSubtree(c);
    }
}

}  // namespace tq::user

using namespace tq::user;

namespace {

POINT WindowOriginOnScreen(const Window* w) {
    POINT base = ClientOriginOnScreen(w->parent);
    return POINT{base.x + w->rect.left, base.y + w->rect.top};
}

// The children vector is the z-order with the topmost window first. The window is taken out before
// its new place is sought, so the place is never computed around its old entry.
void MoveInZOrder(Window* w, HWND insertAfter) {
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(w);
        return;
    }
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // Topmost windows stay above the others.
        auto pos = siblings.begin();
        // A window that is not topmost goes in behind the run of topmost ones at the front.
        // SetWindowPos must therefore update the style bit before it restacks.
        if ((w->exStyle & WS_EX_TOPMOST) == 0) {
            while (pos != siblings.end() && ((*pos)->exStyle & WS_EX_TOPMOST) != 0) {
                ++pos;
            }
        }
        siblings.insert(pos, w);
        return;
    }
    Window* after = Get(insertAfter);
    auto it = std::find(siblings.begin(), siblings.end(), after);
    // A handle that is dead, not a sibling or the window itself is not found, and the window goes
    // to the front.
    siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, w);
}

// Windows a top-level window owns never lie beneath it: those that do come up just above it,
// in their order.
void LiftOwned(Window* w) {
    // With the order A, w, B, C and C owned by w, the result is A, C, w, B.
    auto& siblings = w->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), w);
    std::vector<Window*> lifted;
    for (auto it = at + 1; it != siblings.end(); ++it) {
        if (IsOwnedBy(*it, w)) {
            lifted.push_back(*it);
        }
    }
    if (lifted.empty()) {
        return;
    }
    std::erase_if(siblings,
                  [&](Window* s) { return std::find(lifted.begin(), lifted.end(), s) != lifted.end(); });
    // Erasing invalidated the earlier iterator, and the window may have a new index.
    at = std::find(siblings.begin(), siblings.end(), w);
    siblings.insert(at, lifted.begin(), lifted.end());
}

// Owners and the presenter matter only among the desktop's children; child windows are just
// reordered.
void Restack(Window* w, HWND insertAfter) {
    MoveInZOrder(w, insertAfter);
    if (w->parent == Desktop()) {
        LiftOwned(w);
        tq::presenter::StackChanged(w->handle);
    }
}

}  // namespace

namespace tq::user {

// Follows the chain of owners, so the owner of an owner counts too. A window is not taken for its
// own owner unless the chain leads back to it.
bool IsOwnedBy(const Window* w, const Window* owner) {
    for (const Window* o = w->owner; o != nullptr; o = o->owner) {
        if (o == owner) {
            return true;
        }
    }
    return false;
}

void BringToTopOfZOrder(Window* w) {
    if (!IsTopLevel(w)) {
        return;
    }
    // In place already: above it only the topmost band (for a window outside it) and what it
    // owns, and nothing it owns below it.
    const auto& siblings = w->parent->children;
    const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    const auto at = std::find(siblings.begin(), siblings.end(), w);
    const bool placed =
        at != siblings.end() &&
        std::all_of(siblings.begin(), at,
                    [w, topmost](const Window* s) {
                        return (!topmost && (s->exStyle & WS_EX_TOPMOST) != 0) || IsOwnedBy(s, w);
                    }) &&
        std::none_of(at + 1, siblings.end(), [w](const Window* s) { return IsOwnedBy(s, w); });
    // A window already in place is left alone, so the presenter is not told of a stack change that
    // changes nothing.
    if (!placed) {
        Restack(w, HWND_TOP);
    }
}

}  // namespace tq::user

// Runs in a fixed order: fill in the request, let the window alter it, apply rectangle, visibility
// and z-order, mark what must repaint, activate, then report. Message handlers can destroy the
// window, so its pointer is fetched again by handle after each call that may run them.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop()) {
        return FALSE;
    }
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // The present values replace the ignored arguments, so the message handlers see a complete
    // rectangle.
    if ((flags & SWP_NOMOVE) != 0) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    if ((flags & SWP_NOSENDCHANGING) == 0) {
        // The handler may rewrite wp in place. From here on wp.flags counts and not flags.
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if ((w = Get(hwnd)) == nullptr) {
            return FALSE;
        }
    }
    // Taken after the message, because its handler may itself have moved or changed the window.
    const RECT oldClient = ClientRectInParent(w);
    const RECT oldRect = w->rect;
    const bool wasShown = IsShown(w);
    w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // With either state bit set the rectangle is not recorded as the normal one, which Restore
    // reads back.
    if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0) {
        w->normalRect = w->rect;
    }
    if ((wp.flags & SWP_SHOWWINDOW) != 0) {
        w->style |= WS_VISIBLE;
    } else if ((wp.flags & SWP_HIDEWINDOW) != 0) {
        w->style &= ~WS_VISIBLE;
    }
    // The bit changes even when SWP_NOZORDER is given, and it must be right before Restack, which
    // reads it to find the topmost band.
    if (wp.hwndInsertAfter == HWND_TOPMOST) {
        w->exStyle |= WS_EX_TOPMOST;
    } else if (wp.hwndInsertAfter == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
    }
    if ((wp.flags & SWP_NOZORDER) == 0) {
        Restack(w, wp.hwndInsertAfter);
    }
    const RECT newClient = ClientRectInParent(w);
    const bool sized = (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
                       (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
    const bool moved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    // These two flags tell the WM_WINDOWPOSCHANGED handler what stayed the same. A frame change
    // leaves the size flag clear, so it is treated like a resize.
    if (!sized && (wp.flags & SWP_FRAMECHANGED) == 0) {
        wp.flags |= SWP_NOCLIENTSIZE;
    }
    if (!moved) {
        wp.flags |= SWP_NOCLIENTMOVE;
    }
    const bool shown = IsShown(w);
    // Nothing a child showed is kept to move with it: it paints again where it lands, and
    // its parent where it was.
    const bool childMoved = moved && w->parent != Desktop();
    // A top-level window that only moved is not repainted, because its surface moves with it.
    if (shown && (wp.flags & SWP_NOREDRAW) == 0 &&
        (sized || childMoved || !wasShown || (wp.flags & SWP_FRAMECHANGED) != 0)) {
        InvalidateSubtree(w);
    }
    if (wasShown && shown && (wp.flags & SWP_NOREDRAW) == 0 && (sized || childMoved) &&
        w->parent != Desktop()) {
        // The parent repaints the old place, where the child's picture would otherwise stay.
        InvalidateRect(w->parent->handle, &oldRect, TRUE);
    }
    if (wasShown && !shown && w->parent != Desktop()) {
        // A child that has just been hidden uncovers its parent.
        InvalidateRect(w->parent->handle, &w->rect, TRUE);
    }
    if ((wp.flags & SWP_NOACTIVATE) == 0 && IsTopLevel(w) && shown && (w->style & WS_DISABLED) == 0) {
        SetActiveWindow(hwnd);
        if ((w = Get(hwnd)) == nullptr) {
            return TRUE;
        }
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if ((w = Get(hwnd)) != nullptr && IsTopLevel(w)) {
        // Sent last, when the handlers have finished and the window is known to exist still.
        tq::presenter::WindowChanged(hwnd);
    }
    return TRUE;
}

// The null insertAfter has no effect, since the z-order is left alone.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

namespace {

// Minimised windows are parked here, far outside the screen, as Windows does.
constexpr int kIconicPos = -32000;

void Minimize(Window* w) {
    // The handle is kept because the focus change below can run handlers that destroy the window,
    // after which w must not be used.
    HWND h = w->handle;
    if ((w->style & WS_MINIMIZE) == 0) {
        if ((w->style & WS_MAXIMIZE) == 0) {
            w->normalRect = w->rect;
        }
        // Set before the SetWindowPos below, which would otherwise record the parking position as
        // the normal rectangle.
        w->style |= WS_MINIMIZE;
    }
    // Restoring goes back to maximized when the window was maximized before.
    w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
    w->style &= ~WS_MAXIMIZE;
    int cx = GetSystemMetrics(SM_CXMINIMIZED);
    int cy = GetSystemMetrics(SM_CYMINIMIZED);
    // A minimised window and its children must not go on receiving the keyboard.
    if (tq::user::FocusWindow() != nullptr && IsInSubtree(w, tq::user::FocusWindow())) {
        SetFocus(nullptr);
    }
    if (Get(h) != nullptr) {
        SetWindowPos(h, nullptr, kIconicPos, kIconicPos, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// A top-level window fills the screen and a child fills its parent's client area. The window is
// asked first and may choose another size and place.
void Maximize(Window* w) {
    HWND h = w->handle;
    if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) == 0) {
        w->normalRect = w->rect;
    }
    w->style &= ~WS_MINIMIZE;
    w->style |= WS_MAXIMIZE;
    RECT area = w->parent == Desktop()
                    ? RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                    : RECT{0, 0, 0, 0};
    if (w->parent != Desktop()) {
        GetClientRect(w->parent->handle, &area);
    }
    RECT in = NonClientInsets(w);
    MINMAXINFO mmi{};
    // Enlarged by the insets so that the client area, not the frame, fills the space. On a 1024 by
    // 768 screen with insets of 4 and a top of 24, the window is 1032 by 796 at (-4, -24), and its
    // client area covers exactly 1024 by 768.
    mmi.ptMaxSize = POINT{area.right + in.left + in.right, area.bottom + in.top + in.bottom};
    mmi.ptMaxPosition = POINT{-in.left, -in.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // Only the maximum size and position are read back; the tracking sizes are there for the
    // handler to see.
    SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (Get(h) != nullptr) {
        SetWindowPos(h, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// Returns false if the window refuses to open or is gone after being asked, and true otherwise,
// even when it was already in its normal state.
bool Restore(Window* w) {
    HWND h = w->handle;
    if ((w->style & WS_MINIMIZE) != 0) {
        if (!SendMessage(h, WM_QUERYOPEN, 0, 0) || (w = Get(h)) == nullptr) {
            return false;
        }
        w->style &= ~WS_MINIMIZE;
        // Reads and clears the flag in one step, so it serves for one restore only.
        if (std::exchange(w->restoreToMaximized, false)) {
            Maximize(w);
            return true;
        }
    } else if ((w->style & WS_MAXIMIZE) == 0) {
        return true;
    }
    // Cleared before SetWindowPos, so that the rectangle set there is recorded as the normal one
    // again.
    w->style &= ~WS_MAXIMIZE;
    RECT r = w->normalRect;
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

}  // namespace

// Returns whether the window was visible before, not whether the call worked. A remote window is
// handled by the remote call instead, and a negative command is refused for it.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    if (IsRemoteWindow(hwnd)) {
        return cmdShow >= 0 &&
                       CallRemoteWindow(hwnd, RemoteCall::Show, static_cast<std::uint64_t>(cmdShow)) != 0
                   ? TRUE
                   : FALSE;
    }
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop()) {
        return FALSE;
    }
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    if (cmdShow == SW_SHOWDEFAULT) {
        cmdShow = SW_SHOWNORMAL;
    }
    if (cmdShow == SW_HIDE) {
        // Already hidden: no message is sent and nothing changes.
        if (!wasVisible) {
            return FALSE;
        }
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if ((w = Get(hwnd)) == nullptr) {
            return wasVisible;
        }
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if ((w = Get(hwnd)) == nullptr) {
            return wasVisible;
        }
        // Activation moves on only after the window is hidden, and only when the active window is
        // this one or lies inside it.
        if (GetActiveWindow() != nullptr && IsInSubtree(w, GetActiveWindow())) {
            ActivateAnotherThan(w);
        }
        // Looked at again after the activation change, which may already have moved the focus or
        // destroyed the window.
        if (GetFocus() != nullptr && IsInSubtree(w, GetFocus()) && (w = Get(hwnd)) != nullptr) {
            SetFocus(nullptr);
        }
        return wasVisible;
    }
    if (!wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if ((w = Get(hwnd)) == nullptr) {
            return wasVisible;
        }
    }
    // Child windows are shown but not activated.
    bool activate = IsTopLevel(w);
    switch (cmdShow) {
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            activate = false;
            [[fallthrough]];
        case SW_SHOWMINIMIZED:
            // Set before the state change, so its SetWindowPos already treats the window as
            // visible.
            w->style |= WS_VISIBLE;
            Minimize(w);
            break;
        case SW_SHOWMAXIMIZED:
            w->style |= WS_VISIBLE;
            Maximize(w);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            w->style |= WS_VISIBLE;
            // The result is not needed: a window that refuses to open stays minimised but is still
            // shown.
            Restore(w);
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            activate = false;
            [[fallthrough]];
        default:
            break;
    }
    if ((w = Get(hwnd)) == nullptr) {
        return wasVisible;
    }
    if ((w->style & WS_VISIBLE) == 0 || !wasVisible) {
        // The cases above may have set the bit already. Clearing it makes SetWindowPos see a
        // hidden window become visible, so that it repaints the window with all its visible
        // children.
        w->style &= ~WS_VISIBLE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if ((w = Get(hwnd)) == nullptr) {
            return wasVisible;
        }
    }
    // Comes last, once the window is visible. A disabled window is shown without being activated.
    if (activate && (w->style & WS_DISABLED) == 0) {
        BringWindowToTop(hwnd);
        SetActiveWindow(hwnd);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        return CallRemoteWindow(hwnd, RemoteCall::IsVisible) != 0 ? TRUE : FALSE;
    }
    Window* w = Get(hwnd);
    // IsShown decides here, not the window's own WS_VISIBLE bit.
    return w != nullptr && IsShown(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        return CallRemoteWindow(hwnd, RemoteCall::IsIconic) != 0 ? TRUE : FALSE;
    }
    Window* w = Get(hwnd);
    return w != nullptr && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        return CallRemoteWindow(hwnd, RemoteCall::IsZoomed) != 0 ? TRUE : FALSE;
    }
    Window* w = Get(hwnd);
    return w != nullptr && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL OpenIcon(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        return CallRemoteWindow(hwnd, RemoteCall::OpenIcon) != 0 ? TRUE : FALSE;
    }
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    ShowWindow(hwnd, SW_RESTORE);
    // The outcome is read from the window, because it may have refused the request and stayed
    // minimised.
    return IsIconic(hwnd) ? FALSE : TRUE;
}

// Minimises the window and does not destroy it, as in Win32.
BOOL CloseWindow(HWND hwnd) {
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    ShowWindow(hwnd, SW_MINIMIZE);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    POINT o = WindowOriginOnScreen(w);
    // The desktop has no parent to add up from, so its rectangle starts at (0, 0) by definition.
    if (w == Desktop()) {
        o = POINT{0, 0};
    }
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    // Only the size is kept: a client rectangle starts at (0, 0) in its own coordinates.
    RECT c = ClientRectInParent(w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    // The offset is added, and ScreenToClient subtracts the same one, so the two undo each other.
    POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// Shifts all points by the distance between the two client origins; null stands for the screen.
// From an origin at (130, 90) to one at (100, 50) the shift is (30, 40), returned with 30 in the
// low word and 40 in the high word. A result of 0 can mean a dead window or no shift at all.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Window* f = from == nullptr ? Desktop() : Get(from);
    Window* t = to == nullptr ? Desktop() : Get(to);
    if (f == nullptr || t == nullptr) {
        return 0;
    }
    POINT of = ClientOriginOnScreen(f);
    POINT ot = ClientOriginOnScreen(t);
    int dx = of.x - ot.x;
    int dy = of.y - ot.y;
    // Null points are allowed: the shift is still returned.
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) {
        return FALSE;
    }
    // The scroll bar bits are masked out, as in Win32: a caller who wants scroll bars must add
    // their size. With insets of 4 and a top of 24, a client rectangle (0, 0, 200, 100) becomes
    // (-4, -24, 204, 104).
    RECT in = NonClientInsetsFor(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

namespace tq::user {

// Goes down one level per round, from w to the child under the point, and ends at a window where
// no child takes it. The point stays in screen coordinates throughout.
Window* DeepestAt(Window* w, POINT screen) {
    for (bool descended = true; descended;) {
        descended = false;
        // Children show only in their parent's client area: a point on its frame, caption or
        // menu bar is the parent's.
        if (w != Desktop()) {
            const POINT origin = ClientOriginOnScreen(w->parent);
            RECT client = ClientRectInParent(w);
            OffsetRect(&client, origin.x, origin.y);
            if (!PtInRect(&client, screen)) {
                return w;
            }
        }
        std::vector<HWND> children;  // a hit test may create or destroy windows
        for (const Window* c : w->children) {
            children.push_back(c->handle);
        }
        // Topmost first, so the first child that takes the point wins.
        for (HWND child : children) {
            Window* c = Get(child);
            RECT r{};
            if (c == nullptr || (c->style & WS_VISIBLE) == 0 || !GetWindowRect(child, &r) ||
                !PtInRect(&r, screen)) {
                continue;
            }
            // A disabled child is passed over, as Windows' hit test passes it: the point goes
            // on to the siblings beneath it (a frame drawn over controls, which is always
            // disabled, leaves their clicks to them), and to the parent when none is there.
            // A disabled top-level window is hit itself, never its children.
            if ((c->style & WS_DISABLED) != 0) {
                if ((c->style & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
                    continue;
                }
                return c;
            }
            // A group box or a plain label lies over the controls it frames: a point it lets
            // through goes to the windows beneath it.
            if ((c->style & WS_CHILD) != 0 &&
                SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) {
                continue;
            }
            if ((c = Get(child)) == nullptr) {
                return w;
            }
            // The search starts again among this child's own children.
            w = c;
            descended = true;
            break;
        }
    }
    return w;
}

}  // namespace tq::user

HWND WindowFromPoint(POINT point) {
    Window* hit = DeepestAt(Desktop(), point);
    // A point that meets only the desktop is reported as no window.
    return hit == Desktop() ? nullptr : hit->handle;
}

// Looks at direct children only and takes the point in the parent's client coordinates. Hidden and
// disabled children count too, unlike in WindowFromPoint.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = Get(parent);
    if (p == nullptr) {
        return nullptr;
    }
    RECT client{};
    GetClientRect(parent, &client);
    if (!PtInRect(&client, point)) {
        return nullptr;
    }
    for (Window* c : p->children) {
        // Child rectangles are relative to the parent's client area already, so the point needs no
        // conversion.
        if (PtInRect(&c->rect, point)) {
            return c->handle;
        }
    }
    // Inside the client area but on no child: the parent itself is the answer, while a point
    // outside gives null.
    return parent;
}

#include "platform/user/paint.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/region.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/remote_window.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"
#include "platform/user/window_pixels.h"

using namespace tq::user;

namespace tq {
namespace {
PaintHooks g_hooks;
}
void SetPaintHooks(const PaintHooks& hooks) {
    g_hooks = hooks;
}
const PaintHooks& GetPaintHooks() {
    return g_hooks;
}
}  // namespace tq

namespace tq::user {

bool NeedsPaint(const Window* w) {
    return !w->destroying && IsShown(w) && (!IsRectEmpty(&w->update) || w->internalPaint);
}

namespace {

HWND FirstToPaint(const Window* w, HWND filter) {
    for (const Window* c : w->children) {
        if ((c->style & WS_VISIBLE) == 0) {
            continue;
        }
        if (NeedsPaint(c) && (filter == nullptr || c->handle == filter || IsChild(filter, c->handle))) {
            return c->handle;
        }
        if (HWND h = FirstToPaint(c, filter)) {
            return h;
        }
    }
    return nullptr;
}

void AddToUpdate(Window* w, const RECT* rect, bool erase) {
    if (!IsShown(w)) {
        return;  // hidden windows are painted whole when they are shown
    }
    const RECT inParent = ClientRectInParent(w);
    const RECT client{0, 0, inParent.right - inParent.left, inParent.bottom - inParent.top};
    RECT area = client;
    if (rect != nullptr && !IntersectRect(&area, rect, &client)) {
        return;
    }
    // A window that changes many times between paints asks for what it already awaits.
    RECT& u = w->update;
    const bool covered = !IsRectEmpty(&u) && area.left >= u.left && area.top >= u.top &&
                         area.right <= u.right && area.bottom <= u.bottom;
    if (!covered) {
        UnionRect(&u, &u, &area);
    }
    if (erase) {
        w->updateErase = true;
    }
}

void RemoveFromUpdate(Window* w, const RECT* rect) {
    if (rect == nullptr) {
        SetRectEmpty(&w->update);
        w->updateErase = false;
        w->internalPaint = false;
        return;
    }
    RECT& u = w->update;
    // The update area is kept as a box: a validated band along one side shrinks it, a
    // covering rectangle empties it, anything else leaves it to be painted.
    if (rect->left <= u.left && rect->right >= u.right) {
        if (rect->top <= u.top && rect->bottom >= u.bottom) {
            SetRectEmpty(&u);
        } else if (rect->top <= u.top && rect->bottom > u.top) {
            u.top = rect->bottom;
        } else if (rect->bottom >= u.bottom && rect->top < u.bottom) {
            u.bottom = rect->top;
        }
    } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
        if (rect->left <= u.left && rect->right > u.left) {
            u.left = rect->right;
        } else if (rect->right >= u.right && rect->left < u.right) {
            u.right = rect->left;
        }
    }
    if (IsRectEmpty(&u)) {
        SetRectEmpty(&u);
        w->updateErase = false;
    }
}

void PaintNow(HWND hwnd, bool children) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return;
    }
    if (NeedsPaint(w)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        if ((w = Get(hwnd)) == nullptr) {
            return;
        }
    }
    if (children) {
        std::vector<HWND> kids;
        for (Window* c : w->children) {
            kids.push_back(c->handle);
        }
        for (HWND c : kids) {
            PaintNow(c, true);
        }
    }
}

void Redraw(Window* w, const RECT* rect, UINT flags) {
    if ((flags & RDW_INVALIDATE) != 0) {
        AddToUpdate(w, rect, (flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_INTERNALPAINT) != 0 && IsShown(w)) {
        w->internalPaint = true;
    }
    if ((flags & RDW_VALIDATE) != 0) {
        RemoveFromUpdate(w, rect);
    }
    if ((flags & RDW_NOERASE) != 0) {
        w->updateErase = false;
    }
    if ((flags & RDW_NOINTERNALPAINT) != 0) {
        w->internalPaint = false;
    }
    // A parent that does not clip its children paints over them, so they are redrawn with it.
    const bool withChildren = (flags & RDW_ALLCHILDREN) != 0 ||
                              ((flags & RDW_NOCHILDREN) == 0 && (w->style & WS_CLIPCHILDREN) == 0);
    if (!withChildren) {
        return;
    }
    for (Window* c : w->children) {
        if (rect == nullptr) {
            Redraw(c, nullptr, flags);
            continue;
        }
        RECT covered;
        if (!IntersectRect(&covered, rect, &c->rect)) {
            continue;
        }
        RECT inChild = *rect;
        MapWindowPoints(w->handle, c->handle, reinterpret_cast<POINT*>(&inChild), 2);
        Redraw(c, &inChild, flags);
        // Only the child's frame was covered: it paints again, its client area untouched.
        if ((flags & RDW_INVALIDATE) != 0 && IsShown(c) && IsRectEmpty(&c->update)) {
            c->internalPaint = true;
        }
    }
}

// What of a window's client area its painting may not touch: its visible children when it
// clips them, and the siblings above it when it clips those (client coordinates).
std::vector<RECT> ClippedOut(const Window* w) {
    std::vector<RECT> out;
    if ((w->style & WS_CLIPCHILDREN) != 0) {
        for (const Window* c : w->children) {
            if ((c->style & WS_VISIBLE) != 0) {
                out.push_back(c->rect);
            }
        }
    }
    if ((w->style & (WS_CLIPSIBLINGS | WS_CHILD)) == (WS_CLIPSIBLINGS | WS_CHILD) && w->parent != nullptr) {
        const RECT client = ClientRectInParent(w);
        for (const Window* s : w->parent->children) {
            if (s == w) {
                break;  // the rest lie below
            }
            if ((s->style & WS_VISIBLE) != 0) {
                RECT r = s->rect;
                OffsetRect(&r, -client.left, -client.top);
                out.push_back(r);
            }
        }
    }
    return out;
}

bool HasNonClientArea(const Window* w) {
    const RECT in = NonClientInsets(w);
    return in.left != 0 || in.top != 0 || in.right != 0 || in.bottom != 0;
}

}  // namespace

HWND FindWindowToPaint(HWND filter) {
    return FirstToPaint(Desktop(), filter);
}

}  // namespace tq::user

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Get(hwnd);
    if (w == nullptr || ps == nullptr) {
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    RECT client{};
    GetClientRect(hwnd, &client);
    IntersectRect(&ps->rcPaint, &w->update, &client);
    const bool erase = w->updateErase;
    SetRectEmpty(&w->update);
    w->updateErase = false;
    w->internalPaint = false;
    if (auto begin = tq::GetPaintHooks().beginPaintDC) {
        ps->hdc = begin(hwnd, &ps->rcPaint);
    }
    if (ps->hdc != nullptr) {
        for (const RECT& r : ClippedOut(w)) {
            ExcludeClipRect(ps->hdc, r.left, r.top, r.right, r.bottom);
        }
    }
    if (HasNonClientArea(w)) {
        // The frame is drawn with every paint, so it is never left stale by a change it
        // shows (scroll position, enabling, a parent painting over it).
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if (Get(hwnd) == nullptr) {
            return ps->hdc;
        }
    }
    ps->fErase = FALSE;
    if (erase) {
        // fErase tells the window the background still needs drawing.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    }
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps == nullptr) {
        return FALSE;
    }
    if (auto end = tq::GetPaintHooks().endPaintDC; end != nullptr && ps->hdc != nullptr) {
        end(hwnd, ps->hdc);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    const UINT flags = RDW_INVALIDATE | (erase != FALSE ? RDW_ERASE : 0u);
    if (hwnd == nullptr) {
        for (Window* c : Desktop()->children) {
            Redraw(c, nullptr, flags | RDW_ALLCHILDREN);
        }
        return TRUE;
    }
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    Redraw(w, rect, flags);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    RemoveFromUpdate(w, rect);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (tq::user::IsRemoteWindow(hwnd)) {
        return tq::user::CallRemoteWindow(hwnd, tq::user::RemoteCall::Update) != 0 ? TRUE : FALSE;
    }
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    PaintNow(hwnd, true);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    Window* w = hwnd == nullptr ? Desktop() : Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w == Desktop()) {
        for (Window* c : w->children) {
            Redraw(c, nullptr, flags | RDW_ALLCHILDREN);
        }
    } else {
        Redraw(w, rect, flags);
    }
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0) {
        bool children = (flags & RDW_NOCHILDREN) == 0;
        if (w == Desktop()) {
            std::vector<HWND> tops;
            for (Window* c : w->children) {
                tops.push_back(c->handle);
            }
            for (HWND h : tops) {
                PaintNow(h, true);
            }
        } else {
            PaintNow(w->handle, children);
        }
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (rect != nullptr) {
        *rect = IsRectEmpty(&w->update) ? RECT{0, 0, 0, 0} : w->update;
    }
    return IsRectEmpty(&w->update) ? FALSE : TRUE;
}

namespace {

// Moves the pixels of `area` (client coordinates) by (dx, dy) on the window's surface. False
// when what the area shows cannot be trusted to be the window's own: it is hidden, cut by an
// ancestor's edge, or holds a child.
bool MoveShownPixels(Window* w, const RECT& area, int dx, int dy) {
    if (!IsShown(w)) {
        return false;
    }
    for (const Window* c : w->children) {
        if ((c->style & WS_VISIBLE) != 0) {
            return false;
        }
    }
    return tq::gdi::MoveClientPixels(w->handle, area, dx, dy);
}

}  // namespace

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (scrollRect != nullptr) {
        // The pixels that stay in the area move; only the strips they uncover are painted.
        RECT client{}, area{};
        GetClientRect(hwnd, &client);
        if (!IntersectRect(&area, scrollRect, &client) ||
            (clipRect != nullptr && !IntersectRect(&area, &area, clipRect))) {
            return TRUE;
        }
        if (!MoveShownPixels(w, area, dx, dy)) {
            AddToUpdate(w, &area, true);
            return TRUE;
        }
        // What was still to be painted moved with the pixels.
        RECT pending{};
        if (IntersectRect(&pending, &w->update, &area)) {
            OffsetRect(&pending, dx, dy);
            AddToUpdate(w, &pending, true);
        }
        const RECT strips[] = {
            {area.left, area.top, area.right, std::min(area.bottom, area.top + std::max(0, dy))},
            {area.left, std::max(area.top, area.bottom + std::min(0, dy)), area.right, area.bottom},
            {area.left, area.top, std::min(area.right, area.left + std::max(0, dx)), area.bottom},
            {std::max(area.left, area.right + std::min(0, dx)), area.top, area.right, area.bottom},
        };
        for (const RECT& strip : strips) {
            RECT inside{};
            if (IntersectRect(&inside, &strip, &area)) {
                AddToUpdate(w, &inside, true);
            }
        }
        return TRUE;
    }
    std::vector<HWND> kids;
    for (Window* c : w->children) {
        kids.push_back(c->handle);
    }
    for (HWND c : kids) {
        if (Window* cw = Get(c)) {
            RECT r = cw->rect;
            SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The children moved: the whole client area is drawn again.
    if ((w = Get(hwnd)) != nullptr) {
        AddToUpdate(w, nullptr, true);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND) {
    return TRUE;
}

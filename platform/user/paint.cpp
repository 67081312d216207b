#include "platform/user/paint.h"

#include "platform/user/message_queue.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace tq {
namespace {
PaintHooks g_hooks;
}
void SetPaintHooks(const PaintHooks& hooks) { g_hooks = hooks; }
const PaintHooks& GetPaintHooks() { return g_hooks; }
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
    RECT client{};
    GetClientRect(w->handle, &client);
    RECT area = client;
    if (rect != nullptr && !IntersectRect(&area, rect, &client)) {
        return;
    }
    UnionRect(&w->update, &w->update, &area);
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

void Redraw(Window* w, const RECT* rect, UINT flags, bool top) {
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
    bool withChildren = (flags & RDW_ALLCHILDREN) != 0 ||
                        ((flags & RDW_NOCHILDREN) == 0 && ((w->style & WS_CLIPCHILDREN) == 0 || !top));
    if (!withChildren) {
        return;
    }
    for (Window* c : w->children) {
        if (rect == nullptr) {
            Redraw(c, nullptr, flags, false);
            continue;
        }
        RECT inChild = *rect;
        MapWindowPoints(w->handle, c->handle, reinterpret_cast<POINT*>(&inChild), 2);
        Redraw(c, &inChild, flags, false);
    }
}

}  // namespace

HWND FindWindowToPaint(HWND filter) { return FirstToPaint(Desktop(), filter); }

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
    if (hwnd == nullptr) {
        for (Window* c : Desktop()->children) {
            AddToUpdate(c, nullptr, erase != FALSE);
        }
        return TRUE;
    }
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    AddToUpdate(w, rect, erase != FALSE);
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
            Redraw(c, nullptr, flags | RDW_ALLCHILDREN, true);
        }
    } else {
        Redraw(w, rect, flags, true);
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

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT*) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (scrollRect == nullptr) {
        std::vector<HWND> kids;
        for (Window* c : w->children) {
            kids.push_back(c->handle);
        }
        for (HWND c : kids) {
            if (Window* cw = Get(c)) {
                RECT r = cw->rect;
                SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    // Nothing is kept on screen to move, so the whole area is drawn again.
    if ((w = Get(hwnd)) != nullptr) {
        AddToUpdate(w, scrollRect, true);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// Windows and their tree: creation, destruction, window data, properties, tree walks, text,
// enabling, focus and activation. Windows live in handle slots, so a destroyed window's
// handle is refused at once; destruction marks the whole subtree first and frees it after
// every window has heard it is going, so no handler meets a half-freed child.

#include "platform/user/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/handles.h"
#include "platform/kernel/out_of_memory.h"
#include "platform/kernel/system.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/presenter.h"
#include "platform/user/remote_window.h"
#include "platform/user/window_internal.h"

namespace tq::user {
namespace {

// Windows live in their handles' slots: a destroyed window's handle is refused at once.
constexpr tq::kernel::HandleTable<Window> kWindows(tq::kernel::HandleKind::Window);

// The table's shared pointer keeps the window alive from here on. The handle is also stored in the
// window, and is null when the table could not take it.
HWND AddWindow(std::shared_ptr<Window> w) {
    w->handle = reinterpret_cast<HWND>(kWindows.Add(w));
    return w->handle;
}

// The one record of focus, activation and capture. These are handles, not pointers, so a value
// left over from a destroyed window fails in Get instead of leading to freed memory.
struct WindowTable {
    Window* desktop = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    int defaultPosCount = 0;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorTlwWithWsChild = 1406;
constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorInvalidIndex = 1413;

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void SetLastErrorCode(DWORD code) {
    SetLastError(code);
}

// Sending a message can destroy any window, so a Window* held across SendMessage has to be fetched
// again here before it is used.
Window* Get(HWND hwnd) {
    return kWindows.Get(hwnd);
}

Window* GetOrFail(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        SetLastErrorCode(kErrorInvalidWindowHandle);
    }
    return w;
}

// Built on first use. The desktop has no parent, and that null ends the walks up the tree.
Window* Desktop() {
    auto& t = Table();
    if (t.desktop == nullptr) {
        auto w = std::make_shared<Window>();
        w->cls = std::make_shared<WindowClass>();
        w->cls->name = "#32769";
        w->cls->proc = DesktopProc;
        w->proc = DesktopProc;
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        w->rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Taken before the shared pointer is moved into the table on the next line.
        t.desktop = w.get();
        AddWindow(std::move(w));
    }
    return t.desktop;
}

// Goes by the parent link, not by WS_CHILD: a window that SetParent moved to the desktop counts,
// the desktop itself does not.
bool IsTopLevel(const Window* w) {
    return w != nullptr && w->parent == Desktop();
}

// Every window on the way up must have WS_VISIBLE, and the walk must end at the desktop. The
// desktop itself passes; null does not.
bool IsShown(const Window* w) {
    for (const Window* desktop = Desktop(); w != nullptr && w != desktop; w = w->parent) {
        if ((w->style & WS_VISIBLE) == 0) {
            return false;
        }
    }
    return w != nullptr;
}

// The same walk for WS_DISABLED: a disabled parent shuts its children off even though their own
// bit is clear.
bool AcceptsInput(const Window* w) {
    for (const Window* desktop = Desktop(); w != nullptr && w != desktop; w = w->parent) {
        if ((w->style & WS_DISABLED) != 0) {
            return false;
        }
    }
    return w != nullptr;
}

// Climbs from hwnd, and root counts as part of its own subtree; SetParent relies on that to refuse
// a window as its own parent.
bool IsInSubtree(const Window* root, HWND hwnd) {
    for (Window* w = Get(hwnd); w != nullptr; w = w->parent) {
        if (w == root) {
            return true;
        }
    }
    return false;
}

HWND FocusWindow() {
    return Table().focus;
}
HWND ActiveWindow() {
    return Table().active;
}
HWND CaptureWindow() {
    return Table().capture;
}

// Takes the activation away with no window of this program to receive it. The active handle is
// cleared before the messages go out, so a handler that asks already sees none. The focus goes too
// if it is still inside the old window.
void DeactivateApp() {
    auto& t = Table();
    HWND old = t.active;
    if (Get(old) == nullptr) {
        return;
    }
    t.active = nullptr;
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), 0);
    Window* ow = Get(old);
    if (ow != nullptr && t.focus != nullptr && IsInSubtree(ow, t.focus)) {
        HWND lost = t.focus;
        t.focus = nullptr;
        SendMessage(lost, WM_KILLFOCUS, 0, 0);
    }
    // Copied first, because a handler may create, destroy or restack windows and so change the
    // desktop's list during the loop.
    std::vector<HWND> tops;
    for (Window* c : Desktop()->children) {
        tops.push_back(c->handle);
    }
    for (HWND h : tops) {
        if (IsWindow(h)) {
            SendMessage(h, WM_ACTIVATEAPP, FALSE, 0);
        }
    }
}

void ActivateAnotherThan(Window* w) {
    auto& t = Table();
    if (t.active != w->handle) {
        return;
    }
    // The owner takes over, as it does when a dialog or box closes (a disabled owner hands the
    // activation on to the dialog it waits on); else the topmost other enabled top-level window.
    Window* next = nullptr;
    if (w->owner != nullptr && IsShown(w->owner) && !w->owner->destroying) {
        next = w->owner;
    } else {
        // The front of the list is the top of the stacking, so the first fit is the topmost.
        for (Window* c : Desktop()->children) {
            if (c != w && IsShown(c) && !c->destroying && (c->style & WS_DISABLED) == 0) {
                next = c;
                break;
            }
        }
    }
    if (next != nullptr) {
        SetActiveWindow(next->handle);
    } else {
        HWND old = t.active;
        // Nobody can take over. The handle is cleared first, so the handlers of these messages
        // find no active window.
        t.active = nullptr;
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        if (t.focus != nullptr && IsInSubtree(w, t.focus)) {
            SetFocus(nullptr);
        }
    }
}

namespace {

// Only the parent's list changes; w->parent still points there, so the caller must set a new
// parent or free the window.
void Unlink(Window* w) {
    auto& siblings = w->parent->children;
    if (!siblings.empty() && siblings.back() == w) {
        siblings.pop_back();  // a tree is freed from its last child up: keep that linear
        return;
    }
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
}

// Each parent comes before its children, with the root as entry 0. Handles are collected so that
// callers can test each one again after handlers have run.
void CollectPreOrder(Window* w, std::vector<HWND>& out) {
    out.push_back(w->handle);
    for (Window* c : w->children) {
        CollectPreOrder(c, out);
    }
}

// The mark keeps a window out of searches, focus and activation while its handle is still valid,
// and makes a further DestroyWindow on it fail.
void MarkDestroying(Window* w) {
    w->destroying = true;
    for (Window* c : w->children) {
        MarkDestroying(c);
    }
}

// The child handles are copied because a handler may destroy a sibling. A child created after the
// copy is made hears nothing here, but FreeSubtree still frees it.
void SendNcDestroyPostOrder(Window* w) {
    std::vector<HWND> children;
    for (Window* c : w->children) {
        children.push_back(c->handle);
    }
    for (HWND c : children) {
        if (Window* cw = Get(c)) {
            SendNcDestroyPostOrder(cw);
        }
    }
    SendMessage(w->handle, WM_NCDESTROY, 0, 0);
}

// Frees children from the last up, then clears the window out of focus, activation and capture and
// tells the timers, queue, input and caret. Unlink needs the window's parent, so it runs before
// Remove, which gives up the table's hold on the window.
void FreeSubtree(Window* w) {
    auto& t = Table();
    while (!w->children.empty()) {
        Window* c = w->children.back();
        // A child created by a late handler has not been marked yet.
        c->destroying = true;
        FreeSubtree(c);
    }
    HWND h = w->handle;
    if (t.focus == h)
        t.focus = nullptr;
    if (t.active == h)
        t.active = nullptr;
    if (t.capture == h)
        t.capture = nullptr;
    OnWindowDestroyedTimers(h);
    OnWindowDestroyedQueue(h);
    OnWindowDestroyedInput(h);
    OnWindowDestroyedCaret(h);
    if (w->sysMenu != nullptr) {
        DestroyMenuTree(w->sysMenu);
    }
    // A child's menu argument is its id, so only a window without WS_CHILD has a menu to destroy.
    if ((w->style & WS_CHILD) == 0 && w->menu != nullptr) {
        DestroyMenuTree(w->menu);
    }
    if (w->parent == t.desktop) {
        tq::presenter::WindowDestroyed(h);
    }
    if (auto hook = tq::GetPaintHooks().windowDestroyed) {
        hook(h);
    }
    // Only top-level windows own others; any owned window still left loses the link.
    if (w->parent == t.desktop) {
        for (Window* other : t.desktop->children) {
            if (other->owner == w) {
                other->owner = nullptr;
            }
        }
    }
    // Balances the increment in CreateWindowEx; refused creations pass through here as well.
    w->cls->windowCount--;
    Unlink(w);
    kWindows.Remove(h);
}

// The ancestor's flags are read before the send, as it may be gone afterwards. An ancestor with
// WS_EX_NOPARENTNOTIFY still gets the message itself; the walk just ends there.
void ParentNotify(Window* child, UINT event) {
    if ((child->style & WS_CHILD) == 0 || (child->exStyle & WS_EX_NOPARENTNOTIFY) != 0) {
        return;
    }
    HWND h = child->handle;
    WPARAM wParam = MAKEWPARAM(event, static_cast<WORD>(child->id));
    // Every ancestor hears of it until a top-level window or one that opts out.
    for (Window* p = child->parent; p != nullptr && p != Desktop();) {
        HWND ph = p->handle;
        bool topLevel = (p->style & WS_CHILD) == 0;
        bool stop = (p->exStyle & WS_EX_NOPARENTNOTIFY) != 0;
        SendMessage(ph, WM_PARENTNOTIFY, wParam, reinterpret_cast<LPARAM>(h));
        p = Get(ph);
        if (p == nullptr || topLevel || stop) {
            break;
        }
        p = p->parent;
    }
}

}  // namespace
}  // namespace tq::user

using namespace tq::user;

// The order is fixed: find class and parent, work out place and size, put the window in the table
// and the tree, send the creation messages, tell the parents, and show it last. Any handler may
// destroy the window, so it is looked up again after each step and null is returned once it is
// gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastErrorCode(kErrorCannotFindWndClass);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    Window* ownerWindow = nullptr;
    if ((style & WS_CHILD) != 0) {
        parentWindow = Get(parent);
        if (parentWindow == nullptr) {
            // No parent at all and a parent that no longer exists give different errors.
            SetLastErrorCode(parent == nullptr ? kErrorTlwWithWsChild : kErrorInvalidWindowHandle);
            return nullptr;
        }
    } else {
        // From its first top-level window on, a process can be found by the user's others.
        ServeWindowsToPeers();
        parentWindow = Desktop();
        if (parent != nullptr && parent != GetDesktopWindow()) {
            Window* p = Get(parent);
            if (p == nullptr) {
                SetLastErrorCode(kErrorInvalidWindowHandle);
                return nullptr;
            }
            // A child given as owner stands for the top-level window it lives in: naming a button
            // in a dialog makes the dialog the owner.
            while (p->parent != Desktop()) {
                p = p->parent;
            }
            ownerWindow = p;
        }
        if ((style & WS_POPUP) == 0) {
            // An overlapped window always has a caption.
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
    }

    auto& t = Table();
    const bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // Only x is compared with CW_USEDEFAULT; y is then replaced too. Overlapped windows cascade:
    // with a caption and frame of 23 pixels together, the first sits at 0, the second at 23, the
    // eighth at 161 and the ninth at 0 again.
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (t.defaultPosCount++ % 8);
        } else {
            x = y = 0;
        }
    }
    // Here width decides for both. On a 1024 by 768 screen an overlapped window becomes 768 by
    // 576.
    if (width == CW_USEDEFAULT) {
        if (overlapped) {
            width = screenW * 3 / 4;
            height = screenH * 3 / 4;
        } else {
            width = height = 0;
        }
    }
    // A negative size becomes 0, so the rectangle is never inside out.
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto owned = std::make_shared<Window>();
    Window* w = owned.get();
    w->cls = cls;
    w->proc = cls->proc;
    // These three bits are held back and turned into a ShowWindow call at the end, so the creation
    // messages reach a window not yet shown.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->parent = parentWindow;
    w->owner = ownerWindow;
    w->instance = instance;
    // One entry for every 4 bytes asked for, rounded up: 4 bytes give one entry, 6 give two.
    w->extra.assign(static_cast<size_t>(cls->cbWndExtra + 3) / 4, 0);
    // The table owns the window now and w is only borrowed.
    HWND h = AddWindow(std::move(owned));
    if (h == nullptr) {
        SetLastErrorCode(kErrorNotEnoughMemory);
        return nullptr;
    }
    // The menu argument has two meanings: a child's numeric id, or the menu of any other window,
    // for which the class menu steps in when none is given.
    if ((style & WS_CHILD) != 0) {
        w->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        if (menu == nullptr && !cls->menuName.empty()) {
            menu = LoadMenu(cls->instance, cls->menuNameStored);
        }
        w->menu = menu;
    }
    cls->windowCount++;
    if ((style & WS_CHILD) != 0) {
        parentWindow->children.push_back(w);  // children join at the bottom: creation order is tab order
    } else {
        // A new top-level window joins at the front, the top of the stacking.
        parentWindow->children.insert(parentWindow->children.begin(), w);
    }

    // Lets the window change its limits before its first size is settled. The suggested maximized
    // size is the screen plus the insets, placed so that they fall outside it: with 4 pixels on
    // each side of a 1024 screen, 1032 wide at x = -4.
    if (overlapped || (style & WS_THICKFRAME) != 0) {
        MINMAXINFO mmi{};
        RECT in = NonClientInsets(w);
        mmi.ptMaxSize = POINT{screenW + in.left + in.right, screenH + in.top + in.bottom};
        mmi.ptMaxPosition = POINT{-in.left, -in.top};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        width = std::min<int>(width, mmi.ptMaxTrackSize.x);
        height = std::min<int>(height, mmi.ptMaxTrackSize.y);
        if ((w = Get(h)) == nullptr) {
            return nullptr;
        }
    }
    // In place before WM_NCCREATE, so a handler that asks for the window's size gets real numbers.
    w->rect = RECT{x, y, x + width, y + height};
    w->normalRect = w->rect;

    // Carries the full style, including the bits held back from w->style above.
    CREATESTRUCT cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    // Undoes a refused creation. WM_DESTROY goes only to a window that got as far as WM_CREATE,
    // while WM_NCDESTROY is sent either way, so data attached in WM_NCCREATE can be released
    // there. Each step looks the handle up again.
    auto fail = [h](bool sendDestroy) -> HWND {
        if (Window* dead = Get(h)) {
            MarkDestroying(dead);
            if (sendDestroy) {
                SendMessage(h, WM_DESTROY, 0, 0);
            }
            if ((dead = Get(h)) != nullptr) {
                SendNcDestroyPostOrder(dead);
            }
            if ((dead = Get(h)) != nullptr) {
                FreeSubtree(dead);
            }
        }
        return nullptr;
    };
    // Zero refuses the window here, so a procedure that handles WM_NCCREATE must return nonzero to
    // go on.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        return fail(false);
    }
    if (Get(h) == nullptr) {
        return nullptr;
    }
    RECT calc = Get(h)->rect;
    SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    if (Get(h) == nullptr) {
        return nullptr;
    }
    // Only -1 refuses here; 0 is the normal answer.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        return fail(true);
    }
    if ((w = Get(h)) == nullptr) {
        return nullptr;
    }
    // WM_SIZE and WM_MOVE describe the client area, not the outer rectangle.
    RECT client{};
    GetClientRect(h, &client);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if ((w = Get(h)) == nullptr) {
        return nullptr;
    }
    RECT inParent = ClientRectInParent(w);
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(inParent.left, inParent.top));
    if ((w = Get(h)) == nullptr) {
        return nullptr;
    }
    // Sent after the child's own WM_CREATE, so a parent that reacts finds it set up.
    ParentNotify(w, WM_CREATE);
    if (Get(h) == nullptr) {
        return nullptr;
    }
    // Minimizing wins when both bits are set.
    if ((style & WS_MINIMIZE) != 0) {
        ShowWindow(h, (style & WS_VISIBLE) != 0 ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
    } else if ((style & WS_MAXIMIZE) != 0) {
        ShowWindow(h, SW_SHOWMAXIMIZED);
    } else if ((style & WS_VISIBLE) != 0) {
        ShowWindow(h, SW_SHOW);
    }
    return Get(h) != nullptr ? h : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                          param);
}

// Each early step can run handlers that destroy the window themselves. Finding it gone or marked
// afterwards counts as success, whereas a window already being destroyed when the call starts is
// refused.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop() || w->destroying) {
        SetLastErrorCode(kErrorInvalidWindowHandle);
        return FALSE;
    }
    auto& t = Table();
    // Sent before anything is marked or hidden, so the parents can still query the window as
    // usual.
    ParentNotify(w, WM_DESTROY);
    if ((w = Get(hwnd)) == nullptr || w->destroying) {
        return TRUE;
    }
    if ((w->style & WS_VISIBLE) != 0) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if ((w = Get(hwnd)) == nullptr || w->destroying) {
            return TRUE;
        }
    }
    // Marked before the activation moves on, so that neither SetActiveWindow nor SetFocus can
    // choose a window of the dying subtree.
    MarkDestroying(w);
    if (t.active == hwnd || (t.active != nullptr && IsInSubtree(w, t.active))) {
        ActivateAnotherThan(w);
    }
    if (t.focus != nullptr && IsInSubtree(w, t.focus)) {
        t.focus = nullptr;
    }
    if (t.capture != nullptr && IsInSubtree(w, t.capture)) {
        ReleaseCapture();
    }

    // Owned windows go first, each completely.
    std::vector<HWND> ownedWindows;
    // Collected first, because each DestroyWindow below takes entries out of this list, including
    // windows owned by the owned ones.
    for (Window* other : Desktop()->children) {
        if (other->owner == w && !other->destroying) {
            ownedWindows.push_back(other->handle);
        }
    }
    for (HWND o : ownedWindows) {
        DestroyWindow(o);
    }

    // WM_DESTROY reaches the window before its children; WM_NCDESTROY reaches the
    // children first. Both passes run while every handle is still valid.
    std::vector<HWND> preOrder;
    CollectPreOrder(w, preOrder);
    // The list was made beforehand, so a window that an earlier handler got rid of is skipped.
    for (HWND h : preOrder) {
        if (Get(h) != nullptr) {
            SendMessage(h, WM_DESTROY, 0, 0);
        }
    }
    if ((w = Get(hwnd)) != nullptr) {
        MarkDestroying(w);  // children created meanwhile die too
        SendNcDestroyPostOrder(w);
    }
    if ((w = Get(hwnd)) != nullptr) {
        FreeSubtree(w);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    // A handle names a window of this process or of another, never both: the common case first.
    if (Get(hwnd) != nullptr) {
        return TRUE;
    }
    if (IsRemoteWindow(hwnd)) {
        // Costs a round trip to the other process. One that does not answer in time counts as no
        // window for this call, though the handle is kept.
        return CallRemoteWindow(hwnd, RemoteCall::IsWindow) != 0 ? TRUE : FALSE;
    }
    return FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) {
        return 0;
    }
    return tq::CallOrOutOfMemory([&] { return proc(hwnd, msg, wParam, lParam); }, LRESULT{0});
}

// ---- window data ----

// Window words and message parameters carry pointers here, while the words that reach
// files, the database and peers keep their 32 bits.
static_assert(sizeof(LONG_PTR) == sizeof(void*) && sizeof(WPARAM) == sizeof(void*) &&
              sizeof(LPARAM) == sizeof(void*));
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4);

namespace {

// The value at a byte offset into the window's extra bytes; null (with the error set) when
// the offset names none.
LONG_PTR* ExtraValue(Window* w, int index) {
    LONG_PTR* value = WindowWord(w, index);
    if (value == nullptr) {
        SetLastErrorCode(kErrorInvalidIndex);
    }
    return value;
}

}  // namespace

// Indexes from 0 up are byte offsets into the extra data, negative ones name fixed fields. A 0 can
// be a stored value or a failure; the last error is set for a bad handle or index.
LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = GetOrFail(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        const LONG_PTR* value = ExtraValue(w, index);
        return value != nullptr ? *value : 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT: {
            // A child reports its parent, any other window its owner.
            Window* p = (w->style & WS_CHILD) != 0 ? w->parent : w->owner;
            return p != nullptr ? reinterpret_cast<LONG_PTR>(p->handle) : 0;
        }
        case GWL_ID:
            return static_cast<LONG_PTR>(w->id);
        case GWL_STYLE:
            // Goes through the signed LONG, so a style with the top bit set comes back negative:
            // WS_POPUP alone (0x80000000) reads as -2147483648, and a cast to DWORD restores it.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_USERDATA:
            return w->userData;
        default:
            SetLastErrorCode(kErrorInvalidIndex);
            return 0;
    }
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = GetOrFail(hwnd);
    if (w == nullptr) {
        return 0;
    }
    if (index >= 0) {
        LONG_PTR* slot = ExtraValue(w, index);
        return slot != nullptr ? std::exchange(*slot, value) : 0;
    }
    switch (index) {
        case GWL_WNDPROC: {
            LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        }
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(std::exchange(w->instance, reinterpret_cast<HINSTANCE>(value)));
        case GWL_HWNDPARENT: {
            LONG_PTR old = GetWindowLong(hwnd, GWL_HWNDPARENT);
            // A child's parent stays as it is; SetParent changes that. For other windows the value
            // is raised to its top-level window, and a null or stale handle, or the desktop,
            // leaves no owner.
            if ((w->style & WS_CHILD) == 0) {
                Window* o = Get(reinterpret_cast<HWND>(value));
                while (o != nullptr && o->parent != Desktop()) {
                    o = o->parent;
                }
                w->owner = o;
            }
            return old;
        }
        case GWL_ID:
            return static_cast<LONG_PTR>(std::exchange(w->id, static_cast<UINT_PTR>(value)));
        case GWL_USERDATA:
            return std::exchange(w->userData, value);
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
            // The window may edit styleNew in answer to WM_STYLECHANGING, so the stored value
            // comes from ss. That handler may also change the style itself or destroy the window,
            // hence the second lookup and the old value read only after it.
            STYLESTRUCT ss{field, static_cast<DWORD>(value)};
            SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
            if ((w = Get(hwnd)) == nullptr) {
                return 0;
            }
            DWORD& target = index == GWL_STYLE ? w->style : w->exStyle;
            DWORD old = target;
            target = ss.styleNew;
            ss.styleOld = old;
            SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
            return static_cast<LONG>(old);
        }
        default:
            SetLastErrorCode(kErrorInvalidIndex);
            return 0;
    }
}

// Keeps the low 16 bits of the value.
WORD GetWindowWord(HWND hwnd, int index) {
    return static_cast<WORD>(GetWindowLong(hwnd, index));
}

// Replaces the whole value, not just 16 bits of it: writing 5 over 0x12345 leaves 5 and returns
// 0x2345.
WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    return static_cast<WORD>(SetWindowLong(hwnd, index, value));
}

namespace {

// Lower-cased in one place, so that setting, finding and removing a property agree on the key
// whatever the case of the name.
std::string PropKey(LPCSTR name) {
    return tq::AsciiLower(ResourceName(name));
}

}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = Get(hwnd);
    if (w == nullptr || name == nullptr) {
        return FALSE;
    }
    std::string key = PropKey(name);
    // A name is stored once. Setting it again just drops the old handle, and freeing what it
    // refers to is left to the caller.
    for (auto& [k, v] : w->props) {
        if (k == key) {
            v = data;
            return TRUE;
        }
    }
    w->props.emplace_back(std::move(key), data);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = Get(hwnd);
    if (w == nullptr || name == nullptr) {
        return nullptr;
    }
    std::string key = PropKey(name);
    for (auto& [k, v] : w->props) {
        if (k == key) {
            return v;
        }
    }
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = Get(hwnd);
    if (w == nullptr || name == nullptr) {
        return nullptr;
    }
    std::string key = PropKey(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (it->first == key) {
            HANDLE data = it->second;
            w->props.erase(it);
            return data;
        }
    }
    return nullptr;
}

// Walks a copy, so the callback may add or remove properties; one removed meanwhile is still
// reported. The result is the callback's last answer, where 0 stops the walk, or -1 when there was
// nothing to report.
int EnumProps(HWND hwnd, PROPENUMPROC proc) {
    Window* w = Get(hwnd);
    if (w == nullptr || proc == nullptr) {
        return -1;
    }
    auto props = w->props;
    int last = -1;
    for (auto& [k, v] : props) {
        last = proc(hwnd, k.c_str(), v);
        if (!last) {
            break;
        }
    }
    return last;
}

// ---- the tree ----

HWND GetDesktopWindow() {
    return Desktop()->handle;
}

// A pop-up reports its owner; an overlapped window reports null even when it has one.
HWND GetParent(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if ((w->style & WS_CHILD) != 0) {
        return w->parent->handle;
    }
    if ((w->style & WS_POPUP) != 0 && w->owner != nullptr) {
        return w->owner->handle;
    }
    return nullptr;
}

// Null as the new parent means the desktop. A parent inside the window's own subtree is refused,
// since it would close the tree into a loop and the walks upwards would never end. Style and
// rectangle stay untouched, and the window lands on top of its new siblings.
HWND SetParent(HWND child, HWND newParent) {
    Window* w = Get(child);
    Window* p = newParent == nullptr ? Desktop() : Get(newParent);
    if (w == nullptr || p == nullptr || w == Desktop() || IsInSubtree(w, p->handle)) {
        return nullptr;
    }
    HWND old = w->parent->handle;
    Unlink(w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    return old;
}

// For a button in a message box owned by a main window, GA_ROOT gives the box and GA_ROOTOWNER the
// main window.
HWND GetAncestor(HWND hwnd, UINT flags) {
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop()) {
        return nullptr;
    }
    switch (flags) {
        case GA_PARENT:
            return w->parent->handle;
        case GA_ROOT:
            while (w->parent != Desktop()) {
                w = w->parent;
            }
            return w->handle;
        case GA_ROOTOWNER:
            while (w->parent != Desktop()) {
                w = w->parent;
            }
            while (w->owner != nullptr) {
                w = w->owner;
            }
            return w->handle;
        default:
            return nullptr;
    }
}

// Climbs only through WS_CHILD windows, so a pop-up is not a child of its owner, nor a window of
// itself.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* p = Get(parent);
    Window* w = Get(hwnd);
    if (p == nullptr || w == nullptr) {
        return FALSE;
    }
    for (; (w->style & WS_CHILD) != 0; w = w->parent) {
        if (w->parent == p) {
            return TRUE;
        }
    }
    return FALSE;
}

// The child, owner and pop-up questions are answered before the parent is needed, so they work for
// the desktop too.
HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = GetOrFail(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (cmd == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front()->handle;
    }
    if (cmd == GW_OWNER) {
        return w->owner != nullptr ? w->owner->handle : nullptr;
    }
    if (cmd == GW_ENABLEDPOPUP) {
        for (Window* c : Desktop()->children) {
            if (c->owner == w && IsShown(c) && (c->style & WS_DISABLED) == 0) {
                return c->handle;
            }
        }
        return nullptr;
    }
    if (w->parent == nullptr) {
        return nullptr;
    }
    // The list runs from the top of the stacking down: GW_HWNDNEXT is the window just below,
    // GW_HWNDPREV the one just above.
    auto& siblings = w->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
        case GW_HWNDFIRST:
            return siblings.front()->handle;
        case GW_HWNDLAST:
            return siblings.back()->handle;
        case GW_HWNDNEXT:
            return (it + 1) == siblings.end() ? nullptr : (*(it + 1))->handle;
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    Window* w = hwnd == nullptr ? Desktop() : Get(hwnd);
    if (w == nullptr || w->children.empty()) {
        return nullptr;
    }
    return w->children.front()->handle;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) {
    return GetWindow(hwnd, cmd);
}

// Gives hwnd itself back when the recorded pop-up is gone, is being destroyed or is no longer
// owned by this window.
HWND GetLastActivePopup(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    Window* last = Get(w->lastActivePopup);
    return last != nullptr && !last->destroying && IsOwnedBy(last, w) ? last->handle : hwnd;
}

// Chooses who is activated in place of a disabled owner: the pop-up active last if it still
// qualifies, else the topmost that does. With null, SetActiveWindow goes on with the disabled
// window itself.
Window* tq::user::PopupToActivate(const Window* owner) {
    auto takesOver = [owner](const Window* c) {
        // Menus and drop-down lists are never active.
        const bool activatable = (c->style & WS_POPUP) == 0 || (c->style & WS_CAPTION) == WS_CAPTION;
        // WS_CAPTION is made of two bits, so the comparison above needs both; a pop-up with only a
        // border does not pass.
        return activatable && !c->destroying && (c->style & WS_DISABLED) == 0 && IsShown(c) &&
               IsOwnedBy(c, owner);
    };
    if (Window* last = Get(owner->lastActivePopup); last != nullptr && takesOver(last)) {
        return last;
    }
    for (Window* c : Desktop()->children) {
        if (takesOver(c)) {
            return c;
        }
    }
    return nullptr;
}

namespace {

// A snapshot for EnumWindows, whose callback may destroy or restack the windows being listed.
std::vector<HWND> ChildHandles(const Window* w) {
    std::vector<HWND> out;
    out.reserve(w->children.size());
    for (const Window* c : w->children) {
        out.push_back(c->handle);
    }
    return out;
}

bool MatchesClassAndTitle(const Window* w, const std::shared_ptr<WindowClass>& cls, bool anyClass,
                          LPCSTR title) {
    if (w->destroying) {
        return false;
    }
    // Classes are compared by identity, so the caller has to resolve the name first.
    if (!anyClass && w->cls != cls) {
        return false;
    }
    return title == nullptr || tq::EqualsNoCase(w->text, title);
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (proc == nullptr) {
        return FALSE;
    }
    // Windows created during the walk are not visited, and those destroyed meanwhile are skipped.
    for (HWND h : ChildHandles(Desktop())) {
        if (Get(h) != nullptr && !proc(h, lParam)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Visits all descendants, each child followed at once by its own children. Entry 0 of the list is
// the parent itself, so the loop starts at 1.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (proc == nullptr) {
        return FALSE;
    }
    if (parent == nullptr) {
        return EnumWindows(proc, lParam);
    }
    Window* p = Get(parent);
    if (p == nullptr) {
        return FALSE;
    }
    std::vector<HWND> all;
    CollectPreOrder(p, all);
    for (size_t i = 1; i < all.size(); ++i) {
        if (Get(all[i]) != nullptr && !proc(all[i], lParam)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Looks at direct children only, from the top down, starting behind childAfter. If childAfter is
// not among them the search never starts and gives null, and so does a class name FindClass does
// not know.
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    Window* p = parent == nullptr ? Desktop() : Get(parent);
    if (p == nullptr) {
        return nullptr;
    }
    std::shared_ptr<WindowClass> cls;
    if (className != nullptr) {
        cls = FindClass(className);
        if (!cls) {
            return nullptr;
        }
    }
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->handle == childAfter;
            continue;
        }
        if (MatchesClassAndTitle(c, cls, className == nullptr, windowName)) {
            return c->handle;
        }
    }
    return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    if (HWND ours = FindWindowEx(nullptr, nullptr, className, windowName)) {
        return ours;
    }
    // Can block: every peer that stays silent may use up its full timeout.
    return FindRemoteWindow(className, windowName);
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = Get(dialog);
    if (d == nullptr) {
        return nullptr;
    }
    // Only the low 16 bits of the ids are compared, so asking for 0x10005 finds control 5. With
    // duplicate ids the first in stacking order wins.
    for (Window* c : d->children) {
        if (static_cast<int>(static_cast<WORD>(c->id)) == static_cast<int>(static_cast<WORD>(id)) &&
            !c->destroying) {
            return c->handle;
        }
    }
    return nullptr;
}

// Tells whom a control notifies and under which id: a child its parent with its own id, an owned
// pop-up its owner with id 0, any other window nobody. The id is set to 0 before the first return,
// so the caller never reads an unset value.
HWND tq::user::NotifiedParent(HWND control, int* id) {
    Window* w = Get(control);
    *id = 0;
    if (w == nullptr) {
        return nullptr;
    }
    if ((w->style & WS_CHILD) != 0) {
        *id = static_cast<int>(w->id);
        return w->parent->handle;
    }
    return (w->style & WS_POPUP) != 0 && w->owner != nullptr ? w->owner->handle : nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr || (w->style & WS_CHILD) == 0) {
        return 0;
    }
    return static_cast<int>(w->id);
}

// ---- text ----

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    // The text travels as a message, so a window procedure can keep and check it in its own way.
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) {
        return 0;
    }
    // Leaves an empty string in the buffer even if the window is gone or its handler writes
    // nothing.
    buffer[0] = '\0';
    if (Get(hwnd) == nullptr) {
        return 0;
    }
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (Get(hwnd) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- enabling, focus, activation, capture ----

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    // The result is the state before the call, and a call that changes nothing sends nothing. When
    // disabling, WM_CANCELMODE goes out while the window is still enabled, so it can end a drag or
    // menu; only then is the bit set and the focus and capture taken from the subtree.
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    auto& t = Table();
    if (enable) {
        if (wasDisabled) {
            w->style &= ~WS_DISABLED;
            SendMessage(hwnd, WM_ENABLE, TRUE, 0);
        }
    } else if (!wasDisabled) {
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        if ((w = Get(hwnd)) == nullptr) {
            return FALSE;
        }
        w->style |= WS_DISABLED;
        if (t.focus != nullptr && IsInSubtree(w, t.focus)) {
            SetFocus(nullptr);
        }
        if (t.capture != nullptr && IsInSubtree(w, t.capture)) {
            ReleaseCapture();
        }
        if (Get(hwnd) != nullptr) {
            SendMessage(hwnd, WM_ENABLE, FALSE, 0);
        }
    }
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only; AcceptsInput asks the ancestors too.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Returns the previous focus, or null when the window is refused: gone, being destroyed, or
// disabled itself or through an ancestor. The top-level window around it is activated first if it
// is not active yet.
HWND SetFocus(HWND hwnd) {
    auto& t = Table();
    HWND old = t.focus;
    if (hwnd == nullptr) {
        t.focus = nullptr;
        if (Get(old) != nullptr) {
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop() || w->destroying || !AcceptsInput(w)) {
        return nullptr;
    }
    if (hwnd == old) {
        return old;
    }
    Window* top = w;
    while (top->parent != Desktop()) {
        top = top->parent;
    }
    if (t.active != top->handle) {
        SetActiveWindow(top->handle);
        if (Get(hwnd) == nullptr) {
            return nullptr;
        }
        // A handler called during activation may already have moved the focus, so the old value is
        // read again, and a window that has the focus by now is not told twice.
        old = t.focus;
        if (old == hwnd) {
            return old;
        }
    }
    // Changed before either message, so GetFocus inside a WM_KILLFOCUS handler already names the
    // new window.
    t.focus = hwnd;
    if (Get(old) != nullptr) {
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // If that handler moved the focus elsewhere, this window no longer has it and must not hear
    // that it does.
    if (t.focus == hwnd && Get(hwnd) != nullptr) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

// A handle whose window is gone is reported as null.
HWND GetFocus() {
    return Get(Table().focus) != nullptr ? Table().focus : nullptr;
}

// Raises the window, records it as active, tells the old one and then the new one. Returns the
// window active before, or null when there was none or the call was refused.
HWND SetActiveWindow(HWND hwnd) {
    auto& t = Table();
    Window* w = Get(hwnd);
    if (w == nullptr || w == Desktop() || w->destroying || !IsTopLevel(w)) {
        return nullptr;
    }
    // A window that a modal dialog or box disables gives way to it: activated, the owner
    // would cover the one window that can end the wait.
    if ((w->style & WS_DISABLED) != 0) {
        if (Window* popup = PopupToActivate(w)) {
            w = popup;
            hwnd = popup->handle;
        }
    }
    HWND old = t.active;
    // Tested after the switch to the pop-up, so activating a disabled owner whose dialog is
    // already active sends nothing.
    if (old == hwnd) {
        return old;
    }
    BringToTopOfZOrder(w);
    if ((w = Get(hwnd)) == nullptr || w->destroying) {
        return nullptr;
    }
    // Recorded at the end of the owner chain: when a main window owns a dialog that owns a message
    // box, activating the box is noted in the main window.
    Window* root = w;
    while (root->owner != nullptr) {
        root = root->owner;
    }
    root->lastActivePopup = hwnd;
    t.active = hwnd;
    if (Get(old) != nullptr) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
        Window* ow = Get(old);
        if (ow != nullptr && t.focus != nullptr && IsInSubtree(ow, t.focus)) {
            HWND lost = t.focus;
            t.focus = nullptr;
            SendMessage(lost, WM_KILLFOCUS, 0, 0);
        }
    } else if (old == nullptr) {
        // No window was active before, so the program as a whole has just become active.
        SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    // The old window's handlers may have activated something else. In that case neither these
    // messages nor the call to the presenter is made for hwnd.
    if (t.active == hwnd && Get(hwnd) != nullptr) {
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
    }
    if (t.active == hwnd) {
        tq::presenter::WindowActivated(hwnd);
    }
    return Get(old) != nullptr ? old : nullptr;
}

HWND GetActiveWindow() {
    return Get(Table().active) != nullptr ? Table().active : nullptr;
}

HWND SetCapture(HWND hwnd) {
    auto& t = Table();
    HWND old = t.capture;
    if (Get(hwnd) == nullptr) {
        return nullptr;
    }
    // Stored before the message, so the window losing the capture already sees the new holder.
    // Capturing for the same window again sends nothing.
    t.capture = hwnd;
    if (old != hwnd && Get(old) != nullptr) {
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return Get(old) != nullptr ? old : nullptr;
}

// Cleared before WM_CAPTURECHANGED goes out, so a handler that calls ReleaseCapture again finds
// nothing left and cannot loop.
BOOL ReleaseCapture() {
    auto& t = Table();
    HWND old = std::exchange(t.capture, nullptr);
    if (Get(old) != nullptr) {
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    return Get(Table().capture) != nullptr ? Table().capture : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        // The other process answers this with SetForegroundWindow, so a remote window is activated
        // as well as raised.
        return CallRemoteWindow(hwnd, RemoteCall::BringToTop) != 0 ? TRUE : FALSE;
    }
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Acts on the top-level window around hwnd, so a child may be passed. For a local window TRUE
// means the handle was valid, not that the activation took hold.
BOOL SetForegroundWindow(HWND hwnd) {
    if (IsRemoteWindow(hwnd)) {
        return CallRemoteWindow(hwnd, RemoteCall::BringToTop) != 0 ? TRUE : FALSE;
    }
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    HWND top = GetAncestor(hwnd, GA_ROOT);
    BringWindowToTop(top);
    SetActiveWindow(top);
    return TRUE;
}

// Knows this program's windows only: null when none of them is active, whatever other program the
// user is in.
HWND GetForegroundWindow() {
    return GetActiveWindow();
}

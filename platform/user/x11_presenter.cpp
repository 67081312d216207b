// The X presenter: the connection to the display, one X window per visible top-level
// window showing its Cairo surface, and the window manager's part (moves, resizes, close
// requests, focus). Drawn areas are put on the screen when the message loop looks for input,
// so a long run that pumps messages shows its progress; Expose is answered from the surface.
// X errors are logged and never end the program; a lost display ends it with a message.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <cairo.h>

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi/screen.h"
#include "platform/kernel/text.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_internal.h"
#include "platform/user/x11_internal.h"

namespace tq::x11 {

State& S() {
    static State s;
    return s;
}

HWND WindowOfXid(::Window xid) {
    auto it = S().byXid.find(xid);
    return it == S().byXid.end() ? nullptr : it->second;
}

Presented* PresentedOf(HWND top) {
    auto it = S().windows.find(top);
    return it == S().windows.end() ? nullptr : &it->second;
}

POINT ScreenPointOf(HWND top, int x, int y) {
    RECT r{};
    GetWindowRect(top, &r);
    const RECT in = presenter::FrameInsets(top);
    return POINT{r.left + in.left + x, r.top + in.top + y};
}

}  // namespace tq::x11

namespace {

using tq::x11::Presented;
using tq::x11::S;

int OnXError(::Display* dpy, XErrorEvent* e) {
    char text[256] = "";
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "tqdict: X error ignored: %s (request %d, resource 0x%lx)\n", text, e->request_code,
                 e->resourceid);
    return 0;
}

[[noreturn]] int OnXIoError(::Display*) {
    // Xlib cannot go on after this; waiting would hang on a dead socket.
    std::fprintf(stderr, "tqdict: the connection to the X display was lost; the program ends\n");
    std::fflush(stderr);
    _exit(1);
}

bool IsOverrideRedirect(const tq::user::Window* w) {
    // Menus and drop-down lists have no caption; a window manager must not frame or move them.
    return (w->style & WS_POPUP) != 0 && (w->style & WS_CAPTION) != WS_CAPTION;
}

// The X window's place: the top-level window's rectangle without the frame the X window
// manager draws.
RECT InnerRect(HWND top) {
    RECT r{};
    GetWindowRect(top, &r);
    const RECT in = tq::presenter::FrameInsets(top);
    RECT inner{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    inner.right = std::max(inner.right, inner.left + 1);
    inner.bottom = std::max(inner.bottom, inner.top + 1);
    return inner;
}

// Puts `area` (surface coordinates) of the window's surface on its X window.
void PutArea(Presented& p, RECT area) {
    auto& s = S();
    cairo_surface_t* surface = tq::gdi::WindowSurface(p.hwnd);
    if (surface == nullptr) {
        return;
    }
    cairo_surface_flush(surface);
    const RECT in = tq::presenter::FrameInsets(p.hwnd);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    RECT shown{in.left, in.top, width - in.right, height - in.bottom};
    if (IntersectRect(&area, &area, &shown)) {
        XImage* image = XCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(surface)),
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                     cairo_image_surface_get_stride(surface));
        if (image != nullptr) {
            // Cairo's pixels are 32-bit words in the machine's own order.
            image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
            GC gc = DefaultGC(s.dpy, s.screen);
            XPutImage(s.dpy, p.xid, gc, image, area.left, area.top, area.left - in.left, area.top - in.top,
                      static_cast<unsigned>(area.right - area.left),
                      static_cast<unsigned>(area.bottom - area.top));
            image->data = nullptr;  // the surface's
            XDestroyImage(image);
        }
    }
    cairo_surface_destroy(surface);
}

// Raises the X window of `top` and then, from the bottom up, those of the windows the program
// stacks above it: the X stacking becomes the program's from there up. Raising one window alone
// would put an owner over the dialog it waits on.
void RaiseFrom(HWND top) {
    auto& s = S();
    const auto& stack = tq::user::Desktop()->children;  // topmost first
    auto it = std::find_if(stack.begin(), stack.end(),
                           [top](const tq::user::Window* w) { return w->handle == top; });
    if (it == stack.end()) {
        return;
    }
    for (;; --it) {
        if (const Presented* p = tq::x11::PresentedOf((*it)->handle)) {
            XRaiseWindow(s.dpy, p->xid);
        }
        if (it == stack.begin()) {
            break;
        }
    }
}

// Asks for the keyboard focus the way a window manager honours it, and sets it directly for
// a server without one.
void TakeXFocus(Presented& p) {
    auto& s = S();
    p.wantFocus = false;
    RaiseFrom(p.hwnd);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = p.xid;
    e.xclient.message_type = s.atoms.netActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = static_cast<long>(s.lastEventTime);
    XSendEvent(s.dpy, RootWindow(s.dpy, s.screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    if (!p.overrideRedirect) {
        XSetInputFocus(s.dpy, p.xid, RevertToParent, CurrentTime);
    }
    XFlush(s.dpy);
}

void SetTitle(const Presented& p, const tq::user::Window* w) {
    auto& s = S();
    const std::string utf8 = tq::AnsiToUtf8(w->text);
    XChangeProperty(s.dpy, p.xid, s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XStoreName(s.dpy, p.xid, utf8.c_str());
}

// WM_TRANSIENT_FOR names the owner's X window: a window manager keeps a dialog or box above the
// window it belongs to, and shows them as one program.
void SetOwner(Presented& p, const tq::user::Window* w) {
    auto& s = S();
    const Presented* owner = w->owner != nullptr ? tq::x11::PresentedOf(w->owner->handle) : nullptr;
    const ::Window want = owner != nullptr ? owner->xid : 0;
    if (want == p.transientFor) {
        return;
    }
    p.transientFor = want;
    if (want != 0) {
        XSetTransientForHint(s.dpy, p.xid, want);
    } else {
        XDeleteProperty(s.dpy, p.xid, XA_WM_TRANSIENT_FOR);
    }
}

void SetSizeHints(const Presented& p, HWND top, const RECT& inner) {
    auto& s = S();
    const RECT in = tq::presenter::FrameInsets(top);
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
        return;
    }
    // Static gravity: the place asked for is the client area's own, and the window manager's
    // frame goes around it. With the default gravity the frame would be put there and the
    // client pushed down and right by the frame, which the program would then read back and
    // save, so that the window crept at every start.
    hints->flags = PPosition | USPosition | PMinSize | PWinGravity;
    hints->win_gravity = StaticGravity;
    hints->x = inner.left;
    hints->y = inner.top;
    hints->min_width = std::max(1, static_cast<int>(mmi.ptMinTrackSize.x - in.left - in.right));
    hints->min_height = std::max(1, static_cast<int>(mmi.ptMinTrackSize.y - in.top - in.bottom));
    const tq::user::Window* w = tq::user::Get(top);
    if (w != nullptr && (w->style & WS_THICKFRAME) == 0) {
        // A window without a sizing border keeps its size.
        hints->flags |= PMaxSize;
        hints->min_width = hints->max_width = inner.right - inner.left;
        hints->min_height = hints->max_height = inner.bottom - inner.top;
    }
    XSetWMNormalHints(s.dpy, p.xid, hints);
    XFree(hints);
}

Presented& Create(HWND top, tq::user::Window* w) {
    auto& s = S();
    Presented& p = s.windows[top];
    p.hwnd = top;
    p.overrideRedirect = IsOverrideRedirect(w);
    const RECT inner = InnerRect(top);
    XSetWindowAttributes a{};
    a.background_pixmap = None;  // the surface paints everything; no flash of a background
    a.border_pixel = 0;
    a.colormap = s.colormap;
    a.override_redirect = p.overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | FocusChangeMask | PropertyChangeMask;
    p.xid = XCreateWindow(
        s.dpy, RootWindow(s.dpy, s.screen), inner.left, inner.top,
        static_cast<unsigned>(inner.right - inner.left), static_cast<unsigned>(inner.bottom - inner.top), 0,
        s.depth, InputOutput, s.visual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect | CWBitGravity | CWEventMask, &a);
    p.placed = inner;
    s.byXid[p.xid] = top;
    Atom protocols[] = {s.atoms.wmDeleteWindow};
    XSetWMProtocols(s.dpy, p.xid, protocols, 1);
    XClassHint cls{const_cast<char*>("tqdict"), const_cast<char*>("Tqdict")};
    XSetClassHint(s.dpy, p.xid, &cls);
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(s.dpy, p.xid, &wmHints);
    SetOwner(p, w);
    tq::x11::TellWindowKind(p, w);
    SetTitle(p, w);
    SetSizeHints(p, top, inner);
    tq::x11::ApplyCursor(p.xid);
    if (s.im != nullptr) {
        p.ic = XCreateIC(s.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, p.xid,
                         XNFocusWindow, p.xid, nullptr);
    }
    return p;
}

void Destroy(HWND hwnd) {
    auto& s = S();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) {
        return;
    }
    if (it->second.ic != nullptr) {
        XDestroyIC(it->second.ic);
    }
    s.byXid.erase(it->second.xid);
    XDestroyWindow(s.dpy, it->second.xid);
    s.windows.erase(it);
    tq::x11::ForgetInputWindow(hwnd);
}

// The window manager moved or resized the X window: the top-level window follows.
void OnConfigure(const XConfigureEvent& e) {
    auto& s = S();
    HWND top = tq::x11::WindowOfXid(e.window);
    Presented* p = tq::x11::PresentedOf(top);
    if (p == nullptr) {
        return;
    }
    int x = e.x, y = e.y;
    ::Window child = 0;
    // A reparenting window manager reports the place in its frame; the screen place is wanted.
    XTranslateCoordinates(s.dpy, e.window, RootWindow(s.dpy, s.screen), 0, 0, &x, &y, &child);
    RECT inner{x, y, x + e.width, y + e.height};
    if (EqualRect(&inner, &p->placed)) {
        return;
    }
    p->placed = inner;
    const RECT in = tq::presenter::FrameInsets(top);
    s.applyingFromX = top;
    SetWindowPos(top, nullptr, inner.left - in.left, inner.top - in.top, e.width + in.left + in.right,
                 e.height + in.top + in.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    s.applyingFromX = nullptr;
}

void OnClientMessage(const XClientMessageEvent& e) {
    auto& s = S();
    HWND top = tq::x11::WindowOfXid(e.window);
    if (top == nullptr || e.message_type != s.atoms.wmProtocols ||
        static_cast<Atom>(e.data.l[0]) != s.atoms.wmDeleteWindow) {
        return;
    }
    if (!IsWindowEnabled(top)) {
        return;  // a window under a modal dialog cannot be closed
    }
    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Where the X focus went is one of the program's windows (asked after a focus left one).
bool FocusStaysWithProgram() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(S().dpy, &focus, &revert);
    return tq::x11::WindowOfXid(focus) != nullptr;
}

void RememberFocus(HWND top) {
    Presented* p = tq::x11::PresentedOf(top);
    HWND focus = GetFocus();
    if (p != nullptr && focus != nullptr && IsChild(top, focus)) {
        p->focusChild = focus;
    }
}

void OnFocus(const XFocusChangeEvent& e) {
    HWND top = tq::x11::WindowOfXid(e.window);
    if (top != nullptr && e.mode == NotifyGrab && e.type == FocusOut) {
        // A grab (the window manager's own keys: its window menu, its window switcher) takes
        // the releases of the keys held when it began: they are let go here, or a plain letter
        // typed after it would act as Alt+letter. The window stays active.
        tq::x11::ResetInput();
        return;
    }
    if (top == nullptr || e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyInferior ||
        e.detail == NotifyPointer) {
        return;
    }
    if (e.type == FocusIn) {
        if (!IsWindowEnabled(top)) {
            // The window manager focused a window that a dialog disables: the dialog comes
            // forward and takes the focus, as a click on that window gives it.
            tq::user::Window* popup = tq::user::PopupToActivate(tq::user::Get(top));
            Presented* shown = popup != nullptr ? tq::x11::PresentedOf(popup->handle) : nullptr;
            if (shown != nullptr && shown->viewable && GetActiveWindow() == popup->handle) {
                TakeXFocus(*shown);
            } else if (popup != nullptr) {
                SetActiveWindow(popup->handle);
            }
        } else if (GetActiveWindow() != top) {
            RememberFocus(GetActiveWindow());
            S().applyingFromX = top;
            SetActiveWindow(top);
            S().applyingFromX = nullptr;
            // The child that had the focus when the window was left gets it back.
            Presented* p = tq::x11::PresentedOf(top);
            HWND child = p != nullptr ? p->focusChild : nullptr;
            if (child != nullptr && GetActiveWindow() == top && IsWindow(child) && IsChild(top, child) &&
                IsWindowVisible(child) && IsWindowEnabled(child)) {
                SetFocus(child);
            }
        }
        if (Presented* p = tq::x11::PresentedOf(top); p != nullptr && p->ic != nullptr) {
            XSetICFocus(p->ic);
        }
    } else {
        RememberFocus(top);
        if (Presented* p = tq::x11::PresentedOf(top); p != nullptr && p->ic != nullptr) {
            XUnsetICFocus(p->ic);
        }
        // Keys still held when the focus leaves would stick: they are let go.
        tq::x11::ResetInput();
        if (!FocusStaysWithProgram() && GetActiveWindow() == top) {
            S().applyingFromX = top;
            tq::user::DeactivateApp();
            S().applyingFromX = nullptr;
        }
    }
}

// The window manager made another top-level window iconic or normal: IsIconic follows it,
// unless the window may not be minimised.
void OnWmState(const XPropertyEvent& e) {
    auto& s = S();
    HWND top = tq::x11::WindowOfXid(e.window);
    if (top == nullptr || e.state != PropertyNewValue) {
        return;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s.dpy, e.window, s.atoms.wmState, 0, 2, False, s.atoms.wmState, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return;
    }
    const long state = format == 32 && count >= 1 ? reinterpret_cast<long*>(data)[0] : -1;
    XFree(data);
    Presented* p = tq::x11::PresentedOf(top);
    if (p == nullptr) {
        return;
    }
    p->iconic = state == IconicState;
    const bool iconic = IsIconic(top) != FALSE;
    if (state == IconicState && !iconic && tq::x11::UndoForbiddenMinimise(top)) {
        p->minimiseUndone = true;
        return;
    }
    if (state == NormalState && std::exchange(p->minimiseUndone, false) &&
        top == GetLastActivePopup(GetAncestor(top, GA_ROOTOWNER))) {
        // Shown again, the window the person worked in gets the keys back.
        if (GetActiveWindow() != top) {
            SetActiveWindow(top);
        } else if (p->viewable) {
            TakeXFocus(*p);
        } else {
            p->wantFocus = true;
        }
    }
    s.applyingFromX = top;
    if (state == IconicState && !iconic) {
        ShowWindow(top, SW_SHOWMINNOACTIVE);
    } else if (state == NormalState && iconic) {
        ShowWindow(top, SW_RESTORE);
    }
    s.applyingFromX = nullptr;
}

void HandleEvent(XEvent& e) {
    auto& s = S();
    if (XFilterEvent(&e, None)) {
        return;  // taken by the input method (a dead key, a compose sequence)
    }
    switch (e.type) {
        case Expose: {
            HWND top = tq::x11::WindowOfXid(e.xexpose.window);
            if (Presented* p = tq::x11::PresentedOf(top)) {
                const RECT in = tq::presenter::FrameInsets(top);
                PutArea(*p, RECT{e.xexpose.x + in.left, e.xexpose.y + in.top,
                                 e.xexpose.x + in.left + e.xexpose.width,
                                 e.xexpose.y + in.top + e.xexpose.height});
            }
            break;
        }
        case MapNotify:
            if (Presented* p = tq::x11::PresentedOf(tq::x11::WindowOfXid(e.xmap.window))) {
                p->viewable = true;
                if (p->wantFocus) {
                    TakeXFocus(*p);
                }
            }
            break;
        case UnmapNotify:
            if (Presented* p = tq::x11::PresentedOf(tq::x11::WindowOfXid(e.xunmap.window))) {
                p->viewable = false;
            }
            break;
        case ConfigureNotify:
            OnConfigure(e.xconfigure);
            break;
        case ClientMessage:
            OnClientMessage(e.xclient);
            break;
        case FocusIn:
        case FocusOut:
            OnFocus(e.xfocus);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&e.xmapping);
            s.altMaskKnown = false;
            break;
        case PropertyNotify:
            if (e.xproperty.atom == s.atoms.wmState) {
                OnWmState(e.xproperty);
            } else if (e.xproperty.atom == s.atoms.netWmState) {
                tq::x11::UndoForbiddenMaximise(tq::x11::WindowOfXid(e.xproperty.window));
            } else {
                tq::x11::HandleClipboardEvent(e);
            }
            break;
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            s.lastEventTime = e.xkey.time;
            tq::x11::HandleInputEvent(e);
            break;
        default:
            tq::x11::HandleClipboardEvent(e);
            break;
    }
}

bool IsInputEvent(const XEvent& e) {
    return e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress || e.type == ButtonRelease ||
           e.type == MotionNotify;
}

void HandleQueuedEvents() {
    auto& s = S();
    while (s.dpy != nullptr && XPending(s.dpy) > 0) {
        XEvent e;
        XPeekEvent(s.dpy, &e);
        // Like Windows' raw input, a key or click is routed when the one before it has been
        // taken: a Tab moves the focus before the next key picks its window.
        if (IsInputEvent(e) && tq::user::InputQueued()) {
            return;
        }
        XNextEvent(s.dpy, &e);
        HandleEvent(e);
    }
}

void PutDamage() {
    auto& s = S();
    bool any = false;
    for (auto& [hwnd, p] : s.windows) {
        if (!IsRectEmpty(&p.damage)) {
            if (p.viewable) {
                PutArea(p, p.damage);
                any = true;
            }
            p.damage = RECT{};
        }
    }
    if (any) {
        XFlush(s.dpy);
    }
}

Atom Intern(const char* name) {
    return XInternAtom(S().dpy, name, False);
}

}  // namespace

namespace tq::presenter {

bool Attached() {
    return S().dpy != nullptr;
}

bool Attach() {
    auto& s = S();
    if (s.dpy != nullptr) {
        return true;
    }
    s.tried = true;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        s.noDisplay = "DISPLAY is not set";
        return false;
    }
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIoError);
    s.dpy = XOpenDisplay(name);
    if (s.dpy == nullptr) {
        s.noDisplay = std::string(name) + " cannot be opened";
        return false;
    }
    s.screen = DefaultScreen(s.dpy);
    XVisualInfo info{};
    if (XMatchVisualInfo(s.dpy, s.screen, 24, TrueColor, &info) == 0) {
        s.noDisplay = std::string(name) + " has no 24-bit colour";
        XCloseDisplay(s.dpy);
        s.dpy = nullptr;
        return false;
    }
    s.noDisplay.clear();
    s.visual = info.visual;
    s.depth = info.depth;
    s.colormap = XCreateColormap(s.dpy, RootWindow(s.dpy, s.screen), s.visual, AllocNone);
    s.atoms.wmProtocols = Intern("WM_PROTOCOLS");
    s.atoms.wmDeleteWindow = Intern("WM_DELETE_WINDOW");
    s.atoms.wmState = Intern("WM_STATE");
    s.atoms.netWmName = Intern("_NET_WM_NAME");
    s.atoms.utf8String = Intern("UTF8_STRING");
    s.atoms.clipboard = Intern("CLIPBOARD");
    s.atoms.targets = Intern("TARGETS");
    s.atoms.text = Intern("TEXT");
    s.atoms.incr = Intern("INCR");
    s.atoms.property = Intern("TQ_SELECTION");
    s.atoms.netActiveWindow = Intern("_NET_ACTIVE_WINDOW");
    s.atoms.netWmWindowType = Intern("_NET_WM_WINDOW_TYPE");
    s.atoms.netWmWindowTypeDialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    s.atoms.netWmWindowTypeNormal = Intern("_NET_WM_WINDOW_TYPE_NORMAL");
    s.atoms.motifWmHints = Intern("_MOTIF_WM_HINTS");
    s.atoms.netWmState = Intern("_NET_WM_STATE");
    s.atoms.netWmStateMaximizedVert = Intern("_NET_WM_STATE_MAXIMIZED_VERT");
    s.atoms.netWmStateMaximizedHorz = Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    Bool supported = False;
    XkbSetDetectableAutoRepeat(s.dpy, True, &supported);  // a held key repeats presses only
    // The input method speaks the character set of LC_CTYPE; UTF-8 carries every
    // character, and Windows-1252 is made from it.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        s.im = XOpenIM(s.dpy, nullptr, nullptr, nullptr);
    }
    // The screen is the X screen's; 96 dots per inch stay, so dialogs measure as headless.
    SetScreenMetrics(DisplayWidth(s.dpy, s.screen), DisplayHeight(s.dpy, s.screen), 96);
    s.sourceId = AddWaitSource(ConnectionNumber(s.dpy), HandleQueuedEvents, [] {
        HandleQueuedEvents();
        PutDamage();
    });
    return true;
}

std::string NoDisplayReason() {
    return S().noDisplay;
}

void Detach() {
    auto& s = S();
    if (s.dpy != nullptr) {
        while (!s.windows.empty()) {
            Destroy(s.windows.begin()->first);
        }
        RemoveWaitSource(s.sourceId);
        tq::x11::ResetClipboard();
        tq::x11::ResetInput();
        tq::x11::ResetCursors();
        if (s.im != nullptr) {
            XCloseIM(s.im);
        }
        XFreeColormap(s.dpy, s.colormap);
        XCloseDisplay(s.dpy);
        SetScreenMetrics(1024, 768, 96);
    }
    s = tq::x11::State{};
}

RECT FrameInsets(HWND top) {
    const tq::user::Window* w = tq::user::Get(top);
    if (w == nullptr || IsOverrideRedirect(w) || (w->style & WS_MINIMIZE) != 0) {
        return RECT{};
    }
    const DWORD frameStyles = WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME;
    return tq::user::NonClientInsetsFor(w->style & frameStyles, w->exStyle & WS_EX_DLGMODALFRAME, false);
}

bool GrabPointer(HWND top) {
    auto& s = S();
    const Presented* p = tq::x11::PresentedOf(top);
    if (s.dpy == nullptr || p == nullptr || !p->viewable) {
        return false;
    }
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int status =
        XGrabPointer(s.dpy, p->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(s.dpy);
    return status == GrabSuccess;
}

void UngrabPointer() {
    auto& s = S();
    if (s.dpy != nullptr) {
        XUngrabPointer(s.dpy, CurrentTime);
        XFlush(s.dpy);
    }
}

unsigned long XWindowOf(HWND top) {
    const Presented* p = tq::x11::PresentedOf(top);
    return p == nullptr ? 0 : p->xid;
}

void WindowChanged(HWND top) {
    auto& s = S();
    if (s.dpy == nullptr && s.tried) {
        return;
    }
    if (s.dpy == nullptr && !Attach()) {
        // A display named but unusable: the run goes on headless, and says so once.
        if (const char* name = std::getenv("DISPLAY"); name != nullptr && *name != '\0') {
            std::fprintf(stderr, "tqdict: the X display %s; running without one\n", s.noDisplay.c_str());
        }
        return;
    }
    tq::user::Window* w = tq::user::Get(top);
    if (w == nullptr || !tq::user::IsTopLevel(w) || w->destroying) {
        return;
    }
    Presented* p = tq::x11::PresentedOf(top);
    const bool shown = (w->style & WS_VISIBLE) != 0;
    if (p == nullptr) {
        if (!shown) {
            return;
        }
        p = &Create(top, w);
    }
    if (s.applyingFromX != top) {
        if ((w->style & WS_MINIMIZE) != 0) {
            if (p->mapped) {
                XIconifyWindow(s.dpy, p->xid, s.screen);
            }
            return;
        }
        const RECT inner = InnerRect(top);
        if (!EqualRect(&inner, &p->placed)) {
            p->placed = inner;
            XMoveResizeWindow(s.dpy, p->xid, inner.left, inner.top,
                              static_cast<unsigned>(inner.right - inner.left),
                              static_cast<unsigned>(inner.bottom - inner.top));
        }
    }
    SetTitle(*p, w);
    SetOwner(*p, w);
    tq::x11::TellWindowKind(*p, w);
    // An iconified window stays unmapped though it counts as mapped: a restore by the program
    // maps it again, which is how a window manager is asked to give it back.
    const bool restoring = shown && p->mapped && p->iconic && s.applyingFromX != top;
    if ((shown && !p->mapped) || restoring) {
        p->mapped = true;
        // A window activated before its X window existed takes the focus once mapped.
        if (GetActiveWindow() == top) {
            p->wantFocus = true;
        }
        // Shown where the program stacks it: a window shown again under its dialog stays there.
        RaiseFrom(top);
        XMapWindow(s.dpy, p->xid);
    } else if (!shown && p->mapped) {
        p->mapped = false;
        p->viewable = false;
        XUnmapWindow(s.dpy, p->xid);
    }
    XFlush(s.dpy);
}

void WindowActivated(HWND top) {
    auto& s = S();
    Presented* p = tq::x11::PresentedOf(top);
    if (p == nullptr || s.applyingFromX == top) {
        return;
    }
    // Only the last window activated may still raise itself when its map arrives: an
    // earlier one would cover a dialog opened over it.
    for (auto& [hwnd, other] : s.windows) {
        if (hwnd != top) {
            other.wantFocus = false;
        }
    }
    if (p->viewable) {
        TakeXFocus(*p);
    } else {
        p->wantFocus = true;
    }
}

void StackChanged(HWND top) {
    if (S().dpy != nullptr && tq::x11::PresentedOf(top) != nullptr) {
        RaiseFrom(top);
        XFlush(S().dpy);
    }
}

void WindowDestroyed(HWND hwnd) {
    if (S().dpy != nullptr) {
        Destroy(hwnd);
        XFlush(S().dpy);
    }
}

void Damage(HWND top, const RECT& area) {
    Presented* p = tq::x11::PresentedOf(top);
    if (p == nullptr || IsRectEmpty(&area)) {
        return;
    }
    UnionRect(&p->damage, &p->damage, &area);
}

void Flush() {
    if (S().dpy != nullptr) {
        HandleQueuedEvents();
        PutDamage();
    }
}

}  // namespace tq::presenter

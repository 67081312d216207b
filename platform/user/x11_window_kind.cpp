// What the X window manager is told a window is and what it may do with it, from the window's
// class and styles, so that its frame offers what this system's caption bar would: a dialog or a
// box is a dialog (_NET_WM_WINDOW_TYPE), and a minimise or maximise button, sizing border or
// system menu the window lacks is no function of it (the Motif hints, which most window managers
// follow; whom a window belongs to is told apart, as WM_TRANSIENT_FOR). A window manager that
// offers such a function all the same has it taken back when the person uses it.

#include <X11/Xatom.h>

#include <array>

#include "platform/kernel/text.h"
#include "platform/user/message_box.h"
#include "platform/user/modal_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"
#include "platform/user/x11_internal.h"

namespace {

// The Motif window manager hints: five 32-bit words, flags first.
constexpr long kHintFunctions = 1L << 0;
constexpr long kHintDecorations = 1L << 1;
constexpr long kFunctionResize = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionMinimize = 1L << 3;
constexpr long kFunctionMaximize = 1L << 4;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorResizeHandle = 1L << 2;
constexpr long kDecorTitle = 1L << 3;
constexpr long kDecorMenu = 1L << 4;
constexpr long kDecorMinimize = 1L << 5;
constexpr long kDecorMaximize = 1L << 6;

bool IsDialog(const tq::user::Window* w) {
    return w->cls != nullptr && (lstrcmpi(w->cls->name.c_str(), "#32770") == 0 ||
                                 lstrcmpi(w->cls->name.c_str(), tq::kMessageBoxClass) == 0);
}

// The buttons follow the system menu, as a caption bar shows them.
std::array<long, 5> MotifHints(DWORD style) {
    const bool menu = (style & WS_SYSMENU) != 0;
    long functions = kFunctionMove;
    long decorations = kDecorBorder;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        decorations |= kDecorTitle;
    }
    if ((style & WS_THICKFRAME) != 0) {
        functions |= kFunctionResize;
        decorations |= kDecorResizeHandle;
    }
    if (menu) {
        functions |= kFunctionClose;
        decorations |= kDecorMenu;
    }
    if (menu && (style & WS_MINIMIZEBOX) != 0) {
        functions |= kFunctionMinimize;
        decorations |= kDecorMinimize;
    }
    if (menu && (style & WS_MAXIMIZEBOX) != 0) {
        functions |= kFunctionMaximize;
        decorations |= kDecorMaximize;
    }
    return {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
}

}  // namespace

namespace tq::x11 {

void TellWindowKind(Presented& p, const tq::user::Window* w) {
    auto& s = S();
    const std::array<long, 5> hints = MotifHints(w->style);
    const bool dialog = IsDialog(w);
    if (p.kindTold && hints == p.motifHints && dialog == p.dialog) {
        return;
    }
    p.kindTold = true;
    p.motifHints = hints;
    p.dialog = dialog;
    const Atom type = dialog ? s.atoms.netWmWindowTypeDialog : s.atoms.netWmWindowTypeNormal;
    XChangeProperty(s.dpy, p.xid, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XChangeProperty(s.dpy, p.xid, s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), static_cast<int>(hints.size()));
}

bool UndoForbiddenMinimise(HWND top) {
    // The window manager takes a window's owner and the windows it owns along, as the owner
    // hides the windows it owns: what counts is whether the person may minimise the owner of
    // them all. Its caption bar allows that when it has the button, unless a box or modal
    // dialog waits on the person (the owner is disabled then, and the dialog has no button).
    HWND root = GetAncestor(top, GA_ROOTOWNER);
    const DWORD style = static_cast<DWORD>(GetWindowLong(root, GWL_STYLE));
    const bool button = (style & WS_SYSMENU) != 0 && (style & WS_MINIMIZEBOX) != 0;
    const bool allowed = button && (!tq::ModalLoopRunning() || IsWindowEnabled(root));
    const Presented* p = PresentedOf(top);
    if (allowed || IsIconic(root) || p == nullptr) {
        return false;
    }
    XMapWindow(S().dpy, p->xid);  // how a window asks to be normal again
    XFlush(S().dpy);
    return true;
}

void UndoForbiddenMaximise(HWND top) {
    auto& s = S();
    const Presented* p = PresentedOf(top);
    if (p == nullptr) {
        return;
    }
    const DWORD style = static_cast<DWORD>(GetWindowLong(top, GWL_STYLE));
    if ((style & WS_SYSMENU) != 0 && (style & WS_MAXIMIZEBOX) != 0) {
        return;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s.dpy, p->xid, s.atoms.netWmState, 0, 32, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return;
    }
    bool maximised = false;
    for (unsigned long i = 0; format == 32 && i < count; ++i) {
        const Atom state = reinterpret_cast<const Atom*>(data)[i];
        maximised =
            maximised || state == s.atoms.netWmStateMaximizedVert || state == s.atoms.netWmStateMaximizedHorz;
    }
    XFree(data);
    if (!maximised) {
        return;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = p->xid;
    e.xclient.message_type = s.atoms.netWmState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // remove
    e.xclient.data.l[1] = static_cast<long>(s.atoms.netWmStateMaximizedVert);
    e.xclient.data.l[2] = static_cast<long>(s.atoms.netWmStateMaximizedHorz);
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(s.dpy, RootWindow(s.dpy, s.screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(s.dpy);
}

}  // namespace tq::x11

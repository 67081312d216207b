/*
 * Gives window messages their default handling. DefWindowProc turns the handle into its Window and
 * switches on the message, while the helpers above it work out hit-test codes, the keys that open
 * menus and the answer to a press on a disabled window. Many cases send further messages to the
 * parent, the root window or the window itself: Alt+F4 becomes SC_CLOSE, then WM_CLOSE, then
 * DestroyWindow. Such a message can run program code that destroys the window, so a case that
 * still needs the window afterwards looks its handle up again.
 */
#include <algorithm>
#include <cstring>

#include "platform/gdi/color.h"
#include "platform/gdi/dc.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/menu_paint.h"
#include "platform/user/menu_tracking.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/non_client_paint.h"
#include "platform/user/paint.h"
#include "platform/user/paint_hooks.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

// The WM_SIZE kind for the window's style; with both bits set, minimised wins.
UINT SizeKind(const Window* w) {
    if ((w->style & WS_MINIMIZE) != 0)
        return SIZE_MINIMIZED;
    if ((w->style & WS_MAXIMIZE) != 0)
        return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// The second press of a quick pair arrives as a double-click message, so those count too.
bool IsButtonPress(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
           msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

// A press on a window a modal dialog or box disables: the beep, and that dialog comes forward,
// so a window that looks frozen always shows what it waits on.
void OnPressRefused(Window* w) {
    // Climbs to the top-level window, the one whose parent is the desktop.
    Window* root = w;
    while (root->parent != Desktop()) {
        root = root->parent;
    }
    if (Window* popup = PopupToActivate(root)) {
        SetActiveWindow(popup->handle);
    }
    MessageBeep(0);
}

// Tests from the inside out: client area, scroll bars, menu bar, caption, then the frame. Each
// test relies on the earlier ones having failed, so their order matters.
LRESULT HitTest(Window* w, POINT screen) {
    RECT wr{};
    GetWindowRect(w->handle, &wr);
    if (!PtInRect(&wr, screen)) {
        return HTNOWHERE;
    }
    POINT origin = ClientOriginOnScreen(w);
    RECT client{};
    GetClientRect(w->handle, &client);
    OffsetRect(&client, origin.x, origin.y);
    if (PtInRect(&client, screen)) {
        return HTCLIENT;
    }
    // PtInRect leaves out the right and bottom edges, so x == client.right is already the first
    // column of the scroll bar.
    if ((w->style & WS_VSCROLL) != 0 && screen.x >= client.right && screen.y >= client.top &&
        screen.y < client.bottom) {
        return HTVSCROLL;
    }
    if ((w->style & WS_HSCROLL) != 0 && screen.y >= client.bottom && screen.x >= client.left &&
        screen.x < client.right) {
        return HTHSCROLL;
    }
    // The insets are taken without scroll bars, so inner reaches past the client area. Its part
    // above the client area is the menu bar; the corner where two scroll bars meet counts as
    // client.
    RECT in = NonClientInsetsFor(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, false);
    RECT inner{wr.left + in.left, wr.top + in.top, wr.right - in.right, wr.bottom - in.bottom};
    if (PtInRect(&inner, screen)) {
        return screen.y < client.top ? HTMENU : HTCLIENT;
    }
    // The left inset holds no caption, so it serves as the frame's thickness on all four sides.
    // What lies inside the frame but outside inner is the caption.
    RECT frameless = wr;
    int frame = in.left;
    InflateRect(&frameless, -frame, -frame);
    if (PtInRect(&frameless, screen)) {
        return HTCAPTION;
    }
    if ((w->style & WS_THICKFRAME) == 0) {
        return HTBORDER;
    }
    // With a frame of 4 and a window from x 100 to 300, left covers 100 to 103 and right 296 to
    // 299. Where two sides overlap, the point is a corner.
    bool left = screen.x < wr.left + frame, right = screen.x >= wr.right - frame;
    bool top = screen.y < wr.top + frame, bottom = screen.y >= wr.bottom - frame;
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

// Keys that open menus: Alt released on its own, F10, Alt+letter and Alt+Space; the
// top-level window gets SC_KEYMENU with the letter, as on Windows.
LRESULT OnSysKeyUp(HWND hwnd, WPARAM vk) {
    const bool altAlone = vk == VK_MENU && tq::user::LastPressRetrieved() == VK_MENU;
    // GetKeyState is negative while a key is down. Shift+F10 is left out, since on Windows it asks
    // for the context menu.
    const bool f10 = vk == VK_F10 && GetKeyState(VK_SHIFT) >= 0;
    if ((altAlone || f10) && tq::user::MenuTrackingAvailable()) {
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
    }
    return 0;
}

LRESULT OnSysChar(HWND hwnd, WPARAM ch, LPARAM lParam) {
    // Bit 29 of lParam is set while Alt is held.
    if ((lParam & (1L << 29)) != 0 && ch != '\r' && ch != '\t' && tq::user::MenuTrackingAvailable()) {
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(ch));
    }
    return 0;
}

// A key of 0, as OnSysKeyUp sends, reaches the menu bar with no letter. Space asks for the system
// menu and does nothing in a window without one.
void OnKeyMenu(HWND hwnd, const Window* w, LPARAM key) {
    if (key == ' ') {
        if ((w->style & WS_SYSMENU) != 0) {
            tq::user::TrackSystemMenu(hwnd);
        }
        return;
    }
    tq::user::TrackMenuBar(hwnd, false, POINT{}, static_cast<char>(key));
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This pointer holds only while the window lives; after a message has been sent, it must be
    // fetched again before use.
    Window* w = Get(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // A name can be a small resource number in place of a pointer, and reading that as
            // text would fault.
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                w->text = cs->lpszName;
            }
            return TRUE;
        }
        case WM_NCDESTROY:
            w->props.clear();
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
            if (IsTopLevel(w) && tq::presenter::Attached()) {
                tq::presenter::WindowChanged(hwnd);  // the X window's title
            }
            // The window is checked again after the presenter call. WS_CAPTION is made of two
            // bits, so the whole mask is compared; a plain border has just one of them.
            if (IsWindow(hwnd) && (GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
                tq::user::PaintNonClient(hwnd);
            }
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (buffer == nullptr || wParam == 0) {
                return 0;
            }
            // One byte is kept for the NUL: "Hello" with room for 4 gives "Hel" and returns 3.
            size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls->background;
            // Without a class brush, the answer 0 says that the background was not erased.
            if (brush == nullptr) {
                return 0;
            }
            if (auto fill = tq::GetPaintHooks().fillBackground; fill != nullptr && wParam != 0) {
                RECT client{};
                GetClientRect(hwnd, &client);
                fill(hwnd, reinterpret_cast<HDC>(wParam), brush, &client);
            }
            return 1;
        }
        case WM_PAINT: {
            // Beginning and ending the paint validates the window; otherwise WM_PAINT would keep
            // coming back.
            PAINTSTRUCT ps{};
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETREDRAW:
            // Windows turns painting off by clearing the visible bit without telling anyone.
            if (wParam) {
                w->style |= WS_VISIBLE;
            } else {
                w->style &= ~WS_VISIBLE;
            }
            return 0;
        case WM_SETCURSOR: {
            // The parent is asked first, and a nonzero answer from it settles the cursor.
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
                if (SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) {
                    return TRUE;
                }
                if ((w = Get(hwnd)) == nullptr) {
                    return FALSE;
                }
            }
            if (wParam != 0 && reinterpret_cast<HWND>(wParam) != hwnd) {
                return FALSE;  // asked as a parent: the window under the pointer chooses
            }
            // HTERROR is negative, so it is cut to a WORD to match the low word of lParam; the
            // high word holds the mouse message.
            if (LOWORD(lParam) == static_cast<WORD>(HTERROR) && IsButtonPress(HIWORD(lParam))) {
                OnPressRefused(w);
                return FALSE;
            }
            if (LOWORD(lParam) == HTCLIENT && w->cls->cursor != nullptr) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            if (LOWORD(lParam) != HTCLIENT && LOWORD(lParam) != static_cast<WORD>(HTERROR)) {
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
            }
            return FALSE;
        }
        case WM_MOUSEACTIVATE:
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
                // A parent can prevent activation with a nonzero answer; zero leaves the decision
                // here.
                if (LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam)) {
                    return r;
                }
            }
            return MA_ACTIVATE;
        case WM_NCHITTEST:
            return HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_SYSCOMMAND:
            // The low four bits carry extra detail: SC_MOUSEMENU | HTMENU, sent by
            // WM_NCLBUTTONDOWN below, must still match SC_MOUSEMENU.
            switch (wParam & 0xFFF0) {
                case SC_KEYMENU:
                    OnKeyMenu(hwnd, w, lParam);
                    break;
                case SC_MOUSEMENU:
                    tq::user::TrackMenuBar(hwnd, true, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0);
                    break;
                case SC_CLOSE:
                    // Closing goes through WM_CLOSE so that the window's own procedure can refuse
                    // it.
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // 0x2000 in the high word is bit 29 of lParam: Alt is down.
            if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000) != 0) {
                HWND top = GetAncestor(hwnd, GA_ROOT);
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            return OnSysKeyUp(hwnd, wParam);
        case WM_SYSCHAR:
            return OnSysChar(hwnd, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            if (wParam == HTMENU && tq::user::MenuTrackingAvailable()) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
            } else if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
                tq::controls::HandleNcScrollClick(hwnd, wParam, lParam);
            }
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // A window scroll bar's thumb follows the pointer while its drag holds the capture.
            tq::controls::HandleNcScrollDrag(hwnd, msg, lParam);
            return 0;
        case WM_NCPAINT:
            tq::user::PaintNonClient(hwnd);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (wp == nullptr) {
                return 0;
            }
            UINT flags = wp->flags;
            if ((flags & SWP_NOCLIENTMOVE) == 0) {
                RECT c = ClientRectInParent(w);
                SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
                // The WM_MOVE handler may have destroyed the window, and SizeKind reads w below.
                if ((w = Get(hwnd)) == nullptr) {
                    return 0;
                }
            }
            if ((flags & SWP_NOCLIENTSIZE) == 0) {
                RECT c{};
                GetClientRect(hwnd, &c);
                SendMessage(hwnd, WM_SIZE, SizeKind(w), MAKELPARAM(c.right, c.bottom));
            }
            return 0;
        }
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimised, and then it does not take the
            // focus.
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                SetFocus(hwnd);
            }
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            return 0;
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL:
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr) {
                // Passes from child to parent until a procedure handles it or a window that is not
                // a child is reached.
                return SendMessage(w->parent->handle, msg, wParam, lParam);
            }
            return 0;
        case WM_NCACTIVATE:
            if ((w->style & WS_CAPTION) == WS_CAPTION) {
                tq::user::PaintNonClient(hwnd, wParam != 0 ? 1 : 0);
            }
            return TRUE;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            // Editable lists and fields sit on the window colour, everything else on the face.
            auto dc = reinterpret_cast<HDC>(wParam);
            const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            const int back = msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR
                             : field                     ? COLOR_WINDOW
                                                         : COLOR_3DFACE;
            if (dc != nullptr) {
                SetTextColor(dc, GetSysColor(msg == WM_CTLCOLORBTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(back));
            }
            return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
        }
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            // -1 tells the list box to carry out its own default action for the key.
            return -1;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<LRESULT>(w->cls->icon);
        case WM_ENDSESSION:  // the system code decides what ending the session means
        default:
            return 0;
    }
}

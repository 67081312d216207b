// X keyboard and mouse input as the program's input messages. Keys become virtual keys with
// Windows' lParam bits; the characters come from the X input method (layout, dead keys,
// compose) in Windows-1252, handed to TranslateMessage for that very key-down. Mouse input
// takes the same road as scripted input (WM_SETCURSOR, activation, capture, disabled
// windows), with double clicks by the double-click time and the wheel as WM_MOUSEWHEEL.

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/text.h"
#include "platform/user/automation.h"
#include "platform/user/input.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"
#include "platform/user/x11_internal.h"

namespace {

using tq::x11::S;

struct KeyMap {
    KeySym sym;
    UINT vk;
    bool extended;
};

constexpr KeyMap kKeys[] = {
    {XK_BackSpace, VK_BACK, false},
    {XK_Tab, VK_TAB, false},
    {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false},
    {XK_KP_Enter, VK_RETURN, true},
    {XK_Escape, VK_ESCAPE, false},
    {XK_space, VK_SPACE, false},
    {XK_Shift_L, VK_SHIFT, false},
    {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false},
    {XK_Control_R, VK_CONTROL, true},
    {XK_Alt_L, VK_MENU, false},
    {XK_Alt_R, VK_MENU, true},
    {XK_Meta_L, VK_MENU, false},
    {XK_ISO_Level3_Shift, VK_MENU, true},
    {XK_Pause, VK_PAUSE, false},
    {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Prior, VK_PRIOR, true},
    {XK_Next, VK_NEXT, true},
    {XK_End, VK_END, true},
    {XK_Home, VK_HOME, true},
    {XK_Left, VK_LEFT, true},
    {XK_Up, VK_UP, true},
    {XK_Right, VK_RIGHT, true},
    {XK_Down, VK_DOWN, true},
    {XK_Insert, VK_INSERT, true},
    {XK_Delete, VK_DELETE, true},
    {XK_Print, VK_SNAPSHOT, true},
    {XK_Help, VK_HELP, false},
    {XK_Super_L, VK_LWIN, true},
    {XK_Super_R, VK_RWIN, true},
    {XK_Menu, VK_APPS, true},
    {XK_Num_Lock, VK_NUMLOCK, true},
    {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_KP_Multiply, VK_MULTIPLY, false},
    {XK_KP_Add, VK_ADD, false},
    {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Decimal, VK_DECIMAL, false},
    {XK_KP_Divide, VK_DIVIDE, true},
    {XK_KP_Home, VK_HOME, false},
    {XK_KP_End, VK_END, false},
    {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_Up, VK_UP, false},
    {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Next, VK_NEXT, false},
    {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false},
    {XK_semicolon, VK_OEM_1, false},
    {XK_equal, VK_OEM_PLUS, false},
    {XK_comma, VK_OEM_COMMA, false},
    {XK_minus, VK_OEM_MINUS, false},
    {XK_period, VK_OEM_PERIOD, false},
    {XK_slash, VK_OEM_2, false},
    {XK_grave, VK_OEM_3, false},
    {XK_bracketleft, VK_OEM_4, false},
    {XK_backslash, VK_OEM_5, false},
    {XK_bracketright, VK_OEM_6, false},
    {XK_apostrophe, VK_OEM_7, false},
};

// The virtual key of an X key: its keysym without Shift, as Windows names keys by the
// unshifted symbol. Keys Windows has no name for give 0.
UINT VirtualKeyOf(KeySym sym, bool* extended) {
    *extended = false;
    if (sym >= XK_a && sym <= XK_z) {
        return static_cast<UINT>('A' + (sym - XK_a));
    }
    if (sym >= XK_A && sym <= XK_Z) {
        return static_cast<UINT>('A' + (sym - XK_A));
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return static_cast<UINT>('0' + (sym - XK_0));
    }
    if (sym >= XK_F1 && sym <= XK_F24) {
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    }
    if (sym >= XK_KP_0 && sym <= XK_KP_9) {
        return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    }
    for (const KeyMap& k : kKeys) {
        if (k.sym == sym) {
            *extended = k.extended;
            return k.vk;
        }
    }
    return 0;
}

HWND KeyTarget() {
    HWND target = GetFocus();
    if (target == nullptr) {
        target = GetActiveWindow();
    }
    tq::user::Window* w = tq::user::Get(target);
    return w != nullptr && tq::user::AcceptsInput(w) ? target : nullptr;
}

void PostInput(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
    tq::automation::NoteInputGiven(msg, wParam);
    MSG m{target, msg, wParam, lParam, tq::user::MessageClock(), {}};
    GetCursorPos(&m.pt);
    tq::user::PostInputMessage(m);
}

// Posts the key message with Windows' lParam bits; returns the message (hwnd null when no
// window takes keys).
MSG PostKey(UINT vk, bool down, unsigned scan, bool extended) {
    HWND target = KeyTarget();
    if (target == nullptr) {
        return MSG{};
    }
    const bool alt = GetAsyncKeyState(VK_MENU) < 0 || (vk == VK_MENU && down);
    const bool wasDown = GetAsyncKeyState(static_cast<int>(vk)) < 0;
    const bool sys = (alt && GetAsyncKeyState(VK_CONTROL) >= 0) || vk == VK_F10;
    const UINT msg =
        down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lParam = 1 | ((scan & 0xFFu) << 16);
    if (extended) {
        lParam |= 1u << 24;
    }
    if (alt) {
        lParam |= 1u << 29;
    }
    if (wasDown || !down) {
        lParam |= 1u << 30;  // a repeat, or a release
    }
    if (!down) {
        lParam |= 1u << 31;
    }
    tq::automation::NoteInputGiven(msg, vk);
    MSG m{target, msg, vk, static_cast<LPARAM>(lParam), tq::user::MessageClock(), {}};
    GetCursorPos(&m.pt);
    tq::user::PostInputMessage(m);
    return m;
}

// The text a key press types, in UTF-8: through the input method when there is one.
std::string TypedText(XKeyEvent& e, KeySym* sym) {
    char buf[64];
    int n = 0;
    const tq::x11::Presented* p = tq::x11::PresentedOf(tq::x11::WindowOfXid(e.window));
    if (p != nullptr && p->ic != nullptr) {
        Status status = 0;
        n = Xutf8LookupString(p->ic, &e, buf, sizeof buf, sym, &status);
        if (status == XBufferOverflow || status == XLookupNone || status == XLookupKeySym) {
            n = 0;
        }
        return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
    }
    n = XLookupString(&e, buf, sizeof buf, sym, nullptr);
    // Without an input method the text is Latin-1.
    std::string utf8;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(buf[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// The modifier bits that the keys Windows calls Alt set in a key event's state.
unsigned AltMask() {
    auto& s = S();
    if (s.altMaskKnown) {
        return s.altMask;
    }
    s.altMaskKnown = true;
    s.altMask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(s.dpy)) {
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
                bool extended = false;
                if (code != 0 && VirtualKeyOf(XkbKeycodeToKeysym(s.dpy, code, 0, 0), &extended) == VK_MENU) {
                    s.altMask |= 1u << mod;
                }
            }
        }
        XFreeModifiermap(map);
    }
    if (s.altMask == 0) {
        s.altMask = Mod1Mask;
    }
    return s.altMask;
}

// The modifiers held are the ones the key event says were held: a release that went elsewhere
// (to a grab of the window manager's) must not leave one down, and one pressed elsewhere and
// still held is down. That is the state the messages retrieved from now on see too (a press
// retrieved after the keys were let go set it again). The modifier the event itself presses or
// releases is its own.
void FollowModifiersOf(const XKeyEvent& e, UINT vk) {
    const struct {
        UINT vk;
        unsigned mask;
    } modifiers[] = {{VK_SHIFT, ShiftMask}, {VK_CONTROL, ControlMask}, {VK_MENU, AltMask()}};
    for (const auto& m : modifiers) {
        const int key = static_cast<int>(m.vk);
        const bool held = (e.state & m.mask) != 0;
        if (m.vk != vk && (held != (GetAsyncKeyState(key) < 0) || held != (GetKeyState(key) < 0))) {
            tq::automation::SetKeyDown(key, held);
        }
    }
}

void OnKey(XKeyEvent& e) {
    const bool down = e.type == KeyPress;
    KeySym typedSym = NoSymbol;
    std::string text;
    if (down) {
        text = TypedText(e, &typedSym);
    }
    bool extended = false;
    const UINT vk = VirtualKeyOf(XLookupKeysym(&e, 0), &extended);
    FollowModifiersOf(e, vk);
    const unsigned scan = e.keycode >= 8 ? e.keycode - 8 : 0;
    if (vk == 0) {
        // A key Windows has no virtual key for (a letter of another layout): its characters
        // still arrive.
        if (HWND target = down ? KeyTarget() : nullptr) {
            for (char c : tq::Utf8ToAnsi(text)) {
                PostInput(target, GetAsyncKeyState(VK_MENU) < 0 ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(c),
                          1 | (scan << 16));
            }
        }
        return;
    }
    MSG m = PostKey(vk, down, scan, extended);
    if (down && m.hwnd != nullptr) {
        // Control characters the input method gives for Enter, Tab, Backspace, Escape and
        // Ctrl+letter are the ones Windows gives too.
        tq::user::QueueKeyChars(m, tq::Utf8ToAnsi(text));
    }
}

HWND TargetAt(POINT screen) {
    if (HWND capture = GetCapture()) {
        return capture;
    }
    return WindowFromPoint(screen);
}

// A press or release over a window's frame, menu bar or scroll bars is a non-client message
// with the part WM_NCHITTEST names, in screen coordinates; false when the point is client area.
bool PostNonClient(POINT screen, UINT msg) {
    if (GetCapture() != nullptr) {
        return false;
    }
    HWND target = WindowFromPoint(screen);
    tq::user::Window* w = tq::user::Get(target);
    if (w == nullptr || !tq::user::AcceptsInput(w)) {
        return false;
    }
    const LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT || hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT || !IsWindow(target)) {
        return false;
    }
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
    const bool down =
        msg != WM_MOUSEMOVE && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP;
    HWND top = GetAncestor(target, GA_ROOT);
    if (down && top != GetActiveWindow() && IsWindow(target)) {
        const LRESULT how =
            SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
        if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) {
            SetActiveWindow(top);
        }
        if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
            return true;
        }
    }
    if (IsWindow(target)) {
        PostInput(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                  MAKELPARAM(screen.x, screen.y));
    }
    return true;
}

void OnButton(XButtonEvent& e) {
    auto& s = S();
    HWND top = tq::x11::WindowOfXid(e.window);
    if (top == nullptr) {
        return;
    }
    const POINT screen = tq::x11::ScreenPointOf(top, e.x, e.y);
    SetCursorPos(screen.x, screen.y);
    const bool down = e.type == ButtonPress;
    if (e.button == Button4 || e.button == Button5) {
        HWND target = KeyTarget();
        if (down && target != nullptr) {
            WPARAM mk = 0;
            mk |= GetAsyncKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0;
            mk |= GetAsyncKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0;
            mk |= GetAsyncKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
            mk |= GetAsyncKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0;
            const int delta = e.button == Button4 ? 120 : -120;
            PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(mk, static_cast<WORD>(delta)),
                      MAKELPARAM(screen.x, screen.y));
        }
        return;
    }
    UINT downMsg = 0, upMsg = 0, dblMsg = 0;
    switch (e.button) {
        case Button1:
            downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, dblMsg = WM_LBUTTONDBLCLK;
            break;
        case Button2:
            downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, dblMsg = WM_MBUTTONDBLCLK;
            break;
        case Button3:
            downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, dblMsg = WM_RBUTTONDBLCLK;
            break;
        default:
            return;
    }
    UINT msg = down ? downMsg : upMsg;
    if (down) {
        const HWND target = TargetAt(screen);
        const bool again = s.lastButton == e.button && s.lastPressWindow == target && !s.lastWasDouble &&
                           e.time - s.lastPressTime <= GetDoubleClickTime() &&
                           std::abs(screen.x - s.lastPressX) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                           std::abs(screen.y - s.lastPressY) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        const bool dblClass = target != nullptr && (GetClassLong(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        s.lastWasDouble = again && dblClass;
        if (s.lastWasDouble) {
            msg = dblMsg;
        }
        s.lastButton = e.button;
        s.lastPressTime = e.time;
        s.lastPressWindow = target;
        s.lastPressX = screen.x;
        s.lastPressY = screen.y;
    }
    if (PostNonClient(screen, msg)) {
        return;
    }
    POINT client = screen;
    ScreenToClient(top, &client);
    tq::automation::MouseButton(top, client.x, client.y, msg);
}

void OnMotion(XMotionEvent& e) {
    HWND top = tq::x11::WindowOfXid(e.window);
    if (top == nullptr) {
        return;
    }
    const POINT screen = tq::x11::ScreenPointOf(top, e.x, e.y);
    SetCursorPos(screen.x, screen.y);
    // Over a frame, a menu bar or a scroll bar the cursor is the frame's.
    if (PostNonClient(screen, WM_MOUSEMOVE)) {
        return;
    }
    POINT client = screen;
    ScreenToClient(top, &client);
    tq::automation::MouseMove(top, client.x, client.y);
}

}  // namespace

namespace tq::x11 {

void HandleInputEvent(XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            OnKey(event.xkey);
            break;
        case ButtonPress:
        case ButtonRelease:
            OnButton(event.xbutton);
            break;
        case MotionNotify:
            OnMotion(event.xmotion);
            break;
        default:
            break;
    }
}

void ForgetInputWindow(HWND hwnd) {
    if (S().lastPressWindow == hwnd) {
        S().lastPressWindow = nullptr;
    }
}

void ResetInput() {
    // Every key and button still down is let go where it would have been.
    for (int vk = 1; vk < 256; ++vk) {
        if (GetAsyncKeyState(vk) < 0) {
            tq::automation::SetKeyDown(vk, false);
        }
    }
    S().lastButton = 0;
    S().lastPressWindow = nullptr;
}

}  // namespace tq::x11

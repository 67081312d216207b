// Internal state of the window manager shared by the files of this folder; nothing
// outside platform/user includes it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/ascii_case.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"

namespace tq::user {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    // A resource name, or "#n" for a numbered one; menuNameStored keeps GCL_MENUNAME valid.
    std::string menuName;
    LPCSTR menuNameStored = nullptr;
    std::vector<LONG_PTR> extra;
    int windowCount = 0;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = 0;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    Window* parent = nullptr;  // the desktop for top-level windows
    Window* owner = nullptr;
    // Of a window that owns others: the one of them active last (itself when it was).
    HWND lastActivePopup = nullptr;
    std::vector<Window*> children;  // z-order, topmost first
    RECT rect{};                    // in the parent's client coordinates (screen for top-level)
    RECT normalRect{};              // where SW_RESTORE goes back to
    UINT_PTR id = 0;
    HMENU menu = nullptr;
    HMENU sysMenu = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    std::vector<std::pair<std::string, HANDLE>> props;
    ScrollBarState scroll[2];
    // Update region kept as its bounding box, in client coordinates.
    RECT update{};
    bool updateErase = false;
    bool internalPaint = false;
    bool destroying = false;
    bool restoreToMaximized = false;
};

std::shared_ptr<WindowClass> FindClass(LPCSTR name);

// A live window, or null for null, stale and foreign handles.
Window* Get(HWND hwnd);
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* GetOrFail(HWND hwnd);
// The value an offset into extra bytes names (4 bytes a value), or -1 when it names none.
inline int ExtraSlotOf(int offset, int byteCount) {
    if (offset < 0 || offset % 4 != 0 || offset + 4 > byteCount) {
        return -1;
    }
    return offset / 4;
}
// The value at a byte offset into the window's extra bytes, or null (no error set) when the
// offset names none. Inline: controls read their state through it on every message.
inline LONG_PTR* WindowWord(Window* w, int index) {
    const int slot = ExtraSlotOf(index, w->cls->cbWndExtra);
    return slot < 0 ? nullptr : &w->extra[static_cast<size_t>(slot)];
}
Window* Desktop();
bool IsTopLevel(const Window* w);

// Frame widths of the non-client area for a window's styles.
RECT NonClientInsets(const Window* w);
RECT NonClientInsetsFor(DWORD style, DWORD exStyle, bool hasMenu);
RECT ClientRectInParent(const Window* w);  // the client area in the parent's client coordinates
POINT ClientOriginOnScreen(const Window* w);
bool IsShown(const Window* w);       // visible, with every ancestor visible
bool AcceptsInput(const Window* w);  // enabled, with every ancestor enabled
// The deepest visible window under a screen point, from w down, as WindowFromPoint finds it:
// only a point in a window's client area reaches its children; a disabled child, and a child
// whose hit test answers HTTRANSPARENT (a group box, a plain label), let the point through to
// their siblings beneath (to the parent when none is there); a disabled top-level window is
// hit itself.
Window* DeepestAt(Window* w, POINT screen);

// Sends WM_SIZE/WM_MOVE-producing changes after the client area changed shape (menus,
// scroll bars) and repaints.
void FrameChanged(Window* w);
// Activates the window that should take over when w stops being active.
void ActivateAnotherThan(Window* w);
// w belongs to `owner`, directly or through the windows that own it.
bool IsOwnedBy(const Window* w, const Window* owner);
// The window that takes the place of a disabled owner being activated: the dialog or box it
// waits on (the one active last, else the topmost), shown and enabled; null when none.
Window* PopupToActivate(const Window* owner);
// A top-level window goes to the top of its band (topmost or not), the windows it owns
// above it, and the display follows; nothing happens when it is there already.
void BringToTopOfZOrder(Window* w);
// Another program became active: no window of this one is, and they are told so
// (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP FALSE).
void DeactivateApp();
bool IsInSubtree(const Window* root, HWND hwnd);
// What GetParent and GetDlgCtrlID answer for a control, found with one look-up: a control
// tells its parent of every change.
HWND NotifiedParent(HWND control, int* id);
void InvalidateSubtree(Window* w);
HWND FocusWindow();
HWND ActiveWindow();
HWND CaptureWindow();

// Clean-up hooks of the other files when a window dies.
void OnWindowDestroyedTimers(HWND hwnd);
void OnWindowDestroyedQueue(HWND hwnd);
void OnWindowDestroyedInput(HWND hwnd);
void OnWindowDestroyedCaret(HWND hwnd);
void DestroyMenuTree(HMENU menu);

// Input: key state follows what is retrieved; TranslateMessage's key-to-character map.
void NoteRetrievedInput(const MSG& msg);
// The virtual key of the last key press retrieved, 0 when a mouse button was pressed since:
// an Alt released with nothing pressed while it was down opens the menu bar.
UINT LastPressRetrieved();
bool CharForKey(UINT vk, WPARAM* ch);
// Characters an input method made of a key press (the display's keyboard layout, dead keys,
// compose): TranslateMessage gives these instead of its own map for that key-down message.
void QueueKeyChars(const MSG& keyDown, std::string chars);
bool TakeKeyChars(const MSG& keyDown, std::string* chars);
bool IsInputMessage(UINT msg);
// Queues an input message behind the posted ones, as hardware input is.
void PostInputMessage(const MSG& msg);
// Input waits in the queue: the next key or click is read only after it, so that it goes to
// the window the earlier one left the focus in.
bool InputQueued();
DWORD MessageClock();

// Paint bookkeeping.
bool NeedsPaint(const Window* w);
HWND FindWindowToPaint(HWND filter);

// Name of a resource argument: the text, or "#n" for MAKEINTRESOURCE(n).
std::string ResourceName(LPCSTR name);
// strict test runs (TQ_TEST=1): nothing may wait for a person.
void SetLastErrorCode(DWORD code);

}  // namespace tq::user

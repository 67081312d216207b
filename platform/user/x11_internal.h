// State shared by the X presenter's files (connection, windows, input, clipboard). Only
// platform/user/x11_*.cpp include it: Xlib's names stay out of the rest of the program.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <deque>
#include <map>
#include <string>

#include "platform/win_types.h"

namespace tq::user {
struct Window;
}

namespace tq::x11 {

struct Presented {
    HWND hwnd = nullptr;
    ::Window xid = 0;
    XIC ic = nullptr;
    RECT damage{};          // surface coordinates; empty when nothing waits
    RECT placed{};          // the X window's geometry as last asked or told, screen coordinates
    bool viewable = false;  // mapped by the server: only then does drawing reach the screen
    bool mapped = false;    // asked to be mapped
    bool iconic = false;    // the window manager holds it iconified (its WM_STATE), unmapped
    bool overrideRedirect = false;
    HWND focusChild = nullptr;  // where the keyboard focus was when the window lost it
    bool wantFocus = false;     // activated before the server showed it
    ::Window transientFor = 0;  // the owner's X window as told to the window manager
    // Iconified by the window manager against its styles, and shown again.
    bool minimiseUndone = false;
    // What the window manager was last told the window is and allows (TellWindowKind).
    bool kindTold = false;
    bool dialog = false;
    std::array<long, 5> motifHints{};
};

struct Atoms {
    Atom wmProtocols = 0, wmDeleteWindow = 0, wmState = 0, netWmName = 0, utf8String = 0;
    Atom clipboard = 0, targets = 0, text = 0, incr = 0, property = 0, netActiveWindow = 0;
    Atom netWmWindowType = 0, netWmWindowTypeDialog = 0, netWmWindowTypeNormal = 0, motifWmHints = 0;
    Atom netWmState = 0, netWmStateMaximizedVert = 0, netWmStateMaximizedHorz = 0;
};

struct State {
    ::Display* dpy = nullptr;
    bool tried = false;
    std::string noDisplay;  // why the last attempt found no display
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    int sourceId = 0;
    Atoms atoms;
    XIM im = nullptr;
    std::map<HWND, Presented> windows;
    std::map<::Window, HWND> byXid;
    // A change the window manager made is applied without being sent back to it.
    HWND applyingFromX = nullptr;
    // Mouse: the last button press, for double clicks.
    unsigned lastButton = 0;
    Time lastPressTime = 0;
    HWND lastPressWindow = nullptr;
    int lastPressX = 0, lastPressY = 0;
    bool lastWasDouble = false;
    // Keyboard: the modifier bits of a key event's state that the keys named Alt set, learnt
    // from the server's modifier map (again after it changes).
    unsigned altMask = 0;
    bool altMaskKnown = false;
    // Clipboard: text the program serves while it owns CLIPBOARD, as UTF-8 with LF.
    std::string clipboardUtf8;
    bool ownsClipboard = false;
    Time lastEventTime = CurrentTime;
};

State& S();

// The top-level window an X window shows, or null.
HWND WindowOfXid(::Window xid);
Presented* PresentedOf(HWND top);
// Screen coordinates of a point of the X window of `top`.
POINT ScreenPointOf(HWND top, int x, int y);

// Tells the window manager what the window is (a dialog or not) and the functions its styles
// allow; nothing when that was told already.
void TellWindowKind(Presented& p, const tq::user::Window* w);
// A window manager may offer what those hints leave out (openbox offers minimise to every window
// and maximise to every one it may resize): what the caption bar would not allow is taken back.
// UndoForbiddenMinimise answers true when the window manager iconified a window the person may
// not minimise, and shows it again; UndoForbiddenMaximise asks it to take back a maximise.
bool UndoForbiddenMinimise(HWND top);
void UndoForbiddenMaximise(HWND top);

// Events by kind, each in the file of its concern.
void HandleInputEvent(XEvent& event);
bool HandleClipboardEvent(XEvent& event);
void ForgetInputWindow(HWND hwnd);
void ResetInput();
void ResetClipboard();
// Shows the program's current cursor on an X window; forgets the cursors made.
void ApplyCursor(::Window xid);
void ResetCursors();
// Foreign UTF-8 as the program's text: a NUL ends it, what Windows-1252 lacks is '?', CR LF.
std::string ForeignTextToAnsi(const std::string& utf8);

}  // namespace tq::x11

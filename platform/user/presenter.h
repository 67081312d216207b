// The display presenter: with DISPLAY set, every visible top-level window is also an X
// window showing its surface, and X input becomes the program's input messages. Without a
// display every call here does nothing, so headless runs never touch X.
//
// The X window manager draws the caption and outer border; the X window shows the rest of
// the top-level window's surface (menu bar, client area, scroll bars), so GetWindowRect
// still reports the whole frame and off-screen pictures keep the platform's caption.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace tq::presenter {

// Opens the display DISPLAY names, once; false when none is set or it cannot be opened
// (then the run stays headless). The window manager calls it when a window first shows.
// It writes nothing: its caller says what a run without a display means.
bool Attach();
// Why the last Attach found no display, to end a sentence: "DISPLAY is not set",
// ":9 cannot be opened", ":9 has no 24-bit colour".
std::string NoDisplayReason();
// Closes the display and forgets every X window; windows stay as they are headless.
void Detach();
bool Attached();

// Called by the window manager: a top-level window's place, size, visibility or text may
// have changed; it was destroyed; an area of its surface (surface coordinates) was drawn.
void WindowChanged(HWND top);
void WindowDestroyed(HWND hwnd);
// The program activated a top-level window: the X window manager is asked to raise and
// focus it.
void WindowActivated(HWND top);
// A top-level window took a new place in the stacking: its X window and every one above it
// are raised in the program's order, so the X server stacks them as the program does, with
// no window manager as with one.
void StackChanged(HWND top);
void Damage(HWND top, const RECT& area);
// Puts every drawn area on the screen (the message loop calls it before it sleeps and in
// every PeekMessage) and handles the X events already read.
void Flush();

// The cursor SetCursor chose, with ShowCursor's count (below zero: hidden), becomes the X
// cursor of the program's windows. XCursorShape, for tests, names the X cursor font shape
// shown (-1: hidden).
void CursorChanged(HCURSOR cursor, int showCount);
int XCursorShape();

// While menus are open every pointer event is the program's, so that a click anywhere,
// even on another program, closes them: the pointer is grabbed for the X window of `top`.
// False when there is no display or the window is not shown.
bool GrabPointer(HWND top);
void UngrabPointer();

// The part of a top-level window's rectangle the X window manager draws (caption and
// border): zero for pop-ups without a caption, which are shown whole.
RECT FrameInsets(HWND top);
// The X window showing a top-level window (0 when none), for tests and the clipboard.
unsigned long XWindowOf(HWND top);

// Clipboard text through the X CLIPBOARD selection (Windows-1252 inside the program).
// TakeClipboard makes the program the selection's owner serving `text`; ForeignClipboardText
// asks the current owner when it is another program: false when there is none, it answers
// nothing in about a second, or its text is too large.
bool TakeClipboard(const std::string& text);
bool ForeignClipboardText(std::string* text);
// Another X program owns the clipboard (asking it nothing).
bool ForeignClipboardHeld();
bool OwnsClipboard();

}  // namespace tq::presenter

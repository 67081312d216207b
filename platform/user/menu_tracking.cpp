// The menu loop: menus stay open while it reads the mouse and keys itself; input meant for
// any other window is swallowed, everything else (painting, timers, posted messages) is
// dispatched. The mouse is captured by the owner and the X pointer grabbed, so a click
// anywhere, even outside the program, reaches the loop and closes the menus.

#include "platform/user/menu_tracking.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/menu_paint.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_internal.h"

namespace tq::user {
namespace {

// Runs menus as a modal loop. An entry function (TrackMenuBar, TrackSystemMenu or TrackPopupLoop)
// puts a Tracker on its stack, sets up level 0 and calls Run, whose RunLoop feeds keys and mouse
// messages to OnKeyDown, OnChar and OnMouse. These act through Select, OpenSub and Choose; Select
// must come before OpenSub, which opens the sub-menu of the hot item. levels[k + 1] is the open
// sub-menu of the hot item in levels[k]. Setting done ends the loop, and chosen is then returned
// or posted to the owner.
constexpr char kPopupClass[] = "#32768";

// One open menu. For the menu bar the layout stays empty, because the bar's rectangles are
// computed again from the owner when they are needed; hot is -1 while nothing is selected.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;  // null for the menu bar
    PopupLayout layout;
    int hot = -1;
};

// State of one run of the menus. Each pop-up window keeps a pointer to it in GWL_USERDATA, so the
// tracker must not move or go away before CloseFrom has destroyed those windows.
struct Tracker {
    HWND owner = nullptr;
    HWND active = nullptr;  // the loop ends when another window is activated
    bool bar = false;       // levels[0] is the owner's menu bar
    bool sys = false;       // the system menu: choices are WM_SYSCOMMAND
    // When false, the owner gets no WM_MENUSELECT, WM_INITMENUPOPUP or WM_MENUCHAR from the loop.
    bool notify = true;
    std::vector<Level> levels;
    bool done = false;
    // 0 means that no command was chosen, so an item with id 0 cannot be told apart from a closed
    // menu.
    UINT chosen = 0;
};

// Set by Run for as long as its loop and clean-up last, then put back. It is still null while an
// entry function sends its first messages and opens level 0.
Tracker* g_tracker = nullptr;

// The sub-menu test comes first for the same reason as in InfoOf: the high byte of a sub-menu's
// state is its item count.
bool IsSeparator(HMENU menu, int i) {
    return GetSubMenu(menu, i) == nullptr &&
           (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

bool IsGrey(HMENU menu, int i) {
    return (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

RECT ItemOnScreen(const Tracker& t, size_t level, int i) {
    const Level& lv = t.levels[level];
    if (lv.window == nullptr) {
        const std::vector<RECT> items = LayoutMenuBar(t.owner);
        // The owner may have changed its bar since the item was selected, so an index that is gone
        // gives an empty rectangle at the window's corner. For a pop-up, i must be a valid index
        // of the stored layout.
        RECT r = i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : RECT{};
        RECT wr{};
        GetWindowRect(t.owner, &wr);
        OffsetRect(&r, wr.left, wr.top);
        return r;
    }
    RECT r = lv.layout.items[static_cast<size_t>(i)];
    RECT wr{};
    GetWindowRect(lv.window, &wr);
    OffsetRect(&r, wr.left, wr.top);
    return r;
}

void Redraw(const Tracker& t, size_t level) {
    const Level& lv = t.levels[level];
    if (lv.window == nullptr) {
        RedrawMenuBar(t.owner, lv.hot);
    } else {
        // No erase is asked for because PaintPopup fills the whole pop-up. UpdateWindow paints at
        // once, so the new selection shows before the loop reads more input.
        InvalidateRect(lv.window, nullptr, FALSE);
        UpdateWindow(lv.window);
    }
}

void CloseFrom(Tracker& t, size_t level) {
    // The deepest level goes first, so no pop-up outlives the one it was opened from. CloseFrom(t,
    // 1) leaves only the first level, and level 0 closes everything.
    while (t.levels.size() > level) {
        if (HWND w = t.levels.back().window) {
            DestroyWindow(w);
        }
        t.levels.pop_back();
    }
}

void SendMenuSelect(Tracker& t, size_t level, bool byMouse) {
    const Level& lv = t.levels[level];
    if (!t.notify || lv.hot < 0) {
        return;
    }
    HMENU sub = GetSubMenu(lv.menu, lv.hot);
    // Only the low byte holds flags that fit every kind of item; the high byte of a sub-menu's
    // state is a count and would be read as other flags.
    UINT flags = (GetMenuState(lv.menu, static_cast<UINT>(lv.hot), MF_BYPOSITION) & 0xFF) | MF_HILITE;
    flags |= (sub != nullptr ? MF_POPUP : 0u) | (t.sys ? MF_SYSMENU : 0u) | (byMouse ? MF_MOUSESELECT : 0u);
    // WM_MENUSELECT names a sub-menu by its position and a command by its id, so the third item is
    // reported as 2 if it opens a sub-menu.
    const UINT item = sub != nullptr ? static_cast<UINT>(lv.hot) : GetMenuItemID(lv.menu, lv.hot);
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(lv.menu));
}

void Select(Tracker& t, size_t level, int i, bool byMouse) {
    // Selecting the hot item again does nothing, which leaves its open sub-menu standing. Callers
    // rely on that when the mouse is released on an item whose sub-menu is already open.
    if (level >= t.levels.size() || t.levels[level].hot == i) {
        return;
    }
    // The deeper levels belong to the item that was hot until now, so they close before hot
    // changes. hot is set before Redraw, which paints from it; i = -1 clears the selection and
    // notifies nobody.
    CloseFrom(t, level + 1);
    t.levels[level].hot = i;
    Redraw(t, level);
    SendMenuSelect(t, level, byMouse);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEACTIVATE:
            // A click must not activate the pop-up, because RunLoop ends as soon as the active
            // window changes.
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            // Claims the background as erased, since WM_PAINT covers the whole area; erasing first
            // would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(hwnd, &ps);
            // The popup's own tracker: the first one is painted before its loop starts.
            const auto* tracker = reinterpret_cast<const Tracker*>(GetWindowLong(hwnd, GWL_USERDATA));
            // Before ShowPopup has stored the tracker there is nothing to draw, but BeginPaint and
            // EndPaint still run so that the window is marked as painted.
            if (dc != nullptr && tracker != nullptr) {
                for (const Level& lv : tracker->levels) {
                    if (lv.window == hwnd) {
                        PaintPopup(dc, lv.menu, lv.layout, lv.hot);
                    }
                }
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterPopupClass() {
    // The class is shared by all pop-ups and registered once, at the first one shown.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
}

// Shows `menu` as a new level at `at`; `anchor` (screen) is what it opens from, which it
// avoids covering when it has to move to fit on the screen.
void ShowPopup(Tracker& t, HMENU menu, POINT at, const RECT& anchor, bool below) {
    RegisterPopupClass();
    Level lv;
    lv.menu = menu;
    lv.layout = LayoutPopup(menu);
    const int width = lv.layout.size.cx, height = lv.layout.size.cy;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // A menu dropped from a bar or point slides left along the screen edge, while a sub-menu flips
    // to the other side of its parent. On a screen 800 wide, a pop-up of 150 at x = 700 goes to
    // 650 in the first case and to anchor.left - 150 in the second.
    if (at.x + width > screenWidth) {
        at.x = below ? screenWidth - width : anchor.left - width;
    }
    // Vertically it is the other way round: a dropped menu flips above its anchor so as not to
    // cover it, and a sub-menu beside its parent just moves up.
    if (at.y + height > screenHeight) {
        at.y = below ? anchor.top - height : screenHeight - height;
    }
    // Applied last, so a pop-up too big for the screen still shows its top left corner.
    at.x = std::max<LONG>(at.x, 0);
    at.y = std::max<LONG>(at.y, 0);
    // Created without WS_VISIBLE; it must stay hidden until its level and tracker are in place,
    // since painting looks up both.
    lv.window = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP, at.x, at.y, width, height, t.owner,
                               nullptr, nullptr, nullptr);
    // On failure levels is left as it was, and callers tell success by its size.
    if (lv.window == nullptr) {
        return;
    }
    // The push may move the vector's storage, so references to a Level held by callers are invalid
    // after this.
    t.levels.push_back(std::move(lv));
    HWND w = t.levels.back().window;
    SetWindowLong(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&t));
    // SWP_NOACTIVATE keeps the owner's window active, which RunLoop checks on every turn.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(w);
}

// Opens the sub-menu of the selected item of `level`; false when it has none or is grey.
bool OpenSub(Tracker& t, size_t level) {
    const int i = t.levels[level].hot;
    HMENU parent = t.levels[level].menu;
    HMENU sub = i >= 0 ? GetSubMenu(parent, i) : nullptr;
    if (sub == nullptr || IsGrey(parent, i)) {
        return false;
    }
    CloseFrom(t, level + 1);
    if (t.notify) {
        // Sent before the menu is laid out, so the owner can still add, grey or check items in its
        // handler. The handler may also destroy the owner, and then the loop is told to stop.
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
                    MAKELPARAM(i, t.sys ? TRUE : FALSE));
        if (!IsWindow(t.owner)) {
            t.done = true;
            return false;
        }
    }
    const RECT anchor = ItemOnScreen(t, level, i);
    const bool below = t.levels[level].window == nullptr;
    // A sub-menu overlaps its parent by 3 pixels and starts 3 above the item. As its own border is
    // 3 high, its first item lines up with the parent item: for an item at y = 100 the pop-up is
    // at 97 and its first row at 100.
    const POINT at = below ? POINT{anchor.left, anchor.bottom} : POINT{anchor.right - 3, anchor.top - 3};
    ShowPopup(t, sub, at, anchor, below);
    // True only if ShowPopup really added a level, so callers may then use level + 1.
    return t.levels.size() == level + 2;
}

int NextSelectable(HMENU menu, int from, int step) {
    const int n = GetMenuItemCount(menu);
    if (n <= 0) {
        return -1;
    }
    int i = from;
    for (int k = 0; k < n; ++k) {
        // From -1 the search starts at the first item, or at the last when going backwards;
        // otherwise it wraps, so with 5 items 4 steps on to 0 and 0 back to 4. Grey items can be
        // selected, only separators are skipped. A menu of nothing but separators gives -1.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!IsSeparator(menu, i)) {
            return i;
        }
    }
    return -1;
}

void OpenSubAndSelectFirst(Tracker& t, size_t level) {
    // The keyboard way of opening: the first item is selected so that the arrow keys have a place
    // to start. The mouse calls OpenSub alone.
    if (OpenSub(t, level)) {
        Select(t, level + 1, NextSelectable(t.levels[level + 1].menu, -1, 1), false);
    }
}

// Chooses item i of `level`: a sub-menu opens, a command ends the loop, a grey item or a
// separator does nothing.
void Choose(Tracker& t, size_t level, int i, bool byMouse) {
    HMENU menu = t.levels[level].menu;
    if (i < 0 || IsSeparator(menu, i)) {
        return;
    }
    // Selecting another item closes the deeper levels, so the size test below finds a further
    // level only when this item's own sub-menu is already open, and it is not opened twice.
    Select(t, level, i, byMouse);
    if (GetSubMenu(menu, i) != nullptr) {
        if (t.levels.size() == level + 1) {
            if (byMouse) {
                OpenSub(t, level);
            } else {
                OpenSubAndSelectFirst(t, level);
            }
        }
        return;
    }
    // A grey command stays selected and the menus stay open.
    if (IsGrey(menu, i)) {
        return;
    }
    t.chosen = GetMenuItemID(menu, i);
    t.done = true;
}

void MoveOnBar(Tracker& t, int step) {
    // Must be read before Select, which closes the open menu when it moves to another title.
    const bool wasOpen = t.levels.size() > 1;
    Select(t, 0, NextSelectable(t.levels[0].menu, t.levels[0].hot, step), false);
    if (wasOpen) {
        OpenSubAndSelectFirst(t, 0);
    }
}

void OnKeyDown(Tracker& t, UINT vk) {
    // levels is never empty while the loop runs: Escape and Left close a level only above level 0,
    // and the bar's level has no window to close.
    const size_t deepest = t.levels.size() - 1;
    Level& lv = t.levels[deepest];
    const bool onBar = t.bar && deepest == 0;
    const bool belowBar = t.bar && deepest == 1;
    switch (vk) {
        case VK_MENU:
        case VK_F10:
            t.done = true;
            break;
        case VK_ESCAPE:
            if (deepest == 0) {
                t.done = true;
            } else {
                // Escape goes back one level at a time; only at the first level does it end the
                // loop.
                CloseFrom(t, deepest);
            }
            break;
        case VK_LEFT:
            // In the menu directly under the bar, Left goes to the neighbouring title. Deeper down
            // it closes one sub-menu, and at the first level of a pop-up without a bar it does
            // nothing.
            if (onBar || belowBar) {
                MoveOnBar(t, -1);
            } else if (deepest > 0) {
                CloseFrom(t, deepest);
            }
            break;
        case VK_RIGHT:
            // A grey item with a sub-menu also takes this branch, where OpenSub refuses, so Right
            // stays where it is instead of moving along the bar.
            if (!onBar && lv.hot >= 0 && GetSubMenu(lv.menu, lv.hot) != nullptr) {
                OpenSubAndSelectFirst(t, deepest);
            } else if (t.bar) {
                // The bar moves on, and opens its next menu when one was open.
                const bool reopen = !onBar;
                CloseFrom(t, 1);
                Select(t, 0, NextSelectable(t.levels[0].menu, t.levels[0].hot, 1), false);
                if (reopen) {
                    OpenSubAndSelectFirst(t, 0);
                }
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (onBar) {
                OpenSubAndSelectFirst(t, 0);
            } else {
                Select(t, deepest, NextSelectable(lv.menu, lv.hot, vk == VK_DOWN ? 1 : -1), false);
            }
            break;
        case VK_RETURN:
            Choose(t, deepest, lv.hot, false);
            break;
        default:
            break;
    }
}

// Whether another item than `i` of the menu has the same mnemonic letter.
bool MnemonicShared(HMENU menu, char ch, int i) {
    // The search starts behind i and tries i last, so getting i back means that no other item has
    // the letter.
    return FindMnemonic(menu, ch, i) != i;
}

// A letter of one item chooses it; a letter that several items share moves the selection to
// the next of them, and Enter chooses.
void OnChar(Tracker& t, char ch) {
    const size_t deepest = t.levels.size() - 1;
    const Level& lv = t.levels[deepest];
    // Searching from the hot item makes repeated presses of a shared letter walk through the items
    // that have it.
    int i = FindMnemonic(lv.menu, ch, lv.hot);
    if (i >= 0 && MnemonicShared(lv.menu, ch, i)) {
        Select(t, deepest, i, false);
        return;
    }
    // No item has the letter, so the owner may answer for it. The high word of its answer is the
    // action and the low word an item position; MNC_EXECUTE goes on to Choose below, and any
    // action not listed leaves i at -1 and ends in the beep.
    if (i < 0 && t.notify) {
        const UINT kind = (lv.window != nullptr ? MF_POPUP : 0u) | (t.sys ? MF_SYSMENU : 0u);
        const LRESULT answer = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(ch), kind),
                                           reinterpret_cast<LPARAM>(lv.menu));
        switch (HIWORD(answer)) {
            case MNC_CLOSE:
                t.done = true;
                return;
            case MNC_EXECUTE:
                i = LOWORD(answer);
                break;
            case MNC_SELECT:
                Select(t, deepest, LOWORD(answer), false);
                return;
            default:
                break;
        }
    }
    if (i < 0) {
        MessageBeep(0);
        return;
    }
    Choose(t, deepest, i, false);
}

// The level and item under a screen point: the deepest pop-up first, then the bar.
bool HitTest(const Tracker& t, POINT pt, size_t* level, int* item) {
    // Goes from the deepest level down because a sub-menu lies over the edge of its parent, and
    // the one on top must win.
    for (size_t k = t.levels.size(); k-- > 0;) {
        const Level& lv = t.levels[k];
        if (lv.window == nullptr) {
            const std::vector<RECT> items = LayoutMenuBar(t.owner);
            RECT wr{};
            GetWindowRect(t.owner, &wr);
            for (size_t i = 0; i < items.size(); ++i) {
                RECT r = items[i];
                OffsetRect(&r, wr.left, wr.top);
                if (PtInRect(&r, pt)) {
                    *level = k;
                    *item = static_cast<int>(i);
                    return true;
                }
            }
            continue;
        }
        RECT wr{};
        GetWindowRect(lv.window, &wr);
        if (!PtInRect(&wr, pt)) {
            continue;
        }
        *level = k;
        *item = -1;
        // A point on the border hits the pop-up but no item, so item stays -1. Clicking there
        // neither chooses anything nor closes the menus.
        for (size_t i = 0; i < lv.layout.items.size(); ++i) {
            RECT r = lv.layout.items[i];
            OffsetRect(&r, wr.left, wr.top);
            if (PtInRect(&r, pt)) {
                *item = static_cast<int>(i);
            }
        }
        return true;
    }
    return false;
}

void OnMouse(Tracker& t, UINT msg, POINT pt) {
    size_t level = 0;
    int item = -1;
    const bool hit = HitTest(t, pt, &level, &item);
    const bool onBar = hit && t.levels[level].window == nullptr;
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            if (!hit || item < 0) {
                break;
            }
            if (onBar) {
                // Moving along the bar while a menu is open opens the one under the pointer.
                if (t.levels.size() > 1 && t.levels[0].hot != item) {
                    Select(t, 0, item, true);
                    OpenSub(t, 0);
                }
            } else if (IsSeparator(t.levels[level].menu, item)) {
                // Clears the selection, which also closes any sub-menu of the item the pointer has
                // just left.
                Select(t, level, -1, true);
            } else if (t.levels[level].hot != item) {
                Select(t, level, item, true);
                // The sub-menu opens as soon as the pointer enters the item, without a delay. For
                // an item that has none, OpenSub just returns false.
                OpenSub(t, level);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            if (!hit) {
                t.done = true;  // a click elsewhere closes the menus
            } else if (onBar) {
                if (t.levels[0].hot == item && t.levels.size() > 1) {
                    t.done = true;  // a second click on an open menu's title closes it
                } else {
                    Select(t, 0, item, true);
                    OpenSub(t, 0);
                }
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP:
            // Releasing on a bar title with a sub-menu is ignored, since that release ends the
            // very click that opened it. A bar item without a sub-menu is a command and is chosen
            // here. The press is not acted on inside a pop-up, so press, drag and release works as
            // well as two clicks.
            if (hit && item >= 0 && (!onBar || GetSubMenu(t.levels[0].menu, item) == nullptr)) {
                Choose(t, level, item, true);
            }
            break;
        default:
            break;
    }
}

bool IsKeyMessage(UINT msg) {
    return msg >= WM_KEYFIRST && msg <= WM_KEYLAST;
}

bool IsMouseMessage(UINT msg) {
    // The non-client messages form a range of their own and have to be caught too, or a click on a
    // caption would be dispatched to its window.
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

void RunLoop(Tracker& t) {
    HWND top = GetAncestor(t.owner, GA_ROOT);
    // Remembered here and compared on every turn, so that activating another window closes the
    // menus.
    t.active = GetActiveWindow();
    SetCapture(t.owner);
    const bool grabbed = tq::presenter::GrabPointer(top != nullptr ? top : t.owner);
    while (!t.done) {
        // Losing the owner, the capture or the activation ends the loop without setting done, and
        // Run then reports no command even if one had been noted.
        if (!IsWindow(t.owner) || GetCapture() != t.owner || GetActiveWindow() != t.active) {
            break;
        }
        MSG m{};
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The quit message has been taken from the queue here, so it is posted again with its
            // exit code for the program's own loop to see.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (IsKeyMessage(m.message)) {
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                OnKeyDown(t, static_cast<UINT>(m.wParam));
                // The key that closes the menus types nothing: Enter's or Escape's character
                // would reach the window after the command, and fire its accelerator too.
                if (!t.done) {
                    // Makes the WM_CHAR that a later turn hands to OnChar; without it mnemonic
                    // letters would not work.
                    TranslateMessage(&m);
                }
            } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
                OnChar(t, static_cast<char>(m.wParam));
            }
            // Key messages end here whether used or not, so no window receives keys typed while a
            // menu is open.
            continue;
        }
        if (IsMouseMessage(m.message)) {
            OnMouse(t, m.message, m.pt);
            continue;
        }
        DispatchMessage(&m);
    }
    if (grabbed) {
        tq::presenter::UngrabPointer();
    }
    // Released only if still held, so that a capture some other window has taken meanwhile is left
    // alone.
    if (IsWindow(t.owner) && GetCapture() == t.owner) {
        ReleaseCapture();
    }
}

// Runs a tracker whose first level is set up, then closes every menu; the command chosen.
UINT Run(Tracker& t) {
    // The previous tracker is kept and put back at the end.
    Tracker* outer = g_tracker;
    g_tracker = &t;
    RunLoop(t);
    // The bar's level is kept because its selection still has to be cleared. hot is reset before
    // g_tracker is restored, so MenuBarHotItem already reports -1 if the bar is painted in
    // between.
    CloseFrom(t, t.bar ? 1 : 0);
    if (t.bar && IsWindow(t.owner)) {
        t.levels[0].hot = -1;
        RedrawMenuBar(t.owner, -1);
    }
    g_tracker = outer;
    return t.done ? t.chosen : 0;
}

void PostChoice(HWND hwnd, UINT chosen, bool sys) {
    if (chosen != 0 && IsWindow(hwnd)) {
        // Posted and not sent, so the command runs from the message queue after the tracking
        // function has gone on. A high word of 0 in WM_COMMAND marks it as coming from a menu.
        PostMessage(hwnd, sys ? WM_SYSCOMMAND : WM_COMMAND, sys ? chosen : MAKEWPARAM(chosen, 0), 0);
    }
}

void EndNotifications(HWND hwnd, BOOL popup) {
    if (IsWindow(hwnd)) {
        // Flags of 0xFFFF with no menu handle tell the owner that the menus are closed, which is
        // the usual moment to clear a status bar hint.
        SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(hwnd, WM_EXITMENULOOP, popup, 0);
    }
}

}  // namespace

bool MenuTrackingAvailable() {
    // Without an attached presenter the entry functions return before opening anything.
    return tq::presenter::Attached();
}

bool InMenuLoop() {
    return g_tracker != nullptr;
}

int MenuBarHotItem(HWND hwnd) {
    const Tracker* t = g_tracker;
    // Gives the selected title only for the window whose bar is being tracked; for any other
    // window, or a pop-up without a bar, it is -1.
    return t != nullptr && t->bar && t->owner == hwnd && !t->levels.empty() ? t->levels[0].hot : -1;
}

// Starts from a click at `screen`, from a mnemonic `key`, or, with key 0 and no mouse, by
// selecting the first title without opening it.
void TrackMenuBar(HWND hwnd, bool byMouse, POINT screen, char key) {
    HMENU bar = GetMenu(hwnd);
    if (InMenuLoop() || bar == nullptr || !MenuTrackingAvailable() || !IsWindowEnabled(hwnd)) {
        return;
    }
    Tracker t;
    t.owner = hwnd;
    t.bar = true;
    t.levels.push_back(Level{bar, nullptr, {}, -1});
    int first = -1;
    if (byMouse) {
        size_t level = 0;
        // A point beside the titles starts nothing, and no message has been sent yet, so nothing
        // has to be ended either.
        if (!HitTest(t, screen, &level, &first)) {
            return;
        }
    } else if (key != 0) {
        if ((first = FindMnemonic(bar, key)) < 0) {
            MessageBeep(0);
            return;
        }
        // When several titles share the letter, the first is selected but not opened; pressing the
        // letter again in the loop moves to the next.
        if (MnemonicShared(bar, key, first)) {
            key = 0;  // only selected
        }
    } else {
        first = NextSelectable(bar, -1, 1);
    }
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    // Sent before anything is selected or opened, so the owner can update its menu first. Its
    // handlers may destroy the window, hence the check that follows; Run then ends on its first
    // turn.
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (IsWindow(hwnd)) {
        Select(t, 0, first, byMouse);
        if (byMouse) {
            OpenSub(t, 0);
        } else if (key != 0) {
            // A title that is itself a command sets done here, and Run returns it without reading
            // a message.
            Choose(t, 0, first, false);
        }
    }
    const UINT chosen = Run(t);
    EndNotifications(hwnd, FALSE);
    PostChoice(hwnd, chosen, false);
}

void TrackSystemMenu(HWND hwnd) {
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (InMenuLoop() || menu == nullptr || !MenuTrackingAvailable()) {
        return;
    }
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // The caption is masked out so that frame.top is only the border, and the caption's height is
    // added on its own: a window at 100 with a border of 4 and a caption of 18 gives 122.
    const RECT frame = NonClientInsetsFor(
        static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & ~(WS_CAPTION | WS_VSCROLL | WS_HSCROLL), 0,
        false);
    const int captionBottom = wr.top + frame.top + GetSystemMetrics(SM_CYCAPTION);
    SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // OpenSub sends this for sub-menus only, so the first level needs it here, before ShowPopup
    // measures the items.
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    Tracker t;
    t.owner = hwnd;
    t.sys = true;
    // Reaches from the window's top to the caption's bottom, so a menu that does not fit below
    // opens above the window and leaves the caption uncovered.
    const RECT anchor{wr.left, wr.top, wr.left + frame.left, captionBottom};
    ShowPopup(t, menu, POINT{wr.left + frame.left, captionBottom}, anchor, true);
    UINT chosen = 0;
    // If the pop-up could not be created the loop is skipped, but the closing messages are still
    // sent to match WM_ENTERMENULOOP.
    if (!t.levels.empty()) {
        Select(t, 0, NextSelectable(menu, -1, 1), false);
        chosen = Run(t);
    }
    EndNotifications(hwnd, FALSE);
    PostChoice(hwnd, chosen, true);
}

// Returns the chosen id, or 0, and leaves posting it to the caller. It also sends no
// WM_ENTERMENULOOP or WM_INITMENU of its own.
UINT TrackPopupLoop(HMENU menu, UINT flags, int x, int y, HWND hwnd) {
    if (InMenuLoop() || !MenuTrackingAvailable()) {
        return 0;
    }
    Tracker t;
    t.owner = hwnd;
    t.notify = (flags & TPM_NONOTIFY) == 0;
    // Measured here only for the alignment; ShowPopup lays the menu out again. At x = 300 a menu
    // 120 wide starts at 180 with TPM_RIGHTALIGN and at 240 with TPM_CENTERALIGN.
    const PopupLayout layout = LayoutPopup(menu);
    if ((flags & TPM_RIGHTALIGN) != 0) {
        x -= layout.size.cx;
    } else if ((flags & TPM_CENTERALIGN) != 0) {
        x -= layout.size.cx / 2;
    }
    if ((flags & TPM_BOTTOMALIGN) != 0) {
        y -= layout.size.cy;
    } else if ((flags & TPM_VCENTERALIGN) != 0) {
        y -= layout.size.cy / 2;
    }
    // The anchor is an empty rectangle at the aligned point, so a menu too tall to fit below it
    // ends at y instead.
    ShowPopup(t, menu, POINT{x, y}, RECT{x, y, x, y}, true);
    if (t.levels.empty()) {
        return 0;
    }
    return Run(t);
}

}  // namespace tq::user

BOOL EndMenu() {
    tq::user::Tracker* t = tq::user::g_tracker;
    if (t == nullptr) {
        return FALSE;
    }
    // Only marks the end; the windows are destroyed by Run once control is back in its loop.
    // Clearing chosen makes Run return 0.
    t->done = true;
    t->chosen = 0;
    // Whatever called it was dispatched by the menu loop, which looks at `done` next.
    return TRUE;
}

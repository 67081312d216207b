// The list box control: its items, selection in the single, multiple and extended kinds,
// painting (plain or owner-drawn) and keyboard and mouse input, then one handler per message.
// Items are kept in one vector with their own selected flag and height, so sorted inserts,
// variable heights and multiple selection all read the same structure.

#include "platform/user/controls/listbox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/user/controls/control_state.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/list_internal.h"
#include "platform/user/user.h"

namespace tq {

namespace {

constexpr int kTextMargin = 2;

// An item's text stays empty in an owner-draw list without LBS_HASSTRINGS. There the value given
// with the insert message is the item itself and lives in data.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    // Used in variable-height lists. Zero means not measured yet, and HeightOf then falls back to
    // the list's itemHeight.
    int height = 0;
};

// Two records of selection live here: cur for a single-selection list, and the items' selected
// flags for the multiple kinds. IsSelected picks the right one by style. cur, caret, anchor and
// top are indexes into items, so code that inserts or removes items must shift or clamp them, as
// Insert, Delete and Reset do.
struct ListBoxControl : controls::KeptState {
    HWND hwnd = nullptr;
    HWND combo = nullptr;  // the combo box a drop-down list belongs to
    std::vector<Item> items;
    int cur = -1;     // the selection of a single-selection list
    int caret = 0;    // the item with the focus rectangle
    int anchor = -1;  // where an extended selection grows from
    // First row shown. SetTop keeps it within 0 to MaxTop, and code that shrinks the list or the
    // window clamps it again.
    int top = 0;
    // Row height for fixed-height lists, and the fallback and starting suggestion for rows of a
    // variable-height list.
    int itemHeight = 13;
    int horizontalExtent = 0;
    HFONT font = nullptr;
    // While false, Repaint and UpdateScrollBar do nothing. OnSetRedraw catches up on both when it
    // becomes true again.
    bool redraw = true;
    bool focused = false;
    // True from a press that took the mouse capture until the button is released or the capture is
    // lost. OnMouseMove drags the selection during that time.
    bool tracking = false;
    // Taken from the creation style. Without it UpdateScrollBar leaves the window's scroll bar
    // alone.
    bool wantsVScroll = false;
    // Tab stops in pixels, already converted from dialog units by OnSetTabStops.
    std::vector<int> tabs;
};

using Hold = controls::StateHold<ListBoxControl>;

// The style is read from the window on each call rather than cached, so the predicates below
// follow a style changed after creation.
DWORD Style(const ListBoxControl* lb) {
    return static_cast<DWORD>(GetWindowLong(lb->hwnd, GWL_STYLE));
}
bool OwnerDraw(const ListBoxControl* lb) {
    return (Style(lb) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
bool Variable(const ListBoxControl* lb) {
    return (Style(lb) & LBS_OWNERDRAWVARIABLE) != 0;
}
// A plain list has strings whatever its flags say. An owner-draw list has them only with
// LBS_HASSTRINGS, otherwise lookups, sorting and LB_GETTEXT work on the data value.
bool HasStrings(const ListBoxControl* lb) {
    return !OwnerDraw(lb) || (Style(lb) & LBS_HASSTRINGS) != 0;
}
bool MultiSel(const ListBoxControl* lb) {
    return (Style(lb) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool Extended(const ListBoxControl* lb) {
    return (Style(lb) & LBS_EXTENDEDSEL) != 0;
}
int Count(const ListBoxControl* lb) {
    return static_cast<int>(lb->items.size());
}
// The index is compared as a signed number, so a message that passes -1 in its unsigned WPARAM is
// rejected as negative. Handlers call this before they index items.
bool Valid(const ListBoxControl* lb, WPARAM index) {
    return static_cast<LONG_PTR>(index) >= 0 && static_cast<LONG_PTR>(index) < Count(lb);
}

// The window owner-draw and colour messages go to, and the id and type they carry.
HWND Owner(const ListBoxControl* lb) {
    // For a dropped list this is the parent of the combo box, not the combo box itself, so the
    // dialog draws and measures the items.
    return lb->combo != nullptr ? GetParent(lb->combo) : GetParent(lb->hwnd);
}
// Owner messages for a dropped list carry the handle and id of the combo box, because that is the
// control the dialog knows.
HWND Self(const ListBoxControl* lb) {
    return lb->combo != nullptr ? lb->combo : lb->hwnd;
}
UINT CtlType(const ListBoxControl* lb) {
    return lb->combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
}

// A combo box hears from its list regardless of LBS_NOTIFY, whereas a standalone list stays silent
// without that style. The receiver may destroy the list while handling the notification, so
// callers that go on using the window check destroyed first.
void NotifyParent(ListBoxControl* lb, WORD code) {
    if (lb->combo != nullptr) {
        controls::Notify(lb->hwnd, code, lb->combo);
    } else if ((Style(lb) & LBS_NOTIFY) != 0) {
        controls::Notify(lb->hwnd, code);
    }
}

RECT Client(const ListBoxControl* lb) {
    RECT rc{};
    GetClientRect(lb->hwnd, &rc);
    return rc;
}

// An index outside the list gets the default height instead of reading past the items.
int HeightOf(const ListBoxControl* lb, int i) {
    return Variable(lb) && i >= 0 && i < Count(lb) && lb->items[i].height > 0 ? lb->items[i].height
                                                                              : lb->itemHeight;
}

// Counts the rows that fit completely, but returns at least 1 so that paging and scrolling still
// move in a tiny window. With a client height of 100 and rows of 13 the answer is 100 / 13 = 7.
int VisibleCount(const ListBoxControl* lb) {
    const RECT rc = Client(lb);
    const int h = rc.bottom - rc.top;
    if (!Variable(lb))
        return std::max(1, h / std::max(1, lb->itemHeight));
    // With variable heights the count starts at the current top. Rows of 20, 30 and 40 in a height
    // of 60 give 2, since 20 + 30 fits and adding 40 does not.
    int n = 0;
    for (int i = lb->top, y = 0; i < Count(lb) && y + HeightOf(lb, i) <= h; ++i, ++n)
        y += HeightOf(lb, i);
    return std::max(1, n);
}

// The largest top that still fills the window, or 0 when the whole list fits. With variable
// heights VisibleCount depends on the current top, so this limit can change as the list scrolls.
int MaxTop(const ListBoxControl* lb) {
    return std::max(0, Count(lb) - VisibleCount(lb));
}

// Works for rows scrolled out of view too, giving coordinates outside the client area. With rows
// of 13 and top at 5, item 2 starts at (2 - 5) * 13 = -39. The index itself is not checked here,
// so OnGetItemRect does that first.
bool ItemRect(const ListBoxControl* lb, int index, RECT* out) {
    const RECT rc = Client(lb);
    int y = 0;
    if (Variable(lb)) {
        if (index >= lb->top) {
            for (int i = lb->top; i < index; ++i)
                y += HeightOf(lb, i);
        } else {
            // For a row above the top, the heights between it and the top are subtracted, which
            // gives a negative y.
            for (int i = index; i < lb->top; ++i)
                y -= HeightOf(lb, i);
        }
    } else {
        y = (index - lb->top) * lb->itemHeight;
    }
    *out = RECT{rc.left, y, rc.right, y + HeightOf(lb, index)};
    return true;
}

// Must run after a change to the item count, row heights, top or window size, because the range,
// page and position come from these.
void UpdateScrollBar(ListBoxControl* lb) {
    if (!lb->wantsVScroll || !lb->redraw)
        return;
    UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if ((Style(lb) & LBS_DISABLENOSCROLL) != 0)
        mask |= SIF_DISABLENOSCROLL;
    // The range ends at the last index, not at MaxTop, because the system already subtracts the
    // page. With 20 items and 7 visible the last position is 19 - 7 + 1 = 13, which equals MaxTop.
    SCROLLINFO si{sizeof si, mask, 0, std::max(0, Count(lb) - 1), static_cast<UINT>(VisibleCount(lb)),
                  lb->top,   0};
    SetScrollInfo(lb->hwnd, SB_VERT, &si, FALSE);
}

void Repaint(ListBoxControl* lb) {
    if (lb->redraw)
        InvalidateRect(lb->hwnd, nullptr, TRUE);
}

// The common route for scrolling. Callers may pass a value out of range, such as top - page, since
// it is clamped here. An unchanged top costs no repaint.
void SetTop(ListBoxControl* lb, int top) {
    top = std::clamp(top, 0, MaxTop(lb));
    if (top == lb->top)
        return;
    lb->top = top;
    UpdateScrollBar(lb);
    Repaint(lb);
}

// Scrolls as little as possible: a row above the view becomes the first one, and a row below it
// becomes the last. With top 0 and 7 rows visible, index 9 gives top 9 - 7 + 1 = 3, which shows
// rows 3 to 9.
void EnsureVisible(ListBoxControl* lb, int index) {
    if (index < 0 || index >= Count(lb))
        return;
    if (index < lb->top) {
        SetTop(lb, index);
    } else if (index >= lb->top + VisibleCount(lb)) {
        SetTop(lb, index - VisibleCount(lb) + 1);
    }
}

bool IsSelected(const ListBoxControl* lb, int i) {
    return MultiSel(lb) ? lb->items[i].selected : i == lb->cur;
}

// Returns below, at or above zero as a sorts before, with or after b. Without strings the owner
// decides through WM_COMPAREITEM, and it may destroy the list meanwhile, so the caller checks
// destroyed before it touches items again.
int Compare(ListBoxControl* lb, const Item& a, const Item& b, int indexB) {
    if (HasStrings(lb))
        return lstrcmpi(a.text.c_str(), b.text.c_str());
    // Item a is not in the list yet, so its index is sent as -1.
    COMPAREITEMSTRUCT cis{CtlType(lb), static_cast<UINT>(GetDlgCtrlID(Self(lb))),
                          Self(lb),    static_cast<UINT>(-1),
                          a.data,      static_cast<UINT>(indexB),
                          b.data,      0};
    return static_cast<int>(
        SendMessage(Owner(lb), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// Asks the owner for the height of one row of a variable-height list. The current itemHeight goes
// along as the suggestion, and it stays in force if the owner leaves the field unchanged.
void Measure(ListBoxControl* lb, int index) {
    if (!Variable(lb))
        return;
    MEASUREITEMSTRUCT mis{CtlType(lb), static_cast<UINT>(GetDlgCtrlID(Self(lb))), static_cast<UINT>(index),
                          0,           static_cast<UINT>(lb->itemHeight),         lb->items[index].data};
    SendMessage(Owner(lb), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (lb->destroyed)
        return;  // the owner destroyed the list, and its items went with it
    // A height of at least 1 keeps the row from reading as unmeasured, which is what 0 means to
    // HeightOf.
    lb->items[index].height = static_cast<int>(std::max<UINT>(1, mis.itemHeight));
}

// Inserts at index, or in sorted place when index is -2. Returns the index or LB_ERRSPACE.
LRESULT Insert(ListBoxControl* lb, LONG_PTR index, LPARAM lParam) {
    // The item is built completely before the search, because Compare needs its text or data to
    // find the place. A null string pointer is stored as empty text.
    Item item;
    if (HasStrings(lb)) {
        item.text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
    }
    item.data = HasStrings(lb) ? 0 : static_cast<ULONG_PTR>(lParam);
    if (index == -2) {
        if ((Style(lb) & LBS_SORT) != 0) {
            // Binary search for the first item that sorts after the new one. Adding "b" to a, b,
            // b, c starts with lo 0 and hi 4: mid 2 is equal, so lo becomes 3; mid 3 is "c", so hi
            // becomes 3. The item goes in at 3, behind both equal ones.
            int lo = 0, hi = Count(lb);
            while (lo < hi) {  // after the equal ones, so equal texts keep their order of adding
                const int mid = (lo + hi) / 2;
                const int order = Compare(lb, item, lb->items[mid], mid);
                if (lb->destroyed)
                    return LB_ERR;
                if (order < 0) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            index = lo;
        } else {
            index = Count(lb);
        }
    } else if (index < 0) {
        // A negative index other than -2 appends without sorting, even in a sorted list.
        index = Count(lb);
    }
    try {
        lb->items.insert(lb->items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        // The parent is told as well as the sender, and the indexes below are left alone because
        // nothing was added.
        NotifyParent(lb, static_cast<WORD>(LBN_ERRSPACE));
        return LB_ERRSPACE;
    }
    const int i = static_cast<int>(index);
    // Items from i onwards moved up by one, so the stored indexes move with them and keep naming
    // the same items. With cur at 3, an insert at 1 makes it 4. An index of -1 stays -1, because i
    // is not negative.
    if (lb->cur >= i)
        ++lb->cur;
    if (lb->anchor >= i)
        ++lb->anchor;
    // The count already includes the new item. The test for more than one keeps the caret at 0
    // when the first item goes into an empty list.
    if (lb->caret >= i && Count(lb) > 1)
        ++lb->caret;
    // The item must already be in the vector, since Measure sends its data and stores the answer
    // there. The scroll bar follows because its page depends on the measured height.
    Measure(lb, i);
    UpdateScrollBar(lb);
    Repaint(lb);
    return i;
}

// Lets the owner of an owner-draw list release what it attached to the item. It has to run before
// the item is erased, because the message carries the item's data.
void SendDelete(ListBoxControl* lb, int index) {
    if (!OwnerDraw(lb))
        return;
    DELETEITEMSTRUCT dis{CtlType(lb), static_cast<UINT>(GetDlgCtrlID(Self(lb))), static_cast<UINT>(index),
                         Self(lb), lb->items[index].data};
    SendMessage(Owner(lb), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Removes one item and returns how many remain, or LB_ERR for a bad index.
LRESULT Delete(ListBoxControl* lb, WPARAM index) {
    if (!Valid(lb, index))
        return LB_ERR;
    const int i = static_cast<int>(index);
    SendDelete(lb, i);
    lb->items.erase(lb->items.begin() + i);
    // Selection and anchor are lost when their own item goes, and move down by one when a lower
    // item goes. Deleting item 1 turns a cur of 3 into 2 and a cur of 1 into -1.
    auto shift = [i](int& v) {
        if (v == i) {
            v = -1;
        } else if (v > i) {
            --v;
        }
    };
    shift(lb->cur);
    shift(lb->anchor);
    // Unlike the selection, the caret never becomes -1. If its own item is deleted it stays put
    // and so lands on the next item. If that was the last of 4 items, caret 3 is no longer below
    // the count of 3 and steps back to 2.
    if (lb->caret > i || lb->caret >= Count(lb))
        lb->caret = std::max(0, lb->caret - 1);
    // With fewer items the old top may lie beyond the new MaxTop, which would leave blank rows at
    // the bottom.
    lb->top = std::clamp(lb->top, 0, MaxTop(lb));
    UpdateScrollBar(lb);
    Repaint(lb);
    return Count(lb);
}

// Empties the list and puts the indexes back to their starting values. The owner hears of the
// items one by one, in index order, while they are still present. WM_DESTROY uses this too, so an
// owner-draw parent gets its WM_DELETEITEM messages at teardown.
void Reset(ListBoxControl* lb) {
    for (int i = 0; i < Count(lb); ++i)
        SendDelete(lb, i);
    lb->items.clear();
    lb->cur = -1;
    lb->caret = 0;
    lb->anchor = -1;
    lb->top = 0;
    UpdateScrollBar(lb);
    Repaint(lb);
}

// Case-insensitive comparison of the first n characters, in Windows' order.
bool StartsWith(const std::string& text, const char* prefix, size_t n) {
    // Shorter text cannot match. A prefix of length 0 matches whatever the text is.
    if (text.size() < n)
        return false;
    return lstrcmpi(text.substr(0, n).c_str(), prefix) == 0;
}

// Searches the whole list once, beginning after start and wrapping round, so the start item itself
// is tried last. In a list of 5 with start 3, the order is 4, 0, 1, 2, 3. A start outside the
// list, including -1, begins at item 0.
LRESULT Find(ListBoxControl* lb, WPARAM start, LPARAM lParam, bool exact) {
    const int n = Count(lb);
    if (n == 0)
        return LB_ERR;
    int from = static_cast<LONG_PTR>(start) < 0 || static_cast<LONG_PTR>(start) >= n
                   ? 0
                   : static_cast<int>(start) + 1;
    const char* text = reinterpret_cast<LPCSTR>(lParam);
    if (HasStrings(lb) && text == nullptr)
        return LB_ERR;
    const size_t len = HasStrings(lb) ? std::strlen(text) : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const Item& it = lb->items[i];
        bool match;
        if (!HasStrings(lb)) {
            // Without strings the search value is compared with the item data, for both the prefix
            // and the exact search.
            match = it.data == static_cast<ULONG_PTR>(lParam);
        } else if (exact) {
            match = lstrcmpi(it.text.c_str(), text) == 0;
        } else {
            match = StartsWith(it.text, text, len);
        }
        if (match)
            return i;
    }
    return LB_ERR;
}

// Accepts the ends in either order and cuts them to the list: 7 and 2 in a list of 5 become 2 to
// 4. Select-all on an empty list passes 0 and -1, which are swapped and cut to 0 and -1 again, so
// the loop does not run.
void SelectRange(ListBoxControl* lb, int a, int b, bool on) {
    if (a > b)
        std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, Count(lb) - 1);
    for (int i = a; i <= b; ++i)
        lb->items[i].selected = on;
}

// A move of the caret by the user: the selection follows as the list's kind wants.
void UserMoveTo(ListBoxControl* lb, int index, bool shift, bool ctrl) {
    if (Count(lb) == 0)
        return;
    // Key handling relies on this clamp: it may ask for -1 or for a position past the end, and
    // stays on the first or last item.
    index = std::clamp(index, 0, Count(lb) - 1);
    bool changed = false;
    if (!MultiSel(lb)) {
        changed = lb->cur != index;
        lb->cur = index;
    } else if (Extended(lb) && !ctrl) {
        // Without Shift the anchor moves to the target, so the range below is that single item.
        // With Shift the anchor stays: anchor 2 and target 5 select items 2 to 5 and clear the
        // rest. When neither branch applies, just the caret moves.
        if (!shift || lb->anchor < 0)
            lb->anchor = index;
        for (int i = 0; i < Count(lb); ++i) {
            const bool on = i >= std::min(lb->anchor, index) && i <= std::max(lb->anchor, index);
            changed |= lb->items[i].selected != on;
            lb->items[i].selected = on;
        }
    }
    lb->caret = index;
    EnsureVisible(lb, index);
    Repaint(lb);
    // Comes last, when selection, caret and scroll position are consistent, because the receiver
    // may query the list or destroy it. A move that changes no selection sends nothing.
    if (changed)
        NotifyParent(lb, LBN_SELCHANGE);
}

// Flips one item without touching the others, and makes it the anchor for a later Shift range.
void Toggle(ListBoxControl* lb, int index) {
    if (!MultiSel(lb) || index < 0 || index >= Count(lb))
        return;
    lb->items[index].selected = !lb->items[index].selected;
    lb->caret = index;
    lb->anchor = index;
    Repaint(lb);
    NotifyParent(lb, LBN_SELCHANGE);
}

// Maps a client y to an item index, or -1 for an empty list. A point beyond the rows still gets a
// nearby index with outside set: a drag uses that index to scroll, while a press ignores it.
int ItemAt(const ListBoxControl* lb, int y, bool* outside) {
    const RECT rc = Client(lb);
    *outside = y < rc.top || y >= rc.bottom;
    if (Count(lb) == 0)
        return -1;
    int i = lb->top, at = 0;
    if (y < 0) {
        // One row above the top, so dragging over the upper edge scrolls up a row with each mouse
        // move.
        return std::max(0, lb->top - 1);
    }
    // Adds up row heights from the top until y falls inside a row. With rows of 13, top 4 and y
    // 30, the lower edges are 13, 26 and 39, so the result is item 6. The walk may pass the bottom
    // edge, which lets a drag below the window scroll down.
    for (; i < Count(lb); ++i) {
        const int h = HeightOf(lb, i);
        if (y < at + h)
            return i;
        at += h;
    }
    *outside = true;
    return Count(lb) - 1;
}

void DrawItem(ListBoxControl* lb, HDC dc, int i, const RECT& rc, COLORREF textColor, bool enabled) {
    const bool selected = IsSelected(lb, i);
    // A single-selection dropped list shows no focus rectangle.
    const bool focus = lb->focused && i == lb->caret && (MultiSel(lb) || lb->combo == nullptr);
    if (OwnerDraw(lb)) {
        UINT state = 0;
        if (selected)
            state |= ODS_SELECTED;
        if (focus)
            state |= ODS_FOCUS;
        if (!enabled)
            state |= ODS_DISABLED;
        // The owner draws the row entirely, including highlight and focus, guided by the state
        // flags. The plain drawing below is skipped.
        DRAWITEMSTRUCT dis{CtlType(lb),
                           static_cast<UINT>(GetDlgCtrlID(Self(lb))),
                           static_cast<UINT>(i),
                           ODA_DRAWENTIRE,
                           state,
                           Self(lb),
                           dc,
                           rc,
                           lb->items[i].data};
        SendMessage(Owner(lb), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (selected) {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, textColor);
    }
    const std::string& t = lb->items[i].text;
    // Centres the text vertically. A row of 20 with a font height of 13 puts it (20 - 13) / 2 = 3
    // pixels below the top of the row.
    const int y = rc.top + (HeightOf(lb, i) - controls::MetricsOf(lb->font).height) / 2;
    if ((Style(lb) & LBS_USETABSTOPS) != 0) {
        // With no stops set, a count of 0 and a null array make TabbedTextOut use its default
        // spacing.
        const std::vector<int>& stops = lb->tabs;
        TabbedTextOut(dc, rc.left + kTextMargin, y, t.data(), static_cast<int>(t.size()),
                      static_cast<int>(stops.size()), stops.empty() ? nullptr : stops.data(),
                      rc.left + kTextMargin);
    } else {
        TextOut(dc, rc.left + kTextMargin, y, t.data(), static_cast<int>(t.size()));
    }
    if (focus)
        DrawFocusRect(dc, &rc);
}

// BeginPaint and EndPaint run even while redraw is off. Without them the window would stay invalid
// and WM_PAINT would keep coming.
void Paint(ListBoxControl* lb) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(lb->hwnd, &ps);
    if (dc != nullptr && lb->redraw) {
        const bool enabled = IsWindowEnabled(Self(lb)) != FALSE;
        HBRUSH brush = controls::ControlColors(lb->hwnd, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW,
                                               COLOR_WINDOWTEXT, Owner(lb));
        // The colour is read back after ControlColors, so a text colour set on the device context
        // for this control is honoured. A disabled list uses grey instead.
        const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        const RECT client = Client(lb);
        // Fills the whole client area, rows or not, because WM_ERASEBKGND is answered without
        // erasing.
        FillRect(dc, &client, brush);
        HGDIOBJ oldFont = SelectObject(dc, lb->font != nullptr ? lb->font : controls::DefaultFont());
        SetBkMode(dc, TRANSPARENT);
        int y = 0;
        // Drawing stops at the first row that would start below the client area. A partly visible
        // last row is still drawn, though VisibleCount does not count it.
        for (int i = lb->top; i < Count(lb) && y < client.bottom; ++i) {
            RECT rc{client.left, y, client.right, y + HeightOf(lb, i)};
            DrawItem(lb, dc, i, rc, textColor, enabled);
            y = rc.bottom;
        }
        // An empty list has no caret row to draw, so a focus rectangle in the place of the first
        // row shows where the focus is.
        if (Count(lb) == 0 && lb->focused && !OwnerDraw(lb)) {
            RECT rc{client.left, 0, client.right, lb->itemHeight};
            DrawFocusRect(dc, &rc);
        }
        // The old font goes back before EndPaint, since the selected one belongs to someone else
        // and must not stay in the device context.
        SelectObject(dc, oldFont);
    }
    EndPaint(lb->hwnd, &ps);
}

// Shrinks the window so that it shows whole rows. A client height of 100 with rows of 13 leaves
// 100 % 13 = 9, so the window loses 9 pixels and shows exactly 7 rows. Lists with variable rows
// and dropped lists keep their size, as does one no taller than a row.
void FitIntegralHeight(ListBoxControl* lb) {
    const DWORD style = Style(lb);
    if ((style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) != 0 || lb->combo != nullptr)
        return;
    const RECT rc = Client(lb);
    const int h = rc.bottom - rc.top, ih = std::max(1, lb->itemHeight);
    if (h <= ih || h % ih == 0)
        return;
    RECT wr{};
    GetWindowRect(lb->hwnd, &wr);
    // The remainder is taken from the outer height, since SetWindowPos sizes the whole window and
    // the borders do not change.
    SetWindowPos(lb->hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - h % ih,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeyDown(ListBoxControl* lb, WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const int n = Count(lb);
    if (n == 0)
        return;
    // A single-selection list moves from its selected item. The other kinds, or a list with
    // nothing selected, move from the caret.
    const int from = !MultiSel(lb) && lb->cur >= 0 ? lb->cur : lb->caret;
    // A page is one row less than the window shows, so one row stays in view for orientation.
    const int page = std::max(1, VisibleCount(lb) - 1);
    int to;
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            to = from - 1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            // With nothing selected, Down picks the first item rather than the one after the
            // caret.
            to = !MultiSel(lb) && lb->cur < 0 ? 0 : from + 1;
            break;
        case VK_PRIOR:
            to = from - page;
            break;
        case VK_NEXT:
            to = from + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return;
    }
    // Passing ctrl for LBS_MULTIPLESEL keeps the arrow keys from changing the selection there,
    // even if LBS_EXTENDEDSEL is also set. The target may lie outside the list because UserMoveTo
    // clamps it.
    UserMoveTo(lb, to, shift, ctrl || (Style(lb) & LBS_MULTIPLESEL) != 0);
}

// Moves to the next item that begins with the typed character, wrapping round and trying the
// current item last. Typing the same letter again therefore steps through the matching items.
void TypeAhead(ListBoxControl* lb, WPARAM ch) {
    const int n = Count(lb);
    if (n == 0 || !HasStrings(lb))
        return;
    const char key[2] = {static_cast<char>(ch), '\0'};
    const int from = !MultiSel(lb) ? lb->cur : lb->caret;
    for (int k = 1; k <= n; ++k) {
        // From item 3 of 5, k = 1 gives (3 + 1 + 5) % 5 = 4 and k = 2 gives 0. With nothing
        // selected, from counts as -1 and the search starts at 0.
        const int i = ((from < 0 ? -1 : from) + k + n) % n;
        if (StartsWith(lb->items[i].text, key, 1)) {
            UserMoveTo(lb, i, false, (Style(lb) & LBS_MULTIPLESEL) != 0);
            return;
        }
    }
}

void MouseDown(ListBoxControl* lb, LPARAM lParam, WPARAM keys) {
    bool outside = false;
    const int i = ItemAt(lb, GET_Y_LPARAM(lParam), &outside);
    if (i < 0 || outside)
        return;
    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    // A multiple-selection list toggles on the press and takes no capture, so it has no drag
    // selection.
    if ((Style(lb) & LBS_MULTIPLESEL) != 0) {
        Toggle(lb, i);
        return;
    }
    if (Extended(lb) && ctrl && !shift) {
        Toggle(lb, i);
    } else {
        UserMoveTo(lb, i, shift, false);
    }
    // Both calls above can notify the parent, which may destroy the window. The capture must not
    // be requested for a window that is gone.
    if (lb->destroyed)
        return;
    lb->tracking = true;
    SetCapture(lb->hwnd);
}

// Creates the state and attaches it to the window, from which ListBoxProc fetches it for later
// messages. It stays attached until WM_NCDESTROY detaches it.
LRESULT OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    auto* s = new ListBoxControl;
    s->hwnd = hwnd;
    s->wantsVScroll = (static_cast<DWORD>(cs->style) & WS_VSCROLL) != 0;
    s->itemHeight = controls::MetricsOf(nullptr).height;
    // The creation parameter is taken as the combo box's handle only with LBS_COMBOBOX, because in
    // a standalone list it may be something else.
    if (cs->lpCreateParams != nullptr && (static_cast<DWORD>(cs->style) & LBS_COMBOBOX) != 0) {
        s->combo = static_cast<HWND>(cs->lpCreateParams);
    }
    Hold::Attach(hwnd, s);
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT OnCreate(ListBoxControl* lb) {
    // A fixed-height owner-draw list asks for its row height once, here. Variable rows are
    // measured one by one as they are inserted.
    if ((Style(lb) & LBS_OWNERDRAWFIXED) != 0) {
        MEASUREITEMSTRUCT mis{CtlType(lb), static_cast<UINT>(GetDlgCtrlID(Self(lb))), 0,
                              0,           static_cast<UINT>(lb->itemHeight),         0};
        SendMessage(Owner(lb), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        // Returning -1 from WM_CREATE makes window creation fail, which fits a window that no
        // longer exists.
        if (lb->destroyed)
            return -1;
        lb->itemHeight = static_cast<int>(std::max<UINT>(1, mis.itemHeight));
    }
    // Needs the final row height, so it comes after the owner's answer.
    FitIntegralHeight(lb);
    UpdateScrollBar(lb);
    return 0;
}

LRESULT OnMouseActivate(ListBoxControl* lb, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // A dropped list takes clicks without taking activation from the dialog.
    if (lb->combo != nullptr)
        return MA_NOACTIVATE;
    return DefWindowProc(hwnd, WM_MOUSEACTIVATE, wParam, lParam);
}

LRESULT OnSetFont(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    lb->font = reinterpret_cast<HFONT>(wParam);
    // An owner-draw list keeps the height its owner chose, whatever the font.
    if (!OwnerDraw(lb))
        lb->itemHeight = controls::MetricsOf(lb->font).height;
    UpdateScrollBar(lb);
    if (lParam)
        Repaint(lb);
    return 0;
}

// Lets a caller add many items without repainting for each. Changes made meanwhile still update
// the items and indexes, and turning redraw back on brings the scroll bar and window up to date in
// one go.
LRESULT OnSetRedraw(ListBoxControl* lb, WPARAM wParam) {
    lb->redraw = wParam != 0;
    if (lb->redraw) {
        lb->top = std::clamp(lb->top, 0, MaxTop(lb));
        UpdateScrollBar(lb);
        Repaint(lb);
    }
    return 0;
}

LRESULT OnSize(ListBoxControl* lb) {
    // A taller window shows more rows and so lowers MaxTop. The clamp pulls the list down to fill
    // the new space.
    lb->top = std::clamp(lb->top, 0, MaxTop(lb));
    UpdateScrollBar(lb);
    Repaint(lb);
    return 0;
}

LRESULT OnSetFocus(ListBoxControl* lb) {
    lb->focused = true;
    Repaint(lb);
    NotifyParent(lb, LBN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(ListBoxControl* lb) {
    lb->focused = false;
    Repaint(lb);
    NotifyParent(lb, LBN_KILLFOCUS);
    return 0;
}

LRESULT OnLButtonDown(ListBoxControl* lb, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Presses that belong to the scroll bar are offered first, before they could be read as a
    // click on an item.
    if (controls::HandleClickOutsideClient(hwnd, lParam))
        return 0;
    // A dropped list does not take the focus. For a standalone list SetFocus runs focus handlers
    // in other windows, which may destroy this one, hence the check after it.
    if (lb->combo == nullptr && GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (lb->destroyed)
            return 0;
    }
    MouseDown(lb, lParam, wParam);
    return 0;
}

// The second press of a double-click arrives as this message instead of WM_LBUTTONDOWN. It is
// handled as an ordinary press first, so the selection is settled when the parent gets LBN_DBLCLK.
LRESULT OnLButtonDblClk(ListBoxControl* lb, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (controls::HandleClickOutsideClient(hwnd, lParam))
        return 0;
    MouseDown(lb, lParam, wParam);
    if (!lb->destroyed)
        NotifyParent(lb, LBN_DBLCLK);
    return 0;
}

LRESULT OnMouseMove(ListBoxControl* lb, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (controls::HandleNcScrollDrag(hwnd, WM_MOUSEMOVE, lParam))
        return 0;
    // During a drag an extended list moves as if Shift were held, so the selection stretches from
    // the anchor. A single-selection list just moves its selection. The outside flag is ignored so
    // that dragging past an edge scrolls.
    if (lb->tracking && GetCapture() == hwnd) {
        bool outside = false;
        int i = ItemAt(lb, GET_Y_LPARAM(lParam), &outside);
        if (i >= 0 && (Style(lb) & LBS_MULTIPLESEL) == 0)
            UserMoveTo(lb, i, Extended(lb), false);
    } else if (lb->combo != nullptr && (wParam & MK_LBUTTON) == 0) {
        // A dropped list follows the mouse, as in Windows.
        bool outside = false;
        const int i = ItemAt(lb, GET_Y_LPARAM(lParam), &outside);
        if (i >= 0 && !outside && i != lb->cur) {
            // Hovering moves the highlight without a notification. The combo box learns of the
            // choice on the button release.
            lb->cur = lb->caret = i;
            Repaint(lb);
        }
    }
    return 0;
}

LRESULT OnLButtonUp(ListBoxControl* lb, HWND hwnd, LPARAM lParam) {
    if (controls::HandleNcScrollDrag(hwnd, WM_LBUTTONUP, lParam))
        return 0;
    if (lb->tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window while it
        // runs.
        lb->tracking = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    if (lb->combo != nullptr)
        controls::Notify(hwnd, kComboListChosen, lb->combo);
    return 0;
}

LRESULT OnNcLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (controls::HandleNcScrollClick(hwnd, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
}

LRESULT OnVScroll(ListBoxControl* lb, WPARAM wParam) {
    const int page = std::max(1, VisibleCount(lb) - 1);
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            SetTop(lb, lb->top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(lb, lb->top + 1);
            break;
        case SB_PAGEUP:
            SetTop(lb, lb->top - page);
            break;
        case SB_PAGEDOWN:
            SetTop(lb, lb->top + page);
            break;
        case SB_TOP:
            SetTop(lb, 0);
            break;
        case SB_BOTTOM:
            SetTop(lb, MaxTop(lb));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The position comes from the message's high word, which holds 16 bits.
            SetTop(lb, static_cast<SHORT>(HIWORD(wParam)));
            break;
        default:
            break;
    }
    return 0;
}

LRESULT OnMouseWheel(ListBoxControl* lb, WPARAM wParam) {
    // One wheel notch is 120 units and scrolls three rows. Rolling forward by 120 from top 10
    // gives 10 - 3 = 7, and SetTop stops at the ends.
    const int notches = static_cast<SHORT>(HIWORD(wParam)) / 120;
    SetTop(lb, lb->top - notches * 3);
    return 0;
}

LRESULT OnChar(ListBoxControl* lb, WPARAM wParam) {
    if (wParam == ' ' && MultiSel(lb)) {
        // Space toggles the caret item in a multiple-selection list, and in an extended one with
        // Ctrl held. Otherwise it selects that item, or with Shift the range from the anchor.
        if ((Style(lb) & LBS_MULTIPLESEL) != 0 || GetKeyState(VK_CONTROL) < 0) {
            Toggle(lb, lb->caret);
        } else {
            UserMoveTo(lb, lb->caret, GetKeyState(VK_SHIFT) < 0, false);
        }
    } else if (wParam > ' ' && wParam < 0x100 && wParam != 0x7F) {
        TypeAhead(lb, wParam);
    }
    return 0;
}

LRESULT OnInsertString(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    // An index equal to the count is allowed and appends. Negative values are turned into -1, so a
    // caller's -2 cannot start the sorted insert that Insert reserves for LB_ADDSTRING.
    if (static_cast<LONG_PTR>(wParam) > Count(lb))
        return LB_ERR;
    return Insert(lb, static_cast<LONG_PTR>(wParam) < 0 ? -1 : static_cast<LONG_PTR>(wParam), lParam);
}

// The buffer's size is not passed, so the caller must provide LB_GETTEXTLEN plus one byte for
// strings. Text is copied with its terminator, but the returned length leaves it out: "abc" writes
// 4 bytes and returns 3. Without strings the data value itself is copied.
LRESULT OnGetText(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!Valid(lb, wParam) || lParam == 0)
        return LB_ERR;
    const Item& it = lb->items[wParam];
    if (!HasStrings(lb)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
    }
    std::memcpy(reinterpret_cast<LPSTR>(lParam), it.text.c_str(), it.text.size() + 1);
    return static_cast<LRESULT>(it.text.size());
}

LRESULT OnGetTextLen(ListBoxControl* lb, WPARAM wParam) {
    if (!Valid(lb, wParam))
        return LB_ERR;
    return HasStrings(lb) ? static_cast<LRESULT>(lb->items[wParam].text.size()) : sizeof(ULONG_PTR);
}

LRESULT OnSetItemData(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!Valid(lb, wParam))
        return LB_ERR;
    lb->items[wParam].data = static_cast<ULONG_PTR>(lParam);
    return TRUE;
}

// In the multiple kinds this reports the caret, which need not be a selected item.
LRESULT OnGetCurSel(ListBoxControl* lb) {
    if (MultiSel(lb))
        return Count(lb) == 0 ? LB_ERR : lb->caret;
    return lb->cur;
}

LRESULT OnSetCurSel(ListBoxControl* lb, WPARAM wParam) {
    if (MultiSel(lb))
        return LB_ERR;
    // An index outside the list (also -1) leaves nothing selected.
    const bool ok = Valid(lb, wParam);
    lb->cur = ok ? static_cast<int>(wParam) : -1;
    // The caret follows a valid selection and the row is scrolled into view. No LBN_SELCHANGE is
    // sent, since that notice is for changes made by the user.
    if (ok) {
        lb->caret = lb->cur;
        EnsureVisible(lb, lb->cur);
    }
    Repaint(lb);
    return ok ? lb->cur : LB_ERR;
}

// Finds by prefix, as LB_FINDSTRING does, then goes to the match. In the multiple kinds it moves
// the caret and leaves the selected flags unchanged.
LRESULT OnSelectString(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    const LRESULT i = Find(lb, wParam, lParam, false);
    if (i == LB_ERR)
        return LB_ERR;
    if (!MultiSel(lb))
        lb->cur = static_cast<int>(i);
    lb->caret = static_cast<int>(i);
    EnsureVisible(lb, static_cast<int>(i));
    Repaint(lb);
    return i;
}

LRESULT OnSetSel(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!MultiSel(lb))
        return LB_ERR;
    const auto i = static_cast<LONG_PTR>(lParam);
    // An index of -1 applies the state to the whole list and leaves caret and anchor where they
    // are.
    if (i == -1) {
        SelectRange(lb, 0, Count(lb) - 1, wParam != 0);
    } else if (Valid(lb, static_cast<WPARAM>(i))) {
        lb->items[i].selected = wParam != 0;
        lb->caret = static_cast<int>(i);
        // Deselecting an item does not make it the anchor of a later Shift range.
        if (wParam != 0)
            lb->anchor = static_cast<int>(i);
    } else {
        return LB_ERR;
    }
    Repaint(lb);
    return 0;
}

LRESULT OnGetSel(ListBoxControl* lb, WPARAM wParam) {
    if (!Valid(lb, wParam))
        return LB_ERR;
    return IsSelected(lb, static_cast<int>(wParam)) ? 1 : 0;
}

LRESULT OnGetSelCount(ListBoxControl* lb) {
    if (!MultiSel(lb))
        return LB_ERR;
    return std::count_if(lb->items.begin(), lb->items.end(), [](const Item& it) { return it.selected; });
}

// Writes the selected indexes in ascending order, at most wParam of them, and returns how many it
// found within that limit. With a null array it just counts.
LRESULT OnGetSelItems(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!MultiSel(lb))
        return LB_ERR;
    auto* out = reinterpret_cast<LPINT>(lParam);
    int n = 0;
    for (int i = 0; i < Count(lb) && n < static_cast<int>(wParam); ++i) {
        if (lb->items[i].selected) {
            if (out != nullptr)
                out[n] = i;
            ++n;
        }
    }
    return n;
}

LRESULT OnSelItemRange(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!MultiSel(lb))
        return LB_ERR;
    // Both ends are packed into lParam as 16-bit words, so this message reaches indexes up to
    // 65535. LB_SELITEMRANGEEX takes full integers.
    SelectRange(lb, LOWORD(lParam), HIWORD(lParam), wParam != 0);
    Repaint(lb);
    return 0;
}

LRESULT OnSelItemRangeEx(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!MultiSel(lb))
        return LB_ERR;
    const auto first = static_cast<int>(static_cast<LONG_PTR>(wParam)), last = static_cast<int>(lParam);
    // The order of the ends carries the choice: 2 and 5 select items 2 to 5, while 5 and 2
    // deselect the same items.
    SelectRange(lb, first, last, first <= last);
    Repaint(lb);
    return 0;
}

LRESULT OnSetCaretIndex(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!Valid(lb, wParam))
        return LB_ERR;
    lb->caret = static_cast<int>(wParam);
    // A nonzero low word of lParam asks for the caret to move without scrolling.
    if (!LOWORD(lParam))
        EnsureVisible(lb, lb->caret);
    Repaint(lb);
    return 0;
}

LRESULT OnSetAnchorIndex(ListBoxControl* lb, WPARAM wParam) {
    if (!Valid(lb, wParam))
        return LB_ERR;
    lb->anchor = static_cast<int>(wParam);
    return 0;
}

LRESULT OnSetTopIndex(ListBoxControl* lb, WPARAM wParam) {
    // Index 0 is accepted for an empty list, although Valid rejects it there, so resetting the
    // scroll position is not an error.
    if (!Valid(lb, wParam) && !(wParam == 0 && Count(lb) == 0))
        return LB_ERR;
    SetTop(lb, static_cast<int>(wParam));
    return 0;
}

LRESULT OnGetItemHeight(ListBoxControl* lb, WPARAM wParam) {
    if (Variable(lb) && !Valid(lb, wParam))
        return LB_ERR;
    return HeightOf(lb, static_cast<int>(wParam));
}

LRESULT OnSetItemHeight(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    // Accepts heights from 1 to 255. In a variable-height list this sets the one row named by
    // wParam; otherwise wParam is ignored and the height applies to the whole list.
    const int h = LOWORD(lParam);
    if (h <= 0 || h > 255)
        return LB_ERR;
    if (Variable(lb)) {
        if (!Valid(lb, wParam))
            return LB_ERR;
        lb->items[wParam].height = h;
    } else {
        lb->itemHeight = h;
    }
    UpdateScrollBar(lb);
    Repaint(lb);
    return 0;
}

LRESULT OnGetItemRect(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    if (!Valid(lb, wParam) || lParam == 0)
        return LB_ERR;
    ItemRect(lb, static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
    return 1;
}

LRESULT OnItemFromPoint(ListBoxControl* lb, LPARAM lParam) {
    bool outside = false;
    const int i = ItemAt(lb, GET_Y_LPARAM(lParam), &outside);
    const RECT rc = Client(lb);
    const int x = GET_X_LPARAM(lParam);
    if (x < rc.left || x >= rc.right)
        outside = true;
    // The low word is the nearest index and the high word tells whether the point was outside. An
    // empty list gives index 0 with the flag set, because ItemAt returns -1 and a y inside the
    // client area alone would not set it.
    return MAKELRESULT(static_cast<WORD>(std::max(i, 0)), outside ? 1 : 0);
}

LRESULT OnSetTabStops(ListBoxControl* lb, WPARAM wParam, LPARAM lParam) {
    // Given in dialog units: a quarter of the average character width.
    const int unit = controls::MetricsOf(lb->font).averageWidth;
    lb->tabs.clear();
    const auto* stops = reinterpret_cast<const INT*>(lParam);
    if (wParam == 0 || stops == nullptr) {
        // No stops given means one default stop at 32 dialog units. With an average character
        // width of 6 that is 32 * 6 / 4 = 48 pixels.
        lb->tabs.push_back(32 * unit / 4);
    } else {
        for (WPARAM k = 0; k < wParam; ++k)
            lb->tabs.push_back(stops[k] * unit / 4);
    }
    Repaint(lb);
    return TRUE;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The hold lasts for the whole message, so a handler can still read lb->destroyed after a call
    // that destroyed the window.
    Hold hold(hwnd);
    ListBoxControl* lb = hold.get();
    // Messages that arrive before the state is attached, or after it is detached, get default
    // handling. WM_NCCREATE is let through because it creates the state.
    if (lb == nullptr && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            return OnNcCreate(hwnd, wParam, lParam);
        case WM_CREATE:
            return OnCreate(lb);
        case WM_NCDESTROY:
            Hold::Detach(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_DESTROY:
            // Runs while the state is still attached, so the owner can be told of each deleted
            // item. Detaching waits for WM_NCDESTROY.
            Reset(lb);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(lb, hwnd, wParam, lParam);
        case WM_SETFONT:
            return OnSetFont(lb, wParam, lParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(lb->font);
        case WM_SETREDRAW:
            return OnSetRedraw(lb, wParam);
        case WM_SIZE:
            return OnSize(lb);
        case WM_ENABLE:
            Repaint(lb);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background is erased, which avoids flicker. Paint fills it instead.
            return 1;
        case WM_PAINT:
            Paint(lb);
            return 0;
        case WM_SETFOCUS:
            return OnSetFocus(lb);
        case WM_KILLFOCUS:
            return OnKillFocus(lb);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(lb, hwnd, wParam, lParam);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(lb, hwnd, wParam, lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(lb, hwnd, wParam, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(lb, hwnd, lParam);
        case WM_CAPTURECHANGED:
            // Another window took the mouse, so the drag ends even though no button release will
            // arrive here.
            lb->tracking = false;
            return 0;
        case WM_NCLBUTTONDOWN:
            return OnNcLButtonDown(hwnd, wParam, lParam);
        case WM_VSCROLL:
            return OnVScroll(lb, wParam);
        case WM_MOUSEWHEEL:
            return OnMouseWheel(lb, wParam);
        case WM_KEYDOWN:
            KeyDown(lb, wParam);
            return 0;
        case WM_CHAR:
            return OnChar(lb, wParam);
        case LB_ADDSTRING:
            return Insert(lb, -2, lParam);
        case LB_INSERTSTRING:
            return OnInsertString(lb, wParam, lParam);
        case LB_DELETESTRING:
            return Delete(lb, wParam);
        case LB_RESETCONTENT:
            Reset(lb);
            return 0;
        case LB_INITSTORAGE:
            lb->items.reserve(lb->items.size() + wParam);
            return static_cast<LRESULT>(lb->items.capacity());
        case LB_GETCOUNT:
            return Count(lb);
        case LB_GETTEXT:
            return OnGetText(lb, wParam, lParam);
        case LB_GETTEXTLEN:
            return OnGetTextLen(lb, wParam);
        case LB_GETITEMDATA:
            return Valid(lb, wParam) ? static_cast<LRESULT>(lb->items[wParam].data) : LB_ERR;
        case LB_SETITEMDATA:
            return OnSetItemData(lb, wParam, lParam);
        case LB_GETCURSEL:
            return OnGetCurSel(lb);
        case LB_SETCURSEL:
            return OnSetCurSel(lb, wParam);
        case LB_SELECTSTRING:
            return OnSelectString(lb, wParam, lParam);
        case LB_FINDSTRING:
            return Find(lb, wParam, lParam, false);
        case LB_FINDSTRINGEXACT:
            return Find(lb, wParam, lParam, true);
        case LB_SETSEL:
            return OnSetSel(lb, wParam, lParam);
        case LB_GETSEL:
            return OnGetSel(lb, wParam);
        case LB_GETSELCOUNT:
            return OnGetSelCount(lb);
        case LB_GETSELITEMS:
            return OnGetSelItems(lb, wParam, lParam);
        case LB_SELITEMRANGE:
            return OnSelItemRange(lb, wParam, lParam);
        case LB_SELITEMRANGEEX:
            return OnSelItemRangeEx(lb, wParam, lParam);
        case LB_GETCARETINDEX:
            // An empty list reports 0.
            return Count(lb) == 0 ? 0 : lb->caret;
        case LB_SETCARETINDEX:
            return OnSetCaretIndex(lb, wParam, lParam);
        case LB_GETANCHORINDEX:
            return lb->anchor;
        case LB_SETANCHORINDEX:
            return OnSetAnchorIndex(lb, wParam);
        case LB_GETTOPINDEX:
            return lb->top;
        case LB_SETTOPINDEX:
            return OnSetTopIndex(lb, wParam);
        case LB_GETITEMHEIGHT:
            return OnGetItemHeight(lb, wParam);
        case LB_SETITEMHEIGHT:
            return OnSetItemHeight(lb, wParam, lParam);
        case LB_GETITEMRECT:
            return OnGetItemRect(lb, wParam, lParam);
        case LB_ITEMFROMPOINT:
            return OnItemFromPoint(lb, lParam);
        case LB_SETTABSTOPS:
            return OnSetTabStops(lb, wParam, lParam);
        case LB_GETHORIZONTALEXTENT:
            return lb->horizontalExtent;
        case LB_SETHORIZONTALEXTENT:
            // The extent is just stored and reported back; painting and scrolling here do not use
            // it.
            lb->horizontalExtent = static_cast<int>(wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and with it LBN_DBLCLK.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ListBoxProc;
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kListBoxClass;
    RegisterClass(&wc);
    // The same structure registers the combo box's list under a second name with the same window
    // procedure. The procedure tells the two apart by the combo handle in the state, not by the
    // class.
    wc.lpszClassName = kComboListClass;
    // CS_SAVEBITS suits a list that is dropped briefly over other windows, as the system may
    // restore what it covered without repainting.
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    RegisterClass(&wc);
}

}  // namespace tq

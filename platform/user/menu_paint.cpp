// Menu bars and pop-up menus drawn in the classic look, with the layout that mouse tracking
// hits against.

#include "platform/user/menu_paint.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/menu.h"
#include "platform/user/metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

namespace tq::user {
namespace {

// Measures and draws menu bars and pop-ups, and finds items by mnemonic letter. InfoOf reads an
// item's state, text, shortcut and bitmap afresh from the menu, and layout, painting and mnemonic
// search all go through it. The bar is laid out again each time it is painted, while a pop-up's
// layout is computed by LayoutPopup and handed to PaintPopup by the caller. Rectangles count from
// the window's or pop-up's own corner, so the DC must have its origin there. Index i in a layout
// is position i in the menu.
constexpr int kBorder = 3;      // raised edge and one line of face
constexpr int kBarPadding = 7;  // either side of a menu bar item's text
constexpr int kSeparatorHeight = 9;
constexpr int kShortcutGap = 16;
constexpr int kArrowWidth = 14;

struct ItemInfo {
    UINT state = 0;
    bool popup = false;
    bool separator = false;
    bool grey = false;
    std::string text;
    std::string shortcut;
    HBITMAP bitmap = nullptr;
};

// Position-based lookup is needed because separators and sub-menus have no command id that would
// find them.
ItemInfo InfoOf(HMENU menu, int pos) {
    ItemInfo info;
    info.state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    info.popup = GetSubMenu(menu, pos) != nullptr;
    // A sub-menu is excluded first: in Win32, GetMenuState returns a sub-menu's item count in the
    // high byte, so one with 8 items would carry the 0x0800 bit of MF_SEPARATOR.
    info.separator = !info.popup && (info.state & MF_SEPARATOR) != 0;
    info.grey = (info.state & (MF_GRAYED | MF_DISABLED)) != 0;
    if ((info.state & MF_BITMAP) != 0) {
        info.bitmap = tq::GetMenuItemBitmap(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    }
    // The first call, without a buffer, only asks for the length. The string gets one more byte
    // for the terminator, which the resize below cuts off again; a negative result ends up as
    // empty text.
    const int n = GetMenuString(menu, static_cast<UINT>(pos), nullptr, 0, MF_BYPOSITION);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    GetMenuString(menu, static_cast<UINT>(pos), text.data(), n + 1, MF_BYPOSITION);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    // A tab or a backspace (a resource script's \a) starts the shortcut's text, drawn
    // right-aligned in its own column.
    if (const size_t tab = text.find_first_of("\t\b"); tab != std::string::npos) {
        // "Open\tCtrl+O" becomes the text "Open" and the shortcut "Ctrl+O". The shortcut is copied
        // before the resize cuts it away.
        info.shortcut = text.substr(tab + 1);
        text.resize(tab);
    }
    info.text = std::move(text);
    return info;
}

SIZE TextSize(HDC dc, const std::string& text) {
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only grows the rectangle to fit. Without DT_NOPREFIX the "&"
    // of a mnemonic is not counted in the width.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    // A missing or unreadable bitmap counts as 0 by 0, so it adds no width of its own to the
    // layout and DrawBitmap copies no pixels.
    if (bitmap == nullptr || GetObject(bitmap, sizeof bm, &bm) == 0) {
        return SIZE{0, 0};
    }
    return SIZE{bm.bmWidth, bm.bmHeight};
}

int ItemHeight(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The taller of text and check mark decides: a font 13 high with a check 13 high gives max(19,
    // 17) = 19.
    return std::max(static_cast<int>(tm.tmHeight) + 6, GetSystemMetrics(SM_CYMENUCHECK) + 4);
}

// A DC that measures with the menu font.
class MeasuringDc {
public:
    // The members are initialised in the order they are declared, so dc_ must stay above old_,
    // whose initialiser selects the font into it.
    MeasuringDc() : dc_(GetDC(nullptr)), old_(SelectObject(dc_, tq::controls::DefaultFont())) {}
    ~MeasuringDc() {
        // The old font goes back before the screen DC is released. Copying is deleted because a
        // second object would release the same DC again.
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

void DrawItemText(HDC dc, const std::string& text, RECT r, UINT format, bool grey, bool hot) {
    SetBkMode(dc, TRANSPARENT);
    // Three looks are possible: grey items are engraved, a grey item that is selected is flat grey
    // because the light copy belongs on the menu colour, and the others use the menu or highlight
    // text colour. The light copy is drawn first so that the grey text covers it where they
    // overlap.
    if (grey && !hot) {
        // Engraved: a light copy one pixel down and right under the grey text.
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    } else if (grey) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void DrawCheck(HDC dc, const RECT& column, COLORREF color) {
    const int cx = (column.left + column.right) / 2, cy = (column.top + column.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // The same tick is drawn three times, each one pixel lower, which makes the stroke three
    // pixels thick. LineTo leaves out its end point, so the tick spans columns cx - 3 to cx + 3.
    for (int k = 0; k < 3; ++k) {
        MoveToEx(dc, cx - 3, cy - 1 + k, nullptr);
        LineTo(dc, cx - 1, cy + 1 + k);
        LineTo(dc, cx + 4, cy - 4 + k);
    }
    // The pen has to be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawArrow(HDC dc, const RECT& item, COLORREF color) {
    const int x = item.right - kArrowWidth + 4, cy = (item.top + item.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // Each column is one pixel shorter at both ends than the one before, 7, 5, 3 and 1 pixels
    // high, which gives a triangle pointing right.
    for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, x + k, cy - 3 + k, nullptr);
        LineTo(dc, x + k, cy + 4 - k);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    const SIZE size = BitmapSize(bitmap);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    // The bitmap belongs to the menu item, so it is only taken out of the memory DC here and not
    // deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace

RECT MenuBarRect(HWND hwnd) {
    Window* w = Get(hwnd);
    // Child windows have no menu bar, and a minimized window does not show its own.
    if (w == nullptr || w->menu == nullptr || (w->style & (WS_CHILD | WS_MINIMIZE)) != 0) {
        return RECT{};
    }
    // Scroll bars and the sunken client edge lie inside the menu bar, so their styles are masked
    // out before the insets are taken; otherwise the bar would be pushed inwards by them.
    const RECT frame =
        NonClientInsetsFor(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle & ~WS_EX_CLIENTEDGE, false);
    const int width = w->rect.right - w->rect.left;
    // A window narrower than its frame gets right equal to left, which callers see as an empty
    // rectangle.
    return RECT{frame.left, frame.top, std::max(frame.left, width - frame.right),
                frame.top + GetSystemMetrics(SM_CYMENU)};
}

std::vector<RECT> LayoutMenuBar(HWND hwnd) {
    std::vector<RECT> items;
    const RECT bar = MenuBarRect(hwnd);
    HMENU menu = GetMenu(hwnd);
    if (IsRectEmpty(&bar) || menu == nullptr) {
        return items;
    }
    MeasuringDc measure;
    int x = bar.left;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        const ItemInfo info = InfoOf(menu, i);
        const int width = info.bitmap != nullptr ? BitmapSize(info.bitmap).cx + 2 * kBarPadding
                          : info.separator       ? kBarPadding
                                                 : TextSize(measure.get(), info.text).cx + 2 * kBarPadding;
        // The right side is clipped to the bar but x moves on by the full width. An item starting
        // at or past the bar's end thus has left >= right and no point hits it, yet it keeps its
        // place in the list so that indexes still match menu positions.
        items.push_back(RECT{x, bar.top, std::min<int>(x + width, bar.right), bar.bottom - 1});
        x += width;
    }
    // Items marked for the right (a Help menu) move there with everything after them.
    for (int i = 0, n = static_cast<int>(items.size()); i < n; ++i) {
        if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_RIGHTJUSTIFY) != 0) {
            // With the bar ending at 400 and the last item at 180, the marked item and those after
            // it move 220 to the right. When the items already reach the end the shift is 0. The
            // loop stops at the first marked item, as the rest have moved with it.
            const int shift = std::max<int>(0, bar.right - items.back().right);
            for (int k = i; k < n; ++k) {
                OffsetRect(&items[static_cast<size_t>(k)], shift, 0);
            }
            break;
        }
    }
    return items;
}

void PaintMenuBar(HWND hwnd, HDC dc, int hot) {
    const RECT bar = MenuBarRect(hwnd);
    HMENU menu = GetMenu(hwnd);
    if (IsRectEmpty(&bar) || menu == nullptr) {
        return;
    }
    const std::vector<RECT> items = LayoutMenuBar(hwnd);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(dc, tq::controls::DefaultFont());
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const ItemInfo info = InfoOf(menu, i);
        const RECT& r = items[static_cast<size_t>(i)];
        // A separator is not highlighted even when it is the hot item.
        const bool isHot = i == hot && !info.separator;
        if (isHot) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        if (info.bitmap != nullptr) {
            const SIZE size = BitmapSize(info.bitmap);
            DrawBitmap(dc, info.bitmap, r.left + kBarPadding, r.top + (r.bottom - r.top - size.cy) / 2);
        } else if (!info.separator) {
            DrawItemText(dc, info.text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, info.grey, isHot);
        }
    }
    SelectObject(dc, oldFont);
}

void RedrawMenuBar(HWND hwnd, int hot) {
    const RECT bar = MenuBarRect(hwnd);
    if (IsRectEmpty(&bar) || !IsWindowVisible(hwnd)) {
        return;
    }
    // A window DC has its origin at the window's corner, the same one MenuBarRect counts from; a
    // client DC could not reach the bar.
    if (HDC dc = GetWindowDC(hwnd)) {
        PaintMenuBar(hwnd, dc, hot);
        ReleaseDC(hwnd, dc);
    }
}

PopupLayout LayoutPopup(HMENU menu) {
    PopupLayout layout;
    MeasuringDc measure;
    const int lineHeight = ItemHeight(measure.get());
    const int checkColumn = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    int textWidth = 0, shortcutWidth = 0;
    int y = kBorder;
    std::vector<int> heights;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        const ItemInfo info = InfoOf(menu, i);
        int height = lineHeight;
        if (info.separator) {
            height = kSeparatorHeight;
        } else if (info.bitmap != nullptr) {
            const SIZE size = BitmapSize(info.bitmap);
            textWidth = std::max<int>(textWidth, size.cx);
            height = std::max<int>(height, size.cy + 4);
        } else {
            textWidth = std::max<int>(textWidth, TextSize(measure.get(), info.text).cx);
            if (!info.shortcut.empty()) {
                shortcutWidth = std::max<int>(shortcutWidth, TextSize(measure.get(), info.shortcut).cx);
            }
        }
        // The right side stays 0 in this pass, because the width is known only after the widest
        // item has been measured.
        layout.items.push_back(RECT{kBorder, y, 0, y + height});
        y += height;
    }
    // The arrow column is reserved even when no item has a sub-menu. With a check column of 17,
    // text 80 and shortcut 40 the inner width is 17 + 80 + 16 + 40 + 14 = 167, the pop-up is 173
    // wide, and shortcutLeft is 3 + 17 + 80 + 16 = 116. Shortcuts end at 170 - 14 = 156, exactly
    // 40 further.
    const int inner =
        checkColumn + textWidth + (shortcutWidth > 0 ? kShortcutGap + shortcutWidth : 0) + kArrowWidth;
    layout.shortcutLeft = kBorder + checkColumn + textWidth + kShortcutGap;
    for (RECT& r : layout.items) {
        r.right = kBorder + inner;
    }
    layout.size = SIZE{inner + 2 * kBorder, y + kBorder};
    return layout;
}

// The layout must come from this same menu with its items unchanged, since rectangles are matched
// to items by position. State and text are read again here, so a changed check or grey flag shows
// at the next paint.
void PaintPopup(HDC dc, HMENU menu, const PopupLayout& layout, int hot) {
    RECT whole{0, 0, layout.size.cx, layout.size.cy};
    FillRect(dc, &whole, GetSysColorBrush(COLOR_MENU));
    tq::controls::DrawRaisedEdge(dc, whole);
    HGDIOBJ oldFont = SelectObject(dc, tq::controls::DefaultFont());
    const int checkColumn = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    for (int i = 0; i < static_cast<int>(layout.items.size()); ++i) {
        const ItemInfo info = InfoOf(menu, i);
        const RECT& r = layout.items[static_cast<size_t>(i)];
        if (info.separator) {
            // A separator is a dark line with a light one below it: from top 22 to bottom 31, mid
            // is 25 and the light line lies at 26.
            const int mid = (r.top + r.bottom) / 2 - 1;
            tq::controls::FillSys(dc, r.left + 1, mid, r.right - 1, mid + 1, COLOR_3DSHADOW);
            tq::controls::FillSys(dc, r.left + 1, mid + 1, r.right - 1, mid + 2, COLOR_3DHILIGHT);
            continue;
        }
        const bool isHot = i == hot;
        if (isHot) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        // Grey wins over selected, so a disabled item keeps its grey check and arrow on the
        // highlight.
        const COLORREF ink = GetSysColor(info.grey ? COLOR_GRAYTEXT
                                         : isHot   ? COLOR_HIGHLIGHTTEXT
                                                   : COLOR_MENUTEXT);
        if ((info.state & MF_CHECKED) != 0) {
            DrawCheck(dc, RECT{r.left, r.top, r.left + checkColumn, r.bottom}, ink);
        }
        if (info.bitmap != nullptr) {
            const SIZE size = BitmapSize(info.bitmap);
            DrawBitmap(dc, info.bitmap, r.left + checkColumn, r.top + (r.bottom - r.top - size.cy) / 2);
        } else {
            RECT text{r.left + checkColumn, r.top, r.right - kArrowWidth, r.bottom};
            DrawItemText(dc, info.text, text, DT_SINGLELINE | DT_LEFT | DT_VCENTER, info.grey, isHot);
            if (!info.shortcut.empty()) {
                RECT shortcut{layout.shortcutLeft, r.top, r.right - kArrowWidth, r.bottom};
                // DT_NOPREFIX draws an "&" in the shortcut as it stands; only the item's text can
                // hold a mnemonic.
                DrawItemText(dc, info.shortcut, shortcut, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX,
                             info.grey, isHot);
            }
        }
        if (info.popup) {
            DrawArrow(dc, r, ink);
        }
    }
    SelectObject(dc, oldFont);
}

int FindMnemonic(HMENU menu, char ch, int after) {
    const int n = GetMenuItemCount(menu);
    const auto wanted = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int k = 1; k <= n; ++k) {
        // Starts after `after` and tries that item last: with 5 items and after = 2 the order is
        // 3, 4, 0, 1, 2, and with after = -1 it is 0 to 4. An empty menu skips the loop, so
        // nothing is divided by zero.
        const int i = (after + k + n) % n;
        const ItemInfo info = InfoOf(menu, i);
        // Stopping one short of the end means a lone "&" at the end of the text is no mnemonic.
        for (size_t c = 0; c + 1 < info.text.size(); ++c) {
            if (info.text[c] != '&') {
                continue;
            }
            if (info.text[c + 1] == '&') {
                ++c;  // "&&" is an ampersand
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(info.text[c + 1])) == wanted) {
                return i;
            }
            // Only the first mnemonic of an item counts; later ones in the same text are not
            // looked at.
            break;
        }
    }
    return -1;
}

}  // namespace tq::user

// How menus look: the menu bar in a window's non-client area and the drop-down and pop-up
// menus, in the classic look (checks, grey items, separators, bitmap items, sub-menu
// arrows, right-aligned shortcuts after a tab). Layout and drawing live together so that
// what the mouse hits is exactly what was drawn.
#pragma once

#include <vector>

#include "platform/win_types.h"

namespace tq::user {

// The menu bar's rectangle in window coordinates; empty when the window shows none.
RECT MenuBarRect(HWND hwnd);
// The items of the window's menu bar, one rectangle per item in window coordinates.
std::vector<RECT> LayoutMenuBar(HWND hwnd);
// Draws the menu bar into a DC of the whole window; `hot` is the item shown selected (-1
// for none).
void PaintMenuBar(HWND hwnd, HDC windowDc, int hot);
// Redraws the bar at once (through a window DC).
void RedrawMenuBar(HWND hwnd, int hot);

struct PopupLayout {
    SIZE size{};              // the whole pop-up, its border included
    std::vector<RECT> items;  // one per item, in the pop-up's coordinates
    int shortcutLeft = 0;     // where right-aligned shortcut texts begin
};
PopupLayout LayoutPopup(HMENU menu);
void PaintPopup(HDC dc, HMENU menu, const PopupLayout& layout, int hot);

// The item whose mnemonic ("&x") is `ch`, from `after` + 1 on and round; -1 when none.
int FindMnemonic(HMENU menu, char ch, int after = -1);

}  // namespace tq::user

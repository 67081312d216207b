// The user's keys, typing, clicks and scrolling in the grid.
//
// Keys: arrows move a cell (Down on the last row asks for a new one, Shift+Up/Down select
// several rows), Page Up/Down a page, Home/End to the first/last column (with Ctrl to the
// first/last row), Tab/Shift+Tab to the next/previous cell of the row and past its ends out
// of the grid; F2 or typing edits (Backspace with the cell emptied), Space ticks a check
// mark, F4 or Alt+Down opens a choice list (F4 elsewhere asks the parent for a value), Enter
// commits the row, Insert and Delete ask for a new row or to delete the selected ones, Ctrl+D
// derives the cell. In an edit: Enter stores, Escape cancels, Tab and Up/Down store and move
// on.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"

namespace tq::datatbl {

bool KeyDown(Grid& g, int vk) {
    bool control = Pressed(VK_CONTROL);
    LONG last = RowCount(g) - 1;
    switch (vk) {
        case VK_UP:
            MoveRows(g, -1);
            return true;
        case VK_DOWN:
            if ((g.current == DT_NOROW || g.current >= last) && !Pressed(VK_SHIFT))
                UserInsert(g, true);
            else
                MoveRows(g, 1);
            return true;
        case VK_PRIOR:
            MoveRows(g, -VisibleRows(g));
            return true;
        case VK_NEXT:
            MoveRows(g, VisibleRows(g));
            return true;
        case VK_HOME:
            if (control)
                MoveRows(g, -RowCount(g));
            else
                MoveTo(g, g.current, 0, SelectMode::Single);
            return true;
        case VK_END:
            if (control)
                MoveRows(g, RowCount(g));
            else
                MoveTo(g, g.current, ColumnCount(g) - 1, SelectMode::Single);
            return true;
        case VK_LEFT:
            MoveTo(g, g.current, g.currentColumn - 1, SelectMode::Single);
            return true;
        case VK_RIGHT:
            MoveTo(g, g.current, g.currentColumn + 1, SelectMode::Single);
            return true;
        case VK_TAB: {
            LONG row;
            int column;
            if (TabTarget(g, Pressed(VK_SHIFT), row, column))
                MoveTo(g, row, column, SelectMode::Single);
            else  // from an edit ended by Tab: the dialog's next control, as Tab outside an edit
                SendMessage(GetParent(g.hwnd), WM_NEXTDLGCTL, Pressed(VK_SHIFT) ? 1 : 0, 0);
            return true;
        }
        case VK_F2:
            StartEdit(g, nullptr, false);
            return true;
        case VK_F4:
            if (ColumnCount(g) > 0 &&
                g.config.columns[static_cast<std::size_t>(g.currentColumn)].kind == ColumnKind::Choice) {
                StartEdit(g, nullptr, true);
            } else if (g.current != DT_NOROW) {
                g.notifyRow = g.current;
                Notify(g, DTN_CHOOSEVALUE);
            }
            return true;
        case VK_RETURN:
            if (g.current != DT_NOROW) {
                g.notifyRow = g.current;
                Notify(g, DTN_ROWCOMMIT);
            }
            return true;
        case VK_INSERT:
            UserInsert(g, false);
            return true;
        case VK_DELETE:
            UserDelete(g);
            return true;
        case 'D':
            if (control && g.current != DT_NOROW) {
                g.notifyRow = g.current;
                Notify(g, DTN_DERIVE);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void Typed(Grid& g, char ch) {
    if (g.current == DT_NOROW || ColumnCount(g) == 0)
        return;
    // Backspace starts an edit of an emptied cell.
    if (ch == '\b') {
        if (g.config.columns[static_cast<std::size_t>(g.currentColumn)].kind != ColumnKind::Check)
            StartEdit(g, "", false);
        return;
    }
    if (static_cast<unsigned char>(ch) < 32 || ch == 127)
        return;
    const Column& column = g.config.columns[static_cast<std::size_t>(g.currentColumn)];
    if (column.kind == ColumnKind::Check) {
        if (ch == ' ')
            ToggleCheck(g);
        return;
    }
    char text[2] = {ch, 0};
    StartEdit(g, text, false);
}

// The row and column under a point of the client area; false above the rows or below them.
bool HitTest(const Grid& g, int x, int y, LONG& row, int& column) {
    if (y < g.config.headerHeight || g.rowHeight <= 0)
        return false;
    row = g.top + (y - g.config.headerHeight) / g.rowHeight;
    if (!Valid(g, row))
        return false;
    column = -1;
    x += g.scrollX;
    int left = 0;
    for (int i = 0; i < ColumnCount(g); ++i) {
        int right = left + g.config.columns[static_cast<std::size_t>(i)].width;
        if (x >= left && x < right)
            column = i;
        left = right;
    }
    return true;
}

// The column whose right edge in the title row is under the point, -1 when none.
int DividerAt(const Grid& g, int x, int y) {
    if (y < 0 || y >= g.config.headerHeight)
        return -1;
    x += g.scrollX;
    int right = 0;
    for (int i = 0; i < ColumnCount(g); ++i) {
        right += g.config.columns[static_cast<std::size_t>(i)].width;
        if (x >= right - 3 && x <= right + 2)
            return i;
    }
    return -1;
}

void SizeColumn(Grid& g, int x) {
    int width = std::max(8, g.sizingFromWidth + x - g.sizingFromX);
    int& current = g.config.columns[static_cast<std::size_t>(g.sizing)].width;
    if (width != current) {
        current = width;
        Invalidate(g);
    }
}

void Click(Grid& g, int x, int y, WPARAM keys) {
    if (GetFocus() != g.hwnd)
        SetFocus(g.hwnd);
    if (g.destroyed)
        return;
    LONG row;
    int column;
    if (!HitTest(g, x, y, row, column))
        return;
    bool onCell = column >= 0;
    if (!onCell)
        column = g.currentColumn;
    bool wasCurrent = row == g.current && column == g.currentColumn;
    SelectMode mode = (keys & MK_CONTROL) ? SelectMode::Toggle
                      : (keys & MK_SHIFT) ? SelectMode::Extend
                                          : SelectMode::Single;
    if (!MoveTo(g, row, column, mode) || mode != SelectMode::Single || !onCell)
        return;
    if (g.config.columns[static_cast<std::size_t>(column)].kind == ColumnKind::Check)
        ToggleCheck(g);
    else if (wasCurrent)
        StartEdit(g, nullptr, false);
}

void VScroll(Grid& g, WPARAM wParam) {
    const int code = LOWORD(wParam);
    LONG page = VisibleRows(g);
    switch (code) {
        case SB_LINEUP:
            ScrollTo(g, g.top - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(g, g.top + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(g, g.top - page);
            break;
        case SB_PAGEDOWN:
            ScrollTo(g, g.top + page);
            break;
        case SB_TOP:
            ScrollTo(g, 0);
            break;
        case SB_BOTTOM:
            ScrollTo(g, RowCount(g));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message's 16 bits, unless the bar knows a wider track position.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(g.hwnd, SB_VERT, &info);
            ScrollTo(g, info.nTrackPos != 0 ? info.nTrackPos : HIWORD(wParam));
            break;
        }
        default:
            break;
    }
}

}  // namespace tq::datatbl

// The current cell and the selected rows: moves by the program and the user, which the
// parent hears of and may refuse.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"

namespace tq::datatbl {

LONG FirstSelected(const Grid& g) {
    for (LONG i = 0; i < RowCount(g); ++i)
        if (g.rows[static_cast<std::size_t>(i)].selected)
            return i;
    return -1;
}

LONG SelectedCount(const Grid& g) {
    return static_cast<LONG>(
        std::count_if(g.rows.begin(), g.rows.end(), [](const RowSlot& s) { return s.selected; }));
}

// Selects exactly the rows from..to; true when that changed anything.
bool SelectRange(Grid& g, LONG from, LONG to) {
    if (from > to)
        std::swap(from, to);
    bool changed = false;
    for (LONG i = 0; i < RowCount(g); ++i) {
        bool want = i >= from && i <= to;
        RowSlot& slot = g.rows[static_cast<std::size_t>(i)];
        if (slot.selected != want) {
            slot.selected = want;
            changed = true;
        }
    }
    return changed;
}

// Makes the cell current and selects as asked; the parent hears of the row change (and may
// refuse it) and, for the user's moves, of the selection change. False when the move was
// refused.
bool MoveTo(Grid& g, LONG row, int column, SelectMode mode, bool byUser) {
    // An edit ends first: the parent may change rows when it hears of the new value.
    if (g.editor)
        EndEdit(g, true, true);
    if (g.destroyed || RowCount(g) == 0)
        return false;
    row = std::clamp<LONG>(row, 0, RowCount(g) - 1);
    column = std::clamp(column, 0, std::max(0, ColumnCount(g) - 1));
    LONG left = g.current;
    bool selectionChanged = false;
    switch (mode) {
        case SelectMode::Single:
            selectionChanged = SelectRange(g, row, row);
            g.anchor = row;
            break;
        case SelectMode::Extend:
            selectionChanged = SelectRange(g, Valid(g, g.anchor) ? g.anchor : row, row);
            break;
        case SelectMode::Toggle:
            g.rows[static_cast<std::size_t>(row)].selected = !g.rows[static_cast<std::size_t>(row)].selected;
            selectionChanged = true;
            g.anchor = row;
            break;
    }
    g.current = row;
    g.currentColumn = column;
    EnsureVisible(g, row);
    EnsureColumnVisible(g, column);
    Invalidate(g);
    if (row != left) {
        g.notifyRow = left;
        bool refused = Notify(g, DTN_ROWCHANGED);
        if (g.destroyed)
            return false;
        if (refused) {
            // The parent may already have put the cell back itself.
            if (g.current != left && Valid(g, left)) {
                g.current = left;
                SelectRange(g, left, left);
                g.anchor = left;
                EnsureVisible(g, left);
            }
            Invalidate(g);
            return false;
        }
    }
    if (selectionChanged && byUser)
        Notify(g, DTN_SELCHANGED);
    return !g.destroyed;
}

// The cell Tab (or Shift+Tab) goes to within the current row; false at the row's last (first)
// cell, where Tab leaves the grid: a person gets past a long list in the keys of one row, and
// the arrows move between its rows.
bool TabTarget(const Grid& g, bool back, LONG& row, int& column) {
    row = g.current;
    column = g.currentColumn + (back ? -1 : 1);
    return g.current != DT_NOROW && Valid(g, row) && column >= 0 && column < ColumnCount(g);
}

void MoveRows(Grid& g, LONG by) {
    if (g.current == DT_NOROW)
        return;
    MoveTo(g, g.current + by, g.currentColumn, Pressed(VK_SHIFT) ? SelectMode::Extend : SelectMode::Single);
}

}  // namespace tq::datatbl

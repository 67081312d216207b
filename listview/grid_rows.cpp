// The grid's rows: those it holds and those it asks its parent for, rows inserted and
// deleted by the program or the user, and the notifications the parent hears of them.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"

namespace tq::datatbl {
namespace {

// Keeps the row slots and the indexes that point into them (current row, edited row and anchor) in
// step as rows come and go. InsertSlot and EraseSlot do this bookkeeping for both the program's
// messages and the user's commands, and their callers add the notifications and the repainting.
// HeldRow fills an empty slot by sending DTR_ROW to the parent. Since the parent can change rows
// during any SendMessage, row numbers are checked again after it returns.
HWND Parent(const Grid& g) {
    return GetParent(g.hwnd);
}
WPARAM Id(const Grid& g) {
    return static_cast<WPARAM>(GetDlgCtrlID(g.hwnd));
}

void ShiftRowsFrom(Grid& g, LONG at, LONG by) {
    // DT_NOROW is left alone, so that having no edited row stays that way.
    auto shift = [&](LONG& row) {
        if (row != DT_NOROW && row >= at)
            row += by;
    };
    shift(g.editRow);
    shift(g.anchor);
}

}  // namespace

void InsertSlot(Grid& g, LONG at, std::string data) {
    g.rows.insert(g.rows.begin() + at, RowSlot{std::move(data), false});
    // The first row of an empty grid becomes current and selected at once. Otherwise the same row
    // stays current: inserting at 3 turns current 3 into 4.
    if (g.current == DT_NOROW) {
        g.current = at;
        g.rows[static_cast<std::size_t>(at)].selected = true;
        g.anchor = at;
    } else if (g.current >= at) {
        ++g.current;
    }
    ShiftRowsFrom(g, at, 1);
}

void EraseSlot(Grid& g, LONG row) {
    if (g.editor && g.editRow == row)
        EndEdit(g, false, true);
    g.rows.erase(g.rows.begin() + row);
    LONG count = RowCount(g);
    // With 5 rows and current 4, erasing row 2 makes it 3. Erasing the current row keeps the
    // number, which then names the next row, or the last one if there is none.
    if (g.current > row)
        --g.current;
    if (g.current >= count)
        g.current = count > 0 ? count - 1 : DT_NOROW;
    if (g.editRow > row)
        --g.editRow;
    g.anchor = std::clamp<LONG>(g.anchor > row ? g.anchor - 1 : g.anchor, 0, std::max<LONG>(0, count - 1));
    ClampTop(g);
}

// Copies a value in row-buffer form into a cell; text stops at its terminator, since
// callers may give a shorter buffer for a text than its column's length.
void StoreCell(const Column& column, std::string& row, const char* value) {
    char* cell = row.data() + column.offset;
    if (column.kind == ColumnKind::Text || column.kind == ColumnKind::Choice) {
        // At most length - 1 characters, so the last byte stays zero: a column of 10 keeps 9.
        // Clearing the cell first removes the tail of a longer old text.
        std::size_t n = strnlen(value, static_cast<std::size_t>(column.length - 1));
        std::memset(cell, 0, static_cast<std::size_t>(column.length));
        std::memcpy(cell, value, n);
    } else {
        std::memcpy(cell, value, static_cast<std::size_t>(column.length));
    }
}

std::string RowFrom(const Grid& g, const char* buffer) {
    std::string row(static_cast<std::size_t>(g.config.rowBytes), '\0');
    if (buffer)
        std::memcpy(row.data(), buffer, row.size());
    return row;
}

LONG RowOf(const Grid& g, WPARAM which) {
    if (which == DT_CURRENTROW)
        return g.current;
    if (which == DT_NEXTSELECTED)
        return FirstSelected(g);
    // Any other value means the row set by DTM_SETACCESS. The result may name no row, so callers
    // test it with Valid.
    return g.accessRow;
}

void UserInsert(Grid& g, bool atEnd) {
    if (!g.stateOn || !g.configured)
        return;
    if (g.editor && !EndEdit(g, true))
        return;
    g.notifyRow = g.current;
    if (Notify(g, DTN_INSERTREQUEST) || g.destroyed)
        return;
    // Worked out after the notification, during which the parent may have changed the rows or the
    // current one.
    LONG at = atEnd || g.current == DT_NOROW ? RowCount(g) : g.current;
    InsertSlot(g, at, RowFrom(g, nullptr));
    g.current = at;
    SelectRange(g, at, at);
    g.anchor = at;
    EnsureVisible(g, at);
    UpdateScrollBar(g);
    Invalidate(g);
    g.notifyRow = at;
    Notify(g, DTN_ROWINSERTED);
}

void UserDelete(Grid& g) {
    if (!g.stateOn || g.current == DT_NOROW)
        return;
    g.notifyRow = g.current;
    if (Notify(g, DTN_DELETEREQUEST) || g.destroyed)
        return;
    // Gathered before the first DTN_ROWDELETING, since the selection may change while the parent
    // answers.
    std::vector<LONG> doomed;
    for (LONG i = RowCount(g) - 1; i >= 0; --i)
        if (g.rows[static_cast<std::size_t>(i)].selected)
            doomed.push_back(i);
    if (doomed.empty())
        doomed.push_back(g.current);
    // From the last up, so that each row's number is still the parent's when it hears of it.
    for (LONG row : doomed) {
        if (!Valid(g, row))
            continue;
        g.notifyRow = row;
        Notify(g, DTN_ROWDELETING);
        if (g.destroyed)
            return;
        if (Valid(g, row))
            EraseSlot(g, row);
    }
    if (Valid(g, g.current)) {
        SelectRange(g, g.current, g.current);
        g.anchor = g.current;
    }
    UpdateScrollBar(g);
    Invalidate(g);
    Notify(g, DTN_SELCHANGED);
}

LONG RowCount(const Grid& g) {
    return static_cast<LONG>(g.rows.size());
}

const std::string* HeldRow(Grid& g, LONG row) {
    if (!Valid(g, row) || !g.configured)
        return nullptr;
    if (g.rows[static_cast<std::size_t>(row)].data.empty()) {
        // Bytes the parent does not fill must not show what the previous row left there.
        std::fill(g.requestBuffer.begin(), g.requestBuffer.end(), '\0');
        // The request starts out as past the end, and HeldRow accepts just a result of 0, so a
        // parent that ignores it supplies no row.
        DataTblRowRequest request{DT_ROW_PAST_END, row, g.requestBuffer.data()};
        SendMessage(Parent(g), DTR_ROW, Id(g), reinterpret_cast<LPARAM>(&request));
        if (g.destroyed || request.result != 0 || !Valid(g, row))
            return nullptr;
        g.rows[static_cast<std::size_t>(row)].data = RowFrom(g, g.requestBuffer.data());
    }
    // Points into the slot, so it holds until rows are inserted, erased or dropped.
    return &g.rows[static_cast<std::size_t>(row)].data;
}

bool Notify(Grid& g, WORD code) {
    // Notifications can nest when the parent's handler causes another one. Putting the outer flag
    // back keeps the inner answer from replacing it.
    bool outer = g.refused;
    g.refused = false;
    SendMessage(Parent(g), WM_COMMAND, MAKEWPARAM(Id(g), code), reinterpret_cast<LPARAM>(g.hwnd));
    bool refused = g.refused;
    g.refused = outer;
    return refused;
}

}  // namespace tq::datatbl

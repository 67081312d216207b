// The program's messages to the grid (DTM_*), each answered by one handler.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"

namespace tq::datatbl {
namespace {

// Answers the DTM_ messages through one switch, which hands a message to its handler or reads a
// grid field directly. Cell access takes two steps: DTM_SETACCESS stores a column and a row, and
// later messages such as DTM_GETCELL, DTM_SETCELL and DTM_INSERTROW work at that stored place. A
// slot whose data is empty stands for a row not held, which HeldRow asks the parent for when it is
// needed. The parent may change rows or destroy the grid while it answers, so OnDeleteRow and
// OnSetCell check g.destroyed and the row again before going on.
constexpr LONG kMaxRows = 1 << 21;

const Column* ColumnAt(const Grid& g, WPARAM column) {
    // The comparison is unsigned, so a column of -1 turns into a huge number and fails the same
    // test as one past the end.
    return column < static_cast<WPARAM>(ColumnCount(g)) ? &g.config.columns[column] : nullptr;
}

void DropHeldRows(Grid& g) {
    // Emptying the data keeps the slot, so the row count and the selection survive while the
    // contents are fetched anew.
    for (RowSlot& slot : g.rows)
        slot.data.clear();
}

LRESULT OnGetColumnCode(Grid& g, WPARAM column) {
    const Column* c = ColumnAt(g, column);
    return c ? static_cast<WORD>(c->code) : 0;
}

LRESULT OnGetColumnName(Grid& g, WPARAM column, LPARAM lParam) {
    const Column* c = ColumnAt(g, column);
    auto* out = reinterpret_cast<char*>(lParam);
    if (!c || !out)
        return 0;
    std::string name = c->isName ? "NAME" : c->isCode ? "CODE" : c->key;
    // With the terminator the copy takes at most 32 bytes, which the caller's buffer must hold: a
    // key of 40 characters is cut to 31, and 31 is the answer.
    name.resize(std::min<std::size_t>(name.size(), 31));
    std::memcpy(out, name.c_str(), name.size() + 1);
    return static_cast<LRESULT>(name.size());
}

LRESULT OnSetTopRow(Grid& g, WPARAM row) {
    // Sent once the parent has moved rows about: what is held may be stale.
    DropHeldRows(g);
    g.top = static_cast<LONG>(row);
    // Pulls back a top beyond the last page: row 95 of 100 with 10 visible becomes 90. The scroll
    // bar comes after it because it takes its position from g.top.
    ClampTop(g);
    UpdateScrollBar(g);
    Invalidate(g);
    return TRUE;
}

LRESULT OnCellChosen(Grid& g, LPARAM row) {
    // Scrolls without moving the current cell; a row outside the grid is ignored by EnsureVisible.
    EnsureVisible(g, static_cast<LONG>(row));
    Invalidate(g);
    return TRUE;
}

LRESULT OnSetAccess(Grid& g, WPARAM column, LPARAM row) {
    // Stored unchecked: the messages that use the place test it against the rows and columns of
    // that moment.
    g.accessColumn = static_cast<int>(column);
    g.accessRow = static_cast<LONG>(row);
    return TRUE;
}

LRESULT OnSetRowData(Grid& g, WPARAM which, LPARAM lParam) {
    LONG row = RowOf(g, which);
    if (!Valid(g, row) || !lParam || !g.configured)
        return FALSE;
    // The buffer must hold a whole row of rowBytes, since RowFrom copies that many bytes and does
    // not stop at a terminator.
    g.rows[static_cast<std::size_t>(row)].data = RowFrom(g, reinterpret_cast<const char*>(lParam));
    InvalidateRow(g, row);
    return TRUE;
}

LRESULT OnInsertRow(Grid& g, LPARAM lParam) {
    if (!g.configured || RowCount(g) >= kMaxRows)
        return FALSE;
    // A place outside the grid appends. With 5 rows, 2 inserts before the third row, while -1, 5
    // and 9 all add at the end.
    LONG at = g.accessRow < 0 || g.accessRow > RowCount(g) ? RowCount(g) : g.accessRow;
    InsertSlot(g, at, RowFrom(g, reinterpret_cast<const char*>(lParam)));
    UpdateScrollBar(g);
    Invalidate(g);
    // Set before Notify, because the parent reads it with DTM_GETNOTIFYROW while it handles the
    // notification.
    g.notifyRow = at;
    Notify(g, DTN_ROWINSERTED);
    return TRUE;
}

LRESULT OnDeleteRow(Grid& g, WPARAM which) {
    LONG row = RowOf(g, which);
    if (!Valid(g, row))
        return FALSE;
    // The parent hears while the row still exists, so it can still read its cells.
    g.notifyRow = row;
    Notify(g, DTN_ROWDELETING);
    if (g.destroyed || !Valid(g, row))
        return FALSE;
    // Read before the erase, after which this index names the row that followed.
    bool wasSelected = g.rows[static_cast<std::size_t>(row)].selected;
    EraseSlot(g, row);
    // Deleting selected rows one by one must end; other deletes keep a selection.
    if (which != DT_NEXTSELECTED && wasSelected && Valid(g, g.current) && FirstSelected(g) < 0)
        g.rows[static_cast<std::size_t>(g.current)].selected = true;
    UpdateScrollBar(g);
    Invalidate(g);
    return TRUE;
}

LRESULT OnGetCell(Grid& g, LPARAM lParam) {
    const Column* c = ColumnAt(g, static_cast<WPARAM>(g.accessColumn));
    auto* out = reinterpret_cast<char*>(lParam);
    const std::string* row = c && out ? HeldRow(g, g.accessRow) : nullptr;
    if (!row)
        return 0;
    // Copies the cell's raw bytes and adds no terminator; the buffer needs room for the column's
    // full length.
    std::memcpy(out, row->data() + c->offset, static_cast<std::size_t>(c->length));
    return c->length;
}

LRESULT OnSetCell(Grid& g, LPARAM lParam) {
    const Column* c = ColumnAt(g, static_cast<WPARAM>(g.accessColumn));
    const auto* value = reinterpret_cast<const char*>(lParam);
    if (!c || !value)
        return FALSE;
    if (g.accessRow == DT_ALLROWS) {
        for (RowSlot& slot : g.rows)
            if (!slot.data.empty())
                StoreCell(*c, slot.data, value);
        Invalidate(g);
        return TRUE;
    }
    if (!Valid(g, g.accessRow))
        return FALSE;
    // Fetches a row not held yet, so that its other cells keep the parent's values. If the parent
    // gives none, the data stays empty and a row of zero bytes is made below.
    HeldRow(g, g.accessRow);
    if (g.destroyed || !Valid(g, g.accessRow))
        return FALSE;
    std::string& data = g.rows[static_cast<std::size_t>(g.accessRow)].data;
    if (data.empty())
        data = RowFrom(g, nullptr);
    StoreCell(*c, data, value);
    InvalidateRow(g, g.accessRow);
    return TRUE;
}

LRESULT OnRefresh(Grid& g) {
    DropHeldRows(g);
    if (g.stateOn) {
        // Takes in the row partly shown at the bottom: top 10 with 8 visible asks for rows 10 to
        // 18.
        LONG end = std::min<LONG>(RowCount(g), g.top + VisibleRows(g) + 1);
        for (LONG row = g.top; row < end && !g.destroyed; ++row)
            HeldRow(g, row);
    }
    Invalidate(g);
    return VisibleRows(g);
}

LRESULT OnState(Grid& g, WPARAM how) {
    LRESULT was = g.stateOn ? 1 : 0;
    // Scroll bar updates and painting are held back while the state is off, so turning it on
    // catches up on both. A value that is neither on nor off changes nothing and just returns the
    // present state.
    if (how == DT_STATE_ON && !g.stateOn) {
        g.stateOn = true;
        ClampTop(g);
        UpdateScrollBar(g);
        Invalidate(g);
    } else if (how == DT_STATE_OFF) {
        g.stateOn = false;
    }
    return was;
}

LRESULT OnSetRowCount(Grid& g, LPARAM rows) {
    if (g.editor)
        EndEdit(g, false, true);
    LONG count = std::clamp<LONG>(static_cast<LONG>(rows), 0, kMaxRows);
    // Fresh slots drop both held data and selection, so the current row is selected again below.
    // Its number is kept where it fits: row 50 becomes 19 when the count falls to 20.
    g.rows.assign(static_cast<std::size_t>(count), RowSlot{});
    g.current = count == 0 ? DT_NOROW : std::clamp<LONG>(g.current, 0, count - 1);
    if (count > 0)
        g.rows[static_cast<std::size_t>(g.current)].selected = true;
    g.anchor = std::max<LONG>(g.current, 0);
    ClampTop(g);
    UpdateScrollBar(g);
    Invalidate(g);
    return TRUE;
}

LRESULT OnSetRowHeight(Grid& g, LPARAM pixels) {
    g.rowHeight = std::clamp(static_cast<int>(pixels), 4, 200);
    ClampTop(g);
    UpdateScrollBar(g);
    Invalidate(g);
    return TRUE;
}

LRESULT OnGetCellRect(Grid& g, WPARAM column, LPARAM lParam) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    // The caller passes the row in rect->top. It is copied as an argument before CellRect
    // overwrites the rectangle, which stays as it was when the answer is 0.
    return rect && CellRect(g, static_cast<int>(column), rect->top, *rect);
}

}  // namespace

LRESULT GridMessage(Grid& g, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case DTM_GETCOLUMNCODE:
            return OnGetColumnCode(g, wParam);
        case DTM_GETCOLUMNNAME:
            return OnGetColumnName(g, wParam, lParam);
        case DTM_GETROWCOUNT:
            return RowCount(g);
        case DTM_GETTOPROW:
            return g.top;
        case DTM_SETTOPROW:
            return OnSetTopRow(g, wParam);
        case DTM_GETCURROW:
            return g.current;
        case DTM_GETCURCOL:
            return g.currentColumn;
        case DTM_SETCURCELL:
            // The last argument marks this as the program's move: the parent still hears of a row
            // change and may refuse it, but gets no DTN_SELCHANGED.
            return MoveTo(g, static_cast<LONG>(lParam), static_cast<int>(wParam), SelectMode::Single, false);
        case DTM_CELLCHOSEN:
            return OnCellChosen(g, lParam);
        case DTM_SETACCESS:
            return OnSetAccess(g, wParam, lParam);
        case DTM_SETROWDATA:
            return OnSetRowData(g, wParam, lParam);
        case DTM_INSERTROW:
            return OnInsertRow(g, lParam);
        case DTM_DELETEROW:
            return OnDeleteRow(g, wParam);
        case DTM_GETCELL:
            return OnGetCell(g, lParam);
        case DTM_SETCELL:
            return OnSetCell(g, lParam);
        case DTM_HASMULTISEL:
            return SelectedCount(g) > 1;
        case DTM_GETFIRSTSEL:
            return FirstSelected(g);
        case DTM_REFRESH:
            return OnRefresh(g);
        case DTM_GETNOTIFYROW:
            return g.notifyRow;
        case DTM_GETEDITCOL:
            return g.editedColumn;
        case DTM_STATE:
            return OnState(g, wParam);
        case DTM_SETROWCOUNT:
            return OnSetRowCount(g, lParam);
        case DTM_SETFONT:
            SetFont(g, reinterpret_cast<const LOGFONT*>(lParam));
            return TRUE;
        case DTM_GETROWHEIGHT:
            return TextHeight(g);
        case DTM_SETROWHEIGHT:
            return OnSetRowHeight(g, lParam);
        case DTM_REFUSE:
            // Meant to arrive while Notify is waiting on the parent: Notify clears the flag before
            // sending and reads it afterwards.
            g.refused = lParam != 0;
            return TRUE;
        case DTM_ENDEDIT:
            return EndEdit(g, true) ? TRUE : FALSE;
        case DTM_GETCOLUMNCOUNT:
            return ColumnCount(g);
        case DTM_GETCELLRECT:
            return OnGetCellRect(g, wParam, lParam);
        case DTM_GETEDITWINDOW:
            return reinterpret_cast<LRESULT>(g.editor);
        case DTM_GETROWBYTES:
            return g.config.rowBytes;
        default:
            return DefWindowProc(g.hwnd, msg, wParam, lParam);
    }
}

}  // namespace tq::datatbl

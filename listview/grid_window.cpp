// The grid window: its messages, rows, current cell, selection and the user's moves.
//
// Keys: arrows move a cell (Down on the last row asks for a new one, Shift+Up/Down select
// several rows), Page Up/Down a page, Home/End to the first/last column (with Ctrl to the
// first/last row), Tab/Shift+Tab to the next/previous cell; F2 or typing edits (Backspace
// with the cell emptied), Space ticks a check mark, F4 or Alt+Down opens a choice list (F4
// elsewhere asks the parent for a value), Enter commits the row, Insert and Delete ask for a
// new row or to delete the selected ones, Ctrl+D derives the cell. In an edit: Enter stores,
// Escape cancels, Tab and Up/Down store and move on.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"
#include "platform/user/controls/control_support.h"

namespace tq::datatbl {
namespace {

constexpr LONG kMaxRows = 1 << 21;
constexpr const char* kConfigType = "DATATBLCFG";

HWND Parent(const Grid& g) {
    return GetParent(g.hwnd);
}
WPARAM Id(const Grid& g) {
    return static_cast<WPARAM>(GetDlgCtrlID(g.hwnd));
}
bool Valid(const Grid& g, LONG row) {
    return row >= 0 && row < RowCount(g);
}
bool Pressed(int vk) {
    return GetKeyState(vk) < 0;
}

void LoadConfig(Grid& g) {
    char name[128] = {};
    GetWindowText(g.hwnd, name, sizeof name);
    g.configured = false;
    g.config = Config{};
    if (HRSRC found = FindResource(nullptr, name, kConfigType)) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
        std::string error;
        if (bytes)
            g.configured =
                ParseConfig(std::string_view(bytes, SizeofResource(nullptr, found)), g.config, error);
        if (!g.configured)
            g.config = Config{};
    }
    g.rowHeight = g.config.rowHeight;
    g.rows.clear();
    g.current = DT_NOROW;
    g.currentColumn = 0;
    g.top = 0;
    g.scrollX = 0;
}

int ColumnCount(const Grid& g) {
    return static_cast<int>(g.config.columns.size());
}

void ClampTop(Grid& g) {
    LONG maxTop = std::max<LONG>(0, RowCount(g) - VisibleRows(g));
    g.top = std::clamp<LONG>(g.top, 0, maxTop);
}

void ScrollTo(Grid& g, LONG top) {
    LONG before = g.top;
    g.top = top;
    ClampTop(g);
    if (g.top != before) {
        if (g.editor)
            EndEdit(g, true, true);
        UpdateScrollBar(g);
        Invalidate(g);
    }
}

}  // namespace

void EnsureVisible(Grid& g, LONG row) {
    if (!Valid(g, row))
        return;
    LONG top = g.top;
    if (row < top)
        top = row;
    else if (row >= top + VisibleRows(g))
        top = row - VisibleRows(g) + 1;
    ScrollTo(g, top);
}

// Columns wider than the grid scroll sideways to bring the current one into view.
void EnsureColumnVisible(Grid& g, int column) {
    if (column < 0 || column >= ColumnCount(g))
        return;
    RECT client{};
    GetClientRect(g.hwnd, &client);
    int left = 0;
    for (int i = 0; i < column; ++i)
        left += g.config.columns[static_cast<std::size_t>(i)].width;
    int right = left + g.config.columns[static_cast<std::size_t>(column)].width;
    int scroll = g.scrollX;
    if (right - scroll > client.right)
        scroll = right - client.right;
    if (left < scroll)
        scroll = left;
    if (scroll != g.scrollX) {
        g.scrollX = std::max(0, scroll);
        Invalidate(g);
    }
}

namespace {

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

enum class SelectMode { Single, Extend, Toggle };

// Makes the cell current and selects as asked; the parent hears of the row change (and may
// refuse it) and, for the user's moves, of the selection change. False when the move was
// refused.
bool MoveTo(Grid& g, LONG row, int column, SelectMode mode, bool byUser = true) {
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

void ShiftRowsFrom(Grid& g, LONG at, LONG by) {
    auto shift = [&](LONG& row) {
        if (row != DT_NOROW && row >= at)
            row += by;
    };
    shift(g.editRow);
    shift(g.anchor);
}

void InsertSlot(Grid& g, LONG at, std::string data) {
    g.rows.insert(g.rows.begin() + at, RowSlot{std::move(data), false});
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

// The cell Tab (or Shift+Tab) goes to; false at the grid's first or last cell.
bool TabTarget(const Grid& g, bool back, LONG& row, int& column) {
    row = g.current;
    column = g.currentColumn + (back ? -1 : 1);
    if (column < 0) {
        column = ColumnCount(g) - 1;
        --row;
    } else if (column >= ColumnCount(g)) {
        column = 0;
        ++row;
    }
    return g.current != DT_NOROW && Valid(g, row);
}

void MoveRows(Grid& g, LONG by) {
    if (g.current == DT_NOROW)
        return;
    MoveTo(g, g.current + by, g.currentColumn, Pressed(VK_SHIFT) ? SelectMode::Extend : SelectMode::Single);
}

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

void SetFont(Grid& g, const LOGFONT* requested) {
    if (!requested)
        return;
    LOGFONT lf = *requested;
    // The program asks for a raster face whose smallest size is 13 pixels high; smaller
    // heights would make an outline face unreadable.
    if (lf.lfHeight > 0 && lf.lfHeight < 13)
        lf.lfHeight = 13;
    else if (lf.lfHeight < 0 && lf.lfHeight > -11)
        lf.lfHeight = -11;
    HFONT font = CreateFontIndirect(&lf);
    if (!font)
        return;
    if (g.ownFont)
        DeleteObject(g.ownFont);
    g.ownFont = g.font = font;
    for (HWND editor : {g.edit, g.combo})
        if (editor)
            SendMessage(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Invalidate(g);
}

LRESULT GridMessage(Grid& g, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int columns = ColumnCount(g);
    auto columnAt = [&](WPARAM column) -> const Column* {
        return column < static_cast<WPARAM>(columns) ? &g.config.columns[column] : nullptr;
    };
    switch (msg) {
        case DTM_GETCOLUMNCODE: {
            const Column* c = columnAt(wParam);
            return c ? static_cast<WORD>(c->code) : 0;
        }
        case DTM_GETCOLUMNNAME: {
            const Column* c = columnAt(wParam);
            auto* out = reinterpret_cast<char*>(lParam);
            if (!c || !out)
                return 0;
            std::string name = c->isName ? "NAME" : c->isCode ? "CODE" : c->key;
            name.resize(std::min<std::size_t>(name.size(), 31));
            std::memcpy(out, name.c_str(), name.size() + 1);
            return static_cast<LRESULT>(name.size());
        }
        case DTM_GETROWCOUNT:
            return RowCount(g);
        case DTM_GETTOPROW:
            return g.top;
        case DTM_SETTOPROW:
            // Sent once the parent has moved rows about: what is held may be stale.
            for (RowSlot& slot : g.rows)
                slot.data.clear();
            g.top = static_cast<LONG>(wParam);
            ClampTop(g);
            UpdateScrollBar(g);
            Invalidate(g);
            return TRUE;
        case DTM_GETCURROW:
            return g.current;
        case DTM_GETCURCOL:
            return g.currentColumn;
        case DTM_SETCURCELL:
            return MoveTo(g, static_cast<LONG>(lParam), static_cast<int>(wParam), SelectMode::Single, false);
        case DTM_CELLCHOSEN:
            EnsureVisible(g, static_cast<LONG>(lParam));
            Invalidate(g);
            return TRUE;
        case DTM_SETACCESS:
            g.accessColumn = static_cast<int>(wParam);
            g.accessRow = static_cast<LONG>(lParam);
            return TRUE;
        case DTM_SETROWDATA: {
            LONG row = RowOf(g, wParam);
            if (!Valid(g, row) || !lParam || !g.configured)
                return FALSE;
            g.rows[static_cast<std::size_t>(row)].data = RowFrom(g, reinterpret_cast<const char*>(lParam));
            InvalidateRow(g, row);
            return TRUE;
        }
        case DTM_INSERTROW: {
            if (!g.configured || RowCount(g) >= kMaxRows)
                return FALSE;
            LONG at = g.accessRow < 0 || g.accessRow > RowCount(g) ? RowCount(g) : g.accessRow;
            InsertSlot(g, at, RowFrom(g, reinterpret_cast<const char*>(lParam)));
            UpdateScrollBar(g);
            Invalidate(g);
            g.notifyRow = at;
            Notify(g, DTN_ROWINSERTED);
            return TRUE;
        }
        case DTM_DELETEROW: {
            LONG row = RowOf(g, wParam);
            if (!Valid(g, row))
                return FALSE;
            g.notifyRow = row;
            Notify(g, DTN_ROWDELETING);
            if (g.destroyed || !Valid(g, row))
                return FALSE;
            bool wasSelected = g.rows[static_cast<std::size_t>(row)].selected;
            EraseSlot(g, row);
            // Deleting selected rows one by one must end; other deletes keep a selection.
            if (wParam != DT_NEXTSELECTED && wasSelected && Valid(g, g.current) && FirstSelected(g) < 0)
                g.rows[static_cast<std::size_t>(g.current)].selected = true;
            UpdateScrollBar(g);
            Invalidate(g);
            return TRUE;
        }
        case DTM_GETCELL: {
            const Column* c = columnAt(static_cast<WPARAM>(g.accessColumn));
            auto* out = reinterpret_cast<char*>(lParam);
            const std::string* row = c && out ? HeldRow(g, g.accessRow) : nullptr;
            if (!row)
                return 0;
            std::memcpy(out, row->data() + c->offset, static_cast<std::size_t>(c->length));
            return c->length;
        }
        case DTM_SETCELL: {
            const Column* c = columnAt(static_cast<WPARAM>(g.accessColumn));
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
        case DTM_HASMULTISEL:
            return SelectedCount(g) > 1;
        case DTM_GETFIRSTSEL:
            return FirstSelected(g);
        case DTM_REFRESH:
            for (RowSlot& slot : g.rows)
                slot.data.clear();
            if (g.stateOn) {
                LONG end = std::min<LONG>(RowCount(g), g.top + VisibleRows(g) + 1);
                for (LONG row = g.top; row < end && !g.destroyed; ++row)
                    HeldRow(g, row);
            }
            Invalidate(g);
            return VisibleRows(g);
        case DTM_GETNOTIFYROW:
            return g.notifyRow;
        case DTM_GETEDITCOL:
            return g.editedColumn;
        case DTM_STATE: {
            LRESULT was = g.stateOn ? 1 : 0;
            if (wParam == DT_STATE_ON && !g.stateOn) {
                g.stateOn = true;
                ClampTop(g);
                UpdateScrollBar(g);
                Invalidate(g);
            } else if (wParam == DT_STATE_OFF) {
                g.stateOn = false;
            }
            return was;
        }
        case DTM_SETROWCOUNT: {
            if (g.editor)
                EndEdit(g, false, true);
            LONG count = std::clamp<LONG>(static_cast<LONG>(lParam), 0, kMaxRows);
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
        case DTM_SETFONT:
            SetFont(g, reinterpret_cast<const LOGFONT*>(lParam));
            return TRUE;
        case DTM_GETROWHEIGHT:
            return TextHeight(g);
        case DTM_SETROWHEIGHT:
            g.rowHeight = std::clamp(static_cast<int>(lParam), 4, 200);
            ClampTop(g);
            UpdateScrollBar(g);
            Invalidate(g);
            return TRUE;
        case DTM_REFUSE:
            g.refused = lParam != 0;
            return TRUE;
        case DTM_GETCOLUMNCOUNT:
            return columns;
        case DTM_GETCELLRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            return rect && CellRect(g, static_cast<int>(wParam), rect->top, *rect);
        }
        case DTM_GETEDITWINDOW:
            return reinterpret_cast<LRESULT>(g.editor);
        case DTM_GETROWBYTES:
            return g.config.rowBytes;
        default:
            return DefWindowProc(g.hwnd, msg, wParam, lParam);
    }
}

}  // namespace

GridHold GridOf(HWND hwnd) {
    return GridHold(hwnd);
}

LONG RowCount(const Grid& g) {
    return static_cast<LONG>(g.rows.size());
}

const std::string* HeldRow(Grid& g, LONG row) {
    if (!Valid(g, row) || !g.configured)
        return nullptr;
    if (g.rows[static_cast<std::size_t>(row)].data.empty()) {
        std::fill(g.requestBuffer.begin(), g.requestBuffer.end(), '\0');
        DataTblRowRequest request{DT_ROW_PAST_END, row, g.requestBuffer.data()};
        SendMessage(Parent(g), DTR_ROW, Id(g), reinterpret_cast<LPARAM>(&request));
        if (g.destroyed || request.result != 0 || !Valid(g, row))
            return nullptr;
        g.rows[static_cast<std::size_t>(row)].data = RowFrom(g, g.requestBuffer.data());
    }
    return &g.rows[static_cast<std::size_t>(row)].data;
}

bool Notify(Grid& g, WORD code) {
    bool outer = g.refused;
    g.refused = false;
    SendMessage(Parent(g), WM_COMMAND, MAKEWPARAM(Id(g), code), reinterpret_cast<LPARAM>(g.hwnd));
    bool refused = g.refused;
    g.refused = outer;
    return refused;
}

int VisibleRows(const Grid& g) {
    RECT rc{};
    GetClientRect(g.hwnd, &rc);
    int rows = g.rowHeight > 0 ? (rc.bottom - g.config.headerHeight) / g.rowHeight : 1;
    return std::max(1, rows);
}

bool CellRect(const Grid& g, int column, LONG row, RECT& rect) {
    if (column < 0 || column >= ColumnCount(g) || row < g.top || !Valid(g, row))
        return false;
    int left = -g.scrollX;
    for (int i = 0; i < column; ++i)
        left += g.config.columns[static_cast<std::size_t>(i)].width;
    int top = g.config.headerHeight + static_cast<int>(row - g.top) * g.rowHeight;
    RECT client{};
    GetClientRect(g.hwnd, &client);
    if (top >= client.bottom)
        return false;
    SetRect(&rect, left, top, left + g.config.columns[static_cast<std::size_t>(column)].width,
            top + g.rowHeight);
    return true;
}

void UpdateScrollBar(Grid& g) {
    if (!g.stateOn)
        return;
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                    0,
                    std::max<LONG>(0, RowCount(g) - 1),
                    static_cast<UINT>(VisibleRows(g)),
                    g.top,
                    0};
    SetScrollInfo(g.hwnd, SB_VERT, &info, TRUE);
    tq::controls::PaintFrame(g.hwnd);
}

void Invalidate(Grid& g) {
    InvalidateRect(g.hwnd, nullptr, FALSE);
}

void InvalidateRow(Grid& g, LONG row) {
    RECT client{};
    GetClientRect(g.hwnd, &client);
    if (row < g.top || row > g.top + VisibleRows(g))
        return;
    int top = g.config.headerHeight + static_cast<int>(row - g.top) * g.rowHeight;
    RECT rc{0, top, client.right, top + g.rowHeight};
    InvalidateRect(g.hwnd, &rc, FALSE);
}

namespace {

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        GridHold::Attach(hwnd, new Grid)->hwnd = hwnd;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message: a notification may destroy the window under our feet.
    GridHold hold = GridOf(hwnd);
    if (!hold)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    Grid& g = *hold;
    switch (msg) {
        case WM_CREATE: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            if ((GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL) == 0) {
                SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | WS_VSCROLL);
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            }
            LoadConfig(g);
            LOGFONT lf{};
            lf.lfHeight = -11;
            lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = ANSI_CHARSET;
            lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
            std::strcpy(lf.lfFaceName, "MS Sans Serif");
            SetFont(g, &lf);
            CreateEditors(g);
            UpdateScrollBar(g);
            return r;
        }
        case WM_SETTEXT: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            if (g.editor)
                EndEdit(g, false, true);
            LoadConfig(g);
            UpdateScrollBar(g);
            Invalidate(g);
            return r;
        }
        case WM_SETFONT:
            // The dialog's font, until the program gives the grid its own.
            if (!g.ownFont && wParam) {
                g.font = reinterpret_cast<HFONT>(wParam);
                Invalidate(g);
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g.font);
        case WM_PAINT:
            Paint(g);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (g.editor)
                EndEdit(g, true, true);
            ClampTop(g);
            UpdateScrollBar(g);
            Invalidate(g);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRow(g, g.current);
            return 0;
        case WM_ENABLE:
            Invalidate(g);
            return 0;
        case WM_GETDLGCODE: {
            UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (const auto* m = reinterpret_cast<const MSG*>(lParam); m && m->message == WM_KEYDOWN) {
                LONG row;
                int column;
                if (m->wParam == VK_RETURN)
                    code |= DLGC_WANTMESSAGE;
                else if (m->wParam == VK_TAB && TabTarget(g, Pressed(VK_SHIFT), row, column))
                    code |= DLGC_WANTTAB;
            }
            return code;
        }
        case WM_KEYDOWN:
            if (KeyDown(g, static_cast<int>(wParam)))
                return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_SYSKEYDOWN:
            // Alt+Down opens a choice list, as it opens a combo box.
            if (wParam == VK_DOWN && ColumnCount(g) > 0 &&
                g.config.columns[static_cast<std::size_t>(g.currentColumn)].kind == ColumnKind::Choice) {
                StartEdit(g, nullptr, true);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CHAR:
            // Characters typed on before the editor had the focus belong to it.
            if (g.editor)
                return SendMessage(g.editor, WM_CHAR, wParam, lParam);
            Typed(g, static_cast<char>(wParam));
            return 0;
        case WM_NCPAINT:
            tq::controls::PaintFrame(hwnd);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (tq::controls::HandleNcScrollClick(hwnd, wParam, lParam))
                return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (tq::controls::HandleNcScrollDrag(hwnd, msg, lParam))
                return 0;
            if (g.sizing >= 0) {
                SizeColumn(g, GET_X_LPARAM(lParam));
                if (msg == WM_LBUTTONUP) {
                    g.sizing = -1;
                    ReleaseCapture();
                }
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CAPTURECHANGED:
            g.sizing = -1;
            return 0;
        case WM_SETCURSOR: {
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            if (LOWORD(lParam) == HTCLIENT && (g.sizing >= 0 || DividerAt(g, pt.x, pt.y) >= 0)) {
                SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                return TRUE;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        case WM_LBUTTONDOWN: {
            if (tq::controls::HandleClickOutsideClient(hwnd, lParam))
                return 0;
            // Dragging a title's right edge sizes the column.
            int divider = DividerAt(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (divider >= 0) {
                if (g.editor)
                    EndEdit(g, true, true);
                if (g.destroyed)
                    return 0;
                g.sizing = divider;
                g.sizingFromX = GET_X_LPARAM(lParam);
                g.sizingFromWidth = g.config.columns[static_cast<std::size_t>(divider)].width;
                SetCapture(hwnd);
                return 0;
            }
            Click(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            LONG row;
            int column;
            if (!g.editor && HitTest(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), row, column) &&
                row == g.current) {
                g.notifyRow = g.current;
                Notify(g, DTN_DERIVE);
            }
            return 0;
        }
        case WM_VSCROLL:
            VScroll(g, wParam);
            return 0;
        case WM_MOUSEWHEEL: {
            int delta = static_cast<SHORT>(HIWORD(wParam));
            ScrollTo(g, g.top - delta / 40);  // three rows a notch
            return 0;
        }
        case WM_DESTROY:
            g.editor = nullptr;
            return 0;
        case WM_NCDESTROY: {
            if (g.ownFont)
                DeleteObject(g.ownFont);
            g.ownFont = g.font = nullptr;
            GridHold::Detach(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        default:
            if (msg >= WM_USER)
                return GridMessage(g, msg, wParam, lParam);
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK GridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Nothing thrown may reach the window manager (a row count beyond memory, say).
    try {
        return HandleMessage(hwnd, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

}  // namespace tq::datatbl

// The grid window: its messages, configuration, font and geometry.
#include <algorithm>
#include <cstring>

#include "listview/grid.h"
#include "platform/user/controls/control_support.h"

namespace tq::datatbl {
namespace {

// Runs the grid's window: HandleMessage attaches a Grid at WM_NCCREATE, holds it through each
// later message and detaches it at WM_NCDESTROY. The window text names a resource that LoadConfig
// parses into columns and sizes, and loading one empties the grid. Positions on screen follow from
// g.top, g.scrollX, the row height and the header height. Code that changes these or the row count
// calls ClampTop first, then UpdateScrollBar and Invalidate, because the scroll bar shows g.top.
constexpr const char* kConfigType = "DATATBLCFG";

void LoadConfig(Grid& g) {
    char name[128] = {};
    GetWindowText(g.hwnd, name, sizeof name);
    g.configured = false;
    g.config = Config{};
    if (HRSRC found = FindResource(nullptr, name, kConfigType)) {
        // Resource memory belongs to the loaded module, so nothing is freed here. It is not
        // terminated text, which is why its size is passed along.
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
        std::string error;
        if (bytes)
            g.configured =
                ParseConfig(std::string_view(bytes, SizeofResource(nullptr, found)), g.config, error);
        // A failed parse may have filled in part of the configuration, so it goes back to the
        // defaults.
        if (!g.configured)
            g.config = Config{};
    }
    g.rowHeight = g.config.rowHeight;
    // Held rows are laid out by the old column offsets and mean nothing under a new configuration.
    g.rows.clear();
    g.current = DT_NOROW;
    g.currentColumn = 0;
    g.top = 0;
    g.scrollX = 0;
}

}  // namespace

void ClampTop(Grid& g) {
    // The last page stays full: 100 rows with 10 visible allow a top of 90 at most. When
    // everything fits, the top is 0.
    LONG maxTop = std::max<LONG>(0, RowCount(g) - VisibleRows(g));
    g.top = std::clamp<LONG>(g.top, 0, maxTop);
}

void ScrollTo(Grid& g, LONG top) {
    LONG before = g.top;
    g.top = top;
    ClampTop(g);
    // Compared after clamping, so scrolling on at either end neither ends an edit nor repaints.
    if (g.top != before) {
        if (g.editor)
            EndEdit(g, true, true);
        UpdateScrollBar(g);
        Invalidate(g);
    }
}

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
    // A column from 300 to 420 in a window 400 wide scrolls to 20. The left edge is tested last
    // and wins for a column wider than the window: 100 to 600 first gives 200, then 100.
    if (right - scroll > client.right)
        scroll = right - client.right;
    if (left < scroll)
        scroll = left;
    if (scroll != g.scrollX) {
        g.scrollX = std::max(0, scroll);
        Invalidate(g);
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
    // On failure the old font stays in use, as it has not been deleted yet.
    if (!font)
        return;
    // Fonts made here are the ones to delete; one that came with WM_SETFONT sits in g.font alone
    // and belongs to its sender.
    if (g.ownFont)
        DeleteObject(g.ownFont);
    g.ownFont = g.font = font;
    for (HWND editor : {g.edit, g.combo})
        if (editor)
            SendMessage(editor, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Invalidate(g);
}

GridHold GridOf(HWND hwnd) {
    return GridHold(hwnd);
}

int VisibleRows(const Grid& g) {
    RECT rc{};
    GetClientRect(g.hwnd, &rc);
    // Counts full rows: a height of 200 with a header of 20 and rows of 16 gives 11, and the
    // partly shown twelfth is left out.
    int rows = g.rowHeight > 0 ? (rc.bottom - g.config.headerHeight) / g.rowHeight : 1;
    // At least 1, so that scrolling still works in a window too low for a row.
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
    // A row cut off by the bottom edge still has a rectangle; one that starts below it has none.
    // The caller's rect is written on success alone.
    if (top >= client.bottom)
        return false;
    SetRect(&rect, left, top, left + g.config.columns[static_cast<std::size_t>(column)].width,
            top + g.rowHeight);
    return true;
}

void UpdateScrollBar(Grid& g) {
    // While the state is off the bar keeps its old values; OnState brings it up to date when
    // turned on.
    if (!g.stateOn)
        return;
    // Windows lets the position go up to the maximum less the page plus 1. For 100 rows and 10
    // visible that is 99 - 10 + 1 = 90, the same limit as in ClampTop. SIF_DISABLENOSCROLL greys
    // the bar when everything fits, where it would otherwise vanish and change the client width.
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
    // Asks for no erasing, since Paint fills the background itself.
    InvalidateRect(g.hwnd, nullptr, FALSE);
}

void InvalidateRow(Grid& g, LONG row) {
    RECT client{};
    GetClientRect(g.hwnd, &client);
    // The row just after the full ones is let through, because part of it may show at the bottom.
    if (row < g.top || row > g.top + VisibleRows(g))
        return;
    int top = g.config.headerHeight + static_cast<int>(row - g.top) * g.rowHeight;
    RECT rc{0, top, client.right, top + g.rowHeight};
    InvalidateRect(g.hwnd, &rc, FALSE);
}

namespace {

LRESULT OnCreate(Grid& g, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(g.hwnd, WM_CREATE, wParam, lParam);
    if ((GetWindowLong(g.hwnd, GWL_STYLE) & WS_VSCROLL) == 0) {
        SetWindowLong(g.hwnd, GWL_STYLE, GetWindowLong(g.hwnd, GWL_STYLE) | WS_VSCROLL);
        // A changed style takes effect on the frame once SWP_FRAMECHANGED has it worked out again.
        SetWindowPos(g.hwnd, nullptr, 0, 0, 0, 0,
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

// The window text names the configuration: a new text loads it.
LRESULT OnSetText(Grid& g, WPARAM wParam, LPARAM lParam) {
    // The text must be stored before LoadConfig, which reads it back from the window.
    LRESULT r = DefWindowProc(g.hwnd, WM_SETTEXT, wParam, lParam);
    // The edit ends while the columns it belongs to still exist.
    if (g.editor)
        EndEdit(g, false, true);
    LoadConfig(g);
    UpdateScrollBar(g);
    Invalidate(g);
    return r;
}

LRESULT OnSetFont(Grid& g, WPARAM font) {
    // The dialog's font, until the program gives the grid its own.
    if (!g.ownFont && font) {
        g.font = reinterpret_cast<HFONT>(font);
        Invalidate(g);
    }
    return 0;
}

LRESULT OnSize(Grid& g) {
    if (g.editor)
        EndEdit(g, true, true);
    ClampTop(g);
    UpdateScrollBar(g);
    Invalidate(g);
    return 0;
}

LRESULT OnGetDlgCode(Grid& g, LPARAM lParam) {
    UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // The dialog may ask without a message, and then lParam is null.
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

LRESULT OnKeyDown(Grid& g, WPARAM wParam, LPARAM lParam) {
    if (KeyDown(g, static_cast<int>(wParam)))
        return 0;
    return DefWindowProc(g.hwnd, WM_KEYDOWN, wParam, lParam);
}

LRESULT OnSysKeyDown(Grid& g, WPARAM wParam, LPARAM lParam) {
    // Alt+Down opens a choice list, as it opens a combo box.
    if (wParam == VK_DOWN && ColumnCount(g) > 0 &&
        g.config.columns[static_cast<std::size_t>(g.currentColumn)].kind == ColumnKind::Choice) {
        StartEdit(g, nullptr, true);
        return 0;
    }
    return DefWindowProc(g.hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT OnChar(Grid& g, WPARAM wParam, LPARAM lParam) {
    // Characters typed on before the editor had the focus belong to it.
    if (g.editor)
        return SendMessage(g.editor, WM_CHAR, wParam, lParam);
    Typed(g, static_cast<char>(wParam));
    return 0;
}

LRESULT OnNcLButtonDown(Grid& g, WPARAM wParam, LPARAM lParam) {
    if (tq::controls::HandleNcScrollClick(g.hwnd, wParam, lParam))
        return 0;
    return DefWindowProc(g.hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
}

// WM_MOUSEMOVE and WM_LBUTTONUP: a scroll bar's thumb or a column's edge being dragged.
LRESULT OnMouseDrag(Grid& g, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The scroll bar has first claim on the mouse; what it does not take may be a column being
    // sized.
    if (tq::controls::HandleNcScrollDrag(g.hwnd, msg, lParam))
        return 0;
    if (g.sizing >= 0) {
        SizeColumn(g, GET_X_LPARAM(lParam));
        if (msg == WM_LBUTTONUP) {
            // Reset before the capture goes, since ReleaseCapture itself sends WM_CAPTURECHANGED.
            // The release position has already been applied above.
            g.sizing = -1;
            ReleaseCapture();
        }
        return 0;
    }
    return DefWindowProc(g.hwnd, msg, wParam, lParam);
}

LRESULT OnSetCursor(Grid& g, WPARAM wParam, LPARAM lParam) {
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(g.hwnd, &pt);
    // During a drag the sizing cursor stays even where the pointer has left the divider.
    if (LOWORD(lParam) == HTCLIENT && (g.sizing >= 0 || DividerAt(g, pt.x, pt.y) >= 0)) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    return DefWindowProc(g.hwnd, WM_SETCURSOR, wParam, lParam);
}

LRESULT OnLButtonDown(Grid& g, WPARAM keys, LPARAM lParam) {
    if (tq::controls::HandleClickOutsideClient(g.hwnd, lParam))
        return 0;
    // Dragging a title's right edge sizes the column.
    int divider = DividerAt(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (divider >= 0) {
        if (g.editor)
            EndEdit(g, true, true);
        // Ending the edit can reach the parent, which may destroy the grid.
        if (g.destroyed)
            return 0;
        g.sizing = divider;
        // The starting point and width are kept for the moves that follow.
        g.sizingFromX = GET_X_LPARAM(lParam);
        g.sizingFromWidth = g.config.columns[static_cast<std::size_t>(divider)].width;
        // With the capture the drag goes on, and its button release arrives, even outside the
        // window.
        SetCapture(g.hwnd);
        return 0;
    }
    Click(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), keys);
    return 0;
}

LRESULT OnLButtonDblClk(Grid& g, LPARAM lParam) {
    LONG row;
    int column;
    // Counts on the current row alone, so a row that the first click could not make current sends
    // nothing.
    if (!g.editor && HitTest(g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), row, column) &&
        row == g.current) {
        g.notifyRow = g.current;
        Notify(g, DTN_DERIVE);
    }
    return 0;
}

LRESULT OnMouseWheel(Grid& g, WPARAM wParam) {
    // The cast to SHORT keeps the sign: a notch of 120 moves the top up 3 rows, and -120 moves it
    // down 3.
    int delta = static_cast<SHORT>(HIWORD(wParam));
    ScrollTo(g, g.top - delta / 40);  // three rows a notch
    return 0;
}

LRESULT OnNcDestroy(Grid& g, WPARAM wParam, LPARAM lParam) {
    // Copied so that g is not needed once it is detached.
    HWND hwnd = g.hwnd;
    if (g.ownFont)
        DeleteObject(g.ownFont);
    g.ownFont = g.font = nullptr;
    GridHold::Detach(hwnd);
    return DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        GridHold::Attach(hwnd, new Grid)->hwnd = hwnd;
        // DefWindowProc stores the window's text at this point, and OnCreate relies on it to find
        // the configuration.
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message: a notification may destroy the window under our feet.
    GridHold hold = GridOf(hwnd);
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when there is no
    // Grid yet.
    if (!hold)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    Grid& g = *hold;
    switch (msg) {
        case WM_CREATE:
            return OnCreate(g, wParam, lParam);
        case WM_SETTEXT:
            return OnSetText(g, wParam, lParam);
        case WM_SETFONT:
            return OnSetFont(g, wParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(g.font);
        case WM_PAINT:
            Paint(g);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, which avoids a flash before Paint fills it.
            return 1;
        case WM_SIZE:
            return OnSize(g);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // An empty grid's focus mark stands where its first row would.
            InvalidateRow(g, RowCount(g) == 0 ? 0 : g.current);
            return 0;
        case WM_ENABLE:
            Invalidate(g);
            return 0;
        case WM_GETDLGCODE:
            return OnGetDlgCode(g, lParam);
        case WM_KEYDOWN:
            return OnKeyDown(g, wParam, lParam);
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(g, wParam, lParam);
        case WM_CHAR:
            return OnChar(g, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            return OnNcLButtonDown(g, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return OnMouseDrag(g, msg, wParam, lParam);
        case WM_CAPTURECHANGED:
            // Also ends a drag when another window takes the capture before the button is
            // released.
            g.sizing = -1;
            return 0;
        case WM_SETCURSOR:
            return OnSetCursor(g, wParam, lParam);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(g, wParam, lParam);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(g, lParam);
        case WM_VSCROLL:
            VScroll(g, wParam);
            return 0;
        case WM_MOUSEWHEEL:
            return OnMouseWheel(g, wParam);
        case WM_DESTROY:
            // From here on handlers see no edit in progress and leave the editor window alone.
            g.editor = nullptr;
            return 0;
        case WM_NCDESTROY:
            return OnNcDestroy(g, wParam, lParam);
        default:
            // The program's own messages start at WM_USER; GridMessage passes on those it does not
            // know.
            if (msg >= WM_USER)
                return GridMessage(g, msg, wParam, lParam);
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK GridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A row count beyond memory is answered by the window manager, as memory running out is.
    return HandleMessage(hwnd, msg, wParam, lParam);
}

}  // namespace tq::datatbl

// Drawing the grid: the title row, the cells, grid lines, the selection and the current cell.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "listview/grid.h"
#include "platform/user/controls/control_support.h"

namespace tq::datatbl {
namespace {

// Paints the grid from top to bottom in one pass: titles first, then the rows from g.top down to
// the window's edge, then the empty space below. Within a row the background goes first, then the
// cells, the grid lines and last the frame of the current cell, so that later steps lie over
// earlier ones. The window answers WM_ERASEBKGND without erasing, so whatever Paint does not fill
// keeps its old pixels. Row contents come from HeldRow, which may call the parent in the middle of
// painting.
constexpr COLORREF kGridLine = RGB(192, 192, 192);

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    RECT rc{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out the end point, so callers give one past the last pixel: 0 to 10 colours
    // pixels 0 to 9.
    LineTo(dc, x2, y2);
    // GDI does not delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A raised button face, as the titles of the columns sit on.
void RaisedFace(HDC dc, const RECT& rc) {
    Fill(dc, rc.left, rc.top, rc.right, rc.bottom, GetSysColor(COLOR_BTNFACE));
    Line(dc, rc.left, rc.bottom - 1, rc.left, rc.top, GetSysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, rc.left, rc.top, rc.right - 1, rc.top, GetSysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom - 1, GetSysColor(COLOR_3DDKSHADOW));
    // Drawn after the light left edge, whose lowest pixel it covers, so the bottom-left corner
    // ends up dark.
    Line(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, GetSysColor(COLOR_3DDKSHADOW));
    Line(dc, rc.right - 2, rc.top + 1, rc.right - 2, rc.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, rc.left + 1, rc.bottom - 2, rc.right - 1, rc.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
}

// A sunken check box with its mark.
void CheckBox(HDC dc, const RECT& cell, bool ticked) {
    // A box of at most 13 pixels with room around it: a cell 100 wide and 10 high gives 8. Below 5
    // the borders would leave no room for a mark, so nothing is drawn.
    int size = std::min<int>(
        {13, static_cast<int>(cell.right - cell.left) - 2, static_cast<int>(cell.bottom - cell.top) - 2});
    if (size < 5)
        return;
    int left = (cell.left + cell.right - size) / 2;
    int top = (cell.top + cell.bottom - size) / 2;
    int right = left + size, bottom = top + size;
    Fill(dc, left, top, right, bottom, GetSysColor(COLOR_WINDOW));
    Line(dc, left, bottom - 1, left, top, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, left, top, right, top, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, left + 1, bottom - 2, left + 1, top + 1, GetSysColor(COLOR_3DDKSHADOW));
    Line(dc, left + 1, top + 1, right - 1, top + 1, GetSysColor(COLOR_3DDKSHADOW));
    Line(dc, right - 1, top, right - 1, bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, left, bottom - 1, right, bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    if (!ticked)
        return;
    // The tick: down from the left third, then up to the right, three pixels thick.
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // For a box of 13 at 0,0 the strokes run from 3,5 to 5,8 and on to 10,3. The second stroke
    // aims one step further, at 11,2, because LineTo omits its end point.
    int x0 = left + 3, y0 = top + size / 2 - 1;
    int x1 = left + size / 2 - 1, y1 = bottom - 5;
    int x2 = right - 3, y2 = top + 3;
    for (int d = 0; d < 3; ++d) {
        Line(dc, x0, y0 + d, x1, y1 + d, ink);
        Line(dc, x1, y1 + d, x2 + 1, y2 + d - 1, ink);
    }
}

void DrawCell(Grid& g, HDC dc, const Column& column, const std::string* row, RECT cell, bool selected) {
    // The parent gave no such row; Paint has already filled the background, so the cell stays
    // blank.
    if (!row)
        return;
    if (column.kind == ColumnKind::Check) {
        LONG value = 0;
        // Copied rather than read through a pointer, as a cell's offset in the row need not be
        // aligned for a LONG.
        std::memcpy(&value, row->data() + column.offset, sizeof value);
        CheckBox(dc, cell, value != 0);
        return;
    }
    std::string text = CellText(g, column, *row);
    if (text.empty())
        return;
    bool number = column.kind == ColumnKind::Number || column.kind == ColumnKind::Float;
    InflateRect(&cell, -3, 0);
    // Disabled is tested first, so a disabled grid shows grey text even in selected rows.
    int ink = !IsWindowEnabled(g.hwnd) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    SetTextColor(dc, GetSysColor(ink));
    // DT_NOPREFIX keeps an ampersand in the data visible instead of underlining the letter after
    // it.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &cell,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (number ? DT_RIGHT : DT_LEFT));
}

}  // namespace

int TextHeight(Grid& g) {
    HDC dc = GetDC(g.hwnd);
    // A DC from GetDC starts with the system's default font, so the grid's own must be selected to
    // be measured. Without one, the default font's height is the answer.
    HGDIOBJ old = g.font ? SelectObject(dc, g.font) : nullptr;
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(g.hwnd, dc);
    // The metrics start zeroed, so even a failed call yields 1 and not 0.
    return std::max<int>(1, tm.tmHeight);
}

void Paint(Grid& g) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(g.hwnd, &ps);
    // While the program changes rows, what is held may not match its rows yet; an empty grid
    // holds nothing.
    if ((!g.stateOn && RowCount(g) > 0) || !dc) {
        // BeginPaint has already marked the area as painted, so WM_PAINT does not keep coming.
        // OnState invalidates the window again when the state is turned on.
        EndPaint(g.hwnd, &ps);
        return;
    }
    RECT client{};
    GetClientRect(g.hwnd, &client);
    HGDIOBJ oldFont = g.font ? SelectObject(dc, g.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);

    const int header = g.config.headerHeight;
    const auto& columns = g.config.columns;
    // Ends up as the x just past the last column: widths of 100 and 150 scrolled by 30 give 220.
    int right = -g.scrollX;
    for (const Column& c : columns)
        right += c.width;

    // Titles
    int x = -g.scrollX;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const Column& c : columns) {
        RECT rc{x, 0, x + c.width, header};
        RaisedFace(dc, rc);
        RECT text = rc;
        InflateRect(&text, -3, 0);
        DrawText(dc, c.title.c_str(), static_cast<int>(c.title.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_CENTER);
        x += c.width;
    }
    // The face runs 2 pixels past the window, which puts its two dark right-hand lines out of
    // sight and makes the title row seem to go on.
    if (x < client.right)
        RaisedFace(dc, RECT{x, 0, client.right + 2, header});

    // Rows
    const LONG count = RowCount(g);
    int y = header;
    for (LONG row = g.top; row < count && row < RowCount(g) && y < client.bottom && !g.destroyed;
         ++row, y += g.rowHeight) {
        // Skipped before HeldRow, so the parent is not asked for rows that need no painting.
        if (y + g.rowHeight <= ps.rcPaint.top || y >= ps.rcPaint.bottom)
            continue;
        const std::string* data = HeldRow(g, row);
        // The parent may change the rows while it answers.
        if (g.destroyed || row >= RowCount(g))
            break;
        bool selected = g.rows[static_cast<std::size_t>(row)].selected;
        COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        Fill(dc, 0, y, right, y + g.rowHeight, back);
        Fill(dc, right, y, client.right, y + g.rowHeight, GetSysColor(COLOR_WINDOW));
        x = -g.scrollX;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            // One pixel short on the right and at the bottom, where the grid lines go.
            RECT cell{x, y, x + c.width - 1, y + g.rowHeight - 1};
            // The current cell stands out of a selection in the window's own colours.
            bool current = row == g.current && static_cast<int>(i) == g.currentColumn;
            if (current && selected)
                Fill(dc, cell.left, cell.top, cell.right, cell.bottom, GetSysColor(COLOR_WINDOW));
            DrawCell(g, dc, c, data, cell, selected && !current);
            Line(dc, x + c.width - 1, y, x + c.width - 1, y + g.rowHeight, kGridLine);
            x += c.width;
        }
        Line(dc, 0, y + g.rowHeight - 1, right, y + g.rowHeight - 1, kGridLine);
        if (row == g.current && !columns.empty()) {
            RECT frame{};
            // A cell that CellRect finds no place for gets no frame.
            if (CellRect(g, g.currentColumn, row, frame)) {
                // A frame two pixels wide, over the cell's grid lines.
                frame.left = std::max<LONG>(0, frame.left - 1);
                // Reaches over the bottom line of the row above, which is already painted. The row
                // below starts filling at its own top, so it does not cut into the frame.
                frame.top -= 1;
                HBRUSH ink = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
                FrameRect(dc, &frame, ink);
                InflateRect(&frame, -1, -1);
                FrameRect(dc, &frame, ink);
                DeleteObject(ink);
            }
        }
    }
    // Clears what earlier, longer contents left below the last row, and also the rest after the
    // loop broke off.
    if (y < client.bottom)
        Fill(dc, 0, std::max(y, header), client.right, client.bottom, GetSysColor(COLOR_WINDOW));
    // An empty grid with the focus shows it where its first row would be.
    if (count == 0 && GetFocus() == g.hwnd) {
        // With no columns right is 0 or less, so the mark is given 8 pixels, or the window's width
        // if that is smaller.
        RECT mark{0, header, std::min<LONG>(std::max(right, 8), client.right), header + g.rowHeight};
        if (mark.bottom > client.bottom)
            mark.bottom = client.bottom;
        DrawFocusRect(dc, &mark);
    }

    // The font is not the DC's own, so the DC gets its former one back before EndPaint releases
    // it.
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(g.hwnd, &ps);
    tq::controls::PaintFrame(g.hwnd);
}

}  // namespace tq::datatbl

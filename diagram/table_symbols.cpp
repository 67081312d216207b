/*
 * Implements a table symbol: a row of columns side by side, each with its own rectangle and a name
 * in a title band that hangs from the y2 edge. The column rectangles are the real geometry;
 * TableGetBounds joins them and writes the result back to the symbol's rectangle, so code that
 * moves columns has to run it before that rectangle is right again. Inserting, resizing, moving,
 * transforming and undoing work on the columns, and drawing and hit testing read them. The column
 * functions share one cursor kept in the column array.
 */
#include "diagram/table_symbols.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "diagram/symbols/symbol_defaults.h"
#include "diagram/text_symbol.h"
#include "diagram/undo.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_text.h"
#include "foundation/font_table.h"
#include "foundation/input_queries.h"

namespace {

constexpr int kColumnGrowth = 4;

// The index is not checked here; callers do that. The pointer leads into the array's storage, so
// it should not be held across an insertion, which may move the elements.
TableSymbolColumn* Column(TableSymbol* table, LONG index) {
    return static_cast<TableSymbolColumn*>(GetArrayElement(&table->columns, index));
}

LONG Count(const TableSymbol* table) {
    return table->columns.count;
}

// Called for the side effect: TableGetBounds writes the joined column rectangles to the symbol's
// rectangle.
void StoreBounds(SymbolInstance* table) {
    LogRect ignored;
    TableGetBounds(table, &ignored);
}

// The title band cannot be taller than the table: 600 asked for in a table 500 high gives 500.
LONG TitleLimit(const SymbolInstance* table, LONG height) {
    return std::min(height, table->rect.y2 - table->rect.y1);
}

void InvalidateDeviceArea(ViewPort* view, SymbolInstance* table) {
    LogRect area;
    GetSymbolDeviceBounds(view, table, &area);
    InvalidateViewRect(view, &area);
}

}  // namespace

// Both the class and the kind flag must match. The functions below use the null result as their
// guard against null and foreign symbols.
TableSymbol* AsTableSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_TABLE || !(symbol->kind & SYMBOL_KIND_TABLE))
        return nullptr;
    return reinterpret_cast<TableSymbol*>(symbol);
}

SymbolInstance* CreateTableSymbol(ViewPort* view, const LogRect* rect, DWORD ownerData, LONG titleHeight,
                                  HFONT font) {
    if (rect == nullptr)
        return nullptr;
    // The title band hangs from y2: a rect given top to bottom would leave no room for it.
    LogRect ordered = *rect;
    NormalizeLogRect(&ordered);
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_TABLE, &ordered);
    if (symbol == nullptr)
        return nullptr;
    // Has to be set before UpdateTableTitleHeight is called below, since AsTableSymbol refuses a
    // symbol without this flag.
    symbol->kind |= SYMBOL_KIND_TABLE;
    TableSymbol* table = reinterpret_cast<TableSymbol*>(symbol);
    table->ownerData = ownerData;
    // The table holds its own reference to the font, the default one included; TableFreeData gives
    // it back.
    table->font = font != nullptr ? font : GetDefaultTextFont();
    if (table->font != nullptr)
        AddFontReference(table->font);
    tq::InitArrayOfKind(&table->columns, sizeof(TableSymbolColumn), 0, kColumnGrowth, 0);
    // A height of 0 asks for one to be worked out: from the font when there is a view to measure
    // in, else the default. Each way the table's height is the limit.
    if (titleHeight != 0) {
        table->titleHeight = TitleLimit(symbol, titleHeight);
    } else if (view != nullptr) {
        UpdateTableTitleHeight(view, symbol);
    } else {
        table->titleHeight = TitleLimit(symbol, TABLE_DEFAULT_TITLE_HEIGHT);
    }
    return symbol;
}

// Puts a column at the index and shifts the ones after it to the right. An index out of range,
// such as the -1 from AppendTableColumn, means at the end.
int InsertTableColumn(SymbolInstance* symbol, LPCSTR name, LONG width, LONG index) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || name == nullptr)
        return 0;
    const LONG count = Count(table);
    if (index < 0 || index > count)
        index = count;
    // Zeroed first, so a name cut to the buffer's size less one still ends in a null character.
    TableSymbolColumn column{};
    column.table = symbol;
    std::strncpy(column.name, name, sizeof column.name - 1);
    // The new column starts on its left neighbour's right edge, so the two share one border line;
    // the first starts at the table's own left edge.
    column.rect.x1 = index == 0 ? symbol->rect.x1 : Column(table, index - 1)->rect.x2;
    // With x1 at 0 and a width of 100 the right edge is 99, and a column appended after it runs
    // from 99 to 198.
    column.rect.x2 = column.rect.x1 + width - 1;
    column.rect.y1 = symbol->rect.y1;
    column.rect.y2 = symbol->rect.y2;
    column.minimumWidth = TABLE_COLUMN_MINIMUM_WIDTH;
    if (!InsertArrayElement(&table->columns, index, &column))
        return 0;
    for (LONG i = index + 1; i < Count(table); ++i)
        OffsetTableColumn(Column(table, i), width, 0);
    // From the first column on, the table is as wide as its columns; the width given at creation
    // no longer counts.
    StoreBounds(symbol);
    MarkSymbolModified(symbol);
    return 1;
}

int AppendTableColumn(SymbolInstance* table, LPCSTR name, LONG width) {
    return InsertTableColumn(table, name, width, -1);
}

LONG CountTableSymbolColumns(SymbolInstance* symbol) {
    const TableSymbol* table = AsTableSymbol(symbol);
    return table != nullptr ? Count(table) : 0;
}

// Gives null for an index out of range, unlike GetTableColumnsBounds, which takes such an index as
// the last column.
TableSymbolColumn* GetTableSymbolColumn(SymbolInstance* symbol, LONG index) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || index < 0 || index >= Count(table))
        return nullptr;
    return Column(table, index);
}

// The table has a single cursor, shared by the functions below that step, read or set it and by
// OffsetFollowingColumns and OffsetPrecedingColumns. A nested walk over the same table would
// disturb the outer one.
void RewindTableColumns(SymbolInstance* symbol) {
    if (TableSymbol* table = AsTableSymbol(symbol))
        RewindArray(&table->columns);
}

TableSymbolColumn* NextTableColumn(SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    return table != nullptr ? static_cast<TableSymbolColumn*>(NextArrayElement(&table->columns)) : nullptr;
}

TableSymbolColumn* PrevTableColumn(SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    return table != nullptr ? static_cast<TableSymbolColumn*>(PrevArrayElement(&table->columns)) : nullptr;
}

TableSymbolColumn* CurrentTableColumn(SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    return table != nullptr ? static_cast<TableSymbolColumn*>(GetCurrentArrayElement(&table->columns))
                            : nullptr;
}

int SetTableColumnCursor(SymbolInstance* symbol, LONG index) {
    TableSymbol* table = AsTableSymbol(symbol);
    return table != nullptr ? SetArrayCursor(&table->columns, index) : 0;
}

int GetTableColumnsBounds(LogRect* out, SymbolInstance* symbol, LONG first, LONG last) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (out == nullptr)
        return 0;
    *out = LogRect{};
    if (table == nullptr || Count(table) == 0)
        return 0;
    const LONG lastIndex = Count(table) - 1;
    // An index out of range means the last column, and a reversed pair is swapped. With five
    // columns, 2 and -1 give columns 2 to 4, and 4 and 1 give columns 1 to 4.
    first = first < 0 || first > lastIndex ? lastIndex : first;
    last = last < 0 || last > lastIndex ? lastIndex : last;
    if (first > last)
        std::swap(first, last);
    for (LONG i = first; i <= last; ++i) {
        LogRect r = Column(table, i)->rect;
        NormalizeLogRect(&r);
        // The first rectangle is copied, not joined with the zeroed result, so that the origin
        // does not get into the bounds.
        if (i == first)
            *out = r;
        else
            UnionLogRects(out, out, &r);
    }
    return 1;
}

void OffsetTableColumn(TableSymbolColumn* column, LONG dx, LONG dy) {
    if (column != nullptr && (dx != 0 || dy != 0))
        OffsetLogRect(&column->rect, dx, dy);
}

// Shifts the columns to the right of the cursor and leaves the current one in place. The symbol's
// rectangle is not brought up to date here, and a negative cursor means there is no current
// column.
void OffsetFollowingColumns(SymbolInstance* symbol, LONG dx, LONG dy) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || table->columns.cursor < 0)
        return;
    for (LONG i = table->columns.cursor + 1; i < Count(table); ++i)
        OffsetTableColumn(Column(table, i), dx, dy);
}

void OffsetPrecedingColumns(SymbolInstance* symbol, LONG dx, LONG dy) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || table->columns.cursor < 0)
        return;
    // The cursor may stand beyond the end: with three columns and a cursor of 5 the loop starts at
    // column 2.
    for (LONG i = std::min(table->columns.cursor, Count(table)) - 1; i >= 0; --i)
        OffsetTableColumn(Column(table, i), dx, dy);
}

// Moves one edge of a column and shifts the columns on that side along, so their widths stay as
// they were. Returns the distance really moved, which the minimum width may have cut. The symbol's
// rectangle is not updated here.
LONG MoveTableColumnEdge(SymbolInstance* symbol, LONG index, LONG delta, int rightEdge) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || delta == 0 || index < 0 || index >= Count(table))
        return 0;
    TableSymbolColumn* column = Column(table, index);
    LogRect& r = column->rect;
    if (rightEdge) {
        // A column from 0 to 100 with a minimum of 40 and a delta of -80 would end at 20; the
        // delta becomes -60 and the edge stops at 40.
        if (delta < 0 && r.x1 + column->minimumWidth > r.x2 + delta)
            delta = column->minimumWidth - (r.x2 - r.x1);
        r.x2 += delta;
        for (LONG i = index + 1; i < Count(table); ++i)
            OffsetTableColumn(Column(table, i), delta, 0);
    } else {
        // The same limit from the left: for a column from 0 to 100 with a minimum of 40, a delta
        // of 80 is cut to 60 and x1 stops at 60.
        if (delta > 0 && r.x1 + column->minimumWidth + delta > r.x2)
            delta = (r.x2 - r.x1) - column->minimumWidth;
        r.x1 += delta;
        for (LONG i = index - 1; i >= 0; --i)
            OffsetTableColumn(Column(table, i), delta, 0);
    }
    MarkSymbolModified(symbol);
    return delta;
}

LONG ResizeTableSymbolColumn(ViewPort* view, SymbolInstance* symbol, LONG index, LONG delta, int rightEdge,
                             int redraw) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (view == nullptr || table == nullptr || delta == 0)
        return 0;
    // The columns that change are the resized one and those on the side of the moving edge; -1
    // stands for the last column.
    const LONG first = rightEdge ? index : 0;
    const LONG last = rightEdge ? -1 : index;
    LogRect before{};
    const bool selected = (symbol->display & SYMBOL_SELECTED) != 0;
    if (redraw) {
        GetTableColumnsBounds(&before, symbol, first, last);
        // The selection is taken off while the columns are still in their old place and put back
        // after the move, so that its marks follow the new edges.
        if (selected)
            UnselectSymbol(view, symbol);
    }
    const LONG applied = MoveTableColumnEdge(symbol, index, delta, rightEdge);
    if (redraw) {
        LogRect after{};
        GetTableColumnsBounds(&after, symbol, first, last);
        if (selected)
            SelectSymbol(view, symbol);
        LogRect area;
        // The old and the new area both need painting, since a column that shrinks uncovers what
        // lay under it.
        UnionLogRects(&area, &before, &after);
        LogRect mark;
        GetViewHandleMarkRect(view, &mark, nullptr);
        // Handle marks can reach past the edge they sit on, so the area grows by half a mark on
        // each side.
        InflateLogRect(&area, GetLogRectWidth(&mark) / 2, GetLogRectHeight(&mark) / 2);
        InvalidateViewRect(view, &area);
    }
    return applied;
}

// A table with k columns has k + 1 separators, counted from 1. Number 1 is the left edge of the
// first column and number n the right edge of column n - 2, so 3 is the right edge of column 1.
// TableHitTest reports the same numbers as parts.
int GetTableSymbolSeparator(SymbolInstance* symbol, LONG n, POINT* first, POINT* second) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || Count(table) == 0 || n < 1 || n > Count(table) + 1)
        return 0;
    const TableSymbolColumn* column = Column(table, n == 1 ? 0 : n - 2);
    const LONG x = n == 1 ? column->rect.x1 : column->rect.x2;
    if (first != nullptr)
        *first = POINT{x, column->rect.y1};
    if (second != nullptr)
        *second = POINT{x, column->rect.y2};
    return 1;
}

void UpdateTableTitleHeight(ViewPort* view, SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (view == nullptr || table == nullptr || table->font == nullptr)
        return;
    // The sign of the measured height is dropped before the margin is added. A line of 300 gives a
    // band of 700, or the table's height if that is less.
    const LONG line = std::labs(GetViewTextBlockHeight(view, table->font, " "));
    table->titleHeight = TitleLimit(symbol, line + 400);
}

int DeleteTableSymbol(SymbolInstance* table) {
    return DeleteSymbolDefault(table);
}

void TableFreeData(SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr)
        return;
    ClearArray(&table->columns);
    if (table->font != nullptr)
        ReleaseFont(table->font);
    // Cleared so that a second call does not give the reference back twice.
    table->font = nullptr;
}

// More than a getter: it also stores the result as the symbol's rectangle, and StoreBounds relies
// on this.
void TableGetBounds(SymbolInstance* symbol, LogRect* out) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || out == nullptr)
        return;
    LogRect bounds{};
    bool any = false;
    for (LONG i = 0; i < Count(table); ++i) {
        LogRect r = Column(table, i)->rect;
        // A column shrunk to a single point has no area and would only pull the bounds towards it.
        if (r.x1 == r.x2 && r.y1 == r.y2)
            continue;
        // A copy is put in order; the column's own rectangle stays as stored.
        NormalizeLogRect(&r);
        if (!any)
            bounds = r;
        else
            UnionLogRects(&bounds, &bounds, &r);
        any = true;
    }
    symbol->rect = bounds;
    *out = bounds;
}

// Tries the default test, then the separators, the top and bottom edges and last the title band.
// Parts from 1 up are separators and 0 is the title band. The order matters: a point near a
// separator inside the title counts as the separator, so the column can be resized there.
int TableHitTest(ViewPort* view, SymbolInstance* symbol, const POINT* point, SHORT* handle, SHORT* part,
                 int handles) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || point == nullptr)
        return 0;
    SHORT foundHandle = -1;
    SHORT foundPart = HIT_PART_BODY;
    const int hit = SymbolDefaultHitTest(view, symbol, point, &foundHandle, &foundPart, handles);
    // The default hit counts when it found a handle or when handles were not asked for. A plain
    // hit on the body goes on to the finer tests below.
    if (hit && (foundHandle >= 0 || !handles)) {
        if (handle != nullptr)
            *handle = foundHandle;
        if (part != nullptr)
            *part = foundPart;
        return 1;
    }
    if (hit && part != nullptr)
        *part = -1;
    LogRect bounds;
    TableGetBounds(symbol, &bounds);
    LogRect mark{};
    if (view != nullptr)
        GetViewHandleMarkRect(view, &mark, nullptr);
    // The mark grows by half its size on every side, so a mark 10 wide catches 20. Without a view
    // it stays a single point.
    InflateLogRect(&mark, GetLogRectWidth(&mark) / 2, GetLogRectHeight(&mark) / 2);
    MoveLogRectCentreTo(&mark, point);
    for (LONG n = 1; n <= Count(table) + 1; ++n) {
        POINT a, b;
        GetTableSymbolSeparator(symbol, n, &a, &b);
        // The separator is tested over the table's whole height, title band included.
        const LogRect separator{a.x, bounds.y1, a.x, bounds.y2};
        if (LogRectsIntersect(&separator, &mark)) {
            if (part != nullptr)
                *part = static_cast<SHORT>(n);
            return 1;
        }
    }
    const LogRect top{bounds.x1, bounds.y2, bounds.x2, bounds.y2};
    const LogRect bottom{bounds.x1, bounds.y1, bounds.x2, bounds.y1};
    if (LogRectsIntersect(&top, &mark) || LogRectsIntersect(&bottom, &mark)) {
        // y2 is the top edge here and gives handle 1; the bottom gives 5. A mark touching both
        // counts as the top.
        if (handle != nullptr)
            *handle = LogRectsIntersect(&top, &mark) ? 1 : 5;
        return 1;
    }
    LogRect band = bounds;
    // Without Ctrl a strip along the top edge takes the hit, so a point in the body is not on the
    // table. With Ctrl held the whole table takes it.
    if (!IsCtrlKeyDown())
        band.y1 = bounds.y2 - TABLE_TITLE_HIT_BAND;
    if (LogRectContainsPoint(&band, point)) {
        if (part != nullptr)
            *part = 0;
        return 1;
    }
    return 0;
}

void DrawTableColumn(ViewPort* view, SymbolInstance* symbol, TableSymbolColumn* column) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (view == nullptr || table == nullptr || column == nullptr)
        return;
    SelectViewPen(view, symbol->pen);
    const LogRect& r = column->rect;
    // The first corner is repeated as the fifth point to close the frame.
    const POINT frame[] = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
    DrawViewPolylinePoints(view, frame, 5);
    LONG h = table->titleHeight;
    if (h <= 0)
        return;
    // The line under the title is drawn if there is room below it. Otherwise the band is cut to
    // the column's height: a title of 700 in a column 500 high fills all 500.
    if (r.y2 - r.y1 > h) {
        const POINT from{r.x1, r.y2 - h}, to{r.x2, r.y2 - h};
        DrawViewLine(view, &from, &to);
    } else {
        h = r.y2 - r.y1;
    }
    if (column->name[0] == '\0')
        return;
    const LogRect band{r.x1, r.y2 - h, r.x2, r.y2};
    HGDIOBJ previous = table->font != nullptr ? SelectViewFont(view, table->font) : nullptr;
    SetViewTextColor(view, symbol->textColor);
    SetViewBackMode(view, TRANSPARENT);
    DrawViewText(view, &band, column->name, -1, TEXT_FLAGS_CENTERED);
    // Restored just when a font was selected above, so the two calls stay paired.
    if (previous != nullptr)
        RestoreViewFont(view);
}

void TableDrawShape(ViewPort* view, SymbolInstance* symbol) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (view == nullptr || table == nullptr)
        return;
    for (LONG i = 0; i < Count(table); ++i)
        DrawTableColumn(view, symbol, Column(table, i));
}

void TableDrawInArea(ViewPort* view, SymbolInstance* symbol, const LogRect* area) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (view == nullptr || table == nullptr || area == nullptr)
        return;
    for (LONG i = 0; i < Count(table); ++i) {
        LogRect r = Column(table, i)->rect;
        NormalizeLogRect(&r);
        // Tested column by column, so that columns outside the area are not drawn again.
        if (LogRectsIntersect(&r, area))
            DrawTableColumn(view, symbol, Column(table, i));
    }
}

int TableSetFont(ViewPort* view, SymbolInstance* symbol, HFONT font, int redraw) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr)
        return 0;
    // The new reference comes before the old one is released: setting the same font again could
    // otherwise drop its last reference.
    if (font != nullptr)
        AddFontReference(font);
    if (table->font != nullptr)
        ReleaseFont(table->font);
    table->font = font;
    // The title height follows the new font. Without a view or a font it cannot be measured and
    // stays as it was.
    UpdateTableTitleHeight(view, symbol);
    if (redraw && view != nullptr)
        DrawSymbolIfVisible(view, symbol);
    return 1;
}

void TableMoveBy(ViewPort* view, SymbolInstance* symbol, LONG dx, LONG dy, int redraw) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr)
        return;
    LogRect before{};
    // The old place must be taken before the columns move; afterwards it can no longer be worked
    // out from them.
    if (redraw && view != nullptr)
        GetSymbolDeviceBounds(view, symbol, &before);
    for (LONG i = 0; i < Count(table); ++i)
        OffsetTableColumn(Column(table, i), dx, dy);
    StoreBounds(symbol);
    if (redraw && view != nullptr) {
        InvalidateViewRect(view, &before);
        DrawSymbolIfVisible(view, symbol);
    }
}

void TableTransform(ViewPort* view, SymbolInstance* symbol, const Matrix2x3* matrix, int redraw) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr || matrix == nullptr || Count(table) == 0)
        return;
    // The area is taken from the table as it still stands, so this has to come before the columns
    // change.
    if (redraw && view != nullptr)
        InvalidateDeviceArea(view, symbol);
    // A table is never mirrored: only the scales' sizes count.
    Matrix2x3 m = *matrix;
    // A horizontal flip with a scale of -1 becomes 1, so the columns keep their order from left to
    // right. The matrix's other values are used as given.
    m.a = std::abs(m.a);
    m.d = std::abs(m.d);
    for (LONG i = 0; i < Count(table); ++i) {
        LogRect& r = Column(table, i)->rect;
        TransformRectToDevice(&r, &r, &m);
        NormalizeLogRect(&r);
    }
    // Columns transformed one by one can drift apart through rounding. Each left edge is put on
    // its neighbour's right edge, and the first column's y values go to the others: if column 0
    // ends at 149 and column 1 came out starting at 150, it starts at 149.
    const LogRect first = Column(table, 0)->rect;
    for (LONG i = 1; i < Count(table); ++i) {
        LogRect& r = Column(table, i)->rect;
        r.x1 = Column(table, i - 1)->rect.x2;
        r.y1 = first.y1;
        r.y2 = first.y2;
    }
    StoreBounds(symbol);
    if (redraw && view != nullptr)
        DrawSymbolIfVisible(view, symbol);
}

// Codes 1 and 2 save the geometry, which for a table lies in its columns; other codes go to the
// default. Each column has room for one saved rectangle, so a second save replaces the first.
int TableSaveUndoState(SymbolInstance* symbol, int undoCode) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr)
        return 0;
    if (undoCode != 1 && undoCode != 2)
        return SymbolDefaultSaveUndoState(symbol, undoCode);
    TableGetBounds(symbol, &symbol->savedBounds);
    for (LONG i = 0; i < Count(table); ++i)
        Column(table, i)->savedRect = Column(table, i)->rect;
    return 1;
}

// The counterpart of TableSaveUndoState: the same two codes are handled here, and the rectangles
// it saved must still be in the columns.
int TableUndoChange(ViewPort* view, SymbolInstance* symbol, int undoCode, int redraw) {
    TableSymbol* table = AsTableSymbol(symbol);
    if (table == nullptr)
        return 0;
    if (undoCode != 1 && undoCode != 2)
        return SymbolDefaultUndoChange(view, symbol, undoCode, redraw);
    // Invalidated before the columns are restored, so that the place the table is leaving gets
    // painted over.
    if (view != nullptr)
        InvalidateDeviceArea(view, symbol);
    for (LONG i = 0; i < Count(table); ++i) {
        TableSymbolColumn* column = Column(table, i);
        const LogRect& now = column->rect;
        const LogRect& saved = column->savedRect;
        if (now.x2 - now.x1 != saved.x2 - saved.x1) {
            if (now.x2 != saved.x2)
                MoveTableColumnEdge(symbol, i, saved.x2 - now.x2, 1);
            else
                MoveTableColumnEdge(symbol, i, saved.x1 - now.x1, 0);
        }
        column->rect = column->savedRect;
    }
    // The columns are back in place, but the symbol's rectangle still has to be worked out from
    // them before the table is drawn.
    StoreBounds(symbol);
    if (view != nullptr)
        DrawSymbolIfVisible(view, symbol);
    return 1;
}

// Table symbols (class 20): a row of named columns side by side, each a framed rectangle with
// a title band at its top showing its name. The table's rect is always the union of its
// columns. Columns are widened and narrowed by dragging their edges, never below their
// minimum width; a table is never mirrored. Deleting a table frees its columns and releases
// its font reference.
#pragma once

#include "diagram/symbol.h"
#include "foundation/dyn_array.h"

struct TableSymbolColumn {
    SymbolInstance* table;
    char name[31];  // cut to 30 characters
    LogRect rect;   // the title band is the part within the title height of y2
    LONG minimumWidth;
    LogRect savedRect;
};

struct TableSymbol {
    SymbolInstance head;
    DWORD ownerData;  // the application's, never interpreted
    HFONT font;       // one reference held
    LONG titleHeight;
    DynArray columns;  // of TableSymbolColumn, left to right
};

#define TABLE_COLUMN_MINIMUM_WIDTH 3000
#define TABLE_DEFAULT_TITLE_HEIGHT 1200
// Without Ctrl only this band below the top edge catches the mouse.
#define TABLE_TITLE_HIT_BAND 1600

// Null for a symbol that is not a table.
TableSymbol* AsTableSymbol(SymbolInstance* symbol);

// A title height of 0 is measured with a view, else 1200; never more than the rect's height.
SymbolInstance* CreateTableSymbol(ViewPort* view, const LogRect* rect, DWORD ownerData, LONG titleHeight,
                                  HFONT font);
// An index below 0 or past the end appends; the columns after it move right by the width.
int InsertTableColumn(SymbolInstance* table, LPCSTR name, LONG width, LONG index);
int AppendTableColumn(SymbolInstance* table, LPCSTR name, LONG width);
LONG CountTableSymbolColumns(SymbolInstance* table);
TableSymbolColumn* GetTableSymbolColumn(SymbolInstance* table, LONG index);
void RewindTableColumns(SymbolInstance* table);
TableSymbolColumn* NextTableColumn(SymbolInstance* table);
TableSymbolColumn* PrevTableColumn(SymbolInstance* table);
TableSymbolColumn* CurrentTableColumn(SymbolInstance* table);
int SetTableColumnCursor(SymbolInstance* table, LONG index);
// Columns first ... last (0-based; -1 for the last column).
int GetTableColumnsBounds(LogRect* out, SymbolInstance* table, LONG first, LONG last);
void OffsetTableColumn(TableSymbolColumn* column, LONG dx, LONG dy);
// From the column at the array cursor on (or back).
void OffsetFollowingColumns(SymbolInstance* table, LONG dx, LONG dy);
void OffsetPrecedingColumns(SymbolInstance* table, LONG dx, LONG dy);
// The delta applied: a right edge pushes the columns to its right, a left edge drags those to
// its left.
LONG MoveTableColumnEdge(SymbolInstance* table, LONG index, LONG delta, int rightEdge);
LONG ResizeTableSymbolColumn(ViewPort* view, SymbolInstance* table, LONG index, LONG delta, int rightEdge,
                             int redraw);
// Separator 1 is the first column's left edge, separator k + 1 column k's right edge.
int GetTableSymbolSeparator(SymbolInstance* table, LONG n, POINT* first, POINT* second);
void UpdateTableTitleHeight(ViewPort* view, SymbolInstance* table);

// Class operations.
int DeleteTableSymbol(SymbolInstance* table);
// Frees the columns and releases the font.
void TableFreeData(SymbolInstance* table);
void TableGetBounds(SymbolInstance* table, LogRect* out);
int TableHitTest(ViewPort* view, SymbolInstance* table, const POINT* point, SHORT* handle, SHORT* part,
                 int handles);
void TableDrawShape(ViewPort* view, SymbolInstance* table);
void TableDrawInArea(ViewPort* view, SymbolInstance* table, const LogRect* area);
void DrawTableColumn(ViewPort* view, SymbolInstance* table, TableSymbolColumn* column);
int TableSetFont(ViewPort* view, SymbolInstance* table, HFONT font, int redraw);
void TableMoveBy(ViewPort* view, SymbolInstance* table, LONG dx, LONG dy, int redraw);
void TableTransform(ViewPort* view, SymbolInstance* table, const Matrix2x3* matrix, int redraw);
int TableSaveUndoState(SymbolInstance* table, int undoCode);
int TableUndoChange(ViewPort* view, SymbolInstance* table, int undoCode, int redraw);

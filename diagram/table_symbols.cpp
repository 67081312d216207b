#include "diagram/table_symbols.h"

TableSymbol* AsTableSymbol(SymbolInstance* symbol) {
    if (symbol == nullptr || symbol->classId != SYMBOL_CLASS_TABLE || !(symbol->kind & SYMBOL_KIND_TABLE))
        return nullptr;
    return reinterpret_cast<TableSymbol*>(symbol);
}
SymbolInstance* CreateTableSymbol(ViewPort*, const LogRect*, DWORD, LONG, HFONT) {
    return nullptr;
}
int InsertTableColumn(SymbolInstance*, LPCSTR, LONG, LONG) {
    return 0;
}
int AppendTableColumn(SymbolInstance*, LPCSTR, LONG) {
    return 0;
}
LONG CountTableSymbolColumns(SymbolInstance*) {
    return 0;
}
TableSymbolColumn* GetTableSymbolColumn(SymbolInstance*, LONG) {
    return nullptr;
}
void RewindTableColumns(SymbolInstance*) {}
TableSymbolColumn* NextTableColumn(SymbolInstance*) {
    return nullptr;
}
TableSymbolColumn* PrevTableColumn(SymbolInstance*) {
    return nullptr;
}
TableSymbolColumn* CurrentTableColumn(SymbolInstance*) {
    return nullptr;
}
int SetTableColumnCursor(SymbolInstance*, LONG) {
    return 0;
}
int GetTableColumnsBounds(LogRect*, SymbolInstance*, LONG, LONG) {
    return 0;
}
void OffsetTableColumn(TableSymbolColumn*, LONG, LONG) {}
void OffsetFollowingColumns(SymbolInstance*, LONG, LONG) {}
void OffsetPrecedingColumns(SymbolInstance*, LONG, LONG) {}
LONG MoveTableColumnEdge(SymbolInstance*, LONG, LONG, int) {
    return 0;
}
LONG ResizeTableSymbolColumn(ViewPort*, SymbolInstance*, LONG, LONG, int, int) {
    return 0;
}
int GetTableSymbolSeparator(SymbolInstance*, LONG, POINT*, POINT*) {
    return 0;
}
void UpdateTableTitleHeight(ViewPort*, SymbolInstance*) {}
int DeleteTableSymbol(SymbolInstance*) {
    return 0;
}
void TableFreeData(SymbolInstance*) {}
void TableGetBounds(SymbolInstance*, LogRect*) {}
int TableHitTest(ViewPort*, SymbolInstance*, const POINT*, SHORT*, SHORT*, int) {
    return 0;
}
void TableDrawShape(ViewPort*, SymbolInstance*) {}
void TableDrawInArea(ViewPort*, SymbolInstance*, const LogRect*) {}
void DrawTableColumn(ViewPort*, SymbolInstance*, TableSymbolColumn*) {}
int TableSetFont(ViewPort*, SymbolInstance*, HFONT, int) {
    return 0;
}
void TableMoveBy(ViewPort*, SymbolInstance*, LONG, LONG, int) {}
void TableTransform(ViewPort*, SymbolInstance*, const Matrix2x3*, int) {}
int TableSaveUndoState(SymbolInstance*, int) {
    return 0;
}
int TableUndoChange(ViewPort*, SymbolInstance*, int, int) {
    return 0;
}
